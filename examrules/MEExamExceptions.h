#pragma once
// Errors of the designation classes.

#include "core/base/Exception.h"

// A designation field fails validation. It names the field (the property
// name, e.g. "BaseMat") so that the form can put the user on its control.
class EMEExamFieldError : public Exception
{
public:
    EMEExamFieldError(const QString &AFieldName, const QString &AMessage)
        : Exception(AMessage), FFieldName(AFieldName)
    {
    }
    QString ClassName() const override { return QStringLiteral("EMEExamFieldError"); }
    const QString &FieldName() const { return FFieldName; }

    // "<label> je nutno zadat" for a required field.
    static EMEExamFieldError Required(const QString &AFieldName, const QString &ALabel)
    {
        return EMEExamFieldError(AFieldName, QStringLiteral("%1 je nutno zadat").arg(ALabel));
    }

private:
    QString FFieldName;
};

// A column that the designation reads is missing from the row.
WENDLOR_DECLARE_EXCEPTION(EMEExamColumnError, Exception)

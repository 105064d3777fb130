/*
 * Builds the common message for errors in a template, leaving out whatever part of the place is
 * not known.
 */
#include "platform/report/ReportTemplate.h"

#include <QFileInfo>

namespace report {

EReportPlaceError TemplateError(const QString &AFileName, const QString &AObject, SourcePos APos, const QString &AMessage)
{
    QStringList where;
    if (!AObject.isEmpty())
        where << QStringLiteral("objekt %1").arg(AObject);
    if (APos.Line > 0)
        where << QStringLiteral("řádek %1, sloupec %2").arg(APos.Line).arg(APos.Column);
    const QString file = AFileName.isEmpty() ? QString() : QStringLiteral(" \"%1\"").arg(QFileInfo(AFileName).fileName());
    const QString place = where.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(where.join(QStringLiteral(", ")));
    // The three texts go in with one arg call, so a %1 inside the message or the file name is not
    // taken for a placeholder.
    return EReportPlaceError(QStringLiteral("Chyba v sestavě%1%2: %3").arg(file, place, AMessage), APos);
}

} // namespace report

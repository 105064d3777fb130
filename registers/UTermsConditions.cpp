/*
 * Keeps a list of named conditions and joins the enabled ones into a select statement, with their
 * bound values collected apart. Names match without regard to case. Build and Params both go by
 * the Enabled flag, so the text and its values stay in step when both are read after the last
 * change.
 */
#include "registers/UTermsConditions.h"

#include "core/base/Exception.h"

#include <QStringList>

// A repeated name keeps its place, its Enabled state and its values; only the text changes.
void TMSqlConditions::Add(const QString &AName, const QString &AText)
{
    for (TCondition &c : FConditions)
        if (c.Name.compare(AName, Qt::CaseInsensitive) == 0) {
            c.Text = AText;
            return;
        }
    FConditions.push_back({AName, AText, false, {}});
}

TMSqlConditions::TCondition &TMSqlConditions::Find(const QString &AName)
{
    for (TCondition &c : FConditions)
        if (c.Name.compare(AName, Qt::CaseInsensitive) == 0)
            return c;
    // Setting an unknown condition throws, while Enabled answers false for one.
    throw Exception(QStringLiteral("Podmínka %1 neexistuje").arg(AName));
}

const TMSqlConditions::TCondition *TMSqlConditions::FindConst(const QString &AName) const
{
    for (const TCondition &c : FConditions)
        if (c.Name.compare(AName, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

void TMSqlConditions::SetText(const QString &AName, const QString &AText)
{
    Find(AName).Text = AText;
}

void TMSqlConditions::SetEnabled(const QString &AName, bool AValue)
{
    Find(AName).Enabled = AValue;
}

bool TMSqlConditions::Enabled(const QString &AName) const
{
    const TCondition *c = FindConst(AName);
    return c && c->Enabled;
}

void TMSqlConditions::SetParam(const QString &AName, const QString &AParam, const QVariant &AValue)
{
    // The parameter name is stored in upper case, so "od" and "OD" share one value.
    Find(AName).Params.insert(AParam.toUpper(), AValue);
}

void TMSqlConditions::CancelAll()
{
    for (TCondition &c : FConditions) {
        c.Enabled = false;
        c.Params.clear();
    }
}

// Each part gets its own parentheses, so an "or" inside it cannot swallow its neighbours: "A=1 or
// B=2" and "C=3" give "(A=1 or B=2)\n  and (C=3)".
QString TMSqlConditions::Build(const QString &ASelect, const QString &AWhere, const QString &AOrderBy) const
{
    QStringList where;
    if (!AWhere.trimmed().isEmpty())
        where << QStringLiteral("(%1)").arg(AWhere);
    for (const TCondition &c : FConditions)
        if (c.Enabled)
            where << QStringLiteral("(%1)").arg(c.Text);
    QString sql = ASelect;
    if (!where.isEmpty())
        sql += QStringLiteral("\nwhere ") + where.join(QStringLiteral("\n  and "));
    if (!AOrderBy.isEmpty())
        sql += QStringLiteral("\norder by ") + AOrderBy;
    return sql;
}

QVariantMap TMSqlConditions::Params() const
{
    QVariantMap params;
    for (const TCondition &c : FConditions)
        if (c.Enabled)
            params.insert(c.Params);
    return params;
}

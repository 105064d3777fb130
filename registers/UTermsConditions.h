#pragma once
// Named where-conditions of a select: each condition is switched on and off
// by its name and carries its own parameter values. The statement is joined
// from its parts (select with from, where, order by), so a condition is
// never looked for or spliced into the finished text.

#include <QString>
#include <QVariantMap>

#include <vector>

class TMSqlConditions
{
public:
    struct TCondition
    {
        QString Name;
        QString Text;
        bool Enabled = false;
        QVariantMap Params;
    };

    // Adds the condition switched off; a second one of the same name
    // replaces the text of the first.
    void Add(const QString &AName, const QString &AText);
    void SetText(const QString &AName, const QString &AText);
    void SetEnabled(const QString &AName, bool AValue);
    bool Enabled(const QString &AName) const;
    // Values bound when the condition is on.
    void SetParam(const QString &AName, const QString &AParam, const QVariant &AValue);
    // Every condition off, its values forgotten.
    void CancelAll();

    // The statement: ASelect (select list and from), then "where" with the
    // fixed conditions AWhere (may be empty) and the enabled ones joined by
    // "and", then "order by" AOrderBy when given.
    QString Build(const QString &ASelect, const QString &AWhere, const QString &AOrderBy) const;
    // The values of the enabled conditions.
    QVariantMap Params() const;

private:
    TCondition &Find(const QString &AName);
    const TCondition *FindConst(const QString &AName) const;
    std::vector<TCondition> FConditions;
};

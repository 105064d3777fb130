/*
 * Reads suggestions for dialogs from earlier records: the most frequent values of a column, and
 * the values that belong to one designation. Table and column names cannot be statement
 * parameters, so they pass through CheckedName before they enter the SQL text, while values are
 * bound as parameters. Both queries run in the caller's transaction and change nothing in the
 * database.
 */
#include "protocols/UProtocolPresets.h"

#include "core/base/Exception.h"
#include "platform/db/Statement.h"

#include <QRegularExpression>

namespace {

// A name that goes into a statement's text: the caller's constant, checked
// so that nothing else can ever get there.
const QString &CheckedName(const QString &AName)
{
    // Capitals, digits and underscores, beginning with a capital: "KURZ_2" passes, while "kurz",
    // "2KURZ" and an empty name raise the exception before any statement is built.
    static const QRegularExpression name(QStringLiteral("^[A-Z][A-Z0-9_]*$"));
    if (!name.match(AName).hasMatch())
        throw Exception(QStringLiteral("Neplatný název \"%1\"").arg(AName));
    return AName;
}

} // namespace

// The database groups equal values, counts them and returns the first ACount; null and empty ones
// are left out. Equal counts are ordered by the value itself, so the answer is stable: with A and
// B both used 3 times, A comes first.
QStringList TopProposals(db::Attachment &ADatabase, db::Transaction *ATransaction, const QString &ATable,
                         const QString &AColumn, int ACount)
{
    db::Statement query(ADatabase, ATransaction,
                        QStringLiteral("select first (:P_COUNT) %2, count(*) as CNT\nfrom %1\n"
                                       "where nullif(%2, '') is not null\ngroup by %2\norder by CNT desc, %2")
                            .arg(CheckedName(ATable), CheckedName(AColumn)));
    query.SetParam(QStringLiteral("P_COUNT"), ACount);
    query.Execute();
    QStringList values;
    while (query.Fetch())
        values << query.Value(0).toString().trimmed();
    query.Close();
    return values;
}

bool DesignationPresets(db::Attachment &ADatabase, db::Transaction *ATransaction, const TDesignationPresetKind &AKind,
                        const QString &AZkouska, QVariantMap &AValues)
{
    // Cleared before anything can fail, so the previous designation's values do not survive an
    // exception or an unknown designation.
    AValues.clear();
    // Two sources are joined by a union whose second half yields a row only if the preset table
    // has none for the designation, so a preset wins over any protocol. Among protocols the latest
    // date counts, and undated ones are used only when no dated one exists.
    const QString presets = CheckedName(AKind.PresetTable);
    const QString protocols = CheckedName(AKind.ProtocolTable);
    // The preset, or (when the designation has none) the latest protocol.
    QString sql = QStringLiteral("select PREDVOLBA.* %3 from\n"
                                 "(select ZKOUSKA, NAZEV, HODINTEORIE, HODINPRAXE\n"
                                 " from %1\n"
                                 " where ZKOUSKA = :P_ZKOUSKA\n"
                                 " union\n"
                                 " select * from\n"
                                 " (select first 1 ZKOUSKA, NAZEV, HODINTEORIE, HODINPRAXE\n"
                                 "  from %2\n"
                                 "  where not exists(select * from %1 where ZKOUSKA = :P_ZKOUSKA) and\n"
                                 "        ZKOUSKA = :P_ZKOUSKA\n"
                                 "  order by DATUMZKOUSKY desc nulls last)) as PREDVOLBA\n")
                      .arg(presets, protocols, AKind.WithOpravneni ? QStringLiteral(", ZKOUSKA.OPRAVNENI") : QString());
    // The select list above already names ZKOUSKA.OPRAVNENI under the same condition, so the two
    // must change together. The outer join keeps a preset whose designation has no protocol yet;
    // OPRAVNENI is then null.
    if (AKind.WithOpravneni)
        sql += QStringLiteral("left outer join\n"
                              "(select first 1 ZKOUSKA, OPRAVNENI\n"
                              " from %1\n"
                              " where ZKOUSKA = :P_ZKOUSKA\n"
                              " order by DATUMZKOUSKY desc nulls last) as ZKOUSKA\n"
                              "on ZKOUSKA.ZKOUSKA = PREDVOLBA.ZKOUSKA")
                   .arg(protocols);
    db::Statement query(ADatabase, ATransaction, sql);
    query.SetParam(QStringLiteral("P_ZKOUSKA"), AZkouska.trimmed());
    query.Execute();
    const bool found = query.Fetch();
    if (found) {
        // A null title stays a null value instead of turning into an empty string, so the caller
        // can tell the two apart.
        AValues.insert(QStringLiteral("NAZEV"), query.Value(QStringLiteral("NAZEV")).isNull()
                                                    ? QVariant()
                                                    : QVariant(query.Value(QStringLiteral("NAZEV")).toString().trimmed()));
        AValues.insert(QStringLiteral("HODINTEORIE"), query.Value(QStringLiteral("HODINTEORIE")));
        AValues.insert(QStringLiteral("HODINPRAXE"), query.Value(QStringLiteral("HODINPRAXE")));
        if (AKind.WithOpravneni)
            AValues.insert(QStringLiteral("OPRAVNENI"), query.Value(QStringLiteral("OPRAVNENI")));
    }
    query.Close();
    return found;
}

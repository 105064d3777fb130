/*
 * Checks whether generators are far enough along for the next number they give to be free in the
 * table column they feed. An item reads its generator's value and its column's extreme, keeps
 * both, and compares them in the direction of its step; until they are cleared, a repeated check
 * sees the same numbers. The list owns its items and can also build one statement that reports
 * them all from the server.
 */
#include "dbadmin/UMIBDACDBGenerators.h"

#include "dbadmin/UMFBDBSchemaHelpers.h"

#include <QRegularExpression>

namespace {

// A plain upper-case Firebird identifier of at most 31 characters: the only
// names that go into the statements without quoting.
void CheckIdentifier(const QString &AName)
{
    // One letter plus up to 30 further characters gives the limit of 31. GEN_WELD_ID passes;
    // gen_weld_id and 1GEN do not.
    static const QRegularExpression Plain(QStringLiteral("^[A-Z][A-Z0-9_$]{0,30}$"));
    if (!Plain.match(AName).hasMatch())
        throw EMIBDACTableGeneratorError(QStringLiteral("Neplatný název databázového objektu \"%1\"").arg(AName));
}

} // namespace

TMIBDACTableGenerator::TMIBDACTableGenerator(const QString &AGenName, const QString &ATableName,
                                             const QString &AFieldName, int AGenStep)
    : FGentype(mtgTableField), FGenName(AGenName), FGenStep(AGenStep), FTableName(ATableName), FFieldName(AFieldName)
{
    CheckIdentifier(AGenName);
    CheckIdentifier(ATableName);
    CheckIdentifier(AFieldName);
}

void TMIBDACTableGenerator::ClearDBValues()
{
    // Null means not read yet. A 0 read from the database is not null, so it is kept like any
    // other value.
    FGenValue = QVariant();
    FTableValue = QVariant();
}

QString TMIBDACTableGenerator::ExtremeFunction() const
{
    return FGenStep < 0 ? QStringLiteral("Min") : QStringLiteral("Max");
}

int64_t TMIBDACTableGenerator::GetGenValue(db::Attachment &AConnection, db::Transaction *ATransaction)
{
    if (FGenValue.isNull())
        FGenValue = QVariant::fromValue<qint64>(
            TMDBSchemaHelper(AConnection, TMDBBuild::IBDAC).GenID(FGenName, 0, ATransaction));
    return FGenValue.toLongLong();
}

int64_t TMIBDACTableGenerator::GetTableValue(db::Attachment &AConnection, db::Transaction *ATransaction)
{
    if (FTableValue.isNull()) {
        QString sql;
        switch (FGentype) {
        case mtgTableField:
            // For ID in WELDS with step -1 the inner query is select Coalesce(Min(ID),0) from
            // WELDS. RDB$DATABASE has exactly one row, so the outer query gives one row too.
            sql = QStringLiteral("select (select Coalesce(%1(%2),0) from %3) as FIELD_VALUE from RDB$DATABASE")
                      .arg(ExtremeFunction(), FFieldName, FTableName);
            break;
        case mtgSQL:
            sql = FSQL;
            break;
        default:
            throw EMIBDACTableGeneratorError(QStringLiteral("Neznámý typ generátoru"));
        }
        const QVariant value = TFIBDatabaseHelper(AConnection, TMDBBuild::IBDAC).QueryValue(sql, 0, {}, ATransaction);
        FTableValue = QVariant::fromValue<qint64>(value.isNull() ? 0 : value.toLongLong());
    }
    return FTableValue.toLongLong();
}

// Equality is enough because GEN_ID adds the step before it answers: with step 1, a generator and
// a maximum of 100 give 101 next. With step -1, a generator at -40 against a minimum of -38 is
// ahead, one at -35 is not.
bool TMIBDACTableGenerator::IsAhead(int64_t AGenValue, int64_t ATableValue, int AGenStep)
{
    return AGenStep > 0 ? AGenValue >= ATableValue : AGenValue <= ATableValue;
}

bool TMIBDACTableGenerator::IsGenOK(db::Attachment &AConnection, db::Transaction *ATransaction)
{
    const int64_t tableValue = GetTableValue(AConnection, ATransaction);
    return IsAhead(GetGenValue(AConnection, ATransaction), tableValue, FGenStep);
}

void TMIBDACTableGenerators::CheckGenDoesntExists(const QString &AGenName) const
{
    if (FindGenName(AGenName))
        throw EMIBDACTableGeneratorError(
            QStringLiteral("%1:\r\nGenerátor %2 již existuje").arg(QStringLiteral("TMIBDACTableGenerators"), AGenName));
}

TMIBDACTableGenerator *TMIBDACTableGenerators::AddTableFieldGen(const QString &AGenName, const QString &ATableName,
                                                                const QString &AFieldName, int AGenStep)
{
    CheckGenDoesntExists(AGenName);
    // Items are held through unique_ptr, so the returned pointer stays valid while the list grows,
    // until Remove or the end of the list.
    FItems.push_back(std::make_unique<TMIBDACTableGenerator>(AGenName, ATableName, AFieldName, AGenStep));
    return FItems.back().get();
}

TMIBDACTableGenerator *TMIBDACTableGenerators::FindGenName(const QString &AGenName) const
{
    for (const auto &item : FItems)
        if (item->GenName() == AGenName)
            return item.get();
    return nullptr;
}

void TMIBDACTableGenerators::Remove(TMIBDACTableGenerator *AItem)
{
    std::erase_if(FItems, [AItem](const auto &item) { return item.get() == AItem; });
}

QString TMIBDACTableGenerators::SelectSQL() const
{
    // C_FIELD_NAME takes table, dot and field: 31 + 1 + 31 = 63 characters.
    QString sql = QStringLiteral(
        "execute block returns(GEN_NAME Varchar(31),TABLE_NAME Varchar(31),FIELD_NAME Varchar(31),"
        "C_FIELD_NAME Varchar(63),GEN_VALUE Bigint,FIELD_VALUE Bigint)as begin ");
    // One suspend per item gives one row per generator; GEN_ID with 0 reads without advancing.
    for (const auto &item : FItems) {
        if (item->Gentype() != mtgTableField)
            throw EMIBDACTableGeneratorError(QStringLiteral("Nepodporovaný typ generátoru"));
        sql += QStringLiteral("GEN_NAME='%1';TABLE_NAME='%2';FIELD_NAME='%3';GEN_VALUE=GEN_ID(\"%1\",0);"
                              "select Coalesce(%4(%3),0) from %2 into :FIELD_VALUE;C_FIELD_NAME='%2.%3';suspend;")
                   .arg(item->GenName(), item->TableName(), item->FieldName(), item->ExtremeFunction());
    }
    sql += QStringLiteral("end");
    return sql;
}

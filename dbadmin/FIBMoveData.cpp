/*
 * Copies the rows of a source query into a destination table, matching columns by name.
 * MoveSQLToTable checks the links, prepares both statements and calls Move, which fetches the rows
 * and gives each to MoveRecord; FillParams carries the values across. FDestParams, FSourceIndex,
 * FSourceFields and FDestBoolean run in parallel: entry i of each belongs to parameter i of the
 * destination statement. Event handlers may skip rows, stop the copy or let it go on after a
 * failed row. The final commit is left to the caller, through CommitDestTransaction or the
 * transaction itself.
 */
#include "dbadmin/FIBMoveData.h"

#include "dbadmin/UMDBSqlText.h"
#include "dbadmin/UMFIBDatabaseClassHelpers.h"
#include "platform/db/Statement.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

const QString Canceled = QStringLiteral("Stornováno uživatelem");

// RDB$FIELDS.RDB$FIELD_TYPE of BOOLEAN.
constexpr int BlrBool = 23;

// A blob counts as text only with subtype 1; other blobs reach the destination without a string
// conversion.
bool IsTextColumn(const db::Column &AColumn)
{
    return AColumn.SqlType == SQL_TEXT || AColumn.SqlType == SQL_VARYING
        || (AColumn.SqlType == SQL_BLOB && AColumn.SubType == 1);
}

// Decides which source values FillParams may turn into a boolean. Scaled NUMERIC columns are
// covered as well, since Firebird describes them by their integer storage types.
bool IsNumericColumn(const db::Column &AColumn)
{
    switch (AColumn.SqlType) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return true;
    default:
        return false;
    }
}

// The parameter marker of a destination column: its own name where that is
// a plain upper-case identifier, else a positional marker (a quoted column
// name may hold characters that a parameter name cannot).
QString ParamMarker(const QString &AColumn)
{
    // NAME_1 becomes ":NAME_1", while "Name 1" or RDB$X becomes "?". Both kinds may stand in one
    // statement because FillParams sets the values by position.
    static const QRegularExpression plain(QStringLiteral("^[A-Z][A-Z0-9_]*$"));
    return plain.match(AColumn).hasMatch() ? QLatin1Char(':') + AColumn : QStringLiteral("?");
}

// Puts the component back into fmdsReady however the operation ends.
class TStateReset
{
public:
    explicit TStateReset(TFIBMoveDataState &AState) : FState(AState) {}
    ~TStateReset() { FState = fmdsReady; }
    TStateReset(const TStateReset &) = delete;
    TStateReset &operator=(const TStateReset &) = delete;

private:
    TFIBMoveDataState &FState;
};

} // namespace

// --- TFIBMoveDatabaseOptions ------------------------------------------------

void TFIBMoveDatabaseOptions::Assign(const TFIBMoveDatabaseOptions &ASource)
{
    // Copied member by member: an option added to the class has to be added here too, or the
    // target keeps its old value.
    FDisableTriggers = ASource.FDisableTriggers;
    FEmptyDestTables = ASource.FEmptyDestTables;
    FMoveGenerators = ASource.FMoveGenerators;
    FIgnoreGenerators = ASource.FIgnoreGenerators;
    FIgnoreTables = ASource.FIgnoreTables;
    FIgnoreFields = ASource.FIgnoreFields;
}

// --- TFIBMoveData -----------------------------------------------------------

TFIBMoveData::TFIBMoveData(const QString &AName) : FName(AName) {}

TFIBMoveData::~TFIBMoveData()
{
    FreeHandles();
}

template <typename T>
void TFIBMoveData::ReplaceLink(T *&AField, T *AValue)
{
    // The prepared statements belong to the old database or transaction.
    if (AField == AValue)
        return;
    FreeHandles();
    // Only the pointer is kept and nothing here deletes its object, so the caller must keep the
    // database or transaction alive while it is linked.
    AField = AValue;
}

void TFIBMoveData::SetSourceDatabase(db::Attachment *AValue)
{
    ReplaceLink(FSourceDatabase, AValue);
}

void TFIBMoveData::SetSourceTransaction(db::Transaction *AValue)
{
    ReplaceLink(FSourceTransaction, AValue);
}

void TFIBMoveData::SetDestDatabase(db::Attachment *AValue)
{
    ReplaceLink(FDestDatabase, AValue);
}

void TFIBMoveData::SetDestTransaction(db::Transaction *AValue)
{
    ReplaceLink(FDestTransaction, AValue);
}

void TFIBMoveData::SetOptions(const TFIBMoveDataOptions &AValue)
{
    // Refuses a change in the middle of a phase, for example from a row event while Move is
    // running, when the destination statement has already been built from the old options.
    if (FMoveState != fmdsReady)
        RaiseError(QStringLiteral("Nelze nastavit vlastnost \"%1\"").arg(QStringLiteral("Options")));
    FOptions = AValue;
}

void TFIBMoveData::RaiseError(const QString &AMsg) const
{
    // One arg call fills both places, so a "%1" that happens to be part of the message is left as
    // it is.
    throw EFIBMoveDataError(QStringLiteral("%1:\r\n%2").arg(FName, AMsg));
}

void TFIBMoveData::CheckDestination(const QString &ADestTable)
{
    if (!FDestDatabase)
        RaiseError(QStringLiteral("Cílová databáze není přiřazena"));
    if (!FDestTransaction)
        RaiseError(QStringLiteral("Cílová transakce není přiřazena"));
    // The helper takes a reference, so the null checks above have to come first.
    TFIBDatabaseHelper helper(*FDestDatabase, TMDBBuild::FIBPlus);
    if (ADestTable.isEmpty() || !helper.RelationExists(ADestTable, FDestTransaction))
        RaiseError(QStringLiteral("Cílová relace \"%1\" neexistuje").arg(ADestTable));
}

QList<TFIBMoveData::TDestColumn> TFIBMoveData::ReadDestColumns(const QString &ADestTable)
{
    // Computed columns are left out because the engine does not accept values for them. The order
    // is that of the table, and it becomes the order of the parameters.
    db::Statement query(*FDestDatabase, FDestTransaction,
                        QStringLiteral("select rf.RDB$FIELD_NAME, f.RDB$FIELD_TYPE from RDB$RELATION_FIELDS rf "
                                       "join RDB$FIELDS f on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
                                       "where rf.RDB$RELATION_NAME = :P_TABLE_NAME and f.RDB$COMPUTED_SOURCE is null "
                                       "order by rf.RDB$FIELD_POSITION"));
    query.SetParam(QStringLiteral("P_TABLE_NAME"), ADestTable);
    query.Execute();
    QList<TDestColumn> columns;
    // Catalogue names are blank-padded CHAR values; untrimmed they would not match the column
    // names of the source query.
    while (query.Fetch())
        columns.append({query.Value(0).toString().trimmed(), query.Value(1).toInt() == BlrBool});
    return columns;
}

QString TFIBMoveData::BuildDestStatement(const QString &ADestTable, const QStringList &AColumns,
                                         const TMDBStringArray &AReturningValues)
{
    QStringList names;
    QStringList markers;
    for (const QString &column : AColumns) {
        names << MDBQuotedIdent(column);
        markers << ParamMarker(column);
    }
    QString returning;
    if (!AReturningValues.isEmpty()) {
        // Every returning name must be a column of the table (computed ones
        // included); it goes into the statement as the catalogue spells it.
        TFIBDatabaseHelper helper(*FDestDatabase, TMDBBuild::FIBPlus);
        QStringList all;
        helper.GetNameList(all, QStringLiteral("select RDB$FIELD_NAME from RDB$RELATION_FIELDS where RDB$RELATION_NAME = ?"),
                           {ADestTable}, FDestTransaction);
        QStringList quoted;
        for (const QString &name : AReturningValues) {
            // The comparison ignores case, but the catalogue's spelling goes into the statement,
            // because a quoted name is case-sensitive.
            const auto found = std::find_if(all.cbegin(), all.cend(), [&](const QString &c) {
                return c.trimmed().compare(name.trimmed(), Qt::CaseInsensitive) == 0;
            });
            if (found == all.cend())
                RaiseError(QStringLiteral("Cílová tabulka \"%1\" nemá atribut %2").arg(ADestTable, name));
            quoted << MDBQuotedIdent(found->trimmed());
        }
        returning = QStringLiteral(" returning ") + quoted.join(QStringLiteral(", "));
    }
    // Without a MATCHING clause, "update or insert" finds existing rows by the primary key, so the
    // table needs one and its columns must be among those written.
    const QString pattern = FOptions.Contains(fmdoUseUpdateOrInsert)
        ? QStringLiteral("update or insert into %1 (%2) values (%3)%4")
        : QStringLiteral("insert into %1 (%2) values (%3)%4");
    return pattern.arg(MDBQuotedIdent(ADestTable), names.join(QStringLiteral(", ")),
                       markers.join(QStringLiteral(", ")), returning);
}

void TFIBMoveData::CheckMinServerVersion(db::Attachment &ADatabase, const TMDBVersion &AVersion)
{
    TFIBDatabaseHelper(ADatabase, TMDBBuild::FIBPlus).CheckMinServerVersion(AVersion);
}

// Returns the number of rows written. With AFreeHandles false the prepared statements and column
// lists outlive the call, also after an error; otherwise they are released on both paths before
// the result or the exception goes out.
int TFIBMoveData::MoveSQLToTable(const QString &ASQL, const QString &ADestTable, const TMDBStringArray &AIgnoreFields,
                                 const TMDBStringArray &AReturningValues, bool AEmptyDestTable, bool AFreeHandles)
{
    TStateReset reset(FMoveState);
    const QString table = ADestTable.trimmed();
    try {
        CheckDestination(table);
        if (!FSourceDatabase)
            RaiseError(QStringLiteral("Zdrojová databáze není přiřazena"));
        if (!FSourceTransaction)
            RaiseError(QStringLiteral("Zdrojová transakce není přiřazena"));

        QList<TDestColumn> columns = ReadDestColumns(table);
        if (columns.isEmpty())
            RaiseError(QStringLiteral("Nejsou k dispozici žádné atributy pro cílovou tabulku \"%1\"").arg(table));

        FMoveState = fmdsPrepare;
        FSourceOpen = false;
        FSrcQuery = std::make_unique<db::Statement>(*FSourceDatabase, FSourceTransaction);
        FSrcQuery->Prepare(ASQL);
        FSrcQuery->SetParams(FSourceParams);
        FMoveState = fmdsReady;

        // Table columns that the query does not deliver are left to the engine. For a table with
        // ID, NAME, NOTE and a query giving ID and NAME, an insert lists two columns and NOTE gets
        // its default.
        columns.removeIf([&](const TDestColumn &c) { return FSrcQuery->ColumnIndex(c.Name) < 0; });
        // An insert without columns would write empty rows, or fail with an
        // engine error that says nothing about the cause.
        if (columns.isEmpty())
            RaiseError(QStringLiteral("Dotaz nemá s tabulkou %1 žádný společný sloupec").arg(table));

        FTotalRecordCount = CalculateRecordCount(*FSrcQuery, FCountSQLText);

        // An ignored name must be one of the columns shared with the query. Each match is erased,
        // so naming the same column twice raises on the second pass.
        for (const QString &ignored : AIgnoreFields) {
            const auto found = std::find_if(columns.begin(), columns.end(), [&](const TDestColumn &c) {
                return c.Name.compare(ignored.trimmed(), Qt::CaseInsensitive) == 0;
            });
            if (found == columns.end())
                RaiseError(QStringLiteral("Atribut %1 není v seznamu").arg(ignored));
            columns.erase(found);
        }
        if (columns.isEmpty())
            RaiseError(QStringLiteral("Pro tabulku %1 nezbývá žádný sloupec k zápisu").arg(table));

        if (FOptions.Contains(fmdoUseUpdateOrInsert)) {
            try {
                CheckMinServerVersion(*FDestDatabase, TMDBVersion::Create(2, 1, 0, 0));
            } catch (const EFIBMoveDataError &) {
                // Errors of this component already carry its name; others get it through
                // RaiseError.
                throw;
            } catch (const Exception &e) {
                RaiseError(e.Message());
            }
        }

        // The source positions are looked up once here, so that FillParams can go by number for
        // each row.
        FSourceFields.clear();
        FDestParams.clear();
        FSourceIndex.clear();
        FDestBoolean.clear();
        for (const TDestColumn &c : columns) {
            FDestParams << c.Name;
            FSourceIndex << FSrcQuery->ColumnIndex(c.Name);
            FSourceFields << FSrcQuery->ColumnAt(FSourceIndex.last()).Alias;
            FDestBoolean << c.Boolean;
        }

        FMoveState = fmdsPrepare;
        FDstQuery = std::make_unique<db::Statement>(*FDestDatabase, FDestTransaction);
        FDstQuery->Prepare(BuildDestStatement(table, FDestParams, AReturningValues));
        FMoveState = fmdsReady;

        // Emptying waits until both statements are prepared: an error in either of them is raised
        // while the old rows are still there. The delete runs in the destination transaction, so
        // the first interim commit in Move makes it permanent too.
        if (AEmptyDestTable) {
            FMoveState = fmdsDeleteDestRecords;
            db::Statement::ExecuteSql(*FDestDatabase, FDestTransaction,
                                      QStringLiteral("delete from %1").arg(MDBQuotedIdent(table)));
            FMoveState = fmdsReady;
        }

        const int rows = Move();
        if (AFreeHandles)
            FreeHandles();
        return rows;
    } catch (...) {
        if (AFreeHandles)
            FreeHandles();
        throw;
    }
}

qint64 TFIBMoveData::CalculateRecordCount(db::Statement &AQuery, const QString &sSQL)
{
    QString sql = sSQL;
    const bool derived = sql.isEmpty();
    // For "select ID from A" the text becomes "select count(*) as CNT from (select ID from A) as
    // Q".
    if (derived)
        sql = QStringLiteral("select count(*) as CNT from (%1) as Q").arg(AQuery.Sql());
    if (OnGetRecordCount)
        OnGetRecordCount(*this, sql);
    // A blank text left after the event means that no count is wanted; the row events then receive
    // -1 as the total.
    if (sql.trimmed().isEmpty())
        return -1;
    db::Transaction *transaction = AQuery.CurrentTransaction();
    if (!transaction)
        RaiseError(QStringLiteral("Zdrojová transakce není přiřazena"));
    // The counted statement may have side effects (a selectable procedure
    // that writes); the savepoint takes them back.
    db::Savepoint savepoint(AQuery.GetAttachment(), *transaction);
    FIntQuery = std::make_unique<db::Statement>(AQuery.GetAttachment(), transaction, sql);
    // The derived text contains the source query and therefore its parameters. A count text
    // supplied by the user of the class is run without them.
    if (derived)
        FIntQuery->SetParams(FSourceParams);
    FIntQuery->Execute();
    qint64 count = 0;
    if (FIntQuery->Fetch()) {
        // A count text without a CNT column is read from its first column; a result without rows
        // counts as 0.
        const int column = FIntQuery->ColumnIndex(QStringLiteral("CNT"));
        count = FIntQuery->Value(column >= 0 ? column : 0).toLongLong();
    }
    FIntQuery->Close();
    return count;
}

bool TFIBMoveData::CommitDestTransaction()
{
    // Without an active transaction there is nothing to commit, and no message is sent.
    if (!FDestTransaction || !FDestTransaction->Active())
        return false;
    if (OnDBMoveMessage)
        OnDBMoveMessage(*this, QStringLiteral("DestTransaction.Commit()"));
    FDestTransaction->Commit();
    return true;
}

// Drops the statements together with the column lists, whose positions are valid only for those
// statements. Links, options and source parameters stay, so another copy can be started.
void TFIBMoveData::FreeHandles()
{
    FIntQuery.reset();
    FSrcQuery.reset();
    FDstQuery.reset();
    FSourceOpen = false;
    FSourceFields.clear();
    FDestParams.clear();
    FSourceIndex.clear();
    FDestBoolean.clear();
    FMoveState = fmdsReady;
}

int TFIBMoveData::Move()
{
    TBatchAction action = baContinue;
    if (OnMoveStart)
        OnMoveStart(*this, *FSrcQuery, *FDstQuery, action);
    if (action == baStop)
        RaiseError(Canceled);

    FMoveState = fmdsMove;
    FSrcQuery->Execute();
    FSourceOpen = true;
    int rows = 0;
    qint64 recNo = 0;
    while (FSrcQuery->Fetch()) {
        // Counts every fetched row, including skipped and failed ones, whereas rows counts only
        // those written.
        ++recNo;
        if (MoveRecord(recNo) == fmrOK)
            ++rows;
        // With FCommitAfterEach 100, commits follow fetched rows 100, 200 and so on; after 250
        // rows the last 50 are still uncommitted. The retaining commit keeps the transaction
        // context, so the copy can go on in it.
        if (FCommitAfterEach > 0 && recNo % FCommitAfterEach == 0)
            FDestTransaction->CommitRetaining();
    }
    FSourceOpen = false;

    action = baContinue;
    if (OnMoveFinish)
        OnMoveFinish(*this, *FSrcQuery, *FDstQuery, action);
    return rows;
}

void TFIBMoveData::FillParams()
{
    for (int i = 0; i < FSourceIndex.size(); ++i) {
        const int index = FSourceIndex.at(i);
        const db::Column &column = FSrcQuery->ColumnAt(index);
        QVariant value = FSrcQuery->Value(index);
        // NULL is passed on as it is; converting it would produce an empty string or false.
        if (!value.isNull()) {
            if (IsTextColumn(column) && value.typeId() != QMetaType::QByteArray)
                value = value.toString();
            else if (FDestBoolean.at(i) && IsNumericColumn(column))
                value = value.toDouble() != 0.0;
        }
        FDstQuery->SetParam(i, value);
    }
}

TFIBMoveResult TFIBMoveData::MoveRecord(qint64 iRecNo)
{
    if (!FSrcQuery || !FDstQuery)
        RaiseError(QStringLiteral("Příkazy kopie nejsou připraveny"));
    // Within Move the source is already open and on its row. A direct call with a closed source
    // runs the query and fetches the first row itself; an empty result gives fmrSkip.
    if (!FSourceOpen) {
        FSrcQuery->Execute();
        FSourceOpen = true;
        if (!FSrcQuery->Fetch()) {
            FSourceOpen = false;
            return fmrSkip;
        }
    }
    // Must be called from a catch block, because its bare throw passes on the exception being
    // handled. When the handler lets the copy go on, it returns and the row ends as fmrError.
    const auto fail = [this](Exception &e) {
        if (!HandleRowFailure(e))
            return;
        // Such an error already begins with the component's name; RaiseError would add it a second
        // time.
        if (dynamic_cast<EFIBMoveDataError *>(&e))
            throw;
        RaiseError(e.Message());
    };
    try {
        FillParams();
        TBatchAction action = baContinue;
        if (BeforeMoveRecord)
            BeforeMoveRecord(*this, *FSrcQuery, *FDstQuery, iRecNo, FTotalRecordCount, action);
        if (action == baSkip)
            return fmrSkip;
        if (action == baStop)
            RaiseError(Canceled);
        FDstQuery->Execute();
        // Reset so that an answer given before the row was written does not count as the answer of
        // the event after it.
        action = baContinue;
        if (AfterMoveRecord)
            AfterMoveRecord(*this, *FSrcQuery, *FDstQuery, iRecNo, FTotalRecordCount, action);
        if (action == baStop)
            RaiseError(Canceled);
        return fmrOK;
    } catch (Exception &e) {
        fail(e);
    } catch (const std::exception &e) {
        // Wrapped so that HandleRowFailure can add the field values to the message and OnError
        // receives the same type for both kinds of error.
        Exception wrapped(QString::fromLocal8Bit(e.what()));
        fail(wrapped);
    }
    return fmrError;
}

// Answers true when the copy has to stop, which is also the outcome without an OnError handler.
// The field values are added first, so the handler sees the full message.
bool TFIBMoveData::HandleRowFailure(Exception &E)
{
    const QString values = GetErrorFieldValues();
    if (!values.isEmpty())
        E.SetMessage(E.Message().trimmed() + QStringLiteral("\r\n") + values);
    TBatchAction action = baStop;
    if (OnError)
        OnError(*this, *FSrcQuery, *FDstQuery, E, action);
    return action == baStop;
}

// With the names ID and X, and only ID in the source, the text is "ID=5;Field X not found". No
// configured names give an empty text, and the message then stays as it was.
QString TFIBMoveData::GetErrorFieldValues() const
{
    QStringList items;
    for (const QString &name : FErrorFieldNames) {
        const int index = FSrcQuery ? FSrcQuery->ColumnIndex(name) : -1;
        if (index < 0)
            items << QStringLiteral("Field ") + name + QStringLiteral(" not found");
        else
            items << QStringLiteral("%1=%2").arg(name, FSrcQuery->Value(index).toString());
    }
    return items.join(QLatin1Char(';'));
}

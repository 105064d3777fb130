/*
 * Copies the rows of a list of tables from a source to a destination database, in an order
 * computed from the destination's foreign keys. MoveDatabase computes that order, creates the two
 * transactions and switches the triggers; MoveTables then starts the transactions and works
 * through the list. Each table goes through MoveTableToTable, which builds the select and hands it
 * to the one shared FMover. Generators and role memberships follow the rows, as the options ask.
 * The steps share the transaction members, so they work only between the creation of those in
 * MoveDatabase and their release there.
 */
#include "setup/impl/UMIBDACBatchMove.h"

#include "dbadmin/UMDBSqlText.h"
#include "dbadmin/UMFBDBSchemaHelpers.h"
#include "platform/db/Attachment.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "setup/impl/UMESQLGenerator.h"
#include "setup/impl/UMESetupSQL.h"

#include <QMap>
#include <algorithm>
#include <QSet>

namespace {

// Role memberships are privileges of object type 13.
constexpr int RoleObjectType = 13;

struct TForeignKey
{
    QString From; // the referencing table
    QString To;   // the referenced table
};

// Reads the foreign keys as "FROM=TO" texts and splits each at the equals sign, so "B=A" becomes
// From B, To A. The grouping folds several foreign keys between the same two tables into one
// entry. The sort by the joined text makes the result repeatable, and CreateTableOrderList builds
// its tie order on it.
QList<TForeignKey> ReadForeignKeys(db::Attachment &ADatabase)
{
    QList<TForeignKey> keys;
    db::Statement query(ADatabase, nullptr,
                        QStringLiteral(
                            "select Trim(RELC1.RDB$RELATION_NAME)||'='||Trim(RELC2.RDB$RELATION_NAME) as C_RELFROMTO "
                            "from RDB$REF_CONSTRAINTS REFC, RDB$RELATION_CONSTRAINTS RELC1,RDB$RELATION_CONSTRAINTS RELC2 "
                            "where RELC1.RDB$CONSTRAINT_TYPE = 'FOREIGN KEY' and REFC.RDB$CONST_NAME_UQ = "
                            "RELC2.RDB$CONSTRAINT_NAME and REFC.RDB$CONSTRAINT_NAME = RELC1.RDB$CONSTRAINT_NAME and "
                            "(RELC2.RDB$CONSTRAINT_TYPE = 'UNIQUE' or  RELC2.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY')"
                            "group by C_RELFROMTO order by C_RELFROMTO"));
    query.Execute();
    while (query.Fetch()) {
        const QString pair = query.Value(0).toString();
        const int sep = pair.indexOf(QLatin1Char('='));
        keys.append({pair.left(sep).trimmed(), pair.mid(sep + 1).trimmed()});
    }
    return keys;
}

} // namespace

QStringList TMIBDACMoveDatabaseOptions::GetIgnoreFieldsForTable(const QString &ATableName) const
{
    QStringList fields;
    for (const QString &entry : IgnoreFields()) {
        const int dot = entry.indexOf(QLatin1Char('.'));
        // An entry counts only with a dot after at least one character: "STATY.NAZEV" yields NAZEV
        // for the table STATY, while "NAZEV" or ".NAZEV" matches no table.
        if (dot > 0 && entry.left(dot) == ATableName)
            fields << entry.mid(dot + 1);
    }
    return fields;
}

// Places one table per round until all candidates are placed. With the keys "A=B" and "B=C" the
// candidates are B, C, A: the first round skips B, which waits for C, and places C; the next
// starts from the front again and places B, then A follows. The result is C, B, A.
QStringList TMIBDACMoveDatabaseOptions::CreateTableOrderList(db::Attachment &ADatabase, const QStringList &AIgnoreTables)
{
    const QList<TForeignKey> keys = ReadForeignKeys(ADatabase);
    // The order ties keep: referenced tables as their references come, then
    // the rest as the server lists them.
    QStringList candidates;
    for (const TForeignKey &key : keys)
        if (!AIgnoreTables.contains(key.To) && !candidates.contains(key.To))
            candidates << key.To;
    QStringList tables;
    TFIBDatabaseHelper(ADatabase, TMDBBuild::IBDAC).GetRelationNames(tables, true, false, false, AIgnoreTables);
    for (const QString &table : tables)
        if (!candidates.contains(table.trimmed()))
            candidates << table.trimmed();

    QMap<QString, QSet<QString>> needs; // table -> the tables it references
    // A self-reference or a reference to a table outside the candidates is not recorded. Such a
    // target would never be placed before the table that waits for it, and the loop below would
    // report a cycle that does not exist.
    for (const TForeignKey &key : keys)
        if (key.From != key.To && candidates.contains(key.To))
            needs[key.From].insert(key.To);

    QStringList order;
    QSet<QString> placed;
    while (order.size() < candidates.size()) {
        bool progressed = false;
        for (const QString &table : candidates) {
            // A table without recorded references gets an empty set here, and a set contains the
            // empty set, so it can be placed at once.
            if (placed.contains(table) || !placed.contains(needs.value(table)))
                continue;
            order << table;
            placed.insert(table);
            progressed = true;
            // Starting over from the first candidate after each placement keeps the tie order: an
            // earlier table that has just become free goes before the later ones.
            break;
        }
        if (!progressed) {
            QStringList rest;
            for (const QString &table : candidates)
                if (!placed.contains(table))
                    rest << table;
            // Only the tables of the cycle: those that merely reference it
            // drop out, one layer after another.
            for (bool pruned = true; pruned;) {
                pruned = false;
                for (const QString &table : rest) {
                    // Looks for another remaining table that still references this one. With A and
                    // B referencing each other and C referencing A, nobody references C, so C is
                    // dropped and the message names A and B. Self-references were left out of the
                    // needs, so a table cannot keep itself in the list.
                    const bool referenced = std::any_of(rest.cbegin(), rest.cend(), [&](const QString &AOther) {
                        return needs.value(AOther).contains(table);
                    });
                    if (!referenced) {
                        rest.removeOne(table);
                        pruned = true;
                        // The removal changes the list being walked, so the walk must end here;
                        // the outer loop begins a new one.
                        break;
                    }
                }
            }
            throw EMIBDACBatchMoveError(
                QStringLiteral("Tabulky %1 se odkazují cizími klíči v kruhu, pořadí převodu nelze určit")
                    .arg(rest.join(QStringLiteral(", "))));
        }
    }
    return order;
}

TMIBDACBatchMove::TMIBDACBatchMove(const QString &AName) : FName(AName), FMover(AName)
{
}

TMIBDACBatchMove::~TMIBDACBatchMove() = default;

// Puts the component's name on a line before the text. Both texts go in with one arg call, so a
// percent sign followed by a digit inside AMsg is not taken for a placeholder.
void TMIBDACBatchMove::RaiseError(const QString &AMsg) const
{
    throw EMIBDACBatchMoveError(QStringLiteral("%1:\r\n%2").arg(FName, AMsg));
}

void TMIBDACBatchMove::Message(const QString &AMsg)
{
    if (OnDBMoveMessage)
        OnDBMoveMessage(AMsg);
}

// Checks both connections, then fixes the table order that MoveTables reads later. The
// transactions are only created here; MoveTables starts them. The method has one way out for
// success, ending in the commit, and one for failure, which drops both transactions without a
// commit and passes the exception on.
qint64 TMIBDACBatchMove::MoveDatabase()
{
    if (!FSource)
        RaiseError(QStringLiteral("Zdrojová databáze není přiřazena"));
    if (!FDest)
        RaiseError(QStringLiteral("Cílová databáze není přiřazena"));
    // The order first: a cycle refuses the move before anything changes.
    FMoveDatabaseOptions.CreateTableOrderList(*FDest);
    // A snapshot shows the whole source as it was at one moment, so rows committed there by others
    // during the move cannot leave a table with references to rows that were not copied.
    db::TransactionOptions snapshot;
    snapshot.IsolationLevel = db::TransactionOptions::Isolation::Snapshot;
    snapshot.ReadOnly = true;
    FSrcTransaction = std::make_unique<db::Transaction>(*FSource, snapshot);
    FDstTransaction = std::make_unique<db::Transaction>(*FDest);
    // Read once, so that the activation on either way out matches what was done here even if the
    // option changes in the meantime.
    const bool triggers = FMoveDatabaseOptions.DisableTriggers();
    if (triggers)
        IBDACDeactivateTriggers(*FDest, true);
    qint64 moved = 0;
    try {
        moved = MoveTables();
    } catch (...) {
        FDstTransaction.reset();
        FSrcTransaction.reset();
        if (triggers) {
            // An error while activating is swallowed, because the caller needs the exception that
            // stopped the move and not a later one.
            try {
                IBDACActivateTriggers(*FDest, true);
            } catch (const std::exception &) {
            }
        }
        throw;
    }
    if (triggers)
        IBDACActivateTriggers(*FDest, true);
    if (FDstTransaction->Active()) {
        Message(QStringLiteral("DestTransaction.Commit()"));
        FDstTransaction->Commit();
    }
    FDstTransaction.reset();
    FSrcTransaction.reset();
    return moved;
}

qint64 TMIBDACBatchMove::MoveTables()
{
    FSrcTransaction->Start();
    FDstTransaction->Start();
    const QStringList &tables = FMoveDatabaseOptions.TableList();
    if (FMoveDatabaseOptions.EmptyDestTables()) {
        // Deletes in the reverse of the move order. If B references A the list is A, B, so B is
        // emptied first; deleting from A first could fail on rows of B that still refer to it.
        for (auto it = tables.crbegin(); it != tables.crend(); ++it) {
            Message(QStringLiteral("Mažu data tabulky '%1'").arg(*it));
            db::Statement::ExecuteSql(*FDest, FDstTransaction.get(), QStringLiteral("delete from %1").arg(MDBQuotedIdent(*it)));
        }
    }
    qint64 moved = 0;
    for (const QString &table : tables) {
        Message(QStringLiteral("Převádím data tabulky '%1'").arg(table));
        // The last argument is false because the emptying has been done above for the whole list;
        // emptying table by table here would run in the wrong direction for the foreign keys.
        moved += MoveTableToTable(table, table, QString(), FMoveDatabaseOptions.GetIgnoreFieldsForTable(table), false);
    }
    // Creation comes before the values, so that the next step finds a destination generator for
    // the names it sets. IgnoreGenerators applies to the values only: a listed generator that the
    // destination lacks is still created.
    if (FMoveDatabaseOptions.CreateMissingGenerators())
        CreateMissingGenerators({});
    if (FMoveDatabaseOptions.MoveGenerators())
        MoveGeneratorValues(FMoveDatabaseOptions.IgnoreGenerators());
    if (FMoveDatabaseOptions.MoveRolePrivileges())
        MoveRolePrivileges({});
    return moved;
}

int TMIBDACBatchMove::MoveTableToTable(const QString &ASrcTable, const QString &ADestTable, const QString &AWhereClause,
                                       const QStringList &AIgnoreFields, bool AEmptyDestTable)
{
    const QString dest = ADestTable.isEmpty() ? ASrcTable : ADestTable;
    if (!FSource)
        RaiseError(QStringLiteral("Zdrojová databáze není přiřazena"));
    if (!FDest)
        RaiseError(QStringLiteral("Cílová databáze není přiřazena"));
    // The transactions exist only while MoveDatabase runs, so a call from outside a move ends here
    // instead of using a null pointer below.
    if (!FSrcTransaction || !FDstTransaction)
        RaiseError(QStringLiteral("Převod neběží"));
    if (!TFIBDatabaseHelper(*FSource, TMDBBuild::IBDAC).RelationExists(ASrcTable, FSrcTransaction.get()))
        RaiseError(QStringLiteral("Zdrojová relace \"%1\" neexistuje").arg(ASrcTable));
    if (!TFIBDatabaseHelper(*FDest, TMDBBuild::IBDAC).RelationExists(dest, FDstTransaction.get()))
        RaiseError(QStringLiteral("Cílová relace \"%1\" neexistuje").arg(dest));
    FErrorDescription = QStringLiteral("Převod tabulky %1->%2").arg(ASrcTable, dest);

    QStringList fields;
    TMIBDACSQLGen::GetWriteableFields(*FDest, FDstTransaction.get(), dest, fields);
    // Each ignored column must be found among the destination's columns. A misspelt name raises an
    // error, and so does a name given twice, as the first occurrence has already removed it.
    for (const QString &field : AIgnoreFields)
        if (!fields.removeOne(field))
            RaiseError(QStringLiteral("Atribut %1 není v seznamu").arg(field));

    // Without names set by the caller the primary key identifies a failing row. A table without a
    // primary key answers an empty text, which SkipEmptyParts turns into an empty list rather than
    // a list with one empty name.
    QStringList errorFields = FErrorFieldNames;
    if (errorFields.isEmpty())
        errorFields = IBDACGetPrimaryKeyFields(*FSource, ASrcTable, FSrcTransaction.get()).split(QLatin1Char(';'), Qt::SkipEmptyParts);

    // The mover is a member reused for each table, so its connections, transactions, options and
    // error columns are set anew on each call.
    FMover.SetSourceDatabase(FSource);
    FMover.SetSourceTransaction(FSrcTransaction.get());
    FMover.SetDestDatabase(FDest);
    FMover.SetDestTransaction(FDstTransaction.get());
    TFIBMoveDataOptions options{fmdoIgnoreMissingDestParamsWithDefaultValue};
    if (FUseUpdateOrInsert)
        options.Include(fmdoUseUpdateOrInsert);
    FMover.SetOptions(options);
    FMover.SetErrorFieldNames(errorFields);
    // A failing row names the table pair before its key values.
    const QString description = FErrorDescription;
    // The handler stays in FMover after this method returns, so it holds its own copy of the
    // description and not a reference to a local.
    FMover.OnError = [description](TFIBMoveData &ASender, db::Statement &, db::Statement &, const Exception &E,
                                   TBatchAction &) {
        Exception &error = const_cast<Exception &>(E);
        const QString values = ASender.GetErrorFieldValues();
        QString message = error.Message();
        // If the message already ends with the key values they are cut off and added again last:
        // "E" and "V" on two lines become "E", the table pair, "V". Without the cut the values
        // would appear twice.
        if (!values.isEmpty() && message.endsWith(values))
            message.chop(values.size());
        error.SetMessage(message.trimmed() + QStringLiteral("\r\n") + description + QStringLiteral("\r\n") + values);
    };
    try {
        const int moved = FMover.MoveSQLToTable(TMIBDACSQLGen::GetTableSelectSQL(ASrcTable, fields, AWhereClause), dest,
                                                {}, {}, AEmptyDestTable);
        FErrorDescription.clear();
        return moved;
    } catch (...) {
        FErrorDescription.clear();
        throw;
    }
}

int TMIBDACBatchMove::CreateMissingGenerators(const QStringList &AIgnoreGens)
{
    QStringList names;
    TMDBSchemaHelper source(*FSource, TMDBBuild::IBDAC);
    TMDBSchemaHelper dest(*FDest, TMDBBuild::IBDAC);
    source.GetGeneratorNames(names, false, FSrcTransaction.get());
    int created = 0;
    for (const QString &name : names) {
        // The ignore list is tested first, so an ignored name causes no query in the destination.
        if (AIgnoreGens.contains(name) || dest.GeneratorExists(name, FDstTransaction.get()))
            continue;
        Message(QStringLiteral("Vytvářím generátor '%1'").arg(name));
        dest.CreateGenerator(name, 0, QString(), FDstTransaction.get());
        ++created;
    }
    return created;
}

int TMIBDACBatchMove::MoveGeneratorValues(const QStringList &AIgnoreGens)
{
    QStringList names;
    TMDBSchemaHelper source(*FSource, TMDBBuild::IBDAC);
    TMDBSchemaHelper dest(*FDest, TMDBBuild::IBDAC);
    source.GetGeneratorNames(names, false, FSrcTransaction.get());
    int set = 0;
    for (const QString &name : names) {
        if (AIgnoreGens.contains(name))
            continue;
        // 64-bit all the way: keys above 2^31 and negative values survive.
        const int64_t value = source.GenID(name, 0, FSrcTransaction.get());
        Message(QStringLiteral("Převádím hodnotu generátoru '%1' na %2").arg(name).arg(value));
        dest.SetGenerator(name, value, FDstTransaction.get());
        ++set;
    }
    return set;
}

// Reads the memberships in the source's snapshot and grants each one in the destination's
// transaction, so the grants belong to the same commit as the rows. The names are trimmed in the
// query because the system tables can pad them with blanks, and the ignore list compares exactly.
int TMIBDACBatchMove::MoveRolePrivileges(const QStringList &AIgnoreRoles)
{
    db::Statement query(*FSource, FSrcTransaction.get(),
                        QStringLiteral("select Trim(RDB$USER) as C_USER,Trim(RDB$RELATION_NAME) as C_ROLE,"
                                       "RDB$USER_TYPE,RDB$OBJECT_TYPE"
                                       " from RDB$USER_PRIVILEGES"
                                       " where RDB$OBJECT_TYPE=%1 and RDB$PRIVILEGE='M'")
                            .arg(RoleObjectType));
    query.Execute();
    TMDBSchemaHelper dest(*FDest, TMDBBuild::IBDAC);
    while (query.Fetch()) {
        const QString user = query.Value(0).toString();
        const QString role = query.Value(1).toString();
        if (AIgnoreRoles.contains(role))
            continue;
        Message(QStringLiteral("Povoluji roli '%1' pro uživatele '%2'").arg(role, user));
        dest.GrantRole(user, role, FDstTransaction.get());
    }
    return 0;
}

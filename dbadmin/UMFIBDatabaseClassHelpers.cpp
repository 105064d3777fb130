/*
 * Answers questions about a Firebird database from its RDB$ system tables: which objects exist,
 * what they are called, who is logged in and which server version runs. Queries are built as text,
 * and WithQuery runs them in the caller's transaction or in a short one of its own;
 * ExecuteStatement stands apart and runs other SQL. A transaction passed in must belong to the
 * helper's connection; it is started if need be and is not committed here. The build value selects
 * SQL variants, name parsing rules and the exception type. Free functions at the end take apart
 * qualified names, database names and version texts.
 */
#include "dbadmin/UMFIBDatabaseClassHelpers.h"

#include "dbadmin/UMDBSqlText.h"
#include "platform/db/Statement.h"

namespace {

// Line break used inside error messages, between the helper's name and the text and between listed
// users.
const QString CRLF = QStringLiteral("\r\n");

// Adds a condition to a WHERE clause under construction.
void AddCondition(QStringList &AConditions, const QString &ACondition)
{
    AConditions << ACondition;
}

// ASelect must end with a blank, since "where " is appended directly. With conditions a and b the
// result ends in "where a and b"; with none the select comes back unchanged, without a dangling
// "where".
QString WithConditions(const QString &ASelect, const QStringList &AConditions)
{
    if (AConditions.isEmpty())
        return ASelect;
    return ASelect + QStringLiteral("where ") + AConditions.join(QStringLiteral(" and "));
}

// The name is compared exactly as given, so it must have the spelling stored in the system table,
// which is upper case for identifiers created without quotes. ATable and AColumn go in unescaped
// and must be literals from the code.
QString SelectWhereName(const QString &ATable, const QString &AColumn, const QString &AName)
{
    // The three-argument arg() fills all places in one pass, so a name that itself contains "%1"
    // is not expanded again.
    return QStringLiteral("select * from %1 where %2 = '%3'").arg(ATable, AColumn, MDBEscapeStr(AName));
}

} // namespace

// Both paths throw, so control does not come back. ObjectTypeKeyword relies on this: it has no
// return statement after its call.
void RaiseClassHelperError(TMDBBuild ABuild, const QString &AMsg)
{
    if (ABuild == TMDBBuild::IBDAC)
        throw EMIBDACClassHelperError(AMsg);
    throw EMFIBPlusClassHelperError(AMsg);
}

TFIBDatabaseHelper::TFIBDatabaseHelper(db::Attachment &AConnection, TMDBBuild ABuild, const QString &AName)
    : FConnection(AConnection), FBuild(ABuild), FName(AName)
{
}

// Puts the helper's name on a line of its own before the message, so a helper named "Main" reports
// "Main:", a line break and then the text. The exception type follows the build, as in
// RaiseClassHelperError.
void TFIBDatabaseHelper::RaiseError(const QString &AMsg) const
{
    RaiseClassHelperError(FBuild, QStringLiteral("%1:%2%3").arg(FName, CRLF, AMsg));
}

// Runs AFn on a statement for ASQL and hands back its result. The result is returned by value
// because the statement is gone once this function ends, so AFn must copy out whatever it needs.
// Without a caller's transaction the work is rolled back afterwards, which makes this fit for
// reading only.
template <typename Fn>
auto TFIBDatabaseHelper::WithQuery(const QString &ASQL, db::Transaction *ATransaction, Fn &&AFn)
{
    if (ATransaction) {
        // The ownership check comes before EnsureStarted, so a transaction of another database is
        // refused without being started. The transaction is left running for the caller to end.
        CheckTransaction(ATransaction);
        ATransaction->EnsureStarted();
        db::Statement statement(FConnection, ATransaction, ASQL);
        return AFn(statement);
    }
    CheckConnected();
    // Declared before the statement so that the statement goes first; the
    // transaction's destructor rolls it back.
    db::Transaction own(FConnection);
    own.Start();
    db::Statement statement(FConnection, &own, ASQL);
    return AFn(statement);
}

// --- running statements ---------------------------------------------------

void TFIBDatabaseHelper::ExecuteStatement(const QString &ASQL, db::Transaction *ATransaction)
{
    try {
        if (ATransaction) {
            CheckTransaction(ATransaction);
            ATransaction->EnsureStarted();
        } else {
            CheckConnected();
        }
        db::Statement statement(FConnection, ATransaction, ASQL);
        statement.Execute();
        statement.Close();
    } catch (const EMFIBPlusClassHelperError &) {
        throw;
    } catch (const Exception &e) {
        // In the IBDAC build the caller gets the original exception object. Otherwise it is
        // replaced by a helper error that quotes the SQL and the server's message, both passed
        // through MDBRedactPasswords, because a statement may contain a password.
        if (FBuild == TMDBBuild::IBDAC)
            throw;
        RaiseError(QStringLiteral("Chyba při vykonání SQL příkazu \"%1\"").arg(MDBRedactPasswords(ASQL)) + CRLF
                   + MDBRedactPasswords(e.Message()));
    }
}

// Binds by position and insists on an exact count: two parameters in the SQL and one value in
// AParams raise an error before anything is executed. GetNameList is more lenient and does its own
// binding.
void TFIBDatabaseHelper::ExecuteWithParams(db::Statement &AStatement, const QVariantList &AParams) const
{
    if (AStatement.ParamCount() != AParams.size())
        RaiseError(QStringLiteral("Nesprávný počet parametrů pro dotaz"));
    for (int i = 0; i < AParams.size(); ++i)
        AStatement.SetParam(i, AParams.at(i));
    AStatement.Execute();
}

// Returns one column of the first row; later rows are not read. The result is an invalid QVariant
// if there is no row or AFieldNo is out of range, so a caller cannot tell these cases apart.
// AFieldNo counts from 0.
QVariant TFIBDatabaseHelper::QueryValue(const QString &ASQL, int AFieldNo, const QVariantList &AParams,
                                        db::Transaction *ATransaction)
{
    return WithQuery(ASQL, ATransaction, [&](db::Statement &statement) {
        ExecuteWithParams(statement, AParams);
        QVariant result;
        // The column count is tested after Fetch, and a negative index skips the fetch altogether,
        // so Value is reached only with a row and a valid column.
        if (AFieldNo >= 0 && statement.Fetch() && AFieldNo < statement.ColumnCount())
            result = statement.Value(AFieldNo);
        statement.Close();
        return result;
    });
}

// Like QueryValue, but returns the whole first row as one variant. GetComputedFieldInfo unpacks it
// with toList; without a row the variant is invalid and that list is empty.
QVariant TFIBDatabaseHelper::QueryValues(const QString &ASQL, const QVariantList &AParams, db::Transaction *ATransaction)
{
    return WithQuery(ASQL, ATransaction, [&](db::Statement &statement) {
        ExecuteWithParams(statement, AParams);
        QVariant result;
        if (statement.Fetch() && statement.ColumnCount() > 0)
            result = statement.Row();
        statement.Close();
        return result;
    });
}

// Collects the first column of all rows and returns their number, which equals the size of AList.
// Values are added as they come, so the SQL itself must trim the blank padding of system names, as
// the statements in this document do.
int TFIBDatabaseHelper::GetNameList(QStringList &AList, const QString &ASQL, const QVariantList &AParams,
                                    db::Transaction *ATransaction)
{
    // Cleared before the query runs, so earlier contents are gone even if the query then fails.
    AList.clear();
    return WithQuery(ASQL, ATransaction, [&](db::Statement &statement) {
        // Surplus values are ignored, and null or empty ones are not set at all, so the parameter
        // stays as the new statement left it. There is no count error here, unlike in
        // ExecuteWithParams.
        for (int i = 0; i < AParams.size() && i < statement.ParamCount(); ++i)
            if (!AParams.at(i).isNull() && !AParams.at(i).toString().isEmpty())
                statement.SetParam(i, AParams.at(i));
        statement.Execute();
        int count = 0;
        while (statement.Fetch()) {
            AList << statement.Value(0).toString();
            ++count;
        }
        statement.Close();
        return count;
    });
}

// --- existence tests ------------------------------------------------------

QString TFIBDatabaseHelper::ObjectExistsStatement(TMDBBuild ABuild, TFBDBObjectType AType, const QString &AName,
                                                  bool AServer30OrLater)
{
    QString inner;
    switch (AType) {
    case obj_relation:
        inner = SelectWhereName(QStringLiteral("RDB$RELATIONS"), QStringLiteral("RDB$RELATION_NAME"), AName);
        break;
    // This table holds a row for each relation that a view draws on, so one view may match several
    // times; the surrounding exists() reduces that to a single answer.
    case obj_view:
        inner = SelectWhereName(QStringLiteral("RDB$VIEW_RELATIONS"), QStringLiteral("RDB$VIEW_NAME"), AName);
        break;
    case obj_trigger:
        inner = SelectWhereName(QStringLiteral("RDB$TRIGGERS"), QStringLiteral("RDB$TRIGGER_NAME"), AName);
        break;
    case obj_procedure:
        inner = SelectWhereName(QStringLiteral("RDB$PROCEDURES"), QStringLiteral("RDB$PROCEDURE_NAME"), AName);
        break;
    case obj_expression_index:
        // Same lookup as for obj_index, with one more condition: an ordinary index on columns has
        // no expression source and is therefore reported as missing.
        inner = SelectWhereName(QStringLiteral("RDB$INDICES"), QStringLiteral("RDB$INDEX_NAME"), AName)
                + QStringLiteral(" and  RDB$EXPRESSION_SOURCE is not null");
        break;
    case obj_exception:
        inner = SelectWhereName(QStringLiteral("RDB$EXCEPTIONS"), QStringLiteral("RDB$EXCEPTION_NAME"), AName);
        break;
    // A field needs two names, so AName arrives as "TABLE.FIELD", the form JoinQualifiedName
    // makes. Text that cannot be split raises an error here, before any query is sent.
    case obj_field: {
        QString table, field;
        SplitQualifiedName(ABuild, AName, table, field, true);
        inner = QStringLiteral("select * from RDB$RELATION_FIELDS where RDB$RELATION_NAME = '%1' and RDB$FIELD_NAME = '%2'")
                    .arg(MDBEscapeStr(table), MDBEscapeStr(field));
        break;
    }
    case obj_index:
        inner = SelectWhereName(QStringLiteral("RDB$INDICES"), QStringLiteral("RDB$INDEX_NAME"), AName);
        break;
    case obj_sql_role:
        inner = SelectWhereName(QStringLiteral("RDB$ROLES"), QStringLiteral("RDB$ROLE_NAME"), AName);
        break;
    // Only IBDAC gets an inner query for generators and functions. GeneratorExists and
    // FunctionExists therefore build their own query for the other build instead of coming through
    // here.
    case obj_generator:
        if (ABuild == TMDBBuild::IBDAC)
            inner = SelectWhereName(QStringLiteral("RDB$GENERATORS"), QStringLiteral("RDB$GENERATOR_NAME"), AName);
        break;
    case obj_function:
        if (ABuild == TMDBBuild::IBDAC)
            inner = SelectWhereName(QStringLiteral("RDB$FUNCTIONS"), QStringLiteral("RDB$FUNCTION_NAME"), AName);
        break;
    default:
        break;
    }
    // A type without a row leaves the inner statement empty; the server
    // then rejects the query with its own error.
    if (ABuild == TMDBBuild::IBDAC && AServer30OrLater)
        return QStringLiteral("select exists(%1) from RDB$DATABASE").arg(inner);
    return QStringLiteral("select iif(exists(%1),1,0) from RDB$DATABASE").arg(inner);
}

// Wraps an arbitrary inner select in exists() and reads the answer in the matching type. The
// callers here pass false for AServer30 and so use the 1 or 0 form, which does not depend on
// BOOLEAN, a type that servers before 3.0 lack.
bool TFIBDatabaseHelper::ExistsQuery(const QString &AInner, bool AServer30, db::Transaction *ATransaction)
{
    if (FBuild == TMDBBuild::IBDAC && AServer30)
        return QueryValue(QStringLiteral("select exists(%1) from RDB$DATABASE").arg(AInner), 0, {}, ATransaction).toBool();
    return QueryValue(QStringLiteral("select iif(exists(%1),1,0) from RDB$DATABASE").arg(AInner), 0, {}, ATransaction)
               .toInt()
           == 1;
}

bool TFIBDatabaseHelper::ObjectExists(TFBDBObjectType AType, const QString &AName, db::Transaction *ATransaction)
{
    // One flag drives both the SQL and the reading of its result, which keeps the two in step. For
    // FIBPlus the first operand is false, so the server version is not looked up.
    const bool server30 = FBuild == TMDBBuild::IBDAC && IsServer30OrLater();
    const QString sql = ObjectExistsStatement(FBuild, AType, AName, server30);
    const QVariant value = QueryValue(sql, 0, {}, ATransaction);
    return server30 ? value.toBool() : value.toInt() == 1;
}

// RDB$RELATIONS lists tables and views alike, so a view's name also gives true.
bool TFIBDatabaseHelper::RelationExists(const QString &AName, db::Transaction *ATransaction)
{
    return ObjectExists(obj_relation, AName, ATransaction);
}

// The builds compare differently. FIBPlus asks the server for the exact name, while IBDAC loads
// the list and compares here, trimmed and without regard to case, so "orders" finds ORDERS.
bool TFIBDatabaseHelper::TableExists(const QString &AName, db::Transaction *ATransaction)
{
    if (FBuild == TMDBBuild::FIBPlus)
        return RelationExists(AName, ATransaction);
    QStringList names;
    // With all three flags true and nothing to ignore, the statement has no WHERE clause, so
    // tables, views and system relations are all in the list.
    GetRelationNames(names, true, true, true, {}, ATransaction);
    return names.contains(AName.trimmed(), Qt::CaseInsensitive);
}

bool TFIBDatabaseHelper::ViewExists(const QString &AName, db::Transaction *ATransaction)
{
    return ObjectExists(obj_view, AName, ATransaction);
}

// The two names are joined only to fit ObjectExists, which takes one text; ObjectExistsStatement
// splits them again. A dot inside either name would upset that round trip.
bool TFIBDatabaseHelper::FieldExists(const QString &ATable, const QString &AField, db::Transaction *ATransaction)
{
    return ObjectExists(obj_field, JoinQualifiedName(ATable, AField), ATransaction);
}

bool TFIBDatabaseHelper::IndexExists(const QString &AName, db::Transaction *ATransaction)
{
    return ObjectExists(obj_index, AName, ATransaction);
}

// The constraint type is part of the condition, so a primary key or unique constraint of the same
// name does not count.
bool TFIBDatabaseHelper::ForeignKeyConstraintExists(const QString &AName, db::Transaction *ATransaction)
{
    return ExistsQuery(QStringLiteral("select * from RDB$RELATION_CONSTRAINTS  where RDB$CONSTRAINT_NAME = '%1' and  "
                                      "RDB$CONSTRAINT_TYPE = 'FOREIGN KEY'")
                           .arg(MDBEscapeStr(AName)),
                       false, ATransaction);
}

bool TFIBDatabaseHelper::GeneratorExists(const QString &AName, db::Transaction *ATransaction)
{
    if (FBuild == TMDBBuild::IBDAC)
        return ObjectExists(obj_generator, AName, ATransaction);
    return ExistsQuery(SelectWhereName(QStringLiteral("RDB$GENERATORS"), QStringLiteral("RDB$GENERATOR_NAME"), AName),
                       false, ATransaction);
}

bool TFIBDatabaseHelper::ProcedureExists(const QString &AName, db::Transaction *ATransaction)
{
    return ObjectExists(obj_procedure, AName, ATransaction);
}

bool TFIBDatabaseHelper::FunctionExists(const QString &AName, db::Transaction *ATransaction)
{
    if (FBuild == TMDBBuild::IBDAC)
        return ObjectExists(obj_function, AName, ATransaction);
    return ExistsQuery(SelectWhereName(QStringLiteral("RDB$FUNCTIONS"), QStringLiteral("RDB$FUNCTION_NAME"), AName), false,
                       ATransaction);
}

bool TFIBDatabaseHelper::RoleExists(const QString &AName, db::Transaction *ATransaction)
{
    return ObjectExists(obj_sql_role, AName, ATransaction);
}

// Does not look at the parameter's direction, so input and output parameters both count. A
// procedure that does not exist simply gives false.
bool TFIBDatabaseHelper::ProcedureParamExists(const QString &AProcedure, const QString &AParam,
                                              db::Transaction *ATransaction)
{
    return ExistsQuery(QStringLiteral("select * from RDB$PROCEDURE_PARAMETERS where RDB$PROCEDURE_NAME='%1' and "
                                      "RDB$PARAMETER_NAME='%2'")
                           .arg(MDBEscapeStr(AProcedure), MDBEscapeStr(AParam)),
                       false, ATransaction);
}

// --- values ---------------------------------------------------------------

QString TFIBDatabaseHelper::TrimmedValue(const QString &ASQL, const QVariantList &AParams, db::Transaction *ATransaction)
{
    return QueryValue(ASQL, 0, AParams, ATransaction).toString().trimmed();
}

// Raises an error if the table does not exist, so an empty result means that the table is there
// but has no primary key. GetTablePrimaryKeyIndex follows the same rule and returns the name of
// the index behind the constraint.
QString TFIBDatabaseHelper::GetTablePrimaryKeyConstraint(const QString &ATable, db::Transaction *ATransaction)
{
    CheckObjectExists(obj_relation, ATable, ATransaction);
    return TrimmedValue(QStringLiteral("select RDB$CONSTRAINT_NAME from RDB$RELATION_CONSTRAINTS where RDB$RELATION_NAME = "
                                       ":P_TABLENAME and upper(RDB$CONSTRAINT_TYPE) = 'PRIMARY KEY' "),
                        {ATable}, ATransaction);
}

QString TFIBDatabaseHelper::GetTablePrimaryKeyIndex(const QString &ATable, db::Transaction *ATransaction)
{
    CheckObjectExists(obj_relation, ATable, ATransaction);
    return TrimmedValue(QStringLiteral("select RDB$INDEX_NAME from RDB$RELATION_CONSTRAINTS where RDB$RELATION_NAME = "
                                       ":P_TABLENAME and upper(RDB$CONSTRAINT_TYPE) = 'PRIMARY KEY' "),
                        {ATable}, ATransaction);
}

// Returns true only if the field has a computed source. The position and description are filled in
// for an ordinary field too, so they can be used even when the result is false. A field that does
// not exist raises an error.
bool TFIBDatabaseHelper::GetComputedFieldInfo(const QString &ATable, const QString &AField, QString &ADescription,
                                              QString &ASource, int &APosition, db::Transaction *ATransaction)
{
    CheckObjectExists(obj_field, JoinQualifiedName(ATable, AField), ATransaction);
    // Stored positions start at 0 and the query adds 1, so the first column of a table is reported
    // as 1. The source text belongs to the field's domain in RDB$FIELDS, while position and
    // description belong to the table's own entry.
    const QVariant row = QueryValues(
        QStringLiteral("select F.RDB$COMPUTED_SOURCE, RF.RDB$FIELD_POSITION + 1, RF.RDB$DESCRIPTION from "
                       "RDB$RELATION_FIELDS RF inner join RDB$FIELDS F on F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE where "
                       "trim(RF.RDB$FIELD_NAME) = :P_FIELD_NAME and trim(RF.RDB$RELATION_NAME) = :P_TABLE_NAME"),
        {AField, ATable}, ATransaction);
    // value() gives an invalid variant for an index beyond the end, so an empty row leads to empty
    // texts and position 0 instead of an out-of-range access.
    const QVariantList values = row.toList();
    ASource = values.value(0).toString();
    APosition = values.value(1).toInt();
    ADescription = values.value(2).toString();
    return !ASource.isEmpty();
}

// The result tells whether a default was found, and ADefault holds its source text as stored,
// trimmed. A parameter that does not exist raises an error, so false means that it exists without
// a default.
bool TFIBDatabaseHelper::GetProcedureParamDefault(const QString &AProcedure, const QString &AParam, QString &ADefault,
                                                  db::Transaction *ATransaction)
{
    if (!ProcedureParamExists(AProcedure, AParam, ATransaction))
        RaiseError(QStringLiteral("Parametr procedury \"%1\".\"%2\" neexistuje").arg(AProcedure, AParam));
    const QString where = QStringLiteral(" from RDB$PROCEDURE_PARAMETERS PP left outer join RDB$FIELDS F on F.RDB$FIELD_NAME "
                                         "= PP.RDB$FIELD_SOURCE where PP.RDB$PROCEDURE_NAME='%1' and PP.RDB$PARAMETER_NAME "
                                         "= '%2'")
                              .arg(MDBEscapeStr(AProcedure), MDBEscapeStr(AParam));
    // Not every server version has a default column in RDB$PROCEDURE_PARAMETERS, and naming a
    // missing column would make the query fail, so the system tables are asked first. Where the
    // column exists, the parameter's own default wins over that of its domain.
    const QString column = FieldExists(QStringLiteral("RDB$PROCEDURE_PARAMETERS"), QStringLiteral("RDB$DEFAULT_SOURCE"),
                                       ATransaction)
                               ? QStringLiteral("select coalesce(PP.RDB$DEFAULT_SOURCE, F.RDB$DEFAULT_SOURCE)")
                               : QStringLiteral("select F.RDB$DEFAULT_SOURCE");
    ADefault = TrimmedValue(column + where, {}, ATransaction);
    return !ADefault.isEmpty();
}

bool TFIBDatabaseHelper::ProcedureParamHasDefault(const QString &AProcedure, const QString &AParam,
                                                  db::Transaction *ATransaction)
{
    QString ignored;
    return GetProcedureParamDefault(AProcedure, AParam, ignored, ATransaction);
}

// Writes a call with named parameters. For a procedure P with inputs A and B the text ends in
// "(:A,:B)"; without inputs the parentheses are left out. An unknown procedure is not reported,
// since it looks just like one without inputs.
QString TFIBDatabaseHelper::ExecProcStatement(const QString &AProcedure, db::Transaction *ATransaction)
{
    QStringList names;
    // Parameter type 0 selects inputs; outputs must not appear in the call. The order by matters
    // because the arguments are matched by position.
    GetNameList(names,
                QStringLiteral("select trim(RDB$PARAMETER_NAME) from RDB$PROCEDURE_PARAMETERS "
                               "where RDB$PROCEDURE_NAME = ? and RDB$PARAMETER_TYPE = 0 "
                               "order by RDB$PARAMETER_NUMBER"),
                {AProcedure}, ATransaction);
    QStringList marks;
    for (const QString &name : std::as_const(names))
        marks << u':' + name;
    return QStringLiteral("execute procedure %1%2")
        .arg(MDBQuotedIdent(AProcedure), marks.isEmpty() ? QString() : QStringLiteral("(%1)").arg(marks.join(u',')));
}

// The value comes from the server's clock, which may differ from the clock of the machine this
// runs on.
QDateTime TFIBDatabaseHelper::GetServerTime(db::Transaction *ATransaction)
{
    return QueryValue(QStringLiteral("select cast('NOW' as TIMESTAMP) from RDB$DATABASE"), 0, {}, ATransaction).toDateTime();
}

// --- name lists -----------------------------------------------------------

QString TFIBDatabaseHelper::IndexNamesStatement(bool AActive, bool AInactive, bool ASystem, const QString &ATable,
                                                const QStringList &AIgnore)
{
    QStringList where;
    if (!AActive)
        AddCondition(where, QStringLiteral("coalesce(RDB$INDEX_INACTIVE,0) <> 0"));
    if (!AInactive)
        AddCondition(where, QStringLiteral("RDB$INDEX_INACTIVE is distinct from 1"));
    // System indexes are recognised by the prefix of their name. An index such as RDB$PRIMARY1,
    // which the server names itself for a user table's key, is therefore left out as well.
    if (!ASystem) {
        AddCondition(where, QStringLiteral("not RDB$INDEX_NAME starting with 'RDB$'"));
        AddCondition(where, QStringLiteral("not RDB$INDEX_NAME starting with 'MON$'"));
    }
    if (!ATable.isEmpty())
        AddCondition(where, QStringLiteral("RDB$RELATION_NAME = '%1'").arg(MDBEscapeStr(ATable)));
    if (!AIgnore.isEmpty())
        AddCondition(where, QStringLiteral("not RDB$INDEX_NAME ") + BuildInList(AIgnore));
    return WithConditions(QStringLiteral("select Trim(RDB$INDEX_NAME) from RDB$INDICES "), where);
}

// Tables and views share RDB$RELATIONS and differ in RDB$VIEW_BLR, which is null for a table. If
// both ATables and AViews are false the two conditions exclude each other and the list is empty.
QString TFIBDatabaseHelper::RelationNamesStatement(TMDBBuild ABuild, bool ATables, bool AViews, bool ASystem,
                                                   const QStringList &AIgnore)
{
    QStringList where;
    if (!ATables)
        AddCondition(where, QStringLiteral("RDB$VIEW_BLR is not null"));
    if (!AViews)
        AddCondition(where, QStringLiteral("RDB$VIEW_BLR is null"));
    // IBDAC also leaves out names starting with PLG$, which the system flag alone would let
    // through.
    if (!ASystem)
        AddCondition(where, ABuild == TMDBBuild::IBDAC
                                ? QStringLiteral("RDB$SYSTEM_FLAG = 0 and (not RDB$RELATION_NAME starting with 'PLG$')")
                                : QStringLiteral("RDB$SYSTEM_FLAG = 0"));
    if (!AIgnore.isEmpty())
        AddCondition(where, QStringLiteral("not RDB$RELATION_NAME ") + BuildInList(AIgnore));
    return WithConditions(QStringLiteral("select Trim(RDB$RELATION_NAME) from RDB$RELATIONS "), where);
}

QString TFIBDatabaseHelper::ProcedureNamesStatement(const QStringList &AIgnore)
{
    QString sql = QStringLiteral("select Trim(RDB$PROCEDURE_NAME) from RDB$PROCEDURES ");
    if (!AIgnore.isEmpty())
        sql += QStringLiteral(" where not RDB$PROCEDURE_NAME ") + BuildInList(AIgnore);
    return sql;
}

QString TFIBDatabaseHelper::RoleNamesStatement(const QStringList &AIgnore)
{
    // Without names to leave out there is no condition at all (an empty
    // in-list would not be valid SQL).
    QString sql = QStringLiteral("select Trim(RDB$ROLE_NAME) from RDB$ROLES ");
    if (!AIgnore.isEmpty())
        sql += QStringLiteral(" where not RDB$ROLE_NAME ") + BuildInList(AIgnore);
    return sql;
}

QString TFIBDatabaseHelper::GeneratorNamesStatement(bool ASystem)
{
    QStringList where;
    // A null flag is treated as 0, so a generator without a flag value counts as a user's own and
    // stays in the list.
    if (!ASystem)
        AddCondition(where, QStringLiteral("coalesce(RDB$SYSTEM_FLAG,0) = 0"));
    return WithConditions(QStringLiteral("select Trim(RDB$GENERATOR_NAME) from RDB$GENERATORS "), where);
}

int TFIBDatabaseHelper::GetIndexNames(QStringList &AList, bool AActive, bool AInactive, bool ASystem,
                                      const QString &ATable, const QStringList &AIgnore, db::Transaction *ATransaction)
{
    // An unknown table raises an error here; without the check it would look like a table that has
    // no indexes.
    if (!ATable.isEmpty())
        CheckObjectExists(obj_relation, ATable, ATransaction);
    return GetNameList(AList, IndexNamesStatement(AActive, AInactive, ASystem, ATable, AIgnore), {}, ATransaction);
}

int TFIBDatabaseHelper::GetProcedureNames(QStringList &AList, const QStringList &AIgnore, db::Transaction *ATransaction)
{
    return GetNameList(AList, ProcedureNamesStatement(AIgnore), {}, ATransaction);
}

int TFIBDatabaseHelper::GetRelationNames(QStringList &AList, bool ATables, bool AViews, bool ASystem,
                                         const QStringList &AIgnore, db::Transaction *ATransaction)
{
    return GetNameList(AList, RelationNamesStatement(FBuild, ATables, AViews, ASystem, AIgnore), {}, ATransaction);
}

int TFIBDatabaseHelper::GetGeneratorNames(QStringList &AList, bool ASystem, db::Transaction *ATransaction)
{
    return GetNameList(AList, GeneratorNamesStatement(ASystem), {}, ATransaction);
}

int TFIBDatabaseHelper::GetRoleNames(QStringList &AList, const QStringList &AIgnore, db::Transaction *ATransaction)
{
    return GetNameList(AList, RoleNamesStatement(AIgnore), {}, ATransaction);
}

// --- identity and version -------------------------------------------------

QString TFIBDatabaseHelper::GetCurrentUser()
{
    return QueryValue(QStringLiteral("select current_user from RDB$DATABASE"), 0).toString().trimmed();
}

QString TFIBDatabaseHelper::GetCurrentRole()
{
    return QueryValue(QStringLiteral("select current_role from RDB$DATABASE"), 0).toString().trimmed();
}

// The owner of the system table RDB$DATABASE is the owner of the database, so that entry is read
// in place of a dedicated query.
QString TFIBDatabaseHelper::GetDatabaseOwner(db::Transaction *ATransaction)
{
    CheckConnected();
    return TrimmedValue(QStringLiteral("select RDB$OWNER_NAME from RDB$RELATIONS where RDB$RELATION_NAME = 'RDB$DATABASE'"),
                        {}, ATransaction);
}

// True for the database owner, for SYSDBA, and for a session that took the role RDB$ADMIN. Without
// a connection it returns false instead of raising an error. The names are compared with regard to
// case.
bool TFIBDatabaseHelper::IsAdmin(db::Transaction *ATransaction)
{
    if (!FConnection.IsConnected())
        return false;
    const QString user = GetCurrentUser();
    if (user == GetDatabaseOwner(ATransaction))
        return true;
    if (user == QLatin1String("SYSDBA"))
        return true;
    // The role RDB$ADMIN exists from server 2.5 on. The version test comes first, so older servers
    // are not asked for the role.
    return IsServer25OrLater() && GetCurrentRole() == QLatin1String("RDB$ADMIN");
}

// Concerns rights over the server, so owning the database is not enough here. Unlike IsAdmin, it
// raises an error when there is no connection, because GetCurrentUser does.
bool TFIBDatabaseHelper::IsSystemAdmin(db::Transaction *ATransaction)
{
    const QString user = GetCurrentUser();
    if (user.compare(QLatin1String("SYSDBA"), Qt::CaseInsensitive) == 0)
        return true;
    // The embedded engine has no administrators of its own: asking would
    // open the server's security database, which an ordinary user may not
    // read and which a running server then cannot open.
    if (!FConnection.IsRemote() || !IsServer30OrLater())
        return false;
    // SEC$USERS is available from server 3.0 on, which the test above makes sure of. The account
    // must be both active and flagged as administrator.
    return QueryValue(QStringLiteral("select count(*) from SEC$USERS where SEC$USER_NAME=:P_USER and SEC$ACTIVE and SEC$ADMIN"),
                      0, {user}, ATransaction)
               .toLongLong()
           > 0;
}

// Returns true if exactly one name is reported, which CheckNoOtherUsers reads as being alone.
// AUsers may be null if only that answer is wanted.
bool TFIBDatabaseHelper::GetAttachedUsers(QStringList *AUsers)
{
    CheckConnected();
    const QStringList names = FConnection.AttachedUserNames();
    if (AUsers)
        *AUsers = names;
    return names.size() == 1;
}

bool TFIBDatabaseHelper::IsFirebirdConnect()
{
    CheckConnected();
    return !FConnection.ServerVersionText().isEmpty();
}

// Read from the connection on each call and not kept here. Without a connection it raises an
// error, and so do the methods that return a single part of the version.
TMDBVersion TFIBDatabaseHelper::GetServerVersion()
{
    CheckConnected();
    return TMDBVersion::Create(ExtractVersionNumber(FConnection.ServerVersionText()));
}

uint16_t TFIBDatabaseHelper::ServerMajorVersion()
{
    return GetServerVersion().Major();
}

uint16_t TFIBDatabaseHelper::ServerMinorVersion()
{
    return GetServerVersion().Minor();
}

uint16_t TFIBDatabaseHelper::ServerRelease()
{
    return GetServerVersion().Release();
}

uint16_t TFIBDatabaseHelper::ServerBuild()
{
    return GetServerVersion().Build();
}

bool TFIBDatabaseHelper::IsServer20OrLater()
{
    return IsFirebirdConnect() && GetServerVersion() >= TMDBVersion::Create(2, 0, 0, 0);
}

bool TFIBDatabaseHelper::IsServer25OrLater()
{
    return IsFirebirdConnect() && GetServerVersion() >= TMDBVersion::Create(2, 5, 0, 0);
}

bool TFIBDatabaseHelper::IsServer30OrLater()
{
    return IsFirebirdConnect() && GetServerVersion() >= TMDBVersion::Create(3, 0, 0, 0);
}

// Depends on the client library alone, so it needs no connection; GetDatabaseConnectString uses it
// for that reason.
TMDBVersion TFIBDatabaseHelper::GetClientVersion()
{
    return TMDBVersion::Create(db::Attachment::ClientVersion());
}

// --- checks ---------------------------------------------------------------

void TFIBDatabaseHelper::CheckConnected()
{
    if (!FConnection.IsConnected())
        RaiseError(QStringLiteral("Připojení k databázi není aktivní"));
}

void TFIBDatabaseHelper::CheckNotConnected()
{
    if (FConnection.IsConnected())
        RaiseError(QStringLiteral("Připojení k databázi je aktivní"));
}

// Compares by address: the transaction must list this very attachment, and a second connection to
// the same database is refused. ATransaction is dereferenced at once, so callers test it for null
// first.
void TFIBDatabaseHelper::CheckTransaction(db::Transaction *ATransaction)
{
    if (!ATransaction->Attachments().contains(&FConnection))
        RaiseError(QStringLiteral("\"%1\" je přiřazen k jiné databázi!").arg(QStringLiteral("Transakce")));
}

// Since IsAdmin returns false without a connection, a closed connection is reported here as
// missing admin rights.
void TFIBDatabaseHelper::CheckIsAdmin(db::Transaction *ATransaction)
{
    if (!IsAdmin(ATransaction))
        RaiseError(QStringLiteral("Pro tuto operaci musíte být přihlášen jako admin"));
}

// The message lists all names that were returned, one per line.
void TFIBDatabaseHelper::CheckNoOtherUsers()
{
    QStringList users;
    if (!GetAttachedUsers(&users))
        RaiseError(QStringLiteral("Nelze pokračovat, k databázi jsou připojeni jiní uživatelé") + CRLF
                   + users.join(CRLF));
}

// Turns a missing object into an error naming it. For obj_field AName must be the joined
// "TABLE.FIELD" form.
void TFIBDatabaseHelper::CheckObjectExists(TFBDBObjectType AType, const QString &AName, db::Transaction *ATransaction)
{
    if (!ObjectExists(AType, AName, ATransaction))
        RaiseError(QStringLiteral("Databázový objekt \"%1\" neexistuje").arg(AName));
}

void TFIBDatabaseHelper::CheckMinServerVersion(const TMDBVersion &AVersion)
{
    CheckConnected();
    // The server type is tested before the version so that a server without a version text gets
    // this message and not one about a version that is too low.
    if (!IsFirebirdConnect())
        RaiseError(QStringLiteral("Pro tuto operaci je třeba databázový server Firebird"));
    if (GetServerVersion() < AVersion)
        RaiseError(QStringLiteral("Pro tuto operaci je třeba minimální verze serveru %1").arg(AVersion.ToString()));
}

void TFIBDatabaseHelper::CheckMinServerVersion(uint16_t AMajor, uint16_t AMinor, uint16_t ARelease, uint16_t ABuild)
{
    CheckMinServerVersion(TMDBVersion::Create(AMajor, AMinor, ARelease, ABuild));
}

// --- connection strings ---------------------------------------------------

bool TFIBDatabaseHelper::IsLocalServer() const
{
    const TFBDBDatabaseName name = ParseDatabaseName(FConnection.Params().Database);
    if (name.Protocol != fbpTCP)
        return false;
    QString host;
    int port = 0;
    SplitHostPort(name.Server, host, port);
    return host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || host == QLatin1String("127.0.0.1");
}

QString TFIBDatabaseHelper::GetDatabaseConnectString() const
{
    const QString database = FConnection.Params().Database;
    const TFBDBDatabaseName name = ParseDatabaseName(database);
    // A name without a server is a local path and is returned as it was configured.
    if (name.Server.trimmed().isEmpty())
        return database;
    QString host;
    int port = 0;
    SplitHostPort(name.Server, host, port);
    if (GetClientVersion().Major() > 2)
        return QStringLiteral("inet://%1:%2/%3").arg(host).arg(port).arg(name.Path);
    return QStringLiteral("%1/%2:%3").arg(host).arg(port).arg(name.Path);
}

TFBDBProtocol TFIBDatabaseHelper::GetDatabaseProtocol() const
{
    return ParseDatabaseName(FConnection.Params().Database).Protocol;
}

QString TFIBDatabaseHelper::GetDatabasePath() const
{
    return ParseDatabaseName(FConnection.Params().Database).Path;
}

// --- text helpers ---------------------------------------------------------

QString JoinQualifiedName(const QString &AOwner, const QString &AObject)
{
    return QStringLiteral("%1.%2").arg(AOwner.trimmed(), AObject.trimmed());
}

// On failure either raises an error or returns false, as ARaise says. The builds differ in
// strictness: for "A.B.C" IBDAC fails and clears both results, while FIBPlus takes A and B and
// drops the rest.
bool SplitQualifiedName(TMDBBuild ABuild, const QString &AText, QString &AOwner, QString &AObject, bool ARaise)
{
    bool ok;
    if (ABuild == TMDBBuild::IBDAC) {
        const QStringList parts = AText.trimmed().split(QLatin1Char('.'));
        ok = parts.size() == 2;
        AOwner = ok ? parts.at(0).trimmed() : QString();
        AObject = ok ? parts.at(1).trimmed() : QString();
    } else {
        // Empty parts are skipped, so "A..B" still gives A and B, whereas ".B" puts B in the
        // owner's place, leaves the object empty and therefore fails.
        const QStringList parts = AText.split(QLatin1Char('.'), Qt::SkipEmptyParts);
        AOwner = parts.value(0).trimmed();
        AObject = parts.value(1).trimmed();
        ok = !AOwner.isEmpty() && !AObject.isEmpty();
    }
    if (!ok && ARaise)
        RaiseClassHelperError(ABuild, QStringLiteral("Nelze dekódovat atribut \"%1\"").arg(AText));
    return ok;
}

// Blank text becomes an invalid variant, not an empty string, so isNull() is true for it.
QVariant TrimToVariant(const QString &AText)
{
    const QString s = AText.trimmed();
    return s.isEmpty() ? QVariant() : QVariant(s);
}

// Gives the SQL keyword for an object type. Exceptions, users, generators and functions have one
// only in the IBDAC build. For types without a keyword the switch falls through to the error,
// which shows the type as a number.
QString ObjectTypeKeyword(TMDBBuild ABuild, TFBDBObjectType AType)
{
    const bool ibdac = ABuild == TMDBBuild::IBDAC;
    switch (AType) {
    case obj_view:
        return QStringLiteral("VIEW");
    case obj_trigger:
        return QStringLiteral("TRIGGER");
    case obj_procedure:
        return QStringLiteral("PROCEDURE");
    case obj_sql_role:
        return QStringLiteral("ROLE");
    case obj_exception:
        if (ibdac)
            return QStringLiteral("EXCEPTION");
        break;
    case obj_user:
        if (ibdac)
            return QStringLiteral("USER");
        break;
    case obj_generator:
        if (ibdac)
            return QStringLiteral("GENERATOR");
        break;
    case obj_function:
        if (ibdac)
            return QStringLiteral("FUNCTION");
        break;
    default:
        break;
    }
    RaiseClassHelperError(ABuild, QStringLiteral("Neznámý typ databázového objektu %1").arg(AType));
}

// Finds the protocol from the punctuation, testing '@' first, then a leading double backslash,
// then a colon. The build is not known here, so a malformed name raises the FIBPlus error type in
// both builds.
TFBDBDatabaseName ParseDatabaseName(const QString &ADatabaseName)
{
    const QString text = ADatabaseName.trimmed();
    const auto malformed = [&] {
        return EMFIBPlusClassHelperError(QStringLiteral("Chybný název databáze \"%1\"").arg(text));
    };
    TFBDBDatabaseName result;
    if (text.contains(QLatin1Char('@'))) {
        const QStringList words = text.split(QLatin1Char('@'));
        if (words.size() != 2 || words.at(0).isEmpty() || words.at(1).isEmpty())
            throw malformed();
        result.Protocol = fbpSPX;
        result.Server = words.at(0);
        result.Path = words.at(1);
    } else if (!text.startsWith(QLatin1String("\\\\"))) {
        const qsizetype colon = text.indexOf(QLatin1Char(':'));
        // A colon followed by a backslash belongs to a drive letter. "C:\a.fdb" is thus local,
        // while "srv:C:\a.fdb" splits at its first colon into server "srv" and path "C:\a.fdb".
        // The size test keeps the look at the next character within the text.
        if (colon >= 0 && colon < text.size() - 1 && text.at(colon + 1) != QLatin1Char('\\')) {
            result.Protocol = fbpTCP;
            result.Server = text.left(colon);
            result.Path = text.mid(colon + 1);
        } else {
            result.Protocol = fbpLocal;
            result.Path = text;
        }
    } else {
        const qsizetype separator = text.indexOf(QLatin1String("\\:"), 2);
        if (separator < 0)
            throw malformed();
        result.Protocol = fbpNetBEUI;
        result.Server = text.mid(2, separator - 2);
        result.Path = text.mid(separator + 2);
    }
    return result;
}

// "srv/3051" gives host "srv" and port 3051. Without exactly one slash the whole text is the host
// and the port is 3050, the Firebird default. A port that is not a number comes out as 0.
void SplitHostPort(const QString &AText, QString &AHost, int &APort)
{
    const QStringList parts = AText.split(QLatin1Char('/'));
    if (parts.size() == 2) {
        AHost = parts.at(0);
        APort = parts.at(1).toInt();
    } else {
        AHost = AText;
        APort = 3050;
    }
}

// Returns the first unbroken run of digits and dots. From "LI-V3.0.7.33374 Firebird 3.0" it skips
// four characters and gives "3.0.7.33374", stopping at the blank. Text without digits or dots
// gives an empty string.
QString ExtractVersionNumber(const QString &AText)
{
    qsizetype start = 0;
    const auto inRun = [&](qsizetype i) { return AText.at(i).isDigit() || AText.at(i) == QLatin1Char('.'); };
    while (start < AText.size() && !inRun(start))
        ++start;
    qsizetype end = start;
    while (end < AText.size() && inRun(end))
        ++end;
    return AText.mid(start, end - start);
}

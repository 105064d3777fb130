#pragma once
// Helper operations on a database connection: statements and single values,
// existence tests and name lists over the Firebird system tables, the
// server's identity and version, the administrator tests, the precondition
// checks with their Czech errors, and connection-string helpers.
//
// The administration library exists in two flavours that share this code;
// TMDBBuild selects the few behaviours in which they differ (which error
// class is raised, how TableExists and SplitQualifiedName work, the system
// filter of relation lists, the existence query on 3.0 servers, the object
// keywords). The second flavour's names are aliases at the end.
//
// Every helper that touches the database takes an optional transaction as
// its last argument and never commits it. Without one, reading helpers run
// in a transaction of their own that is rolled back on every path;
// ExecuteStatement runs in a transaction of its own that is committed when
// the statement succeeds and rolled back when it fails.

#include "core/base/Exception.h"
#include "core/base/UMDBVersionUtils.h"
#include "platform/db/Attachment.h"
#include "platform/db/Transaction.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace db {
class Statement;
}

// Which flavour of the administration library a helper behaves as.
enum class TMDBBuild { FIBPlus, IBDAC };

WENDLOR_DECLARE_EXCEPTION(EMFIBPlusClassHelperError, Exception)
WENDLOR_DECLARE_EXCEPTION(EMIBDACClassHelperError, Exception)

// Raises the helper error class of the flavour.
[[noreturn]] void RaiseClassHelperError(TMDBBuild ABuild, const QString &AMsg);

// Firebird object-type codes.
using TFBDBObjectType = int;
constexpr TFBDBObjectType obj_relation = 0;
constexpr TFBDBObjectType obj_view = 1;
constexpr TFBDBObjectType obj_trigger = 2;
constexpr TFBDBObjectType obj_computed = 3;
constexpr TFBDBObjectType obj_validation = 4;
constexpr TFBDBObjectType obj_procedure = 5;
constexpr TFBDBObjectType obj_expression_index = 6;
constexpr TFBDBObjectType obj_exception = 7;
constexpr TFBDBObjectType obj_user = 8;
constexpr TFBDBObjectType obj_field = 9;
constexpr TFBDBObjectType obj_index = 10;
constexpr TFBDBObjectType obj_count = 11;
constexpr TFBDBObjectType obj_user_group = 12;
constexpr TFBDBObjectType obj_sql_role = 13;
constexpr TFBDBObjectType obj_generator = 14;
constexpr TFBDBObjectType obj_function = 15;

// Protocols of a database string.
enum TFBDBProtocol { fbpTCP = 0, fbpSPX = 1, fbpNetBEUI = 2, fbpLocal = 3 };

struct TFBDBDatabaseName
{
    TFBDBProtocol Protocol = fbpLocal;
    QString Server;
    QString Path;
};

class TFIBDatabaseHelper
{
public:
    TFIBDatabaseHelper(db::Attachment &AConnection, TMDBBuild ABuild,
                       const QString &AName = QStringLiteral("Database"));
    virtual ~TFIBDatabaseHelper() = default;

    db::Attachment &Connection() const { return FConnection; }
    TMDBBuild Build() const { return FBuild; }
    // The connection's name, put before every error text.
    const QString &Name() const { return FName; }
    void SetName(const QString &AName) { FName = AName; }

    // Running statements.
    void ExecuteStatement(const QString &ASQL, db::Transaction *ATransaction = nullptr);
    // Field AFieldNo (from 0) of the first row; Null without a row or with a
    // negative field number. AParams go to the parameters by position.
    QVariant QueryValue(const QString &ASQL, int AFieldNo, const QVariantList &AParams = {},
                        db::Transaction *ATransaction = nullptr);
    // The first row as a QVariantList, or Null without a row.
    QVariant QueryValues(const QString &ASQL, const QVariantList &AParams = {}, db::Transaction *ATransaction = nullptr);
    // Clears AList and adds the first field of every row; answers the count.
    int GetNameList(QStringList &AList, const QString &ASQL, const QVariantList &AParams = {},
                    db::Transaction *ATransaction = nullptr);

    // Existence tests. Names are compared as stored (upper case, no padding).
    bool ObjectExists(TFBDBObjectType AType, const QString &AName, db::Transaction *ATransaction = nullptr);
    bool RelationExists(const QString &AName, db::Transaction *ATransaction = nullptr);
    bool TableExists(const QString &AName, db::Transaction *ATransaction = nullptr);
    bool ViewExists(const QString &AName, db::Transaction *ATransaction = nullptr);
    bool FieldExists(const QString &ATable, const QString &AField, db::Transaction *ATransaction = nullptr);
    bool IndexExists(const QString &AName, db::Transaction *ATransaction = nullptr);
    bool ForeignKeyConstraintExists(const QString &AName, db::Transaction *ATransaction = nullptr);
    bool GeneratorExists(const QString &AName, db::Transaction *ATransaction = nullptr);
    bool ProcedureExists(const QString &AName, db::Transaction *ATransaction = nullptr);
    bool FunctionExists(const QString &AName, db::Transaction *ATransaction = nullptr);
    bool RoleExists(const QString &AName, db::Transaction *ATransaction = nullptr);
    bool ProcedureParamExists(const QString &AProcedure, const QString &AParam, db::Transaction *ATransaction = nullptr);

    // Values.
    QString GetTablePrimaryKeyConstraint(const QString &ATable, db::Transaction *ATransaction = nullptr);
    QString GetTablePrimaryKeyIndex(const QString &ATable, db::Transaction *ATransaction = nullptr);
    // True when the column is computed; then ASource is its expression and
    // APosition its position counted from 1.
    bool GetComputedFieldInfo(const QString &ATable, const QString &AField, QString &ADescription, QString &ASource,
                              int &APosition, db::Transaction *ATransaction = nullptr);
    bool GetProcedureParamDefault(const QString &AProcedure, const QString &AParam, QString &ADefault,
                                  db::Transaction *ATransaction = nullptr);
    bool ProcedureParamHasDefault(const QString &AProcedure, const QString &AParam, db::Transaction *ATransaction = nullptr);
    QDateTime GetServerTime(db::Transaction *ATransaction = nullptr);

    // Name lists: each clears the list and answers the number of names.
    int GetIndexNames(QStringList &AList, bool AActive, bool AInactive, bool ASystem, const QString &ATable = QString(),
                      const QStringList &AIgnore = {}, db::Transaction *ATransaction = nullptr);
    int GetProcedureNames(QStringList &AList, const QStringList &AIgnore = {}, db::Transaction *ATransaction = nullptr);
    // "execute procedure NAME(:P1, :P2, ...)": the call of a stored
    // procedure with a marker for each of its input parameters, named and
    // ordered as the catalogue has them.
    QString ExecProcStatement(const QString &AProcedure, db::Transaction *ATransaction = nullptr);
    int GetRelationNames(QStringList &AList, bool ATables, bool AViews, bool ASystem, const QStringList &AIgnore = {},
                         db::Transaction *ATransaction = nullptr);
    int GetGeneratorNames(QStringList &AList, bool ASystem, db::Transaction *ATransaction = nullptr);
    int GetRoleNames(QStringList &AList, const QStringList &AIgnore = {}, db::Transaction *ATransaction = nullptr);

    // Identity and version.
    QString GetCurrentUser();
    QString GetCurrentRole();
    QString GetDatabaseOwner(db::Transaction *ATransaction = nullptr);
    bool IsAdmin(db::Transaction *ATransaction = nullptr);
    bool IsSystemAdmin(db::Transaction *ATransaction = nullptr);
    // Fills AUsers (when given) with the names of the attached users; true
    // when exactly one user is attached.
    bool GetAttachedUsers(QStringList *AUsers = nullptr);
    virtual bool IsFirebirdConnect();
    virtual TMDBVersion GetServerVersion();
    uint16_t ServerMajorVersion();
    uint16_t ServerMinorVersion();
    uint16_t ServerRelease();
    uint16_t ServerBuild();
    bool IsServer20OrLater();
    bool IsServer25OrLater();
    bool IsServer30OrLater();
    static TMDBVersion GetClientVersion();

    // Checks.
    void CheckConnected();
    void CheckNotConnected();
    void CheckTransaction(db::Transaction *ATransaction);
    void CheckIsAdmin(db::Transaction *ATransaction = nullptr);
    void CheckNoOtherUsers();
    void CheckObjectExists(TFBDBObjectType AType, const QString &AName, db::Transaction *ATransaction = nullptr);
    void CheckMinServerVersion(const TMDBVersion &AVersion);
    void CheckMinServerVersion(uint16_t AMajor, uint16_t AMinor, uint16_t ARelease, uint16_t ABuild);

    // Connection strings.
    bool IsLocalServer() const;
    QString GetDatabaseConnectString() const;
    TFBDBProtocol GetDatabaseProtocol() const;
    QString GetDatabasePath() const;
    // Server, user, password, role and character set of another connection.
    static db::ConnectParams CopyConnectionParams(const db::Attachment &ASource) { return ASource.Params(); }

    // Statement texts (public so that the branches for older servers can be
    // checked without such a server).
    static QString ObjectExistsStatement(TMDBBuild ABuild, TFBDBObjectType AType, const QString &AName,
                                         bool AServer30OrLater);
    static QString IndexNamesStatement(bool AActive, bool AInactive, bool ASystem, const QString &ATable,
                                       const QStringList &AIgnore);
    static QString RelationNamesStatement(TMDBBuild ABuild, bool ATables, bool AViews, bool ASystem,
                                          const QStringList &AIgnore);
    static QString ProcedureNamesStatement(const QStringList &AIgnore);
    static QString RoleNamesStatement(const QStringList &AIgnore);
    static QString GeneratorNamesStatement(bool ASystem);

protected:
    [[noreturn]] void RaiseError(const QString &AMsg) const;

private:
    // Runs AFn on a prepared statement in the caller's transaction or in a
    // read-write transaction of its own that is rolled back afterwards.
    template <typename Fn>
    auto WithQuery(const QString &ASQL, db::Transaction *ATransaction, Fn &&AFn);
    // Sets the parameters by position (their count must match) and runs.
    void ExecuteWithParams(db::Statement &AStatement, const QVariantList &AParams) const;
    bool ExistsQuery(const QString &AInner, bool AServer30, db::Transaction *ATransaction);
    QString TrimmedValue(const QString &ASQL, const QVariantList &AParams, db::Transaction *ATransaction);

    db::Attachment &FConnection;
    const TMDBBuild FBuild;
    QString FName;
};

using TIBCConnectionHelper = TFIBDatabaseHelper;

// "%s.%s" of the trimmed parts.
QString JoinQualifiedName(const QString &AOwner, const QString &AObject);
// Splits "owner.object". IBDAC: exactly two parts at the dots; FIBPlus: the
// first two dotted words, both non-empty. A failure answers false or, with
// ARaise, raises "Nelze dekódovat atribut".
bool SplitQualifiedName(TMDBBuild ABuild, const QString &AText, QString &AOwner, QString &AObject, bool ARaise);
// Trimmed text, Null when empty.
QVariant TrimToVariant(const QString &AText);
// The statement keyword of an object type; raises for a type without one.
QString ObjectTypeKeyword(TMDBBuild ABuild, TFBDBObjectType AType);
// "host:path", "host@path" (SPX) or "\\host\path" (NetBEUI) into its parts.
TFBDBDatabaseName ParseDatabaseName(const QString &ADatabaseName);
// "host/port" into host and port (3050 without a port).
void SplitHostPort(const QString &AText, QString &AHost, int &APort);
// The first run of digits and dots of a server's version text.
QString ExtractVersionNumber(const QString &AText);

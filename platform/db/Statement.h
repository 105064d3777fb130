#pragma once
// A prepared SQL statement with named (`:P_NAME`) or positional (`?`)
// parameters; values travel as QVariant.
//
// Type mapping: SMALLINT/INTEGER -> int, BIGINT -> qlonglong, NUMERIC and
// DECIMAL with a scale -> double, FLOAT/DOUBLE -> double, DATE -> QDate,
// TIME -> QTime, TIMESTAMP -> QDateTime (local, as stored), CHAR/VARCHAR ->
// QString (CHAR without its trailing blanks), CHARACTER SET OCTETS ->
// QByteArray, BOOLEAN -> bool, text BLOB -> QString, other BLOB ->
// QByteArray; NULL -> a null QVariant.
//
// Without a transaction of its caller the statement runs in one of its own,
// committed when the statement is done (after execution, or when the last
// row is fetched or the cursor closed) and rolled back when it fails; it
// never leaves a transaction open that its caller did not start.

#include "platform/db/Transaction.h"

#include <QVariant>
#include <QVariantMap>

#include <memory>
#include <vector>

namespace db {

enum class StatementType { Unknown, Select, Insert, Update, Delete, Ddl, ExecProcedure, SelectForUpdate, StartTransaction, Commit, Rollback, SetGenerator, SavePoint, Other };

struct Column
{
    QString Name;      // the column's own name in its table (or the expression's)
    QString Alias;     // the name the select gives it
    QString Relation;  // table or view, empty for an expression
    short SqlType = 0; // SQL_* without the null flag
    short SubType = 0;
    short Scale = 0;
    short Length = 0;
    bool Nullable = true;
};

class Statement
{
public:
    explicit Statement(Attachment &attachment, Transaction *transaction = nullptr);
    Statement(Attachment &attachment, Transaction *transaction, const QString &sql);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    void Prepare(const QString &sql);
    bool IsPrepared() const { return m_handle != 0; }
    const QString &Sql() const { return m_sql; }
    StatementType Type() const { return m_type; }

    // Parameters keep their values across executions.
    int ParamCount() const { return static_cast<int>(m_params.size()); }
    QStringList ParamNames() const;
    bool HasParam(const QString &name) const;
    // Sets every marker of that name; an unknown name raises.
    void SetParam(const QString &name, const QVariant &value);
    void SetParam(int index, const QVariant &value);
    void SetParams(const QVariantMap &values);
    void ClearParams();

    // Executes; a select opens its cursor (read the rows with Fetch), a
    // statement with output (EXECUTE PROCEDURE, RETURNING) has its one row
    // ready at once.
    void Execute();
    // The described input descriptor, for callers that fill its variables
    // themselves (type, sub-type and length as the engine described them).
    XSQLDA *InputDescriptor();
    // Stores `bytes` as the data of input variable `index` (the statement
    // keeps the buffer), sets its length and marks it not null.
    void SetInputData(int index, const QByteArray &bytes);
    // Executes with the input descriptor as the caller filled it, without
    // the parameter values above; a variable never given data goes as NULL.
    void ExecuteDescriptor();

    // Moves to the next row; false after the last one.
    bool Fetch();
    // Closes the cursor and ends the statement's own transaction.
    void Close();

    int ColumnCount() const { return static_cast<int>(m_columns.size()); }
    const Column &ColumnAt(int index) const { return m_columns.at(static_cast<size_t>(index)); }
    // Index of a column by its alias (case-insensitive), -1 when none.
    int ColumnIndex(const QString &name) const;
    QVariant Value(int index) const;
    QVariant Value(const QString &name) const;
    QVariantList Row() const { return m_row; }
    bool IsNull(int index) const { return m_row.value(index).isNull(); }
    // The id of the current row's blob in column `index` (zero for NULL),
    // for reading it in segments.
    ISC_QUAD BlobId(int index) const;
    // Whether fetching reads the blobs' contents into the row (the
    // default); without, a blob column's value is null and the caller reads
    // what it needs through BlobId.
    void SetReadBlobs(bool value) { m_readBlobs = value; }

    // Rows inserted, updated or deleted by the last execution.
    qint64 RowsAffected();

    Attachment &GetAttachment() { return m_attachment; }
    // The transaction the statement runs in (its own while executing).
    Transaction *CurrentTransaction() { return m_transaction ? m_transaction : m_own.get(); }

    // One-shot helpers.
    static void ExecuteSql(Attachment &attachment, Transaction *transaction, const QString &sql, const QVariantMap &params = {});
    static QVariant QueryValue(Attachment &attachment, Transaction *transaction, const QString &sql, const QVariantMap &params = {});
    static QVariantList QueryValues(Attachment &attachment, Transaction *transaction, const QString &sql, const QVariantMap &params = {});

private:
    struct Param
    {
        QString Name;
        short SqlType = 0;
        short SubType = 0;
        short Scale = 0;
        short Length = 0;
        QVariant Value;
        bool Set = false;
    };

    void Free();
    void ReadInfo();
    void Describe();
    void BindParams();
    void Run(bool bindParams);
    void ReadRow();
    void FinishOwnTransaction(bool commit);
    void Fail();

    Attachment &m_attachment;
    Transaction *m_transaction;
    std::unique_ptr<Transaction> m_own;
    isc_stmt_handle m_handle = 0;
    QString m_sql;
    StatementType m_type = StatementType::Unknown;
    std::vector<Param> m_params;
    std::vector<Column> m_columns;

    // Descriptor areas and their buffers.
    std::vector<char> m_inArea;
    std::vector<char> m_outArea;
    std::vector<std::vector<char>> m_inData;
    std::vector<short> m_inNull;
    std::vector<std::vector<char>> m_outData;
    std::vector<short> m_outNull;

    QVariantList m_row;
    bool m_cursorOpen = false;
    bool m_singletonPending = false;
    bool m_readBlobs = true;
};

// Date and time in the engine's formats.
ISC_DATE EncodeDate(const QDate &date);
QDate DecodeDate(ISC_DATE date);
ISC_TIME EncodeTime(const QTime &time);
QTime DecodeTime(ISC_TIME time);

} // namespace db

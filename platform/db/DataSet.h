#pragma once
// A buffered, editable dataset for the forms: it opens a select, keeps all
// its rows, has a current row and writes inserts, edits and deletes back
// through statements generated from the update table's primary key, or
// through statements given explicitly (`:FIELD` new values, `:OLD_FIELD`
// the values as read).
//
// Every dataset reports its events to a datasets container (the program's
// central rules: audit columns, defaults, delete confirmation, readable key
// errors) as well as to its own handlers. Like the attachment it uses, a
// dataset belongs to one thread.
//
// Calculated fields are the dataset's own: added while it is closed, kept
// across Close and Open, they follow the select's fields in every row and
// get their values from the OnCalcFields handler for each record read and
// each record posted. They are never written to the database.

#include "platform/db/FbError.h"
#include "platform/db/Statement.h"

#include <QObject>
#include <QVariant>

#include <functional>
#include <optional>

namespace db {

class DataSet;

enum class DataSetState { Inactive, Browse, Edit, Insert };

enum class DataSetEvent {
    BeforeOpen, AfterOpen, BeforeClose, AfterClose,
    BeforeInsert, AfterInsert, OnNewRecord,
    BeforeEdit, AfterEdit,
    BeforePost, AfterPost,
    BeforeCancel, AfterCancel,
    BeforeDelete, AfterDelete,
    AfterScroll,
};

// What a post-error handler decides: raise the error, stop silently, or
// try the write again.
enum class DataAction { Fail, Abort, Retry };

struct FieldDef
{
    QString Name;         // the name in the select (alias)
    QString Origin;       // the table column it comes from ("" for an expression)
    QString Relation;     // the table or view of that column
    short SqlType = 0;
    short SubType = 0;
    short Scale = 0;
    int Size = 0;         // characters for text, bytes otherwise
    bool Required = false;
    bool Computed = false; // computed or not from the update table: not written
    bool Calculated = false; // given its values by the dataset's OnCalcFields: no column at all
    QString DefaultSource; // the column's DEFAULT clause, as the catalogue keeps it
};

// The central handlers that every dataset reports to.
class DataSetsContainer
{
public:
    virtual ~DataSetsContainer() = default;
    // Every event of every dataset, after the dataset's own handler.
    virtual void DataSetEventOccurred(DataSet &dataSet, DataSetEvent event) = 0;
    // A new record's field with a default expression the dataset does not
    // evaluate itself (CURRENT_USER...); answers whether a value was set.
    virtual bool ApplyDefaultValue(DataSet &dataSet, int field) = 0;
    // A database error of a post or delete; the handler may change the
    // error's message. It is raised afterwards unless the dataset's own
    // post-error handler decides otherwise.
    virtual void DatabaseError(DataSet &dataSet, EFbError &error) = 0;

    // The container that datasets use unless they are given one.
    static DataSetsContainer *Default();
    static void SetDefault(DataSetsContainer *container);
};

class DataSet : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<void(DataSet &)>;
    using ErrorHandler = std::function<void(DataSet &, EFbError &, DataAction &)>;

    explicit DataSet(Attachment *database = nullptr, QObject *parent = nullptr);
    ~DataSet() override;

    // Connection and transactions. Without a read transaction the rows are
    // read in a short read-only one; without an update transaction each
    // write runs in its own, committed at once.
    void SetDatabase(Attachment *database) { m_database = database; }
    Attachment *Database() const { return m_database; }
    void SetTransaction(Transaction *transaction) { m_readTransaction = transaction; }
    Transaction *GetTransaction() const { return m_readTransaction; }
    void SetUpdateTransaction(Transaction *transaction) { m_updateTransaction = transaction; }
    Transaction *UpdateTransaction() const { return m_updateTransaction; }
    void SetContainer(DataSetsContainer *container) { m_container = container; }
    DataSetsContainer *Container() const;

    // SQL.
    void SetSelectSQL(const QString &sql) { m_selectSql = sql; }
    const QString &SelectSQL() const { return m_selectSql; }
    void SetInsertSQL(const QString &sql) { m_insertSql = sql; }
    void SetUpdateSQL(const QString &sql) { m_updateSql = sql; }
    void SetDeleteSQL(const QString &sql) { m_deleteSql = sql; }
    void SetRefreshSQL(const QString &sql) { m_refreshSql = sql; }
    // The table written by generated statements (default: the relation of
    // the first column that has one) and its key (default: its primary key).
    void SetUpdateTable(const QString &table) { m_updateTable = table.toUpper(); }
    QString UpdateTable() const { return m_updateTable; }
    void SetKeyFields(const QStringList &fields)
    {
        m_keyFields = fields;
        m_keyFieldsGiven = !fields.isEmpty();
    }
    QStringList KeyFields() const { return m_keyFields; }
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }

    // Parameters of the select.
    void SetParam(const QString &name, const QVariant &value) { m_params[name.toUpper()] = value; }
    QVariant Param(const QString &name) const { return m_params.value(name.toUpper()); }

    // Opening and moving.
    void Open();
    void Close();
    // Reads the rows again and returns to the record with the same key.
    void Refresh();
    bool Active() const { return m_state != DataSetState::Inactive; }
    DataSetState State() const { return m_state; }
    int RecordCount() const { return static_cast<int>(m_rows.size()); }
    bool IsEmpty() const { return m_rows.empty(); }
    // The current row (0-based), -1 when there is none.
    int RecNo() const { return m_current; }
    void SetRecNo(int row);
    void First();
    void Last();
    void Next();
    void Prior();
    bool Eof() const { return m_eof; }
    bool Bof() const { return m_bof; }
    // Moves to the first row whose fields (";"-separated) equal the values.
    bool Locate(const QString &fields, const QVariantList &values, bool caseInsensitive = false, bool partialKey = false);

    // Fields of the current row.
    int FieldCount() const { return static_cast<int>(m_fields.size()); }
    const FieldDef &Field(int index) const { return m_fields.at(static_cast<size_t>(index)); }
    int FieldIndex(const QString &name) const;
    bool FindField(const QString &name) const { return FieldIndex(name) >= 0; }
    // Raises "Pole %s nenalezeno" for an unknown name.
    int CheckedFieldIndex(const QString &name) const;
    QVariant Value(int field) const;
    QVariant Value(const QString &name) const { return Value(CheckedFieldIndex(name)); }
    QVariant OldValue(const QString &name) const;
    bool IsNull(const QString &name) const { return Value(name).isNull(); }
    // Only in Edit or Insert state; an empty string is stored as null.
    void SetValue(int field, const QVariant &value);
    void SetValue(const QString &name, const QVariant &value) { SetValue(CheckedFieldIndex(name), value); }
    // A calculated field of the given SQL_* type and size (characters for
    // text), after the select's fields; only while the dataset is closed.
    // Answers its index among the fields as they stand now; after the
    // first Open the select's fields come before it, so a field added to a
    // dataset never opened is best found again by name.
    int AddCalculatedField(const QString &name, short sqlType, int size);
    // A row other than the current one (for grids).
    QVariant RowValue(int row, int field) const;
    bool Modified() const { return m_modified; }

    // Editing.
    void Insert();
    void Append();
    void Edit();
    void Post();
    void Cancel();
    void Delete();

    // Own handlers.
    Handler BeforeOpen, AfterOpen, BeforeClose, AfterClose, BeforeInsert, AfterInsert, OnNewRecord,
        BeforeEdit, AfterEdit, BeforePost, AfterPost, BeforeCancel, AfterCancel, BeforeDelete, AfterDelete, AfterScroll;
    ErrorHandler OnPostError;
    // Sets the calculated fields of the record it is called for: each
    // record read (Open, Refresh, the read-back of a post) and each record
    // posted. Value() reads that record; SetValue() sets only calculated
    // fields here, and calculated fields only here. Called only when the
    // dataset has calculated fields.
    Handler OnCalcFields;
    // Called by Open after each row read, with the number of rows read so
    // far (a fetch progress display).
    std::function<void(DataSet &, int)> OnFetchRow;
    bool HasHandler(DataSetEvent event) const { return static_cast<bool>(HandlerFor(event)); }

signals:
    void Reset();                 // opened, closed or read again
    void RowChanged(int row);
    void RowInserted(int row);
    void RowRemoved(int row);
    void CurrentRowChanged(int row);
    void StateChanged();

private:
    const Handler &HandlerFor(DataSetEvent event) const;
    void Fire(DataSetEvent event);
    void CheckActive() const;
    void CheckBrowse() const;
    void ReadMetadata();
    void ApplyDefaults();
    void Scroll(int row);
    QVariantMap StatementParams(const QVariantList &values, const QVariantList &old) const;
    void RunWrite(const std::function<void(Transaction &)> &write);
    void RunCustomWrite(Transaction &transaction, const QString &sql);
    void WriteInsert(Transaction &transaction);
    void WriteUpdate(Transaction &transaction);
    void WriteDelete(Transaction &transaction);
    void RefreshRow(Transaction &transaction, const QVariantList &keyValues);
    QStringList WritableFields() const;
    QVariantList KeyValues(const QVariantList &row) const;
    // "KEY1 = :K1 AND ..." over the key fields, their values put in params.
    QString KeyCondition(const QVariantList &keyValues, QVariantMap &params) const;
    void SetState(DataSetState state);
    // Clears the calculated fields of the record Value() reads and lets
    // OnCalcFields fill them.
    void CalculateFields();
    void CalculateAllRows();
    // The record Value() reads: the edit buffer while editing, else the
    // current row.
    QVariantList &CurrentRecord();
    // Forgets the rows and the state of an open dataset (Close, or an Open
    // that fails after reading).
    void ClearRows();
    int DataFieldCount() const { return FieldCount() - static_cast<int>(m_calcFields.size()); }

    Attachment *m_database;
    Transaction *m_readTransaction = nullptr;
    Transaction *m_updateTransaction = nullptr;
    DataSetsContainer *m_container = nullptr;
    QString m_selectSql, m_insertSql, m_updateSql, m_deleteSql, m_refreshSql;
    QString m_updateTable;
    QStringList m_keyFields;
    bool m_keyFieldsGiven = false;
    bool m_readOnly = false;
    QVariantMap m_params;

    std::vector<FieldDef> m_fields;      // the select's fields, then the calculated ones
    std::vector<FieldDef> m_calcFields;
    bool m_calculating = false;
    std::vector<QVariantList> m_rows;
    QVariantList m_editBuffer;
    QVariantList m_oldValues;
    int m_current = -1;
    int m_insertRow = -1;
    bool m_eof = true;
    bool m_bof = true;
    bool m_modified = false;
    DataSetState m_state = DataSetState::Inactive;
};

} // namespace db

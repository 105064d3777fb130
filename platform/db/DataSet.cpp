/*
 * Keeps the whole result of a select in memory and lets one record at a time be browsed, edited
 * and written back. Open fetches the rows and then asks the catalogue about keys, defaults and
 * computed columns; moving about only changes m_current. Edit and Insert work in m_editBuffer with
 * m_oldValues beside it, and m_rows stays untouched until Post has written the record and read it
 * back in one transaction. Writes use the SQL given to the dataset or statements generated from
 * the update table and its key. Events reach the dataset's own handler first and then the
 * container.
 */
#include "platform/db/DataSet.h"

#include <QRegularExpression>
#include <QScopeGuard>

#include <algorithm>
#include <exception>

namespace db {

namespace {

// Serves datasets that have no container of their own. The pointer is only stored and handed out
// here, so the container must outlive its use or be reset to null.
DataSetsContainer *g_defaultContainer = nullptr;

// Makes a delimited SQL identifier, which keeps its exact case; a quote inside is doubled, so A"B
// becomes "A""B".
QString Quoted(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// What SetValue stores: empty text is null.
QVariant StoredValue(const QVariant &value)
{
    if (value.typeId() == QMetaType::QString && value.toString().isEmpty())
        return QVariant();
    return value;
}

// Null equals only null. The comparison as text makes the number 5 and the text "5" the same, so a
// change of type alone does not count as a change of value.
bool SameValue(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return a == b || a.toString() == b.toString();
}

// A literal DEFAULT clause ("DEFAULT 0", "DEFAULT 'A'") as a value; an
// expression (CURRENT_USER, CURRENT_TIMESTAMP...) gives nothing.
std::optional<QVariant> LiteralDefault(const QString &source)
{
    // The lazy group leaves trailing blanks to the last \s*, and the dot also matches line breaks,
    // so a clause spread over several lines is still read.
    static const QRegularExpression clause(QStringLiteral("^\\s*DEFAULT\\s+(.*?)\\s*$"),
                                           QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const auto match = clause.match(source);
    if (!match.hasMatch())
        return std::nullopt;
    const QString expression = match.captured(1);
    if (expression.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
        return QVariant();
    // The size check keeps a lone quote from counting as both the opening and the closing one.
    // Inner quotes are halved: 'it''s' gives it's.
    if (expression.size() >= 2 && expression.startsWith(QLatin1Char('\'')) && expression.endsWith(QLatin1Char('\'')))
        return QVariant(expression.mid(1, expression.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'")));
    bool ok = false;
    // Integers are tried before floating point, so "0" stays an integer while "1.5" fails here and
    // becomes a double.
    const qlonglong integer = expression.toLongLong(&ok);
    if (ok)
        return QVariant(integer);
    const double number = expression.toDouble(&ok);
    if (ok)
        return QVariant(number);
    if (expression.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0)
        return QVariant(true);
    if (expression.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0)
        return QVariant(false);
    return std::nullopt;
}

} // namespace

DataSetsContainer *DataSetsContainer::Default()
{
    return g_defaultContainer;
}

void DataSetsContainer::SetDefault(DataSetsContainer *container)
{
    g_defaultContainer = container;
}

DataSet::DataSet(Attachment *database, QObject *parent) : QObject(parent), m_database(database)
{
}

DataSet::~DataSet() = default;

DataSetsContainer *DataSet::Container() const
{
    return m_container ? m_container : DataSetsContainer::Default();
}

const DataSet::Handler &DataSet::HandlerFor(DataSetEvent event) const
{
    switch (event) {
    case DataSetEvent::BeforeOpen: return BeforeOpen;
    case DataSetEvent::AfterOpen: return AfterOpen;
    case DataSetEvent::BeforeClose: return BeforeClose;
    case DataSetEvent::AfterClose: return AfterClose;
    case DataSetEvent::BeforeInsert: return BeforeInsert;
    case DataSetEvent::AfterInsert: return AfterInsert;
    case DataSetEvent::OnNewRecord: return OnNewRecord;
    case DataSetEvent::BeforeEdit: return BeforeEdit;
    case DataSetEvent::AfterEdit: return AfterEdit;
    case DataSetEvent::BeforePost: return BeforePost;
    case DataSetEvent::AfterPost: return AfterPost;
    case DataSetEvent::BeforeCancel: return BeforeCancel;
    case DataSetEvent::AfterCancel: return AfterCancel;
    case DataSetEvent::BeforeDelete: return BeforeDelete;
    case DataSetEvent::AfterDelete: return AfterDelete;
    // Leaves the switch for the return below, so that the function ends in a return on every path.
    case DataSetEvent::AfterScroll: break;
    }
    return AfterScroll;
}

// An exception from the handler skips the container and goes to the caller. As the Before events
// are fired ahead of the operation's own change, a handler can stop the operation by throwing.
void DataSet::Fire(DataSetEvent event)
{
    if (const Handler &handler = HandlerFor(event))
        handler(*this);
    if (DataSetsContainer *container = Container())
        container->DataSetEventOccurred(*this, event);
}

void DataSet::CheckActive() const
{
    if (!Active())
        throw EFbError(QStringLiteral("Dataset %1 není aktivní").arg(objectName()));
}

void DataSet::CheckBrowse() const
{
    CheckActive();
    if (m_state != DataSetState::Browse)
        throw EFbError(QStringLiteral("Dataset %1 je v režimu editace").arg(objectName()));
}

// Signals only a real change. Open and ClearRows set m_state directly instead, and the signal
// follows once rows and position fit together.
void DataSet::SetState(DataSetState state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit StateChanged();
}

void DataSet::Open()
{
    if (Active())
        return;
    if (!m_database || !m_database->IsConnected())
        throw EFbError(QStringLiteral("Dataset %1 nemá připojenou databázi").arg(objectName()));
    Fire(DataSetEvent::BeforeOpen);

    // Used when no read transaction is given. It can end with this call because all rows are
    // fetched into memory; a given transaction is started if need be and not committed here.
    std::unique_ptr<Transaction> own;
    Transaction *transaction = m_readTransaction;
    if (!transaction) {
        own = std::make_unique<Transaction>(*m_database, TransactionOptions::ReadOnlyCommitted());
        transaction = own.get();
    }
    transaction->EnsureStarted();

    Statement select(*m_database, transaction, m_selectSql);
    for (const QString &name : select.ParamNames())
        select.SetParam(name, m_params.value(name));
    select.Execute();
    // Fields and rows are collected in local variables, so a select that fails halfway leaves the
    // members as they were.
    std::vector<FieldDef> fields;
    for (int i = 0; i < select.ColumnCount(); ++i) {
        const Column &column = select.ColumnAt(i);
        FieldDef field;
        field.Name = column.Alias.isEmpty() ? column.Name : column.Alias;
        field.Relation = column.Relation;
        // An expression column has no relation and so gets no origin, which later keeps it out of
        // the generated statements.
        field.Origin = column.Relation.isEmpty() ? QString() : column.Name;
        field.SqlType = column.SqlType;
        field.SubType = column.SubType;
        field.Scale = column.Scale;
        field.Size = column.Length;
        field.Required = !column.Nullable;
        fields.push_back(field);
    }
    for (const FieldDef &calculated : m_calcFields) {
        // Fields are looked up by name without regard to case and the first hit wins, so a
        // calculated field with a taken name could never be reached.
        const bool taken = std::any_of(fields.cbegin(), fields.cend(), [&](const FieldDef &field) {
            return field.Name.compare(calculated.Name, Qt::CaseInsensitive) == 0;
        });
        if (taken)
            throw EFbError(QStringLiteral("Pole %1 již v datasetu %2 existuje").arg(calculated.Name, objectName()));
    }
    fields.insert(fields.end(), m_calcFields.cbegin(), m_calcFields.cend());
    std::vector<QVariantList> rows;
    while (select.Fetch()) {
        QVariantList row = select.Row();
        // Each row gets one null per calculated field, so that an index into m_fields is valid in
        // the row too.
        for (size_t i = 0; i < m_calcFields.size(); ++i)
            row.append(QVariant());
        rows.push_back(std::move(row));
        if (OnFetchRow)
            OnFetchRow(*this, static_cast<int>(rows.size()));
    }
    select.Close();

    m_fields = std::move(fields);
    m_rows = std::move(rows);
    // Runs before the transaction ends and the rows are announced, so that listeners already find
    // keys and field properties filled in.
    ReadMetadata();
    if (own)
        own->Commit();

    // Set without a signal: listeners hear of the open dataset only after its calculated fields
    // have been filled.
    m_state = DataSetState::Browse;
    m_current = m_rows.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.empty();
    m_modified = false;
    try {
        CalculateAllRows();
    } catch (...) {
        // A failing calculation makes the dataset inactive again, with no Reset or AfterOpen sent
        // for the attempt.
        ClearRows();
        throw;
    }
    emit Reset();
    emit StateChanged();
    Fire(DataSetEvent::AfterOpen);
    emit CurrentRowChanged(m_current);
}

// Completes m_fields from the system tables. Without an update table, for instance when the select
// has expressions only, it stops early and the generated writes are refused later.
void DataSet::ReadMetadata()
{
    if (m_updateTable.isEmpty()) {
        // The first column that comes from a table names the update table. With SELECT A.ID,
        // B.NAME from a join that is A, and the columns of B can be shown but not written by
        // generated statements.
        for (const FieldDef &field : m_fields) {
            if (!field.Relation.isEmpty()) {
                m_updateTable = field.Relation;
                break;
            }
        }
    }
    if (m_updateTable.isEmpty())
        return;

    Transaction transaction(*m_database, TransactionOptions::ReadOnlyCommitted());
    transaction.Start();
    // The key is looked up only when none was given or carried over by Refresh. The segments come
    // in index order, which fixes the order of m_keyFields and of the key values everywhere else.
    if (!m_keyFieldsGiven && m_keyFields.isEmpty()) {
        Statement keys(*m_database, &transaction,
                       QStringLiteral("SELECT TRIM(S.RDB$FIELD_NAME) FROM RDB$RELATION_CONSTRAINTS RC "
                                      "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = RC.RDB$INDEX_NAME "
                                      "WHERE RC.RDB$RELATION_NAME = :T AND RC.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' "
                                      "ORDER BY S.RDB$FIELD_POSITION"));
        keys.SetParam(QStringLiteral("T"), m_updateTable);
        keys.Execute();
        while (keys.Fetch())
            m_keyFields << keys.Value(0).toString();
    }
    // A column's own default and null flag go before those of its domain; the COALESCE calls take
    // the domain's only where the column has none.
    Statement columns(*m_database, &transaction,
                      QStringLiteral("SELECT TRIM(RF.RDB$FIELD_NAME), F.RDB$COMPUTED_BLR IS NOT NULL, "
                                     "COALESCE(RF.RDB$DEFAULT_SOURCE, F.RDB$DEFAULT_SOURCE), "
                                     "COALESCE(RF.RDB$NULL_FLAG, F.RDB$NULL_FLAG, 0), F.RDB$CHARACTER_LENGTH "
                                     "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                                     "WHERE RF.RDB$RELATION_NAME = :T"));
    columns.SetParam(QStringLiteral("T"), m_updateTable);
    columns.Execute();
    QHash<QString, QVariantList> catalogue;
    while (columns.Fetch())
        catalogue.insert(columns.Value(0).toString(), columns.Row());
    transaction.Commit();

    for (FieldDef &field : m_fields) {
        const bool ofTable = field.Relation == m_updateTable && catalogue.contains(field.Origin);
        // Expressions, calculated fields and columns of other tables are marked computed, which
        // keeps them out of the generated INSERT and UPDATE.
        if (!ofTable) {
            field.Computed = true;
            continue;
        }
        const QVariantList &info = catalogue[field.Origin];
        field.Computed = info[1].toBool();
        field.DefaultSource = info[2].toString().trimmed();
        field.Required = info[3].toInt() != 0;
        // Text columns have a length in characters, so a VARCHAR(20) gets 20 whatever its byte
        // length; other types have null here and keep the length from the select.
        if (!info[4].isNull())
            field.Size = info[4].toInt();
    }
}

void DataSet::Close()
{
    if (!Active())
        return;
    Fire(DataSetEvent::BeforeClose);
    ClearRows();
    emit Reset();
    emit StateChanged();
    Fire(DataSetEvent::AfterClose);
}

// Returns to the inactive state without events or signals, which are left to the caller. m_fields
// stays, so fields can still be looked up by name in a closed dataset.
void DataSet::ClearRows()
{
    m_rows.clear();
    m_editBuffer.clear();
    m_oldValues.clear();
    m_current = -1;
    m_eof = m_bof = true;
    m_state = DataSetState::Inactive;
    // A key found in the catalogue is forgotten and read again at the next Open; a key given by
    // the program stays.
    if (!m_keyFieldsGiven)
        m_keyFields.clear();
}

int DataSet::AddCalculatedField(const QString &name, short sqlType, int size)
{
    if (Active())
        throw EFbError(QStringLiteral("Počítané pole %1 nelze přidat k otevřenému datasetu %2").arg(name, objectName()));
    if (name.trimmed().isEmpty())
        throw EFbError(QStringLiteral("Počítané pole datasetu %1 nemá název").arg(objectName()));
    if (FindField(name))
        throw EFbError(QStringLiteral("Pole %1 již v datasetu %2 existuje").arg(name, objectName()));
    FieldDef field;
    field.Name = name;
    field.SqlType = sqlType;
    field.Size = qMax(0, size);
    field.Computed = true;
    field.Calculated = true;
    // The field goes into two lists: m_calcFields is what each Open appends behind the select's
    // columns, while m_fields makes it findable before the first Open. The index returned holds
    // for the present list: a field added at 0 before the first Open stands at 3 once a select of
    // three columns is open.
    m_calcFields.push_back(field);
    m_fields.push_back(field);
    return FieldCount() - 1;
}

// Returns the edit buffer while a record is edited or inserted, otherwise the stored row. In
// browse state the caller must make sure that there is a current row.
QVariantList &DataSet::CurrentRecord()
{
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        return m_editBuffer;
    return m_rows[static_cast<size_t>(m_current)];
}

void DataSet::CalculateFields()
{
    if (m_calcFields.empty() || !OnCalcFields)
        return;
    QVariantList &record = CurrentRecord();
    // Cleared first, so that a field the handler does not set ends up null and not with the value
    // of an earlier calculation.
    for (int i = DataFieldCount(); i < FieldCount(); ++i)
        record[i] = QVariant();
    m_calculating = true;
    // The guard drops the flag even when the handler throws; otherwise SetValue would go on
    // refusing ordinary fields.
    const auto done = qScopeGuard([this] { m_calculating = false; });
    OnCalcFields(*this);
}

void DataSet::CalculateAllRows()
{
    if (m_calcFields.empty() || !OnCalcFields)
        return;
    // The handler reads and sets fields of the current row, so m_current is moved along without
    // signals or scroll events, and the guard puts it back even after an error.
    const int current = m_current;
    const auto back = qScopeGuard([this, current] { m_current = current; });
    for (int row = 0; row < RecordCount(); ++row) {
        m_current = row;
        CalculateFields();
    }
}

// Reopens the dataset and tries to stay on the same record. Browse state is required, because
// closing would throw away a pending edit.
void DataSet::Refresh()
{
    CheckBrowse();
    // Copied before Close, which clears the rows and a key read from the catalogue.
    const QStringList keys = m_keyFields;
    const QVariantList keyValues = m_current >= 0 ? KeyValues(m_rows[static_cast<size_t>(m_current)]) : QVariantList();
    const int row = m_current;
    Close();
    // Handing the key back spares the reopening its catalogue query and gives Locate its field
    // names.
    if (!keys.isEmpty())
        m_keyFields = keys;
    Open();
    // When the record is gone or has no usable key, the row number is used: row 7 with five rows
    // left becomes qMin(7, 4) = 4. An empty dataset gives -1, which SetRecNo raises to 0 if rows
    // have appeared.
    if (keyValues.isEmpty() || !Locate(m_keyFields.join(QLatin1Char(';')), keyValues))
        SetRecNo(qMin(row, RecordCount() - 1));
}

void DataSet::Scroll(int row)
{
    m_current = row;
    emit CurrentRowChanged(row);
    Fire(DataSetEvent::AfterScroll);
}

// A pending edit is posted first, so a failing post leaves the dataset on its record. The row is
// forced into range: 12 among ten rows becomes 9. The scroll event comes even if the row does not
// change.
void DataSet::SetRecNo(int row)
{
    CheckActive();
    if (m_state != DataSetState::Browse)
        Post();
    if (m_rows.empty()) {
        m_eof = m_bof = true;
        return;
    }
    row = qBound(0, row, RecordCount() - 1);
    m_bof = m_eof = false;
    Scroll(row);
}

void DataSet::First()
{
    SetRecNo(0);
    // Set after the move, since SetRecNo clears both end flags; Last does the same with m_eof.
    m_bof = true;
}

void DataSet::Last()
{
    SetRecNo(RecordCount() - 1);
    m_eof = true;
}

void DataSet::Next()
{
    CheckActive();
    // On the last row only the flag changes and the record stays current: with three rows,
    // m_current 2 gives 3 >= 3. A loop that runs until m_eof thus visits each row once. SetRecNo
    // is not reached, so a pending edit is not posted here.
    if (m_current + 1 >= RecordCount()) {
        m_eof = true;
        return;
    }
    SetRecNo(m_current + 1);
}

void DataSet::Prior()
{
    CheckActive();
    // The mirror of Next: on the first row, or with no rows, only m_bof is set.
    if (m_current <= 0) {
        m_bof = true;
        return;
    }
    SetRecNo(m_current - 1);
}

// Searches the stored rows from the top and moves to the first one in which all fields match.
// Field names are separated by semicolons and pair up with the values by position. Without a match
// the current row does not change.
bool DataSet::Locate(const QString &fields, const QVariantList &values, bool caseInsensitive, bool partialKey)
{
    CheckActive();
    QList<int> indexes;
    for (const QString &name : fields.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        indexes << CheckedFieldIndex(name.trimmed());
    if (indexes.size() != values.size())
        throw EFbError(QStringLiteral("Počet hodnot neodpovídá počtu polí"));
    for (int row = 0; row < RecordCount(); ++row) {
        bool match = true;
        for (int i = 0; i < indexes.size() && match; ++i) {
            const QVariant &have = m_rows[static_cast<size_t>(row)][indexes[i]];
            const QVariant &want = values[i];
            // Null matches only null; without this test a null would turn into empty text below
            // and a partial search could match it wrongly.
            if (have.isNull() || want.isNull()) {
                match = have.isNull() && want.isNull();
            } else if (have.typeId() == QMetaType::QString || want.typeId() == QMetaType::QString) {
                // One text side is enough for a comparison as text. Case and prefix options apply
                // only here: with partialKey "Pra" finds "Praha". Other types are compared whole.
                const Qt::CaseSensitivity cs = caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
                match = partialKey ? have.toString().startsWith(want.toString(), cs)
                                   : have.toString().compare(want.toString(), cs) == 0;
            } else {
                match = SameValue(have, want);
            }
        }
        if (match) {
            SetRecNo(row);
            return true;
        }
    }
    return false;
}

int DataSet::FieldIndex(const QString &name) const
{
    for (int i = 0; i < FieldCount(); ++i)
        if (m_fields[static_cast<size_t>(i)].Name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int DataSet::CheckedFieldIndex(const QString &name) const
{
    const int index = FieldIndex(name);
    if (index < 0)
        throw EFbError(QStringLiteral("Pole %1 nenalezeno").arg(name));
    return index;
}

// During an edit or insert the value comes from the edit buffer, so handlers see what is about to
// be written. With no current row the answer is null, while a wrong index is an error.
QVariant DataSet::Value(int field) const
{
    if (field < 0 || field >= FieldCount())
        throw EFbError(QStringLiteral("Pole číslo %1 nenalezeno").arg(field));
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        return m_editBuffer.value(field);
    if (m_current < 0)
        return QVariant();
    return m_rows[static_cast<size_t>(m_current)][field];
}

// Outside an edit there is no separate old state, so the current value is returned. During an
// insert the old values are all null.
QVariant DataSet::OldValue(const QString &name) const
{
    const int field = CheckedFieldIndex(name);
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        return m_oldValues.value(field);
    return Value(field);
}

// Out-of-range positions give null and not an error. Only an edit replaces a row's values by the
// buffer: a record being inserted has no row yet, and m_current still points to an existing one.
QVariant DataSet::RowValue(int row, int field) const
{
    if (row < 0 || row >= RecordCount() || field < 0 || field >= FieldCount())
        return QVariant();
    if (row == m_current && m_state == DataSetState::Edit)
        return m_editBuffer.value(field);
    return m_rows[static_cast<size_t>(row)][field];
}

void DataSet::SetValue(int field, const QVariant &value)
{
    if (field >= 0 && field < FieldCount() && m_fields[static_cast<size_t>(field)].Calculated) {
        // The record's own value, not an edit: it leaves the record unmodified.
        if (!m_calculating)
            throw EFbError(QStringLiteral("Počítané pole %1 lze nastavit jen při výpočtu počítaných polí")
                               .arg(m_fields[static_cast<size_t>(field)].Name));
        CurrentRecord()[field] = StoredValue(value);
        return;
    }
    // While the handler runs only calculated fields may be set, so a calculation over browsed rows
    // cannot change data of the table.
    if (m_calculating)
        throw EFbError(QStringLiteral("Při výpočtu počítaných polí nelze měnit pole %1")
                           .arg(field >= 0 && field < FieldCount() ? Field(field).Name : QString::number(field)));
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        throw EFbError(QStringLiteral("Dataset %1 není v režimu editace").arg(objectName()));
    if (field < 0 || field >= FieldCount())
        throw EFbError(QStringLiteral("Pole číslo %1 nenalezeno").arg(field));
    m_editBuffer[field] = StoredValue(value);
    m_modified = true;
}

void DataSet::ApplyDefaults()
{
    for (int i = 0; i < FieldCount(); ++i) {
        const FieldDef &field = m_fields[static_cast<size_t>(i)];
        if (field.DefaultSource.isEmpty())
            continue;
        if (const auto literal = LiteralDefault(field.DefaultSource)) {
            // Written straight into the buffer. A default that is no literal, such as
            // CURRENT_TIMESTAMP, is left to the container; with no container the field stays null,
            // and the generated INSERT then omits it so that the table can fill it.
            m_editBuffer[i] = *literal;
        } else if (DataSetsContainer *container = Container()) {
            container->ApplyDefaultValue(*this, i);
        }
    }
}

void DataSet::Insert()
{
    CheckActive();
    if (m_state != DataSetState::Browse)
        Post();
    Fire(DataSetEvent::BeforeInsert);
    // The new record is to go before the current one, or to row 0 in an empty dataset. m_current
    // itself does not move, so Cancel returns to the same record.
    m_insertRow = m_current < 0 ? 0 : m_current;
    m_editBuffer = QVariantList(FieldCount());
    m_oldValues = QVariantList(FieldCount());
    SetState(DataSetState::Insert);
    ApplyDefaults();
    Fire(DataSetEvent::OnNewRecord);
    // Cleared after OnNewRecord, so that defaults and values preset by the handler do not count as
    // changes.
    m_modified = false;
    Fire(DataSetEvent::AfterInsert);
}

void DataSet::Append()
{
    Insert();
    // Insert has already chosen a place before the current row; replacing it puts the record
    // behind the last row when it is posted.
    m_insertRow = RecordCount();
}

void DataSet::Edit()
{
    CheckActive();
    if (m_state != DataSetState::Browse)
        return;
    if (m_current < 0)
        throw EFbError(QStringLiteral("Dataset %1 je prázdný").arg(objectName()));
    Fire(DataSetEvent::BeforeEdit);
    // Copied after BeforeEdit, so the buffer starts from whatever the handler left in the row.
    m_editBuffer = m_rows[static_cast<size_t>(m_current)];
    // WriteUpdate compares against this copy to find the changed columns and takes the key of the
    // row to update from it.
    m_oldValues = m_editBuffer;
    m_modified = false;
    SetState(DataSetState::Edit);
    Fire(DataSetEvent::AfterEdit);
}

// The stored row was never touched, so dropping the buffers is the whole undo. The state changes
// before RowChanged, so that listeners read the stored values again.
void DataSet::Cancel()
{
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return;
    Fire(DataSetEvent::BeforeCancel);
    m_editBuffer.clear();
    m_oldValues.clear();
    m_modified = false;
    SetState(DataSetState::Browse);
    if (m_current >= 0)
        emit RowChanged(m_current);
    Fire(DataSetEvent::AfterCancel);
}

void DataSet::RunWrite(const std::function<void(Transaction &)> &write)
{
    // A write and its read-back succeed or fail together: in the caller's
    // transaction they run under a savepoint, in an own transaction the
    // transaction itself is rolled back. The edit buffer is restored with
    // them, so a corrected post or a retry starts from the same state.
    const QVariantList editBuffer = m_editBuffer;
    for (;;) {
        try {
            if (m_updateTransaction) {
                m_updateTransaction->EnsureStarted();
                Savepoint savepoint(*m_database, *m_updateTransaction);
                write(*m_updateTransaction);
                // Reached only when the write went through; an exception leaves the savepoint
                // unreleased, and the caller's transaction keeps running.
                savepoint.Release();
            } else {
                Transaction own(*m_database);
                own.Start();
                write(own);
                own.Commit();
            }
            return;
        } catch (EFbError &error) {
            m_editBuffer = editBuffer;
            if (DataSetsContainer *container = Container())
                container->DatabaseError(*this, error);
            // Without a handler the action stays Fail and the error goes to the caller. Retry runs
            // the whole write again under a new savepoint or transaction. The container sees the
            // error first and may change it, as it is passed by reference.
            DataAction action = DataAction::Fail;
            if (OnPostError)
                OnPostError(*this, error, action);
            if (action == DataAction::Retry)
                continue;
            if (action == DataAction::Abort)
                Abort();
            throw;
        }
    }
}

// Writes the record first and changes m_rows only afterwards. If the write fails, the dataset
// stays in its edit or insert state with the buffer intact, so the user can correct the record and
// post again.
void DataSet::Post()
{
    CheckActive();
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return;
    if (m_readOnly)
        throw EFbError(QStringLiteral("Dataset %1 je jen pro čtení").arg(objectName()));
    Fire(DataSetEvent::BeforePost);
    const bool inserting = m_state == DataSetState::Insert;
    RunWrite([&](Transaction &transaction) {
        if (inserting)
            WriteInsert(transaction);
        else
            WriteUpdate(transaction);
    });
    // The record as written and read back gets its calculated values. It is
    // saved whatever the handler does, so the dataset takes it first and
    // raises the handler's error at the end.
    std::exception_ptr calcError;
    try {
        CalculateFields();
    } catch (...) {
        calcError = std::current_exception();
    }
    if (inserting) {
        // Bounded so that the insertion point is valid even if the number of rows has changed
        // since Insert noted it.
        const int row = qBound(0, m_insertRow, RecordCount());
        m_rows.insert(m_rows.begin() + row, m_editBuffer);
        m_current = row;
        emit RowInserted(row);
    } else {
        m_rows[static_cast<size_t>(m_current)] = m_editBuffer;
        emit RowChanged(m_current);
    }
    m_editBuffer.clear();
    m_oldValues.clear();
    m_modified = false;
    m_bof = m_eof = false;
    SetState(DataSetState::Browse);
    emit CurrentRowChanged(m_current);
    Fire(DataSetEvent::AfterPost);
    if (calcError)
        std::rethrow_exception(calcError);
}

// A record still being inserted exists only in the buffer, so it is just cancelled. A pending edit
// is dropped and the stored row is deleted.
void DataSet::Delete()
{
    CheckActive();
    if (m_state == DataSetState::Insert) {
        Cancel();
        return;
    }
    if (m_state == DataSetState::Edit)
        Cancel();
    if (m_current < 0)
        throw EFbError(QStringLiteral("Dataset %1 je prázdný").arg(objectName()));
    if (m_readOnly)
        throw EFbError(QStringLiteral("Dataset %1 je jen pro čtení").arg(objectName()));
    Fire(DataSetEvent::BeforeDelete);
    RunWrite([&](Transaction &transaction) { WriteDelete(transaction); });
    const int row = m_current;
    // The row leaves memory only after the database accepted the delete; a failed write throws
    // before this point.
    m_rows.erase(m_rows.begin() + row);
    emit RowRemoved(row);
    if (m_rows.empty()) {
        m_current = -1;
        m_eof = m_bof = true;
        emit CurrentRowChanged(-1);
    } else {
        // The following record moves up into the freed index and becomes current. After deleting
        // row 4 of five, qMin(4, 3) selects the new last row 3.
        Scroll(qMin(row, RecordCount() - 1));
    }
    Fire(DataSetEvent::AfterDelete);
}

// Builds the values a custom statement can name. If NAME changes from A to B, then :NAME,
// :NEW_NAME and :P_NAME give B and :OLD_NAME gives A. Names are put in upper case.
QVariantMap DataSet::StatementParams(const QVariantList &values, const QVariantList &old) const
{
    QVariantMap params;
    // Calculated fields are no parameters: they are never written.
    for (int i = 0; i < DataFieldCount(); ++i) {
        const QString name = m_fields[static_cast<size_t>(i)].Name.toUpper();
        params.insert(name, values.value(i));
        params.insert(QStringLiteral("NEW_") + name, values.value(i));
        params.insert(QStringLiteral("OLD_") + name, old.value(i));
    }
    // The program names a stored procedure's parameters P_ and the column
    // (PROC_X(:P_NAME, ...)): such a parameter takes the field's value
    // unless a field is called so itself.
    for (int i = 0; i < DataFieldCount(); ++i) {
        const QString name = QStringLiteral("P_") + m_fields[static_cast<size_t>(i)].Name.toUpper();
        if (!params.contains(name))
            params.insert(name, values.value(i));
    }
    return params;
}

QStringList DataSet::WritableFields() const
{
    QStringList names;
    for (const FieldDef &field : m_fields)
        if (!field.Computed && !field.Origin.isEmpty())
            names << field.Origin;
    return names;
}

// Gives the key values in the order of m_keyFields, or an empty list as soon as one key column is
// not in the select. Callers compare the size with m_keyFields to notice this.
QVariantList DataSet::KeyValues(const QVariantList &row) const
{
    QVariantList values;
    for (const QString &key : m_keyFields) {
        const int index = FieldIndex(key);
        if (index < 0)
            return {};
        values << row.value(index);
    }
    return values;
}

namespace {

// Runs the custom delete statement. A parameter that has no entry in the map is set to an empty
// QVariant.
void RunCustom(Attachment &database, Transaction &transaction, const QString &sql, const QVariantMap &params)
{
    Statement statement(database, &transaction, sql);
    for (const QString &name : statement.ParamNames())
        statement.SetParam(name, params.value(name));
    statement.Execute();
    statement.Close();
}

// A generated statement finds its row by the key alone, so without a table or key it is refused
// before any SQL is built.
void CheckGeneratedWrite(const QString &table, const QStringList &keys)
{
    if (table.isEmpty() || keys.isEmpty())
        throw EFbError(QStringLiteral("Nelze zapisovat: tabulka %1 nemá primární klíč").arg(table));
}

} // namespace

// Gives the WHERE condition and adds its values to params. The keys ID and LANG yield "ID" = :K1
// AND "LANG" = :K2. The K prefix keeps them apart from the P markers that WriteUpdate puts in the
// same map.
QString DataSet::KeyCondition(const QVariantList &keyValues, QVariantMap &params) const
{
    QStringList conditions;
    for (int k = 0; k < m_keyFields.size(); ++k) {
        conditions << QStringLiteral("%1 = :K%2").arg(Quoted(m_keyFields[k])).arg(k + 1);
        params.insert(QStringLiteral("K%1").arg(k + 1), keyValues.value(k));
    }
    return conditions.join(QStringLiteral(" AND "));
}

void DataSet::RunCustomWrite(Transaction &transaction, const QString &sql)
{
    Statement statement(*m_database, &transaction, sql);
    const QVariantMap params = StatementParams(m_editBuffer, m_oldValues);
    for (const QString &name : statement.ParamNames())
        statement.SetParam(name, params.value(name));
    statement.Execute();
    // What the statement gives back (a procedure's output parameters, a
    // RETURNING clause) goes into the fields it names, by the field's name
    // or P_ and the name: a procedure that creates the row tells its new
    // key this way, and the row is read back by that key.
    for (int c = 0; c < statement.ColumnCount(); ++c) {
        const QString name = statement.ColumnAt(c).Alias;
        int field = FieldIndex(name);
        // A field that really bears the P_ name was tried first; only then are the two characters
        // cut off, so P_ID goes into ID.
        if (field < 0 && name.startsWith(QLatin1String("P_"), Qt::CaseInsensitive))
            field = FieldIndex(name.mid(2));
        if (field >= 0 && !m_fields[static_cast<size_t>(field)].Calculated)
            m_editBuffer[field] = statement.Value(c);
    }
    statement.Close();
}

void DataSet::WriteInsert(Transaction &transaction)
{
    if (!m_insertSql.isEmpty()) {
        RunCustomWrite(transaction, m_insertSql);
        // The key is taken from the buffer after the statement ran, so it includes a key that the
        // statement gave back.
        RefreshRow(transaction, KeyValues(m_editBuffer));
        return;
    }
    CheckGeneratedWrite(m_updateTable, m_keyFields);
    // Null columns are left out, so that the table's defaults and triggers
    // fill them.
    QStringList columns;
    QVariantMap params;
    for (int i = 0; i < FieldCount(); ++i) {
        const FieldDef &field = m_fields[static_cast<size_t>(i)];
        if (field.Computed || field.Origin.isEmpty() || m_editBuffer.value(i).isNull())
            continue;
        columns << field.Origin;
        // The size is taken after the column was added, so the numbers start at P1 and agree with
        // the markers made below. For NAME and CITY the values become (:P1, :P2).
        params.insert(QStringLiteral("P%1").arg(columns.size()), m_editBuffer.value(i));
    }
    QStringList quotedColumns, markers, returning;
    for (int i = 0; i < columns.size(); ++i) {
        quotedColumns << Quoted(columns[i]);
        markers << QStringLiteral(":P%1").arg(i + 1);
    }
    for (const QString &key : m_keyFields)
        returning << Quoted(key);
    // With all writable fields null there is no column list to write, so the row is made from the
    // table's defaults alone.
    const QString sql = columns.isEmpty()
        ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES RETURNING %2").arg(Quoted(m_updateTable), returning.join(QStringLiteral(", ")))
        : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING %4")
              .arg(Quoted(m_updateTable), quotedColumns.join(QStringLiteral(", ")), markers.join(QStringLiteral(", ")),
                   returning.join(QStringLiteral(", ")));
    Statement insert(*m_database, &transaction, sql);
    insert.SetParams(params);
    insert.Execute();
    // RETURNING lists the key columns in the order of m_keyFields, so a key made by a trigger is
    // known here and the row can be read back by it.
    RefreshRow(transaction, insert.Row());
}

void DataSet::WriteUpdate(Transaction &transaction)
{
    if (!m_updateSql.isEmpty()) {
        RunCustomWrite(transaction, m_updateSql);
        RefreshRow(transaction, KeyValues(m_editBuffer));
        return;
    }
    CheckGeneratedWrite(m_updateTable, m_keyFields);
    QStringList assignments;
    QVariantMap params;
    for (int i = 0; i < FieldCount(); ++i) {
        const FieldDef &field = m_fields[static_cast<size_t>(i)];
        // Only changed columns are assigned, so an update does not overwrite what others have
        // meanwhile stored in the remaining columns.
        if (field.Computed || field.Origin.isEmpty() || SameValue(m_editBuffer.value(i), m_oldValues.value(i)))
            continue;
        const QString marker = QStringLiteral("P%1").arg(assignments.size() + 1);
        assignments << QStringLiteral("%1 = :%2").arg(Quoted(field.Origin), marker);
        params.insert(marker, m_editBuffer.value(i));
    }
    // Nothing to write counts as success; the database is not asked and the row is not read back.
    if (assignments.isEmpty())
        return;
    // The row is found by its old key, as a key column may itself have been edited; the read-back
    // at the end uses the new one.
    const QVariantList oldKeys = KeyValues(m_oldValues);
    if (oldKeys.size() != m_keyFields.size())
        throw EFbError(QStringLiteral("Nelze zapisovat: dataset %1 neobsahuje klíč tabulky %2").arg(objectName(), m_updateTable));
    // KeyCondition adds the K values to params while the text is being built, so SetParams has to
    // come after this statement.
    Statement update(*m_database, &transaction,
                     QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                         .arg(Quoted(m_updateTable), assignments.join(QStringLiteral(", ")), KeyCondition(oldKeys, params)));
    update.SetParams(params);
    update.Execute();
    // No matching row means that the record has vanished. Raising here makes RunWrite undo the
    // write and keeps the edit in the buffer.
    if (update.RowsAffected() == 0)
        throw EFbError(QStringLiteral("Záznam nebyl uložen: v databázi již neexistuje (odstranil jej jiný uživatel)"));
    RefreshRow(transaction, KeyValues(m_editBuffer));
}

void DataSet::WriteDelete(Transaction &transaction)
{
    // There is no edit buffer at this point, so the stored row serves as both the new and the old
    // values of a custom statement.
    const QVariantList row = m_rows[static_cast<size_t>(m_current)];
    if (!m_deleteSql.isEmpty()) {
        RunCustom(*m_database, transaction, m_deleteSql, StatementParams(row, row));
        return;
    }
    CheckGeneratedWrite(m_updateTable, m_keyFields);
    const QVariantList keys = KeyValues(row);
    if (keys.size() != m_keyFields.size())
        throw EFbError(QStringLiteral("Nelze odstranit: dataset %1 neobsahuje klíč tabulky %2").arg(objectName(), m_updateTable));
    QVariantMap params;
    const QString condition = KeyCondition(keys, params);
    Statement remove(*m_database, &transaction, QStringLiteral("DELETE FROM %1 WHERE %2").arg(Quoted(m_updateTable), condition));
    remove.SetParams(params);
    remove.Execute();
    // Checked as in WriteUpdate; because of the exception the row also stays in memory.
    if (remove.RowsAffected() == 0)
        throw EFbError(QStringLiteral("Záznam nebyl odstraněn: v databázi již neexistuje (odstranil jej jiný uživatel)"));
}

void DataSet::RefreshRow(Transaction &transaction, const QVariantList &keyValues)
{
    // Reads back what triggers, defaults and computed columns made of the
    // row: with the refresh statement when one is given, else from the
    // update table by its key.
    if (!m_refreshSql.isEmpty()) {
        Statement refresh(*m_database, &transaction, m_refreshSql);
        const QVariantMap params = StatementParams(m_editBuffer, m_oldValues);
        for (const QString &name : refresh.ParamNames())
            refresh.SetParam(name, params.value(name));
        refresh.Execute();
        // If no row comes back, the buffer keeps the values as they were entered.
        if (refresh.Fetch()) {
            for (int c = 0; c < refresh.ColumnCount(); ++c) {
                const int field = FieldIndex(refresh.ColumnAt(c).Alias);
                // Calculated fields are skipped even when a column bears their name; Post fills
                // them after the write.
                if (field >= 0 && !m_fields[static_cast<size_t>(field)].Calculated)
                    m_editBuffer[field] = refresh.Value(c);
            }
        }
        refresh.Close();
        return;
    }
    // Without a complete key the row cannot be found again. That is no error: the write stands and
    // the entered values stay.
    if (m_updateTable.isEmpty() || m_keyFields.isEmpty() || keyValues.size() != m_keyFields.size())
        return;
    QVariantMap params;
    const QString condition = KeyCondition(keyValues, params);
    Statement refresh(*m_database, &transaction, QStringLiteral("SELECT * FROM %1 WHERE %2").arg(Quoted(m_updateTable), condition));
    refresh.SetParams(params);
    refresh.Execute();
    if (refresh.Fetch()) {
        for (int i = 0; i < FieldCount(); ++i) {
            const FieldDef &field = m_fields[static_cast<size_t>(i)];
            // SELECT * returns the table's own column names, so fields are matched by origin and
            // not by alias. Columns joined from other tables keep the value they had in the
            // buffer.
            if (field.Relation != m_updateTable || field.Origin.isEmpty())
                continue;
            const int column = refresh.ColumnIndex(field.Origin);
            if (column >= 0)
                m_editBuffer[i] = refresh.Value(column);
        }
    }
    refresh.Close();
}

} // namespace db

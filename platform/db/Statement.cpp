/*
 * Runs one SQL statement through Firebird's isc_dsql calls and converts values between QVariant
 * and the engine's XSQLDA descriptors. Prepare replaces named parameters by markers, asks the
 * engine for the statement's type and builds the column and parameter lists; after SetParam,
 * Execute binds the values and Run starts the statement, then Fetch decodes one row at a time into
 * m_row for Value. The descriptors hold raw pointers into m_outData, m_outNull, m_inData and
 * m_inNull, so those vectors must not be resized while in use. Without a caller's transaction each
 * run opens its own, which Close commits and Fail rolls back.
 */
#include "platform/db/Statement.h"

#include "platform/db/Blob.h"
#include "platform/db/FbError.h"
#include "platform/db/InfoBuffer.h"
#include "platform/db/SqlParams.h"

#include <QDateTime>
#include <QTimeZone>

#include <cmath>
#include <cstring>

namespace db {

namespace {

constexpr int MjdOffset = 2400001; // Julian day of the engine's day 0 (17 Nov 1858)
// Character set id of raw bytes. For text columns the low byte of the subtype holds the set, hence
// the & 0xFF in the tests below.
constexpr short CharsetOctets = 1;

// The pointer holds only until the next AllocateArea on the same memory, which may move it.
XSQLDA *Area(std::vector<char> &memory)
{
    return reinterpret_cast<XSQLDA *>(memory.data());
}

// sqln is the room available, while the engine reports the number needed in sqld. The zero fill
// leaves each sqldata null, which ExecuteDescriptor reads as "no value given".
void AllocateArea(std::vector<char> &memory, int count)
{
    const int n = qMax(count, 1);
    memory.assign(XSQLDA_LENGTH(n), 0);
    XSQLDA *area = Area(memory);
    area->version = SQLDA_VERSION1;
    area->sqln = static_cast<ISC_SHORT>(n);
}

// Power10(2) is 100, and 0 or less gives 1. Exponents up to 18 fit into 64 bits.
qint64 Power10(int exponent)
{
    qint64 result = 1;
    while (exponent-- > 0)
        result *= 10;
    return result;
}

// Leaves the buffer exactly as long as the value, because BindParams later passes the buffer's
// size as sqllen.
template <typename T>
void Store(std::vector<char> &buffer, T value)
{
    buffer.resize(sizeof(T));
    std::memcpy(buffer.data(), &value, sizeof(T));
}

// Copies instead of casting the pointer, since the data may not be aligned for T.
template <typename T>
T Load(const char *data)
{
    T value;
    std::memcpy(&value, data, sizeof(T));
    return value;
}

StatementType TypeFromInfo(int code)
{
    switch (code) {
    case isc_info_sql_stmt_select: return StatementType::Select;
    case isc_info_sql_stmt_insert: return StatementType::Insert;
    case isc_info_sql_stmt_update: return StatementType::Update;
    case isc_info_sql_stmt_delete: return StatementType::Delete;
    case isc_info_sql_stmt_ddl: return StatementType::Ddl;
    case isc_info_sql_stmt_exec_procedure: return StatementType::ExecProcedure;
    case isc_info_sql_stmt_select_for_upd: return StatementType::SelectForUpdate;
    case isc_info_sql_stmt_start_trans: return StatementType::StartTransaction;
    case isc_info_sql_stmt_commit: return StatementType::Commit;
    case isc_info_sql_stmt_rollback: return StatementType::Rollback;
    case isc_info_sql_stmt_set_generator: return StatementType::SetGenerator;
    case isc_info_sql_stmt_savepoint: return StatementType::SavePoint;
    default: return StatementType::Other;
    }
}

bool IsTextType(short type)
{
    return type == SQL_TEXT || type == SQL_VARYING;
}

} // namespace

// 1 January 2000 is Julian day 2451545 and so becomes 51544.
ISC_DATE EncodeDate(const QDate &date)
{
    return static_cast<ISC_DATE>(date.toJulianDay() - MjdOffset);
}

QDate DecodeDate(ISC_DATE date)
{
    return QDate::fromJulianDay(static_cast<qint64>(date) + MjdOffset);
}

// The engine counts tenths of a millisecond: noon is 43200000 ms and becomes 432000000.
ISC_TIME EncodeTime(const QTime &time)
{
    return static_cast<ISC_TIME>(time.msecsSinceStartOfDay()) * 10;
}

// The digit below a millisecond is cut off: 12345 becomes 1234 ms.
QTime DecodeTime(ISC_TIME time)
{
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(time / 10));
}

// A timestamp is the local wall-clock time it was written as. Its zone is
// the system's, taken once: a date-time in "local time" asks the C library
// for the offset on every construction, which looks at the zone file again
// each time and made it the slowest part of reading a list.
static QDateTime DecodeTimestamp(const ISC_TIMESTAMP &timestamp)
{
    static const QTimeZone local = QTimeZone::systemTimeZone();
    return QDateTime(DecodeDate(timestamp.timestamp_date), DecodeTime(timestamp.timestamp_time), local);
}

// Neither object is owned, so both must outlive the statement. The transaction may be null; each
// run then makes its own.
Statement::Statement(Attachment &attachment, Transaction *transaction)
    : m_attachment(attachment), m_transaction(transaction)
{
}

Statement::Statement(Attachment &attachment, Transaction *transaction, const QString &sql)
    : Statement(attachment, transaction)
{
    Prepare(sql);
}

// Close may commit an own transaction and throw, which a destructor must not let out. Call Close
// beforehand to learn of a failed commit.
Statement::~Statement()
{
    try {
        Close();
    } catch (...) {
    }
    Free();
}

void Statement::Free()
{
    if (m_handle) {
        ISC_STATUS_ARRAY status;
        isc_dsql_free_statement(status, &m_handle, DSQL_drop);
        m_handle = 0;
    }
}

// May be called again on the same object: the old cursor and handle go first, and the lists are
// emptied because Describe appends to them.
void Statement::Prepare(const QString &sql)
{
    Close();
    Free();
    m_params.clear();
    m_columns.clear();
    m_row.clear();
    m_sql = sql;
    if (!m_attachment.IsConnected())
        throw EFbError(QStringLiteral("Databáze není připojena"));

    const ParsedSql parsed = ParseNamedParams(sql);
    const QByteArray text = m_attachment.EncodeText(parsed.Sql);

    // Preparing needs a transaction; use the caller's or a short one.
    Transaction *transaction = m_transaction;
    std::unique_ptr<Transaction> temporary;
    // A transaction that is given but not yet started also gets the short one, so a statement can
    // be prepared ahead. Run still insists on an active one.
    if (!transaction || !transaction->Active()) {
        temporary = std::make_unique<Transaction>(m_attachment, TransactionOptions::ReadOnlyCommitted());
        temporary->Start();
        transaction = temporary.get();
    }

    ISC_STATUS_ARRAY status;
    isc_dsql_allocate_statement(status, m_attachment.Handle(), &m_handle);
    CheckStatus(status);
    // Room for one column is enough to begin with: the engine reports the true count in sqld, and
    // Describe asks again when there are more.
    AllocateArea(m_outArea, 1);
    isc_dsql_prepare(status, transaction->Handle(), &m_handle, 0, text.constData(), 3, Area(m_outArea));
    // The handle is dropped before CheckStatus throws, so the object reads as not prepared. Free
    // has a status array of its own and leaves this error intact.
    if (status[0] == 1 && status[1] != 0) {
        Free();
        CheckStatus(status);
    }
    // The prepared handle belongs to the attachment and stays usable after this commit.
    if (temporary)
        temporary->Commit();

    ReadInfo();
    Describe();
    // Matched by position, as Names has one entry for each marker, empty for a plain ?. The second
    // bound covers a shorter name list.
    for (int i = 0; i < static_cast<int>(m_params.size()) && i < parsed.Names.size(); ++i)
        m_params[static_cast<size_t>(i)].Name = parsed.Names[i];
}

// The type decides in Run whether a cursor is opened.
void Statement::ReadInfo()
{
    const char items[] = {isc_info_sql_stmt_type};
    QByteArray buffer(16, '\0');
    ISC_STATUS_ARRAY status;
    isc_dsql_sql_info(status, &m_handle, sizeof items, items, static_cast<short>(buffer.size()), buffer.data());
    CheckStatus(status);
    const auto type = InfoBuffer(buffer).Integer(isc_info_sql_stmt_type);
    m_type = type ? TypeFromInfo(static_cast<int>(*type)) : StatementType::Unknown;
}

void Statement::Describe()
{
    ISC_STATUS_ARRAY status;
    // Output columns.
    XSQLDA *out = Area(m_outArea);
    // For five columns sqld is 5 while sqln is 1, so the area is made anew with five places and
    // filled by a second call. The old pointer is stale after that.
    if (out->sqld > out->sqln) {
        const int count = out->sqld;
        AllocateArea(m_outArea, count);
        isc_dsql_describe(status, &m_handle, 3, Area(m_outArea));
        CheckStatus(status);
        out = Area(m_outArea);
    }
    const int columns = out->sqld;
    // Both vectors get their full size before the loop stores addresses of their elements in the
    // descriptor; growing them later would leave those dangling.
    m_outData.assign(static_cast<size_t>(columns), {});
    m_outNull.assign(static_cast<size_t>(columns), 0);
    for (int i = 0; i < columns; ++i) {
        XSQLVAR &var = out->sqlvar[i];
        Column column;
        column.Name = QString::fromUtf8(var.sqlname, var.sqlname_length);
        column.Alias = QString::fromUtf8(var.aliasname, var.aliasname_length);
        column.Relation = QString::fromUtf8(var.relname, var.relname_length);
        // The lowest bit of sqltype is only the "may be null" flag: 449 is a nullable SQL_VARYING
        // (448).
        column.SqlType = static_cast<short>(var.sqltype & ~1);
        column.SubType = var.sqlsubtype;
        column.Scale = var.sqlscale;
        column.Length = var.sqllen;
        column.Nullable = var.sqltype & 1;
        m_columns.push_back(column);
        auto &buffer = m_outData[static_cast<size_t>(i)];
        // A VARYING value has a two-byte length in front, and one byte is spare: a sqllen of 40
        // takes 43 bytes.
        buffer.assign(static_cast<size_t>(var.sqllen) + (column.SqlType == SQL_VARYING ? 2 : 0) + 1, 0);
        var.sqldata = buffer.data();
        // The null flag is set even for NOT NULL columns, so that ReadRow can rely on the
        // indicator for each of them. Column.Nullable keeps what was declared.
        var.sqltype = static_cast<ISC_SHORT>(column.SqlType | 1);
        var.sqlind = &m_outNull[static_cast<size_t>(i)];
    }

    // Input parameters.
    AllocateArea(m_inArea, 1);
    isc_dsql_describe_bind(status, &m_handle, 3, Area(m_inArea));
    CheckStatus(status);
    if (Area(m_inArea)->sqld > Area(m_inArea)->sqln) {
        const int count = Area(m_inArea)->sqld;
        AllocateArea(m_inArea, count);
        isc_dsql_describe_bind(status, &m_handle, 3, Area(m_inArea));
        CheckStatus(status);
    }
    XSQLDA *in = Area(m_inArea);
    const int params = in->sqld;
    m_inData.assign(static_cast<size_t>(params), {});
    m_inNull.assign(static_cast<size_t>(params), 0);
    for (int i = 0; i < params; ++i) {
        const XSQLVAR &var = in->sqlvar[i];
        // The declared type is copied because BindParams overwrites the descriptor with the type
        // of each value; the next run starts again from this copy.
        Param param;
        param.SqlType = static_cast<short>(var.sqltype & ~1);
        param.SubType = var.sqlsubtype;
        param.Scale = var.sqlscale;
        param.Length = var.sqllen;
        m_params.push_back(param);
    }
}

// Lists a repeated name once, in order of first use, and leaves out plain ? markers.
QStringList Statement::ParamNames() const
{
    QStringList names;
    for (const Param &p : m_params)
        if (!p.Name.isEmpty() && !names.contains(p.Name))
            names << p.Name;
    return names;
}

bool Statement::HasParam(const QString &name) const
{
    const QString upper = name.toUpper();
    for (const Param &p : m_params)
        if (p.Name == upper)
            return true;
    return false;
}

// Letter case does not matter, as the parser stored the names in upper case. A name used several
// times is set at each of its markers.
void Statement::SetParam(const QString &name, const QVariant &value)
{
    const QString upper = name.toUpper();
    bool found = false;
    for (Param &p : m_params) {
        if (p.Name == upper) {
            p.Value = value;
            p.Set = true;
            found = true;
        }
    }
    if (!found)
        throw EFbError(QStringLiteral("Parametr %1 v příkazu neexistuje").arg(name));
}

// The index counts from 0, the number in the error text from 1.
void Statement::SetParam(int index, const QVariant &value)
{
    if (index < 0 || index >= static_cast<int>(m_params.size()))
        throw EFbError(QStringLiteral("Parametr číslo %1 v příkazu neexistuje").arg(index + 1));
    m_params[static_cast<size_t>(index)].Value = value;
    m_params[static_cast<size_t>(index)].Set = true;
}

// An unknown name raises an error; values that came before it in key order are already set by
// then.
void Statement::SetParams(const QVariantMap &values)
{
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        SetParam(it.key(), it.value());
}

void Statement::ClearParams()
{
    for (Param &p : m_params) {
        p.Value = QVariant();
        p.Set = false;
    }
}

// Describes each value to the engine in the type it has in C++, and leaves the conversion to the
// column's type to the engine. It must run inside the started transaction, because BLOB values are
// written here.
void Statement::BindParams()
{
    XSQLDA *in = Area(m_inArea);
    for (int i = 0; i < static_cast<int>(m_params.size()); ++i) {
        const Param &p = m_params[static_cast<size_t>(i)];
        XSQLVAR &var = in->sqlvar[i];
        auto &buffer = m_inData[static_cast<size_t>(i)];
        short &null = m_inNull[static_cast<size_t>(i)];
        var.sqlind = &null;
        var.sqlscale = p.Scale;
        var.sqlsubtype = p.SubType;
        const QVariant &v = p.Value;
        // A null keeps the declared type and is told by the indicator alone. The buffer is still
        // supplied, at least 10 bytes long.
        if (v.isNull() || !v.isValid()) {
            null = -1;
            var.sqltype = static_cast<ISC_SHORT>(p.SqlType | 1);
            buffer.assign(static_cast<size_t>(qMax<int>(p.Length, 8)) + 2, 0);
            var.sqldata = buffer.data();
            var.sqllen = p.Length;
            continue;
        }
        null = 0;
        short type = 0;
        const int typeId = v.typeId();
        if (p.SqlType == SQL_BLOB) {
            if (typeId == QMetaType::QByteArray || typeId == QMetaType::QString || v.canConvert<QString>()) {
                const QByteArray bytes = typeId == QMetaType::QByteArray ? v.toByteArray() : m_attachment.EncodeText(v.toString());
                // The content is stored as a new BLOB first, and the parameter carries only its
                // id. The id is tied to this transaction, so the statement must run in the same
                // one.
                Store(buffer, Blob::WriteAll(m_attachment, *CurrentTransaction(), bytes));
                type = SQL_BLOB;
            }
        } else if (typeId == QMetaType::Bool) {
            if (p.SqlType == SQL_BOOLEAN) {
                Store<unsigned char>(buffer, v.toBool() ? 1 : 0);
                type = SQL_BOOLEAN;
            } else {
                // For a column that is not BOOLEAN, true and false go as the numbers 1 and 0.
                Store<ISC_LONG>(buffer, v.toBool() ? 1 : 0);
                type = SQL_LONG;
                var.sqlscale = 0;
            }
        } else if (typeId == QMetaType::Int || typeId == QMetaType::LongLong || typeId == QMetaType::UInt
                   || typeId == QMetaType::Short || typeId == QMetaType::UShort || typeId == QMetaType::Char
                   || typeId == QMetaType::ULongLong || typeId == QMetaType::Long || typeId == QMetaType::ULong) {
            Store<ISC_INT64>(buffer, v.toLongLong());
            type = SQL_INT64;
            // The number is whole, so its scale is 0: a 5 for a NUMERIC(9,2) arrives as 5.00,
            // while the declared scale of -2 would make it 0.05.
            var.sqlscale = 0;
        } else if (typeId == QMetaType::Double || typeId == QMetaType::Float) {
            const double d = v.toDouble();
            // With a scale of -2, 19.99 is sent as 1999 and sqlscale stays at -2, so the engine
            // reads 19.99 again.
            if (p.Scale < 0 && (p.SqlType == SQL_INT64 || p.SqlType == SQL_LONG || p.SqlType == SQL_SHORT)) {
                // Exact numerics are rounded to their scale here rather than
                // truncated by a binary conversion.
                Store<ISC_INT64>(buffer, static_cast<ISC_INT64>(std::llround(d * static_cast<double>(Power10(-p.Scale)))));
                type = SQL_INT64;
            } else {
                Store<double>(buffer, d);
                type = SQL_DOUBLE;
                var.sqlscale = 0;
            }
        } else if (typeId == QMetaType::QDate) {
            Store<ISC_DATE>(buffer, EncodeDate(v.toDate()));
            type = SQL_TYPE_DATE;
        } else if (typeId == QMetaType::QTime) {
            Store<ISC_TIME>(buffer, EncodeTime(v.toTime()));
            type = SQL_TYPE_TIME;
        } else if (typeId == QMetaType::QDateTime) {
            // Date and time are taken as the value shows them, with no change of zone: a UTC value
            // is stored with its UTC clock time.
            const QDateTime dt = v.toDateTime();
            ISC_TIMESTAMP ts;
            ts.timestamp_date = EncodeDate(dt.date());
            ts.timestamp_time = EncodeTime(dt.time());
            Store(buffer, ts);
            type = SQL_TIMESTAMP;
        }
        if (type == 0) {
            // Text, bytes and anything else convertible to text: the engine
            // converts text to the parameter's own type.
            QByteArray bytes;
            if (typeId == QMetaType::QByteArray) {
                bytes = v.toByteArray();
                // Marked as raw bytes so that the engine does not convert them from one character
                // set to another.
                var.sqlsubtype = CharsetOctets;
            } else {
                bytes = m_attachment.EncodeText(v.toString());
                // Now that the value goes as text, the subtype is read as a character set. That of
                // a number means something else (NUMERIC has 1, which would read as raw bytes), so
                // it is reset.
                if (!IsTextType(p.SqlType) || (p.SubType & 0xFF) == CharsetOctets)
                    var.sqlsubtype = 0;
            }
            // Counts encoded bytes, not characters: 20000 accented letters of two bytes each are
            // too many. sqllen is a signed 16-bit number and could not hold them.
            if (bytes.size() > 32765)
                throw EFbError(QStringLiteral("Hodnota parametru %1 je příliš dlouhá").arg(p.Name.isEmpty() ? QString::number(i + 1) : p.Name));
            buffer.assign(bytes.constData(), bytes.constData() + bytes.size());
            // The extra zero is not counted in sqllen. It also keeps the buffer of an empty text
            // from having no storage at all.
            buffer.push_back(0);
            type = SQL_TEXT;
            var.sqllen = static_cast<ISC_SHORT>(bytes.size());
            var.sqlscale = 0;
        } else {
            var.sqllen = static_cast<ISC_SHORT>(buffer.size());
        }
        var.sqltype = static_cast<ISC_SHORT>(type | 1);
        // Taken last, because filling the buffer may move its storage.
        var.sqldata = buffer.data();
    }
}

// m_own is emptied before the commit, so a commit that throws is not tried again by the next
// Close. A caller's transaction is not touched.
void Statement::FinishOwnTransaction(bool commit)
{
    if (!m_own)
        return;
    std::unique_ptr<Transaction> own = std::move(m_own);
    if (!own->Active())
        return;
    if (commit)
        own->Commit();
    else
        own->Rollback();
}

// Clears the state after an error without throwing, so that the first error is the one the caller
// sees. Work in a caller's transaction is left for the caller to roll back.
void Statement::Fail()
{
    m_cursorOpen = false;
    m_singletonPending = false;
    try {
        FinishOwnTransaction(false);
    } catch (...) {
    }
}

// A null, or no row read yet, gives the id {0, 0}. The id comes from the fetch buffer, so take it
// before the next Fetch.
ISC_QUAD Statement::BlobId(int index) const
{
    if (index < 0 || index >= ColumnCount() || ColumnAt(index).SqlType != SQL_BLOB)
        throw EFbError(QStringLiteral("Sloupec %1 není typu BLOB").arg(index + 1));
    if (m_row.isEmpty() || m_outNull[static_cast<size_t>(index)] < 0)
        return ISC_QUAD{0, 0};
    return Load<ISC_QUAD>(m_outData[static_cast<size_t>(index)].data());
}

// Entry to the second way of passing input, in which the descriptor is filled directly and the
// Param values are not used; ExecuteDescriptor then runs it.
XSQLDA *Statement::InputDescriptor()
{
    if (!m_handle)
        throw EFbError(QStringLiteral("Příkaz není připraven"));
    return Area(m_inArea);
}

// The bytes are passed on unconverted under the type now in the descriptor, so they must already
// have the engine's layout for it.
void Statement::SetInputData(int index, const QByteArray &bytes)
{
    XSQLDA *in = InputDescriptor();
    if (index < 0 || index >= in->sqld)
        throw EFbError(QStringLiteral("Parametr %1 neexistuje").arg(index + 1));
    auto &buffer = m_inData[static_cast<size_t>(index)];
    buffer.assign(bytes.constData(), bytes.constData() + bytes.size());
    buffer.push_back(0);
    XSQLVAR &var = in->sqlvar[index];
    m_inNull[static_cast<size_t>(index)] = 0;
    var.sqlind = &m_inNull[static_cast<size_t>(index)];
    var.sqltype = static_cast<ISC_SHORT>(var.sqltype | 1);
    var.sqldata = buffer.data();
    var.sqllen = static_cast<ISC_SHORT>(bytes.size());
}

void Statement::ExecuteDescriptor()
{
    XSQLDA *in = InputDescriptor();
    for (int i = 0; i < in->sqld; ++i) {
        XSQLVAR &var = in->sqlvar[i];
        // A buffer from an earlier call stays in use, so its value is sent again. Parameters
        // without one are sent as NULL.
        if (var.sqldata)
            continue;
        auto &buffer = m_inData[static_cast<size_t>(i)];
        buffer.assign(static_cast<size_t>(qMax<int>(var.sqllen, 8)) + 2, 0);
        m_inNull[static_cast<size_t>(i)] = -1;
        var.sqlind = &m_inNull[static_cast<size_t>(i)];
        var.sqltype = static_cast<ISC_SHORT>(var.sqltype | 1);
        var.sqldata = buffer.data();
    }
    // false keeps BindParams from overwriting the descriptor.
    Run(false);
}

void Statement::Execute()
{
    if (!m_handle)
        throw EFbError(QStringLiteral("Příkaz není připraven"));
    Close();
    // A parameter explicitly set to null passes this test; only one that was never set, or was
    // cleared, is refused.
    for (const Param &p : m_params)
        if (!p.Set)
            throw EFbError(QStringLiteral("Parametr %1 nemá hodnotu").arg(p.Name));
    Run(true);
}

// Takes one of three ways: a cursor for queries, a single row returned at once, or no result. The
// caller's transaction must already be active, and a failure in any step goes through Fail.
void Statement::Run(bool bindParams)
{
    Close();
    if (!m_transaction) {
        m_own = std::make_unique<Transaction>(m_attachment);
        m_own->Start();
    } else if (!m_transaction->Active()) {
        throw EFbError(QStringLiteral("Transakce není aktivní"));
    }
    try {
        if (bindParams)
            BindParams();
        ISC_STATUS_ARRAY status;
        XSQLDA *in = m_params.empty() ? nullptr : Area(m_inArea);
        m_row.clear();
        if (m_type == StatementType::Select || m_type == StatementType::SelectForUpdate) {
            isc_dsql_execute(status, CurrentTransaction()->Handle(), &m_handle, 3, in);
            CheckStatus(status);
            // An own transaction stays open here, since the cursor lives in it; Close ends both.
            m_cursorOpen = true;
        } else if (!m_columns.empty()) {
            // Columns without a cursor, as with INSERT ... RETURNING or EXECUTE PROCEDURE: the one
            // row comes back with the call itself.
            isc_dsql_execute2(status, CurrentTransaction()->Handle(), &m_handle, 3, in, Area(m_outArea));
            CheckStatus(status);
            // Must come before the commit below, because it may still read BLOBs in this
            // transaction.
            ReadRow();
            m_singletonPending = true;
            if (m_own) {
                m_own->Commit();
                m_own.reset();
            }
        } else {
            isc_dsql_execute(status, CurrentTransaction()->Handle(), &m_handle, 3, in);
            CheckStatus(status);
            if (m_own) {
                m_own->Commit();
                m_own.reset();
            }
        }
    } catch (...) {
        Fail();
        throw;
    }
}

bool Statement::Fetch()
{
    // The single row is already decoded, so the first call only reports it and the next one
    // returns false.
    if (m_singletonPending) {
        m_singletonPending = false;
        return true;
    }
    if (!m_cursorOpen)
        return false;
    try {
        ISC_STATUS_ARRAY status;
        const ISC_STATUS result = isc_dsql_fetch(status, &m_handle, 3, Area(m_outArea));
        // 100 is the engine's code for the end of the cursor. Close then commits an own
        // transaction, while m_row keeps the last row.
        if (result == 100) {
            Close();
            return false;
        }
        CheckStatus(status);
        ReadRow();
        return true;
    } catch (...) {
        ISC_STATUS_ARRAY status;
        // The cursor is closed directly because Close would commit the own transaction, which Fail
        // is to roll back.
        isc_dsql_free_statement(status, &m_handle, DSQL_close);
        Fail();
        throw;
    }
}

// Keeps the handle and the parameter values, so the statement can be executed again. The cursor is
// closed before the commit, and a second call does nothing.
void Statement::Close()
{
    m_singletonPending = false;
    if (m_cursorOpen) {
        m_cursorOpen = false;
        ISC_STATUS_ARRAY status;
        isc_dsql_free_statement(status, &m_handle, DSQL_close);
    }
    FinishOwnTransaction(true);
}

void Statement::ReadRow()
{
    XSQLDA *out = Area(m_outArea);
    m_row.clear();
    m_row.reserve(out->sqld);
    for (int i = 0; i < out->sqld; ++i) {
        const Column &column = m_columns[static_cast<size_t>(i)];
        if (m_outNull[static_cast<size_t>(i)] < 0) {
            m_row << QVariant();
            continue;
        }
        const char *data = out->sqlvar[i].sqldata;
        QVariant value;
        switch (column.SqlType) {
        case SQL_TEXT: {
            const int length = out->sqlvar[i].sqllen;
            // Raw bytes keep their full length, as a trailing blank may be data.
            if ((column.SubType & 0xFF) == CharsetOctets) {
                value = QByteArray(data, length);
            } else {
                // Text is decoded straight from the fetch buffer; the
                // padding of CHAR is cut afterwards, since in a multi-byte
                // set a blank byte may not be a character of its own.
                QString text = m_attachment.DecodeText(data, length);
                int end = text.size();
                while (end > 0 && text[end - 1] == QLatin1Char(' '))
                    --end;
                text.truncate(end);
                value = text;
            }
            break;
        }
        case SQL_VARYING: {
            // The first two bytes hold the true length; the rest of the buffer may be left from a
            // longer value. Trailing blanks are kept, unlike for CHAR.
            const short length = Load<short>(data);
            if ((column.SubType & 0xFF) == CharsetOctets)
                value = QByteArray(data + 2, length);
            else
                value = m_attachment.DecodeText(data + 2, length);
            break;
        }
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64: {
            qint64 n = column.SqlType == SQL_SHORT ? Load<short>(data)
                     : column.SqlType == SQL_LONG  ? Load<ISC_LONG>(data)
                                                   : Load<ISC_INT64>(data);
            // A stored 1999 with a scale of -2 becomes the double 19.99. Without a scale the value
            // stays an integer, 64 bits wide only for SQL_INT64.
            if (column.Scale < 0)
                value = static_cast<double>(n) / static_cast<double>(Power10(-column.Scale));
            else if (column.SqlType == SQL_INT64)
                value = static_cast<qlonglong>(n);
            else
                value = static_cast<int>(n);
            break;
        }
        case SQL_FLOAT:
            value = static_cast<double>(Load<float>(data));
            break;
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            value = Load<double>(data);
            break;
        case SQL_TYPE_DATE:
            value = DecodeDate(Load<ISC_DATE>(data));
            break;
        case SQL_TYPE_TIME:
            value = DecodeTime(Load<ISC_TIME>(data));
            break;
        case SQL_TIMESTAMP: {
            const auto ts = Load<ISC_TIMESTAMP>(data);
            value = DecodeTimestamp(ts);
            break;
        }
        case SQL_BOOLEAN:
            value = Load<unsigned char>(data) != 0;
            break;
        case SQL_BLOB: {
            if (!m_readBlobs)
                break; // left to the caller (BlobId)
            const QByteArray bytes = Blob::ReadAll(m_attachment, *CurrentTransaction(), Load<ISC_QUAD>(data));
            // Subtype 1 is text and is decoded; other subtypes come back as bytes.
            if (column.SubType == 1)
                value = m_attachment.DecodeText(bytes);
            else
                value = bytes;
            break;
        }
        default:
            break;
        }
        // Runs for unknown types and skipped BLOBs too, with a null value, so that the index in
        // m_row stays the column's index.
        m_row << value;
    }
}

// Looks at the alias, which is the column's own name when the query gives none. Of two columns
// named alike the first is found; reach the other by its index.
int Statement::ColumnIndex(const QString &name) const
{
    for (int i = 0; i < static_cast<int>(m_columns.size()); ++i)
        if (m_columns[static_cast<size_t>(i)].Alias.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Before the first row m_row is empty, so any index raises the error.
QVariant Statement::Value(int index) const
{
    if (index < 0 || index >= m_row.size())
        throw EFbError(QStringLiteral("Sloupec číslo %1 neexistuje").arg(index + 1));
    return m_row[index];
}

QVariant Statement::Value(const QString &name) const
{
    const int index = ColumnIndex(name);
    if (index < 0)
        throw EFbError(QStringLiteral("Sloupec %1 neexistuje").arg(name));
    return Value(index);
}

// Adds up inserted, updated and deleted rows and leaves out those only read: a MERGE with 2
// updates and 3 inserts gives 5.
qint64 Statement::RowsAffected()
{
    const char items[] = {isc_info_sql_records};
    QByteArray buffer(128, '\0');
    ISC_STATUS_ARRAY status;
    isc_dsql_sql_info(status, &m_handle, sizeof items, items, static_cast<short>(buffer.size()), buffer.data());
    CheckStatus(status);
    // The records item holds one count per kind of change.
    qint64 total = 0;
    // The value of this item is itself a list of items, hence the second InfoBuffer.
    const InfoBuffer counts(InfoBuffer(buffer).Value(isc_info_sql_records));
    for (const auto &[item, value] : counts.Items())
        if (item == isc_info_req_insert_count || item == isc_info_req_update_count || item == isc_info_req_delete_count)
            total += InfoBuffer::ToInteger(value);
    return total;
}

void Statement::ExecuteSql(Attachment &attachment, Transaction *transaction, const QString &sql, const QVariantMap &params)
{
    Statement statement(attachment, transaction, sql);
    statement.SetParams(params);
    statement.Execute();
    // Closed here rather than by the destructor, which would hide a failed commit.
    statement.Close();
}

// A null result can mean a null in the first column or no row at all; QueryValues tells them apart
// by an empty list.
QVariant Statement::QueryValue(Attachment &attachment, Transaction *transaction, const QString &sql, const QVariantMap &params)
{
    const QVariantList values = QueryValues(attachment, transaction, sql, params);
    return values.value(0);
}

QVariantList Statement::QueryValues(Attachment &attachment, Transaction *transaction, const QString &sql, const QVariantMap &params)
{
    Statement statement(attachment, transaction, sql);
    statement.SetParams(params);
    statement.Execute();
    QVariantList values;
    // Only the first row is read. It is copied, so it outlives the statement, and Close drops any
    // further rows.
    if (statement.Fetch())
        values = statement.Row();
    statement.Close();
    return values;
}

} // namespace db

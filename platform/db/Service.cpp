/*
 * Runs administrative jobs through the Firebird service manager: backup, restore, repair,
 * shut-down and user accounts. A job needs Attach first; it then builds a request block, hands it
 * to Start, and reads the output until it ends, which is also how the call waits for the job and
 * learns of its errors. Start and the error paths wait for the manager to become idle, because all
 * jobs share the one service handle. Replies are decoded by a reader that checks lengths before it
 * moves.
 */
#include "platform/db/Service.h"

#include "platform/db/FbError.h"
#include "platform/db/ParamBuffer.h"

#include <QElapsedTimer>
#include <QThread>

namespace db {

namespace {

// A start request opens with the action code itself, with no version byte before it, and its
// strings carry two-byte lengths.
ParamBuffer Request(unsigned char action)
{
    ParamBuffer request(ParamBuffer::LengthSize::TwoBytes);
    request.AddTag(action);
    return request;
}

// Reads the items of a service reply with every length checked against
// the reply: a reply that ends early raises instead of reading past it.
class ReplyReader
{
public:
    // Keeps bare pointers and copies nothing, so the buffer must outlive the reader.
    ReplyReader(const char *begin, const char *end) : m_p(begin), m_end(end) {}

    bool AtEnd() const { return m_p >= m_end; }
    // At the end this answers isc_info_end instead of throwing, so callers can look for a
    // following mark without checking the length first.
    char Peek() const { return AtEnd() ? char(isc_info_end) : *m_p; }
    char Tag()
    {
        Need(1);
        return *m_p++;
    }
    // A number has no length before it, unlike a string: just four bytes, low byte first.
    int Int()
    {
        Need(4);
        const int value = static_cast<int>(isc_vax_integer(m_p, 4));
        m_p += 4;
        return value;
    }
    QByteArray Bytes()
    {
        Need(2);
        // The cast reads the two bytes as 0 to 65535, so a long value cannot turn into a negative
        // length that would pass the check in Need.
        const int length = static_cast<unsigned short>(isc_vax_integer(m_p, 2));
        m_p += 2;
        Need(length);
        const QByteArray bytes(m_p, length);
        m_p += length;
        return bytes;
    }
    QString String() { return QString::fromUtf8(Bytes()); }
    const char *Position() const { return m_p; }

private:
    void Need(qsizetype count) const
    {
        // Compares with the bytes left rather than forming a pointer beyond the end, which C++
        // does not allow.
        if (m_end - m_p < count)
            throw EFbError(QStringLiteral("Neúplná odpověď služby serveru"));
    }

    const char *m_p;
    const char *m_end;
};

// The reply must be a named variable of the caller: a temporary would be gone before the reader is
// used.
ReplyReader Reader(const QByteArray &reply)
{
    return ReplyReader(reply.constData(), reply.constData() + reply.size());
}

// How long a new action waits for the previous one to finish.
constexpr int IdleWaitMs = 30000;

} // namespace

Service::~Service()
{
    Detach();
}

void Service::Attach(const ServiceParams &params)
{
    // An earlier attachment is given up first, even if the new one then fails.
    Detach();
    ParamBuffer spb;
    spb.AddTag(isc_spb_version).AddTag(isc_spb_current_version);
    // Names, paths and texts of every request are UTF-8.
    spb.AddString(isc_spb_utf8_filename, QByteArray());
    if (!params.User.isEmpty())
        spb.AddString(isc_spb_user_name, params.User);
    if (!params.Password.isEmpty())
        spb.AddString(isc_spb_password, params.Password);
    if (!params.Role.isEmpty())
        spb.AddString(isc_spb_sql_role_name, params.Role);
    // Without a host the name is plain "service_mgr", which means the local manager; a host named
    // srv gives "srv:service_mgr".
    const QByteArray name = (params.Host.isEmpty() ? QStringLiteral("service_mgr") : params.Host + QStringLiteral(":service_mgr")).toUtf8();
    ISC_STATUS_ARRAY status;
    isc_svc_handle handle = 0;
    isc_service_attach(status, static_cast<unsigned short>(name.size()), name.constData(), &handle, spb.ULength(), spb.Bytes());
    CheckStatus(status);
    // Stored only after the check, so after a failed attach the object counts as detached and
    // Start refuses to run.
    m_handle = handle;
    m_params = params;
}

void Service::Detach()
{
    if (!m_handle)
        return;
    ISC_STATUS_ARRAY status;
    // The status is not checked: the destructor comes through here and must not throw. The handle
    // is cleared below even when the detach failed, so it is not used again.
    isc_service_detach(status, &m_handle);
    m_handle = 0;
}

void Service::Start(const QByteArray &request)
{
    if (!m_handle)
        throw EFbError(QStringLiteral("Služba serveru není připojena"));
    // The manager runs one action at a time and marks a failed action
    // finished only after it has reported the error.
    WaitUntilIdle(IdleWaitMs);
    ISC_STATUS_ARRAY status;
    isc_service_start(status, &m_handle, nullptr, static_cast<unsigned short>(request.size()), request.constData());
    // A refused start also goes through the wait, so that the next request does not meet an action
    // still ending.
    ThrowAfterIdle(status);
}

// Polls the running flag about every 10 ms. The time limit is tested after the query, so the state
// is asked at least once, even with a limit of 0.
void Service::WaitUntilIdle(int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        ISC_STATUS_ARRAY status;
        const char item = isc_info_svc_running;
        char buffer[32] = {};
        isc_service_query(status, &m_handle, nullptr, 0, nullptr, 1, &item, sizeof buffer, buffer);
        if (status[0] == 1 && status[1]) {
            // The error of the action before is reported once more to the
            // next query; a lost connection ends the wait.
            try {
                CheckStatus(status);
            } catch (const EFbError &error) {
                if (error.IsConnectionLost())
                    throw;
            }
        } else {
            ReplyReader reply(buffer, buffer + sizeof buffer);
            // The flag is a number after its tag: 0 means idle. A reply with another tag also ends
            // the wait, as it holds no running flag to go by.
            if (reply.Tag() != isc_info_svc_running || reply.Int() == 0)
                return;
        }
        if (timer.elapsed() > timeoutMs)
            throw EFbError(QStringLiteral("Služba serveru je zaneprázdněna předchozí akcí"));
        QThread::msleep(10);
    }
}

// Expects the status array of the caller's own call. The wait uses a separate array, so the
// original error is still intact when it is thrown at the end.
void Service::ThrowAfterIdle(const ISC_STATUS *status)
{
    if (status[0] != 1 || !status[1])
        return;
    try {
        WaitUntilIdle(IdleWaitMs);
    } catch (const EFbError &) {
        // The action's own error below says more than a failed wait.
    }
    CheckStatus(status);
}

QByteArray Service::Query(char item)
{
    ISC_STATUS_ARRAY status;
    // The API takes the size as an unsigned 16-bit number, so the buffer must stay below 65536
    // bytes.
    QByteArray buffer(65000, '\0');
    isc_service_query(status, &m_handle, nullptr, 0, nullptr, 1, &item, static_cast<unsigned short>(buffer.size()), buffer.data());
    ThrowAfterIdle(status);
    return buffer;
}

// Has to read to the end even without a callback: the calls return only after the output ends, and
// an error of the running job surfaces in one of these queries.
void Service::ReadLines(const LineCallback &onLine)
{
    // isc_info_svc_line gives one line per call; an empty line ends the
    // output. Errors of the job come back on the query's status vector.
    for (;;) {
        const QByteArray reply = Query(isc_info_svc_line);
        ReplyReader reader = Reader(reply);
        if (reader.Tag() != isc_info_svc_line)
            break;
        const QString line = reader.String();
        // An empty line followed by isc_info_truncated is not the end, more output is still to
        // come.
        if (line.isEmpty() && reader.Peek() != isc_info_truncated)
            break;
        if (onLine)
            onLine(line);
    }
}

void Service::Backup(const BackupRequest &request, const LineCallback &onLine)
{
    ParamBuffer spb = Request(isc_action_svc_backup);
    spb.AddString(isc_spb_dbname, request.Database).AddString(isc_spb_bkp_file, request.BackupFile);
    // Service-start numbers go without a length byte, hence the false here and in the other
    // requests.
    if (request.Options)
        spb.AddInt(isc_spb_options, request.Options, false);
    // Trimming serves the test alone, so that a pattern of blanks counts as none; the pattern
    // itself is sent as given.
    if (!request.SkipData.trimmed().isEmpty())
        spb.AddString(isc_spb_bkp_skip_data, request.SkipData);
    if (request.Verbose)
        spb.AddTag(isc_spb_verbose);
    Start(spb.Data());
    ReadLines(onLine);
}

void Service::Restore(const RestoreRequest &request, const LineCallback &onLine)
{
    if (request.BackupFiles.isEmpty())
        throw EFbError(QStringLiteral("Není zadán soubor zálohy"));
    ParamBuffer spb = Request(isc_action_svc_restore);
    // A backup split into several files is named by repeated items, in the order of the list.
    for (const QString &file : request.BackupFiles)
        spb.AddString(isc_spb_bkp_file, file);
    spb.AddString(isc_spb_dbname, request.Database);
    // Sent unconditionally, unlike in Backup: these bits also say whether to create a new database
    // or replace an existing one.
    spb.AddInt(isc_spb_options, request.Options, false);
    // Zero or less leaves the page size out of the request, so the engine decides it.
    if (request.PageSize > 0)
        spb.AddInt(isc_spb_res_page_size, static_cast<quint32>(request.PageSize), false);
    const QString fss = request.FixFssCharset.trimmed();
    // The same character set is applied to both the data and the metadata.
    if (!fss.isEmpty())
        spb.AddString(isc_spb_res_fix_fss_data, fss).AddString(isc_spb_res_fix_fss_metadata, fss);
    if (request.Verbose)
        spb.AddTag(isc_spb_verbose);
    Start(spb.Data());
    ReadLines(onLine);
}

void Service::Backup(const QString &database, const QString &backupFile, bool verbose, const LineCallback &onLine)
{
    Backup(BackupRequest{database, backupFile, 0, QString(), verbose}, onLine);
}

void Service::Restore(const QString &backupFile, const QString &database, bool replace, int pageSize, bool verbose,
                      const LineCallback &onLine)
{
    // With isc_spb_res_create the engine refuses to overwrite an existing database;
    // isc_spb_res_replace allows it.
    Restore(RestoreRequest{{backupFile}, database, unsigned(replace ? isc_spb_res_replace : isc_spb_res_create), pageSize,
                           QString(), verbose},
            onLine);
}

void Service::Repair(const QString &database, unsigned options, const LineCallback &onLine)
{
    ParamBuffer request = Request(isc_action_svc_repair);
    request.AddString(isc_spb_dbname, database).AddInt(isc_spb_options, options, false);
    Start(request.Data());
    ReadLines(onLine);
}

void Service::Sweep(const QString &database)
{
    // A sweep is one of the repair action's option bits, so it shares that request and its wait
    // for the end.
    Repair(database, isc_spb_rpr_sweep_db);
}

void Service::Shutdown(const QString &database, ShutdownMode mode, ShutdownKind kind, int timeoutSeconds)
{
    ParamBuffer request = Request(isc_action_svc_properties);
    request.AddString(isc_spb_dbname, database);
    // The mode is a bare byte after its tag, with no length, so AddTag writes the value too;
    // AddByteItem would put a length byte between them.
    request.AddTag(isc_spb_prp_shutdown_mode).AddTag(static_cast<unsigned char>(mode));
    const unsigned char kindTag = kind == ShutdownKind::Force ? isc_spb_prp_force_shutdown
                                : kind == ShutdownKind::DenyTransactions ? isc_spb_prp_transactions_shutdown
                                                                          : isc_spb_prp_attachments_shutdown;
    // The tag names the kind of shut-down and its number is the time limit in seconds. A negative
    // limit becomes 0, since the cast to unsigned would make -1 about 4.29 billion.
    request.AddInt(kindTag, static_cast<quint32>(qMax(0, timeoutSeconds)), false);
    Start(request.Data());
    ReadLines({});
}

void Service::BringOnline(const QString &database)
{
    ParamBuffer request = Request(isc_action_svc_properties);
    request.AddString(isc_spb_dbname, database);
    // As with the shut-down mode, the target state is a bare byte after the tag.
    request.AddTag(isc_spb_prp_online_mode).AddTag(isc_spb_prp_sm_normal);
    Start(request.Data());
    ReadLines({});
}

QList<ServiceUser> Service::Users()
{
    Start(Request(isc_action_svc_display_user).Data());
    // The list comes in pieces as large as the buffer: each reply carries
    // the next part of one byte stream, a part that did not fit ends with
    // isc_info_truncated, and an empty part ends the list.
    QByteArray stream;
    for (;;) {
        const QByteArray reply = Query(isc_info_svc_get_users);
        ReplyReader reader = Reader(reply);
        if (reader.Tag() != isc_info_svc_get_users)
            break;
        const QByteArray part = reader.Bytes();
        stream += part;
        // An empty part with isc_info_truncated behind it means that more follows, so the loop
        // asks again.
        if (part.isEmpty() && reader.Peek() != isc_info_truncated)
            break;
    }

    QList<ServiceUser> users;
    ReplyReader reader = Reader(stream);
    while (!reader.AtEnd() && reader.Peek() != isc_info_end) {
        const char tag = reader.Tag();
        if (tag == isc_spb_sec_username) {
            // A user name opens a new record, and the items after it fill that record until the
            // next name. For the items name A, first name X, name B, the list gets A with first
            // name X, then B without one.
            users.append(ServiceUser{});
            users.last().UserName = reader.String();
            continue;
        }
        // Every other item belongs to the user named before it.
        if (users.isEmpty())
            throw EFbError(QStringLiteral("Neúplná odpověď služby serveru"));
        // The reference holds for this pass only, since the next append may move the list's
        // storage.
        ServiceUser &user = users.last();
        switch (tag) {
        case isc_spb_sec_firstname: user.FirstName = reader.String(); break;
        case isc_spb_sec_middlename: user.MiddleName = reader.String(); break;
        case isc_spb_sec_lastname: user.LastName = reader.String(); break;
        case isc_spb_sec_userid: user.UserId = reader.Int(); break;
        case isc_spb_sec_groupid: user.GroupId = reader.Int(); break;
        case isc_spb_sec_admin: user.Admin = reader.Int() != 0; break;
        default:
            // An item this code does not know: the rest cannot be parsed.
            return users;
        }
    }
    return users;
}

void Service::AddUser(const ServiceUser &user, const QString &password)
{
    ParamBuffer request = Request(isc_action_svc_add_user);
    request.AddString(isc_spb_sec_username, user.UserName).AddString(isc_spb_sec_password, password);
    // Empty names are left out, as a new account has nothing to clear. UserId and GroupId are not
    // sent.
    if (!user.FirstName.isEmpty())
        request.AddString(isc_spb_sec_firstname, user.FirstName);
    if (!user.MiddleName.isEmpty())
        request.AddString(isc_spb_sec_middlename, user.MiddleName);
    if (!user.LastName.isEmpty())
        request.AddString(isc_spb_sec_lastname, user.LastName);
    if (user.Admin)
        request.AddInt(isc_spb_sec_admin, 1, false);
    Start(request.Data());
    ReadLines({});
}

void Service::ModifyUser(const ServiceUser &user, const QString &password)
{
    ParamBuffer request = Request(isc_action_svc_modify_user);
    request.AddString(isc_spb_sec_username, user.UserName);
    // An empty password means "keep the present one", so this method cannot set an empty password.
    if (!password.isEmpty())
        request.AddString(isc_spb_sec_password, password);
    // Names are sent even when empty, so the caller must pass the full record: a blank field
    // clears the stored name.
    request.AddString(isc_spb_sec_firstname, user.FirstName)
        .AddString(isc_spb_sec_middlename, user.MiddleName)
        .AddString(isc_spb_sec_lastname, user.LastName);
    // Sent as 0 as well, since leaving it out would not take the administrator right away.
    request.AddInt(isc_spb_sec_admin, user.Admin ? 1 : 0, false);
    Start(request.Data());
    ReadLines({});
}

void Service::DeleteUser(const QString &userName)
{
    ParamBuffer request = Request(isc_action_svc_delete_user);
    request.AddString(isc_spb_sec_username, userName);
    Start(request.Data());
    ReadLines({});
}

QString Service::ServerVersion()
{
    // A plain query with no action started, so there is no output to read to its end. A reply with
    // an unexpected tag gives an empty string.
    const QByteArray reply = Query(isc_info_svc_server_version);
    ReplyReader reader = Reader(reply);
    if (reader.Tag() != isc_info_svc_server_version)
        return QString();
    return reader.String();
}

} // namespace db

#include "platform/db/Service.h"

#include "platform/db/FbError.h"
#include "platform/db/ParamBuffer.h"

namespace db {

namespace {

ParamBuffer Request(unsigned char action)
{
    ParamBuffer request(ParamBuffer::LengthSize::TwoBytes);
    request.AddTag(action);
    return request;
}

// A number in a service reply: four bytes, little-endian.
int ReadInt(const char *&p)
{
    const int value = static_cast<int>(isc_vax_integer(p, 4));
    p += 4;
    return value;
}

QString ReadString(const char *&p)
{
    const int length = static_cast<int>(isc_vax_integer(p, 2));
    p += 2;
    const QString text = QString::fromUtf8(p, length);
    p += length;
    return text;
}

} // namespace

Service::~Service()
{
    Detach();
}

void Service::Attach(const ServiceParams &params)
{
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
    const QByteArray name = (params.Host.isEmpty() ? QStringLiteral("service_mgr") : params.Host + QStringLiteral(":service_mgr")).toUtf8();
    ISC_STATUS_ARRAY status;
    isc_svc_handle handle = 0;
    isc_service_attach(status, static_cast<unsigned short>(name.size()), name.constData(), &handle, spb.ULength(), spb.Bytes());
    CheckStatus(status);
    m_handle = handle;
    m_params = params;
}

void Service::Detach()
{
    if (!m_handle)
        return;
    ISC_STATUS_ARRAY status;
    isc_service_detach(status, &m_handle);
    m_handle = 0;
}

void Service::Start(const QByteArray &request)
{
    if (!m_handle)
        throw EFbError(QStringLiteral("Služba serveru není připojena"));
    ISC_STATUS_ARRAY status;
    isc_service_start(status, &m_handle, nullptr, static_cast<unsigned short>(request.size()), request.constData());
    CheckStatus(status);
}

QByteArray Service::Query(char item)
{
    ISC_STATUS_ARRAY status;
    QByteArray buffer(65000, '\0');
    isc_service_query(status, &m_handle, nullptr, 0, nullptr, 1, &item, static_cast<unsigned short>(buffer.size()), buffer.data());
    CheckStatus(status);
    return buffer;
}

void Service::ReadLines(const LineCallback &onLine)
{
    // isc_info_svc_line gives one line per call; an empty line ends the
    // output. Errors of the job come back on the query's status vector.
    for (;;) {
        const QByteArray reply = Query(isc_info_svc_line);
        const char *p = reply.constData();
        if (*p != isc_info_svc_line)
            break;
        ++p;
        const QString line = ReadString(p);
        if (line.isEmpty() && *p != isc_info_truncated)
            break;
        if (onLine)
            onLine(line);
    }
}

void Service::Backup(const QString &database, const QString &backupFile, bool verbose, const LineCallback &onLine)
{
    ParamBuffer request = Request(isc_action_svc_backup);
    request.AddString(isc_spb_dbname, database).AddString(isc_spb_bkp_file, backupFile);
    if (verbose)
        request.AddTag(isc_spb_verbose);
    Start(request.Data());
    ReadLines(onLine);
}

void Service::Restore(const QString &backupFile, const QString &database, bool replace, int pageSize, bool verbose,
                      const LineCallback &onLine)
{
    ParamBuffer request = Request(isc_action_svc_restore);
    request.AddString(isc_spb_bkp_file, backupFile).AddString(isc_spb_dbname, database);
    request.AddInt(isc_spb_options, replace ? isc_spb_res_replace : isc_spb_res_create, false);
    if (pageSize > 0)
        request.AddInt(isc_spb_res_page_size, static_cast<quint32>(pageSize), false);
    if (verbose)
        request.AddTag(isc_spb_verbose);
    Start(request.Data());
    ReadLines(onLine);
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
    Repair(database, isc_spb_rpr_sweep_db);
}

void Service::Shutdown(const QString &database, ShutdownMode mode, ShutdownKind kind, int timeoutSeconds)
{
    ParamBuffer request = Request(isc_action_svc_properties);
    request.AddString(isc_spb_dbname, database);
    request.AddTag(isc_spb_prp_shutdown_mode).AddTag(static_cast<unsigned char>(mode));
    const unsigned char kindTag = kind == ShutdownKind::Force ? isc_spb_prp_force_shutdown
                                : kind == ShutdownKind::DenyTransactions ? isc_spb_prp_transactions_shutdown
                                                                          : isc_spb_prp_attachments_shutdown;
    request.AddInt(kindTag, static_cast<quint32>(qMax(0, timeoutSeconds)), false);
    Start(request.Data());
    ReadLines({});
}

void Service::BringOnline(const QString &database)
{
    ParamBuffer request = Request(isc_action_svc_properties);
    request.AddString(isc_spb_dbname, database);
    request.AddTag(isc_spb_prp_online_mode).AddTag(isc_spb_prp_sm_normal);
    Start(request.Data());
    ReadLines({});
}

QList<ServiceUser> Service::Users()
{
    Start(Request(isc_action_svc_display_user).Data());
    const QByteArray reply = Query(isc_info_svc_get_users);
    QList<ServiceUser> users;
    const char *p = reply.constData();
    if (*p != isc_info_svc_get_users)
        return users;
    ++p;
    const int total = static_cast<int>(isc_vax_integer(p, 2));
    p += 2;
    const char *end = p + total;
    ServiceUser *user = nullptr;
    while (p < end && *p != isc_info_end) {
        const char tag = *p++;
        switch (tag) {
        case isc_spb_sec_username:
            users.append(ServiceUser{});
            user = &users.last();
            user->UserName = ReadString(p);
            break;
        case isc_spb_sec_firstname: user->FirstName = ReadString(p); break;
        case isc_spb_sec_middlename: user->MiddleName = ReadString(p); break;
        case isc_spb_sec_lastname: user->LastName = ReadString(p); break;
        case isc_spb_sec_userid: user->UserId = ReadInt(p); break;
        case isc_spb_sec_groupid: user->GroupId = ReadInt(p); break;
        case isc_spb_sec_admin: user->Admin = ReadInt(p) != 0; break;
        default:
            // An item this code does not know: the rest cannot be parsed.
            p = end;
            break;
        }
    }
    return users;
}

void Service::AddUser(const ServiceUser &user, const QString &password)
{
    ParamBuffer request = Request(isc_action_svc_add_user);
    request.AddString(isc_spb_sec_username, user.UserName).AddString(isc_spb_sec_password, password);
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
    if (!password.isEmpty())
        request.AddString(isc_spb_sec_password, password);
    request.AddString(isc_spb_sec_firstname, user.FirstName)
        .AddString(isc_spb_sec_middlename, user.MiddleName)
        .AddString(isc_spb_sec_lastname, user.LastName);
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
    const QByteArray reply = Query(isc_info_svc_server_version);
    const char *p = reply.constData();
    if (*p != isc_info_svc_server_version)
        return QString();
    ++p;
    return ReadString(p);
}

} // namespace db

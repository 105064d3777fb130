#include "platform/db/Attachment.h"

#include "platform/db/FbError.h"
#include "platform/db/InfoBuffer.h"
#include "platform/db/ParamBuffer.h"
#include "platform/db/Transaction.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>

namespace db {

namespace {

bool IsByteCharset(const QString &charset)
{
    return charset == QLatin1String("NONE") || charset == QLatin1String("OCTETS") || charset == QLatin1String("BINARY");
}

} // namespace

Attachment::~Attachment()
{
    try {
        Detach(OpenTransactions::RollBack);
    } catch (const EFbError &error) {
        qWarning("Attachment to %s not closed: %s", qUtf8Printable(m_params.Database), qUtf8Printable(error.Message()));
    }
    // Transaction objects that outlive the attachment no longer reach it.
    for (Transaction *transaction : QList<Transaction *>(m_transactions))
        transaction->m_attachments.removeAll(this);
}

QByteArray Attachment::BuildDpb(const ConnectParams &params)
{
    ParamBuffer dpb;
    dpb.AddTag(isc_dpb_version1);
    // The file name and the login are passed as UTF-8.
    dpb.AddString(isc_dpb_utf8_filename, QByteArray());
    if (!params.User.isEmpty())
        dpb.AddString(isc_dpb_user_name, params.User);
    if (!params.Password.isEmpty())
        dpb.AddString(isc_dpb_password, params.Password);
    if (!params.Role.isEmpty())
        dpb.AddString(isc_dpb_sql_role_name, params.Role);
    dpb.AddString(isc_dpb_lc_ctype, params.Charset.isEmpty() ? QStringLiteral("UTF8") : params.Charset);
    dpb.AddByteItem(isc_dpb_sql_dialect, 3);
    return dpb.Data();
}

void Attachment::Attach(const ConnectParams &params)
{
    Detach();
    // A character set the program cannot convert is refused before the
    // engine is asked: its text would be altered.
    const QByteArray converter = ConverterName(params.Charset);
    ISC_STATUS_ARRAY status;
    const QByteArray dpb = BuildDpb(params);
    const QByteArray name = params.Database.toUtf8();
    isc_db_handle handle = 0;
    isc_attach_database(status, static_cast<short>(name.size()), name.constData(), &handle,
                        static_cast<short>(dpb.size()), dpb.constData());
    CheckStatus(status);
    m_handle = handle;
    m_params = params;
    m_converter = converter;
    m_bytes = IsByteCharset(params.Charset.trimmed().toUpper());
}

void Attachment::Create(const ConnectParams &params, int pageSize, const QString &defaultCharset)
{
    Detach();
    auto quote = [](QString text) { return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\''); };
    QString sql = QStringLiteral("CREATE DATABASE %1").arg(quote(params.Database));
    if (!params.User.isEmpty())
        sql += QStringLiteral(" USER %1").arg(quote(params.User));
    if (!params.Password.isEmpty())
        sql += QStringLiteral(" PASSWORD %1").arg(quote(params.Password));
    // The character set is a name, never a value: only letters and digits.
    const bool plainName = !defaultCharset.isEmpty()
        && std::all_of(defaultCharset.begin(), defaultCharset.end(), [](QChar c) { return c.isLetterOrNumber() && c.unicode() < 128; });
    if (!plainName)
        throw EFbError(QStringLiteral("Neplatná znaková sada \"%1\"").arg(defaultCharset));
    sql += QStringLiteral(" PAGE_SIZE %1 DEFAULT CHARACTER SET %2").arg(pageSize).arg(defaultCharset);
    const QByteArray text = sql.toUtf8();
    ISC_STATUS_ARRAY status;
    isc_db_handle handle = 0;
    isc_tr_handle transaction = 0;
    isc_dsql_execute_immediate(status, &handle, &transaction, 0, text.constData(), 3, nullptr);
    CheckStatus(status);
    // CREATE DATABASE attaches with the default character set NONE; attach
    // again with the connection character set asked for.
    isc_detach_database(status, &handle);
    Attach(params);
}

void Attachment::SetParams(const ConnectParams &params)
{
    if (m_handle)
        throw EFbError(QStringLiteral("Parametry otevřeného připojení nelze měnit"));
    m_params = params;
}

void Attachment::Detach(OpenTransactions openTransactions)
{
    if (!m_handle)
        return;
    for (Transaction *transaction : QList<Transaction *>(m_transactions)) {
        if (!transaction->Active())
            continue;
        // The engine would refuse too, but would leave the attachment
        // unusable: refusing here keeps the transaction's work.
        if (openTransactions == OpenTransactions::Refuse)
            throw EFbError(QStringLiteral("Databázi nelze odpojit: běží v ní neukončená transakce"));
        try {
            transaction->Rollback();
        } catch (const EFbError &) {
            // Over either way; a failure that matters shows at detach.
        }
    }
    ISC_STATUS_ARRAY status;
    isc_detach_database(status, &m_handle);
    if (status[0] == 1 && status[1]) {
        try {
            CheckStatus(status);
        } catch (const EFbError &error) {
            // A lost connection cannot be closed orderly: the handle is
            // dropped. Anything else (open transactions) keeps it.
            if (!error.IsConnectionLost())
                throw;
        }
    }
    m_handle = 0;
}

void Attachment::Drop()
{
    CheckConnected();
    ISC_STATUS_ARRAY status;
    isc_drop_database(status, &m_handle);
    CheckStatus(status);
    m_handle = 0;
}

bool Attachment::IsRemoteName(const QString &database)
{
    // "host:path" or "host/port:path"; a single drive letter ("C:\...") is a
    // local path on systems that have drives.
    const int colon = database.indexOf(QLatin1Char(':'));
    return colon > 1;
}

QByteArray Attachment::ConverterName(const QString &charset)
{
    const QString cs = charset.trimmed().toUpper();
    if (cs.isEmpty() || cs == QLatin1String("UTF8") || cs == QLatin1String("UNICODE_FSS") || IsByteCharset(cs))
        return {};
    static const QRegularExpression windows(QStringLiteral("^WIN(125\\d)$"));
    static const QRegularExpression iso(QStringLiteral("^ISO8859_(\\d+)$"));
    static const QRegularExpression dos(QStringLiteral("^DOS(\\d{3})$"));
    QString name;
    if (const auto m = windows.match(cs); m.hasMatch())
        name = QStringLiteral("windows-") + m.captured(1);
    else if (const auto m = iso.match(cs); m.hasMatch())
        name = QStringLiteral("ISO-8859-") + m.captured(1);
    else if (const auto m = dos.match(cs); m.hasMatch())
        name = QStringLiteral("IBM") + m.captured(1);
    else if (cs == QLatin1String("ASCII"))
        name = QStringLiteral("US-ASCII");
    else if (cs == QLatin1String("KOI8R") || cs == QLatin1String("KOI8U"))
        name = QStringLiteral("KOI8-") + cs.back();
    const QByteArray converter = name.toLatin1();
    if (converter.isEmpty() || !QStringDecoder(converter.constData()).isValid())
        throw EFbError(QStringLiteral("Znaková sada %1 není podporována").arg(charset));
    return converter;
}

QByteArray Attachment::EncodeText(const QString &text) const
{
    if (m_bytes)
        return text.toLatin1();
    if (m_converter.isEmpty())
        return text.toUtf8();
    QStringEncoder encoder(m_converter.constData());
    const QByteArray bytes = encoder(text);
    if (!encoder.hasError())
        return bytes;
    // Name the first character that does not fit.
    for (const QChar c : text) {
        QStringEncoder single(m_converter.constData());
        (void)single(QString(c));
        if (single.hasError())
            throw EFbError(QStringLiteral("Znak \"%1\" nelze převést do znakové sady %2 databázového připojení")
                               .arg(QString(c), m_params.Charset));
    }
    throw EFbError(QStringLiteral("Text nelze převést do znakové sady %1 databázového připojení").arg(m_params.Charset));
}

QString Attachment::DecodeText(const char *data, qsizetype size) const
{
    if (m_bytes)
        return QString::fromLatin1(data, size);
    if (m_converter.isEmpty())
        return QString::fromUtf8(data, size);
    QStringDecoder decoder(m_converter.constData());
    const QString text = decoder(QByteArrayView(data, size));
    if (decoder.hasError())
        throw EFbError(QStringLiteral("Data z databáze nejsou platný text ve znakové sadě %1").arg(m_params.Charset));
    return text;
}

void Attachment::CheckConnected() const
{
    if (!m_handle)
        throw EFbError(QStringLiteral("Databáze není připojena"));
}

QByteArray Attachment::InfoItem(char item, bool all)
{
    CheckConnected();
    // A small buffer serves nearly every call; a longer reply (the names of
    // many attached users) is asked for again with a larger one.
    for (int size = 1024;; size = qMin(size * 8, InfoBuffer::MaxSize)) {
        ISC_STATUS_ARRAY status;
        QByteArray buffer(size, '\0');
        isc_database_info(status, &m_handle, 1, &item, static_cast<short>(size), buffer.data());
        CheckStatus(status);
        const InfoBuffer reply(buffer);
        if (!reply.Truncated())
            return reply.Value(item, all);
        if (size == InfoBuffer::MaxSize)
            throw EFbError(QStringLiteral("Odpověď databáze na dotaz informací se nevejde do %1 bajtů").arg(InfoBuffer::MaxSize));
    }
}

int Attachment::InfoInt(char item)
{
    return static_cast<int>(InfoBuffer::ToInteger(InfoItem(item)));
}

int Attachment::OdsMajorVersion()
{
    return InfoInt(isc_info_ods_version);
}

int Attachment::OdsMinorVersion()
{
    return InfoInt(isc_info_ods_minor_version);
}

int Attachment::PageSize()
{
    return InfoInt(isc_info_page_size);
}

QStringList Attachment::AttachedUserNames()
{
    // Each attachment is one item: a length byte then the user's name.
    const QByteArray data = InfoItem(isc_info_user_names, true);
    QStringList names;
    int i = 0;
    while (i < data.size()) {
        const int length = static_cast<unsigned char>(data[i]);
        names << QString::fromUtf8(data.mid(i + 1, length));
        i += length + 1;
    }
    return names;
}

QString Attachment::ServerVersionText()
{
    // A count of strings, then each as a length byte and its text.
    const QByteArray data = InfoItem(isc_info_firebird_version);
    if (data.size() < 2)
        return QString();
    const int length = static_cast<unsigned char>(data[1]);
    return QString::fromLatin1(data.mid(2, length));
}

double Attachment::ServerVersion()
{
    static const QRegularExpression pattern(QStringLiteral("V(\\d+)\\.(\\d+)"));
    const auto match = pattern.match(ServerVersionText());
    if (!match.hasMatch())
        return 0.0;
    return match.captured(1).toInt() + match.captured(2).toInt() / 10.0;
}

QString Attachment::ClientVersion()
{
    // The client library's text reads like "LI-V6.3.11.33637 Firebird 3.0",
    // where the V number is a compatibility number, not the release.
    char text[256] = {};
    isc_get_client_version(text);
    static const QRegularExpression pattern(QStringLiteral("Firebird (\\d+\\.\\d+)"));
    return pattern.match(QString::fromLatin1(text)).captured(1);
}

} // namespace db

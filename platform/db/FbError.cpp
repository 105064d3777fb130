/*
 * Turns the client library's status vector into a C++ exception. A caller passes the vector to
 * CheckStatus after an API call; on an error the message text, the list of codes and the SQL code
 * are taken from it and thrown together, so the exception stays usable after the vector is
 * overwritten. The classifying methods then look at that list of codes, not at the text.
 */
#include "platform/db/FbError.h"

namespace db {

bool EFbError::IsKeyViolation() const
{
    return HasCode(isc_unique_key_violation) || HasCode(isc_no_dup);
}

bool EFbError::IsConnectionLost() const
{
    return HasCode(isc_network_error) || HasCode(isc_net_read_err) || HasCode(isc_net_write_err)
        || HasCode(isc_lost_db_connection) || HasCode(isc_shutdown) || HasCode(isc_att_shutdown)
        || HasCode(isc_conn_lost);
}

QString StatusText(const ISC_STATUS *status)
{
    QStringList lines;
    // fb_interpret moves this pointer to the next message and returns 0 at the end, so a copy is
    // advanced.
    const ISC_STATUS *vector = status;
    char buffer[1024];
    while (fb_interpret(buffer, sizeof buffer, &vector) > 0)
        lines << QString::fromUtf8(buffer);
    return lines.join(QLatin1Char('\n'));
}

namespace {

QList<ISC_STATUS> StatusCodes(const ISC_STATUS *status)
{
    QList<ISC_STATUS> codes;
    // The vector is a list of clusters: an argument type then its value(s).
    for (const ISC_STATUS *p = status; *p != isc_arg_end;) {
        const ISC_STATUS type = *p++;
        if (type == isc_arg_cstring) {
            // A counted string takes three slots (type, length, pointer), other arguments two;
            // skipping too few would read a pointer as a type.
            p += 2;
            continue;
        }
        if (type == isc_arg_gds)
            codes << *p;
        ++p;
    }
    return codes;
}

} // namespace

void CheckStatus(const ISC_STATUS *status, const QString &context)
{
    // A vector starting 1, 0 means success, possibly with warnings behind it, and does not throw.
    if (!(status[0] == 1 && status[1] != 0))
        return;
    const int sqlCode = isc_sqlcode(status);
    QString text = StatusText(status);
    if (!context.isEmpty())
        text = context + QLatin1Char('\n') + text;
    throw EFbError(text, StatusCodes(status), sqlCode);
}

} // namespace db

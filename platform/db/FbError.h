#pragma once
// Errors of the Firebird client library, with the engine's error codes kept.

#include "core/base/Exception.h"

#include <ibase.h>

#include <QList>

namespace db {

// An error reported by the Firebird client library or the engine. Carries
// the whole status vector's error codes (gdscodes), the SQL code and the
// engine's message text.
class EFbError : public Exception
{
public:
    EFbError(const QString &message, QList<ISC_STATUS> codes = {}, int sqlCode = 0)
        : Exception(message), m_codes(std::move(codes)), m_sqlCode(sqlCode)
    {
    }
    QString ClassName() const override { return QStringLiteral("EFbError"); }

    // Error codes in the order the engine reported them.
    const QList<ISC_STATUS> &Codes() const { return m_codes; }
    ISC_STATUS PrimaryCode() const { return m_codes.isEmpty() ? 0 : m_codes.first(); }
    bool HasCode(ISC_STATUS code) const { return m_codes.contains(code); }
    int SqlCode() const { return m_sqlCode; }

    // The unique or primary key constraint violation (isc_unique_key_violation
    // or isc_no_dup).
    bool IsKeyViolation() const;
    // The connection to the server is gone (network error or shut-down).
    bool IsConnectionLost() const;

private:
    QList<ISC_STATUS> m_codes;
    int m_sqlCode = 0;
};

// Raises EFbError when the status vector holds an error; `context` is put
// before the engine's text when given.
void CheckStatus(const ISC_STATUS *status, const QString &context = QString());

// The engine's message text of a status vector (lines joined by newlines).
QString StatusText(const ISC_STATUS *status);

} // namespace db

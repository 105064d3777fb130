#pragma once
// The two login checks: against the program's own users table (local
// version) and through the database server's security service (server
// version).

#include "dbadmin/UMDBHash.h"
#include "dbadmin/UMFBDBUserSecurity.h"
#include "dbadmin/UMFIBDatabaseClassHelpers.h"
#include "platform/db/Attachment.h"

#include <optional>

WENDLOR_DECLARE_EXCEPTION(EMFBDBLoginError, Exception)

// Attaches the security service of AServer (with "/port" when APort is not
// 0; an empty name means this computer's server, never the embedded engine,
// which would accept any password) with the credentials: the attach is the
// check, and its failure comes through unchanged. With ANames, the user's
// names are read; a user without data raises EMFBDBLoginError.
void GetServerUserInfo(const QString &AServer, int APort, const QString &AUserName, const QString &APassword,
                       TMDBServerUser *ANames = nullptr);
// The same with the server, user and password of a connection.
void IBDACGetServerUserInfo(const db::Attachment &AConnection, TMDBServerUser *ANames = nullptr);

// Looks the user up in USERS (the name goes as a parameter) and compares
// the hash of the password with PASSWD, letter case aside. AHashType says
// how PASSWD holds the hash; without it (the FIBPlus flavour) an OCTETS
// column is read as bytes and any other column as text. An unknown user
// and a wrong password raise the same EMFBDBLoginError.
void IBDACCheckUserPassword(db::Attachment &AConnection, const QString &AUserName, const QString &APassword,
                            std::optional<TMDBHashType> AHashType, TMDBServerUser *ANames, const TMDBHashStr &AHashStr);
void FIBCheckUserPassword(db::Attachment &AConnection, const QString &AUserName, const QString &APassword,
                          TMDBServerUser *ANames, const TMDBHashStr &AHashStr);
// The same check with the connection's own user name and password.
void IBDACCheckConnectionUserPassword(db::Attachment &AConnection, const TMDBHashStr &AHashStr, TMDBServerUser *ANames,
                                      std::optional<TMDBHashType> AHashType);

inline constexpr auto &FIBGetServerUserInfo = IBDACGetServerUserInfo;
// The FIBPlus flavour's name of the connection check: PASSWD is read as the
// column's type says.
inline void FIBCheckConnectionUserPassword(db::Attachment &AConnection, const TMDBHashStr &AHashStr, TMDBServerUser *ANames)
{
    IBDACCheckConnectionUserPassword(AConnection, AHashStr, ANames, std::nullopt);
}

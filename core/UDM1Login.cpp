// The login dialog and the two login checks of the administration library,
// as the main data module's login uses them.
#include "core/UDM1.h"

#include "dbadmin/UMFBDBLoginCheck.h"
#include "dbadmin/UMIBDACDBLoginDlg.h"

void TDM1::InitEmbedServerSecurity()
{
    FEmbedServerSecurity.Clear();
    if (!GetDBIsEmbedded())
        return;
    FEmbedServerSecurity.UsersTableName = QStringLiteral("USERS");
    FEmbedServerSecurity.UsernameFieldname = QStringLiteral("USER_NAME");
    FEmbedServerSecurity.PasswordFieldname = QStringLiteral("PASSWD");
    FEmbedServerSecurity.FirstnameFieldname = QStringLiteral("FIRST_NAME");
    FEmbedServerSecurity.MiddlenameFieldname = QStringLiteral("MIDDLE_NAME");
    FEmbedServerSecurity.LastnameFieldname = QStringLiteral("LAST_NAME");
    FEmbedServerSecurity.HashStr = &FPasswordHash;
    FEmbedServerSecurity.HashType = mehtBytes;
}

void TDM1::AskLogin()
{
    if (!IBDACLoginDialog(FParams, GetLastUserName(), GetUserName(), QString()))
        Abort();
}

namespace {

// The user as the status bar names him: his full name, or his login when
// the account carries no names (SYSDBA, a first user made by the installer).
QString UserDescription(const TMDBServerUser &ANames)
{
    const QString fullName = ANames.GetFullUserName();
    return fullName.isEmpty() ? ANames.UserName : fullName;
}

} // namespace

void TDM1::CheckLocalUser()
{
    TMDBServerUser names;
    IBDACCheckConnectionUserPassword(FDatabase, FPasswordHash, &names, FEmbedServerSecurity.HashType);
    FUserNameDesc = UserDescription(names);
}

void TDM1::ReadServerUser()
{
    TMDBServerUser names;
    IBDACGetServerUserInfo(FDatabase, &names);
    FUserNameDesc = UserDescription(names);
}

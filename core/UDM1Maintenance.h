#pragma once
// The main window's "Kontrola a oprava" and "Odpojení databáze" of the
// program's database: the data module logs the owner in (or out), and the
// administration windows work on an attachment of their own that holds the
// owner's login, so that the data module's attachment never stands in the
// way of a validation or a shutdown.

#include "platform/db/Attachment.h"

#include <functional>

class TDM1;

// Opens an administration window on a database that is not attached.
using TDM1DatabaseWindow = std::function<void(db::Attachment &ADatabase)>;

// Logs in as the database owner (with the structure and backup checks),
// refuses while other users are attached, logs out keeping the user name,
// shows the check-and-repair window, then asks for a login again.
void DM1ValidateDB(TDM1 &ADataModule, const TDM1DatabaseWindow &AShowWindow);
// An administrator's login is used as it is; any other user is logged out
// and the owner's password asked for (a cancel stops silently). The data
// module is logged out either way; then the shutdown window.
void DM1ShutdownDB(TDM1 &ADataModule, const TDM1DatabaseWindow &AShowWindow);

#pragma once
// The Czech texts the administration library gives to database errors,
// by the engine's error number, for the error dialog.

#include "platform/db/FbError.h"

// The engine's error number of the error (its first code), 0 without one.
ISC_STATUS IBCErrorCode(const db::EFbError &AError);
// The text to show for the error: the error's own message, or for a user
// exception, missing rights, a bad login and network errors a Czech lead
// line before it (a bad login: the Czech text alone).
QString GetIBCErrorText(const db::EFbError &AError);

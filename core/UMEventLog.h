#pragma once
// The writer of the database's event log (table UDALOSTI). Every event goes
// through the stored procedure PROC_NOVAUDALOST, which stamps it with the
// time, the login name and the client address and keeps the log within its
// size limit.

#include "platform/db/Attachment.h"

#include <QString>

#include <exception>

// Event codes the main program writes.
enum TMEventCode : int {
    ecError = 0,  // a failed login or an error shown to the user
    ecLogin = 1,  // "Přihlášení uživatele"
    ecLogout = 2, // "Odhlášení uživatele %s"
    ecBackup = 3  // "Zálohování databáze"
};

class TMEventLog
{
public:
    // The number of rows the procedure keeps.
    static constexpr int MaxCount = 1000;

    // Writes one event in a transaction of its own; raises the database's
    // error.
    static void Write(db::Attachment &ADatabase, const QString &AComputerName, int ACode, const QString &AMsg);

    // The text of an error event: the error's class name, a line break and
    // its message.
    static QString ExceptionText(const std::exception &E);
    // The class name of an error: the system's own name, or the C++ type.
    static QString ExceptionClassName(const std::exception &E);
    static QString ExceptionMessage(const std::exception &E);
};

#pragma once
// How the launcher starts the main program: the arguments it writes and
// the private channel of the password. The password is written as one
// line into a pipe whose read end is the only descriptor the program
// inherits ("password_fd=" names it); it never stands in the arguments, the
// environment or a file.

#include "core/base/Exception.h"

#include <QString>
#include <QStringList>

#include <optional>

// The arguments without the password channel: with AConnect "connect=true",
// "lc_ctype=WIN1250" and "user_name=" with AUserName; without it only
// "connect=false".
QStringList MainProgramArguments(bool AConnect, const QString &AUserName);

// Starts AProgram with AArgs as a program of its own; with APassword the
// channel is added ("password_fd=3") and the line written and closed before
// the start. A program that cannot be started raises "Program \"%s\" nelze
// spustit: %s" with the system's reason.
void StartMainProgramProcess(const QString &AProgram, const QStringList &AArgs,
                             const std::optional<QString> &APassword);

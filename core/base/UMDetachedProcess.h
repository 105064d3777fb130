#pragma once
// Starting a program that runs on by itself, as a daemon would: in its own
// session, with default signal handling, not waited for by the caller.

#include <QString>
#include <QStringList>

// Starts AProgram with the arguments in AWorkDir. The child is made with
// posix_spawn, which does not copy the caller's memory map as fork() does,
// so the start costs the same however large the calling program is. The
// child is reaped in the background, so it never stays a zombie. Answers
// false with the system's reason in AError when the program cannot be run.
//
// With APassFd (a descriptor of the caller, 0 or above) the child receives
// it as descriptor 3 (DetachedPassedFd) and inherits no other descriptor
// above the standard ones: a private channel such as a pipe reaches the
// child and nothing else of the caller does.
bool StartDetachedProcess(const QString &AProgram, const QStringList &AArgs, const QString &AWorkDir,
                          QString *AError = nullptr, int APassFd = -1);
inline constexpr int DetachedPassedFd = 3;

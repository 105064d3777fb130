#pragma once
// The folder in which the programs of one user meet: single-instance locks,
// the sockets of registered messages and the embedded engine's locks. It
// lies in the user's runtime folder, which only that user can enter.

#include <QString>

// The user's runtime folder followed by "/wendlor/<ASubFolder>", created
// (owner-only) when missing; empty when it cannot be created.
QString UserRuntimeFolder(const QString &ASubFolder);

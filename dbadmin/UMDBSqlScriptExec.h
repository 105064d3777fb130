#pragma once
// Runs the statements of an SQL script text in a transaction the caller
// owns: the update-script runner's SQL items and the setup library's SQL
// scripts share it. DDL is not committed statement by statement; a COMMIT
// or ROLLBACK in the text ends the work so far, and the next statement
// starts the transaction again. The caller commits or rolls back what is
// left at the end.

#include "core/base/Exception.h"

#include <QString>

#include <functional>

namespace db {
class Attachment;
class Transaction;
struct ScriptStatement;
} // namespace db

// Called with the failing statement and its error before the error goes
// on (the caller may add to its message).
using TMDBSqlScriptErrorEvent = std::function<void(const db::ScriptStatement &AStatement, Exception &AError)>;

// Runs every statement of AText (SET TERM aware) on ADatabase in
// ATransaction; stops at the first failing statement and raises its error.
void MDBExecSqlScript(db::Attachment &ADatabase, db::Transaction &ATransaction, const QString &AText,
                      const TMDBSqlScriptErrorEvent &AOnError = {});

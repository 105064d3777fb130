#pragma once
// The setup library's own database functions beside the administration
// library's: switching every trigger for the batch move, the database's
// character set, a table's primary-key columns and whether a procedure
// parameter has a default. Names reach the catalogue queries as
// parameters.

#include <QString>

class IMDBProgress;

namespace db {
class Attachment;
class Transaction;
} // namespace db

// Sets every non-system trigger inactive (with the database triggers when
// AIncludeDatabaseTriggers) and answers their number.
int IBDACDeactivateTriggers(db::Attachment &AConnection, bool AIncludeDatabaseTriggers,
                            db::Transaction *ATransaction = nullptr, IMDBProgress *AProgress = nullptr);
// The same, setting each active.
int IBDACActivateTriggers(db::Attachment &AConnection, bool AIncludeDatabaseTriggers,
                          db::Transaction *ATransaction = nullptr, IMDBProgress *AProgress = nullptr);
// The database's default character set.
QString IBDACGetDatabaseCharset(db::Attachment &AConnection, db::Transaction *ATransaction = nullptr);
// The primary-key columns in key order joined by ";"; empty for a table
// without a primary key; "Databázový objekt "%s" neexistuje" for a missing
// table.
QString IBDACGetPrimaryKeyFields(db::Attachment &AConnection, const QString &ATable,
                                 db::Transaction *ATransaction = nullptr);
// Whether the parameter has a default; "Parametr procedury "%s"."%s"
// neexistuje" for a missing one.
bool IBDACProcedureParamHasDefault(db::Attachment &AConnection, const QString &AProcedure, const QString &AParam,
                                   db::Transaction *ATransaction = nullptr);

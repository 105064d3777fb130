/*
 * Splits a script text and executes its statements in order on one transaction, ending the work
 * itself at COMMIT and ROLLBACK instead of executing these as statements.
 */
#include "dbadmin/UMDBSqlScriptExec.h"

#include "platform/db/Attachment.h"
#include "platform/db/SqlParams.h"
#include "platform/db/SqlScript.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

namespace {

bool IsStatement(const QString &ALead, const char *AWord)
{
    const QLatin1String word(AWord);
    // A longer form such as COMMIT RETAIN matches neither text and is executed like an ordinary
    // statement.
    return ALead == word || ALead == word + QLatin1String(" WORK");
}

} // namespace

void MDBExecSqlScript(db::Attachment &ADatabase, db::Transaction &ATransaction, const QString &AText,
                      const TMDBSqlScriptErrorEvent &AOnError)
{
    for (const db::ScriptStatement &statement : db::SplitSqlScript(AText)) {
        const QString lead = db::LeadingKeywords(statement.Sql, 2);
        try {
            // The text may end its work so far itself (a table it creates
            // is usable only after a commit).
            if (IsStatement(lead, "COMMIT")) {
                // With no active transaction, as after two COMMITs in a row, there is nothing to
                // end.
                if (ATransaction.Active())
                    ATransaction.Commit();
                continue;
            }
            if (IsStatement(lead, "ROLLBACK")) {
                if (ATransaction.Active())
                    ATransaction.Rollback();
                continue;
            }
            ATransaction.EnsureStarted();
            db::Statement sql(ADatabase, &ATransaction, statement.Sql);
            sql.Execute();
        } catch (Exception &e) {
            // The event gets the error by reference and throw passes on that same object, so text
            // added here reaches the caller.
            if (AOnError)
                AOnError(statement, e);
            throw;
        }
    }
}

// Fuzzes the SQL reader shared by the statement parameters and the script
// splitter: update scripts and statements from files are outside input.
// Besides crashes it checks that replacing the named parameters is stable:
// read again, the text it gives has one plain marker for each parameter
// found. A colon right after a replaced name (":A:B", ":A:q'{x}'") is read
// differently once the name is a marker, so such texts are left out of
// that check.

#include "platform/db/SqlParams.h"
#include "platform/db/SqlScript.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    for (const db::ScriptStatement &statement : db::SplitSqlScript(text)) {
        if (statement.Sql.isEmpty() || statement.Line < 1)
            abort();
        (void)db::LeadingKeywords(statement.Sql);
    }
    const db::ParsedSql parsed = db::ParseNamedParams(text);
    const db::ParsedSql again = db::ParseNamedParams(parsed.Sql);
    if (!parsed.Sql.contains(QStringLiteral("?:")) && again.Names.count(QString()) != parsed.Names.size())
        abort();
    return 0;
}

#pragma once
// The rows of a select as the designation classes read them (IMEDataCursor):
// the loaders of the exam rules run over rows of a real database.

#include "examrules/IMEDataRow.h"
#include "platform/db/Statement.h"

namespace testsupport {

// The rows of a select, answered from the columns the engine describes;
// positioned on the first row (Eof when there is none).
class QueryRows : public IMEDataCursor
{
public:
    QueryRows(db::Attachment &attachment, const QString &sql, const QVariantMap &params)
        : m_statement(attachment, nullptr, sql)
    {
        m_statement.SetParams(params);
        m_statement.Execute();
        Next();
    }
    ~QueryRows() override { m_statement.Close(); }

    bool HasColumn(const QString &name) const override { return m_statement.ColumnIndex(name) >= 0; }
    QVariant Value(const QString &name) const override { return m_statement.Value(name); }
    bool Eof() const override { return m_eof; }
    void Next() override { m_eof = !m_statement.Fetch(); }

private:
    db::Statement m_statement;
    bool m_eof = true;
};

} // namespace testsupport

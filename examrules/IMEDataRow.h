#pragma once
// The current row of a dataset as the designation classes read it. The
// database layer's datasets and the report engine's datasets implement it;
// this library knows no dataset itself.

#include <QString>
#include <QVariant>

class IMEDataRow
{
public:
    virtual ~IMEDataRow() = default;
    // Whether the row has a column of that name.
    virtual bool HasColumn(const QString &AName) const = 0;
    // The value of the named column; Null for an SQL null. Asked only for
    // columns that HasColumn reports.
    virtual QVariant Value(const QString &AName) const = 0;
};

// The value of the named column; a column that the row does not have raises
// EMEExamColumnError.
QVariant GetRowValue(const IMEDataRow &ARow, const QString &AName);

// Rows of an executed query, read from the current row to the end.
class IMEDataCursor : public IMEDataRow
{
public:
    virtual bool Eof() const = 0;
    virtual void Next() = 0;
};

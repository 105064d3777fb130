#pragma once
// The datasets a report reads. The program publishes its data to a report
// through ReportDataSet, by a name that the template's data bands and
// scripts use; adapters exist for a db::DataSet and for a table held in
// memory. Field names are compared without regard to case.
//
// Moving: First() goes to the first record (Eof() at once when there is
// none); Next() after the last record sets Eof() and stays on the last
// record, Prior() before the first sets Bof() and stays on the first, so
// that a band's footer still reads the last record of its group.

#include "platform/report/ReportError.h"

#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

namespace db {
class DataSet;
}

namespace report {

class ReportDataSet
{
public:
    virtual ~ReportDataSet() = default;

    // The name under which templates bind the dataset.
    const QString &UserName() const { return FUserName; }
    void SetUserName(const QString &AName) { FUserName = AName; }

    virtual void Open() = 0;
    virtual void Close() = 0;
    virtual bool Active() const = 0;
    virtual void First() = 0;
    virtual void Next() = 0;
    virtual void Prior() = 0;
    virtual bool Eof() const = 0;
    virtual bool Bof() const = 0;
    virtual int RecordCount() const = 0;
    virtual bool IsEmpty() const { return RecordCount() == 0; }
    // The current record, 0-based; -1 when there is none.
    virtual int RecNo() const = 0;
    virtual void SetRecNo(int ARecNo) = 0;

    virtual QStringList FieldList() const = 0;
    bool HasField(const QString &AField) const;
    // The current record's value; an unknown field raises EReportError
    // ("Datová sada "X" nemá pole "Y"").
    virtual QVariant Value(const QString &AField) const = 0;
    // The value as text in the Czech way (decimal comma, dd.mm.yyyy).
    virtual QString DisplayText(const QString &AField) const;
    virtual bool IsBlobField(const QString &AField) const = 0;

    // While a report walks the records, views of the data need not follow
    // every move. Calls nest.
    virtual void DisableControls() {}
    virtual void EnableControls() {}

protected:
    [[noreturn]] void RaiseUnknownField(const QString &AField) const;

private:
    QString FUserName;
};

// A dataset whose records are numbered 0 .. RowCount() - 1 here: the
// moving rules above over those numbers; MovedTo tells a descendant the
// record it is on now.
class ReportRowDataSet : public ReportDataSet
{
public:
    void First() override;
    void Next() override;
    void Prior() override;
    bool Eof() const override { return FEof; }
    bool Bof() const override { return FBof; }
    int RecordCount() const override { return RowCount(); }
    int RecNo() const override { return RowCount() == 0 ? -1 : FRow; }
    void SetRecNo(int ARecNo) override;

protected:
    virtual int RowCount() const = 0;
    virtual void MovedTo(int ARow) { Q_UNUSED(ARow) }
    int Row() const { return FRow; }

private:
    int FRow = 0;
    bool FEof = true;
    bool FBof = true;
};

// A table held in memory: fields declared once, rows added as lists of
// values in field order. Used for the program's own lists and the rows of
// the template's queries.
class ReportMemoryDataSet : public ReportRowDataSet
{
public:
    // A binary field (pictures) answers IsBlobField.
    void AddField(const QString &AName, bool ABlob = false);
    // Raises EReportError when the row has not one value per field.
    void AddRow(const QVariantList &AValues);
    void ClearRows();
    void ClearFields();

    void Open() override
    {
        FActive = true;
        First();
    }
    void Close() override { FActive = false; }
    bool Active() const override { return FActive; }

    QStringList FieldList() const override { return FFields; }
    QVariant Value(const QString &AField) const override;
    bool IsBlobField(const QString &AField) const override;

protected:
    int RowCount() const override { return static_cast<int>(FRows.size()); }

private:
    int FieldIndex(const QString &AField) const;

    QStringList FFields;
    std::vector<bool> FBlob;
    std::vector<QVariantList> FRows;
    bool FActive = false;
};

// A db::DataSet read by a report. Opening remembers the current record (and
// opens the dataset when it was closed), closing returns to that record
// (and closes what it opened). Disabling the controls blocks the dataset's
// signals, so grids do not follow the report's moves.
class ReportDbDataSet : public ReportDataSet
{
public:
    explicit ReportDbDataSet(db::DataSet &ADataSet) : FDataSet(ADataSet) {}
    ~ReportDbDataSet() override;

    db::DataSet &DataSet() const { return FDataSet; }

    void Open() override;
    void Close() override;
    bool Active() const override { return FOpen; }
    void First() override;
    void Next() override;
    void Prior() override;
    bool Eof() const override;
    bool Bof() const override;
    int RecordCount() const override;
    int RecNo() const override;
    void SetRecNo(int ARecNo) override;

    QStringList FieldList() const override;
    QVariant Value(const QString &AField) const override;
    bool IsBlobField(const QString &AField) const override;

    void DisableControls() override;
    void EnableControls() override;

private:
    db::DataSet &FDataSet;
    bool FOpen = false;
    bool FOpenedHere = false;
    int FSavedRecNo = -1;
    int FDisabled = 0;
    bool FSignalsWereBlocked = false;
};

// The records of a detail dataset that belong to the master's current
// record: those whose link fields equal the master's fields. Built when a
// detail band starts under a master record.
class ReportLinkedDataSet : public ReportRowDataSet
{
public:
    // Raises EReportError for a link field that one of the datasets lacks.
    ReportLinkedDataSet(ReportDataSet &ADetail, const QStringList &ADetailFields, const ReportDataSet &AMaster,
                        const QStringList &AMasterFields);

    void Open() override;
    void Close() override { FActive = false; }
    bool Active() const override { return FActive; }

    QStringList FieldList() const override { return FDetail.FieldList(); }
    QVariant Value(const QString &AField) const override { return FDetail.Value(AField); }
    QString DisplayText(const QString &AField) const override { return FDetail.DisplayText(AField); }
    bool IsBlobField(const QString &AField) const override { return FDetail.IsBlobField(AField); }

protected:
    int RowCount() const override { return static_cast<int>(FRows.size()); }
    void MovedTo(int ARow) override { FDetail.SetRecNo(FRows[static_cast<size_t>(ARow)]); }

private:
    ReportDataSet &FDetail;
    QStringList FDetailFields;
    QVariantList FMasterValues;
    std::vector<int> FRows; // the detail's record numbers
    bool FActive = false;
};

// A field of a dataset's current record, as scripts see it (TField).
struct ReportField
{
    ReportDataSet *DataSet = nullptr;
    QString Name;

    QVariant Value() const { return DataSet->Value(Name); }
};

} // namespace report

/*
 * Gives reports one way to walk records and read fields, whatever holds the data. ReportRowDataSet
 * keeps the position and the Eof and Bof flags for descendants that supply RowCount and, if they
 * need it, MovedTo; the memory table and the linked detail build on it. ReportDbDataSet instead
 * passes the moves to a db::DataSet and on closing puts back its state or record. A linked dataset
 * reads through the detail it wraps and moves that detail's cursor, so the two must not be walked
 * independently.
 */
#include "platform/report/ReportData.h"

#include "platform/db/DataSet.h"
#include "platform/script/ScriptValue.h"

namespace report {

bool ReportDataSet::HasField(const QString &AField) const
{
    return FieldList().contains(AField, Qt::CaseInsensitive);
}

QString ReportDataSet::DisplayText(const QString &AField) const
{
    const QVariant value = Value(AField);
    if (value.typeId() == QMetaType::QByteArray)
        return QString(); // binary data has no text
    return ScriptValue::FromQVariant(value).ToDisplayString();
}

void ReportDataSet::RaiseUnknownField(const QString &AField) const
{
    throw EReportError(QStringLiteral("Datová sada \"%1\" nemá pole \"%2\"").arg(FUserName, AField));
}

// ---------------------------------------------------------------- numbered rows

void ReportRowDataSet::First()
{
    FRow = 0;
    FBof = true;
    // An empty dataset is at its beginning and at its end at once.
    FEof = RowCount() == 0;
    if (!FEof)
        MovedTo(FRow);
}

void ReportRowDataSet::Next()
{
    // With 3 rows and FRow at 2, 3 >= 3 sets Eof and FRow stays 2. An empty set also ends here, so
    // MovedTo is not called without a row.
    if (FRow + 1 >= RowCount()) {
        FEof = true;
        return;
    }
    MovedTo(++FRow);
    FBof = false;
}

void ReportRowDataSet::Prior()
{
    if (FRow <= 0) {
        FBof = true;
        return;
    }
    MovedTo(--FRow);
    FEof = false;
}

void ReportRowDataSet::SetRecNo(int ARecNo)
{
    if (RowCount() == 0) {
        FEof = FBof = true;
        return;
    }
    // Numbers out of range are clamped: with 3 rows, 7 goes to row 2 and -1 to row 0.
    FRow = qBound(0, ARecNo, RowCount() - 1);
    FEof = FBof = false;
    MovedTo(FRow);
}

// ---------------------------------------------------------------- memory

void ReportMemoryDataSet::AddField(const QString &AName, bool ABlob)
{
    FFields << AName;
    // FBlob keeps one flag per entry of FFields, at the same index.
    FBlob.push_back(ABlob);
}

void ReportMemoryDataSet::AddRow(const QVariantList &AValues)
{
    if (AValues.size() != FFields.size())
        throw EReportError(QStringLiteral("Datová sada \"%1\" má %2 polí, řádek %3 hodnot")
                               .arg(UserName())
                               .arg(FFields.size())
                               .arg(AValues.size()));
    FRows.push_back(AValues);
}

void ReportMemoryDataSet::ClearRows()
{
    FRows.clear();
    // Brings FRow back to 0 and sets Eof, as the old row number no longer points at a row.
    First();
}

void ReportMemoryDataSet::ClearFields()
{
    ClearRows();
    FFields.clear();
    FBlob.clear();
}

int ReportMemoryDataSet::FieldIndex(const QString &AField) const
{
    for (int i = 0; i < FFields.size(); ++i) {
        if (FFields[i].compare(AField, Qt::CaseInsensitive) == 0)
            return i;
    }
    RaiseUnknownField(AField);
}

QVariant ReportMemoryDataSet::Value(const QString &AField) const
{
    // The name is resolved first, so an unknown field raises even when there are no rows.
    const int field = FieldIndex(AField);
    if (FRows.empty())
        return QVariant();
    return FRows[static_cast<size_t>(Row())].at(field);
}

bool ReportMemoryDataSet::IsBlobField(const QString &AField) const
{
    return FBlob[static_cast<size_t>(FieldIndex(AField))];
}

// ---------------------------------------------------------------- db::DataSet

ReportDbDataSet::~ReportDbDataSet()
{
    // Undoes DisableControls calls still open, or the dataset would keep its signals blocked after
    // this adapter is gone.
    while (FDisabled > 0)
        EnableControls();
}

void ReportDbDataSet::Open()
{
    if (FOpen)
        return;
    // Decides what Close does: close the dataset again, or leave it open and go back to the saved
    // record.
    FOpenedHere = !FDataSet.Active();
    if (FOpenedHere)
        FDataSet.Open();
    FSavedRecNo = FDataSet.RecNo();
    FOpen = true;
}

void ReportDbDataSet::Close()
{
    if (!FOpen)
        return;
    FOpen = false;
    if (FOpenedHere) {
        FDataSet.Close();
    } else if (FDataSet.Active() && FSavedRecNo >= 0) {
        FDataSet.SetRecNo(FSavedRecNo);
    }
}

void ReportDbDataSet::First()
{
    FDataSet.First();
}

void ReportDbDataSet::Next()
{
    FDataSet.Next();
}

void ReportDbDataSet::Prior()
{
    FDataSet.Prior();
}

bool ReportDbDataSet::Eof() const
{
    // A closed dataset counts as ended, so a loop until Eof stops.
    return !FDataSet.Active() || FDataSet.Eof();
}

bool ReportDbDataSet::Bof() const
{
    return !FDataSet.Active() || FDataSet.Bof();
}

int ReportDbDataSet::RecordCount() const
{
    return FDataSet.Active() ? FDataSet.RecordCount() : 0;
}

int ReportDbDataSet::RecNo() const
{
    return FDataSet.Active() ? FDataSet.RecNo() : -1;
}

void ReportDbDataSet::SetRecNo(int ARecNo)
{
    FDataSet.SetRecNo(ARecNo);
}

QStringList ReportDbDataSet::FieldList() const
{
    QStringList fields;
    for (int i = 0; i < FDataSet.FieldCount(); ++i)
        fields << FDataSet.Field(i).Name;
    return fields;
}

QVariant ReportDbDataSet::Value(const QString &AField) const
{
    const int field = FDataSet.FieldIndex(AField);
    if (field < 0)
        RaiseUnknownField(AField);
    if (FDataSet.IsEmpty())
        return QVariant();
    return FDataSet.Value(field);
}

bool ReportDbDataSet::IsBlobField(const QString &AField) const
{
    const int field = FDataSet.FieldIndex(AField);
    if (field < 0)
        RaiseUnknownField(AField);
    return FDataSet.Field(field).SqlType == SQL_BLOB;
}

void ReportDbDataSet::DisableControls()
{
    // Only the outermost call blocks the signals and remembers whether they were blocked before;
    // the matching last EnableControls restores that state.
    if (FDisabled++ == 0)
        FSignalsWereBlocked = FDataSet.blockSignals(true);
}

void ReportDbDataSet::EnableControls()
{
    if (FDisabled == 0)
        return;
    if (--FDisabled == 0) {
        FDataSet.blockSignals(FSignalsWereBlocked);
        // Views that were not told of the moves show the current record again.
        if (!FSignalsWereBlocked && FDataSet.Active())
            emit FDataSet.CurrentRowChanged(FDataSet.RecNo());
    }
}

// ---------------------------------------------------------------- linked detail

ReportLinkedDataSet::ReportLinkedDataSet(ReportDataSet &ADetail, const QStringList &ADetailFields,
                                         const ReportDataSet &AMaster, const QStringList &AMasterFields)
    : FDetail(ADetail), FDetailFields(ADetailFields)
{
    SetUserName(ADetail.UserName());
    // The master's values are read once here, so moving the master later does not change the link;
    // another master record needs a new object.
    for (const QString &field : AMasterFields)
        FMasterValues << AMaster.Value(field);
    for (const QString &field : ADetailFields) {
        if (!ADetail.HasField(field))
            ADetail.Value(field); // raises the unknown-field error
    }
}

void ReportLinkedDataSet::Open()
{
    if (!FDetail.Active())
        FDetail.Open();
    FRows.clear();
    // Walks the whole detail and keeps the numbers of the matching records; First() below then
    // moves the detail to the first of them. The first unequal field ends the comparison, and with
    // no link fields each record matches.
    for (FDetail.First(); !FDetail.Eof(); FDetail.Next()) {
        bool match = true;
        for (int i = 0; i < FDetailFields.size() && match; ++i) {
            const QVariant value = FDetail.Value(FDetailFields[i]);
            const QVariant &master = FMasterValues[i];
            // Null links nothing; numbers of different types still compare.
            match = !value.isNull() && !master.isNull() && QVariant::compare(value, master) == QPartialOrdering::Equivalent;
        }
        if (match)
            FRows.push_back(FDetail.RecNo());
    }
    FActive = true;
    First();
}

} // namespace report

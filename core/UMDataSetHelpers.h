#pragma once
// Helpers the data windows use on their datasets: opening or executing,
// reopening with a return to the same record, opening with the shared
// fetch progress window, the key values of the current record, a copy of
// the current record, persistent calculated fields, and sizes scaled to the
// screen's resolution.
//
// A db::DataSet always reads all its rows when it opens, stores empty text
// as null, leaves required fields to the database and tells its views of
// new rows once per opening; so the standard dataset options, fetch-all and
// switching the views off while the rows come in need nothing here.

#include <QString>
#include <QStringList>
#include <QVariantList>

class QWidget;

namespace db {
class DataSet;
}

// True when the statement is an EXECUTE BLOCK: its first two words, after
// blanks and comments, letter case aside.
bool IsExecuteBlockSQL(const QString &ASQL);
// Executes an EXECUTE BLOCK statement (in the dataset's update transaction
// when it has one, with the dataset's parameters); opens anything else.
void OpenOrExecute(db::DataSet &AQuery);
// Closes and opens again.
void Reopen(db::DataSet &AQuery, bool AFetchAll);
void ReopenFetchAll(db::DataSet &AQuery);
// Opens with the shared progress window counting the rows read; the bar
// runs against ACountSQL's value (on the dataset's connection and read
// transaction) when given.
void OpenWithProgress(db::DataSet &AQuery, const QString &ACountSQL = QString());
// The current values of the ";"-separated fields.
QVariantList GetKeyValues(const db::DataSet &AQuery, const QString &AKeyFields);
// Reopens and returns to the record with the same values of AKeyFields
// (default: the dataset's own key fields); without key fields it simply
// reopens.
void RefreshLocate(db::DataSet &AQuery, const QString &AKeyFields = QString());
void RefreshLocateWithProgress(db::DataSet &AQuery, const QString &AKeyFields = QString());
// Appends a copy of the current record's writable fields, except the
// AExcluded ones (letter case aside), and leaves it in insert state. An
// excluded name that is not a field raises "Atribut %s neexistuje" before
// anything is appended.
void CopyCurrentRecord(db::DataSet &AQuery, const QStringList &AExcluded);

// The values of the current row (edit buffer included), one per field.
QVariantList CurrentRowValues(const db::DataSet &AQuery);
// After a save whose write was undone (the commit failed and the
// transaction was rolled back): reads the dataset again and brings back the
// row as the user typed it, a new row again in insert state, an existing
// one in edit state. Nothing of it is left in the database, and saving
// again writes it once.
void RestoreTypedRow(db::DataSet &AQuery, const QVariantList &AValues, bool AWasNew);
// Posts the current row (edit or insert state) and commits the dataset's
// update transaction keeping its context. When the commit fails, nothing
// is half-saved: the transaction is rolled back the same way, the row is
// brought back as typed (RestoreTypedRow) and the error raised again.
void PostAndCommitRetaining(db::DataSet &AQuery);
// The kinds of value a calculated field of a data window holds.
enum class TMCalcFieldKind { String, Integer, Float, Date, Boolean };
// Adds a calculated field of the kind to the closed dataset, with ASize
// (characters for text) only when above 0. The dataset keeps it across
// Close and Open; its OnCalcFields handler gives it a value for every record
// and it is never written. Answers the field's index as
// db::DataSet::AddCalculatedField does.
int CreateCalculatedField(db::DataSet &ADataSet, const QString &AFieldName, TMCalcFieldKind AFieldKind, int ASize);
// ASize scaled by the screen's percentage (pixels per inch * 100 / 96);
// unchanged at 100 % or less.
int ScaleToScreenPPI(int ASize, int APixelsPerInch);
// The same at the primary screen's resolution.
int ScaleToScreenPPI(int ASize);
// The window that owns the dataset, nullptr when its owner is no widget.
QWidget *GetOwnerForm(const db::DataSet &AQuery);

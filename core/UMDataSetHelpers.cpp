/*
 * Opens, reopens, copies and posts datasets on behalf of the forms. The opening routines share one
 * function that runs an EXECUTE BLOCK text as a statement instead of opening it as a dataset.
 * Closing a dataset loses its position and posting ends its edit state, so the routines that need
 * the keys or the typed values afterwards take them first.
 */
#include "core/UMDataSetHelpers.h"

#include "core/UMDBSimpleProgress.h"
#include "core/base/Exception.h"
#include "platform/db/DataSet.h"
#include "platform/db/SqlParams.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>

namespace {

// How many rows go between two reports to the progress window.
constexpr int FetchReportRows = 100;

} // namespace

bool IsExecuteBlockSQL(const QString &ASQL)
{
    return db::LeadingKeywords(ASQL, 2) == QLatin1String("EXECUTE BLOCK");
}

void OpenOrExecute(db::DataSet &AQuery)
{
    if (!IsExecuteBlockSQL(AQuery.SelectSQL())) {
        AQuery.Open();
        return;
    }
    if (!AQuery.Database() || !AQuery.Database()->IsConnected())
        throw db::EFbError(QStringLiteral("Dataset %1 nemá připojenou databázi").arg(AQuery.objectName()));
    // The block runs in the update transaction and is not committed here. The dataset itself is
    // not opened, so callers have to check Active before they use its rows.
    db::Statement statement(*AQuery.Database(), AQuery.UpdateTransaction(), AQuery.SelectSQL());
    // The statement is a separate object, so the values set on the dataset are carried over by
    // parameter name.
    for (const QString &name : statement.ParamNames())
        statement.SetParam(name, AQuery.Param(name));
    statement.Execute();
    statement.Close();
}

void Reopen(db::DataSet &AQuery, bool AFetchAll)
{
    AQuery.Close();
    if (AFetchAll)
        ReopenFetchAll(AQuery);
    else
        OpenOrExecute(AQuery);
}

void ReopenFetchAll(db::DataSet &AQuery)
{
    // A dataset reads all its rows anyway.
    OpenOrExecute(AQuery);
}

void OpenWithProgress(db::DataSet &AQuery, const QString &ACountSQL)
{
    // A window that someone else shows stays his.
    const bool own = GetMDBSimpleProgress() == nullptr;
    // The ownership test above must come first, because this call makes a window current. The weak
    // pointer matters because the window can be destroyed while events are processed, for example
    // when the program quits.
    QPointer<TFormMDBSimpleProgress> progress = ShowMDBSimpleProgress(GetOwnerForm(AQuery));
    QCoreApplication::processEvents();
    const auto previous = AQuery.OnFetchRow;
    try {
        qint64 total = 0;
        if (!ACountSQL.trimmed().isEmpty() && AQuery.Database())
            total = db::Statement::QueryValue(*AQuery.Database(), AQuery.GetTransaction(), ACountSQL).toLongLong();
        // The callback refers to the local progress pointer, so the previous handler has to be put
        // back on both ways out of this function.
        AQuery.OnFetchRow = [&progress, total](db::DataSet &, int ARows) {
            if (ARows % FetchReportRows != 0 || !progress)
                return;
            // With a total of 250, row 200 reports 80. The cap covers rows added since the count,
            // and -1 is passed when there is no total. The 64-bit product is needed: 30,000,000
            // rows times 100 no longer fits an int.
            const int position = total > 0 ? static_cast<int>(qMin<qint64>(ARows * qint64(100) / total, 100)) : -1;
            progress->ShowProgress(pkProgress, position, QStringLiteral("Načítám data"));
        };
        OpenOrExecute(AQuery);
    } catch (...) {
        AQuery.OnFetchRow = previous;
        if (own)
            delete progress.data();
        throw;
    }
    AQuery.OnFetchRow = previous;
    if (own)
        delete progress.data();
}

QVariantList GetKeyValues(const db::DataSet &AQuery, const QString &AKeyFields)
{
    QVariantList values;
    // "ID; KOD" gives the values of ID and KOD in that order, the order in which Locate gets the
    // names.
    for (const QString &name : AKeyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        values << AQuery.Value(name.trimmed());
    return values;
}

namespace {

void DoRefreshLocate(db::DataSet &AQuery, const QString &AKeyFields, const std::function<void()> &AOpen)
{
    QString keys = AKeyFields.trimmed();
    // Without names from the caller the dataset's own key fields identify the record.
    if (keys.isEmpty())
        keys = AQuery.KeyFields().join(QLatin1Char(';'));
    // An empty or closed dataset has no record to return to.
    const bool locate = !keys.isEmpty() && AQuery.Active() && AQuery.RecNo() >= 0;
    const QVariantList values = locate ? GetKeyValues(AQuery, keys) : QVariantList();
    AQuery.Close();
    AOpen();
    // A dataset that was executed rather than opened is still closed here and has no rows to
    // search. A record that has vanished is not reported.
    if (locate && AQuery.Active())
        AQuery.Locate(keys, values);
}

} // namespace

void RefreshLocate(db::DataSet &AQuery, const QString &AKeyFields)
{
    DoRefreshLocate(AQuery, AKeyFields, [&AQuery] { OpenOrExecute(AQuery); });
}

void RefreshLocateWithProgress(db::DataSet &AQuery, const QString &AKeyFields)
{
    DoRefreshLocate(AQuery, AKeyFields, [&AQuery] { OpenWithProgress(AQuery); });
}

void CopyCurrentRecord(db::DataSet &AQuery, const QStringList &AExcluded)
{
    // Checked before anything changes, so an unknown name leaves the dataset on its current row.
    for (const QString &name : AExcluded)
        if (!AQuery.FindField(name))
            throw Exception(QStringLiteral("Atribut %1 neexistuje").arg(name));
    // The values are collected first because Append moves to the new row, and Value would then
    // read from that one.
    QList<QPair<int, QVariant>> values;
    for (int i = 0; i < AQuery.FieldCount(); ++i) {
        const db::FieldDef &field = AQuery.Field(i);
        // Fields that are computed or have no Origin are left out of the copy, as are the excluded
        // names, whatever their case.
        if (field.Computed || field.Origin.isEmpty() || AExcluded.contains(field.Name, Qt::CaseInsensitive))
            continue;
        values.append({i, AQuery.Value(i)});
    }
    AQuery.Append();
    for (const auto &[field, value] : values)
        AQuery.SetValue(field, value);
}

int CreateCalculatedField(db::DataSet &ADataSet, const QString &AFieldName, TMCalcFieldKind AFieldKind, int ASize)
{
    short sqlType = SQL_VARYING;
    switch (AFieldKind) {
    case TMCalcFieldKind::String: sqlType = SQL_VARYING; break;
    case TMCalcFieldKind::Integer: sqlType = SQL_LONG; break;
    case TMCalcFieldKind::Float: sqlType = SQL_DOUBLE; break;
    case TMCalcFieldKind::Date: sqlType = SQL_TYPE_DATE; break;
    case TMCalcFieldKind::Boolean: sqlType = SQL_BOOLEAN; break;
    }
    return ADataSet.AddCalculatedField(AFieldName, sqlType, ASize > 0 ? ASize : 0);
}

int ScaleToScreenPPI(int ASize, int APixelsPerInch)
{
    // Integer arithmetic rounds down: 120 dpi gives 125 percent, so 16 becomes 20 and 10 becomes
    // 12. At 72 dpi the result is 75 percent and the size stays as it is, since sizes are never
    // reduced.
    const int percent = APixelsPerInch * 100 / 96;
    return percent <= 100 ? ASize : ASize * percent / 100;
}

int ScaleToScreenPPI(int ASize)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a screen 96 dpi is assumed, which leaves the size unchanged.
    return ScaleToScreenPPI(ASize, screen ? qRound(screen->logicalDotsPerInch()) : 96);
}

QWidget *GetOwnerForm(const db::DataSet &AQuery)
{
    // Only the direct parent is looked at; when it is not a widget there is no owner form.
    auto *owner = qobject_cast<QWidget *>(AQuery.parent());
    return owner ? owner->window() : nullptr;
}

QVariantList CurrentRowValues(const db::DataSet &AQuery)
{
    QVariantList values;
    // Every field is included, so a position in the list equals the field index that
    // RestoreTypedRow uses.
    for (int i = 0; i < AQuery.FieldCount(); ++i)
        values << AQuery.Value(i);
    return values;
}

void RestoreTypedRow(db::DataSet &AQuery, const QVariantList &AValues, bool AWasNew)
{
    if (AQuery.State() == db::DataSetState::Edit || AQuery.State() == db::DataSetState::Insert)
        AQuery.Cancel();
    // The row read again (a new one is gone: its insert was undone).
    QVariantList keys;
    // The keys come from the saved values, because Cancel has already dropped the typed row.
    for (const QString &key : AQuery.KeyFields())
        keys << AValues.value(AQuery.FieldIndex(key));
    AQuery.Close();
    AQuery.Open();
    const bool found = !AWasNew && !keys.isEmpty() && AQuery.Locate(AQuery.KeyFields().join(QLatin1Char(';')), keys);
    // A row that is new or cannot be found is offered as a new record holding the typed values.
    if (found)
        AQuery.Edit();
    else
        AQuery.Append();
    for (int i = 0; i < AQuery.FieldCount() && i < AValues.size(); ++i) {
        const db::FieldDef &field = AQuery.Field(i);
        // Computed and calculated fields are not written back; only the others take the saved
        // values.
        if (!field.Computed && !field.Calculated)
            AQuery.SetValue(i, AValues.at(i));
    }
}

void PostAndCommitRetaining(db::DataSet &AQuery)
{
    // Both must be read before Post, which ends the insert state. An error from Post itself passes
    // straight to the caller, without a rollback here.
    const bool wasNew = AQuery.State() == db::DataSetState::Insert;
    const QVariantList typed = CurrentRowValues(AQuery);
    AQuery.Post();
    db::Transaction *transaction = AQuery.UpdateTransaction();
    if (!transaction || !transaction->Active())
        return;
    try {
        transaction->CommitRetaining();
    } catch (...) {
        // The rollback undoes the posted change but keeps the transaction open. The row then
        // returns to editing with the user's values, and the commit error is passed on.
        transaction->RollbackRetaining();
        RestoreTypedRow(AQuery, typed, wasNew);
        throw;
    }
}

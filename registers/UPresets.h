#pragma once
// The pick lists of the edit controls: a state, a company or a WPS/BPS
// document chosen in one dialog (TFormSelectGrid), positioned on the
// control's current value; the chosen row's key is written back into the
// control. Companies can be added and edited in the list.

#include "core/UFormModalDialog.h"

#include <QVariant>

#include <functional>
#include <memory>

class QAbstractItemModel;
class QAction;
class QComboBox;
class QTableView;
class QToolBar;
class TMSelectGridModel;

namespace db {
class DataSet;
class DataSetModel;
class Transaction;
} // namespace db

class TFormSelectGrid : public TFormModalDialog
{
    Q_OBJECT
public:
    enum TPresetsView { tvStaty, tvPodniky, tvWPS };

    explicit TFormSelectGrid(QWidget *AParent = nullptr);
    ~TFormSelectGrid() override;

    // The view: its columns, their captions and the sort order.
    void SetPresetsView(TPresetsView AView);
    TPresetsView PresetsView() const { return FView; }
    // The rows: a dataset of the caller, nullptr for the dialog's own query,
    // or a list model (the presets module's states).
    void SetPresetsDataSet(db::DataSet *ADataSet);
    void SetPresetsList(QAbstractItemModel *AList);
    // Only while the own query is the source: its SQL (the condition, when
    // given, as an extra where condition), read again, first row.
    void OpenPresets(const QString &ASQL, const QString &ACondition);
    // Makes the first row whose field equals AValue (exactly) current, or
    // the first row; answers whether it was found.
    bool LocatePresets(const QString &AFieldName, const QVariant &AValue);
    // A field of the current row.
    QVariant CurrentValue(const QString &AFieldName) const;
    // Whether the source has the field.
    bool HasField(const QString &AFieldName) const;
    bool IsColumnShown(const QString &AFieldName) const;
    int RowCount() const;

    // The company toolbar "Předvolby".
    void ActionNewPodnikExecute();
    void ActionEditPodnikExecute();
    void ActionExportExecute();
    void UpdateActions();

    QTableView *cxGridPresets = nullptr;
    QToolBar *dxBarPodniky = nullptr;
    QAction *ActionNewPodnik = nullptr;
    QAction *ActionEditPodnik = nullptr;
    QAction *ActionExport = nullptr;
    db::DataSet *IBCQueryPresets = nullptr;

    // The company dialog (tests replace it).
    std::function<bool(db::DataSet &)> OnEditPodnik;

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    int ColumnOf(const QString &AFieldName) const;
    void SetSourceModel(QAbstractItemModel *AModel);
    void ApplyView();
    // The company dialog over the own query's row being inserted or
    // edited; saved: the presets reloaded and the row made current.
    void EditCompanyRow();

    TPresetsView FView = tvStaty;
    std::unique_ptr<db::Transaction> IBCTrSelectGrid;
    db::DataSet *FDataSet = nullptr;        // the source when a dataset
    QAbstractItemModel *FList = nullptr;    // the source when a list
    db::DataSetModel *FOwnModel = nullptr;
    db::DataSetModel *FCallerModel = nullptr;
    TMSelectGridModel *FSorted = nullptr;
};

// The company pick list of the given editor: the value shown is NAZEV.
// Writes AValue into the editor (a lookup box, combo or line edit) and,
// when it is bound to a field of its window, into that field.
void SetPickedValue(QWidget *AEditor, const QVariant &AValue);
// The value an editor shows (its key, or its text).
QVariant PickerValue(QWidget *AEditor);

// "Výběr státu": AState becomes the chosen STAT on OK.
bool SelectState(QString &AState);
bool SelectStateForEdit(QWidget *AEdit);
// "Výběr firmy" over PODNIKY (ACondition: an extra where condition of the
// program, never user text); the control gets AResultField of the chosen
// company.
bool SelectCompanyForEdit(QWidget *AEdit, const QString &AResultField, const QString &ACondition);
// "Výběr WPS" / "Výběr BPS" (kind 0 or 1; any other raises "Neznámý typ
// WPS" before any window is shown) over the caller's dataset or the
// documents with METODA1, their layers' most frequent method.
bool SelectWPS(int AKind, QComboBox *ACombo, const QString &ACondition, db::DataSet *ADataSet);
// The select of SelectWPS's own query for table "WPS" or "BPS".
QString WPSPresetsSQL(const QString &ATable);

#pragma once
// The EN exam-record dialog: edits one row of an EN exam table, composing
// its designation from the WPS/BPS and the elements typed. The row stays in
// insert or edit state for the caller to post or cancel.
//
// TFormEditZkouskaEN is the common base of the dialogs of the standards;
// it is never shown by itself (RunENExamDialog runs a created one). How a
// dialog of a standard builds on it:
// - Constructor: the base builds the common controls on the tabs "Údaje o
//   zkoušce" (MainGrid(); AddMainRow appends a row) and "Ostatní"; the
//   subclass sets FWPSType, calls SetAllowedENCodes, adds its own controls
//   with their required-value validators (AddRequiredFieldValidator for an
//   editor bound to a field: it judges the row's value and honours
//   "enabled"/"visible"), and may remove base controls (RemoveControls,
//   which drops their validators and leaves the members null, so check a
//   base control member before using it).
// - BindEditors(): the base first, then Engine().Bind(editor, field) for
//   the subclass's editors. Every bound editor posts its value at once.
// - InitDialog(): the base first (caption, the document query's
//   transaction, HookEditors, then the after-change list), then set the
//   document query's SQL (WPSDataset()->SetSelectSQL), open it and call
//   Engine().ShowRow() so the WPS box shows the row's document.
// - HookEditors(): the base first, then HookEditor(editor, true) for each
//   editor whose change decides other controls: "true" puts it on the
//   after-change list, whose handlers run once at the end of the base's
//   InitDialog, so every dependent control starts as the row asks.
// - EditValueChanged(editor): the base first (it composes the designation
//   at its end), then the subclass's rules for that editor through
//   EnableControls / ShowControls (disabled or hidden means empty) and
//   SetFieldValue. A value set by SetFieldValue runs the handlers of the
//   hooked editors of that field, as a change by the user does; when a
//   rule changes a value the designation uses after the base composed,
//   compose again with ComposeDesignation(false).
// - ApplyWPS(name): the base first; when it answers true, copy more fields
//   with CopyWPSField / CopyWPSParams inside a
//   TExamRecordEngine::TSuspendComposing, then ComposeDesignation(false).
// - ValidateControls(raise): the base first, then the subclass's checks,
//   each raising EMEControlDataError on its control (ValidateControl).
// The rules that need no window are best written as pure functions over a
// row (IMEDataRow, e.g. TDataSetRow of Dataset()) that answer control
// states and values (see ENRecordRules below and ExamRecordRules in
// UExamRecordEngine.h), and tested without a window.

#include "core/UFormModalDialog.h"
#include "core/base/METypes.h"
#include "examrules/IMEDataRow.h"
#include "protocols/UExamRecordEngine.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <memory>

class QAction;
class QCheckBox;
class QDateEdit;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QToolButton;
class TMEWeldersENExam;
class TMLookupComboBox;

namespace db {
class DataSet;
class DataSetModel;
class Transaction;
} // namespace db

class TFormEditZkouskaEN : public TFormModalDialog
{
    Q_OBJECT
public:
    explicit TFormEditZkouskaEN(QWidget *AParent = nullptr);
    ~TFormEditZkouskaEN() override;

    TTypZkousky ExamType() const { return FExamType; }
    void SetExamType(TTypZkousky AValue) { FExamType = AValue; }
    TWPSType WPSType() const { return FWPSType; }
    // The document query (IBCQueryWPS).
    db::DataSet *WPSDataset() const { return FQueryWPS; }
    // "BPS" for a brazing dialog, else "WPS".
    QString WPSTableName() const;
    QString WPSFieldName() const { return WPSTableName(); }
    const QList<int> &AllowedENCodes() const { return FAllowedENCodes; }
    bool EnableCalcZkouska() const { return FEngine.ComposingAllowed(); }
    void SetEnableCalcZkouska(bool AValue) { FEngine.SetComposingAllowed(AValue); }
    TExamRecordEngine &Engine() { return FEngine; }

    // The edited row becomes the dialog's data source (SetDataset).
    void SetDataSource(db::DataSet &ADataset);
    // Sets the dialog up for the edited row (composing is off meanwhile,
    // see RunENExamDialog).
    virtual void InitDialog();
    // Locates the document ANAme and copies its values; false when there
    // is no such document (the row is left as it was).
    virtual bool ApplyWPS(const QString &AName);
    // The change handler of every hooked editor.
    virtual void EditValueChanged(QWidget *AEditor);
    // "Uložit": validation, then in automatic mode the designation composed
    // with raising; the first failure raises (and the dialog stays open).
    virtual void SaveRecord();
    // "Upravit WPS": the wizard of the document, then the document applied
    // again, keeping the chosen standard.
    void EditExamWPS();
    // The required-value validators (the base's first); a hidden control
    // is not checked, one on the other tab page is.
    bool ValidateControls(bool ABRaiseError) override;

    // The common controls.
    QPointer<QTabWidget> PageControl;
    QPointer<QWidget> tsMain;
    QPointer<QWidget> tsOther;
    QPointer<TMLookupComboBox> cxDBlcbWPS;
    QPointer<QToolButton> btnSelectWPS;
    QPointer<TMLookupComboBox> cxDBlcbCisloEN;
    QPointer<QLineEdit> cxDBteTvar;
    QPointer<QLineEdit> cxDBteDruh;
    QPointer<QLineEdit> cxDBteZaklMat1;
    QPointer<QLineEdit> cxDBteZaklmat2;
    QPointer<QLineEdit> cxDBteZaklMat1Spec;
    QPointer<QLineEdit> cxDBteZaklmat2Spec;
    QPointer<QLineEdit> cxDBtePridmat1;
    QPointer<QLineEdit> cxDBtePridmat2;
    QPointer<QLineEdit> cxDBtePridmat1Spec;
    QPointer<QLineEdit> cxDBtePridmat2Spec;
    QPointer<QLineEdit> cxDBteMetoda1;
    QPointer<QLineEdit> cxDBteMetoda2;
    QPointer<QLineEdit> cxDBteTloustka;
    QPointer<QLineEdit> cxDBteTloustka2;
    QPointer<QLineEdit> cxDBceTloustkaMetodou1;
    QPointer<QLineEdit> cxDBtePrumer;
    QPointer<QDateEdit> cxDBdeDatumZkousky;
    QPointer<QDateEdit> cxDBdeVizualni;
    QPointer<QDateEdit> cxDBdeDatumTeorie;
    QPointer<QCheckBox> cxcbZkouska;
    QPointer<QLineEdit> cxDBteZkouska;
    QPointer<QPlainTextEdit> cxDBMemoPoznamka;
    QPointer<QLabel> lblWPS;
    QPointer<QLabel> lblCisloEN;
    QPointer<QLabel> lblTvar;
    QPointer<QLabel> lblDruh;
    QPointer<QLabel> lblZaklMat1;
    QPointer<QLabel> lblZaklMat2;
    QPointer<QLabel> lblPridmat1;
    QPointer<QLabel> lblPridmat2;
    QPointer<QLabel> lblMetoda1;
    QPointer<QLabel> lblMetoda2;
    QPointer<QLabel> lblTloustka;
    QPointer<QLabel> lblTloustkaMetodou1;
    QPointer<QLabel> lblPrumer;
    QAction *ActionSave = nullptr;
    QAction *ActionCancel = nullptr;
    QAction *ActionEditExamWPS = nullptr;
    TMEWeldersENExam *MEWeldersENExam1 = nullptr;

protected:
    // Binds the editors to the edited row (InitDialog calls it before
    // hooking them); subclasses bind their own after the base's.
    virtual void BindEditors();
    // Copies the layer parameters of the located WPS into the row.
    virtual void CopyWPSParams();
    // Attaches EditValueChanged to the editors.
    virtual void HookEditors();
    // The designation of the row: Null when the elements do not validate,
    // or the error passed on with ARaise. While composing is allowed the
    // designation editor shows the result.
    QVariant ComposeDesignation(bool ARaise);
    // The located document's ASource into the row's ATarget (default:
    // ASource); without ARequired nothing happens when the row lacks it.
    void CopyWPSField(const QString &ASource, bool ARequired, const QString &ATarget = QString());
    // Disabled or hidden means empty.
    void EnableControls(const QList<QWidget *> &AControls, bool AEnabled);
    void ShowControls(const QList<QWidget *> &AControls, bool AVisible);
    // HookEditor(editor, run at the end of initialisation).
    void HookEditor(QWidget *AEditor, bool AAfterInit);
    // The standards the standard editor offers; a value no longer offered
    // is cleared.
    void SetAllowedENCodes(const QList<int> &ACodes);
    // Copies the layer parameters of the located BPS into the row.
    virtual void CopyBPSParams();
    // Opens the wizard of the document ANumber (the WPS or BPS wizard).
    virtual void EditDocument(const QString &ANumber);
    // A required-value validator over the field AField that AEditor is
    // (or will be) bound to: it judges the row's value, and takes
    // AValidateWhen into account (a property validator would not).
    TMBaseValidator *AddRequiredFieldValidator(QWidget *AEditor, const QString &AField, const QString &AErrorMsg,
                                               TMValidateWhen AValidateWhen);
    // Removes (deletes) controls of the base that a standard does not
    // have, with their validators; the members that named them become null.
    void RemoveControls(const QList<QWidget *> &AControls);

    // The edited row's values (Engine().FieldValue / SetFieldValue).
    bool HasField(const QString &AField) const { return FEngine.HasField(AField); }
    QVariant FieldValue(const QString &AField) const { return FEngine.FieldValue(AField); }
    void SetFieldValue(const QString &AField, const QVariant &AValue) { FEngine.SetFieldValue(AField, AValue); }

    // The grid of the main tab: label column 0, editors in columns 1..3;
    // rows 0 .. MainGridRowCount() - 1 are the base's.
    QGridLayout *MainGrid() const { return FMainGrid; }
    int MainGridRowCount() const;
    // A row "label, editors..." appended to the main tab's grid.
    void AddMainRow(QLabel *ALabel, const QList<QWidget *> &AEditors);

    TWPSType FWPSType = wtWPS;
    QList<int> FAllowedENCodes;

private:
    void CreateControls();
    void PrepareWPSQuery();
    void WPSQueryAfterOpen();
    void WPSQueryCalcFields();
    void SelectWPSDocument();
    void UpdateEditWPSAction();
    void ShowSecondThickness(bool AVisible);

    TTypZkousky FExamType = tzUnknown;
    TExamRecordEngine FEngine;
    db::DataSet *FQueryWPS = nullptr;
    db::DataSetModel *FWPSModel = nullptr;
    std::unique_ptr<db::Transaction> FWPSTransaction;
    QGridLayout *FMainGrid = nullptr;
    int FBaseRows = 0;
    bool FApplyingWPS = false;
    TMBaseValidator *FPrumerValidator = nullptr;
};

// Runs a created record dialog the way every EN record dialog is run: kind
// and row given, composing off, the row as data source, InitDialog,
// composing on, shown modally, freed. True when closed with "Uložit"; the
// row stays in insert or edit state for the caller, also on Storno.
bool RunENExamDialog(std::unique_ptr<TFormEditZkouskaEN> ADialog, TTypZkousky AExamType, db::DataSet &ADataset);
// The same steps without showing it (the dialog stays the caller's):
// what RunENExamDialog does before ShowModal.
void PrepareENExamDialog(TFormEditZkouskaEN &ADialog, TTypZkousky AExamType, db::DataSet &ADataset);

// Opens the record dialog of the exam kind (kinds 4-8; the dialogs of the
// four standards and the EN 13067 one) on a row in insert or edit
// state; true when the user confirmed it.
bool EditENExamRecord(TTypZkousky AExamType, db::DataSet &ADataset);

namespace ENRecordRules {

// One part appended to a summary text: texts are trimmed and a blank text
// counts as Null; a given A is appended after one blank (when the text is
// not empty), and a given B after ASeparator.
void AppendSummaryPart(QString &AText, const QVariant &A, const QVariant &B, const QString &ASeparator);

// The summary columns of a document row (the document query's calculated
// fields); an empty summary is Null. AWPSKind: C_DODATEK is made (WPS
// documents only). Thicknesses and diameters are written as the
// designation object writes them.
struct TWPSSummary
{
    QVariant Metoda, ZaklMat, PridMat, Rozmer, Dodatek, Zkouska;
};
TWPSSummary WPSSummary(const IMEDataRow &ARow, const TMEWeldersENExam &AFormat, bool AWPSKind);

// The states of the base dialog's dependent controls for a row.
struct TENRecordStates
{
    bool ZaklMat1Spec = false, ZaklMat2Spec = false; // enabled
    bool PridMat1Spec = false, PridMat2Spec = false; // enabled
    bool TloustkaMetodou1 = false;                   // shown (and enabled)
    bool SecondThickness = false;                    // second thickness box shown
};
TENRecordStates ENRecordStates(const IMEDataRow &ARow);

} // namespace ENRecordRules

#pragma once
// What the WPS and BPS wizards share: a QWizard inside a modal dialog over
// the caller's header row and transaction, the page-leaving rules run in
// both directions (an error keeps the page), the uniqueness of the number,
// the picture page, the layer page with its renumbering and its add, edit,
// delete and copy actions, and the save and cancel that commit or roll
// back. Each kind gives its pages and rules.

#include "core/UFormModalDialog.h"
#include "platform/db/DataSet.h"

#include <functional>
#include <memory>

class QLineEdit;
class QRadioButton;
class QTableView;
class QWizard;
class QWizardPage;
class TFrameWPSImages;

namespace db {
class DataSetModel;
class Transaction;
}

// The names and texts of one kind of document.
struct TWizardDocumentDef
{
    QString Word;            // "WPS" or "BPS": table, key column and texts
    QString LayerSQL;        // the layer query, with the parameter :<Word>
    QStringList LayerColumns; // the grid's columns: field, caption, field, caption…
    int ImagesPage = 0;
    int LayersPage = 0;
    QString NoLayerQuestion;
};

class TFormWizardDocument : public TFormModalDialog
{
    Q_OBJECT
public:
    ~TFormWizardDocument() override;

    QWizard *Wizard() const;
    // Moves as the buttons do; false when a rule kept the page (its error
    // went to the error display).
    bool Next();
    bool Back();

    // Initialises the wizard on a header row in insert or edit state.
    virtual void Prepare(db::DataSet &AHeader) = 0;
    // The page-leaving rules (AFrom to ATo); an error is raised.
    virtual void LeavePage(int AFrom, int ATo) = 0;
    // The checks of the technical page, also run by the save.
    virtual void CheckTechnical() = 0;
    // The number typed must not be another document's (skipped for an
    // existing document whose number did not change).
    void CheckUniqueness();

    // "&Uložit": the technical checks, the no-layer question ("No" starts
    // adding a layer and stops), the pictures, post and commit.
    void Save();
    // "&Storno": the row cancelled, the update transaction rolled back.
    void Cancel();

    // Layers: numbered 1, 2, … in their order; answers their count and the
    // highest last bead.
    int RenumberLayers(int *AHighestBead = nullptr);
    void AddLayer();
    void EditLayer();
    void DeleteLayer();
    void CloneLayer();
    db::DataSet &Layers() { return *FLayers; }
    void UpdateLayerActions();
    QAction *AddLayerAction() const { return FAddLayer; }
    QAction *EditLayerAction() const { return FEditLayer; }
    QAction *DeleteLayerAction() const { return FDeleteLayer; }
    QAction *CloneLayerAction() const { return FCloneLayer; }

    // The layer dialog on the layer row and the header (tests install
    // their own).
    std::function<bool(db::DataSet &ALayer, db::DataSet &AHeader)> OnEditLayer;

    QLineEdit *NumberEdit() const { return FNumber; }
    QRadioButton *PRadio() const { return FPRadio; }
    QRadioButton *QualifiedRadio() const { return FQualified; }
    TFrameWPSImages *Images() const { return FImages; }
    db::DataSet *Header() const { return FHeader; }

    // "Nová WPS \"%s\"" or "WPS \"%s\"" with the number.
    void RefreshCaption();

protected:
    TFormWizardDocument(const TWizardDocumentDef &ADef, QWidget *AParent);

    // A page of the wizard.
    QWizardPage *AddPage(int AId, const QString &ATitle, const QString &ASubTitle);
    // The number, the two type buttons, the picture page and the layer page.
    void BuildNumberEditors(QWidget *AParent, const QString &AHint, const QString &AQualifiedCaption);
    void BuildImagesPage(QWizardPage *APage);
    void BuildLayersPage(QWizardPage *APage);
    // A line editor for a number column (a decimal comma is accepted).
    QLineEdit *NumberEditor(const QString &AField, QWidget *AParent);
    // Binds every line editor and check box whose object name is a column.
    void BindByObjectNames();
    // The start of Prepare: the header, the new-document caption or the
    // type of an existing one ("Neznámý typ %s"); the last manufacturer.
    void PrepareHeader(db::DataSet &AHeader);
    // The end of Prepare: editors loaded, pictures, layers, first page.
    void PrepareFinish();
    // The page after ACurrent; -2 leaves it to QWizard.
    virtual int NextPageId(int ACurrent) const;
    // The rule that follows a change of a dependent editor.
    virtual void DependencyRule(QWidget *AEditor);
    // A dependent editor posts its value at once and runs DependencyRule.
    void ConnectDependentEditor(QWidget *AEditor);

    // Typed values to the row (numbers with a decimal comma too).
    void StoreEditors();
    // The type from the radio buttons; neither raises on the p button.
    void StoreType();
    void PostHeaderKeepEditing();
    void ReopenLayers();
    db::Transaction *ReadTransaction() const;
    db::Transaction *UpdateTransaction() const;

    TWizardDocumentDef FDef;
    db::DataSet *FHeader = nullptr;
    bool FPreparing = false;
    bool FPosting = false;
    QLineEdit *FNumber = nullptr;
    QRadioButton *FPRadio = nullptr;
    QRadioButton *FQualified = nullptr;
    TFrameWPSImages *FImages = nullptr;
    QList<QLineEdit *> FNumberEdits;

private:
    class TWizard;
    bool RunLeaveRules(int AFrom, int ATo);
    void AppendLayerAfter(const std::function<void()> &AFill);

    TWizard *FWizard;
    std::unique_ptr<db::DataSet> FLayers;
    db::DataSetModel *FLayersModel = nullptr;
    QTableView *FLayerGrid = nullptr;
    QAction *FAddLayer = nullptr, *FEditLayer = nullptr, *FDeleteLayer = nullptr, *FCloneLayer = nullptr;
};

// Prepares and runs the wizard on the header row: OK commits (in the
// wizard) and answers true; otherwise the row is cancelled and the update
// transaction rolled back.
bool RunDocumentWizard(TFormWizardDocument &AWizard, db::DataSet &AHeader);
// Opens the document of that number in a transaction of its own and runs
// AEdit on it; raises "<Word> č. \"%s\" neexistuje" when there is none.
bool EditDocumentByNumber(const QString &AWord, const QString &ANumber,
                          const std::function<bool(db::DataSet &)> &AEdit);

// True while the dataset is in insert or edit state.
bool IsEditing(const db::DataSet *ADataSet);

// What the layer dialogs share: the buttons "&Mapa znaků", "&Uložit"
// (ASave) and "&Storno", and the run of a prepared dialog on a layer row,
// which closes the character map and cancels the row unless it ends with OK.
QLayout *LayerDialogButtons(TFormModalDialog &ADialog, const std::function<void()> &ASave);
bool RunLayerDialog(TFormModalDialog &ADialog, db::DataSet &ALayer);

// Number columns typed in line editors: shown without the trailing zeros
// of the column's scale, stored from a decimal comma or point; a text that
// is no number raises on its editor.
void LoadNumberEditors(TMDataBindings &ABindings, const QList<QLineEdit *> &AEdits);
void StoreNumberEditors(TMDataBindings &ABindings, db::DataSet &ARow, const QList<QLineEdit *> &AEdits);

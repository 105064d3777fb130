#pragma once
// The WPS wizard: one welding procedure specification (header row of WPS,
// its layers in WPSVRSTVY and its two pictures) in six pages. It works
// inside the caller's transaction: the header is posted when the user
// leaves the picture page or enters the layer page, layers post at once,
// and only "&Uložit" commits; "&Storno" rolls back to the last commit.

#include "core/UFormModalDialog.h"

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QTableView;
class QWizard;
class TFrameWPSImages;
class TMLookupComboBox;

namespace db {
class DataSetModel;
}

class TFormWizardWPS : public TFormModalDialog
{
    Q_OBJECT
public:
    enum TPage { wcpWelcome, wcpWPS, wcpAutomatWelding, wcpTepelneZpracovani, wcpImages, wcpVrstvy };

    explicit TFormWizardWPS(QWidget *AParent = nullptr);
    ~TFormWizardWPS() override;

    // Initialises the wizard on a header row in insert or edit state;
    // raises "Neznámý typ WPS" for a type other than 'p' and 'q'.
    void Prepare(db::DataSet &AHeader);

    QWizard *Wizard() const;
    // The page-leaving rules (AFrom to ATo); an error is raised and the
    // wizard stays. The wizard's buttons run them in both directions.
    void LeavePage(int AFrom, int ATo);
    // Moves as the buttons do; false when a rule kept the page (the error
    // went to the error display).
    bool Next();
    bool Back();

    // "&Uložit": the technical checks, the no-layer question, post, commit.
    void Save();
    // "&Storno": cancel the row and roll back.
    void Cancel();

    // True while the degree of mechanisation is "P" or "A".
    bool IsAutomatic() const;
    // The rule that follows a change of one of the dependent editors.
    void DependencyRule(QWidget *AEditor);
    void CheckUniqueness();
    void CheckTechnical();

    // Layers.
    // Numbers the layers 1, 2, … in their order; answers their count and
    // the highest last bead.
    int RenumberLayers(int *AHighestBead = nullptr);
    void AddLayer();
    void EditLayer();
    void DeleteLayer();
    void CloneLayer();
    db::DataSet &Layers() { return *FLayers; }
    void UpdateLayerActions();

    // The layer dialog (tests install their own).
    std::function<bool(db::DataSet &ALayer, db::DataSet &AHeader)> OnEditLayer;

    QLineEdit *NumberEdit() const { return FNumber; }
    QRadioButton *PWPSRadio() const { return FPWPS; }
    QRadioButton *QualifiedRadio() const { return FQualified; }
    TMLookupComboBox *MechanisationEdit() const { return FMechanisation; }
    QCheckBox *BetonarskaCheck() const { return FBetonarska; }
    QLineEdit *WPQREdit() const { return FWPAR; }
    TMLookupComboBox *ShapeEdit() const { return FTvar; }
    TMLookupComboBox *KindEdit() const { return FDruh; }
    TMLookupComboBox *JointTypeEdit() const { return FDruhSpoje; }
    QLabel *JointTypeLabel() const { return FDruhSpojeLabel; }
    TMLookupComboBox *PositionEdit() const { return FPoloha; }
    TMLookupComboBox *BaseMaterial1Edit() const { return FZaklmat1; }
    QLineEdit *ThicknessEdit() const { return FTloustka; }
    QLineEdit *Thickness2Edit() const { return FTloustka2; }
    QLineEdit *DiameterEdit() const { return FPrumer; }
    TMLookupComboBox *Root1Edit() const { return FKoren1; }
    TMLookupComboBox *Root2Edit() const { return FKoren2; }
    QLabel *RootLabel() const { return FKorenLabel; }
    TFrameWPSImages *Images() const { return FImages; }
    QAction *AddLayerAction() const { return FAddLayer; }
    QAction *EditLayerAction() const { return FEditLayer; }
    QAction *DeleteLayerAction() const { return FDeleteLayer; }
    QAction *CloneLayerAction() const { return FCloneLayer; }
    // The macro of the material list now in force.
    QString MaterialCondition() const;
    db::DataSet &MaterialList() { return *FZaklmat; }

    void RefreshCaption();

private:
    class TWizard;
    void BuildPages();
    // LeavePage with its error shown; false keeps the page.
    bool RunLeaveRules(int AFrom, int ATo);
    void ReloadMaterialList();
    void PostHeaderKeepEditing();
    void ReopenLayers();
    // Typed values go to the row (numbers with a decimal comma too).
    void StoreEditors();
    void AppendLayerAfter(const std::function<void()> &AFill);

    db::DataSet *FHeader = nullptr;
    std::unique_ptr<db::DataSet> FLayers;
    std::unique_ptr<db::DataSet> FZaklmat;
    db::DataSetModel *FZaklmatModel = nullptr;
    db::DataSetModel *FLayersModel = nullptr;
    TWizard *FWizard = nullptr;
    bool FPreparing = false;
    bool FPosting = false;
    QList<QWidget *> FAfterChangeList;
    QList<QLineEdit *> FNumberEdits;

    QLineEdit *FNumber, *FWPAR, *FCisloVykresu;
    QRadioButton *FPWPS, *FQualified;
    TMLookupComboBox *FMechanisation;
    QCheckBox *FBetonarska;
    QWidget *FVyrobce;
    QPlainTextEdit *FPopis;
    TMLookupComboBox *FTvar, *FDruh, *FDruhSpoje, *FPoloha, *FZaklmat1, *FZaklmat2, *FKoren1, *FKoren2;
    QLabel *FDruhSpojeLabel, *FKorenLabel, *FPrumerLabel;
    QLineEdit *FTloustka, *FTloustka2, *FPrumer;
    TFrameWPSImages *FImages;
    QTableView *FLayerGrid;
    QAction *FAddLayer, *FEditLayer, *FDeleteLayer, *FCloneLayer;
};

// Runs the wizard on a header row in insert or edit state: "&Uložit"
// commits (the transaction kept open) and answers true; otherwise the row
// is cancelled and the update transaction rolled back (kept open).
bool EditWPS(db::DataSet &AHeader);
// Opens the WPS of that number in a transaction of its own and runs
// EditWPS on it; raises "WPS č. \"%s\" neexistuje" when there is none.
bool EditWPSByNumber(const QString &ANumber);

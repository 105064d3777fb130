#pragma once
// The WPS wizard: one welding procedure specification (header row of WPS,
// its layers in WPSVRSTVY and its two pictures) in six pages. It works
// inside the caller's transaction: the header is posted when the user
// leaves the picture page or enters the layer page, layers post at once,
// and only "&Uložit" commits; "&Storno" rolls back to the last commit.

#include "protocols/UWizardDocument.h"

class QCheckBox;
class QLabel;
class TMLookupComboBox;

namespace db {
class DataSetModel;
}

class TFormWizardWPS : public TFormWizardDocument
{
    Q_OBJECT
public:
    enum TPage { wcpWelcome, wcpWPS, wcpAutomatWelding, wcpTepelneZpracovani, wcpImages, wcpVrstvy };

    explicit TFormWizardWPS(QWidget *AParent = nullptr);

    // Initialises the wizard on a header row in insert or edit state;
    // raises "Neznámý typ WPS" for a type other than 'p' and 'q'.
    void Prepare(db::DataSet &AHeader) override;

    void LeavePage(int AFrom, int ATo) override;
    void CheckTechnical() override;

    // True while the degree of mechanisation is "P" or "A".
    bool IsAutomatic() const;
    // The rule that follows a change of one of the dependent editors.
    void DependencyRule(QWidget *AEditor) override;

    QRadioButton *PWPSRadio() const { return PRadio(); }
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
    // The macro of the material list now in force.
    QString MaterialCondition() const;
    db::DataSet &MaterialList() { return *FZaklmat; }

protected:
    int NextPageId(int ACurrent) const override;

private:
    void BuildPages();
    void ReloadMaterialList();

    std::unique_ptr<db::DataSet> FZaklmat;
    db::DataSetModel *FZaklmatModel = nullptr;
    QList<QWidget *> FAfterChangeList;

    QLineEdit *FWPAR;
    TMLookupComboBox *FMechanisation;
    QCheckBox *FBetonarska;
    TMLookupComboBox *FTvar, *FDruh, *FDruhSpoje, *FPoloha, *FZaklmat1, *FZaklmat2, *FKoren1, *FKoren2;
    QLabel *FDruhSpojeLabel, *FKorenLabel, *FPrumerLabel;
    QLineEdit *FTloustka, *FTloustka2, *FPrumer;
};

// Runs the wizard on a header row in insert or edit state: "&Uložit"
// commits (the transaction kept open) and answers true; otherwise the row
// is cancelled and the update transaction rolled back (kept open).
bool EditWPS(db::DataSet &AHeader);
// Opens the WPS of that number in a transaction of its own and runs
// EditWPS on it; raises "WPS č. \"%s\" neexistuje" when there is none.
bool EditWPSByNumber(const QString &ANumber);

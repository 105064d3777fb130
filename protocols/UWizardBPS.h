#pragma once
// The BPS wizard: one brazing procedure specification (header row of BPS,
// its layers in BPSVRSTVY and its two pictures) in four pages, on the
// shared document wizard: manual or fully mechanised brazing, the base
// materials of EN 13133, and an overlap length for overlapped joints.

#include "protocols/UWizardDocument.h"

class QComboBox;
class QLabel;
class TMLookupComboBox;

class TFormWizardBPS : public TFormWizardDocument
{
    Q_OBJECT
public:
    enum TPage { wcpWelcome, wcpBPS, wcpImages, wcpVrstvy };

    explicit TFormWizardBPS(QWidget *AParent = nullptr);

    // Initialises the wizard on a header row in insert or edit state;
    // raises "Neznámý typ BPS" for a type other than 'p' and 'q'.
    void Prepare(db::DataSet &AHeader) override;

    void LeavePage(int AFrom, int ATo) override;
    void CheckTechnical() override;
    // The rule that follows a change of the shape or the joint kind.
    void DependencyRule(QWidget *AEditor) override;

    TMLookupComboBox *MechanisationEdit() const { return FMechanisation; }
    QLineEdit *BPAREdit() const { return FBPAR; }
    TMLookupComboBox *ShapeEdit() const { return FTvar; }
    QComboBox *KindEdit() const { return FDruh; }
    TMLookupComboBox *BaseMaterial1Edit() const { return FZaklmat1; }
    QLineEdit *ThicknessEdit() const { return FTloustka; }
    QLineEdit *DiameterEdit() const { return FPrumer; }
    QLineEdit *OverlapEdit() const { return FPreplatovani; }
    QComboBox *HeatingEdit() const { return FOhrevPlyny; }
    db::DataSet &MaterialList() { return *FZaklmat; }

private:
    void BuildPages();

    std::unique_ptr<db::DataSet> FZaklmat;
    QLineEdit *FBPAR;
    TMLookupComboBox *FMechanisation, *FTvar, *FZaklmat1, *FZaklmat2;
    QComboBox *FDruh, *FOhrevPlyny;
    QLabel *FPrumerLabel;
    QLineEdit *FTloustka, *FPrumer, *FPreplatovani;
};

// As EditWPS and EditWPSByNumber, on the table BPS.
bool EditBPS(db::DataSet &AHeader);
bool EditBPSByNumber(const QString &ANumber);

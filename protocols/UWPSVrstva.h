#pragma once
// One layer of a WPS (table WPSVRSTVY): beads, welding process and metal
// transfer, filler material and gas, electrical values, torch movement.
// The checks follow the process: a shielding gas for 13x and 14x, then,
// for manual and partly mechanised welding, the metal transfer for 131,
// 135 and 138, the current type for 1xx and 2xx, and for WPS of the
// ISO 9606-1 materials the filler group.

#include "core/UFormModalDialog.h"

class QAction;
class QLabel;
class QLineEdit;
class TMLookupComboBox;
class QComboBox;

class TFormEditWPSVrstva : public TFormModalDialog
{
    Q_OBJECT
public:
    explicit TFormEditWPSVrstva(QWidget *AParent = nullptr);

    // The layer row (insert or edit state) and the document's header row.
    void Prepare(db::DataSet &ALayer, db::DataSet &AHeader);

    // "&Uložit": the checks, then the layer is posted and the dialog
    // closes with OK. A declined question stops silently.
    void Save();
    // Enables the direction (process 311 only) and the metal transfer
    // (processes 131, 135, 138); a disabled one is cleared.
    void UpdateProcessEditors();

    QLineEdit *HousenkaOdEdit() const { return FHousenkaOd; }
    QLineEdit *HousenkaDoEdit() const { return FHousenkaDo; }
    TMLookupComboBox *MetodaEdit() const { return FMetoda; }
    TMLookupComboBox *PrenosKovuEdit() const { return FPrenosKovu; }
    TMLookupComboBox *PridmatEdit() const { return FPridmat; }
    TMLookupComboBox *PridmatSkupinaEdit() const { return FPridmatSkupina; }
    QLineEdit *PridmatSpecEdit() const { return FPridmatSpec; }
    TMLookupComboBox *OchrPlynEdit() const { return FOchrPlyn; }
    QComboBox *PolaritaEdit() const { return FPolarita; }
    TMLookupComboBox *SmerSvarovaniEdit() const { return FSmerSvarovani; }
    QLabel *SmerSvarovaniLabel() const { return FSmerLabel; }

private:
    // The layer checks after the required values; false: a question was
    // declined and the save stops.
    bool CheckLayer();

    db::DataSet *FDatasetWPS = nullptr;
    bool FPreparing = false;
    QLineEdit *FHousenkaOd, *FHousenkaDo;
    TMLookupComboBox *FMetoda, *FPrenosKovu, *FPridmat, *FPridmatSkupina, *FOchrPlyn, *FSmerSvarovani;
    QLineEdit *FPridmatSpec;
    QComboBox *FPolarita;
    QLabel *FSmerLabel;
    QList<QLineEdit *> FNumberEdits;
    // The plain editors and their columns.
    QList<QPair<QLineEdit *, QString>> FPlainBindings;
};

// Runs the layer dialog on ALayer's current row (insert or edit state);
// when it does not end with OK the character map is closed and the row
// cancelled.
bool EditWPSVrstva(db::DataSet &ALayer, db::DataSet &AHeader);

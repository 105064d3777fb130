#pragma once
// One layer of a BPS (table BPSVRSTVY): beads, brazing process of EN 13133,
// filler metal and flux, torch, and how the filler is applied. A filler
// designation that EN ISO 17672 does not know is saved only after the
// user agrees.

#include "core/UFormModalDialog.h"

#include <memory>

class QLineEdit;
class TMLookupComboBox;

class TFormEditBPSVrstva : public TFormModalDialog
{
    Q_OBJECT
public:
    explicit TFormEditBPSVrstva(QWidget *AParent = nullptr);
    ~TFormEditBPSVrstva() override;

    // The layer row (insert or edit state); the process list is read in
    // its transaction.
    void Prepare(db::DataSet &ALayer);
    // "&Uložit": required values, the filler question, post, OK.
    void Save();

    TMLookupComboBox *MetodaEdit() const { return FMetoda; }
    QLineEdit *PridmatEdit() const { return FPridmat; }
    TMLookupComboBox *ZpusobEdit() const { return FZpusob; }
    TMLookupComboBox *SmerEdit() const { return FSmer; }
    db::DataSet &ProcessList() { return *FMetody; }

private:
    std::unique_ptr<db::DataSet> FMetody;
    TMLookupComboBox *FMetoda, *FZpusob, *FSmer;
    QLineEdit *FPridmat;
};

// Runs the layer dialog on ALayer's current row (insert or edit state);
// when it does not end with OK the character map is closed and the row
// cancelled.
bool EditBPSVrstva(db::DataSet &ALayer);

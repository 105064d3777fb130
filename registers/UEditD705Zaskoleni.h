#pragma once
// The dialog of a welder's training by ČSN 05 0705 (table D705ZASKOLENI).

#include "registers/UEditRecordBase.h"

class QRadioButton;

class TFormEditD705Zaskoleni : public TFormEditRecordBase
{
    Q_OBJECT
public:
    explicit TFormEditD705Zaskoleni(QWidget *AParent = nullptr);

    // Who held the training: TYPODBER 'S' or 'T' (neither: Null).
    QRadioButton *rbSkola = nullptr;
    QRadioButton *rbTechnolog = nullptr;

protected:
    QWidget *CreateOwnEditor(const TRecordFieldDef &AField) override;
    // The buttons show the row's TYPODBER.
    void Prepare() override;
    // TYPODBER from the buttons.
    void StoreRecord() override;
};

// Shows the dialog on ADataset's current row (in insert or edit state, its
// key columns filled); true when the row was saved.
bool EditD705ZaskoleniRecord(db::DataSet &ADataset);

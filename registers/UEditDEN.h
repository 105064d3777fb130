#pragma once
// The dialog of a welder's EN or ISO exam (table DEN). The renewal method
// (ZPUSOBOBNOVENI) is asked for only under EN ISO 9606-1 and EN ISO 14732,
// each with its own methods.

#include "registers/UEditRecordBase.h"

#include <QStandardItemModel>

class TMLookupComboBox;

class TFormEditDEN : public TFormEditRecordBase
{
    Q_OBJECT
public:
    explicit TFormEditDEN(QWidget *AParent = nullptr);

    // The renewal methods: NORMA, ZKRATKA, POPIS.
    static QStandardItemModel *CreateRenewalMethods(QObject *AParent);

    TMLookupComboBox *cxlcbZpusobObnoveni = nullptr;

protected:
    QWidget *CreateOwnEditor(const TRecordFieldDef &AField) override;
    // The standard's rule for the renewal box; the most frequent
    // designations of all welders that this one does not hold yet as
    // completion items.
    void Prepare() override;

private:
    // Shows the renewal box with the standard's methods for 9606 and 14732;
    // hides and clears it for any other standard.
    void StandardChanged();
};

// Shows the dialog on ADataset's current row (in insert or edit state, its
// key columns filled); true when the row was saved.
bool EditDENRecord(db::DataSet &ADataset);

#pragma once
// One of a worker's other professional qualifications (a row of
// OPRAVNENIZKOUSKY): its kind, exam date, validity, designation,
// certificate number and note. The worker is chosen in the dialog by his
// birth number, by "ID" and his welder ID, through the search dialog or as
// a new welder; a welder missing here is fetched from the national body's
// server when the user wants.

#include "core/UFormModalDialog.h"

#include <functional>

class QAction;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class TDM1;
class TDMANB;
class TMLookupComboBox;
class TWelderLookup;

namespace db {
class DataSet;
class DataSetModel;
} // namespace db

class TFormEditQualification : public TFormModalDialog
{
    Q_OBJECT
public:
    explicit TFormEditQualification(TDM1 &ADM, QWidget *AParent = nullptr);
    ~TFormEditQualification() override;

    // Binds the dialog to the edited row (OPRAVNENIZKOUSKY, in insert or
    // edit state) and prepares it: the kinds read in the row's
    // transaction, the row's worker shown.
    void Prepare(db::DataSet &ADataSet, bool AKindEditable);

    // Finds the worker of the typed birth number or "ID n" and puts him
    // into the row (or clears him).
    void Lookup();
    // The worker with that welder ID; a welder not here is offered from the
    // national body. False when none was found.
    bool LoadWelderByID(qint64 AWelderID);
    // "Nový prac.", "Upravit prac.", "Vyhledat".
    void NewWorker();
    void EditWorker();
    void SearchWorker();
    // Checks, posts and commits the row keeping the transaction's context.
    void Save();
    // Cancels the row and rolls its transaction back keeping the context.
    void Cancel();
    // The validity from the kind's days and the exam date.
    void UpdateValidity();

    // Imports one welder from the national body (the module is held for
    // the call): true when he was imported.
    static std::function<bool(TDMANB *AModule, qint64 AWelderID)> ImportWelderFromANB;
    // The state picker for a foreign birth number (as in the welder dialog).
    static std::function<QString(const QString &ACode)> SelectState;

    db::DataSet *pFIBdsOsobni = nullptr;
    db::DataSet *pFIBdsOpravneniDruhy = nullptr;

    QLineEdit *cxmeRC = nullptr;
    QLineEdit *cxmeRC1 = nullptr;
    QLabel *lblJmeno = nullptr;
    QLabel *lblZamestnavatel = nullptr;
    TMLookupComboBox *cxlcbDruh = nullptr;
    QDateEdit *cxdeDatumZkousky = nullptr;
    QDateEdit *cxdePlatnostDo = nullptr;
    QLineEdit *cxteZkouska = nullptr;
    QLineEdit *cxteOsvedceni = nullptr;
    QLineEdit *cxtePoznamka = nullptr;

    QAction *ActionNewWorker = nullptr;
    QAction *ActionEditWorker = nullptr;
    QAction *ActionSearchWorker = nullptr;
    QAction *ActionSave = nullptr;
    QAction *ActionCancel = nullptr;

private:
    enum TCondition { coNone, coRC, coIDSvarece };
    void OpenWorker(TCondition ACondition, const QVariantMap &AParams);
    bool LookupByRC();
    // The lookup runs once the events now waiting are done.
    void PostLookup();
    // The found worker into the row and the labels.
    void TakeWorker();
    void ClearWorker();
    // The editors' text is taken as a new worker's birth number after the
    // new-welder dialog: looked up once the events now waiting are done.
    void TakeNewWelderRC(bool ASaved, const QString &ARC, QChar ARC1);
    void UpdateActions();

    TDM1 &FDM;
    db::DataSetModel *FKindsModel = nullptr;
    TCondition FCondition = coNone;
    TWelderLookup *FLookup = nullptr;
};

// Edits a row of OPRAVNENIZKOUSKY that the caller put into insert or edit
// state; AKindEditable: the kind may be changed (not for a prolongation).
// True when saved.
bool EditQualificationRecord(db::DataSet &ADataSet, bool AKindEditable);

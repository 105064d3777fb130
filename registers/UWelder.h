#pragma once
// The welder card (one window inside the main window): one welder's
// personal data with photo and reserved card number, his exam records of
// every kind, periodic safety re-examinations, stamps, other
// qualifications, note and re-examination invitations. From the card the
// user corrects the personal data, refreshes the welder from the national
// body's server, shows his birth number, prints his card and adds,
// changes or removes records through their dialogs.
//
// Every dataset reads in the window's one transaction (read committed, no
// wait); every record dialog commits it keeping its context, and each new
// welder loaded commits the previous reading first.

#include "core/UMDIChild.h"

#include <QtGlobal>

#include <array>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QTableView;
class TMEWeldersBaseExam;
class TWelderPhoto;

namespace db {
class DataSet;
class Transaction;
} // namespace db

class TFormWelder : public TFormMDIChild
{
    Q_OBJECT
public:
    // The exam records kept through the certificate-record dialogs.
    enum TExamKind { ekD705, ekD705Zaskoleni, ekDEN, ekDTNZ, ekDTPG927, ekCount };

    explicit TFormWelder(QWidget *AParent = nullptr);
    ~TFormWelder() override;

    // Shows the welder AWelderID: the previous reading committed, every
    // dataset read again. No such welder: the window closes and "Záznam
    // neexistuje" is raised.
    void LoadWelder(qint64 AWelderID);
    // The welder shown (0 before one is loaded).
    qint64 WelderID() const { return FWelderID; }

    void RefreshForm() override;
    // Enables the actions for the rows shown.
    void UpdateActions();

    // The actions' work; errors are raised to the caller (the actions
    // hand them to the program's error display).
    void FindWelder();
    void RepairWelder();
    void RefreshFromANB();
    void ShowRC();
    void PrintWelderCard();
    void NewExam(TExamKind AKind);
    void EditExam(TExamKind AKind);
    void DeleteExam(TExamKind AKind);
    void VydatRazidlo();
    void EditRazidlo();
    void OdebratRazidlo();
    void DeleteRazidlo();
    void InsertQualification();
    void EditQualification();
    void ProlongQualification();
    void DeleteQualification();
    // The photo to the clipboard, and to a file.
    void CopyPhoto();
    void SavePhoto();

    // The birth number as ShowRC shows it.
    QString RCText() const;
    // The editor of the personal tab shows its value as an error (red).
    static bool IsEditorRed(const QWidget *AEditor);

    db::DataSet *ExamDataset(TExamKind AKind) const { return FExams[AKind].Dataset; }
    QTableView *ExamView(TExamKind AKind) const { return FExams[AKind].View; }
    QAction *ActionNewExam(TExamKind AKind) const { return FExams[AKind].New; }
    QAction *ActionEditExam(TExamKind AKind) const { return FExams[AKind].Edit; }
    QAction *ActionDeleteExam(TExamKind AKind) const { return FExams[AKind].Delete; }

    // The search the card starts ("&Nové hledání"): the find-welder dialog
    // that shows the chosen welder in this card. Replaceable (tests).
    static std::function<void()> OnFindWelder;
    // The entry routines of the record dialogs and the national body's
    // update by ID (tests replace them). Defaults: the dialogs of the
    // register and UpdateWelderOnlineByID.
    static std::array<std::function<bool(db::DataSet &)>, ekCount> OnEditExam;
    static std::function<bool(db::DataSet &)> OnEditRazidlo;
    static std::function<bool(db::DataSet &, bool AKindEditable)> OnEditQualification;
    static std::function<bool(qint64 AWelderID)> OnEditWelder;
    static std::function<qint64(qint64 AWelderID)> OnUpdateWelderOnline;
    // The file the photo is saved to; "" cancels. Default: a file dialog.
    static std::function<QString()> OnGetPhotoFileName;

    std::unique_ptr<db::Transaction> pFIBtrWelder;
    db::DataSet *pFIBdsOsobni = nullptr;
    db::DataSet *pFIBdsD705Zakladni = nullptr;
    db::DataSet *pFIBdsD705ZASKOLENI = nullptr;
    db::DataSet *pFIBdsD710 = nullptr;
    db::DataSet *pFIBdsDEN = nullptr;
    db::DataSet *pFIBdsDTNZ = nullptr;
    db::DataSet *pFIBdsDTPG927 = nullptr;
    db::DataSet *pFIBdsAPeriody = nullptr;
    db::DataSet *pFIBdsRazidla = nullptr;
    db::DataSet *pFIBdsOpravneniZkousky = nullptr;
    db::DataSet *pFIBdsPozvanky = nullptr;

    QTabWidget *PageControl = nullptr;
    QLineEdit *cxdbteDatumNar = nullptr;
    QLineEdit *cxdbteJmeno = nullptr;
    QLineEdit *cxdbtePrukaz = nullptr;
    QLineEdit *cxdbteMNar = nullptr;
    QLineEdit *cxdbteIDSvarece = nullptr;
    QLineEdit *cxdbteStat = nullptr;
    QLineEdit *cxdbteZamestnavatel = nullptr;
    QLineEdit *cxdbteOsobniCislo = nullptr;
    QLineEdit *cxdbteStredisko = nullptr;
    QLineEdit *cxdbdeZdravotniProhlidka = nullptr;
    QLineEdit *cxdbdeBezp610 = nullptr;
    QLineEdit *cxdbdeBezp630 = nullptr;
    QLineEdit *cxdbdeBezp650 = nullptr;
    QLineEdit *cxdbdeBezpOstatni = nullptr;
    QLineEdit *cxdbdeBezpPlasty = nullptr;
    QLineEdit *cxdbteAktualizaceANB = nullptr;
    QLineEdit *cxdbteVydatPrukaz = nullptr;
    QLabel *lblDatumFoto = nullptr;
    TWelderPhoto *cxdbiFoto = nullptr;
    QPlainTextEdit *cxdbmPoznamka = nullptr;

    QTableView *tvD710 = nullptr;
    QTableView *tvAPeriody = nullptr;
    QTableView *tvRazidla = nullptr;
    QTableView *tvOpravneni = nullptr;
    QTableView *tvPozvanky = nullptr;

    QAction *ActionFindWelder = nullptr;
    QAction *ActionRepairWelder = nullptr;
    QAction *ActionRefreshFromANB = nullptr;
    QAction *ActionShowRC = nullptr;
    QAction *ActionPrintWelderCard = nullptr;
    QAction *ActionClose = nullptr;
    QAction *ActionVydatRazidlo = nullptr;
    QAction *ActionEditRazidlo = nullptr;
    QAction *ActionOdebratRazidlo = nullptr;
    QAction *ActionDeleteRazidlo = nullptr;
    QAction *ActionInsertQualification = nullptr;
    QAction *ActionEditQualification = nullptr;
    QAction *ActionDeleteQualification = nullptr;
    QAction *ActionProlongQualification = nullptr;
    QAction *ActionCopyPhoto = nullptr;
    QAction *ActionSavePhoto = nullptr;

protected:
    void InitForm() override;
    // Enter anywhere on the card starts a new search (after the base has
    // had its say about an empty drop-down).
    void DoEnterAsTab(QObject *ASender, QWidget *AControl, bool &AHandled) override;

private:
    struct TExamRecords
    {
        db::DataSet *Dataset = nullptr;
        QTableView *View = nullptr;
        QAction *New = nullptr;
        QAction *Edit = nullptr;
        QAction *Delete = nullptr;
    };

    db::DataSet *NewDataSet(const QString &AName, const QString &ASelect, bool AReadOnly);
    QAction *NewAction(const QString &ACaption, const QString &AHint, std::function<void()> AWork);
    QWidget *BuildPersonalPage();
    QWidget *BuildExamsPage();
    QWidget *BuildRecordPage(QTableView *AView, const QList<QAction *> &AActions, QAction *ADoubleClick = nullptr);
    void BuildExamKind(TExamKind AKind, db::DataSet *ADataset, QTableView *AView);
    void BuildActions();
    // The personal row into the editors, with their colours and the photo.
    void ShowPersonalData();
    // The PLATNOST of a basic exam or training row.
    void CalcPlatnost(db::DataSet &ADataSet);
    // The detail datasets read again for the welder shown.
    std::vector<db::DataSet *> Details() const;
    // Runs a record dialog on ADataSet's pending row: a row the dialog did
    // not save, or one left pending by an error, is cancelled; a saved one
    // is read again with its computed columns.
    bool RunRecordDialog(db::DataSet &ADataSet, const std::function<bool()> &ADialog);
    // Deletes ADataSet's current row (its question asked by the dataset's
    // rules) and commits keeping the context.
    void DeleteCurrent(db::DataSet &ADataSet);
    static bool HasCurrentRow(const db::DataSet &ADataSet);

    qint64 FWelderID = 0;
    std::array<TExamRecords, ekCount> FExams;
    std::unique_ptr<TMEWeldersBaseExam> FBaseExam;
};

// Opens the card of the welder AWelderID, or shows him in the open card.
void ShowWelder(qint64 AWelderID);

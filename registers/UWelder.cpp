/*
 * Shows one welder's card: the personal row, his exams, stamps, other qualifications and
 * invitations, each in its own dataset under one shared transaction. LoadWelder opens the personal
 * row first and the detail datasets after it, because the computed exam validity reads the
 * personal row. Dataset signals lead to UpdateActions, which enables the commands to suit the
 * current rows. Adding and editing run through RunRecordDialog and deleting through DeleteCurrent,
 * so cancelling, refreshing and committing follow one pattern. The dialogs are replaceable static
 * functions.
 */
#include "registers/UWelder.h"

#include "core/UDM1.h"
#include "core/UDMPrintReportGrid.h"
#include "core/UMain.h"
#include "core/UMcxGridClassHelpers.h"
#include "core/base/MERC.h"
#include "core/base/MEUtils.h"
#include "core/base/UMEQuestions.h"
#include "examrules/UMEWeldersBaseExam.h"
#include "platform/db/DataSet.h"
#include "platform/db/Transaction.h"
#include "registers/UEditD705.h"
#include "registers/UEditD705Zaskoleni.h"
#include "registers/UEditDEN.h"
#include "registers/UEditDTNZ.h"
#include "registers/UEditDTPG927.h"
#include "registers/UEditQualification.h"
#include "registers/UEditRazidlo.h"
#include "registers/UFindWelder.h"
#include "registers/UOpravaSvarece.h"
#include "registers/UWelderActions.h"
#include "registers/UWelderCardRules.h"
#include "registers/UWelderGridColumns.h"
#include "registers/UWelderIDsOnline.h"
#include "registers/UWelderPhoto.h"

#include <QAction>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The personal statement. The photo's date is written d.m.yyyy like every
// other date of the card (joined as it stands it would read 2019-05-03).
const char *const cOsobniSQL =
    "select OSOBNI.*,STATY.NAZEV as C_STAT,\n"
    "iif(DateDiff(YEAR from DATUMFOTO to current_date)<10,FOTO,null) as C_FOTO,\n"
    "case when DATUMFOTO is null then 'Fotografie svářeče není dostupná' \n"
    "when DateDiff(YEAR from DATUMFOTO to current_date)<10 then 'Fotografie svářeče ze dne ' || "
    "extract(day from DATUMFOTO) || '.' || extract(month from DATUMFOTO) || '.' || extract(year from DATUMFOTO) \n"
    "else 'Fotografie svářeče je starší než deset let!' end as C_DATUMFOTO,\n"
    "PV.PRUKAZ1 || '-' || PV.PRUKAZ2 || coalesce('-' || PV.PRUKAZ3,'') as C_VYDATPRUKAZ\n"
    "from OSOBNI\n"
    "left outer join PRUKAZY_VYDAT PV\n"
    "on PV.IDSVARECE = OSOBNI.IDSVARECE\n"
    "left outer join STATY\n"
    "on STATY.STAT = OSOBNI.STAT\n"
    "where OSOBNI.IDSVARECE = :P_IDSVARECE";

// The certificate number is composed in SQL. With VYSVEDCENI null, EVCISLO 7 and CISLOZKOUSKY 42
// give ZO, then "/007/00042" for TYPODBER 'T' or "-007/00042" for another or null type. With
// VYSVEDCENI '123' the result is ZO and "/000123".
const char *const cD705SQL =
    "select D705.*, D705.ZO || iif(D705.VYSVEDCENI is null, "
    "iif(D705.TYPODBER = 'T', '/', '-') || lpad(cast(D705.EVCISLO as varchar(11)), 3, '0') || '/' || "
    "lpad(cast(D705.CISLOZKOUSKY as varchar(11)), 5, '0'), "
    "'/' || lpad(D705.VYSVEDCENI, 6, '0')) as C_VYSVEDCENI\n"
    "from D705 where D705.IDSVARECE = :IDSVARECE";

// Unlike the basic exams, the exam number is not padded here: EVCISLO 7 and CISLOZKOUSKY 42 give
// ZO and "-007/42". A null in one of the parts makes the whole text null.
const char *const cD705ZaskoleniSQL =
    "select D705ZASKOLENI.*, D705ZASKOLENI.ZO || '-' || "
    "lpad(cast(D705ZASKOLENI.EVCISLO as varchar(11)), 3, '0') || '/' || D705ZASKOLENI.CISLOZKOUSKY as C_VYSVEDCENI\n"
    "from D705ZASKOLENI where D705ZASKOLENI.IDSVARECE = :IDSVARECE";

const char *const cD710SQL =
    "select D710.*, D710.ZO || '/' || D710.VYSVEDCENI as C_VYSVEDCENI\n"
    "from D710 where D710.IDSVARECE = :IDSVARECE order by D710.DATUMZKOUSKY desc";

// The validity column is repeated under the name PLATNOST, the name the exam grids beside it also
// use.
const char *const cDENSQL =
    "select DEN.*, DEN.ZO || '/' || DEN.VYSVEDCENI as C_VYSVEDCENI, DEN.C_DATUMPLATNOSTI as PLATNOST\n"
    "from DEN where DEN.IDSVARECE = :IDSVARECE";

const char *const cDTNZSQL =
    "select DTNZ.*, DTNZ.ZO || '/' || DTNZ.VYSVEDCENI as C_VYSVEDCENI\n"
    "from DTNZ where DTNZ.IDSVARECE = :IDSVARECE";

// The validity is not stored but computed as two years after the exam: 5.3.2022 gives 5.3.2024. An
// exam without a date has no validity.
const char *const cDTPG927SQL =
    "select DTPG927.*, DateAdd(2 YEAR to DTPG927.DATUMZKOUSKY) as PLATNOST\n"
    "from DTPG927 where DTPG927.IDSVARECE = :IDSVARECE";

// The exam date stands in the protocol, not in the welder's row. A protocol is identified by four
// columns together; leaving one out of the join could pair a row with foreign protocols and repeat
// it.
const char *const cAPeriodySQL =
    "select P.OSVEDCENI, P.BEZP610, P.BEZP630, P.BEZP650, P.BEZPPLASTY, P.BEZPOSTATNI,\n"
    "P.ZO || '-' || lpad(cast(P.EVCISLO as varchar(11)), 3, '0') || '/' || P.PROTOKOL as C_PROTOKOL,\n"
    "PR.DATUMZKOUSKY\n"
    "from APERIODY P\n"
    "join APROTOKOLYPERIODY PR on PR.ZO = P.ZO and PR.DIVIZE = P.DIVIZE and PR.EVCISLO = P.EVCISLO "
    "and PR.PROTOKOL = P.PROTOKOL\n"
    "where P.IDSVARECE = :IDSVARECE order by PR.DATUMZKOUSKY desc";

const char *const cRazidlaSQL = "select * from RAZIDLA where IDSVARECE = :IDSVARECE";

// The inner join supplies the name of the kind for the grid and for the delete question. A record
// whose kind is not in OPRAVNENIDRUHY does not appear.
const char *const cOpravneniSQL =
    "select OPRAVNENIZKOUSKY.*, OPRAVNENIDRUHY.NAZEV as C_NAZEV\n"
    "from OPRAVNENIZKOUSKY\n"
    "inner join OPRAVNENIDRUHY on OPRAVNENIDRUHY.ID = OPRAVNENIZKOUSKY.IDDRUHU\n"
    "where OPRAVNENIZKOUSKY.IDSVARECE = :IDSVARECE";

// EN and ČSN 05 0705 invitations; railway invitations are not shown.
const char *const cPozvankySQL =
    "select PE.ZKOUSKA, T.DATUMZKOUSKY from POZVANKYEN PE\n"
    "join TERMINYEN T on T.ID = PE.IDTERMINU where PE.IDSVARECE = :IDSVARECE\n"
    "union\n"
    "select 'ČSN 050705', T.DATUMZKOUSKY from POZVANKYPERIODY PP\n"
    "join TERMINYPERIODY T on T.ID = PP.IDTERMINU where PP.IDSVARECE = :IDSVARECE\n"
    "order by 2";

// Links SetEditorError, which writes this property, with IsEditorRed, which reads it.
const char *const cErrorProperty = "welderCardError";

// A value of the personal row as the card shows it: dates d.m.yyyy,
// timestamps with the time.
QString DisplayText(const QVariant &AValue)
{
    // A null gives an empty text for each type. A date of 3 May 2019 gives "3.5.2019", without
    // leading zeros; only the time part of a timestamp is padded.
    if (AValue.isNull())
        return {};
    switch (AValue.typeId()) {
    case QMetaType::QDate:
        return AValue.toDate().toString(QStringLiteral("d.M.yyyy"));
    case QMetaType::QDateTime:
        return AValue.toDateTime().toString(QStringLiteral("d.M.yyyy hh:mm:ss"));
    default:
        return AValue.toString();
    }
}

void SetEditorError(QWidget *AEditor, bool AError)
{
    AEditor->setProperty(cErrorProperty, AError);
    // The palette starts from the parent's each time and not from the editor's own, which may
    // still hold the red of the previous welder. Clearing the error thus needs no remembered
    // colour.
    QPalette palette = AEditor->parentWidget() ? AEditor->parentWidget()->palette() : QPalette();
    if (AError)
        palette.setColor(QPalette::Text, Qt::red);
    AEditor->setPalette(palette);
}

QLineEdit *NewReadOnlyEditor(QWidget *AParent, const QString &AName)
{
    auto *editor = new QLineEdit(AParent);
    editor->setObjectName(AName);
    editor->setReadOnly(true);
    editor->setAlignment(Qt::AlignLeft);
    return editor;
}

} // namespace

// Empty by default; FindWelder then uses the program's own search. These functions are static, so
// replacing one changes it for all open cards.
std::function<void()> TFormWelder::OnFindWelder;
// Indexed by TExamKind, so the order here must follow that enumeration. Two entries swapped would
// open the wrong dialog over a dataset of another table.
std::array<std::function<bool(db::DataSet &)>, TFormWelder::ekCount> TFormWelder::OnEditExam = {
    EditD705Record, EditD705ZaskoleniRecord, EditDENRecord, EditDTNZRecord, EditDTPG927Record};
std::function<bool(db::DataSet &)> TFormWelder::OnEditRazidlo = EditRazidloRecord;
std::function<bool(db::DataSet &, bool)> TFormWelder::OnEditQualification = EditQualificationRecord;
// These two take the welder's ID and not a dataset: the personal dataset of the card is read-only,
// and changes are made elsewhere and read again afterwards.
std::function<bool(qint64)> TFormWelder::OnEditWelder = [](qint64 AID) { return EditWelderByID(AID); };
std::function<qint64(qint64)> TFormWelder::OnUpdateWelderOnline = UpdateWelderOnlineByID;
std::function<QString()> TFormWelder::OnGetPhotoFileName = [] {
    // Returns an empty string when the user cancels, which SavePhoto takes as "do not save".
    return QFileDialog::getSaveFileName(nullptr, QStringLiteral("Uložit fotografii"), QString(),
                                        QStringLiteral("Obrázky JPEG (*.jpg *.jpeg)"));
};

// The order of construction matters: the transaction comes before the datasets that are given it,
// the datasets before the grids over them, and the actions before the pages that put them into
// toolbars. The signals are connected last, when all that UpdateActions touches exists.
TFormWelder::TFormWelder(QWidget *AParent) : TFormMDIChild(AParent), FBaseExam(std::make_unique<TMEWeldersBaseExam>())
{
    TDM1 *dataModule = DM1();
    // Checked before anything else, since the transaction and the datasets need the database of
    // the data module.
    if (!dataModule)
        throw Exception(QStringLiteral("Hlavní datový modul neexistuje"));
    setObjectName(QStringLiteral("FormWelder"));
    setWindowTitle(QStringLiteral("Údaje o pracovníkovi"));
    resize(820, 600);

    // One transaction for every dataset: it sees what others commit and
    // never waits for their locks.
    db::TransactionOptions options;
    options.IsolationLevel = db::TransactionOptions::Isolation::ReadCommitted;
    options.Wait = false;
    pFIBtrWelder = std::make_unique<db::Transaction>(dataModule->Database(), options);

    pFIBdsOsobni = NewDataSet(QStringLiteral("pFIBdsOsobni"), QString::fromUtf8(cOsobniSQL), true);
    // The select already fetches a single welder by his key, so the same text can re-read the row;
    // RepairWelder relies on this.
    pFIBdsOsobni->SetRefreshSQL(QString::fromUtf8(cOsobniSQL));
    pFIBdsD705Zakladni = NewDataSet(QStringLiteral("pFIBdsD705Zakladni"), QString::fromUtf8(cD705SQL), false);
    pFIBdsD705ZASKOLENI = NewDataSet(QStringLiteral("pFIBdsD705ZASKOLENI"), QString::fromUtf8(cD705ZaskoleniSQL), false);
    pFIBdsD710 = NewDataSet(QStringLiteral("pFIBdsD710"), QString::fromUtf8(cD710SQL), true);
    pFIBdsDEN = NewDataSet(QStringLiteral("pFIBdsDEN"), QString::fromUtf8(cDENSQL), false);
    pFIBdsDTNZ = NewDataSet(QStringLiteral("pFIBdsDTNZ"), QString::fromUtf8(cDTNZSQL), false);
    pFIBdsDTPG927 = NewDataSet(QStringLiteral("pFIBdsDTPG927"), QString::fromUtf8(cDTPG927SQL), false);
    pFIBdsAPeriody = NewDataSet(QStringLiteral("pFIBdsAPeriody"), QString::fromUtf8(cAPeriodySQL), true);
    pFIBdsRazidla = NewDataSet(QStringLiteral("pFIBdsRazidla"), QString::fromUtf8(cRazidlaSQL), false);
    pFIBdsOpravneniZkousky = NewDataSet(QStringLiteral("pFIBdsOpravneniZkousky"), QString::fromUtf8(cOpravneniSQL), false);
    pFIBdsPozvanky = NewDataSet(QStringLiteral("pFIBdsPozvanky"), QString::fromUtf8(cPozvankySQL), true);

    // The validity of basic exams and trainings is the card's own.
    for (db::DataSet *ds : {pFIBdsD705Zakladni, pFIBdsD705ZASKOLENI}) {
        // The select has no such column. It is declared before the dataset is first opened, and
        // CalcPlatnost fills it for each row.
        ds->AddCalculatedField(QStringLiteral("PLATNOST"), SQL_TYPE_DATE, 0);
        ds->OnCalcFields = [this](db::DataSet &ADataSet) { CalcPlatnost(ADataSet); };
    }
    // A stamp record asks its own question; the general one is not asked.
    pFIBdsRazidla->BeforeDelete = [](db::DataSet &ADataSet) {
        // The hook has no return value, so refusing means leaving through Abort; a plain return
        // would let the deletion go on. DeleteCurrent then does not reach its commit.
        if (!AskYesNoFmt(QStringLiteral("Opravdu chcete odstranit záznam o razidlu \"%1\" ?"), MEMsgFlags::mbDefButton2,
                         ADataSet.Value(QStringLiteral("RAZIDLO")).toString()))
            Abort();
    };

    // BuildPersonalPage, BuildExamsPage and BuildRecordPage take the action pointers by value, so
    // the actions must exist before the first page is built.
    BuildActions();
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    PageControl->addTab(BuildPersonalPage(), QStringLiteral("Osobní údaje"));
    PageControl->addTab(BuildExamsPage(), QStringLiteral("Zkoušky svářeče"));

    auto *tnz = CreateWelderGrid(this, pFIBdsDTNZ,
                                 {{"ZKOUSKA", "Zkouška"}, {"C_VYSVEDCENI", "Osvědčení"}, {"DATUMPLATNOSTI", "Platnost do", true}});
    // Registers the dataset and the grid of the kind. Until this is done UpdateActions passes the
    // kind over, and its commands have no dataset to work on.
    BuildExamKind(ekDTNZ, pFIBdsDTNZ, tnz);
    PageControl->addTab(BuildRecordPage(tnz, {FExams[ekDTNZ].New, FExams[ekDTNZ].Edit, FExams[ekDTNZ].Delete}),
                        QStringLiteral("Zkoušky svářeče TNŽ"));
    auto *tpg = CreateWelderGrid(this, pFIBdsDTPG927,
                                 {{"ZKOUSKA", "Zkouška"},
                                  {"TYPSYSTEMU", "V systému", false, "dsTestSystems"},
                                  {"TYPZKOUSKY", "Typ zkoušky ", false, "dsTPGExamTypes"},
                                  {"VYSVEDCENI", "Osvědčení"},
                                  {"PLATNOST", "Platnost do", true}});
    BuildExamKind(ekDTPG927, pFIBdsDTPG927, tpg);
    auto *tpgBox = new QGroupBox(QStringLiteral("Zkoušky podle TPG:"), this);
    auto *tpgLayout = new QVBoxLayout(tpgBox);
    tpgLayout->addWidget(BuildRecordPage(tpg, {FExams[ekDTPG927].New, FExams[ekDTPG927].Edit, FExams[ekDTPG927].Delete}));
    PageControl->addTab(tpgBox, QStringLiteral("Zkoušky svářeče TPG"));

    tvAPeriody = CreateWelderGrid(this, pFIBdsAPeriody,
                                  {{"DATUMZKOUSKY", "Datum zkoušky"},
                                   {"C_PROTOKOL", "Protokol"},
                                   {"OSVEDCENI", "osvědčení"},
                                   {"BEZP610", "050610"},
                                   {"BEZP630", "050630"},
                                   {"BEZP650", "050650"},
                                   {"BEZPPLASTY", "Plasty"},
                                   {"BEZPOSTATNI", "Ostatní"}});
    PageControl->addTab(BuildRecordPage(tvAPeriody, {}), QStringLiteral("Přezkoušení bezpečnost"));

    tvRazidla = CreateWelderGrid(this, pFIBdsRazidla,
                                 {{"RAZIDLO", "Označení razidla"}, {"DATUMVYDANI", "Vydáno"}, {"DATUMODEVZDANI", "Odevzdáno"}});
    PageControl->addTab(BuildRecordPage(tvRazidla, {ActionVydatRazidlo, ActionEditRazidlo, ActionOdebratRazidlo,
                                                    ActionDeleteRazidlo}),
                        QStringLiteral("Razidla"));

    tvOpravneni = CreateWelderGrid(this, pFIBdsOpravneniZkousky,
                                   {{"C_NAZEV", "Název kvalifikace"},
                                    {"DATUMZKOUSKY", "Datum zkoušky"},
                                    {"PLATNOSTDO", "Platnost do", true},
                                    {"ZKOUSKA", "Označení zkoušky"}});
    // The only page here that names a double-click action, so a double click on a row edits the
    // qualification.
    PageControl->addTab(BuildRecordPage(tvOpravneni, {ActionInsertQualification, ActionEditQualification,
                                                      ActionDeleteQualification, ActionProlongQualification},
                                        ActionEditQualification),
                        QStringLiteral("Jiné odb. kvalifikace"));

    cxdbmPoznamka = new QPlainTextEdit(this);
    cxdbmPoznamka->setObjectName(QStringLiteral("cxdbmPoznamka"));
    cxdbmPoznamka->setReadOnly(true);
    PageControl->addTab(cxdbmPoznamka, QStringLiteral("Poznámky"));

    tvPozvanky = CreateWelderGrid(this, pFIBdsPozvanky, {{"DATUMZKOUSKY", "Datum"}, {"ZKOUSKA", "Zkouška"}});
    PageControl->addTab(BuildRecordPage(tvPozvanky, {}), QStringLiteral("Pozvánky"));

    auto *toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("tbWelder"));
    toolBar->addActions({ActionFindWelder, ActionRepairWelder, ActionRefreshFromANB, ActionShowRC,
                         ActionPrintWelderCard, ActionClose});
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(toolBar);
    layout->addWidget(PageControl, 1);

    // The datasets whose state decides whether a command is enabled. The exams by other rules, the
    // periodic re-examinations and the invitations are missing because they are read-only lists
    // without commands.
    for (db::DataSet *ds : {pFIBdsOsobni, pFIBdsD705Zakladni, pFIBdsD705ZASKOLENI, pFIBdsDEN, pFIBdsDTNZ, pFIBdsDTPG927,
                            pFIBdsRazidla, pFIBdsOpravneniZkousky}) {
        connect(ds, &db::DataSet::Reset, this, &TFormWelder::UpdateActions);
        connect(ds, &db::DataSet::CurrentRowChanged, this, &TFormWelder::UpdateActions);
        connect(ds, &db::DataSet::StateChanged, this, &TFormWelder::UpdateActions);
        connect(ds, &db::DataSet::RowChanged, this, &TFormWelder::UpdateActions);
        connect(ds, &db::DataSet::RowRemoved, this, &TFormWelder::UpdateActions);
    }
    UpdateActions();
}

// The datasets are children of the form, and QObject deletes children only after the members of
// this class are gone, the transaction among them. Closing them here keeps them from touching a
// destroyed transaction.
TFormWelder::~TFormWelder()
{
    // The datasets go before the transaction they read in.
    for (db::DataSet *ds : findChildren<db::DataSet *>())
        ds->Close();
}

// Reads and writes share the card's one transaction, so a posted row is visible to the other lists
// at once, and one CommitRetaining or RollbackRetaining covers whatever was posted. The form owns
// the returned dataset.
db::DataSet *TFormWelder::NewDataSet(const QString &AName, const QString &ASelect, bool AReadOnly)
{
    auto *ds = new db::DataSet(&DM1()->Database(), this);
    ds->setObjectName(AName);
    ds->SetTransaction(pFIBtrWelder.get());
    ds->SetUpdateTransaction(pFIBtrWelder.get());
    ds->SetSelectSQL(ASelect);
    ds->SetReadOnly(AReadOnly);
    return ds;
}

QAction *TFormWelder::NewAction(const QString &ACaption, const QString &AHint, std::function<void()> AWork)
{
    return NewGuardedAction(this, ACaption, AHint, std::move(AWork));
}

void TFormWelder::BuildActions()
{
    ActionFindWelder = NewAction(QStringLiteral("&Nové hledání"), QStringLiteral("&Nové hledání"), [this] { FindWelder(); });
    ActionFindWelder->setShortcut(QKeySequence(Qt::Key_F3));
    ActionRepairWelder =
        NewAction(QStringLiteral("Opravit"), QStringLiteral("Oprava osobních údajů svářeče"), [this] { RepairWelder(); });
    ActionRefreshFromANB = NewAction(QStringLiteral("Stáhnout z ANB"), QStringLiteral("Stažení aktuálních dat svářeče z ANB"),
                                     [this] { RefreshFromANB(); });
    ActionShowRC = NewAction(QStringLiteral("&Zobrazit rodné číslo"), QStringLiteral("Zobrazí rodné číslo svářeče"),
                             [this] { ShowRC(); });
    ActionShowRC->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    ActionPrintWelderCard =
        NewAction(QStringLiteral("Tisk karty"), QStringLiteral("Tisk osobní karty svářeče"), [this] { PrintWelderCard(); });
    ActionClose = NewAction(QStringLiteral("&Konec"), QStringLiteral("&Konec"), [this] {
        // Inside the MDI area the form is the content of a subwindow. Closing the form alone would
        // not address that frame, so the frame is closed when there is one.
        if (auto *window = qobject_cast<QMdiSubWindow *>(parentWidget()))
            window->close();
        else
            close();
    });
    // The shortcuts work only while the focus is inside this card, so F3 and Ctrl+R do not become
    // ambiguous when several cards are open. For that the actions must be added to the form
    // itself, not just to its toolbar.
    for (QAction *action : {ActionFindWelder, ActionShowRC}) {
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(action);
    }

    const QString newHints[ekCount] = {QStringLiteral("Přidat novou zkoušku"), QStringLiteral("Přidat novou zkoušku"),
                                       QStringLiteral("Přidat novou zkoušku"), QStringLiteral("Přidat zkoušku"),
                                       QStringLiteral("Přidat novou zkoušku")};
    for (int k = 0; k < ekCount; ++k) {
        // The lambdas capture this copy by value. A reference to the loop variable would dangle
        // once the loop has ended.
        const auto kind = TExamKind(k);
        FExams[k].New = NewAction(QStringLiteral("Přidat zkoušku"), newHints[k], [this, kind] { NewExam(kind); });
        FExams[k].Edit = NewAction(QStringLiteral("Upravit zkoušku"), QStringLiteral("Upravit zkoušku"),
                                   [this, kind] { EditExam(kind); });
        FExams[k].Delete = NewAction(QStringLiteral("Odstranit zkoušku"), QStringLiteral("Odstranit zkoušku"),
                                     [this, kind] { DeleteExam(kind); });
    }

    ActionVydatRazidlo =
        NewAction(QStringLiteral("Přidělit razidlo"), QStringLiteral("Přidělit svářeči razidlo"), [this] { VydatRazidlo(); });
    ActionEditRazidlo =
        NewAction(QStringLiteral("Upravit záznam"), QStringLiteral("Upravit záznam o razidlu"), [this] { EditRazidlo(); });
    ActionOdebratRazidlo = NewAction(QStringLiteral("Odebrat razidlo"),
                                     QStringLiteral("Odebrat svářeči razidlo k dnešnímu datu"), [this] { OdebratRazidlo(); });
    ActionDeleteRazidlo = NewAction(QStringLiteral("Odstranit záznam"), QStringLiteral("Odstranit záznam o razidlu z databáze"),
                                    [this] { DeleteRazidlo(); });
    ActionInsertQualification = NewAction(QStringLiteral("Přidat kvalifikaci"), QStringLiteral("Přidat novou kvalifikaci"),
                                          [this] { InsertQualification(); });
    ActionEditQualification = NewAction(QStringLiteral("Upravit kvalifikaci"), QStringLiteral("Upravit kvalifikaci"),
                                        [this] { EditQualification(); });
    ActionDeleteQualification = NewAction(QStringLiteral("Odstranit kvalifikaci"), QStringLiteral("Odstranit kvalifikaci"),
                                          [this] { DeleteQualification(); });
    ActionProlongQualification =
        NewAction(QStringLiteral("Přidat přezkoušení"), QStringLiteral("Přidat kvalifikaci s prodlouženým datem platnosti"),
                  [this] { ProlongQualification(); });
    ActionCopyPhoto = NewAction(QStringLiteral("Kopírovat"), QStringLiteral("Kopírovat fotografii do schránky"),
                                [this] { CopyPhoto(); });
    ActionSavePhoto = NewAction(QStringLiteral("Uložit jako..."), QStringLiteral("Uložit fotografii do souboru"),
                                [this] { SavePhoto(); });
}

QWidget *TFormWelder::BuildPersonalPage()
{
    auto *page = new QWidget(this);
    auto *form = new QFormLayout;
    // Takes the member pointer by reference, so one call creates the editor, stores it in the
    // member and adds its row. The object name repeats the member's name.
    auto add = [&](QLineEdit *&AEditor, const char *AName, const QString &ALabel) {
        AEditor = NewReadOnlyEditor(page, QString::fromLatin1(AName));
        form->addRow(ALabel, AEditor);
    };
    add(cxdbteDatumNar, "cxdbteDatumNar", QStringLiteral("Datum narození:"));
    add(cxdbteJmeno, "cxdbteJmeno", QStringLiteral("Jméno:"));
    add(cxdbtePrukaz, "cxdbtePrukaz", QStringLiteral("Průkaz:"));
    add(cxdbteMNar, "cxdbteMNar", QStringLiteral("Místo narození:"));
    add(cxdbteIDSvarece, "cxdbteIDSvarece", QStringLiteral("Identifikátor:"));
    add(cxdbteStat, "cxdbteStat", QStringLiteral("Státní příslušnost:"));
    add(cxdbteZamestnavatel, "cxdbteZamestnavatel", QStringLiteral("Zaměstnavatel:"));
    add(cxdbteOsobniCislo, "cxdbteOsobniCislo", QStringLiteral("Osobní číslo:"));
    add(cxdbteStredisko, "cxdbteStredisko", QStringLiteral("Středisko:"));
    add(cxdbdeZdravotniProhlidka, "cxdbdeZdravotniProhlidka", QStringLiteral("Zdrav. prohlídka:"));
    add(cxdbdeBezp610, "cxdbdeBezp610", QStringLiteral("ČSN 05 0610:"));
    add(cxdbdeBezp630, "cxdbdeBezp630", QStringLiteral("ČSN 05 0630:"));
    add(cxdbdeBezp650, "cxdbdeBezp650", QStringLiteral("ČSN 05 0650:"));
    add(cxdbdeBezpOstatni, "cxdbdeBezpOstatni", QStringLiteral("Ostatní kovy:"));
    add(cxdbdeBezpPlasty, "cxdbdeBezpPlasty", QStringLiteral("Plasty:"));
    add(cxdbteAktualizaceANB, "cxdbteAktualizaceANB", QStringLiteral("Poslední aktualizace dat z ANB:"));
    add(cxdbteVydatPrukaz, "cxdbteVydatPrukaz", QStringLiteral("Rezervované číslo průkazu:"));

    lblDatumFoto = new QLabel(page);
    lblDatumFoto->setObjectName(QStringLiteral("lblDatumFoto"));
    lblDatumFoto->setWordWrap(true);
    cxdbiFoto = new TWelderPhoto(page);
    cxdbiFoto->setObjectName(QStringLiteral("cxdbiFoto"));
    // The menu is made of the widget's own actions, so the two added below are all it needs.
    // ShowPersonalData disables them when there is no picture.
    cxdbiFoto->setContextMenuPolicy(Qt::ActionsContextMenu);
    cxdbiFoto->addActions({ActionCopyPhoto, ActionSavePhoto});
    auto *photo = new QVBoxLayout;
    photo->addWidget(lblDatumFoto);
    photo->addWidget(cxdbiFoto, 1);

    auto *layout = new QHBoxLayout(page);
    layout->addLayout(form, 3);
    layout->addLayout(photo, 2);
    return page;
}

QWidget *TFormWelder::BuildExamsPage()
{
    auto *page = new QWidget(this);
    auto *grid = new QGridLayout(page);
    auto addBox = [&](const QString &ATitle, QWidget *AContent, int ARow, int AColumn) {
        auto *box = new QGroupBox(ATitle, page);
        auto *boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(2, 2, 2, 2);
        boxLayout->addWidget(AContent);
        grid->addWidget(box, ARow, AColumn);
    };
    auto *d705 = CreateWelderGrid(page, pFIBdsD705Zakladni,
                                  {{"ZKOUSKA", "Zkouška"}, {"C_VYSVEDCENI", "Číslo osvědčení"}, {"PLATNOST", "Platnost do", true}});
    BuildExamKind(ekD705, pFIBdsD705Zakladni, d705);
    auto *zaskoleni = CreateWelderGrid(page, pFIBdsD705ZASKOLENI,
                                       {{"ZKOUSKA", "Zkouška"}, {"OSVEDCENI", "Osvědčení"}, {"PLATNOST", "Platnost do", true}});
    BuildExamKind(ekD705Zaskoleni, pFIBdsD705ZASKOLENI, zaskoleni);
    auto *den = CreateWelderGrid(page, pFIBdsDEN,
                                 {{"ZKOUSKA", "Zkouška"}, {"C_VYSVEDCENI", "Vysvědčení"}, {"PLATNOST", "Platnost do", true}});
    BuildExamKind(ekDEN, pFIBdsDEN, den);
    tvD710 = CreateWelderGrid(page, pFIBdsD710,
                              {{"ZKOUSKA", "Zkouška"}, {"C_VYSVEDCENI", "Vysvědčení"}, {"DATUMZKOUSKY", "Datum", true}});

    // Reads the grids from FExams, so it may be called only after BuildExamKind has registered the
    // kind.
    auto records = [this](TExamKind AKind) {
        return BuildRecordPage(FExams[AKind].View, {FExams[AKind].New, FExams[AKind].Edit, FExams[AKind].Delete});
    };
    addBox(QStringLiteral("Základní zkoušky:"), records(ekD705), 0, 0);
    addBox(QStringLiteral("Zaškolení podle ČSN 05 0705:"), records(ekD705Zaskoleni), 0, 1);
    addBox(QStringLiteral("Zkoušky podle EN:"), records(ekDEN), 1, 0);
    addBox(QStringLiteral("Zkoušky podle jiných předpisů:"), BuildRecordPage(tvD710, {}), 1, 1);
    return page;
}

// Puts a grid, and a toolbar when there are actions, on one page. The same actions serve the
// toolbar and the grid's context menu, so both are enabled and disabled together. An empty list
// gives a bare grid for the read-only records.
QWidget *TFormWelder::BuildRecordPage(QTableView *AView, const QList<QAction *> &AActions, QAction *ADoubleClick)
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    if (!AActions.isEmpty()) {
        auto *toolBar = new QToolBar(page);
        toolBar->addActions(AActions);
        layout->addWidget(toolBar);
        AView->setContextMenuPolicy(Qt::ActionsContextMenu);
        AView->addActions(AActions);
    }
    AView->setParent(page);
    layout->addWidget(AView, 1);
    if (ADoubleClick)
        connect(AView, &QTableView::doubleClicked, ADoubleClick, [ADoubleClick](const QModelIndex &AIndex) {
            // A double click does not get round UpdateActions: with the action disabled nothing
            // happens.
            if (AIndex.isValid() && ADoubleClick->isEnabled())
                ADoubleClick->trigger();
        });
    return page;
}

void TFormWelder::BuildExamKind(TExamKind AKind, db::DataSet *ADataset, QTableView *AView)
{
    FExams[AKind].Dataset = ADataset;
    FExams[AKind].View = AView;
}

void TFormWelder::InitForm()
{
    // The datasets read once a welder is loaded (LoadWelder).
    UpdateActions();
}

// The datasets that take the welder as IDSVARECE. The personal one is left out on purpose: its
// parameter is P_IDSVARECE, and it has to be open before these are.
std::vector<db::DataSet *> TFormWelder::Details() const
{
    return {pFIBdsD705Zakladni, pFIBdsD705ZASKOLENI, pFIBdsD710, pFIBdsDEN, pFIBdsDTNZ, pFIBdsDTPG927,
            pFIBdsAPeriody, pFIBdsRazidla, pFIBdsOpravneniZkousky, pFIBdsPozvanky};
}

// Shows another welder in the same card. Pending edits are cancelled, the old transaction is
// committed, the personal row is opened, and only then the details. An unknown ID closes the card
// and raises; the details of the previous welder are not replaced in that case.
void TFormWelder::LoadWelder(qint64 AWelderID)
{
    SetEditorError(cxdbteStat, false);
    // A dataset left pending by an interrupted action is not carried over.
    for (db::DataSet *ds : Details())
        if (ds->Active() && ds->State() != db::DataSetState::Browse)
            ds->Cancel();
    // Follows the cancels above, so no row under edit is left when the transaction ends. The
    // queries for the new welder then start after the end of the old transaction.
    if (pFIBtrWelder->Active())
        pFIBtrWelder->Commit();
    pFIBdsOsobni->Close();
    pFIBdsOsobni->SetParam(QStringLiteral("P_IDSVARECE"), AWelderID);
    pFIBdsOsobni->Open();
    if (pFIBdsOsobni->IsEmpty()) {
        // No welder is current from here on. The window is asked to close before the exception is
        // raised, so no empty card stays open behind the message.
        FWelderID = 0;
        if (auto *window = qobject_cast<QMdiSubWindow *>(parentWidget()))
            window->close();
        else
            close();
        throw Exception(QStringLiteral("Záznam neexistuje"));
    }
    FWelderID = AWelderID;
    ShowPersonalData();
    // The personal row must already hold the new welder: opening the basic exams and trainings
    // computes PLATNOST from it, and the previous welder's dates would give wrong validity.
    for (db::DataSet *ds : Details()) {
        ds->Close();
        ds->SetParam(QStringLiteral("IDSVARECE"), AWelderID);
        ds->Open();
    }
    for (QTableView *view : findChildren<QTableView *>())
        TMcxGridTableViewHelper::SelectFirstRow(*view);
    // The name is taken from the editor, so ShowPersonalData must have run first.
    setWindowTitle(QStringLiteral("Údaje o svářeči - \"%1\"").arg(cxdbteJmeno->text()));
    if (TMainForm *mainForm = MainForm())
        mainForm->SetSBText(QStringLiteral("  F3 - Nové hledání"));
    UpdateActions();
}

// Copies the personal row into the plain editors, which are not bound to the dataset. It must
// therefore be called again after each reload or refresh of that row, or the card keeps showing
// old values.
void TFormWelder::ShowPersonalData()
{
    const db::DataSet &ds = *pFIBdsOsobni;
    const auto value = [&ds](const char *AField) { return ds.Value(QString::fromLatin1(AField)); };
    const struct
    {
        QLineEdit *Editor;
        const char *Field;
    } shown[] = {{cxdbteDatumNar, "DATUMNAR"},
                 {cxdbteJmeno, "C_JMENO"},
                 {cxdbtePrukaz, "C_PRUKAZ"},
                 {cxdbteMNar, "MNAR"},
                 {cxdbteIDSvarece, "IDSVARECE"},
                 {cxdbteStat, "C_STAT"},
                 {cxdbteZamestnavatel, "ZAMESTNAVATEL"},
                 {cxdbteOsobniCislo, "OSOBNICISLO"},
                 {cxdbteStredisko, "STREDISKO"},
                 {cxdbdeZdravotniProhlidka, "ZDRAVOTNIPROHLIDKA"},
                 {cxdbdeBezp610, "BEZP610"},
                 {cxdbdeBezp630, "BEZP630"},
                 {cxdbdeBezp650, "BEZP650"},
                 {cxdbdeBezpOstatni, "BEZPOSTATNI"},
                 {cxdbdeBezpPlasty, "BEZPPLASTY"},
                 {cxdbteAktualizaceANB, "AKTUALIZACEANB"},
                 {cxdbteVydatPrukaz, "C_VYDATPRUKAZ"}};
    for (const auto &s : shown) {
        s.Editor->setText(DisplayText(value(s.Field)));
        // Setting a text leaves the cursor at its end; moving it back shows the beginning of a
        // value too long for the editor.
        s.Editor->setCursorPosition(0);
    }
    cxdbmPoznamka->setPlainText(value("POZNAMKA").toString());
    // Tests the stored code STAT and not the name shown, so red means that the state is not filled
    // in. A code unknown to STATY leaves the editor empty but unmarked.
    SetEditorError(cxdbteStat, value("STAT").isNull());

    // Taken once, so the checks below judge against the same moment even around midnight.
    const QDateTime now = QDateTime::currentDateTime();
    for (const auto &[editor, field] : {std::pair{cxdbdeBezp610, "BEZP610"}, std::pair{cxdbdeBezp630, "BEZP630"},
                                        std::pair{cxdbdeBezp650, "BEZP650"}, std::pair{cxdbdeBezpOstatni, "BEZPOSTATNI"},
                                        std::pair{cxdbdeBezpPlasty, "BEZPPLASTY"}})
        SetEditorError(editor, WelderCardRules::IsSafetyDateOld(value(field), now));
    SetEditorError(cxdbdeZdravotniProhlidka,
                   WelderCardRules::IsMedicalCheckOld(value("ZDRAVOTNIPROHLIDKA"), value("DATUMNAR"), now));

    lblDatumFoto->setText(value("C_DATUMFOTO").toString());
    // C_FOTO is null when the photo is missing or when the select holds it back for its age. Both
    // arrive here as empty bytes, while the label above tells which case it is.
    cxdbiFoto->SetBlob(value("C_FOTO").toByteArray());
    ActionCopyPhoto->setEnabled(cxdbiFoto->HasPicture());
    ActionSavePhoto->setEnabled(cxdbiFoto->HasPicture());
}

// Called by the dataset for each row of basic exams and trainings. The rule gets the exam's name
// and a function that reads the welder's fields, so the result depends on the personal row too.
// While no welder is loaded that function answers null for each field.
void TFormWelder::CalcPlatnost(db::DataSet &ADataSet)
{
    const db::DataSet &osobni = *pFIBdsOsobni;
    ADataSet.SetValue(QStringLiteral("PLATNOST"),
                      WelderCardRules::BaseExamValidity(
                          *FBaseExam, ADataSet.Value(QStringLiteral("ZKOUSKA")).toString(), [&osobni](const QString &AField) {
                              return osobni.Active() && !osobni.IsEmpty() ? osobni.Value(AField) : QVariant();
                          }));
}

// The common precondition of the commands: the dataset is open, has rows and stands on one of
// them. The order matters, since the later questions are put only to an open dataset.
bool TFormWelder::HasCurrentRow(const db::DataSet &ADataSet)
{
    return ADataSet.Active() && !ADataSet.IsEmpty() && ADataSet.RecNo() >= 0;
}

bool TFormWelder::IsEditorRed(const QWidget *AEditor)
{
    // Reads the stored mark and not the colour, so the answer does not depend on the palette in
    // use. An editor never marked gives false.
    return AEditor->property(cErrorProperty).toBool();
}

// Derives the enabled state of the commands from the datasets alone and remembers nothing, so it
// can be called at any time and as often as wished. The methods behind the commands check their
// rows again where they need one.
void TFormWelder::UpdateActions()
{
    // Without the actions there is nothing to set; the call then does nothing.
    if (!ActionRepairWelder)
        return;
    const bool hasWelder = HasCurrentRow(*pFIBdsOsobni);
    for (QAction *action : {ActionRepairWelder, ActionPrintWelderCard, ActionRefreshFromANB})
        action->setEnabled(hasWelder);
    for (int k = 0; k < ekCount; ++k) {
        const TExamRecords &exams = FExams[k];
        if (!exams.View)
            continue;
        // Railway and plastics exams follow the shared grid rules.
        const bool byGrid = k == ekDTNZ || k == ekDTPG927;
        exams.Edit->setEnabled(byGrid ? TMcxGridDBTableViewHelper::CanEditDataset(*exams.View)
                                      : HasCurrentRow(*exams.Dataset));
        exams.Delete->setEnabled(byGrid ? TMcxGridDBTableViewHelper::CanDeleteDataset(*exams.View)
                                        : HasCurrentRow(*exams.Dataset));
    }
    const bool hasStamp = HasCurrentRow(*pFIBdsRazidla);
    ActionEditRazidlo->setEnabled(hasStamp);
    ActionDeleteRazidlo->setEnabled(hasStamp);
    // A stamp can be taken back only once: the command is offered while the return date is still
    // empty. OdebratRazidlo tests the same condition.
    ActionOdebratRazidlo->setEnabled(hasStamp && pFIBdsRazidla->IsNull(QStringLiteral("DATUMODEVZDANI")));
    if (tvOpravneni) {
        ActionInsertQualification->setEnabled(TMcxGridDBTableViewHelper::CanInsertDataset(*tvOpravneni));
        ActionEditQualification->setEnabled(TMcxGridDBTableViewHelper::CanEditDataset(*tvOpravneni));
        ActionDeleteQualification->setEnabled(TMcxGridDBTableViewHelper::CanDeleteDataset(*tvOpravneni));
        // An extension creates a new record but copies the kind from an existing one, so it needs
        // both the right to insert and a focused row.
        ActionProlongQualification->setEnabled(TMcxGridDBTableViewHelper::CanInsertDataset(*tvOpravneni)
                                               && TMcxGridTableViewHelper::HasFocusedRow(*tvOpravneni));
    }
}

void TFormWelder::RefreshForm()
{
    if (TMainForm *mainForm = MainForm())
        mainForm->SetSBText(QStringLiteral("  F3 - Nové hledání"));
}

// The base class goes first and may use Enter to move between controls. Only an Enter it leaves
// unhandled starts a new search, and it is then reported as handled so that it has no second
// effect.
void TFormWelder::DoEnterAsTab(QObject *ASender, QWidget *AControl, bool &AHandled)
{
    TFormMDIChild::DoEnterAsTab(ASender, AControl, AHandled);
    if (AHandled)
        return;
    // "&Nové hledání" is the card's default button.
    ActionFindWelder->trigger();
    AHandled = true;
}

// ------------------------------------------------------------------ actions

void TFormWelder::FindWelder()
{
    // The card is brought to the front before the search opens, both as a subwindow and as a
    // widget, because it may also run outside the MDI area.
    if (auto *window = qobject_cast<QMdiSubWindow *>(parentWidget()))
        window->raise();
    raise();
    if (OnFindWelder)
        OnFindWelder();
    else
        FindAndShowWelder();
}

void TFormWelder::RepairWelder()
{
    if (!HasCurrentRow(*pFIBdsOsobni))
        return;
    // The edit is done outside the card's datasets, so nothing here shows it until the row is
    // refreshed. The order is the personal row, then the editors, then the exams whose validity is
    // computed from that row. When the dialog is not saved, nothing is read again.
    if (OnEditWelder(FWelderID)) {
        pFIBdsOsobni->Refresh();
        ShowPersonalData();
        // The validity of basic exams and trainings follows his safety dates.
        for (db::DataSet *ds : {pFIBdsD705Zakladni, pFIBdsD705ZASKOLENI})
            if (ds->Active())
                ds->Refresh();
        setWindowTitle(QStringLiteral("Údaje o svářeči - \"%1\"").arg(cxdbteJmeno->text()));
    }
}

// Updates the welder online and reloads the whole card under the ID that comes back, which need
// not be the one shown before. An ID of 0 or less means he was not found; the exception then
// leaves the card as it was.
void TFormWelder::RefreshFromANB()
{
    if (!HasCurrentRow(*pFIBdsOsobni))
        return;
    const qint64 id = OnUpdateWelderOnline(FWelderID);
    if (id <= 0)
        throw Exception(QStringLiteral("Svářeč nebyl v ANB nalezen"));
    LoadWelder(id);
}

// The number is not read ready-made but rebuilt from DATUMNAR and DATUMNAR1. DATUMNAR1 is trimmed
// first, since padding blanks would otherwise enter the conversion. Without a loaded welder the
// text is empty.
QString TFormWelder::RCText() const
{
    if (!HasCurrentRow(*pFIBdsOsobni))
        return {};
    const TMEDatumNarRec stored =
        TMEDatumNarRec::Create(pFIBdsOsobni->Value(QStringLiteral("DATUMNAR")).toDate(),
                               pFIBdsOsobni->Value(QStringLiteral("DATUMNAR1")).toString().trimmed().toLatin1());
    const TMERCRec rc = stored.ToRC();
    return rc.GetFormattedRC() + QStringLiteral(" - ") + rc.FRC1;
}

void TFormWelder::ShowRC()
{
    if (HasCurrentRow(*pFIBdsOsobni))
        ShowInfo(RCText());
}

void TFormWelder::PrintWelderCard()
{
    if (!HasCurrentRow(*pFIBdsOsobni))
        return;
    PrintReportDataset(MainForm(), QStringLiteral("EV$KARTA_SVARECE"), *pFIBdsOsobni, true, nullptr, {});
}

// The frame around each add and edit of a record. The callback both puts the dataset into insert
// or edit state and runs the dialog, so a failure in either is cleaned up in the same way: the
// pending row is cancelled, the actions are updated and the exception goes on to the caller. True
// means that the dialog reported a save.
bool TFormWelder::RunRecordDialog(db::DataSet &ADataSet, const std::function<bool()> &ADialog)
{
    const auto cancelPending = [&ADataSet] {
        if (ADataSet.Active() && ADataSet.State() != db::DataSetState::Browse)
            ADataSet.Cancel();
    };
    bool saved = false;
    try {
        saved = ADialog();
    } catch (...) {
        // Has to happen before the exception leaves; otherwise the dataset would stay in edit
        // state after the message.
        cancelPending();
        UpdateActions();
        throw;
    }
    // A dialog closed without saving leaves nothing pending, whether or not
    // it cancelled the row itself.
    cancelPending();
    // Reads the list again after a save, so that columns joined or composed in the select, such as
    // C_VYSVEDCENI, show the saved values. After a cancel the rows have not changed.
    if (saved)
        ADataSet.Refresh();
    UpdateActions();
    return saved;
}

// Deletes the current row and commits at once, retaining the context so that the open lists stay
// usable. When Delete raises, for example because the user refused in BeforeDelete, the commit is
// skipped.
void TFormWelder::DeleteCurrent(db::DataSet &ADataSet)
{
    if (!HasCurrentRow(ADataSet))
        return;
    ADataSet.Delete();
    pFIBtrWelder->CommitRetaining();
    UpdateActions();
}

void TFormWelder::NewExam(TExamKind AKind)
{
    db::DataSet &ds = *FExams[AKind].Dataset;
    RunRecordDialog(ds, [&] {
        ds.Append();
        // The owner is filled in before the dialog opens; the user is not asked for it there. It
        // must be the welder on the card, or the new row would vanish from the list at the next
        // refresh.
        ds.SetValue(QStringLiteral("IDSVARECE"), FWelderID);
        return OnEditExam[AKind](ds);
    });
}

void TFormWelder::EditExam(TExamKind AKind)
{
    db::DataSet &ds = *FExams[AKind].Dataset;
    if (!HasCurrentRow(ds))
        return;
    RunRecordDialog(ds, [&] {
        // The current row was checked before, because Edit needs a row to work on. Append in
        // NewExam does not, so that method has no such check.
        ds.Edit();
        return OnEditExam[AKind](ds);
    });
}

void TFormWelder::DeleteExam(TExamKind AKind)
{
    DeleteCurrent(*FExams[AKind].Dataset);
}

void TFormWelder::VydatRazidlo()
{
    db::DataSet &ds = *pFIBdsRazidla;
    RunRecordDialog(ds, [&] {
        ds.Append();
        ds.SetValue(QStringLiteral("IDSVARECE"), FWelderID);
        return OnEditRazidlo(ds);
    });
}

void TFormWelder::EditRazidlo()
{
    db::DataSet &ds = *pFIBdsRazidla;
    if (!HasCurrentRow(ds))
        return;
    RunRecordDialog(ds, [&] {
        ds.Edit();
        // Sets the welder again while editing, so the saved record belongs to the welder whose
        // card is open.
        ds.SetValue(QStringLiteral("IDSVARECE"), FWelderID);
        return OnEditRazidlo(ds);
    });
}

// Writes today's date as the return date without a dialog. Two failures are told apart: before the
// post is done it is enough to cancel the row; after it the change already sits in the transaction
// and must be rolled back. The exception is passed on in both cases.
void TFormWelder::OdebratRazidlo()
{
    db::DataSet &ds = *pFIBdsRazidla;
    if (!HasCurrentRow(ds) || !ds.IsNull(QStringLiteral("DATUMODEVZDANI")))
        return;
    bool posted = false;
    try {
        // The date comes from the database server, so a wrong clock on the workstation does not
        // enter the record.
        const QDateTime now = DM1()->GetDBServerDateTime();
        ds.Edit();
        ds.SetValue(QStringLiteral("DATUMODEVZDANI"), now.date());
        ds.Post();
        // Set between Post and the commit, so in the handler it is true only when the commit
        // itself failed.
        posted = true;
        pFIBtrWelder->CommitRetaining();
    } catch (...) {
        if (ds.State() != db::DataSetState::Browse)
            ds.Cancel();
        if (posted) {
            // The return is not kept when it could not be committed.
            pFIBtrWelder->RollbackRetaining();
            // The dataset still shows the posted date; reading again brings back the state after
            // the rollback.
            ds.Refresh();
        }
        UpdateActions();
        throw;
    }
    UpdateActions();
}

void TFormWelder::DeleteRazidlo()
{
    // The question to the user is asked by the dataset's BeforeDelete set in the constructor, not
    // here.
    DeleteCurrent(*pFIBdsRazidla);
}

void TFormWelder::InsertQualification()
{
    db::DataSet &ds = *pFIBdsOpravneniZkousky;
    RunRecordDialog(ds, [&] {
        ds.Append();
        ds.SetValue(QStringLiteral("IDSVARECE"), FWelderID);
        // Adding and editing pass true, ProlongQualification passes false: the dialog is the same,
        // and this flag tells it which use is meant.
        return OnEditQualification(ds, true);
    });
}

void TFormWelder::EditQualification()
{
    db::DataSet &ds = *pFIBdsOpravneniZkousky;
    if (!HasCurrentRow(ds))
        return;
    RunRecordDialog(ds, [&] {
        ds.Edit();
        return OnEditQualification(ds, true);
    });
}

void TFormWelder::ProlongQualification()
{
    db::DataSet &ds = *pFIBdsOpravneniZkousky;
    if (!HasCurrentRow(ds))
        return;
    // Read before Append, after which the current row is the new empty one and the kind of the
    // extended qualification would no longer be at hand.
    const QVariant kind = ds.Value(QStringLiteral("IDDRUHU"));
    RunRecordDialog(ds, [&] {
        ds.Append();
        ds.SetValue(QStringLiteral("IDSVARECE"), FWelderID);
        ds.SetValue(QStringLiteral("IDDRUHU"), kind);
        return OnEditQualification(ds, false);
    });
}

void TFormWelder::DeleteQualification()
{
    db::DataSet &ds = *pFIBdsOpravneniZkousky;
    if (!HasCurrentRow(ds))
        return;
    // Asked here because this dataset has no BeforeDelete of its own. The row is checked first, so
    // the question always has a record to name.
    if (!AskYesNoFmt(QStringLiteral("Opravdu chcete odstranit kvalifikaci \"%1\" ?"), MEMsgFlags::mbDefButton2,
                     ds.Value(QStringLiteral("C_NAZEV")).toString()))
        return;
    DeleteCurrent(ds);
}

void TFormWelder::CopyPhoto()
{
    cxdbiFoto->CopyToClipboard();
}

void TFormWelder::SavePhoto()
{
    // Without a picture the user is not asked for a file name at all. An empty name, from a
    // cancelled dialog or an unset function, ends without writing.
    if (!cxdbiFoto->HasPicture())
        return;
    const QString fileName = OnGetPhotoFileName ? OnGetPhotoFileName() : QString();
    if (!fileName.isEmpty())
        cxdbiFoto->SaveToFile(fileName);
}

// ------------------------------------------------------------ entry routine

void ShowWelder(qint64 AWelderID)
{
    TFormWelder *form = TFormMDIChild::CreateForm<TFormWelder>(false);
    // The form is not used after this call: for an unknown ID the card has already been asked to
    // close when the exception comes out.
    form->LoadWelder(AWelderID);
}

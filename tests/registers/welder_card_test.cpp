// The welder card on a real database inside the main window: what each
// tab shows of a welder, the validity of basic exams and trainings, the
// photo and the red dates of the personal tab, and the record actions with
// their dialogs: rows saved, changed and deleted, a dialog closed without
// saving leaves nothing pending, the questions of the deletions.
#include "core/MEExceptions.h"
#include "core/UDMPresets.h"
#include "core/UDMPrintReportGrid.h"
#include "core/UMEditRepository.h"
#include "core/UMReportScriptFunctions.h"
#include "core/UMain.h"
#include "core/UMcxGridClassHelpers.h"
#include "core/UMDataBindings.h"
#include "platform/db/DataSet.h"
#include "platform/db/Transaction.h"
#include "platform/report/ReportPreview.h"
#include "registers/UEditRazidlo.h"
#include "registers/UEditRecordBase.h"
#include "registers/UFindWelder.h"
#include "registers/UWelder.h"
#include "registers/UWelderPhoto.h"
#include "tests/core/CoreTestApp.h"
#include "tests/core/dm1_fixture.h"
#include "tests/registers/welder_report_text.h"

#include <QAction>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace {

// Taken once when the program starts, so the dates a test stores and the dates it expects are
// worked out from the same day.
const QDate cToday = QDate::currentDate();

// Builds a real JPEG in memory, so that the photo tests have bytes the card can decode and can
// also compare one by one with a saved file.
QByteArray JpegBytes()
{
    // The size matters to the scaling test: 40 by 50 is a ratio of 0.8, which the shown picture
    // has to keep.
    QImage image(40, 50, QImage::Format_RGB32);
    // A new QImage has undefined pixels; filling it gives the encoder a defined picture.
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

// A fake record dialog: writes the values and saves the row the way the
// dialogs do (post, commit keeping the context).
bool SaveRow(db::DataSet &ADs, const QVariantMap &AValues)
{
    // QVariantMap iterates in key order, so the columns are set alphabetically and not as the
    // caller wrote them: DATUMVYDANI goes in before RAZIDLO.
    for (auto it = AValues.begin(); it != AValues.end(); ++it)
        ADs.SetValue(it.key(), it.value());
    // The row has to be posted before the commit, since the commit writes what was already sent to
    // the database.
    ADs.Post();
    ADs.UpdateTransaction()->CommitRetaining();
    // Fixed to true so that a handler can return the call directly as the dialog's answer that the
    // row was saved.
    return true;
}

} // namespace

// Gives a test a database with one welder, the presets and a main window, all reachable through
// the globals the forms use. A test usually adds rows by SQL, opens the card, runs an action and
// then checks the widgets, the card's datasets and the tables. Dialogs are replaced through static
// handlers of TFormWelder, which outlive a test and therefore have to be put back.
class WelderCardTest : public DM1Test
{
protected:
    // Many SQL texts and search inputs below spell -11 out as a literal, so a change of this value
    // has to be made there too.
    static constexpr qint64 cWelder = -11;

    // The order is a chain of dependencies: the application before any widget, the data module
    // before the presets built on it, and the presets with their resolver before the main window.
    void SetUp() override
    {
        EnsureWidgetApp();
        DM1Test::SetUp();
        Login();
        // The global gets a plain pointer while the fixture keeps the ownership, so TearDown has
        // to clear it before the base class ends the test.
        SetDM1(DM.get());
        Presets = std::make_unique<TDMPresets>(*DM);
        SetDMPresets(Presets.get());
        // The lambda captures the fixture and looks Presets up at the time of the call. It must
        // not outlive this object, which is why TearDown sets an empty resolver.
        TMEditRepository::SetListResolver([this](const QString &AName) -> QAbstractItemModel * {
            return Presets->List(AName);
        });
        Main = std::make_unique<TMainForm>(QStringList{});
        // Copies of the static handlers as they were before the test. Tests assign their own,
        // often with captured references to locals, which would dangle in the next test if they
        // stayed.
        FormerExam = TFormWelder::OnEditExam;
        FormerRazidlo = TFormWelder::OnEditRazidlo;
        FormerQualification = TFormWelder::OnEditQualification;
        FormerFind = TFormWelder::OnFindWelder;
        // The default welder has no safety date, photo, employer or exam, so a test starts from an
        // empty card and sets just what it examines.
        AddWelder(cWelder, QDate(1985, 12, 15), QStringLiteral("A1"), QStringLiteral("NOVÁK"));
    }

    // Undoes SetUp backwards. The window goes first, while the presets and the data module its
    // forms may use still exist; after that each global is cleared before the object behind it is
    // destroyed.
    void TearDown() override
    {
        TFormWelder::OnEditExam = FormerExam;
        TFormWelder::OnEditRazidlo = FormerRazidlo;
        TFormWelder::OnEditQualification = FormerQualification;
        TFormWelder::OnFindWelder = FormerFind;
        Main.reset();
        TMEditRepository::SetListResolver({});
        SetDMPresets(nullptr);
        Presets.reset();
        SetDM1(nullptr);
        DM1Test::TearDown();
    }

    // First name, citizenship and birthplace are fixed, so the expected texts below read "NOVÁK
    // Jan" or "Česká republika". Columns not named in the insert keep the defaults of the table.
    void AddWelder(qint64 AID, const QDate &ABirth, const QString &ACode, const QString &APrijmeni)
    {
        Exec(QStringLiteral("insert into OSOBNI (IDSVARECE, DATUMNAR, DATUMNAR1, PRIJMENI, JMENO, STAT, MNAR) "
                            "values (:ID, :DN, :DN1, :P, 'Jan', 'CZ', 'Brno')"),
             {{QStringLiteral("ID"), AID}, {QStringLiteral("DN"), ABirth}, {QStringLiteral("DN1"), ACode},
              {QStringLiteral("P"), APrijmeni}});
    }
    // Sets a column of the welder (the column names come from the tests).
    void SetWelder(const QString &AColumn, const QVariant &AValue, qint64 AID = cWelder)
    {
        // A column name cannot be a bound parameter, so it is put into the text, while the value
        // is bound: an empty QVariant stores NULL, and dates and blobs need no quoting. The update
        // bypasses an open card, which shows it after the next LoadWelder.
        Exec(QStringLiteral("update OSOBNI set %1 = :V where IDSVARECE = :I").arg(AColumn),
             {{QStringLiteral("V"), AValue}, {QStringLiteral("I"), AID}});
    }

    // Finds the card among the windows of the main form instead of keeping a pointer, so the
    // result follows the card's real life: null before it is opened and again after it has been
    // closed and deleted.
    TFormWelder *Card() const
    {
        for (QMdiSubWindow *w : Main->MDIArea()->subWindowList())
            if (auto *card = qobject_cast<TFormWelder *>(w->widget()))
                return card;
        return nullptr;
    }
    // Opens the card the way the program does, through ShowWelder, and then looks it up. EXPECT is
    // used because the ASSERT macros return without a value and so do not compile in a function
    // that returns a reference.
    TFormWelder &Open(qint64 AID = cWelder)
    {
        ShowWelder(AID);
        TFormWelder *card = Card();
        EXPECT_NE(card, nullptr);
        return *card;
    }
    int Count(const QString &ASQL) { return Value(ASQL).toInt(); }

    // Declared before Main, so that member destruction, which runs in reverse order, also removes
    // the window before the presets.
    std::unique_ptr<TDMPresets> Presets;
    std::unique_ptr<TMainForm> Main;
    // OnEditExam is indexed by exam kind, so this one copy saves and restores the handlers of all
    // kinds together.
    decltype(TFormWelder::OnEditExam) FormerExam;
    decltype(TFormWelder::OnEditRazidlo) FormerRazidlo;
    decltype(TFormWelder::OnEditQualification) FormerQualification;
    decltype(TFormWelder::OnFindWelder) FormerFind;
};

// ------------------------------------------------------------------ loading

TEST_F(WelderCardTest, AWelderWithRowsInEveryTableFillsEveryTab)
{
    // Birth date and code are derived from a birth number, so that the card can turn them back:
    // 8512150009 with the digit 2 gives 15.12.1985 here and is shown further down as
    // "85.12.15/0009 - 2".
    const TMEDatumNarRec coded = TMEDatumNarRec::FromRC(TMERCRec::Create(QStringLiteral("8512150009"), QLatin1Char('2')));
    AddWelder(-22, coded.DatumNar, QString::fromLatin1(coded.DatumNar1), QStringLiteral("DVOŘÁK"));
    const qint64 id = -22;
    const QVariantMap w{{QStringLiteral("I"), id}};
    SetWelder(QStringLiteral("ZAMESTNAVATEL"), QStringLiteral("KOVO a.s."), id);
    SetWelder(QStringLiteral("POZNAMKA"), QStringLiteral("Poznámka ke svářeči"), id);
    // The one safety date this welder gets. The validity of his ZK 111 exam is expected from it:
    // three months back, then 24 months forward.
    SetWelder(QStringLiteral("BEZP630"), cToday.addMonths(-3), id);
    Exec(QStringLiteral("insert into PRUKAZY_VYDAT (IDSVARECE, PRUKAZ1, PRUKAZ2) values (:I, 2, '000345')"), w);
    // The two basic exams carry their certificate number differently: this one by EVCISLO 7 and
    // CISLOZKOUSKY 42, the next one by VYSVEDCENI 77 alone. The card is expected to compose each
    // in its own form.
    Exec(QStringLiteral("insert into D705 (IDSVARECE, ZKOUSKA, TYPODBER, ZO, DIVIZE, EVCISLO, CISLOZKOUSKY) "
                        "values (:I, 'ZK 111 1.1', 'T', 12, 1, 7, 42)"), w);
    Exec(QStringLiteral("insert into D705 (IDSVARECE, ZKOUSKA, ZO, VYSVEDCENI) values (:I, 'ZK 311 1.1', 12, '77')"), w);
    Exec(QStringLiteral("insert into D705ZASKOLENI (IDSVARECE, ZKOUSKA, ZO, EVCISLO, CISLOZKOUSKY, OSVEDCENI) "
                        "values (:I, 'ZP 111 1.1', 12, 7, 3, 'A123456')"), w);
    Exec(QStringLiteral("insert into D710 (IDSVARECE, ZKOUSKA, ZO, VYSVEDCENI, DATUMZKOUSKY) "
                        "values (:I, 'Jiná zkouška', 12, 'X1', '2020-01-01')"), w);
    Exec(QStringLiteral("insert into DEN (IDSVARECE, ZKOUSKA, CISLOEN, ZO, VYSVEDCENI, DATUMZKOUSKY) "
                        "values (:I, 'EN 287-1 111 P BW 1.1 B', 287, 12, 'E5', '2020-03-01')"), w);
    Exec(QStringLiteral("insert into DTNZ (IDSVARECE, ZKOUSKA, CISLOEN, ZO, VYSVEDCENI, DATUMPLATNOSTI) "
                        "values (:I, 'C-I K/2', 50715, 12, 'T1', '2030-01-01')"), w);
    Exec(QStringLiteral("insert into DTPG927 (IDSVARECE, ZKOUSKA, DATUMZKOUSKY, TYPZKOUSKY) values (:I, 'C-U/P.t', '2021-06-01', 1)"), w);
    Exec(QStringLiteral("insert into TECHNOLOGOVE (ZO, DIVIZE, EVCISLO) values (12, 1, 7)"));
    // The exam date stands on the protocol and not on the welder's APERIODY row below. Both share
    // ZO 12, DIVIZE 1, EVCISLO 7 and PROTOKOL 5, and through these the card has to find 2.2.2022.
    Exec(QStringLiteral("insert into APROTOKOLYPERIODY (ZO, DIVIZE, EVCISLO, PROTOKOL, DATUMZKOUSKY) "
                        "values (12, 1, 7, 5, '2022-02-02')"));
    Exec(QStringLiteral("insert into APERIODY (ZO, DIVIZE, EVCISLO, PROTOKOL, IDSVARECE, OSVEDCENI, BEZP630) "
                        "values (12, 1, 7, 5, :I, 'P000001', 1)"), w);
    Exec(QStringLiteral("insert into RAZIDLA (IDSVARECE, RAZIDLO, DATUMVYDANI) values (:I, 'R-15', '2020-01-01')"), w);
    Exec(QStringLiteral("insert into OPRAVNENIDRUHY (ID, NAZEV, PLATNOST) values (1, 'Páječ', 365)"));
    Exec(QStringLiteral("insert into OPRAVNENIZKOUSKY (IDSVARECE, IDDRUHU, ZKOUSKA) values (:I, 1, 'PJ 1')"), w);
    // Three appointments follow, one per table, each with the ID 1, and the welder is invited to
    // all of them. Their dates run against the order of insertion, 1.5., 1.4. and 1.3.2024, so
    // sorting by date is visible in the result.
    Exec(QStringLiteral("insert into TERMINYEN (ID, TYPODBER, ZO, DIVIZE, EVCISLO, DATUMZKOUSKY) "
                        "values (1, 'S', 12, 1, 7, '2024-05-01')"));
    Exec(QStringLiteral("insert into POZVANKYEN (IDTERMINU, IDSVARECE, ZKOUSKA) values (1, :I, 'EN ISO 9606-1 135')"), w);
    Exec(QStringLiteral("insert into TERMINYPERIODY (ID, ZO, DIVIZE, EVCISLO, DATUMZKOUSKY) values (1, 12, 1, 7, '2024-04-01')"));
    Exec(QStringLiteral("insert into POZVANKYPERIODY (IDTERMINU, IDSVARECE) values (1, :I)"), w);
    Exec(QStringLiteral("insert into TERMINYTNZ (ID, TYPODBER, ZO, DIVIZE, EVCISLO, DATUMZKOUSKY) "
                        "values (1, 'S', 12, 1, 7, '2024-03-01')"));
    Exec(QStringLiteral("insert into POZVANKYTNZ (IDTERMINU, IDSVARECE, ZKOUSKA) values (1, :I, 'C-I K/2')"), w);

    // Opened after the last insert, because the card reads its tables while loading.
    TFormWelder &card = Open(id);
    EXPECT_EQ(card.windowTitle(), QStringLiteral("Údaje o svářeči - \"DVOŘÁK Jan\""));
    EXPECT_EQ(Main->SBText(TMainForm::SBPanelMainInfo), QStringLiteral("  F3 - Nové hledání"));
    EXPECT_EQ(card.cxdbteDatumNar->text(), QStringLiteral("15.12.1985"));
    EXPECT_EQ(card.cxdbteIDSvarece->text(), QStringLiteral("-22"));
    EXPECT_EQ(card.cxdbteStat->text(), QStringLiteral("Česká republika"));
    EXPECT_FALSE(TFormWelder::IsEditorRed(card.cxdbteStat));
    EXPECT_EQ(card.cxdbteZamestnavatel->text(), QStringLiteral("KOVO a.s."));
    EXPECT_EQ(card.cxdbteVydatPrukaz->text(), QStringLiteral("2-000345"));
    EXPECT_EQ(card.cxdbmPoznamka->toPlainText(), QStringLiteral("Poznámka ke svářeči"));
    card.ActionShowRC->trigger();
    // ASSERT and not EXPECT: back() on an empty list is undefined, so the test has to stop here if
    // no message was shown.
    ASSERT_FALSE(Questions.Asked.empty());
    EXPECT_EQ(Questions.Asked.back().Text, QStringLiteral("85.12.15/0009 - 2"));

    // The expected rows per dataset. Two differ from one: the basic exams, with two rows inserted,
    // and the invitations, where two of the three inserted rows count.
    const struct
    {
        db::DataSet *Dataset;
        int Rows;
    } counts[] = {{card.pFIBdsD705Zakladni, 2}, {card.pFIBdsD705ZASKOLENI, 1}, {card.pFIBdsD710, 1},
                  {card.pFIBdsDEN, 1},          {card.pFIBdsDTNZ, 1},          {card.pFIBdsDTPG927, 1},
                  {card.pFIBdsAPeriody, 1},     {card.pFIBdsRazidla, 1},       {card.pFIBdsOpravneniZkousky, 1},
                  {card.pFIBdsPozvanky, 2}};
    for (const auto &c : counts)
        EXPECT_EQ(c.Dataset->RecordCount(), c.Rows) << c.Dataset->objectName().toStdString();

    // The certificate numbers as the card composes them.
    db::DataSet &d705 = *card.pFIBdsD705Zakladni;
    // Locate moves the dataset to the row that the Value calls below read. Without the ASSERT a
    // failed search would let them check some other row.
    ASSERT_TRUE(d705.Locate(QStringLiteral("ZKOUSKA"), {QStringLiteral("ZK 111 1.1")}));
    // From ZO 12, EVCISLO 7 padded to three digits and CISLOZKOUSKY 42 padded to five.
    EXPECT_EQ(d705.Value(QStringLiteral("C_VYSVEDCENI")).toString(), QStringLiteral("12/007/00042"));
    // Two steps and not addMonths(21), because the day is clamped at each month's end: from
    // 31.5.2026 the safety date is 28.2.2026 and the validity 28.2.2028, while 21 months in one
    // step would give 29.2.2028.
    EXPECT_EQ(d705.Value(QStringLiteral("PLATNOST")).toDate(), cToday.addMonths(-3).addMonths(24));
    ASSERT_TRUE(d705.Locate(QStringLiteral("ZKOUSKA"), {QStringLiteral("ZK 311 1.1")}));
    // Here VYSVEDCENI 77 is padded to six digits and follows ZO directly.
    EXPECT_EQ(d705.Value(QStringLiteral("C_VYSVEDCENI")).toString(), QStringLiteral("12/000077"));
    EXPECT_EQ(card.pFIBdsD705ZASKOLENI->Value(QStringLiteral("C_VYSVEDCENI")).toString(), QStringLiteral("12-007/3"));
    // The EN exam of 1.3.2020 is valid for two years less a day, to 28.2.2022, whereas the TPG
    // exam below, of 1.6.2021, keeps the same day two years later.
    EXPECT_EQ(card.pFIBdsDEN->Value(QStringLiteral("PLATNOST")).toDate(), QDate(2022, 2, 28));
    EXPECT_EQ(card.pFIBdsDTPG927->Value(QStringLiteral("PLATNOST")).toDate(), QDate(2023, 6, 1));
    // The TPG exam kind by its name.
    QTableView &tpg = *card.ExamView(TFormWelder::ekDTPG927);
    // The dataset keeps the number 1 and the name comes from the column's delegate. The test
    // therefore hands the raw edit value to the delegate, as reading the field would show just the
    // number.
    const int kindColumn = card.pFIBdsDTPG927->FieldIndex(QStringLiteral("TYPZKOUSKY"));
    auto *kindDelegate = qobject_cast<QStyledItemDelegate *>(tpg.itemDelegateForColumn(kindColumn));
    ASSERT_NE(kindDelegate, nullptr);
    EXPECT_EQ(kindDelegate->displayText(tpg.model()->index(0, kindColumn).data(Qt::EditRole), QLocale()),
              QStringLiteral("Periodická zkouška"));
    EXPECT_EQ(card.pFIBdsAPeriody->Value(QStringLiteral("C_PROTOKOL")).toString(), QStringLiteral("12-007/5"));
    EXPECT_EQ(card.pFIBdsAPeriody->Value(QStringLiteral("DATUMZKOUSKY")).toDate(), QDate(2022, 2, 2));
    EXPECT_EQ(card.pFIBdsOpravneniZkousky->Value(QStringLiteral("C_NAZEV")).toString(), QStringLiteral("Páječ"));

    // Invitations: the EN one and the ČSN 05 0705 one, in date order; the
    // railway invitation is not among them.
    db::DataSet &invitations = *card.pFIBdsPozvanky;
    // The ČSN row was inserted later but has the earlier date, 1.4. against 1.5.2024. Its table
    // got no ZKOUSKA value, so the text "ČSN 050705" has to come from the card's own dataset. The
    // railway date, 1.3.2024, would stand first if it were included.
    invitations.First();
    EXPECT_EQ(invitations.Value(QStringLiteral("ZKOUSKA")).toString(), QStringLiteral("ČSN 050705"));
    EXPECT_EQ(invitations.Value(QStringLiteral("DATUMZKOUSKY")).toDate(), QDate(2024, 4, 1));
    invitations.Next();
    EXPECT_EQ(invitations.Value(QStringLiteral("ZKOUSKA")).toString(), QStringLiteral("EN ISO 9606-1 135"));

    // Each grid starts on its first row.
    EXPECT_TRUE(card.tvRazidla->selectionModel()->currentIndex().isValid());
    // Every welder action is open to a loaded welder.
    EXPECT_TRUE(card.ActionRepairWelder->isEnabled());
    EXPECT_TRUE(card.ActionPrintWelderCard->isEnabled());
    EXPECT_TRUE(card.ActionRefreshFromANB->isEnabled());
}

TEST_F(WelderCardTest, AnotherWelderIsShownInTheSameCardAndAMissingOneClosesIt)
{
    AddWelder(-22, QDate(1970, 1, 1), QStringLiteral("B1"), QStringLiteral("DVOŘÁK"));
    TFormWelder &card = Open();
    ShowWelder(-22);
    // Compares addresses: the second ShowWelder has to reuse the open card and not put a new one
    // in its place.
    EXPECT_EQ(Card(), &card);
    EXPECT_EQ(Main->MDIArea()->subWindowList().size(), 1);
    EXPECT_EQ(card.WelderID(), -22);
    EXPECT_EQ(card.cxdbteJmeno->text(), QStringLiteral("DVOŘÁK Jan"));

    // A welder without citizenship shows it red.
    SetWelder(QStringLiteral("STAT"), QVariant(), -22);
    // The column was changed by SQL behind the card's back, so the welder is loaded again before
    // the colour is checked.
    card.LoadWelder(-22);
    EXPECT_TRUE(TFormWelder::IsEditorRed(card.cxdbteStat));

    try {
        ShowWelder(-99);
        ADD_FAILURE() << "no error";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Záznam neexistuje"));
    }
    // The test runs no event loop, and objects given to deleteLater stay alive until their
    // DeferredDelete event is delivered, so it is sent by hand. From here on the reference card
    // must not be used.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Card(), nullptr) << "the card closes";
}

TEST_F(WelderCardTest, ACorrectionOfThePersonalDataIsShownAtOnce)
{
    Exec(QStringLiteral("insert into D705 (IDSVARECE, ZKOUSKA) values (-11, 'ZK 111 1.1')"));
    TFormWelder &card = Open();
    // The welder has no safety date yet, so the exam has no validity; the date at the end of the
    // test can come only from the change made in the handler.
    EXPECT_TRUE(card.pFIBdsD705Zakladni->IsNull(QStringLiteral("PLATNOST")));
    // The fixture does not save this handler, so the test keeps the former one itself and puts it
    // back right after the trigger, before the captured locals go out of scope.
    const auto former = TFormWelder::OnEditWelder;
    qint64 edited = 0;
    // Stands for the personal data dialog: it writes straight to the table and returns true. The
    // card gets no new values from it and has to read them again.
    TFormWelder::OnEditWelder = [&](qint64 AID) {
        edited = AID;
        SetWelder(QStringLiteral("PRIJMENI"), QStringLiteral("NOVÝ"), AID);
        SetWelder(QStringLiteral("BEZP630"), QDate(2025, 1, 31), AID);
        return true;
    };
    card.ActionRepairWelder->trigger();
    TFormWelder::OnEditWelder = former;
    EXPECT_EQ(edited, cWelder);
    EXPECT_EQ(card.cxdbteJmeno->text(), QStringLiteral("NOVÝ Jan"));
    EXPECT_EQ(card.windowTitle(), QStringLiteral("Údaje o svářeči - \"NOVÝ Jan\""));
    // 31.1.2025 plus 24 months. Not just the personal data but also the computed column of the
    // exams has to be refreshed.
    EXPECT_EQ(card.pFIBdsD705Zakladni->Value(QStringLiteral("PLATNOST")).toDate(), QDate(2027, 1, 31));
}

// ------------------------------------------------------- validity (PLATNOST)

TEST_F(WelderCardTest, BasicExamValidityFollowsTheSafetyDateOfTheDesignationsGroup)
{
    // Five different dates, a month apart, so that a validity taken from the wrong column gives a
    // wrong date and is noticed.
    const QDate d610(2021, 1, 10), d630(2021, 2, 10), d650(2021, 3, 10), dPlasty(2021, 4, 10), dOstatni(2021, 5, 10);
    SetWelder(QStringLiteral("BEZP610"), d610);
    SetWelder(QStringLiteral("BEZP630"), d630);
    SetWelder(QStringLiteral("BEZP650"), d650);
    SetWelder(QStringLiteral("BEZPPLASTY"), dPlasty);
    SetWelder(QStringLiteral("BEZPOSTATNI"), dOstatni);
    const struct
    {
        const char *Zkouska;
        QVariant Platnost;
    } cases[] = {
        {"ZK 311 1.1", d610.addMonths(24)},      // gas welding: ČSN 05 0610
        {"ZK 111 1.1", d630.addMonths(24)},      // arc welding: ČSN 05 0630
        {"ZK 21 1.1", d650.addMonths(24)},       // resistance welding: ČSN 05 0650
        {"ZK 11 P1; S2", dPlasty.addMonths(24)}, // plastics
        {"ZK 52 1.1", dOstatni.addMonths(24)},   // other processes
        {"ZK 111 1.1 X", QVariant()},            // cannot be decoded
    };
    for (const auto &c : cases)
        Exec(QStringLiteral("insert into D705 (IDSVARECE, ZKOUSKA) values (:I, :Z)"),
             {{QStringLiteral("I"), cWelder}, {QStringLiteral("Z"), QString::fromUtf8(c.Zkouska)}});
    // A training, with the prefix ZP instead of ZK, has to take its validity from the same arc
    // welding date, BEZP630.
    Exec(QStringLiteral("insert into D705ZASKOLENI (IDSVARECE, ZKOUSKA) values (:I, 'ZP 111 1.1')"),
         {{QStringLiteral("I"), cWelder}});

    TFormWelder &card = Open();
    db::DataSet &ds = *card.pFIBdsD705Zakladni;
    for (const auto &c : cases) {
        ASSERT_TRUE(ds.Locate(QStringLiteral("ZKOUSKA"), {QString::fromUtf8(c.Zkouska)})) << c.Zkouska;
        // A missing validity is compared as an empty QVariant. Calling toDate on it would give a
        // variant that holds an invalid QDate, which is a different value.
        EXPECT_EQ(ds.Value(QStringLiteral("PLATNOST")), c.Platnost.isNull() ? QVariant() : QVariant(c.Platnost.toDate()))
            << c.Zkouska;
    }
    EXPECT_EQ(card.pFIBdsD705ZASKOLENI->Value(QStringLiteral("PLATNOST")).toDate(), d630.addMonths(24));

    // An empty safety date, and the old records' 19.1.1900 that stands
    // for none, give no validity.
    for (const QVariant &none : {QVariant(), QVariant(QDate(1900, 1, 19))}) {
        SetWelder(QStringLiteral("BEZP630"), none);
        card.LoadWelder(cWelder);
        // Reloading may leave the dataset on another row, so the exam is located again before its
        // validity is read.
        ASSERT_TRUE(ds.Locate(QStringLiteral("ZKOUSKA"), {QStringLiteral("ZK 111 1.1")}));
        EXPECT_TRUE(ds.Value(QStringLiteral("PLATNOST")).isNull()) << none.toString().toStdString();
    }
    // One day after the date that stands for none. The two together fix the limit to the day:
    // 19.1.1900 gives no validity, 20.1.1900 gives 20.1.1902.
    SetWelder(QStringLiteral("BEZP630"), QDate(1900, 1, 20));
    card.LoadWelder(cWelder);
    ASSERT_TRUE(ds.Locate(QStringLiteral("ZKOUSKA"), {QStringLiteral("ZK 111 1.1")}));
    EXPECT_EQ(ds.Value(QStringLiteral("PLATNOST")).toDate(), QDate(1902, 1, 20)) << "the first real date";
}

// ---------------------------------------------------------- photo and card

TEST_F(WelderCardTest, ThePhotoIsShownUntilTenCalendarYearsHavePassed)
{
    const QByteArray jpeg = JpegBytes();
    const int year = cToday.year();
    // The age counts by calendar years and not by days. In 2026 a photo of 1.1.2017 is still
    // shown, while one of 31.12.2016 is refused although it may be little more than nine years
    // old. The first case moves 3.5.2019 to the year before the current one.
    const struct
    {
        QVariant Date;
        QByteArray Blob;
        bool Shown;
        QString Text;
    } cases[] = {
        {QDate(2019, 5, 3).addYears(year - 2019 - 1), jpeg, true,
         QStringLiteral("Fotografie svářeče ze dne 3.5.%1").arg(year - 1)},
        {QDate(year - 9, 1, 1), jpeg, true, QStringLiteral("Fotografie svářeče ze dne 1.1.%1").arg(year - 9)},
        {QDate(year - 10, 12, 31), jpeg, false, QStringLiteral("Fotografie svářeče je starší než deset let!")},
        {QDate(year - 10, 1, 1), jpeg, false, QStringLiteral("Fotografie svářeče je starší než deset let!")},
        {QVariant(), QByteArray(), false, QStringLiteral("Fotografie svářeče není dostupná")},
        // A blob that is no picture shows nothing, and no error.
        {QDate(year - 1, 6, 1), QByteArray("not a picture"), false,
         QStringLiteral("Fotografie svářeče ze dne 1.6.%1").arg(year - 1)},
    };
    // One card goes through all the cases, so a picture left over from the case before would be
    // noticed: the first refused photo follows directly after a shown one.
    TFormWelder &card = Open();
    for (const auto &c : cases) {
        SetWelder(QStringLiteral("DATUMFOTO"), c.Date);
        // An empty array stands for no photo and is stored as NULL, not as a blob of zero length.
        SetWelder(QStringLiteral("FOTO"), c.Blob.isEmpty() ? QVariant() : QVariant(c.Blob));
        card.LoadWelder(cWelder);
        EXPECT_EQ(card.lblDatumFoto->text(), c.Text);
        EXPECT_EQ(card.cxdbiFoto->HasPicture(), c.Shown) << c.Text.toStdString();
        EXPECT_EQ(card.ActionCopyPhoto->isEnabled(), c.Shown);
        EXPECT_EQ(card.cxdbiFoto->pixmap().isNull(), !c.Shown);
    }
}

TEST_F(WelderCardTest, ThePhotoIsSavedAsStoredAndScaledToItsPlace)
{
    const QByteArray jpeg = JpegBytes();
    SetWelder(QStringLiteral("DATUMFOTO"), cToday);
    SetWelder(QStringLiteral("FOTO"), jpeg);
    TFormWelder &card = Open();
    // The place is wider than the photo, so the height is the limit: at 100 high the width is 80.
    // Stretching to 200 by 100 would give a ratio of 2 instead of 0.8; the tolerance is there for
    // rounding to whole pixels.
    card.cxdbiFoto->resize(200, 100);
    const QSize shown = card.cxdbiFoto->pixmap().size();
    EXPECT_LE(shown.height(), 100);
    EXPECT_NEAR(double(shown.width()) / shown.height(), 40.0 / 50.0, 0.05) << "proportions kept";

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("foto.jpg"));
    const auto former = TFormWelder::OnGetPhotoFileName;
    // Replaces the file dialog by a fixed name. The fixture does not look after this handler, so
    // the former one is put back right after the save.
    TFormWelder::OnGetPhotoFileName = [file] { return file; };
    card.SavePhoto();
    TFormWelder::OnGetPhotoFileName = former;
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // Compared byte by byte: encoding the shown picture again would produce a different file even
    // if it looked the same.
    EXPECT_EQ(saved.readAll(), jpeg);
}

TEST_F(WelderCardTest, TheReservedCardShowsItsLetterOnlyWhenItHasOne)
{
    TFormWelder &card = Open();
    EXPECT_EQ(card.cxdbteVydatPrukaz->text(), QString()) << "none reserved";
    Exec(QStringLiteral("insert into PRUKAZY_VYDAT (IDSVARECE, PRUKAZ1, PRUKAZ2) values (:I, 1, '000123')"),
         {{QStringLiteral("I"), cWelder}});
    card.LoadWelder(cWelder);
    EXPECT_EQ(card.cxdbteVydatPrukaz->text(), QStringLiteral("1-000123"));
    // The earlier check proves that a NULL letter leaves no trailing dash; now the letter is there
    // and appears with its own dash.
    Exec(QStringLiteral("update PRUKAZY_VYDAT set PRUKAZ3 = 'A' where IDSVARECE = :I"), {{QStringLiteral("I"), cWelder}});
    card.LoadWelder(cWelder);
    EXPECT_EQ(card.cxdbteVydatPrukaz->text(), QStringLiteral("1-000123-A"));
}

// ------------------------------------------------------------- red dates

TEST_F(WelderCardTest, MedicalCheckAndSafetyDatesTurnRedPastTheirLimits)
{
    // Two days on either side of each limit, so that the time of day of
    // the run does not matter.
    const auto daysAgo = [](double ADays) { return cToday.addDays(-qint64(ADays)); };
    // The limit is five years at the age of 50 and three years at 51. The last case shows the
    // difference: 1824 days are still in order at 50 but red at 51.
    const struct
    {
        int Age;
        double Days;
        bool Red;
    } medical[] = {
        {50, 5 * 365.25 - 2, false}, {50, 5 * 365.25 + 2, true}, {51, 3 * 365.25 - 2, false},
        {51, 3 * 365.25 + 2, true},  {51, 5 * 365.25 - 2, true},
    };
    TFormWelder &card = Open();
    for (const auto &m : medical) {
        // The birthday is set to today, so the welder has exactly this many whole years.
        SetWelder(QStringLiteral("DATUMNAR"), cToday.addYears(-m.Age));
        SetWelder(QStringLiteral("ZDRAVOTNIPROHLIDKA"), daysAgo(m.Days));
        card.LoadWelder(cWelder);
        EXPECT_EQ(TFormWelder::IsEditorRed(card.cxdbdeZdravotniProhlidka), m.Red) << "age " << m.Age << ", " << m.Days;
    }
    SetWelder(QStringLiteral("ZDRAVOTNIPROHLIDKA"), QVariant());
    card.LoadWelder(cWelder);
    EXPECT_FALSE(TFormWelder::IsEditorRed(card.cxdbdeZdravotniProhlidka)) << "empty";

    // Just two of the dates are set, one on each side of the limit, so each editor has to be
    // coloured by its own column.
    SetWelder(QStringLiteral("BEZP610"), daysAgo(2 * 365.25 + 2));
    SetWelder(QStringLiteral("BEZP630"), daysAgo(2 * 365.25 - 2));
    card.LoadWelder(cWelder);
    EXPECT_TRUE(TFormWelder::IsEditorRed(card.cxdbdeBezp610));
    EXPECT_FALSE(TFormWelder::IsEditorRed(card.cxdbdeBezp630));
    EXPECT_FALSE(TFormWelder::IsEditorRed(card.cxdbdeBezp650)) << "empty";
}

// ----------------------------------------------------------- exam records

TEST_F(WelderCardTest, EveryExamKindIsAddedChangedAndDeletedThroughItsDialog)
{
    // One exam kind with its table and the least a new row needs. The loop below takes each kind
    // through the same steps: add, change, refuse the deletion, delete.
    struct TKind
    {
        TFormWelder::TExamKind Kind;
        const char *Table;
        QVariantMap Values; // the required values a dialog fills in
    };
    const TKind kinds[] = {
        {TFormWelder::ekD705, "D705", {{QStringLiteral("ZKOUSKA"), QStringLiteral("ZK 111 1.1")}}},
        {TFormWelder::ekD705Zaskoleni, "D705ZASKOLENI", {{QStringLiteral("ZKOUSKA"), QStringLiteral("ZP 111 1.1")}}},
        {TFormWelder::ekDEN, "DEN", {{QStringLiteral("ZKOUSKA"), QStringLiteral("EN 287-1 111 P BW 1.1 B")}, {QStringLiteral("CISLOEN"), 287}}},
        {TFormWelder::ekDTNZ, "DTNZ", {{QStringLiteral("ZKOUSKA"), QStringLiteral("C-I K/2")}}},
        {TFormWelder::ekDTPG927, "DTPG927", {{QStringLiteral("ZKOUSKA"), QStringLiteral("C-U/P.t")}}},
    };
    TFormWelder &card = Open();
    for (const TKind &k : kinds) {
        SCOPED_TRACE(k.Table);
        const QString table = QString::fromLatin1(k.Table);
        db::DataSet &ds = *card.ExamDataset(k.Kind);
        // The table is still empty for this kind, so there is no current row to change or delete.
        EXPECT_FALSE(card.ActionEditExam(k.Kind)->isEnabled());
        EXPECT_FALSE(card.ActionDeleteExam(k.Kind)->isEnabled());
        // Starts as Inactive, which is neither of the states checked below, so the first check
        // also proves that the handler was called.
        db::DataSetState stateSeen = db::DataSetState::Inactive;
        QVariant welderSeen;
        TFormWelder::OnEditExam[k.Kind] = [&](db::DataSet &ADs) {
            stateSeen = ADs.State();
            // Read before the row is saved. The values of the kinds do not contain IDSVARECE, so
            // the card itself has to fill it in when it starts the new row.
            welderSeen = ADs.Value(QStringLiteral("IDSVARECE"));
            return SaveRow(ADs, k.Values);
        };
        card.ActionNewExam(k.Kind)->trigger();
        EXPECT_EQ(stateSeen, db::DataSetState::Insert);
        EXPECT_EQ(welderSeen.toLongLong(), cWelder);
        EXPECT_EQ(Count(QStringLiteral("select count(*) from %1 where IDSVARECE = -11").arg(table)), 1);
        EXPECT_EQ(ds.RecordCount(), 1);
        // The test supplies no ID, so a value here means that the card shows the row as the
        // database stored it and not as the dialog left it.
        EXPECT_FALSE(ds.Value(QStringLiteral("ID")).isNull()) << "the row as saved";
        EXPECT_TRUE(card.ActionEditExam(k.Kind)->isEnabled());
        EXPECT_TRUE(card.ActionDeleteExam(k.Kind)->isEnabled());

        TFormWelder::OnEditExam[k.Kind] = [&](db::DataSet &ADs) {
            stateSeen = ADs.State();
            return SaveRow(ADs, {{QStringLiteral("VYSVEDCENI"), QStringLiteral("V-9")}});
        };
        // The training test value goes to OSVEDCENI instead of VYSVEDCENI, so the handler set just
        // above is replaced for this kind.
        if (k.Kind == TFormWelder::ekD705Zaskoleni)
            TFormWelder::OnEditExam[k.Kind] = [&](db::DataSet &ADs) {
                stateSeen = ADs.State();
                return SaveRow(ADs, {{QStringLiteral("OSVEDCENI"), QStringLiteral("V-9")}});
            };
        card.ActionEditExam(k.Kind)->trigger();
        EXPECT_EQ(stateSeen, db::DataSetState::Edit);
        const QString column = k.Kind == TFormWelder::ekD705Zaskoleni ? QStringLiteral("OSVEDCENI") : QStringLiteral("VYSVEDCENI");
        // Read from the table by SQL and not from the card, so the change is proved to be stored.
        EXPECT_EQ(Value(QStringLiteral("select %1 from %2 where IDSVARECE = -11").arg(column, table)).toString(),
                  QStringLiteral("V-9"));

        // The general question: No keeps the row, Yes deletes it.
        Questions.Answers = {MEMsgResult::idNo};
        card.ActionDeleteExam(k.Kind)->trigger();
        EXPECT_EQ(Count(QStringLiteral("select count(*) from %1").arg(table)), 1);
        Questions.Answers = {MEMsgResult::idYes};
        card.ActionDeleteExam(k.Kind)->trigger();
        EXPECT_EQ(Count(QStringLiteral("select count(*) from %1").arg(table)), 0);
        EXPECT_EQ(ds.RecordCount(), 0);
        EXPECT_EQ(Questions.CountContaining(QStringLiteral("Opravdu chcete odstranit záznam?")), 2);
        // The list grows over the whole test; emptying it lets the count of two questions hold for
        // the next kind too.
        Questions.Asked.clear();
    }
}

TEST_F(WelderCardTest, TheBasicExamDialogSavesANewRowForTheCard)
{
    // Works with the handlers found at SetUp and not with a fake, so the real dialog opens.
    TFormWelder::OnEditExam = FormerExam;
    TFormWelder &card = Open();
    bool shown = false;
    // NewExam does not return while its dialog is open, so the user's part is queued beforehand
    // and runs inside the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<TFormEditRecordBase *>(w);
            // topLevelWidgets also returns hidden windows, so a dialog counts only if it is
            // visible.
            if (!dialog || !w->isVisible())
                continue;
            shown = true;
            TMDataBindings::SetEditorValue(dialog->Editor(QStringLiteral("ZKOUSKA")), QStringLiteral("ZK 111 W01"));
            dialog->ActionOK->trigger();
        }
    });
    card.NewExam(TFormWelder::ekD705);
    EXPECT_TRUE(shown);
    EXPECT_EQ(Value(QStringLiteral("select ZKOUSKA from D705 where IDSVARECE = -11")).toString(), QStringLiteral("ZK 111 W01"));
    EXPECT_EQ(card.pFIBdsD705Zakladni->RecordCount(), 1);
    // Browse means that the new row was posted and that the card holds no unfinished edit.
    EXPECT_EQ(card.pFIBdsD705Zakladni->State(), db::DataSetState::Browse);
}

// ------------------------------------------------------------------ stamps

TEST_F(WelderCardTest, AStampIsGivenReturnedTodayAndThenCannotBeReturnedAgain)
{
    TFormWelder &card = Open();
    EXPECT_FALSE(card.ActionOdebratRazidlo->isEnabled());
    TFormWelder::OnEditRazidlo = [](db::DataSet &ADs) {
        return SaveRow(ADs, {{QStringLiteral("RAZIDLO"), QStringLiteral("R-7")}, {QStringLiteral("DATUMVYDANI"), QDate(2020, 1, 1)}});
    };
    card.ActionVydatRazidlo->trigger();
    EXPECT_EQ(Value(QStringLiteral("select RAZIDLO from RAZIDLA where IDSVARECE = -11")).toString(), QStringLiteral("R-7"));
    ASSERT_TRUE(card.ActionOdebratRazidlo->isEnabled());

    card.ActionOdebratRazidlo->trigger();
    // Compared with the date of the database server and not with cToday, as the two clocks may
    // differ. The query needs no condition because the table holds a single row.
    EXPECT_EQ(Value(QStringLiteral("select DATUMODEVZDANI from RAZIDLA")).toDate(), DM->GetDBServerDateTime().date());
    EXPECT_EQ(card.pFIBdsRazidla->Value(QStringLiteral("DATUMODEVZDANI")).toDate(), DM->GetDBServerDateTime().date());
    EXPECT_FALSE(card.ActionOdebratRazidlo->isEnabled()) << "returned already";
    EXPECT_TRUE(card.ActionEditRazidlo->isEnabled());
}

TEST_F(WelderCardTest, AStampDialogClosedWithoutSavingOrFailingLeavesNoPendingRow)
{
    TFormWelder::OnEditRazidlo = FormerRazidlo;
    TFormWelder &card = Open();
    db::DataSet &ds = *card.pFIBdsRazidla;
    // The real dialog, closed with its window button.
    bool shown = false;
    QTimer::singleShot(0, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *dialog = qobject_cast<TFormEditRazidlo *>(w); dialog && w->isVisible()) {
                shown = true;
                // A value is entered before closing, so there really is an unsaved change that the
                // card has to throw away.
                TMDataBindings::SetEditorValue(dialog->Editor(QStringLiteral("RAZIDLO")), QStringLiteral("R-1"));
                dialog->close();
            }
    });
    card.ActionVydatRazidlo->trigger();
    EXPECT_TRUE(shown);
    // Three places are checked for a leftover: the state of the dataset, its rows and the table
    // itself.
    EXPECT_EQ(ds.State(), db::DataSetState::Browse);
    EXPECT_EQ(ds.RecordCount(), 0);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from RAZIDLA")), 0);

    // A dialog that fails: the row is cancelled before the error goes on.
    TFormWelder::OnEditRazidlo = [](db::DataSet &ADs) -> bool {
        // The value is set before the throw, so the error meets a row that has already been
        // changed.
        ADs.SetValue(QStringLiteral("RAZIDLO"), QStringLiteral("R-2"));
        throw Exception(QStringLiteral("chyba dialogu"));
    };
    try {
        // Called directly and not through its action, so that the exception reaches the catch
        // below without passing through Qt's signal dispatch, which does not support exceptions.
        card.VydatRazidlo();
        ADD_FAILURE() << "no error";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("chyba dialogu"));
    }
    EXPECT_EQ(ds.State(), db::DataSetState::Browse);
    EXPECT_EQ(ds.RecordCount(), 0);
    // The card goes on working: a stamp saved afterwards is the only one.
    TFormWelder::OnEditRazidlo = [](db::DataSet &ADs) {
        return SaveRow(ADs, {{QStringLiteral("RAZIDLO"), QStringLiteral("R-3")}, {QStringLiteral("DATUMVYDANI"), QDate(2020, 1, 1)}});
    };
    card.VydatRazidlo();
    // Had R-1 or R-2 stayed pending, the commit for R-3 could have written it too; a count of one
    // excludes that.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from RAZIDLA")), 1);
}

TEST_F(WelderCardTest, AStampRecordIsDeletedAfterItsOwnQuestionOnly)
{
    Exec(QStringLiteral("insert into RAZIDLA (IDSVARECE, RAZIDLO, DATUMVYDANI) values (-11, 'R-15', '2020-01-01')"));
    TFormWelder &card = Open();
    Questions.Answers = {MEMsgResult::idNo};
    card.ActionDeleteRazidlo->trigger();
    EXPECT_EQ(Count(QStringLiteral("select count(*) from RAZIDLA")), 1);
    Questions.Answers = {MEMsgResult::idYes};
    card.ActionDeleteRazidlo->trigger();
    EXPECT_EQ(Count(QStringLiteral("select count(*) from RAZIDLA")), 0);
    // Two attempts, two questions: unlike an exam or a qualification, a stamp is deleted without
    // the general question following its own.
    ASSERT_EQ(Questions.Asked.size(), 2u);
    for (const TMEQuestion &q : Questions.Asked) {
        EXPECT_EQ(q.Text, QStringLiteral("Opravdu chcete odstranit záznam o razidlu \"R-15\" ?"));
        // The second button is the default, so a quick Enter does not confirm the deletion.
        EXPECT_TRUE(q.Flags & MEMsgFlags::mbDefButton2);
    }
}

// ---------------------------------------------------------- qualifications

TEST_F(WelderCardTest, AReExaminationKeepsTheKindAndADeletionAsksBothQuestions)
{
    Exec(QStringLiteral("insert into OPRAVNENIDRUHY (ID, NAZEV, PLATNOST) values (1, 'Páječ', 365)"));
    Exec(QStringLiteral("insert into OPRAVNENIDRUHY (ID, NAZEV, PLATNOST) values (2, 'Lepič', 365)"));
    // The record has kind 2 and not the first of the list, so a new row that fell back to the
    // first kind would be noticed.
    Exec(QStringLiteral("insert into OPRAVNENIZKOUSKY (IDSVARECE, IDDRUHU, ZKOUSKA, PLATNOSTDO) values (-11, 2, 'L1', '2020-01-01')"));
    TFormWelder &card = Open();
    ASSERT_TRUE(card.ActionProlongQualification->isEnabled());
    QVariant kindSeen;
    // Starts as true, the opposite of what is expected, so the check fails if the handler is not
    // called.
    bool editableSeen = true;
    TFormWelder::OnEditQualification = [&](db::DataSet &ADs, bool AKindEditable) {
        // Read before saving, and the saved values do not name IDDRUHU: the kind 2 can come only
        // from the record being prolonged.
        kindSeen = ADs.Value(QStringLiteral("IDDRUHU"));
        editableSeen = AKindEditable;
        return SaveRow(ADs, {{QStringLiteral("ZKOUSKA"), QStringLiteral("L2")}, {QStringLiteral("PLATNOSTDO"), QDate(2030, 1, 1)}});
    };
    card.ActionProlongQualification->trigger();
    EXPECT_EQ(kindSeen.toInt(), 2);
    EXPECT_FALSE(editableSeen) << "the kind box disabled";
    // Two rows of the kind: the re-examination adds a record and leaves the former one in place.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from OPRAVNENIZKOUSKY where IDDRUHU = 2 and IDSVARECE = -11")), 2);
    EXPECT_EQ(card.pFIBdsOpravneniZkousky->RecordCount(), 2);
    EXPECT_EQ(card.pFIBdsOpravneniZkousky->Value(QStringLiteral("C_NAZEV")).toString(), QStringLiteral("Lepič"));

    TFormWelder::OnEditQualification = [&](db::DataSet &ADs, bool AKindEditable) {
        editableSeen = AKindEditable;
        // A new qualification gets its kind from the dialog, so here the kind has to be open to
        // change.
        return SaveRow(ADs, {{QStringLiteral("IDDRUHU"), 1}});
    };
    card.ActionInsertQualification->trigger();
    EXPECT_TRUE(editableSeen);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from OPRAVNENIZKOUSKY where IDDRUHU = 1")), 1);

    // The card's question first (No ends silently), then the general one.
    ASSERT_TRUE(card.pFIBdsOpravneniZkousky->Locate(QStringLiteral("IDDRUHU"), {1}));
    Questions.Answers = {MEMsgResult::idNo};
    card.ActionDeleteQualification->trigger();
    // The list is not emptied in this test, so the counts add up: one question after No, three
    // after Yes was given twice. Index 2 is therefore the general question.
    EXPECT_EQ(Questions.Asked.size(), 1u);
    EXPECT_EQ(Questions.Asked.back().Text, QStringLiteral("Opravdu chcete odstranit kvalifikaci \"Páječ\" ?"));
    Questions.Answers = {MEMsgResult::idYes, MEMsgResult::idYes};
    card.ActionDeleteQualification->trigger();
    ASSERT_EQ(Questions.Asked.size(), 3u);
    EXPECT_EQ(Questions.Asked[2].Text, QStringLiteral("Opravdu chcete odstranit záznam?"));
    EXPECT_EQ(Count(QStringLiteral("select count(*) from OPRAVNENIZKOUSKY where IDDRUHU = 1")), 0);
    // The two records of kind 2 remain, so the deletion took the located row and no other.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from OPRAVNENIZKOUSKY")), 2);
}

// ----------------------------------------------------------------- search

TEST_F(WelderCardTest, EnterOnTheCardStartsANewSearch)
{
    int searches = 0;
    TFormWelder::OnFindWelder = [&] { ++searches; };
    TFormWelder &card = Open();
    // A widget gets the keyboard focus only in a shown and active window; the ASSERTs below make
    // sure of it before a key is sent.
    Main->show();
    QApplication::setActiveWindow(Main.get());
    card.cxdbteJmeno->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), card.cxdbteJmeno);
    QTest::keyClick(card.cxdbteJmeno, Qt::Key_Return);
    EXPECT_EQ(searches, 1);
    // The stamps have to be on the current page, because a widget on a hidden page cannot take the
    // focus. The index depends on the order of the tabs.
    card.PageControl->setCurrentIndex(5);
    card.tvRazidla->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), card.tvRazidla);
    // Key_Enter is the key of the numeric keypad, Key_Return above that of the main block; both
    // have to start a search, from an editor as well as from a grid.
    QTest::keyClick(card.tvRazidla, Qt::Key_Enter);
    EXPECT_EQ(searches, 2);
    EXPECT_EQ(card.ActionFindWelder->shortcut(), QKeySequence(Qt::Key_F3));
    EXPECT_EQ(card.ActionShowRC->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
}

// ------------------------------------------------------------------ report

TEST_F(WelderCardTest, TheCardTemplatePrintsThePersonalStatement)
{
    // Registers the functions for the report scripts, so it has to come before the template is
    // run.
    TFunctions::Register();
    // Last year's date keeps the photo within its ten years, and its text "3.5." with the year is
    // one of the parts looked for in the print.
    SetWelder(QStringLiteral("DATUMFOTO"), QDate(cToday.year() - 1, 5, 3));
    SetWelder(QStringLiteral("FOTO"), JpegBytes());
    SetWelder(QStringLiteral("ZAMESTNAVATEL"), QStringLiteral("KOVO a.s."));
    TFormWelder &card = Open();
    report::PreparedPages pages;
    {
        TDMPrintReportDataset module(*DM, nullptr, *card.pFIBdsOsobni);
        // Takes the place of the preview window and copies the pages out, so that they can still
        // be read after the module is destroyed at the end of the block.
        module.OnShowPreview = [&pages](const report::PreparedPages &APages, const QString &) { pages = APages; };
        module.LoadReport(QStringLiteral("EV$KARTA_SVARECE"));
        module.InitReportDataset();
        module.Execute(true, nullptr, {});
    }
    ASSERT_EQ(pages.Pages.size(), 1u);
    // The text is searched for parts and not compared as a whole, so the layout of the template
    // may change without breaking the test.
    const QString text = WelderReportText(pages);
    for (const QString &part : {QStringLiteral("Osobní karta svářeče"), QStringLiteral("NOVÁK Jan"), QStringLiteral("15.12.1985"),
                                QStringLiteral("KOVO a.s."), QStringLiteral("Česká republika"),
                                QStringLiteral("3.5.%1").arg(cToday.year() - 1)})
        EXPECT_TRUE(text.contains(part)) << part.toStdString() << "\n" << text.toStdString();
}

TEST_F(WelderCardTest, PrintingTheCardPreviewsItsTemplate)
{
    TFunctions::Register();
    TFormWelder &card = Open();
    // A value that no page count can have, so a preview that did not appear is told apart from one
    // without pages.
    int pagesShown = -1;
    // The preview opens once the pages are prepared: watched for until then.
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *preview = qobject_cast<report::ReportPreviewDialog *>(w); preview && w->isVisible()) {
                // Stopped before the preview is closed, so that a further tick does not handle the
                // same window again.
                watch.stop();
                pagesShown = int(preview->Preview()->Pages().Pages.size());
                preview->close();
            }
    });
    watch.start();
    // Returns after the watcher has closed the preview, so the page count is known on the next
    // line.
    card.ActionPrintWelderCard->trigger();
    EXPECT_EQ(pagesShown, 1);
    EXPECT_TRUE(Questions.Asked.empty()) << "no error shown";
}

TEST_F(WelderCardTest, TheMainMenusSearchOpensTheChosenWelderOnTheCard)
{
    QTimer watch;
    watch.setInterval(20);
    // Plays the user in the search dialog, which blocks FindAndShowWelder below until it is
    // closed: enter the ID, search, choose the row, confirm.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *dialog = qobject_cast<TFormFindWelder *>(w); dialog && w->isVisible()) {
                watch.stop();
                dialog->cxmeIDSvarece->setText(QStringLiteral("-11"));
                dialog->Search(TFormFindWelder::fsIDSvarece);
                // The row is selected explicitly, so that OK has a chosen welder to hand over and
                // does not depend on what the search leaves selected.
                TMcxGridTableViewHelper::SelectFirstRow(*dialog->tvWelders);
                dialog->ActionOK->trigger();
            }
    });
    watch.start();
    FindAndShowWelder();
    TFormWelder *card = Card();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->WelderID(), cWelder);
    EXPECT_EQ(card->cxdbteJmeno->text(), QStringLiteral("NOVÁK Jan"));
}

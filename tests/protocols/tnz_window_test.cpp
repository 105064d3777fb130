// The railway exam window on a real database: one window per code opened
// from the main menu, the welder's defaults, the exam number series, the
// stamp an exam carries, a save that fails or is cancelled leaving no
// exam, stamp or card booking, the exam counts of a course (both codes,
// the customer's own type), the previews it offers, and its templates.
#include "report_capture.h"
#include "tnz_test_fixture.h"

#include "core/UMAppOpeners.h"
#include "core/UMReportScriptFunctions.h"
#include "core/UMain.h"
#include "protocols/UEditZkouskaTNZ.h"

#include <QAction>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableView>

// Replaces the modal exam dialog with a hook, so that a save runs through without a user and the
// test can see what the dialog was handed.
class TNZWindowTest : public TNZTest
{
protected:
    void SetUp() override
    {
        TNZTest::SetUp();
        // The exam dialog fills the technical data and ends with OK.
        TFormZkouskaTNZ::EditZkouskaHook = [this](db::DataSet &AExams, int ACode) {
            // The hook runs while the new exam is still an unposted record, so the values set
            // below are stored by the same save.
            EXPECT_EQ(AExams.State(), db::DataSetState::Insert);
            DialogCode = ACode;
            DialogDate = AExams.Value(QStringLiteral("DATUMZKOUSKY")).toDate();
            AExams.SetValue(QStringLiteral("ZKOUSKA"), QStringLiteral("C-I K/2"));
            AExams.SetValue(QStringLiteral("ZAKLMAT1"), QStringLiteral("R260"));
            AExams.SetValue(QStringLiteral("PRIDMAT1"), QStringLiteral("Thermit SkV"));
            // Read through the captured fixture at the time of the call, so a test may switch
            // between OK and cancel from one save to the next.
            return DialogOK;
        };
    }

    void TearDown() override
    {
        // The hook is static and outlives the test, while the lambda from SetUp holds a pointer to
        // this fixture. The real dialog has to be put back before the fixture is destroyed.
        TFormZkouskaTNZ::EditZkouskaHook = [](db::DataSet &AExams, int ACode) { return EditZkouskaTNZ(AExams, ACode); };
        TNZTest::TearDown();
    }

    // The window on school 1-003, course 1 chosen, the welder loaded.
    void ReadyToSave(qint64 AWelder, int ACode = 50715)
    {
        OpenTNZ(ACode, 3);
        TNZ->SelectNode(Node(1));
        LoadWelder(AWelder);
    }

    // Without AReturned the return date is empty, which means the welder still holds the stamp.
    void AddStamp(qint64 AWelder, const QString &AStamp, const QDate &AIssued, const QVariant &AReturned = {})
    {
        Exec(QStringLiteral("insert into RAZIDLA (IDSVARECE, RAZIDLO, DATUMVYDANI, DATUMODEVZDANI) values (:I, :R, :D, :O)"),
             {{QStringLiteral("I"), AWelder}, {QStringLiteral("R"), AStamp}, {QStringLiteral("D"), AIssued},
              {QStringLiteral("O"), AReturned}});
    }

    bool DialogOK = true;
    int DialogCode = 0;
    QDate DialogDate;
};

// Three actions are run but two windows are expected: the second ActionTNZCD must not add another
// window for its code.
TEST_F(TNZWindowTest, OneWindowPerCodeFromTheMainMenu)
{
    auto main = std::make_unique<TMainForm>(QStringList{});
    main->SetDataModule(DM.get());
    main->Openers().ShowZkouskyTNZ = ShowZkouskyTNZ;
    for (const char *name : {"ActionTNZCD", "ActionTNZMHD", "ActionTNZCD"}) {
        SCOPED_TRACE(name);
        QAction *action = main->Action(QString::fromLatin1(name));
        ASSERT_NE(action, nullptr);
        main->ExecuteAction(action);
    }
    QStringList captions;
    for (QMdiSubWindow *window : main->MDIArea()->subWindowList())
        captions << window->widget()->windowTitle();
    // Sorting makes the check independent of window order. It compares code units, so the T of TN
    // MHD comes before the Č of ČD.
    captions.sort();
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Zkoušky podle TN MHD 05 0715"), QStringLiteral("Zkoušky podle ČD TNŽ 05 0715")}));
    EXPECT_TRUE(Questions.Asked.empty());
    EXPECT_EQ(testsupport::ErrorOf([] { ShowZkouskyTNZ(50717); }), QStringLiteral("Neznámý kód TNŽ normy 50717"));
    EXPECT_EQ(main->MDIArea()->subWindowList().size(), 2);
    main.reset();
}

TEST_F(TNZWindowTest, WelderDefaults)
{
    AddCourse(3, 1);
    // Dvořák already has a card, so the box for issuing one must stay unchecked for him; Novák has
    // none and gets it checked.
    Exec(QStringLiteral("update OSOBNI set PRUKAZ1 = 1, PRUKAZ2 = '000123' where IDSVARECE = 22"));
    // Each string holds two SQL literals, quotes included, which section() splits at the comma.
    // The older validity is inserted first, so finding C-R K/2 (2026) on top can't come from the
    // insert order.
    for (const char *values : {"'C-I K/2', '2024-01-01'", "'C-R K/2', '2026-01-01'"})
        Exec(QStringLiteral("insert into DTNZ (IDSVARECE, ZKOUSKA, CISLOEN, DATUMPLATNOSTI) values (11, %1, 50715, %2)")
                 .arg(QString::fromLatin1(values).section(QLatin1Char(','), 0, 0), QString::fromLatin1(values).section(QLatin1Char(','), 1)));
    struct TCase
    {
        qint64 Welder;
        bool NewCard;
        int Records;
    };
    for (const TCase &c : {TCase{Novak, true, 2}, TCase{Dvorak, false, 0}}) {
        SCOPED_TRACE(c.Welder);
        ReadyToSave(c.Welder);
        EXPECT_EQ(TNZ->cxcbVydatPrukaz->isChecked(), c.NewCard);
        EXPECT_EQ(TNZ->cxcbTypDokladu->currentText(), QStringLiteral("občanský průkaz"));
        EXPECT_EQ(TNZ->cxteCisloDokladu->text(), TNZ->cxmeRC->text());
        EXPECT_EQ(TNZ->cxlcbZamestnavatel->currentText(), QStringLiteral("KOVO a.s."));
        EXPECT_EQ(TNZ->cxmeProtokol->text(), QStringLiteral("1"));
        // Fatal on a mismatch, so that the check below doesn't read a value from an empty dataset.
        ASSERT_EQ(TNZ->pFIBDataSetDTNZ->RecordCount(), c.Records);
        if (c.Records > 0) {
            EXPECT_EQ(TNZ->pFIBDataSetDTNZ->Value(QStringLiteral("ZKOUSKA")).toString(), QStringLiteral("C-R K/2"))
                << "the newest validity first";
        }
    }
}

TEST_F(TNZWindowTest, AfterExam41TheNextIs42AndTheCardIsBooked)
{
    AddCourse(3, 1, QDate(2025, 5, 12));
    AddCourse(3, 2);
    // Exam 41 is in course 2 and under the other code, while the window is opened on course 1 with
    // 50715. Getting 42 therefore shows that the number is sought across the courses of the school
    // too.
    AddExam(3, 2, 50716, 41, Benes);
    ReadyToSave(Novak);
    EXPECT_EQ(TNZ->cxmeProtokol->text(), QStringLiteral("42")) << "exam numbers run over both codes";
    TNZ->SaveZkouskaAction();
    EXPECT_EQ(DialogCode, 50715);
    EXPECT_EQ(DialogDate, QDate(2025, 5, 12)) << "the course's date";
    // The row must carry the course key and the window's code. VYDATPRUKAZ is 1 because Novák has
    // no card yet; RAZIDLO is null as he holds no stamp, and TEORIE as nothing is graded yet.
    EXPECT_EQ(db::Statement::QueryValues(Db->Db(), nullptr,
                                         QStringLiteral("select TYPODBER, EVCISLO, CISLOKURZU, CISLOEN, IDSVARECE, ZKOUSKA, "
                                                        "ZAMESTNAVATEL, TYPDOKLADU, VYDATPRUKAZ, DATUMTEORIE, RAZIDLO, TEORIE "
                                                        "from APROTOKOLYTNZ where PROTOKOL = 42")),
              (QVariantList{QStringLiteral("S"), 3, 1, 50715, 11, QStringLiteral("C-I K/2"), QStringLiteral("KOVO a.s."),
                            QStringLiteral("občanský průkaz"), 1, QDate(2025, 5, 12), QVariant(), QVariant()}));
    EXPECT_EQ(TNZ->cxmeProtokol->text(), QStringLiteral("43"));
    // The school's counter was seeded as 000010. The booked number is 003011: the school's 003 in
    // front, then 011, one above the seed.
    EXPECT_EQ(db::Statement::QueryValues(Db->Db(), nullptr, QStringLiteral("select PRUKAZ1, PRUKAZ2 from PRUKAZY_VYDAT "
                                                                          "where IDSVARECE = 11")),
              (QVariantList{1, QStringLiteral("003011")}))
        << "the school's next card";
    // Just the new exam 42; exam 41 is in another course and under another code.
    EXPECT_EQ(TNZ->pFIBDataSetZkousky->RecordCount(), 1);
    EXPECT_TRUE(TNZ->cxmeRC->text().isEmpty()) << "the welder box is cleared";
}

TEST_F(TNZWindowTest, TheExamTakesTheNewestStampTheWelderStillHolds)
{
    AddCourse(3, 1);
    AddStamp(Novak, QStringLiteral("A-1"), QDate(2019, 1, 1));
    AddStamp(Novak, QStringLiteral("B-2"), QDate(2021, 1, 1));
    AddStamp(Novak, QStringLiteral("C-3"), QDate(2022, 1, 1));
    // D-4 has the latest issue date but was returned in 2024, so it must be passed over. Of the
    // three still held, C-3 from 2022 is the newest.
    AddStamp(Novak, QStringLiteral("D-4"), QDate(2023, 1, 1), QDate(2024, 1, 1));
    ReadyToSave(Novak);
    TNZ->SaveZkouskaAction();
    EXPECT_EQ(ExamValue(QStringLiteral("RAZIDLO"), 1).toString(), QStringLiteral("C-3"));

    // A stamp issued with the exam.
    LoadWelder(Dvorak);
    // With the box checked a stamp number is required. The refused save uses up no exam number:
    // the next successful one is stored as exam 2.
    TNZ->cxcbRazidlo->setChecked(true);
    EXPECT_EQ(Run([&] { TNZ->SaveZkouskaAction(); }), QStringLiteral("Číslo razidla je nutno zadat"));
    // The spaces around the number must be trimmed, both in the exam and in RAZIDLA.
    TNZ->cxteRazidlo->setText(QStringLiteral(" R-77 "));
    TNZ->SaveZkouskaAction();
    EXPECT_EQ(ExamValue(QStringLiteral("RAZIDLO"), 2).toString(), QStringLiteral("R-77"));
    // The issue date is the day of the save, not the course's date, and the return date stays
    // empty.
    EXPECT_EQ(db::Statement::QueryValues(Db->Db(), nullptr,
                                         QStringLiteral("select RAZIDLO, DATUMVYDANI, DATUMODEVZDANI from RAZIDLA where "
                                                        "IDSVARECE = 22")),
              (QVariantList{QStringLiteral("R-77"), QDate::currentDate(), QVariant()}));
}

TEST_F(TNZWindowTest, AFailedOrCancelledSaveLeavesNoExamStampOrBooking)
{
    AddCourse(3, 1);
    // Booking Novák's card fails after the exam and the stamp are written.
    Exec(QStringLiteral("create trigger TEST_BOOKING for PRUKAZY_VYDAT before insert as begin "
                        "if (new.IDSVARECE = 11) then exception EX_VEZEDORU 'Karta nelze'; end"));
    ReadyToSave(Novak);
    TNZ->cxcbRazidlo->setChecked(true);
    TNZ->cxteRazidlo->setText(QStringLiteral("R-1"));
    const QString error = Run([&] { TNZ->SaveZkouskaAction(); });
    EXPECT_TRUE(error.contains(QStringLiteral("Karta nelze"))) << error.toStdString();
    EXPECT_EQ(Count(QStringLiteral("APROTOKOLYTNZ")), 0);
    EXPECT_EQ(Count(QStringLiteral("RAZIDLA")), 0);
    // The card counter must be rolled back with the rest, or the failed save would leave a gap in
    // the card numbers.
    EXPECT_EQ(Value(QStringLiteral("select PRUKAZ2 from SKOLY where EVCISLO = 3")).toString(), QStringLiteral("000010"));
    // The dataset must not stay in Insert, because the saves further down start from the same
    // window.
    EXPECT_EQ(TNZ->pFIBDataSetZkousky->State(), db::DataSetState::Browse);
    EXPECT_EQ(TNZ->pFIBDataSetZkousky->RecordCount(), 0);

    // The exam dialog cancelled: a silent stop (no message), the welder stays.
    DialogOK = false;
    // The stamp box is still checked from the first attempt, so this cancelled save would also
    // write a stamp if it went too far.
    TNZ->cxteRazidlo->setText(QStringLiteral("R-2"));
    // Emptied so that the check after the trigger sees messages of this save alone.
    Questions.Asked.clear();
    TNZ->ActionSaveZkouska->trigger();
    EXPECT_TRUE(Questions.Asked.empty());
    EXPECT_EQ(Count(QStringLiteral("APROTOKOLYTNZ")) + Count(QStringLiteral("RAZIDLA")) + Count(QStringLiteral("PRUKAZY_VYDAT")), 0);
    EXPECT_FALSE(TNZ->cxmeRC->text().isEmpty());

    // A number a partner of the series took meanwhile is refused.
    DialogOK = true;
    // The window already offers 1, taken while the table was empty. The row added behind its back
    // has the other code, yet it collides because both codes share the series. The trigger would
    // still fail Novák's booking, so getting the number's message shows the refusal comes first.
    AddExam(3, 1, 50716, 1, Benes);
    EXPECT_EQ(Run([&] { TNZ->SaveZkouskaAction(); }), QStringLiteral("Číslo zkoušky 1 již v číselné řadě existuje"));
    EXPECT_EQ(Count(QStringLiteral("RAZIDLA")) + Count(QStringLiteral("PRUKAZY_VYDAT")), 0);
    EXPECT_EQ(Count(QStringLiteral("APROTOKOLYTNZ")), 1);
}

TEST_F(TNZWindowTest, ExamsOfASharedSeries)
{
    AddCourse(4, 1);
    AddCourse(5, 1);
    AddCourse(3, 1);
    // Schools 4 and 5 share a series, so 60 at school 5 makes 61 the next at school 4, even under
    // the other code. Counting school 3 in would give 91.
    AddExam(5, 1, 50715, 60, Benes);
    AddExam(3, 1, 50715, 90, Benes); // school 3 keeps its own series
    OpenTNZ(50716, 4);
    TNZ->SelectNode(Node(1));
    LoadWelder(Novak);
    EXPECT_EQ(TNZ->cxmeProtokol->text(), QStringLiteral("61"));
}

TEST_F(TNZWindowTest, ACourseCountsTheExamsOfBothCodesOfItsOwnCustomerType)
{
    AddCourse(3, 1, QDate(2025, 5, 12));
    AddExam(3, 1, 50715, 1, Novak);
    AddExam(3, 1, 50716, 2, Dvorak);
    // A technologist with the same numbers: his course and exams are his.
    AddCourse(3, 1, QDate(2025, 5, 12), QStringLiteral("T"));
    // Three exams against the two above make a mix-up visible: counting both customer types would
    // give 5, and counting the window's code alone would give 1.
    AddExam(3, 1, 50715, 1, Benes, {}, QStringLiteral("T"));
    AddExam(3, 1, 50715, 2, Benes, {}, QStringLiteral("T"));
    AddExam(3, 1, 50715, 3, Benes, {}, QStringLiteral("T"));
    for (int code : {50715, 50716}) {
        SCOPED_TRACE(code);
        OpenTNZ(code, 3);
        QStandardItem *node = Node(1);
        ASSERT_NE(node, nullptr);
        TNZ->SelectNode(node);
        // The date is formatted with the default locale, as the window is expected to do, so the
        // test doesn't depend on the machine's settings.
        EXPECT_EQ(node->data(Qt::ToolTipRole).toString(),
                  QStringLiteral("Protokol č.: 1\r\nDatum zkoušky: %1\r\nPočet zkoušek: 2")
                      .arg(QLocale().toString(QDate(2025, 5, 12), QLocale::ShortFormat)));
        EXPECT_EQ(TNZ->sbProtocol->text(),
                  QLocale().toString(QDate(2025, 5, 12), QLocale::ShortFormat) + QStringLiteral(", 2 zkoušek"));
        ASSERT_EQ(TNZ->pFIBDataSetZkousky->RecordCount(), 1) << "the grid shows the window's code";
        EXPECT_EQ(TNZ->pFIBDataSetZkousky->Value(QStringLiteral("CISLOEN")).toInt(), code);
    }
}

TEST_F(TNZWindowTest, PreviewsOfferedAndTheTemplatesRender)
{
    TFunctions::Register();
    AddCourse(3, 1, QDate(2025, 5, 12));
    AddExam(3, 1, 50715, 41, Novak, {{QStringLiteral("VYSVEDCENI"), QStringLiteral("T-41")}, {QStringLiteral("TEORIE"), 1},
                                     {QStringLiteral("PRAXE"), 1}});
    // The exam under the other code must not keep the class book to one welder: the book is
    // expected to list both Novák and Dvořák, though the window is open for 50715.
    AddExam(3, 1, 50716, 42, Dvorak, {{QStringLiteral("ZKOUSKA"), QStringLiteral("TN MHD 05 0715 C-I 2/K")}});
    OpenTNZ(50715, 3);
    TNZ->SelectNode(Node(1));
    EXPECT_FALSE(TNZ->ActionPreviewCertificate->isVisible());
    EXPECT_FALSE(TNZ->ActionPreviewCertificate->isEnabled());
    TNZ->tvWelder->clearSelection();
    EXPECT_FALSE(TNZ->ActionPreviewProtocol->isEnabled()) << "no exam selected";
    // The selection also serves the loop below, since triggering a disabled action does nothing.
    TNZ->tvWelder->selectAll();
    EXPECT_TRUE(TNZ->ActionPreviewProtocol->isEnabled());

    struct TCase
    {
        const char *Name;
        QAction *Action;
        QStringList Parts;
    };
    // Each part must occur somewhere in the text of the rendered PDF. The number 1-003/41 is built
    // from ZO 1, school 3 padded to three digits and exam 41.
    const TCase cases[] = {
        {"protocol", TNZ->ActionPreviewProtocol,
         {QStringLiteral("Protokol o zkoušce svářeče"), QStringLiteral("ČD TNŽ 05 0715"), QStringLiteral("1-003/41"),
          QStringLiteral("NOVÁK Jan"), QStringLiteral("C-I K/2"), QStringLiteral("T-41"), QStringLiteral("Ing. Král")}},
        {"class book", TNZ->ActionPrintClassBook,
         {QStringLiteral("Třídní kniha"), QStringLiteral("Zkoušky svářečů podle TNŽ"), QStringLiteral("Přerov, depo"),
          QStringLiteral("NOVÁK Jan"), QStringLiteral("DVOŘÁK Jan"), QStringLiteral("TN MHD 05 0715 C-I 2/K")}},
    };
    QStringList errors;
    // Collects exceptions reported while the previews run, so that a failing template shows its
    // reason at the end and not just missing text.
    SetMDBExceptionHandler([&](const std::exception &E) { errors << QString::fromUtf8(E.what()); });
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString text = reporttest::PdfText(reporttest::CapturePreview([&] { c.Action->trigger(); }));
        for (const QString &part : c.Parts)
            EXPECT_TRUE(text.contains(part)) << part.toStdString() << "\n" << text.toStdString();
    }
    // The handler refers to the local list, so it has to be removed before the test returns.
    SetMDBExceptionHandler({});
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

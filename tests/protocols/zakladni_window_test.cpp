// The basic-course window on a real database: exam numbers of the school's
// own or shared series (proposed, checked again at save, missing ones
// assigned in the order of entry before a print), the header's presets
// (a designation of neither table clears them) and its close refused
// without the place, the results close dialog (save, close, discard), the
// correction dialog's card-number boxes, and every template it prints.
#include "dialog_helpers.h"
#include "exam_window_fixture.h"
#include "report_capture.h"

#include "core/UMLookupComboBox.h"
#include "core/UMReportScriptFunctions.h"
#include "protocols/UCloseProtocolZakladni.h"
#include "protocols/UEditProtokolZakladni.h"
#include "protocols/UOpravaZakladni.h"
#include "protocols/UZkouska705Zakladni.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

using dialogtest::OnDialog;

// A test inserts its courses first, then opens the window for one school and selects a protocol
// through Node(), because the tree is looked up in the open window's model. Rows added later, such
// as a partner's exam, stand for work done elsewhere while the window is showing.
class ZakladniWindowTest : public ExamWindowTest
{
protected:
    void SetUp() override
    {
        ExamWindowTest::SetUp();
        // School 3 counts its own numbers; 4 and 5 share theirs.
        for (int evcislo : {3, 4, 5})
            Exec(QStringLiteral("insert into SKOLY (ZO, DIVIZE, EVCISLO, SPOLCISELNARADA, MISTOZKOUSKY) "
                                "values (1, 0, :E, :S, 'Brno')"),
                 {{QStringLiteral("E"), evcislo}, {QStringLiteral("S"), evcislo == 3 ? 0 : 1}});
        // Welder1 and Welder2 are the rows that the SQL literals 11 and 22 refer to in the tests
        // below.
        AddCompanyAndThreeWelders();
    }

    // The window goes before the base fixture is torn down. Members are destroyed only after
    // TearDown() returns, so without the reset the window would outlive the database setup it
    // works on.
    void TearDown() override
    {
        Zakladni.reset();
        ExamWindowTest::TearDown();
    }

    // Keys missing from AMore yield invalid variants, so a plain course has no name and no hours.
    // The chairman is fixed, and the protocol template test looks for that name in the printed
    // text.
    void AddCourse(int ASchool, int ANumber, const QString &AZkouska = QStringLiteral("ZK 111 W01"),
                   const QDate &ADate = QDate(2025, 4, 7), const QVariantMap &AMore = {})
    {
        Exec(QStringLiteral("insert into APROTOKOLYZAKLADNI (ZO, DIVIZE, EVCISLO, PROTOKOL, ZKOUSKA, DATUMZKOUSKY, NAZEV, "
                            "HODINTEORIE, HODINPRAXE, PREDSEDA) values (1, 0, :E, :P, :Z, :D, :N, :T, :X, 'Ing. Král')"),
             {{QStringLiteral("E"), ASchool},
              {QStringLiteral("P"), ANumber},
              {QStringLiteral("Z"), AZkouska},
              {QStringLiteral("D"), ADate},
              {QStringLiteral("N"), AMore.value(QStringLiteral("NAZEV"))},
              {QStringLiteral("T"), AMore.value(QStringLiteral("HODINTEORIE"))},
              {QStringLiteral("X"), AMore.value(QStringLiteral("HODINPRAXE"))}});
    }

    // An invalid ANumber stands for an exam that has not been numbered yet, and the default
    // results for one not yet judged. A result of 0 is different from a missing one: it means
    // failed.
    void AddExam(int ASchool, int AProtocol, qint64 AWelder, const QVariant &ANumber, const QVariant &ATeorie = {},
                 const QVariant &APraxe = {})
    {
        Exec(QStringLiteral("insert into AZAKLADNI (ZO, DIVIZE, EVCISLO, PROTOKOL, IDSVARECE, CISLOZKOUSKY, TEORIE, PRAXE, "
                            "ZAMESTNAVATEL) values (1, 0, :E, :P, :I, :N, :T, :X, 'KOVO a.s.')"),
             {{QStringLiteral("E"), ASchool},
              {QStringLiteral("P"), AProtocol},
              {QStringLiteral("I"), AWelder},
              {QStringLiteral("N"), ANumber},
              {QStringLiteral("T"), ATeorie},
              {QStringLiteral("X"), APraxe}});
    }

    // A second call replaces the window, so the reference returned earlier and any item taken from
    // Node() are dead after it. The key set last is the type letter followed by ZO, DIVIZE and
    // EVCISLO, e.g. S, 1, 0, 3 for school 3; it has to match a row inserted in SetUp().
    TFormZakladni &OpenZakladni(int ASchool)
    {
        Zakladni = std::make_unique<TFormZakladni>();
        Zakladni->FormCreate();
        Zakladni->InitForm();
        Zakladni->cbxOdber->SetKeyValue(QVariantList{QStringLiteral("S"), 1, 0, ASchool});
        return *Zakladni;
    }

    // Protocols are the second level of the tree, under grouping items. The first match by number
    // wins, so a test should not give one school the same protocol number twice. The result is
    // null when the number is not in the tree, and the item stays owned by the model.
    QStandardItem *Node(int ANumber) const
    {
        auto *model = static_cast<QStandardItemModel *>(Zakladni->cxtvProtocols->model());
        for (int y = 0; y < model->rowCount(); ++y)
            for (int p = 0; p < model->item(y)->rowCount(); ++p)
                if (Zakladni->GetNodeProtocol(model->item(y)->child(p))->GetProtocolNumber() == ANumber)
                    return model->item(y)->child(p);
        return nullptr;
    }

    // Exam numbers of a protocol by welder.
    QMap<qint64, QVariant> Numbers(int ASchool, int AProtocol)
    {
        // Keyed by welder, so the order of rows is lost and a second exam of one welder in the
        // same protocol would overwrite the first. An unnumbered exam stays in the map with a null
        // value, which value() also returns for a welder who is not there.
        QMap<qint64, QVariant> numbers;
        db::Statement q(Db->Db(), nullptr,
                        QStringLiteral("select IDSVARECE, CISLOZKOUSKY from AZAKLADNI where EVCISLO = :E and PROTOKOL = :P"));
        q.SetParam(QStringLiteral("E"), ASchool);
        q.SetParam(QStringLiteral("P"), AProtocol);
        q.Execute();
        while (q.Fetch())
            numbers.insert(q.Value(0).toLongLong(), q.Value(1));
        q.Close();
        return numbers;
    }

    static QStringList CaptureErrors(const std::function<void()> &AWork) { return dialogtest::CaptureErrors(AWork); }

    // Kept in the fixture rather than in the test body, so that Node() can reach it and TearDown()
    // can destroy it at the right moment.
    std::unique_ptr<TFormZakladni> Zakladni;
};

TEST_F(ZakladniWindowTest, ExamNumbersOfOwnAndSharedSeries)
{
    AddCourse(3, 1);
    AddCourse(4, 1);
    AddCourse(5, 1);
    AddExam(3, 1, Welder1, 7);
    AddExam(4, 1, Welder1, 12);
    AddExam(5, 1, Welder2, 20);
    struct Case
    {
        int School;
        int Next;
    };
    // The next number is the highest of the series plus one. School 3 looks only at its own 7 and
    // offers 8; school 4 has 12 itself but shares with school 5, whose 20 is higher, so both offer
    // 21.
    for (const Case &c : {Case{3, 8}, Case{4, 21}, Case{5, 21}}) {
        SCOPED_TRACE(c.School);
        OpenZakladni(c.School);
        EXPECT_EQ(Zakladni->cxmeCisloZkousky->text(), QString::number(c.Next));
        // The school number is padded to three digits, which gives 1-003/ for school 3.
        EXPECT_EQ(Zakladni->cxteCisloZkousky->text(), QStringLiteral("1-%1/").arg(c.School, 3, 10, QLatin1Char('0')));
    }
}

TEST_F(ZakladniWindowTest, ANumberAPartnerUsedMeanwhileIsRefusedAndNothingIsSaved)
{
    AddCourse(4, 1);
    AddCourse(5, 1);
    OpenZakladni(4);
    Zakladni->SelectNode(Node(1));
    // No exam exists in the shared series yet, so counting starts at 1.
    EXPECT_EQ(Zakladni->cxmeCisloZkousky->text(), QStringLiteral("1"));
    // The partner school saves number 1 while the window shows it.
    AddExam(5, 1, Welder2, 1);
    Zakladni->cxmeRC->setText(QStringLiteral("ID 11"));
    ASSERT_TRUE(Zakladni->LoadWelder());
    // The number was free when it was offered, so this refusal can come only from a check made
    // again during the save. The colliding row belongs to school 5, which shows that the check
    // covers the whole series and not just the school.
    EXPECT_EQ(Run([&] { Zakladni->SaveZkouskaAction(); }), QStringLiteral("Číslo zkoušky 1 již v číselné řadě existuje"));
    EXPECT_TRUE(Numbers(4, 1).isEmpty());

    Zakladni->cxmeCisloZkousky->setText(QStringLiteral("2"));
    Zakladni->SaveZkouskaAction();
    EXPECT_EQ(Numbers(4, 1), (QMap<qint64, QVariant>{{Welder1, 2}}));
    EXPECT_EQ(Value(QStringLiteral("select VYDATPRUKAZ from AZAKLADNI where IDSVARECE = :I"), {{QStringLiteral("I"), Welder1}}).toInt(),
              1)
        << "a welder without a card gets one";
    // This row was written by the window, not by AddExam(), so the employer must have come from
    // the loaded welder. The partner's row belongs to Welder2 and cannot satisfy the query.
    EXPECT_EQ(Value(QStringLiteral("select ZAMESTNAVATEL from AZAKLADNI where IDSVARECE = :I"), {{QStringLiteral("I"), Welder1}})
                  .toString(),
              QStringLiteral("KOVO a.s."));
    // After a successful save the window offers the following number at once.
    EXPECT_EQ(Zakladni->cxmeCisloZkousky->text(), QStringLiteral("3"));
}

TEST_F(ZakladniWindowTest, MissingNumbersAreAssignedInEntryOrderAfterOneQuestion)
{
    AddCourse(4, 1);
    AddCourse(4, 2);
    AddCourse(5, 1);
    // The partner's 30 is below the 31 already used in the protocol itself, so the numbers handed
    // out have to start at 32.
    AddExam(5, 1, Welder3, 30);
    // Entered in this order: 2 without a number, 1 with 31, 3 without.
    AddExam(4, 2, Welder2, QVariant());
    AddExam(4, 2, Welder1, 31);
    AddExam(4, 2, Welder3, QVariant());
    TFunctions::Register();
    OpenZakladni(4);
    Zakladni->SelectNode(Node(2));

    // No: nothing is numbered and nothing printed.
    Questions.Answers = {MEMsgResult::idNo};
    const report::PreparedPages none = reporttest::CapturePreview([&] { Zakladni->ActionPreviewProtocol->trigger(); });
    EXPECT_TRUE(none.Pages.empty());
    // The refused question must leave the table as it was; a number assigned before the answer
    // would show up here.
    EXPECT_TRUE(Numbers(4, 2).value(Welder2).isNull());

    // Cleared so that the count below covers the second attempt alone. Two exams lack a number,
    // yet a single question is expected for both.
    Questions.Asked.clear();
    Questions.Answers = {MEMsgResult::idYes};
    const QString text =
        reporttest::PdfText(reporttest::CapturePreview([&] { Zakladni->ActionPreviewProtocol->trigger(); }));
    ASSERT_EQ(Questions.Asked.size(), 1u);
    EXPECT_EQ(Questions.Asked[0].Text, QStringLiteral("V protokolu jsou nezadaná čísla zkoušek. Pro pokračování program "
                                                      "automaticky přidělí tato čísla. Chcete pokračovat?"));
    // Welder2 was entered before Welder3 and so gets 32 and Welder3 33, while Welder1 keeps 31.
    // The comparison is by welder, so the order in which the map is written does not matter.
    EXPECT_EQ(Numbers(4, 2), (QMap<qint64, QVariant>{{Welder2, 32}, {Welder1, 31}, {Welder3, 33}}));
    EXPECT_TRUE(text.contains(QStringLiteral("1-004/32"))) << text.toStdString();

    // Numbered already: no question before the exam sheet.
    Questions.Asked.clear();
    const QString sheet = reporttest::PdfText(reporttest::CapturePreview([&] { Zakladni->ActionPreviewZkList->trigger(); }));
    EXPECT_TRUE(Questions.Asked.empty());
    EXPECT_TRUE(sheet.contains(QStringLiteral("Zkušební list"))) << sheet.toStdString();
    EXPECT_TRUE(sheet.contains(QStringLiteral("1-004/33")));
}

TEST_F(ZakladniWindowTest, HeaderPresetsClearForAnUnknownDesignationAndCloseNeedsThePlace)
{
    // The first source of presets is this text table. The designation ZK 135 1.1 is deliberately
    // left out of it, so its name and hours can come only from the course row added next.
    Exec(QStringLiteral("insert into TEXTPROTOKOLYZAKLADNI (ZKOUSKA, NAZEV, HODINTEORIE, HODINPRAXE) "
                        "values ('ZK 111 W01', 'Základní kurz elektroda', 40, 80)"));
    AddCourse(3, 1, QStringLiteral("ZK 135 1.1"), QDate(2024, 1, 1),
              {{QStringLiteral("NAZEV"), QStringLiteral("MAG")}, {QStringLiteral("HODINTEORIE"), 30},
               {QStringLiteral("HODINPRAXE"), 60}});
    OpenZakladni(3);
    Zakladni->SelectNode(Node(1));
    QStringList errors;
    // OnDialog() runs the second lambda on the dialog that the first one opens. If the dialog
    // never appeared, the checks inside would be skipped without a failure, which is why the
    // returned flag is tested afterwards.
    const bool shown = OnDialog<TFormEditProtokolZakladni>([&] { errors = CaptureErrors([&] { Zakladni->EditProtocolAction(); }); },
                                                         [&](TFormEditProtokolZakladni &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Protokol č. 1-003/1"));
        EXPECT_EQ(d.cxteCustomer->text(), QStringLiteral("1-003"));
        struct Case
        {
            const char *Zkouska;
            QString Nazev, Teorie, Praxe;
        };
        // The order matters: the second case must replace the values left by the first, and the
        // last one must empty fields that are filled, not fields that were blank anyway.
        const Case cases[] = {
            {"ZK 111 W01", QStringLiteral("Základní kurz elektroda"), QStringLiteral("40"), QStringLiteral("80")},
            {"ZK 135 1.1", QStringLiteral("MAG"), QStringLiteral("30"), QStringLiteral("60")},
            {"ZK 141 8", QString(), QString(), QString()},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.Zkouska);
            d.cxDBlcbZkouska->setEditText(QString::fromUtf8(c.Zkouska));
            d.ZkouskaChanged();
            EXPECT_EQ(d.cxDBMemoNazev->toPlainText(), c.Nazev);
            EXPECT_EQ(d.cxDBteTeorie->text(), c.Teorie);
            EXPECT_EQ(d.cxDBtePraxe->text(), c.Praxe);
        }
        // Brings back a known designation and its presets after the clearing case, so that the
        // missing place is the one thing left to complain about.
        d.cxDBlcbZkouska->setEditText(QStringLiteral("ZK 135 1.1"));
        d.ZkouskaChanged();
        d.cxDBdeZacatek->setDate(QDate(2025, 3, 1));
        d.cxDBdeKonec->setDate(QDate(2025, 3, 20));
        d.cxDBteMistoZkousky->clear();
        d.cxcbxUzavrit->setChecked(true);
        d.ActionSave->trigger();
        // A refused save leaves the dialog open with no result, so it has to be cancelled
        // explicitly to let the call that opened it return.
        EXPECT_EQ(d.ModalResult(), mrNone);
        d.ActionCancel->trigger();
    });
    EXPECT_TRUE(shown);
    EXPECT_EQ(errors, QStringList{QStringLiteral("Místo zkoušky je nutno zadat")});
    // The row must be untouched: neither the ticked close box nor any other edit may reach the
    // table after the refusal.
    EXPECT_EQ(Value(QStringLiteral("select UZAVRENO from APROTOKOLYZAKLADNI where EVCISLO = 3")).toInt(), 0);
    EXPECT_EQ(Value(QStringLiteral("select ZKOUSKA from APROTOKOLYZAKLADNI where EVCISLO = 3")).toString(),
              QStringLiteral("ZK 135 1.1"));
}

TEST_F(ZakladniWindowTest, NewProtocolOfASharedSeries)
{
    // Protocol numbers follow the same sharing as exam numbers. School 4 has no course, school 5
    // is at 9, so 10 is proposed; counting school 3's 20 as well would give 21.
    AddCourse(5, 9);
    AddCourse(3, 20);
    OpenZakladni(4);
    const bool shown = OnDialog<TFormEditProtokolZakladni>([&] { Zakladni->NewProtocolAction(); },
                                                           [](TFormEditProtokolZakladni &d) {
        EXPECT_EQ(d.cxDBteProtokol->text(), QStringLiteral("10"));
        EXPECT_EQ(d.cxDBteMistoZkousky->text(), QStringLiteral("Brno")) << "the school's usual place";
        d.ActionCancel->trigger();
    });
    EXPECT_TRUE(shown);
}

TEST_F(ZakladniWindowTest, CloseDialogSavesClosesOrDiscards)
{
    AddCourse(3, 1);
    AddExam(3, 1, Welder1, 1);
    AddExam(3, 1, Welder2, 2, 0, QVariant());
    OpenZakladni(3);
    Zakladni->SelectNode(Node(1));
    db::DataSet &exams = *Zakladni->pFIBDataSetZkousky;
    EXPECT_EQ(exams.RowValue(1, exams.FieldIndex(QStringLiteral("C_PROSPEL"))).toInt(), 0)
        << "a failed theory without practice is failed";
    auto teorie = [&](qint64 AWelder) {
        return Value(QStringLiteral("select TEORIE from AZAKLADNI where IDSVARECE = :I"), {{QStringLiteral("I"), AWelder}});
    };

    struct Case
    {
        const char *Name;
        // A pointer to member, because the dialog and its buttons do not exist yet when the table
        // is built; it is resolved on the live dialog in the loop.
        QPushButton *TFormCloseProtocolZakladni::*Button;
        bool Result;
        bool Saved;
    };
    // Discard has to come first. The reset in the loop touches Welder1 only, so Welder2's practice
    // is still null just until the first case that saves.
    const Case cases[] = {
        {"discard", &TFormCloseProtocolZakladni::btnNeukladat, false, false},
        {"save", &TFormCloseProtocolZakladni::btnUlozit, false, true},
        {"close", &TFormCloseProtocolZakladni::btnUzavrit, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Exec(QStringLiteral("update AZAKLADNI set TEORIE = null, PRAXE = null where IDSVARECE = 11"));
        // The reset went straight to the table, so the dataset must be read again before the
        // dialog takes its rows from it.
        exams.Refresh();
        bool result = false;
        const bool shown = OnDialog<TFormCloseProtocolZakladni>([&] { result = ExecuteCloseProtocolZakladni(exams); },
                                                               [&](TFormCloseProtocolZakladni &d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Uzavření protokolu"));
            ASSERT_EQ(d.Model->rowCount(), 2);
            EXPECT_EQ(d.Model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Číslo zk."));
            EXPECT_EQ(d.Model->index(0, 0).data().toString(), QStringLiteral("1-003/1"));
            // The current cell is in column 2, yet column 3 is checked after the action: passing
            // applies to the whole row and fills theory and practice together.
            d.cxGrid->setCurrentIndex(d.Model->index(0, 2));
            d.ActionProspel->trigger();
            EXPECT_EQ(d.Model->index(0, 3).data().toString(), QStringLiteral("vyhověl"));
            // The second row's practice chosen in the grid.
            EXPECT_TRUE(d.Model->setData(d.Model->index(1, 3), 1));
            (d.*(c.Button))->click();
        });
        EXPECT_TRUE(shown);
        // Saving and closing both write the results; the return value alone tells the caller
        // whether the protocol is to be closed as well.
        EXPECT_EQ(result, c.Result);
        EXPECT_EQ(teorie(Welder1).isNull(), !c.Saved);
        EXPECT_EQ(Value(QStringLiteral("select PRAXE from AZAKLADNI where IDSVARECE = 22")).isNull(), !c.Saved);
        // Welder2's failed theory of 0 must survive in all three cases, since only the practice
        // was chosen in the grid.
        EXPECT_EQ(Value(QStringLiteral("select TEORIE from AZAKLADNI where IDSVARECE = 22")).toInt(), 0);
        // Whichever button was used, the dataset must not be left in an unfinished edit.
        EXPECT_EQ(exams.State(), db::DataSetState::Browse);
    }
}

TEST_F(ZakladniWindowTest, WindowCloseTakesResultsThenClosesTheProtocol)
{
    AddCourse(3, 1);
    AddExam(3, 1, Welder1, QVariant());
    OpenZakladni(3);
    Zakladni->SelectNode(Node(1));
    Questions.Answers = {MEMsgResult::idYes, MEMsgResult::idYes};
    const bool shown = OnDialog<TFormCloseProtocolZakladni>([&] { Zakladni->ActionCloseProtocol->trigger(); },
                                                           [](TFormCloseProtocolZakladni &d) {
        // Any cell of the row will do for the action, here the one with the exam number.
        d.cxGrid->setCurrentIndex(d.Model->index(0, 0));
        d.ActionProspel->trigger();
        d.btnUzavrit->click();
    });
    EXPECT_TRUE(shown);
    EXPECT_EQ(Numbers(3, 1).value(Welder1).toInt(), 1) << "numbered before the close";
    EXPECT_EQ(Value(QStringLiteral("select UZAVRENO from APROTOKOLYZAKLADNI where EVCISLO = 3")).toInt(), 1);
    // A null in either column would make the whole SQL sum null, which reads as 0, so 2 shows that
    // theory and practice were both stored as passed.
    EXPECT_EQ(Value(QStringLiteral("select TEORIE + PRAXE from AZAKLADNI where IDSVARECE = 11")).toInt(), 2);
}

TEST_F(ZakladniWindowTest, CorrectionDialogCardNumberBoxes)
{
    AddCourse(3, 1);
    AddExam(3, 1, Welder1, 4);
    Exec(QStringLiteral("update AZAKLADNI set VYDATPRUKAZ = 1, PRUKAZ1 = 1, PRUKAZ2 = '000123' where IDSVARECE = 11"));
    OpenZakladni(3);
    Zakladni->SelectNode(Node(1));
    db::DataSet &exams = *Zakladni->pFIBDataSetZkousky;
    // The dialog works on the current record of a dataset that is already being edited, so Edit()
    // comes before Prepare().
    exams.Edit();
    TFormOpravaZakladni d;
    d.Prepare(exams);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Oprava základní zkoušky"));
    // A hand-given number is shown with its box ticked.
    EXPECT_TRUE(d.cxcbPrukazNumber->isChecked());
    EXPECT_EQ(d.cxmePrukaz->text(), QStringLiteral("1-000123"));
    struct Step
    {
        const char *Name;
        std::function<void()> Do;
        bool NumberEnabled, NumberChecked, EditorEnabled;
    };
    // The steps build on each other and must stay in this order. Taking the card away also unticks
    // the number box, and giving it back enables that box without ticking it again, so the editor
    // stays disabled until the box is ticked by hand.
    const Step steps[] = {
        {"loaded", [] {}, true, true, true},
        {"no card", [&] { d.cxDBcbVydatPrukaz->setChecked(false); }, false, false, false},
        {"a card again", [&] { d.cxDBcbVydatPrukaz->setChecked(true); }, true, false, false},
        {"tick number", [&] { d.cxcbPrukazNumber->setChecked(true); }, true, true, true},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.Name);
        s.Do();
        EXPECT_EQ(d.cxcbPrukazNumber->isEnabled(), s.NumberEnabled);
        EXPECT_EQ(d.cxcbPrukazNumber->isChecked(), s.NumberChecked);
        EXPECT_EQ(d.cxmePrukaz->isEnabled(), s.EditorEnabled);
    }
    EXPECT_TRUE(d.ActionProspel->isEnabled());
    // The first part alone is not a card number, so the save is refused and the dialog can be used
    // further.
    d.cxmePrukaz->setText(QStringLiteral("1"));
    EXPECT_EQ(testsupport::ErrorOf([&] { d.Save(); }), QStringLiteral("Číslo průkazu je nutno zadat"));
    // The text is split at the dashes into the three card columns: 2, 000456 and A. The middle
    // part is kept as text, so its leading zeros survive.
    d.cxmePrukaz->setText(QStringLiteral("2-000456-A"));
    d.SetPassed();
    EXPECT_FALSE(d.ActionProspel->isEnabled());
    d.Save();
    EXPECT_EQ(d.ModalResult(), mrOk);
    // The save goes through the window's transaction, so it is committed before the table is
    // queried for the result.
    Zakladni->pFIBTransactionProtokoly->CommitRetaining();
    const QVariantList row = db::Statement::QueryValues(
        Db->Db(), nullptr, QStringLiteral("select PRUKAZ1, PRUKAZ2, PRUKAZ3, TEORIE, PRAXE from AZAKLADNI where IDSVARECE = 11"));
    EXPECT_EQ(row, (QVariantList{2, QStringLiteral("000456"), QStringLiteral("A"), 1, 1}));
}

TEST_F(ZakladniWindowTest, EveryTemplateRenders)
{
    TFunctions::Register();
    // The apostrophe checks that a quote in the data gets through to the printed page unharmed.
    AddCourse(3, 1, QStringLiteral("ZK 111 W01"), QDate(2025, 4, 7), {{QStringLiteral("NAZEV"), QStringLiteral("O'Neill kurz")}});
    AddExam(3, 1, Welder1, 5, 1, 1);
    // This exam has a number but no results, so the templates also have to cope with empty ones.
    // As both exams are numbered, no question interrupts the printing.
    AddExam(3, 1, Welder2, 6);
    OpenZakladni(3);
    Zakladni->SelectNode(Node(1));
    struct Case
    {
        const char *Name;
        QAction *Action;
        QStringList Parts;
    };
    // The actions belong to the open window, so the table can be built only after OpenZakladni().
    const Case cases[] = {
        {"protocol", Zakladni->ActionPreviewProtocol,
         {QStringLiteral("Protokol o základní zkoušce svářeče"), QStringLiteral("1-003/5"), QStringLiteral("NOVÁK Jan"),
          QStringLiteral("vyhověl"), QStringLiteral("Ing. Král")}},
        {"exam sheet", Zakladni->ActionPreviewZkList,
         {QStringLiteral("Zkušební list"), QStringLiteral("1-003/6"), QStringLiteral("DVOŘÁK Jan")}},
        {"class book", Zakladni->ActionPrintClassBook,
         {QStringLiteral("Třídní kniha"), QStringLiteral("Základní kurz svařování \"ZK 111 W01\""), QStringLiteral("NOVÁK Jan")}},
        {"participants", Zakladni->ActionPreviewWeldersList,
         {QStringLiteral("Seznam účastníků kurzu"), QStringLiteral("O'Neill kurz"), QStringLiteral("DVOŘÁK Jan")}},
    };
    QStringList errors;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        QString text;
        // Errors are collected over all templates and checked once at the end, so one failing
        // template does not hide the others. Its text stays empty, and the missing parts are
        // reported under its name.
        errors << CaptureErrors([&] { text = reporttest::PdfText(reporttest::CapturePreview([&] { c.Action->trigger(); })); });
        for (const QString &part : c.Parts)
            EXPECT_TRUE(text.contains(part)) << part.toStdString() << "\n" << text.toStdString();
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

// The trained-worker window on a real database: the header's presets of a
// designation (preset table, else the latest protocol, else what was typed
// stays), the board proposals, exam numbers running across the
// technologist's protocols, a failed exam that cannot be marked for
// printing, the card template chosen by the setting, and every template it
// prints rendered to PDF.
#include "exam_window_fixture.h"
#include "report_capture.h"

#include "core/UMLookupComboBox.h"
#include "core/UMReportScriptFunctions.h"
#include "core/base/UWendlorRegistry.h"
#include "protocols/UEditProtokolDelnik.h"
#include "protocols/UOpravaDelnika.h"
#include "protocols/UProtocolPresets.h"
#include "protocols/UZkouska705Delnik.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTimer>

// Adds a second technologist and a customer to the base database and helpers for protocols and
// exams. A test first inserts its rows, then calls OpenDelnik, then uses DelnikNode to select a
// protocol, because the window is expected to show the rows that exist when it opens.
class DelnikWindowTest : public ExamWindowTest
{
protected:
    void SetUp() override
    {
        ExamWindowTest::SetUp();
        // Technologist 8 stands beside the base fixture's 7, so tests can tell values kept per
        // technologist from values shared by all of them.
        Exec(QStringLiteral("insert into TECHNOLOGOVE (ZO, DIVIZE, EVCISLO, JMENO, PRIJMENI) values (1, 0, 8, 'Petr', 'Malý')"));
        Exec(QStringLiteral("insert into PODNIKY (NAZEV) values ('KOVO a.s.')"));
        // Opened after the inserts so that the datasets include the new technologist and customer.
        Presets->OpenDatasets(true);
    }

    void TearDown() override
    {
        // The window is released while the database of the base fixture still exists. Tests that
        // did not open one have an empty pointer here, and reset does nothing.
        Delnik.reset();
        ExamWindowTest::TearDown();
    }

    // Inserts a protocol header under ZO 1, DIVIZE 0 for the given technologist. The optional
    // columns come from AMore by column name. A name that is absent gives an invalid QVariant,
    // which is bound as null, so a test lists just the columns it cares about.
    void AddDelnikProtocol(int AEvCislo, int ANumber, const QString &AZkouska, const QDate &ADate,
                           const QVariantMap &AMore = {})
    {
        QVariantMap params{{QStringLiteral("E"), AEvCislo},
                           {QStringLiteral("P"), ANumber},
                           {QStringLiteral("Z"), AZkouska},
                           {QStringLiteral("D"), ADate},
                           {QStringLiteral("N"), AMore.value(QStringLiteral("NAZEV"))},
                           {QStringLiteral("O"), AMore.value(QStringLiteral("OPRAVNENI"))},
                           {QStringLiteral("T"), AMore.value(QStringLiteral("HODINTEORIE"))},
                           {QStringLiteral("X"), AMore.value(QStringLiteral("HODINPRAXE"))},
                           {QStringLiteral("R"), AMore.value(QStringLiteral("PREDSEDA"))}};
        Exec(QStringLiteral("insert into APROTOKOLYDELNICI (ZO, DIVIZE, EVCISLO, PROTOKOL, ZKOUSKA, DATUMZKOUSKY, "
                            "NAZEV, OPRAVNENI, HODINTEORIE, HODINPRAXE, PREDSEDA, ORGANIZACE) "
                            "values (1, 0, :E, :P, :Z, :D, :N, :O, :T, :X, :R, 'KOVO a.s.')"),
             params);
    }

    // Inserts an exam directly, past the checks of the window. ANumber is a variant so that it can
    // also be null, and an empty certificate is stored as null instead of an empty string.
    void AddDelnikExam(int AEvCislo, int AProtocol, qint64 AWelder, QVariant ANumber, int AProspel = 1,
                       const QString &AOsvedceni = QString())
    {
        Exec(QStringLiteral("insert into ADELNICI (ZO, DIVIZE, EVCISLO, PROTOKOL, IDSVARECE, CISLOZKOUSKY, PROSPEL, "
                            "OSVEDCENI, ORGANIZACE) values (1, 0, :E, :P, :I, :N, :S, :O, 'KOVO a.s.')"),
             {{QStringLiteral("E"), AEvCislo},
              {QStringLiteral("P"), AProtocol},
              {QStringLiteral("I"), AWelder},
              {QStringLiteral("N"), ANumber},
              {QStringLiteral("S"), AProspel},
              {QStringLiteral("O"), AOsvedceni.isEmpty() ? QVariant() : QVariant(AOsvedceni)}});
    }

    // FormCreate must run before InitForm. A second call in the same test would replace the
    // window, and references to the earlier one would dangle.
    TFormDelnik &OpenDelnik()
    {
        Delnik = std::make_unique<TFormDelnik>();
        Delnik->FormCreate();
        Delnik->InitForm();
        return *Delnik;
    }

    // Walks the two levels of the tree, groups and then protocols, and returns the first node with
    // the given number, or nullptr if there is none. Numbers can repeat between technologists, as
    // protocol 1 does for 7 and 8 in one test, so the search relies on what the tree lists.
    // OpenDelnik must have been called.
    QStandardItem *DelnikNode(int ANumber) const
    {
        auto *model = static_cast<QStandardItemModel *>(Delnik->cxtvProtocols->model());
        for (int y = 0; y < model->rowCount(); ++y)
            for (int p = 0; p < model->item(y)->rowCount(); ++p)
                if (Delnik->GetNodeProtocol(model->item(y)->child(p))->GetProtocolNumber() == ANumber)
                    return model->item(y)->child(p);
        return nullptr;
    }

    // Runs AWork on the header dialog the action opens.
    template <class TAction>
    void OnHeader(const TAction &AAction, const std::function<void(TFormEditProtokolDelnik &)> &AWork)
    {
        // Set by the timer and checked at the end. Without it, a dialog that did not open would
        // skip the expectations inside AWork unnoticed.
        bool shown = false;
        // The work is queued before AAction because the dialog keeps AAction from returning until
        // it is closed. The zero timer fires once the dialog's own event loop runs. The lambda
        // captures locals by reference, which holds as long as it runs inside AAction.
        QTimer::singleShot(0, [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *dialog = qobject_cast<TFormEditProtokolDelnik *>(w); dialog && w->isVisible()) {
                    shown = true;
                    AWork(*dialog);
                    // No result yet means AWork neither saved nor cancelled. Closing the dialog
                    // then lets AAction return instead of leaving the test hanging.
                    if (dialog->ModalResult() == mrNone)
                        dialog->close();
                }
        });
        AAction();
        EXPECT_TRUE(shown);
    }

    std::unique_ptr<TFormDelnik> Delnik;
};

TEST_F(DelnikWindowTest, DesignationPresetsComeFromPresetThenLatestProtocol)
{
    // The title is padded with blanks to show the trimming. The insert gives no OPRAVNENI, so that
    // value has to come from a protocol.
    Exec(QStringLiteral("insert into TEXTPROTOKOLYDELNICI (ZKOUSKA, NAZEV, HODINTEORIE, HODINPRAXE) "
                        "values ('ZP 111 W01', '  Obalená elektroda  ', 8, 16)"));
    // This protocol has a title of its own, which must lose to the preset's, and a scope that must
    // be used because the preset has none.
    AddDelnikProtocol(7, 1, QStringLiteral("ZP 111 W01"), QDate(2024, 1, 1),
                      {{QStringLiteral("NAZEV"), QStringLiteral("Starý název")}, {QStringLiteral("OPRAVNENI"), QStringLiteral("Stehování")}});
    // Older of two protocols with the same designation. Each of its values differs from the newer
    // one, so mixing the two would show.
    AddDelnikProtocol(7, 2, QStringLiteral("ZP 135 P"), QDate(2023, 5, 1),
                      {{QStringLiteral("NAZEV"), QStringLiteral("MAG starší")}, {QStringLiteral("HODINTEORIE"), 2},
                       {QStringLiteral("HODINPRAXE"), 3}, {QStringLiteral("OPRAVNENI"), QStringLiteral("Starší")}});
    // The newer protocol belongs to technologist 8, so a lookup limited to technologist 7 would
    // wrongly return the values of 2023.
    AddDelnikProtocol(8, 3, QStringLiteral("ZP 135 P"), QDate(2024, 9, 1),
                      {{QStringLiteral("NAZEV"), QStringLiteral("MAG novější")}, {QStringLiteral("HODINTEORIE"), 4},
                       {QStringLiteral("HODINPRAXE"), 6}, {QStringLiteral("OPRAVNENI"), QStringLiteral("Svary tupé")}});

    // Names the preset table first and the table of protocols to fall back on second.
    const TDesignationPresetKind kind{QStringLiteral("TEXTPROTOKOLYDELNICI"), QStringLiteral("APROTOKOLYDELNICI"), true};
    struct Case
    {
        const char *Zkouska;
        bool Found;
        QVariantMap Values;
    };
    // Each case gives a designation, whether anything is found and the exact values. The last
    // designation holds apostrophes that would change the condition if it were pasted into the
    // statement. It has to count as simply unknown, with no values returned.
    const Case cases[] = {
        // The preset's title (trimmed) and hours, the scope of the latest protocol.
        {"ZP 111 W01", true,
         {{"NAZEV", QStringLiteral("Obalená elektroda")}, {"HODINTEORIE", 8}, {"HODINPRAXE", 16},
          {"OPRAVNENI", QStringLiteral("Stehování")}}},
        // No preset: the latest protocol of any technologist.
        {"ZP 135 P", true,
         {{"NAZEV", QStringLiteral("MAG novější")}, {"HODINTEORIE", 4}, {"HODINPRAXE", 6},
          {"OPRAVNENI", QStringLiteral("Svary tupé")}}},
        {"ZP 141 W11", false, {}},
        {"ZP 111' or ''='", false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Zkouska);
        QVariantMap values;
        EXPECT_EQ(DesignationPresets(DM->Database(), nullptr, kind, QString::fromUtf8(c.Zkouska), values), c.Found);
        // The loop below looks up expected keys alone, so the sizes are compared first to catch an
        // extra value.
        ASSERT_EQ(values.size(), c.Values.size());
        // Values are compared as text, so an hour count matches whatever numeric type the database
        // returns, for example 8 against "8".
        for (auto it = c.Values.cbegin(); it != c.Values.cend(); ++it)
            EXPECT_EQ(values.value(it.key()).toString(), it.value().toString()) << it.key().toStdString();
    }
}

TEST_F(DelnikWindowTest, HeaderFillsPresetsAndKeepsTypedValuesForAnUnknownDesignation)
{
    Exec(QStringLiteral("insert into TEXTPROTOKOLYDELNICI (ZKOUSKA, NAZEV, HODINTEORIE, HODINPRAXE) "
                        "values ('ZP 111 W01', 'Obalená elektroda', 8, 16)"));
    OpenDelnik();
    // The dialog is driven from inside the action. ZkouskaChanged is called explicitly after each
    // edit so that the lookup has run before the fields are read.
    OnHeader([&] { Delnik->NewProtocolAction(); }, [](TFormEditProtokolDelnik &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Nový protokol"));
        EXPECT_EQ(d.cxteCustomer->text(), QStringLiteral("1/007"));
        d.cxDBlcbZkouska->setEditText(QStringLiteral("ZP 111 W01"));
        d.ZkouskaChanged();
        EXPECT_EQ(d.cxDBMemoNazev->toPlainText(), QStringLiteral("Obalená elektroda"));
        EXPECT_EQ(d.cxDBteTeorie->text(), QStringLiteral("8"));
        EXPECT_EQ(d.cxDBtePraxe->text(), QStringLiteral("16"));
        // A designation of neither table keeps what is there.
        d.cxDBteTeorie->setText(QStringLiteral("5"));
        // The hours were changed from the preset's 8 to 5 just before. A lookup that cleared the
        // fields or filled the old preset again would therefore be noticed.
        d.cxDBlcbZkouska->setEditText(QStringLiteral("ZP 141 W11"));
        d.ZkouskaChanged();
        EXPECT_EQ(d.cxDBMemoNazev->toPlainText(), QStringLiteral("Obalená elektroda"));
        EXPECT_EQ(d.cxDBteTeorie->text(), QStringLiteral("5"));
        d.ActionCancel->trigger();
    });
    // Cancelling must leave no header behind, even though the fields had been filled.
    EXPECT_EQ(Value(QStringLiteral("select count(*) from APROTOKOLYDELNICI")).toInt(), 0);
}

TEST_F(DelnikWindowTest, HeaderRequiresValuesInOrderAndSavesTheProtocol)
{
    OpenDelnik();
    QStringList messages;
    // Errors raised by an action arrive at this handler. Just the program's own Exception type
    // carries Message(), so anything else is not recorded here, and the later database check would
    // reveal a failed save.
    SetMDBExceptionHandler([&](const std::exception &E) {
        if (const auto *own = dynamic_cast<const Exception *>(&E))
            messages << own->Message();
    });
    OnHeader([&] { Delnik->NewProtocolAction(); }, [&](TFormEditProtokolDelnik &d) {
        // The protocol table is empty, so the first number offered is 1.
        EXPECT_EQ(d.cxDBteProtokol->text(), QStringLiteral("1"));
        // The form is saved four times. The first attempt stops at the organisation, the second at
        // the designation and the third at the scope of the course. Each stops at the first
        // missing value and leaves the dialog open, so the list ends with three messages. The
        // fourth attempt stores the protocol.
        d.ActionSave->trigger();
        // SetKeyValue picks the customer by its key, which must be one of the names in PODNIKY.
        // SetUp inserted this one.
        static_cast<TMLookupComboBox *>(d.cxDBlcbOrganizace)->SetKeyValue(QStringLiteral("KOVO a.s."));
        d.ActionSave->trigger();
        d.cxDBlcbZkouska->setEditText(QStringLiteral("ZP 111 W01"));
        d.cxDBteTeorie->setText(QStringLiteral("8"));
        d.cxDBtePraxe->setText(QStringLiteral("16"));
        d.cxDBdeZacatek->setDate(QDate(2025, 3, 1));
        d.cxDBdeKonec->setDate(QDate(2025, 3, 5));
        d.cxDBdeDatumZkousky->setDate(QDate(2025, 3, 6));
        d.cxDBcbPredseda->setEditText(QStringLiteral("Ing. Dvořák"));
        d.cxDBMemoNazev->setPlainText(QStringLiteral("Obalená elektroda"));
        d.ActionSave->trigger();
        d.cxDBMemoOpravneni->setPlainText(QStringLiteral("Stehování"));
        d.ActionSave->trigger();
    });
    // The handler refers to the local list of messages, so it is removed before that list goes out
    // of scope.
    SetMDBExceptionHandler({});
    EXPECT_EQ(messages, (QStringList{QStringLiteral("Organizaci je nutno zadat"),
                                     QStringLiteral("Zkoušku je nutno zadat"),
                                     QStringLiteral("Oprávnění v kurzu svařování je nutno zadat")}));
    EXPECT_EQ(Value(QStringLiteral("select ZKOUSKA from APROTOKOLYDELNICI where PROTOKOL = 1")).toString(),
              QStringLiteral("ZP 111 W01"));
    // After a save the new protocol must also be the selected one. The assertion stops the test
    // before the pointer is used below.
    ASSERT_NE(Delnik->GetSelectedProtocol(), nullptr);
    EXPECT_EQ(Delnik->GetSelectedProtocol()->GetCaption(), QStringLiteral("1 - \"ZP 111 W01\""));
    EXPECT_EQ(Delnik->GetCourseName(), QStringLiteral("Zaškolení pracovníků \"ZP 111 W01\""));
}

TEST_F(DelnikWindowTest, BoardProposalsAreTheTenMostFrequentNames)
{
    // One counter runs through both loops to keep the protocol numbers unique. The first loop
    // makes 1 + 2 + ... + 12 = 78 protocols and the second adds 20. As the twelve names have
    // different counts, their order has no ties.
    int number = 0;
    // Name i is chairman i + 1 times; blanks and nulls are no proposal.
    for (int i = 0; i < 12; ++i)
        for (int n = 0; n <= i; ++n)
            AddDelnikProtocol(7, ++number, QStringLiteral("ZP"), QDate(2024, 1, 1),
                              {{QStringLiteral("PREDSEDA"), QStringLiteral("Předseda %1").arg(i, 2, 10, QLatin1Char('0'))}});
    // Ten rows get null and ten an empty string. Either group would tie with the name used ten
    // times and so reach the first ten if blanks were counted.
    for (int n = 0; n < 20; ++n)
        AddDelnikProtocol(7, ++number, QStringLiteral("ZP"), QDate(2024, 1, 1),
                          {{QStringLiteral("PREDSEDA"), n % 2 ? QVariant(QString()) : QVariant()}});
    // Names 11 down to 02 have 12 down to 3 protocols. Names 01 and 00, with two and one, fall
    // outside the ten.
    QStringList expected;
    for (int i = 11; i >= 2; --i)
        expected << QStringLiteral("Předseda %1").arg(i, 2, 10, QLatin1Char('0'));
    EXPECT_EQ(TopProposals(DM->Database(), nullptr, QStringLiteral("APROTOKOLYDELNICI"), QStringLiteral("PREDSEDA")),
              expected);
    // No protocol here sets KOMISE1, so a column with nothing but nulls gives an empty list and
    // not an error.
    EXPECT_TRUE(TopProposals(DM->Database(), nullptr, QStringLiteral("APROTOKOLYDELNICI"), QStringLiteral("KOMISE1")).isEmpty());
    // A column name cannot be bound as a parameter and has to become part of the statement, so
    // text that is not a plain name must be refused with an exception.
    EXPECT_THROW(TopProposals(DM->Database(), nullptr, QStringLiteral("APROTOKOLYDELNICI"), QStringLiteral("PREDSEDA; --")),
                 Exception);

    OpenDelnik();
    // Protocol 1 has chairman 00, who is not among the proposals. The dialog must still show him,
    // although its list does not offer that name.
    ASSERT_TRUE(Delnik->pFIBDataSetProtokoly->Locate(QStringLiteral("PROTOKOL"), {1}));
    Delnik->pFIBDataSetProtokoly->Edit();
    TFormEditProtokolDelnik dialog;
    // This dialog is created by the test itself, so the timer can use it directly without
    // searching the top-level windows as OnHeader does.
    QTimer::singleShot(0, [&] {
        QStringList items;
        for (int i = 0; i < dialog.cxDBcbPredseda->count(); ++i)
            items << dialog.cxDBcbPredseda->itemText(i);
        EXPECT_EQ(items, expected);
        EXPECT_EQ(dialog.cxDBcbPredseda->currentText(), QStringLiteral("Předseda 00")) << "the row's own value";
        dialog.close();
    });
    // Runs the dialog on the row put into edit mode above. It is closed without saving, so the
    // result is false.
    EXPECT_FALSE(ExecuteProtocolHeader(dialog, *Delnik->pFIBDataSetProtokoly));
}

TEST_F(DelnikWindowTest, ExamNumbersContinueAcrossTheTechnologistsProtocols)
{
    const qint64 a = AddWelder(QStringLiteral("8505120008"), QLatin1Char('1'), QStringLiteral("NOVÁK"), 11);
    const qint64 b = AddWelder(QStringLiteral("7001010009"), QLatin1Char('1'), QStringLiteral("DVOŘÁK"), 22);
    AddDelnikProtocol(7, 1, QStringLiteral("ZP 111 W01"), QDate(2024, 1, 1));
    AddDelnikProtocol(7, 2, QStringLiteral("ZP 111 W01"), QDate(2024, 2, 1));
    AddDelnikProtocol(8, 1, QStringLiteral("ZP 111 W01"), QDate(2024, 2, 1));
    // Technologist 7 has numbers 5 and 9 in two protocols and technologist 8 has 50. The next
    // number for 7 is 9 + 1 = 10. Counting protocol 1 alone would give 6, and counting every
    // technologist would give 51.
    AddDelnikExam(7, 1, a, 5);
    AddDelnikExam(7, 2, b, 9);
    AddDelnikExam(8, 1, a, 50);
    // The technologist's row holds the last certificate of the series, so the window proposes
    // A000042, keeping the letter and the leading zeros.
    Exec(QStringLiteral("update TECHNOLOGOVE set OSVEDCENI_ZASKOLENI = 'A000041' where EVCISLO = 7"));
    OpenDelnik();
    EXPECT_EQ(Delnik->NextExamNumber(), 10);
    EXPECT_EQ(Delnik->cxmeCisloZkousky->text(), QStringLiteral("10"));
    EXPECT_EQ(Delnik->cxmeOsvedceni->text(), QStringLiteral("A000042"));

    // A passed exam in protocol 1 takes both numbers and moves the series.
    Delnik->SelectNode(DelnikNode(1));
    // The ID prefix finds the welder by IDSVARECE instead of the birth number. Welder 22 has an
    // exam in protocol 2 but none in protocol 1.
    Delnik->cxmeRC->setText(QStringLiteral("ID 22"));
    ASSERT_TRUE(Delnik->LoadWelder());
    static_cast<TMLookupComboBox *>(Delnik->cxlcbOrganizace)->SetKeyValue(QStringLiteral("KOVO a.s."));
    Delnik->SaveZkouskaAction();
    // The highest number in protocol 1 goes from 5 to 10, which shows the proposed number was
    // stored and the series did not restart within the protocol.
    EXPECT_EQ(Value(QStringLiteral("select max(CISLOZKOUSKY) from ADELNICI where EVCISLO = 7 and PROTOKOL = 1")).toInt(), 10);
    EXPECT_EQ(Value(QStringLiteral("select OSVEDCENI_ZASKOLENI from TECHNOLOGOVE where EVCISLO = 7")).toString(),
              QStringLiteral("A000042"));
    EXPECT_EQ(Delnik->cxmeCisloZkousky->text(), QStringLiteral("11")) << "the next one is proposed";
    EXPECT_TRUE(Questions.Asked.empty()) << "one above the series asks nothing";
}

TEST_F(DelnikWindowTest, SaveChecksTheCertificateAndItsSeriesAndFailsWhole)
{
    AddWelder(QStringLiteral("8505120008"), QLatin1Char('1'), QStringLiteral("NOVÁK"), 11);
    const qint64 dvorak = AddWelder(QStringLiteral("7001010009"), QLatin1Char('1'), QStringLiteral("DVOŘÁK"), 22);
    AddDelnikProtocol(7, 1, QStringLiteral("ZP 111 W01"), QDate(2024, 1, 1));
    // Takes both exam number 1 and certificate A000050, which two of the cases below run into.
    AddDelnikExam(7, 1, dvorak, 1, 1, QStringLiteral("A000050"));
    Exec(QStringLiteral("update TECHNOLOGOVE set OSVEDCENI_ZASKOLENI = 'A000041' where EVCISLO = 7"));
    // A write the database refuses: the exam of certificate A000070.
    Exec(QStringLiteral("create exception TEST_REFUSED 'refused'"));
    // Firebird checks the usage privilege on exceptions. Without the grant, a connection under
    // another user could fail for lack of rights instead of with the intended exception.
    Exec(QStringLiteral("grant usage on exception TEST_REFUSED to public"));
    // The trigger rejects a single certificate, so the other cases can insert normally.
    Exec(QStringLiteral("create trigger TEST_REFUSE_EXAM for ADELNICI before insert as begin "
                        "if (new.OSVEDCENI = 'A000070') then exception TEST_REFUSED; end"));
    OpenDelnik();
    Delnik->SelectNode(DelnikNode(1));

    // Answers are the replies queued for the questions and Questions is the exact list expected.
    // Error separates a reported failure from a save that simply stops, and Series is the
    // certificate stored for the technologist afterwards.
    struct Case
    {
        const char *Name;
        QString Osvedceni;
        std::deque<int> Answers;
        QStringList Questions;
        bool Saved;
        QString Series;
        bool Error;
    };
    const QString duplicate = QStringLiteral("Číslo osvědčení A000050 již bylo vydáno svářeči DVOŘÁK Jan, chcete opravit číslo osvědčení ?");
    // The series stands at A000041, so A000042 raises no question while A000060 and A000070 do.
    // Answering No still saves the exam but leaves the series alone. In the last case the answer
    // is Yes and the insert is then refused, so the series must be back at A000041: both writes
    // succeed or neither does.
    const Case cases[] = {
        {"duplicate, correct it", QStringLiteral("A000050"), {MEMsgResult::idYes}, {duplicate}, false, QStringLiteral("A000041"), false},
        {"off the series, keep it", QStringLiteral("A000060"), {MEMsgResult::idNo},
         {QStringLiteral("Chcete přenastavit číselnou řadu osvědčení na A000060 ? Původní řada je A000041.")}, true,
         QStringLiteral("A000041"), false},
        {"exam number used meanwhile", QStringLiteral("A000042"), {}, {}, false, QStringLiteral("A000041"), true},
        {"refused write", QStringLiteral("A000070"), {MEMsgResult::idYes},
         {QStringLiteral("Chcete přenastavit číselnou řadu osvědčení na A000070 ? Původní řada je A000041.")}, false,
         QStringLiteral("A000041"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // The second case stores an exam for welder 11. Removing it gives each case the same start
        // and makes the count below speak for that case alone.
        Exec(QStringLiteral("delete from ADELNICI where IDSVARECE = 11"));
        // Questions gather across saves, so they are cleared to keep one case's questions out of
        // the next comparison.
        Questions.Asked.clear();
        Questions.Answers = c.Answers;
        Delnik->cxmeRC->setText(QStringLiteral("ID 11"));
        ASSERT_TRUE(Delnik->LoadWelder());
        static_cast<TMLookupComboBox *>(Delnik->cxlcbOrganizace)->SetKeyValue(QStringLiteral("KOVO a.s."));
        Delnik->cxmeOsvedceni->setText(c.Osvedceni);
        // Exam number 1 is DVOŘÁK's already.
        Delnik->cxmeCisloZkousky->setText(c.Osvedceni == QLatin1String("A000042") ? QStringLiteral("1") : QStringLiteral("2"));
        // EAbort is swallowed inside, because it means the user chose to stop and there is nothing
        // to report. Any other exception reaches ErrorOf and becomes the error text.
        const QString error = testsupport::ErrorOf([&] {
            try {
                Delnik->SaveZkouskaAction();
            } catch (const EAbort &) {
            }
        });
        EXPECT_EQ(!error.isEmpty(), c.Error) << error.toStdString();
        QStringList asked;
        for (const TMEQuestion &q : Questions.Asked)
            asked << q.Text;
        // Comparing the whole list also catches a question that should not have been asked, as in
        // the case with a used exam number.
        EXPECT_EQ(asked, c.Questions);
        EXPECT_EQ(Value(QStringLiteral("select count(*) from ADELNICI where IDSVARECE = 11")).toInt(), c.Saved ? 1 : 0);
        EXPECT_EQ(Value(QStringLiteral("select OSVEDCENI_ZASKOLENI from TECHNOLOGOVE where EVCISLO = 7")).toString(), c.Series);
        // Empties the entry, so a case that was not saved leaves nothing for the next one.
        Delnik->ClearWelder();
    }
}

TEST_F(DelnikWindowTest, CorrectionDialogFollowsTheResult)
{
    const qint64 a = AddWelder(QStringLiteral("8505120008"), QLatin1Char('1'), QStringLiteral("NOVÁK"), 11);
    AddDelnikProtocol(7, 1, QStringLiteral("ZP 111 W01"), QDate(2024, 1, 1));
    AddDelnikExam(7, 1, a, 3, 1, QStringLiteral("A000003"));
    OpenDelnik();
    Delnik->SelectNode(DelnikNode(1));
    db::DataSet &exams = *Delnik->pFIBDataSetZkousky;
    // The row must be in edit mode before Prepare, since the dialog works on this dataset and Save
    // writes the row.
    exams.Edit();
    TFormOpravaDelnika d;
    d.Prepare(exams);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Oprava zaškoleného pracovníka"));
    EXPECT_TRUE(d.cxDBcbxProspel->isChecked());
    EXPECT_EQ(d.cxDBmeOsvedceni->text(), QStringLiteral("A000003"));
    // The click turns a passed exam into a failed one. That clears the number and the certificate
    // and locks the certificate field.
    d.cxDBcbxProspel->click();
    EXPECT_FALSE(d.cxDBmeOsvedceni->isEnabled());
    EXPECT_TRUE(d.cxDBmeOsvedceni->text().isEmpty());
    EXPECT_TRUE(d.cxDBteCisloZkousky->text().isEmpty());
    // The organisation is required here even for a failed exam, unlike in the entry of a new one,
    // where a failed exam is saved without it.
    static_cast<TMLookupComboBox *>(d.cxDBlcbOrganizace)->SetKeyValue(QVariant());
    EXPECT_EQ(testsupport::ErrorOf([&] { d.Save(); }), QStringLiteral("Organizaci je nutno zadat"));
    static_cast<TMLookupComboBox *>(d.cxDBlcbOrganizace)->SetKeyValue(QStringLiteral("KOVO a.s."));
    // Marking the exam as passed again does not bring back the cleared number 3. Save therefore
    // asks for a number, which shows the check depends on the result.
    d.cxDBcbxProspel->click();
    EXPECT_EQ(testsupport::ErrorOf([&] { d.Save(); }), QStringLiteral("Číslo zkoušky je nutno zadat"));
    d.cxDBcbxProspel->click();
    d.Save();
    EXPECT_EQ(d.ModalResult(), mrOk);
    // Read back from the table to show that the failed result was stored and that both numbers are
    // null, not kept from before.
    const QVariantList row = db::Statement::QueryValues(
        Db->Db(), nullptr, QStringLiteral("select PROSPEL, CISLOZKOUSKY, OSVEDCENI from ADELNICI where IDSVARECE = 11"));
    EXPECT_EQ(row, (QVariantList{0, QVariant(), QVariant()}));
}

TEST_F(DelnikWindowTest, FailedExamIsStoredWithoutNumbersAndCannotBeMarkedForPrinting)
{
    AddWelder(QStringLiteral("8505120008"), QLatin1Char('1'), QStringLiteral("NOVÁK"), 11);
    // DVOŘÁK has a passed exam with a certificate, so the table will hold one row that may be
    // marked and one that may not.
    const qint64 b = AddWelder(QStringLiteral("7001010009"), QLatin1Char('1'), QStringLiteral("DVOŘÁK"), 22);
    AddDelnikProtocol(7, 1, QStringLiteral("ZP 111 W01"), QDate(2024, 1, 1));
    AddDelnikExam(7, 1, b, 1, 1, QStringLiteral("A000001"));
    OpenDelnik();
    Delnik->SelectNode(DelnikNode(1));
    Delnik->cxmeRC->setText(QStringLiteral("ID 11"));
    ASSERT_TRUE(Delnik->LoadWelder());
    Delnik->cxcbxProspel->setChecked(false);
    // Called explicitly after the check box is changed in code, so the certificate field is
    // emptied before the save.
    Delnik->ProspelChanged();
    EXPECT_TRUE(Delnik->cxmeOsvedceni->text().isEmpty());
    // No organisation is asked for a failed exam.
    Delnik->SaveZkouskaAction();
    EXPECT_EQ(Value(QStringLiteral("select PROSPEL from ADELNICI where IDSVARECE = 11")).toInt(), 0);
    EXPECT_TRUE(Value(QStringLiteral("select OSVEDCENI from ADELNICI where IDSVARECE = 11")).isNull());
    EXPECT_TRUE(Value(QStringLiteral("select CISLOZKOUSKY from ADELNICI where IDSVARECE = 11")).isNull());

    Delnik->SelectNode(DelnikNode(1));
    // Selecting everything must pick up just one of the two rows, because the failed exam refuses
    // selection.
    Delnik->tvWelder->selectAll();
    const QModelIndexList selected = Delnik->tvWelder->selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    // The row that stayed selected is checked by its welder, 22. The count alone would not show
    // that the right one was left out.
    EXPECT_EQ(Delnik->pFIBDataSetZkousky->RowValue(selected[0].row(), Delnik->pFIBDataSetZkousky->FieldIndex(QStringLiteral("IDSVARECE"))).toLongLong(),
              22);
    Delnik->tvWelder->clearSelection();
    // Row 1 is the failed exam. Trying to select it by itself leaves the selection empty, and with
    // nothing selected the card preview is disabled.
    Delnik->tvWelder->selectRow(1);
    EXPECT_TRUE(Delnik->tvWelder->selectionModel()->selectedRows().isEmpty());
    EXPECT_FALSE(Delnik->ActionPreviewCards->isEnabled());
}

TEST_F(DelnikWindowTest, SendIsHiddenAndRefused)
{
    OpenDelnik();
    EXPECT_FALSE(Delnik->ActionSendProtocolOnline->isVisible());
    QString shown;
    SetMDBExceptionHandler([&](const std::exception &E) {
        if (const auto *own = dynamic_cast<const Exception *>(&E))
            shown = own->Message();
    });
    // Hiding the action is not enough on its own. Triggered directly, it must end with this
    // message instead of sending.
    Delnik->ActionSendProtocolOnline->trigger();
    SetMDBExceptionHandler({});
    EXPECT_EQ(shown, QStringLiteral("Protokoly zaškolených pracovníků zatím nelze exportovat"));
}

TEST_F(DelnikWindowTest, TheCardTemplateFollowsTheRotationSetting)
{
    // The setting is shared through WendlorRegistry, so the previous value is kept and put back
    // for the tests that follow.
    const bool before = WendlorRegistry().PrintCardsDelniciRotated();
    WendlorRegistry().SetPrintCardsDelniciRotated(true);
    // The name is worked out from the setting at each call, so a change takes effect without
    // reopening the window. No window is needed, as the method is static.
    EXPECT_EQ(TFormDelnik::CardsReportName(), QStringLiteral("EV$KARTICKY_ZASKOLENEHO_PRACOVNIKA_ROT"));
    WendlorRegistry().SetPrintCardsDelniciRotated(false);
    EXPECT_EQ(TFormDelnik::CardsReportName(), QStringLiteral("EV$KARTICKY_ZASKOLENEHO_PRACOVNIKA"));
    WendlorRegistry().SetPrintCardsDelniciRotated(before);
}

TEST_F(DelnikWindowTest, TheCardIsPlacedByTheCardSettings)
{
    TFunctions::Register();
    const qint64 a = AddWelder(QStringLiteral("8505120008"), QLatin1Char('1'), QStringLiteral("NOVÁK"), 11);
    AddDelnikProtocol(7, 4, QStringLiteral("ZP 111 W01"), QDate(2025, 2, 3));
    // The exam is a passed one because a failed one could not be selected and the card preview
    // would stay disabled.
    AddDelnikExam(7, 4, a, 12, 1, QStringLiteral("A000077"));
    OpenDelnik();
    Delnik->SelectNode(DelnikNode(4));
    TWendlorRegistry &settings = WendlorRegistry();
    const int left = settings.PrintCardsDelniciLeft(), top = settings.PrintCardsDelniciTop();
    const bool rotated = settings.PrintCardsDelniciRotated();
    // Both measurements must use the same template. Otherwise the difference would include the
    // layout of the other one.
    settings.SetPrintCardsDelniciRotated(false);
    // Stores the offsets, prints the cards and returns the rectangle of the first item named K3 on
    // the pages. The settings must be written before the action, as the print picks them up. If
    // the item is missing, the result is an empty rectangle, which isValid reports as false.
    auto nameRect = [&](int ALeft, int ATop) {
        settings.SetPrintCardsDelniciLeft(ALeft);
        settings.SetPrintCardsDelniciTop(ATop);
        const report::PreparedPages pages = reporttest::CapturePreview([&] { Delnik->ActionPreviewCards->trigger(); });
        for (const report::PreparedPage &page : pages.Pages)
            for (const report::Primitive &item : page.Items)
                if (item.Name == QLatin1String("K3"))
                    return item.Rect;
        return QRectF();
    };
    // Printing at offset 0, 0 first gives the item's own place in the template, so the checks
    // below compare shifts and do not depend on the layout.
    const QRectF home = nameRect(0, 0);
    const QRectF moved = nameRect(30, 12);
    // Restored before the assertions, because a failing ASSERT leaves the test at once and would
    // skip anything after it.
    settings.SetPrintCardsDelniciLeft(left);
    settings.SetPrintCardsDelniciTop(top);
    settings.SetPrintCardsDelniciRotated(rotated);
    ASSERT_TRUE(home.isValid());
    // A setting of 30 must move the item by 30 units of the page, and 12 by 12, with no scaling.
    // The tolerance allows for rounding of floating-point values.
    EXPECT_NEAR(moved.left() - home.left(), 30.0, 0.01);
    EXPECT_NEAR(moved.top() - home.top(), 12.0, 0.01);
}

TEST_F(DelnikWindowTest, EveryTemplateRenders)
{
    TFunctions::Register();
    const qint64 a = AddWelder(QStringLiteral("8505120008"), QLatin1Char('1'), QStringLiteral("NOVÁK"), 11);
    // Title, scope and chairman are filled in because the expected texts below look for them on
    // the protocol and the certificate.
    AddDelnikProtocol(7, 4, QStringLiteral("ZP 111 W01"), QDate(2025, 2, 3),
                      {{QStringLiteral("NAZEV"), QStringLiteral("Obalená elektroda")},
                       {QStringLiteral("OPRAVNENI"), QStringLiteral("Stehování")},
                       {QStringLiteral("PREDSEDA"), QStringLiteral("Ing. Dvořák")}});
    AddDelnikExam(7, 4, a, 12, 1, QStringLiteral("A000077"));
    OpenDelnik();
    Delnik->SelectNode(DelnikNode(4));
    const bool rotated = WendlorRegistry().PrintCardsDelniciRotated();
    // Print triggers one report and Parts lists texts that must appear in it. The check is for
    // presence, not for position or order.
    struct Case
    {
        const char *Name;
        std::function<void()> Print;
        QStringList Parts;
    };
    // The two card cases set the rotation inside Print, so each setting is in force just when its
    // own report is made, whatever the order of the cases. Both expect the same texts, since the
    // templates differ while the data does not.
    const Case cases[] = {
        {"protocol", [&] { Delnik->ActionPreviewProtocol->trigger(); },
         {QStringLiteral("Protokol o zkoušce zaškolených pracovníků"), QStringLiteral("NOVÁK Jan"),
          QStringLiteral("A000077"), QStringLiteral("Stehování"), QStringLiteral("Ing. Dvořák")}},
        {"certificate", [&] { Delnik->ActionPreviewCertificate->trigger(); },
         {QStringLiteral("Osvědčení"), QStringLiteral("NOVÁK Jan"), QStringLiteral("A000077"), QStringLiteral("Obalená elektroda")}},
        {"cards", [&] { WendlorRegistry().SetPrintCardsDelniciRotated(false); Delnik->ActionPreviewCards->trigger(); },
         {QStringLiteral("A000077"), QStringLiteral("NOVÁK Jan"), QStringLiteral("ZP 111 W01")}},
        {"cards upright", [&] { WendlorRegistry().SetPrintCardsDelniciRotated(true); Delnik->ActionPreviewCards->trigger(); },
         {QStringLiteral("A000077"), QStringLiteral("NOVÁK Jan"), QStringLiteral("ZP 111 W01")}},
        {"class book", [&] { Delnik->ActionPrintClassBook->trigger(); },
         {QStringLiteral("Třídní kniha"), QStringLiteral("Zaškolení pracovníků \"ZP 111 W01\""), QStringLiteral("NOVÁK Jan")}},
        {"participants", [&] { Delnik->ActionPreviewWeldersList->trigger(); },
         {QStringLiteral("Seznam účastníků kurzu"), QStringLiteral("NOVÁK Jan"), QStringLiteral("KOVO a.s.")}},
    };
    QStringList errors;
    // An error inside an action goes to this handler instead of ending the loop. All of them are
    // gathered, so one broken template does not hide the results of the rest.
    SetMDBExceptionHandler([&](const std::exception &E) { errors << QString::fromUtf8(E.what()); });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // Some reports need selected exams, as the card preview is disabled without them.
        // Selecting again before each case keeps it independent of what the previous action did to
        // the selection.
        Delnik->tvWelder->selectAll();
        const QString text = reporttest::PdfText(reporttest::CapturePreview(c.Print));
        for (const QString &part : c.Parts)
            EXPECT_TRUE(text.contains(part)) << part.toStdString() << "\n" << text.toStdString();
    }
    // Removed while the local error list still exists, because the handler writes into it.
    SetMDBExceptionHandler({});
    WendlorRegistry().SetPrintCardsDelniciRotated(rotated);
    // Checked last, after the handler and the rotation are restored. An action can fail and still
    // leave a page with the expected texts, so the error list is a separate condition.
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

// The statistics on a real database: the counts of each tab on seeded rows
// (workers and the rest once per dialog, a school's and technologist's at
// every change), the tabs of nobody hidden; the chart of exams per year
// (years 1989 to next year, the examiners each kind offers, printing only
// with points) and its printout.
#include "core/UDMPrintReport.h"
#include "core/UMLookupComboBox.h"
#include "core/UMReportScriptFunctions.h"
#include "registers/UStat.h"
#include "registers/UStatExams.h"
#include "tests/registers/reexam_pdf.h"
#include "tests/registers/registers_fixture.h"
#include "tests/support/ErrorOf.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QTabWidget>
#include <QTemporaryDir>

namespace {

using TCounts = QList<std::pair<QString, qint64>>;

// Checks the statistics dialog and the exam chart against a few known rows, so that each expected
// count can be added up by hand. StatTest fills the schema and then reopens the presets, which the
// dialogs take their schools and technologists from. StatEmptyTest skips that seed to see the tabs
// without examiners, and StatExamsTest adds a chart form on top of it. The tests pick a tab, kind
// or examiner first and read the counts or points afterwards, since these follow the current
// selection.
class StatTest : public RegistersDBTest
{
protected:
    void SetUp() override
    {
        TFunctions::Register();
        RegistersDBTest::SetUp();
        Exec(QStringLiteral("insert into SKOLY (ZO, DIVIZE, EVCISLO) values (1, 1, 5)"));
        Exec(QStringLiteral("insert into SKOLY (ZO, DIVIZE, EVCISLO) values (2, 1, 6)"));
        Exec(QStringLiteral("insert into TECHNOLOGOVE (ZO, DIVIZE, EVCISLO, JMENO, PRIJMENI) values (1, 1, 7, 'Jan', 'Technolog')"));
        Exec(QStringLiteral("insert into OSOBNI (IDSVARECE, DATUMNAR, DATUMNAR1, PRIJMENI, JMENO, SOUHLAS) "
                            "values (11, '1970-01-01', 'A', 'Novák', 'Jan', '2020-01-01')"));
        Exec(QStringLiteral("insert into OSOBNI (IDSVARECE, DATUMNAR, DATUMNAR1, PRIJMENI, JMENO) "
                            "values (-22, '1971-01-01', 'A', 'Místní', 'Petr')"));
        Exec(QStringLiteral("insert into PODNIKY (ID, NAZEV) values (gen_id(GEN_PODNIKY_ID, 1), 'Kovo')"));
        // School 1-005: one basic course of two exams, EN exams over the years.
        Exec(QStringLiteral("insert into APROTOKOLYZAKLADNI (ZO, DIVIZE, EVCISLO, PROTOKOL, DATUMZKOUSKY) "
                            "values (1, 1, 5, 1, '2015-03-01')"));
        // Both workers sit in the one protocol, so the school has one basic course but two basic
        // exams. The two tests of those numbers rely on this difference.
        for (int welder : {11, -22})
            Exec(QStringLiteral("insert into AZAKLADNI (ZO, DIVIZE, EVCISLO, PROTOKOL, IDSVARECE) values (1, 1, 5, 1, :W)"),
                 {{QStringLiteral("W"), welder}});
        // Each string fills the first four columns, so the first pass inserts ('S', 1, 1, 5, 1).
        // The closing 1 is the number the exams below give as CISLOKURZU.
        for (const char *kurz : {"'S', 1, 1, 5", "'T', 1, 1, 7"})
            Exec(QStringLiteral("insert into AKURZYUREDNI (TYPODBER, ZO, DIVIZE, EVCISLO, PROTOKOL) values (%1, 1)")
                     .arg(QLatin1String(kurz)));
        // Taken from today's date because the upper end of the chart moves with the calendar; a
        // fixed year would stop testing that limit later.
        const int next = QDate::currentDate().year() + 1;
        int protocol = 1;
        // The school's exams lie on both sides of each limit: 1988 and next + 1 just outside, 1989
        // twice and next just inside. The single technologist's exam in 2000 shows whether the two
        // examiners are kept apart.
        for (const auto &[typ, evcislo, year] : std::initializer_list<std::tuple<const char *, int, int>>{
                 {"S", 5, 1988}, {"S", 5, 1989}, {"S", 5, 1989}, {"S", 5, next}, {"S", 5, next + 1}, {"T", 7, 2000}})
            Exec(QStringLiteral("insert into APROTOKOLYEN287 (TYPODBER, ZO, DIVIZE, EVCISLO, CISLOKURZU, PROTOKOL, "
                                "IDSVARECE, DATUMZKOUSKY) values (:T, 1, 1, :E, 1, :P, 11, :D)"),
                 {{QStringLiteral("T"), QString::fromLatin1(typ)},
                  {QStringLiteral("E"), evcislo},
                  {QStringLiteral("P"), protocol++},
                  {QStringLiteral("D"), QDate(year, 6, 1)}});
        // The base SetUp opened these lists while the tables were still empty, so they are read
        // again to take in the new schools and technologist.
        Presets->OpenDatasets(true);
    }
};

TEST_F(StatTest, EachTabCountsItsRowsWithOneQuery)
{
    TFormStat dialog(*DM);
    EXPECT_TRUE(dialog.FWeldersShow);
    // Both workers are counted, but only one as having an ID (the seeds are 11 and -22), and only
    // the first was given a SOUHLAS date. Neither has a photograph.
    EXPECT_EQ(dialog.Counts(TFormStat::stWelders),
              (TCounts{{QStringLiteral("Celkem pracovníků"), 2},
                       {QStringLiteral("ID svářeče má přiděleno"), 1},
                       {QStringLiteral("Fotografii má přiděleno"), 0},
                       {QStringLiteral("Souhlas s použitím os. údajů má vytištěno"), 1}}));
    dialog.PageControl->setCurrentIndex(TFormStat::stSchool);
    const TCounts school = dialog.Counts(TFormStat::stSchool);
    // Stops the test on a short list, before the indexes below could run past its end.
    ASSERT_EQ(school.size(), 8);
    EXPECT_EQ(school[0], (std::pair<QString, qint64>{QStringLiteral("Protokolů základních kurzů"), 1}));
    EXPECT_EQ(school[1], (std::pair<QString, qint64>{QStringLiteral("Základních zkoušek"), 2}));
    // All five of the school's rows count here, including 1988 and next + 1: this tab has no year
    // limits, unlike the chart.
    EXPECT_EQ(school[3], (std::pair<QString, qint64>{QStringLiteral("Zkoušek podle ČSN EN 287-1 a ČSN EN ISO 9606"), 5}));
    dialog.PageControl->setCurrentIndex(TFormStat::stTechnologist);
    const TCounts technologist = dialog.Counts(TFormStat::stTechnologist);
    ASSERT_EQ(technologist.size(), 10);
    EXPECT_EQ(technologist[5].second, 1); // the technologist's EN 287 exam, not the school's
    dialog.PageControl->setCurrentIndex(TFormStat::stOther);
    EXPECT_EQ(dialog.Counts(TFormStat::stOther).value(0),
              (std::pair<QString, qint64>{QStringLiteral("Celkem firem v adresáři"), 1}));
    EXPECT_EQ(dialog.Counts(TFormStat::stOther).size(), 6);
}

TEST_F(StatTest, WorkersAreCountedOnceExaminersAtEveryChange)
{
    TFormStat dialog(*DM);
    dialog.PageControl->setCurrentIndex(TFormStat::stSchool);
    EXPECT_EQ(dialog.Counts(TFormStat::stSchool).value(1).second, 2);
    Exec(QStringLiteral("insert into OSOBNI (IDSVARECE, DATUMNAR, DATUMNAR1, PRIJMENI, JMENO) "
                        "values (33, '1972-01-01', 'A', 'Nový', 'Jan')"));
    Exec(QStringLiteral("insert into AZAKLADNI (ZO, DIVIZE, EVCISLO, PROTOKOL, IDSVARECE) values (1, 1, 5, 1, 33)"));
    dialog.PageControl->setCurrentIndex(TFormStat::stWelders);
    // The table now holds three workers, yet the dialog still answers 2, the number it had when
    // this tab was first counted.
    EXPECT_EQ(dialog.Counts(TFormStat::stWelders).value(0).second, 2);
    // Another school and back: counted anew.
    dialog.PageControl->setCurrentIndex(TFormStat::stSchool);
    // The second school has no exams, so the count drops to 0. Going back to the first then gives
    // 3, the two seeded exams and the one inserted above.
    dialog.cxlcbSkola->setCurrentIndex(1);
    EXPECT_EQ(dialog.Counts(TFormStat::stSchool).value(1).second, 0);
    dialog.cxlcbSkola->setCurrentIndex(0);
    EXPECT_EQ(dialog.Counts(TFormStat::stSchool).value(1).second, 3);
}

class StatEmptyTest : public RegistersDBTest
{
};

TEST_F(StatEmptyTest, TabsOfNobodyAreHidden)
{
    {
        // This dialog lives in its own block, so it is gone before the technologist is added; a
        // new one is built to see the changed lists.
        TFormStat dialog(*DM);
        EXPECT_FALSE(dialog.PageControl->isTabVisible(TFormStat::stSchool));
        EXPECT_FALSE(dialog.PageControl->isTabVisible(TFormStat::stTechnologist));
        EXPECT_TRUE(dialog.PageControl->isTabVisible(TFormStat::stOther));
    }
    Exec(QStringLiteral("insert into TECHNOLOGOVE (ZO, DIVIZE, EVCISLO, JMENO, PRIJMENI) values (1, 1, 7, 'Jan', 'Technolog')"));
    Presets->OpenDatasets(true);
    TFormStat dialog(*DM);
    EXPECT_FALSE(dialog.PageControl->isTabVisible(TFormStat::stSchool));
    EXPECT_TRUE(dialog.PageControl->isTabVisible(TFormStat::stTechnologist));
}

class StatExamsTest : public StatTest
{
protected:
    void SetUp() override
    {
        StatTest::SetUp();
        Form = std::make_unique<TFormStatExams>();
        Form->FormCreate();
        Form->InitForm();
    }
    void TearDown() override
    {
        // The form goes first, because the base TearDown destroys the presets and the data module.
        Form.reset();
        StatTest::TearDown();
    }
    // Joins type and number into a short key, so school 5 becomes "S5" and technologist 7 becomes
    // "T7". The order offered is kept, which lets the tests pick an examiner by index.
    QStringList OfferedTypes() const
    {
        QStringList types;
        for (const TStatExaminer &e : Form->OfferedExaminers())
            types << e.TypOdber + QString::number(e.EvCislo);
        return types;
    }
    std::unique_ptr<TFormStatExams> Form;
};

TEST_F(StatExamsTest, EachKindOffersItsExaminers)
{
    // Kinds 1 and 2 belong to technologists only, 0 to schools only, and 4 and 8 to both, schools
    // first.
    const struct {
        int Kind;
        QStringList Offered;
    } cases[] = {{2, {QStringLiteral("T7")}},
                 {1, {QStringLiteral("T7")}},
                 {0, {QStringLiteral("S5"), QStringLiteral("S6")}},
                 {4, {QStringLiteral("S5"), QStringLiteral("S6"), QStringLiteral("T7")}},
                 {8, {QStringLiteral("S5"), QStringLiteral("S6"), QStringLiteral("T7")}}};
    EXPECT_EQ(Form->Kind(), 2);
    for (const auto &c : cases) {
        Form->SetKind(c.Kind);
        EXPECT_EQ(OfferedTypes(), c.Offered) << c.Kind;
        // A change of kind must leave somebody selected, even when the previous examiner is not
        // offered for the new one.
        ASSERT_TRUE(Form->Examiner()) << c.Kind;
    }
    EXPECT_EQ(testsupport::ErrorOf([] { StatExamsSQL(3); }), QStringLiteral("Neznámý typ zkoušky"));
    EXPECT_EQ(testsupport::ErrorOf([] { StatExamsKindTitle(7); }), QStringLiteral("Neznámý typ zkoušky"));
}

TEST_F(StatExamsTest, OnlyYearsFrom1989ToNextYearAreDrawn)
{
    Form->SetKind(4);
    Form->cbxOdber->setCurrentIndex(0); // school 1-005
    const int next = QDate::currentDate().year() + 1;
    // The two exams of 1989 become one point of height 2 and next year's exam a point of height 1.
    // The rows of 1988 and next + 1 give no point, and years without exams are left out, not drawn
    // as zero.
    EXPECT_EQ(Form->Points(), (QList<QPointF>{QPointF(1989, 2), QPointF(next, 1)}));
    EXPECT_EQ(Form->ChartTitle(), QStringLiteral("1-005, počty zkoušek podle ISO 9606 (EN 287)"));
    EXPECT_TRUE(Form->ActionPrint->isEnabled());
    // The technologist's own exams only.
    Form->cbxOdber->setCurrentIndex(2);
    EXPECT_EQ(Form->Points(), (QList<QPointF>{QPointF(2000, 1)}));
    // Basic exams of the school: one course of two exams in 2015.
    Form->SetKind(0);
    // The technologist chosen before is not offered for kind 0, so the selection falls back to the
    // first school. The height is 2 because exams are counted, not protocols.
    EXPECT_EQ(Form->Points(), (QList<QPointF>{QPointF(2015, 2)}));
    // A school without exams: nothing to print.
    Form->cbxOdber->setCurrentIndex(1);
    EXPECT_TRUE(Form->Points().isEmpty());
    EXPECT_FALSE(Form->ActionPrint->isEnabled());
}

TEST_F(StatExamsTest, PrintoutRunsTheChartStatementWithItsValues)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Form->SetKind(4);
    Form->cbxOdber->setCurrentIndex(0);
    // Declared before the module because the preview callback writes into it by reference.
    report::PreparedPages shown;
    TDMPrintReport module(*DM, nullptr, false);
    module.OnShowPreview = [&](const report::PreparedPages &APages, const QString &) { shown = APages; };
    module.LoadReport(QStringLiteral("EV$STAT_POCET_ZKOUSEK"));
    module.InitReportDB();
    // The report gets its values from the form's current selection, so kind and examiner have to
    // be set before this call.
    module.Execute(true, nullptr, Form->ReportParams());
    EXPECT_EQ(shown.Pages.size(), 1u);
    const QString text = ReportPdfText(shown, QDir(dir.path()));
    EXPECT_TRUE(text.contains(QStringLiteral("počty zkoušek podle ISO 9606"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("1989")));
    EXPECT_FALSE(text.contains(QStringLiteral("1988")));
    // The total covers only the drawn years: 2 exams in 1989 and 1 next year, not all five of the
    // school's rows.
    EXPECT_TRUE(text.contains(QStringLiteral("Celkem: 3")));
}

} // namespace

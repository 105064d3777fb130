// The worker lists over a real database: which welders a filter lists, in
// alphabetical order, with their medical-check validity; the export limit; the
// printout.

#include "core/UDMPrintReport.h"
#include "core/UMReportScriptFunctions.h"
#include "platform/report/ReportExport.h"
#include "registers/UWelderListExams2.h"
#include "reexam_pdf.h"
#include "registers_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QProcess>
#include <QStandardItemModel>
#include <QTemporaryDir>

namespace {

// Each test starts from the same four welders, chosen so that each filter separates them: one with
// a 9606 exam, one with a 287 exam and a quote in the employer, one with only a 705 exam, and one
// whose exam has already expired.
class WorkersListTest : public RegistersDBTest
{
protected:
    void SetUp() override
    {
        TFunctions::Register();
        RegistersDBTest::SetUp();
        // Seeded dates and expected bounds are both counted from this one value, so the tests do
        // not depend on the day they run.
        Today = QDate::currentDate();
        //        ID  surname     first    employer        born                     EN exam (validity end from today)
        Welder(11, "NOVÁK", "Jan", "Kovo", QDate(1980, 1, 1));
        Den(11, "EN ISO 9606-1 135 P BW FM1 S s10 PA ss nb", 9606, 30);
        Welder(22, "ИВАНОВ", "Пётр", "O'Neil a syn", QDate(1981, 1, 1));
        Den(22, "EN 287-1 111 P BW 1.2 B t10 PA ss nb", 287, 400);
        // Has no row in DEN, so he is listed only when the basic courses are included.
        Welder(33, "ČERMÁK", "Petr", "Kovo", QDate(1982, 1, 1), QStringLiteral("BEZP630"));
        Exec(QStringLiteral("insert into D705 (IDSVARECE, ZKOUSKA) values (33, 'ZK 111 1.1')"));
        Welder(44, "ADAM", "Karel", "Kovo", QDate(1983, 1, 1));
        Den(44, "EN 287-1 111 P BW 8 B t10 PA ss nb", 287, -10);
    }

    // ASafety is the name of a date column. It goes into the statement as text because a column
    // name cannot be bound, while the values next to it are bound. The cost centre is ten times
    // the ID, so welder 44 gets "440".
    void Welder(qint64 AID, const char *ASurname, const char *AName, const QString &AEmployer, const QDate &ABorn,
                const QString &ASafety = QString())
    {
        // Column and placeholder are added or left out together. With BEZP630 the list ends in ",
        // BEZP630" and the values in ", :B"; without it both markers become empty.
        Exec(QStringLiteral("insert into OSOBNI (IDSVARECE, DATUMNAR, DATUMNAR1, PRIJMENI, JMENO, ZAMESTNAVATEL, STREDISKO, "
                            "ZDRAVOTNIPROHLIDKA%1) values (:ID, :DN, :D1, :P, :J, :Z, :S, '2020-03-01'%2)")
                 .arg(ASafety.isEmpty() ? QString() : QStringLiteral(", ") + ASafety,
                      ASafety.isEmpty() ? QString() : QStringLiteral(", :B")),
             WithSafety(ASafety, {{QStringLiteral("ID"), AID},
              {QStringLiteral("DN"), ABorn},
              {QStringLiteral("D1"), QString::number(AID)},
              {QStringLiteral("P"), QString::fromUtf8(ASurname)},
              {QStringLiteral("J"), QString::fromUtf8(AName)},
              {QStringLiteral("Z"), AEmployer},
              {QStringLiteral("S"), QString::number(AID * 10)}}));
    }

    // Adds B only when the statement contains :B, keeping parameters and text in step. The date
    // lies two years back plus 50 days, so a two-year validity ends 50 days from today.
    QVariantMap WithSafety(const QString &ASafety, QVariantMap AParams) const
    {
        if (!ASafety.isEmpty())
            AParams.insert(QStringLiteral("B"), Today.addYears(-2).addDays(50));
        return AParams;
    }

    // An EN exam whose validity ends ADays after today (24 months less a day).
    void Den(qint64 AID, const char *AZkouska, int ACislo, int ADays)
    {
        // Inverts the validity rule. With today 10 May 2024 and ADays 30, the exam date is 10 June
        // 2024 less 24 months, 10 June 2022; 24 months less a day later is 9 June 2024, which is
        // today plus 30.
        Exec(QStringLiteral("insert into DEN (IDSVARECE, ZKOUSKA, CISLOEN, DATUMZKOUSKY) values (:ID, :Z, :C, :D)"),
             {{QStringLiteral("ID"), AID},
              {QStringLiteral("Z"), QString::fromUtf8(AZkouska)},
              {QStringLiteral("C"), ACislo},
              {QStringLiteral("D"), Today.addDays(ADays + 1).addMonths(-24)}});
    }

    // Keeps the order in which the query returns the rows, so comparing the result checks the
    // sorting as well as the choice of welders.
    QStringList Names(const TWorkersListFilter &AFilter)
    {
        TWorkersListQuery query;
        query.Prepare(AFilter);
        QStringList names;
        for (const TWorkerRow &w : query.Load(DM->Database(), nullptr).Welders)
            names << w.Values.value(QStringLiteral("C_JMENO")).toString();
        return names;
    }

    QDate Today;
};

TEST_F(WorkersListTest, FiltersChooseTheWelders)
{
    struct Case
    {
        const char *Name;
        TWorkersListFilter Filter;
        QStringList Expected;
    };
    // Starts from a default filter and changes only what the case names, so the cases cannot
    // influence each other.
    const auto f = [](auto AChange) {
        TWorkersListFilter filter;
        AChange(filter);
        return filter;
    };
    const QDate today = Today;
    // Several rows rest on details of the seeded data. NOVÁK has FM1 and no 1.2 in his exam, yet
    // the material filter keeps him because the exam is a 9606 one; the same rule leaves him as
    // the only match for the quoted material. His validity ends exactly 30 days from today and he
    // appears under both "do" and "od", so both bounds are inclusive. ADAM shows that an expired
    // exam still counts when no validity is asked for.
    const std::vector<Case> cases = {
        {"no filter: the welders with an EN exam, in alphabetical order (Cyrillic too)", {},
         {"ADAM Karel", "NOVÁK Jan", "ИВАНОВ Пётр"}},
        {"with the basic courses", f([](TWorkersListFilter &x) { x.Include705 = true; }),
         {"ADAM Karel", "ČERMÁK Petr", "NOVÁK Jan", "ИВАНОВ Пётр"}},
        {"material 1.2 keeps every 9606 exam", f([](TWorkersListFilter &x) { x.Zaklmat = QStringLiteral(" 1.2 "); }),
         {"NOVÁK Jan", "ИВАНОВ Пётр"}},
        {"process 111", f([](TWorkersListFilter &x) { x.Metoda = QStringLiteral("111"); }),
         {"ADAM Karel", "ИВАНОВ Пётр"}},
        {"process 111 with the basic courses",
         f([](TWorkersListFilter &x) { x.Metoda = QStringLiteral("111"), x.Include705 = true; }),
         {"ADAM Karel", "ČERMÁK Petr", "ИВАНОВ Пётр"}},
        {"only 'do'", f([&](TWorkersListFilter &x) { x.Platnost = true, x.PlatnostDo = today.addDays(30); }),
         {"ADAM Karel", "NOVÁK Jan"}},
        {"only 'od'", f([&](TWorkersListFilter &x) { x.Platnost = true, x.PlatnostOd = today.addDays(30); }),
         {"NOVÁK Jan", "ИВАНОВ Пётр"}},
        {"bounds without the box do not count",
         f([&](TWorkersListFilter &x) { x.Platnost = false, x.PlatnostOd = today.addDays(1000); }),
         {"ADAM Karel", "NOVÁK Jan", "ИВАНОВ Пётр"}},
        {"an employer with a quote", f([](TWorkersListFilter &x) { x.Zamestnavatel = QStringLiteral("O'Neil a syn"); }),
         {"ИВАНОВ Пётр"}},
        {"a material with a quote matches nothing and breaks nothing",
         f([](TWorkersListFilter &x) { x.Zaklmat = QStringLiteral("1' or '1'='1"); }), {"NOVÁK Jan"}},
        {"cost centre", f([](TWorkersListFilter &x) { x.Stredisko = QStringLiteral("440"); }), {"ADAM Karel"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Names(c.Filter), c.Expected) << c.Name;

    TWorkersListFilter bad;
    bad.Metoda = QStringLiteral("111 or 1=1");
    TWorkersListQuery query;
    try {
        // The process must be refused here already, before Load runs anything on the database.
        query.Prepare(bad);
        FAIL() << "accepted";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Metoda svařování musí být celé číslo"));
    }
}

// The exams are linked to their welders in memory; the 705 validity comes
// from the safety group's date.
TEST_F(WorkersListTest, ExamsBelongToTheirWelders)
{
    TWorkersListFilter filter;
    filter.Include705 = true;
    TWorkersListQuery query;
    query.Prepare(filter);
    const TWorkersList list = query.Load(DM->Database(), nullptr);
    EXPECT_EQ(list.ExamsEN.count(11), 1u);
    // The 400 days given to Den come back only if the query adds the same 24 months less a day.
    EXPECT_EQ(list.ExamsEN.find(22)->second.Platnost, Today.addDays(400));
    ASSERT_EQ(list.Exams705.count(33), 1u);
    // The D705 row was inserted without a date, so these 50 days can come only from the welder's
    // BEZP630 column.
    EXPECT_EQ(list.Exams705.find(33)->second.Platnost, Today.addDays(50));
}

// The medical check as the welder card counts it: 5 years up to the age of
// 50, 3 years above.
TEST_F(WorkersListTest, MedicalCheckValidityByAge)
{
    // Turns 50 today, the last age with the longer period. Each welder's check is dated
    // 2020-03-01, which makes the expected dates fixed: five years give 2025-03-01 and three give
    // 2023-03-01.
    Welder(55, "BĚLA", "Ema", "Kovo", Today.addYears(-50));
    Den(55, "EN ISO 9606-1 135 P BW FM1 S s10 PA ss nb", 9606, 30);
    Welder(66, "BÍLÝ", "Jan", "Kovo", Today.addYears(-51));
    Den(66, "EN ISO 9606-1 135 P BW FM1 S s10 PA ss nb", 9606, 30);
    TWorkersListQuery query;
    query.Prepare({});
    // Looking up a welder that was not listed gives an invalid date, so the comparison fails
    // instead of crashing.
    std::map<qint64, QDate> until;
    for (const TWorkerRow &w : query.Load(DM->Database(), nullptr).Welders)
        until[w.ID()] = w.Values.value(QStringLiteral("ZDRAVOTNIDO")).toDate();
    EXPECT_EQ(until[55], QDate(2025, 3, 1)) << "aged 50";
    EXPECT_EQ(until[66], QDate(2023, 3, 1)) << "aged 51";
}

// Runs the same welders through the window, where the filter is built from check boxes and
// editable combo boxes instead of being filled in directly.
class WorkersListWindowTest : public WorkersListTest
{
protected:
    std::unique_ptr<TFormWeldersListExam2> Open()
    {
        auto form = std::make_unique<TFormWeldersListExam2>();
        form->FormCreate();
        form->InitForm();
        return form;
    }
    // Removed with its contents when the test ends; each test has its own.
    QTemporaryDir Dir;
};

TEST_F(WorkersListWindowTest, StatusAndABadProcess)
{
    auto form = Open();
    EXPECT_EQ(form->StatusText(), QStringLiteral("Neaktivní"));
    form->ApplyFilter();
    EXPECT_EQ(form->StatusText(), QStringLiteral("Nalezeno 3 svářečů"));
    // The first welder in alphabetical order is ADAM, who has one EN exam.
    EXPECT_EQ(form->DENModel()->rowCount(), 1) << "the first welder's exams";
    form->cxcbFilterMetoda->setChecked(true);
    // The combo box accepts typed text, so a process that is not a number can reach the filter and
    // has to be refused there too.
    form->cxlcbFilterMetoda->setEditText(QStringLiteral("abc"));
    EXPECT_THROW(form->ApplyFilter(), Exception);
    // Unchecking the employer clears it.
    form->cxcbFilterMetoda->setChecked(false);
    form->cxcbFilterZamestnavatel->setChecked(true);
    form->cxlcbFilterZamestnavatel->setEditText(QStringLiteral("Kovo"));
    form->ApplyFilter();
    // Three welders work for Kovo, but ČERMÁK has only a 705 exam and the basic courses are not
    // included.
    EXPECT_EQ(form->List().Welders.size(), 2u);
    form->cxcbFilterZamestnavatel->setChecked(false);
    EXPECT_TRUE(form->cxlcbFilterZamestnavatel->currentText().isEmpty());
    form->ApplyFilter();
    EXPECT_EQ(form->List().Welders.size(), 3u);
}

TEST_F(WorkersListWindowTest, ExportOf200WeldersButNot201)
{
    ASSERT_TRUE(Dir.isValid());
    // Adds 198 welders with IDs from 1111 (i = 1) to 3278 (i = 198), clear of the seeded 11 to 44.
    // With the four seeded ones that makes 202, or 201 without ČERMÁK, who needs the basic
    // courses.
    Exec(QStringLiteral("execute block as declare i integer = 1; begin while (i <= 198) do begin "
                        "insert into OSOBNI (IDSVARECE, DATUMNAR, DATUMNAR1, PRIJMENI, JMENO) "
                        "values (:i * 11 + 1100, dateadd(:i day to date '1960-01-01'), 'X', 'HROMADNÝ', 'Jan'); "
                        "insert into DEN (IDSVARECE, ZKOUSKA, CISLOEN, DATUMZKOUSKY) "
                        "values (:i * 11 + 1100, 'EN ISO 9606-1 135 P BW FM1 S s10 PA ss nb', 9606, current_date); "
                        "i = i + 1; end end"));
    auto form = Open();
    int asked = 0;
    const QString file = Dir.filePath(QStringLiteral("seznam"));
    // Answers in place of the file dialog and counts how often the window asks. The name has no
    // extension, so the .xlsx checked at the end is added by the export.
    form->OnAskExportFile = [&] {
        ++asked;
        return file;
    };
    form->cxcbZakladniKurzy->setChecked(true);
    form->ApplyFilter();
    ASSERT_EQ(form->List().Welders.size(), 202u);
    try {
        form->ExportToExcel();
        FAIL() << "exported";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Exportovat lze maximálně 200 řádků"));
    }
    // The limit is checked before the user is asked for a file name.
    EXPECT_EQ(asked, 0);
    form->cxcbZakladniKurzy->setChecked(false);
    form->ApplyFilter();
    ASSERT_EQ(form->List().Welders.size(), 201u);
    EXPECT_THROW(form->ExportToExcel(), Exception);
    // Removes the first of the bulk welders to get from 201 to exactly 200, the largest list that
    // may be exported.
    Exec(QStringLiteral("delete from OSOBNI where IDSVARECE = 1111"));
    form->ApplyFilter();
    ASSERT_EQ(form->List().Welders.size(), 200u);
    form->ExportToExcel();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(QFileInfo::exists(file + QStringLiteral(".xlsx")));
}

TEST_F(WorkersListWindowTest, PrintoutBindsTheFilterValues)
{
    ASSERT_TRUE(Dir.isValid());
    auto form = Open();
    form->cxcbFilterZaklmat->setChecked(true);
    form->cxlcbFilterZaklmat->setEditText(QStringLiteral("1.2"));
    form->cxcbZakladniKurzy->setChecked(true);
    form->ApplyFilter();
    report::PreparedPages shown;
    TDMPrintReport module(*DM, nullptr);
    // Takes the prepared pages instead of showing a preview, so that their text can be checked
    // below.
    module.OnShowPreview = [&](const report::PreparedPages &APages, const QString &) { shown = APages; };
    module.LoadReport(QStringLiteral("EV$SEZNAM_SVARECU_A_ZKOUSEK"));
    module.InitReportDB();
    // The report gets the filter through these variables, so they must be read after the window's
    // filter has been applied.
    module.Execute(true, nullptr, form->ReportVariables());
    EXPECT_EQ(shown.Pages.size(), 1u);
    const QString text = ReportPdfText(shown, QDir(Dir.path()));
    for (const QString &part : {QStringLiteral("NOVÁK Jan"), QStringLiteral("ИВАНОВ Пётр"),
                                QStringLiteral("EN 287-1 111 P BW 1.2"), QStringLiteral("Základní materiál: 1.2")})
        EXPECT_TRUE(text.contains(part)) << part.toStdString() << "\n" << text.toStdString();
    // ADAM's exam is for material 8, so finding him would mean that the printout ignored the
    // filter.
    EXPECT_FALSE(text.contains(QStringLiteral("ADAM"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("ČERMÁK"))) << "his 705 exam has no material 1.2";
}

} // namespace

// The presets module over a fresh embedded database: the fixed lists, the
// loading and refresh rules of the database lists, load errors, the state
// codes and the reset whenever the database goes away or changes.
#include "tests/core/dm1_fixture.h"

#include "core/UDMPresets.h"
#include "examrules/UMEISO4063Methods.h"

#include <QAbstractItemModelTester>

namespace {

// The main window as far as the presets reach it.
class TPresetsMainWindow : public IMDM1MainWindow
{
public:
    void BeginUpdate() override {}
    void EndUpdate() override {}
    bool QueryCloseAll() override { return true; }
    void BringToFront() override {}
    void SetSBText(int, const QString &, int) override {}
    // Counts the calls, so a test can see that a run of OpenDatasets refreshed the form once, even
    // when it loaded nothing.
    void RefreshForm() override { ++Refreshed; }
    IMDBProgress *Progress() override { return nullptr; }
    // Keeps the texts instead of showing them; the login tests read from here which load errors
    // reached the user.
    void ShowException(const std::exception &AError) override { Shown << QString::fromUtf8(AError.what()); }
    int Refreshed = 0;
    QStringList Shown;
};

// The module with a list of the test's own.
class TTestPresets : public TDMPresets
{
public:
    using TDMPresets::TDMPresets;
    // Registers the list in the same registry as the module's own, so a login and OpenDatasets
    // load it as well. Each name may be used once per module, as a duplicate is refused.
    TMPresetList *RegisterTestList(const QString &AName, const QString &ASQL)
    {
        TMPresetList *list = CreateList(AName);
        RegisterPreset(list, ASQL, DefaultRefreshTime, true, QStringLiteral("Zkušební seznam"));
        return list;
    }
    // The refresh time of 10 differs from the registered 720, so a test can tell whether a refused
    // second registration has changed the existing entry.
    void RegisterAgain(TMPresetList *AList)
    {
        RegisterPreset(AList, QStringLiteral("select 1 from RDB$DATABASE"), 10, true, {});
    }
};

// The first place takes the engine's message, the second the statement that failed.
const QString KLoadError = QStringLiteral("Chyba při načítání předvolby:\r\n%1:\r\n%2");

} // namespace

// Gives each test a new presets module attached to the data module, a main window that records,
// and a clock that moves only when the test sets it. The lists are empty until Login or an
// explicit open, which lets a test change the database or the registry beforehand.
class DMPresetsTest : public DM1Test
{
protected:
    void SetUp() override
    {
        DM1Test::SetUp();
        auto window = std::make_unique<TPresetsMainWindow>();
        // The plain pointer is taken before the ownership passes to the data module; it is for
        // reading the records and must not be deleted here.
        Window = window.get();
        DM->SetMainWindow(std::move(window));
        Clock = QDateTime(QDate(2024, 3, 1), QTime(8, 0));
        Presets = std::make_unique<TTestPresets>(*DM);
        // The module asks this function for the time, so assigning Clock ages the lists without
        // waiting.
        Presets->Now = [this] { return Clock; };
        DM->SetPresets(Presets.get());
    }

    void TearDown() override
    {
        // The presets were built on the data module and detach from it when destroyed, so they
        // must go before the base class takes it down.
        Presets.reset();
        DM1Test::TearDown();
    }

    // Throws for an unknown name, so a wrong name fails the test with that name instead of
    // dereferencing null.
    TMPresetList &List(const QString &AName)
    {
        TMPresetList *list = Presets->List(AName);
        if (!list)
            throw Exception(AName + QStringLiteral(" missing"));
        return *list;
    }

    const TMPresetRegistration &Registration(const QString &AName)
    {
        for (const TMPresetRegistration &p : Presets->Registry())
            if (p.ComponentName == AName)
                return p;
        throw Exception(AName + QStringLiteral(" not registered"));
    }

    // Returns one field of all rows as text, in row order, so a comparison checks the sorting as
    // well as the content.
    QStringList Column(const QString &AList, const QString &AField)
    {
        QStringList r;
        TMPresetList &list = List(AList);
        for (int row = 0; row < list.RowCount(); ++row)
            r << list.Value(row, AField).toString();
        return r;
    }

    // Adds up the registered lists only. The fixed lists are not in the registry, so the sum is
    // comparable with the row count that OpenDatasets answers.
    int DatabaseRows()
    {
        int n = 0;
        for (const TMPresetRegistration &p : Presets->Registry())
            n += p.List->RowCount();
        return n;
    }

    TPresetsMainWindow *Window = nullptr;
    QDateTime Clock;
    std::unique_ptr<TTestPresets> Presets;
};

// The table fixes both the set of lists and the order of their registration.
TEST_F(DMPresetsTest, LoginLoadsEveryDatabaseListInTheTextsOrder)
{
    Login();
    const std::pair<const char *, const char *> expected[] = {
        {"dxmdZaklmatPopis", "Základní materiály"},
        {"dxmdMetodyPopis", "Metody svařování"},
        {"dxmdPridmatPopis", "Přídavné materiály"},
        {"dxmdZaklmat", "Základní materiály"},
        {"dxmdMetody", "Metody svařování"},
        {"dxmdPridmat", "Přídavné materiály"},
        {"dxmdPolohy", "Polohy svařování"},
        {"dxmdDruhySpoju", "Druhy spojů"},
        {"dxmdOchrplyn", "Ochranné plyny"},
        {"dxmdProtokolyZakladni", "Předvolby základních kurzů"},
        {"dxmdProtokolyDelnici", "Předvolby zaškolených pracovníků"},
        {"dxmdPlastyModuly", "Moduly pro svařování plastů"},
        {"dxmdPlastySkupiny", "Skupiny svařování plastů"},
        {"dxmdSkoly", "Seznam sv. škol"},
        {"dxmdTechnologove", "Seznam sv. techniků"},
        {"dxmdOdber", "Seznam škol a techniků"},
        {"dxmdATBPlasty", "Seznam ATB plastů"},
        {"dxmdPodniky", "Seznam firem"},
        {"dxmdStaty", "Seznam států"},
        {"dxmdOkresy", "Seznam okresů"},
    };
    // A fatal check, because the loop uses the same index for the registry and the table.
    ASSERT_EQ(Presets->Registry().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const TMPresetRegistration &p = Presets->Registry()[i];
        SCOPED_TRACE(p.ComponentName.toStdString());
        EXPECT_EQ(p.ComponentName, QString::fromUtf8(expected[i].first));
        EXPECT_EQ(p.Description, QString::fromUtf8(expected[i].second));
        EXPECT_EQ(p.RefreshTime, 720);
        EXPECT_TRUE(p.AutoLoad);
        EXPECT_TRUE(p.IsValid);
        // The clock stands still during the login, so all lists carry exactly this time.
        EXPECT_EQ(p.LoadTime, Clock);
        // The columns come from the statement.
        EXPECT_GE(p.List->FieldCount(), 1);
    }
    EXPECT_TRUE(Window->Shown.isEmpty());
    // The expected count is asked from the database, so the test does not depend on how many
    // states the schema's data contains.
    EXPECT_EQ(List(QStringLiteral("dxmdStaty")).RowCount(),
              Value(QStringLiteral("select count(*) from STATY")).toInt());
    EXPECT_GT(List(QStringLiteral("dxmdMetody")).RowCount(), 0);
}

// Needs no login, since the lists exist from the module's construction. The name with "dxmd" and
// the one with "ds" lead to the same object, for fixed and database lists alike; the bare name
// "Staty" leads nowhere.
TEST_F(DMPresetsTest, ListsAreFoundByTheirNameAndTheirDataSourceName)
{
    EXPECT_NE(Presets->List(QStringLiteral("dxmdStaty")), nullptr);
    EXPECT_EQ(Presets->List(QStringLiteral("dsStaty")), Presets->List(QStringLiteral("dxmdStaty")));
    EXPECT_EQ(Presets->List(QStringLiteral("dsZnamka")), Presets->List(QStringLiteral("dxmdZnamka")));
    EXPECT_EQ(Presets->List(QStringLiteral("dxmdStaty"))->DataSourceName(), QStringLiteral("dsStaty"));
    EXPECT_EQ(Presets->List(QStringLiteral("dsNeznamy")), nullptr);
    EXPECT_EQ(Presets->List(QStringLiteral("Staty")), nullptr);
}

TEST_F(DMPresetsTest, SecondOpenWithinTheRefreshTimeLoadsNothing)
{
    Login();
    const int loaded = DatabaseRows();
    const int states = List(QStringLiteral("dxmdStaty")).RowCount();
    // The whole seconds since the load against the refresh time of 720 s.
    const std::pair<int, bool> cases[] = {{0, false}, {719, false}, {720, false}, {721, true}};
    const QDateTime loadTime = Clock;
    for (const auto &[seconds, reloads] : cases) {
        SCOPED_TRACE(seconds);
        Clock = loadTime.addSecs(seconds);
        const int refreshed = Window->Refreshed;
        EXPECT_EQ(Presets->OpenDatasets(false), reloads ? loaded : 0);
        // The form is refreshed once per run, whether or not anything was loaded.
        EXPECT_EQ(Window->Refreshed, refreshed + 1);
        EXPECT_EQ(Registration(QStringLiteral("dxmdStaty")).LoadTime, reloads ? Clock : loadTime);
        // A reload replaces the rows, it does not add to them.
        EXPECT_EQ(List(QStringLiteral("dxmdStaty")).RowCount(), states);
    }
}

TEST_F(DMPresetsTest, ForcedOpenReloadsAFreshList)
{
    Login();
    TMPresetList &staty = List(QStringLiteral("dxmdStaty"));
    // Watches the model's signals during the reload and aborts on an inconsistent one, such as
    // rows changing without notice to the views.
    QAbstractItemModelTester tester(&staty, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const int before = staty.RowCount();
    Exec(QStringLiteral("insert into STATY (STAT, NAZEV) values ('AA', 'Atlantida')"));
    Clock = Clock.addSecs(10);

    // Ten seconds are within the refresh time, so the unforced open answers 0 and the new row
    // stays unseen.
    EXPECT_EQ(Presets->OpenDataset(&staty, false), 0);
    EXPECT_EQ(staty.RowCount(), before);

    EXPECT_EQ(Presets->OpenDataset(&staty, true), before + 1);
    EXPECT_EQ(staty.RowCount(), before + 1);
    // The list is ordered by the state's name, which brings "Atlantida" to the first row.
    EXPECT_EQ(staty.Value(0, QStringLiteral("STAT")).toString(), QStringLiteral("AA"));
    EXPECT_EQ(staty.Value(0, QStringLiteral("NAZEV")).toString(), QStringLiteral("Atlantida"));
    EXPECT_EQ(Registration(QStringLiteral("dxmdStaty")).LoadTime, Clock);

    // Forcing them all reloads every list.
    Clock = Clock.addSecs(10);
    // The data does not change between the previous load and this one, so DatabaseRows gives the
    // same sum whichever argument is evaluated first.
    EXPECT_EQ(Presets->OpenDatasets(true), DatabaseRows());
    for (const TMPresetRegistration &p : Presets->Registry())
        EXPECT_EQ(p.LoadTime, Clock) << p.ComponentName.toStdString();
}

TEST_F(DMPresetsTest, StatesBeforeTheLoginsListsOpenTheirListThemselves)
{
    // Only the data module's link is cut; the presets object stays usable and can still read
    // through the data module.
    DM->SetPresets(nullptr); // the login opens no list
    Login();
    ASSERT_FALSE(Registration(QStringLiteral("dxmdStaty")).IsValid);

    // The expected codes come straight from the table, ordered by name and not by code, so the
    // order of the answer is checked too.
    QStringList expected;
    db::Statement states(Db->Db(), nullptr, QStringLiteral("select STAT from STATY order by NAZEV"));
    states.Execute();
    while (states.Fetch())
        expected << states.Value(0).toString();
    // With fewer than two codes the comparison would say nothing about the order.
    ASSERT_GT(expected.size(), 1);
    EXPECT_EQ(Presets->Staty(), expected);
    EXPECT_TRUE(Registration(QStringLiteral("dxmdStaty")).IsValid);
    // Asking for the states opens the list of states alone; the districts stay unloaded.
    EXPECT_FALSE(Registration(QStringLiteral("dxmdOkresy")).IsValid);

    // Known codes are kept for the module's life (until a reset).
    Exec(QStringLiteral("insert into STATY (STAT, NAZEV) values ('AA', 'Atlantida')"));
    // 3600 seconds are well past the refresh time of 720, yet the inserted code does not appear:
    // the codes do not age with the list.
    Clock = Clock.addSecs(3600);
    EXPECT_EQ(Presets->Staty(), expected);
}

TEST_F(DMPresetsTest, FailingStatementNamesTheEngineMessageAndTheStatementAndIsTriedAgain)
{
    // One way for a load to fail and recover. With Prepare empty the list has never been loaded
    // when it fails; otherwise it is loaded first and Break then spoils its reload.
    struct Case
    {
        const char *Label;
        QString Sql;
        QStringList Prepare; // run before a first load that succeeds; none: no first load
        QString Break;       // makes the statement fail
        QStringList Mend;    // makes it work again
        int Rows;            // loaded once mended
    };
    const Case cases[] = {
        {"unknown table",
         QStringLiteral("select * from ZKOUSKA_CHYBI"),
         {},
         QString(),
         {QStringLiteral("create table ZKOUSKA_CHYBI (A integer)"),
          QStringLiteral("grant select on ZKOUSKA_CHYBI to public")},
         0},
        // A loaded list whose reload fails on its last row, when the first
        // rows are read already.
        {"error while reading",
         QStringLiteral("select A, 10 / A as B from ZKOUSKA_DELENI"),
         {QStringLiteral("create table ZKOUSKA_DELENI (A integer)"),
          QStringLiteral("grant select on ZKOUSKA_DELENI to public"),
          QStringLiteral("insert into ZKOUSKA_DELENI (A) values (2)"),
          QStringLiteral("insert into ZKOUSKA_DELENI (A) values (1)")},
         QStringLiteral("insert into ZKOUSKA_DELENI (A) values (0)"),
         {QStringLiteral("delete from ZKOUSKA_DELENI where A = 0")},
         2},
    };
    // The login comes before the test lists are registered, so the module's own lists are loaded
    // and fresh, and the row counts below concern the test lists alone.
    Login();
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Label);
        // The counter gives each case its own list name, as the registry refuses a second list of
        // the same name.
        TMPresetList *list = Presets->RegisterTestList(QStringLiteral("dxmdZkouska%1").arg(++n), c.Sql);
        if (!c.Prepare.isEmpty()) {
            for (const QString &sql : c.Prepare)
                Exec(sql);
            EXPECT_EQ(Presets->OpenDataset(list, true), c.Rows);
            Exec(c.Break);
        }

        // Runs the same statement directly to learn the engine's own text, so the expected message
        // does not depend on the server's wording.
        QString engineMessage;
        try {
            db::Statement query(Db->Db(), nullptr, c.Sql);
            query.Execute();
            // The rows must be fetched for the error to appear: 10 / 2 and 10 / 1 succeed, and
            // only the row with 0 fails, after the statement has started to deliver rows.
            while (query.Fetch()) {
            }
        } catch (const db::EFbError &e) {
            engineMessage = e.Message();
        }
        ASSERT_FALSE(engineMessage.isEmpty());

        try {
            Presets->OpenDataset(list, true);
            FAIL() << "the load did not fail";
        } catch (const db::EFbError &e) {
            EXPECT_EQ(e.Message(), KLoadError.arg(engineMessage, c.Sql));
        }
        // A failed load leaves no rows, neither those read before the error nor those of the
        // earlier successful load.
        EXPECT_EQ(list->RowCount(), 0);
        EXPECT_FALSE(Registration(list->Name()).IsValid);
        EXPECT_EQ(Presets->CurrentDesc(), QString());
        // The presets' transaction is not left running.
        EXPECT_EQ(DM->QueryValue(QStringLiteral("select count(*) from MON$TRANSACTIONS where MON$ATTACHMENT_ID = "
                                                "CURRENT_CONNECTION"))
                      .toInt(),
                  1);

        // Unmarked: the next run loads it without forcing.
        for (const QString &sql : c.Mend)
            Exec(sql);
        // The clock has not moved, so the other lists are fresh and add nothing; the answer is the
        // row count of the mended list alone, 0 for the first case and 2 for the second.
        EXPECT_EQ(Presets->OpenDatasets(false), c.Rows);
        EXPECT_EQ(list->RowCount(), c.Rows);
        EXPECT_TRUE(Registration(list->Name()).IsValid);
    }
}

TEST_F(DMPresetsTest, FailingListAtLoginIsShownAndTheLoginGoesOn)
{
    // Registered before the login, so that the login's own run meets the failing statement.
    Presets->RegisterTestList(QStringLiteral("dxmdZkouska"), QStringLiteral("select * from ZKOUSKA_CHYBI"));
    Login();
    EXPECT_TRUE(DM->IsConnected());
    // One text for the one failing list: the error neither stops the login nor spoils the lists
    // that load well.
    ASSERT_EQ(Window->Shown.size(), 1);
    EXPECT_TRUE(Window->Shown[0].startsWith(QStringLiteral("Chyba při načítání předvolby:\r\n")));
    // The beginning and the end are compared, which leaves out the engine's message between them.
    EXPECT_TRUE(Window->Shown[0].endsWith(QStringLiteral(":\r\nselect * from ZKOUSKA_CHYBI")));
    EXPECT_TRUE(Registration(QStringLiteral("dxmdStaty")).IsValid);
}

TEST_F(DMPresetsTest, RegistryRefusesADuplicateAndUnknownLists)
{
    const size_t count = Presets->Registry().size();
    try {
        // The list is already registered by the module, so this must throw before anything is
        // stored.
        Presets->RegisterAgain(&List(QStringLiteral("dxmdStaty")));
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Dataset dxmdStaty již existuje v seznamu předvoleb"));
    }
    EXPECT_EQ(Presets->Registry().size(), count);
    // Still 720 and not the 10 of the refused attempt, so the existing entry was left as it was.
    EXPECT_EQ(Registration(QStringLiteral("dxmdStaty")).RefreshTime, 720);

    // A fixed list is not loaded from the database.
    try {
        // The list is found by its name but is not in the registry, so even a forced open is
        // refused. Its five rows must survive the attempt.
        Presets->OpenDataset(&List(QStringLiteral("dxmdZnamka")), true);
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Dataset dxmdZnamka nebyl nalezen v seznamu předvoleb"));
    }
    EXPECT_EQ(List(QStringLiteral("dxmdZnamka")).RowCount(), 5);
}

TEST_F(DMPresetsTest, FixedLists)
{
    // Describes one list and one row of it; a list may appear twice to check two rows. Values may
    // be shorter than Fields, and then only the leading columns are compared, as for "dxmdTvar",
    // where the code alone is given.
    struct Case
    {
        const char *Name;
        QStringList Fields;
        int Rows;
        bool NullEndRow; // code and text both null in the last row
        int Row;         // a row to look at
        QVariantList Values;
    };
    const QString popis = QStringLiteral("POPIS");
    const QString zkratka = QStringLiteral("ZKRATKA");
    // Counted from the source of the standards, so the test follows when one is added.
    const int norms = static_cast<int>(TENNorm::AddENNormsToDataset({}).size());
    const Case cases[] = {
        {"dxmdZnamka", {QStringLiteral("ZNAMKA"), popis}, 5, false, 3, {4, QStringLiteral("neprospěl")}},
        {"dxmdZnamka", {QStringLiteral("ZNAMKA"), popis}, 5, false, 4, {QVariant(), QStringLiteral("nezadáno")}},
        {"dxmdVyhovel", {QStringLiteral("VYSLEDEK"), popis}, 3, false, 1, {false, QStringLiteral("Nevyhověl")}},
        {"dxmdTypOdber",
         {QStringLiteral("TYPODBER"), popis},
         3,
         false,
         0,
         {QStringLiteral("S"), QStringLiteral("Svářečská škola")}},
        {"dxmdTypOdber",
         {QStringLiteral("TYPODBER"), popis},
         3,
         false,
         1,
         {QStringLiteral("T"), QStringLiteral("Pověřený sv. technik")}},
        {"dxmdDivize", {QStringLiteral("DIVIZE"), popis}, 3, false, 2, {3, QStringLiteral("3. divize")}},
        {"dxmdStupenMechanizace",
         {zkratka, popis},
         5,
         false,
         1,
         {QStringLiteral("C"), QStringLiteral("Částečně mechanizovaný")}},
        {"dxmdZpusobNanaseniPajky",
         {zkratka, popis},
         2,
         false,
         1,
         {QStringLiteral("PP"), QStringLiteral("Předem uložená pájka")}},
        {"dxmdSmerNanaseniPajky",
         {zkratka, popis},
         3,
         false,
         2,
         {QStringLiteral("VU"), QStringLiteral("Vertikální nanášení směrem nahoru")}},
        {"dxmdPrenosKovu", {zkratka, popis}, 5, false, 3, {QStringLiteral("P"), QStringLiteral("Impulzní přenos")}},
        {"dxmdTvar", {QStringLiteral("TVAR"), popis}, 4, true, 1, {QStringLiteral("T")}},
        {"dxmdDruhSvaru", {QStringLiteral("DRUH"), popis}, 6, true, 4, {QStringLiteral("OW")}},
        {"dxmdKoren1", {QStringLiteral("KOREN"), popis}, 4, true, 0, {QStringLiteral("ss")}},
        {"dxmdKoren2", {QStringLiteral("KOREN"), popis}, 7, true, 5, {QStringLiteral("gb")}},
        {"dxmdVicevrstvy",
         {QStringLiteral("VICEVRSTVY"), QStringLiteral("HODNOTA"), popis},
         3,
         true,
         1,
         {QStringLiteral("ml"), true}},
        {"dxmdSmerSvarovani", {QStringLiteral("SMERSVAROVANI"), popis}, 3, true, 1, {QStringLiteral("rw")}},
        {"dxmdPajky", {zkratka, popis}, 136, true, 0, {}},
        {"dxmdPridMatSkupina", {zkratka, popis}, 8, true, 6, {QStringLiteral("FM-")}},
        {"dxmdENNormy", {QStringLiteral("CISLOEN"), QStringLiteral("NORMA"), popis}, norms, false, 0, {}},
        {"dxmdDruhPajenehoSpoje", {QStringLiteral("DRUH"), popis}, 4, true, 2, {QStringLiteral("T")}},
        {"dxmdTestSystems", {QStringLiteral("KOD"), popis}, 5, true, 3, {3}},
        {"dxmdTPGExamTypes", {QStringLiteral("KOD"), popis}, 4, true, 2, {2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TMPresetList &list = List(QString::fromUtf8(c.Name));
        QStringList fields;
        for (int i = 0; i < list.columnCount(); ++i)
            fields << list.headerData(i, Qt::Horizontal).toString();
        EXPECT_EQ(fields, c.Fields);
        EXPECT_EQ(list.RowCount(), c.Rows);
        const int last = list.RowCount() - 1;
        // Looks at the first and the last column of the last row. In "dxmdZnamka" that row has a
        // null code but the text "nezadáno", so it does not count as a null end row, whereas
        // "dxmdTvar" ends with both null.
        EXPECT_EQ(list.Value(last, 0).isNull() && list.Value(last, list.FieldCount() - 1).isNull(), c.NullEndRow);
        for (int i = 0; i < c.Values.size(); ++i) {
            // Reads through the model's index and data, the way a view does, and not through the
            // list's own Value.
            const QVariant value = list.data(list.index(c.Row, i));
            EXPECT_EQ(value, c.Values[i]) << i;
            // Typed as its column.
            if (!c.Values[i].isNull()) {
                // Variants of different numeric types can compare equal, so the type is compared
                // separately; a null has no value whose type would matter and is left out.
                EXPECT_EQ(value.typeId(), c.Values[i].typeId()) << i;
            }
        }
    }
    // The standards: every one, with its number and its name.
    TMPresetList &norms9606 = List(QStringLiteral("dxmdENNormy"));
    // Starts false and is set only by a row with the number 9606, so a missing standard fails the
    // test as well as a wrong name.
    bool found = false;
    for (int row = 0; row < norms9606.RowCount(); ++row)
        if (norms9606.Value(row, QStringLiteral("CISLOEN")) == QVariant(9606))
            found = norms9606.Value(row, QStringLiteral("NORMA")).toString().contains(QStringLiteral("9606"));
    EXPECT_TRUE(found);
}

// Inserted out of order on purpose. Sorted as text the codes would run 1.1, 1.2, 10, 11.1, 2, 2.1;
// the lists must compare the numbers, with a group without a subgroup before its subgroups, so 2
// comes before 2.1 and both before 10.
TEST_F(DMPresetsTest, BaseMaterialsSortByTheGroupThenItsSubgroup)
{
    // Removes the rows the schema brings, so the whole column can be compared with the six codes.
    // All this happens before the login, which loads the lists.
    Exec(QStringLiteral("delete from ZAKLMAT"));
    for (const char *material : {"10", "2.1", "1.2", "11.1", "2", "1.1"})
        Exec(QStringLiteral("insert into ZAKLMAT (ZAKLMAT, CISLOEN, POPIS) values (:Z, 9606, :P)"),
             {{QStringLiteral("Z"), QString::fromLatin1(material)},
              {QStringLiteral("P"), QStringLiteral(" skupina %1 ").arg(QString::fromLatin1(material))}});
    Login();
    const QStringList expected = {QStringLiteral("1.1"), QStringLiteral("1.2"), QStringLiteral("2"),
                                  QStringLiteral("2.1"), QStringLiteral("10"),  QStringLiteral("11.1")};
    EXPECT_EQ(Column(QStringLiteral("dxmdZaklmatPopis"), QStringLiteral("ZAKLMAT")), expected);
    EXPECT_EQ(Column(QStringLiteral("dxmdZaklmat"), QStringLiteral("ZAKLMAT")), expected);
    // The description list trims its texts; the other keeps the columns as stored.
    EXPECT_EQ(List(QStringLiteral("dxmdZaklmatPopis")).Value(0, QStringLiteral("POPIS")).toString(),
              QStringLiteral("skupina 1.1"));
    EXPECT_EQ(List(QStringLiteral("dxmdZaklmat")).Value(0, QStringLiteral("POPIS")).toString(),
              QStringLiteral(" skupina 1.1 "));
    EXPECT_EQ(List(QStringLiteral("dxmdZaklmat")).Value(0, QStringLiteral("CISLOEN")), QVariant(9606));
}

TEST_F(DMPresetsTest, CustomerListsCopyTheRowsWithTheirTypes)
{
    // One school and one technician with different numbers, so each row of the joint list can be
    // traced to its table. The school also has an ATB number, which the plastics list needs.
    Exec(QStringLiteral("insert into SKOLY (ZO, DIVIZE, EVCISLO, ATBPLASTY) values (12, 1, 5, 3)"));
    Exec(QStringLiteral(
        "insert into TECHNOLOGOVE (ZO, DIVIZE, EVCISLO, JMENO, PRIJMENI) values (12, 2, 7, 'Jan', 'Novák')"));
    Login();
    TMPresetList &odber = List(QStringLiteral("dsOdber"));
    ASSERT_EQ(odber.RowCount(), 2);
    EXPECT_EQ(odber.Value(0, QStringLiteral("TYPODBER")), QVariant(QStringLiteral("S")));
    // The number 5 is padded to three digits and joined to 12: schools use a hyphen, as in 12-005,
    // and technicians a slash followed by the name, as in 12/007.
    EXPECT_EQ(odber.Value(0, QStringLiteral("C_FULLEVCISLO")), QVariant(QStringLiteral("Škola 12-005")));
    EXPECT_EQ(odber.Value(1, QStringLiteral("C_FULLEVCISLO")),
              QVariant(QStringLiteral("Technolog 12/007 - Jan Novák")));
    // The insert gave no PIN, and the copy must keep it null instead of turning it into an empty
    // text or zero.
    EXPECT_TRUE(odber.Value(0, QStringLiteral("PIN")).isNull());
    EXPECT_EQ(odber.Value(1, QStringLiteral("EVCISLO")), QVariant(7));
    EXPECT_EQ(odber.Field(odber.FieldIndex(QStringLiteral("ZO"))).Type, QMetaType::Int);

    TMPresetList &atb = List(QStringLiteral("dxmdATBPlasty"));
    // Only the school has an ATB number, so the technician adds no row here.
    ASSERT_EQ(atb.RowCount(), 1);
    EXPECT_EQ(atb.Value(0, QStringLiteral("ATB")), QVariant(3));
    EXPECT_EQ(atb.Value(0, QStringLiteral("POPIS")), QVariant(QStringLiteral("ATB 3 (škola 12-005)")));
    EXPECT_EQ(List(QStringLiteral("dxmdTechnologove")).Value(0, QStringLiteral("C_JMENO")),
              QVariant(QStringLiteral("Jan Novák")));
}

// Whatever drops the database behind the data module drops the lists read
// from it and the state codes.
TEST_F(DMPresetsTest, ListsAndStatesAreResetWhenTheDatabaseGoesAwayOrChanges)
{
    // Declared outside the cases because the last one creates it inside its function, while the
    // checks after the drop and the next login still use it.
    std::unique_ptr<testsupport::TempDatabase> other;
    struct Case
    {
        const char *Label;
        std::function<void()> Drop;
    };
    const Case cases[] = {
        {"logout", [this] { DM->DBDisconnect(true); }},
        {"restore", [this] { DM->DatabaseRestored(); }},
        {"another database",
         [this, &other] {
             other = testsupport::TempDatabase::CreateEmbedded(testsupport::TempDatabase::Schema::Full);
             TMDBDCPsha512HashStr hash;
             // The new database needs a user of its own, or the login that follows the change
             // would have nobody to accept.
             db::Statement::ExecuteSql(
                 other->Db(), nullptr, QStringLiteral("insert into USERS (USER_NAME, PASSWD) values ('NOVAK', :P)"),
                 {{QStringLiteral("P"), hash.SaveHashToField(hash.HashString(QStringLiteral("heslo")), mehtBytes)}});
             DM->SetDatabaseName(other->FilePath());
         }},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Label);
        Login();
        // Besides the check, this call fills the stored state codes, so the drop has something to
        // clear.
        ASSERT_FALSE(Presets->Staty().isEmpty());
        ASSERT_GT(List(QStringLiteral("dxmdStaty")).RowCount(), 0);
        // Created after the login and kept until the end of the round, so it watches both the
        // emptying and the next load.
        QAbstractItemModelTester tester(&List(QStringLiteral("dxmdStaty")),
                                        QAbstractItemModelTester::FailureReportingMode::Fatal);

        c.Drop();
        for (const TMPresetRegistration &p : Presets->Registry()) {
            EXPECT_EQ(p.List->RowCount(), 0) << p.ComponentName.toStdString();
            EXPECT_FALSE(p.IsValid) << p.ComponentName.toStdString();
            EXPECT_TRUE(p.LoadTime.isNull()) << p.ComponentName.toStdString();
        }
        EXPECT_EQ(List(QStringLiteral("dxmdZnamka")).RowCount(), 5); // the fixed lists stay

        // What the next database holds is what the lists show, within the
        // refresh time of the old load.
        const QString code = QStringLiteral("A%1").arg(++n);
        // Writes to the database that the next login opens: the second one as soon as it exists,
        // otherwise the first. Each round uses another code, A1 to A3, because the first two
        // rounds insert into the same table.
        db::Statement::ExecuteSql(other ? other->Db() : Db->Db(), nullptr,
                                  QStringLiteral("insert into STATY (STAT, NAZEV) values (:S, 'Atlantida')"),
                                  {{QStringLiteral("S"), code}});
        // The logout case is disconnected already, while another way of dropping may leave a
        // connection, so the state is asked before disconnecting.
        if (DM->IsConnected())
            DM->DBDisconnect(true);
        Login();
        // The clock has not moved since the first load, so the new code can appear only if the
        // drop really cleared the stored codes and the load times.
        EXPECT_TRUE(Presets->Staty().contains(code));
        EXPECT_TRUE(Column(QStringLiteral("dxmdStaty"), QStringLiteral("STAT")).contains(code));
        DM->DBDisconnect(true);
    }
}

TEST_F(DMPresetsTest, ModuleLeavesTheDataModuleWhenDestroyed)
{
    // Registers the module in the global place too, so that its destruction has two references to
    // clear, this one and the data module's.
    SetDMPresets(Presets.get());
    // The reset in TearDown then finds an empty pointer and does nothing.
    Presets.reset();
    EXPECT_EQ(DM->Presets(), nullptr);
    EXPECT_EQ(DMPresets(), nullptr);
    Login(); // no list to open, nothing dangling
    DM->DBDisconnect(true);
}

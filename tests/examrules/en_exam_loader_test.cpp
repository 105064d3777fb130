// EN/ISO exams through rows of a real database: the fields of an exam are
// stored in a row of the table the program keeps that kind of exam in, and
// the loader must read the same fields back from a select over that table;
// one instance reused for every row must keep nothing of the exam before.

#include "examrules/MEExamExceptions.h"
#include "examrules/UMEWeldersENExam.h"

#include "ExamTestSupport.h"
#include "db_schema/SchemaTestBase.h"
#include "tests/support/QueryRows.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using TGetter = const QVariant &(TMEWeldersENExam::*)() const;
using TSetter = void (TMEWeldersENExam::*)(const QVariant &);

// The exam table's columns and the fields they hold.
struct TColumn
{
    const char *Name;
    TGetter Get;
    TSetter Set;
};

#define COLUMN(Column, Field) {Column, &TMEWeldersENExam::Field, &TMEWeldersENExam::Set##Field}
const TColumn cColumns[] = {
    COLUMN("CISLOEN", CisloEN),
    COLUMN("TVAR", Tvar),
    COLUMN("DRUH", Druh),
    COLUMN("DRUHSPOJE", DruhSpoje),
    COLUMN("DOPLNKOVYSVAR", DoplnkovySvar),
    COLUMN("ZAKLMAT1", Zaklmat1),
    COLUMN("ZAKLMAT2", Zaklmat2),
    COLUMN("ZAKLMAT3", Zaklmat3),
    COLUMN("ZAKLMAT4", Zaklmat4),
    COLUMN("ZAKLMAT5", Zaklmat5),
    COLUMN("PRIDMAT1", Pridmat1),
    COLUMN("PRIDMAT2", Pridmat2),
    COLUMN("PRIDMAT_SKUPINA1", FillMatGroup1),
    COLUMN("PRIDMAT_SKUPINA2", FillMatGroup2),
    COLUMN("PRENOS_KOVU_OBLOUK1", MetalTransfer1),
    COLUMN("PRENOS_KOVU_OBLOUK2", MetalTransfer2),
    COLUMN("ZPUSOBOBNOVENI", RevalidationKind),
    COLUMN("METODA1", Metoda1),
    COLUMN("METODA2", Metoda2),
    COLUMN("TLOUSTKA", Tloustka),
    COLUMN("TLOUSTKA2", Tloustka2),
    COLUMN("TLOUSTKAMETODOU1", TloustkaMetodou1),
    COLUMN("PRUMER", Prumer),
    COLUMN("PRUMER2", Prumer2),
    COLUMN("POLOHA", Poloha),
    COLUMN("KOREN1", Koren1),
    COLUMN("KOREN2", Koren2),
    COLUMN("VICEVRSTVY", Vicevrstvy),
    COLUMN("SMERSVAROVANI", SmerSvarovani),
    COLUMN("PREPLATOVANI", LengthOverlap),
    COLUMN("STUPENMECHANIZACE", StupenMechanizace),
    COLUMN("ZPUSOBNANASENIPAJKY", SolderApplyingMethod),
    COLUMN("SMERNANASENIPAJKY", SolderApplyingDirection),
    COLUMN("SVAROVYKOV", WeldMetal),
    COLUMN("MODUL1", PlastyModul1),
    COLUMN("SKUPINA1", PlastySkupina1),
    COLUMN("SKUPINA2", PlastySkupina2),
    COLUMN("SKUPINA3", PlastySkupina3),
    COLUMN("SKUPINA4", PlastySkupina4),
    COLUMN("SKUPINA5", PlastySkupina5),
};
#undef COLUMN

using TValues = std::vector<std::pair<const char *, QVariant>>;

// One exam: its designation and the fields that the text does not carry,
// both by column, and values that only the row holds.
struct TExamCase
{
    const char *Table;
    const char *Text;
    TValues Fields;
    TValues RowOnly;
};

const TExamCase cExams[] = {
    {"APROTOKOLYEN13067",
     "EN 13067 3.4/3.6/3.8/4.1/3.5",
     {{"MODUL1", "M1"},
      {"ZAKLMAT1", "PE"},
      {"ZAKLMAT2", "PE"},
      {"ZAKLMAT3", "PP"},
      {"ZAKLMAT4", "PVC"},
      {"ZAKLMAT5", "PE"}},
     {}},
    {"APROTOKOLYEN287",
     "EN ISO 9606-1 135 P BW FM1 S s10 PA ss nb",
     {{"ZAKLMAT1", "1.1"}, {"PRENOS_KOVU_OBLOUK1", "S"}, {"ZPUSOBOBNOVENI", "b"}, {"DOPLNKOVYSVAR", 1}},
     {}},
    {"APROTOKOLYEN287",
     "EN ISO 9606-1 141/135 T FW 8/1.1 W/M t10/5 D60,3 PH ml",
     {{"TLOUSTKAMETODOU1", 4.0}, {"PRENOS_KOVU_OBLOUK2", "P"}, {"ZPUSOBOBNOVENI", "a"}},
     {}},
    // A butt weld ignores the layer column.
    {"APROTOKOLYEN287", "EN 287-1 311 P BW 1.1 G t3 PF ss nb lw", {{"DOPLNKOVYSVAR", 0}}, {{"VICEVRSTVY", "ml"}}},
    {"APROTOKOLYEN287", "EN ISO 9606-2 141 T BW 23 W t2,5 D33,7 H-L045 ss mb", {}, {}},
    {"APROTOKOLYEN287", "EN 287-6 111 BW 1.1/8 hw PA ss mb", {}, {{"VICEVRSTVY", "sl"}}},
    {"APROTOKOLYEN1418", "EN 1418 12 P FW 1.1 S ml", {}, {}},
    // EN ISO 14732 reads the layer column also for a butt weld.
    {"APROTOKOLYEN1418",
     "EN ISO 14732 131 P BW 1.1 S t6 PA ss nb ml",
     {{"STUPENMECHANIZACE", "A"}, {"ZPUSOBOBNOVENI", "c"}},
     {}},
    {"APROTOKOLYEN13133", "EN 13133 912 P 1.1 Ag134 t2", {}, {}},
    {"APROTOKOLYEN13133",
     "EN ISO 13585 912 T O A-B Ag134 FF t1,5 D12,0 L6 H",
     {{"TLOUSTKA2", 1.0}, {"PRUMER2", 15.0}, {"STUPENMECHANIZACE", "P"}},
     {}},
    {"APROTOKOLYEN17660", "EN ISO 17660-1 111 FW-CJ B500 E d12,0 PB ml", {}, {}},
    {"APROTOKOLYEN17660", "EN ISO 17660-2 135 BW-DJ B500 M d16,0 PA ss nb", {}, {{"VICEVRSTVY", "ml"}}},
};

// The exam of a case, as it is before it is stored.
void SetUpExam(TMEWeldersENExam &AExam, const TExamCase &ACase)
{
    AExam.SetZkouska(QString::fromUtf8(ACase.Text));
    for (const auto &[column, value] : ACase.Fields)
        for (const TColumn &c : cColumns)
            if (qstrcmp(c.Name, column) == 0)
                (AExam.*c.Set)(value);
}

class ENExamLoaderTest : public SchemaTest
{
protected:
    void SetUp() override
    {
        SchemaTest::SetUp();
        m_welder = AddWelder(QStringLiteral("NOVÁK"), QDate(1980, 1, 2), QStringLiteral("1234"));
        Exec(QStringLiteral(
            "INSERT INTO AKURZYUREDNI (TYPODBER, ZO, DIVIZE, EVCISLO, PROTOKOL) VALUES ('S', 1, 1, 5, 1)"));
    }

    // Stores the exam's fields in a new row of ATable, the layer as its
    // code, and the row-only values over them; answers the row's ID.
    qint64 Store(const QString &ATable, const TMEWeldersENExam &AExam, const TValues &ARowOnly)
    {
        QStringList tableColumns;
        for (const QVariant &name : Column(QStringLiteral("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS "
                                                          "WHERE RDB$RELATION_NAME = :T"),
                                           {{QStringLiteral("T"), ATable}}))
            tableColumns << name.toString();
        QStringList columns{QStringLiteral("TYPODBER"), QStringLiteral("ZO"),         QStringLiteral("DIVIZE"),
                            QStringLiteral("EVCISLO"),  QStringLiteral("CISLOKURZU"), QStringLiteral("PROTOKOL"),
                            QStringLiteral("IDSVARECE")};
        QStringList values{QStringLiteral("'S'"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("5"),
                           QStringLiteral("1"),   QStringLiteral("1"), QStringLiteral(":I")};
        QVariantMap params{{QStringLiteral("I"), m_welder}};
        for (const TColumn &c : cColumns) {
            const QString column = QString::fromLatin1(c.Name);
            QVariant value = (AExam.*c.Get)();
            if (column == u"VICEVRSTVY" && !value.isNull())
                value = value.toBool() ? QStringLiteral("ml") : QStringLiteral("sl");
            for (const auto &[rowColumn, rowValue] : ARowOnly)
                if (column == QLatin1String(rowColumn))
                    value = rowValue;
            if (value.isNull())
                continue;
            if (!tableColumns.contains(column)) {
                ADD_FAILURE() << ATable.toStdString() << " has no column " << c.Name;
                continue;
            }
            columns << column;
            values << u':' + column;
            params.insert(column, value);
        }
        return Value(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING ID")
                         .arg(ATable, columns.join(u','), values.join(u',')),
                     params)
            .toLongLong();
    }

    // Stores the exam of a case, changed by AChange first; answers the
    // row's ID.
    qint64 StoreCase(const TExamCase &ACase, const std::function<void(TMEWeldersENExam &)> &AChange = nullptr)
    {
        TMEWeldersENExam exam;
        SetUpExam(exam, ACase);
        if (AChange)
            AChange(exam);
        return Store(QString::fromLatin1(ACase.Table), exam, ACase.RowOnly);
    }

    // Loads the row of ATable, with the columns given (all of them by default).
    void Load(TMEWeldersENExam &AExam, const QString &ATable, qint64 AID, const QString &AColumns = QStringLiteral("*"))
    {
        testsupport::QueryRows rows(Db(), QStringLiteral("SELECT %1 FROM %2 WHERE ID = :ID").arg(AColumns, ATable),
                                    {{QStringLiteral("ID"), AID}});
        ASSERT_FALSE(rows.Eof());
        AExam.LoadFromDB(rows);
    }

    qint64 m_welder = 0;
};

// Every field, the date of the test and the composed text are those of the
// exam that was stored.
void ExpectSameExam(TMEWeldersENExam &ALoaded, TMEWeldersENExam &AStored)
{
    for (const TColumn &c : cColumns) {
        const QVariant loaded = (ALoaded.*c.Get)();
        const QVariant stored = (AStored.*c.Get)();
        EXPECT_TRUE(loaded.isNull() ? stored.isNull() : loaded == stored)
            << c.Name << ": " << loaded.toString().toStdString() << " != " << stored.toString().toStdString();
    }
    EXPECT_EQ(ALoaded.DatumZkousky(), AStored.DatumZkousky());
    EXPECT_EQ(ALoaded.CalcZkouska(false), AStored.CalcZkouska(false));
    EXPECT_EQ(ALoaded.Details().toString(), AStored.Details().toString());
}

} // namespace

// Each exam goes into its table and comes back the same through one
// instance that has just held another exam: forwards, every exam follows
// the one before it in the list, backwards the one after it.
TEST_F(ENExamLoaderTest, EveryStandardRoundTripsThroughItsTable)
{
    std::vector<qint64> ids;
    for (const TExamCase &c : cExams)
        ids.push_back(StoreCase(c));
    TMEWeldersENExam loaded;
    for (bool backwards : {false, true}) {
        for (size_t n = 0; n < std::size(cExams); ++n) {
            const size_t i = backwards ? std::size(cExams) - 1 - n : n;
            const TExamCase &c = cExams[i];
            SCOPED_TRACE(c.Text);
            TMEWeldersENExam stored;
            SetUpExam(stored, c);
            // The date of the test is not read from the row: loading clears it.
            loaded.SetDatumZkousky(QDateTime(QDate(2020, 3, 15), QTime(0, 0)));
            Load(loaded, QString::fromLatin1(c.Table), ids[i]);
            ExpectSameExam(loaded, stored);
        }
    }
}

TEST_F(ENExamLoaderTest, EN13067SubgroupsOfALoadedExam)
{
    TMEWeldersENExam loaded;
    Load(loaded, QStringLiteral("APROTOKOLYEN13067"), StoreCase(cExams[0]));
    TEN13067Subgroups groups = loaded.EN13067Subgroups();
    EXPECT_EQ(groups.Group(4).BaseMat(), "PVC");
    EXPECT_EQ(groups.Group(4).Subgroup(), "4.1");
    EXPECT_EQ(groups.Group(5).Subgroup(), "3.5");
    EXPECT_EQ(groups.GetAsString(QStringLiteral("/")), "3.4/3.6/3.8/4.1/3.5");
}

// A select without the supplementary-weld column loads, and the exam loaded
// before with its supplementary weld leaves nothing of it behind.
TEST_F(ENExamLoaderTest, SupplementaryWeldColumnMayBeMissing)
{
    const qint64 id = StoreCase(cExams[1]);
    TMEWeldersENExam loaded;
    Load(loaded, QStringLiteral("APROTOKOLYEN287"), id);
    EXPECT_EQ(loaded.DoplnkovySvar(), QVariant(1));

    // The columns that the loader reads for EN ISO 9606-1, but that one.
    const QString columns = QStringLiteral(
        "CISLOEN, TVAR, DRUH, ZAKLMAT1, ZAKLMAT2, PRIDMAT1, PRIDMAT2, TLOUSTKA2, PRIDMAT_SKUPINA1, PRIDMAT_SKUPINA2, "
        "PRENOS_KOVU_OBLOUK1, PRENOS_KOVU_OBLOUK2, ZPUSOBOBNOVENI, METODA1, METODA2, TLOUSTKA, TLOUSTKAMETODOU1, "
        "PRUMER, POLOHA, KOREN1, KOREN2, VICEVRSTVY, SMERSVAROVANI");
    Load(loaded, QStringLiteral("APROTOKOLYEN287"), id, columns);
    EXPECT_TRUE(loaded.DoplnkovySvar().isNull());
    EXPECT_EQ(loaded.CalcZkouska(false), QStringLiteral("EN ISO 9606-1 135 P BW FM1 S s10 PA ss nb"));
}

// A column that the loader needs and the select lacks fails with the row's
// error; the fields read before it stay.
TEST_F(ENExamLoaderTest, MissingColumnFailsAfterTheFieldsBeforeIt)
{
    const qint64 id = StoreCase(cExams[3]);
    TMEWeldersENExam loaded;
    try {
        Load(loaded, QStringLiteral("APROTOKOLYEN287"), id,
             QStringLiteral("CISLOEN, TVAR, DRUH, DOPLNKOVYSVAR, ZAKLMAT1, ZAKLMAT2, PRIDMAT1, PRIDMAT2, METODA1, "
                            "METODA2, TLOUSTKA, TLOUSTKAMETODOU1, POLOHA"));
        ADD_FAILURE() << "loaded";
    } catch (const EMEExamColumnError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Sloupec \"PRUMER\" nebyl nalezen"));
    }
    EXPECT_EQ(loaded.Tloustka(), QVariant(3.0));
    EXPECT_TRUE(loaded.Poloha().isNull());
}

// What follows from a loaded exam: its end of validity and its specimens.
TEST_F(ENExamLoaderTest, ExpiryAndSpecimensOfLoadedExams)
{
    const QDateTime examDate(QDate(2020, 3, 15), QTime(0, 0));
    TMEWeldersENExam loaded;
    const struct
    {
        int Case;
        QDateTime Expiry;
        QVariant Specimens;
    } cases[] = {
        {1, QDateTime(QDate(2022, 3, 14), QTime(0, 0)), 1},
        {2, QDateTime(QDate(2023, 3, 14), QTime(0, 0)), 1},
        {7, QDateTime(), 1},
        {9, QDateTime(QDate(2023, 3, 14), QTime(0, 0)), 3},
    };
    for (const auto &c : cases) {
        const TExamCase &exam = cExams[c.Case];
        SCOPED_TRACE(exam.Text);
        Load(loaded, QString::fromLatin1(exam.Table), StoreCase(exam));
        EXPECT_EQ(loaded.GetExpirationDate(examDate), c.Expiry);
        EXPECT_EQ(loaded.SpecimensCount(), c.Specimens);
    }
    // A tube stored without its diameter has no count of specimens.
    Load(loaded, QStringLiteral("APROTOKOLYEN287"),
         StoreCase(cExams[4], [](TMEWeldersENExam &ATube) { ATube.SetPrumer(QVariant()); }));
    EXPECT_EQ(loaded.Tvar(), QVariant("T"));
    EXPECT_TRUE(loaded.SpecimensCount().isNull());
}

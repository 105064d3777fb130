// The designation classes read their fields from rows of the program's
// tables by column name. Each case stores an exam row in the table the
// program keeps that kind of exam in, reads it back through a query over
// that table and lets the real loader read it: a column that the loader asks
// for and the table lacks makes the loader fail exactly as it would in the
// program.

#include "SchemaTestBase.h"
#include "tests/support/QueryRows.h"

#include "core/base/Exception.h"
#include "examrules/IMEDataRow.h"
#include "examrules/UMEWelderPersonData.h"
#include "examrules/UMEWeldersBaseExam.h"
#include "examrules/UMEWeldersENExam.h"
#include "examrules/UMEWeldersTNZExam.h"

#include <functional>

namespace {

using testsupport::QueryRows;

using Loader = std::function<void(IMEDataCursor &)>;

template <typename TExam>
void LoadExam(IMEDataCursor &rows)
{
    TExam exam;
    exam.LoadFromDB(rows);
}

void LoadWelders(IMEDataCursor &rows)
{
    TMEWeldersPersonData welders;
    welders.LoadFromDB(rows);
}

class LoaderTest : public SchemaTest
{
protected:
    void SetUp() override
    {
        SchemaTest::SetUp();
        m_welder = AddWelder(QStringLiteral("NOVÁK"), QDate(1980, 1, 2), QStringLiteral("1234"));
        Exec(QStringLiteral("INSERT INTO AKURZYUREDNI (TYPODBER, ZO, DIVIZE, EVCISLO, PROTOKOL) VALUES ('S', 1, 1, 5, 1)"));
        Exec(QStringLiteral("INSERT INTO AKURZYTNZ (TYPODBER, ZO, DIVIZE, EVCISLO, PROTOKOL) VALUES ('S', 1, 1, 5, 1)"));
    }

    // Runs a statement that stores a row (":I" is the welder) and answers
    // the row's ID.
    qint64 Store(const QString &sql) { return Value(sql, {{QStringLiteral("I"), m_welder}}).toLongLong(); }

    // Runs the loader over the row that the select (":ID" is the row's ID)
    // gives; answers the loader's error, or an empty text.
    QString Load(const Loader &loader, const QString &select, qint64 id)
    {
        QueryRows rows(Db(), select, {{QStringLiteral("ID"), id}});
        if (rows.Eof())
            return QStringLiteral("no row");
        try {
            loader(rows);
        } catch (const Exception &error) {
            return error.Message();
        }
        return {};
    }

    // An EN or ISO exam of that standard code, with that weld type where the
    // table has one, in its course of AKURZYUREDNI.
    qint64 InsertENExam(const QString &table, int code, const QString &weldType)
    {
        const qint64 id = Store(QStringLiteral("INSERT INTO %1 (TYPODBER, ZO, DIVIZE, EVCISLO, CISLOKURZU, PROTOKOL, "
                                                "IDSVARECE, CISLOEN) VALUES ('S', 1, 1, 5, 1, 1, :I, %2) RETURNING ID")
                                     .arg(table)
                                     .arg(code));
        if (Count(QStringLiteral("RDB$RELATION_FIELDS"), QStringLiteral("RDB$RELATION_NAME = :T AND RDB$FIELD_NAME = 'DRUH'"),
                  {{QStringLiteral("T"), table}}) > 0)
            Exec(QStringLiteral("UPDATE %1 SET DRUH = :D WHERE ID = :ID").arg(table),
                 {{QStringLiteral("D"), weldType}, {QStringLiteral("ID"), id}});
        return id;
    }

    qint64 m_welder = 0;
};

// The ČSN 05 0705 designations of the welder card, the railway exams of the
// welder card and of the railway exam window, and the welder lists built
// from the person table.
TEST_F(LoaderTest, ExamAndWelderLoadersFindTheirColumns)
{
    const struct
    {
        const char *Kind;
        Loader Load;
        const char *Store;
        const char *Select;
    } cases[] = {
        {"basic exam", LoadExam<TMEWeldersBaseExam>,
         "INSERT INTO D705 (IDSVARECE, ZKOUSKA) VALUES (:I, 'ZK 111 1.1') RETURNING ID",
         "SELECT * FROM D705 WHERE ID = :ID"},
        {"training", LoadExam<TMEWeldersBaseExam>,
         "INSERT INTO D705ZASKOLENI (IDSVARECE, ZKOUSKA) VALUES (:I, 'ZP 111-1 W01') RETURNING ID",
         "SELECT * FROM D705ZASKOLENI WHERE ID = :ID"},
        {"railway certificate", LoadExam<TMEWeldersTNZExam>,
         "INSERT INTO DTNZ (IDSVARECE, ZKOUSKA, CISLOEN) VALUES (:I, 'x', 50715) RETURNING ID",
         "SELECT * FROM DTNZ WHERE ID = :ID"},
        {"railway exam", LoadExam<TMEWeldersTNZExam>,
         "INSERT INTO APROTOKOLYTNZ (TYPODBER, ZO, DIVIZE, EVCISLO, CISLOKURZU, CISLOEN, PROTOKOL, IDSVARECE) "
         "VALUES ('S', 1, 1, 5, 1, 50716, 1, :I) RETURNING ID",
         "SELECT * FROM APROTOKOLYTNZ WHERE ID = :ID"},
        {"welder", LoadWelders, "SELECT IDSVARECE FROM OSOBNI WHERE IDSVARECE = :I",
         "SELECT * FROM OSOBNI WHERE IDSVARECE = :ID"},
    };
    for (const auto &c : cases) {
        const qint64 id = Store(QString::fromLatin1(c.Store));
        EXPECT_EQ(Load(c.Load, QString::fromLatin1(c.Select), id).toStdString(), "") << c.Kind;
    }
}

// Every EN and ISO standard from the exam table its exams are kept in, each
// with a butt and a fillet weld, since the loader reads other columns for
// each.
TEST_F(LoaderTest, EnExamLoaderFindsItsColumnsInEveryExamTable)
{
    const struct
    {
        const char *Table;
        int Code;
    } cases[] = {
        {"APROTOKOLYEN287", 1},       {"APROTOKOLYEN287", 9606},    {"APROTOKOLYEN287", 2},
        {"APROTOKOLYEN287", 3},       {"APROTOKOLYEN287", 4},       {"APROTOKOLYEN287", 5},
        {"APROTOKOLYEN287", 6},       {"APROTOKOLYEN1418", 1418},   {"APROTOKOLYEN1418", 14732},
        {"APROTOKOLYEN13133", 13133}, {"APROTOKOLYEN13133", 13585}, {"APROTOKOLYEN17660", 17660},
        {"APROTOKOLYEN17660", 17662}, {"APROTOKOLYEN13067", 13067},
    };
    const Loader load = LoadExam<TMEWeldersENExam>;
    QStringList faults;
    for (const auto &c : cases) {
        const QString table = QString::fromLatin1(c.Table);
        for (const QString &weldType : {QStringLiteral("BW"), QStringLiteral("FW")}) {
            const qint64 id = InsertENExam(table, c.Code, weldType);
            const QString where = QStringLiteral(" WHERE ID = :ID");
            const QString ofTable = Load(load, QStringLiteral("SELECT * FROM ") + table + where, id);
            const QString exam = QStringLiteral("%1 %2 %3: ").arg(c.Code).arg(weldType, table);
            if (!ofTable.isEmpty())
                faults << exam + ofTable;
        }
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

} // namespace

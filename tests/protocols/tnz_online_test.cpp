// "Online" in the railway close dialog against the national body's
// stand-in on the Firebird server: the course's welders get their national
// IDs (the exam rows follow), the counts are reported and the rows read
// again. Skipped without a server.
#include "tests/registers/anb_fixture.h"
#include "dialog_runner.h"
#include "tnz_test_fixture.h"

#include "protocols/UCloseProtocolTNZ.h"
#include "registers/USelectOnlineExamsImport.h"

#include <QPushButton>

class TNZOnlineTest : public TNZTestT<ANBTest>
{
};

TEST_F(TNZOnlineTest, OnlineGivesTheCoursesWeldersTheirNationalIDs)
{
    ANB_REQUIRE_SERVER();
    AddLocalWelder(-22, QStringLiteral("1980-05-12"), QStringLiteral("B0002"), QStringLiteral("KRIZ"));
    AddCourse(3, 1);
    AddExam(3, 1, 50715, 1, -22);
    AddExam(3, 1, 50715, 2, Novak);
    OpenTNZ(50715, 3);
    TNZ->SelectNode(Node(1));
    db::DataSet &exams = *TNZ->pFIBDataSetZkousky;
    // No options dialog may show; one that did is cancelled and counted.
    int optionDialogs = 0;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *options = qobject_cast<TFormSelectOnlineExamsImport *>(w); options && w->isVisible()) {
                ++optionDialogs;
                options->SetModalResult(mrCancel);
            }
    });
    watch.start();
    QList<qint64> ids;
    const bool shown = OnDialog<TFormCloseProtocolTNZ>([&] { CloseProtocolTNZ(exams); }, [&](TFormCloseProtocolTNZ &d) {
        d.btnOnline->click();
        EXPECT_TRUE(d.isVisible()) << "the dialog shows itself again";
        for (int row = 0; row < d.Model->rowCount(); ++row)
            ids << d.Model->index(row, 0).data().toLongLong();
        d.btnNeukladat->click();
    });
    watch.stop();
    ASSERT_TRUE(shown);
    EXPECT_EQ(optionDialogs, 0);
    EXPECT_EQ(Questions.CountContaining(QStringLiteral("Aktualizováno 2 svářečů, 0 chyb")), 1);
    EXPECT_EQ(ids, (QList<qint64>{220, 11})) << "the rows are read again";
    EXPECT_EQ(Value(QStringLiteral("select count(*) from APROTOKOLYTNZ where IDSVARECE = 220")).toInt(), 1);
}

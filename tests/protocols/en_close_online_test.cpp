// The EN course close dialog's "Online" against the national body's
// database on the local Firebird server: the course's welders are numbered
// from the server, the counts are shown, the exams read again and the
// dialog shown again; a cancelled options dialog ends silently, the dialog
// shown again too.
#include "dialog_helpers.h"
#include "tests/registers/anb_fixture.h"

#include "platform/db/DataSet.h"
#include "platform/db/Transaction.h"
#include "protocols/UCloseProtocolUredni.h"
#include "registers/USelectOnlineExamsImport.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTimer>

namespace {

class ENCloseOnlineTest : public ANBTest
{
protected:
    // The course's exams as the window reads them.
    std::unique_ptr<db::DataSet> OpenExams()
    {
        Transaction = std::make_unique<db::Transaction>(DM->Database());
        auto exams = std::make_unique<db::DataSet>(&DM->Database());
        exams->SetTransaction(Transaction.get());
        exams->SetUpdateTransaction(Transaction.get());
        exams->SetSelectSQL(QStringLiteral("select A.*, O.C_JMENO from APROTOKOLYEN287 A inner join OSOBNI O "
                                           "on O.IDSVARECE = A.IDSVARECE order by A.PROTOKOL"));
        exams->SetUpdateTable(QStringLiteral("APROTOKOLYEN287"));
        exams->Open();
        return exams;
    }

    // Ends the next options dialog of the import with AResult.
    static void AnswerNextOptions(int AResult)
    {
        auto *timer = new QTimer;
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, AResult] {
            for (QWidget *widget : QApplication::topLevelWidgets())
                if (auto *dialog = qobject_cast<TFormSelectOnlineExamsImport *>(widget); dialog && dialog->isVisible()) {
                    timer->stop();
                    timer->deleteLater();
                    dialog->SetModalResult(AResult);
                    return;
                }
        });
        timer->start();
    }

    std::unique_ptr<db::Transaction> Transaction;
};

TEST_F(ENCloseOnlineTest, OnlineNumbersTheCourseWeldersAndShowsTheDialogAgain)
{
    ANB_REQUIRE_SERVER();
    // Known to the server by birth data (its ID 220), and unknown.
    AddLocalWelder(-22, QStringLiteral("1980-05-12"), QStringLiteral("B0002"), QStringLiteral("KRIZ"));
    AddLocalWelder(-11, QStringLiteral("1999-09-09"), QStringLiteral("Q0000"), QStringLiteral("NIKDO"));
    Exec(QStringLiteral("insert into AKURZYUREDNI (TYPODBER, ZO, DIVIZE, EVCISLO, PROTOKOL) values ('S', 1, 0, 3, 1)"));
    for (int row : {1, 2})
        Exec(QStringLiteral("insert into APROTOKOLYEN287 (TYPODBER, ZO, DIVIZE, EVCISLO, CISLOKURZU, PROTOKOL, IDSVARECE) "
                            "values ('S', 1, 0, 3, 1, :P, :I)"),
             {{QStringLiteral("P"), row}, {QStringLiteral("I"), row == 1 ? -22 : -11}});
    std::unique_ptr<db::DataSet> exams = OpenExams();

    struct Case
    {
        const char *Name;
        bool Accept;
        QStringList Infos;
    };
    const Case cases[] = {
        {"options cancelled", false, {}},
        {"imported", true, {QStringLiteral("Aktualizováno 1 svářečů, 1 chyb")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Questions.Asked.clear();
        bool shownAgain = false;
        QStringList errors;
        const bool shown = dialogtest::OnDialog<TFormCloseProtocolUredni>(
            [&] { ExecuteCloseProtocolUredni(*exams); }, [&](TFormCloseProtocolUredni &d) {
                AnswerNextOptions(c.Accept ? mrOk : mrCancel);
                errors = dialogtest::CaptureErrors([&] { d.ActionGetOnline->trigger(); });
                shownAgain = d.isVisible();
                EXPECT_EQ(d.Model->rowCount(), 2);
                d.btnNeukladat->click();
            });
        EXPECT_TRUE(shown);
        EXPECT_TRUE(shownAgain);
        EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
        QStringList infos;
        for (const auto &q : Questions.Asked)
            infos << q.Text;
        EXPECT_EQ(infos, c.Infos);
    }
    EXPECT_EQ(Value(QStringLiteral("select IDSVARECE from APROTOKOLYEN287 where PROTOKOL = 1")).toLongLong(), 220);
    EXPECT_EQ(Value(QStringLiteral("select IDSVARECE from APROTOKOLYEN287 where PROTOKOL = 2")).toLongLong(), -11);
}

} // namespace

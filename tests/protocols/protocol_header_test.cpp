// The numbering of the ČSN 05 0705 protocols (periodic safety exams,
// trained workers, basic courses: a customer's own series or one shared by
// the customers that set SPOLCISELNARADA) and the header dialog base on a
// real database: the proposed number, its check at OK against a partner
// that saved the number meanwhile, the close after the post (its failure
// shown while the header stays saved), No to the close question, Storno
// that saves nothing and ends the series lock.
#include "core/MEExceptions.h"
#include "core/UDM1NumberSeries.h"
#include "dbadmin/UMDBUtilsIntf.h"
#include "platform/db/DataSet.h"
#include "platform/db/FbError.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "protocols/UEditProtocolHeader.h"
#include "tests/core/CoreTestApp.h"
#include "tests/core/dm1_fixture.h"
#include "tests/support/ErrorOf.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The table name selects the series, and with it whether the customer is looked up among the
// technologists or the schools.
const QString cPeriody = QStringLiteral("APROTOKOLYPERIODY");
const QString cDelnici = QStringLiteral("APROTOKOLYDELNICI");
const QString cZakladni = QStringLiteral("APROTOKOLYZAKLADNI");

// ZO 1 and DIVIZE 0 are fixed and match the rows that the fixture inserts, so a customer here
// differs only by its type and EVCISLO.
TCustomer Customer(QChar AType, int AEvCislo)
{
    return TCustomer::Create(QString(AType), 1, 0, AEvCislo);
}

// A header of the periodic-safety table with one date editor; the test
// decides what its own checks answer.
class TTestHeader : public TFormEditProtocolHeader
{
public:
    // The name of the closing procedure is a parameter so that a test can pass one that does not
    // exist and make the close fail.
    explicit TTestHeader(const QString &AClose = QStringLiteral("PROC_UZAVRIPROTOKOLPERIODY"))
        : TFormEditProtocolHeader({cPeriody, QLatin1Char('T'), AClose})
    {
        ContentLayout()->addWidget(cxDBteProtokol);
        ContentLayout()->addWidget(Date);
    }

    // Answers true unless a test replaces it. It may also throw, which takes the path of an error
    // in the user's entry.
    std::function<bool()> Validate = [] { return true; };
    QLineEdit *Date = new QLineEdit(this);

protected:
    void BindEditors(db::DataSet &AProtocols) override
    {
        // Date is bound to the text column MISTOZKOUSKY, so the tests type a place such as Brno
        // into it. The column DATUMZKOUSKY has no editor and gets its value in PrepareNewRow.
        Bindings().Bind(Date, &AProtocols, QStringLiteral("MISTOZKOUSKY"));
    }
    void PrepareNewRow(db::DataSet &AProtocols) override
    {
        AProtocols.SetValue(QStringLiteral("DATUMZKOUSKY"), QDate(2025, 5, 5));
    }
    QString EditCaption() const override
    {
        // Used for a row that already has its number; a new row is titled differently, as the
        // tests of both cases check.
        return QStringLiteral("Protokol č. %1").arg(Dataset()->Value(QStringLiteral("PROTOKOL")).toInt());
    }
    bool ValidateProtocol() override { return Validate(); }
};

} // namespace

// Runs the number series and the header dialog on a real database. Four technologists and four
// schools exist in it, 2 and 3 with a shared series, 1 and 4 with their own. Tr plays the
// transaction of the window that holds the protocols, and Shown collects the messages the user
// would see.
class ProtocolHeaderTest : public DM1Test
{
protected:
    void SetUp() override
    {
        EnsureWidgetApp();
        DM1Test::SetUp();
        Login();
        SetDM1(DM.get());
        // The messages go into a list instead of a box that would wait for a click. EAbort is left
        // out because it ends an action silently; it must not count as a shown error.
        SetMDBExceptionHandler([this](const std::exception &E) {
            if (!dynamic_cast<const EAbort *>(&E))
                Shown << ErrorDisplayMessage(E);
        });
        for (int evcislo : {1, 2, 3, 4}) {
            Exec(QStringLiteral("insert into TECHNOLOGOVE (ZO, DIVIZE, EVCISLO, SPOLCISELNARADA) values (1, 0, :E, :S)"),
                 {{QStringLiteral("E"), evcislo}, {QStringLiteral("S"), evcislo == 2 || evcislo == 3 ? 1 : 0}});
            Exec(QStringLiteral("insert into SKOLY (ZO, DIVIZE, EVCISLO, SPOLCISELNARADA) values (1, 0, :E, :S)"),
                 {{QStringLiteral("E"), evcislo}, {QStringLiteral("S"), evcislo == 2 || evcislo == 3 ? 1 : 0}});
        }
        Tr = std::make_unique<db::Transaction>(DM->Database());
    }

    void TearDown() override
    {
        // The data set uses the transaction and the transaction uses the database, so they end in
        // this order, before the base class takes the database down. The handler refers to this
        // fixture and is removed as well.
        Protocols.reset();
        Tr.reset();
        SetMDBExceptionHandler({});
        SetDM1(nullptr);
        DM1Test::TearDown();
    }

    static QString ErrorDisplayMessage(const std::exception &E)
    {
        // The program's own exceptions carry their text as a QString; for the rest what() is read
        // as UTF-8.
        if (const auto *own = dynamic_cast<const Exception *>(&E))
            return own->Message();
        return QString::fromUtf8(E.what());
    }

    void AddProtocol(const QString &ATable, const TCustomer &ACustomer, int ANumber, bool AClosed = false)
    {
        // EVCISLO is the one value taken from the customer. Its type is not stored, because the
        // table already implies it.
        Exec(QStringLiteral("insert into %1 (ZO, DIVIZE, EVCISLO, PROTOKOL, UZAVRENO) values (1, 0, :E, :P, :U)").arg(ATable),
             {{QStringLiteral("E"), ACustomer.EvCislo}, {QStringLiteral("P"), ANumber}, {QStringLiteral("U"), AClosed ? 1 : 0}});
    }

    // The technologist's periodic-safety protocols as the window holds them.
    db::DataSet &OpenProtocols(int AEvCislo)
    {
        // The earlier data set is destroyed here, so a reference from a previous call is no longer
        // valid.
        Protocols = std::make_unique<db::DataSet>(&DM->Database());
        // Reading and writing share one transaction, so ending it ends the window's whole view of
        // the data.
        Protocols->SetTransaction(Tr.get());
        Protocols->SetUpdateTransaction(Tr.get());
        Protocols->SetSelectSQL(QStringLiteral("select P.* from APROTOKOLYPERIODY P where ZO = 1 and DIVIZE = 0 and "
                                               "EVCISLO = :E order by PROTOKOL"));
        Protocols->SetParam(QStringLiteral("E"), AEvCislo);
        Protocols->SetUpdateTable(cPeriody);
        Protocols->Open();
        return *Protocols;
    }

    void NewRow(db::DataSet &ADs, int AEvCislo)
    {
        // The row is left in insert state and without a number, since proposing the number is the
        // dialog's task.
        ADs.Append();
        ADs.SetValue(QStringLiteral("ZO"), 1);
        ADs.SetValue(QStringLiteral("DIVIZE"), 0);
        ADs.SetValue(QStringLiteral("EVCISLO"), AEvCislo);
    }

    // Runs the entry routine; AWork acts on the shown dialog, which is
    // closed afterwards when AWork left it open.
    bool Run(TTestHeader &ADialog, db::DataSet &ADs, const std::function<void(TTestHeader &)> &AWork)
    {
        bool shown = false;
        // The dialog blocks until it is closed, so the work is queued beforehand and runs from the
        // dialog's own event loop. The captured references stay valid, because this function does
        // not return before the loop ends.
        QTimer::singleShot(0, [&] {
            shown = ADialog.isVisible();
            AWork(ADialog);
            // A dialog that is still open would keep the loop running and the test would hang.
            // Closing it here gives the result of a user who leaves without saving.
            if (ADialog.ModalResult() == mrNone)
                ADialog.close();
        });
        const bool result = ExecuteProtocolHeader(ADialog, ADs);
        // Fails also when the queued work never ran, in which case the expectations inside it
        // would have been skipped unnoticed.
        EXPECT_TRUE(shown);
        return result;
    }

    // The stored protocols of the technologist: number → closed.
    QMap<int, int> Stored(int AEvCislo)
    {
        QMap<int, int> rows;
        // Reads with its own statement and not through the data set, whose buffer could show
        // values that were never saved. The result for one open protocol 8 is {8: 0}.
        db::Statement q(Db->Db(), nullptr,
                        QStringLiteral("select PROTOKOL, UZAVRENO from APROTOKOLYPERIODY where EVCISLO = :E"));
        q.SetParam(QStringLiteral("E"), AEvCislo);
        q.Execute();
        while (q.Fetch())
            rows.insert(q.Value(0).toInt(), q.Value(1).toInt());
        q.Close();
        return rows;
    }

    std::unique_ptr<db::Transaction> Tr;
    std::unique_ptr<db::DataSet> Protocols;
    QStringList Shown;
};

// ------------------------------------------------------------- numbering

TEST_F(ProtocolHeaderTest, HighestNumberOfOwnAndSharedSeriesPerTable)
{
    // Technologists 2 and 3 and schools 2 and 3 share their series.
    AddProtocol(cPeriody, Customer('T', 1), 5);
    // The partners have different highest numbers, 8 and 3, so asking as 3 gives 8 only if both
    // are searched. The 30 of technologist 4 would win if customers outside the series were
    // counted.
    AddProtocol(cPeriody, Customer('T', 2), 8);
    AddProtocol(cPeriody, Customer('T', 3), 3);
    AddProtocol(cPeriody, Customer('T', 4), 30);
    AddProtocol(cDelnici, Customer('T', 1), 12);
    AddProtocol(cDelnici, Customer('T', 3), 40);
    AddProtocol(cZakladni, Customer('S', 1), 70);
    AddProtocol(cZakladni, Customer('S', 2), 9);
    AddProtocol(cZakladni, Customer('S', 4), 2);

    struct Case
    {
        QString Table;
        TCustomer Customer;
        int Last;
    };
    const Case cases[] = {
        {cPeriody, Customer('T', 1), 5},    // own series
        {cPeriody, Customer('T', 2), 8},    // shared: the highest of 2 and 3
        {cPeriody, Customer('T', 3), 8},    //   (4's 30 is its own)
        {cDelnici, Customer('T', 2), 40},   // shared, only the partner has protocols
        {cDelnici, Customer('T', 4), 0},    // own, none yet
        {cPeriody, Customer('T', 1), 5},
        {cZakladni, Customer('S', 1), 70},  // schools: own
        {cZakladni, Customer('S', 3), 9},   // schools: shared with 2, not with 1 or 4
        {cZakladni, Customer('T', 3), 9},   // the table decides the customer's type
    };
    // One object serves all the cases. The first case comes again after others, so a number
    // remembered from another customer or table would be noticed.
    TDM1NumberSeries series(DM->Database());
    for (const Case &c : cases) {
        SCOPED_TRACE((c.Table + QLatin1Char(' ') + c.Customer.ToString()).toStdString());
        // A new transaction for each case ends with the loop body, so the lock of one case does
        // not reach into the next.
        db::Transaction transaction(DM->Database());
        EXPECT_EQ(series.GetLast705Protocol(c.Table, c.Customer, &transaction), c.Last);
        // Without a transaction the same number, read without a lock.
        EXPECT_EQ(series.GetLast705Protocol(c.Table, c.Customer), c.Last);
    }
    EXPECT_EQ(testsupport::ErrorOf([&] { series.GetLast705Protocol(QStringLiteral("APROTOKOLYEN287"), Customer('S', 1)); }),
              QStringLiteral("Tabulka \"APROTOKOLYEN287\" nemá číselnou řadu protokolů"));
    // Text that is more than a plain table name must raise an error too. Its wording is left open;
    // the test asks for a message that is not empty.
    EXPECT_FALSE(testsupport::ErrorOf([&] {
                     series.GetLast705Protocol(QStringLiteral("APROTOKOLYPERIODY P; --"), Customer('T', 1));
                 }).isEmpty());
}

TEST_F(ProtocolHeaderTest, NumberUsedInSeries)
{
    AddProtocol(cPeriody, Customer('T', 1), 5);
    AddProtocol(cPeriody, Customer('T', 3), 7);
    TDM1NumberSeries series(DM->Database());
    struct Case
    {
        TCustomer Customer;
        int Number;
        bool Used;
    };
    // Number 7 belongs to technologist 3 and so counts as used for 2, who has no protocol at all.
    // For 1 and 4 it is free, because the same number may occur in different series.
    const Case cases[] = {
        {Customer('T', 1), 5, true},  {Customer('T', 1), 7, false}, // own series: its own rows only
        {Customer('T', 2), 7, true},  {Customer('T', 2), 5, false}, // shared: the partner's 7
        {Customer('T', 4), 5, false}, {Customer('T', 4), 7, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Customer.ToString().toStdString() + " " + std::to_string(c.Number));
        EXPECT_EQ(series.Is705ProtocolUsed(cPeriody, c.Customer, c.Number), c.Used);
    }
}

TEST_F(ProtocolHeaderTest, SeriesLockMakesSecondAttachmentWait)
{
    AddProtocol(cPeriody, Customer('T', 3), 7);
    TDM1NumberSeries series(DM->Database());
    // Passing a transaction is what takes the lock, and it lasts until that transaction ends. The
    // call without one reads the number and locks nothing.
    EXPECT_EQ(series.GetLast705Protocol(cPeriody, Customer('T', 2), Tr.get()), 7);

    // A second user of the shared series cannot read it while the first
    // one's transaction holds it...
    auto other = Db->OpenAnother();
    db::TransactionOptions noWait;
    // The default is to wait for the lock. Both transactions live in one thread, so waiting would
    // never end; without it the conflict arrives at once as an exception.
    noWait.Wait = false;
    {
        db::Transaction second(*other, noWait);
        TDM1NumberSeries otherSeries(*other);
        EXPECT_THROW(otherSeries.GetLast705Protocol(cPeriody, Customer('T', 3), &second), db::EFbError);
    }
    // ...and after the first one saved its number, reads past it.
    db::Statement::ExecuteSql(DM->Database(), Tr.get(),
                              QStringLiteral("insert into APROTOKOLYPERIODY (ZO, DIVIZE, EVCISLO, PROTOKOL) values (1, 0, 2, 8)"));
    Tr->Commit();
    // Started after the commit, so it sees the new row. The 8 was saved for technologist 2 and is
    // found when asking for 3.
    db::Transaction second(*other);
    EXPECT_EQ(TDM1NumberSeries(*other).GetLast705Protocol(cPeriody, Customer('T', 3), &second), 8);
}

// ---------------------------------------------------------- header dialog

TEST_F(ProtocolHeaderTest, NewRowGetsNextNumberOfSharedSeriesAndSaves)
{
    AddProtocol(cPeriody, Customer('T', 3), 7);
    db::DataSet &ds = OpenProtocols(2);
    NewRow(ds, 2);
    TTestHeader dialog;
    const bool ok = Run(dialog, ds, [&](TTestHeader &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Nový protokol"));
        // The partner's highest number is 7, so 8 is proposed although technologist 2 has no
        // protocol yet.
        EXPECT_EQ(d.cxDBteProtokol->text(), QStringLiteral("8"));
        // A new protocol cannot be closed in the step that creates it, so the box is off until the
        // row exists.
        EXPECT_FALSE(d.cxcbxUzavrit->isEnabled());
        EXPECT_TRUE(d.ActionSave->isEnabled());
        // The number is required: saving is off while its editor is empty and comes back when it
        // is filled.
        d.cxDBteProtokol->clear();
        EXPECT_FALSE(d.ActionSave->isEnabled());
        d.cxDBteProtokol->setText(QStringLiteral("8"));
        d.Date->setText(QStringLiteral("Brno"));
        d.ActionSave->trigger();
    });
    EXPECT_TRUE(ok);
    EXPECT_TRUE(Shown.isEmpty()) << Shown.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Stored(2), (QMap<int, int>{{8, 0}}));
    EXPECT_EQ(Value(QStringLiteral("select MISTOZKOUSKY from APROTOKOLYPERIODY where EVCISLO = 2")).toString(),
              QStringLiteral("Brno"));
}

TEST_F(ProtocolHeaderTest, NumberSavedMeanwhileByPartnerIsRefused)
{
    db::DataSet &ds = OpenProtocols(2);
    NewRow(ds, 2);
    TTestHeader dialog;
    const bool ok = Run(dialog, ds, [&](TTestHeader &d) {
        // The series is empty, its last number is 0, and so the proposal is 1.
        EXPECT_EQ(d.cxDBteProtokol->text(), QStringLiteral("1"));
        // The window's transaction ended meanwhile (and with it the lock);
        // the partner saved number 1.
        Tr->CommitRetaining();
        // Saved under technologist 3, so a check that looked just at the rows of the edited
        // customer would miss it.
        AddProtocol(cPeriody, Customer('T', 3), 1);
        d.ActionSave->trigger();
        // The refusal leaves the dialog open, so the user can enter another number. Run then
        // closes it, hence the false below.
        EXPECT_EQ(d.ModalResult(), mrNone);
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(Shown, QStringList{QStringLiteral("Protokol číslo 1 již v číselné řadě existuje")});
    EXPECT_TRUE(Stored(2).isEmpty());
}

TEST_F(ProtocolHeaderTest, CloseAfterSaveAndItsOutcomes)
{
    struct Case
    {
        const char *Name;
        QString Procedure;
        int Answer;
        int Closed;          // UZAVRENO stored
        bool ErrorShown;
        int QuestionsAsked;
    };
    const Case cases[] = {
        {"yes closes", QStringLiteral("PROC_UZAVRIPROTOKOLPERIODY"), MEMsgResult::idYes, 1, false, 1},
        {"no keeps it open, silently", QStringLiteral("PROC_UZAVRIPROTOKOLPERIODY"), MEMsgResult::idNo, 0, false, 1},
        {"failing close still saves", QStringLiteral("PROC_NEEXISTUJICI"), MEMsgResult::idYes, 0, true, 1},
    };
    int number = 10;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // The cases use 11, 12 and 13. Each has a row of its own, so a protocol closed in the
        // first case does not influence the later ones.
        ++number;
        AddProtocol(cPeriody, Customer('T', 1), number);
        Shown.clear();
        Questions.Asked.clear();
        // The answer is laid ready before the dialog opens; the question is recorded in Asked
        // instead of being shown.
        Questions.Answers = {c.Answer};
        db::DataSet &ds = OpenProtocols(1);
        ASSERT_TRUE(ds.Locate(QStringLiteral("PROTOKOL"), {number}));
        // Edit state tells the entry routine that an existing protocol is changed, which is why
        // the caption carries its number and the close box is offered.
        ds.Edit();
        TTestHeader dialog(c.Procedure);
        const bool ok = Run(dialog, ds, [&](TTestHeader &d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Protokol č. %1").arg(number));
            EXPECT_TRUE(d.cxcbxUzavrit->isEnabled());
            d.Date->setText(QStringLiteral("Ostrava"));
            d.cxcbxUzavrit->setChecked(true);
            d.ActionSave->trigger();
        });
        // The result tells whether the header was saved. It is true also when the user declines
        // the close or the close fails, because the post comes before both.
        EXPECT_TRUE(ok);
        EXPECT_EQ(Shown.size(), c.ErrorShown ? 1 : 0) << Shown.join(QLatin1Char('\n')).toStdString();
        ASSERT_EQ(static_cast<int>(Questions.Asked.size()), c.QuestionsAsked);
        EXPECT_EQ(Questions.Asked[0].Text,
                  QStringLiteral("Po uzavření nebude možno protokol upravit!\r\nOpravdu chcete uzavřít protokol %1?").arg(number));
        // The second button is the default, so pressing Enter without reading does not close the
        // protocol for good.
        EXPECT_TRUE(Questions.Asked[0].Flags & MEMsgFlags::mbDefButton2);
        // The fallback of -1 keeps a missing row apart from an open one, which is stored as 0.
        EXPECT_EQ(Stored(1).value(number, -1), c.Closed);
        EXPECT_EQ(Value(QStringLiteral("select MISTOZKOUSKY from APROTOKOLYPERIODY where EVCISLO = 1 and PROTOKOL = :P"),
                        {{QStringLiteral("P"), number}})
                      .toString(),
                  QStringLiteral("Ostrava"));
    }
}

TEST_F(ProtocolHeaderTest, ClosedProtocolOffersNoCloseBox)
{
    AddProtocol(cPeriody, Customer('T', 1), 4, true);
    db::DataSet &ds = OpenProtocols(1);
    ds.Edit();
    TTestHeader dialog;
    // The work leaves the dialog open and Run closes it; the result has no meaning here and is not
    // looked at.
    Run(dialog, ds, [](TTestHeader &d) { EXPECT_FALSE(d.cxcbxUzavrit->isEnabled()); });
}

TEST_F(ProtocolHeaderTest, OwnChecksStopTheSave)
{
    db::DataSet &ds = OpenProtocols(1);
    struct Case
    {
        const char *Name;
        // Takes the dialog as an argument because the table of cases is built before the dialog
        // exists, while the error has to name one of its editors.
        std::function<bool(TTestHeader &)> Check;
        QStringList Shown;
    };
    const Case cases[] = {
        {"silent stop", [](TTestHeader &) { return false; }, {}},
        {"control error", [](TTestHeader &d) -> bool { RaiseControlDataError(d.Date, QStringLiteral("Místo zkoušky je nutno zadat")); },
         {QStringLiteral("Místo zkoušky je nutno zadat")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Shown.clear();
        NewRow(ds, 1);
        TTestHeader dialog;
        // The captured case and dialog both outlive Run, which is the time in which the check can
        // be called.
        dialog.Validate = [&] { return c.Check(dialog); };
        const bool ok = Run(dialog, ds, [&](TTestHeader &d) {
            d.ActionSave->trigger();
            // Both kinds of stop keep the dialog open. They differ in what the user sees: false
            // shows nothing, the exception shows its message.
            EXPECT_EQ(d.ModalResult(), mrNone);
        });
        EXPECT_FALSE(ok);
        EXPECT_EQ(Shown, c.Shown);
        EXPECT_TRUE(Stored(1).isEmpty());
        // The new row was dropped when the dialog closed, so the next case can append again to the
        // same data set.
        EXPECT_EQ(ds.State(), db::DataSetState::Browse);
    }
}

TEST_F(ProtocolHeaderTest, StornoSavesNothingAndEndsTheSeriesLock)
{
    db::DataSet &ds = OpenProtocols(2);
    NewRow(ds, 2);
    TTestHeader dialog;
    const bool ok = Run(dialog, ds, [](TTestHeader &d) { d.ActionCancel->trigger(); });
    EXPECT_FALSE(ok);
    EXPECT_TRUE(Stored(2).isEmpty());
    // A partner of the shared series is not kept waiting.
    auto other = Db->OpenAnother();
    db::TransactionOptions noWait;
    noWait.Wait = false;
    db::Transaction second(*other, noWait);
    // A lock left behind would make this call throw, because the transaction does not wait. The 0
    // also shows that the proposed number was never saved.
    EXPECT_EQ(TDM1NumberSeries(*other).GetLast705Protocol(cPeriody, Customer('T', 3), &second), 0);
}

TEST_F(ProtocolHeaderTest, AnOpenNewHeaderKeepsNoPartnerOfTheSeriesWaiting)
{
    db::DataSet &ds = OpenProtocols(2);
    NewRow(ds, 2);
    TTestHeader dialog;
    // Connected before the dialog opens, so the work inside it consists of the read alone.
    auto other = Db->OpenAnother();
    bool partnerRead = false;
    const bool ok = Run(dialog, ds, [&](TTestHeader &d) {
        // While the proposed number only stands in the dialog, a partner of
        // the shared series reads the series without a lock conflict.
        db::TransactionOptions noWait;
        noWait.Wait = false;
        db::Transaction second(*other, noWait);
        EXPECT_NO_THROW(TDM1NumberSeries(*other).GetLast705Protocol(cPeriody, Customer('T', 3), &second));
        // Set after the read, so the check at the end fails when the work stopped before this
        // point.
        partnerRead = true;
        d.ActionCancel->trigger();
    });
    EXPECT_FALSE(ok);
    EXPECT_TRUE(partnerRead);
}

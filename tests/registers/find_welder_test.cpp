// The find-welder dialog on a real database: each search finds exactly the
// welders it should, Enter runs the right search, the actions follow the
// texts and the selection, and a deletion takes all selected welders with
// their records or none of them.
#include "core/UMEditRepository.h"
#include "core/UMGridStyles.h"
#include "core/UMain.h"
#include "core/base/MERC.h"
#include "platform/db/DataSet.h"
#include "registers/UFindWelder.h"
#include "registers/UWelderChanged.h"
#include "tests/core/CoreTestApp.h"
#include "tests/core/dm1_fixture.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <set>

namespace {

using TSearch = TFormFindWelder::TSearch;

// Filled by position with braces in SetUp, so the order of the fields is part of every call to
// AddWelder. Texts left empty there are passed to the database as null.
struct TWelder
{
    QString RC;      // birth number, unformatted
    QChar RC1;       // supplement
    QString Prijmeni;
    QString Jmeno;
    QString MNar;
    // A QVariant because a number has no empty value of its own: a default-constructed QVariant is
    // bound as null, which is how Dvořák ends up without a card.
    QVariant Prukaz1;
    QString Prukaz2;
    QString Prukaz3;
    QString Zamestnavatel;
    QString Stredisko;
};

// Gives each test the same four welders and a company list. Three of them go through the stored
// procedure, which assigns negative IDs, and Černý is inserted directly with the positive ID 121.
// Tests that count rows in OSOBNI rely on exactly these four.
class FindWelderTest : public DM1Test
{
protected:
    // The application object has to exist before any widget is built, so EnsureWidgetApp comes
    // first. The welders come last because inserting them needs the database that the base class
    // and Login have made ready.
    void SetUp() override
    {
        EnsureWidgetApp();
        DM1Test::SetUp();
        Login();
        // A plain pointer is handed out here, so TearDown has to withdraw it before the base class
        // tears down what it points to.
        SetDM1(DM.get());
        // The employer box lists the companies.
        Companies.setHorizontalHeaderLabels({QStringLiteral("NAZEV"), QStringLiteral("MESTO")});
        for (const char *name : {"KOVO a.s.", "SVAR s.r.o."})
            Companies.appendRow({new QStandardItem(QString::fromUtf8(name)), new QStandardItem(QStringLiteral("Brno"))});
        // The lambda captures the fixture and returns the address of its member, so the resolver
        // must not outlive the test; TearDown replaces it with an empty one. Any name other than
        // dsPodniky gets no list.
        TMEditRepository::SetListResolver([this](const QString &AName) -> QAbstractItemModel * {
            return AName == QLatin1String("dsPodniky") ? &Companies : nullptr;
        });

        // A woman and a man born the same day, a man and a woman with the
        // same card number but for its letter, and a welder the national
        // body already knows.
        Novakova = AddWelder({"8562151234", '7', "NOVÁKOVÁ", "Jana", "Brno", 1, "123456", "A", "KOVO a.s.", "12"});
        Dvorak = AddWelder({"8512150012", '2', "DVOŘÁK", "Petr", QString(), QVariant(), {}, {}, "SVAR s.r.o.", "7"});
        Novak = AddWelder({"7001010016", '1', "NOVÁK", "Jan", "Praha", 1, "123456", {}, "KOVO a.s.", "12"});
        // A direct insert lets the test choose the ID; the procedure would hand out a negative
        // one. DATUMNAR and the coded DATUMNAR1 have to agree, so the date 4 March 1990 repeats
        // what 900304 in the number says.
        Exec(QStringLiteral("insert into OSOBNI (IDSVARECE, DATUMNAR, DATUMNAR1, PRIJMENI, JMENO, PRUKAZ1, PRUKAZ2) "
                            "values (121, :D, :C, 'ČERNÝ', 'Karel', 2, '000001')"),
             {{QStringLiteral("D"), QDate(1990, 3, 4)}, {QStringLiteral("C"), Code(QStringLiteral("9003040005"), QLatin1Char('1'))}});
        Cerny = 121;
    }

    // Undoes SetUp in reverse: the resolver and the global pointer are withdrawn while the objects
    // they refer to still exist, and the base class follows last.
    void TearDown() override
    {
        TMEditRepository::SetListResolver({});
        SetDM1(nullptr);
        DM1Test::TearDown();
    }

    // Yields just the coded part of a birth number, the value kept in DATUMNAR1. The date part is
    // dropped, so a caller has to supply it separately, as the insert of Černý does.
    static QString Code(const QString &ARC, QChar ARC1)
    {
        return QString::fromLatin1(TMEDatumNarRec::FromRC(TMERCRec::Create(ARC, ARC1)).DatumNar1);
    }

    // Splits the birth number into the date and the code that the table keeps, then returns the ID
    // the procedure answers with. Tests use that ID instead of assuming one, apart from the few
    // places that spell out -11 and -22.
    qint64 AddWelder(const TWelder &AWelder)
    {
        const TMEDatumNarRec coded = TMEDatumNarRec::FromRC(TMERCRec::Create(AWelder.RC, AWelder.RC1));
        // An empty QString and null are different values for the database. This turns the first
        // into the second, so that a missing place of birth or card letter is passed as unknown
        // and not as a text of length zero.
        auto nullable = [](const QString &AText) { return AText.isEmpty() ? QVariant() : QVariant(AText); };
        return Value(QStringLiteral("execute procedure PROC_PRIDEJSVARECE(:P_DATUMNAR, :P_DATUMNAR1, :P_PRIJMENI, "
                                    ":P_JMENO, null, null, null, :P_MNAR, :P_PRUKAZ1, :P_PRUKAZ2, :P_PRUKAZ3, null, "
                                    ":P_STREDISKO, null, :P_ZAMESTNAVATEL)"),
                     {{QStringLiteral("P_DATUMNAR"), coded.DatumNar},
                      {QStringLiteral("P_DATUMNAR1"), QString::fromLatin1(coded.DatumNar1)},
                      {QStringLiteral("P_PRIJMENI"), AWelder.Prijmeni},
                      {QStringLiteral("P_JMENO"), AWelder.Jmeno},
                      {QStringLiteral("P_MNAR"), nullable(AWelder.MNar)},
                      {QStringLiteral("P_PRUKAZ1"), AWelder.Prukaz1},
                      {QStringLiteral("P_PRUKAZ2"), nullable(AWelder.Prukaz2)},
                      {QStringLiteral("P_PRUKAZ3"), nullable(AWelder.Prukaz3)},
                      {QStringLiteral("P_STREDISKO"), nullable(AWelder.Stredisko)},
                      {QStringLiteral("P_ZAMESTNAVATEL"), nullable(AWelder.Zamestnavatel)}})
            .toLongLong();
    }

    // A set makes the comparison independent of the order of the rows. It says which welders were
    // found, not in how many rows; tests that care about the number check RecordCount or the
    // status text.
    static std::set<qint64> FoundIDs(const TFormFindWelder &ADialog)
    {
        std::set<qint64> ids;
        const db::DataSet &rows = *ADialog.pFIBdsOsobni;
        for (int row = 0; row < rows.RecordCount(); ++row)
            ids.insert(rows.RowValue(row, rows.CheckedFieldIndex(QStringLiteral("IDSVARECE"))).toLongLong());
        return ids;
    }

    // The birth-number search and the date search share one editor, so the two cases fall
    // together. Which of them runs is decided by the call to Search or CanSearch that follows, not
    // by the text set here.
    static void SetSearchText(TFormFindWelder &ADialog, TSearch ASearch, const QString &AText)
    {
        switch (ASearch) {
        case TFormFindWelder::fsIDSvarece:
            ADialog.cxmeIDSvarece->setText(AText);
            break;
        case TFormFindWelder::fsRC:
        case TFormFindWelder::fsDatumNar:
            ADialog.cxmeRC->setText(AText);
            break;
        case TFormFindWelder::fsPrukaz:
            ADialog.cxmePrukaz->setText(AText);
            break;
        case TFormFindWelder::fsPrijmeni:
            ADialog.cxtePrijmeni->setText(AText);
            break;
        case TFormFindWelder::fsZamestnavatel:
            // findText gives -1 for a name that is not in the list, and index -1 leaves the box
            // without a selection, so a misspelt company would search for nothing instead of
            // failing here.
            ADialog.cxlcbZamestnavatel->setCurrentIndex(ADialog.cxlcbZamestnavatel->findText(AText));
            break;
        case TFormFindWelder::fsStredisko:
            ADialog.cxmeStredisko->setText(AText);
            break;
        }
    }

    // The search whose condition the result was read with.
    static bool RanSearch(const TFormFindWelder &ADialog, TSearch ASearch)
    {
        // The condition is the tail of the statement, so comparing the end identifies the search.
        // A closed data set counts as no search, which lets a test close it first and then see
        // whether a key press opened it again.
        return ADialog.pFIBdsOsobni->Active()
               && ADialog.pFIBdsOsobni->SelectSQL().endsWith(TFormFindWelder::SearchCondition(ASearch));
    }

    // Item views and headers take their mouse events on the viewport, so the event goes there and
    // APos is in viewport coordinates. sendEvent delivers at once: the result can be checked on
    // the next line.
    static void DoubleClick(QWidget *AViewport, const QPoint &APos)
    {
        QMouseEvent event(QEvent::MouseButtonDblClick, APos, AViewport->mapToGlobal(APos), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(AViewport, &event);
    }

    int Count(const QString &ASQL) { return Value(ASQL).toInt(); }

    // The dialog an entry routine shows.
    static TFormFindWelder *ShownDialog()
    {
        // The entry routines build their dialog themselves, so a test has no pointer to it and
        // looks among the top-level windows. Hidden dialogs are passed over, and null means that
        // none is on screen.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *dialog = qobject_cast<TFormFindWelder *>(w); dialog && w->isVisible())
                return dialog;
        return nullptr;
    }

    // A member and not a local of SetUp, because the dialogs of the test bodies use it after SetUp
    // has returned. The dialogs are locals of those bodies and are gone before the fixture is.
    QStandardItemModel Companies;
    qint64 Novakova = 0, Dvorak = 0, Novak = 0, Cerny = 0;
};

// One dialog serves all cases, so each search also has to replace the result of the one before. A
// case expecting nobody would fail if the previous rows stayed.
TEST_F(FindWelderTest, EachSearchFindsExactlyItsWelders)
{
    TFormFindWelder dialog(*DM);
    const struct
    {
        TSearch Search;
        QString Text;
        // The exact set: an empty one demands that nobody is found. In the date cases
        // 85.62.15/1234 is read as 15 December 1985 and finds two welders, while 85.13.40 is no
        // date at all and finds none.
        std::set<qint64> Found;
    } cases[] = {
        // Her number is stored with supplement 7; the search codes it with 6
        // and leaves the supplement open.
        {TFormFindWelder::fsRC, "85.62.15/1234", {Novakova}},
        {TFormFindWelder::fsRC, "85.12.15/0012", {Dvorak}},
        {TFormFindWelder::fsRC, "85.62.15/9999", {}},
        // The date of birth finds everybody born that day, her number too.
        {TFormFindWelder::fsDatumNar, "85.12.15/", {Novakova, Dvorak}},
        {TFormFindWelder::fsDatumNar, "85.62.15/1234", {Novakova, Dvorak}},
        {TFormFindWelder::fsDatumNar, "85.13.40/", {}},
        // The letter of a card is part of its number.
        {TFormFindWelder::fsPrukaz, "1-123456-", {Novak}},
        {TFormFindWelder::fsPrukaz, "1-123456-A", {Novakova}},
        {TFormFindWelder::fsPrukaz, "1-12345", {}},
        {TFormFindWelder::fsPrukaz, "X-123456", {}},
        {TFormFindWelder::fsPrijmeni, "NOVÁK", {Novak}},
        {TFormFindWelder::fsPrijmeni, "NOVÁKOVÁ", {Novakova}},
        {TFormFindWelder::fsIDSvarece, QString::number(Novakova), {Novakova}},
        {TFormFindWelder::fsIDSvarece, "121", {Cerny}},
        {TFormFindWelder::fsIDSvarece, "-12", {}},
        {TFormFindWelder::fsZamestnavatel, "KOVO a.s.", {Novakova, Novak}},
        {TFormFindWelder::fsStredisko, "7", {Dvorak}},
    };
    for (const auto &c : cases) {
        SetSearchText(dialog, c.Search, c.Text);
        dialog.Search(c.Search);
        // EXPECT lets the remaining cases run after a failure, and the printed text tells which
        // case it was.
        EXPECT_EQ(FoundIDs(dialog), c.Found) << c.Text.toStdString();
    }
    // Other tests spell this number out: one types it into the ID editor, one counts the rows with
    // IDs -11 and -22. If the numbering of local welders changes, this line fails along with them
    // and says why.
    EXPECT_EQ(Novakova, -11) << "local welders get negative IDs";
}

// Fills all six editors and searches by surname. The surname has to stay, the other five have to
// be emptied, so that the dialog does not show conditions that had no part in the result.
TEST_F(FindWelderTest, ASearchEmptiesTheOtherEditorsAndShowsPlaceOfBirthWhenKnown)
{
    TFormFindWelder dialog(*DM);
    dialog.cxmeIDSvarece->setText(QStringLiteral("121"));
    dialog.cxmeRC->setText(QStringLiteral("85.12.15/"));
    dialog.cxmePrukaz->setText(QStringLiteral("1-123456-"));
    dialog.cxlcbZamestnavatel->setCurrentIndex(0);
    dialog.cxmeStredisko->setText(QStringLiteral("12"));
    dialog.cxtePrijmeni->setText(QStringLiteral("DVOŘÁK"));
    dialog.Search(TFormFindWelder::fsPrijmeni);

    EXPECT_EQ(dialog.cxtePrijmeni->text(), QStringLiteral("DVOŘÁK"));
    for (QLineEdit *edit : {dialog.cxmeIDSvarece, dialog.cxmeRC, dialog.cxmePrukaz, dialog.cxmeStredisko})
        EXPECT_TRUE(edit->text().isEmpty()) << edit->objectName().toStdString();
    EXPECT_TRUE(dialog.cxlcbZamestnavatel->currentText().isEmpty());

    // Dvořák has no place of birth: his date of birth is still shown.
    ASSERT_EQ(dialog.pFIBdsOsobni->RecordCount(), 1);
    // A place of birth that is null must neither take the date with it nor leave a comma behind.
    // Nováková, born the same day, shows the form with the place below.
    EXPECT_EQ(dialog.pFIBdsOsobni->Value(QStringLiteral("C_DATUMNARMNAR")).toString(), QStringLiteral("15.12.1985"));
    dialog.cxmeIDSvarece->setText(QString::number(Novakova));
    dialog.Search(TFormFindWelder::fsIDSvarece);
    EXPECT_EQ(dialog.pFIBdsOsobni->Value(QStringLiteral("C_DATUMNARMNAR")).toString(), QStringLiteral("15.12.1985, Brno"));
    // Her birth number comes back whole, supplement included.
    EXPECT_EQ(dialog.FocusedRC(), TMERCRec::Create(QStringLiteral("8562151234"), QLatin1Char('7')));
    // The test has selected no row itself, so the search must have put the focus on the row it
    // found.
    EXPECT_EQ(dialog.FocusedWelderID(), Novakova);
}

TEST_F(FindWelderTest, TypedTextParametersStayValues)
{
    // Whatever is typed goes in as a value, never into the statement.
    const QVariantMap params =
        TFormFindWelder::SearchParams(TFormFindWelder::fsPrijmeni, QStringLiteral("X' or 1=1 --"));
    EXPECT_EQ(params.value(QStringLiteral("P_PRIJMENI")).toString(), QStringLiteral("X' or 1=1 --"));
    TFormFindWelder dialog(*DM);
    // Pasted into the statement, this text would close the quote, add a condition that holds for
    // everybody and comment out the rest. All four welders would then be found where none is
    // expected.
    dialog.cxtePrijmeni->setText(QStringLiteral("X' OR 1=1 --"));
    dialog.Search(TFormFindWelder::fsPrijmeni);
    EXPECT_TRUE(FoundIDs(dialog).empty());
    EXPECT_FALSE(dialog.pFIBdsOsobni->SelectSQL().contains(QStringLiteral("1=1")));
    // Blank texts search for nothing.
    EXPECT_TRUE(TFormFindWelder::SearchParams(TFormFindWelder::fsStredisko, QStringLiteral("  "))
                    .value(QStringLiteral("P_STREDISKO"))
                    .isNull());
}

// Checks first the rule for each editor's text, without running a search, and then the row
// actions, which depend on the rows found and the rows selected.
TEST_F(FindWelderTest, SearchesAreEnabledByWhatTheirEditorHolds)
{
    TFormFindWelder dialog(*DM);
    const struct
    {
        TSearch Search;
        QString Text;
        bool Enabled;
    } cases[] = {
        {TFormFindWelder::fsIDSvarece, "", false},
        {TFormFindWelder::fsIDSvarece, "-11", true},
        // The date part alone: the date search, not the birth-number search.
        {TFormFindWelder::fsDatumNar, "85.12.15/", true},
        {TFormFindWelder::fsRC, "85.12.15/", false},
        {TFormFindWelder::fsDatumNar, "85.12.15/0012", true},
        {TFormFindWelder::fsRC, "85.12.15/0012", true},
        {TFormFindWelder::fsRC, "85.12.15/00", false},
        {TFormFindWelder::fsDatumNar, "85.12", false},
        {TFormFindWelder::fsPrukaz, "-", false},
        {TFormFindWelder::fsPrukaz, "1-", true},
        {TFormFindWelder::fsPrijmeni, "", false},
        {TFormFindWelder::fsPrijmeni, "N", true},
        {TFormFindWelder::fsStredisko, "", false},
        {TFormFindWelder::fsStredisko, "1", true},
    };
    for (const auto &c : cases) {
        SetSearchText(dialog, c.Search, c.Text);
        // The number of the search is printed beside the text because the same text is tried for
        // two searches: 85.12.15/ allows the date search and forbids the birth-number search.
        EXPECT_EQ(dialog.CanSearch(c.Search), c.Enabled) << int(c.Search) << " " << c.Text.toStdString();
    }

    // The row actions follow the result and the selection.
    dialog.cxmeStredisko->clear();
    // No search has run on this dialog yet, since the loop above only asked CanSearch. There are
    // no rows, so there is nothing to confirm, select or delete.
    dialog.UpdateActions();
    EXPECT_FALSE(dialog.ActionOK->isEnabled());
    EXPECT_FALSE(dialog.ActionSelectAll->isEnabled());
    EXPECT_FALSE(dialog.ActionDeleteWelder->isEnabled());
    dialog.cxmeStredisko->setText(QStringLiteral("12"));
    dialog.Search(TFormFindWelder::fsStredisko);
    EXPECT_TRUE(dialog.ActionOK->isEnabled());
    EXPECT_TRUE(dialog.ActionSelectAll->isEnabled());
    EXPECT_TRUE(dialog.ActionInvertSelection->isEnabled());
    EXPECT_TRUE(dialog.ActionDeleteWelder->isEnabled()); // the first row is selected
    // UpdateActions is not called by the test from here on. Clearing the selection has to disable
    // the deletion by itself and at once, as no events are processed before the check.
    dialog.tvWelders->clearSelection();
    EXPECT_FALSE(dialog.ActionDeleteWelder->isEnabled());
    // No welder belongs to department 99, so this search opens a result with no rows. The actions
    // must treat it like no result, although a search has run.
    dialog.cxmeStredisko->setText(QStringLiteral("99"));
    dialog.Search(TFormFindWelder::fsStredisko);
    EXPECT_FALSE(dialog.ActionOK->isEnabled());
    EXPECT_FALSE(dialog.ActionSelectAll->isEnabled());
    EXPECT_EQ(dialog.StatusBar->text(), QStringLiteral("Nalezeno 0 svářečů, vybráno 0"));
}

// Sends real key presses, so the dialog goes through FormCreate and is shown: a hidden widget does
// not get the keyboard focus. The typing rules of the editors are checked first, then Enter in
// each of them.
TEST_F(FindWelderTest, EnterRunsTheSearchOfItsEditorAndOKInTheGrid)
{
    TFormFindWelder dialog(*DM);
    dialog.FormCreate();
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const struct
    {
        QLineEdit *Editor;
        QString Text;
        // When false, Search names the search that must not have run: because the text is
        // incomplete, as with 85.12, because it is empty, or because Enter has another meaning in
        // that editor.
        bool Runs;
        TSearch Search;
    } cases[] = {
        {dialog.cxmeIDSvarece, "121", true, TFormFindWelder::fsIDSvarece},
        {dialog.cxmeRC, "85.12.15/0012", true, TFormFindWelder::fsRC},
        {dialog.cxmeRC, "85.12.15/", true, TFormFindWelder::fsDatumNar},
        {dialog.cxmeRC, "85.12", false, TFormFindWelder::fsDatumNar},
        {dialog.cxmePrukaz, "1-123456-", true, TFormFindWelder::fsPrukaz},
        {dialog.cxtePrijmeni, "NOVÁK", true, TFormFindWelder::fsPrijmeni},
        {dialog.cxtePrijmeni, "", false, TFormFindWelder::fsPrijmeni},
        // Enter in the department editor only moves on.
        {dialog.cxmeStredisko, "12", false, TFormFindWelder::fsStredisko},
    };
    // The ID editor takes the minus sign of a local welder's ID.
    dialog.cxmeIDSvarece->clear();
    // Typed key by key, because setText goes past a validator and would accept the minus sign even
    // where the keyboard could not enter it.
    QTest::keyClicks(dialog.cxmeIDSvarece, QStringLiteral("-11"));
    EXPECT_EQ(dialog.cxmeIDSvarece->text(), QStringLiteral("-11"));
    // The surname is typed in upper case; the birth number gets its dots
    // and slash.
    for (const QChar c : QStringLiteral("nováková"))
        QTest::sendKeyEvent(QTest::Click, dialog.cxtePrijmeni, Qt::Key_unknown, QString(c), Qt::NoModifier);
    // The letters arrived as events that carry just a text and no known key code, so the upper
    // case, Á included, has to be made from the text.
    EXPECT_EQ(dialog.cxtePrijmeni->text(), QStringLiteral("NOVÁKOVÁ"));
    // Ten digits go in and thirteen characters come out: the editor adds two dots and the slash,
    // and the user does not type them.
    QTest::keyClicks(dialog.cxmeRC, QStringLiteral("8512150012"));
    EXPECT_EQ(dialog.cxmeRC->text(), QStringLiteral("85.12.15/0012"));
    for (const auto &c : cases) {
        // Closing the result first makes each case independent. Otherwise the rows of the previous
        // search could pass for a search that this Enter did not run, for example in the two date
        // cases that follow each other.
        dialog.pFIBdsOsobni->Close();
        c.Editor->setText(c.Text);
        c.Editor->setFocus();
        QTest::keyClick(c.Editor, Qt::Key_Return);
        EXPECT_EQ(RanSearch(dialog, c.Search), c.Runs) << c.Editor->objectName().toStdString() << " "
                                                        << c.Text.toStdString();
    }

    // In the grid Enter confirms the focused welder.
    dialog.cxmeIDSvarece->setText(QStringLiteral("121"));
    dialog.Search(TFormFindWelder::fsIDSvarece);
    // The grid itself gets the focus and the key, unlike a double click, which goes to its
    // viewport. The search before it leaves one row, Černý, to be confirmed.
    dialog.tvWelders->setFocus();
    QTest::keyClick(dialog.tvWelders, Qt::Key_Return);
    EXPECT_EQ(dialog.ModalResult(), mrOk);
}

// The header comes first, while the modal result is still mrNone. After the double click on a row
// it is mrOk, and a header that wrongly confirmed could no longer be told apart.
TEST_F(FindWelderTest, DoubleClickOnARowConfirmsOnTheHeaderNot)
{
    TFormFindWelder dialog(*DM);
    dialog.FormCreate();
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    dialog.cxmeStredisko->setText(QStringLiteral("12"));
    dialog.Search(TFormFindWelder::fsStredisko);
    QHeaderView *header = dialog.tvWelders->horizontalHeader();
    // Five pixels to the right of the edge of the first section and half the height down, so the
    // point lies inside the header cell and not on its border.
    DoubleClick(header->viewport(), QPoint(header->sectionViewportPosition(0) + 5, header->height() / 2));
    EXPECT_EQ(dialog.ModalResult(), mrNone);
    // Department 12 has two welders, Nováková and Novák, so a second row exists. Using it shows
    // that a row other than the first one confirms too.
    const QRect cell = dialog.tvWelders->visualRect(dialog.tvWelders->model()->index(1, 0));
    DoubleClick(dialog.tvWelders->viewport(), cell.center());
    EXPECT_EQ(dialog.ModalResult(), mrOk);
}

// The date finds two welders and the search selects the first row, hence 2 found and 1 selected at
// the start. The status text has to follow each action at once, since no events are processed in
// between.
TEST_F(FindWelderTest, SelectionActionsUpdateTheStatus)
{
    TFormFindWelder dialog(*DM);
    dialog.cxmeRC->setText(QStringLiteral("85.12.15/"));
    dialog.Search(TFormFindWelder::fsDatumNar);
    EXPECT_EQ(dialog.StatusBar->text(), QStringLiteral("Nalezeno 2 svářečů, vybráno 1"));
    dialog.ActionSelectAll->trigger();
    EXPECT_EQ(dialog.StatusBar->text(), QStringLiteral("Nalezeno 2 svářečů, vybráno 2"));
    dialog.ActionInvertSelection->trigger();
    EXPECT_EQ(dialog.StatusBar->text(), QStringLiteral("Nalezeno 2 svářečů, vybráno 0"));
    // Starts from an empty selection: selecting the second row and inverting leaves the first one,
    // so the count is 1 again.
    dialog.tvWelders->selectRow(1);
    dialog.ActionInvertSelection->trigger();
    EXPECT_EQ(dialog.StatusBar->text(), QStringLiteral("Nalezeno 2 svářečů, vybráno 1"));
    EXPECT_EQ(dialog.SelectedWelderIDs().size(), 1);
}

TEST_F(FindWelderTest, LocalWeldersAndWeldersWithoutCardStandOut)
{
    TFormFindWelder dialog(*DM);
    dialog.cxmeRC->setText(QStringLiteral("85.12.15/"));
    dialog.Search(TFormFindWelder::fsDatumNar);
    // Set after the date search, because a search empties the other editors. The text waits there
    // while the rows of the date search are checked, and the search by ID further down uses it.
    dialog.cxmeIDSvarece->setText(QStringLiteral("121"));
    QTableView &view = *dialog.tvWelders;
    const db::DataSet &rows = *dialog.pFIBdsOsobni;
    // Asks the delegate of a column for the style of a cell, so nothing has to be painted. The
    // column number comes from the data set, whose field order is also the logical column order of
    // the grid.
    auto style = [&](int ARow, const char *AField) {
        const int column = rows.CheckedFieldIndex(QString::fromLatin1(AField));
        auto *delegate = qobject_cast<TMGridStyleDelegate *>(view.itemDelegateForColumn(column));
        // A column without this kind of delegate reports Default, which none of the checks below
        // expects, so a delegate that was not installed shows up as a failure.
        return delegate ? delegate->StyleOf(view.model()->index(ARow, column)) : TMGridStyle::Default;
    };
    for (int row = 0; row < rows.RecordCount(); ++row) {
        // Both outcomes occur among the two rows: Nováková has a card and Dvořák has none. Both
        // have negative IDs, so the ID column stands out in either row.
        const bool hasCard = !rows.RowValue(row, rows.CheckedFieldIndex(QStringLiteral("C_PRUKAZ"))).isNull();
        EXPECT_EQ(style(row, "IDSVARECE"), TMGridStyle::DontKnow);
        EXPECT_EQ(style(row, "C_PRUKAZ"), hasCard ? TMGridStyle::None : TMGridStyle::DontKnow);
    }
    // Finds Černý, whose ID 121 is positive and who has a card, so neither cell may stand out.
    dialog.Search(TFormFindWelder::fsIDSvarece);
    EXPECT_EQ(style(0, "IDSVARECE"), TMGridStyle::None);
    EXPECT_EQ(style(0, "C_PRUKAZ"), TMGridStyle::None);
    // The grid shows the four columns in their order.
    QStringList shown;
    // Goes by visual position and translates it to the logical column, because the order on screen
    // can differ from the order of the fields. Hidden columns are left out of the comparison.
    for (int visual = 0; visual < view.horizontalHeader()->count(); ++visual) {
        const int logical = view.horizontalHeader()->logicalIndex(visual);
        if (!view.isColumnHidden(logical))
            shown << view.model()->headerData(logical, Qt::Horizontal).toString();
    }
    EXPECT_EQ(shown, (QStringList{"ID svářeče", "Datum a  místo narození", "Jméno", "Průkaz"}));
}

TEST_F(FindWelderTest, DeletingTakesAllSelectedWeldersWithTheirRecordsAfterOneQuestion)
{
    for (qint64 id : {Novakova, Dvorak, Novak}) {
        // Each of the three local welders gets one row in each of three tables. Deleting two
        // welders must leave exactly one row per table, Novák's, which shows that the records go
        // and that no one else's go with them.
        const QVariantMap p{{QStringLiteral("I"), id}};
        Exec(QStringLiteral("insert into D705 (IDSVARECE, ZKOUSKA) values (:I, '111 W 01')"), p);
        Exec(QStringLiteral("insert into RAZIDLA (IDSVARECE, RAZIDLO, DATUMVYDANI) values (:I, 'R1', current_date)"), p);
        Exec(QStringLiteral("insert into PRUKAZY_VYDAT (IDSVARECE, PRUKAZ1, PRUKAZ2) values (:I, 5, '000001')"), p);
    }
    TFormFindWelder dialog(*DM);
    dialog.cxmeRC->setText(QStringLiteral("85.12.15/"));
    dialog.Search(TFormFindWelder::fsDatumNar);
    dialog.tvWelders->selectAll();

    // No: nothing happens.
    Questions.Answers = {MEMsgResult::idNo};
    dialog.DeleteWelders();
    // All four welders are still there after the answer No.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from OSOBNI")), 4);

    // The question answered with No was recorded as well. Without clearing it, the count below
    // would be 2 and the first entry would be the wrong one.
    Questions.Asked.clear();
    Questions.Answers = {MEMsgResult::idYes};
    dialog.DeleteWelders();
    // One question for two selected welders. ASSERT is needed because the next lines read the
    // first entry, which would not exist if nothing had been asked.
    ASSERT_EQ(Questions.Asked.size(), 1u);
    EXPECT_EQ(Questions.Asked[0].Text,
              QStringLiteral("Opravdu chcete z databáze odstranit svářeče včetně všech jejich zkoušek ?"));
    EXPECT_TRUE(Questions.Asked[0].Flags & MEMsgFlags::mbDefButton2);
    // -11 and -22 are Nováková and Dvořák, the first two welders SetUp adds. Novák and Černý make
    // up the two that remain.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from OSOBNI where IDSVARECE in (-11, -22)")), 0);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from OSOBNI")), 2);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from D705")), 1);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from RAZIDLA")), 1);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from PRUKAZY_VYDAT")), 1);
    // The result is read again: the deleted welders are gone from it.
    EXPECT_EQ(dialog.pFIBdsOsobni->RecordCount(), 0);
    EXPECT_EQ(dialog.StatusBar->text(), QStringLiteral("Nalezeno 0 svářečů, vybráno 0"));
}

// A foreign key without a delete rule makes the database refuse to delete a welder it refers to.
// One refusal has to undo the whole deletion and reach the caller as an exception.
TEST_F(FindWelderTest, ARefusedWelderKeepsEveryOtherSelectedWelder)
{
    // A table that refers to welders without taking its rows with them.
    Exec(QStringLiteral("create table TEST_ODKAZ (IDSVARECE bigint references OSOBNI (IDSVARECE))"));
    Exec(QStringLiteral("grant all on TEST_ODKAZ to public"));
    TFormFindWelder dialog(*DM);
    dialog.cxmeStredisko->setText(QStringLiteral("12"));
    dialog.Search(TFormFindWelder::fsStredisko);
    dialog.tvWelders->selectAll();
    // The position of the refused welder matters. As the last one it fails after the other has
    // already been deleted, so a count of four afterwards proves that the deletion was taken back.
    // Refusing the first would prove nothing about the second.
    const QList<qint64> selected = dialog.SelectedWelderIDs();
    ASSERT_EQ(selected.size(), 2);
    // The last one deleted is the one the database refuses.
    Exec(QStringLiteral("insert into TEST_ODKAZ values (:I)"), {{QStringLiteral("I"), selected.last()}});
    Questions.Answers = {MEMsgResult::idYes};
    EXPECT_THROW(dialog.DeleteWelders(), Exception);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from OSOBNI")), 4);
    // The result still holds both welders, in agreement with the database.
    EXPECT_EQ(dialog.pFIBdsOsobni->RecordCount(), 2);
}

TEST_F(FindWelderTest, TheMainMenuDeletesAWelderFoundInTheDialog)
{
    // DeleteWelder gets its welder through this hook, here the routine that shows the find dialog.
    // The test drives the whole path: hook, dialog, question, deletion.
    DM->OnFindWelderID = FindWelderID;
    // The user searches for Dvořák and confirms him in the dialog.
    QTimer::singleShot(0, [] {
        // The timer is queued before the dialog exists and fires once an event loop runs, which is
        // the dialog's own while the call below is waiting for it. By then the dialog can be found
        // on screen.
        TFormFindWelder *dialog = ShownDialog();
        ASSERT_NE(dialog, nullptr);
        dialog->cxtePrijmeni->setText(QStringLiteral("DVOŘÁK"));
        // The order counts, because triggering a disabled action does nothing: the text enables
        // the search, and the rows it finds enable OK.
        dialog->ActionSearchPrijmeni->trigger();
        dialog->ActionOK->trigger();
    });
    Questions.Answers = {MEMsgResult::idYes};
    EXPECT_TRUE(DM->DeleteWelder());
    EXPECT_EQ(Count(QStringLiteral("select count(*) from OSOBNI where PRIJMENI = 'DVOŘÁK'")), 0);
    // The question names the welder, surname first, so the user sees whom the dialog has chosen.
    EXPECT_EQ(Questions.CountContaining(QStringLiteral("DVOŘÁK Petr")), 1);

    // Cancelled: nothing chosen, nothing asked.
    QTimer::singleShot(0, [] {
        // Ends the dialog as a cancellation, so FindWelderID returns false to its caller.
        if (TFormFindWelder *dialog = ShownDialog())
            dialog->SetModalResult(mrCancel);
    });
    qint64 id = 0;
    EXPECT_FALSE(FindWelderID(id));
}

// ------------------------------------------------------------- the message

class TWelderWindow : public QWidget
{
public:
    // Holds copies of the records, in the order they came, so a test can check both the content
    // and the number of deliveries.
    QList<TWelderChangedRec> Got;

protected:
    bool event(QEvent *AEvent) override
    {
        // Of gives null for any event that is not welder news, and those go on to QWidget, without
        // which the window would not be shown or laid out. The record is copied because it belongs
        // to the event.
        if (const TWelderChangedRec *rec = TMWelderChangedEvent::Of(AEvent)) {
            Got.append(*rec);
            return true;
        }
        return QWidget::event(AEvent);
    }
};

// Needs no database, just a main form with a fake data module. No events are processed between the
// broadcast and the checks, so the news has to be delivered directly and not queued.
TEST(WelderChangedTest, EveryOpenWindowHasTheNewsBeforeTheBroadcastReturns)
{
    EnsureWidgetApp();
    TRecordingQuestions questions;
    TFakeDataModule dataModule;
    TMainForm mainForm({});
    // The form is given a pointer to the data module, which is declared before it and therefore
    // destroyed after it.
    mainForm.SetDataModule(&dataModule);
    TWelderWindow *windows[2];
    for (TWelderWindow *&w : windows) {
        w = new TWelderWindow;
        // Adding a widget to the MDI area wraps it in a subwindow that becomes its parent, so both
        // windows are deleted together with the form and not by the test.
        mainForm.MDIArea()->addSubWindow(w)->show();
    }
    TWelderChangedRec rec;
    rec.IsNew = false;
    rec.WelderID = -22;
    // The old and the new record share the code and differ by one day, so a mix-up of the two
    // would show in the dates.
    rec.OldDatumNar = TMEDatumNarRec::Create(QDate(1985, 12, 15), "ABCDE");
    rec.NewDatumNar = TMEDatumNarRec::Create(QDate(1985, 12, 16), "ABCDE");
    BroadcastWelderChanged(rec);
    for (TWelderWindow *w : windows) {
        // Exactly one delivery per window; a second one would mean reloading twice. ASSERT also
        // guards the access to the first entry below.
        ASSERT_EQ(w->Got.size(), 1);
        EXPECT_EQ(w->Got[0].WelderID, -22);
        EXPECT_EQ(w->Got[0].OldDatumNar.DatumNar, QDate(1985, 12, 15));
        EXPECT_EQ(w->Got[0].NewDatumNar, TMEDatumNarRec::Create(QDate(1985, 12, 16), "ABCDE"));
        EXPECT_FALSE(w->Got[0].IsNew);
    }
    // The same number without the record is no welder news.
    TMWindowMessageEvent plain(WM_WELDERCHANGED, 0, 0);
    // The message number alone is not enough: Of has to look for the record itself, or a caller
    // would read one that is not there.
    EXPECT_EQ(TMWelderChangedEvent::Of(&plain), nullptr);

    // A reload asked for now runs after the current event, and not at all
    // for a window that is gone by then.
    int reloads = 0;
    PostWelderReload(windows[0], [&reloads] { ++reloads; });
    auto *gone = new QObject;
    // Adds 10 instead of 1 so that the total tells what ran: 1 means just the live window, 11
    // would mean the deleted object's reload as well.
    PostWelderReload(gone, [&reloads] { reloads += 10; });
    delete gone;
    // Still 0 here: posting must not run the reload on the spot. It runs when events are processed
    // on the next line.
    EXPECT_EQ(reloads, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(reloads, 1);
}

} // namespace

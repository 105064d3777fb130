// The welder box of the exam windows on a real database: by "ID n" (found,
// refused, fetched from the national body or unknown there), by birth
// number (the supplement forced to the sex, an invalid number retyped or
// taken, an unknown one offered as a new welder), the lookup run once after
// leaving the editors, a dropped exam row, and a welder saved elsewhere.
#include "registers/anb_fixture.h"

#include "exam_window_fixture.h"
#include "registers/new_welder_dialog.h"
#include "registers/UTaruDragDrop.h"
#include "registers/UOpravaSvarece.h"
#include "registers/UWelderChanged.h"

#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

namespace {

// Exercises the box in which an exam window takes a welder, by ID or by birth number with its
// supplement. Before each test one course and two welders are stored, the national body's module
// is replaced by a counter and a fake import, and the window is opened. A test types into the two
// editors, starts the lookup directly or through an event, and compares the name shown. Some
// lookups run from the event queue, so events have to be processed before their result is read.
class WelderBoxTest : public ExamWindowTest
{
protected:
    void SetUp() override
    {
        ExamWindowTest::SetUp();
        AddProtocol(1, QDate(2024, 1, 1));
        Novak = AddWelder(QStringLiteral("8505120008"), QLatin1Char('1'), QStringLiteral("NOVÁK"), 11);
        // A woman's birth number carries 50 added to the month, so 855512 is 12 May 1985. Here 6
        // is her supplement where the man has 1.
        Novakova = AddWelder(QStringLiteral("8555120002"), QLatin1Char('6'), QStringLiteral("NOVÁKOVÁ"), 55);
        TMDMANBService service;
        // Counts a use and hands out no module. That is enough because the import set below never
        // touches the pointer it receives.
        service.Get = [this](bool) -> TDMANB * {
            ++Uses;
            return nullptr;
        };
        service.Free = [this] { return --Uses; };
        // The replacement is in place before the window opens, so no lookup of these tests reaches
        // a real server.
        SetDMANBService(service);
        OpenWindow();
        // The hook belongs to the lookup of this window, so it can be set only after OpenWindow.
        // It knows just one welder, 22, and stores him locally as a real import would; for other
        // IDs it returns false, meaning unknown there as well.
        Window->WelderLookup().ImportWelder = [this](TDMANB *, qint64 AID) {
            Imported << AID;
            EXPECT_EQ(Uses, 1) << "the module is held during the import";
            if (AID == 22)
                AddWelder(QStringLiteral("9003040002"), QLatin1Char('1'), QStringLiteral("DVOŘÁK"), 22);
            return AID == 22;
        };
    }

    // The leading :: is required: inside the class the plain name finds this one-argument method
    // and hides the helper. Call it before the lookup, since the dialog it answers opens during
    // that call.
    void AnswerNewWelderDialog(bool ASave) { ::AnswerNewWelderDialog(ASave, &Opened); }

    // The name on display, or an empty string when no welder is loaded. The dataset decides, not
    // the editor's text. Not to be confused with Window->Loaded, which counts the lookups.
    QString Loaded() const
    {
        return Window->pFIBDataSetOsobni->Active() && !Window->pFIBDataSetOsobni->IsEmpty()
                   ? Window->cxDBteC_Jmeno->text()
                   : QString();
    }

    // Sends the focus event straight to the birth number editor, so no real focus or active window
    // is needed. The lookup is queued on leaving, hence the processing of events.
    void LeaveEditor()
    {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(Window->cxmeRC, &out);
        QCoreApplication::processEvents();
    }

    qint64 Novak = 0;
    qint64 Novakova = 0;
    // Uses currently held of the replaced module. It has to be 1 during an import and back at 0
    // after every lookup, failed ones included.
    int Uses = 0;
    QList<qint64> Imported;
    bool Opened = false;
};

TEST_F(WelderBoxTest, AWelderByHisID)
{
    // Told is the last text put to the user and Selected the part of the input marked for
    // retyping; an empty string skips that check.
    const struct
    {
        const char *Typed;
        std::deque<int> Answers;
        const char *Found;
        const char *Error;
        const char *Told;
        const char *Selected;
    } cases[] = {
        {"ID 11", {}, "NOVÁK Jan", "", "", ""},
        {"ID 12", {}, "", "Chybné ID svářeče 12", "", ""},
        // Missing here, imported from the national body.
        {"ID 22", {MEMsgResult::idYes}, "DVOŘÁK Jan", "", "", ""},
        // Unknown there too: the number is selected for retyping.
        {"ID 33", {MEMsgResult::idYes}, "", "", "Svářeč ID 33 v databázi ANB neexistuje", "33"},
        // Not wanted from there.
        {"ID 44", {MEMsgResult::idNo}, "", "", "Svářeč s ID 44 nebyl v databázi nalezen. Chcete získat svářeče ze serveru ANB ?", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Typed);
        Questions.Asked.clear();
        Questions.Answers = c.Answers;
        Window->cxmeRC->setText(QString::fromUtf8(c.Typed));
        EXPECT_EQ(Run([&] { Window->LoadWelder(); }), QString::fromUtf8(c.Error));
        EXPECT_EQ(Loaded(), QString::fromUtf8(c.Found));
        // The last entry is compared because ID 33 produces two: first the question whether to ask
        // the national body, then the message that it does not know him.
        if (*c.Told) {
            ASSERT_FALSE(Questions.Asked.empty());
            EXPECT_EQ(Questions.Asked.back().Text, QString::fromUtf8(c.Told));
        }
        if (*c.Selected) {
            EXPECT_EQ(Window->cxmeRC->selectedText(), QString::fromUtf8(c.Selected));
        }
        EXPECT_EQ(Uses, 0) << "the national body's module is given back";
    }
    // 12 was refused and 44 declined before any import was tried.
    EXPECT_EQ(Imported, (QList<qint64>{22, 33}));
    // Found by ID: his birth number is shown.
    Window->cxmeRC->setText(QStringLiteral("ID 11"));
    Window->LoadWelder();
    EXPECT_EQ(Window->cxmeRC->text(), QStringLiteral("85.05.12/0008"));
    EXPECT_EQ(Window->cxmeRC1->text(), QStringLiteral("1"));
}

// The sex is read from the month of the number: 05 forces a 7 to 1, and 55 forces a 2 to 6. The
// wrong supplement is corrected without an error and the welder is still found.
TEST_F(WelderBoxTest, TheSupplementFollowsTheSexOfTheNumber)
{
    const struct
    {
        const char *Typed;
        const char *Supplement;
        const char *Forced;
        const char *Found;
    } cases[] = {
        {"85.05.12/0008", "7", "1", "NOVÁK Jan"},
        {"85.55.12/0002", "2", "6", "NOVÁKOVÁ Jan"},
    };
    for (const auto &c : cases) {
        Window->cxmeRC->setText(QString::fromUtf8(c.Typed));
        Window->cxmeRC1->setText(QString::fromUtf8(c.Supplement));
        EXPECT_TRUE(Window->LoadWelder()) << c.Typed;
        EXPECT_EQ(Window->cxmeRC1->text(), QString::fromUtf8(c.Forced));
        EXPECT_EQ(Loaded(), QString::fromUtf8(c.Found));
    }
    // No supplement: refused on its editor.
    Window->cxmeRC1->clear();
    EXPECT_EQ(Run([&] { Window->LoadWelder(); }), QStringLiteral("Pole RC1 nesmí být prázdné!"));
}

// A ten-digit birth number has to be divisible by 11. 8505120008 is, so the same number ending in
// 9 is not.
TEST_F(WelderBoxTest, AnInvalidNumberIsRetypedOrTakenAsItIs)
{
    // Yes: retyped; nothing is looked up and no new welder offered.
    AnswerNewWelderDialog(false);
    Questions.Answers = {MEMsgResult::idYes};
    Window->cxmeRC->setText(QStringLiteral("85.05.12/0009"));
    EXPECT_FALSE(Window->LoadWelder());
    // Gives a queued dialog the chance to appear before the test claims that none did.
    QCoreApplication::processEvents();
    EXPECT_FALSE(Opened);
    EXPECT_EQ(Questions.Asked.back().Text,
              QStringLiteral("Rodné číslo 85.05.12/0009 je neplatné, chcete jej zadat znovu?"));
    EXPECT_EQ(Window->cxmeRC->text(), QStringLiteral("85.05.12/0009")) << "left for retyping";

    // No: taken as it is, unknown, so offered as a new welder (cancelled).
    AnswerNewWelderDialog(false);
    Questions.Answers = {MEMsgResult::idNo};
    // The number is still in the box from the first attempt, so the same question comes up and is
    // answered No this time.
    EXPECT_FALSE(Window->LoadWelder());
    EXPECT_TRUE(Opened);
    EXPECT_TRUE(Window->cxmeRC->text().isEmpty()) << "a cancelled new welder empties the box";
}

TEST_F(WelderBoxTest, AnUnknownNumberBecomesANewWelder)
{
    AnswerNewWelderDialog(true);
    Window->cxmeRC->setText(QStringLiteral("85.05.13/0007"));
    Window->cxmeRC1->setText(QStringLiteral("1"));
    // False although the welder is saved: this call found nobody, and the new welder is loaded by
    // a second lookup queued after the dialog.
    EXPECT_FALSE(Window->LoadWelder());
    QCoreApplication::processEvents(); // the lookup asked for after the dialog
    EXPECT_TRUE(Opened);
    EXPECT_EQ(Loaded(), QStringLiteral("NOVÝ Karel"));
}

TEST_F(WelderBoxTest, LeavingTheEditorsLooksUpOnlyAfterAChange)
{
    const int before = Window->Loaded;
    Window->cxmeRC->clear();
    // Typed key by key, because setText does not count as editing by the user, and a change made
    // by the user is what this test is about.
    QTest::keyClicks(Window->cxmeRC, QStringLiteral("ID 11"));
    LeaveEditor();
    EXPECT_EQ(Window->Loaded, before + 1);
    EXPECT_EQ(Loaded(), QStringLiteral("NOVÁK Jan"));
    LeaveEditor();
    EXPECT_EQ(Window->Loaded, before + 1) << "nothing changed, nothing looked up";
}

// A drop goes through the same lookup as typing, but queued: DropWelder only says whether the
// welder was accepted.
TEST_F(WelderBoxTest, ADroppedExamRowLoadsItsWelder)
{
    EXPECT_FALSE(Window->DropWelder(0)) << "no welder in the row";
    Questions.Answers = {MEMsgResult::idYes};
    // Closing the course disables the welder box, and unlocking it below enables it again.
    Window->CloseProtocolAction();
    EXPECT_FALSE(Window->DropWelder(Novak)) << "a disabled box takes nothing";
    EXPECT_TRUE(Loaded().isEmpty());
    Window->UnlockProtocolAction();
    EXPECT_TRUE(Window->DropWelder(Novak));
    QCoreApplication::processEvents();
    EXPECT_EQ(Loaded(), QStringLiteral("NOVÁK Jan"));
    EXPECT_EQ(Window->cxmeRC->text(), QStringLiteral("85.05.12/0008"));

    // What a drag carries.
    const TTARUDragWelder welder(nullptr, 121);
    std::unique_ptr<QMimeData> data(welder.CreateMimeData());
    EXPECT_EQ(TTARUDragWelder::WelderIDOf(data.get()), std::optional<qint64>(121));
    EXPECT_FALSE(TTARUDragTestQuestion::FromMimeData(data.get())) << "one kind is not taken for another";
    QMimeData text;
    text.setText(QStringLiteral("121"));
    // Plain text with the same digits is not a welder; the data must carry the format written by
    // the drag object.
    EXPECT_FALSE(TTARUDragWelder::WelderIDOf(&text).has_value());
    const TTARUDragTestQuestion question(nullptr, 5, 6, 7);
    std::unique_ptr<QMimeData> questionData(question.CreateMimeData());
    const auto back = TTARUDragTestQuestion::FromMimeData(questionData.get());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->QuestionID(), 5);
    EXPECT_EQ(back->GroupID(), 6);
    EXPECT_EQ(back->Position(), 7);
}

// A change counts when the old birth data in the event match the welder shown; the box then takes
// over the new ones.
TEST_F(WelderBoxTest, AWelderSavedElsewhereIsReloadedWhenHisOldBirthDataMatch)
{
    Window->cxmeRC->setText(QStringLiteral("ID 11"));
    ASSERT_TRUE(Window->LoadWelder());
    const TMEDatumNarRec before = TMEDatumNarRec::FromRC(TMERCRec::Create(QStringLiteral("8505120008"), QLatin1Char('1')));
    const TMEDatumNarRec after = TMEDatumNarRec::FromRC(TMERCRec::Create(QStringLiteral("8505130007"), QLatin1Char('1')));

    // Someone else's change: nothing happens.
    TWelderChangedRec other;
    other.WelderID = 55;
    other.OldDatumNar = TMEDatumNarRec::FromRC(TMERCRec::Create(QStringLiteral("8555120002"), QLatin1Char('6')));
    // The same new data as in the second event, so a wrongly accepted event would show as
    // 85.05.13/0007 in the box.
    other.NewDatumNar = after;
    TMWelderChangedEvent otherEvent(other);
    QApplication::sendEvent(Window.get(), &otherEvent);
    QCoreApplication::processEvents();
    EXPECT_EQ(Window->cxmeRC->text(), QStringLiteral("85.05.12/0008"));

    // His own: the box follows his new birth number.
    Exec(QStringLiteral("update OSOBNI set DATUMNAR = :D, DATUMNAR1 = :C where IDSVARECE = 11"),
         {{QStringLiteral("D"), after.DatumNar}, {QStringLiteral("C"), QString::fromLatin1(after.DatumNar1)}});
    // The table already holds the new birth date at this point. The box looks the welder up by his
    // new number and would not find him otherwise.
    TWelderChangedRec rec;
    rec.WelderID = 11;
    rec.OldDatumNar = before;
    rec.NewDatumNar = after;
    const int loaded = Window->Loaded;
    TMWelderChangedEvent event(rec);
    QApplication::sendEvent(Window.get(), &event);
    QCoreApplication::processEvents();
    EXPECT_EQ(Window->cxmeRC->text(), QStringLiteral("85.05.13/0007"));
    EXPECT_EQ(Window->Loaded, loaded + 1);
    EXPECT_EQ(Loaded(), QStringLiteral("NOVÁK Jan"));
}

// The national body's stand-in on the server: a welder ID missing here is
// imported from there through the module.
using WelderBoxANBTest = ExamWindowTestT<ANBTest>;

// Nothing is replaced here: the question, the import and the release of the module run through the
// real service.
TEST_F(WelderBoxANBTest, AMissingIDIsImportedFromTheNationalBody)
{
    ANB_REQUIRE_SERVER();
    AddProtocol(1, QDate(2024, 1, 1));
    OpenWindow();
    Questions.Answers = {MEMsgResult::idYes};
    Window->cxmeRC->setText(QStringLiteral("ID 220"));
    EXPECT_TRUE(Window->LoadWelder());
    EXPECT_EQ(Window->cxDBteC_Jmeno->text(), QStringLiteral("KŘÍŽ Jiří"));
    EXPECT_EQ(Value(QStringLiteral("select count(*) from OSOBNI where IDSVARECE = 220")).toInt(), 1);
    EXPECT_FALSE(IsDMANBConnected()) << "the module is given back";
}

TEST_F(WelderBoxANBTest, TheExamsWeldersAreUpdatedFromTheNationalBody)
{
    ANB_REQUIRE_SERVER();
    // Stored under ID 220 with an outdated name, so the update has something visible to change.
    AddWelder(QStringLiteral("8505120008"), QLatin1Char('1'), QStringLiteral("STARÉ JMÉNO"), 220);
    AddProtocol(1, QDate(2024, 1, 1));
    AddExam(1, 220);
    OpenWindow();
    ASSERT_EQ(Window->pFIBDataSetZkousky->RecordCount(), 1);
    EXPECT_EQ(Window->UpdateWelderIDsFromANB(), 1);
    EXPECT_EQ(Window->pFIBDataSetZkousky->Value(QStringLiteral("C_JMENO")).toString(), QStringLiteral("KŘÍŽ Jiří"))
        << "the exams are read again";
    EXPECT_FALSE(IsDMANBConnected()) << "the module is given back";
}

} // namespace

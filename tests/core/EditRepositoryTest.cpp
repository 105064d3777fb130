// The shared editor definitions: the masks and checks as tables, typing
// into the masked editors, the check when the user leaves an editor, the
// e-mail, folder, district and safety-training-date editors, the lookup
// boxes over lists (keys of several fields, reloads, a missing list, the
// pickers) and, over a real database, that every lookup finds its list and
// fields in the presets module.
#include "core/UMEditRepository.h"

#include "core/CoreTestApp.h"
#include "core/UDMPresets.h"
#include "core/UMImages.h"
#include "core/UMLookupComboBox.h"
#include "core/UMNotBuiltYet.h"
#include "core/UMPresetList.h"
#include "examrules/UMEExamConvert.h"
#include "tests/core/dm1_fixture.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCompleter>
#include <QDateEdit>
#include <QFocusEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include <memory>

namespace {

using R = TMEditRepository;

// Checks the editor definitions of TMEditRepository, first as plain rules (masks, text checks,
// e-mail addresses, training dates) and then in live editors that get key presses, focus events
// and button clicks. Lists, pickers, the folder dialog and the URL opener reach the repository
// through hooks, which the tests replace with lambdas and clear afterwards. Lookup editors take
// their rows from the list the resolver returns, so the resolver has to be set before the editor
// is created. The last fixture repeats the lookup part with the presets module over a real
// database.
QString S(const char *AText) { return QString::fromUtf8(AText); }

// Base of the tests that need no database. Messages land in Questions, where the tests count them
// and check their text and icon.
class EditRepositoryTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureWidgetApp(); }
    // The hooks belong to the repository as a whole, not to an editor, so they would outlive the
    // test. Several of them capture local variables by reference, and a later test calling them
    // would touch variables that are gone.
    void TearDown() override
    {
        R::SetListResolver({});
        R::SetSelectCompanyForEdit({});
        R::SetSelectStateForEdit({});
        R::SetFolderDialog({});
        R::SetUrlOpener({});
    }

    // A resolver answering AModel for ADataSource and nullptr otherwise.
    static void Resolve(const QString &ADataSource, QAbstractItemModel *AModel)
    {
        // The name is copied but the model is kept as a bare pointer, so the model has to live as
        // long as the editors using it. The tests declare the list before the editor for this
        // reason, as locals are destroyed in reverse order.
        R::SetListResolver([ADataSource, AModel](const QString &AName) {
            return AName == ADataSource ? AModel : nullptr;
        });
    }

    // Creates an editor without a parent, so the caller owns it. If the item gives another widget
    // type than W, the test is marked as failed and the result is null.
    template <typename W>
    static std::unique_ptr<W> Make(const QString &AItem)
    {
        QWidget *editor = R::Create(AItem, nullptr);
        auto *typed = qobject_cast<W *>(editor);
        EXPECT_NE(typed, nullptr) << AItem.toStdString();
        return std::unique_ptr<W>(typed);
    }

    // GoogleTest builds a new fixture object for each test, so the list of asked questions starts
    // empty every time.
    TRecordingQuestions Questions;
};

// Describes one column of a preset list, a text column unless told otherwise. The name is read as
// Latin-1, which is enough for field names; Czech texts go through S.
TMPresetField Field(const char *AName, QMetaType::Type AType = QMetaType::QString)
{
    TMPresetField field;
    field.Name = QString::fromLatin1(AName);
    field.Type = AType;
    return field;
}

TMPresetField Text(const char *AName) { return Field(AName); }

// ---------------------------------------------------------------- masks

TEST_F(EditRepositoryTest, MasksTakeOnlyWholeMatchingTexts)
{
    // Each rule has a text that just fits and one that just fails: twelve digits pass for
    // cxerIDSvarece and thirteen do not. The search variants are wider than the entry ones, so
    // "-242" is refused by cxerIDSvarece and taken by cxermeFindIDSvarece.
    const struct
    {
        QString Item;
        const char *Text;
        bool Accepted;
    } cases[] = {
        {R::cxermeRC, "85.01.01/1234", true},
        {R::cxermeRC, "85.01.01/123", true},
        {R::cxermeRC, "85.01.01/CZ12", true},    // the foreigner form
        {R::cxermeRC, "", true},                 // a field may be cleared
        {R::cxermeRC, "8501011234", false},      // literals missing
        {R::cxermeRC, "85.01.01/", false},       // only a beginning
        {R::cxermeRC, "85.01.01/12345", false},  // anchored at the end
        {R::cxermeRC, "x85.01.01/1234", false},  // anchored at the start
        {R::cxermeFindRC, "85.01.01/CZ1", true},
        {R::cxermeFindRCIDSvarece, "85.01.01/1234", true},
        {R::cxermeFindRCIDSvarece, "ID 242", true},   // 'x' in the mask is the literal x
        {R::cxermeFindRCIDSvarece, "ID -242", true},
        {R::cxermeFindRCIDSvarece, "ID' '242", false},
        {R::cxermeFindRCIDSvarece, "ID242", false},
        {R::cxermeFindRCIDSvarece, "242", false},
        {R::cxerIDSvarece, "123456789012", true},
        {R::cxerIDSvarece, "1234567890123", false},
        {R::cxerIDSvarece, "-242", false},
        {R::cxermeFindIDSvarece, "-242", true},
        {R::cxermeFindIDSvarece, "--242", false},
        {R::cxerPrukaz, "12-345678-A", true},
        {R::cxerPrukaz, "1-345678-", true},
        {R::cxerPrukaz, "1-345678", false},    // the mask asks for the second dash
        {R::cxerPrukaz, "123-345678-A", false},
        {R::cxerPrukaz, "12-34567-A", false},
        {R::cxermeKartaPerioda, "A123456", true},
        {R::cxermeKartaPerioda, "A12345", false},
        {R::cxermeKartaPerioda, ",123456", false}, // a comma is no letter
        {R::cxermeKartaDelnik, "AB123456", false},
        {R::cxermeKartaDelnik, "a123456", true},
        {R::cxermeKartaDelnik, ",123456", false}, // a comma is no letter
        {R::cxermeCisloVysvedceni, "12345678", true},
        {R::cxermeCisloVysvedceni, "123456789", false},
        {R::cxermeCisloZkousky, "123456", true},
        {R::cxermeCisloZkousky, "1234567", false},
        {R::cxermeZO, "12", true},
        {R::cxermeZO, "123", false},
        {R::cxermeATBPlasty, "1a", false},
        {R::cxermeEvCislo, "123", true},
        {R::cxermeEvCislo, "1234", false},
        {R::cxermeTelephonNumber, "+420 777 123 456", true},
    };
    // Only whole texts are judged here, without an editor. A beginning such as "85.01.01/" is
    // therefore refused, although a user typing the number passes through it.
    for (const auto &c : cases)
        EXPECT_EQ(R::MaskAccepts(c.Item, S(c.Text)), c.Accepted) << c.Item.toStdString() << " " << c.Text;
}

// CheckText answers an empty string when the text passes and the message for the user when it does
// not. It is separate from the mask: "abc" passes here for cxerIDSvarece, as the check concerns
// only numbers.
TEST_F(EditRepositoryTest, ChecksAnswerTheirCzechMessage)
{
    const QString invalidID = S("ID svářeče není platné");
    const QString invalidCard = S("Zadané číslo svářečského průkazu není platné");
    QString conversion;
    try {
        // A lone minus has no digits, so the conversion raises. Its message is taken from the
        // exception rather than written out, because the check of "-" appends that same text to
        // its own message.
        examrules::StrToInt64(QStringLiteral("-"));
    } catch (const Exception &e) {
        conversion = e.Message();
    }
    // Without this the expected text for "-" would silently end after the colon and line break.
    ASSERT_FALSE(conversion.isEmpty());

    // An ID is valid when it divides by 11: 242 is 22 times 11 and passes, 243 leaves 1 and is
    // refused. The sign does not matter in the search box, so -242 passes and -243 does not.
    const struct
    {
        QString Item;
        const char *Text;
        QString Error;
    } cases[] = {
        {R::cxerIDSvarece, "242", {}},
        {R::cxerIDSvarece, "0", {}},        // 0 is a multiple of 11
        {R::cxerIDSvarece, "243", invalidID},
        {R::cxerIDSvarece, "abc", {}},      // no number: passes
        {R::cxerIDSvarece, "", {}},
        {R::cxermeFindIDSvarece, "-242", {}},  // a negative multiple of 11
        {R::cxermeFindIDSvarece, "-243", invalidID},
        {R::cxermeFindIDSvarece, "-", invalidID + QStringLiteral(":\r\n") + conversion},
        {R::cxermeFindIDSvarece, "", {}},   // the cleared search box
        {R::cxerPrukaz, "12-345678-A", {}},
        {R::cxerPrukaz, "1-345678-", {}},
        {R::cxerPrukaz, "1-345678", invalidCard},
        {R::cxerPrukaz, "12-3456-A", invalidCard},
        {R::cxerPrukaz, "", {}},
        {R::cxermeRC, "nesmysl", {}},        // validation always passes
        {R::cxermeFindRCIDSvarece, "ID x", {}},
        {R::cxermeZO, "999", {}},
    };
    // The {} entries are null strings, which QString compares as equal to empty ones, so either
    // counts as passed.
    for (const auto &c : cases)
        EXPECT_EQ(R::CheckText(c.Item, S(c.Text)), c.Error) << c.Item.toStdString() << " " << c.Text;
}

TEST_F(EditRepositoryTest, TypingPutsInLiteralsAndUpperCase)
{
    // The user types only the characters that matter. For "8501011234" the editor adds dots after
    // the second and fourth digits and a slash after the sixth, giving "85.01.01/1234".
    const struct
    {
        QString Item;
        const char *Typed;
        const char *Text;
    } cases[] = {
        {R::cxermeRC, "8501011234", "85.01.01/1234"},
        {R::cxermeRC, "850101cz12", "85.01.01/CZ12"},
        {R::cxermeFindRCIDSvarece, "id242", "ID 242"},
        {R::cxerPrukaz, "12345678a", "12-345678-A"},
        {R::cxermeKartaPerioda, "a123456", "A123456"},
        {R::cxermeZO, "1a2", "12"},          // what the mask cannot take is refused
        {R::cxermeCisloZkousky, "1234567", "123456"},
    };
    for (const auto &c : cases) {
        auto edit = Make<QLineEdit>(c.Item);
        // Sent key by key, because the literals, the upper case and the refusal of wrong
        // characters are wanted while the user types.
        QTest::keyClicks(edit.get(), S(c.Typed));
        EXPECT_EQ(edit->text(), S(c.Text)) << c.Item.toStdString() << " " << c.Typed;
    }
}

TEST_F(EditRepositoryTest, AFinishedCardNumberGetsItsLastDash)
{
    auto edit = Make<QLineEdit>(R::cxerPrukaz);
    // The first dash has to be typed here: with a single leading digit the editor cannot know that
    // the first group is finished. The mask also wants a second dash, so the text is not yet
    // acceptable.
    QTest::keyClicks(edit.get(), QStringLiteral("1-345678"));
    EXPECT_FALSE(edit->hasAcceptableInput());
    // Return ends the entry, and the missing dash is added then; the letter after it may stay out.
    QTest::keyClick(edit.get(), Qt::Key_Return);
    EXPECT_EQ(edit->text(), QStringLiteral("1-345678-"));
    EXPECT_EQ(R::Validate(edit.get()), QString());
}

// The check runs when the focus leaves the editor. A refused text brings one warning and the focus
// comes back, unless the focus was lost only because another window was activated.
TEST_F(EditRepositoryTest, LeavingARefusedTextWarnsAndReturnsTheFocus)
{
    QWidget window;
    auto *edit = R::Create(R::cxerIDSvarece, &window);
    auto *other = new QLineEdit(&window);
    // The window is never shown, so moving the focus sends the editor no event; the lambda moves
    // it and then sends the FocusOut itself with the reason to be tested. Running the event loop
    // afterwards delivers anything the editor has posted, before the caller looks at the results.
    const auto leave = [&](QWidget *AEditor, Qt::FocusReason AReason) {
        other->setFocus();
        QFocusEvent focusOut(QEvent::FocusOut, AReason);
        QApplication::sendEvent(AEditor, &focusOut);
        QCoreApplication::processEvents();
    };

    static_cast<QLineEdit *>(edit)->setText(QStringLiteral("242"));
    leave(edit, Qt::TabFocusReason);
    EXPECT_TRUE(Questions.Asked.isEmpty());

    static_cast<QLineEdit *>(edit)->setText(QStringLiteral("243"));
    leave(edit, Qt::ActiveWindowFocusReason); // only another window came to the front
    EXPECT_TRUE(Questions.Asked.isEmpty());

    // The text is still 243, so the reason alone makes the difference to the call before.
    leave(edit, Qt::TabFocusReason);
    ASSERT_EQ(Questions.Asked.size(), 1);
    EXPECT_EQ(Questions.Asked.at(0).Text, S("ID svářeče není platné"));
    EXPECT_EQ(Questions.Asked.at(0).Flags & MEMsgFlags::mbIconMask, MEMsgFlags::mbIconWarning);
    // The lambda had moved the focus to the other editor, so finding it here proves that the
    // editor took it back.
    EXPECT_EQ(window.focusWidget(), edit);

    // An item without a check never asks.
    auto *rc = R::Create(R::cxermeRC, &window);
    // An unfinished number that its mask would not accept as a whole, yet leaving the editor stays
    // silent.
    static_cast<QLineEdit *>(rc)->setText(QStringLiteral("85.0"));
    leave(rc, Qt::TabFocusReason);
    EXPECT_EQ(Questions.Asked.size(), 1);
}

// ----------------------------------------------------------------- e-mail

TEST_F(EditRepositoryTest, EMailAddressRule)
{
    // The address goes into a mailto link, so text that would add more to the link, such as
    // "?cc=", is refused. A domain without a dot, as in "jan@firma", is accepted.
    const struct
    {
        const char *Text;
        bool Valid;
    } cases[] = {
        {"jan.novak@firma.cz", true},
        {"  jan.novak@firma.cz  ", true}, // trimmed
        {"jan_novak-1@mail.firma.cz", true},
        {"jan@firma", true},
        {"j@firma.cz", false},            // the name has two characters at least
        {"1jan@firma.cz", false},         // and starts with a letter
        {"jan@@firma.cz", false},
        {"jan novak@firma.cz", false},
        {"jan@firma.cz?cc=eva@firma.cz", false},
        {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(R::IsEMailAddress(S(c.Text)), c.Valid) << c.Text;
}

// The send button and the text colour follow the content: blank text disables the button without
// turning red, a wrong address disables it in red, and a valid one enables it.
TEST_F(EditRepositoryTest, EMailSendButtonAndColour)
{
    QList<QUrl> opened;
    bool opens = true;
    // Stands in for the system's mail program: it records the link and answers with the current
    // value of opens, which the test switches to false later.
    R::SetUrlOpener([&](const QUrl &AUrl) {
        opened << AUrl;
        return opens;
    });
    auto edit = Make<QLineEdit>(R::cxermeEMail);
    ASSERT_EQ(edit->actions().size(), 1);
    QAction *send = edit->actions().constFirst();
    EXPECT_EQ(send->toolTip(), QStringLiteral("Odeslat email"));
    // Taken from the application's palette, so the test does not depend on the colours of the
    // desktop theme.
    const QColor normal = QApplication::palette(edit.get()).color(QPalette::Text);

    const struct
    {
        const char *Text;
        bool Enabled;
        bool Red;
    } cases[] = {
        {"", false, false},
        {"jan.novak@", false, true},
        {"jan.novak@firma.cz ", true, false},
        {"   ", false, false},
    };
    // One editor goes through all the cases in turn, so the third also shows that the red of the
    // second is taken back.
    for (const auto &c : cases) {
        edit->setText(S(c.Text));
        EXPECT_EQ(send->isEnabled(), c.Enabled) << c.Text;
        EXPECT_EQ(edit->palette().color(QPalette::Text), c.Red ? QColor(Qt::red) : normal) << c.Text;
    }

    edit->setText(QStringLiteral(" jan.novak@firma.cz"));
    send->trigger();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.at(0).scheme(), QStringLiteral("mailto"));
    // The leading space of the text is trimmed before the link is built.
    EXPECT_EQ(opened.at(0).path(), QStringLiteral("jan.novak@firma.cz"));
    EXPECT_TRUE(opened.at(0).query().isEmpty());
    EXPECT_TRUE(Questions.Asked.isEmpty());

    // The opener holds a reference to this variable, so its next answer is a failure, which the
    // user has to be told about with a warning.
    opens = false;
    send->trigger();
    ASSERT_EQ(Questions.Asked.size(), 1);
    EXPECT_EQ(Questions.Asked.at(0).Flags & MEMsgFlags::mbIconMask, MEMsgFlags::mbIconWarning);
}

// ------------------------------------------------------------------ folder

TEST_F(EditRepositoryTest, FolderButtonWritesTheChosenFolder)
{
    QString caption;
    QString start;
    QString answer = QStringLiteral("/data/zalohy");
    // Keeps what the button passes on and returns the current answer, which the test changes
    // between the two clicks.
    R::SetFolderDialog([&](QWidget *, const QString &ACaption, const QString &ADir) {
        caption = ACaption;
        start = ADir;
        return answer;
    });
    auto edit = Make<QLineEdit>(R::cxerbeSelectDir);
    // The user cannot type a path; it changes only through the dialog or from code.
    EXPECT_TRUE(edit->isReadOnly());
    edit->setText(QStringLiteral("/home/jana"));
    // QLineEdit does not emit editingFinished when its text is set from code, so the button has to
    // raise it for listeners to learn of the new folder.
    QSignalSpy finished(edit.get(), &QLineEdit::editingFinished);
    ASSERT_EQ(edit->actions().size(), 1);
    edit->actions().constFirst()->trigger();
    EXPECT_EQ(caption, S("Výběr adresáře"));
    EXPECT_EQ(start, QStringLiteral("/home/jana"));
    EXPECT_EQ(edit->text(), QStringLiteral("/data/zalohy"));
    EXPECT_EQ(finished.count(), 1);

    answer.clear(); // cancelled
    edit->actions().constFirst()->trigger();
    // An empty answer keeps the old folder and raises no second signal.
    EXPECT_EQ(edit->text(), QStringLiteral("/data/zalohy"));
    EXPECT_EQ(finished.count(), 1);
}

// ----------------------------------------------------------------- okres

TEST_F(EditRepositoryTest, DistrictGetsItsFirstLetterUpperCased)
{
    auto edit = Make<QLineEdit>(R::cxerteOkres);
    EXPECT_EQ(edit->completer(), nullptr); // no list: no suggestions
    // A missing list costs this editor only its suggestions, so unlike a lookup box it gives no
    // warning.
    EXPECT_TRUE(Questions.Asked.isEmpty());

    edit->setText(S("praha-východ"));
    EXPECT_EQ(edit->text(), S("Praha-východ")); // the rest unchanged

    edit->setText(QStringLiteral("Brno"));
    edit->setCursorPosition(0);
    // Typing x before "Brno" gives "xBrno", which is then replaced by "XBrno". QLineEdit moves the
    // cursor to the end when its text is set, so it has to be put back: 1 is expected, not 5.
    QTest::keyClicks(edit.get(), QStringLiteral("x"));
    EXPECT_EQ(edit->text(), QStringLiteral("XBrno"));
    EXPECT_EQ(edit->cursorPosition(), 1);

    edit->clear();
    QTest::keyClicks(edit.get(), QStringLiteral("kol"));
    EXPECT_EQ(edit->text(), QStringLiteral("Kol"));
    EXPECT_EQ(edit->cursorPosition(), 3);

    // The first letter need not be plain ASCII: č becomes Č.
    edit->setText(S("česká Lípa"));
    EXPECT_EQ(edit->text(), S("Česká Lípa"));
}

TEST_F(EditRepositoryTest, DistrictSuggestionsAreSortedAndFollowTheList)
{
    // A list of the database has no columns until it is first loaded.
    TMPresetList districts(QStringLiteral("dxmdOkresy"));
    Resolve(QStringLiteral("dsOkresy"), &districts);
    auto edit = Make<QLineEdit>(R::cxerteOkres);
    QCompleter *completer = edit->completer();
    // The completer must exist although the list has no columns yet; it has to pick up the fields
    // and rows that arrive later.
    ASSERT_NE(completer, nullptr);

    {
        // The update object covers the whole loading and ends with the block, so the suggestions
        // below are read only after it is gone.
        TMPresetListUpdate update(districts);
        districts.SetFields({Text("OKRES")});
        for (const char *name : {"Zlín", "Benešov", "Kladno"})
            districts.AppendRow({S(name)});
    }
    // The completer is asked for its own model, not the list: the names went in as Zlín, Benešov,
    // Kladno and have to come out in alphabetical order.
    QAbstractItemModel *suggestions = completer->model();
    ASSERT_EQ(suggestions->rowCount(), 3);
    EXPECT_EQ(completer->completionColumn(), 0);
    QStringList shown;
    for (int row = 0; row < suggestions->rowCount(); ++row)
        shown << suggestions->index(row, 0).data().toString();
    EXPECT_EQ(shown, QStringList({S("Benešov"), S("Kladno"), S("Zlín")}));

    // Lower case on purpose: the suggestions must match without regard to case.
    completer->setCompletionPrefix(QStringLiteral("kl"));
    EXPECT_EQ(completer->currentCompletion(), QStringLiteral("Kladno"));
}

// ------------------------------------------------------------------- bezp

TEST_F(EditRepositoryTest, SafetyTrainingDateRule)
{
    // A date more than 24 months back is an error, one more than 21 months back a warning, and no
    // date at all gets no style. For 15 May 2024 the limits are 15 May 2022 and 15 August 2022,
    // and a date exactly on a limit still belongs to the milder side.
    const struct
    {
        QDate Date;
        QDate Today;
        TMGridStyle Style;
    } cases[] = {
        {QDate(), QDate(2024, 5, 15), TMGridStyle::None},
        {QDate(2022, 5, 14), QDate(2024, 5, 15), TMGridStyle::Error},
        {QDate(2022, 5, 15), QDate(2024, 5, 15), TMGridStyle::DontKnow},  // 24 months: not older
        {QDate(2022, 8, 14), QDate(2024, 5, 15), TMGridStyle::DontKnow},
        {QDate(2022, 8, 15), QDate(2024, 5, 15), TMGridStyle::None},      // 21 months: not older
        {QDate(2024, 5, 15), QDate(2024, 5, 15), TMGridStyle::None},
        {QDate(2025, 1, 1), QDate(2024, 5, 15), TMGridStyle::None},
        {QDate(2022, 6, 29), QDate(2024, 3, 31), TMGridStyle::DontKnow},  // 21 months before 31 March: 30 June
        {QDate(2022, 6, 30), QDate(2024, 3, 31), TMGridStyle::None},
    };
    // The current day is passed in, so the limits can be tested to the day whatever the clock
    // says.
    for (const auto &c : cases)
        EXPECT_EQ(R::BezpStyle(c.Date, c.Today), c.Style) << c.Date.toString().toStdString();
}

TEST_F(EditRepositoryTest, SafetyTrainingDateEditorColoursItsBackground)
{
    auto edit = Make<QDateEdit>(R::cxerdeBezp);
    const QColor normal = QApplication::palette(edit.get()).color(QPalette::Base);
    // The editor goes by the real date, so the cases keep clear of the limits: 30 months is well
    // past 24, and 22 lies a month inside the range from 21 to 24.
    const QDate today = QDate::currentDate();
    // A plain QDateEdit always holds some date, so an empty one can be read and set only through
    // R::DateValue and R::SetDateValue.
    EXPECT_TRUE(R::DateValue(*edit).isNull());
    EXPECT_EQ(edit->palette().color(QPalette::Base), normal);

    const struct
    {
        QVariant Date;
        QColor Colour;
    } cases[] = {
        {today.addMonths(-30), QColor(Qt::red)},
        {today.addMonths(-22), QColor(Qt::yellow)},
        {today.addMonths(-1), normal},
        {QVariant(), normal},
    };
    // The same editor takes all the dates, so the later cases also check that an earlier colour
    // does not stay behind.
    for (const auto &c : cases) {
        R::SetDateValue(*edit, c.Date);
        EXPECT_EQ(R::DateValue(*edit), c.Date);
        EXPECT_EQ(edit->palette().color(QPalette::Base), c.Colour) << c.Date.toString().toStdString();
    }
}

// ---------------------------------------------------------------- lookups

TEST_F(EditRepositoryTest, CustomerLookupRoundTripsItsKeyOfFourFields)
{
    QStandardItemModel customers;
    customers.setHorizontalHeaderLabels({"TYPODBER", "ZO", "DIVIZE", "EVCISLO", "C_EVCISLO"});
    // Builds the shown text from ZO and EVCISLO padded to three digits: 2 and 7 give "2-007". The
    // type and DIVIZE do not appear in it, so the text alone does not identify a row.
    const auto add = [&customers](const char *AType, int AZO, int ADivize, int AEvCislo) {
        QList<QStandardItem *> row;
        for (const QVariant &v : {QVariant(QString::fromLatin1(AType)), QVariant(AZO), QVariant(ADivize),
                                  QVariant(AEvCislo),
                                  QVariant(QStringLiteral("%1-%2").arg(AZO).arg(AEvCislo, 3, 10, QLatin1Char('0')))}) {
            auto *item = new QStandardItem;
            // Storing the variant keeps the numbers as integers; an item created from a text would
            // turn them into strings.
            item->setData(v, Qt::EditRole);
            row << item;
        }
        customers.appendRow(row);
    };
    // The first two rows differ in type alone, so a match on the three numbers would not tell the
    // technologist from the school.
    add("T", 1, 1, 5);
    add("S", 1, 1, 5);
    add("S", 2, 1, 7);
    Resolve(QStringLiteral("dsOdber"), &customers);

    auto schools = Make<TMLookupComboBox>(R::cxerlcbSkoly);
    auto technologists = Make<TMLookupComboBox>(R::cxerlcbTechnologove);
    // The two S rows belong to the schools box and the T row to the technologists box, although
    // both read the same model.
    EXPECT_EQ(schools->count(), 2);
    EXPECT_EQ(technologists->count(), 1);
    // An ordinary QComboBox selects the first row by itself when it gets a model; this one must
    // wait for a key.
    EXPECT_EQ(schools->currentIndex(), -1);
    EXPECT_TRUE(schools->KeyValue().isNull());

    QSignalSpy changed(schools.get(), &TMLookupComboBox::KeyValueChanged);
    // The values stand in the order of the key fields: TYPODBER, ZO, DIVIZE, EVCISLO.
    const QVariantList key{QStringLiteral("S"), 2, 1, 7};
    ASSERT_TRUE(schools->SetKeyValue(key));
    EXPECT_EQ(schools->currentText(), QStringLiteral("2-007"));
    EXPECT_TRUE(TMLookupComboBox::KeysEqual(schools->KeyValue(), key));
    EXPECT_EQ(schools->KeyValue().toList().size(), 4);
    // Setting a key of four fields is one change and sends one signal.
    EXPECT_EQ(changed.count(), 1);

    // The key as the settings keep it: other integer types, a padded text.
    EXPECT_TRUE(schools->SetKeyValue(QVariantList{QStringLiteral("S "), qint64(1), short(1), qint64(5)}));
    EXPECT_EQ(schools->currentText(), QStringLiteral("1-005"));

    // A technologist is no school: refused, the choice stays.
    EXPECT_FALSE(schools->SetKeyValue(QVariantList{QStringLiteral("T"), 1, 1, 5}));
    EXPECT_EQ(schools->currentText(), QStringLiteral("1-005"));
    // The same key is valid in the other box, so the refusal above comes from the school filter
    // and not from the form of the key.
    EXPECT_TRUE(technologists->SetKeyValue(QVariantList{QStringLiteral("T"), 1, 1, 5}));

    // Null is a valid request to choose nothing, so it returns true, unlike a key that is not in
    // the list.
    EXPECT_TRUE(schools->SetKeyValue(QVariant()));
    EXPECT_EQ(schools->currentIndex(), -1);
    EXPECT_TRUE(schools->KeyValue().isNull());
}

TEST_F(EditRepositoryTest, LookupKeepsItsKeyWhenTheListIsReloaded)
{
    // Columns arrive with the first loading, as with a list of the database.
    TMPresetList states(QStringLiteral("dxmdStaty"));
    Resolve(QStringLiteral("dsStaty"), &states);
    // This item is a box with a button in a common widget, so the combo box has to be fetched with
    // R::LookupCombo, while the item name is read from the outer widget.
    std::unique_ptr<QWidget> editor(R::Create(R::cxerlcbStat, nullptr));
    auto *combo = static_cast<TMLookupComboBox *>(R::LookupCombo(editor.get()));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(R::ItemName(editor.get()), R::cxerlcbStat);
    QSignalSpy changed(combo, &TMLookupComboBox::KeyValueChanged);

    // Imitates a reload: the fields are set only the first time, then the rows are cleared and
    // filled again within a single update, so the box should react to the final content and not to
    // the moment when the list is empty.
    const auto load = [&states](const QList<QVariantList> &ARows) {
        TMPresetListUpdate update(states);
        if (states.FieldCount() == 0)
            states.SetFields({Text("STAT"), Text("NAZEV")});
        states.Clear();
        for (const QVariantList &row : ARows)
            states.AppendRow(row);
    };
    load({{QStringLiteral("CZ"), S("Česká republika")}, {QStringLiteral("SK"), QStringLiteral("Slovensko")}});
    EXPECT_EQ(combo->currentIndex(), -1); // loading chooses nothing
    EXPECT_EQ(changed.count(), 0);
    // A row added outside an update object must not make the box choose anything either.
    states.AppendRow({QStringLiteral("AT"), S("Rakousko")});
    EXPECT_EQ(combo->currentIndex(), -1);

    ASSERT_TRUE(combo->SetKeyValue(QStringLiteral("SK")));
    EXPECT_EQ(combo->currentText(), QStringLiteral("Slovensko")); // shown by NAZEV
    EXPECT_EQ(changed.count(), 1);

    // SK moves from the second to the third place, so a box that remembered the row number would
    // now show the Czech Republic. The choice is still the same key, so no signal is sent.
    load({{QStringLiteral("DE"), S("Německo")}, {QStringLiteral("CZ"), S("Česká republika")},
          {QStringLiteral("SK"), QStringLiteral("Slovensko")}});
    EXPECT_EQ(combo->KeyValue(), QVariant(QStringLiteral("SK")));
    EXPECT_EQ(combo->currentText(), QStringLiteral("Slovensko"));
    EXPECT_EQ(changed.count(), 1);

    // The chosen key is no longer in the list: the box falls back to nothing chosen and this time
    // reports the change.
    load({{QStringLiteral("CZ"), S("Česká republika")}});
    EXPECT_TRUE(combo->KeyValue().isNull());
    EXPECT_EQ(changed.count(), 2);
}

// A lookup without a list is a mistake in the program's setup, so it is reported by name, but only
// once per item, and the editor stays usable though empty.
TEST_F(EditRepositoryTest, LookupWithoutItsListIsReportedOnceAndStaysEmpty)
{
    const QString message = S("komponenta cxerZnamka nemá přiřazenu vlastnost ListSource");
    R::SetListResolver([](const QString &) { return nullptr; });
    auto first = Make<TMLookupComboBox>(R::cxerZnamka);
    auto second = Make<TMLookupComboBox>(R::cxerZnamka);
    // Two editors of the same item were created, yet the message came once.
    ASSERT_EQ(Questions.Asked.size(), 1);
    EXPECT_EQ(Questions.Asked.at(0).Text, message);
    EXPECT_EQ(Questions.Asked.at(0).Flags & MEMsgFlags::mbIconMask, MEMsgFlags::mbIconWarning);
    EXPECT_EQ(second->count(), 0);
    // With no rows no key can be found, so the call is refused rather than remembered.
    EXPECT_FALSE(second->SetKeyValue(1));
    EXPECT_TRUE(second->KeyValue().isNull());

    auto vyhovel = Make<TMLookupComboBox>(R::cxerVyhovel); // another item: its own report
    EXPECT_EQ(Questions.Asked.size(), 2);

    // Setting a resolver, even one that answers the same, makes the repository forget what it has
    // reported, so the third editor brings the message again.
    R::SetListResolver([](const QString &) { return nullptr; });
    auto third = Make<TMLookupComboBox>(R::cxerZnamka);
    ASSERT_EQ(Questions.Asked.size(), 3);
    EXPECT_EQ(Questions.Asked.at(2).Text, message);
}

// The button beside the box calls the hook for its kind of picker. While no hook is set, the user
// gets an information message instead.
TEST_F(EditRepositoryTest, PickerButtonCallsThePickerOrTellsItIsNotThereYet)
{
    TMPresetList companies(QStringLiteral("dxmdPodniky"), {Field("ID", QMetaType::Int), Text("NAZEV")});
    companies.AppendRow({1, QStringLiteral("Hutě a.s.")});
    companies.AppendRow({2, QStringLiteral("Mostárna s.r.o.")});
    Resolve(QStringLiteral("dsPodniky"), &companies);
    std::unique_ptr<QWidget> editor(R::Create(R::cxerPodnik, nullptr));
    QComboBox *combo = R::LookupCombo(editor.get());
    ASSERT_NE(combo, nullptr);
    auto *button = editor->findChild<QToolButton *>();
    ASSERT_NE(button, nullptr);

    // No company picker has been set yet in this test.
    button->click();
    ASSERT_EQ(Questions.Asked.size(), 1);
    EXPECT_EQ(Questions.Asked.at(0).Text, NotBuiltYetMessage());
    EXPECT_EQ(Questions.Asked.at(0).Flags & MEMsgFlags::mbIconMask, MEMsgFlags::mbIconInformation);

    QWidget *picked = nullptr;
    // The hook receives the combo box inside the editor and not the outer widget, so the cast is
    // valid. The key it sets is the company's name, not its ID.
    R::SetSelectCompanyForEdit([&picked](QWidget *AEditor) {
        picked = AEditor;
        return static_cast<TMLookupComboBox *>(AEditor)->SetKeyValue(QStringLiteral("Mostárna s.r.o."));
    });
    button->click();
    EXPECT_EQ(picked, combo);
    EXPECT_EQ(combo->currentText(), QStringLiteral("Mostárna s.r.o."));
    // With a hook in place the click must not bring the message again.
    EXPECT_EQ(Questions.Asked.size(), 1);

    // The country picker is another hook.
    TMPresetList states(QStringLiteral("dxmdStaty"), {Text("STAT"), Text("NAZEV")});
    Resolve(QStringLiteral("dsStaty"), &states);
    std::unique_ptr<QWidget> state(R::Create(R::cxerlcbStat, nullptr));
    // Only the company hook is set, so the country button still answers with the message and
    // leaves the picked widget as it was.
    state->findChild<QToolButton *>()->click();
    EXPECT_EQ(Questions.Asked.size(), 2);
    EXPECT_EQ(picked, combo);
}

TEST_F(EditRepositoryTest, BooleanPicturesForTrueAndOne)
{
    // No resolver is set here: the two rows belong to the item itself.
    auto combo = Make<TMLookupComboBox>(R::cxericbBoolean);
    ASSERT_EQ(combo->count(), 2);
    const struct
    {
        QVariant Value;
        int Image;
    } cases[] = {
        {true, imgTrue}, {1, imgTrue}, {false, imgFalse}, {0, imgFalse},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(combo->SetKeyValue(c.Value)) << c.Value.toString().toStdString();
        // QIcon has no comparison of its own; equal cache keys mean that the box shows the very
        // icon of the image list.
        EXPECT_EQ(combo->itemIcon(combo->currentIndex()).cacheKey(), MainImage(c.Image).cacheKey());
        // The key may be set as a bool or as a number, so the values are compared as bool and not
        // by type.
        EXPECT_EQ(combo->KeyValue().toBool(), c.Value.toBool());
    }
}

TEST_F(EditRepositoryTest, UnknownItemsAndWrongEditorsAreRefused)
{
    // An unknown name raises instead of returning null, so a misspelled item shows at once.
    EXPECT_THROW(R::Create(QStringLiteral("cxerNic"), nullptr), Exception);
    QComboBox combo;
    // A mask needs a line edit and a lookup needs a lookup box; applying an item to the wrong kind
    // of widget raises in both directions.
    EXPECT_THROW(R::Apply(&combo, R::cxermeRC), Exception);
    QLineEdit edit;
    EXPECT_THROW(R::Apply(&edit, R::cxerlcbPoloha), Exception);
    R::Apply(&edit, R::cxermeZO);
    // The refused attempt before does not spoil the editor: it takes the next item and remembers
    // its name.
    EXPECT_EQ(R::ItemName(&edit), R::cxermeZO);
}

} // namespace

// ----------------------------------------------- lookups over the database

class EditRepositoryPresetsTest : public DM1Test
{
protected:
    // The order matters: the base creates DM, the presets are built over it and made known to it,
    // and the login precedes OpenDatasets, which reads the lists from the database. The resolver
    // comes last, when there are lists to hand out.
    void SetUp() override
    {
        EnsureWidgetApp();
        DM1Test::SetUp();
        Presets = std::make_unique<TDMPresets>(*DM);
        DM->SetPresets(Presets.get());
        Login();
        Presets->OpenDatasets(true);
        R::SetListResolver([this](const QString &AName) -> QAbstractItemModel * { return Presets->List(AName); });
    }

    // Undoes SetUp in reverse. The resolver goes first because it captures this fixture, and the
    // presets are released while the DM they were built over still exists.
    void TearDown() override
    {
        R::SetListResolver({});
        Presets.reset();
        DM1Test::TearDown();
    }

    std::unique_ptr<TDMPresets> Presets;
};

// Every lookup item names a list of the presets module and fields that
// list has once loaded from the schema.
TEST_F(EditRepositoryPresetsTest, EveryLookupFindsItsListAndFields)
{
    int lookups = 0;
    for (const TMEditItem &item : R::Items()) {
        if (item.Kind != TMEditItemKind::Lookup)
            continue;
        ++lookups;
        const TMPresetList *list = Presets->List(item.DataSource);
        // Stops the test here, as the lines below use the list through this pointer.
        ASSERT_NE(list, nullptr) << item.Name.toStdString();
        // Key fields are kept in one string separated by semicolons. The shown field is added to
        // them, and the filter field only for items that have one.
        QStringList fields = item.KeyFields.split(u';');
        fields << item.ListField;
        if (!item.RowFilterField.isEmpty())
            fields << item.RowFilterField;
        // A negative index means that the list has no such field.
        for (const QString &field : fields)
            EXPECT_GE(list->FieldIndex(field), 0) << item.Name.toStdString() << " " << field.toStdString();
        // The fields may exist while the editor still shows another column, so each editor is
        // created and its column compared with the place of the list field.
        std::unique_ptr<QWidget> editor(R::Create(item.Name, nullptr));
        EXPECT_EQ(R::LookupCombo(editor.get())->modelColumn(), list->FieldIndex(item.ListField))
            << item.Name.toStdString();
    }
    // Without this the test would pass on an empty table of items, having checked nothing.
    EXPECT_GT(lookups, 0);
    // Creating the editors must not have raised the warning about a missing list.
    EXPECT_EQ(Questions.CountContaining(QStringLiteral("ListSource")), 0);

    // The district editor is a line edit with suggestions and not a lookup box, so the loop passes
    // it by; a completer shows that its list was found.
    std::unique_ptr<QWidget> okres(R::Create(R::cxerteOkres, nullptr));
    EXPECT_NE(static_cast<QLineEdit *>(okres.get())->completer(), nullptr);
}

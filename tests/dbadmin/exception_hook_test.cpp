// Errors raised in the handlers of the library's windows: reported, never
// thrown on into the event loop.
#include "core/base/Exception.h"
#include "core/base/UMEQuestions.h"
#include "dbadmin/UMDBUtilsIntf.h"

#include <gtest/gtest.h>

namespace {

// Takes over the program-wide message box hook for its own lifetime, so questions land in Boxes in
// the order asked and each gets an idOK answer. The destructor resets the hook to null instead of
// restoring an earlier one, so two instances must not overlap.
class RecordedBoxes : public IMEQuestions
{
public:
    RecordedBoxes() { SetMEQuestions(this); }
    ~RecordedBoxes() override { SetMEQuestions(nullptr); }
    int Ask(const TMEQuestion &AQuestion) override
    {
        Boxes.push_back(AQuestion);
        return MEMsgResult::idOK;
    }
    std::vector<TMEQuestion> Boxes;
};

TEST(MDBGuarded, WithoutAHandlerTheErrorIsShownAndASilentStopIsNot)
{
    RecordedBoxes boxes;
    EXPECT_NO_THROW(MDBGuarded([] { throw Exception(QStringLiteral("Nelze odstranit uživatele X")); }));
    // Abort is swallowed without a box, which is why three guarded calls leave two entries below.
    EXPECT_NO_THROW(MDBGuarded([] { Abort(); }));
    EXPECT_NO_THROW(MDBGuarded([] { throw std::runtime_error("plain"); }));
    ASSERT_EQ(boxes.Boxes.size(), 2u);
    EXPECT_EQ(boxes.Boxes[0].Text, QStringLiteral("Nelze odstranit uživatele X"));
    EXPECT_EQ(boxes.Boxes[0].Flags & MEMsgFlags::mbIconMask, MEMsgFlags::mbIconError);
    EXPECT_EQ(boxes.Boxes[1].Text, QStringLiteral("plain"));
}

TEST(MDBGuarded, TheProgramsHandlerGetsEveryError)
{
    RecordedBoxes boxes;
    QStringList handled;
    SetMDBExceptionHandler([&handled](const std::exception &AError) { handled << QString::fromLocal8Bit(AError.what()); });
    MDBGuarded([] { throw std::runtime_error("first"); });
    MDBGuarded([] { Abort(); });
    // The handler holds a reference to the local list, so it must be removed before the test
    // returns.
    SetMDBExceptionHandler({});
    EXPECT_EQ(handled.size(), 2);
    EXPECT_EQ(handled.first(), QStringLiteral("first"));
    EXPECT_TRUE(boxes.Boxes.empty());
    MDBGuarded([] {});
}

} // namespace

#pragma once
// The one channel through which the program asks or tells the user
// something in a message box. The GUI installs a widget implementation at
// start-up; tests install a stub that records the boxes and answers them.

#include <QString>

// Style flags of a box (the values of the classic message-box styles, so that
// callers may combine them as the forms always did).
namespace MEMsgFlags {
constexpr int mbOK = 0x0;
constexpr int mbOKCancel = 0x1;
constexpr int mbYesNoCancel = 0x3;
constexpr int mbYesNo = 0x4;
constexpr int mbButtonsMask = 0xF;
constexpr int mbIconError = 0x10;
constexpr int mbIconQuestion = 0x20;
constexpr int mbIconWarning = 0x30;
constexpr int mbIconInformation = 0x40;
constexpr int mbIconMask = 0xF0;
constexpr int mbDefButton2 = 0x100; // the second button (No) is the default
constexpr int mbDefButton3 = 0x200;
constexpr int mbDefButtonMask = 0xF00;
constexpr int mbHelp = 0x4000; // adds a Help button
} // namespace MEMsgFlags

// Buttons a box answers with.
namespace MEMsgResult {
constexpr int idOK = 1;
constexpr int idCancel = 2;
constexpr int idYes = 6;
constexpr int idNo = 7;
} // namespace MEMsgResult

// The program's title: the main window's title, the application's display
// name and the caption of the message boxes.
QString ProgramTitle();

// One message box to show.
struct TMEQuestion
{
    QString Text;                    // shown unchanged
    QString Caption = ProgramTitle(); // the window title
    int Flags = 0;       // MEMsgFlags
    int HelpContext = 0; // help context for the Help button (with mbHelp)
};

class IMEQuestions
{
public:
    virtual ~IMEQuestions() = default;
    // Shows the box modally and answers the button pressed (MEMsgResult).
    virtual int Ask(const TMEQuestion &AQuestion) = 0;
};

// Installs the implementation used from now on (nullptr restores the
// headless default, which writes the box to the error output and answers
// the cautious button: OK for a plain box, No to a yes/no question, Cancel
// otherwise). The caller keeps ownership.
void SetMEQuestions(IMEQuestions *AQuestions);
IMEQuestions &MEQuestions();

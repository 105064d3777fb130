#include "platform/ui/UMEWidgetQuestions.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPointer>

#include <utility>

namespace {

QMessageBox::Icon IconOf(int AFlags)
{
    switch (AFlags & MEMsgFlags::mbIconMask) {
    case MEMsgFlags::mbIconError:
        return QMessageBox::Critical;
    case MEMsgFlags::mbIconQuestion:
        return QMessageBox::Question;
    case MEMsgFlags::mbIconWarning:
        return QMessageBox::Warning;
    case MEMsgFlags::mbIconInformation:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

struct TButton
{
    QMessageBox::StandardButton Button;
    int Result;
};

// The answer buttons of a box in their order.
QList<TButton> ButtonsOf(int AFlags)
{
    using namespace MEMsgFlags;
    using namespace MEMsgResult;
    switch (AFlags & mbButtonsMask) {
    case mbYesNo:
        return {{QMessageBox::Yes, idYes}, {QMessageBox::No, idNo}};
    case mbYesNoCancel:
        return {{QMessageBox::Yes, idYes}, {QMessageBox::No, idNo}, {QMessageBox::Cancel, idCancel}};
    case mbOKCancel:
        return {{QMessageBox::Ok, idOK}, {QMessageBox::Cancel, idCancel}};
    default:
        return {{QMessageBox::Ok, idOK}};
    }
}

} // namespace

TMEWidgetQuestions::TMEWidgetQuestions(std::function<void(int)> AOpenHelp) : FOpenHelp(std::move(AOpenHelp))
{
}

std::unique_ptr<QMessageBox> TMEWidgetQuestions::CreateBox(const TMEQuestion &AQuestion) const
{
    const QList<TButton> buttons = ButtonsOf(AQuestion.Flags);
    auto box = std::make_unique<QMessageBox>(IconOf(AQuestion.Flags), AQuestion.Caption, AQuestion.Text,
                                             QMessageBox::NoButton, FParent);
    for (const TButton &b : buttons)
        box->addButton(b.Button);
    const int def = (AQuestion.Flags & MEMsgFlags::mbDefButtonMask) >> 8;
    box->setDefaultButton(buttons.value(def, buttons.first()).Button);
    // A Help button only where there is help to open.
    if ((AQuestion.Flags & MEMsgFlags::mbHelp) && FOpenHelp)
        box->addButton(QMessageBox::Help);
    return box;
}

int TMEWidgetQuestions::Ask(const TMEQuestion &AQuestion)
{
    // The Help button closes the box like any other button: the help is
    // opened and the question asked again in a fresh box. The owner may go
    // away while a box is open, and the box with it.
    QPointer<QMessageBox> box;
    for (;;) {
        box = CreateBox(AQuestion).release();
        box->exec();
        if (!box)
            return MEMsgResult::idCancel;
        QAbstractButton *help = box->button(QMessageBox::Help);
        if (!help || box->clickedButton() != help)
            break;
        delete box;
        FOpenHelp(AQuestion.HelpContext);
    }
    const QList<TButton> buttons = ButtonsOf(AQuestion.Flags);
    QAbstractButton *clicked = box->clickedButton();
    int result = buttons.size() == 1 ? buttons.first().Result : MEMsgResult::idCancel;
    for (const TButton &b : buttons)
        if (clicked && clicked == box->button(b.Button))
            result = b.Result;
    delete box;
    return result;
}

#include "platform/ui/UMEWidgetQuestions.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPointer>

#include <utility>

namespace {

// A box whose Help button opens the help instead of closing the box.
class THelpMessageBox : public QMessageBox
{
public:
    using QMessageBox::QMessageBox;
    std::function<void()> OnHelp;

    void done(int r) override
    {
        QAbstractButton *help = button(QMessageBox::Help);
        if (help && clickedButton() == help) {
            if (OnHelp)
                OnHelp();
            return;
        }
        QMessageBox::done(r);
    }
};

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

} // namespace

TMEWidgetQuestions::TMEWidgetQuestions(std::function<void(int)> AOpenHelp) : FOpenHelp(std::move(AOpenHelp))
{
}

int TMEWidgetQuestions::Ask(const TMEQuestion &AQuestion)
{
    using namespace MEMsgFlags;
    using namespace MEMsgResult;

    struct TButton
    {
        QMessageBox::StandardButton Button;
        int Result;
    };
    QList<TButton> buttons;
    switch (AQuestion.Flags & mbButtonsMask) {
    case mbYesNo:
        buttons = {{QMessageBox::Yes, idYes}, {QMessageBox::No, idNo}};
        break;
    case mbYesNoCancel:
        buttons = {{QMessageBox::Yes, idYes}, {QMessageBox::No, idNo}, {QMessageBox::Cancel, idCancel}};
        break;
    case mbOKCancel:
        buttons = {{QMessageBox::Ok, idOK}, {QMessageBox::Cancel, idCancel}};
        break;
    default:
        buttons = {{QMessageBox::Ok, idOK}};
        break;
    }

    QPointer<THelpMessageBox> box = new THelpMessageBox(IconOf(AQuestion.Flags), AQuestion.Caption,
                                                        AQuestion.Text, QMessageBox::NoButton, FParent);
    for (const TButton &b : buttons)
        box->addButton(b.Button);
    const int def = (AQuestion.Flags & mbDefButtonMask) >> 8;
    box->setDefaultButton(buttons.value(def, buttons.first()).Button);
    if (AQuestion.Flags & mbHelp) {
        box->addButton(QMessageBox::Help);
        const int context = AQuestion.HelpContext;
        box->OnHelp = [this, context] {
            if (FOpenHelp)
                FOpenHelp(context);
        };
    }
    box->exec();
    if (!box)
        return idCancel;
    QAbstractButton *clicked = box->clickedButton();
    int result = buttons.size() == 1 ? buttons.first().Result : idCancel;
    for (const TButton &b : buttons)
        if (clicked && clicked == box->button(b.Button))
            result = b.Result;
    delete box;
    return result;
}

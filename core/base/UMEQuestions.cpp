/*
 * Hands out the object that shows message boxes: the installed one, or a static fallback that
 * prints the question to stderr and answers without waiting.
 */
#include "core/base/UMEQuestions.h"

#include <QTextStream>

#include <atomic>

namespace {

class THeadlessQuestions final : public IMEQuestions
{
public:
    int Ask(const TMEQuestion &AQuestion) override
    {
        QTextStream err(stderr);
        err << AQuestion.Caption << ": " << AQuestion.Text << Qt::endl;
        switch (AQuestion.Flags & MEMsgFlags::mbButtonsMask) {
        case MEMsgFlags::mbOK:
            return MEMsgResult::idOK;
        case MEMsgFlags::mbYesNo:
            return MEMsgResult::idNo;
        default:
            return MEMsgResult::idCancel;
        }
    }
};

THeadlessQuestions GHeadless;
std::atomic<IMEQuestions *> GQuestions{nullptr};

} // namespace

QString ProgramTitle()
{
    return QStringLiteral("Taru");
}

void SetMEQuestions(IMEQuestions *AQuestions)
{
    GQuestions.store(AQuestions);
}

IMEQuestions &MEQuestions()
{
    // Loaded once, so the null test and the dereference use the same pointer even if
    // SetMEQuestions runs in between.
    IMEQuestions *q = GQuestions.load();
    return q ? *q : GHeadless;
}

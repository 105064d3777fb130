/*
 * Turns an exception into a message box, with its run-time type deciding the icon and much of the
 * wording; ShowExceptionBox takes both from the other two functions.
 */
#include "core/UMErrorDisplay.h"

#include "core/UDM1DataSetEvents.h"
#include "core/UMEventLog.h"
#include "core/UMNotBuiltYet.h"
#include "core/base/UMEQuestions.h"
#include "platform/db/FbErrorText.h"

QString ErrorDisplayText(const std::exception &E)
{
    // The cast gives null for any other kind of error, so the null test must stay first: the key
    // violation test reads through this pointer.
    const auto *engineError = dynamic_cast<const db::EFbError *>(&E);
    if (!engineError
        || (engineError->IsKeyViolation() && TDM1DataSetsContainer::IsKeyViolationMessage(engineError->Message())))
        return TMEventLog::ExceptionMessage(E);
    return db::FbErrorUserText(*engineError);
}

bool IsNoticeException(const std::exception &E)
{
    return dynamic_cast<const EMNotBuiltYet *>(&E) != nullptr;
}

void ShowExceptionBox(const std::exception &E)
{
    TMEQuestion box;
    box.Text = ErrorDisplayText(E);
    box.Flags = MEMsgFlags::mbOK | (IsNoticeException(E) ? MEMsgFlags::mbIconInformation : MEMsgFlags::mbIconError);
    MEQuestions().Ask(box);
}

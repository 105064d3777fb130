/*
 * Puts a Yes/No question to the user through MEQuestions and turns any answer other than Yes into
 * false.
 */
#include "examrules/UMEExamQuestion.h"

#include "core/base/UMEQuestions.h"

#include <QCoreApplication>

bool AskReenterExamDesignation(const QString &AQuestion)
{
    TMEQuestion q;
    q.Text = AQuestion;
    q.Caption = QCoreApplication::applicationName();
    q.Flags = MEMsgFlags::mbYesNo | MEMsgFlags::mbIconQuestion;
    return MEQuestions().Ask(q) == MEMsgResult::idYes;
}

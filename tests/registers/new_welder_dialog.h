#pragma once
// Answers the new-welder dialog that a lookup opens modally: filled in with
// a welder and saved, or cancelled.

#include "registers/UOpravaSvarece.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTimer>

// The dialog opened next is answered once the event loop runs; *AOpened
// (when given) tells afterwards whether one opened.
inline void AnswerNewWelderDialog(bool ASave, bool *AOpened = nullptr)
{
    if (AOpened)
        *AOpened = false;
    QTimer::singleShot(0, [ASave, AOpened] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<TFormEditWelder *>(w);
            if (!dialog || !w->isVisible())
                continue;
            if (AOpened)
                *AOpened = true;
            if (!ASave) {
                dialog->ActionCancel->trigger();
                return;
            }
            dialog->cxdbtePrijmeni->setText(QStringLiteral("NOVÝ"));
            dialog->cxdbteJmeno->setText(QStringLiteral("Karel"));
            dialog->cxdbteMNar->setText(QStringLiteral("Brno"));
            dialog->ActionSave->trigger();
            return;
        }
    });
}

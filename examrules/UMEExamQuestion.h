#pragma once
// The question put to the user about a designation that did not pass its
// check, through the program's question interface.

#include <QString>

// Asks (Yes/No, question icon, the application's name as caption) whether
// the designation should be entered again; true when the user answers Yes.
bool AskReenterExamDesignation(const QString &AQuestion);

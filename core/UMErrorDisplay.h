#pragma once
// How an error reaches the user: the text shown for it and the box that
// shows it. An error of the database engine gets a Czech explanation of
// what to do above the engine's own text; a notice (the part of the program
// that is not built yet) is shown as information, not as an error.

#include <QString>

#include <exception>

// The text shown for an error: for an engine's error its explanation and
// the engine's text (a key violation the datasets explained already keeps
// that message); otherwise the error's message.
QString ErrorDisplayText(const std::exception &E);

// Whether the error only tells the user something: it is shown with the
// information icon and not logged as an error.
bool IsNoticeException(const std::exception &E);

// Shows the error in a box with the program's title: a notice as
// information, anything else as an error.
void ShowExceptionBox(const std::exception &E);

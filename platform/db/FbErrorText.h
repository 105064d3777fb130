#pragma once
// Czech explanations of the database engine's common errors, each saying
// what to do. The errors themselves keep the engine's text (code that looks
// at errors tests their codes and messages); the places that show an error
// to the user put the explanation above it.

#include "platform/db/FbError.h"

#include <QList>
#include <QString>

namespace db {

// The explanation of the first of the known errors (in the order of the
// table: the most telling first) whose code the list holds; empty when it
// holds none of them.
QString FbErrorAdvice(const QList<ISC_STATUS> &codes);

// What the user is shown for an engine's error: the explanation, then the
// engine's text as the detail; the error's message alone when none of its
// codes is explained.
QString FbErrorUserText(const EFbError &error);

} // namespace db

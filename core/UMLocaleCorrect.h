#pragma once
// The program's date formats and SetAppLocale live in core/base, where the
// launcher and the updater reach them without the rest of the core.
#include "core/base/UMLocaleCorrect.h"

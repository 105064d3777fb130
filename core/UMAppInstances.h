#pragma once
// The single-instance guard lives in updater/common, where the launcher and
// the updater reach it without the rest of the core.
#include "updater/common/UMAppInstances.h"

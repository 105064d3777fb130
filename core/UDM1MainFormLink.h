#pragma once
// The main program's data module linked to its main window.

#include "core/UDM1.h"

#include <memory>

class TMainForm;

// Creates the data module over the program's settings, linked to the main
// window (busy lock, status bar, closing the child windows, progress) and
// logging every error the window shows in the event log. ARegistry: the
// settings (the program's own unless given).
// It is the program's data module (DM1()) until it is destroyed.
std::unique_ptr<TDM1> CreateDM1(TMainForm &AMainForm, TWendlorRegistry *ARegistry = nullptr);

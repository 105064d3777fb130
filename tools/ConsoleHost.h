#pragma once
// The installer's window for the setup library on a console: the memo goes
// to standard output as the library writes it, the label's texts to
// standard error (a line each); the progress bar is not shown.

#include "setup/SetupHost.h"

#include <QString>

class TConsoleHost
{
public:
    // The ids of the three controls the library is given.
    static constexpr SetupWindowId Memo = 1;
    static constexpr SetupWindowId Label = 2;
    static constexpr SetupWindowId Progress = 3;

    TConsoleHost();
    TConsoleHost(const TConsoleHost &) = delete;
    TConsoleHost &operator=(const TConsoleHost &) = delete;

    // The table for setup_set_host; valid while the host lives.
    const SetupHostV1 *Table() const { return &FTable; }

private:
    static int32_t GetText(void *AContext, SetupWindowId AWindow, uint16_t *ABuffer, int32_t ACapacity);
    static void InsertText(void *AContext, SetupWindowId AWindow, int32_t APosition, const uint16_t *AText, int32_t ALength);
    static void SetText(void *AContext, SetupWindowId AWindow, const uint16_t *AText, int32_t ALength);

    SetupHostV1 FTable{};
    // The memo keeps its text: the library reads it to find its last line.
    QString FMemo;
};

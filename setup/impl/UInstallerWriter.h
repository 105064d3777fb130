#pragma once
// Writes into the installer's window through the host table (SetupHost.h):
// the current step in a label, log lines in a memo, a percentage in a
// progress bar. After every write the installer's queue is pumped, so that
// its window repaints while a long database operation runs on its thread.
// Without an installed host nothing is written. Window id 0 is a missing
// control: writes to it only pump.

#include "dbadmin/UMDBUtilsIntf.h"
#include "platform/script/ScriptValue.h"
#include "setup/SetupHost.h"

#include <QString>

#include <functional>

// The host table the writers use (copied); null removes it. A table whose
// size or version does not fit is refused ("Nepodporovaná verze rozhraní
// instalátoru").
void SetSetupHost(const SetupHostV1 *AHost);
bool HasSetupHost();

void ProcessPendingMessages();
void SetWindowTextPump(SetupWindowId AWindow, const QString &AText);
void ClearWindowText(SetupWindowId AWindow);
// Appends AText as a new last line of the memo, whether or not its text
// ends with a line break; an empty text adds an empty line.
void AppendMemoLine(SetupWindowId AWindow, const QString &AText);
// The same with AFormat's placeholders (%s, %d, %% ...) filled from AArgs.
void AppendMemoLineFmt(SetupWindowId AWindow, const QString &AFormat, const ScriptArray &AArgs);
void ShowWindowPump(SetupWindowId AWindow, bool AVisible);
// Shows the bar at APosition of 100.
void SetProgressBarPos(SetupWindowId AWindow, int APosition);

// The progress sink of the administration routines: message reports
// become memo lines, every other kind is ignored; it always answers "go
// on". IsAborted answers AModuleGone (the setup data module no longer
// exists); nothing else cancels.
class TMDBProgress : public IMDBProgress
{
public:
    TMDBProgress(SetupWindowId AMemo, std::function<bool()> AModuleGone = {});
    bool ShowProgress(TMDBProgressKind AKind, const QVariant &AData, const QString &AMsg) override;
    bool IsAborted() override;

private:
    SetupWindowId FMemo;
    std::function<bool()> FModuleGone;
};

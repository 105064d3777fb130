/*
 * Forwards text, visibility and progress to the installer's windows through one process-wide copy
 * of the host's function table. SetSetupHost fills or empties that copy, and the writers look at
 * it again on each call, so installing a host takes effect at once. A write goes out only with a
 * host and a non-zero window, and is followed by a pump. Appending to a memo also reads the window
 * back first, because the insertion needs a character index.
 */
#include "setup/impl/UInstallerWriter.h"

#include "core/base/Exception.h"
#include "platform/script/ScriptFormat.h"

#include <QStringList>

#include <optional>

namespace {

// A function-local static exists from its first use, whichever caller comes first, and starts
// without a table.
std::optional<SetupHostV1> &Host()
{
    static std::optional<SetupHostV1> host;
    return host;
}

// The pointer leads into AText's own buffer, so it holds only while that string lives unchanged.
const uint16_t *Utf16(const QString &AText)
{
    return reinterpret_cast<const uint16_t *>(AText.utf16());
}

QString TextOf(SetupWindowId AWindow)
{
    const SetupHostV1 &host = *Host();
    // The call without a buffer asks for the length, the second one fills the text. Callers must
    // have checked that a host is installed.
    const int32_t length = host.GetText(host.Context, AWindow, nullptr, 0);
    if (length <= 0)
        return QString();
    QString text(length, QChar(0));
    const int32_t got = host.GetText(host.Context, AWindow, reinterpret_cast<uint16_t *>(text.data()), length);
    text.truncate(qBound(0, got, length));
    return text;
}

// The memo's lines as a multi-line edit control has them: separated by
// CR LF, an empty control has one empty line.
QStringList LinesOf(const QString &AText)
{
    return AText.split(QStringLiteral("\r\n"));
}

// The character index where line ALine starts; -1 when there is no such
// line.
qsizetype LineIndex(const QStringList &ALines, qsizetype ALine)
{
    if (ALine < 0 || ALine >= ALines.size())
        return -1;
    qsizetype index = 0;
    for (qsizetype i = 0; i < ALine; ++i)
        index += ALines.at(i).size() + 2;
    return index;
}

} // namespace

void SetSetupHost(const SetupHostV1 *AHost)
{
    if (!AHost) {
        Host().reset();
        return;
    }
    // The size is tested before any later field is read. The writers call these functions without
    // a null check, so all six must be present; a refused table leaves the previous one installed.
    if (AHost->Size < sizeof(SetupHostV1) || AHost->Version != 1 || !AHost->GetText || !AHost->InsertText
        || !AHost->SetText || !AHost->SetProgress || !AHost->Show || !AHost->Pump)
        throw Exception(QStringLiteral("Nepodporovaná verze rozhraní instalátoru"));
    Host() = *AHost;
}

bool HasSetupHost()
{
    return Host().has_value();
}

void ProcessPendingMessages()
{
    if (Host())
        Host()->Pump(Host()->Context);
}

void SetWindowTextPump(SetupWindowId AWindow, const QString &AText)
{
    if (Host() && AWindow != 0)
        Host()->SetText(Host()->Context, AWindow, Utf16(AText), static_cast<int32_t>(AText.size()));
    ProcessPendingMessages();
}

void ClearWindowText(SetupWindowId AWindow)
{
    SetWindowTextPump(AWindow, QString());
}

void AppendMemoLine(SetupWindowId AWindow, const QString &AText)
{
    if (!Host() || AWindow == 0) {
        ProcessPendingMessages();
        return;
    }
    const QStringList lines = LinesOf(TextOf(AWindow));
    const qsizetype n = lines.size();
    const qsizetype last = lines.at(n - 1).size();
    // An empty last line is filled, otherwise a line past the end is wanted. "a" CR LF has the
    // lines "a" and "", so the target is 1 and the text goes in at index 3, followed by its own CR
    // LF.
    const qsizetype target = last == 0 ? n - 1 : n;
    if (target < 0) {
        ProcessPendingMessages();
        return;
    }
    qsizetype p = LineIndex(lines, target);
    QString insertion;
    if (p >= 0) {
        insertion = AText + QStringLiteral("\r\n");
    } else {
        // The target line does not exist yet, so the text goes to the end of the last line with
        // the CR LF in front: for "a" CR LF "b" that is index 3 + 1 = 4.
        p = LineIndex(lines, n - 1);
        if (p < 0 || lines.at(n - 1).isEmpty())
            return;
        p += lines.at(n - 1).size();
        insertion = QStringLiteral("\r\n") + AText;
    }
    Host()->InsertText(Host()->Context, AWindow, static_cast<int32_t>(p), Utf16(insertion),
                       static_cast<int32_t>(insertion.size()));
    ProcessPendingMessages();
}

void AppendMemoLineFmt(SetupWindowId AWindow, const QString &AFormat, const ScriptArray &AArgs)
{
    AppendMemoLine(AWindow, ScriptFormat::Format(AFormat, AArgs));
}

void ShowWindowPump(SetupWindowId AWindow, bool AVisible)
{
    if (Host() && AWindow != 0)
        Host()->Show(Host()->Context, AWindow, AVisible ? 1 : 0);
    ProcessPendingMessages();
}

void SetProgressBarPos(SetupWindowId AWindow, int APosition)
{
    if (Host() && AWindow != 0) {
        Host()->Show(Host()->Context, AWindow, 1);
        Host()->SetProgress(Host()->Context, AWindow, APosition);
    }
    ProcessPendingMessages();
}

TMDBProgress::TMDBProgress(SetupWindowId AMemo, std::function<bool()> AModuleGone)
    : FMemo(AMemo), FModuleGone(std::move(AModuleGone))
{
}

bool TMDBProgress::ShowProgress(TMDBProgressKind AKind, const QVariant &AData, const QString &AMsg)
{
    Q_UNUSED(AData);
    if (AKind == pkMsg || AKind == pkMsgProgress)
        AppendMemoLine(FMemo, AMsg);
    return true;
}

bool TMDBProgress::IsAborted()
{
    // An empty function must not be called, so without a callback the answer is false.
    return FModuleGone && FModuleGone();
}

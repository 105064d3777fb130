/*
 * Stands in for the installer's window with one string and two output streams. The constructor
 * fills a table of plain function pointers, and the text callbacks get the host back from the
 * context pointer. InsertText and SetText change the kept memo before they print, so a later
 * GetText sees what was written.
 */
#include "tools/ConsoleHost.h"

#include <algorithm>
#include <cstdio>

namespace {

QString Text(const uint16_t *AText, int32_t ALength)
{
    // The check keeps a negative length from reaching fromUtf16, which would take -1 as "read up
    // to the terminator".
    return AText && ALength > 0 ? QString::fromUtf16(reinterpret_cast<const char16_t *>(AText), ALength) : QString();
}

// AText with the memo's CR LF line ends as the console's.
void Print(FILE *AStream, QString AText)
{
    AText.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QByteArray bytes = AText.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), AStream);
    std::fflush(AStream);
}

} // namespace

TConsoleHost::TConsoleHost()
{
    FTable.Size = sizeof(SetupHostV1);
    FTable.Version = 1;
    FTable.Context = this;
    FTable.GetText = &GetText;
    FTable.InsertText = &InsertText;
    FTable.SetText = &SetText;
    FTable.SetProgress = [](void *, SetupWindowId, int32_t) {};
    FTable.Show = [](void *, SetupWindowId, int32_t) {};
    FTable.Pump = [](void *) {};
}

int32_t TConsoleHost::GetText(void *AContext, SetupWindowId AWindow, uint16_t *ABuffer, int32_t ACapacity)
{
    if (AWindow != Memo)
        return 0;
    const QString &memo = static_cast<TConsoleHost *>(AContext)->FMemo;
    // Copies at most ACapacity units and adds no terminator, but the full length is returned: a
    // memo of 10 with capacity 4 gives 4 units and returns 10.
    if (ABuffer)
        std::copy_n(memo.utf16(), std::clamp<qsizetype>(ACapacity, 0, memo.size()), ABuffer);
    return int32_t(memo.size());
}

void TConsoleHost::InsertText(void *AContext, SetupWindowId AWindow, int32_t APosition, const uint16_t *AText,
                              int32_t ALength)
{
    if (AWindow != Memo)
        return;
    QString &memo = static_cast<TConsoleHost *>(AContext)->FMemo;
    const QString text = Text(AText, ALength);
    // An out-of-range position is clamped: 99 in a memo of 5 appends.
    memo.insert(qBound(0, APosition, int32_t(memo.size())), text);
    Print(stdout, text);
}

void TConsoleHost::SetText(void *AContext, SetupWindowId AWindow, const uint16_t *AText, int32_t ALength)
{
    const QString text = Text(AText, ALength);
    if (AWindow == Memo) {
        static_cast<TConsoleHost *>(AContext)->FMemo = text;
        Print(stdout, text);
    } else if (AWindow == Label && !text.isEmpty()) {
        Print(stderr, text + QLatin1Char('\n'));
    }
}

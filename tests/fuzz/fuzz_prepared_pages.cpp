// libFuzzer target: the input is a saved prepared report (as a generated
// test keeps it in a database field). It is loaded twice: as it is, and as
// the pages block of a stream whose header and hash are made right, so
// that the input reaches the page reader past the hash check. Loading may
// refuse the input with EReportError; pages it accepts must save and load
// back unchanged. Anything else is a finding: a crash, a sanitizer report,
// another exception escaping, running out of memory or time.
//
// Seeds: tests/fuzz/corpus/fuzz_prepared_pages/ (whole streams; a stream
// without its 52-byte header is a block).

#include "platform/report/PreparedPages.h"
#include "platform/report/ReportError.h"

#include <QBuffer>
#include <QCryptographicHash>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

QByteArray LittleEndian(quint64 AValue, int ABytes)
{
    QByteArray bytes;
    for (int i = 0; i < ABytes; ++i)
        bytes.append(char(AValue >> (8 * i)));
    return bytes;
}

// The header of format version 1 before ABlock.
QByteArray WithHeader(const QByteArray &ABlock)
{
    return QByteArray("WRPAGES\x1A", 8) + LittleEndian(1, 4) + LittleEndian(quint64(ABlock.size()), 8)
           + QCryptographicHash::hash(ABlock, QCryptographicHash::Sha256) + ABlock;
}

void LoadAndRoundTrip(const QByteArray &AStream)
{
    report::PreparedPages pages;
    QBuffer input;
    input.setData(AStream);
    input.open(QIODevice::ReadOnly);
    try {
        pages.LoadFromStream(input);
    } catch (const report::EReportError &) {
        if (!pages.IsEmpty())
            std::abort(); // a refused stream left pages behind
        return;
    }
    QByteArray saved;
    QBuffer output(&saved);
    output.open(QIODevice::WriteOnly);
    pages.SaveToStream(output);
    report::PreparedPages again;
    output.close();
    output.open(QIODevice::ReadOnly);
    again.LoadFromStream(output);
    if (!(again == pages))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    LoadAndRoundTrip(input);
    LoadAndRoundTrip(WithHeader(input));
    return 0;
}

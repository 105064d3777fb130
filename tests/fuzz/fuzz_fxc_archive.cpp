// Fuzzes the .fxc archive reader: archives come from backups on removable
// media and from other computers. Besides crashes it checks that a read
// that succeeds never gives more bytes than the entry says it holds.

#include "dbadmin/UMDBFlexCompress.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    QBuffer src(&bytes);
    src.open(QIODevice::ReadOnly);
    TFBDBFlexCompressor compressor(false);
    QBuffer out;
    out.open(QIODevice::ReadWrite);
    try {
        compressor.ReadArchive(&src, QStringLiteral("fuzz.fxc"),
                               [&](const TFBDBFlexCompressor::TEntry &) -> QIODevice * {
                                   out.buffer().clear();
                                   out.seek(0);
                                   return &out;
                               },
                               [&](const TFBDBFlexCompressor::TEntry &AEntry, bool AOk) {
                                   if (AOk && static_cast<quint64>(out.size()) != AEntry.Size)
                                       abort();
                               });
    } catch (const Exception &) {
    }
    return 0;
}

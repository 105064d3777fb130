// Fuzzes the picture loader: pictures come from files users pick, from the
// clipboard and from database columns written by other programs. Besides
// crashes it checks that a picture that reads stays within the size the
// loader promises, and that it can be written as JPEG and read back.

#include "core/UPicture.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    QImage picture;
    if (!PictureLoadFromData(bytes, picture))
        return 0;
    if (picture.isNull() || picture.width() > PictureMaxSide || picture.height() > PictureMaxSide
        || picture.sizeInBytes() > qsizetype(PictureAllocationLimitMB) * 1024 * 1024)
        abort();
    // Small pictures only: writing a big one tells nothing new.
    if (qint64(picture.width()) * picture.height() <= 256 * 256) {
        bool ok = false;
        const QByteArray jpeg = PictureSaveToData(picture, QStringLiteral("jpg"), PictureIsGrey(picture), &ok);
        QImage back;
        if (!ok || !PictureLoadFromData(jpeg, back) || back.size() != picture.size())
            abort();
    }
    return 0;
}

/*
 * Shows pictures in a widget and moves them between QImage and bytes, files and the program's
 * windows. Loading starts from the bytes: a JPEG 2000 signature sends them to LoadJp2, other data
 * goes to QImageReader, and both paths check the size and hand out a picture only on success.
 * Saving to bytes or to a file ends in PictureSaveToDevice, which picks OpenJPEG or QImageWriter
 * by the extension. OpenJPEG works through callbacks that share one TJp2Memory, a byte array with
 * a position. The view announces a new picture through Update, so state its listeners may read has
 * to be set before that call.
 */
#include "core/UPicture.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QMimeData>
#include <QPainter>
#include <QSaveFile>
#include <QUndoStack>

#include <openjpeg.h>

#include <cstring>
#include <memory>

// ------------------------------------------------------------------- view

TImageView::TImageView(QWidget *AParent) : QWidget(AParent), FUndoStack(new QUndoStack(this))
{
    setMinimumSize(64, 64);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
}

// The grey flag is worked out before Update, because directly connected slots of PictureChanged
// run inside that call and may already ask JpegGrey. A null picture counts as not grey.
void TImageView::SetPicture(const QImage &APicture)
{
    FPicture = APicture;
    FJpegGrey = !FPicture.isNull() && PictureIsGrey(FPicture);
    Update();
}

void TImageView::ReplacePicture(const QImage &APicture)
{
    FPicture = APicture;
    Update();
}

// Not to be confused with QWidget::update, which it calls: that one only schedules a repaint, this
// one also emits PictureChanged. Code that just needs a redraw should call the lower-case one.
void TImageView::Update()
{
    update();
    emit PictureChanged();
}

QSize TImageView::sizeHint() const
{
    return {240, 240};
}

void TImageView::paintEvent(QPaintEvent *AEvent)
{
    QWidget::paintEvent(AEvent);
    if (FPicture.isNull())
        return;
    QPainter painter(this);
    QSize shown = FPicture.size();
    // Only a picture that exceeds the view in some direction is scaled, a smaller one keeps its
    // own size. A 480 x 240 picture in a 240 x 240 view becomes 240 x 120 and is drawn at (0, 60).
    if (shown.width() > width() || shown.height() > height())
        shown.scale(size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, FPicture);
}

void ClearImageView(TImageView *AView)
{
    if (!AView)
        return;
    // ReplacePicture leaves the JPEG flag alone and emits the change, so the flag is reset first;
    // the other way round listeners would see an empty view that still has the old flag.
    AView->SetJpegGrey(false);
    AView->ReplacePicture(QImage());
}

bool IsImageViewEmpty(const TImageView *AView)
{
    return !AView || AView->IsEmpty();
}

// ---------------------------------------------------------- pixel formats

int PicturePixelFormatCode(const QImage &APicture)
{
    struct TFormatCode
    {
        QImage::Format Format;
        int Code;
    };
    // Qt has no CMYK, CIELab or floating grey formats: codes 6, 7 and 9
    // are never given.
    static const TFormatCode Table[] = {
        {QImage::Format_Mono, 1},          {QImage::Format_MonoLSB, 1},
        {QImage::Format_Indexed8, 2},      {QImage::Format_Grayscale8, 3},
        {QImage::Format_Grayscale16, 4},   {QImage::Format_RGB32, 5},
        {QImage::Format_ARGB32, 5},        {QImage::Format_ARGB32_Premultiplied, 5},
        {QImage::Format_RGB888, 5},        {QImage::Format_BGR888, 5},
        {QImage::Format_RGBX8888, 5},      {QImage::Format_RGBA8888, 5},
        {QImage::Format_RGBA8888_Premultiplied, 5},
        {QImage::Format_RGB16, 5},         {QImage::Format_RGB555, 5},
        {QImage::Format_RGB666, 5},        {QImage::Format_RGB444, 5},
        {QImage::Format_RGBX64, 8},        {QImage::Format_RGBA64, 8},
        {QImage::Format_RGBA64_Premultiplied, 8},
    };
    if (APicture.isNull())
        return 0;
    // The first matching row wins. Format_RGBA8888 gives 5, while a format without a row, such as
    // Format_Alpha8, falls through to 0, the same answer as for a null picture.
    for (const TFormatCode &row : Table)
        if (row.Format == APicture.format())
            return row.Code;
    return 0;
}

bool PictureIsGrey(const QImage &APicture)
{
    if (APicture.isNull())
        return false;
    // These two formats can hold nothing but grey, so the colours need no examining. For other
    // formats isGrayscale has to look at the pixels or the colour table, which takes time on a
    // large picture.
    if (APicture.format() == QImage::Format_Grayscale8 || APicture.format() == QImage::Format_Grayscale16)
        return true;
    return APicture.isGrayscale();
}

// ------------------------------------------------------------ JPEG 2000

namespace {

bool IsJp2Type(const QString &AType)
{
    const QString t = AType.toLower();
    return t == QLatin1String("jp2") || t == QLatin1String("j2k") || t == QLatin1String("jpc")
        || t == QLatin1String("j2c");
}

const char Jp2Signature[] = "\x00\x00\x00\x0C\x6A\x50\x20\x20\x0D\x0A\x87\x0A";
const char J2kSignature[] = "\xFF\x4F\xFF\x51";

// The length is passed in and memcmp is used because a signature may contain zero bytes, at which
// string functions would stop. Data shorter than the signature does not match and is not read past
// its end.
bool StartsWith(const QByteArray &AData, const char *ASig, int ALength)
{
    return AData.size() >= ALength && std::memcmp(AData.constData(), ASig, size_t(ALength)) == 0;
}

// The bytes OpenJPEG reads from or writes to.
struct TJp2Memory
{
    // Borrowed, not owned: the byte array must outlive the stream that works on it.
    QByteArray *Data;
    // The read, write, skip and seek callbacks all move this one position. It can lie beyond the
    // end of the data after a skip or seek; Jp2Read then reports the end.
    qint64 Pos = 0;
};

// Hands out what is left, up to the size asked for. With 100 bytes and Pos at 90, a request for 64
// copies 10 and moves Pos to 100; the next call returns -1 cast to the unsigned type, which is
// OpenJPEG's mark for the end of the stream.
OPJ_SIZE_T Jp2Read(void *ABuffer, OPJ_SIZE_T ASize, void *AUser)
{
    auto *m = static_cast<TJp2Memory *>(AUser);
    const qint64 left = m->Data->size() - m->Pos;
    if (left <= 0)
        return OPJ_SIZE_T(-1);
    const qint64 n = std::min<qint64>(left, qint64(ASize));
    std::memcpy(ABuffer, m->Data->constData() + m->Pos, size_t(n));
    m->Pos += n;
    return OPJ_SIZE_T(n);
}

// Writes at the current position, not at the end, since the encoder may seek back to fill in a
// length. The array only ever grows: 4 bytes written at position 10 of 100 overwrite in place and
// the size stays 100.
OPJ_SIZE_T Jp2Write(void *ABuffer, OPJ_SIZE_T ASize, void *AUser)
{
    auto *m = static_cast<TJp2Memory *>(AUser);
    const qint64 end = m->Pos + qint64(ASize);
    if (end > m->Data->size())
        m->Data->resize(end);
    std::memcpy(m->Data->data() + m->Pos, ABuffer, ASize);
    m->Pos = end;
    return ASize;
}

OPJ_OFF_T Jp2Skip(OPJ_OFF_T ACount, void *AUser)
{
    auto *m = static_cast<TJp2Memory *>(AUser);
    // A negative count moves back. A target before the first byte is refused with -1 and leaves
    // Pos unchanged.
    const qint64 target = m->Pos + ACount;
    if (target < 0)
        return -1;
    m->Pos = target;
    return ACount;
}

OPJ_BOOL Jp2Seek(OPJ_OFF_T APos, void *AUser)
{
    auto *m = static_cast<TJp2Memory *>(AUser);
    if (APos < 0)
        return OPJ_FALSE;
    m->Pos = APos;
    return OPJ_TRUE;
}

// Swallows OpenJPEG's messages; a failure reaches the callers through the return values of the
// library calls instead.
void Jp2Quiet(const char *, void *)
{
}

// opj_codec_t and opj_stream_t are both plain pointers: one deleter each.
struct TJp2CodecDeleter
{
    void operator()(opj_codec_t *c) const { opj_destroy_codec(c); }
};
struct TJp2StreamDeleter
{
    void operator()(opj_stream_t *s) const { opj_stream_destroy(s); }
};
struct TJp2ImageDeleter
{
    void operator()(opj_image_t *i) const { opj_image_destroy(i); }
};
using TJp2Codec = std::unique_ptr<opj_codec_t, TJp2CodecDeleter>;
using TJp2Stream = std::unique_ptr<opj_stream_t, TJp2StreamDeleter>;
using TJp2Image = std::unique_ptr<opj_image_t, TJp2ImageDeleter>;

TJp2Stream MakeStream(TJp2Memory &AMemory, bool AInput)
{
    TJp2Stream stream(opj_stream_create(64 * 1024, AInput ? OPJ_TRUE : OPJ_FALSE));
    if (!stream)
        return stream;
    // The stream keeps the address of AMemory, so the caller's object must live longer than the
    // stream. The null pointer is the free function: destroying the stream leaves AMemory alone.
    opj_stream_set_user_data(stream.get(), &AMemory, nullptr);
    if (AInput) {
        opj_stream_set_user_data_length(stream.get(), OPJ_UINT64(AMemory.Data->size()));
        opj_stream_set_read_function(stream.get(), Jp2Read);
    } else {
        opj_stream_set_write_function(stream.get(), Jp2Write);
    }
    opj_stream_set_skip_function(stream.get(), Jp2Skip);
    opj_stream_set_seek_function(stream.get(), Jp2Seek);
    return stream;
}

void QuietCodec(opj_codec_t *ACodec)
{
    opj_set_info_handler(ACodec, Jp2Quiet, nullptr);
    opj_set_warning_handler(ACodec, Jp2Quiet, nullptr);
    opj_set_error_handler(ACodec, Jp2Quiet, nullptr);
}

// One component's sample scaled to 8 bits.
inline int Sample8(const opj_image_comp_t &AComp, size_t AIndex)
{
    // The precision must be 1 to 16, otherwise the shifts below are not valid; LoadJp2 checks this
    // before it calls.
    int v = AComp.data[AIndex];
    // Signed samples are moved up to start at zero: with 8 bits, -128 becomes 0 and 127 becomes
    // 255.
    if (AComp.sgnd)
        v += 1 << (AComp.prec - 1);
    // Deeper samples lose their low bits: with 12 bits the shift is 4, and 4095 becomes 255.
    if (AComp.prec > 8)
        v >>= AComp.prec - 8;
    else if (AComp.prec < 8)
        v <<= 8 - AComp.prec;
    return std::clamp(v, 0, 255);
}

// AData is taken by value because TJp2Memory needs a non-const pointer. Reading goes through
// constData, so the shared bytes are not copied.
bool LoadJp2(QByteArray AData, QImage &APicture)
{
    const bool jp2 = StartsWith(AData, Jp2Signature, 12);
    TJp2Codec codec(opj_create_decompress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K));
    if (!codec)
        return false;
    QuietCodec(codec.get());
    opj_dparameters_t params;
    opj_set_default_decoder_parameters(&params);
    if (!opj_setup_decoder(codec.get(), &params))
        return false;
    TJp2Memory memory{&AData};
    TJp2Stream stream = MakeStream(memory, true);
    if (!stream)
        return false;
    opj_image_t *header = nullptr;
    if (!opj_read_header(stream.get(), codec.get(), &header))
        return false;
    // Takes ownership of the image the library allocated, so each return below frees it.
    TJp2Image image(header);
    // The header decides how much the decoder will allocate: check it
    // before decoding a single tile.
    const qint64 width = qint64(image->x1) - qint64(image->x0);
    const qint64 height = qint64(image->y1) - qint64(image->y0);
    const int comps = int(image->numcomps);
    if (width <= 0 || height <= 0 || width > PictureMaxSide || height > PictureMaxSide || (comps != 1 && comps != 3 && comps != 4))
        return false;
    const qint64 limit = qint64(PictureAllocationLimitMB) * 1024 * 1024;
    // The first product is the decoder's 32-bit samples, the second the QImage with 4 bytes a
    // pixel. One component of 8192 x 8192 takes exactly 256 MB and passes; three components of
    // that size take 768 MB and fail. The 64-bit operands keep the products from overflowing.
    if (width * height * comps * qint64(sizeof(OPJ_INT32)) > limit || width * height * 4 > limit)
        return false;
    for (int c = 0; c < comps; ++c) {
        const opj_image_comp_t &comp = image->comps[c];
        // The pixel loop uses one index for all components, so a subsampled one, which holds fewer
        // samples, is refused. The precision limits are those Sample8 relies on.
        if (comp.dx != 1 || comp.dy != 1 || comp.prec < 1 || comp.prec > 16)
            return false;
    }
    if (!opj_decode(codec.get(), stream.get(), image.get()) || !opj_end_decompress(codec.get(), stream.get()))
        return false;
    for (int c = 0; c < comps; ++c) {
        const opj_image_comp_t &comp = image->comps[c];
        // Checked again on the decoded image: the loop below reads width * height samples from
        // each component, and a missing or smaller buffer would be read past its end.
        if (!comp.data || qint64(comp.w) != width || qint64(comp.h) != height || comp.prec < 1 || comp.prec > 16)
            return false;
    }
    const int w = int(width);
    const int h = int(height);
    QImage picture(w, h, comps == 1 ? QImage::Format_Grayscale8 : (comps == 4 ? QImage::Format_ARGB32 : QImage::Format_RGB32));
    if (picture.isNull())
        return false;
    for (int y = 0; y < h; ++y) {
        uchar *line = picture.scanLine(y);
        for (int x = 0; x < w; ++x) {
            const size_t i = size_t(y) * size_t(w) + size_t(x);
            if (comps == 1) {
                line[x] = uchar(Sample8(image->comps[0], i));
            } else {
                const int a = comps == 4 ? Sample8(image->comps[3], i) : 255;
                reinterpret_cast<QRgb *>(line)[x] = qRgba(Sample8(image->comps[0], i), Sample8(image->comps[1], i),
                                                          Sample8(image->comps[2], i), a);
            }
        }
    }
    APicture = picture;
    return true;
}

bool SaveJp2(const QImage &APicture, const QString &AFileType, QByteArray &AOut)
{
    // Decided by the pixel format alone: an RGB picture whose pixels all happen to be grey is
    // still written with three components.
    const bool grey = APicture.format() == QImage::Format_Grayscale8 || APicture.format() == QImage::Format_Grayscale16;
    const bool alpha = !grey && APicture.hasAlphaChannel();
    // After this the copy loop meets just two layouts, one byte a pixel or one QRgb a pixel.
    // Palette and mono pictures become RGB here, with alpha if they have any.
    const QImage source = grey ? APicture.convertToFormat(QImage::Format_Grayscale8)
                               : APicture.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    const int comps = grey ? 1 : (alpha ? 4 : 3);
    const int w = source.width();
    const int h = source.height();
    opj_image_cmptparm_t parms[4];
    std::memset(parms, 0, sizeof parms);
    for (int c = 0; c < comps; ++c) {
        parms[c].dx = 1;
        parms[c].dy = 1;
        parms[c].w = OPJ_UINT32(w);
        parms[c].h = OPJ_UINT32(h);
        parms[c].prec = 8;
        parms[c].sgnd = 0;
    }
    TJp2Image image(opj_image_create(OPJ_UINT32(comps), parms, grey ? OPJ_CLRSPC_GRAY : OPJ_CLRSPC_SRGB));
    if (!image)
        return false;
    image->x0 = 0;
    image->y0 = 0;
    image->x1 = OPJ_UINT32(w);
    image->y1 = OPJ_UINT32(h);
    // Marks the fourth component as opacity, so that readers do not take it for another colour.
    if (alpha)
        image->comps[3].alpha = 1;
    for (int y = 0; y < h; ++y) {
        const uchar *line = source.constScanLine(y);
        for (int x = 0; x < w; ++x) {
            const size_t i = size_t(y) * size_t(w) + size_t(x);
            if (grey) {
                image->comps[0].data[i] = line[x];
            } else {
                const QRgb px = reinterpret_cast<const QRgb *>(line)[x];
                image->comps[0].data[i] = qRed(px);
                image->comps[1].data[i] = qGreen(px);
                image->comps[2].data[i] = qBlue(px);
                if (alpha)
                    image->comps[3].data[i] = qAlpha(px);
            }
        }
    }
    // Of the JPEG 2000 extensions only jp2 gets the container format; j2k, jpc and j2c get the
    // bare codestream.
    const bool jp2 = AFileType.toLower() == QLatin1String("jp2");
    TJp2Codec codec(opj_create_compress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K));
    if (!codec)
        return false;
    QuietCodec(codec.get());
    opj_cparameters_t params;
    opj_set_default_encoder_parameters(&params);
    // One lossless layer (the reversible wavelet): a picture saved and
    // read again is the same picture.
    params.tcp_numlayers = 1;
    params.tcp_rates[0] = 0;
    params.cp_disto_alloc = 1;
    params.irreversible = 0;
    // Each resolution level halves the picture: a small one has fewer.
    int levels = 1;
    // Counts how often the shorter side can be halved before it reaches zero, up to 6. A side of
    // 10 gives 5, 2, 1 and then 0, so 4 levels; a side of 1 gives 1, and 32 or more gives 6.
    while (levels < 6 && (std::min(w, h) >> levels) > 0)
        ++levels;
    params.numresolution = levels;
    // The colour transform mixes the first three components, so it is switched on only when there
    // are at least three; alpha is not part of it.
    params.tcp_mct = comps >= 3 ? 1 : 0;
    if (!opj_setup_encoder(codec.get(), &params, image.get()))
        return false;
    QByteArray out;
    TJp2Memory memory{&out};
    TJp2Stream stream = MakeStream(memory, false);
    if (!stream)
        return false;
    if (!opj_start_compress(codec.get(), image.get(), stream.get()) || !opj_encode(codec.get(), stream.get())
        || !opj_end_compress(codec.get(), stream.get()))
        return false;
    // The stream refers to memory and through it to out, so it is released before the bytes are
    // handed over. AOut is not touched on the failing paths above.
    stream.reset();
    AOut = out;
    return true;
}

// The types Qt's plug-ins write for us (GIF and TGA are read only).
const QStringList &QtWriteTypes()
{
    static const QStringList Types{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                   QStringLiteral("bmp"), QStringLiteral("tif"), QStringLiteral("tiff"),
                                   QStringLiteral("ppm"), QStringLiteral("pxm"), QStringLiteral("pgm"), QStringLiteral("pbm"),
                                   QStringLiteral("ico"), QStringLiteral("cur"), QStringLiteral("wbmp")};
    return Types;
}

// Turns an extension into the name Qt's plug-ins use: "JPE" gives "jpeg", "tif" gives "tiff". One
// without an alias is just lower-cased, so the result may be a format Qt does not know.
QByteArray QtFormatOf(const QString &AFileType)
{
    const QString t = AFileType.toLower();
    if (t == QLatin1String("jpg") || t == QLatin1String("jpeg") || t == QLatin1String("jpe") || t == QLatin1String("jif"))
        return "jpeg";
    if (t == QLatin1String("tif"))
        return "tiff";
    if (t == QLatin1String("pxm"))
        return "ppm";
    if (t == QLatin1String("dib") || t == QLatin1String("rle"))
        return "bmp";
    return t.toLatin1();
}

} // namespace

// -------------------------------------------------------------- reading

bool PictureLoadFromData(const QByteArray &AData, QImage &APicture, const QString &AFormatHint)
{
    if (AData.isEmpty() || AData.size() > PictureMaxDataBytes)
        return false;
    // The signature decides, not the hint, so a JPEG 2000 file with a wrong extension still
    // reaches OpenJPEG.
    if (StartsWith(AData, Jp2Signature, 12) || StartsWith(AData, J2kSignature, 4))
        return LoadJp2(AData, APicture);
    QBuffer buffer;
    buffer.setData(AData);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, AFormatHint.isEmpty() ? QByteArray() : QtFormatOf(AFormatHint));
    reader.setDecideFormatFromContent(true);
    reader.setAllocationLimit(PictureAllocationLimitMB);
    // Asked before reading so that an overlong picture is turned down without decoding it. The
    // size is invalid when the format cannot tell it in advance.
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > PictureMaxSide || size.height() > PictureMaxSide))
        return false;
    QImage picture;
    if (!reader.read(&picture) || picture.isNull())
        return false;
    // Some formats tell their size only once read.
    if (picture.width() > PictureMaxSide || picture.height() > PictureMaxSide)
        return false;
    APicture = picture;
    return true;
}

bool PictureLoadFromFile(const QString &AFileName, QImage &APicture)
{
    QFile file(AFileName);
    // The size is tested before readAll, so an oversized file is never pulled into memory.
    if (!file.open(QIODevice::ReadOnly) || file.size() > PictureMaxDataBytes)
        return false;
    return PictureLoadFromData(file.readAll(), APicture, QFileInfo(AFileName).suffix());
}

bool PictureCanRead(const QString &AFileType)
{
    if (IsJp2Type(AFileType))
        return true;
    return QImageReader::supportedImageFormats().contains(QtFormatOf(AFileType));
}

bool PictureCanWrite(const QString &AFileType)
{
    if (IsJp2Type(AFileType))
        return true;
    // The list is asked for the extension itself, not for Qt's name of it, so an alias can be
    // readable but not writable: "jpe" maps to "jpeg" for reading but is not in the list.
    return QtWriteTypes().contains(AFileType.toLower())
        && QImageWriter::supportedImageFormats().contains(QtFormatOf(AFileType));
}

// -------------------------------------------------------------- writing

bool PictureSaveToDevice(const QImage &APicture, QIODevice &ADevice, const QString &AFileType, bool AGreyJpeg)
{
    if (APicture.isNull() || !PictureCanWrite(AFileType))
        return false;
    if (IsJp2Type(AFileType)) {
        QByteArray bytes;
        return SaveJp2(APicture, AFileType, bytes) && ADevice.write(bytes) == bytes.size();
    }
    const QByteArray format = QtFormatOf(AFileType);
    QImage picture = APicture;
    if (format == "jpeg") {
        // JPEG has no transparency; a grey one is written with a single
        // component, which keeps it small.
        if (AGreyJpeg)
            picture = picture.convertToFormat(QImage::Format_Grayscale8);
        else if (picture.hasAlphaChannel() || picture.format() == QImage::Format_Grayscale8)
            picture = picture.convertToFormat(QImage::Format_RGB32);
    }
    QImageWriter writer(&ADevice, format);
    if (format == "jpeg")
        writer.setQuality(90);
    return writer.write(picture);
}

QByteArray PictureSaveToData(const QImage &APicture, const QString &AFileType, bool AGreyJpeg, bool *AOk)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const bool ok = PictureSaveToDevice(APicture, buffer, AFileType, AGreyJpeg);
    if (AOk)
        *AOk = ok;
    // On failure the buffer may already hold part of a picture; the caller gets an empty array
    // instead.
    return ok ? buffer.data() : QByteArray();
}

bool PictureSaveToFile(const QImage &APicture, const QString &AFileName, bool AGreyJpeg)
{
    // QSaveFile writes to a temporary file and puts it in place of the target in commit, so a
    // failure before that leaves an existing file as it was.
    QSaveFile file(AFileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (!PictureSaveToDevice(APicture, file, QFileInfo(AFileName).suffix(), AGreyJpeg)) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// ------------------------------------------------------------ clipboard

bool ClipboardHasImage()
{
    // The clipboard belongs to QGuiApplication; in a console program, or before the application
    // object exists, the answer is simply false.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    if (!data)
        return false;
    if (data->hasImage())
        return true;
    // Also accepts an image MIME type that hasImage did not report. Only the type's name is looked
    // at, nothing is decoded.
    for (const QString &format : data->formats())
        if (format.startsWith(QLatin1String("image/")))
            return true;
    return false;
}

// -------------------------------------------------------------- capture

QImage CaptureScreen(const QWidget *AExcept)
{
    QList<QWidget *> windows;
    QRect area;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w == AExcept || !w->isVisible() || w->isMinimized() || w->windowType() == Qt::ToolTip
            || w->windowType() == Qt::Popup)
            continue;
        windows.append(w);
        // The union of all windows becomes the picture. Windows of 200 x 100 at (100, 100) and 300
        // x 200 at (250, 150) give 450 x 250, and the second is drawn at (150, 50).
        area |= w->geometry();
    }
    if (windows.isEmpty() || area.isEmpty())
        return {};
    QImage picture(area.size(), QImage::Format_RGB32);
    // A new QImage has undefined pixels, and gaps between the windows are not painted over later.
    picture.fill(Qt::white);
    QPainter painter(&picture);
    // The windows stacked in the order the application keeps them.
    for (QWidget *w : windows)
        painter.drawPixmap(w->geometry().topLeft() - area.topLeft(), w->grab());
    return picture;
}

bool CaptureScreenToFile(const QString &AFileName)
{
    const QImage picture = CaptureScreen();
    return !picture.isNull() && PictureSaveToFile(picture, AFileName);
}

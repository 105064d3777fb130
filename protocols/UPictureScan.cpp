/*
 * Talks to SANE to list the attached scanners and to read one page into a QImage. Each operation
 * starts its own SANE session, and a scan also opens the device inside it; both are local objects,
 * so an early return closes the device first and ends SANE after it. ScanPage sets the resolution,
 * starts the scan, collects the raw bytes and turns them into pixels once the last block has
 * arrived. The only state kept between calls is the source picker, which PickScanSource asks
 * instead of showing its own dialog.
 */
#include "protocols/UPictureScan.h"

#include "core/UPicture.h"

#include <QApplication>
#include <QInputDialog>

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <cstring>

QString TScanDevice::Caption() const
{
    // The three values are filled in by one arg call, so a percent sign inside a vendor or model
    // is not taken for a placeholder. simplified() removes the gap an empty part leaves: no
    // vendor, "Flatbed" and "test:0" give "Flatbed (test:0)".
    return QStringLiteral("%1 %2 (%3)").arg(Vendor, Model, Name).simplified();
}

namespace {

// SANE started for one operation and ended with it.
class TSaneSession
{
public:
    TSaneSession() { FStatus = sane_init(nullptr, nullptr); }
    // sane_exit answers a successful sane_init only. A TSaneDevice must be declared after its
    // session, because locals are destroyed in reverse order and the handle has to be closed while
    // SANE still runs.
    ~TSaneSession()
    {
        if (FStatus == SANE_STATUS_GOOD)
            sane_exit();
    }
    bool Good() const { return FStatus == SANE_STATUS_GOOD; }
    SANE_Status Status() const { return FStatus; }

private:
    SANE_Status FStatus;
};

// An open device, closed (and its scan cancelled) on every way out.
class TSaneDevice
{
public:
    explicit TSaneDevice(const QString &AName) { FStatus = sane_open(AName.toUtf8().constData(), &FHandle); }
    ~TSaneDevice()
    {
        if (FStatus == SANE_STATUS_GOOD) {
            // The scan is cancelled before the handle is closed. This also ends a scan that was
            // read to its end, so ScanPage needs no cancel of its own on any return.
            sane_cancel(FHandle);
            sane_close(FHandle);
        }
    }
    bool Good() const { return FStatus == SANE_STATUS_GOOD; }
    SANE_Status Status() const { return FStatus; }
    SANE_Handle Handle() const { return FHandle; }

private:
    SANE_Handle FHandle = nullptr;
    SANE_Status FStatus;
};

void SetError(QString *AError, const QString &AText)
{
    if (AError)
        *AError = AText;
}

QString StatusText(SANE_Status AStatus)
{
    return QString::fromUtf8(sane_strstatus(AStatus));
}

// The static inside the function is created at the first call, so a picker can be installed at any
// time, even before other globals are ready. It starts empty, which means the dialog.
TScanSourcePicker &Picker()
{
    static TScanSourcePicker picker;
    return picker;
}

// Drawings need no more than 150 dpi, and some devices start with a
// resolution too small to use: set it where the device lets us.
void SetScanResolution(SANE_Handle AHandle, int ADpi)
{
    // Option 0 of a SANE device holds the number of its options, itself included, so the search
    // runs from 1 to count - 1.
    SANE_Int count = 0;
    if (sane_control_option(AHandle, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD)
        return;
    for (SANE_Int i = 1; i < count; ++i) {
        const SANE_Option_Descriptor *option = sane_get_option_descriptor(AHandle, i);
        if (!option || !option->name || std::strcmp(option->name, SANE_NAME_SCAN_RESOLUTION) != 0
            || !SANE_OPTION_IS_SETTABLE(option->cap) || !SANE_OPTION_IS_ACTIVE(option->cap)
            || option->size != SANE_Int(sizeof(SANE_Word)))
            continue;
        // The word must be written in the option's own type: for 150 dpi an integer option gets
        // 150, a fixed-point one 150 * 65536 = 9830400.
        SANE_Word value;
        if (option->type == SANE_TYPE_INT)
            value = ADpi;
        else if (option->type == SANE_TYPE_FIXED)
            value = SANE_FIX(ADpi);
        else
            return;
        // A device that accepts only other values keeps its own.
        sane_control_option(AHandle, i, SANE_ACTION_SET_VALUE, &value, nullptr);
        return;
    }
}

} // namespace

QList<TScanDevice> ScanDevices(QString *AError)
{
    QList<TScanDevice> result;
    TSaneSession session;
    if (!session.Good()) {
        SetError(AError, StatusText(session.Status()));
        return result;
    }
    const SANE_Device **list = nullptr;
    const SANE_Status status = sane_get_devices(&list, SANE_TRUE);
    if (status != SANE_STATUS_GOOD || !list) {
        SetError(AError, StatusText(status));
        return result;
    }
    // The list ends with a null pointer and its strings belong to SANE. They are copied into
    // QStrings here because the session ends when this function returns.
    for (int i = 0; list[i]; ++i)
        result.append({QString::fromUtf8(list[i]->name), QString::fromUtf8(list[i]->vendor),
                       QString::fromUtf8(list[i]->model), QString::fromUtf8(list[i]->type)});
    return result;
}

bool ScanPage(const QString &ADevice, QImage &APicture, QString *AError, const std::function<bool()> &ACancelled)
{
    TSaneSession session;
    if (!session.Good()) {
        SetError(AError, StatusText(session.Status()));
        return false;
    }
    TSaneDevice device(ADevice);
    if (!device.Good()) {
        SetError(AError, StatusText(device.Status()));
        return false;
    }
    SetScanResolution(device.Handle(), 150);
    // The resolution is set before the start because it decides the size of the page. The
    // parameters are asked after it, since SANE gives them as an estimate until the scan has
    // begun.
    SANE_Status status = sane_start(device.Handle());
    if (status != SANE_STATUS_GOOD) {
        SetError(AError, StatusText(status));
        return false;
    }
    SANE_Parameters params;
    status = sane_get_parameters(device.Handle(), &params);
    if (status != SANE_STATUS_GOOD) {
        SetError(AError, StatusText(status));
        return false;
    }
    // One frame of grey or interleaved colour; separate colour passes are
    // not read.
    const bool grey = params.format == SANE_FRAME_GRAY;
    // These checks carry the code below: a positive bytes_per_line allows the division that yields
    // the line count, and the accepted depths are the ones the pixel loop can unpack. One bit per
    // sample is taken for grey pages only.
    if ((!grey && params.format != SANE_FRAME_RGB) || !params.last_frame
        || (params.depth != 1 && params.depth != 8 && params.depth != 16) || (!grey && params.depth == 1)
        || params.pixels_per_line <= 0 || params.bytes_per_line <= 0 || params.pixels_per_line > PictureMaxSide) {
        SetError(AError, QStringLiteral("Nepodporovaný formát skenovaného obrázku"));
        return false;
    }
    // Sizes are counted in 64 bits so that bytes per line times lines cannot overflow an int. The
    // raw data may take a quarter of the allocation limit: a limit of 256 MB would allow 64 MB.
    const qint64 bpl = params.bytes_per_line;
    const qint64 limit = qint64(PictureAllocationLimitMB) * 1024 * 1024 / 4;
    QByteArray data;
    // A scanner may not know the page length beforehand and then reports no positive line count.
    // Nothing is reserved in that case, and the check inside the loop limits the data as it grows.
    if (params.lines > 0) {
        if (bpl * params.lines > limit) {
            SetError(AError, QStringLiteral("Skenovaný obrázek je příliš velký"));
            return false;
        }
        data.reserve(bpl * params.lines);
    }
    QByteArray block(64 * 1024, Qt::Uninitialized);
    for (;;) {
        if (ACancelled && ACancelled()) {
            SetError(AError, StatusText(SANE_STATUS_CANCELLED));
            return false;
        }
        SANE_Int read = 0;
        status = sane_read(device.Handle(), reinterpret_cast<SANE_Byte *>(block.data()), SANE_Int(block.size()), &read);
        if (status == SANE_STATUS_EOF)
            break;
        if (status != SANE_STATUS_GOOD) {
            SetError(AError, StatusText(status));
            return false;
        }
        // Checked again for each block, before it is appended, because the device can deliver more
        // than the announced number of lines.
        if (data.size() + read > limit) {
            SetError(AError, QStringLiteral("Skenovaný obrázek je příliš velký"));
            return false;
        }
        data.append(block.constData(), read);
    }
    // The height comes from the bytes received, not from the announced lines. An incomplete last
    // line is dropped: 1050 bytes at 100 per line make 10 lines.
    const int lines = int(data.size() / bpl);
    const int width = params.pixels_per_line;
    if (lines <= 0) {
        SetError(AError, QStringLiteral("Skener nevrátil žádná data"));
        return false;
    }
    QImage picture(width, lines, grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    if (picture.isNull())
        return false;
    const int samples = grey ? 1 : 3;
    // A line must hold all its pixels, or the loop below would read past it. A colour line of 1240
    // pixels at 8 bits needs 3720 bytes, a line-art one of 10 pixels needs 2. Longer lines are
    // fine: the padding is skipped, as each line starts at y * bpl.
    if (bpl < (params.depth == 1 ? (width + 7) / 8 : qint64(width) * samples * (params.depth / 8))) {
        SetError(AError, QStringLiteral("Nepodporovaný formát skenovaného obrázku"));
        return false;
    }
    for (int y = 0; y < lines; ++y) {
        const auto *src = reinterpret_cast<const uchar *>(data.constData() + qint64(y) * bpl);
        uchar *dst = picture.scanLine(y);
        for (int x = 0; x < width; ++x) {
            // 16-bit samples come in the machine's byte order: the high
            // byte of each is enough for the picture.
            auto sample = [&](int AIndex) -> int {
                if (params.depth == 8)
                    return src[AIndex];
                quint16 v;
                // Copied byte by byte because the sample need not lie on an address suitable for a
                // quint16. The value 0xABCD gives 0xAB.
                std::memcpy(&v, src + 2 * AIndex, 2);
                return v >> 8;
            };
            // Line art packs eight pixels into a byte, the leftmost in the highest bit: x = 10 is
            // read from byte 1, shifted right by 5.
            if (grey) {
                // In line art a set bit is black.
                dst[x] = params.depth == 1 ? ((src[x / 8] >> (7 - x % 8)) & 1 ? 0 : 255) : uchar(sample(x));
            } else {
                reinterpret_cast<QRgb *>(dst)[x] = qRgb(sample(3 * x), sample(3 * x + 1), sample(3 * x + 2));
            }
        }
    }
    // The caller's picture is replaced only here, so a failed or cancelled scan leaves it as it
    // was.
    APicture = picture;
    return true;
}

void SetScanSourcePicker(TScanSourcePicker APicker)
{
    Picker() = std::move(APicker);
}

QString PickScanSource()
{
    // No error text is requested, so a SANE that fails to start looks the same as a machine
    // without scanners. An installed picker is asked even when the list is empty.
    const QList<TScanDevice> devices = ScanDevices();
    if (Picker())
        return Picker()(devices);
    if (devices.isEmpty())
        return {};
    QStringList captions;
    for (const TScanDevice &d : devices)
        captions << d.Caption();
    bool ok = false;
    const QString chosen = QInputDialog::getItem(QApplication::activeWindow(), QStringLiteral("Vybrat zdroj"),
                                                 QStringLiteral("Skener:"), captions, 0, false, &ok);
    if (!ok)
        return {};
    // The dialog's list is not editable, so the chosen text is one of the captions and its
    // position there is the device's position in the list.
    return devices.at(captions.indexOf(chosen)).Name;
}

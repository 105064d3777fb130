#pragma once
// Picture routines of the program: a view that shows a picture shrunk to
// fit, reading and writing pictures from and to bytes and files (JPEG 2000
// through OpenJPEG, everything else through Qt's image plug-ins), the
// pixel-format codes, the clipboard test and the capture of the program's
// windows that the error report attaches.
//
// Pictures come from outside (files, database columns, the clipboard): a
// damaged or oversized one makes the loader answer false; it never crashes
// and never allocates more than PictureAllocationLimitMB.

#include <QImage>
#include <QWidget>

class QIODevice;
class QUndoStack;

// The most memory one decoded picture may take (megabytes), and the most
// bytes a picture file or column may hold.
constexpr int PictureAllocationLimitMB = 256;
constexpr qint64 PictureMaxDataBytes = 128LL * 1024 * 1024;
// The longest side a picture read may have.
constexpr int PictureMaxSide = 32768;

// A picture widget: shows its picture shrunk to fit (never enlarged),
// keeps the JPEG colour space the picture is to be saved with and an undo
// stack for the editing steps.
class TImageView : public QWidget
{
    Q_OBJECT
public:
    explicit TImageView(QWidget *AParent = nullptr);

    const QImage &Picture() const { return FPicture; }
    // Sets the picture and reports the change; the JPEG colour space
    // follows the picture (grey for a grey-scale one).
    void SetPicture(const QImage &APicture);
    // Replaces the picture and keeps the JPEG colour space as it is.
    void ReplacePicture(const QImage &APicture);
    bool IsEmpty() const { return FPicture.isNull(); }

    // True: a JPEG of this picture is written with one grey component.
    bool JpegGrey() const { return FJpegGrey; }
    void SetJpegGrey(bool AValue) { FJpegGrey = AValue; }

    QUndoStack *UndoStack() const { return FUndoStack; }

    // Reports a change of the picture to the view's listeners.
    void Update();

    QSize sizeHint() const override;

signals:
    void PictureChanged();

protected:
    void paintEvent(class QPaintEvent *AEvent) override;

private:
    QImage FPicture;
    bool FJpegGrey = false;
    QUndoStack *FUndoStack;
};

// Blanks the view, frees its picture and reports the change.
void ClearImageView(TImageView *AView);
// Whether the view holds no picture (a missing view holds none).
bool IsImageViewEmpty(const TImageView *AView);

// The code of the picture's pixel format (1 two colours … 9 CIELab, 0 for
// none of them): one table maps Qt's formats to the codes.
int PicturePixelFormatCode(const QImage &APicture);

// True when every pixel of the picture is a grey level.
bool PictureIsGrey(const QImage &APicture);

// Reads a picture from bytes, the format recognised from the data
// (AFormatHint, a file extension, is tried first). False for empty,
// damaged or oversized data; APicture is then left as it was.
bool PictureLoadFromData(const QByteArray &AData, QImage &APicture, const QString &AFormatHint = QString());
// Reads a picture file (format from the extension, else from the data).
bool PictureLoadFromFile(const QString &AFileName, QImage &APicture);

// Writes the picture in the file type (an extension: jpg, png, bmp, tif,
// ppm, pgm, pbm, ico, cur, wbmp, jp2, j2k, jpc, j2c). AGreyJpeg: a JPEG is
// written with one grey component. False when the type cannot be written
// or writing failed.
bool PictureSaveToDevice(const QImage &APicture, QIODevice &ADevice, const QString &AFileType, bool AGreyJpeg = false);
QByteArray PictureSaveToData(const QImage &APicture, const QString &AFileType, bool AGreyJpeg, bool *AOk);
// Writes the picture to the file in the format of its extension; the file
// is replaced only when writing succeeded.
bool PictureSaveToFile(const QImage &APicture, const QString &AFileName, bool AGreyJpeg = false);

// True when the file type (extension) can be read / written.
bool PictureCanRead(const QString &AFileType);
bool PictureCanWrite(const QString &AFileType);

// True when the clipboard holds a picture.
bool ClipboardHasImage();

// A picture of the program's own visible windows, each at its place (the
// screen holds other programs' content, which is not ours to take);
// AExcept is left out. Null when no window is shown.
QImage CaptureScreen(const QWidget *AExcept = nullptr);
// Captures the program's windows into the file, the format following its
// extension; false when nothing was shown or saving failed.
bool CaptureScreenToFile(const QString &AFileName);

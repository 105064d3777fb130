#pragma once
// The welder's photo on the card: a picture from a blob (JPEG as stored,
// any format the program reads) shown whole, scaled proportionally to the
// space it has. A blob that does not decode shows nothing, without an
// error.

#include <QByteArray>
#include <QImage>
#include <QLabel>

class TWelderPhoto : public QLabel
{
    Q_OBJECT
public:
    explicit TWelderPhoto(QWidget *AParent = nullptr);

    // Shows the picture of ABlob (empty: none); answers whether it decoded.
    bool SetBlob(const QByteArray &ABlob);
    bool HasPicture() const { return !FImage.isNull(); }
    const QImage &Image() const { return FImage; }
    // The blob as read (what is saved to a file).
    const QByteArray &Blob() const { return FBlob; }

    // The picture to the clipboard.
    void CopyToClipboard() const;
    // The picture as read into AFileName; raises on failure.
    void SaveToFile(const QString &AFileName) const;

protected:
    void resizeEvent(QResizeEvent *AEvent) override;

private:
    void ShowScaled();

    QByteArray FBlob;
    QImage FImage;
};

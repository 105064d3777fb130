/*
 * Decodes a stored picture once and redraws it from the full-size image whenever the blob or the
 * label's size changes, while copying and saving use the unscaled data.
 */
#include "registers/UWelderPhoto.h"

#include "core/base/Exception.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QPixmap>
#include <QResizeEvent>

TWelderPhoto::TWelderPhoto(QWidget *AParent) : QLabel(AParent)
{
    setAlignment(Qt::AlignCenter);
    setMinimumSize(60, 80);
    // With Ignored the layout disregards the pixmap's own size, so a scaled picture cannot keep
    // the label from shrinking.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    setFrameShape(QFrame::StyledPanel);
}

bool TWelderPhoto::SetBlob(const QByteArray &ABlob)
{
    FBlob = ABlob;
    FImage = ABlob.isEmpty() ? QImage() : QImage::fromData(ABlob);
    // Bytes that do not decode are dropped, so the blob and the image are empty together.
    if (FImage.isNull())
        FBlob.clear();
    ShowScaled();
    return !FImage.isNull();
}

void TWelderPhoto::CopyToClipboard() const
{
    if (!FImage.isNull())
        QApplication::clipboard()->setImage(FImage);
}

void TWelderPhoto::SaveToFile(const QString &AFileName) const
{
    if (FImage.isNull())
        return;
    QFile file(AFileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(FBlob) != FBlob.size() || !file.flush())
        throw Exception(QStringLiteral("Fotografii nelze uložit do souboru \"%1\": %2").arg(AFileName, file.errorString()));
}

void TWelderPhoto::resizeEvent(QResizeEvent *AEvent)
{
    QLabel::resizeEvent(AEvent);
    ShowScaled();
}

void TWelderPhoto::ShowScaled()
{
    if (FImage.isNull()) {
        clear();
        return;
    }
    // A 300x400 picture in a space of 60x100 becomes 60x80; the 1x1 floor avoids scaling to an
    // empty size.
    const QSize space = contentsRect().size().expandedTo(QSize(1, 1));
    setPixmap(QPixmap::fromImage(FImage.scaled(space, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

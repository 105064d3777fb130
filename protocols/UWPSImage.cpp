/*
 * Moves weld document pictures between picture columns, image files, a scanner, the clipboard and
 * an on-screen view, and offers a dialog to resize or grey them. The free functions work on a
 * TImageView; the dialog edits a copy of it and hands the result back on OK. Each panel ties one
 * view to one column of a data set: Load fills the view and resets the modified flag, later
 * picture changes set the flag, and Store writes the column back if it is set. The data set must
 * be given before either has a column to use. The frame drives two such panels together.
 */
#include "protocols/UWPSImage.h"

#include "core/UMImages.h"
#include "core/base/MEUtils.h"
#include "platform/db/DataSet.h"
#include "protocols/UPictureScan.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressDialog>
#include <QSpinBox>
#include <QToolBar>
#include <QUndoCommand>
#include <QUndoStack>
#include <QVBoxLayout>

// ------------------------------------------------------------ texts

QString WPSImageSizeText(qint64 ABytes)
{
    // Whole division drops the remainder: 1023 gives "1023 B", 1024 gives "1 kB" and 2047 still "1
    // kB".
    if (ABytes < 1024)
        return QStringLiteral("%1 B").arg(ABytes);
    return QStringLiteral("%1 kB").arg(ABytes / 1024);
}

QString WPSImagePixelFormatName(int ACode)
{
    // The order is bound to the codes, which count from 1: code 5 reads entry 4, "24 bitů true
    // color". A new name means widening the range check below as well, since that check is what
    // keeps the index inside the table.
    static const char *const Names[] = {
        "černobílý 2 barvy",      "barevná paleta",        "256 stupňů šedé",
        "65536 stupňů šedé",      "24 bitů true color",    "stupně šedé",
        "CMYK 8 bitů na kanál",   "RGB 16 bitů na kanál",  "CIELab 8 bitů na kanál",
    };
    if (ACode < 1 || ACode > 9)
        return QStringLiteral("neznámý typ");
    return QString::fromUtf8(Names[ACode - 1]);
}

QString WPSImageInfo(const TImageView *AView, bool AWithSize)
{
    // An empty view has no dimensions or format to tell, so one fixed word stands for the whole
    // text, with or without the size.
    if (IsImageViewEmpty(AView))
        return QStringLiteral("Prázdné");
    const QImage &picture = AView->Picture();
    const QString text = QStringLiteral("%1 x %2, %3")
                             .arg(picture.width())
                             .arg(picture.height())
                             .arg(WPSImagePixelFormatName(PicturePixelFormatCode(picture)));
    // The size is optional because it isn't stored anywhere: getting it means encoding the whole
    // picture once.
    if (!AWithSize)
        return text;
    return text + QStringLiteral(", velikost %1").arg(WPSImageSizeText(WPSImageJPEGSize(AView)));
}

qint64 WPSImageJPEGSize(const TImageView *AView, const QString &AFileType)
{
    if (IsImageViewEmpty(AView))
        return 0;
    // Measures by really saving into memory through WPSImageSaveToStream, so the number reflects
    // the file type and the grey setting that a real save would use. An empty view counts as 0, a
    // failed encoding as -1.
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    if (!WPSImageSaveToStream(AView, buffer, AFileType))
        return -1;
    return buffer.size();
}

// ------------------------------------------------------ streams, fields

bool WPSImageLoadFromStream(TImageView *AView, QIODevice &AStream)
{
    if (!AStream.seek(0))
        return false;
    // The size is checked before readAll, so an oversized stream is refused without being pulled
    // into memory. The view is touched only after decoding succeeds; on each false return it still
    // shows its former picture.
    if (AStream.size() > PictureMaxDataBytes)
        return false;
    QImage picture;
    if (!PictureLoadFromData(AStream.readAll(), picture))
        return false;
    AView->SetPicture(picture);
    return true;
}

bool WPSImageLoadFromField(TImageView *AView, const db::DataSet &ADataSet, const QString &AField)
{
    // False covers both a null column and data that can't be decoded, and the view ends up cleared
    // either way, so a picture from the previous record never stays on screen.
    const QVariant value = ADataSet.Value(AField);
    if (value.isNull()) {
        // ClearImageView reports the change itself.
        ClearImageView(AView);
        return false;
    }
    QBuffer buffer;
    buffer.setData(value.toByteArray());
    buffer.open(QIODevice::ReadOnly);
    if (WPSImageLoadFromStream(AView, buffer))
        return true;
    // A damaged column shows as no picture.
    ClearImageView(AView);
    return false;
}

bool WPSImageSaveToStream(const TImageView *AView, QIODevice &AStream, const QString &AFileType)
{
    if (IsImageViewEmpty(AView))
        return false;
    // Grey is asked for either by the view's own setting or by a picture that has no colour
    // anyway. The same test is used when saving to a file, so keep the two alike.
    const bool grey = AView->JpegGrey() || PictureIsGrey(AView->Picture());
    const bool ok = PictureSaveToDevice(AView->Picture(), AStream, AFileType, grey);
    // Writing leaves the position at the end; rewinding lets the caller read the stream from its
    // start.
    AStream.seek(0);
    return ok;
}

bool WPSImageSaveToField(const TImageView *AView, db::DataSet &ADataSet, const QString &AField,
                         const QString &AFileType)
{
    // Clearing a picture has to reach the record too, so an empty view writes null. The result is
    // false even then: it tells that no picture was stored, not that the field was left alone.
    if (IsImageViewEmpty(AView)) {
        ADataSet.SetValue(AField, QVariant());
        return false;
    }
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    if (!WPSImageSaveToStream(AView, buffer, AFileType))
        return false;
    ADataSet.SetValue(AField, buffer.data());
    return true;
}

// --------------------------------------------------- resample, open, scan

bool WPSImageResample(QImage &APicture, QSize *ASize, int ALargestSide)
{
    // The caller's limit can lower the general maximum but not raise it. A limit of zero or less
    // turns the scaling off, and small pictures are never enlarged.
    const int largest = std::min(ALargestSide, WPSImageMaxSide);
    const int w = APicture.width();
    const int h = APicture.height();
    if (largest > 0 && (w > largest || h > largest)) {
        // One factor serves both sides and so keeps the proportions: 4000 x 3000 with a limit of
        // 1000 gives 4 and thus 1000 x 750. The floor of 1 matters for thin pictures: 2000 x 1
        // would otherwise get a height of int(0.5) = 0 and scale to nothing.
        const double factor = double(std::max(w, h)) / largest;
        const int nw = std::max(1, int(w / factor));
        const int nh = std::max(1, int(h / factor));
        APicture = APicture.scaled(nw, nh, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (ASize)
            *ASize = APicture.size();
        return true;
    }
    // ASize receives the final size in both cases; only the return value tells whether the picture
    // was scaled.
    if (ASize)
        *ASize = APicture.size();
    return false;
}

namespace {

TWPSImageFileDialog &FileDialog()
{
    // Holds the replacement dialog for the whole program. It is created on first use and starts
    // empty, which RunFileDialog takes as the sign to show the Qt dialog.
    static TWPSImageFileDialog dialog;
    return dialog;
}

// Qt reads the patterns of a filter from its last brackets, separated by
// spaces; the description keeps its own text.
QString QtFilter(const QStringList &APairs)
{
    QStringList filters;
    // The list alternates description and patterns, so the step is two; a last description without
    // patterns is skipped. "JPEG bitmapa (JPG)" with "*.jpg" becomes "JPEG bitmapa (JPG) (*.jpg)".
    // Both texts go into one arg call, so a percent sign in the first can't be taken for a
    // placeholder.
    for (int i = 0; i + 1 < APairs.size(); i += 2)
        filters << QStringLiteral("%1 (%2)").arg(APairs.at(i), QString(APairs.at(i + 1)).replace(QLatin1Char(';'), QLatin1Char(' ')));
    return filters.join(QStringLiteral(";;"));
}

bool RunFileDialog(bool ASave, const QStringList &AFilter, QString &AFileName)
{
    // AFileName goes in as the suggestion and comes out as the choice. With the Qt dialog it is
    // changed only after the user accepts.
    const QString filter = QtFilter(AFilter);
    if (FileDialog())
        return FileDialog()(ASave, filter, AFileName);
    QFileDialog dialog(QApplication::activeWindow(), QString(), AFileName, filter);
    dialog.setAcceptMode(ASave ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(ASave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // A name typed without an extension gets "jpg" when saving.
    if (ASave)
        dialog.setDefaultSuffix(QStringLiteral("jpg"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    AFileName = dialog.selectedFiles().constFirst();
    return true;
}

} // namespace

void SetWPSImageFileDialog(TWPSImageFileDialog ADialog)
{
    FileDialog() = std::move(ADialog);
}

// Entries come in pairs, description first and then its patterns separated by semicolons, as
// QtFilter expects. The order is also the order in the dialog, so the group of all graphic files
// is offered first.
QStringList WPSImageOpenFilter()
{
    // What the program reads: Qt's plug-ins and OpenJPEG. PCX/DCX,
    // Windows metafiles, raw camera files and video are not read.
    return {
        QStringLiteral("Grafické soubory (*.tif;*.gif;*.jpg;*.bmp;*.ico;*.cur;*.png;*.tga;*.pxm;*.wbmp;*.jp2;*.j2k)"),
        QStringLiteral("*.tif;*.gif;*.jpg;*.bmp;*.ico;*.cur;*.png;*.tga;*.pxm;*.wbmp;*.jp2;*.j2k"),
        QStringLiteral("TIFF bitmapy (*.tif;*.tiff)"), QStringLiteral("*.tif;*.tiff"),
        QStringLiteral("JPEG bitmapy (*.jpg;*.jpeg;*.jpe;*.jif)"), QStringLiteral("*.jpg;*.jpeg;*.jpe;*.jif"),
        QStringLiteral("Windows bitmapy (*.bmp;*.dib;*.rle)"), QStringLiteral("*.bmp;*.dib;*.rle"),
        QStringLiteral("Portable Network Graphics (*.png)"), QStringLiteral("*.png"),
        QStringLiteral("Targa bitmapy (*.tga;*.targa;*.vda;*.icb;*.vst;*.pix)"),
        QStringLiteral("*.tga;*.targa;*.vda;*.icb;*.vst;*.pix"),
        QStringLiteral("JPEG2000 (*.jp2)"), QStringLiteral("*.jp2"),
        QStringLiteral("JPEG2000 Code Stream (*.j2k;*.jpc;*.j2c)"), QStringLiteral("*.j2k;*.jpc;*.j2c"),
    };
}

QStringList WPSImageSaveFilter()
{
    // What the program writes: no GIF, PCX/DCX, OS/2 bitmap or Targa.
    return {
        QStringLiteral("JPEG bitmapa (JPG)"), QStringLiteral("*.jpg"),
        QStringLiteral("TIFF bitmapa (TIF)"), QStringLiteral("*.tif"),
        QStringLiteral("Portable Network Graphics (PNG)"), QStringLiteral("*.png"),
        QStringLiteral("Windows bitmapa (BMP)"), QStringLiteral("*.bmp"),
        QStringLiteral("Portable PixMap (PXM)"), QStringLiteral("*.pxm"),
        QStringLiteral("Portable PixMap (PPM)"), QStringLiteral("*.ppm"),
        QStringLiteral("Portable GreyMap (PGM)"), QStringLiteral("*.pgm"),
        QStringLiteral("Portable Bitmap (PBM)"), QStringLiteral("*.pbm"),
        QStringLiteral("JPEG2000 (JP2)"), QStringLiteral("*.jp2"),
        QStringLiteral("JPEG2000 Code Stream (J2K)"), QStringLiteral("*.j2k"),
    };
}

bool WPSImageSelectFile(QString &AFileName)
{
    // Works on a local name, so a cancelled dialog leaves the caller's AFileName as it was.
    QString name;
    if (!RunFileDialog(false, WPSImageOpenFilter(), name) || name.isEmpty())
        return false;
    AFileName = name;
    return true;
}

bool WPSImageOpenFile(const QString &AFileName, TImageView *AView, QSize *ASize, int ALargestSide)
{
    // An empty name means asking the user. False therefore stands for a cancelled choice as well
    // as for an unreadable file; a caller that wants to report only the latter picks the name
    // first.
    QString name = AFileName;
    if (name.isEmpty() && !WPSImageSelectFile(name))
        return false;
    QImage picture;
    if (!PictureLoadFromFile(name, picture))
        return false;
    WPSImageResample(picture, ASize, ALargestSide);
    // Reached only with a picture in hand, so a failed load keeps the old picture together with
    // its undo steps. The steps must go because they hold earlier pictures and would bring those
    // back over the new one.
    AView->UndoStack()->clear();
    AView->SetPicture(picture);
    return true;
}

bool WPSImageScan(TImageView *AView, QSize *ASize, int ALargestSide)
{
    const QString source = PickScanSource();
    if (source.isEmpty())
        return false;
    // Minimum and maximum are both 0, which makes Qt show a busy bar, as the length of a scan
    // isn't known.
    QProgressDialog progress(QStringLiteral("Skenování..."), QStringLiteral("Storno"), 0, 0,
                             QApplication::activeWindow());
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(500);
    QImage picture;
    // The callback runs the event loop so that the dialog repaints and the Storno button can be
    // pressed, then passes the cancellation on to the scan. It captures the dialog by reference,
    // so it is valid only during this call.
    const bool ok = ScanPage(source, picture, nullptr, [&progress] {
        QCoreApplication::processEvents();
        return progress.wasCanceled();
    });
    progress.reset();
    if (!ok)
        return false;
    WPSImageResample(picture, ASize, ALargestSide);
    AView->UndoStack()->clear();
    AView->SetPicture(picture);
    return true;
}

// Removes the characters Windows forbids in file names instead of replacing them: "12/34" becomes
// "1234". It suits bare names only, since it would also strip the separators and the drive colon
// from a path.
void WPSImageCleanFileName(QString &AName)
{
    static const QString Bad = QStringLiteral("\"*/:<>?\\|");
    QString clean;
    clean.reserve(AName.size());
    for (const QChar c : std::as_const(AName))
        if (!Bad.contains(c))
            clean.append(c);
    AName = clean;
}

bool WPSImageSaveToFile(const TImageView *AView, const QString &ASuggestedName)
{
    if (IsImageViewEmpty(AView))
        return false;
    // Only the suggestion is cleaned. The name coming back from the dialog is a full path and
    // needs its separators.
    QString name = ASuggestedName;
    WPSImageCleanFileName(name);
    if (!RunFileDialog(true, WPSImageSaveFilter(), name) || name.isEmpty())
        return false;
    const bool greyJpeg = AView->JpegGrey() || PictureIsGrey(AView->Picture());
    return PictureSaveToFile(AView->Picture(), name, greyJpeg);
}

// The dialog edits its own copy of the picture, so AView stays unchanged until OK; the return
// value tells whether the result was applied.
bool EditWPSImage(TImageView *AView)
{
    if (IsImageViewEmpty(AView))
        return false;
    TFormEditWPSImage dialog;
    dialog.SetView(AView);
    if (dialog.ShowModal() != mrOk)
        return false;
    dialog.Apply();
    return true;
}

// ------------------------------------------------------------ the dialog

namespace {

// The grey conversion as an undo step: undoing it gives back the colour
// picture and the colour JPEG setting.
class TGreyStep : public QUndoCommand
{
public:
    // Captures the picture and the setting as they are before the change, so the step must be
    // created before anything is converted. Pushing it on the stack runs redo at once, which does
    // the first conversion.
    TGreyStep(TImageView *AView)
        : QUndoCommand(QStringLiteral("Převést na stupně šedé")), FView(AView), FPicture(AView->Picture()),
          FJpegGrey(AView->JpegGrey())
    {
    }
    void redo() override
    {
        // Redo starts from the kept colour picture, not from what the view shows, so repeating it
        // gives the same result.
        const QImage::Format format = FPicture.format();
        QImage grey = FPicture.convertToFormat(QImage::Format_Grayscale8);
        // The picture keeps its pixel format.
        if (format != QImage::Format_Grayscale8)
            grey = grey.convertToFormat(format);
        FView->SetJpegGrey(true);
        FView->ReplacePicture(grey);
    }
    void undo() override
    {
        FView->SetJpegGrey(FJpegGrey);
        FView->ReplacePicture(FPicture);
    }

private:
    TImageView *FView;
    QImage FPicture;
    bool FJpegGrey;
};

} // namespace

TFormEditWPSImage::TFormEditWPSImage(QWidget *AParent) : TFormModalDialog(AParent)
{
    setObjectName(QStringLiteral("FormEditWPSImage"));
    setWindowTitle(QStringLiteral("Úprava obrázku"));
    resize(640, 520);

    auto *toolbar = new QToolBar(this);
    FResample = toolbar->addAction(MainImage(49), QStringLiteral("Převzorkovat"));
    FResample->setToolTip(QStringLiteral("Změnit rozlišení obrázku"));
    FGrey = toolbar->addAction(MainImage(50), QStringLiteral("Převést na čb"));
    FGrey->setToolTip(QStringLiteral("Převést obrázek na stupně šedé, ušetří se paměť a místo na disku"));
    FUndo = toolbar->addAction(MainImage(48), QStringLiteral("Zpět"));
    FUndo->setToolTip(QStringLiteral("Vrátit zpět poslední změnu"));
    FUndo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    toolbar->addSeparator();
    auto *ok = toolbar->addAction(MainImage(32), QStringLiteral("OK"));
    auto *cancel = toolbar->addAction(MainImage(33), QStringLiteral("Storno"));

    FWidth = new QSpinBox(this);
    FWidth->setMinimum(10);
    FHeight = new QSpinBox(this);
    FHeight->setMinimum(10);
    FKeepAspect = new QCheckBox(QStringLiteral("Zachovat poměr stran"), this);
    FKeepAspect->setChecked(true);
    auto *sizes = new QHBoxLayout;
    sizes->addWidget(new QLabel(QStringLiteral("Šířka px:"), this));
    sizes->addWidget(FWidth);
    sizes->addWidget(new QLabel(QStringLiteral("Výška px:"), this));
    sizes->addWidget(FHeight);
    sizes->addWidget(FKeepAspect);
    sizes->addStretch();

    FInfo = new QLabel(QStringLiteral("Prázdné"), this);
    FImage = new TImageView(this);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(toolbar);
    layout->addLayout(sizes);
    layout->addWidget(FInfo);
    layout->addWidget(FImage, 1);

    // Signals are connected last because the slots use the spin boxes, the info label and the
    // image view. Setting the minimum or the check box above would otherwise call them before
    // those exist.
    connect(FWidth, &QSpinBox::valueChanged, this, &TFormEditWPSImage::WidthChanged);
    connect(FHeight, &QSpinBox::valueChanged, this, &TFormEditWPSImage::HeightChanged);
    connect(FKeepAspect, &QCheckBox::toggled, this, &TFormEditWPSImage::KeepAspectToggled);
    connect(FResample, &QAction::triggered, this, &TFormEditWPSImage::Resample);
    connect(FGrey, &QAction::triggered, this, &TFormEditWPSImage::ConvertToGrey);
    connect(FUndo, &QAction::triggered, this, &TFormEditWPSImage::Undo);
    connect(ok, &QAction::triggered, this, [this] { SetModalResult(mrOk); });
    connect(cancel, &QAction::triggered, this, [this] { SetModalResult(mrCancel); });
    connect(FImage, &TImageView::PictureChanged, this, &TFormEditWPSImage::UpdateActions);
}

// Prepares the dialog for one view and must run before it is shown. FView is only remembered as
// the target for Apply.
void TFormEditWPSImage::SetView(TImageView *AView)
{
    FView = AView;
    FImage->UndoStack()->clear();
    FImage->SetJpegGrey(AView->JpegGrey());
    FImage->ReplacePicture(AView->Picture());
    const QImage &picture = FImage->Picture();
    FOriginalAspect = picture.height() > 0 ? double(picture.width()) / picture.height() : 0;
    // Changing a range or a value makes the spin boxes signal; the flag keeps them from
    // recalculating each other while both are being set from the picture.
    FAdjusting = true;
    // The longer side gets the full maximum and the other its share: a 2000 x 1000 picture has the
    // ratio 2, so the height may reach half of WPSImageMaxSide. The ranges come before the values,
    // because a spin box clamps a value to its current range.
    if (picture.width() > picture.height()) {
        FWidth->setMaximum(WPSImageMaxSide);
        FHeight->setMaximum(std::max(10, int(WPSImageMaxSide / FOriginalAspect)));
    } else {
        FHeight->setMaximum(WPSImageMaxSide);
        FWidth->setMaximum(std::max(10, int(FOriginalAspect * WPSImageMaxSide)));
    }
    FWidth->setValue(picture.width());
    FHeight->setValue(picture.height());
    FKeepAspect->setChecked(true);
    FAdjusting = false;
    UpdateActions();
}

void TFormEditWPSImage::Apply()
{
    // Without SetView there is no target. Otherwise the grey setting travels with the picture, so
    // that a later save of the view encodes it the same way.
    if (!FView)
        return;
    FView->SetJpegGrey(FImage->JpegGrey());
    FView->ReplacePicture(FImage->Picture());
}

void TFormEditWPSImage::UpdateActions()
{
    const QImage &picture = FImage->Picture();
    FResample->setEnabled(!picture.isNull() && FWidth->value() != picture.width()
                          && FHeight->value() != picture.height());
    FGrey->setEnabled(!picture.isNull() && !PictureIsGrey(picture));
    FUndo->setEnabled(FImage->UndoStack()->canUndo());
    FInfo->setText(WPSImageInfo(FImage, true));
}

void TFormEditWPSImage::WidthChanged(int AValue)
{
    // The flag stops the echo. With a ratio of 1.5, width 100 sets height int(66.67) = 66; the
    // height's own signal would then set the width to 99 and overwrite what the user typed.
    if (!FAdjusting && FKeepAspect->isChecked() && FOriginalAspect > 0) {
        FAdjusting = true;
        FHeight->setValue(int(AValue / FOriginalAspect));
        FAdjusting = false;
    }
    UpdateActions();
}

void TFormEditWPSImage::HeightChanged(int AValue)
{
    if (!FAdjusting && FKeepAspect->isChecked()) {
        FAdjusting = true;
        FWidth->setValue(int(AValue * FOriginalAspect));
        FAdjusting = false;
    }
    UpdateActions();
}

void TFormEditWPSImage::KeepAspectToggled(bool AOn)
{
    // Switching the link on realigns the height to the present width, because the two may have
    // drifted apart while it was off. The ratio is the one from SetView, even if the picture has
    // been stretched since.
    if (!AOn || FAdjusting)
        return;
    if (FOriginalAspect > 0)
        WidthChanged(FWidth->value());
    else
        HeightChanged(FHeight->value());
}

void TFormEditWPSImage::Resample()
{
    if (FImage->IsEmpty())
        return;
    // Scales to exactly the two numbers, so with the ratio unlinked the picture is stretched. The
    // source is the current picture, not the one first opened, so detail lost by shrinking doesn't
    // return on enlarging.
    FImage->ReplacePicture(
        FImage->Picture().scaled(FWidth->value(), FHeight->value(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    UpdateActions();
}

void TFormEditWPSImage::ConvertToGrey()
{
    if (FImage->IsEmpty() || PictureIsGrey(FImage->Picture()))
        return;
    // The push performs the conversion itself and the stack takes ownership of the step, so the
    // actions below are already updated for the grey picture.
    FImage->UndoStack()->push(new TGreyStep(FImage));
    UpdateActions();
}

void TFormEditWPSImage::Undo()
{
    QUndoStack *stack = FImage->UndoStack();
    if (!stack->canUndo())
        return;
    // The undone step stays only as a redo entry, which nothing offers;
    // the next step pushed drops it.
    stack->undo();
    UpdateActions();
}

// ------------------------------------------------------ the picture page

TWPSImagePanel::TWPSImagePanel(const QString &ACaption, const QString &AField, const QString &ASuffix,
                               const QString &ACopyHint, QWidget *AParent)
    : QWidget(AParent), FField(AField), FSuffix(ASuffix)
{
    setObjectName(QStringLiteral("Panel") + AField);
    FView = new TImageView(this);
    // The object name follows from the column, the only thing here that tells the two panels
    // apart.
    FView->setObjectName(AField == QLatin1String("TVARSPOJE") ? QStringLiteral("ImageENTvar")
                                                               : QStringLiteral("ImageENPostup"));
    FInfo = new QLabel(QStringLiteral("Prázdné"), this);

    auto make = [this](int AImage, const QString &ACaption, const QString &AHint) {
        auto *action = new QAction(MainImage(AImage), ACaption, this);
        action->setToolTip(AHint);
        action->setStatusTip(AHint);
        return action;
    };
    FOpen = make(2, QStringLiteral("Načíst"), QStringLiteral("Načíst soubor z obrázkem"));
    FScan = make(54, QStringLiteral("Skenovat"), QStringLiteral("Získat obrázek ze skeneru"));
    FEdit = make(19, QStringLiteral("Upravit"), QStringLiteral("Upravit vlastnosti obrázku"));
    FCopy = make(11, QStringLiteral("Kopírovat"), ACopyHint);
    FPaste = make(12, QStringLiteral("Vložit"), QStringLiteral("Vložit obrázek ze schránky"));
    FClear = make(3, QStringLiteral("V&ymazat"), QString());
    FSave = make(32, QStringLiteral("Uložit"), QStringLiteral("Uložit obrázek do souboru"));
    FReload = make(4, QStringLiteral("Načíst"), QStringLiteral("Načíst původní obrázek"));

    auto *toolbar = new QToolBar(this);
    FMenu = new QMenu(this);
    // Menu and toolbar share the same actions, so enabling one in UpdateActions covers both
    // places. A separator goes in front of each group but the first, when the menu is still empty.
    const QList<QList<QAction *>> groups{{FOpen, FScan, FEdit}, {FCopy, FPaste}, {FClear, FSave}, {FReload}};
    for (const QList<QAction *> &group : groups) {
        if (!FMenu->isEmpty()) {
            FMenu->addSeparator();
            toolbar->addSeparator();
        }
        FMenu->addActions(group);
        toolbar->addActions(group);
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(ACaption, this));
    layout->addWidget(toolbar);
    layout->addWidget(FView, 1);
    layout->addWidget(FInfo);

    FView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FView, &QWidget::customContextMenuRequested, this, [this](const QPoint &APos) {
        UpdateActions();
        FMenu->popup(FView->mapToGlobal(APos));
    });
    // Only changes outside Load count as edits. Without the FLoading test, showing a record would
    // mark its picture as modified and Store would encode and write it again.
    connect(FView, &TImageView::PictureChanged, this, [this] {
        if (!FLoading)
            FModified = true;
        RefreshInfo();
        UpdateActions();
    });
    // The file is chosen here and not inside WPSImageOpenFile, so that a cancelled dialog passes
    // silently and the message appears just for a file that can't be loaded.
    connect(FOpen, &QAction::triggered, this, [this] {
        QString name;
        if (!WPSImageSelectFile(name))
            return;
        if (!WPSImageOpenFile(name, FView, nullptr, WPSImageMaxSide))
            ShowErrorFmt(QStringLiteral("Soubor %1 se nepodařilo načíst jako obrázek."), QFileInfo(name).fileName());
    });
    connect(FScan, &QAction::triggered, this, [this] { WPSImageScan(FView, nullptr, WPSImageMaxSide); });
    connect(FEdit, &QAction::triggered, this, [this] { EditWPSImage(FView); });
    connect(FCopy, &QAction::triggered, this, &TWPSImagePanel::Copy);
    connect(FPaste, &QAction::triggered, this, &TWPSImagePanel::Paste);
    connect(FClear, &QAction::triggered, this, [this] { ClearImageView(FView); });
    connect(FSave, &QAction::triggered, this, &TWPSImagePanel::SaveToFile);
    connect(FReload, &QAction::triggered, this, &TWPSImagePanel::Load);
    // The clipboard can change in another program, so the paste action follows its signal. The
    // cast skips this when the application object has no GUI and thus no clipboard.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(app->clipboard(), &QClipboard::dataChanged, this, &TWPSImagePanel::UpdateActions);
    UpdateActions();
}

// Shows the column of the current record and drops any unsaved change, which is also how the
// reload action gets the original back. The undo stack is emptied afterwards so that no step can
// restore the picture of another record.
void TWPSImagePanel::Load()
{
    FLoading = true;
    if (FDataset && FDataset->Active())
        WPSImageLoadFromField(FView, *FDataset, FField);
    else
        ClearImageView(FView);
    FView->UndoStack()->clear();
    FLoading = false;
    FModified = false;
    RefreshInfo();
    UpdateActions();
}

bool TWPSImagePanel::Store()
{
    // An untouched picture isn't written, which spares it a needless new JPEG compression. The
    // flag is reset below, so a second call does nothing until the picture changes again.
    if (!FModified || !FDataset)
        return false;
    WPSImageSaveToField(FView, *FDataset, FField);
    FModified = false;
    UpdateActions();
    return true;
}

void TWPSImagePanel::UpdateActions()
{
    const bool has = !IsImageViewEmpty(FView);
    FEdit->setEnabled(has);
    FCopy->setEnabled(has);
    FPaste->setEnabled(ClipboardHasImage());
    FClear->setEnabled(has);
    FSave->setEnabled(has);
    // The order of the tests matters: the column is asked about only once there is an active data
    // set with a current record. A null column leaves nothing to reload.
    FReload->setEnabled(FDataset && FDataset->Active() && FDataset->RecNo() >= 0 && !FDataset->IsNull(FField));
}

void TWPSImagePanel::RefreshInfo()
{
    FInfo->setText(WPSImageInfo(FView, true));
}

void TWPSImagePanel::Copy()
{
    if (!IsImageViewEmpty(FView))
        QGuiApplication::clipboard()->setImage(FView->Picture());
}

void TWPSImagePanel::Paste()
{
    const QImage picture = QGuiApplication::clipboard()->image();
    if (picture.isNull())
        return;
    FView->UndoStack()->clear();
    FView->SetPicture(picture);
}

void TWPSImagePanel::SaveToFile()
{
    QString number;
    // The suggested name is the document number with the panel's suffix: "12/3" and "_tvar.jpg"
    // are cleaned to "123_tvar.jpg" on saving. The key column is WPS if the data set has it,
    // otherwise BPS; without a record the suffix stands alone.
    if (FDataset && FDataset->Active() && FDataset->RecNo() >= 0) {
        const QString key = FDataset->FindField(QStringLiteral("WPS")) ? QStringLiteral("WPS") : QStringLiteral("BPS");
        if (FDataset->FindField(key))
            number = FDataset->Value(key).toString();
    }
    WPSImageSaveToFile(FView, number + FSuffix);
}

TFrameWPSImages::TFrameWPSImages(QWidget *AParent) : QWidget(AParent)
{
    setObjectName(QStringLiteral("FrameWPSImages"));
    // Each panel is bound to its own picture column and file suffix, and has the frame as its Qt
    // parent, which deletes it.
    FTvar = new TWPSImagePanel(QStringLiteral("Tvar spoje:"), QStringLiteral("TVARSPOJE"), QStringLiteral("_tvar.jpg"),
                               QStringLiteral("Kopírovat obrázek do chránky"), this);
    FPostup = new TWPSImagePanel(QStringLiteral("Postup svařování:"), QStringLiteral("POSTUPSVAROVANI"),
                                 QStringLiteral("_postup.jpg"), QStringLiteral("Kopírovat obrázek do schránky"), this);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(FTvar, 1);
    layout->addWidget(FPostup, 1);
}

TImageView *TFrameWPSImages::ImageENTvar() const
{
    return FTvar->View();
}

TImageView *TFrameWPSImages::ImageENPostup() const
{
    return FPostup->View();
}

void TFrameWPSImages::SetDataset(db::DataSet *ADataSet)
{
    FTvar->SetDataset(ADataSet);
    FPostup->SetDataset(ADataSet);
}

void TFrameWPSImages::Load()
{
    FTvar->Load();
    FPostup->Load();
}

void TFrameWPSImages::Store()
{
    // Each panel decides by its own flag, so changing one picture leaves the other column
    // unwritten.
    FTvar->Store();
    FPostup->Store();
}

// Brings the texts and actions up to date without reading the columns again, so pictures not yet
// stored stay in the views.
void TFrameWPSImages::RefreshCaptions()
{
    for (TWPSImagePanel *panel : {FTvar, FPostup}) {
        panel->RefreshInfo();
        panel->UpdateActions();
    }
}

#pragma once
// Pictures of the WPS and BPS documents: the joint shape (TVARSPOJE) and
// the welding or brazing sequence (POSTUPSVAROVANI), each a JPEG in a blob
// column of the header row (null for no picture). The routines here load,
// store, measure and describe them; TFormEditWPSImage resizes and greys a
// picture; TFrameWPSImages is the picture page of both wizards.

#include "core/UFormModalDialog.h"
#include "core/UPicture.h"

#include <functional>

class QAction;
class QCheckBox;
class QIODevice;
class QLabel;
class QMenu;
class QSpinBox;

namespace db {
class DataSet;
}

// The largest side a picture from a file or a scanner keeps.
constexpr int WPSImageMaxSide = 1000;

// "%d B" below 1024 bytes (negative counts too), else "%d kB".
QString WPSImageSizeText(qint64 ABytes);
// The name of a pixel-format code ("neznámý typ" for an unknown one).
QString WPSImagePixelFormatName(int ACode);
// "Prázdné", or "%d x %d, %s[, velikost %s]".
QString WPSImageInfo(const TImageView *AView, bool AWithSize);
// The size of the picture saved in AFileType: 0 for an empty view, -1 when
// saving failed.
qint64 WPSImageJPEGSize(const TImageView *AView, const QString &AFileType = QStringLiteral("jpg"));

// A null column clears the view and gives false; otherwise the blob is
// loaded. The view reports the change in both cases.
bool WPSImageLoadFromField(TImageView *AView, const db::DataSet &ADataSet, const QString &AField);
// Rewinds the stream and loads a picture, the format taken from the data.
bool WPSImageLoadFromStream(TImageView *AView, QIODevice &AStream);
// False for an empty view; a grey picture is written as a grey JPEG; the
// stream is rewound.
bool WPSImageSaveToStream(const TImageView *AView, QIODevice &AStream, const QString &AFileType);
// An empty view clears the column and gives false; otherwise the picture is
// saved and, when that succeeded, written into the column.
bool WPSImageSaveToField(const TImageView *AView, db::DataSet &ADataSet, const QString &AField,
                         const QString &AFileType = QStringLiteral("jpg"));

// Shrinks the picture in place (bilinear) so that neither side exceeds
// ALargestSide (itself capped at 1000); the sides are divided by the same
// factor and truncated. True when it shrank; ASize gets the size.
bool WPSImageResample(QImage &APicture, QSize *ASize, int ALargestSide);
// Loads a file (asked for when AFileName is empty) into the view and
// shrinks it; false when cancelled or the file could not be read.
bool WPSImageOpenFile(const QString &AFileName, TImageView *AView, QSize *ASize, int ALargestSide);
// Lets the user pick a scanner, scans one page into the view and shrinks
// it; false when no source was chosen or the scan failed or was cancelled.
bool WPSImageScan(TImageView *AView, QSize *ASize, int ALargestSide);
// The open-picture dialog; true with the chosen name.
bool WPSImageSelectFile(QString &AFileName);
// Removes " * / : < > ? \ | from the name.
void WPSImageCleanFileName(QString &AName);
// The save-picture dialog with the cleaned suggested name; saves in the
// format of the chosen file's extension.
bool WPSImageSaveToFile(const TImageView *AView, const QString &ASuggestedName);
// Runs the picture dialog on the view's picture; true after OK.
bool EditWPSImage(TImageView *AView);

// The dialog filters, pairs of description and patterns.
QStringList WPSImageOpenFilter();
QStringList WPSImageSaveFilter();

// The file dialog the routines above use: ASave chooses the save dialog
// (with a prompt before overwriting), AFilter is the filter in Qt's form,
// AFileName the suggested name in and the chosen one out. Tests install
// their own; nullptr restores the real one.
using TWPSImageFileDialog = std::function<bool(bool ASave, const QString &AFilter, QString &AFileName)>;
void SetWPSImageFileDialog(TWPSImageFileDialog ADialog);

// ------------------------------------------------------------ the dialog

class TFormEditWPSImage : public TFormModalDialog
{
    Q_OBJECT
public:
    explicit TFormEditWPSImage(QWidget *AParent = nullptr);

    // Takes a copy of the view's picture.
    void SetView(TImageView *AView);
    // The given view receives the edited picture.
    void Apply();

    TImageView *ImageView() const { return FImage; }
    QSpinBox *WidthEdit() const { return FWidth; }
    QSpinBox *HeightEdit() const { return FHeight; }
    QCheckBox *KeepAspectCheck() const { return FKeepAspect; }
    QAction *ResampleAction() const { return FResample; }
    QAction *GreyAction() const { return FGrey; }
    QAction *UndoAction() const { return FUndo; }
    QLabel *InfoLabel() const { return FInfo; }
    double OriginalAspect() const { return FOriginalAspect; }

    void UpdateActions();

private:
    void WidthChanged(int AValue);
    void HeightChanged(int AValue);
    void KeepAspectToggled(bool AOn);
    void Resample();
    void ConvertToGrey();
    void Undo();

    TImageView *FView = nullptr;
    double FOriginalAspect = 0;
    bool FAdjusting = false;
    TImageView *FImage;
    QLabel *FInfo;
    QSpinBox *FWidth;
    QSpinBox *FHeight;
    QCheckBox *FKeepAspect;
    QAction *FResample;
    QAction *FGrey;
    QAction *FUndo;
};

// ------------------------------------------------------ the picture page

// One side of the page: a view, its information line and its actions.
class TWPSImagePanel : public QWidget
{
    Q_OBJECT
public:
    // AField: the column; ASuffix: "_tvar.jpg" or "_postup.jpg".
    TWPSImagePanel(const QString &ACaption, const QString &AField, const QString &ASuffix, const QString &ACopyHint,
                   QWidget *AParent = nullptr);

    TImageView *View() const { return FView; }
    QLabel *InfoLabel() const { return FInfo; }
    QMenu *PopupMenu() const { return FMenu; }
    QString Field() const { return FField; }

    QAction *OpenAction() const { return FOpen; }
    QAction *ScanAction() const { return FScan; }
    QAction *EditAction() const { return FEdit; }
    QAction *CopyAction() const { return FCopy; }
    QAction *PasteAction() const { return FPaste; }
    QAction *ClearAction() const { return FClear; }
    QAction *SaveAction() const { return FSave; }
    QAction *ReloadAction() const { return FReload; }

    // The row the panel loads from and stores into (not owned).
    void SetDataset(db::DataSet *ADataSet) { FDataset = ADataSet; }
    // Loads the view from the column and remembers the stored bytes.
    void Load();
    // Writes the column when the picture changed since it was loaded (a
    // JPEG written again loses quality each time). True when it wrote.
    bool Store();
    // True when the view's picture differs from the one loaded.
    bool Modified() const { return FModified; }

    void UpdateActions();
    void RefreshInfo();

private:
    void Copy();
    void Paste();
    void SaveToFile();

    QString FField;
    QString FSuffix;
    db::DataSet *FDataset = nullptr;
    bool FModified = false;
    bool FLoading = false;
    TImageView *FView;
    QLabel *FInfo;
    QMenu *FMenu;
    QAction *FOpen, *FScan, *FEdit, *FCopy, *FPaste, *FClear, *FSave, *FReload;
};

// The picture page of the WPS and BPS wizards: "Tvar spoje:" and
// "Postup svařování:" side by side.
class TFrameWPSImages : public QWidget
{
    Q_OBJECT
public:
    explicit TFrameWPSImages(QWidget *AParent = nullptr);

    TWPSImagePanel *TvarPanel() const { return FTvar; }
    TWPSImagePanel *PostupPanel() const { return FPostup; }
    TImageView *ImageENTvar() const;
    TImageView *ImageENPostup() const;

    void SetDataset(db::DataSet *ADataSet);
    // Loads both views from the row.
    void Load();
    // Writes the changed pictures into the row (which must be in edit or
    // insert state); the caller posts it.
    void Store();
    // Refreshes both information lines and the actions.
    void RefreshCaptions();

private:
    TWPSImagePanel *FTvar;
    TWPSImagePanel *FPostup;
};

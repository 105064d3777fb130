// The picture routines of the WPS and BPS documents: texts, shrinking,
// loading and storing, JPEG 2000, damaged input, the picture dialog, the
// picture page over a real WPS row, the clipboard and the SANE test scanner.

#include "core/CoreTestApp.h"
#include "core/UPicture.h"
#include "platform/db/DataSet.h"
#include "protocols/UPictureScan.h"
#include "protocols/UWPSImage.h"
#include "support/TempDatabase.h"

#include <QAction>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QUndoStack>

#include <gtest/gtest.h>

namespace {

// A colourful picture with a pattern, so that coding errors show.
QImage ColourPicture(int AWidth, int AHeight)
{
    // The colours depend only on the coordinates, so two calls of one size give equal pictures and
    // no stored sample is needed. The three channels run at different speeds: at x 40, y 60 red is
    // 280 % 256 = 24, green 300 % 256 = 44 and blue 300 % 256 = 44.
    QImage picture(AWidth, AHeight, QImage::Format_RGB32);
    for (int y = 0; y < AHeight; ++y)
        for (int x = 0; x < AWidth; ++x)
            picture.setPixel(x, y, qRgb((x * 7) % 256, (y * 5) % 256, ((x + y) * 3) % 256));
    return picture;
}

// Grey in its pixels but not in its format: the three channels are equal while the image is
// Format_RGB32. Code that decides on greyness must therefore look at the pixels. At x 100, y 50
// the value is 400 % 256 = 144.
QImage GreyPicture(int AWidth, int AHeight)
{
    QImage picture(AWidth, AHeight, QImage::Format_RGB32);
    for (int y = 0; y < AHeight; ++y)
        for (int x = 0; x < AWidth; ++x) {
            const int v = (x * 3 + y * 2) % 256;
            picture.setPixel(x, y, qRgb(v, v, v));
        }
    return picture;
}

// The largest difference of one channel between two pictures of one size.
int MaxDifference(const QImage &A, const QImage &B)
{
    // Both are brought to one format first, so a Format_Grayscale8 picture can be compared with a
    // 32-bit one. The loop runs over the size of A, so B must be at least as large; a null A gives
    // 0, which reads as equal.
    const QImage a = A.convertToFormat(QImage::Format_RGB32);
    const QImage b = B.convertToFormat(QImage::Format_RGB32);
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
        }
    return worst;
}

// The CRC-32 that PNG chunks carry, computed bit by bit with the reflected polynomial. It starts
// from all ones and is inverted at the end; without either step the sum would not match the one a
// PNG reader computes.
quint32 Crc32(const QByteArray &AData)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char ch : AData) {
        // The cast matters where char is signed: a byte such as 0x89 would otherwise be extended
        // to 0xFFFFFF89 and disturb the upper 24 bits.
        crc ^= quint8(ch);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A real PNG whose header claims AWidth x AHeight (with a valid checksum).
QByteArray PngClaiming(quint32 AWidth, quint32 AHeight)
{
    // A valid 4 x 4 picture is the base, so that apart from the claimed size the signature and the
    // chunk order are as a reader expects them.
    QByteArray png = PictureSaveToData(ColourPicture(4, 4), QStringLiteral("png"), false, nullptr);
    // Signature (8), length (4), "IHDR" at 12, width at 16, height at 20,
    // CRC over type and data at 29.
    auto put = [&png](int APos, quint32 AValue) {
        // PNG numbers are big-endian: 100000 is 0x000186A0 and goes out as 00 01 86 A0.
        for (int i = 0; i < 4; ++i)
            png[APos + i] = char((AValue >> (24 - 8 * i)) & 0xFF);
    };
    put(16, AWidth);
    put(20, AHeight);
    // Must follow both size writes, because the sum covers them: 17 bytes from 12 are the 4 of the
    // type and the 13 of the header data. With a stale sum a reader could refuse the picture for
    // its checksum and never reach the size.
    put(29, Crc32(png.mid(12, 17)));
    return png;
}

// A JPEG 2000 code stream whose size marker claims a huge picture.
QByteArray J2kClaimingHuge()
{
    QByteArray data = PictureSaveToData(ColourPicture(16, 16), QStringLiteral("j2k"), false, nullptr);
    // SOC (2), SIZ marker (2), Lsiz (2), Rsiz (2), then Xsiz and Ysiz.
    for (int i = 0; i < 4; ++i) {
        // The four bytes make 0x7FFFFFFF, that is 2147483647 in each direction, the largest
        // positive 32-bit signed number. The product of the two sides does not fit 32 bits, so a
        // size check has to multiply in a wider type.
        data[8 + i] = char(i == 0 ? 0x7F : 0xFF);
        data[12 + i] = char(i == 0 ? 0x7F : 0xFF);
    }
    return data;
}

// Base of the picture tests. The file dialog is replaced by a handler that records what it was
// asked and answers at once, so a test steers it by setting ChosenName beforehand and reads the
// Dialog fields and SuggestedName afterwards.
class PictureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The application object has to exist before a test creates its first widget or touches
        // the clipboard.
        EnsureWidgetApp();
        SetWPSImageFileDialog([this](bool ASave, const QString &AFilter, QString &AFileName) {
            DialogSave = ASave;
            DialogFilter = AFilter;
            // The proposed name is kept before AFileName is overwritten below, since one parameter
            // carries both the suggestion in and the choice out.
            SuggestedName = AFileName;
            // An empty ChosenName plays the user who cancels; this is the state at the start of
            // each test.
            if (ChosenName.isEmpty())
                return false;
            AFileName = ChosenName;
            return true;
        });
    }
    // The handler holds a pointer to this fixture, so it is removed before the fixture is
    // destroyed; a later call would otherwise write into freed memory.
    void TearDown() override { SetWPSImageFileDialog(nullptr); }

    // The QFile closes when it leaves the scope, so the bytes are on disk before the caller gets
    // the path. The file lies in Dir and goes away with the fixture.
    QString WriteFile(const QString &AName, const QByteArray &AData)
    {
        const QString path = Dir.filePath(AName);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(AData);
        return path;
    }

    QTemporaryDir Dir;
    QString ChosenName;
    QString SuggestedName;
    QString DialogFilter;
    bool DialogSave = false;
};

} // namespace

TEST_F(PictureTest, SizeTextSwitchesToKilobytesAt1024)
{
    // Whole kilobytes are cut, not rounded: 2047 / 1024 gives 1. The last case, 5 * 1024 * 1024 *
    // 1024 bytes, needs more than 32 bits and must still come out as 5242880 kB. A negative size
    // stays in bytes.
    const struct
    {
        qint64 Bytes;
        const char *Text;
    } cases[] = {{-1, "-1 B"}, {0, "0 B"}, {1023, "1023 B"}, {1024, "1 kB"}, {1536, "1 kB"}, {2047, "1 kB"},
                 {5LL * 1024 * 1024 * 1024, "5242880 kB"}};
    for (const auto &c : cases)
        EXPECT_EQ(WPSImageSizeText(c.Bytes), QString::fromUtf8(c.Text)) << c.Bytes;
}

TEST_F(PictureTest, PixelFormatNamesAndCodes)
{
    EXPECT_EQ(WPSImagePixelFormatName(1), QStringLiteral("černobílý 2 barvy"));
    EXPECT_EQ(WPSImagePixelFormatName(5), QStringLiteral("24 bitů true color"));
    EXPECT_EQ(WPSImagePixelFormatName(9), QStringLiteral("CIELab 8 bitů na kanál"));
    // Codes on both sides of the range 1 to 9 give the text for an unknown type instead of reading
    // past the names.
    for (int code : {0, -3, 10})
        EXPECT_EQ(WPSImagePixelFormatName(code), QStringLiteral("neznámý typ")) << code;
    const struct
    {
        QImage::Format Format;
        int Code;
    } cases[] = {{QImage::Format_Mono, 1},        {QImage::Format_Indexed8, 2}, {QImage::Format_Grayscale8, 3},
                 {QImage::Format_Grayscale16, 4}, {QImage::Format_RGB32, 5},    {QImage::Format_RGB888, 5},
                 {QImage::Format_RGBA64, 8},      {QImage::Format_Alpha8, 0}};
    // Different Qt formats may share one code: RGB32 and RGB888 both give 5. A format without a
    // code, here Alpha8, gives 0, as a null picture does, and 0 has the name of an unknown type.
    for (const auto &c : cases)
        EXPECT_EQ(PicturePixelFormatCode(QImage(8, 8, c.Format)), c.Code) << int(c.Format);
    EXPECT_EQ(PicturePixelFormatCode(QImage()), 0);
}

TEST_F(PictureTest, CleanFileNameDropsOnlyTheNineCharacters)
{
    const struct
    {
        const char *In;
        const char *Out;
    } cases[] = {{"A/1:2_tvar.jpg", "A12_tvar.jpg"},
                 {"\"*/:<>?\\|", ""},
                 {"WPS 12-a.b (č)", "WPS 12-a.b (č)"},
                 {"", ""}};
    // The characters are dropped and nothing takes their place, so a name made of just these nine
    // becomes empty. Spaces, dots, brackets and letters with diacritics stay. The routine changes
    // the string it is given.
    for (const auto &c : cases) {
        QString name = QString::fromUtf8(c.In);
        WPSImageCleanFileName(name);
        EXPECT_EQ(name, QString::fromUtf8(c.Out)) << c.In;
    }
}

TEST_F(PictureTest, ResampleCapsTheLargestSideAndTruncates)
{
    const struct
    {
        int W, H, Largest;
        bool Shrunk;
        int NewW, NewH;
    } cases[] = {
        {3000, 2000, 1000, true, 1000, 666},  {2000, 3000, 1000, true, 666, 1000},
        {1000, 1000, 1000, false, 1000, 1000}, {1001, 10, 1000, true, 1000, 9},
        {3000, 2000, 5000, true, 1000, 666},  {300, 200, 100, true, 100, 66},
        {999, 1000, 1000, false, 999, 1000},
    };
    // The larger side becomes the cap and the other follows with the fraction cut: 2000 * 1000 /
    // 3000 = 666.67 gives 666, and 10 * 1000 / 1001 = 9.99 gives 9. A cap of 5000 still yields
    // 1000 x 666, so a request above 1000 does not lift the limit. A picture whose larger side
    // equals the cap is left alone and the result is false.
    for (const auto &c : cases) {
        QImage picture(c.W, c.H, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QSize size;
        EXPECT_EQ(WPSImageResample(picture, &size, c.Largest), c.Shrunk) << c.W << "x" << c.H;
        // The size is filled in also when nothing was shrunk, so a caller may use it whatever the
        // result.
        EXPECT_EQ(size, QSize(c.NewW, c.NewH)) << c.W << "x" << c.H;
        EXPECT_EQ(picture.size(), QSize(c.NewW, c.NewH)) << c.W << "x" << c.H;
    }
}

TEST_F(PictureTest, OpenFileShrinksAndAsksForAFileWhenNoneIsGiven)
{
    // Larger than the cap of 1000 passed below, so opening has to shrink it: 3000 x 2000 becomes
    // 1000 x 666.
    const QString path = WriteFile(QStringLiteral("big.png"),
                                   PictureSaveToData(ColourPicture(3000, 2000), QStringLiteral("png"), false, nullptr));
    TImageView view;
    QSize size;
    // No name and a cancelled dialog: nothing happens.
    EXPECT_FALSE(WPSImageOpenFile(QString(), &view, &size, 1000));
    EXPECT_TRUE(view.IsEmpty());
    EXPECT_FALSE(DialogSave);
    EXPECT_TRUE(DialogFilter.startsWith(QStringLiteral("Grafické soubory (")));
    // The same call with an empty name now gets a file from the dialog, which shows that the first
    // false came from the cancel.
    ChosenName = path;
    EXPECT_TRUE(WPSImageOpenFile(QString(), &view, &size, 1000));
    EXPECT_EQ(size, QSize(1000, 666));
    EXPECT_EQ(view.Picture().size(), QSize(1000, 666));
    // With false as the second argument the text ends after the pixel format; with true the stored
    // size is added.
    EXPECT_EQ(WPSImageInfo(&view, false), QStringLiteral("1000 x 666, 24 bitů true color"));
}

TEST_F(PictureTest, OpenFileRecognisesTheFormatFromTheData)
{
    // A PNG named .jpg still opens.
    const QString path = WriteFile(QStringLiteral("misnamed.jpg"),
                                   PictureSaveToData(ColourPicture(40, 30), QStringLiteral("png"), false, nullptr));
    TImageView view;
    // The size pointer may be null when the caller does not need the size.
    EXPECT_TRUE(WPSImageOpenFile(path, &view, nullptr, 1000));
    EXPECT_EQ(view.Picture().size(), QSize(40, 30));
}

TEST_F(PictureTest, Jpeg2000RoundTripInBothContainers)
{
    for (const QString &type : {QStringLiteral("jp2"), QStringLiteral("j2k")}) {
        // The grey original is turned into Format_Grayscale8, so that the stored picture has one
        // channel to begin with. GreyPicture alone would give an RGB32 image.
        for (const QImage &original : {ColourPicture(64, 48), GreyPicture(50, 40).convertToFormat(QImage::Format_Grayscale8)}) {
            bool ok = false;
            // The grey flag is false for both originals, so a grey result can come only from the
            // picture's own format.
            const QByteArray data = PictureSaveToData(original, type, false, &ok);
            ASSERT_TRUE(ok) << qPrintable(type);
            QImage back;
            ASSERT_TRUE(PictureLoadFromData(data, back)) << qPrintable(type);
            EXPECT_EQ(back.size(), original.size());
            // Compares greyness, not the exact format: a colour picture may come back in another
            // colour format than RGB32, but it must not turn grey, nor a grey one into colour.
            EXPECT_EQ(back.format() == QImage::Format_Grayscale8, original.format() == QImage::Format_Grayscale8);
            EXPECT_EQ(MaxDifference(original, back), 0) << qPrintable(type) << " is written without loss";
        }
    }
    // Through a file, the type from the extension.
    const QString path = Dir.filePath(QStringLiteral("obrazek.jp2"));
    ASSERT_TRUE(PictureSaveToFile(ColourPicture(20, 10), path));
    QImage back;
    ASSERT_TRUE(PictureLoadFromFile(path, back));
    EXPECT_EQ(back.size(), QSize(20, 10));
}

TEST_F(PictureTest, DamagedOrHugeDataGivesFalse)
{
    // Whole, readable data of four formats; the cut cases below take their first part, so the
    // beginning still looks like the real format and the reader gets past recognising it.
    const QByteArray png = PictureSaveToData(ColourPicture(32, 32), QStringLiteral("png"), false, nullptr);
    const QByteArray jpg = PictureSaveToData(ColourPicture(32, 32), QStringLiteral("jpg"), false, nullptr);
    const QByteArray jp2 = PictureSaveToData(ColourPicture(32, 32), QStringLiteral("jp2"), false, nullptr);
    const QByteArray j2k = PictureSaveToData(ColourPicture(32, 32), QStringLiteral("j2k"), false, nullptr);
    // The bytes follow a fixed rule, 7, 138, 18 and so on, so a failure repeats in the next run,
    // which random data would not promise.
    QByteArray garbage(4096, '\0');
    for (int i = 0; i < garbage.size(); ++i)
        garbage[i] = char((i * 131 + 7) % 251);
    const struct
    {
        const char *Name;
        QByteArray Data;
    } cases[] = {
        {"empty", QByteArray()},
        {"garbage", garbage},
        {"png cut", png.left(png.size() / 2)},
        {"png header only", png.left(40)},
        {"png claiming 100000 x 100000", PngClaiming(100000, 100000)},
        {"png claiming 30000 x 30000", PngClaiming(30000, 30000)},
        {"jpeg cut to its header", jpg.left(20)},
        {"jp2 cut", jp2.left(jp2.size() / 3)},
        {"jp2 signature only", jp2.left(12)},
        {"j2k cut", j2k.left(j2k.size() / 3)},
        {"j2k claiming a huge size", J2kClaimingHuge()},
        // An MNG frame 65548 pixels wide, whose size shows only once read.
        {"mng wider than the longest side",
         QByteArray::fromBase64("ik1ORw0KGgoAAAANSUhEUgABAAwAAAAJCAIAAACJ2loqAAAACXBIWXMAAA7EAAAOxAGVKw4bAAAAG0lEQVQYlWNkYGAQ"
                                "YeDCj1gYJLkYGAigUUVcAFNSBfTFcWzOAAAAAElFTkSuQmCC")},
    };
    for (const auto &c : cases) {
        // A small picture of a known size goes in, because a loader that cleared or half filled
        // its output before failing would not show up in the result alone.
        QImage picture(3, 3, QImage::Format_RGB32);
        EXPECT_FALSE(PictureLoadFromData(c.Data, picture)) << c.Name;
        EXPECT_EQ(picture.size(), QSize(3, 3)) << c.Name << ": the picture is left as it was";
    }
    // The same through a file: false, and the view keeps its picture.
    TImageView view;
    // Opening a file follows the same rule one level higher: the picture shown before the failed
    // attempt stays in the view.
    view.SetPicture(ColourPicture(5, 5));
    EXPECT_FALSE(WPSImageOpenFile(WriteFile(QStringLiteral("bad.jp2"), jp2.left(100)), &view, nullptr, 1000));
    EXPECT_EQ(view.Picture().size(), QSize(5, 5));
}

TEST_F(PictureTest, InfoOfEmptyAndFilledViews)
{
    TImageView view;
    EXPECT_EQ(WPSImageInfo(&view, true), QStringLiteral("Prázdné"));
    EXPECT_EQ(WPSImageJPEGSize(&view), 0);
    EXPECT_TRUE(IsImageViewEmpty(&view));
    // A missing view counts as empty, so callers need no null check of their own before asking.
    EXPECT_TRUE(IsImageViewEmpty(nullptr));
    view.SetPicture(ColourPicture(120, 80));
    // The size is that of the picture encoded as JPEG, not of the pixels in memory. The stream
    // written below must have exactly this length.
    const qint64 size = WPSImageJPEGSize(&view);
    EXPECT_GT(size, 0);
    EXPECT_EQ(WPSImageInfo(&view, true),
              QStringLiteral("120 x 80, 24 bitů true color, velikost %1").arg(WPSImageSizeText(size)));
    // The buffer is open for reading as well as writing, since after the rewind a caller reads the
    // picture from the same stream.
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    ASSERT_TRUE(WPSImageSaveToStream(&view, buffer, QStringLiteral("jpg")));
    EXPECT_EQ(buffer.pos(), 0) << "the stream is rewound";
    EXPECT_EQ(buffer.size(), size);
    // A type that cannot be written gives -1, which reads "-1 B".
    EXPECT_EQ(WPSImageJPEGSize(&view, QStringLiteral("gif")), -1);
    ClearImageView(&view);
    EXPECT_EQ(WPSImageInfo(&view, true), QStringLiteral("Prázdné"));
}

TEST_F(PictureTest, GreyPictureIsStoredAsOneComponentJpeg)
{
    TImageView view;
    view.SetPicture(GreyPicture(300, 200));
    // SetPicture found the grey from the pixels, although the picture is RGB32. The flag is what
    // later makes the stream a one-component JPEG.
    EXPECT_TRUE(view.JpegGrey());
    QBuffer grey;
    grey.open(QIODevice::ReadWrite);
    ASSERT_TRUE(WPSImageSaveToStream(&view, grey, QStringLiteral("jpg")));
    QImage back;
    ASSERT_TRUE(PictureLoadFromData(grey.data(), back));
    // A JPEG with one component loads as Format_Grayscale8, so the format of the loaded picture
    // tells how it was stored.
    EXPECT_EQ(back.format(), QImage::Format_Grayscale8);
    // The same picture written as colour takes more room.
    const QByteArray colour = PictureSaveToData(GreyPicture(300, 200), QStringLiteral("jpg"), false, nullptr);
    EXPECT_LT(grey.size(), colour.size());
}

TEST_F(PictureTest, DialogKeepsTheAspectAndEnablesResampleOnlyForBothSides)
{
    TImageView source;
    source.SetPicture(ColourPicture(800, 600));
    TFormEditWPSImage dialog;
    dialog.SetView(&source);
    EXPECT_DOUBLE_EQ(dialog.OriginalAspect(), 800.0 / 600.0);
    EXPECT_EQ(dialog.WidthEdit()->maximum(), 1000);
    // The larger side may reach 1000 and the other is limited by the aspect: 1000 * 600 / 800 =
    // 750. Without the second limit a kept aspect could ask for a height that belongs to a width
    // above 1000.
    EXPECT_EQ(dialog.HeightEdit()->maximum(), 750);
    EXPECT_EQ(dialog.WidthEdit()->minimum(), 10);
    EXPECT_TRUE(dialog.KeepAspectCheck()->isChecked());
    EXPECT_FALSE(dialog.ResampleAction()->isEnabled());

    // With the aspect kept the height follows at once: 500 * 600 / 800 = 375. Both sides now
    // differ from the picture, which is the condition for resampling.
    dialog.WidthEdit()->setValue(500);
    EXPECT_EQ(dialog.HeightEdit()->value(), 375);
    EXPECT_TRUE(dialog.ResampleAction()->isEnabled());

    dialog.KeepAspectCheck()->setChecked(false);
    // The edits are first put back to the size of the picture, so that the next change makes the
    // width the one side that differs.
    dialog.WidthEdit()->setValue(800);
    dialog.HeightEdit()->setValue(600);
    dialog.WidthEdit()->setValue(400);
    EXPECT_EQ(dialog.HeightEdit()->value(), 600);
    EXPECT_FALSE(dialog.ResampleAction()->isEnabled()) << "only the width differs";
    dialog.HeightEdit()->setValue(100);
    EXPECT_TRUE(dialog.ResampleAction()->isEnabled());

    // Ticking the box again applies the width rule.
    dialog.KeepAspectCheck()->setChecked(true);
    // The width of 400 wins over the typed height of 100: 400 * 600 / 800 = 300.
    EXPECT_EQ(dialog.HeightEdit()->value(), 300);
    dialog.ResampleAction()->trigger();
    EXPECT_EQ(dialog.ImageView()->Picture().size(), QSize(400, 300));
    // The picture now has the size that stands in the edits, so there is nothing left to resample.
    EXPECT_FALSE(dialog.ResampleAction()->isEnabled());
    EXPECT_TRUE(dialog.InfoLabel()->text().startsWith(QStringLiteral("400 x 300, ")));
    EXPECT_EQ(source.Picture().size(), QSize(800, 600)) << "the given view changes only on OK";
    // The dialog works on a copy of the picture; Apply is the step that carries the result back
    // into the view given to SetView.
    dialog.Apply();
    EXPECT_EQ(source.Picture().size(), QSize(400, 300));
}

TEST_F(PictureTest, DialogLimitsAPortraitPicture)
{
    TImageView source;
    source.SetPicture(ColourPicture(300, 900));
    TFormEditWPSImage dialog;
    dialog.SetView(&source);
    EXPECT_EQ(dialog.HeightEdit()->maximum(), 1000);
    // For a portrait the roles turn round: the height may reach 1000 and the width 1000 * 300 /
    // 900 = 333.3, cut to 333. The width also follows the height: 450 gives 150.
    EXPECT_EQ(dialog.WidthEdit()->maximum(), 333);
    dialog.HeightEdit()->setValue(450);
    EXPECT_EQ(dialog.WidthEdit()->value(), 150);
}

TEST_F(PictureTest, UndoOfTheGreyStepRestoresPictureAndColourSpace)
{
    TImageView source;
    const QImage colour = ColourPicture(64, 64);
    source.SetPicture(colour);
    EXPECT_FALSE(source.JpegGrey());
    TFormEditWPSImage dialog;
    dialog.SetView(&source);
    EXPECT_TRUE(dialog.GreyAction()->isEnabled());
    EXPECT_FALSE(dialog.UndoAction()->isEnabled());

    dialog.GreyAction()->trigger();
    // This is the dialog's own view with its own undo stack. The source view keeps the colours
    // until Apply.
    TImageView *view = dialog.ImageView();
    EXPECT_TRUE(PictureIsGrey(view->Picture()));
    EXPECT_EQ(view->Picture().format(), colour.format()) << "the picture keeps its pixel format";
    EXPECT_TRUE(view->JpegGrey());
    EXPECT_FALSE(dialog.GreyAction()->isEnabled());
    EXPECT_TRUE(dialog.UndoAction()->isEnabled());
    EXPECT_EQ(view->UndoStack()->undoText(), QStringLiteral("Převést na stupně šedé"));

    dialog.UndoAction()->trigger();
    // The pixels must be equal to the original, which cannot be computed back from grey, so the
    // step has to keep the earlier picture. The grey flag belongs to the same step; if it stayed
    // set, the restored colours would be stored as grey.
    EXPECT_EQ(view->Picture(), colour);
    EXPECT_FALSE(view->JpegGrey());
    EXPECT_FALSE(dialog.UndoAction()->isEnabled());
    EXPECT_TRUE(dialog.GreyAction()->isEnabled());

    // Grey again and OK: the given view stores a grey JPEG.
    dialog.GreyAction()->trigger();
    dialog.Apply();
    EXPECT_TRUE(source.JpegGrey());
    QImage back;
    // Saved with the flag of the source view, so this shows that Apply passed on the flag together
    // with the picture.
    ASSERT_TRUE(PictureLoadFromData(PictureSaveToData(source.Picture(), QStringLiteral("jpg"), source.JpegGrey(), nullptr), back));
    EXPECT_EQ(back.format(), QImage::Format_Grayscale8);
}

TEST_F(PictureTest, ClipboardImageEnablesPasteTextDoesNot)
{
    // The page exists before the clipboard changes, so the paste action has to follow those
    // changes and cannot be set once at creation.
    TFrameWPSImages page;
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("text, not a picture"));
    EXPECT_FALSE(ClipboardHasImage());
    EXPECT_FALSE(page.TvarPanel()->PasteAction()->isEnabled());

    clipboard->setImage(ColourPicture(30, 20));
    EXPECT_TRUE(ClipboardHasImage());
    EXPECT_TRUE(page.TvarPanel()->PasteAction()->isEnabled());
    page.TvarPanel()->PasteAction()->trigger();
    EXPECT_EQ(page.ImageENTvar()->Picture().size(), QSize(30, 20));

    // Copy from the other view and paste back.
    page.PostupPanel()->View()->SetPicture(ColourPicture(12, 7));
    page.PostupPanel()->CopyAction()->trigger();
    page.TvarPanel()->PasteAction()->trigger();
    EXPECT_EQ(page.ImageENTvar()->Picture().size(), QSize(12, 7));

    // A bitmap under an image MIME type that another program offers.
    auto *mime = new QMimeData;
    mime->setData(QStringLiteral("image/bmp"), PictureSaveToData(ColourPicture(4, 4), QStringLiteral("bmp"), false, nullptr));
    clipboard->setMimeData(mime);
    EXPECT_TRUE(ClipboardHasImage());
    // The clipboard outlives the test, so it is emptied for those that run later in the process.
    clipboard->clear();
}

TEST_F(PictureTest, CaptureScreenToFileTakesTheProgramsWindows)
{
    // A top-level window has to be visible for the capture to find something. It is a local object
    // and disappears at the end of the test.
    QLabel window(QStringLiteral("okno programu"));
    window.resize(200, 100);
    window.show();
    const QString path = Dir.filePath(QStringLiteral("snimek.png"));
    ASSERT_TRUE(CaptureScreenToFile(path));
    QImage back;
    ASSERT_TRUE(PictureLoadFromFile(path, back));
    // Compared with at least, because further windows or a scaled display can make the captured
    // picture larger than this one window.
    EXPECT_GE(back.width(), 200);
    EXPECT_GE(back.height(), 100);
    // The type comes from the extension, and one that no writer knows gives false.
    EXPECT_FALSE(CaptureScreenToFile(Dir.filePath(QStringLiteral("snimek.neznamy"))));
}

// ---------------------------------------------------------- over a row

namespace {

// Adds a database with one WPS row to the picture tests. The row starts with both picture columns
// null and a number containing characters that a file name may not have.
class PicturePageDBTest : public PictureTest
{
protected:
    void SetUp() override
    {
        PictureTest::SetUp();
        Database = testsupport::TempDatabase::CreateEmbedded();
        ASSERT_TRUE(Database);
        Rows = std::make_unique<db::DataSet>(&Database->Db());
        Rows->SetSelectSQL(QStringLiteral("select WPS, TVARSPOJE, POSTUPSVAROVANI from WPS order by WPS"));
        Rows->Open();
        Rows->Append();
        Rows->SetValue(QStringLiteral("WPS"), QStringLiteral("A/1:2"));
        Rows->Post();
    }
    void TearDown() override
    {
        // The data set points to the database, so it goes first. TearDown runs also when SetUp
        // stopped at its assertion; both pointers are then still null or valid and reset accepts
        // either.
        Rows.reset();
        Database.reset();
        PictureTest::TearDown();
    }

    // Stores the page into the row and reads the row back from the database.
    void StoreAndReopen(TFrameWPSImages &APage)
    {
        // Store writes into the current row, so the row must be in edit state before it and posted
        // after it. Closing and opening drops the buffered values, so what a test reads next came
        // from the database. The page itself is not reloaded; a test that needs that calls Load.
        Rows->Edit();
        APage.Store();
        Rows->Post();
        Rows->Close();
        Rows->Open();
    }

    std::unique_ptr<testsupport::TempDatabase> Database;
    std::unique_ptr<db::DataSet> Rows;
};

} // namespace

TEST_F(PicturePageDBTest, EmptyViewsStoreNullAndDisableTheirActions)
{
    TFrameWPSImages page;
    page.SetDataset(Rows.get());
    page.Load();
    // Actions that need a picture are off while the view is empty. Opening and scanning bring a
    // picture in, so they stay available.
    for (TWPSImagePanel *panel : {page.TvarPanel(), page.PostupPanel()}) {
        EXPECT_EQ(panel->InfoLabel()->text(), QStringLiteral("Prázdné"));
        for (QAction *action : {panel->SaveAction(), panel->CopyAction(), panel->EditAction(), panel->ClearAction(),
                                panel->ReloadAction()})
            EXPECT_FALSE(action->isEnabled()) << qPrintable(action->text());
        EXPECT_TRUE(panel->OpenAction()->isEnabled());
        EXPECT_TRUE(panel->ScanAction()->isEnabled());
    }
    // A picture stored, then cleared and stored again: the column is null.
    page.ImageENTvar()->SetPicture(ColourPicture(50, 50));
    StoreAndReopen(page);
    EXPECT_FALSE(Rows->IsNull(QStringLiteral("TVARSPOJE")));
    EXPECT_TRUE(Rows->IsNull(QStringLiteral("POSTUPSVAROVANI")));
    page.Load();
    // Reloading becomes possible once the row holds a stored picture and the page was loaded from
    // it.
    EXPECT_TRUE(page.TvarPanel()->ReloadAction()->isEnabled());
    page.TvarPanel()->ClearAction()->trigger();
    StoreAndReopen(page);
    EXPECT_TRUE(Rows->IsNull(QStringLiteral("TVARSPOJE")));
}

TEST_F(PicturePageDBTest, TwoPassesLeaveTheStoredBytesIdentical)
{
    TFrameWPSImages page;
    page.SetDataset(Rows.get());
    page.Load();
    page.ImageENTvar()->SetPicture(ColourPicture(200, 150));
    page.ImageENPostup()->SetPicture(GreyPicture(100, 100));
    StoreAndReopen(page);
    // These bytes of the first store are the reference for the passes below. They are checked to
    // be filled, since two empty values would compare as equal.
    const QByteArray tvar = Rows->Value(QStringLiteral("TVARSPOJE")).toByteArray();
    const QByteArray postup = Rows->Value(QStringLiteral("POSTUPSVAROVANI")).toByteArray();
    ASSERT_FALSE(tvar.isEmpty());
    ASSERT_FALSE(postup.isEmpty());
    // The grey sequence was stored with one component.
    QImage back;
    ASSERT_TRUE(PictureLoadFromData(postup, back));
    EXPECT_EQ(back.format(), QImage::Format_Grayscale8);

    // JPEG loses a little at each encoding, so a page that encoded its pictures again on each
    // store would change the bytes and slowly spoil the picture. A picture that was loaded and not
    // changed must not be written anew.
    for (int pass = 0; pass < 2; ++pass) {
        page.Load();
        EXPECT_FALSE(page.TvarPanel()->Modified());
        StoreAndReopen(page);
        EXPECT_EQ(Rows->Value(QStringLiteral("TVARSPOJE")).toByteArray(), tvar) << "pass " << pass;
        EXPECT_EQ(Rows->Value(QStringLiteral("POSTUPSVAROVANI")).toByteArray(), postup) << "pass " << pass;
    }
    // A change of one picture writes only that one.
    page.Load();
    page.ImageENTvar()->SetPicture(ColourPicture(60, 60));
    StoreAndReopen(page);
    EXPECT_NE(Rows->Value(QStringLiteral("TVARSPOJE")).toByteArray(), tvar);
    EXPECT_EQ(Rows->Value(QStringLiteral("POSTUPSVAROVANI")).toByteArray(), postup);
}

TEST_F(PicturePageDBTest, DamagedBlobGivesFalseAndAnEmptyView)
{
    Rows->Edit();
    Rows->SetValue(QStringLiteral("TVARSPOJE"), QByteArray("\xFF\xD8\xFF\xE0 not really a jpeg", 24));
    Rows->Post();
    TImageView view;
    // The view starts filled so that its clearing can be seen. This differs from opening a file,
    // where a failure keeps the old picture: after a failed load from a row the view must not go
    // on showing something that is not in that row.
    view.SetPicture(ColourPicture(5, 5));
    EXPECT_FALSE(WPSImageLoadFromField(&view, *Rows, QStringLiteral("TVARSPOJE")));
    EXPECT_TRUE(view.IsEmpty());
    // A null column gives false as well, so the result alone does not tell a damaged picture from
    // a missing one.
    EXPECT_FALSE(WPSImageLoadFromField(&view, *Rows, QStringLiteral("POSTUPSVAROVANI")));
}

TEST_F(PicturePageDBTest, SaveToFileSuggestsTheCleanedDocumentNumber)
{
    TFrameWPSImages page;
    page.SetDataset(Rows.get());
    page.Load();
    page.ImageENTvar()->SetPicture(ColourPicture(40, 40));
    page.ImageENPostup()->SetPicture(ColourPicture(40, 40));
    // ChosenName is still empty, so this save is cancelled; the proposal was recorded all the
    // same. The number A/1:2 loses its slash and colon and gets the suffix of its panel.
    page.TvarPanel()->SaveAction()->trigger();
    EXPECT_TRUE(DialogSave);
    EXPECT_EQ(SuggestedName, QStringLiteral("A12_tvar.jpg"));
    EXPECT_TRUE(DialogFilter.startsWith(QStringLiteral("JPEG bitmapa (JPG) (*.jpg)")));
    // The name chosen has another extension than the proposed .jpg, and the file must still be
    // written and load back.
    ChosenName = Dir.filePath(QStringLiteral("vystup.j2k"));
    page.PostupPanel()->SaveAction()->trigger();
    EXPECT_EQ(SuggestedName, QStringLiteral("A12_postup.jpg"));
    QImage back;
    ASSERT_TRUE(PictureLoadFromFile(ChosenName, back));
    EXPECT_EQ(back.size(), QSize(40, 40));
}

// ------------------------------------------------------------- scanner

TEST_F(PictureTest, ScanFromTheSaneTestBackendArrivesCapped)
{
    // Only the test backend is configured: no real or network device.
    QTemporaryDir config;
    // SANE reads the list of its backends from dll.conf. A folder with one entry keeps the search
    // away from scanners connected to the machine that runs the test.
    QFile dll(config.filePath(QStringLiteral("dll.conf")));
    ASSERT_TRUE(dll.open(QIODevice::WriteOnly));
    dll.write("test\n");
    dll.close();
    qputenv("SANE_CONFIG_DIR", QFile::encodeName(config.path()));
    // Bound to the scope, because a failed assertion returns from the middle of the test and the
    // variable would otherwise stay set for the rest of the process.
    const auto restore = qScopeGuard([] { qunsetenv("SANE_CONFIG_DIR"); });

    QString error;
    const QList<TScanDevice> devices = ScanDevices(&error);
    ASSERT_FALSE(devices.isEmpty()) << qPrintable(error);
    for (const TScanDevice &device : devices)
        EXPECT_TRUE(device.Name.startsWith(QStringLiteral("test:"))) << qPrintable(device.Name);

    QList<TScanDevice> offered;
    // The picker stores the offered devices in a local list by reference. The guard below is
    // declared later than the list and so removes the picker before the list is destroyed.
    SetScanSourcePicker([&offered](const QList<TScanDevice> &ADevices) {
        offered = ADevices;
        return QStringLiteral("test:0");
    });
    const auto restorePicker = qScopeGuard([] { SetScanSourcePicker(nullptr); });
    // The page as the scanner gives it is larger than the cap below.
    QImage raw;
    ASSERT_TRUE(ScanPage(QStringLiteral("test:0"), raw, &error)) << qPrintable(error);
    // Without this check a page that is small from the start would pass the test of the cap
    // without being shrunk.
    ASSERT_GT(std::max(raw.width(), raw.height()), 100);
    TImageView view;
    QSize size;
    ASSERT_TRUE(WPSImageScan(&view, &size, 100));
    EXPECT_FALSE(offered.isEmpty());
    EXPECT_FALSE(view.IsEmpty());
    EXPECT_LE(std::max(size.width(), size.height()), 100);
    EXPECT_EQ(view.Picture().size(), size);

    // No source chosen: nothing scanned.
    SetScanSourcePicker([](const QList<TScanDevice> &) { return QString(); });
    TImageView other;
    EXPECT_FALSE(WPSImageScan(&other, &size, 100));
    EXPECT_TRUE(other.IsEmpty());
    // A scan cancelled in the middle is not tried here: the test backend
    // stops its reader thread by cancelling it, which can leave the C
    // library's allocator locked and the test process hanging at exit.
}

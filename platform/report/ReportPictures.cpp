/*
 * Brings picture bytes to PNG, JPEG or SVG and reads files from the report folder. The two
 * functions are independent: a caller with a file name reads the bytes first and then passes them
 * on to be normalized. SVG stays text and has its references checked, while raster data must
 * decode. Every refusal is an EReportError without the object's name, which the caller adds.
 */
#include "platform/report/ReportPictures.h"

#include "platform/report/ReportError.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>

namespace report {

namespace {

// Looks at the first 4096 bytes only. An SVG whose root tag comes later is left to the image
// reader's own detection in NormalizePicture.
bool LooksLikeSvg(const QByteArray &AData)
{
    const QByteArray head = AData.left(4096).trimmed();
    return (head.startsWith("<?xml") || head.startsWith("<svg") || head.startsWith("<!--")) && head.contains("<svg");
}

// An SVG may refer to its own parts only ("#id") and to embedded data
// ("data:"): the renderer would otherwise read the files it names.
void CheckSvgReferences(const QByteArray &AData)
{
    // Not anchored, so it finds "xlink:href" too. An empty target matches neither permitted prefix
    // and is refused.
    static const QRegularExpression href(QStringLiteral("href\\s*=\\s*[\"']\\s*([^\"']*)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QString text = QString::fromUtf8(AData);
    for (auto it = href.globalMatch(text); it.hasNext();) {
        const QString target = it.next().captured(1);
        if (!target.startsWith(QLatin1Char('#')) && !target.startsWith(QStringLiteral("data:"), Qt::CaseInsensitive))
            throw EReportError(QStringLiteral("Obrázek SVG nesmí odkazovat na jiné soubory (%1)").arg(target.left(80)));
    }
    // An entity is expanded only by the XML parser, so it could hide a reference from the search
    // above.
    if (text.contains(QStringLiteral("<!ENTITY"), Qt::CaseInsensitive))
        throw EReportError(QStringLiteral("Obrázek SVG nesmí obsahovat entity"));
}

} // namespace

QByteArray NormalizePicture(const QByteArray &AData, QByteArray &AFormat)
{
    if (AData.size() > MaxPictureBytes)
        throw EReportError(QStringLiteral("Obrázek je větší než %1 MB").arg(MaxPictureBytes / (1024 * 1024)));
    if (LooksLikeSvg(AData)) {
        CheckSvgReferences(AData);
        AFormat = "svg";
        return AData;
    }
    QBuffer buffer;
    buffer.setData(AData);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QByteArray format = reader.format().toLower();
    if (format == "svg") {
        CheckSvgReferences(AData);
        AFormat = "svg";
        return AData;
    }
    if (format == "svgz") // compressed: its references cannot be checked
        throw EReportError(QStringLiteral("Komprimovaný obrázek SVG nelze použít"));
    // PNG and JPEG are decoded as well, though their original bytes are returned: damaged data
    // fails here and not at painting.
    const QImage image = reader.read();
    if (image.isNull())
        throw EReportError(QStringLiteral("Data nejsou obrázek v podporovaném formátu"));
    if (format == "png" || format == "jpeg" || format == "jpg") {
        AFormat = format == "png" ? QByteArray("png") : QByteArray("jpeg");
        return AData;
    }
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    image.save(&out, "PNG");
    AFormat = "png";
    return png;
}

QByteArray ReadReportFolderFile(const QString &AReportDir, const QString &AName)
{
    const QString outside = QStringLiteral("Soubor \"%1\" musí ležet ve složce sestav").arg(AName);
    if (AReportDir.isEmpty())
        throw EReportError(QStringLiteral("Sestava nemá složku, ze které by četla soubor \"%1\"").arg(AName));
    // Only a whole ".." segment is refused: "a/../b.png" fails, "a..b.png" passes.
    if (AName.isEmpty() || QDir::isAbsolutePath(AName) || AName.contains(QLatin1Char('\\'))
        || AName.split(QLatin1Char('/')).contains(QStringLiteral("..")))
        throw EReportError(outside);
    // Canonical paths have links resolved, so a link inside the folder that leads out of it is
    // caught by the comparison below.
    const QString folder = QFileInfo(AReportDir).canonicalFilePath();
    const QFileInfo file(QDir(AReportDir).filePath(AName));
    const QString path = file.canonicalFilePath(); // empty for a missing file
    if (path.isEmpty())
        throw EReportError(QStringLiteral("Soubor \"%1\" ve složce sestav neexistuje").arg(AName));
    // The added slash keeps a sibling out: for the folder "/r/rep", "/r/rep2/a.png" must not
    // match.
    if (folder.isEmpty() || !path.startsWith(folder + QLatin1Char('/')))
        throw EReportError(outside);
    QFile content(path);
    if (!QFileInfo(path).isFile() || !content.open(QIODevice::ReadOnly))
        throw EReportError(QStringLiteral("Soubor \"%1\" nelze číst").arg(AName));
    if (content.size() > MaxPictureBytes)
        throw EReportError(QStringLiteral("Soubor \"%1\" je větší než %2 MB").arg(AName).arg(MaxPictureBytes / (1024 * 1024)));
    return content.readAll();
}

} // namespace report

#pragma once
// What the tests of the report engine's outputs share: pages made by hand,
// and the readers of the files written (pdftotext and pdfinfo of
// poppler-utils). The application is the layout tests' (EnsureApp).

#include "platform/report/PreparedPages.h"
#include "tests/platform_report/LayoutTestSupport.h"

#include <QBuffer>
#include <QImage>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <ostream>

// Readable texts in failure messages.
inline void PrintTo(const QString &AText, std::ostream *AOut)
{
    *AOut << '"' << AText.toStdString() << '"';
}

namespace output_test {

inline report::Primitive TextAt(double ALeft, double ATop, const QString &AText, double AWidth = 40, double AHeight = 6)
{
    report::Primitive item;
    item.Kind = report::PrimitiveKind::Text;
    item.Rect = QRectF(ALeft, ATop, AWidth, AHeight);
    item.Text = AText;
    return item;
}

inline report::PreparedPage Page(double AWidth = 210, double AHeight = 297, const QString &APaper = QStringLiteral("A4"))
{
    report::PreparedPage page;
    page.PaperSize = QSizeF(AWidth, AHeight);
    page.Landscape = AWidth > AHeight;
    page.PaperName = APaper;
    return page;
}

inline QByteArray PngBytes(int AWidth, int AHeight, QColor AColor)
{
    QImage image(AWidth, AHeight, QImage::Format_ARGB32);
    image.fill(AColor);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Runs a command-line tool; its standard output.
inline QString RunTool(const QString &AProgram, const QStringList &AArgs)
{
    QProcess process;
    process.start(AProgram, AArgs);
    EXPECT_TRUE(process.waitForFinished(60000)) << AProgram.toStdString();
    EXPECT_EQ(process.exitCode(), 0) << AProgram.toStdString() << ": " << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

inline QString PdfText(const QString &AFileName)
{
    return RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), AFileName, QStringLiteral("-")});
}

// "Pages:", "Page    1 size:"... lines of pdfinfo for every page.
inline QString PdfInfo(const QString &AFileName)
{
    return RunTool(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                               QStringLiteral("1000"), AFileName});
}

} // namespace output_test

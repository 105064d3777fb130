#pragma once
// The pages a print action previews, caught from the preview window it
// opens, and their text as pdftotext reads it from the PDF export.

#include "platform/report/ReportExport.h"
#include "platform/report/ReportPreview.h"

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

namespace reporttest {

// Runs AAction and answers the pages of the preview it opened (none when it
// opened no preview); the preview is closed.
inline report::PreparedPages CapturePreview(const std::function<void()> &AAction)
{
    report::PreparedPages pages;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *preview = qobject_cast<report::ReportPreviewDialog *>(w); preview && w->isVisible()) {
                watch.stop();
                pages = preview->Preview()->Pages();
                preview->close();
            }
    });
    watch.start();
    AAction();
    watch.stop();
    return pages;
}

// The text of the pages (layout kept), through a PDF.
inline QString PdfText(const report::PreparedPages &APages)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("report.pdf"));
    report::ExportToPdf(APages, file);
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace reporttest

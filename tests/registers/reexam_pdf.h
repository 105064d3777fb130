#pragma once
// The text of prepared report pages, read back from a PDF with pdftotext.

#include "platform/report/ReportExport.h"

#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

inline QString ReportPdfText(const report::PreparedPages &APages, const QDir &ADir)
{
    const QString file = ADir.filePath(QStringLiteral("tisk.pdf"));
    report::ExportToPdf(APages, file);
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    EXPECT_TRUE(process.waitForFinished(60000));
    return QString::fromUtf8(process.readAllStandardOutput());
}

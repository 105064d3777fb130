#pragma once
// The text of prepared report pages as a reader sees it: written to PDF
// and read back with pdftotext.
#include "platform/report/ReportExport.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

inline QString WelderReportText(const report::PreparedPages &APages)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("report.pdf"));
    report::ExportToPdf(APages, file);
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    EXPECT_TRUE(process.waitForFinished(60000));
    return QString::fromUtf8(process.readAllStandardOutput());
}

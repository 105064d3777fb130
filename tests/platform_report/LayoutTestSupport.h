#pragma once
// What the tests of the report layout share: the application (offscreen),
// templates written inline, in-memory tables and readers of the prepared
// pages' texts and positions.

#include "platform/report/ReportData.h"
#include "platform/report/ReportEngine.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

namespace layout_test {

// The one application of the test program (offscreen under ctest).
inline void EnsureApp()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "test_platform_report";
    static char *argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

// A template of one A4 page with the given bands (and what goes before
// the page: variables, queries, the script).
inline QString OnePage(const QString &ABands, const QString &ABeforePage = QString(), const QString &APageAttributes = QString())
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Report Name=\"Test\">\n%1\n<Page %3>\n%2\n</Page>\n</Report>\n")
        .arg(ABeforePage, ABands, APageAttributes);
}

// A table in memory: field names, then rows.
inline std::unique_ptr<report::ReportMemoryDataSet> Table(const QString &AName, const QStringList &AFields,
                                                          const QList<QVariantList> &ARows)
{
    auto table = std::make_unique<report::ReportMemoryDataSet>();
    table->SetUserName(AName);
    for (const QString &field : AFields)
        table->AddField(field);
    for (const QVariantList &row : ARows)
        table->AddRow(row);
    return table;
}

// A small picture filled with one colour, in the format given ("PNG", "BMP").
inline QByteArray ImageBytes(const char *AFormat, int AWidth = 4, int AHeight = 3, QColor AColor = Qt::red)
{
    QImage image(AWidth, AHeight, QImage::Format_RGB32);
    image.fill(AColor);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, AFormat);
    return bytes;
}

// The texts of a page in the order they were laid out.
inline QStringList Texts(const report::PreparedPage &APage)
{
    QStringList texts;
    for (const report::Primitive &item : APage.Items) {
        if (item.Kind == report::PrimitiveKind::Text)
            texts << item.Text;
    }
    return texts;
}

inline QStringList AllTexts(const report::PreparedPages &APages)
{
    QStringList texts;
    for (const report::PreparedPage &page : APages.Pages)
        texts << Texts(page);
    return texts;
}

// The primitives of an object (by its name) on a page.
inline std::vector<report::Primitive> Named(const report::PreparedPage &APage, const QString &AName,
                                            report::PrimitiveKind AKind = report::PrimitiveKind::Text)
{
    std::vector<report::Primitive> found;
    for (const report::Primitive &item : APage.Items) {
        if (item.Name == AName && item.Kind == AKind)
            found.push_back(item);
    }
    return found;
}

inline std::string Joined(const QStringList &AList)
{
    return AList.join(QStringLiteral(" | ")).toStdString();
}

// The message of the EReportError that AStep raises ("" when none).
template <class F>
QString ErrorOf(F &&AStep)
{
    try {
        AStep();
    } catch (const report::EReportError &e) {
        return e.Message();
    }
    return QString();
}

} // namespace layout_test

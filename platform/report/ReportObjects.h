#pragma once
// The objects of a band on their way to the page: Evaluate fills an
// object's state from the data (a memo's expressions, a check box's
// condition, the picture of a blob field or a file, a chart's points),
// Render turns the state into prepared-page primitives and tells the
// height the object takes (a stretching memo, rich text or table grows to
// its content).

#include "platform/report/PreparedPages.h"
#include "platform/report/ReportTemplate.h"
#include "platform/script/ScriptValue.h"

#include <QHash>

namespace report {

class ReportDataSet;

// What objects need of the running report.
class RenderContext
{
public:
    virtual ~RenderContext() = default;
    // Raises EReportError naming the object.
    virtual ScriptValue Evaluate(const QString &AExpression, const ReportObject &AObject) = 0;
    // The dataset of that name; raises EReportError naming the object when
    // there is none.
    virtual ReportDataSet &DataSet(const QString &AName, const ReportObject &AObject) = 0;
    virtual const QString &FileName() const = 0;
    virtual const QString &ReportDir() const = 0;
};

// The object's name for messages (its kind when it has none).
QString ObjectLabel(const ReportObject &AObject);

// Puts a picture into the object (the program's and scripts' way of
// setting one); raises EReportError for data that is no picture.
void SetPictureData(PictureObject &APicture, const QByteArray &AData);

class ObjectRenderer
{
public:
    explicit ObjectRenderer(RenderContext &AContext) : FContext(AContext) {}

    void Evaluate(ReportObject &AObject);
    // Appends the object's primitives (positions relative to the band's
    // top and the page's left margin) and answers the height it takes.
    double Render(const ReportObject &AObject, std::vector<Primitive> &AOut);

private:
    [[noreturn]] void Fail(const ReportObject &AObject, const QString &AMessage) const;
    QString Expand(const QString &AText, const MemoObject *AMemo, const ReportObject &AObject, bool AHtml);
    void EvaluatePicture(PictureObject &APicture);
    void EvaluateChart(ChartObject &AChart);
    double RenderMemo(const MemoObject &AMemo, std::vector<Primitive> &AOut) const;
    double RenderTable(const TableObject &ATable, std::vector<Primitive> &AOut) const;
    static void AddBox(const ReportObject &AObject, const QRectF &ARect, std::vector<Primitive> &AOut);

    RenderContext &FContext;
    QHash<QString, std::pair<QByteArray, QByteArray>> FFiles; // pictures read from the report folder, by name
};

} // namespace report

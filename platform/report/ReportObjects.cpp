/*
 * Two passes bring an object to the page. Evaluate runs expressions and loads pictures and writes
 * the results into the object's State; Render leaves the object unchanged, reads that State and
 * appends primitives, so Evaluate has to run first wherever content comes from data. Expanded text
 * replaces its own source in State.Text, so a further Evaluate on the same object starts from the
 * result. Errors of conversion and of picture handling go through Fail, which adds the template's
 * file, the object and its position. Picture files are kept in FFiles for the renderer's lifetime.
 */
#include "platform/report/ReportObjects.h"

#include "platform/report/ReportChart.h"
#include "platform/report/ReportData.h"
#include "platform/report/ReportExpressions.h"
#include "platform/report/ReportPictures.h"
#include "platform/report/ReportTextMetrics.h"

namespace report {

namespace {

QString KindName(ObjectKind AKind)
{
    switch (AKind) {
    case ObjectKind::Memo:
        return QStringLiteral("Memo");
    case ObjectKind::Line:
        return QStringLiteral("Line");
    case ObjectKind::Rect:
        return QStringLiteral("Rect");
    case ObjectKind::Ellipse:
        return QStringLiteral("Ellipse");
    case ObjectKind::Picture:
        return QStringLiteral("Picture");
    case ObjectKind::CheckBox:
        return QStringLiteral("CheckBox");
    case ObjectKind::RichText:
        return QStringLiteral("RichText");
    case ObjectKind::Table:
        return QStringLiteral("Table");
    case ObjectKind::Chart:
        return QStringLiteral("Chart");
    }
    // Reached only for a value outside the cases above; the label of an unnamed object is then
    // empty.
    return QString();
}

// Fills only what all kinds of primitive share; the caller sets the rest. Name is copied as it
// stands and may be empty, unlike the label used in messages.
Primitive MakePrimitive(PrimitiveKind AKind, const ReportObject &AObject, const QRectF &ARect)
{
    Primitive p;
    p.Kind = AKind;
    p.Rect = ARect;
    p.Name = AObject.Name;
    return p;
}

// The parameter is a copy, so the object keeps its own family name and only the primitive carries
// the resolved one.
PreparedFont Resolved(PreparedFont AFont)
{
    AFont.Family = ResolveFontFamily(AFont.Family);
    return AFont;
}

} // namespace

QString ObjectLabel(const ReportObject &AObject)
{
    return AObject.Name.isEmpty() ? KindName(AObject.Kind) : AObject.Name;
}

void SetPictureData(PictureObject &APicture, const QByteArray &AData)
{
    // Empty data means "no picture": with ImageData empty, Render draws just the box.
    if (AData.isEmpty()) {
        APicture.State.ImageData.clear();
        APicture.State.ImageFormat.clear();
        return;
    }
    QByteArray format;
    // If NormalizePicture raises, neither field has been touched and the object keeps its former
    // picture.
    APicture.State.ImageData = NormalizePicture(AData, format);
    APicture.State.ImageFormat = format;
}

// Never returns. Expand relies on it: after its catch block there is no usable text to go on with.
void ObjectRenderer::Fail(const ReportObject &AObject, const QString &AMessage) const
{
    throw TemplateError(FContext.FileName(), ObjectLabel(AObject), AObject.Pos, AMessage);
}

// AMemo decides the formatting: with a memo its Display and DisplayFormat apply, with null (rich
// text, chart title) the value's plain display string is used. AHtml escapes the inserted values
// only, so an ampersand or angle bracket in the data shows as a character while the markup around
// the expression still works.
QString ObjectRenderer::Expand(const QString &AText, const MemoObject *AMemo, const ReportObject &AObject, bool AHtml)
{
    return ExpandExpressions(AText, [&](const QString &AExpression) {
        const ScriptValue value = FContext.Evaluate(AExpression, AObject);
        QString text;
        try {
            text = AMemo ? DisplayValue(value, AMemo->Display, AMemo->DisplayFormat) : value.ToDisplayString();
        } catch (const EScriptError &e) {
            // Covers formatting errors only, where the expression is known; a script error from
            // the evaluation itself passes on to the catch in Evaluate. Both arguments go into one
            // arg call, so a "%2" inside the message is not taken for a placeholder. The
            // expression is cut to 200 characters.
            Fail(AObject, QStringLiteral("%1 (výraz %2)").arg(e.Message(), AExpression.trimmed().left(200)));
        }
        return AHtml ? text.toHtmlEscaped() : text;
    });
}

// Kind selects the static_cast, so it must agree with the object's real type. A table calls this
// method again for the memo of each cell, hidden ones included.
void ObjectRenderer::Evaluate(ReportObject &AObject)
{
    try {
        switch (AObject.Kind) {
        case ObjectKind::Memo: {
            auto &memo = static_cast<MemoObject &>(AObject);
            if (memo.AllowExpressions)
                memo.State.Text = Expand(memo.State.Text, &memo, memo, false);
            break;
        }
        case ObjectKind::RichText: {
            auto &rich = static_cast<RichTextObject &>(AObject);
            // The text is markup here, so values are inserted HTML-escaped and without a memo's
            // display format.
            if (rich.AllowExpressions)
                rich.State.Text = Expand(rich.State.Text, nullptr, rich, true);
            break;
        }
        case ObjectKind::CheckBox: {
            const ScriptValue value = FContext.Evaluate(static_cast<CheckBoxObject &>(AObject).Expression, AObject);
            // Null and empty are tested before ToBool, so they give an unchecked box without any
            // conversion; a value that cannot be converted ends in the catch below.
            AObject.State.Checked = !value.IsNull() && !value.IsEmpty() && value.ToBool();
            break;
        }
        case ObjectKind::Picture:
            EvaluatePicture(static_cast<PictureObject &>(AObject));
            break;
        case ObjectKind::Table:
            for (TableRow &row : static_cast<TableObject &>(AObject).Rows) {
                for (TableCell &cell : row.Cells)
                    Evaluate(cell.Memo);
            }
            break;
        case ObjectKind::Chart:
            EvaluateChart(static_cast<ChartObject &>(AObject));
            break;
        case ObjectKind::Line:
        case ObjectKind::Rect:
        case ObjectKind::Ellipse:
            break;
        }
    } catch (const EScriptError &e) { // a value that does not convert
        Fail(AObject, e.Message());
    }
}

// A dataset takes precedence over a file. With neither set, State keeps the picture it already
// has.
void ObjectRenderer::EvaluatePicture(PictureObject &APicture)
{
    // Looked up outside the try because DataSet already names the object in its error; the catch
    // below would name it a second time.
    ReportDataSet *dataSet = APicture.DataSet.isEmpty() ? nullptr : &FContext.DataSet(APicture.DataSet, APicture);
    try {
        if (dataSet) {
            const QVariant value = dataSet->Value(APicture.Field);
            // Text in the field, such as an SVG, is passed on as UTF-8, anything else as bytes. A
            // null field gives empty bytes, which clears the picture.
            SetPictureData(APicture, value.typeId() == QMetaType::QString ? value.toString().toUtf8() : value.toByteArray());
        } else if (!APicture.File.isEmpty()) {
            // Each file is read and normalized once per renderer, however many records show it.
            // The entry is inserted after both calls succeed, so a failed file is tried again next
            // time.
            auto it = FFiles.find(APicture.File);
            if (it == FFiles.end()) {
                QByteArray format;
                const QByteArray data = NormalizePicture(ReadReportFolderFile(FContext.ReportDir(), APicture.File), format);
                it = FFiles.insert(APicture.File, {data, format});
            }
            APicture.State.ImageData = it->first;
            APicture.State.ImageFormat = it->second;
        }
    } catch (const EReportError &e) { // the message alone: the object is named here
        Fail(APicture, e.Message());
    }
}

void ObjectRenderer::EvaluateChart(ChartObject &AChart)
{
    ReportDataSet &dataSet = FContext.DataSet(AChart.DataSet, AChart);
    // Opened before RecNo is read below, so the saved position belongs to the open dataset. It is
    // not closed again here.
    if (!dataSet.Active())
        dataSet.Open();
    // The chart walks its whole dataset and leaves it where it was.
    const int saved = dataSet.RecNo();
    QList<ChartPoint> points;
    for (dataSet.First(); !dataSet.Eof(); dataSet.Next()) {
        const ScriptValue category = FContext.Evaluate(AChart.Category, AChart);
        const ScriptValue value = FContext.Evaluate(AChart.Value, AChart);
        // A null or empty value becomes 0.0, so the category keeps its point in the chart.
        points.append({category.ToDisplayString(), value.IsNull() || value.IsEmpty() ? 0.0 : value.ToDouble()});
    }
    // A negative number is no record to return to; the dataset then stays at its end.
    if (saved >= 0)
        dataSet.SetRecNo(saved);
    // Expanded after the position is restored, so a field in the title takes the current record
    // and not the end of the walk.
    const QString title = Expand(AChart.Title, nullptr, AChart, false);
    try {
        // The SVG is made for the size Bounds has now, so Bounds must be set before Evaluate.
        AChart.State.ImageData =
            RenderChartSvg(AChart.Chart, points, title, AChart.SeriesTitle, AChart.Color, AChart.State.Bounds.size());
        AChart.State.ImageFormat = "svg";
    } catch (const EReportError &e) {
        Fail(AChart, e.Message());
    }
}

// Adds the background and frame, or nothing when there is neither. A frame counts only with both a
// side and a positive width: with width 0 and a valid fill the box has FrameSides 0 and just the
// fill. Callers add it ahead of the content.
void ObjectRenderer::AddBox(const ReportObject &AObject, const QRectF &ARect, std::vector<Primitive> &AOut)
{
    const bool framed = AObject.Frame.Sides != 0 && AObject.Frame.Width > 0;
    if (!framed && !AObject.State.Fill.isValid())
        return;
    Primitive box = MakePrimitive(PrimitiveKind::Rect, AObject, ARect);
    box.FillColor = AObject.State.Fill;
    box.FrameColor = AObject.Frame.Color;
    box.FrameWidth = framed ? AObject.Frame.Width : 0;
    box.FrameSides = framed ? AObject.Frame.Sides : 0;
    box.FrameStyle = AObject.Frame.Style;
    AOut.push_back(box);
}

double ObjectRenderer::RenderMemo(const MemoObject &AMemo, std::vector<Primitive> &AOut) const
{
    QRectF rect = AMemo.State.Bounds;
    // Limited to half the width so that the text area cannot turn negative: width 10 with padding
    // 8 gives 5 on each side and a text width of 0.
    const double padX = qMin(AMemo.Padding, rect.width() / 2);
    const QString &text = AMemo.State.Text;
    if (AMemo.Stretch && !text.isEmpty()) {
        // Stretching only grows the memo. Text 30 high with padding 2 needs 34, so a height of 20
        // becomes 34 and a height of 50 stays.
        const double needed =
            MeasureTextHeight(text, AMemo.Font, rect.width() - 2 * padX, AMemo.Alignment, AMemo.WordWrap) + 2 * AMemo.Padding;
        rect.setHeight(qMax(rect.height(), needed));
    }
    // Taken after stretching, because the limit depends on the final height.
    const double padY = qMin(AMemo.Padding, rect.height() / 2);
    AddBox(AMemo, rect, AOut);
    if (!text.isEmpty()) {
        Primitive p = MakePrimitive(PrimitiveKind::Text, AMemo, rect.adjusted(padX, padY, -padX, -padY));
        p.Text = text;
        p.Font = Resolved(AMemo.Font);
        p.TextColor = AMemo.State.TextColor;
        p.Alignment = AMemo.Alignment;
        p.WordWrap = AMemo.WordWrap;
        AOut.push_back(p);
    }
    return rect.height();
}

double ObjectRenderer::RenderTable(const TableObject &ATable, std::vector<Primitive> &AOut) const
{
    // Column edges, one more than there are columns: left 10 with widths 30 and 50 gives 10, 40,
    // 90. A cell in column 0 with span 2 is then 90 - 10 = 80 wide. Column + Span must not exceed
    // the number of columns, as the indexing below does not check it.
    std::vector<double> left{ATable.State.Bounds.left()};
    for (double width : ATable.ColumnWidths)
        left.push_back(left.back() + width);
    double top = ATable.State.Bounds.top();
    for (const TableRow &row : ATable.Rows) {
        // A row is as high as its highest stretching cell.
        double height = row.Height;
        // The whole row is measured before any cell is placed, since the cells share the final
        // height.
        for (const TableCell &cell : row.Cells) {
            if (!cell.Memo.State.Visible || !cell.Memo.Stretch)
                continue;
            const double width = left[size_t(cell.Column + cell.Span)] - left[size_t(cell.Column)];
            height = qMax(height, MeasureTextHeight(cell.Memo.State.Text, cell.Memo.Font, width - 2 * cell.Memo.Padding,
                                                    cell.Memo.Alignment, cell.Memo.WordWrap)
                                      + 2 * cell.Memo.Padding);
        }
        for (const TableCell &cell : row.Cells) {
            if (!cell.Memo.State.Visible)
                continue;
            // A copy, as the table is const. Stretch is off because the row height is already
            // settled, and an unnamed cell passes on the table's name.
            MemoObject placed = cell.Memo;
            placed.Stretch = false;
            placed.State.Bounds = QRectF(left[size_t(cell.Column)], top, left[size_t(cell.Column + cell.Span)] - left[size_t(cell.Column)], height);
            if (placed.Name.isEmpty())
                placed.Name = ATable.Name;
            RenderMemo(placed, AOut);
        }
        top += height;
    }
    // The sum of the row heights, whatever height Bounds has; a table without rows takes 0.
    return top - ATable.State.Bounds.top();
}

// The object's own Visible flag is not looked at here; only table cells are skipped by it.
double ObjectRenderer::Render(const ReportObject &AObject, std::vector<Primitive> &AOut)
{
    const QRectF &bounds = AObject.State.Bounds;
    switch (AObject.Kind) {
    case ObjectKind::Memo:
        return RenderMemo(static_cast<const MemoObject &>(AObject), AOut);
    case ObjectKind::Line: {
        Primitive p = MakePrimitive(PrimitiveKind::Line, AObject, bounds);
        p.FrameColor = AObject.Frame.Color;
        p.FrameWidth = AObject.Frame.Width;
        p.FrameStyle = AObject.Frame.Style;
        AOut.push_back(p);
        return bounds.height();
    }
    case ObjectKind::Rect:
    case ObjectKind::Ellipse: {
        // Unlike AddBox, a shape is added even without fill and frame, and its frame has all sides
        // or none; Frame.Sides is not used.
        Primitive p = MakePrimitive(AObject.Kind == ObjectKind::Rect ? PrimitiveKind::Rect : PrimitiveKind::Ellipse, AObject, bounds);
        p.FillColor = AObject.State.Fill;
        p.FrameColor = AObject.Frame.Color;
        p.FrameWidth = AObject.Frame.Width;
        p.FrameSides = AObject.Frame.Width > 0 ? FrameAll : 0;
        p.FrameStyle = AObject.Frame.Style;
        AOut.push_back(p);
        return bounds.height();
    }
    case ObjectKind::Picture:
    case ObjectKind::Chart: {
        // The box comes even when there is no image, so an empty picture still shows its frame and
        // fill.
        AddBox(AObject, bounds, AOut);
        if (!AObject.State.ImageData.isEmpty()) {
            Primitive p = MakePrimitive(PrimitiveKind::Picture, AObject, bounds);
            p.ImageData = AObject.State.ImageData;
            p.ImageFormat = AObject.State.ImageFormat;
            p.KeepAspectRatio = AObject.Kind == ObjectKind::Picture ? static_cast<const PictureObject &>(AObject).KeepAspectRatio : true;
            AOut.push_back(p);
        }
        return bounds.height();
    }
    case ObjectKind::CheckBox: {
        Primitive p = MakePrimitive(PrimitiveKind::CheckBox, AObject, bounds);
        p.Checked = AObject.State.Checked;
        AOut.push_back(p);
        return bounds.height();
    }
    case ObjectKind::RichText: {
        const auto &rich = static_cast<const RichTextObject &>(AObject);
        QRectF rect = bounds;
        // Measured over the full width, as rich text has no padding here; the height never falls
        // below that of Bounds.
        if (rich.Stretch)
            rect.setHeight(qMax(rect.height(), MeasureRichTextHeight(rich.State.Text, rich.Font, rect.width())));
        AddBox(rich, rect, AOut);
        if (!rich.State.Text.isEmpty()) {
            Primitive p = MakePrimitive(PrimitiveKind::RichText, rich, rect);
            p.Text = rich.State.Text;
            p.Font = Resolved(rich.Font);
            AOut.push_back(p);
        }
        return rect.height();
    }
    case ObjectKind::Table:
        return RenderTable(static_cast<const TableObject &>(AObject), AOut);
    }
    return bounds.height();
}

} // namespace report

#pragma once
// The object model of a report template: pages with their bands, bands with
// their objects, the template's queries, variables and script. The reader
// (ReportTemplateReader) builds it from the XML file; every run of the
// layout works on a fresh copy, so that scripts may change objects while a
// report is prepared without changing the template.
//
// Lengths are millimetres. An object's bounds are relative to the top of
// its band and to the page's left margin.

#include "platform/report/PreparedPages.h"
#include "platform/report/ReportError.h"
#include "platform/script/ScriptErrors.h"

#include <QColor>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace report {

// Where an element starts in the template file (1-based; 0 when unknown).
struct SourcePos
{
    int Line = 0;
    int Column = 0;
};

// An owning pointer that copies what it points to (T::Clone()), so that
// the model's trees copy as values.
template <class T>
class ClonePtr
{
public:
    ClonePtr() = default;
    explicit ClonePtr(std::unique_ptr<T> APtr) : FPtr(std::move(APtr)) {}
    ClonePtr(const ClonePtr &AOther) : FPtr(AOther.FPtr ? AOther.FPtr->Clone() : nullptr) {}
    ClonePtr(ClonePtr &&) noexcept = default;
    ClonePtr &operator=(const ClonePtr &AOther)
    {
        if (this != &AOther)
            FPtr = AOther.FPtr ? AOther.FPtr->Clone() : nullptr;
        return *this;
    }
    ClonePtr &operator=(ClonePtr &&) noexcept = default;

    T *get() const { return FPtr.get(); }
    T *operator->() const { return FPtr.get(); }
    T &operator*() const { return *FPtr; }
    explicit operator bool() const { return FPtr != nullptr; }

private:
    std::unique_ptr<T> FPtr;
};

enum class ObjectKind : quint8 { Memo, Line, Rect, Ellipse, Picture, CheckBox, RichText, Table, Chart };

// The pen of a frame or a line.
struct FrameDef
{
    quint8 Sides = 0;    // FrameSide bits (memos, pictures, cells)
    double Width = 0.2;  // mm
    QColor Color = Qt::black;
    int Style = 1;       // Qt::PenStyle
};

// What a script may change on an object while it prints. The layout
// restores it after every print: a change made by an event holds for that
// one print, a change made by the script's main block for the whole run.
struct ObjectState
{
    bool Visible = true;
    QRectF Bounds;          // mm, relative to the band
    QString Text;           // memo and rich text: the template text, then the expanded text
    QColor TextColor = Qt::black;
    QColor Fill;            // invalid: no fill
    bool Checked = false;   // check box
    QByteArray ImageData;   // picture: PNG, JPEG or SVG bytes
    QByteArray ImageFormat; // "png", "jpeg", "svg"; empty: no picture
};

class ReportObject
{
public:
    virtual ~ReportObject() = default;
    virtual std::unique_ptr<ReportObject> Clone() const = 0;

    ObjectKind Kind;
    QString Name;
    SourcePos Pos;
    ObjectState State;
    FrameDef Frame;
    QString OnBeforePrint; // script procedures (Sender: TObject)
    QString OnAfterData;

protected:
    explicit ReportObject(ObjectKind AKind) : Kind(AKind) {}
    ReportObject(const ReportObject &) = default;
    ReportObject &operator=(const ReportObject &) = default;
};

template <class T, ObjectKind K>
class ReportObjectOf : public ReportObject
{
public:
    ReportObjectOf() : ReportObject(K) {}
    std::unique_ptr<ReportObject> Clone() const override { return std::make_unique<T>(static_cast<const T &>(*this)); }
};

// How numbers and dates of a memo's expressions are shown.
enum class DisplayKind : quint8 { None, Number, Date };

class MemoObject : public ReportObjectOf<MemoObject, ObjectKind::Memo>
{
public:
    PreparedFont Font;
    int Alignment = 0x0001 | 0x0020; // Qt::AlignLeft | Qt::AlignTop
    bool WordWrap = true;
    double Padding = 0.5;            // mm between the frame and the text
    bool Stretch = false;            // grows to fit its text
    bool AllowExpressions = true;    // [expression] parts are evaluated
    DisplayKind Display = DisplayKind::None;
    QString DisplayFormat;           // Format() code for numbers, FormatDateTime() code for dates
};

class LineObject : public ReportObjectOf<LineObject, ObjectKind::Line>
{
};

class RectObject : public ReportObjectOf<RectObject, ObjectKind::Rect>
{
};

class EllipseObject : public ReportObjectOf<EllipseObject, ObjectKind::Ellipse>
{
};

class PictureObject : public ReportObjectOf<PictureObject, ObjectKind::Picture>
{
public:
    QString File;     // in the report folder
    QString DataSet;  // a blob field of a dataset
    QString Field;
    bool KeepAspectRatio = true;
};

class CheckBoxObject : public ReportObjectOf<CheckBoxObject, ObjectKind::CheckBox>
{
public:
    QString Expression; // evaluated into State.Checked
};

class RichTextObject : public ReportObjectOf<RichTextObject, ObjectKind::RichText>
{
public:
    PreparedFont Font; // the text's base font
    bool Stretch = false;
    bool AllowExpressions = true;
};

struct TableCell
{
    MemoObject Memo; // its bounds are set when the table is laid out
    int Column = 0;
    int Span = 1;
};

struct TableRow
{
    double Height = 5;
    std::vector<TableCell> Cells;
};

class TableObject : public ReportObjectOf<TableObject, ObjectKind::Table>
{
public:
    std::vector<double> ColumnWidths;
    std::vector<TableRow> Rows;
};

enum class ChartKind : quint8 { Line, Bar };

class ChartObject : public ReportObjectOf<ChartObject, ObjectKind::Chart>
{
public:
    ChartKind Chart = ChartKind::Line;
    QString DataSet;
    QString Category;    // expression: the label of a point
    QString Value;       // expression: its value
    QString Title;       // text with [expressions]
    QString SeriesTitle;
    QColor Color = Qt::red;
};

enum class BandKind : quint8 {
    ReportTitle, PageHeader, PageFooter, MasterData, DetailData, GroupHeader, GroupFooter, ReportSummary, Child
};

struct BandState
{
    bool Visible = true;
    double Height = 0;
};

struct ReportBand;

// Records of a data band that share the value of Condition.
struct ReportGroup
{
    int Id = 0;
    QString Name;
    QString Condition; // expression
    SourcePos Pos;
    ClonePtr<ReportBand> Header;
    ClonePtr<ReportBand> Footer;
};

struct ReportBand
{
    BandKind Kind = BandKind::Child;
    int Id = 0; // unique in the template (aggregates refer to data bands by it)
    QString Name;
    SourcePos Pos;
    BandState State;
    bool StartNewPage = false;
    bool KeepTogether = false;
    bool PrintOnFirstPage = true; // page header and footer
    bool PrintOnLastPage = true;
    QString OnBeforePrint;
    std::vector<ClonePtr<ReportObject>> Objects;
    ClonePtr<ReportBand> Child;

    // Data bands.
    QString DataSet;
    QStringList LinkDetail; // detail fields equal to ...
    QStringList LinkMaster; // ... these fields of the master's current record
    std::vector<ReportGroup> Groups;           // outermost first
    std::vector<ClonePtr<ReportBand>> Details; // printed after each record

    bool IsData() const { return Kind == BandKind::MasterData || Kind == BandKind::DetailData; }
    std::unique_ptr<ReportBand> Clone() const { return std::make_unique<ReportBand>(*this); }
};

struct ReportPage
{
    QString Name;
    SourcePos Pos;
    QString PaperName = QStringLiteral("A4"); // A4, C5, C6, DL or "" for a custom size
    QSizeF PaperSize{210, 297};               // as oriented
    bool Landscape = false;
    double MarginLeft = 10, MarginTop = 10, MarginRight = 10, MarginBottom = 10;
    ClonePtr<ReportBand> Title;
    ClonePtr<ReportBand> Header;
    ClonePtr<ReportBand> Footer;
    ClonePtr<ReportBand> Summary;
    std::vector<ClonePtr<ReportBand>> Data;
};

struct QueryParamDef
{
    QString Name;
    QString Value; // expression
    SourcePos Pos;
};

struct QueryDef
{
    QString Name;
    QString Master; // dataset whose current record fills parameters of the same name
    QString Sql;
    SourcePos Pos;
    std::vector<QueryParamDef> Params;
};

struct VariableDef
{
    QString Name;
    QString Value; // expression, evaluated when the report starts
    SourcePos Pos;
};

enum class AggregateFunc : quint8 { Sum, Count, Min, Max, Avg };

// SUM/COUNT/MIN/MAX/AVG found in a memo's expressions. The memo's text
// calls _Aggregate(index) in its place.
struct AggregateDef
{
    AggregateFunc Func = AggregateFunc::Sum;
    QString Expression;  // evaluated for every record of the source band (empty for COUNT)
    int SourceBand = 0;  // data band Id whose records feed it
    int ResetGroup = 0;  // group Id that starts it afresh (0: the whole report)
    QString Owner;       // object it appears in
    SourcePos Pos;
};

class ReportTemplate
{
public:
    QString FileName; // for messages and the report folder
    QString Name;
    QString VersionMajor, VersionMinor, VersionRelease, VersionBuild;
    std::vector<VariableDef> Variables;
    std::vector<QueryDef> Queries;
    QString ScriptText;
    SourcePos ScriptPos; // where the script's first line is in the file
    std::vector<ReportPage> Pages;
    std::vector<AggregateDef> Aggregates;
    bool UsesTotalPages = false; // the report needs two passes
};

// An EReportError whose message already names the template file and the
// place in it (its class name stays EReportError). The place is kept too,
// so that the designer can put the cursor there.
class EReportPlaceError : public EReportError
{
public:
    explicit EReportPlaceError(const QString &AMessage, SourcePos APos = {}) : EReportError(AMessage), FPos(APos) {}
    SourcePos Pos() const { return FPos; }

private:
    SourcePos FPos;
};

// The engine's error for a place in a template: the file's name, the
// object and its position, then the message.
EReportPlaceError TemplateError(const QString &AFileName, const QString &AObject, SourcePos APos, const QString &AMessage);

// Runs AStep; an error that does not name its place yet (a database error,
// a dataset's, a picture's) gets this one. Stops (EAbort, EScriptAborted)
// pass unchanged.
template <class F>
decltype(auto) AtPlace(const QString &AFileName, const QString &AObject, SourcePos APos, F &&AStep)
{
    try {
        return AStep();
    } catch (const EReportPlaceError &) {
        throw;
    } catch (const EAbort &) {
        throw;
    } catch (const EScriptAborted &) {
        throw;
    } catch (const Exception &e) {
        throw TemplateError(AFileName, AObject, APos, e.Message());
    }
}

} // namespace report

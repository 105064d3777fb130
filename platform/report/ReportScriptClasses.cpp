// The script classes of reports (see ReportScript.h): registered once,
// shared by every report's script.

#include "platform/report/ReportData.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportQuery.h"
#include "platform/report/ReportScript.h"

#include "platform/script/ScriptDateTime.h"

namespace report {

namespace {

// These names serve both the registration below and the lookups in ValueOf and InstanceOf, so a
// class must be registered under the same constant by which it is later found.
const QString BandClass = QStringLiteral("TReportBand");
const QString ViewClass = QStringLiteral("TReportView");
const QString PictureClass = QStringLiteral("TfrxPictureView");
const QString ReportClass = QStringLiteral("TfrxReport");
const QString DataSetClass = QStringLiteral("TfrxDataset");
const QString QueryClass = QStringLiteral("TfrxFIBQuery");
const QString FieldClass = QStringLiteral("TField");

// Every name answered here must be one that RegisterBandAndViews adds, because ScriptValueOf looks
// it up by text. Rect and Ellipse share a class; a kind without a case of its own falls through to
// the plain view class, which offers just the common properties.
QString ViewClassOf(ObjectKind AKind)
{
    switch (AKind) {
    case ObjectKind::Memo:
        return QStringLiteral("TReportMemo");
    case ObjectKind::Line:
        return QStringLiteral("TReportLine");
    case ObjectKind::Rect:
    case ObjectKind::Ellipse:
        return QStringLiteral("TReportShape");
    case ObjectKind::Picture:
        return PictureClass;
    case ObjectKind::CheckBox:
        return QStringLiteral("TReportCheckBox");
    case ObjectKind::RichText:
        return QStringLiteral("TReportRichText");
    case ObjectKind::Table:
        return QStringLiteral("TReportTable");
    case ObjectKind::Chart:
        return QStringLiteral("TReportChart");
    }
    return ViewClass;
}

// An invalid colour, which means no fill, reads as an empty string. name() gives #rrggbb without
// the alpha part, so red reads as "#ff0000".
ScriptValue ColorValue(const QColor &AColor)
{
    return ScriptValue(AColor.isValid() ? AColor.name() : QString());
}

// The reverse of ColorValue: blank text gives the invalid colour instead of an error, and each
// setter decides what that means for it. Text that is neither blank nor a colour throws before the
// assignment, so the object keeps its former colour.
QColor ColorFrom(const QString &AText)
{
    if (AText.trimmed().isEmpty())
        return QColor();
    const QColor color = QColor::fromString(AText.trimmed());
    if (!color.isValid())
        throw EReportError(QStringLiteral("\"%1\" není barva (#RRGGBB nebo jméno barvy)").arg(AText));
    return color;
}

ScriptValue None()
{
    return ScriptValue();
}

// A read-write property of type ATypeName over a member reached by AField.
template <class T, class Get, class Set>
void Property(ScriptClass &AClass, const char *AName, const char *ATypeName, Get AGet, Set ASet)
{
    // Both functions are copied into the callbacks, which the class keeps long after this call has
    // ended. The script's new value arrives as argument 0 of the setter.
    AClass.AddProperty(
        QLatin1String(AName), QLatin1String(ATypeName), [AGet](ScriptCall &c) { return AGet(*c.RequireInstance<T>()); },
        [ASet](ScriptCall &c) {
            ASet(*c.RequireInstance<T>(), c.Arg(0));
            return None();
        });
}

template <class T, class Get>
void ReadOnly(ScriptClass &AClass, const char *AName, const char *ATypeName, Get AGet)
{
    AClass.AddProperty(QLatin1String(AName), QLatin1String(ATypeName), [AGet](ScriptCall &c) { return AGet(*c.RequireInstance<T>()); });
}

// All view classes hold their instance as a ReportObject pointer, and the callbacks change nothing
// but State, so one set of functions serves memos, shapes and pictures alike. A class derived from
// the view adds just what the view lacks.
void RegisterBandAndViews(ScriptRegistry &r)
{
    ScriptClass &band = r.AddClass(BandClass, QStringLiteral("TObject"));
    ReadOnly<ReportBand>(band, "Name", "string", [](ReportBand &b) { return ScriptValue(b.Name); });
    // The height is clamped rather than refused: 2500 is stored as 2000 and -5 as 0.
    Property<ReportBand>(
        band, "Height", "Double", [](ReportBand &b) { return ScriptValue(b.State.Height); },
        [](ReportBand &b, const ScriptValue &v) { b.State.Height = qBound(0.0, v.ToDouble(), 2000.0); });
    Property<ReportBand>(
        band, "Visible", "Boolean", [](ReportBand &b) { return ScriptValue(b.State.Visible); },
        [](ReportBand &b, const ScriptValue &v) { b.State.Visible = v.ToBool(); });

    ScriptClass &view = r.AddClass(ViewClass, QStringLiteral("TObject"));
    ReadOnly<ReportObject>(view, "Name", "string", [](ReportObject &o) { return ScriptValue(o.Name); });
    // Geometry in millimetres, bounded like the template's.
    auto geometry = [&view](const char *AName, double (QRectF::*AGet)() const, void (QRectF::*ASet)(qreal), double AMin) {
        Property<ReportObject>(
            view, AName, "Double", [AGet](ReportObject &o) { return ScriptValue((o.State.Bounds.*AGet)()); },
            [ASet, AMin](ReportObject &o, const ScriptValue &v) { (o.State.Bounds.*ASet)(qBound(AMin, v.ToDouble(), 2000.0)); });
    };
    // moveLeft and moveTop shift the whole rectangle; setLeft and setTop would hold the opposite
    // edge and change the size. With left 10 and width 30, Left := 20 must give 20 to 50, not 20
    // to 40.
    geometry("Left", &QRectF::left, &QRectF::moveLeft, -2000.0);
    geometry("Top", &QRectF::top, &QRectF::moveTop, -2000.0);
    geometry("Width", &QRectF::width, &QRectF::setWidth, 0.0);
    geometry("Height", &QRectF::height, &QRectF::setHeight, 0.0);
    Property<ReportObject>(
        view, "Visible", "Boolean", [](ReportObject &o) { return ScriptValue(o.State.Visible); },
        [](ReportObject &o, const ScriptValue &v) { o.State.Visible = v.ToBool(); });

    ScriptClass &memo = r.AddClass(QStringLiteral("TReportMemo"), ViewClass);
    Property<ReportObject>(
        memo, "Text", "string", [](ReportObject &o) { return ScriptValue(o.State.Text); },
        [](ReportObject &o, const ScriptValue &v) { o.State.Text = v.ToDisplayString(); });
    Property<ReportObject>(
        memo, "Color", "string", [](ReportObject &o) { return ColorValue(o.State.TextColor); },
        [](ReportObject &o, const ScriptValue &v) {
            const QColor color = ColorFrom(v.ToDisplayString());
            // A text needs some colour, so an empty string brings back black here, whereas for
            // Fill it means no fill.
            o.State.TextColor = color.isValid() ? color : QColor(Qt::black);
        });
    auto fill = [](ScriptClass &AClass) {
        Property<ReportObject>(
            AClass, "Fill", "string", [](ReportObject &o) { return ColorValue(o.State.Fill); },
            [](ReportObject &o, const ScriptValue &v) { o.State.Fill = ColorFrom(v.ToDisplayString()); });
    };
    fill(memo);
    fill(r.AddClass(QStringLiteral("TReportShape"), ViewClass));

    ScriptClass &rich = r.AddClass(QStringLiteral("TReportRichText"), ViewClass);
    Property<ReportObject>(
        rich, "Text", "string", [](ReportObject &o) { return ScriptValue(o.State.Text); },
        [](ReportObject &o, const ScriptValue &v) { o.State.Text = v.ToDisplayString(); });
    ScriptClass &check = r.AddClass(QStringLiteral("TReportCheckBox"), ViewClass);
    Property<ReportObject>(
        check, "Checked", "Boolean", [](ReportObject &o) { return ScriptValue(o.State.Checked); },
        [](ReportObject &o, const ScriptValue &v) { o.State.Checked = v.ToBool(); });
    // These classes add nothing to the view, yet they must exist: ViewClassOf names them, and
    // InstanceOf tells a picture from another view by its class.
    r.AddClass(QStringLiteral("TReportLine"), ViewClass);
    r.AddClass(QStringLiteral("TReportTable"), ViewClass);
    r.AddClass(QStringLiteral("TReportChart"), ViewClass);
    r.AddClass(PictureClass, ViewClass);
}

void RegisterReport(ScriptRegistry &r)
{
    ScriptClass &report = r.AddClass(ReportClass, QStringLiteral("TObject"));
    ReadOnly<Report>(report, "Name", "string", [](Report &rep) { return ScriptValue(rep.Name()); });
    Property<Report>(
        report, "Terminated", "Boolean", [](Report &rep) { return ScriptValue(rep.Terminated()); },
        [](Report &rep, const ScriptValue &v) { rep.SetTerminated(v.ToBool()); });
}

void RegisterDataSets(ScriptRegistry &r)
{
    ScriptClass &field = r.AddClass(FieldClass, QStringLiteral("TObject"));
    ReadOnly<ReportField>(field, "FieldName", "string", [](ReportField &f) { return ScriptValue(f.Name); });
    ReadOnly<ReportField>(field, "Value", "Variant", [](ReportField &f) { return ScriptValue::FromQVariant(f.Value()); });
    ReadOnly<ReportField>(field, "IsNull", "Boolean", [](ReportField &f) { return ScriptValue(f.Value().isNull()); });
    ReadOnly<ReportField>(field, "DisplayText", "string", [](ReportField &f) { return ScriptValue(f.DataSet->DisplayText(f.Name)); });
    ReadOnly<ReportField>(field, "AsString", "string",
                          [](ReportField &f) { return ScriptValue(ScriptValue::FromQVariant(f.Value()).ToDisplayString()); });
    // The numeric, date and Boolean readers give null and empty values a plain default (0, 0.0 or
    // False) instead of converting them, so a script can add up a column with gaps without testing
    // IsNull.
    ReadOnly<ReportField>(field, "AsInteger", "Integer", [](ReportField &f) {
        const ScriptValue v = ScriptValue::FromQVariant(f.Value());
        return v.IsNull() || v.IsEmpty() ? ScriptValue(0) : ScriptValue(v.ToInt());
    });
    ReadOnly<ReportField>(field, "AsFloat", "Double", [](ReportField &f) {
        const ScriptValue v = ScriptValue::FromQVariant(f.Value());
        return v.IsNull() || v.IsEmpty() ? ScriptValue(0.0) : ScriptValue(v.ToDouble());
    });
    ReadOnly<ReportField>(field, "AsDateTime", "TDateTime", [](ReportField &f) {
        const ScriptValue v = ScriptValue::FromQVariant(f.Value());
        return ScriptValue::FromDateTime(v.IsNull() || v.IsEmpty() ? 0.0 : v.ToDouble());
    });
    ReadOnly<ReportField>(field, "AsBoolean", "Boolean", [](ReportField &f) {
        const ScriptValue v = ScriptValue::FromQVariant(f.Value());
        return ScriptValue(!v.IsNull() && !v.IsEmpty() && v.ToBool());
    });

    ScriptClass &dataSet = r.AddClass(DataSetClass, QStringLiteral("TObject"));
    dataSet.AddIndexedProperty(
        QStringLiteral("Value"), QStringLiteral("Variant"),
        [](ScriptCall &c) { return ScriptValue::FromQVariant(c.RequireInstance<ReportDataSet>()->Value(c.String(0))); }, {}, true);
    dataSet.AddMethod(QStringLiteral("function FieldByName(const Name: string): TField"), [](ScriptCall &c) {
        ReportDataSet *ds = c.RequireInstance<ReportDataSet>();
        const QString name = c.String(0);
        if (!ds->HasField(name))
            ds->Value(name); // the unknown-field error
        // The field object is made on each call and belongs to the script value through the shared
        // pointer. It refers to the dataset by a bare pointer, so the dataset must outlive it.
        auto f = std::make_shared<ReportField>(ReportField{ds, name});
        // The class is looked up when the script calls, not while registering: ReportScriptClasses
        // is then still initialising its static registry and must not be entered again from
        // inside.
        return ScriptValue::FromObject(f, ReportScriptClasses().FindClass(FieldClass));
    });
    auto step = [&dataSet](const char *ADeclaration, void (ReportDataSet::*AStep)()) {
        dataSet.AddMethod(QLatin1String(ADeclaration), [AStep](ScriptCall &c) {
            (c.RequireInstance<ReportDataSet>()->*AStep)();
            return None();
        });
    };
    step("procedure First", &ReportDataSet::First);
    step("procedure Next", &ReportDataSet::Next);
    step("procedure Open", &ReportDataSet::Open);
    step("procedure Close", &ReportDataSet::Close);
    ReadOnly<ReportDataSet>(dataSet, "Eof", "Boolean", [](ReportDataSet &d) { return ScriptValue(d.Eof()); });
    ReadOnly<ReportDataSet>(dataSet, "RecNo", "Integer", [](ReportDataSet &d) { return ScriptValue(d.RecNo()); });
    ReadOnly<ReportDataSet>(dataSet, "RecordCount", "Integer", [](ReportDataSet &d) { return ScriptValue(d.RecordCount()); });
    ReadOnly<ReportDataSet>(dataSet, "IsEmpty", "Boolean", [](ReportDataSet &d) { return ScriptValue(d.IsEmpty()); });

    ScriptClass &query = r.AddClass(QueryClass, DataSetClass);
    // The instance was stored as a ReportDataSet pointer and passed through a void pointer, so it
    // must be taken back as exactly that type before dynamic_cast can look for a query. A direct
    // cast to ReportQuery would be wrong whenever the two addresses differ.
    auto asQuery = [](ScriptCall &c) -> ReportQuery & {
        auto *q = dynamic_cast<ReportQuery *>(c.RequireInstance<ReportDataSet>());
        if (!q)
            throw EReportError(QStringLiteral("Datová sada není dotaz sestavy"));
        return *q;
    };
    query.AddProperty(
        QStringLiteral("SQL"), QStringLiteral("string"), [asQuery](ScriptCall &c) { return ScriptValue(asQuery(c).Sql()); },
        [asQuery](ScriptCall &c) {
            asQuery(c).SetSql(c.String(0));
            return None();
        });
    query.AddIndexedProperty(
        QStringLiteral("Params"), QStringLiteral("Variant"),
        [asQuery](ScriptCall &c) { return ScriptValue::FromQVariant(asQuery(c).ParamValue(c.String(0))); },
        [asQuery](ScriptCall &c) {
            asQuery(c).SetParamValue(c.String(0), c.Arg(1).ToQVariant());
            return None();
        });
    // A query opens when a script first reads it.
    query.AddIndexedProperty(
        QStringLiteral("Value"), QStringLiteral("Variant"),
        [asQuery](ScriptCall &c) {
            ReportQuery &q = asQuery(c);
            // This Value takes the place of the dataset's for queries; opening first lets a script
            // set SQL and Params and then read a field without calling Open.
            q.EnsureOpen();
            return ScriptValue::FromQVariant(q.Value(c.String(0)));
        },
        {}, true);
}

// The pointer loses its type here, so each caller must pass the very type that InstanceOf later
// casts to: ReportObject, ReportBand, ReportDataSet or Report. A null pointer becomes Nil before
// the class is looked up.
ScriptValue ValueOf(void *AInstance, const QString &AClass)
{
    if (!AInstance)
        return ScriptValue::Nil();
    return ScriptValue::FromHostObject(AInstance, ReportScriptClasses().FindClass(AClass));
}

// The opposite of ValueOf. The class name is the only evidence of the pointer's type, so the
// static_cast comes after the inheritance test. A value without a class, a nil instance or an
// unrelated class gives nullptr.
template <class T>
T *InstanceOf(const ScriptValue &AValue, const QString &AClass, const ScriptRegistry &ANames)
{
    const ScriptClass *cls = AValue.Class();
    if (!cls || !AValue.Instance() || !ANames.ClassInherits(cls->Name(), AClass))
        return nullptr;
    return static_cast<T *>(AValue.Instance());
}

} // namespace

const ScriptRegistry &ReportScriptClasses()
{
    // Built on the first call, under the C++ guarantee of a single initialisation, and not
    // deleted, so the class pointers that script values carry stay valid until the process ends.
    static const ScriptRegistry *classes = [] {
        auto *r = new ScriptRegistry(nullptr);
        RegisterBandAndViews(*r);
        RegisterReport(*r);
        RegisterDataSets(*r);
        return r;
    }();
    return *classes;
}

ScriptValue ScriptValueOf(ReportObject *AObject)
{
    return ValueOf(AObject, AObject ? ViewClassOf(AObject->Kind) : ViewClass);
}

ScriptValue ScriptValueOf(ReportBand *ABand)
{
    return ValueOf(ABand, BandClass);
}

ScriptValue ScriptValueOf(ReportDataSet *ADataSet)
{
    // dynamic_cast picks the class from the actual object, so a query passed as a plain dataset
    // still shows SQL and Params to the script.
    return ValueOf(ADataSet, dynamic_cast<ReportQuery *>(ADataSet) ? QueryClass : DataSetClass);
}

ScriptValue ScriptValueOf(Report *AReport)
{
    return ValueOf(AReport, ReportClass);
}

PictureObject *PictureFromScript(const ScriptValue &AValue, const ScriptRegistry &ANames)
{
    // The value holds a ReportObject pointer, so it is read as that first. The cast down relies on
    // ViewClassOf giving the picture class to objects of kind Picture alone.
    return static_cast<PictureObject *>(InstanceOf<ReportObject>(AValue, PictureClass, ANames));
}

ReportField *FieldFromScript(const ScriptValue &AValue, const ScriptRegistry &ANames)
{
    return InstanceOf<ReportField>(AValue, FieldClass, ANames);
}

ReportDataSet *DataSetFromScript(const ScriptValue &AValue, const ScriptRegistry &ANames)
{
    return InstanceOf<ReportDataSet>(AValue, DataSetClass, ANames);
}

Report *ReportFromScript(const ScriptValue &AValue, const ScriptRegistry &ANames)
{
    return InstanceOf<Report>(AValue, ReportClass, ANames);
}

} // namespace report

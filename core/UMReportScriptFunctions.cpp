/*
 * Gives a script registry what report scripts may use: text and date helpers, extra methods on
 * report datasets, welder exam classes, part of the settings, and constants. Register hands
 * ScriptModules a function that builds a TFunctions on a registry, and the constructor does the
 * registering. Script calls then arrive in the stored callbacks, which turn the script's self and
 * arguments into C++ objects, raise EMEReportScriptError when the type is wrong, and wrap the
 * result. Exam objects enter through RegisterClassVar or ScriptValueOfExam and come back through
 * ExamFromScript, so these must agree on the pointer stored.
 */
#include "core/UMReportScriptFunctions.h"

#include "core/base/MERC.h"
#include "core/base/METypes.h"
#include "core/base/MEUtils.h"
#include "core/base/UWendlorRegistry.h"
#include "examrules/IMEDataRow.h"
#include "examrules/UMEISO4063Methods.h"
#include "examrules/UMEWelderPersonData.h"
#include "examrules/UMEWeldersBaseExam.h"
#include "examrules/UMEWeldersENExam.h"
#include "examrules/UMEWeldersTNZExam.h"
#include "platform/report/ReportData.h"
#include "platform/report/ReportObjects.h"
#include "platform/report/ReportPictures.h"
#include "platform/report/ReportQuery.h"
#include "platform/report/ReportScript.h"
#include "platform/report/ReportTemplate.h"
#include "platform/script/ScriptDateTime.h"
#include "platform/script/ScriptFormat.h"
#include "platform/script/ScriptRegistry.h"

#include <QCoreApplication>
#include <QDir>

#include <limits>

namespace {

// The one key for adding the module, removing it and naming the owner of its registrations; the
// three uses must stay equal.
const QString ModuleName = QStringLiteral("TFunctions");
const QString Category = QStringLiteral("TARU");

const QString ComponentClass = QStringLiteral("TComponent");
const QString ExamClass = QStringLiteral("TMEWeldersExam");
const QString BaseExamClass = QStringLiteral("TMEWeldersBaseExam");
const QString ENExamClass = QStringLiteral("TMEWeldersENExam");
const QString TNZExamClass = QStringLiteral("TMEWeldersTNZExam");
const QString RegistryClass = QStringLiteral("TWendlorRegistry");
const QString DataSetClass = QStringLiteral("TfrxDataset");
const QString QueryClass = QStringLiteral("TfrxFIBQuery");
const QString FieldClass = QStringLiteral("TField");

// The main program's file in its folder.
const QString ProgramFileName = QStringLiteral("vezedoru");

// Result of script procedures: a callback has to return a ScriptValue even when there is nothing
// to hand back.
ScriptValue None()
{
    return ScriptValue();
}

QDate DateArg(const ScriptValue &AValue)
{
    // Null and empty are caught before the number conversion, so the callee gets an invalid QDate
    // for "no date" and not a day computed from a number. The time of day is dropped.
    if (AValue.IsNull() || AValue.IsEmpty())
        return QDate();
    return ScriptDateTime::ToQDateTime(AValue.ToDouble()).date();
}

// The stored birth-number code as text, whether the column holds text or
// bytes.
QString StoredCodeText(const QVariant &AValue)
{
    if (AValue.isNull())
        return QString();
    // Latin-1 maps each byte to exactly one character, so the toLatin1 calls that later build the
    // birth record get the same bytes back. A UTF-8 reading could merge or replace bytes above
    // 127.
    if (AValue.typeId() == QMetaType::QByteArray)
        return QString::fromLatin1(AValue.toByteArray());
    return AValue.toString();
}

// The welder ID when it is given and above 0.
bool HasWelderID(const QVariant &AID, qint64 &AValue)
{
    if (AID.isNull() || !AID.isValid())
        return false;
    bool ok = false;
    // AValue is written even when the answer is false: -3 leaves -3 in it, and a null ID leaves it
    // untouched. Use it only after a true result. Text that reads as a number, such as "12",
    // counts as an ID.
    AValue = AID.toLongLong(&ok);
    return ok && AValue > 0;
}

// The current row of a report dataset as the designation classes read it.
class TReportDataRow : public IMEDataRow
{
public:
    explicit TReportDataRow(const report::ReportDataSet &ADataSet) : FDataSet(ADataSet) {}
    bool HasColumn(const QString &AName) const override { return FDataSet.HasField(AName); }
    QVariant Value(const QString &AName) const override { return FDataSet.Value(AName); }

private:
    // A reference, not a copy: the row shows whatever record the dataset stands on at the time of
    // the call, and the dataset must outlive this object.
    const report::ReportDataSet &FDataSet;
};

report::ReportDataSet &RequireDataSet(ScriptCall &c, const ScriptValue &AValue)
{
    // Raising here lets the callers use the result as a reference without a null test.
    report::ReportDataSet *ds = report::DataSetFromScript(AValue, c.Owner());
    if (!ds)
        throw EMEReportScriptError(QStringLiteral("Parametr není datová sada"));
    return *ds;
}

QVariant DataSetValue(const report::ReportDataSet &ADataSet, const QString &AField)
{
    // Asking for an unknown field is an error of the dataset, so a missing column is turned into
    // an invalid QVariant, which later reads as an invalid date or an empty text.
    return ADataSet.HasField(AField) ? ADataSet.Value(AField) : QVariant();
}

// The welder ID of the current row when the dataset has the column.
QString DataSetWelderID(const report::ReportDataSet &ADataSet, bool &AFound)
{
    qint64 id = 0;
    // The column test has to come first, as reports without IDSVARECE use this too. AFound tells
    // "no valid ID" apart from the text itself, and the caller then falls back to the birth data.
    AFound = ADataSet.HasField(QStringLiteral("IDSVARECE")) && HasWelderID(ADataSet.Value(QStringLiteral("IDSVARECE")), id);
    return AFound ? TMEWelderIDRec(id).GetAsString() : QString();
}

template <class T>
T &RequireExam(ScriptCall &c)
{
    // A null from ExamFromScript stays null through dynamic_cast, so one test covers both a value
    // that is no exam and an exam of another C++ class than the method needs.
    T *exam = dynamic_cast<T *>(TFunctions::ExamFromScript(c.Self(), c.Owner()));
    if (!exam)
        throw EMEReportScriptError(QStringLiteral("Objekt není zkouška třídy %1").arg(c.Self().Class() ? c.Self().Class()->Name() : QString()));
    return *exam;
}

// Counterpart of DateArg for results. A script can test the null with VarIsNull, and
// VarFormatDateTime prints it as an empty text.
ScriptValue DateTimeResult(const QDateTime &AValue)
{
    // A qualification without an end has no date.
    if (TMEWeldersExam::IsNoExpiry(AValue))
        return ScriptValue::Null();
    return ScriptValue::FromDateTime(ScriptDateTime::FromQDateTime(AValue));
}

void AddGlobal(ScriptRegistry &AScript, const QString &AName, const QString &ADeclaration, const QString &ADescription,
               ScriptCallback ACallback)
{
    // A function already in the registry under this name is kept and the new one dropped without
    // an error. The test uses AName and the registration uses ADeclaration, so the name has to be
    // spelled the same in both.
    if (!AScript.HasFunction(AName))
        AScript.AddFunction(ADeclaration, std::move(ACallback), Category, ADescription);
}

void RegisterGlobals(ScriptRegistry &r)
{
    AddGlobal(r, QStringLiteral("VarCoalesce"), QStringLiteral("function VarCoalesce(v1,v2: Variant): Variant"),
              QStringLiteral("Ekvivalent SQL funkce coalesce"),
              [](ScriptCall &c) { return c.Arg(0).IsNull() ? c.Arg(1) : c.Arg(0); });
    AddGlobal(r, QStringLiteral("VarIsNull"), QStringLiteral("function VarIsNull(v: Variant): Boolean"),
              QStringLiteral("Vrací true pokud je hodnota null"), [](ScriptCall &c) { return ScriptValue(c.Arg(0).IsNull()); });
    AddGlobal(r, QStringLiteral("VarFormatDateTime"),
              QStringLiteral("function VarFormatDateTime(AFormat: string; ADateTime: Variant): string"),
              QStringLiteral("Formátování data a času"), [](ScriptCall &c) {
                  const ScriptValue &v = c.Arg(1);
                  // A missing date prints as nothing; without this test it would go through the
                  // number conversion and be formatted as some date.
                  if (v.IsNull() || v.IsEmpty())
                      return ScriptValue(QString());
                  return ScriptValue(ScriptFormat::FormatDateTime(c.String(0), v.ToDouble()));
              });
    AddGlobal(r, QStringLiteral("GetTestSystemName"), QStringLiteral("function GetTestSystemName(ATestSystem: integer): string"),
              QStringLiteral("Vrací jméno uznaného orgánu z kódu systému zkoušek (např. CWS ANB)"), [](ScriptCall &c) {
                  const ScriptValue &v = c.Arg(0);
                  if (v.IsNull() || v.IsEmpty())
                      return ScriptValue(QString());
                  // The whole value counts: only the four codes have a name.
                  const qint64 code = v.ToInt();
                  // Tested on the 64-bit number before the cast to the enumeration. The test
                  // relies on tsCWSANB and tsGAS being the lowest and the highest code; a new code
                  // outside them would print empty until the bounds are moved.
                  if (code < tsCWSANB || code > tsGAS)
                      return ScriptValue(QString());
                  return ScriptValue(TestSystemToStr(static_cast<TTestSystem>(code)));
              });
    AddGlobal(r, QStringLiteral("GetENNormFromENCode"), QStringLiteral("function GetENNormFromENCode(AENCode: integer): string"),
              QStringLiteral("Vrací označení EN normy z kódu EN"),
              [](ScriptCall &c) { return ScriptValue(TFunctions::GetENNormFromENCode(c.Int(0))); });
    AddGlobal(r, QStringLiteral("GetENExamRange"),
              QStringLiteral("function GetENExamRange(AZkouska: string; ARange: string): string"),
              QStringLiteral("Vrací rozsah platnosti zkoušky podle EN (Metoda, ZaklMat, PridMat, Tvar, Druh, Poloha, "
                             "Tloustka, Prumer, Detaily)"),
              [](ScriptCall &c) { return ScriptValue(TFunctions::GetENExamRange(c.String(0), c.String(1))); });
    AddGlobal(r, QStringLiteral("FormatEvCislo"),
              QStringLiteral("function FormatEvCislo(ATypOdber: string; ZO, EvCislo: integer): string"),
              QStringLiteral("Formátování ev. čísla"), [](ScriptCall &c) {
                  return ScriptValue(FormatCustomerStr(c.String(0), static_cast<int32_t>(c.Int(1)), static_cast<int32_t>(c.Int(2))));
              });
    AddGlobal(r, QStringLiteral("FormatCisloZk"),
              QStringLiteral("function FormatCisloZk(TypOdber: string; ZO, EvCislo, Protokol: integer): string"),
              QStringLiteral("Formátování čísla zkoušky"),
              [](ScriptCall &c) { return ScriptValue(TFunctions::FormatCisloZk(c.String(0), c.Int(1), c.Int(2), c.Int(3))); });
    AddGlobal(r, QStringLiteral("PrnRCOrIDSvarece"),
              QStringLiteral("function PrnRCOrIDSvarece(AID: Variant; ADatumNar: TDateTime; ADatumNar1: string): string"),
              QStringLiteral("Vrací ID svářeče nebo formátovaná RČ podle toho zda je ID svářeče platné"), [](ScriptCall &c) {
                  // The ID stays a Variant up to the C++ function, where null, zero and text
                  // without a number all lead to the birth number.
                  return ScriptValue(TFunctions::PrnRCOrIDSvarece(c.Arg(0).ToQVariant(), DateArg(c.Arg(1)), c.String(2)));
              });
}

// The dataset and query classes must be in the registry before this runs: a class that is not
// found is skipped silently, and its scripts go without these methods.
void RegisterDataSetMethods(ScriptRegistry &r)
{
    // Only scripts that know the report's datasets (report scripts) get them.
    if (r.FindClass(DataSetClass)) {
        ScriptClass &dataSet = r.AddClass(DataSetClass);
        // The welder ID of the current row when it has a valid one, else
        // what AOther makes of the birth data.
        auto idOr = [](QString (*AOther)(const report::ReportDataSet &)) {
            return [AOther](ScriptCall &c) {
                const report::ReportDataSet &ds = RequireDataSet(c, c.Self());
                bool hasID = false;
                const QString id = DataSetWelderID(ds, hasID);
                return ScriptValue(hasID ? id : AOther(ds));
            };
        };
        // The ID is passed as an empty QVariant since idOr has already found it missing or not
        // valid, which sends PrnRCOrIDSvarece straight to the birth number.
        dataSet.AddMethod(QStringLiteral("function PrnRCOrIDSvarece(): string"), idOr([](const report::ReportDataSet &ds) {
            return TFunctions::PrnRCOrIDSvarece(QVariant(), DataSetValue(ds, QStringLiteral("DATUMNAR")).toDate(),
                                                StoredCodeText(DataSetValue(ds, QStringLiteral("DATUMNAR1"))));
        }));
        dataSet.AddMethod(QStringLiteral("function PrnDatumNarMNarOrIDSvarece(): string"), idOr([](const report::ReportDataSet &ds) {
            const QDate born = DataSetValue(ds, QStringLiteral("DATUMNAR")).toDate();
            // For 5 March 1980 and Brno the text is "5.3.1980, Brno". An absent date or place
            // leaves its side empty while the comma stays.
            return QStringLiteral("%1, %2").arg(born.isValid() ? born.toString(QStringLiteral("d.M.yyyy")) : QString(),
                                                DataSetValue(ds, QStringLiteral("MNAR")).toString());
        }));
    }
    if (r.FindClass(QueryClass)) {
        ScriptClass &query = r.AddClass(QueryClass);
        // Opens a query on first use, so that its fields can be asked for before the report itself
        // has run it. Other datasets pass through unchanged. The explicit return type matters:
        // without the reference the lambda would return a copy of the dataset.
        auto openQuery = [](ScriptCall &c) -> report::ReportDataSet & {
            report::ReportDataSet &ds = RequireDataSet(c, c.Self());
            if (auto *q = dynamic_cast<report::ReportQuery *>(&ds))
                q->EnsureOpen();
            return ds;
        };
        // Both methods are added only when the query class lacks them, so an implementation
        // registered earlier is kept.
        if (!r.FindMethod(QueryClass, QStringLiteral("FBN")))
            query.AddMethod(QStringLiteral("function FBN(Name: string): TField"), [openQuery](ScriptCall &c) {
                report::ReportDataSet &ds = openQuery(c);
                const QString name = c.String(0);
                if (!ds.HasField(name))
                    ds.Value(name); // the dataset's unknown-field error
                // The field holds the dataset's address and the column name, not a value, so it
                // must not be used after the dataset is gone. The shared pointer keeps the field
                // object itself alive as long as the script holds it.
                return ScriptValue::FromObject(std::make_shared<report::ReportField>(report::ReportField{&ds, name}),
                                               c.Owner().FindClass(FieldClass));
            });
        if (!r.FindMethod(QueryClass, QStringLiteral("FieldExists")))
            query.AddMethod(QStringLiteral("function FieldExists(Name: string): Boolean"),
                            [openQuery](ScriptCall &c) { return ScriptValue(openQuery(c).HasField(c.String(0))); });
    }
}

void RegisterExamClasses(ScriptRegistry &r)
{
    // The parent has to exist before the classes derived from it. Another module may have
    // registered it already, and in that case it is left as it is.
    if (!r.FindClass(ComponentClass))
        r.AddClass(ComponentClass, QStringLiteral("TObject"));
    // Methods common to all exams are declared here once; the three classes below name this one as
    // their parent.
    ScriptClass &exam = r.AddClass(ExamClass, ComponentClass);
    exam.AddMethod(QStringLiteral("procedure LoadFromDB(const ADB: TDataset)"), [](ScriptCall &c) {
        TMEWeldersExam &e = RequireExam<TMEWeldersExam>(c);
        // The row adapter is a temporary that ends with this statement, so LoadFromDB has to read
        // what it needs during the call and must not keep the row.
        e.LoadFromDB(TReportDataRow(RequireDataSet(c, c.Arg(0))));
        return None();
    });
    exam.AddMethod(QStringLiteral("procedure LoadFromString(const s: string)"), [](ScriptCall &c) {
        // Unlike in GetENExamRange, an exception for a designation that does not validate is not
        // caught here and passes on to whoever runs the callback.
        RequireExam<TMEWeldersExam>(c).SetZkouska(c.String(0));
        return None();
    });
    exam.AddMethod(QStringLiteral("function GetExpirationDate(dExamDate: TDateTime): TDateTime"), [](ScriptCall &c) {
        return DateTimeResult(RequireExam<TMEWeldersExam>(c).GetExpirationDate(ScriptDateTime::ToQDateTime(c.Double(0))));
    });
    exam.AddMethod(QStringLiteral("function GetSafetyFieldName: string"),
                   [](ScriptCall &c) { return ScriptValue(RequireExam<TMEWeldersExam>(c).SafetyFieldName()); });

    // Has no methods of its own but must be registered, because ScriptValueOfExam looks this name
    // up for objects of that class.
    r.AddClass(BaseExamClass, ExamClass);

    ScriptClass &en = r.AddClass(ENExamClass, ExamClass);
    // Declared separately for the EN and the TNZ class and not on their parent, since each
    // callback needs the concrete C++ type. A null date arrives as an invalid QDate.
    en.AddMethod(QStringLiteral("function GetExamNormStr(AExamDate: TDate): string"), [](ScriptCall &c) {
        return ScriptValue(RequireExam<TMEWeldersENExam>(c).GetExamNormStr(DateArg(c.Arg(0))));
    });
    en.AddMethod(QStringLiteral("function GetExamNormStr2(): string"),
                 [](ScriptCall &c) { return ScriptValue(RequireExam<TMEWeldersENExam>(c).GetExamNormStr()); });
    // Only a getter is given, and it asks the exam at every read, so the value follows a later
    // LoadFromString or LoadFromDB.
    en.AddProperty(QStringLiteral("Details"), QStringLiteral("Variant"),
                   [](ScriptCall &c) { return ScriptValue::FromQVariant(RequireExam<TMEWeldersENExam>(c).Details()); });
    en.AddProperty(QStringLiteral("SpecimensCount"), QStringLiteral("integer"),
                   [](ScriptCall &c) { return ScriptValue::FromQVariant(RequireExam<TMEWeldersENExam>(c).SpecimensCount()); });

    ScriptClass &tnz = r.AddClass(TNZExamClass, ExamClass);
    tnz.AddMethod(QStringLiteral("function GetExamNormStr(AExamDate: TDate): string"), [](ScriptCall &c) {
        return ScriptValue(RequireExam<TMEWeldersTNZExam>(c).GetExamNormStr(DateArg(c.Arg(0))));
    });
}

// Scripts reach only the report settings and the program's version, never
// the rest of the settings object.
void RegisterSettingsClass(ScriptRegistry &r)
{
    ScriptClass &reg = r.AddClass(RegistryClass, ComponentClass);
    // Every read and write method below goes through this helper, which checks the first two
    // arguments before the settings object is touched. A method added here must therefore also
    // take the report name and the property name first.
    auto settings = [](ScriptCall &c) -> TWendlorRegistry & {
        TFunctions::CheckReportSettingName(c.String(0));
        TFunctions::CheckReportSettingName(c.String(1));
        return *c.RequireInstance<TWendlorRegistry>();
    };
    reg.AddMethod(QStringLiteral("function ReadReportBoolean(const AReportName, APropName: string;   ADefault: boolean): boolean;"),
                  [settings](ScriptCall &c) { return ScriptValue(settings(c).ReadReportBoolean(c.String(0), c.String(1), c.Bool(2))); });
    reg.AddMethod(QStringLiteral("function ReadReportInteger(const AReportName, APropName: string; ADefault: integer): integer;"),
                  [settings](ScriptCall &c) {
                      return ScriptValue(settings(c).ReadReportInteger(c.String(0), c.String(1), static_cast<int>(c.Int(2))));
                  });
    reg.AddMethod(QStringLiteral("function ReadReportstring(const AReportName, APropName, ADefault: string): string;"),
                  [settings](ScriptCall &c) { return ScriptValue(settings(c).ReadReportstring(c.String(0), c.String(1), c.String(2))); });
    reg.AddMethod(QStringLiteral("procedure WriteReportBoolean(const AReportName, APropName: string; AValue: boolean);"),
                  [settings](ScriptCall &c) {
                      settings(c).WriteReportBoolean(c.String(0), c.String(1), c.Bool(2));
                      return None();
                  });
    reg.AddMethod(QStringLiteral("procedure WriteReportInteger(const AReportName, APropName: string; AValue: integer);"),
                  [settings](ScriptCall &c) {
                      settings(c).WriteReportInteger(c.String(0), c.String(1), static_cast<int>(c.Int(2)));
                      return None();
                  });
    reg.AddMethod(QStringLiteral("procedure WriteReportString(const AReportName, APropName: string; AValue: string);"),
                  [settings](ScriptCall &c) {
                      settings(c).WriteReportString(c.String(0), c.String(1), c.String(2));
                      return None();
                  });
    // Does not look at the instance: the version is asked for from the program file in the running
    // application's folder each time the property is read.
    reg.AddProperty(QStringLiteral("AppVersion"), QStringLiteral("string"),
                    [](ScriptCall &) { return ScriptValue(TFunctions::AppVersion(QCoreApplication::applicationDirPath())); });
}

void RegisterConstants(ScriptRegistry &r)
{
    auto integer = [&r](const char *AName, int AValue) { r.AddConst(QLatin1String(AName), QStringLiteral("integer"), ScriptValue(AValue)); };
    // The value is read as Latin-1, so a literal with characters outside it, for example a Czech
    // "č", would arrive garbled.
    auto text = [&r](const char *AName, const char *AType, const char *AValue) {
        r.AddConst(QLatin1String(AName), QLatin1String(AType), ScriptValue(QString::fromLatin1(AValue)));
    };
    r.AddConst(QStringLiteral("IsDebug"), QStringLiteral("boolean"), ScriptValue(false));
    r.AddConst(QStringLiteral("fr01cm"), QStringLiteral("float"), ScriptValue(3.77953));
    // Ten times fr01cm; the two have to be changed together or layouts that mix them no longer
    // line up.
    r.AddConst(QStringLiteral("fr1cm"), QStringLiteral("float"), ScriptValue(37.7953));
    text("CRLF", "string", "\r\n");
    text("cTypTechnolog", "char", "T");
    text("cTypSkola", "char", "S");
    // Taken from the C++ enumeration, so scripts use the same codes that GetTestSystemName and the
    // header picture choice compare with.
    integer("tsCWSANB", tsCWSANB);
    integer("tsCSSP", tsCSSP);
    integer("tsSTAVCERT", tsSTAVCERT);
    integer("tsGAS", tsGAS);
    integer("tpgFirstExam", 0);
    integer("tpgPeriodicExam", 1);
    integer("tpgApprovalExam", 2);
    // Several names share a number on purpose of the EN and ISO pairs: ecEN9606_2 and ecISO9606_2
    // are both 2, as is ecEN287_2, so a script cannot tell them apart by value.
    integer("ecEN287_1", 1);
    integer("ecEN287_2", 2);
    integer("ecEN9606_2", 2);
    integer("ecISO9606_2", 2);
    // Part 1 does not follow the part number as parts 2 to 5 do: 1 already belongs to ecEN287_1.
    integer("ecEN9606_1", 9606);
    integer("ecISO9606_1", 9606);
    integer("ecEN9606_3", 3);
    integer("ecISO9606_3", 3);
    integer("ecEN9606_4", 4);
    integer("ecISO9606_4", 4);
    integer("ecEN9606_5", 5);
    integer("ecISO9606_5", 5);
    integer("ecEN1418", 1418);
    integer("ecISO14732", 14732);
    integer("ecEN17660_1", 17660);
    integer("ecISO17660_1", 17660);
    // Differs from the standard's number to stay distinct from part 1, which holds 17660.
    integer("ecEN17660_2", 17662);
    integer("ecISO17660_2", 17662);
    integer("ecEN13067", 13067);
    integer("ecEN13133", 13133);
    text("tsvPlech", "string", "P");
    text("tsvTrubka", "string", "T");
    text("dsvTupy", "string", "BW");
    text("dsvKoutovy", "string", "FW");
    text("prProspel", "char", "P");
    text("prNeprospel", "char", "N");
    // The digit zero as a character, not the letter O and not the number 0.
    text("prNezkousen", "char", "0");
    text("wpsTypeQualifiedWPS", "string", "q");
    text("wpsTypePreWPS", "string", "p");

    // A Pascal enumeration numbers its values by position, here from 0 for kVizualni to 9 for
    // kZateceniPajky. Append new names at the end; inserting one shifts all that follow.
    r.AddEnum(QStringLiteral("TKontroly"),
              {QStringLiteral("kVizualni"), QStringLiteral("kProzareni"), QStringLiteral("kMagenticka"), QStringLiteral("kKapilarni"),
               QStringLiteral("kMakro"), QStringLiteral("kRozlomeni"), QStringLiteral("kLamavost"), QStringLiteral("kDoplnkova"),
               QStringLiteral("kTlak"), QStringLiteral("kZateceniPajky")});
}

} // namespace

TFunctions::TFunctions(ScriptRegistry &AScript)
{
    // Has to be a named local, so that it lives through all the calls below; registrations made
    // outside its life would not fall under this module's name.
    ScriptOwnerScope owner(AScript, ModuleName);
    RegisterGlobals(AScript);
    RegisterDataSetMethods(AScript);
    // Must run before RegisterSettingsClass, which derives its class from TComponent; that parent
    // is created here when no other module has done so.
    RegisterExamClasses(AScript);
    RegisterSettingsClass(AScript);
    RegisterConstants(AScript);
}

void TFunctions::Register()
{
    // Nothing is registered yet at this point; that happens when the function is called with a
    // registry. The TFunctions object is needed only for what its constructor does and ends at
    // once, and no callback refers to it.
    ScriptModules::Add(ModuleName, [](ScriptRegistry &script) { TFunctions module(script); });
}

void TFunctions::Unregister()
{
    ScriptModules::Remove(ModuleName);
}

QString TFunctions::FormatCisloZk(const QString &ATypOdber, qint64 AZO, qint64 AEvCislo, qint64 AProtokol)
{
    // For 5, 12 and 345 type "T" gives "5/012/00345" and any other type "5-012/00345". The
    // precision only pads with zeros, so 1234 in the middle is printed whole. The comparison is
    // case-sensitive.
    const char *format = ATypOdber == QLatin1String("T") ? "%lld/%.3lld/%.5lld" : "%lld-%.3lld/%.5lld";
    return QString::asprintf(format, static_cast<long long>(AZO), static_cast<long long>(AEvCislo), static_cast<long long>(AProtokol));
}

QString TFunctions::GetENExamRange(const QString &AZkouska, const QString &ARange)
{
    if (AZkouska.trimmed().isEmpty())
        return QString();
    // Setting the designation and computing a range can both raise, so both are inside the try
    // block; a report then prints an empty cell and goes on.
    try {
        TMEWeldersENExam exam;
        exam.SetZkouska(AZkouska.trimmed());
        // Spaces and case do not matter: " Poloha " becomes "poloha" and selects RangePosition. An
        // unknown name leaves the range null, which prints empty just like an exam without that
        // range.
        const QString name = ARange.trimmed().toLower();
        QVariant range;
        if (name == QLatin1String("metoda"))
            range = exam.RangeMethod1();
        else if (name == QLatin1String("zaklmat"))
            range = exam.RangeBaseMat();
        else if (name == QLatin1String("pridmat"))
            range = exam.RangeFillMat1();
        else if (name == QLatin1String("tvar"))
            range = exam.RangeForm();
        else if (name == QLatin1String("druh"))
            range = exam.RangeType();
        else if (name == QLatin1String("poloha"))
            range = exam.RangePosition();
        else if (name == QLatin1String("tloustka"))
            range = exam.RangeThicknessMethod1();
        else if (name == QLatin1String("prumer"))
            range = exam.RangeDiameterMethod1();
        else if (name == QLatin1String("detaily"))
            range = exam.RangeDetailsMethod1();
        return range.isNull() ? QString() : range.toString();
    } catch (const std::exception &) {
        // A designation that does not validate prints without ranges.
        return QString();
    }
}

QString TFunctions::GetENNormFromENCode(qint64 AENCode)
{
    // Checked before the narrowing cast: 4294967297 would otherwise turn into 1 and print the name
    // of a different standard.
    if (AENCode < std::numeric_limits<int>::min() || AENCode > std::numeric_limits<int>::max())
        return QString();
    try {
        const TENNorm norm(static_cast<int>(AENCode));
        QString csn, en, iso, norm1, norm2, year;
        TENNorm::DecodeNormStr(norm.NormStr(), csn, en, iso, norm1, norm2, year);
        // The name is taken apart only to be put together differently: the prefix is always "ČSN",
        // whatever the list holds, and the year is left out. The decoded csn and year are not
        // used.
        return TENNorm::EncodeNormStr(QStringLiteral("ČSN"), en, iso, norm1, norm2, QString());
    } catch (const std::exception &) {
        // An unlisted code has no name.
        return QString();
    }
}

QString TFunctions::DecodeStoredRC(const QDate &ADatumNar, const QString &ADatumNar1)
{
    // Only the first five characters of the stored code count, turned back into the bytes that
    // StoredCodeText read. This returns the plain number, while PrnRCOrIDSvarece formats it.
    return TMEDatumNarRec::Create(ADatumNar, ADatumNar1.left(5).toLatin1()).ToRC().FRC;
}

QString TFunctions::PrnRCOrIDSvarece(const QVariant &AID, const QDate &ADatumNar, const QString &ADatumNar1)
{
    qint64 id = 0;
    // A valid ID wins and the birth data are then not looked at, so the birth number is printed
    // only for welders without one.
    if (HasWelderID(AID, id))
        return TMEWelderIDRec(id).GetAsString();
    return TMEDatumNarRec::Create(ADatumNar, ADatumNar1.left(5).toLatin1()).ToRC().GetFormattedRC();
}

QString TFunctions::AppVersion(const QString &AProgramDir)
{
    // The path is only composed here, without a test that the file exists.
    return TWendlorRegistry::GetFileVersion(QDir(AProgramDir).absoluteFilePath(ProgramFileName));
}

void TFunctions::CheckReportSettingName(const QString &AName)
{
    // A separator could lead a name out of the report settings, so "a/b" and "a\b" are refused, as
    // is a name of spaces only. Spaces around an otherwise valid name are accepted and not
    // removed.
    if (AName.trimmed().isEmpty() || AName.contains(QLatin1Char('/')) || AName.contains(QLatin1Char('\\')))
        throw EMEReportScriptError(QStringLiteral("Neplatné jméno nastavení sestavy \"%1\"").arg(AName));
}

QString TFunctions::HeaderPictureFileName(qint64 ATestSystem)
{
    switch (ATestSystem) {
    case tsCWSANB:
        return QStringLiteral("cws_anb_header_2.svg");
    case tsCSSP:
        return QStringLiteral("cssp_header.svg");
    case tsGAS:
        return QStringLiteral("gas_header.svg");
    // tsSTAVCERT comes here as well as unknown codes: there is no picture for it.
    default:
        return QString();
    }
}

void TFunctions::LoadHeaderExamType(report::PictureObject &APicture, qint64 ATestSystem, const QString &AReportDir)
{
    const QString name = HeaderPictureFileName(ATestSystem);
    // Without a file name the picture object keeps what the template gave it.
    if (!name.isEmpty())
        report::SetPictureData(APicture, report::ReadReportFolderFile(AReportDir, name));
}

TMEWeldersExam *TFunctions::ExamFromScript(const ScriptValue &AValue, const ScriptRegistry &ANames)
{
    // Only values of the exam classes hold QObject pointers.
    const ScriptClass *cls = AValue.Class();
    // The class is verified before the cast below, because static_cast checks nothing and a
    // pointer to some other kind of object would be misread.
    if (!cls || !AValue.Instance() || !ANames.ClassInherits(cls->Name(), ExamClass))
        return nullptr;
    // The pointer must be read as the QObject pointer it was stored as; with several base classes
    // the address of the exam part may differ. dynamic_cast then finds the exam.
    return dynamic_cast<TMEWeldersExam *>(static_cast<QObject *>(AValue.Instance()));
}

ScriptValue TFunctions::ScriptValueOfExam(TMEWeldersExam *AExam, const ScriptRegistry &ANames)
{
    if (!AExam)
        return ScriptValue::Nil();
    QString cls = ExamClass;
    // The first match wins, so a class derived from another one in this chain has to be tested
    // before its base. An exam of no listed class is published under the common parent, with the
    // shared methods only.
    if (dynamic_cast<TMEWeldersENExam *>(AExam))
        cls = ENExamClass;
    else if (dynamic_cast<TMEWeldersBaseExam *>(AExam))
        cls = BaseExamClass;
    else if (dynamic_cast<TMEWeldersTNZExam *>(AExam))
        cls = TNZExamClass;
    return ScriptValue::FromHostObject(static_cast<QObject *>(AExam), ANames.FindClass(cls));
}

QVariant MakeClassVar(const QString &AClassName, const QString &AObjectName, QObject *AObject)
{
    // Packs class name, script name and object into one QVariant, so an exam can travel among
    // ordinary report parameters until RegisterClassVar unpacks it.
    return QVariant::fromValue(TfrxClassVarData(AClassName, AObjectName, AObject));
}

bool IsClassVar(const QVariant &V)
{
    // Compares the exact type, so a value that could merely be converted does not count.
    return V.metaType() == QMetaType::fromType<TfrxClassVarData>();
}

// All checks come before the registry is changed, so a refused parameter leaves nothing behind in
// the script.
void RegisterClassVar(ScriptRegistry &AScript, const QVariant &V)
{
    if (!IsClassVar(V))
        throw EMEReportScriptError(QStringLiteral("Variant není typ frxClassVar"));
    const TfrxClassVarData data = V.value<TfrxClassVarData>();
    if (data.VarObjectName().trimmed().isEmpty())
        throw EMEReportScriptError(QStringLiteral("Parametr sestavy třídy %1 nemá jméno").arg(data.VarClassName()));
    const ScriptClass *cls = AScript.FindClass(data.VarClassName());
    if (!cls)
        throw EMEReportScriptError(QStringLiteral("Skript nezná třídu %1").arg(data.VarClassName()));
    // Without an object the script still gets a variable of that name and class, set to nil, so
    // code that mentions it can test for nil.
    if (QObject *object = data.VarObject()) {
        // The script's callbacks cast an object back to the class it is
        // published under: only exam objects travel this way.
        auto *exam = dynamic_cast<TMEWeldersExam *>(object);
        // Tests that both object and class are exams, not that they match: a TNZ exam published as
        // TMEWeldersENExam passes here and is stopped by RequireExam when an EN method is called.
        if (!exam || !AScript.ClassInherits(cls->Name(), ExamClass))
            throw EMEReportScriptError(QStringLiteral("Objekt %1 nelze předat sestavě jako třídu %2").arg(data.VarObjectName(), cls->Name()));
        AScript.AddObject(data.VarObjectName(), ScriptValue::FromHostObject(static_cast<QObject *>(exam), cls));
    } else
        AScript.AddVariable(data.VarObjectName(), cls->Name(), ScriptValue::Nil());
}

// The system's script functions as templates call them: global functions,
// dataset and exam methods, the report settings and the class variant.

#include "core/UMReportScriptFunctions.h"

#include "CoreTestApp.h"
#include "core/base/MERC.h"
#include "core/base/UWendlorRegistry.h"
#include "examrules/UMEWeldersENExam.h"
#include "examrules/UMEWeldersTNZExam.h"
#include "platform/report/ReportData.h"
#include "platform/report/ReportPictures.h"
#include "platform/report/ReportScript.h"
#include "platform/script/Script.h"
#include "platform/script/ScriptDateTime.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

class ReportScriptFunctionsTest : public ::testing::Test
{
protected:
    // Registration affects every script in the process, including one made without a registry. It
    // therefore happens once for the suite and is undone at the end.
    static void SetUpTestSuite()
    {
        EnsureWidgetApp();
        TFunctions::Register();
    }
    static void TearDownTestSuite() { TFunctions::Unregister(); }

    // A script as a report makes it: its names reach the report classes.
    static std::unique_ptr<Script> ReportLikeScript() { return std::make_unique<Script>(&report::ReportScriptClasses()); }

    // Replaces the script's text with an empty program, because an expression is evaluated against
    // compiled code. Variables and objects added beforehand stay available to the expression.
    static ScriptValue Eval(Script &AScript, const QString &AExpression)
    {
        AScript.SetText(QStringLiteral("begin end."));
        AScript.Compile();
        return AScript.Evaluate(AExpression);
    }

    // Runs the body and answers the message of the error it raises.
    static QString ErrorOf(Script &AScript, const QString &AExpression)
    {
        try {
            // Only script errors are turned into text. Any other exception passes through and
            // fails the test.
            Eval(AScript, AExpression);
        } catch (const EScriptError &e) {
            return e.Message();
        }
        // Differs from any expected message, so a call that wrongly succeeds shows up in the
        // comparison.
        return QStringLiteral("<no error>");
    }
};

// Stored birth data of a known birth number.
TMEDatumNarRec StoredBirth()
{
    // The tests rely on this number decoding to 1 January 1978. Date and code are stored apart,
    // and printing joins them again as 78.01.01/1240.
    return TMEDatumNarRec::FromRC(TMERCRec::Create(QStringLiteral("7801011240"), QLatin1Char('1')));
}

TEST_F(ReportScriptFunctionsTest, GlobalFunctionsAnswerTemplatesCases)
{
    Script script;
    // The number formatting pads the second part to three digits and the third to five but never
    // cuts: 12, 5, 37 gives 12/005/00037, while 123456 stays whole. Only a capital 'T' selects
    // slashes between the first two parts; 't', 'S' and an empty text give a hyphen.
    const struct
    {
        const char *Expression;
        QVariant Expected;
    } cases[] = {
        {"VarCoalesce(Null, 5)", 5},
        {"VarCoalesce(0, 5)", 0},
        {"VarCoalesce('', 'x')", QString()},
        {"VarIsNull(Null)", true},
        {"VarIsNull(0)", false},
        {"VarFormatDateTime('d.m.yyyy', Null)", QString()},
        {"VarFormatDateTime('d.m.yyyy', EncodeDate(2020, 3, 5))", QStringLiteral("5.3.2020")},
        {"FormatCisloZk('T', 12, 5, 37)", QStringLiteral("12/005/00037")},
        {"FormatCisloZk('S', 12, 5, 37)", QStringLiteral("12-005/00037")},
        {"FormatCisloZk('', 12, 5, 37)", QStringLiteral("12-005/00037")},
        {"FormatCisloZk('t', 12, 5, 37)", QStringLiteral("12-005/00037")},
        {"FormatCisloZk('T', 7, 123456, 123456)", QStringLiteral("7/123456/123456")},
        {"FormatEvCislo('S', 12, 5)", QStringLiteral("12-005")},
        {"FormatEvCislo('T', 12, 5)", QStringLiteral("12/005")},
        {"GetENNormFromENCode(9606)", QStringLiteral("ČSN EN ISO 9606-1")},
        {"GetENNormFromENCode(1)", QStringLiteral("ČSN EN 287-1")},
        {"GetENNormFromENCode(24394)", QStringLiteral("ČSN ISO 24394")},
        {"GetENNormFromENCode(4711)", QString()},
        {"GetENNormFromENCode(-1)", QString()},
        {"GetENNormFromENCode(4294977902)", QString()}, // 9606 in the low 32 bits
        {"GetTestSystemName(1)", QStringLiteral("ČSSP")},
        {"GetTestSystemName(3)", QStringLiteral("GAS")},
        {"GetTestSystemName(257)", QString()}, // the whole value counts
        {"GetTestSystemName(-1)", QString()},
        {"PrnRCOrIDSvarece(242, 0, '')", QStringLiteral("ID 242")},
        {"ecEN17660_2", 17662},
        {"ecISO9606_1", 9606},
        {"tsGAS", 3},
        {"kZateceniPajky", 9},
        {"CRLF", QStringLiteral("\r\n")},
        {"prNezkousen", QStringLiteral("0")},
        {"wpsTypePreWPS", QStringLiteral("p")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Expression);
        const ScriptValue v = Eval(script, QString::fromLatin1(c.Expression));
        // The type of the expected value selects the comparison. An expected empty string is
        // compared with the display text, and everything that is neither text nor a truth value is
        // compared as an integer.
        if (c.Expected.typeId() == QMetaType::QString)
            EXPECT_EQ(v.ToDisplayString(), c.Expected.toString());
        else if (c.Expected.typeId() == QMetaType::Bool)
            EXPECT_EQ(v.ToBool(), c.Expected.toBool());
        else
            EXPECT_EQ(v.ToInt(), c.Expected.toLongLong());
    }
    // Kept out of the table because the integer comparison there would drop the fraction.
    EXPECT_NEAR(Eval(script, QStringLiteral("fr1cm")).ToDouble(), 37.7953, 1e-9);
    EXPECT_EQ(script.FindFunction(QStringLiteral("FormatCisloZk"))->category, QStringLiteral("TARU"));
    EXPECT_EQ(script.FindFunction(QStringLiteral("PrnRCOrIDSvarece"))->description,
              QStringLiteral("Vrací ID svářeče nebo formátovaná RČ podle toho zda je ID svářeče platné"));
}

TEST_F(ReportScriptFunctionsTest, PrnRCOrIDSvarecePrintsTheBirthNumberWithoutAValidID)
{
    const TMEDatumNarRec stored = StoredBirth();
    Script script;
    // The birth date is handed over as a script date and the code as text, the two parts the
    // function joins when there is no ID to print.
    script.AddVariable(QStringLiteral("DN"), QStringLiteral("TDateTime"),
                       ScriptValue::FromDateTime(ScriptDateTime::FromQDate(stored.DatumNar)));
    script.AddVariable(QStringLiteral("DN1"), QStringLiteral("string"), ScriptValue(QString::fromLatin1(stored.DatumNar1)));
    // Zero, a negative number and Null all mean that there is no ID, so the birth number is
    // printed.
    for (const char *id : {"0", "-11", "Null"}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(Eval(script, QStringLiteral("PrnRCOrIDSvarece(%1, DN, DN1)").arg(QLatin1String(id))).ToString(),
                  QStringLiteral("78.01.01/1240"));
    }
    EXPECT_EQ(Eval(script, QStringLiteral("PrnRCOrIDSvarece(242, DN, DN1)")).ToString(), QStringLiteral("ID 242"));
    // A positive but invalid ID is an error. It must not quietly fall back to the birth number,
    // even though the birth data is there.
    EXPECT_EQ(ErrorOf(script, QStringLiteral("PrnRCOrIDSvarece(245, DN, DN1)")), QStringLiteral("Chybné ID svářeče 245"));
}

TEST_F(ReportScriptFunctionsTest, AScriptKeepsItsOwnFunctionOfTheSameName)
{
    ScriptRegistry own(nullptr);
    // Declared with the same name and parameters as the system's function, so only the precedence
    // between the two decides. The system's version would answer 5.
    own.AddFunction(QStringLiteral("function VarCoalesce(a, b: Variant): Variant"),
                    [](ScriptCall &) { return ScriptValue(QStringLiteral("own")); });
    Script script(&own);
    EXPECT_EQ(Eval(script, QStringLiteral("VarCoalesce(Null, 5)")).ToString(), QStringLiteral("own"));
    // The other functions are still added.
    EXPECT_EQ(Eval(script, QStringLiteral("VarIsNull(Null)")).ToBool(), true);
}

TEST_F(ReportScriptFunctionsTest, DatasetMethodsChooseIDOrBirthData)
{
    const TMEDatumNarRec stored = StoredBirth();
    const QString code = QString::fromLatin1(stored.DatumNar1);
    report::ReportMemoryDataSet withID;
    for (const char *f : {"IDSVARECE", "DATUMNAR", "DATUMNAR1", "MNAR"})
        withID.AddField(QLatin1String(f));
    withID.AddRow({242, stored.DatumNar, code, QStringLiteral("Brno")});
    withID.AddRow({QVariant(), stored.DatumNar, code, QStringLiteral("Brno")});
    // An ID of 0 counts as missing, just like the null in the row before. The code may arrive from
    // a dataset as bytes or as text, and both have to print alike.
    withID.AddRow({0, stored.DatumNar, stored.DatumNar1, QStringLiteral("Praha")}); // the code as bytes
    withID.Open();
    // This dataset lacks the ID field altogether, which the methods have to treat like an empty ID
    // and not as an error.
    report::ReportMemoryDataSet withoutID;
    for (const char *f : {"DATUMNAR", "DATUMNAR1", "MNAR"})
        withoutID.AddField(QLatin1String(f));
    withoutID.AddRow({stored.DatumNar, code, QStringLiteral("Ostrava")});
    withoutID.Open();

    auto script = ReportLikeScript();
    // The script refers to the dataset itself, not to a copy of its rows, so moving the dataset
    // later changes what the methods read.
    script->AddObject(QStringLiteral("Svarec"), report::ScriptValueOf(&withID));
    script->AddObject(QStringLiteral("Osoba"), report::ScriptValueOf(&withoutID));
    const QStringList expectedRC = {QStringLiteral("ID 242"), QStringLiteral("78.01.01/1240"), QStringLiteral("78.01.01/1240")};
    const QStringList expectedPlace = {QStringLiteral("ID 242"), QStringLiteral("1.1.1978, Brno"), QStringLiteral("1.1.1978, Praha")};
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        // The methods take no row argument and read the current record. Rows count from 0.
        withID.SetRecNo(row);
        EXPECT_EQ(Eval(*script, QStringLiteral("Svarec.PrnRCOrIDSvarece")).ToString(), expectedRC[row]);
        EXPECT_EQ(Eval(*script, QStringLiteral("Svarec.PrnDatumNarMNarOrIDSvarece")).ToString(), expectedPlace[row]);
    }
    EXPECT_EQ(Eval(*script, QStringLiteral("Osoba.PrnRCOrIDSvarece")).ToString(), QStringLiteral("78.01.01/1240"));
    EXPECT_EQ(Eval(*script, QStringLiteral("Osoba.PrnDatumNarMNarOrIDSvarece")).ToString(), QStringLiteral("1.1.1978, Ostrava"));
}

TEST_F(ReportScriptFunctionsTest, ExamMethodsAndComputedProperties)
{
    auto script = ReportLikeScript();
    TMEWeldersENExam en;
    TMEWeldersTNZExam tnz;
    // The script is passed along so that the exam can be tied to a class that this script knows.
    script->AddObject(QStringLiteral("EN"), TFunctions::ScriptValueOfExam(&en, *script));
    script->AddObject(QStringLiteral("TNZ"), TFunctions::ScriptValueOfExam(&tnz, *script));
    script->SetText(QStringLiteral("begin EN.LoadFromString('EN ISO 9606-1 135 P BW FM1 S s10 PA ss nb'); end."));
    script->Run();
    // Read from the C++ object, which shows that the script worked on that object and not on a
    // copy.
    EXPECT_EQ(en.Zkouska(), QStringLiteral("EN ISO 9606-1 135 P BW FM1 S s10 PA ss nb"));
    EXPECT_EQ(script->Evaluate(QStringLiteral("EN.GetExamNormStr2")).ToString(), QStringLiteral("EN ISO 9606-1"));
    // The date selects the edition of the standard: June 2015 gives the one from 2014. The variant
    // without a date leaves the year out.
    EXPECT_EQ(script->Evaluate(QStringLiteral("EN.GetExamNormStr(EncodeDate(2015, 6, 1))")).ToString(),
              QStringLiteral("EN ISO 9606-1:2014"));
    EXPECT_EQ(script->Evaluate(QStringLiteral("EN.Details")).ToString(), QStringLiteral("ss, nb"));
    EXPECT_EQ(script->Evaluate(QStringLiteral("EN.SpecimensCount")).ToInt(), 1);
    // Compared with the exam's own answer, so the test does not fix the field name.
    EXPECT_EQ(script->Evaluate(QStringLiteral("EN.GetSafetyFieldName")).ToString(), en.SafetyFieldName());

    // A railway exam read from the current row of a dataset.
    report::ReportMemoryDataSet rows;
    rows.AddField(QStringLiteral("ZKOUSKA"));
    rows.AddField(QStringLiteral("CISLOEN"));
    rows.AddRow({QStringLiteral("C-I K/2"), 50715});
    rows.Open();
    script->AddObject(QStringLiteral("Zkousky"), report::ScriptValueOf(&rows));
    // The script passes the dataset object itself, and the exam reads both fields from its current
    // row.
    script->SetText(QStringLiteral("begin TNZ.LoadFromDB(Zkousky); end."));
    script->Run();
    EXPECT_EQ(script->Evaluate(QStringLiteral("TNZ.GetExamNormStr(EncodeDate(2003, 1, 1))")).ToString(),
              QStringLiteral("ČD TNŽ 05 0715:2002"));
    // Given a valid date and a null time, QDateTime uses midnight, which matches EncodeDate, whose
    // result has no time of day.
    const QDateTime expiry = tnz.GetExpirationDate(QDateTime(QDate(2020, 3, 15), QTime()));
    // The script returns dates as floating-point numbers, so the result is converted back before
    // the comparison.
    EXPECT_EQ(ScriptDateTime::ToQDateTime(script->Evaluate(QStringLiteral("TNZ.GetExpirationDate(EncodeDate(2020, 3, 15))")).ToDouble()),
              expiry);

    // A designation that does not parse reaches the script as its error.
    script->SetText(QStringLiteral("begin EN.LoadFromString('EN ISO 9606-1 999 X'); end."));
    EXPECT_THROW(script->Run(), EScriptError);
    // A method of the exam family called on an exam of another kind.
    script->SetText(QStringLiteral("begin end."));
    // Presents a TNZ exam under the EN class name. The method has to check the real type of the
    // object, because the class name given to the script proves nothing about it.
    script->AddObject(QStringLiteral("Jina"), ScriptValue::FromHostObject(static_cast<QObject *>(&tnz),
                                                                           script->FindClass(QStringLiteral("TMEWeldersENExam"))));
    EXPECT_THROW(script->Evaluate(QStringLiteral("Jina.GetExamNormStr2")), EScriptError);
}

TEST_F(ReportScriptFunctionsTest, ReportSettingsRefuseNamesThatLeaveTheReportKey)
{
    Script script;
    TWendlorRegistry settings;
    script.AddObject(QStringLiteral("Reg"), QStringLiteral("TWendlorRegistry"), &settings);
    // The first argument names the report and the second the setting within it; both become part
    // of a settings path.
    script.SetText(QStringLiteral("begin Reg.WriteReportString('EV$KARTA_SVARECE', 'Tiskarna', 'HP 1'); end."));
    script.Run();
    EXPECT_EQ(Eval(script, QStringLiteral("Reg.ReadReportstring('EV$KARTA_SVARECE', 'Tiskarna', 'x')")).ToString(),
              QStringLiteral("HP 1"));
    // Nothing was stored under this name, so the default passed by the caller comes back.
    EXPECT_EQ(Eval(script, QStringLiteral("Reg.ReadReportInteger('EV$KARTA_SVARECE', 'Kopie', 3)")).ToInt(), 3);

    // Covers both name arguments, reading as well as writing, with both kinds of slash, parent
    // steps, a leading slash and an empty report name.
    const char *refused[] = {
        "Reg.WriteReportString('../database', 'Server', 'x')",
        "Reg.WriteReportString('EV$A', 'a/b', 'x')",
        "Reg.WriteReportInteger('EV$A\\B', 'Kopie', 1)",
        "Reg.WriteReportBoolean('', 'Kopie', True)",
        "Reg.ReadReportstring('EV$A', '..\\database\\Server', '')",
        "Reg.ReadReportBoolean('/database', 'Local', False)",
    };
    for (const char *call : refused) {
        SCOPED_TRACE(call);
        EXPECT_TRUE(ErrorOf(script, QString::fromLatin1(call)).startsWith(QStringLiteral("Neplatné jméno nastavení sestavy")));
    }
    // Looks into the user's settings directly, so a write that happened before the error was
    // raised would still be found.
    auto user = MEOpenHive(TMEHive::User);
    for (const char *key : {"Software/Vestrin/Wendlor/reports/EV$A/a/b", "Software/Vestrin/Wendlor/database/Server",
                            "Software/Vestrin/Wendlor/reports/../database/Server"})
        EXPECT_FALSE(user->contains(QLatin1String(key))) << key;
    // Scripts see nothing else of the settings object.
    EXPECT_NE(ErrorOf(script, QStringLiteral("Reg.UpdateHost")), QStringLiteral("<no error>"));
}

TEST_F(ReportScriptFunctionsTest, AppVersionLeavesTheWorkingFolderAlone)
{
    QTemporaryDir programDir;
    QFile program(QDir(programDir.path()).filePath(QStringLiteral("vezedoru")));
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    // The literal is split after \x7f because "E" is a hexadecimal digit and would otherwise be
    // read as part of the escape.
    program.write("\x7f" "ELF...WENDLOR-FILE-VERSION:4.5.6.7\0...");
    program.close();
    // The working folder belongs to the whole process, so a function that changed it would affect
    // every other relative path.
    const QString before = QDir::currentPath();
    EXPECT_EQ(TFunctions::AppVersion(programDir.path()), QStringLiteral("4.5.6.7"));
    EXPECT_EQ(QDir::currentPath(), before);

    // Through a script: the test program's folder holds no main program.
    Script script;
    TWendlorRegistry settings;
    script.AddObject(QStringLiteral("Reg"), QStringLiteral("TWendlorRegistry"), &settings);
    try {
        // Either outcome will do, a version or an error. What matters is that the folder is
        // unchanged afterwards, also when the call fails.
        Eval(script, QStringLiteral("Reg.AppVersion"));
    } catch (const EScriptError &) {
    }
    EXPECT_EQ(QDir::currentPath(), before);
}

TEST_F(ReportScriptFunctionsTest, ClassVariantPublishesAnObjectOrATypedVariable)
{
    auto script = ReportLikeScript();
    auto exam = std::make_unique<TMEWeldersENExam>();
    exam->SetZkouska(QStringLiteral("EN ISO 9606-1 135 P BW FM1 S s10 PA ss nb"));
    // The variant carries the class name, the name the script will use and the object. It does not
    // own the object; the exam still belongs to the test.
    const QVariant carried = MakeClassVar(QStringLiteral("TMEWeldersENExam"), QStringLiteral("Zkouska"), exam.get());
    const QVariant copy = carried; // a copy carries the same three values
    ASSERT_TRUE(IsClassVar(copy));
    EXPECT_EQ(copy.value<TfrxClassVarData>().VarObject(), exam.get());
    RegisterClassVar(*script, copy);
    EXPECT_EQ(Eval(*script, QStringLiteral("Zkouska.GetExamNormStr2")).ToString(), QStringLiteral("EN ISO 9606-1"));

    // Without an object the name is still declared with its class, so a template can ask Assigned
    // instead of failing on an unknown name.
    RegisterClassVar(*script, MakeClassVar(QStringLiteral("TMEWeldersBaseExam"), QStringLiteral("Prazdna"), nullptr));
    EXPECT_FALSE(Eval(*script, QStringLiteral("Assigned(Prazdna)")).ToBool());

    // An object that is gone travels as no object.
    const QVariant stale = MakeClassVar(QStringLiteral("TMEWeldersENExam"), QStringLiteral("Stara"), exam.get());
    exam.reset();
    RegisterClassVar(*script, stale);
    EXPECT_FALSE(Eval(*script, QStringLiteral("Assigned(Stara)")).ToBool());

    // Catches the program's general exception type, as a registration can fail either on the
    // variant itself or on the class and object inside it.
    auto messageOf = [&script](const QVariant &AValue) {
        try {
            RegisterClassVar(*script, AValue);
        } catch (const Exception &e) {
            return e.Message();
        }
        return QStringLiteral("<no error>");
    };
    EXPECT_EQ(messageOf(QVariant(5)), QStringLiteral("Variant není typ frxClassVar"));
    EXPECT_EQ(messageOf(QVariant()), QStringLiteral("Variant není typ frxClassVar"));
    // The class name has to be known to the script even when no object comes with it.
    EXPECT_NE(messageOf(MakeClassVar(QStringLiteral("TNeznama"), QStringLiteral("X"), nullptr)), QStringLiteral("<no error>"));
    // An object under a class whose methods expect something else.
    QObject other;
    // The object is checked against the class when it is registered, so the mismatch is reported
    // here and not at the first method call. A plain QObject and a real exam are both refused as
    // datasets.
    EXPECT_NE(messageOf(MakeClassVar(QStringLiteral("TfrxDataset"), QStringLiteral("Y"), &other)), QStringLiteral("<no error>"));
    TMEWeldersTNZExam tnz;
    EXPECT_NE(messageOf(MakeClassVar(QStringLiteral("TfrxDataset"), QStringLiteral("Z"), &tnz)), QStringLiteral("<no error>"));
}

TEST_F(ReportScriptFunctionsTest, HeaderPicturesByTheWholeTestingSystemValue)
{
    // 256 and 257 would become 0 and 1 if the value were cut to one byte, and would then wrongly
    // select a picture. An empty name means that the system has no header.
    const struct
    {
        qint64 System;
        const char *File;
    } cases[] = {
        {0, "cws_anb_header_2.svg"}, {1, "cssp_header.svg"}, {2, ""}, {3, "gas_header.svg"},
        {4, ""},                     {256, ""},              {257, ""}, {-1, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TFunctions::HeaderPictureFileName(c.System), QLatin1String(c.File)) << c.System;

    // The pictures exist in the report folder and are pictures a report
    // accepts (nothing outside themselves).
    const QString reportDir = QStringLiteral(WENDLOR_RESOURCES_DIR "/Reports");
    for (const qint64 system : {0, 1, 3}) {
        QByteArray format;
        // The format is returned through the second argument and is worked out from the file's
        // contents, as no file name is passed along.
        report::NormalizePicture(report::ReadReportFolderFile(reportDir, TFunctions::HeaderPictureFileName(system)), format);
        EXPECT_EQ(format, QByteArray("svg")) << system;
    }
    report::PictureObject picture;
    // A marker that is not a picture, so any attempt to load or clear the image would show.
    picture.State.ImageData = "kept";
    TFunctions::LoadHeaderExamType(picture, 2, reportDir); // STAVCERT has no header: the picture stays
    EXPECT_EQ(picture.State.ImageData, QByteArray("kept"));
    TFunctions::LoadHeaderExamType(picture, 1, reportDir);
    EXPECT_EQ(picture.State.ImageFormat, QByteArray("svg"));
    // The image data holds the readable SVG text, so the name inside it proves that the right file
    // was loaded.
    EXPECT_TRUE(picture.State.ImageData.contains("ČSSP"));
}

} // namespace

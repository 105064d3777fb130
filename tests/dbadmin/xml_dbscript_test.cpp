// Database-update scripts: the three file formats, decoding of files,
// numbering and sorting, modified flags, item signatures, fixed dates; and
// the signed sample script under tests/dbadmin/data.

#include "core/base/UMECipher.h"
#include "core/base/UWendlorRegistry.h"
#include "dbadmin/XMLDBSignature.h"
#include "dbadmin/XMLDBVersions.h"

#include <QCryptographicHash>
#include <QFile>
#include <QLocale>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Feeds XML texts built in memory to a script object and checks what it loads, writes back, signs
// or refuses. The text builders embed signatures that SignatureOf computes on a scratch script,
// and Fields turns a loaded script into plain values that can be compared. Project and ScriptDesc
// go both into the XML root and into the scratch script; the signature covers them, so the two
// places must agree or the signed texts stop loading. Signing callbacks have to be set before a
// signed text is loaded or a script is saved with items. The last part builds a sample in code and
// compares it with a stored file.
const QString Key = QString::fromLatin1(TWendlorRegistry::DefaultXMLDBScriptKey);
const QString Project = QStringLiteral("Evidence svářečů");
const QString ScriptDesc = QStringLiteral("Ukázková aktualizace");

// Signs what the script writes and checks what it reads.
void InstallSigning(TXMLDBScript &AScript, const QString &AKeyText)
{
    // The TXMLDBSignature is a temporary that is gone after the statement, so the callback it
    // returns has to hold what it needs by itself. Creator serves saving and Checker serves
    // loading; tests that only read set just the second.
    AScript.OnCreateSignature = TXMLDBSignature(AKeyText).Creator();
    AScript.OnCheckSignature = TXMLDBSignature(AKeyText).Checker();
}

// Everything an item carries, to compare items across readings.
struct TItemFields
{
    // The times are kept as formatted text, so two items count as equal when their times agree to
    // the second.
    QString Version, Condition, Language, Script, Signature, Created, Modified, Description, MinServer, MinDB;
    bool Enabled;
    // Compares member by member in declaration order, so a field added here takes part in the
    // comparisons at once and must also be filled in Fields.
    bool operator==(const TItemFields &) const = default;
};

// GoogleTest finds this overload by argument type and calls it when a comparison fails. It prints
// the version, condition and script; items that differ in another field, such as the signature or
// a time, look the same in the failure text.
void PrintTo(const TItemFields &f, std::ostream *os)
{
    *os << f.Version.toStdString() << " [" << f.Condition.toStdString() << "] " << f.Script.toStdString();
}

// Keeps the order of the collection. Vectors compare position by position, so comparing two
// results also checks that both scripts are sorted alike.
std::vector<TItemFields> Fields(const TXMLDBScript &AScript)
{
    std::vector<TItemFields> out;
    for (int i = 0; i < AScript.Versions().Count(); ++i) {
        const TXMLDBVersion &v = AScript.Versions()[i];
        // The values are matched to TItemFields by position. All but the last are strings, so two
        // swapped entries would still compile and compare the wrong things under the wrong names.
        out.push_back({v.VersionString(), v.Condition(), v.ScriptLanguage(), v.ScriptText(), v.Signature(),
                       XMLDBDateTimeToStr(v.CreateTime()), XMLDBDateTimeToStr(v.ModifiedTime()), v.Description(),
                       v.MinServerVersion(), v.MinDBVersion(), v.Enabled()});
    }
    return out;
}

// The signature an item with these texts has in a script with Project and
// ScriptDesc, computed on a scratch script.
QString SignatureOf(const QString &AVersion, const QString &AScript, const QString &ACondition,
                    const QString &AKey = Key)
{
    // No callback is installed on the scratch script, because Compute is called directly.
    // Description, language and minimal versions are left unset: the signature does not depend on
    // them, as Format3Text carries other values for them and still loads.
    TXMLDBScript scratch;
    scratch.SetProjectName(Project);
    scratch.SetDescription(ScriptDesc);
    // The item has to belong to a script: Compute is given the item alone, yet its result depends
    // on the project name and description set above.
    TXMLDBVersion &item = scratch.Versions().Add();
    // Replaces the number that Add gave the new item; the version is part of the signed text.
    item.SetVersionString(AVersion);
    item.SetScriptText(AScript);
    item.SetCondition(ACondition);
    return TXMLDBSignature(AKey).Compute(item);
}

// AVersionAttr is the whole VERSION attribute, or empty for format 1.0, where the root has none.
// The texts go in without XML escaping, so callers must escape what needs it.
QString Root(const QString &AVersionAttr, const QString &AItems)
{
    // One arg() call with four texts fills the markers in a single pass. With chained calls a
    // marker-like "%1" inside AItems would be replaced too.
    return QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<DATABASE_UPDATE %1 PROJECT_NAME="%2" DESCRIPTION="%3" CREATED_TIME="10.09.2021 8:31:35" MODIFIED_TIME="21.06.2022 10:36:36">
%4</DATABASE_UPDATE>
)")
        .arg(AVersionAttr, Project, ScriptDesc, AItems);
}

// The line ends are CR LF on purpose: loaded scripts are compared with these constants character
// by character, and the signature covers the line ends inside the text.
const QString Sql1 = QStringLiteral("CREATE TABLE T1 (ID INTEGER);\r\n");
const QString Sql2 = QStringLiteral("SET TERM ^ ;\r\nCREATE PROCEDURE P1 AS BEGIN END^\r\nSET TERM ; ^\r\n");
const QString Cond2 = QStringLiteral("not Database.TableExists('T2')");

// A format 1.0 file: no VERSION on the root, conditions as attributes, no
// signatures; the items listed out of order.
QString Format1Text()
{
    return Root(QString(), QStringLiteral(R"(  <VERSION_ITEM VERSION="1.1.0.0" CREATED_TIME="1.2.2020 9:00:00" MODIFIED_TIME="2.2.2020 9:00:00" SQL_CONDITION="%1" DESCRIPTION="Druhá" ENABLED="0" SCRIPT_LANGUAGE="SQL">
    <SQL_SCRIPT><![CDATA[%2]]></SQL_SCRIPT>
  </VERSION_ITEM>
  <VERSION_ITEM VERSION="1.0.0.0" CREATED_TIME="01.01.2020 08:00:00" MODIFIED_TIME="01.01.2020 08:00:00" DESCRIPTION="První">
    <SQL_SCRIPT><![CDATA[%3]]></SQL_SCRIPT>
  </VERSION_ITEM>
)")
                               .arg(QString(Cond2).replace(QLatin1Char('\''), QStringLiteral("&apos;")), Sql2, Sql1));
}

// A format 2.0 file: conditions as elements, signatures; minimal versions
// in the file are not part of this format.
QString Format2Text()
{
    // MIN_SERVER_VERSION is there to be dropped: the reader must leave the minimal version empty
    // although the file says 3.0. The signature is computed from the same three texts that stand
    // in the item, so a change to one of them here has to be made in both places.
    return Root(QStringLiteral(R"(VERSION="2.0.0.0")"), QStringLiteral(R"(  <VERSION_ITEM VERSION="1.0.0.0" CREATED_TIME="01.01.2020 08:00:00" MODIFIED_TIME="01.01.2020 08:00:00" MIN_SERVER_VERSION="3.0" DESCRIPTION="První" ENABLED="true" SCRIPT_LANGUAGE="SQL">
    <SQL_CONDITION>%1</SQL_CONDITION>
    <DESCRIPTION>První</DESCRIPTION>
    <SIGNATURE>%2</SIGNATURE>
    <SQL_SCRIPT><![CDATA[%3]]></SQL_SCRIPT>
  </VERSION_ITEM>
)")
                                                            .arg(Cond2, SignatureOf(QStringLiteral("1.0.0.0"), Sql1, Cond2), Sql1));
}

// A format 3.0 file with minimal versions (blanks around one) and a Pascal
// item.
QString Format3Text()
{
    // The message contains the character sequence that ends a CDATA section, so that both the
    // reader and the writer have to cope with it.
    const QString pascal = QStringLiteral("begin\r\n  WriteMsg('Ahoj ]]> světe');\r\nend.\r\n");
    QString escapedPascal = pascal;
    // Splits the sequence over two CDATA sections: the first ends with "]]" and the next begins
    // with ">". A parser joins them to the original text again. Without the split the section
    // would end in the middle of the script and the XML would be broken.
    escapedPascal.replace(QStringLiteral("]]>"), QStringLiteral("]]]]><![CDATA[>"));
    // The signature is made from the unescaped script, because that is what the reader holds after
    // parsing. The condition is empty both in the element and in the signature.
    return Root(QStringLiteral(R"(VERSION="3.0.0.0")"), QStringLiteral(R"(  <VERSION_ITEM VERSION="2.0.0.0" CREATED_TIME="01.01.2020 08:00:00" MODIFIED_TIME="01.01.2020 08:00:00" MIN_SERVER_VERSION=" 2.5 " MIN_DV_VERSION="4.3.9" DESCRIPTION="Pascal" ENABLED="FALSE" SCRIPT_LANGUAGE="PASCALSCRIPT">
    <SQL_CONDITION></SQL_CONDITION>
    <DESCRIPTION>Pascal</DESCRIPTION>
    <SIGNATURE>%1</SIGNATURE>
    <SQL_SCRIPT><![CDATA[%2]]></SQL_SCRIPT>
  </VERSION_ITEM>
)")
                                                            .arg(SignatureOf(QStringLiteral("2.0.0.0"), pascal, QString()), escapedPascal));
}

// One file format to be read, with the builder of its text and the version the script must report
// after loading it.
struct TFormatCase
{
    // Becomes the last part of the test name, so it may hold just letters, digits and underscores,
    // and must be unique within the list.
    const char *Name;
    // A function and not a finished text, so the XML and its signatures are built when the test
    // calls it.
    QString (*Text)();
    // What ScriptVersionStr returns after loading. Format 1.0 has no VERSION on the root and still
    // reports 1.0.0.0.
    const char *Format;
};

class XmlDbScriptFormatTest : public ::testing::TestWithParam<TFormatCase>
{
};

// Loads a text, saves it and loads the result into a second script, then compares the two field by
// field. Reading any of the three formats must lose nothing that the written format can hold.
TEST_P(XmlDbScriptFormatTest, ReadWriteReadKeepsEveryItem)
{
    TXMLDBScript first;
    // Both callbacks are needed here: formats 2.0 and 3.0 are checked while loading, and saving
    // signs the items.
    InstallSigning(first, Key);
    first.LoadFromXML(GetParam().Text());
    EXPECT_EQ(first.ScriptVersionStr(), QString::fromLatin1(GetParam().Format));
    // Without items the comparison at the end would hold for two empty lists and prove nothing.
    ASSERT_GT(first.Versions().Count(), 0);

    // Items from format 1.0 have no signature until now. Saving stores the new signatures in the
    // items of first as well, which is why the comparison with second can include them.
    const QString written = first.SaveToXML();
    EXPECT_TRUE(written.startsWith(QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>)"))) << written.toStdString();
    // The writer produces format 3.0 whichever format was read.
    EXPECT_TRUE(written.contains(QStringLiteral(R"(<DATABASE_UPDATE VERSION="3.0.0.0")")));

    // The reader of the written text only checks: it cannot sign.
    TXMLDBScript second;
    second.OnCheckSignature = TXMLDBSignature(Key).Checker();
    second.LoadFromXML(written);
    EXPECT_EQ(second.ScriptVersionStr(), QStringLiteral("3.0.0.0"));
    EXPECT_EQ(second.ProjectName(), first.ProjectName());
    EXPECT_EQ(second.Description(), first.Description());
    EXPECT_EQ(XMLDBDateTimeToStr(second.CreateTime()), XMLDBDateTimeToStr(first.CreateTime()));
    EXPECT_EQ(Fields(second), Fields(first));
}

// The last argument names the cases, so the first runs as
// Formats/XmlDbScriptFormatTest.ReadWriteReadKeepsEveryItem/v1.
INSTANTIATE_TEST_SUITE_P(Formats, XmlDbScriptFormatTest,
                         ::testing::Values(TFormatCase{"v1", &Format1Text, "1.0.0.0"},
                                           TFormatCase{"v2", &Format2Text, "2.0.0.0"},
                                           TFormatCase{"v3", &Format3Text, "3.0.0.0"}),
                         [](const auto &info) { return std::string(info.param.Name); });

TEST(XmlDbScriptTest, Format1ReadsAttributesSortsAndChecksNoSignature)
{
    TXMLDBScript script; // no checker: format 1.0 has no signatures
    script.LoadFromXML(Format1Text());
    ASSERT_EQ(script.Versions().Count(), 2);
    EXPECT_EQ(script.Versions()[0].VersionString(), QStringLiteral("1.0.0.0"));
    const TXMLDBVersion &second = script.Versions()[1];
    EXPECT_EQ(second.Condition(), Cond2);
    // The file has ENABLED="0" here, so numbers are accepted as well as words.
    EXPECT_FALSE(second.Enabled());
    EXPECT_EQ(second.ScriptText(), Sql2);
    EXPECT_EQ(second.Description(), QStringLiteral("Druhá"));
    // The file says "1.2.2020 9:00:00". Day and month come back with two digits, the hour without
    // a leading zero.
    EXPECT_EQ(XMLDBDateTimeToStr(second.CreateTime()), QStringLiteral("01.02.2020 9:00:00"));
    // This item has no ENABLED and no SCRIPT_LANGUAGE in the file, so this line and the next check
    // the defaults: enabled, and SQL.
    EXPECT_TRUE(script.Versions()[0].Enabled());
    EXPECT_EQ(script.Versions()[0].ScriptLanguage(), QStringLiteral("SQL"));
}

TEST(XmlDbScriptTest, Format2ClearsMinimalVersionsAndFormat3TrimsThem)
{
    TXMLDBScript v2;
    v2.OnCheckSignature = TXMLDBSignature(Key).Checker();
    v2.LoadFromXML(Format2Text());
    EXPECT_EQ(v2.Versions()[0].Condition(), Cond2);
    // The file does carry MIN_SERVER_VERSION="3.0"; format 2.0 makes the reader ignore it.
    EXPECT_TRUE(v2.Versions()[0].MinServerVersion().isEmpty());

    TXMLDBScript v3;
    v3.OnCheckSignature = TXMLDBSignature(Key).Checker();
    v3.LoadFromXML(Format3Text());
    const TXMLDBVersion &item = v3.Versions()[0];
    // Written as " 2.5 " in the file; the blanks are cut off on loading.
    EXPECT_EQ(item.MinServerVersion(), QStringLiteral("2.5"));
    EXPECT_EQ(item.MinDBVersion(), QStringLiteral("4.3.9"));
    EXPECT_FALSE(item.Enabled());
    EXPECT_EQ(item.ScriptLanguage(), QStringLiteral("PASCALSCRIPT"));
    // The two CDATA sections made by Format3Text must have been joined to one script text.
    EXPECT_TRUE(item.ScriptText().contains(QStringLiteral("Ahoj ]]> světe")));
}

TEST(XmlDbScriptTest, WriterPutsDescriptionTwiceAndConditionAsElement)
{
    TXMLDBScript script;
    InstallSigning(script, Key);
    // A checker is installed, yet the unsigned items load: the check does not apply to format 1.0.
    script.LoadFromXML(Format1Text());
    const QString text = script.SaveToXML();
    EXPECT_TRUE(text.contains(QStringLiteral("DESCRIPTION=\"Druhá\"")));
    EXPECT_TRUE(text.contains(QStringLiteral("<DESCRIPTION>Druhá</DESCRIPTION>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<SQL_CONDITION>not Database.TableExists('T2')</SQL_CONDITION>")));
    // The condition came in as an attribute and must not be written as one again.
    EXPECT_FALSE(text.contains(QStringLiteral("SQL_CONDITION=")));
    EXPECT_LT(text.indexOf(QStringLiteral("VERSION=\"1.0.0.0\"")), text.indexOf(QStringLiteral("VERSION=\"1.1.0.0\"")));
    EXPECT_TRUE(text.contains(QStringLiteral("\n  <VERSION_ITEM"))) << "two blanks per level";
    // Every item now carries a signature made under the key.
    EXPECT_EQ(script.Versions()[1].Signature(), SignatureOf(QStringLiteral("1.1.0.0"), Sql2, Cond2));
}

// A text that must not load, with a part of the message expected for it.
struct TBadFileCase
{
    const char *Name;
    QString Text;
    const char *Message; // part of the error text
};

class XmlDbScriptBadFileTest : public ::testing::TestWithParam<TBadFileCase>
{
};

// Expects LoadFromXML to throw for a text with one fault in it.
TEST_P(XmlDbScriptBadFileTest, LoadingStopsWithTheError)
{
    TXMLDBScript script;
    // The signed case needs a checker; without one a format 3.0 text is refused for that reason
    // before its own fault matters.
    script.OnCheckSignature = TXMLDBSignature(Key).Checker();
    try {
        script.LoadFromXML(GetParam().Text);
        // FAIL() records the failure and returns from the test, so reaching this line cannot be
        // taken for the expected exception.
        FAIL() << "loaded";
    } catch (const Exception &e) {
        // The base class Exception is caught because the faults need not share one class: a
        // malformed minimal version raises EMDBVersionError when it is set directly. The expected
        // parts contain Czech letters, hence fromUtf8.
        EXPECT_TRUE(e.Message().contains(QString::fromUtf8(GetParam().Message))) << e.Message().toStdString();
    }
}

// Builds one item from raw attribute text. The default node holds the script X; passing an empty
// string as the second argument leaves SQL_SCRIPT out.
QString Item1(const QString &AAttrs, const QString &AScriptNode = QStringLiteral("<SQL_SCRIPT><![CDATA[X]]></SQL_SCRIPT>"))
{
    return QStringLiteral(R"(<VERSION_ITEM %1>%2</VERSION_ITEM>)").arg(AAttrs, AScriptNode);
}

// Valid times for the cases whose fault lies elsewhere; without them the missing CREATED_TIME
// would be reported instead.
const QString Times = QStringLiteral(R"(CREATED_TIME="1.1.2020 8:00:00" MODIFIED_TIME="1.1.2020 8:00:00")");

INSTANTIATE_TEST_SUITE_P(
    Files, XmlDbScriptBadFileTest,
    ::testing::Values(
        TBadFileCase{"NotXml", QStringLiteral("toto není XML"), "Chyba XML"},
        TBadFileCase{"Unclosed", Root(QString(), QStringLiteral("<VERSION_ITEM>")), "Chyba XML"},
        TBadFileCase{"NoScriptNode", Root(QString(), Item1(Times, QString())), "XML node SQL_SCRIPT missing"},
        TBadFileCase{"DuplicateVersion",
                     Root(QString(), Item1(Times + QStringLiteral(" VERSION=\"1.0\"")) +
                                         Item1(Times + QStringLiteral(" VERSION=\"1.0.0.0\""))),
                     "Version 1.0.0.0 allready exists"},
        TBadFileCase{"NoCreatedTime", Root(QString(), Item1(QStringLiteral(R"(MODIFIED_TIME="1.1.2020 8:00:00")"))),
                     "CREATED_TIME"},
        TBadFileCase{"IsoDate",
                     Root(QString(), Item1(QStringLiteral(R"(CREATED_TIME="2020-01-01 08:00:00" MODIFIED_TIME="1.1.2020 8:00:00")"))),
                     "není platné datum"},
        TBadFileCase{"BadEnabled", Root(QString(), Item1(Times + QStringLiteral(" ENABLED=\"ano\""))),
                     "není platná logická hodnota"},
        TBadFileCase{"BadMinVersion",
                     Root(QStringLiteral("VERSION=\"3.0\""),
                          Item1(Times + QStringLiteral(" MIN_SERVER_VERSION=\"2.x\""),
                                QStringLiteral("<SIGNATURE>%1</SIGNATURE><SQL_SCRIPT><![CDATA[X]]></SQL_SCRIPT>")
                                    .arg(SignatureOf(QStringLiteral("1.0.0.0"), QStringLiteral("X"), QString())))),
                     ""}),
    [](const auto &info) { return std::string(info.param.Name); });

// A signed format 3.0 text of one item whose fields can be changed after
// signing.
struct TSignedItem
{
    // The qualified name is needed: the member Project hides the constant of the same name, and
    // without the colons it would be initialised from itself.
    QString Project = ::Project, Version = QStringLiteral("1.0.0.0"), Script = Sql1, Condition = Cond2;
    // Computed from the original values when the object is made, not from the members. Changing a
    // member afterwards therefore leaves a signature that no longer fits the text.
    QString Signature = SignatureOf(QStringLiteral("1.0.0.0"), Sql1, Cond2);

    QString Text() const
    {
        // A null Signature leaves the SIGNATURE element out, while an empty but non-null one
        // writes an element without content. The cases MissingSignature and EmptySignature rely on
        // this difference.
        return QStringLiteral(R"(<DATABASE_UPDATE VERSION="3.0.0.0" PROJECT_NAME="%1" DESCRIPTION="%2" CREATED_TIME="1.1.2020 8:00:00" MODIFIED_TIME="1.1.2020 8:00:00">
  <VERSION_ITEM VERSION="%3" %4><SQL_CONDITION>%5</SQL_CONDITION>%6<SQL_SCRIPT><![CDATA[%7]]></SQL_SCRIPT></VERSION_ITEM>
</DATABASE_UPDATE>)")
            .arg(Project, ScriptDesc, Version, Times, Condition,
                 Signature.isNull() ? QString() : QStringLiteral("<SIGNATURE>%1</SIGNATURE>").arg(Signature), Script);
    }
};

// The counterpart of the tamper cases: if the unchanged item were refused as well, their refusals
// would say nothing about the changes.
TEST(XmlDbScriptSignatureTest, AnUntouchedItemLoads)
{
    TXMLDBScript script;
    script.OnCheckSignature = TXMLDBSignature(Key).Checker();
    script.LoadFromXML(TSignedItem().Text());
    EXPECT_EQ(script.Versions().Count(), 1);
}

struct TTamperCase
{
    const char *Name;
    // A plain function pointer; the lambdas in the list convert to it because they capture
    // nothing.
    void (*Change)(TSignedItem &);
};

class XmlDbScriptTamperTest : public ::testing::TestWithParam<TTamperCase>
{
};

// Changes one thing in a signed item and expects the load to fail with the version of that item in
// the message.
TEST_P(XmlDbScriptTamperTest, IsRefusedNamingTheVersion)
{
    TSignedItem item;
    GetParam().Change(item);
    TXMLDBScript script;
    // The object name is the first line of the error text compared below.
    script.setObjectName(QStringLiteral("XMLDBScript1"));
    script.OnCheckSignature = TXMLDBSignature(Key).Checker();
    try {
        script.LoadFromXML(item.Text());
        FAIL() << "a changed item was accepted";
    } catch (const EXMLDBVersionsError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("XMLDBScript1\r\nNesouhlasí podpis verze %1")
                                   .arg(TMDBVersion::FromValue(StrToVersion(item.Version)).ToString()));
    }
    EXPECT_EQ(script.Versions().Count(), 0) << "the refused item is discarded";
}

// ProjectName changes the root alone, which shows that the signature ties an item to its script.
// LowerCaseSignature keeps the same hexadecimal value, so the comparison must respect case.
// ForeignKeyText has a well-formed signature for the right texts, made under another key text.
INSTANTIATE_TEST_SUITE_P(
    Changes, XmlDbScriptTamperTest,
    ::testing::Values(
        TTamperCase{"Script", [](TSignedItem &i) { i.Script = QStringLiteral("DROP TABLE USERS;\r\n"); }},
        TTamperCase{"Condition", [](TSignedItem &i) { i.Condition = QStringLiteral("True"); }},
        TTamperCase{"Version", [](TSignedItem &i) { i.Version = QStringLiteral("1.0.0.1"); }},
        TTamperCase{"ProjectName", [](TSignedItem &i) { i.Project = QStringLiteral("Jiný projekt"); }},
        TTamperCase{"MissingSignature", [](TSignedItem &i) { i.Signature = QString(); }},
        TTamperCase{"EmptySignature", [](TSignedItem &i) { i.Signature = QLatin1String(""); }},
        TTamperCase{"LowerCaseSignature", [](TSignedItem &i) { i.Signature = i.Signature.toLower(); }},
        TTamperCase{"ForeignKeyText",
                    [](TSignedItem &i) { i.Signature = SignatureOf(i.Version, i.Script, i.Condition, QStringLiteral("jiný klíč 13")); }}),
    [](const auto &info) { return std::string(info.param.Name); });

// The same text loads in AnUntouchedItemLoads. A missing checker must lead to refusal and not to a
// skipped check.
TEST(XmlDbScriptSignatureTest, WithoutACheckerSignedFormatsAreRefused)
{
    TXMLDBScript script;
    EXPECT_THROW(script.LoadFromXML(TSignedItem().Text()), EXMLDBVersionsError);
}

// The signature of a fixed item as computed by an independent
// implementation of the definition (RC6 from its paper, CFB-8, Base64,
// SHA-512) for the built-in key text.
TEST(XmlDbScriptSignatureTest, KnownAnswerForAFixedItem)
{
    // The answers below hold for one key text. If its length changes, this line points to the
    // cause, which two differing hexadecimal strings would not.
    EXPECT_EQ(QString::fromLatin1(TWendlorRegistry::DefaultXMLDBScriptKey).size(), 13);
    const QString script = QStringLiteral("CREATE TABLE T (ID INTEGER);\r\nCOMMIT;\r\n");
    // A signature is 64 bytes of SHA-512 written as 128 upper-case hexadecimal digits. With a
    // condition present, the script's final CR LF is not at the end of the signed text and stays
    // in it.
    EXPECT_EQ(SignatureOf(QStringLiteral("1.2.0.0"), script, QStringLiteral("not Database.TableExists('T')")),
              QStringLiteral("2EC3338FC2BEA71AA440BED7992F5A1135FA7F1DD2FA189AC8BC29A8EECC89A7561CD789880E6960640D3953292609DA6B9FA5544EEFDE544D3BEB0843D9DAE0"));
    // Empty condition: the script's final CR LF is stripped off the signed text.
    EXPECT_EQ(SignatureOf(QStringLiteral("1.2.0.0"), script, QString()),
              QStringLiteral("51D9F2293EDEA8C677CCF55DD74CC708AAB931007048800B0722EEBA669853D59FAC096DE911FD4DEA7A095B4BCC29F56D20C752E14E348B101126E24110460F"));
}

TEST(XmlDbScriptSignatureTest, SignedTextIsUtf8StrippedAtBothEnds)
{
    TXMLDBScript script;
    script.SetProjectName(QStringLiteral(" \tŽ"));
    script.SetDescription(QStringLiteral("é"));
    TXMLDBVersion &item = script.Versions().Add();
    item.SetScriptText(QStringLiteral("A\r\n"));
    // The blank and tab before the project name and the CR LF after the script are gone; in
    // between stand the name (C5 BD), the description (C3 A9), the version given by Add and the
    // script. The literal is in two pieces because the digit 1 right after \xA9 would be read as
    // part of the hexadecimal escape.
    EXPECT_EQ(TXMLDBSignature::SignedText(item), QByteArray("\xC5\xBD\xC3\xA9" "1.0.0.0A"));
}

// The first ciphertext byte is the plaintext byte XOR the first byte of
// E(E(0)); the next is enciphered under the shifted register.
TEST(XmlDbScriptSignatureTest, CipherFeedbackShiftsInTheCiphertext)
{
    const TXMLDBSignature signature(Key);
    // The cipher key is the SHA-1 of the key text in UTF-8, 20 bytes whatever the length of the
    // text.
    const TMERC6 rc6(QCryptographicHash::hash(Key.toUtf8(), QCryptographicHash::Sha1));
    // This is E(0), the starting register: the zero block enciphered once.
    const TMERC6::TBlock reg0 = rc6.EncryptBlock({});
    // Two bytes are enough: the first depends on the starting register, the second also on how the
    // register is shifted. The output is as long as the input, without padding.
    const QByteArray cipher = signature.EncryptCFB8(QByteArray("ab"));
    ASSERT_EQ(cipher.size(), 2);
    EXPECT_EQ(uint8_t(cipher[0]), uint8_t('a' ^ rc6.EncryptBlock(reg0)[0]));
    TMERC6::TBlock reg1;
    // Drops the first byte of the register and moves the others down by one; the ciphertext byte
    // then takes the free last place. Feeding back the plaintext byte instead would give a
    // different second byte.
    std::copy(reg0.begin() + 1, reg0.end(), reg1.begin());
    reg1.back() = uint8_t(cipher[0]);
    EXPECT_EQ(uint8_t(cipher[1]), uint8_t('b' ^ rc6.EncryptBlock(reg1)[0]));
}

TEST(XmlDbScriptNumberingTest, NewItemsFollowTheHighestAndVersionsStayUnique)
{
    TXMLDBScript script;
    TXMLDBVersions &versions = script.Versions();
    EXPECT_EQ(versions.FirstUniqueVersionStr(), QStringLiteral("1.0.0.0"));
    // The references a and b are used after further Add calls and after re-sorting, so the
    // collection must keep its items at fixed addresses.
    TXMLDBVersion &a = versions.Add();
    EXPECT_EQ(a.VersionString(), QStringLiteral("1.0.0.0"));
    TXMLDBVersion &b = versions.Add();
    b.SetVersionString(QStringLiteral("1.2.3.4"));
    EXPECT_EQ(versions.FirstUniqueVersionStr(), QStringLiteral("1.2.4.0"));
    EXPECT_EQ(versions.Add().VersionString(), QStringLiteral("1.3.3.4"));
    EXPECT_THROW(a.SetVersionString(QStringLiteral("1.2.3.4")), EXMLDBVersionsError);

    // Moving the first item past the others re-sorts the collection.
    a.SetVersionMajor(2);
    EXPECT_EQ(versions.LastVersion(), &a);
    EXPECT_EQ(a.Index(), 2);
    EXPECT_EQ(versions.FirstVersion(), &b);
    a.SetEnabled(false);
    EXPECT_EQ(versions.LastEnabledVersion()->VersionString(), QStringLiteral("1.3.3.4"));
    EXPECT_EQ(versions.FindVersion(TMDBVersion::Create(2, 0, 0, 0)), &a);
    EXPECT_EQ(a.GetDisplayName(), QStringLiteral("Version 2.0.0.0"));
}

TEST(XmlDbScriptModifiedTest, FlagsFollowChangesAndLoading)
{
    QTemporaryDir dir;
    TXMLDBScript script;
    InstallSigning(script, Key);
    EXPECT_FALSE(script.Modified());

    int fired = 0;
    // Set before the first Add, yet the count is 1 after the first change of the description:
    // adding an item does not fire this event.
    script.OnVersionItemChanged = [&](TXMLDBScript &, TXMLDBVersion &) { ++fired; };
    TXMLDBVersion &item = script.Versions().Add();
    EXPECT_TRUE(script.Modified()) << "a new item";
    script.SetModified(false);
    EXPECT_FALSE(script.Modified());

    // An hour back, so that the new time stamped by saving is clearly later even though the test
    // runs within a second or so.
    const QDateTime before = item.ModifiedTime().addSecs(-3600);
    script.SetModifiedTime(before);
    item.SetDescription(QStringLiteral("Nový popis"));
    EXPECT_TRUE(item.Modified());
    EXPECT_TRUE(script.Modified());
    EXPECT_EQ(fired, 1);
    item.SetDescription(QStringLiteral("Nový popis"));
    EXPECT_EQ(fired, 1) << "the same value is no change";

    script.BeginUpdate();
    item.SetCondition(QStringLiteral("True"));
    // The change made under the lock is not reported afterwards either: the count stays at 1 once
    // the lock is released.
    script.EndUpdate();
    EXPECT_EQ(fired, 1) << "not fired while locked";

    // Minimal versions are checked but are no change.
    script.SetModified(false);
    item.SetMinDBVersion(QStringLiteral(" 4.3 "));
    EXPECT_EQ(item.MinDBVersion(), QStringLiteral("4.3"));
    EXPECT_FALSE(item.Modified());
    EXPECT_THROW(item.SetMinDBVersion(QStringLiteral("4.x")), EMDBVersionError);

    // Writing a modified item stamps the script's time.
    item.SetScriptText(QStringLiteral("COMMIT;"));
    script.SaveToXML();
    EXPECT_GT(script.ModifiedTime(), before);

    const QString file = dir.filePath(QStringLiteral("a.xdbs"));
    script.SaveToFile(file);
    TXMLDBScript loaded;
    InstallSigning(loaded, Key);
    loaded.LoadFromFile(file);
    // Loading sets the properties of the script and its items, but must not leave them marked as
    // modified.
    EXPECT_FALSE(loaded.Modified());

    script.SetProjectName(QStringLiteral("Jiný"));
    EXPECT_TRUE(script.Modified());
    script.SetModified(false);
    // The item behind the reference item is removed here, so the reference must not be used from
    // this line on.
    script.Versions().Delete(0);
    EXPECT_TRUE(script.Modified()) << "an item removed";
    script.NewScript();
    EXPECT_FALSE(script.Modified());
    EXPECT_EQ(script.Versions().Count(), 0);
}

TEST(XmlDbScriptModifiedTest, AssignCopiesEverythingAndSignsTheCopy)
{
    TXMLDBScript script;
    InstallSigning(script, Key);
    script.LoadFromXML(Format3Text());
    TXMLDBScript other;
    // Project name and description have to match those in Format3Text. They enter the signature,
    // so with other values the copy would be signed differently and the comparison at the end
    // would fail.
    other.SetProjectName(Project);
    other.SetDescription(ScriptDesc);
    InstallSigning(other, Key);
    TXMLDBVersion &copy = other.Versions().Add();
    copy.Assign(script.Versions()[0]);
    EXPECT_FALSE(copy.Modified());
    EXPECT_EQ(Fields(other), Fields(script));
}

struct TDecodeCase
{
    const char *Name;
    QByteArray Data;
};

class XmlDbScriptDecodeTest : public ::testing::TestWithParam<TDecodeCase>
{
};

// Every encoding a file can come in yields the same Czech text.
TEST_P(XmlDbScriptDecodeTest, GivesTheText)
{
    EXPECT_EQ(TXMLDBScript::DecodeFileText(GetParam().Data), QStringLiteral("Příliš žluťoučký kůň"));
}

// Encodes the sample sentence with the named codec, with a byte order mark in front when ABom is
// set.
QByteArray Encoded(const char *ACodec, bool ABom)
{
    QStringEncoder encoder(ACodec, ABom ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
    return encoder.encode(QStringLiteral("Příliš žluťoučký kůň"));
}

// Without a byte order mark the decoder has to judge by the bytes. The letter ř is C5 99 in UTF-8
// but the single byte F8 in windows-1250, and F8 cannot occur in valid UTF-8.
INSTANTIATE_TEST_SUITE_P(Files, XmlDbScriptDecodeTest,
                         ::testing::Values(TDecodeCase{"Utf8Bom", Encoded("UTF-8", true)},
                                           TDecodeCase{"Utf8NoBom", Encoded("UTF-8", false)},
                                           TDecodeCase{"Utf16LeBom", Encoded("UTF-16LE", true)},
                                           TDecodeCase{"Utf16BeBom", Encoded("UTF-16BE", true)},
                                           TDecodeCase{"Windows1250NoBom", Encoded("windows-1250", false)}),
                         [](const auto &info) { return std::string(info.param.Name); });

TEST(XmlDbScriptFileTest, AWindows1250FileWithoutBomLoadsWithItsCzechTexts)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("ansi.xdbs"));
    QString text = Format1Text();
    // Keeps the XML declaration in step with the bytes written below.
    text.replace(QStringLiteral("encoding=\"UTF-8\""), QStringLiteral("encoding=\"windows-1250\""));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QStringEncoder("windows-1250").encode(text));
    // Closing flushes the data; LoadFromFile opens the file by name and would otherwise perhaps
    // find it incomplete.
    out.close();
    TXMLDBScript script;
    script.LoadFromFile(file);
    EXPECT_EQ(script.ProjectName(), Project);
    EXPECT_EQ(script.Versions()[1].Description(), QStringLiteral("Druhá"));

    EXPECT_THROW(script.LoadFromFile(dir.filePath(QStringLiteral("není.xdbs"))), EXMLDBVersionsError);
}

TEST(XmlDbScriptFileTest, SavedFilesAreUtf8WithBom)
{
    QTemporaryDir dir;
    // The script has no items, so saving works without a signing callback.
    TXMLDBScript script;
    script.SetProjectName(Project);
    const QString file = dir.filePath(QStringLiteral("b.xdbs"));
    script.SaveToFile(file);
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray data = in.readAll();
    // The byte order mark must come first, directly followed by the XML declaration.
    EXPECT_TRUE(data.startsWith("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_TRUE(data.contains(Project.toUtf8()));
}

// The dates of the files do not depend on the locale the program runs in.
TEST(XmlDbScriptDateTest, FixedFormatWhateverTheLocale)
{
    // A default-constructed QLocale takes over the current default. That default is shared by the
    // whole process, so it is put back after the loop for the sake of other tests.
    const QLocale saved;
    // The locales differ in date order, separators and digits. The checks inside are EXPECT and
    // not ASSERT, so a failed one does not leave the test before the locale is restored.
    for (const QLocale &locale : {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::Czech),
                                  QLocale(QLocale::Arabic, QLocale::Egypt)}) {
        QLocale::setDefault(locale);
        EXPECT_EQ(XMLDBDateTimeToStr(QDateTime(QDate(2022, 6, 21), QTime(10, 36, 36))),
                  QStringLiteral("21.06.2022 10:36:36"));
        EXPECT_EQ(XMLDBDateTimeToStr(QDateTime(QDate(2021, 9, 10), QTime(8, 31, 35))),
                  QStringLiteral("10.09.2021 8:31:35"));
        // Reading accepts a day and month of one digit, and 1.2. means the first of February.
        EXPECT_EQ(XMLDBStrToDateTime(QStringLiteral("1.2.2020 9:05:07")), QDateTime(QDate(2020, 2, 1), QTime(9, 5, 7)));
    }
    QLocale::setDefault(saved);
    // Among these are a day that February lacks, wrong separators, a two-digit year without
    // seconds, and hour 25: both the form and the values are checked.
    for (const char *bad : {"31.02.2020 8:00:00", "21/06/2022 10:36:36", "21.06.22 10:36", "", "21.06.2022 25:00:00"})
        EXPECT_THROW(XMLDBStrToDateTime(QString::fromLatin1(bad)), EXMLDBVersionsError) << bad;
}

TEST(XmlDbScriptDateTest, BooleansAcceptWordsAndNumbers)
{
    // Numbers other than zero count as true, negative ones included.
    for (const char *yes : {"true", "TRUE", "True", "1", "-1", "2"})
        EXPECT_TRUE(XMLDBStrToBool(QString::fromLatin1(yes))) << yes;
    for (const char *no : {"false", "False", "FALSE", "0"})
        EXPECT_FALSE(XMLDBStrToBool(QString::fromLatin1(no))) << no;
    EXPECT_THROW(XMLDBStrToBool(QStringLiteral("ano")), EXMLDBVersionsError);
}

// ---------------------------------------------------------------------------
// The signed sample of tests/dbadmin/data: built here, signed with the
// built-in key text. WENDLOR_WRITE_XDBS_SAMPLE=1 writes it anew (after a
// change of its items or of the key); otherwise the stored file must load
// and hold exactly these items.

const QString SampleFile = QStringLiteral(WENDLOR_RESOURCES_DIR "/../tests/dbadmin/data/sample_update.xml");

// Fills AScript with three items and signs them. The caller must have set OnCreateSignature
// before. The versions come from the order of the Add calls and are signed, so inserting or moving
// an item changes the signatures of those after it, and the stored file has to be written anew.
void BuildSample(TXMLDBScript &AScript)
{
    const QDateTime when(QDate(2024, 3, 1), QTime(9, 0, 0));
    AScript.NewScript();
    AScript.SetProjectName(QStringLiteral("Evidence svářečů"));
    AScript.SetDescription(QStringLiteral("Ukázková aktualizace databáze"));
    AScript.SetModifiedTime(when);
    AScript.SetCreateTime(when);

    TXMLDBVersion &sequence = AScript.Versions().Add();
    sequence.SetDescription(QStringLiteral("Generátor ukázkové tabulky, jen když chybí"));
    sequence.SetCondition(QStringLiteral("not Database.GeneratorExists('GEN_XDBS_UKAZKA')"));
    sequence.SetScriptText(QStringLiteral("CREATE SEQUENCE GEN_XDBS_UKAZKA;\r\n"));

    TXMLDBVersion &table = AScript.Versions().Add();
    table.SetDescription(QStringLiteral("Ukázková tabulka a procedura"));
    // The body of the procedure contains semicolons, so SET TERM switches the terminator to ^
    // around it. The sequence it uses comes from the item before.
    table.SetScriptText(QStringLiteral("CREATE TABLE XDBS_UKAZKA (\r\n"
                                       "  ID INTEGER NOT NULL PRIMARY KEY,\r\n"
                                       "  POPIS VARCHAR(100)\r\n"
                                       ");\r\n"
                                       "\r\n"
                                       "SET TERM ^ ;\r\n"
                                       "CREATE PROCEDURE XDBS_UKAZKA_PRIDEJ (APOPIS VARCHAR(100))\r\n"
                                       "AS\r\n"
                                       "BEGIN\r\n"
                                       "  INSERT INTO XDBS_UKAZKA (ID, POPIS)\r\n"
                                       "  VALUES (NEXT VALUE FOR GEN_XDBS_UKAZKA, :APOPIS);\r\n"
                                       "END^\r\n"
                                       "SET TERM ; ^\r\n"));

    TXMLDBVersion &row = AScript.Versions().Add();
    row.SetDescription(QStringLiteral("Zápis ukázkového řádku"));
    row.SetScriptLanguage(QLatin1String(XMLDBLanguagePascal));
    // The doubled apostrophes stand for single ones within a Pascal string, so the SQL text gets
    // its argument in plain quotes. The procedure called is the one created by the previous item.
    row.SetScriptText(QStringLiteral("var\r\n"
                                     "  q: TpFIBQuery;\r\n"
                                     "begin\r\n"
                                     "  q := TpFIBQuery.Create(nil);\r\n"
                                     "  q.Database := Database;\r\n"
                                     "  q.SQL.Text := 'EXECUTE PROCEDURE XDBS_UKAZKA_PRIDEJ(''Ukázkový řádek'')';\r\n"
                                     "  q.ExecQuery;\r\n"
                                     "  q.Free;\r\n"
                                     "  WriteMsg('Zapsán ukázkový řádek, databáze ' + DBVersion);\r\n"
                                     "end.\r\n"));
    // Signing comes last: project name, description, version, script and condition all enter the
    // signature and must be final by now.
    for (int i = 0; i < AScript.Versions().Count(); ++i)
        AScript.Versions()[i].CreateSignature();
}

TEST(XmlDbScriptSampleTest, StoredSampleIsTheSignedSample)
{
    TXMLDBScript expected;
    expected.OnCreateSignature = TXMLDBSignature(Key).Creator();
    BuildSample(expected);
    // With the variable set, the file is overwritten first and the checks below then run on the
    // fresh copy.
    if (qEnvironmentVariableIntValue("WENDLOR_WRITE_XDBS_SAMPLE") == 1)
        expected.SaveToFile(SampleFile);

    TXMLDBScript stored;
    // The reader gets the checker alone, so the signatures compared below come from the file.
    stored.OnCheckSignature = TXMLDBSignature(Key).Checker();
    stored.LoadFromFile(SampleFile);
    EXPECT_EQ(stored.ScriptVersionStr(), QStringLiteral("3.0.0.0"));
    ASSERT_EQ(stored.Versions().Count(), 3);
    EXPECT_EQ(stored.ProjectName(), expected.ProjectName());
    // Takes the list by value and clears the times in the copy. The items of expected are made
    // during the run, so their times differ from those in the file.
    auto strip = [](std::vector<TItemFields> AItems) {
        for (auto &f : AItems)
            f.Created = f.Modified = QString(); // times are not signed
        return AItems;
    };
    // The signatures are part of the comparison, so a change of the key text or of a signed text
    // shows up here even if the file itself still loads.
    EXPECT_EQ(strip(Fields(stored)), strip(Fields(expected)));
}

} // namespace

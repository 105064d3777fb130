// The report designer: the property list follows the cursor through the
// template's text and writes edited values back into it; the preview
// prepares the edited text with what the program registered and, when it
// fails, puts the cursor on the line of the error; saving keeps the
// previous file as ".~fr3" and never leaves a half-written template; the
// program's save hook; closing with unsaved changes.

#include "OutputTestSupport.h"

#include "core/base/UMEQuestions.h"
#include "platform/report/ReportDesigner.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/ReportTemplateText.h"

#include <Qsci/qsciscintilla.h>

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QXmlStreamReader>

using namespace layout_test;
using namespace report;

namespace {

// ---------------------------------------------------------------- the text

struct ElementCase
{
    // PrintTo writes this, so a failing case is listed by a readable word rather than by the bytes
    // of the struct.
    const char *name;
    const char *text;      // '|' marks the cursor
    const char *tag;       // "" for none
    const char *attribute; // one attribute to check, or nullptr
    // The value after references are resolved. It is compared just when attribute is set, so the
    // cases with nullptr leave it empty.
    QString value;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of ElementCase.
void PrintTo(const ElementCase &ACase, std::ostream *AOut)
{
    *AOut << ACase.name;
}

class ElementAtCursor : public ::testing::TestWithParam<ElementCase>
{
};

// Each case carries its cursor inside the text as a marker. The test cuts the marker out, asks the
// scanner for the element at that place, and then checks the tag, one decoded value and the byte
// range that value came from.
TEST_P(ElementAtCursor, FindsTheElementAndItsValues)
{
    // The text is held as UTF-8 bytes because the scanner takes and returns byte offsets, not
    // character positions.
    QByteArray text(GetParam().text);
    // Once the marker is removed, the same offset names the byte that followed it. In "<Page>\n
    // |<Memo" the marker is at 9, and afterwards byte 9 is the '<' of Memo.
    const qsizetype cursor = text.indexOf('|');
    text.remove(cursor, 1);
    const auto element = TemplateElementAt(text, cursor);
    // An empty tag means that no element may be found. The message dereferences element, but it is
    // built just when the expectation fails, which is when element holds a value.
    if (QByteArrayView(GetParam().tag).isEmpty()) {
        EXPECT_FALSE(element.has_value()) << element->Tag.toStdString();
        return;
    }
    // This has to be an ASSERT: the lines below dereference the optional.
    ASSERT_TRUE(element.has_value());
    EXPECT_EQ(element->Tag, QString::fromUtf8(GetParam().tag));
    if (!GetParam().attribute)
        return;
    // GetParam is static, so the lambda can call it without capturing anything.
    const auto found = std::find_if(element->Attributes.begin(), element->Attributes.end(),
                                    [](const TemplateTextAttribute &A) { return A.Name == QLatin1String(GetParam().attribute); });
    ASSERT_NE(found, element->Attributes.end()) << GetParam().attribute;
    EXPECT_EQ(found->Value.toStdString(), GetParam().value.toStdString());
    // The range is the value's bytes between the quotes.
    EXPECT_EQ(text.at(found->ValueBegin - 1), found->Quote);
    // ValueEnd is one past the last byte of the value. In <Memo Name='M' Format='%2.2n'/> the
    // Format value has ValueBegin 23 and ValueEnd 28, and the quotes are bytes 22 and 28. Writing
    // a value back relies on this half-open range.
    EXPECT_EQ(text.at(found->ValueEnd), found->Quote);
}

// The cases settle who owns a position on a border. Right after "/>" the empty element still
// counts, while one newline later its parent does. Comments and CDATA open no tags, and an end tag
// belongs to the element it closes. An unfinished quote on one line must not swallow the tag on
// the next. References such as &#x10D; and &#269; both give č, but an unknown one such as &nbsp;
// stays as written.
INSTANTIATE_TEST_SUITE_P(
    Designer, ElementAtCursor,
    ::testing::Values(
        ElementCase{"ContentOfThePage", "<Report><Page Paper=\"A4\">\n|  <ReportTitle/>\n</Page></Report>", "Page", "Paper",
                    QStringLiteral("A4")},
        ElementCase{"InsideAValue", "<Page><Memo Name=\"Ti|tulek\" Width=\"190\"/></Page>", "Memo", "Width", QStringLiteral("190")},
        ElementCase{"OnTheTagsFirstCharacter", "<Page>\n  |<Memo Name=\"M\"/>\n</Page>", "Memo", "Name", QStringLiteral("M")},
        ElementCase{"RightAfterAnEmptyElement", "<Page><Memo Name=\"M\"/>|\n</Page>", "Memo", nullptr, {}},
        ElementCase{"AfterAnEmptyElement", "<Page Name=\"P\"><Memo Name=\"M\"/>\n|</Page>", "Page", "Name", QStringLiteral("P")},
        ElementCase{"InAnEndTag", "<Page><Memo Name=\"M\">x</Me|mo></Page>", "Memo", "Name", QStringLiteral("M")},
        ElementCase{"GreaterThanInsideQuotes", "<Group Condition=\"a > b\" Name=\"G\">|<Memo/></Group>", "Group", "Name",
                    QStringLiteral("G")},
        ElementCase{"SingleQuotes", "<Memo Name='M' Format='%2.2n'|/>", "Memo", "Format", QStringLiteral("%2.2n")},
        ElementCase{"TagInAComment", "<Report Name=\"R\"><!-- <Page Name=\"X\"> --> |</Report>", "Report", "Name",
                    QStringLiteral("R")},
        ElementCase{"LessThanInCData", "<Report><Script><![CDATA[if a < b then <x| ]]></Script></Report>", "Script", nullptr, {}},
        ElementCase{"References", "<Memo Name=\"a &amp; &quot;b&quot; &lt;&#x10D;&#269;&gt; &nbsp;|\"/>", "Memo", "Name",
                    QStringLiteral("a & \"b\" <čč> &nbsp;")},
        ElementCase{"ValueBeingTyped", "<Page>\n<Memo Name=\"Tit\n<Memo Name=\"B|\"/>\n</Page>", "Memo", "Name", QStringLiteral("B")},
        ElementCase{"InTheProlog", "<?xml version=\"1.0\"|?>\n<Report/>", "", nullptr, {}},
        ElementCase{"AfterTheRoot", "<Report Name=\"R\"></Report>\n|", "", nullptr, {}}));

// What EscapeAttributeValue writes reads back as the same value, in an XML
// reader as in the scanner.
TEST(DesignerText, EscapedValuesReadBackUnchanged)
{
    // The values are picked for what breaks a naive writer: markup characters, both kinds of
    // quotes, and text that already looks like a reference. An XML reader turns a literal tab or
    // line break in an attribute into a space, so those come back unchanged just when they are
    // written as character references.
    const QStringList values{QStringLiteral("Firmy & \"partneři\" <2024>"), QStringLiteral("it's"), QStringLiteral("a\tb\nc\r\nd"),
                             QStringLiteral("&amp; stays text"), QString()};
    // Both delimiters are tried because the escaping depends on them: in A='it's' the value would
    // end after "it" unless the apostrophe became a reference.
    for (const char quote : {'"', '\''}) {
        for (const QString &value : values) {
            const QByteArray text = QByteArray("<M A=") + quote + EscapeAttributeValue(value, quote) + quote + "/>";
            QXmlStreamReader xml(text);
            ASSERT_TRUE(xml.readNextStartElement()) << text.constData();
            EXPECT_EQ(xml.attributes().value(QLatin1String("A")).toString().toStdString(), value.toStdString()) << text.constData();
            // Offset 1 is the M of the tag, so the cursor is inside the start tag and the scanner
            // has to return this element.
            const auto element = TemplateElementAt(text, 1);
            ASSERT_TRUE(element && element->Attributes.size() == 1) << text.constData();
            EXPECT_EQ(element->Attributes[0].Value.toStdString(), value.toStdString()) << text.constData();
        }
    }
}

TEST(DesignerText, BackupNameReplacesTheExtension)
{
    // The extension is matched without regard to case, and the backup's is written in lower case.
    // In the last name the dot belongs to the folder "/r.d", so the file has no extension and
    // ".~fr3" is appended to it.
    EXPECT_EQ(ReportTemplateBackupName(QStringLiteral("/r/EV$SEZNAM_FIREM.fr3")), QStringLiteral("/r/EV$SEZNAM_FIREM.~fr3"));
    EXPECT_EQ(ReportTemplateBackupName(QStringLiteral("/r/EV$X.FR3")), QStringLiteral("/r/EV$X.~fr3"));
    EXPECT_EQ(ReportTemplateBackupName(QStringLiteral("/r.d/EV$X")), QStringLiteral("/r.d/EV$X.~fr3"));
}

// ---------------------------------------------------------------- the designer

const QString Original = QStringLiteral(
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Report Name=\"Seznam firem\" VersionMajor=\"1\" VersionBuild=\"7\">\n"
    "  <Page Paper=\"A4\" Margin=\"10\">\n"
    "    <ReportTitle Height=\"10\">\n"
    "      <Memo Name=\"Titulek\" Width=\"190\" Height=\"8\">[Nadpis]</Memo>\n"
    "    </ReportTitle>\n"
    "    <MasterData Name=\"Firma\" DataSet=\"Firmy\" Height=\"6\">\n"
    "      <Memo Name=\"Nazev\" Width=\"190\" Height=\"6\">[Firmy['NAZEV']]</Memo>\n"
    "    </MasterData>\n"
    "  </Page>\n"
    "</Report>\n");

// Answers every box with Answer and records its text.
class AnsweringQuestions : public IMEQuestions
{
public:
    // The object installs itself as the receiver of the program's questions and the destructor
    // takes it out again, so no call reaches a destroyed object. Two of them alive at once would
    // overwrite each other.
    AnsweringQuestions() { SetMEQuestions(this); }
    ~AnsweringQuestions() override { SetMEQuestions(nullptr); }
    int Ask(const TMEQuestion &AQuestion) override
    {
        Texts << AQuestion.Text;
        return Answer;
    }
    // Cancel is the default, so a box that a test did not foresee confirms nothing. Tests that
    // need another answer set it before the call that asks.
    int Answer = MEMsgResult::idCancel;
    // Gets one entry per question, so its size also tells how often the user was asked.
    QStringList Texts;
};

// A file that cannot be opened gives a text no template equals, so a comparison fails with a
// readable message. The file is opened without text mode, which keeps line ends as they are on the
// disk.
QString FileText(const QString &AFileName)
{
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("<missing>");
    return QString::fromUtf8(file.readAll());
}

// The function returns void because ASSERT_TRUE needs that. A failed assertion leaves just this
// helper, and the caller goes on. The file is flushed and closed when the local QFile goes out of
// scope.
void WriteFile(const QString &AFileName, const QString &AText)
{
    QFile file(AFileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(AText.toUtf8());
}

// The 0-based line of the first line holding APart.
int LineOf(const QString &AText, const QString &APart)
{
    const QStringList lines = AText.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].contains(APart))
            return i;
    }
    ADD_FAILURE() << "no line with " << APart.toStdString();
    return 0;
}

// The fixture plays the program: it writes Original into a temporary folder, registers a data set
// and a script variable with the report, and opens the designer on that file. Each test then works
// through the editor, the property list or the actions and compares the result with the disk.
class DesignerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The application object has to exist before the first widget is created.
        EnsureApp();
        ASSERT_TRUE(FDir.isValid());
        FFileName = FDir.filePath(QStringLiteral("EV$SEZNAM_FIREM.fr3"));
        WriteFile(FFileName, Original);
        // What the program registers before it opens the designer.
        FFirms = Table(QStringLiteral("Firmy"), {QStringLiteral("NAZEV")}, {{QStringLiteral("Alfa")}, {QStringLiteral("Beta")}});
        // The report gets a raw pointer, so the data set stays owned by FFirms and has to live as
        // long as the report uses it.
        FReport.AddDataSet(FFirms.get());
        // The title memo prints this variable through [Nadpis], which is why "Firmy 2024" is the
        // first text of the prepared pages.
        FReport.GetScript().AddVariable(QStringLiteral("Nadpis"), QStringLiteral("string"), ScriptValue(QStringLiteral("Firmy 2024")));
        // The designer works on this very report object, not on a fresh one. That is how the
        // registrations above reach the preview, and why a test can read FReport after a refresh.
        FDesigner = std::make_unique<ReportDesigner>(FReport);
        FDesigner->resize(1000, 700);
        FDesigner->LoadFromFile(FFileName);
        FDesigner->show();
    }

    QsciScintilla *Editor() const { return FDesigner->Editor(); }

    // The property list: attribute -> value.
    QMap<QString, QString> Properties() const
    {
        // The map sorts by name, so the comparisons in the tests do not depend on the order of the
        // rows.
        QMap<QString, QString> properties;
        const QTableWidget *table = FDesigner->Properties();
        for (int row = 0; row < table->rowCount(); ++row)
            properties.insert(table->item(row, 0)->text(), table->item(row, 1)->text());
        return properties;
    }

    // The box is looked up by its object name, so the designer has to keep the name
    // "PropertiesBox" for the tests to find it.
    QString PropertiesTitle() const { return FDesigner->findChild<QGroupBox *>(QStringLiteral("PropertiesBox"))->title(); }

    // Edits the value of the attribute in the list as the user does.
    void EditProperty(const QString &AName, const QString &AValue)
    {
        QTableWidget *table = FDesigner->Properties();
        for (int row = 0; row < table->rowCount(); ++row) {
            if (table->item(row, 0)->text() == AName) {
                // Setting the item's text emits the table's change signal, the same one that ends
                // an edit in the cell, and the designer writes the value into the template from
                // there.
                table->item(row, 1)->setText(AValue);
                // Leave at once: the edit changes the text, and the list that follows the text may
                // have been refilled by now, so the loop must not go on over its rows.
                return;
            }
        }
        ADD_FAILURE() << "no property " << AName.toStdString();
    }

    void CursorAt(const QString &APart, int AIndexInLine = -1)
    {
        // The line is searched in the editor's present text rather than in Original, because an
        // earlier step of the test may have moved it.
        const int line = LineOf(Editor()->text(), APart);
        Editor()->setCursorPosition(line, AIndexInLine >= 0 ? AIndexInLine : int(Editor()->text(line).indexOf(APart)));
        // The editor tells where its cursor went when it next paints.
        QCoreApplication::processEvents();
    }

    // Hidden entries and folders are listed too, so a leftover temporary file shows under whatever
    // name it has. The default order is by name, which puts ".fr3" before ".~fr3" in the expected
    // lists.
    QStringList FilesInDir() const { return QDir(FDir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden); }

    QTemporaryDir FDir;
    QString FFileName;
    // Members are destroyed in reverse order, so the designer goes before the report it refers to,
    // and the report before this data set. Keep the declarations in this order.
    std::unique_ptr<ReportMemoryDataSet> FFirms;
    Report FReport;
    std::unique_ptr<ReportDesigner> FDesigner;
    AnsweringQuestions FQuestions;
};

TEST_F(DesignerTest, PropertyListFollowsTheCursor)
{
    EXPECT_FALSE(FDesigner->Modified());
    CursorAt(QStringLiteral("Titulek"));
    EXPECT_EQ(PropertiesTitle(), QStringLiteral("Vlastnosti - Memo"));
    // The list holds exactly the attributes written in the tag; the memo's content "[Nadpis]" is
    // not among them.
    EXPECT_EQ(Properties(), (QMap<QString, QString>{{"Name", "Titulek"}, {"Width", "190"}, {"Height", "8"}}));

    CursorAt(QStringLiteral("<MasterData"));
    EXPECT_EQ(Properties().value("DataSet"), QStringLiteral("Firmy"));
    EXPECT_EQ(Properties().value("Name"), QStringLiteral("Firma"));

    // Before a band's tag, in the page's content.
    CursorAt(QStringLiteral("<MasterData"), 0);
    // Index 0 lies in the spaces before "<MasterData", after the end of ReportTitle, so the
    // innermost open element is Page.
    EXPECT_EQ(PropertiesTitle(), QStringLiteral("Vlastnosti - Page"));
    EXPECT_EQ(Properties(), (QMap<QString, QString>{{"Paper", "A4"}, {"Margin", "10"}}));

    // Typing changes the list with the text.
    CursorAt(QStringLiteral("<ReportTitle"));
    // The insertion goes behind the tag's name, while the cursor stays in front of the '<'. The
    // cursor does not move, so the change of the text alone has to refresh the list.
    Editor()->insertAt(QStringLiteral(" Name=\"Hlava\""), LineOf(Editor()->text(), QStringLiteral("<ReportTitle")),
                       int(QStringLiteral("    <ReportTitle").size()));
    EXPECT_EQ(Properties(), (QMap<QString, QString>{{"Name", "Hlava"}, {"Height", "10"}}));
    EXPECT_TRUE(FDesigner->Modified());
}

TEST_F(DesignerTest, EditedValueRewritesThatAttributeOnly)
{
    CursorAt(QStringLiteral("Titulek"));
    EditProperty(QStringLiteral("Width"), QStringLiteral("150"));
    const QString text = Editor()->text();
    EXPECT_TRUE(text.contains(QStringLiteral("<Memo Name=\"Titulek\" Width=\"150\" Height=\"8\">[Nadpis]</Memo>"))) << text.toStdString();
    // Both memos have Width="190", so replacing by text instead of by the value's range would
    // change this one too.
    EXPECT_TRUE(text.contains(QStringLiteral("<Memo Name=\"Nazev\" Width=\"190\""))) << "the other memo keeps its width";
    EXPECT_TRUE(FDesigner->Modified());
    EXPECT_EQ(Properties().value("Width"), QStringLiteral("150"));

    // A second edit of the same element lands in the right place after the
    // first one changed the lengths.
    EditProperty(QStringLiteral("Height"), QStringLiteral("12.5"));
    EXPECT_TRUE(Editor()->text().contains(QStringLiteral("<Memo Name=\"Titulek\" Width=\"150\" Height=\"12.5\">[Nadpis]</Memo>")));

    // Characters of the markup are written as references; the engine reads
    // back what was typed.
    CursorAt(QStringLiteral("<Report "));
    const QString name = QStringLiteral("Firmy & \"partneři\" <2024>");
    EditProperty(QStringLiteral("Name"), name);
    // The value stands between double quotes, so the typed quotes have to be written as &quot; or
    // they would end it early.
    EXPECT_TRUE(Editor()->text().contains(QStringLiteral("Name=\"Firmy &amp; &quot;partneři&quot; &lt;2024&gt;\"")));
    // The list shows the decoded value again, not the references that stand in the text.
    EXPECT_EQ(Properties().value("Name"), name);
    // The report takes the new name when the preview loads the edited text; until then FReport
    // still holds what it loaded before.
    ASSERT_TRUE(FDesigner->RefreshPreview()) << FDesigner->StatusText().toStdString();
    EXPECT_EQ(FReport.Name(), name);

    // Every edit is one step of undo.
    Editor()->undo();
    Editor()->undo();
    Editor()->undo();
    // There were three edits (Width, Height and Name) and three undos. Moving the cursor and
    // refreshing the preview must not add undo steps of their own, or the text would not be back
    // at Original here.
    EXPECT_EQ(Editor()->text().toStdString(), Original.toStdString());
}

TEST_F(DesignerTest, PreviewPreparesTheEditedTextWithTheProgramsData)
{
    CursorAt(QStringLiteral("Titulek"));
    // Nothing is saved in this test, so the new name can reach the pages just by way of the
    // editor's text.
    EditProperty(QStringLiteral("Name"), QStringLiteral("Nadpis2"));
    ASSERT_TRUE(FDesigner->RefreshPreview()) << FDesigner->StatusText().toStdString();
    const QStringList texts = AllTexts(FDesigner->Preview()->Pages());
    // The title memo prints the variable once, and the MasterData band repeats its memo for each
    // row of Firmy, here Alfa and Beta.
    EXPECT_EQ(texts, (QStringList{"Firmy 2024", "Alfa", "Beta"})) << Joined(texts);
    EXPECT_EQ(Named(FDesigner->Preview()->Pages().Pages.at(0), QStringLiteral("Nadpis2")).size(), 1u) << "the edited name";

    // F5 again after another change: the registrations are still there.
    Editor()->setText(QString(Original).replace(QStringLiteral("[Nadpis]"), QStringLiteral("Seznam: [Nadpis]")));
    // This goes through the action, the way the user starts it, instead of calling RefreshPreview
    // directly.
    FDesigner->ActionPreview()->trigger();
    // The literal part of the memo stays and the bracketed expression is replaced. With no texts
    // at all, value(0) gives an empty string and the comparison fails instead of reading past the
    // end.
    EXPECT_EQ(AllTexts(FDesigner->Preview()->Pages()).value(0), QStringLiteral("Seznam: Firmy 2024"));
    EXPECT_FALSE(FDesigner->StatusText().contains(QStringLiteral("Chyba")));
}

struct BrokenCase
{
    const char *name;
    // from has to occur in Original, which the test asserts; otherwise the template would stay
    // whole and the case would test nothing.
    QString from, to;   // the change that breaks the template
    // Searched in the broken text, not in Original, since the change can add or remove lines.
    QString errorLine;  // a part of the line the error names
    QString expected;   // a part of the message
    QString tag;        // the element the list shows there ("" for none)
};

void PrintTo(const BrokenCase &ACase, std::ostream *AOut)
{
    *AOut << ACase.name;
}

// DesignerTest already derives from ::testing::Test, so the parameter comes from
// WithParamInterface; TestWithParam would bring in a second Test base.
class BrokenPreview : public DesignerTest, public ::testing::WithParamInterface<BrokenCase>
{
};

TEST_P(BrokenPreview, ShowsTheErrorAndPutsTheCursorOnItsLine)
{
    // A good preview comes first, so there are pages on show. The check for empty pages below
    // would otherwise pass even if a failed refresh cleared nothing.
    ASSERT_TRUE(FDesigner->RefreshPreview());
    ASSERT_FALSE(FDesigner->Preview()->Pages().IsEmpty());
    QString broken = Original;
    ASSERT_TRUE(broken.contains(GetParam().from));
    broken.replace(GetParam().from, GetParam().to);
    Editor()->setText(broken);
    Editor()->setCursorPosition(0, 0);

    EXPECT_FALSE(FDesigner->RefreshPreview());
    const int line = LineOf(broken, GetParam().errorLine);
    const QString status = FDesigner->StatusText();
    EXPECT_TRUE(status.contains(QStringLiteral("\"EV$SEZNAM_FIREM.fr3\""))) << status.toStdString();
    EXPECT_TRUE(status.contains(QStringLiteral("řádek %1,").arg(line + 1))) << status.toStdString();
    EXPECT_TRUE(status.contains(GetParam().expected)) << status.toStdString();
    int cursorLine = -1, cursorIndex = -1;
    Editor()->getCursorPosition(&cursorLine, &cursorIndex);
    EXPECT_EQ(cursorLine, line);
    // The case that is not well formed names no element: its error is on an end tag whose nesting
    // is broken.
    if (!GetParam().tag.isEmpty()) {
        EXPECT_EQ(PropertiesTitle(), QStringLiteral("Vlastnosti - %1").arg(GetParam().tag));
    }
    EXPECT_TRUE(FDesigner->Preview()->Pages().IsEmpty()) << "no pages of an earlier text";

    // Mended, the same report prepares again with the program's data.
    Editor()->setText(Original);
    ASSERT_TRUE(FDesigner->RefreshPreview()) << FDesigner->StatusText().toStdString();
    // Index 0 is the title, so index 1 is the first data row. It proves that the failed run did
    // not drop the registered data set.
    EXPECT_EQ(AllTexts(FDesigner->Preview()->Pages()).value(1), QStringLiteral("Alfa"));
}

INSTANTIATE_TEST_SUITE_P(
    Designer, BrokenPreview,
    ::testing::Values(
        BrokenCase{"UnknownAttribute", QStringLiteral("Height=\"8\""), QStringLiteral("Heigth=\"8\""), QStringLiteral("Titulek"),
                   QStringLiteral("Heigth"), QStringLiteral("Memo")},
        BrokenCase{"NotWellFormed", QStringLiteral("    </MasterData>\n"), QString(), QStringLiteral("</Page>"),
                   QStringLiteral("XML"), QString()},
        BrokenCase{"UnknownDataSet", QStringLiteral("DataSet=\"Firmy\""), QStringLiteral("DataSet=\"Osoby\""),
                   QStringLiteral("<MasterData"), QStringLiteral("Osoby"), QStringLiteral("MasterData")},
        BrokenCase{"ScriptError", QStringLiteral("  <Page"),
                   QStringLiteral("  <Script><![CDATA[\nbegin\n  Nadpis := ;\nend.\n]]></Script>\n  <Page"),
                   QStringLiteral("Nadpis := ;"), QStringLiteral("Script"), QStringLiteral("Script")}));

// ---------------------------------------------------------------- saving

TEST_F(DesignerTest, SaveKeepsThePreviousFileAsBackup)
{
    const QString backup = FDir.filePath(QStringLiteral("EV$SEZNAM_FIREM.~fr3"));
    const QString first = QString(Original).replace(QStringLiteral("Width=\"190\" Height=\"8\""), QStringLiteral("Width=\"180\" Height=\"8\""));
    Editor()->setText(first);
    ASSERT_TRUE(FDesigner->Save()) << FDesigner->StatusText().toStdString();
    EXPECT_EQ(FileText(FFileName).toStdString(), first.toStdString());
    // The backup holds the file as it was loaded, not an intermediate state of the editor.
    EXPECT_EQ(FileText(backup).toStdString(), Original.toStdString());
    EXPECT_FALSE(FDesigner->Modified());
    EXPECT_TRUE(FDesigner->Saved());

    // The backup follows: it is always the file as it was before the last save.
    const QString second = QString(first).replace(QStringLiteral("Seznam firem"), QStringLiteral("Firmy – přehled"));
    Editor()->setText(second);
    FDesigner->ActionSave()->trigger();
    // The second text has characters outside ASCII, so this also checks that the template is
    // written as UTF-8.
    EXPECT_EQ(FileText(FFileName).toStdString(), second.toStdString());
    // One generation is kept: the second save overwrites the backup that held Original.
    EXPECT_EQ(FileText(backup).toStdString(), first.toStdString());
    EXPECT_EQ(FilesInDir(), (QStringList{"EV$SEZNAM_FIREM.fr3", "EV$SEZNAM_FIREM.~fr3"})) << "no temporary files left";
    EXPECT_TRUE(FQuestions.Texts.isEmpty());
}

TEST_F(DesignerTest, FailedSaveLeavesTheTemplateAsItWas)
{
    // The previous version cannot be kept: a folder is in the way.
    ASSERT_TRUE(QDir(FDir.path()).mkdir(QStringLiteral("EV$SEZNAM_FIREM.~fr3")));
    Editor()->setText(QString(Original).replace(QStringLiteral("Seznam firem"), QStringLiteral("Nové")));
    // Save reports the failure by its result, a question box and the status line; it lets no
    // exception out to the caller.
    EXPECT_FALSE(FDesigner->Save());
    // The template has to stay untouched when its backup cannot be made, so it must not be
    // replaced before the previous version is kept.
    EXPECT_EQ(FileText(FFileName).toStdString(), Original.toStdString());
    EXPECT_TRUE(FDesigner->Modified()) << "the changes are still unsaved";
    EXPECT_FALSE(FDesigner->Saved());
    ASSERT_EQ(FQuestions.Texts.size(), 1);
    EXPECT_TRUE(FQuestions.Texts[0].contains(QStringLiteral("EV$SEZNAM_FIREM.fr3"))) << FQuestions.Texts[0].toStdString();
    EXPECT_EQ(FDesigner->StatusText(), FQuestions.Texts[0]);
    // The second name is the folder made above, which FilesInDir lists as well.
    EXPECT_EQ(FilesInDir(), (QStringList{"EV$SEZNAM_FIREM.fr3", "EV$SEZNAM_FIREM.~fr3"})) << "no temporary files left";

    // A folder that is not there, a template without a name.
    ASSERT_TRUE(QDir(FDir.path()).rmdir(QStringLiteral("EV$SEZNAM_FIREM.~fr3")));
    // The function behind the designer throws where Save asks and returns false. The subfolder
    // "neni" was never created, and a save must not create it silently.
    EXPECT_THROW(SaveReportTemplate(FDir.filePath(QStringLiteral("neni/EV$X.fr3")), Original), EReportError);
    EXPECT_THROW(SaveReportTemplate(QString(), Original), EReportError);
}

TEST_F(DesignerTest, SaveHookCanTakeSavingOver)
{
    QStringList calls;
    // The hook gets the text by a reference it may change. Its result decides who writes: true
    // means that the hook has saved, false leaves it to the designer.
    FDesigner->OnSaveReport = [&](const QString &AFileName, QString &AText) {
        calls << AFileName << AText;
        return true;
    };
    const QString edited = QString(Original).replace(QStringLiteral("Seznam firem"), QStringLiteral("Nové"));
    Editor()->setText(edited);
    ASSERT_TRUE(FDesigner->Save());
    // Exactly two entries mean exactly one call, with the full file name and the unsaved text of
    // the editor.
    EXPECT_EQ(calls, (QStringList{FFileName, edited}));
    EXPECT_EQ(FileText(FFileName).toStdString(), Original.toStdString()) << "the hook saved, not the designer";
    EXPECT_EQ(FilesInDir(), QStringList{"EV$SEZNAM_FIREM.fr3"});
    // The hook's true counts as a finished save, so the designer clears its modified state
    // although it wrote nothing itself.
    EXPECT_FALSE(FDesigner->Modified());
    EXPECT_TRUE(FDesigner->Saved());
}

TEST_F(DesignerTest, SaveHookMayChangeTheTextAndLeaveSavingToTheDesigner)
{
    // As the program raises the build number before a template is saved.
    FDesigner->OnSaveReport = [](const QString &, QString &AText) {
        AText.replace(QStringLiteral("VersionBuild=\"7\""), QStringLiteral("VersionBuild=\"8\""));
        return false;
    };
    CursorAt(QStringLiteral("Nazev"));
    // The added comment makes the text differ from the file without touching the build number the
    // hook looks for.
    Editor()->setText(Editor()->text() + QStringLiteral("<!-- x -->\n"));
    ASSERT_TRUE(FDesigner->Save());
    const QString text = Editor()->text();
    EXPECT_TRUE(text.contains(QStringLiteral("VersionBuild=\"8\""))) << "the editor shows what was saved";
    // The change made by the hook has to arrive in both places; if the editor kept the old text,
    // the next save would undo it on the disk.
    EXPECT_EQ(FileText(FFileName).toStdString(), text.toStdString());
    EXPECT_EQ(FileText(FDir.filePath(QStringLiteral("EV$SEZNAM_FIREM.~fr3"))).toStdString(), Original.toStdString());
    // Putting the hook's text into the editor is a change of the editor's text as well, but it
    // must not leave the designer modified.
    EXPECT_FALSE(FDesigner->Modified());

    // Saved again, the number goes on from the saved text.
    FDesigner->OnSaveReport = [](const QString &, QString &AText) {
        // This finds something just when the hook is given the text with "8". Were it handed the
        // text from before the first save, there would be no match and the file would never show
        // "9".
        AText.replace(QStringLiteral("VersionBuild=\"8\""), QStringLiteral("VersionBuild=\"9\""));
        return false;
    };
    // Nothing was edited since the last save; Save still calls the hook and writes the file.
    ASSERT_TRUE(FDesigner->Save());
    EXPECT_TRUE(FileText(FFileName).contains(QStringLiteral("VersionBuild=\"9\"")));
}

TEST_F(DesignerTest, SaveHookCancelledSavesNothing)
{
    // The lambda has no return statement, so its bool has to be spelled out to fit the hook's
    // type.
    FDesigner->OnSaveReport = [](const QString &, QString &) -> bool { Abort(); };
    Editor()->setText(QString(Original).replace(QStringLiteral("Seznam firem"), QStringLiteral("Nové")));
    EXPECT_FALSE(FDesigner->Save());
    EXPECT_EQ(FileText(FFileName).toStdString(), Original.toStdString());
    // The edits are still unsaved, so closing would ask about them again.
    EXPECT_TRUE(FDesigner->Modified());
    EXPECT_TRUE(FQuestions.Texts.isEmpty()) << "a cancel is not an error";
}

// ---------------------------------------------------------------- closing

struct CloseCase
{
    const char *name;
    int answer;
    bool closes;
    // Whether the edited text has to be on the disk afterwards; otherwise the file must still
    // equal Original.
    bool saved;
};

void PrintTo(const CloseCase &ACase, std::ostream *AOut)
{
    *AOut << ACase.name;
}

class ClosingDesigner : public DesignerTest, public ::testing::WithParamInterface<CloseCase>
{
};

TEST_P(ClosingDesigner, AsksAboutUnsavedChanges)
{
    const QString edited = QString(Original).replace(QStringLiteral("Seznam firem"), QStringLiteral("Nové"));
    // The answer has to be set before close(), because the question is asked and answered inside
    // that call.
    FQuestions.Answer = GetParam().answer;
    Editor()->setText(edited);
    // QWidget::close returns false when the close event is ignored, which is how the designer
    // refuses to go.
    EXPECT_EQ(FDesigner->close(), GetParam().closes);
    EXPECT_EQ(FDesigner->isVisible(), !GetParam().closes);
    ASSERT_EQ(FQuestions.Texts.size(), 1);
    EXPECT_TRUE(FQuestions.Texts[0].contains(QStringLiteral("EV$SEZNAM_FIREM.fr3"))) << FQuestions.Texts[0].toStdString();
    EXPECT_EQ(FileText(FFileName).toStdString(), (GetParam().saved ? edited : Original).toStdString());
}

// Yes saves and closes, No closes and drops the edits, Cancel does neither.
INSTANTIATE_TEST_SUITE_P(Designer, ClosingDesigner,
                         ::testing::Values(CloseCase{"Yes", MEMsgResult::idYes, true, true},
                                           CloseCase{"No", MEMsgResult::idNo, true, false},
                                           CloseCase{"Cancel", MEMsgResult::idCancel, false, false}));

TEST_F(DesignerTest, ClosingWithoutChangesAsksNothing)
{
    CursorAt(QStringLiteral("Titulek"));
    // Moving the cursor and preparing the preview refill the list and the pages, but they must not
    // count as changes.
    ASSERT_TRUE(FDesigner->RefreshPreview());
    EXPECT_TRUE(FDesigner->close());
    EXPECT_TRUE(FQuestions.Texts.isEmpty());
}

TEST_F(DesignerTest, DesignerWindowAsksBeforeItCloses)
{
    // The dialog brings a designer of its own on the same report. The fixture's designer stays
    // unmodified and asks nothing, so the questions counted below come from the dialog.
    ReportDesignerDialog dialog(FReport);
    dialog.Designer()->LoadFromFile(FFileName);
    dialog.show();
    dialog.Designer()->Editor()->setText(QStringLiteral("<Report/>"));
    FQuestions.Answer = MEMsgResult::idCancel;
    // QDialog::reject hides a dialog without a close event, so asking on that event alone would
    // miss this way out.
    dialog.reject(); // Esc
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.close()); // the window's close button
    EXPECT_TRUE(dialog.isVisible());
    FQuestions.Answer = MEMsgResult::idNo;
    dialog.reject();
    EXPECT_FALSE(dialog.isVisible());
    // One question for each attempt: reject, close and reject again. A second box within one
    // attempt would make it four.
    EXPECT_EQ(FQuestions.Texts.size(), 3);
    EXPECT_EQ(FileText(FFileName).toStdString(), Original.toStdString());
}

} // namespace

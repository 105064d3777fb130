/*
 * Turns the XML text of a report template into a ReportTemplate and stops with an error at the
 * first fault in names, attributes, nesting or sizes. A Reader passes through the stream once: the
 * methods for elements open a Scope, take the attributes, then hand child tags on until the end
 * tag. Shared fields carry what crosses elements, such as used names, the next Id, the page's font
 * and the group whose footer is being read. Aggregates found in texts move to a list, and their
 * source bands are settled once the root element has been read.
 */
#include "platform/report/ReportTemplateReader.h"

#include "platform/report/ReportExpressions.h"
#include "platform/report/ReportPictures.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <map>

namespace report {

namespace {

constexpr double MaxLength = 2000;     // mm: the largest size of anything
constexpr int MaxTableLines = 1000;    // rows, columns

struct PaperDef
{
    const char *Name;
    double Width, Height; // portrait
};

// Sizes are upright; ReadPage swaps them for Landscape, so A4 becomes 297 x 210.
constexpr PaperDef Papers[] = {{"A4", 210, 297}, {"C5", 162, 229}, {"C6", 114, 162}, {"DL", 110, 220}};

// An aggregate whose data band is known only when the whole template has
// been read.
struct PendingAggregate
{
    // An index and not a pointer, because FTemplate.Aggregates still grows and may move its
    // elements.
    size_t Index = 0;
    QString BandName;
    // The page the call stands on, whose first MasterData band is the fallback source.
    size_t PageIndex = 0;
};

// Good for one Read: the stream goes forward only, and Read moves the finished template out. An
// exception ends the whole reading, so the footer fields need not be put back on failure.
class Reader
{
public:
    Reader(const QString &AText, const QString &AFileName) : FSource(AText), FXml(AText), FFileName(AFileName) {}

    ReportTemplate Read();

private:
    // The element being read: its position, name and attributes.
    struct Element
    {
        SourcePos Pos;
        QString Tag;
        QString Label; // its Name attribute, else its tag
        QXmlStreamAttributes Attributes;
    };

    // Makes the element just started the current one and puts the former one back at the end of
    // the block. Since it captures the stream's name, attributes and position, it must be created
    // before anything reads on. After a child is done, the parent's attributes and label are there
    // again for Text and Fail.
    class Scope
    {
    public:
        explicit Scope(Reader &AReader) : FReader(AReader), FSaved(AReader.FElement)
        {
            Element &e = AReader.FElement;
            e.Pos = {static_cast<int>(AReader.FXml.lineNumber()), static_cast<int>(AReader.FXml.columnNumber())};
            e.Tag = AReader.FXml.name().toString();
            e.Attributes = AReader.FXml.attributes();
            const QString name = e.Attributes.value(QStringLiteral("Name")).toString();
            e.Label = name.isEmpty() ? e.Tag : name;
        }
        ~Scope() { FReader.FElement = FSaved; }
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        Reader &FReader;
        Element FSaved;
    };

    // Blames the current element, so inside a callback of Children, before the child's own Scope,
    // the error points at the parent.
    [[noreturn]] void Fail(const QString &AMessage) const
    {
        throw TemplateError(FFileName, FElement.Label, FElement.Pos, AMessage);
    }
    void CheckXml() const;
    void Allow(std::initializer_list<const char *> ANames) const;
    bool Has(const char *AName) const { return FElement.Attributes.hasAttribute(QLatin1String(AName)); }
    QString Text(const char *AName, const QString &ADefault = QString()) const;
    QString Required(const char *AName) const;
    double Number(const char *AName, double ADefault, double AMin, double AMax) const;
    bool Flag(const char *AName, bool ADefault) const;
    QColor Color(const char *AName, const QColor &ADefault) const;
    // Takes the Name attribute: a valid identifier not used before.
    QString Named(bool ARequired);
    // The element's text; it may not contain elements.
    QString ElementText();
    void NoChildren();
    // Reads the child elements, handing each tag to AOnChild.
    template <class F>
    void Children(F &&AOnChild)
    {
        // The callback must read its element up to the end tag, by Children, NoChildren or
        // ElementText; otherwise the loop would take grandchildren for children or stop at the
        // wrong end tag. The loop also ends on broken XML, which CheckXml then turns into an
        // error.
        while (FXml.readNextStartElement())
            AOnChild(FXml.name().toString());
        CheckXml();
    }
    // FElement is still the parent here, since the child has no Scope yet; the position therefore
    // comes from the stream, which stands at the child.
    [[noreturn]] void UnknownChild(const QString &ATag) const
    {
        throw TemplateError(FFileName, FElement.Label, {static_cast<int>(FXml.lineNumber()), static_cast<int>(FXml.columnNumber())},
                            QStringLiteral("Prvek %1 nesmí obsahovat prvek %2").arg(FElement.Tag, ATag));
    }

    void ReadReport();
    void ReadVariable();
    void ReadQuery();
    void ReadScript();
    void ReadPage();
    ClonePtr<ReportBand> ReadBand(BandKind AKind, int ADepth);
    void ReadGroup(ReportBand &ABand, int ADepth);
    ClonePtr<ReportObject> ReadObject(const QString &ATag);
    void ReadCommon(ReportObject &AObject);
    void ReadFrame(FrameDef &AFrame, bool ASides);
    void ReadFont(PreparedFont &AFont);
    void ReadMemoAttributes(MemoObject &AMemo);
    void ReadMemoText(MemoObject &AMemo);
    std::unique_ptr<TableObject> ReadTable();
    QString RewriteAggregates(const QString &AText);

    QString FSource;
    QXmlStreamReader FXml;
    QString FFileName;
    ReportTemplate FTemplate;
    Element FElement;
    // One set for all the elements that Named checks: a memo may not bear the name of a query.
    QSet<QString> FNames; // lower case
    // Bands and groups draw from the same counter. It starts at 1, so that 0 can mean "no band"
    // and "whole report" in aggregates.
    int FNextId = 1;
    std::map<QString, int> FDataBands; // lower-case name -> Id
    std::vector<PendingAggregate> FPending;
    // One entry per page, 0 until the page's first MasterData band has been read.
    std::vector<int> FFirstMasterOfPage;
    int FFooterGroup = 0;    // while a group footer is read
    int FFooterDataBand = 0;
    PreparedFont FPageFont;
    // Kept apart from ScriptText, so that an empty first Script still makes a second one an error.
    bool FHasScript = false;
};

// Plain ASCII letters, digits and underscore, with no digit in front: Cena_2 passes, 2Cena and Čas
// do not. The test for 127 is needed because isLetter is true for Č as well.
bool IsIdentifier(const QString &AText)
{
    if (AText.isEmpty() || !(AText[0].isLetter() || AText[0] == QLatin1Char('_')) || AText[0].unicode() > 127)
        return false;
    return std::all_of(AText.begin(), AText.end(), [](QChar c) {
        return c.unicode() < 128 && (c.isLetterOrNumber() || c == QLatin1Char('_'));
    });
}

// The stream does not throw; it notes an error and stops giving elements. This check must
// therefore follow a run of reading, or a broken file would look like one that simply ended.
void Reader::CheckXml() const
{
    if (!FXml.hasError())
        return;
    throw TemplateError(FFileName, QString(), {static_cast<int>(FXml.lineNumber()), static_cast<int>(FXml.columnNumber())},
                        QStringLiteral("Chybný zápis XML: %1").arg(FXml.errorString()));
}

// Makes a misspelt attribute an error instead of a silent default. The names are compared with
// their case and any prefix, so x:Name is not taken for Name.
void Reader::Allow(std::initializer_list<const char *> ANames) const
{
    for (const QXmlStreamAttribute &attribute : FElement.Attributes) {
        const QString name = attribute.qualifiedName().toString();
        const bool known = std::any_of(ANames.begin(), ANames.end(), [&name](const char *n) { return name == QLatin1String(n); });
        if (!known)
            Fail(QStringLiteral("Prvek %1 nemá atribut %2").arg(FElement.Tag, name));
    }
}

// The default stands for a missing attribute only: Format="" gives the empty string. The value is
// not trimmed; callers do that where spaces do not count.
QString Reader::Text(const char *AName, const QString &ADefault) const
{
    return Has(AName) ? FElement.Attributes.value(QLatin1String(AName)).toString() : ADefault;
}

QString Reader::Required(const char *AName) const
{
    const QString value = Text(AName).trimmed();
    if (value.isEmpty())
        Fail(QStringLiteral("Prvek %1 musí mít atribut %2").arg(FElement.Tag, QLatin1String(AName)));
    return value;
}

// The default is returned unchecked and may lie outside the range, as ReadPage does with 0 for
// Width and Height.
double Reader::Number(const char *AName, double ADefault, double AMin, double AMax) const
{
    if (!Has(AName))
        return ADefault;
    bool ok = false;
    const double value = Text(AName).trimmed().toDouble(&ok);
    // Written as a negated "inside" test so that NaN, for which both comparisons are false, is
    // refused too.
    if (!ok || !(value >= AMin && value <= AMax))
        Fail(QStringLiteral("Atribut %1 musí být číslo od %2 do %3 (s desetinnou tečkou)").arg(QLatin1String(AName)).arg(AMin).arg(AMax));
    return value;
}

bool Reader::Flag(const char *AName, bool ADefault) const
{
    if (!Has(AName))
        return ADefault;
    const QString value = Text(AName).trimmed();
    if (value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (value.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    Fail(QStringLiteral("Atribut %1 musí být true nebo false").arg(QLatin1String(AName)));
}

// An attribute that is present must name a colour: Fill="" is an error, not "no fill".
QColor Reader::Color(const char *AName, const QColor &ADefault) const
{
    if (!Has(AName))
        return ADefault;
    const QColor color = QColor::fromString(Text(AName).trimmed());
    if (!color.isValid())
        Fail(QStringLiteral("Atribut %1 není barva (#RRGGBB nebo jméno barvy)").arg(QLatin1String(AName)));
    return color;
}

// Call it once per element: a second call would find the name the first one entered and report a
// duplicate. An empty name is not entered, so several elements may go unnamed.
QString Reader::Named(bool ARequired)
{
    const QString name = Text("Name").trimmed();
    if (name.isEmpty()) {
        if (ARequired)
            Fail(QStringLiteral("Prvek %1 musí mít atribut Name").arg(FElement.Tag));
        return name;
    }
    if (!IsIdentifier(name))
        Fail(QStringLiteral("Jméno \"%1\" není platný identifikátor (písmena bez diakritiky, číslice, _)").arg(name));
    // In lower case, because names are compared without regard to case: both PAGE and Page are
    // refused, and Total clashes with TOTAL.
    static const QStringList reserved{QStringLiteral("report"), QStringLiteral("page"), QStringLiteral("totalpages"),
                                      QStringLiteral("line")};
    const QString lower = name.toLower();
    if (reserved.contains(lower))
        Fail(QStringLiteral("Jméno \"%1\" je vyhrazeno sestavě").arg(name));
    if (FNames.contains(lower))
        Fail(QStringLiteral("Jméno \"%1\" je v sestavě použito dvakrát").arg(name));
    FNames.insert(lower);
    return name;
}

// Leaves the stream on the end tag, as Children expects. A nested element makes the stream report
// an error, which CheckXml throws.
QString Reader::ElementText()
{
    const QString text = FXml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
    CheckXml();
    return text;
}

// Even an element without content has to be read to its end tag, so this is not only a check. Text
// between the tags is skipped.
void Reader::NoChildren()
{
    Children([this](const QString &ATag) { UnknownChild(ATag); });
}

ReportTemplate Reader::Read()
{
    // Skips the XML declaration and comments before the root. A DTD is stopped at its own token,
    // so no entity it declares gets used.
    while (!FXml.atEnd()) {
        const QXmlStreamReader::TokenType token = FXml.readNext();
        if (token == QXmlStreamReader::DTD)
            throw TemplateError(FFileName, QString(), {static_cast<int>(FXml.lineNumber()), static_cast<int>(FXml.columnNumber())},
                                QStringLiteral("Šablona nesmí obsahovat DTD"));
        if (token == QXmlStreamReader::StartElement)
            break;
    }
    CheckXml();
    if (!FXml.isStartElement() || FXml.name() != QLatin1String("Report"))
        throw TemplateError(FFileName, QString(), {static_cast<int>(FXml.lineNumber()), static_cast<int>(FXml.columnNumber())},
                            QStringLiteral("Šablona sestavy musí začínat prvkem Report"));
    ReadReport();
    // Reads on past the root element so that broken XML behind it is found as well.
    while (!FXml.atEnd())
        FXml.readNext();
    CheckXml();

    // Settles the source bands only now, since a call in a page header may refer to a band further
    // down. A band named in the call wins; then the data band of the group footer it stands in,
    // already set by RewriteAggregates; last the page's first MasterData. With a title (Id 1)
    // followed by a master band (Id 2), a plain SUM in the title arrives with source 0 and leaves
    // with 2.
    for (const PendingAggregate &pending : FPending) {
        AggregateDef &aggregate = FTemplate.Aggregates[pending.Index];
        if (!pending.BandName.isEmpty()) {
            const auto it = FDataBands.find(pending.BandName.toLower());
            if (it == FDataBands.end())
                throw TemplateError(FFileName, aggregate.Owner, aggregate.Pos,
                                    QStringLiteral("Datový pás \"%1\" neexistuje").arg(pending.BandName));
            aggregate.SourceBand = it->second;
        } else if (aggregate.SourceBand == 0) {
            aggregate.SourceBand = FFirstMasterOfPage[pending.PageIndex];
            if (aggregate.SourceBand == 0)
                throw TemplateError(FFileName, aggregate.Owner, aggregate.Pos,
                                    QStringLiteral("Souhrnná funkce nemá datový pás, ze kterého by počítala"));
        }
    }
    // The whole file's text is searched, not just the script, since expressions in memos can use
    // the variable as well.
    FTemplate.UsesTotalPages = MentionsIdentifier(FSource, QStringLiteral("TotalPages"));
    return std::move(FTemplate);
}

void Reader::ReadReport()
{
    Scope scope(*this);
    Allow({"Name", "VersionMajor", "VersionMinor", "VersionRelease", "VersionBuild"});
    FTemplate.FileName = FFileName;
    // Read with Text and not Named: a report's name may contain spaces or accents and may equal an
    // object's.
    FTemplate.Name = Text("Name");
    FTemplate.VersionMajor = Text("VersionMajor");
    FTemplate.VersionMinor = Text("VersionMinor");
    FTemplate.VersionRelease = Text("VersionRelease");
    FTemplate.VersionBuild = Text("VersionBuild");
    Children([this](const QString &ATag) {
        if (ATag == QLatin1String("Variable"))
            ReadVariable();
        else if (ATag == QLatin1String("Query"))
            ReadQuery();
        else if (ATag == QLatin1String("Script"))
            ReadScript();
        else if (ATag == QLatin1String("Page"))
            ReadPage();
        else
            UnknownChild(ATag);
    });
    if (FTemplate.Pages.empty())
        Fail(QStringLiteral("Sestava nemá žádnou stránku (Page)"));
}

void Reader::ReadVariable()
{
    Scope scope(*this);
    Allow({"Name", "Value"});
    VariableDef variable;
    variable.Name = Named(true);
    variable.Value = Text("Value", QStringLiteral("Null"));
    variable.Pos = FElement.Pos;
    NoChildren();
    FTemplate.Variables.push_back(variable);
}

void Reader::ReadQuery()
{
    Scope scope(*this);
    Allow({"Name", "Master"});
    QueryDef query;
    query.Name = Named(true);
    query.Master = Text("Master").trimmed();
    query.Pos = FElement.Pos;
    bool hasSql = false;
    Children([&](const QString &ATag) {
        if (ATag == QLatin1String("Sql")) {
            Scope sql(*this);
            Allow({});
            // A flag and not a test of the text, so a second Sql is refused even when the first
            // was empty; a blank one is caught below.
            if (hasSql)
                Fail(QStringLiteral("Dotaz má více než jeden příkaz Sql"));
            hasSql = true;
            query.Sql = ElementText();
        } else if (ATag == QLatin1String("Param")) {
            Scope param(*this);
            Allow({"Name", "Value"});
            // Parameter names skip Named: two queries may use the same one, and it does not take a
            // name away from the objects.
            query.Params.push_back({Required("Name"), Required("Value"), FElement.Pos});
            NoChildren();
        } else {
            UnknownChild(ATag);
        }
    });
    if (query.Sql.trimmed().isEmpty())
        Fail(QStringLiteral("Dotaz nemá příkaz Sql"));
    FTemplate.Queries.push_back(query);
}

void Reader::ReadScript()
{
    Scope scope(*this);
    Allow({});
    if (FHasScript)
        Fail(QStringLiteral("Sestava má více než jeden skript"));
    FHasScript = true;
    // The script's first line is where the start tag ends (after a CDATA
    // opening on the same line).
    SourcePos pos{static_cast<int>(FXml.lineNumber()), static_cast<int>(FXml.columnNumber()) + 1};
    // The opening is nine characters long, the same nine that are compared. If the stream stands
    // at column 10 after the start tag, the script begins at column 11, or at 20 behind a CDATA
    // opening. This must come before ElementText moves the stream on.
    if (FSource.mid(FXml.characterOffset(), 9) == QLatin1String("<![CDATA["))
        pos.Column += 9;
    FTemplate.ScriptPos = pos;
    FTemplate.ScriptText = ElementText();
}

void Reader::ReadPage()
{
    Scope scope(*this);
    Allow({"Name", "Paper", "Orientation", "Width", "Height", "Margin", "MarginLeft", "MarginTop", "MarginRight", "MarginBottom",
           "Font", "FontSize"});
    ReportPage page;
    page.Name = Named(false);
    page.Pos = FElement.Pos;
    const QString paper = Text("Paper", QStringLiteral("A4")).trimmed();
    if (paper.compare(QLatin1String("Custom"), Qt::CaseInsensitive) == 0) {
        page.PaperName.clear();
        // A missing size gives 0, which Number does not check; the next test then reports that
        // both attributes are needed.
        page.PaperSize = QSizeF(Number("Width", 0, 10, MaxLength), Number("Height", 0, 10, MaxLength));
        if (!Has("Width") || !Has("Height"))
            Fail(QStringLiteral("Vlastní velikost papíru potřebuje atributy Width a Height"));
    } else {
        const auto it = std::find_if(std::begin(Papers), std::end(Papers),
                                     [&paper](const PaperDef &p) { return paper.compare(QLatin1String(p.Name), Qt::CaseInsensitive) == 0; });
        if (it == std::end(Papers))
            Fail(QStringLiteral("Neznámý papír \"%1\" (A4, C5, C6, DL nebo Custom)").arg(paper));
        if (Has("Width") || Has("Height"))
            Fail(QStringLiteral("Atributy Width a Height patří jen k papíru Custom"));
        page.PaperName = QLatin1String(it->Name);
        page.PaperSize = QSizeF(it->Width, it->Height);
    }
    const QString orientation = Text("Orientation", QStringLiteral("Portrait")).trimmed();
    if (orientation.compare(QLatin1String("Landscape"), Qt::CaseInsensitive) == 0)
        page.Landscape = true;
    else if (orientation.compare(QLatin1String("Portrait"), Qt::CaseInsensitive) != 0)
        Fail(QStringLiteral("Orientace stránky je Portrait nebo Landscape"));
    // Swapped after both branches, so a custom paper is given upright as well: Width 100 and
    // Height 200 in Landscape make a page of 200 x 100.
    if (page.Landscape)
        page.PaperSize.transpose();
    // Margin serves as the default of the four sides: Margin 15 with MarginLeft 25 gives 25 on the
    // left and 15 elsewhere.
    const double margin = Number("Margin", 10, 0, MaxLength);
    page.MarginLeft = Number("MarginLeft", margin, 0, MaxLength);
    page.MarginTop = Number("MarginTop", margin, 0, MaxLength);
    page.MarginRight = Number("MarginRight", margin, 0, MaxLength);
    page.MarginBottom = Number("MarginBottom", margin, 0, MaxLength);
    // Compared after the swap, against the paper as oriented. Exactly equal counts as no room:
    // margins of 105 and 105 on upright A4 are refused.
    if (page.MarginLeft + page.MarginRight >= page.PaperSize.width() || page.MarginTop + page.MarginBottom >= page.PaperSize.height())
        Fail(QStringLiteral("Okraje stránky nenechávají místo pro tisk"));
    // Reset first, or a page without Font would go on with the previous page's font.
    FPageFont = PreparedFont();
    ReadFont(FPageFont);

    // Added before the page's bands are read, because RewriteAggregates takes the last entry as
    // the current page.
    FFirstMasterOfPage.push_back(0);
    auto once = [this](ClonePtr<ReportBand> &ABand, BandKind AKind) {
        if (ABand)
            Fail(QStringLiteral("Stránka smí mít jen jeden pás %1").arg(FXml.name().toString()));
        ABand = ReadBand(AKind, 0);
    };
    Children([&](const QString &ATag) {
        if (ATag == QLatin1String("ReportTitle"))
            once(page.Title, BandKind::ReportTitle);
        else if (ATag == QLatin1String("PageHeader"))
            once(page.Header, BandKind::PageHeader);
        else if (ATag == QLatin1String("PageFooter"))
            once(page.Footer, BandKind::PageFooter);
        else if (ATag == QLatin1String("ReportSummary"))
            once(page.Summary, BandKind::ReportSummary);
        else if (ATag == QLatin1String("MasterData")) {
            page.Data.push_back(ReadBand(BandKind::MasterData, 0));
            if (FFirstMasterOfPage.back() == 0)
                FFirstMasterOfPage.back() = page.Data.back()->Id;
        } else
            UnknownChild(ATag);
    });
    FTemplate.Pages.push_back(std::move(page));
}

// Calls itself for Child and DetailData bands and, through ReadGroup, for group headers and
// footers; ADepth grows by one each time and bounds the recursion. The Id is given before the
// children are read, so an outer band has a lower Id than those inside it.
ClonePtr<ReportBand> Reader::ReadBand(BandKind AKind, int ADepth)
{
    Scope scope(*this);
    if (ADepth >= ReportTemplateReader::MaxBandNesting)
        Fail(QStringLiteral("Pásy jsou vnořeny příliš hluboko"));
    const bool data = AKind == BandKind::MasterData || AKind == BandKind::DetailData;
    const bool pageBand = AKind == BandKind::PageHeader || AKind == BandKind::PageFooter;
    // The attribute lists differ by kind, but the reading of the flags below is the same for all:
    // an attribute not allowed for the kind cannot be present, so its default goes in.
    if (data)
        Allow({"Name", "Height", "Visible", "StartNewPage", "KeepTogether", "OnBeforePrint", "DataSet", "Link"});
    else if (pageBand)
        Allow({"Name", "Height", "Visible", "OnBeforePrint", "PrintOnFirstPage", "PrintOnLastPage"});
    else
        Allow({"Name", "Height", "Visible", "StartNewPage", "KeepTogether", "OnBeforePrint"});

    auto band = std::make_unique<ReportBand>();
    band->Kind = AKind;
    band->Id = FNextId++;
    band->Name = Named(false);
    band->Pos = FElement.Pos;
    band->State.Height = Number("Height", 0, 0, MaxLength);
    band->State.Visible = Flag("Visible", true);
    band->StartNewPage = Flag("StartNewPage", false);
    band->KeepTogether = Flag("KeepTogether", false);
    band->PrintOnFirstPage = Flag("PrintOnFirstPage", true);
    band->PrintOnLastPage = Flag("PrintOnLastPage", true);
    band->OnBeforePrint = Text("OnBeforePrint").trimmed();
    if (data) {
        band->DataSet = Required("DataSet");
        if (Has("Link")) {
            if (AKind != BandKind::DetailData)
                Fail(QStringLiteral("Atribut Link patří jen k pásu DetailData"));
            // Link "ORDER_ID=ID, YEAR" gives LinkDetail ORDER_ID, YEAR and LinkMaster ID, YEAR: a
            // name alone stands for both sides. "A=" and "A=B=C" are refused, while empty pieces
            // between commas are skipped. The two lists stay equally long, as their entries belong
            // together by position.
            for (const QString &pair : Text("Link").split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                const QStringList sides = pair.split(QLatin1Char('='));
                const QString detail = sides.value(0).trimmed();
                const QString master = sides.size() > 1 ? sides.value(1).trimmed() : detail;
                if (sides.size() > 2 || detail.isEmpty() || master.isEmpty())
                    Fail(QStringLiteral("Atribut Link má tvar POLE nebo POLE_DETAILU=POLE_MASTERU, oddělené čárkou"));
                band->LinkDetail << detail;
                band->LinkMaster << master;
            }
        }
        if (!band->Name.isEmpty())
            FDataBands[band->Name.toLower()] = band->Id;
    }

    // Bands are tried before objects; ReadObject reads nothing for a tag it does not know, so the
    // tag can still be reported as unknown.
    Children([&](const QString &ATag) {
        if (ATag == QLatin1String("Child")) {
            if (AKind == BandKind::PageFooter)
                Fail(QStringLiteral("Patička stránky nemůže mít pás Child"));
            if (band->Child)
                Fail(QStringLiteral("Pás smí mít jen jeden pás Child"));
            band->Child = ReadBand(BandKind::Child, ADepth + 1);
        } else if (data && ATag == QLatin1String("Group")) {
            ReadGroup(*band, ADepth);
        } else if (data && ATag == QLatin1String("DetailData")) {
            band->Details.push_back(ReadBand(BandKind::DetailData, ADepth + 1));
        } else if (ClonePtr<ReportObject> object = ReadObject(ATag)) {
            band->Objects.push_back(std::move(object));
        } else {
            UnknownChild(ATag);
        }
    });
    return ClonePtr<ReportBand>(std::move(band));
}

// Groups are added in file order, so the outermost must be written first. Header and footer may
// each be missing.
void Reader::ReadGroup(ReportBand &ABand, int ADepth)
{
    Scope scope(*this);
    Allow({"Name", "Condition"});
    ReportGroup group;
    group.Id = FNextId++;
    group.Name = Named(false);
    group.Condition = Required("Condition");
    group.Pos = FElement.Pos;
    Children([&](const QString &ATag) {
        if (ATag == QLatin1String("GroupHeader")) {
            if (group.Header)
                Fail(QStringLiteral("Skupina smí mít jen jednu hlavičku"));
            group.Header = ReadBand(BandKind::GroupHeader, ADepth + 1);
        } else if (ATag == QLatin1String("GroupFooter")) {
            if (group.Footer)
                Fail(QStringLiteral("Skupina smí mít jen jednu patičku"));
            // Aggregates of the footer count the group's records.
            const int savedGroup = FFooterGroup, savedBand = FFooterDataBand;
            // RewriteAggregates reads these two for each call met in the footer, including its
            // Child bands. In the footer of group 4 over data band 3, a SUM that names no band
            // gets source 3 and reset group 4.
            FFooterGroup = group.Id;
            FFooterDataBand = ABand.Id;
            group.Footer = ReadBand(BandKind::GroupFooter, ADepth + 1);
            FFooterGroup = savedGroup;
            FFooterDataBand = savedBand;
        } else {
            UnknownChild(ATag);
        }
    });
    ABand.Groups.push_back(std::move(group));
}

void Reader::ReadCommon(ReportObject &AObject)
{
    AObject.Name = Named(false);
    AObject.Pos = FElement.Pos;
    AObject.State.Bounds = QRectF(Number("Left", 0, -MaxLength, MaxLength), Number("Top", 0, -MaxLength, MaxLength),
                                  Number("Width", 0, 0, MaxLength), Number("Height", 0, 0, MaxLength));
    AObject.State.Visible = Flag("Visible", true);
    AObject.OnBeforePrint = Text("OnBeforePrint").trimmed();
}

// Missing attributes leave AFrame as it came, so a cell keeps its table's frame. ASides is false
// for shapes, which have no Frame attribute.
void Reader::ReadFrame(FrameDef &AFrame, bool ASides)
{
    if (ASides && Has("Frame")) {
        // Sides given here replace the inherited ones, and the list is taken from left to right:
        // "Left, None, Top" ends with just Top.
        AFrame.Sides = 0;
        for (const QString &side : Text("Frame").split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QString s = side.trimmed();
            if (s.compare(QLatin1String("All"), Qt::CaseInsensitive) == 0)
                AFrame.Sides |= FrameAll;
            else if (s.compare(QLatin1String("None"), Qt::CaseInsensitive) == 0)
                AFrame.Sides = 0;
            else if (s.compare(QLatin1String("Left"), Qt::CaseInsensitive) == 0)
                AFrame.Sides |= FrameLeft;
            else if (s.compare(QLatin1String("Top"), Qt::CaseInsensitive) == 0)
                AFrame.Sides |= FrameTop;
            else if (s.compare(QLatin1String("Right"), Qt::CaseInsensitive) == 0)
                AFrame.Sides |= FrameRight;
            else if (s.compare(QLatin1String("Bottom"), Qt::CaseInsensitive) == 0)
                AFrame.Sides |= FrameBottom;
            else
                Fail(QStringLiteral("Atribut Frame je All, None nebo seznam Left, Top, Right, Bottom"));
        }
    }
    AFrame.Width = Number("FrameWidth", AFrame.Width, 0, 20);
    AFrame.Color = Color("FrameColor", AFrame.Color);
    if (Has("FrameStyle")) {
        static const std::pair<const char *, int> styles[] = {
            {"Solid", Qt::SolidLine}, {"Dash", Qt::DashLine}, {"Dot", Qt::DotLine}, {"DashDot", Qt::DashDotLine}};
        const QString style = Text("FrameStyle").trimmed();
        const auto it = std::find_if(std::begin(styles), std::end(styles),
                                     [&style](const auto &s) { return style.compare(QLatin1String(s.first), Qt::CaseInsensitive) == 0; });
        if (it == std::end(styles))
            Fail(QStringLiteral("Atribut FrameStyle je Solid, Dash, Dot nebo DashDot"));
        AFrame.Style = it->second;
    }
}

void Reader::ReadFont(PreparedFont &AFont)
{
    if (Has("Font")) {
        AFont.Family = Text("Font").trimmed();
        if (AFont.Family.isEmpty())
            Fail(QStringLiteral("Atribut Font nesmí být prázdný"));
    }
    AFont.SizePt = Number("FontSize", AFont.SizePt, 1, 500);
    if (Has("FontStyle")) {
        // FontStyle replaces the whole style, so FontStyle="Regular" in a cell switches off the
        // table's Bold. Without this reset a style could be added but not taken away.
        AFont.Bold = AFont.Italic = AFont.Underline = AFont.StrikeOut = false;
        for (const QString &part : Text("FontStyle").split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QString s = part.trimmed();
            if (s.compare(QLatin1String("Bold"), Qt::CaseInsensitive) == 0)
                AFont.Bold = true;
            else if (s.compare(QLatin1String("Italic"), Qt::CaseInsensitive) == 0)
                AFont.Italic = true;
            else if (s.compare(QLatin1String("Underline"), Qt::CaseInsensitive) == 0)
                AFont.Underline = true;
            else if (s.compare(QLatin1String("StrikeOut"), Qt::CaseInsensitive) == 0)
                AFont.StrikeOut = true;
            else if (s.compare(QLatin1String("Regular"), Qt::CaseInsensitive) != 0)
                Fail(QStringLiteral("Atribut FontStyle je seznam Bold, Italic, Underline, StrikeOut (nebo Regular)"));
        }
    }
}

// Serves memos, the defaults of a table and its cells. Each default is the value already in AMemo,
// so cells inherit from the table what they do not state themselves.
void Reader::ReadMemoAttributes(MemoObject &AMemo)
{
    ReadFont(AMemo.Font);
    ReadFrame(AMemo.Frame, true);
    AMemo.State.TextColor = Color("Color", AMemo.State.TextColor);
    AMemo.State.Fill = Color("Fill", AMemo.State.Fill);
    if (Has("HAlign") || Has("VAlign")) {
        // Split into two halves, so that setting one keeps the other: on a memo aligned left and
        // top, VAlign="Bottom" gives left and bottom.
        int horizontal = AMemo.Alignment & Qt::AlignHorizontal_Mask;
        int vertical = AMemo.Alignment & Qt::AlignVertical_Mask;
        const QString h = Text("HAlign").trimmed();
        const QString v = Text("VAlign").trimmed();
        static const QHash<QString, int> horizontals{{QStringLiteral("left"), Qt::AlignLeft}, {QStringLiteral("center"), Qt::AlignHCenter},
                                                     {QStringLiteral("right"), Qt::AlignRight}, {QStringLiteral("justify"), Qt::AlignJustify}};
        static const QHash<QString, int> verticals{{QStringLiteral("top"), Qt::AlignTop}, {QStringLiteral("center"), Qt::AlignVCenter},
                                                   {QStringLiteral("bottom"), Qt::AlignBottom}};
        if (Has("HAlign")) {
            if (!horizontals.contains(h.toLower()))
                Fail(QStringLiteral("Atribut HAlign je Left, Center, Right nebo Justify"));
            horizontal = horizontals.value(h.toLower());
        }
        if (Has("VAlign")) {
            if (!verticals.contains(v.toLower()))
                Fail(QStringLiteral("Atribut VAlign je Top, Center nebo Bottom"));
            vertical = verticals.value(v.toLower());
        }
        AMemo.Alignment = horizontal | vertical;
    }
    AMemo.WordWrap = Flag("WordWrap", AMemo.WordWrap);
    AMemo.Stretch = Flag("Stretch", AMemo.Stretch);
    AMemo.AllowExpressions = Flag("AllowExpressions", AMemo.AllowExpressions);
    AMemo.Padding = Number("Padding", AMemo.Padding, 0, 50);
    if (Has("FormatKind")) {
        const QString kind = Text("FormatKind").trimmed();
        if (kind.compare(QLatin1String("Number"), Qt::CaseInsensitive) == 0)
            AMemo.Display = DisplayKind::Number;
        else if (kind.compare(QLatin1String("Date"), Qt::CaseInsensitive) == 0)
            AMemo.Display = DisplayKind::Date;
        else if (kind.compare(QLatin1String("None"), Qt::CaseInsensitive) == 0)
            AMemo.Display = DisplayKind::None;
        else
            Fail(QStringLiteral("Atribut FormatKind je Number, Date nebo None"));
    }
    AMemo.DisplayFormat = Text("Format", AMemo.DisplayFormat);
    AMemo.OnAfterData = Text("OnAfterData", AMemo.OnAfterData).trimmed();
}

QString Reader::RewriteAggregates(const QString &AText)
{
    try {
        QString result;
        for (const TextPart &part : SplitExpressions(AText)) {
            if (!part.Expression) {
                // SplitExpressions gives literal parts with single brackets; doubling them again
                // keeps a literal [ from starting an expression when the result is split once
                // more.
                result += QString(part.Text).replace(QLatin1Char('['), QStringLiteral("[["));
                continue;
            }
            result += QLatin1Char('[');
            result += ReplaceAggregates(part.Text, [this](const AggregateCall &ACall) {
                AggregateDef aggregate;
                aggregate.Func = ACall.Func;
                aggregate.Expression = ACall.Expression;
                // A band named in the call is not looked up yet, as it may come later; 0 marks it
                // as open. Without a name, a group footer gives its own data band and other places
                // give 0.
                aggregate.SourceBand = ACall.Band.isEmpty() ? FFooterDataBand : 0;
                aggregate.ResetGroup = FFooterGroup;
                aggregate.Owner = FElement.Label;
                aggregate.Pos = FElement.Pos;
                FTemplate.Aggregates.push_back(aggregate);
                FPending.push_back({FTemplate.Aggregates.size() - 1, ACall.Band, FFirstMasterOfPage.size() - 1});
                return static_cast<int>(FTemplate.Aggregates.size() - 1);
            });
            result += QLatin1Char(']');
        }
        return result;
    } catch (const EReportError &e) { // the message alone: the element is named here
        Fail(e.Message());
    }
}

void Reader::ReadMemoText(MemoObject &AMemo)
{
    const QString text = ElementText();
    AMemo.State.Text = AMemo.AllowExpressions ? RewriteAggregates(text) : text;
}

// An unknown tag gives an empty pointer before a Scope is opened or anything read, which lets
// ReadBand report it. The last kind, Chart, has no test of its own: a kind added to this list
// needs a branch before that part, or it would be read as a chart.
ClonePtr<ReportObject> Reader::ReadObject(const QString &ATag)
{
    static const QStringList kinds{QStringLiteral("Memo"),     QStringLiteral("Line"),     QStringLiteral("Rect"),
                                   QStringLiteral("Ellipse"),  QStringLiteral("Picture"),  QStringLiteral("CheckBox"),
                                   QStringLiteral("RichText"), QStringLiteral("Table"),    QStringLiteral("Chart")};
    if (!kinds.contains(ATag))
        return {};
    Scope scope(*this);
    if (ATag == QLatin1String("Table"))
        return ClonePtr<ReportObject>(ReadTable());

    static const std::initializer_list<const char *> frameOnly{"Name", "Left", "Top", "Width", "Height", "Visible", "OnBeforePrint",
                                                                "FrameWidth", "FrameColor", "FrameStyle", "Fill"};
    if (ATag == QLatin1String("Memo")) {
        Allow({"Name", "Left", "Top", "Width", "Height", "Visible", "OnBeforePrint", "OnAfterData", "Font", "FontSize", "FontStyle",
               "Color", "Fill", "HAlign", "VAlign", "WordWrap", "Stretch", "AllowExpressions", "FormatKind", "Format", "Padding",
               "Frame", "FrameWidth", "FrameColor", "FrameStyle"});
        auto memo = std::make_unique<MemoObject>();
        ReadCommon(*memo);
        memo->Font = FPageFont;
        ReadMemoAttributes(*memo);
        ReadMemoText(*memo);
        return ClonePtr<ReportObject>(std::move(memo));
    }
    if (ATag == QLatin1String("Line") || ATag == QLatin1String("Rect") || ATag == QLatin1String("Ellipse")) {
        Allow(frameOnly);
        std::unique_ptr<ReportObject> shape;
        if (ATag == QLatin1String("Line"))
            shape = std::make_unique<LineObject>();
        else if (ATag == QLatin1String("Rect"))
            shape = std::make_unique<RectObject>();
        else
            shape = std::make_unique<EllipseObject>();
        // Fill is in the shared attribute list, so Allow lets it pass for a line; it is refused
        // here by hand.
        if (shape->Kind == ObjectKind::Line && Has("Fill"))
            Fail(QStringLiteral("Čára nemá výplň"));
        ReadCommon(*shape);
        ReadFrame(shape->Frame, false);
        shape->Frame.Sides = FrameAll;
        shape->State.Fill = Color("Fill", QColor());
        NoChildren();
        return ClonePtr<ReportObject>(std::move(shape));
    }
    if (ATag == QLatin1String("Picture")) {
        Allow({"Name", "Left", "Top", "Width", "Height", "Visible", "OnBeforePrint", "File", "DataSet", "Field", "KeepAspectRatio",
               "Frame", "FrameWidth", "FrameColor", "FrameStyle", "Fill"});
        auto picture = std::make_unique<PictureObject>();
        ReadCommon(*picture);
        ReadFrame(picture->Frame, true);
        picture->State.Fill = Color("Fill", QColor());
        picture->File = Text("File").trimmed();
        picture->DataSet = Text("DataSet").trimmed();
        picture->Field = Text("Field").trimmed();
        picture->KeepAspectRatio = Flag("KeepAspectRatio", true);
        if (picture->DataSet.isEmpty() != picture->Field.isEmpty())
            Fail(QStringLiteral("Obrázek z databáze potřebuje atributy DataSet i Field"));
        // fromBase64 skips characters outside its alphabet, so line breaks and indentation in the
        // file do no harm.
        const QByteArray embedded = QByteArray::fromBase64(ElementText().toLatin1());
        // At most one source may be given. None is accepted too and leaves the image data empty.
        const int sources = int(!picture->File.isEmpty()) + int(!picture->DataSet.isEmpty()) + int(!embedded.isEmpty());
        if (sources > 1)
            Fail(QStringLiteral("Obrázek má více zdrojů (File, DataSet nebo vložená data)"));
        if (!embedded.isEmpty()) {
            try {
                picture->State.ImageData = NormalizePicture(embedded, picture->State.ImageFormat);
            } catch (const EReportError &e) {
                Fail(e.Message());
            }
        }
        return ClonePtr<ReportObject>(std::move(picture));
    }
    if (ATag == QLatin1String("CheckBox")) {
        Allow({"Name", "Left", "Top", "Width", "Height", "Visible", "OnBeforePrint", "OnAfterData", "Checked"});
        auto check = std::make_unique<CheckBoxObject>();
        ReadCommon(*check);
        // Kept as text, because it is an expression to be evaluated later and not a plain true or
        // false.
        check->Expression = Text("Checked", QStringLiteral("False"));
        check->OnAfterData = Text("OnAfterData").trimmed();
        NoChildren();
        return ClonePtr<ReportObject>(std::move(check));
    }
    if (ATag == QLatin1String("RichText")) {
        Allow({"Name", "Left", "Top", "Width", "Height", "Visible", "OnBeforePrint", "OnAfterData", "Font", "FontSize", "FontStyle",
               "Stretch", "AllowExpressions", "Frame", "FrameWidth", "FrameColor", "FrameStyle", "Fill"});
        auto rich = std::make_unique<RichTextObject>();
        ReadCommon(*rich);
        rich->Font = FPageFont;
        ReadFont(rich->Font);
        ReadFrame(rich->Frame, true);
        rich->State.Fill = Color("Fill", QColor());
        rich->Stretch = Flag("Stretch", false);
        rich->AllowExpressions = Flag("AllowExpressions", true);
        rich->OnAfterData = Text("OnAfterData").trimmed();
        const QString html = ElementText();
        rich->State.Text = rich->AllowExpressions ? RewriteAggregates(html) : html;
        return ClonePtr<ReportObject>(std::move(rich));
    }
    // Chart
    Allow({"Name", "Left", "Top", "Width", "Height", "Visible", "OnBeforePrint", "Kind", "DataSet", "Category", "Value", "Title",
           "SeriesTitle", "Color"});
    auto chart = std::make_unique<ChartObject>();
    ReadCommon(*chart);
    const QString kind = Text("Kind", QStringLiteral("Line")).trimmed();
    if (kind.compare(QLatin1String("Bar"), Qt::CaseInsensitive) == 0)
        chart->Chart = ChartKind::Bar;
    else if (kind.compare(QLatin1String("Line"), Qt::CaseInsensitive) != 0)
        Fail(QStringLiteral("Atribut Kind grafu je Line nebo Bar"));
    chart->DataSet = Required("DataSet");
    chart->Category = Required("Category");
    chart->Value = Required("Value");
    chart->Title = Text("Title");
    chart->SeriesTitle = Text("SeriesTitle");
    chart->Color = Color("Color", chart->Color);
    try {
        // The result is dropped; the call is made for its error, so that a wrongly bracketed title
        // is reported on reading and not first on printing.
        SplitExpressions(chart->Title);
    } catch (const EReportError &e) {
        Fail(e.Message());
    }
    NoChildren();
    return ClonePtr<ReportObject>(std::move(chart));
}

// Runs inside the Scope opened by ReadObject and so opens none for the table itself. Width and
// Height are not accepted; the size follows from columns and rows.
std::unique_ptr<TableObject> Reader::ReadTable()
{
    Allow({"Name", "Left", "Top", "Visible", "OnBeforePrint", "Font", "FontSize", "FontStyle", "Color", "Fill", "HAlign", "VAlign",
           "WordWrap", "Stretch", "AllowExpressions", "FormatKind", "Format", "Padding", "Frame", "FrameWidth", "FrameColor", "FrameStyle"});
    auto table = std::make_unique<TableObject>();
    table->Name = Named(false);
    table->Pos = FElement.Pos;
    table->State.Bounds.moveTopLeft(QPointF(Number("Left", 0, -MaxLength, MaxLength), Number("Top", 0, -MaxLength, MaxLength)));
    table->State.Visible = Flag("Visible", true);
    table->OnBeforePrint = Text("OnBeforePrint").trimmed();
    // The table's attributes are its cells' defaults.
    MemoObject cellDefaults;
    cellDefaults.Font = FPageFont;
    ReadMemoAttributes(cellDefaults);

    Children([&](const QString &ATag) {
        if (ATag == QLatin1String("Column")) {
            Scope column(*this);
            Allow({"Width"});
            // Columns must be complete before the first row, since each cell is checked against
            // their number.
            if (!table->Rows.empty())
                Fail(QStringLiteral("Sloupce tabulky se uvádějí před řádky"));
            if (table->ColumnWidths.size() >= MaxTableLines)
                Fail(QStringLiteral("Tabulka má příliš mnoho sloupců"));
            table->ColumnWidths.push_back(Number("Width", 20, 0, MaxLength));
            NoChildren();
        } else if (ATag == QLatin1String("Row")) {
            Scope rowScope(*this);
            Allow({"Height"});
            if (table->Rows.size() >= MaxTableLines)
                Fail(QStringLiteral("Tabulka má příliš mnoho řádků"));
            TableRow row;
            row.Height = Number("Height", 5, 0, MaxLength);
            int column = 0;
            Children([&](const QString &ACellTag) {
                if (ACellTag != QLatin1String("Cell"))
                    UnknownChild(ACellTag);
                Scope cellScope(*this);
                Allow({"Name", "ColSpan", "OnBeforePrint", "OnAfterData", "Font", "FontSize", "FontStyle", "Color", "Fill", "HAlign",
                       "VAlign", "WordWrap", "Stretch", "AllowExpressions", "FormatKind", "Format", "Padding", "Frame", "FrameWidth",
                       "FrameColor", "FrameStyle"});
                TableCell cell;
                cell.Memo = cellDefaults;
                cell.Memo.Name = Named(false);
                cell.Memo.Pos = FElement.Pos;
                cell.Memo.OnBeforePrint = Text("OnBeforePrint").trimmed();
                cell.Span = static_cast<int>(Number("ColSpan", 1, 1, MaxTableLines));
                cell.Column = column;
                // column is the next free one. With three columns, spans 2 and 1 start at 0 and 2
                // and fit; spans 2 and 2 reach 4 and fail. A row may also fill fewer columns.
                column += cell.Span;
                if (column > static_cast<int>(table->ColumnWidths.size()))
                    Fail(QStringLiteral("Řádek tabulky má více buněk než tabulka sloupců"));
                ReadMemoAttributes(cell.Memo);
                ReadMemoText(cell.Memo);
                row.Cells.push_back(std::move(cell));
            });
            table->Rows.push_back(std::move(row));
        } else {
            UnknownChild(ATag);
        }
    });
    double width = 0, height = 0;
    for (double w : table->ColumnWidths)
        width += w;
    for (const TableRow &row : table->Rows)
        height += row.Height;
    // 1000 rows of 2000 mm would be allowed one by one, so the sums are capped at 8000 mm. Three
    // columns of 20 and two rows of 5 give 60 x 10.
    table->State.Bounds.setSize(QSizeF(qMin(width, MaxLength * 4), qMin(height, MaxLength * 4)));
    return table;
}

} // namespace

ReportTemplate ReportTemplateReader::Read(const QString &AText, const QString &AFileName)
{
    if (AText.size() > MaxTemplateBytes)
        throw TemplateError(AFileName, QString(), {}, QStringLiteral("Šablona je příliš velká"));
    return Reader(AText, AFileName).Read();
}

ReportTemplate ReportTemplateReader::ReadFile(const QString &AFileName)
{
    return Read(ReadText(AFileName), AFileName);
}

QString ReportTemplateReader::ReadText(const QString &AFileName)
{
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EReportError(QStringLiteral("Soubor sestavy \"%1\" nelze otevřít: %2").arg(AFileName, file.errorString()));
    if (file.size() > MaxTemplateBytes)
        throw TemplateError(AFileName, QString(), {}, QStringLiteral("Šablona je příliš velká"));
    const QByteArray bytes = file.readAll();
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    // Asked after the text has been made, because the decoding happens when the result becomes a
    // QString. Being stateless, the decoder also counts a sequence cut off at the end as an error.
    if (decoder.hasError())
        throw TemplateError(AFileName, QString(), {}, QStringLiteral("Šablona není v kódování UTF-8"));
    // Drops a byte order mark if the decoding left one, so the text starts with its real first
    // character.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

} // namespace report

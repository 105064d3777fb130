/*
 * Finds Czech firms in the ARES register and turns its XML replies into firm records, and also
 * opens web pages for the rest of the program. A search builds a query address, downloads the
 * reply with Get and passes it to TXMLAres::SetXML, which parses it into a node tree, recognises
 * the register by odpoved_typ and has an answer object read each Odpoved element.
 * TActionARESShowWWWFirm takes a shorter path and only opens the register's page for the current
 * firm number. Refused input, failed transfers and unreadable replies are raised as EMEAresError.
 * The page opener and the internet check are process-wide functions that can be replaced.
 */
#include "registers/MEAres.h"

#include "core/UMScopeGuards.h"
#include "core/UMain.h"
#include "core/base/UWendlorRegistry.h"
#include "platform/db/DataSet.h"

#include <QDesktopServices>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkInformation>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QRegularExpression>
#include <QUrlQuery>
#include <QXmlStreamReader>

#include <array>

namespace {

// Ties each kind to the name used in the query and the name that comes back in the reply. All six
// kinds can be opened as a page, but only aresStandard and aresBasic have an answer class that can
// be read. aresUnknown has no row.
const std::array<TAresRegisterTypeRec, 6> &RegisterTable()
{
    static const std::array<TAresRegisterTypeRec, 6> table{{
        {aresStandard, QStringLiteral("std"), QStringLiteral("Standard"),
         QStringLiteral("Základní dotaz na výpis identifikačních údajů"), QStringLiteral("Identifikační údaje")},
        {aresBasic, QStringLiteral("bas"), QStringLiteral("Basic"), QStringLiteral("Základní výpis z více registrů"),
         QStringLiteral("Základní výpis")},
        {aresOR, QStringLiteral("or"), QStringLiteral("Vypis_OR"), QStringLiteral("Výpis dat z obchodního rejstříku"),
         QStringLiteral("Výpis OR")},
        {aresRZP, QStringLiteral("rzp"), QStringLiteral("Vypis_RZP"),
         QStringLiteral("Výpis dat z registru živnostenského podnikání"), QStringLiteral("Výpis ŽR")},
        {aresRES, QStringLiteral("res"), QStringLiteral("Vypis_RES"),
         QStringLiteral("Výpis dat ze statistického registru ekonomických subjektů"), QStringLiteral("Výpis RES")},
        {aresVREO, QStringLiteral("vreo"), QStringLiteral("Vypis_VREO"),
         QStringLiteral("Elektronický opis veřejného rejstříku"), QStringLiteral("Výpis VREO")},
    }};
    return table;
}

QString UnknownRegisterMessage()
{
    return QStringLiteral("Neznámý typ registru ARES");
}

// XML names are case-sensitive by standard; here elements, attributes and register names are
// deliberately matched without regard to case.
bool SameName(const QString &A, const QString &B)
{
    return A.compare(B, Qt::CaseInsensitive) == 0;
}

// A query value as the register's CGI reads it: QUrlQuery leaves "+"
// alone, which a server takes for a blank.
QString QueryValue(const QString &AValue)
{
    QString value = AValue;
    // The percent sign has to be replaced first. Done later, it would encode the signs added by
    // the other steps, and "+" would end as "%252B" instead of "%2B". For example, "A+B&C" becomes
    // "A%2BB%26C".
    value.replace(QLatin1Char('%'), QStringLiteral("%25"));
    value.replace(QLatin1Char('+'), QStringLiteral("%2B"));
    value.replace(QLatin1Char('&'), QStringLiteral("%26"));
    value.replace(QLatin1Char('#'), QStringLiteral("%23"));
    value.replace(QLatin1Char('='), QStringLiteral("%3D"));
    return value;
}

QUrl WithQuery(QUrl AUrl, const QList<std::pair<QString, QString>> &AItems)
{
    QUrlQuery query;
    for (const auto &[key, value] : AItems)
        query.addQueryItem(key, QueryValue(value));
    // Replaces any query the address already had; the caller's own QUrl is untouched because AUrl
    // is a copy.
    AUrl.setQuery(query);
    return AUrl;
}

TMWebPageOpener &UrlOpener()
{
    // Created at the first call, so an opener can be set at any moment of start-up. An empty
    // function means that the desktop's browser is used.
    static TMWebPageOpener opener;
    return opener;
}

TMInternetCheck &InternetCheck()
{
    static TMInternetCheck check;
    return check;
}

} // namespace

// ---------------------------------------------------------------- kinds

TAresRegisterTypeRec TAresRegisterTypeRec::GetARESRegister(TARESRegisterType AType)
{
    for (const TAresRegisterTypeRec &row : RegisterTable())
        if (row.ARESRegType == AType)
            return row;
    // An unknown kind is not an error here: the row comes back with empty texts, and GetARESURL
    // recognises it by the empty DotazPostfix.
    return {};
}

// Unlike GetARESRegister this raises for an unknown name, because a reply of an unknown type
// cannot be read any further.
TAresRegisterTypeRec TAresRegisterTypeRec::FindARESRegisterByOdpoved(const QString &AOdpovedTyp)
{
    for (const TAresRegisterTypeRec &row : RegisterTable())
        if (SameName(row.Odpoved_typ, AOdpovedTyp))
            return row;
    throw EMEAresError(QStringLiteral("Neznámý typ registru ARES. odpoved_typ=\"%1\"").arg(AOdpovedTyp));
}

QUrl TAresRegisterTypeRec::GetARESURL(TARESRegisterType AType, const QString &ABaseURL)
{
    const TAresRegisterTypeRec row = GetARESRegister(AType);
    if (row.DotazPostfix.isEmpty())
        throw EMEAresError(UnknownRegisterMessage());
    QString base = ABaseURL;
    // A configured address may end with one slash or several; the path added below brings its own.
    // The aresBasic kind then ends in "darv_bas.cgi".
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return QUrl(base + QStringLiteral("/cgi-bin/ares/darv_%1.cgi").arg(row.DotazPostfix));
}

// ---------------------------------------------------------------- address

QString TARESAdresa::FormatPSC(const QString &APsc)
{
    QString psc = APsc;
    psc.remove(QLatin1Char(' '));
    // "11000" and "110 00" both give "110 00". Only the length is tested, and a code of another
    // length is returned exactly as it came, including its blanks.
    if (psc.size() == 5)
        return psc.left(3) + QLatin1Char(' ') + psc.right(2);
    return APsc;
}

// CisloDoAdresy is preferred and CisloDomovni is used only when it is blank. Street "Dlouhá",
// house number "12", code "11000" and town "Praha" with the delimiter ", " give "Dlouhá 12, 110 00
// Praha". The delimiter is written even when the street is empty, so such a result begins with it.
QString TARESAdresa::GetAdresa(const QString &ADelimiter) const
{
    QString result = Ulice;
    if (!CisloDoAdresy.trimmed().isEmpty())
        result += QLatin1Char(' ') + CisloDoAdresy;
    else if (!CisloDomovni.trimmed().isEmpty())
        result += QLatin1Char(' ') + CisloDomovni;
    result += ADelimiter + FormatPSC(Psc);
    if (!Obec.isEmpty())
        result += QLatin1Char(' ') + Obec;
    return result;
}

namespace {

void LoadAdresa(TARESAdresa &AAdresa, const TAresXmlNode &ANode)
{
    // Elements missing from the reply are simply not visited below, so values of an earlier
    // address have to go first.
    AAdresa.Clear();
    for (const auto &child : ANode.Children) {
        const QString &name = child->Name;
        // Accepts the long element name or its short form, which lets one function read the
        // addresses of both the standard and the basic reply.
        const auto is = [&](const char *A, const char *B = nullptr) {
            return SameName(name, QLatin1String(A)) || (B && SameName(name, QLatin1String(B)));
        };
        // Text that is not a number gives the ID 0. Elements not named in this chain are skipped.
        if (is("ID_adresy"))
            AAdresa.ID = child->Text.toInt();
        else if (is("Nazev_okresu", "NOK"))
            AAdresa.Okres = child->Text;
        else if (is("Nazev_obce", "N"))
            AAdresa.Obec = child->Text;
        else if (is("Nazev_casti_obce", "NCO"))
            AAdresa.CastObce = child->Text;
        else if (is("Nazev_ulice", "NU"))
            AAdresa.Ulice = child->Text;
        else if (is("Cislo_domovni", "CD"))
            AAdresa.CisloDomovni = child->Text;
        else if (is("Cislo_do_adresy", "CA"))
            AAdresa.CisloDoAdresy = child->Text;
        else if (is("PSC"))
            AAdresa.Psc = child->Text;
    }
}

} // namespace

// ---------------------------------------------------------------- nodes

QString TAresXmlNode::Attribute(const QString &AName) const
{
    // A missing attribute and an empty one both give an empty string.
    for (const auto &[name, value] : Attributes)
        if (SameName(name, AName))
            return value;
    return {};
}

// Searches the direct children only and returns the first match. The node stays owned by its
// parent, so the pointer is valid only as long as the tree is.
const TAresXmlNode *TAresXmlNode::Child(const QString &AName) const
{
    for (const auto &child : Children)
        if (SameName(child->Name, AName))
            return child.get();
    return nullptr;
}

// Lets the loaders read optional elements without testing for them; an absent element looks the
// same as an empty one.
QString TAresXmlNode::ChildText(const QString &AName) const
{
    const TAresXmlNode *child = Child(AName);
    return child ? child->Text : QString();
}

std::unique_ptr<TAresXmlNode> TXMLAres::ParseDocument(const QByteArray &AXML)
{
    QXmlStreamReader reader(AXML);
    std::unique_ptr<TAresXmlNode> root;
    // The path from the root to the element being read. The raw pointers stay valid while Children
    // grows, because the vector moves the unique_ptrs and not the nodes.
    std::vector<TAresXmlNode *> open;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        // Refusing a document type definition means that no entities declared in the reply are
        // ever expanded.
        case QXmlStreamReader::DTD:
            throw EMEAresError(QStringLiteral("Odpověď registru ARES obsahuje definici typu dokumentu"));
        case QXmlStreamReader::EntityReference:
            throw EMEAresError(QStringLiteral("Odpověď registru ARES obsahuje neznámou entitu"));
        case QXmlStreamReader::StartElement: {
            auto node = std::make_unique<TAresXmlNode>();
            // This is the local name without the namespace prefix, so "D:VBAS" is stored as "VBAS"
            // and the lookups do not depend on the prefixes used.
            node->Name = reader.name().toString();
            for (const QXmlStreamAttribute &attribute : reader.attributes())
                node->Attributes.append({attribute.name().toString(), attribute.value().toString()});
            // Taken before the node is moved into the tree, since node is null afterwards.
            TAresXmlNode *raw = node.get();
            if (open.empty()) {
                if (root)
                    throw EMEAresError(QStringLiteral("Odpověď registru ARES není platný dokument XML"));
                root = std::move(node);
            } else {
                open.back()->Children.push_back(std::move(node));
            }
            open.push_back(raw);
            break;
        }
        case QXmlStreamReader::EndElement:
            // Trimmed only at the end, because the text may arrive in several pieces and a blank
            // between two of them belongs to the value. The stack cannot be empty here: the reader
            // reports an unmatched end tag as an error instead.
            open.back()->Text = open.back()->Text.trimmed();
            open.pop_back();
            break;
        case QXmlStreamReader::Characters:
            if (!open.empty())
                open.back()->Text += reader.text();
            break;
        // Comments and the like are ignored. An error token also lands here; atEnd() is then true
        // and the loop ends.
        default:
            break;
        }
    }
    // The loop ends in the same way for a complete document and a broken one, so a reply cut off
    // in the middle is recognised only here.
    if (reader.hasError() || !root)
        throw EMEAresError(QStringLiteral("Odpověď registru ARES není platný dokument XML: %1")
                               .arg(reader.hasError() ? reader.errorString() : QStringLiteral("prázdná odpověď")));
    return root;
}

// ---------------------------------------------------------------- answers

void TXMLAresZaznam::LoadFromNode(const TAresXmlNode &ANode)
{
    FVyhledanoDle = ANode.ChildText(QStringLiteral("Vyhledano_dle"));
    FObchodniFirma = ANode.ChildText(QStringLiteral("Obchodni_firma"));
    FIC = ANode.ChildText(QStringLiteral("ICO"));
    FPriznaky.FText = ANode.ChildText(QStringLiteral("Priznaky_subjektu"));
    // The address lies two levels down and either level may be missing, so a previous address must
    // not survive.
    FAdresa.Clear();
    if (const TAresXmlNode *identifikace = ANode.Child(QStringLiteral("Identifikace")))
        if (const TAresXmlNode *adresa = identifikace->Child(QStringLiteral("Adresa_ARES")))
            LoadAdresa(FAdresa, *adresa);
}

void TXMLAresOdpoved::LoadFromNode(const TAresXmlNode &ANode, bool ARaiseError)
{
    Clear();
    if (const TAresXmlNode *error = ANode.Child(QStringLiteral("Error"))) {
        // The error is stored before the throw. With ARaiseError false the caller can read it from
        // the object, and loading goes on; a code that is not a number becomes 0.
        FError.Kod = error->ChildText(QStringLiteral("Error_kod")).toInt();
        FError.Text = error->ChildText(QStringLiteral("Error_text"));
        if (ARaiseError)
            throw EMEAresError(QStringLiteral("Chybové hlášení ARES:\r\n%1").arg(FError.Text));
    }
}

std::unique_ptr<TXMLAresOdpoved> TXMLAresOdpoved::CreateXMLARESOdpoved(TARESRegisterType AType)
{
    switch (AType) {
    case aresStandard:
        return std::make_unique<TXMLAresOdpovedStandard>();
    case aresBasic:
        return std::make_unique<TXMLAresOdpovedBasic>();
    // The remaining kinds have table rows for opening their pages, but no class that could read
    // their replies.
    default:
        throw EMEAresError(UnknownRegisterMessage());
    }
}

void TXMLAresOdpovedStandard::Clear()
{
    TXMLAresOdpoved::Clear();
    FZaznamy.clear();
    // -1 means that the reply gave no usable count, which is different from 0 for nothing found.
    FPocetZaznamu = -1;
    FTypVyhledani.clear();
}

void TXMLAresOdpovedStandard::LoadFromNode(const TAresXmlNode &ANode, bool ARaiseError)
{
    TXMLAresOdpoved::LoadFromNode(ANode, ARaiseError);
    bool ok = false;
    // The count is what the reply states, "3" giving 3 and a missing element -1. The records
    // actually read are in FZaznamy and are not compared with it.
    const int count = ANode.ChildText(QStringLiteral("Pocet_zaznamu")).toInt(&ok);
    FPocetZaznamu = ok ? count : -1;
    FTypVyhledani = ANode.ChildText(QStringLiteral("Typ_vyhledani"));
    for (const auto &child : ANode.Children)
        if (SameName(child->Name, QStringLiteral("Zaznam"))) {
            auto zaznam = std::make_unique<TXMLAresZaznam>(this);
            zaznam->LoadFromNode(*child);
            FZaznamy.push_back(std::move(zaznam));
        }
}

// Uses the first record only, even when a search by name found more. Without records the result is
// a default TARESFirmRec, not an error.
TARESFirmRec TXMLAresOdpovedStandard::FirmRec() const
{
    TARESFirmRec firm;
    if (!FZaznamy.empty()) {
        const TXMLAresZaznam &first = *FZaznamy.front();
        firm.IC = first.IC();
        firm.DIC = first.DIC();
        firm.Jmeno = first.ObchodniFirma();
        firm.Adresa = first.Adresa();
    }
    return firm;
}

void TXMLAresOdpovedBasic::Clear()
{
    TXMLAresOdpoved::Clear();
    FFirm.Clear();
}

void TXMLAresOdpovedBasic::LoadFromNode(const TAresXmlNode &ANode, bool ARaiseError)
{
    TXMLAresOdpoved::LoadFromNode(ANode, ARaiseError);
    const TAresXmlNode *subject = nullptr;
    // The loop does not stop at a match, so with several VBAS elements the last one would be used.
    for (const auto &child : ANode.Children)
        if (SameName(child->Name, QStringLiteral("VBAS")))
            subject = child.get();
    // An answer without VBAS is not an error; the method returns without filling the firm.
    if (!subject)
        return;
    FFirm.IC = subject->ChildText(QStringLiteral("ICO"));
    FFirm.DIC = subject->ChildText(QStringLiteral("DIC"));
    FFirm.Jmeno = subject->ChildText(QStringLiteral("OF"));
    if (const TAresXmlNode *adresa = subject->Child(QStringLiteral("AA")))
        LoadAdresa(FFirm.Adresa, *adresa);
}

void TXMLAres::Clear()
{
    FOdpovedi.clear();
    FOdpovedPocet = -1;
    FOdpovedTyp.clear();
    FARESRegType = aresUnknown;
}

int TXMLAres::SetXML(const QByteArray &AXML)
{
    // Done before parsing, so a reply that fails to parse does not leave the previous answers in
    // place.
    Clear();
    const std::unique_ptr<TAresXmlNode> root = ParseDocument(AXML);
    bool ok = false;
    const int count = root->Attribute(QStringLiteral("odpoved_pocet")).toInt(&ok);
    FOdpovedPocet = ok ? count : -1;
    FOdpovedTyp = root->Attribute(QStringLiteral("odpoved_typ"));
    // The kind is taken from the reply and not from the request, and it decides which class reads
    // the answers below.
    FARESRegType = TAresRegisterTypeRec::FindARESRegisterByOdpoved(FOdpovedTyp).ARESRegType;
    for (const auto &child : root->Children) {
        if (!SameName(child->Name, QStringLiteral("Odpoved")))
            continue;
        std::unique_ptr<TXMLAresOdpoved> answer = TXMLAresOdpoved::CreateXMLARESOdpoved(FARESRegType);
        // An Error element in any answer raises and stops the loading; answers read before it
        // remain in the list until the next Clear.
        answer->LoadFromNode(*child, true);
        FOdpovedi.push_back(std::move(answer));
    }
    return PocetOdpovedi();
}

// ---------------------------------------------------------------- query

TXMLAresWWW::TXMLAresWWW(const QString &ABaseURL) : FBaseURL(ABaseURL)
{
    // An empty address selects the host from the program's registry settings.
    if (FBaseURL.isEmpty())
        FBaseURL = WendlorRegistry().AresHost();
}

QUrl TXMLAresWWW::ICURL(const QString &AIC, TARESRegisterType AType) const
{
    // CheckIC raises before an address is built. It only asks for a number, so a text that
    // IsValidIC refuses for its length can still be queried.
    CheckIC(AIC);
    return WithQuery(TAresRegisterTypeRec::GetARESURL(AType, FBaseURL), {{QStringLiteral("ico"), AIC.trimmed()}});
}

QUrl TXMLAresWWW::NameURL(const QString &AName, TARESRegisterType AType) const
{
    IsValidFirmName(AName, true);
    // The trimmed name is sent in double quotes, and QueryValue encodes its special characters:
    // Alfa+Beta goes out as "Alfa%2BBeta".
    return WithQuery(TAresRegisterTypeRec::GetARESURL(AType, FBaseURL),
                     {{QStringLiteral("obchodni_firma"), QLatin1Char('"') + AName.trimmed() + QLatin1Char('"')},
                      {QStringLiteral("max_pocet"), QStringLiteral("150")}});
}

// The same CGI as for ICURL with xml=1 added; this address goes to the browser and its reply is
// not parsed here.
QUrl TXMLAresWWW::RegisterPageURL(const QString &AIC, TARESRegisterType AType) const
{
    CheckIC(AIC);
    return WithQuery(TAresRegisterTypeRec::GetARESURL(AType, FBaseURL),
                     {{QStringLiteral("ico"), AIC.trimmed()}, {QStringLiteral("xml"), QStringLiteral("1")}});
}

int TXMLAresWWW::FindIC(const QString &AIC, TARESRegisterType AType)
{
    return Query(ICURL(AIC, AType));
}

int TXMLAresWWW::FindObchodniFirma(const QString &AName, TARESRegisterType AType)
{
    return Query(NameURL(AName, AType));
}

void TXMLAresWWW::ShowARESRegister(const QString &AIC, TARESRegisterType AType) const
{
    OpenWebPage(RegisterPageURL(AIC, AType));
}

int TXMLAresWWW::Query(const QUrl &AUrl)
{
    // SetXML clears as well, but only once the download has succeeded. Clearing here keeps an
    // older result from being taken for the new one when Get raises.
    FXMLAres.Clear();
    return FXMLAres.SetXML(Get(AUrl));
}

QByteArray TXMLAresWWW::Get(const QUrl &AUrl) const
{
    const QString scheme = AUrl.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        throw EMEAresError(QStringLiteral("Adresa registru ARES musí začínat http:// nebo https://: %1")
                               .arg(AUrl.toString()));
    // A scope guard: the main window's lock is released on every way out, including the exceptions
    // below.
    TMUpdateLock<TMainForm> busy(MainForm());
    QNetworkAccessManager manager;
    QNetworkRequest request(AUrl);
    request.setTransferTimeout(FTimeout);
    // Redirects are followed, except from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = manager.get(request);
    QByteArray body;
    bool tooLarge = false;
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        body += reply->readAll();
        // The limit is tested with each piece, so an oversized reply is stopped on the way rather
        // than held whole in memory. The flag is set before abort(), because abort() itself emits
        // finished.
        if (body.size() > FMaxReplySize) {
            tooLarge = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Waits until finished, so the caller gets a plain synchronous result. If the reply had
    // already ended, its quit would have come before exec and the loop would never return. Mouse
    // and keyboard events are held back, so the user cannot start another action meanwhile.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // Picks up data that arrived after the last readyRead; an aborted reply has nothing more to
    // read.
    if (!tooLarge && reply->isOpen())
        body += reply->readAll();
    const QNetworkReply::NetworkError error = reply->error();
    const QString errorText = reply->errorString();
    reply->deleteLater();
    // Must come before the test for a cancelled operation: abort() leaves the same error code, and
    // an oversized reply would be reported as a timeout.
    if (tooLarge || body.size() > FMaxReplySize)
        throw EMEAresError(QStringLiteral("Odpověď registru ARES je větší než %1 bajtů").arg(FMaxReplySize));
    // With the size ruled out, this is the transfer timeout set above. The query is left out of
    // the message, so it does not repeat the number or name searched for.
    if (error == QNetworkReply::OperationCanceledError)
        throw EMEAresError(QStringLiteral("%1: časový limit vypršel").arg(AUrl.toString(QUrl::RemoveQuery)));
    if (error != QNetworkReply::NoError)
        throw EMEAresError(errorText);
    return body;
}

// ---------------------------------------------------------------- checks

bool IsValidIC(const QString &AText)
{
    const QString text = AText.trimmed();
    // "12345678" passes, "1234567" fails for its length and "00000000" for its value. Leading
    // zeros count towards the eight characters, so a number must not be stored without them.
    if (text.size() != 8)
        return false;
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    return ok && value > 0;
}

// Looser than IsValidIC: "123" passes here. Only the success of the conversion matters and its
// value is dropped.
void CheckIC(const QString &AText)
{
    const QString text = AText.trimmed();
    bool ok = false;
    text.toLongLong(&ok);
    if (!ok)
        throw EMEAresError(QStringLiteral("\"%1\" není platné IČ firmy").arg(text));
}

bool IsValidFirmName(const QString &AText, bool ARaise)
{
    int count = 0;
    // Counts letters and digits over the whole text; blanks and punctuation do not help to reach
    // the minimum.
    for (const QChar c : AText)
        count += c.isLetterOrNumber() ? 1 : 0;
    const bool valid = count >= AresMinFirmNameChars;
    if (!valid && ARaise)
        throw EMEAresError(QStringLiteral("Vyhledávání podle jména firmy musí obsahovat alespoň čtyři po sobě jsoucí znaky"));
    return valid;
}

QString GetFirmAddressText(const TARESFirmRec &AFirm)
{
    QString result = AFirm.Jmeno.trimmed();
    if (!result.isEmpty())
        result += QStringLiteral("\r\n");
    // The trim removes the line break that GetAdresa puts first when the firm has no street, so no
    // empty line follows the name.
    return result + AFirm.Adresa.GetAdresa(QStringLiteral("\r\n")).trimmed();
}

// ---------------------------------------------------------------- desktop

void SetWebPageOpener(TMWebPageOpener AOpener)
{
    UrlOpener() = std::move(AOpener);
}

bool OpenWebPage(const QUrl &AUrl)
{
    const QString scheme = AUrl.scheme().toLower();
    // Tested before either way of opening, so a replaced opener too receives only http and https
    // addresses. Anything else, such as file or mailto, raises.
    if (!AUrl.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        throw EMEAresError(QStringLiteral("Adresu \"%1\" nelze otevřít: jen http:// a https://").arg(AUrl.toString()));
    if (UrlOpener())
        return UrlOpener()(AUrl);
    return QDesktopServices::openUrl(AUrl);
}

bool OpenWebPageText(const QString &AText)
{
    const QString text = AText.trimmed();
    if (text.isEmpty())
        return false;
    const bool hasScheme = QRegularExpression(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:")).match(text).hasMatch();
    const QUrl url(hasScheme ? text : QStringLiteral("http://") + text, QUrl::StrictMode);
    if (!url.isValid())
        throw EMEAresError(QStringLiteral("Adresu \"%1\" nelze otevřít: jen http:// a https://").arg(text));
    return OpenWebPage(url);
}

void SetInternetCheck(TMInternetCheck ACheck)
{
    InternetCheck() = std::move(ACheck);
}

bool IsInternetConnected()
{
    if (InternetCheck())
        return InternetCheck()();
    // instance() is null until a backend is loaded. Where the platform offers none, the answer is
    // true, so that functions are not blocked merely because the state cannot be found out.
    if (!QNetworkInformation::instance() && !QNetworkInformation::loadDefaultBackend())
        return true;
    QNetworkInformation *info = QNetworkInformation::instance();
    if (!info || !info->supports(QNetworkInformation::Feature::Reachability))
        return true;
    // Unknown counts as connected for the same reason; a disconnected machine or one that reaches
    // only the local network or site gives false.
    const QNetworkInformation::Reachability reachability = info->reachability();
    return reachability == QNetworkInformation::Reachability::Online
           || reachability == QNetworkInformation::Reachability::Unknown;
}

// ---------------------------------------------------------------- actions

TActionARESShowWWWFirm::TActionARESShowWWWFirm(TARESRegisterType AType, QObject *AParent)
    : QAction(AParent), FAresRegType(AType)
{
    const TAresRegisterTypeRec row = TAresRegisterTypeRec::GetARESRegister(AType);
    setText(row.Caption);
    setToolTip(row.ARESDesc);
    setStatusTip(row.ARESDesc);
    connect(this, &QAction::triggered, this, &TActionARESShowWWWFirm::ExecuteAction);
    // Stays disabled until UpdateEnabled finds a usable firm number.
    setEnabled(false);
}

void TActionARESShowWWWFirm::SetDataset(db::DataSet *ADataset, const QString &AICOFieldName)
{
    FDataset = ADataset;
    FICOFieldName = AICOFieldName;
    // CurrentIC prefers FICOSource to the dataset, so it has to be dropped for the dataset to take
    // effect.
    FICOSource = nullptr;
}

QString TActionARESShowWWWFirm::CurrentIC() const
{
    if (FICOSource)
        return FICOSource().trimmed();
    // No dataset, a closed or empty one and a missing field all give an empty number, which
    // IsValidIC then refuses.
    if (!FDataset || !FDataset->Active() || FDataset->IsEmpty() || !FDataset->FindField(FICOFieldName))
        return {};
    return FDataset->Value(FICOFieldName).toString().trimmed();
}

void TActionARESShowWWWFirm::UpdateEnabled()
{
    // The connection is asked about only when the number is valid, because && stops at the first
    // false.
    setEnabled(IsValidIC(CurrentIC()) && IsInternetConnected());
}

void TActionARESShowWWWFirm::ExecuteAction()
{
    const QString ic = CurrentIC();
    // Tested again because the dataset may have moved to another row since UpdateEnabled last ran;
    // the action then does nothing.
    if (!IsValidIC(ic))
        return;
    TXMLAresWWW(BaseURL).ShowARESRegister(ic, FAresRegType);
}

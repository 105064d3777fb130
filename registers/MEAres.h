#pragma once
// The client of ARES, the public Czech register of economic subjects: the
// register kinds, the request URLs, the XML replies read into answers and
// records, the checks of a company ID (IČ) and of a name searched for, and
// the actions that open a company's page of a register in the browser.
//
// A reply is read with QXmlStreamReader by local element names (the
// register's namespace prefixes vary), texts trimmed; a document with a DTD
// is refused, so no entity is ever expanded. The request is one GET through
// QNetworkAccessManager with a transfer timeout and a cap on the reply's
// size, waited for under the main window's busy lock.

#include "core/base/Exception.h"
#include "platform/db/DataSet.h"

#include <QAction>
#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <vector>

WENDLOR_DECLARE_EXCEPTION(EMEAresError, Exception)

enum TARESRegisterType { aresStandard, aresBasic, aresOR, aresRZP, aresRES, aresVREO, aresUnknown };

struct TAresRegisterTypeRec
{
    TARESRegisterType ARESRegType = aresUnknown;
    QString DotazPostfix;
    QString Odpoved_typ;
    QString ARESDesc;
    QString Caption;

    void Clear() { *this = TAresRegisterTypeRec(); }
    // The table row of a kind (the aresUnknown row for none).
    static TAresRegisterTypeRec GetARESRegister(TARESRegisterType AType);
    // The row whose reply type equals AOdpovedTyp without regard to case;
    // raises "Neznámý typ registru ARES. odpoved_typ=\"...\"" for none.
    static TAresRegisterTypeRec FindARESRegisterByOdpoved(const QString &AOdpovedTyp);
    // ABaseURL + "/cgi-bin/ares/darv_<postfix>.cgi"; a kind without a
    // postfix raises "Neznámý typ registru ARES".
    static QUrl GetARESURL(TARESRegisterType AType, const QString &ABaseURL);
};

struct TARESAdresa
{
    int ID = 0;
    int KodStatu = 0; // never filled by the register's replies
    QString Okres, Obec, CastObce, Ulice, CisloDomovni, CisloDoAdresy, Psc;

    void Clear() { *this = TARESAdresa(); }
    // Street and number, ADelimiter, post code and town.
    QString GetAdresa(const QString &ADelimiter) const;
    // "53002" → "530 02"; a text of another length after removing the
    // blanks is left as it was.
    static QString FormatPSC(const QString &APsc);
};

struct TARESFirmRec
{
    QString IC, DIC, Jmeno;
    TARESAdresa Adresa;

    void Clear() { *this = TARESFirmRec(); }
};

struct TARESFirmPriznaky
{
    QString FText;
};

struct TAresError
{
    int Kod = 0;
    QString Text;

    void Clear() { *this = TAresError(); }
};

// One element of a reply as read: local name, attributes by local name,
// trimmed text, children in document order.
struct TAresXmlNode
{
    QString Name;
    QList<std::pair<QString, QString>> Attributes;
    QString Text;
    std::vector<std::unique_ptr<TAresXmlNode>> Children;

    QString Attribute(const QString &AName) const;
    // The first child of that local name (case-insensitive); nullptr.
    const TAresXmlNode *Child(const QString &AName) const;
    QString ChildText(const QString &AName) const;
};

class TXMLAresOdpoved;

class TXMLAresBase
{
public:
    virtual ~TXMLAresBase() = default;
};

// One record of a standard answer.
class TXMLAresZaznam : public TXMLAresBase
{
public:
    explicit TXMLAresZaznam(TXMLAresOdpoved *AOdpoved) : FOdpoved(AOdpoved) {}
    void LoadFromNode(const TAresXmlNode &ANode);

    TXMLAresOdpoved *Odpoved() const { return FOdpoved; }
    const QString &VyhledanoDle() const { return FVyhledanoDle; }
    const QString &ObchodniFirma() const { return FObchodniFirma; }
    const QString &IC() const { return FIC; }
    const QString &DIC() const { return FDIC; }
    const TARESAdresa &Adresa() const { return FAdresa; }
    const TARESFirmPriznaky &Priznaky() const { return FPriznaky; }

private:
    TXMLAresOdpoved *FOdpoved;
    QString FVyhledanoDle, FObchodniFirma, FIC, FDIC;
    TARESAdresa FAdresa;
    TARESFirmPriznaky FPriznaky;
};

// One answer of a reply.
class TXMLAresOdpoved : public TXMLAresBase
{
public:
    virtual void Clear() { FError.Clear(); }
    // Reads the answer; an error element raises "Chybové hlášení
    // ARES:\r\n%s" when ARaiseError.
    virtual void LoadFromNode(const TAresXmlNode &ANode, bool ARaiseError);
    virtual TARESFirmRec FirmRec() const = 0;
    const TAresError &Error() const { return FError; }

    // A standard or basic answer; other kinds raise "Neznámý typ registru
    // ARES".
    static std::unique_ptr<TXMLAresOdpoved> CreateXMLARESOdpoved(TARESRegisterType AType);

private:
    TAresError FError;
};

class TXMLAresOdpovedStandard : public TXMLAresOdpoved
{
public:
    void Clear() override;
    void LoadFromNode(const TAresXmlNode &ANode, bool ARaiseError) override;
    // The first record's company; an empty one without records.
    TARESFirmRec FirmRec() const override;
    // The records read (the count the reply states is PocetZaznamuUvedeny).
    int PocetZaznamu() const { return static_cast<int>(FZaznamy.size()); }
    int PocetZaznamuUvedeny() const { return FPocetZaznamu; }
    const QString &TypVyhledani() const { return FTypVyhledani; }
    const TXMLAresZaznam &GetXMLAresZaznam(int AIndex) const { return *FZaznamy.at(static_cast<size_t>(AIndex)); }

private:
    std::vector<std::unique_ptr<TXMLAresZaznam>> FZaznamy;
    int FPocetZaznamu = -1;
    QString FTypVyhledani;
};

class TXMLAresOdpovedBasic : public TXMLAresOdpoved
{
public:
    void Clear() override;
    void LoadFromNode(const TAresXmlNode &ANode, bool ARaiseError) override;
    TARESFirmRec FirmRec() const override { return FFirm; }

private:
    TARESFirmRec FFirm;
};

// One reply document.
class TXMLAres : public TXMLAresBase
{
public:
    void Clear();
    // Reads a reply; answers the number of answers. A malformed document or
    // one with a DTD raises.
    int SetXML(const QByteArray &AXML);
    int PocetOdpovedi() const { return static_cast<int>(FOdpovedi.size()); }
    int OdpovedPocet() const { return FOdpovedPocet; }
    const QString &OdpovedTyp() const { return FOdpovedTyp; }
    TARESRegisterType ARESRegType() const { return FARESRegType; }
    const TXMLAresOdpoved &GetXMLAresOdpoved(int AIndex) const { return *FOdpovedi.at(static_cast<size_t>(AIndex)); }

    // The element tree of a document (the parser above uses it).
    static std::unique_ptr<TAresXmlNode> ParseDocument(const QByteArray &AXML);

private:
    std::vector<std::unique_ptr<TXMLAresOdpoved>> FOdpovedi;
    int FOdpovedPocet = -1;
    QString FOdpovedTyp;
    TARESRegisterType FARESRegType = aresUnknown;
};

// The query component: one GET per call.
class TXMLAresWWW
{
public:
    static constexpr int DefaultTimeout = 30000;            // ms without data
    static constexpr qint64 DefaultMaxReplySize = 4 << 20; // bytes

    // ABaseURL empty: the AresHost setting.
    explicit TXMLAresWWW(const QString &ABaseURL = QString());

    const QString &BaseURL() const { return FBaseURL; }
    void SetBaseURL(const QString &AValue) { FBaseURL = AValue; }
    int Timeout() const { return FTimeout; }
    void SetTimeout(int AValue) { FTimeout = AValue; }
    qint64 MaxReplySize() const { return FMaxReplySize; }
    void SetMaxReplySize(qint64 AValue) { FMaxReplySize = AValue; }

    // The request URLs: "?ico=" with the trimmed IČ (after CheckIC);
    // "?obchodni_firma=" with the name in double quotes and max_pocet=150
    // (after IsValidFirmName), every value encoded so that none of "&",
    // "#", "+" or "=" changes the query.
    QUrl ICURL(const QString &AIC, TARESRegisterType AType) const;
    QUrl NameURL(const QString &AName, TARESRegisterType AType) const;
    // The register's page of a company: "?ico=<IČ>&xml=1".
    QUrl RegisterPageURL(const QString &AIC, TARESRegisterType AType) const;

    int FindIC(const QString &AIC, TARESRegisterType AType);
    int FindObchodniFirma(const QString &AName, TARESRegisterType AType);
    // Opens the register's page of the company in the browser.
    void ShowARESRegister(const QString &AIC, TARESRegisterType AType) const;

    const TXMLAres &XMLAres() const { return FXMLAres; }

    // GETs AUrl; raises the transport's error, "...: časový limit
    // vypršel" after Timeout ms without data, and an error when the reply
    // grows over MaxReplySize.
    QByteArray Get(const QUrl &AUrl) const;

private:
    int Query(const QUrl &AUrl);

    QString FBaseURL;
    int FTimeout = DefaultTimeout;
    qint64 FMaxReplySize = DefaultMaxReplySize;
    TXMLAres FXMLAres;
};

// The trimmed text has 8 characters and is an integer above 0.
bool IsValidIC(const QString &AText);
// Raises "\"<IČ>\" není platné IČ firmy" when the trimmed text is no integer.
void CheckIC(const QString &AText);
// The fewest letters and digits a name searched for must keep. The
// message speaks of "at least four characters in a row"; the program asks
// for five, so that the search dialog's rule (a trimmed name longer than
// four characters) and the check agree.
constexpr int AresMinFirmNameChars = 5;
// Whether the name keeps enough letters and digits; with ARaise a short
// name raises "Vyhledávání podle jména firmy musí obsahovat alespoň čtyři
// po sobě jsoucí znaky".
bool IsValidFirmName(const QString &AText, bool ARaise);
// Trimmed name, CR LF, the trimmed address with CR LF as delimiter.
QString GetFirmAddressText(const TARESFirmRec &AFirm);

// Opens http(s) pages in the browser (QDesktopServices); other schemes are
// refused. Replaceable for tests; answers whether it opened.
using TMWebPageOpener = std::function<bool(const QUrl &AUrl)>;
void SetWebPageOpener(TMWebPageOpener AOpener);
bool OpenWebPage(const QUrl &AUrl);
// A typed address ("www.firma.cz" or "https://…"): without a scheme it is
// taken as http://; anything but http and https is refused with a Czech
// message. An empty text does nothing.
bool OpenWebPageText(const QString &AText);

// Whether the computer reports a connection to the internet
// (QNetworkInformation; no backend counts as online). Replaceable.
using TMInternetCheck = std::function<bool()>;
void SetInternetCheck(TMInternetCheck ACheck);
bool IsInternetConnected();

// Opens a company's page of a register: enabled while the computer is
// online and the IČ source gives a valid IČ.
class TActionARESShowWWWFirm : public QAction
{
    Q_OBJECT
public:
    TActionARESShowWWWFirm(TARESRegisterType AType, QObject *AParent);

    TARESRegisterType AresRegType() const { return FAresRegType; }
    // The IČ from the dataset's current row.
    void SetDataset(db::DataSet *ADataset, const QString &AICOFieldName);
    db::DataSet *Dataset() const { return FDataset; }
    const QString &ICOFieldName() const { return FICOFieldName; }
    // The IČ from elsewhere (a list that is no dataset).
    void SetICOSource(std::function<QString()> ASource) { FICOSource = std::move(ASource); }
    QString CurrentIC() const;

    void UpdateEnabled();
    void ExecuteAction();

    // The base URL of the pages (empty: the setting).
    QString BaseURL;

private:
    TARESRegisterType FAresRegType;
    QPointer<db::DataSet> FDataset;
    QString FICOFieldName;
    std::function<QString()> FICOSource;
};

#define WENDLOR_ARES_ACTION(Name, Kind)                                                            \
    class Name : public TActionARESShowWWWFirm                                                     \
    {                                                                                              \
    public:                                                                                        \
        explicit Name(QObject *AParent) : TActionARESShowWWWFirm(Kind, AParent) {}                  \
    };
WENDLOR_ARES_ACTION(TActionARESShowWWWFirmStandard, aresStandard)
WENDLOR_ARES_ACTION(TActionARESShowWWWFirmBasic, aresBasic)
WENDLOR_ARES_ACTION(TActionARESShowWWWFirmOR, aresOR)
WENDLOR_ARES_ACTION(TActionARESShowWWWFirmRZP, aresRZP)
WENDLOR_ARES_ACTION(TActionARESShowWWWFirmRES, aresRES)
#undef WENDLOR_ARES_ACTION

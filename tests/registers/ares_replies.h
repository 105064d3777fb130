/*
 * Builds register replies as UTF-8 bytes by joining text, from small pieces up to whole documents.
 * Root writes the outer element and the namespace prefixes; Zaznam makes one record, Standard
 * wraps records into an answer, and the remaining functions give ready replies for particular
 * cases. The fragments use prefixes that only Root declares, so they can be parsed only inside it.
 * The tests compare against these exact names, numbers and addresses, so a change here must be
 * matched there.
 */
#pragma once
// Replies of the business register as the tests serve them: written here
// after the register's documented answer format (namespaced elements, the
// answer type on the root).

#include <QByteArray>
#include <QString>

namespace aresreplies {

// ACount is the number of answers on the root, not of records within one. Type and body are
// inserted as they are, so the body must already be well-formed and escaped.
inline QByteArray Root(const char *AType, int ACount, const QByteArray &ABody)
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<are:Ares_odpovedi xmlns:are=\"urn:test:ares_answer\" xmlns:dtt=\"urn:test:ares_datatypes\" "
                      "xmlns:D=\"urn:test:ares_answer_basic\" odpoved_pocet=\"")
           + QByteArray::number(ACount) + "\" odpoved_typ=\"" + AType + "\">\n" + ABody + "</are:Ares_odpovedi>\n";
}

// One record of a standard answer, the address with the long element names.
inline QByteArray Zaznam(const char *AIC, const QString &AName, const char *AUlice, const char *ACisloDomovni,
                         const char *ACisloDoAdresy, const char *APsc, const char *AObec)
{
    QByteArray address = QByteArray("<dtt:ID_adresy>21700</dtt:ID_adresy><dtt:Nazev_okresu>Pardubice</dtt:Nazev_okresu>")
                         + "<dtt:Nazev_obce>" + AObec + "</dtt:Nazev_obce>"
                         + "<dtt:Nazev_casti_obce>Zelené Předměstí</dtt:Nazev_casti_obce>"
                         + "<dtt:Nazev_ulice>" + AUlice + "</dtt:Nazev_ulice>"
                         + "<dtt:Cislo_domovni>" + ACisloDomovni + "</dtt:Cislo_domovni>";
    // A null pointer leaves the element out altogether, which is how a firm with only a house
    // number is made.
    if (ACisloDoAdresy)
        address += QByteArray("<dtt:Cislo_do_adresy>") + ACisloDoAdresy + "</dtt:Cislo_do_adresy>";
    // The element Neznamy stands for one the reader does not know: it has to be passed over
    // without an error.
    address += QByteArray("<dtt:PSC>") + APsc + "</dtt:PSC><dtt:Neznamy>x</dtt:Neznamy>";
    // The blanks around the name are there for the reader to trim, and the name is escaped, so
    // Kovo & Syn is sent as Kovo &amp; Syn. The other values are not escaped and must be free of
    // markup.
    return QByteArray("<are:Zaznam>\n  <are:Vyhledano_dle>OF</are:Vyhledano_dle>\n  <are:Obchodni_firma>  ")
           + AName.toHtmlEscaped().toUtf8() + "  </are:Obchodni_firma>\n  <are:ICO>" + AIC
           + "</are:ICO>\n  <are:Identifikace><are:Adresa_ARES>" + address
           + "</are:Adresa_ARES></are:Identifikace>\n  <are:Priznaky_subjektu>NAAANANNNN</are:Priznaky_subjektu>\n"
             "</are:Zaznam>\n";
}

// ACount is written as given and not counted from ARecords, so the caller has to keep the two in
// step.
inline QByteArray Standard(const QByteArray &ARecords, int ACount)
{
    return Root("Standard", 1,
                "<are:Odpoved><are:Pocet_zaznamu>" + QByteArray::number(ACount)
                    + "</are:Pocet_zaznamu><are:Typ_vyhledani>FREE</are:Typ_vyhledani>\n" + ARecords
                    + "</are:Odpoved>\n");
}

inline QByteArray StandardNone()
{
    return Standard(QByteArray(), 0);
}

inline QByteArray StandardOne()
{
    // The same firm and address as Basic gives for this number and name, so that the two formats
    // can be compared.
    return Standard(Zaznam("12345678", QStringLiteral("Kovo & Syn s.r.o."), "Pražská", "1234", "1234/5", "53002",
                           "Pardubice"),
                    1);
}

inline QByteArray StandardSeveral()
{
    // The order matters: Svařovna comes first and so is the firm of the answer, while Armatury
    // comes last and moves to the top only when sorted by name. Postal codes appear both with and
    // without the blank.
    return Standard(Zaznam("27074358", QStringLiteral("Svařovna Šťastný a.s."), "Dlouhá", "12", nullptr, "530 02",
                           "Pardubice")
                        + Zaznam("12345678", QStringLiteral("Kovo & Syn s.r.o."), "Pražská", "1234", "1234/5", "53002",
                                 "Pardubice")
                        + Zaznam("45274649", QStringLiteral("Armatury Brno, s.r.o."), "Vídeňská", "55", nullptr,
                                 "63900", "Brno"),
                    3);
}

// A basic answer (type in lower case), the address with the short names.
inline QByteArray Basic(const char *AIC, const QString &AName)
{
    // The tax number is CZ followed by AIC, but the address is fixed: whatever firm is asked for
    // gets Pražská 1234/5.
    return Root("basic", 1,
                QByteArray("<are:Odpoved><D:PID>1</D:PID><D:VBAS><D:ICO zdroj=\"OR\">") + AIC
                    + "</D:ICO><D:DIC zdroj=\"DPH\">CZ" + AIC + "</D:DIC><D:OF zdroj=\"OR\">" + AName.toHtmlEscaped().toUtf8()
                    + "</D:OF><D:AA><D:IDA>21700</D:IDA><D:NOK>Pardubice</D:NOK><D:N>Pardubice</D:N>"
                      "<D:NCO>Zelené Předměstí</D:NCO><D:NU>Pražská</D:NU><D:CD>1234</D:CD><D:CA>1234/5</D:CA>"
                      "<D:PSC>53002</D:PSC></D:AA></D:VBAS></are:Odpoved>\n");
}

inline QByteArray Error(const char *AText)
{
    // The type on the root is a valid one, so only the error element tells this reply from a
    // normal answer. AText is not escaped.
    return Root("Standard", 1,
                QByteArray("<are:Odpoved><are:Error><dtt:Error_kod>7</dtt:Error_kod><dtt:Error_text>") + AText
                    + "</dtt:Error_text></are:Error></are:Odpoved>\n");
}

inline QByteArray UnknownType()
{
    // The type is refused by its name on the root, so an empty answer is enough.
    return Root("Vypis_XYZ", 1, "<are:Odpoved/>\n");
}

} // namespace aresreplies

/*
 * Answers two questions for an editor holding unfinished XML: which element a byte position
 * belongs to, and how a new attribute value must be spelled. TemplateElementAt scans from the
 * start of the text on each call, keeping a stack of the elements still open, and leaves each
 * start tag to ReadStartTag. That records the attributes with their byte ranges and passes the raw
 * values through DecodeValue. EscapeAttributeValue goes the other way, from a value to bytes for
 * the text. Nothing is kept between calls.
 */
#include "platform/report/ReportTemplateText.h"

namespace report {

namespace {

bool IsSpace(char AChar)
{
    return AChar == ' ' || AChar == '\t' || AChar == '\n' || AChar == '\r';
}

// Where ANeedle starts at or after AFrom; the text's end when it is not there.
qsizetype FindOrEnd(QByteArrayView AText, qsizetype AFrom, QByteArrayView ANeedle)
{
    // Giving the end instead of -1 lets callers add the terminator's length at once. For an
    // unclosed comment the sum lies past the text, which simply ends the caller's loop.
    const qsizetype at = AText.indexOf(ANeedle, AFrom);
    return at < 0 ? AText.size() : at;
}

// The value of a character or entity reference (without '&' and ';'), or
// nothing when it is none of XML's.
std::optional<QString> ResolveReference(const QString &AName)
{
    if (AName == QLatin1String("lt"))
        return QStringLiteral("<");
    if (AName == QLatin1String("gt"))
        return QStringLiteral(">");
    if (AName == QLatin1String("amp"))
        return QStringLiteral("&");
    if (AName == QLatin1String("quot"))
        return QStringLiteral("\"");
    if (AName == QLatin1String("apos"))
        return QStringLiteral("'");
    if (AName.startsWith(QLatin1Char('#'))) {
        bool ok = false;
        // "#x41" is read as hexadecimal 41 and "#65" as decimal 65, both 'A'. Only a small 'x'
        // marks hexadecimal, as in XML.
        const uint code = AName.startsWith(QLatin1String("#x")) ? AName.mid(2).toUInt(&ok, 16) : AName.mid(1).toUInt(&ok, 10);
        // Zero, codes above the Unicode range and lone surrogates are no characters, so they end
        // as unresolved and the reference stays in the value as typed.
        if (ok && code > 0 && code <= 0x10FFFF && !QChar::isSurrogate(code)) {
            const char32_t ucs4 = code;
            return QString::fromUcs4(&ucs4, 1);
        }
    }
    return std::nullopt;
}

// Replaces the references in one pass, so the output is never decoded twice: "&amp;lt;" gives
// "&lt;" and not "<". Anything that does not resolve, such as a bare '&', is kept literally.
QString DecodeValue(QByteArrayView ARaw)
{
    const QString raw = QString::fromUtf8(ARaw);
    QString value;
    value.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw[i] == QLatin1Char('&')) {
            const qsizetype semicolon = raw.indexOf(QLatin1Char(';'), i + 1);
            // False both when there is no semicolon (-1) and for "&;", which has no name.
            if (semicolon > i + 1) {
                if (const auto resolved = ResolveReference(raw.mid(i + 1, semicolon - i - 1))) {
                    value += *resolved;
                    // The loop's own ++i then steps over the semicolon.
                    i = semicolon;
                    continue;
                }
            }
        }
        value += raw[i];
    }
    return value;
}

// The start tag at ABegin ('<' followed by a name). A tag cut short by the
// next '<' (one being typed) ends there.
TemplateTextElement ReadStartTag(QByteArrayView AText, qsizetype ABegin)
{
    const qsizetype n = AText.size();
    // Stops at the first byte that cannot belong to a name. It may return AFrom itself, which the
    // attribute loop has to handle.
    auto nameEnd = [&](qsizetype AFrom) {
        qsizetype i = AFrom;
        while (i < n && !IsSpace(AText[i]) && AText[i] != '=' && AText[i] != '>' && AText[i] != '/' && AText[i] != '<')
            ++i;
        return i;
    };
    auto skipSpaces = [&](qsizetype AFrom) {
        while (AFrom < n && IsSpace(AText[AFrom]))
            ++AFrom;
        return AFrom;
    };

    TemplateTextElement element;
    element.Begin = ABegin;
    qsizetype i = nameEnd(ABegin + 1);
    element.Tag = QString::fromUtf8(AText.sliced(ABegin + 1, i - ABegin - 1));
    // Stays so when the text runs out before the tag is closed; the other exits of the loop set
    // their own end.
    element.End = n;
    while (true) {
        i = skipSpaces(i);
        if (i >= n)
            break;
        const char c = AText[i];
        if (c == '>') {
            element.End = i + 1;
            break;
        }
        if (c == '/' && i + 1 < n && AText[i + 1] == '>') {
            element.Empty = true;
            element.End = i + 2;
            break;
        }
        if (c == '<') {
            element.End = i;
            break;
        }
        const qsizetype nameBegin = i;
        i = nameEnd(i);
        // nameEnd did not move, so the byte has to be stepped over here or the loop would never
        // end.
        if (i == nameBegin) { // a stray '/' or '='
            ++i;
            continue;
        }
        const QString name = QString::fromUtf8(AText.sliced(nameBegin, i - nameBegin));
        i = skipSpaces(i);
        // A name without '=' is dropped, and the scan goes on from the byte that followed it.
        if (i >= n || AText[i] != '=')
            continue;
        i = skipSpaces(i + 1);
        // An unquoted value is not recorded. In a=b the 'b' is read in the next round as if it
        // were another attribute name.
        if (i >= n || (AText[i] != '"' && AText[i] != '\''))
            continue;
        const char quote = AText[i];
        const qsizetype valueBegin = i + 1;
        qsizetype valueEnd = valueBegin;
        // A '<' may not stand raw in an XML attribute value, so it shows that the quote is
        // missing. Without this stop an open quote would swallow the following elements up to the
        // next quote.
        while (valueEnd < n && AText[valueEnd] != quote && AText[valueEnd] != '<')
            ++valueEnd;
        if (valueEnd >= n || AText[valueEnd] == '<') { // the closing quote is still to be typed
            element.End = valueEnd;
            break;
        }
        // The offsets count raw bytes while Value is decoded, so their lengths differ: for "&lt;"
        // the range is 4 bytes and Value is one character. Replace text by the offsets, never by
        // the length of Value.
        element.Attributes.push_back(
            {name, DecodeValue(AText.sliced(valueBegin, valueEnd - valueBegin)), valueBegin, valueEnd, quote});
        i = valueEnd + 1;
    }
    return element;
}

} // namespace

// In "<a><b/></a>" position 3 gives a, as the end of a tag counts as part of it and the earlier
// tag wins; position 7 gives b and position 8, inside the end tag, gives a.
std::optional<TemplateTextElement> TemplateElementAt(QByteArrayView AText, qsizetype APos)
{
    const qsizetype n = AText.size();
    std::vector<TemplateTextElement> open;
    auto innermost = [&]() -> std::optional<TemplateTextElement> {
        if (open.empty())
            return std::nullopt;
        return open.back();
    };

    qsizetype i = 0;
    while (i < n) {
        const qsizetype lt = AText.indexOf('<', i);
        // A position inside a comment or another skipped section also ends here: the scan has
        // jumped past it, so the next '<' lies behind it.
        if (lt < 0 || APos < lt)
            break; // in the content of the innermost open element
        const QByteArrayView rest = AText.sliced(lt);
        if (rest.startsWith("<!--")) {
            i = FindOrEnd(AText, lt + 4, "-->") + 3;
        } else if (rest.startsWith("<![CDATA[")) {
            i = FindOrEnd(AText, lt + 9, "]]>") + 3;
        } else if (rest.startsWith("<?")) {
            i = FindOrEnd(AText, lt + 2, "?>") + 2;
        } else if (rest.startsWith("<!")) {
            i = FindOrEnd(AText, lt + 2, ">") + 1;
        } else if (rest.startsWith("</")) {
            const qsizetype end = FindOrEnd(AText, lt + 2, ">") + 1;
            // Checked before the pop, so that a position in an end tag still finds the element
            // which that tag closes.
            if (APos <= end)
                return innermost();
            // Tag names are not compared: an end tag closes the innermost element whatever it is
            // called, and one with nothing open is ignored.
            if (!open.empty())
                open.pop_back();
            i = end;
        } else if (rest.size() > 1 && !IsSpace(rest[1]) && rest[1] != '<' && rest[1] != '>') {
            TemplateTextElement element = ReadStartTag(AText, lt);
            if (APos <= element.End)
                return element;
            i = std::max(element.End, lt + 1);
            // An empty element has no content and no end tag to pop it, so it must not go on the
            // stack.
            if (!element.Empty)
                open.push_back(std::move(element));
        } else {
            i = lt + 1;
        }
    }
    return innermost();
}

// Tabs and line breaks are written as references because an XML parser turns literal ones in an
// attribute into spaces. Only the quote in use is replaced: a"b becomes a&quot;b between double
// quotes and stays as it is between single ones.
QByteArray EscapeAttributeValue(const QString &AValue, char AQuote)
{
    QString text;
    text.reserve(AValue.size());
    for (const QChar c : AValue) {
        switch (c.unicode()) {
        case '&': text += QLatin1String("&amp;"); break;
        case '<': text += QLatin1String("&lt;"); break;
        case '>': text += QLatin1String("&gt;"); break;
        case '\t': text += QLatin1String("&#9;"); break;
        case '\n': text += QLatin1String("&#10;"); break;
        case '\r': text += QLatin1String("&#13;"); break;
        case '"':
            text += AQuote == '"' ? QLatin1String("&quot;") : QLatin1String("\"");
            break;
        case '\'':
            text += AQuote == '\'' ? QLatin1String("&apos;") : QLatin1String("'");
            break;
        default: text += c;
        }
    }
    return text.toUtf8();
}

} // namespace report

#pragma once
// A template's XML as text, the way the designer's editor holds it: which
// element the cursor is in, where each of its attribute values lies, and
// how a new value is written. Positions are byte offsets into the UTF-8
// text (the editor counts so).
//
// The text is being edited, so it need not be well-formed: the scanner
// reads what it can and never fails. Comments, CDATA sections and
// processing instructions are skipped, and a '>' inside a quoted value
// does not end a tag.

#include <QByteArrayView>
#include <QString>

#include <optional>
#include <vector>

namespace report {

struct TemplateTextAttribute
{
    QString Name;
    QString Value;              // with the entities resolved
    qsizetype ValueBegin = 0;   // the value's bytes between the quotes
    qsizetype ValueEnd = 0;
    char Quote = '"';
};

struct TemplateTextElement
{
    QString Tag;
    qsizetype Begin = 0; // the start tag, from '<' to after its '>'
    qsizetype End = 0;
    bool Empty = false;  // written as <Tag ... />
    std::vector<TemplateTextAttribute> Attributes;
};

// The element at APos: the one whose start or end tag holds the position
// (its first and last byte included), else the innermost element whose
// content holds it. None before the root element or after it.
std::optional<TemplateTextElement> TemplateElementAt(QByteArrayView AText, qsizetype APos);

// AValue as it goes between quotes AQuote in the text: '&', '<', '>', the
// quote, tabs and line breaks as references, so that it reads back the same.
QByteArray EscapeAttributeValue(const QString &AValue, char AQuote);

} // namespace report

#pragma once
// What the tables behind the ranges of qualification of an EN/ISO exam are
// made of: cells that list keys or numbers, rows of texts, and the lookups
// over them; and the error rule that most range getters share. The tables themselves stand next to the rules that read them
// (UMEWeldersENExamRanges.cpp, UMEWeldersENExamPositions.cpp); every text
// of a table is a literal that lives as long as the program.

#include "core/base/Exception.h"

#include <QString>
#include <QStringView>
#include <QVariant>

#include <span>

namespace examrules {

// A cell that lists keys: codes separated by blanks ("A R RA"); "*" alone
// holds any key, also the empty one. Keys compare exactly.
bool ListHasKey(QStringView AList, QStringView AKey);

// A value compared with the numbers of a table: its text and, read from
// the text when a number is compared with it and kept from then on, its
// number (a text that is no number then raises EConvertError).
class TMENumberKey
{
public:
    // AText, trimmed, must outlive the key.
    explicit TMENumberKey(QStringView AText);
    explicit TMENumberKey(int AValue);
    // The key may show its own digits.
    TMENumberKey(const TMENumberKey &) = delete;
    TMENumberKey &operator=(const TMENumberKey &) = delete;

    QStringView Text() const { return FText; }
    int Number() const;

private:
    QStringView FText;
    char16_t FDigits[12];
    mutable int FNumber = 0;
    mutable bool FHasNumber = false;
};

// A cell that lists numbers: numbers and spans separated by blanks ("132
// 136", "143-147"); a number followed by "*" holds every text that begins
// with its digits ("13*": a process whose first two digits are 13); "*"
// alone holds anything.
bool ListHasNumber(QStringView AList, const TMENumberKey &AKey);
inline bool ListHasNumber(QStringView AList, int AValue) { return ListHasNumber(AList, TMENumberKey(AValue)); }

// A row of a table of texts: the range of the keys.
struct TMERangeRow
{
    QStringView Keys;
    QStringView Range;
};

// The first row whose keys hold AKey, or nullptr.
const TMERangeRow *FindRange(std::span<const TMERangeRow> ARows, QStringView AKey);

// A text of a table as a QString, without a copy: the literal outlives
// every QString made of it.
inline QString TableText(QStringView AText) { return QString::fromRawData(AText.data(), AText.size()); }

// Runs the rule of a range getter; an error gives Null.
template <class TRule>
QVariant NullOnError(TRule ARule)
{
    try {
        return ARule();
    } catch (const Exception &) {
        return QVariant();
    }
}

} // namespace examrules

#include "examrules/UMEENRangeTables.h"

#include "examrules/UMEExamConvert.h"

#include <algorithm>
#include <charconv>
#include <type_traits>

namespace examrules {

namespace {

// Calls AOnCell with every cell of a list (the parts between blanks) until
// it answers true; answers whether one did. A plain scan: the lists are
// short and read for every range.
template <class TOnCell>
bool AnyCell(QStringView AList, TOnCell AOnCell)
{
    const qsizetype size = AList.size();
    for (qsizetype i = 0; i < size;) {
        while (i < size && AList[i] == u' ')
            ++i;
        const qsizetype start = i;
        while (i < size && AList[i] != u' ')
            ++i;
        if (i > start && AOnCell(AList.sliced(start, i - start)))
            return true;
    }
    return false;
}

// A number of a table cell: ASCII digits. The cells are the program's own,
// so anything else is a fault of the table.
int CellNumber(QStringView ACell)
{
    int r = 0;
    for (QChar c : ACell) {
        if (c < u'0' || c > u'9' || r > 100000000)
            throw Exception(QStringLiteral("Chybné číslo \"%1\" v tabulce rozsahů").arg(ACell));
        r = r * 10 + (c.unicode() - u'0');
    }
    if (ACell.isEmpty())
        throw Exception(QStringLiteral("Chybí číslo v tabulce rozsahů"));
    return r;
}

} // namespace

TMENumberKey::TMENumberKey(QStringView AText) : FText(TrimCtl(AText)) {}

TMENumberKey::TMENumberKey(int AValue) : FNumber(AValue), FHasNumber(true)
{
    char digits[std::extent_v<decltype(FDigits)>];
    const qsizetype size = std::to_chars(digits, digits + sizeof digits, AValue).ptr - digits;
    std::copy_n(digits, size, FDigits);
    FText = QStringView(FDigits, size);
}

int TMENumberKey::Number() const
{
    if (!FHasNumber) {
        FNumber = StrToInt(FText);
        FHasNumber = true;
    }
    return FNumber;
}

bool ListHasKey(QStringView AList, QStringView AKey)
{
    if (AList == u"*")
        return true;
    return AnyCell(AList, [&](QStringView ACell) { return ACell == AKey; });
}

bool ListHasNumber(QStringView AList, const TMENumberKey &AKey)
{
    return AnyCell(AList, [&](QStringView ACell) {
        if (ACell == u"*")
            return true;
        if (ACell.endsWith(u'*'))
            return AKey.Text().startsWith(ACell.chopped(1));
        const qsizetype dash = ACell.indexOf(u'-', 1);
        const int from = CellNumber(dash < 0 ? ACell : ACell.left(dash));
        const int to = dash < 0 ? from : CellNumber(ACell.mid(dash + 1));
        const int value = AKey.Number();
        return value >= from && value <= to;
    });
}

const TMERangeRow *FindRange(std::span<const TMERangeRow> ARows, QStringView AKey)
{
    for (const TMERangeRow &row : ARows)
        if (ListHasKey(row.Keys, AKey))
            return &row;
    return nullptr;
}

} // namespace examrules

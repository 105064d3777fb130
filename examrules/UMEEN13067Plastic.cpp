#include "examrules/UMEEN13067Plastic.h"

#include "examrules/UMEExamConvert.h"

#include <QStringList>

#include <algorithm>
#include <tuple>

using namespace examrules;

namespace {

struct TTPGRow
{
    const char *Subgroups;
    const char *TPG;
};

// TPG 927 04 equivalents of the sorted subgroup lists; the first match wins.
// A TPG designation has at most four groups after the material letter, and
// 3.5 and 3.7 both give the group "o": the lists with both of them therefore
// carry "o" once (C-U/P.e.t.x.o), which keeps every text a valid TPG 927 04
// designation.
constexpr TTPGRow cTPGTable[] = {
    {"3.4", "C-U/P.t"},
    {"3.4/3.5", "C-U/P.t.o"},
    {"3.6", "C-U/P.e.x"},
    {"3.8", "C-U/P.e.x"},
    {"3.6/3.8", "C-U/P.e.x"},
    {"3.6/3.7", "C-U/P.e.x.o"},
    {"3.6/3.7/3.8", "C-U/P.e.x.o"},
    {"3.4/3.6/3.8", "C-U/P.t.e.x"},
    {"3.4/3.5/3.6", "C-U/P.t.e.x.o"},
    {"3.4/3.5/3.8", "C-U/P.t.e.x.o"},
    {"3.4/3.5/3.6/3.8", "C-U/P.t.e.x.o"},
    {"3.4/3.6/3.7", "C-U/P.e.t.x.o"},
    {"3.4/3.6/3.7/3.8", "C-U/P.e.t.x.o"},
    {"3.4/3.5/3.6/3.7", "C-U/P.e.t.x.o"},
    {"3.4/3.5/3.6/3.7/3.8", "C-U/P.e.t.x.o"},
};

const TTPGRow *FindTPGRow(const QString &ASubgroups)
{
    for (const TTPGRow &row : cTPGTable)
        if (ASubgroups.compare(QLatin1String(row.Subgroups), Qt::CaseInsensitive) == 0)
            return &row;
    return nullptr;
}

} // namespace

bool TEN13067Subgroup::IsEmpty() const { return TrimCtl(FBaseMat).isEmpty() && TrimCtl(FSubgroup).isEmpty(); }

bool TEN13067Subgroup::Parts(int &AMain, int &ASub) const
{
    const QStringList parts = FSubgroup.split(u'.');
    return parts.size() == 2 && TryStrToInt(parts[0], AMain) && TryStrToInt(parts[1], ASub);
}

qint64 TEN13067Subgroup::SortValue() const
{
    int main = 0;
    int sub = 0;
    if (!Parts(main, sub))
        return -1;
    return 100 * qint64(main) + sub;
}

int TEN13067Subgroup::Compare(const TEN13067Subgroup &a, const TEN13067Subgroup &b)
{
    const bool ea = a.IsEmpty();
    const bool eb = b.IsEmpty();
    if (ea && eb)
        return 0;
    if (ea)
        return 1000;
    if (eb)
        return -1000;
    // The order is that of the parts, main number first, a subgroup that is
    // no pair of numbers before all others; the value is the difference of
    // the sort values, kept within +-999 and to the sign of that order (the
    // two differ only for a subgroup number above 99).
    const auto key = [](const TEN13067Subgroup &g) {
        int main = 0;
        int sub = 0;
        const bool valid = g.Parts(main, sub);
        return std::tuple(valid, main, sub);
    };
    const auto ka = key(a);
    const auto kb = key(b);
    if (ka == kb)
        return 0;
    const qint64 diff = a.SortValue() - b.SortValue();
    const qint64 magnitude = std::clamp<qint64>(diff < 0 ? -diff : diff, 1, 999);
    return int(ka < kb ? -magnitude : magnitude);
}

void TEN13067Subgroups::Clear() { FGroups.fill(TEN13067Subgroup()); }

void TEN13067Subgroups::SetGroup(int AIndex, const TEN13067Subgroup &ASubgroup)
{
    if (AIndex >= 1 && AIndex <= int(FGroups.size()))
        FGroups[size_t(AIndex - 1)] = ASubgroup;
}

void TEN13067Subgroups::Sort()
{
    // Exchange sort of neighbours: entries that compare equal keep their order.
    for (size_t pass = 0; pass + 1 < FGroups.size(); ++pass)
        for (size_t i = 0; i + 1 < FGroups.size() - pass; ++i)
            if (FGroups[i] > FGroups[i + 1])
                std::swap(FGroups[i], FGroups[i + 1]);
}

QString TEN13067Subgroups::GetAsString(const QString &ASeparator) const
{
    QStringList parts;
    for (const TEN13067Subgroup &g : FGroups) {
        const QString s = TrimCtl(g.Subgroup());
        if (!g.IsEmpty() && !s.isEmpty())
            parts.append(s);
    }
    return parts.join(ASeparator);
}

bool TEN13067Subgroups::CanTPG92704()
{
    Sort();
    return FindTPGRow(GetAsString(QStringLiteral("/"))) != nullptr;
}

QString TEN13067Subgroups::GetTPG92704(bool ACrossLinkedPE)
{
    Sort();
    const TTPGRow *row = FindTPGRow(GetAsString(QStringLiteral("/")));
    if (!row)
        return QString();
    QString r = QString::fromLatin1(row->TPG);
    if (!ACrossLinkedPE)
        r.remove(QStringLiteral(".x"));
    return r;
}

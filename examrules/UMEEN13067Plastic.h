#pragma once
// Material subgroups of an EN 13067 plastics welder exam (up to five), their
// canonical order and the equivalent TPG 927 04 designation.

#include <QString>

#include <array>

// One subgroup such as 3.6 (main group and subgroup number) with its base
// material.
class TEN13067Subgroup
{
public:
    TEN13067Subgroup() = default;
    // Both texts are stored as given (untrimmed).
    TEN13067Subgroup(const QString &ABaseMat, const QString &ASubGroup) : FBaseMat(ABaseMat), FSubgroup(ASubGroup) {}

    const QString &BaseMat() const { return FBaseMat; }
    const QString &Subgroup() const { return FSubgroup; }
    void Clear() { *this = TEN13067Subgroup(); }
    // Both texts are empty after trimming.
    bool IsEmpty() const;
    // 100 x main number + subgroup number (3.6 gives 306), -1 when the
    // subgroup is not two whole numbers (each within int) separated by ".".
    // Computed in 64 bits, which no pair of such numbers overflows.
    qint64 SortValue() const;

    // 0 when both are empty, 1000 when only a is, -1000 when only b is;
    // else the order of (main number, subgroup number), a subgroup that is
    // no pair of numbers first: 0 when equal, otherwise the difference of
    // the sort values (3.6 against 3.4 gives 2) limited to -999..999 and,
    // for subgroup numbers above 99, where that difference may point the
    // other way (3.150 against 4.1), +-1.
    static int Compare(const TEN13067Subgroup &a, const TEN13067Subgroup &b);
    friend bool operator>(const TEN13067Subgroup &a, const TEN13067Subgroup &b) { return Compare(a, b) > 0; }

private:
    // The main and subgroup numbers; false when the subgroup is no such pair.
    bool Parts(int &AMain, int &ASub) const;

    QString FBaseMat;
    QString FSubgroup;
};

// The five subgroups of an exam, positions 1 to 5.
class TEN13067Subgroups
{
public:
    void Clear();
    // AIndex 1..5; other positions are ignored.
    void SetGroup(int AIndex, const TEN13067Subgroup &ASubgroup);
    const TEN13067Subgroup &Group(int AIndex) const { return FGroups.at(size_t(AIndex - 1)); }

    // Ascending by Compare, equal entries keep their order, empty last.
    void Sort();
    // The trimmed subgroup texts of the non-empty entries, in array order.
    QString GetAsString(const QString &ASeparator) const;
    // Sorts, then tells whether the subgroups have a TPG 927 04 equivalent.
    bool CanTPG92704();
    // Sorts, then gives the TPG 927 04 designation of the subgroups ("" when
    // there is none); without cross-linked PE every ".x" is left out.
    QString GetTPG92704(bool ACrossLinkedPE);

private:
    std::array<TEN13067Subgroup, 5> FGroups;
};

#pragma once
// Shared value types of the main program: the customer key, the exam-kind
// and document-kind enumerations, the testing systems and the progress
// callback.

#include <QChar>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <utility>

class QObject;

// The customer key: the testing body that owns a record (a school or an
// authorised welding technologist).
struct TCustomer
{
    QChar CustType;      // 'S' school, 'T' technologist, code 0 = no customer
    int32_t ZO = 0;      // number of the testing organisation
    int32_t Divize = 0;  // division of the testing organisation
    int32_t EvCislo = 0; // registration number of the school or technologist

    // An empty type stores code 0 without a check; any other text is checked
    // first and its first character stored.
    static TCustomer Create(const QString &ACustType, int32_t AZO, int32_t ADivize, int32_t AEvCislo);
    void Clear();

    // Accepts exactly "S", "T" or the one-character text holding code 0.
    static void CheckCustType(const QString &AValue);
    void CheckCustType() const;

    bool IsEmpty() const { return CustType.unicode() == 0; }

    // "<ZO><sep><EvCislo as at least three digits>", sep '/' for a
    // technologist and '-' otherwise.
    QString ToString() const;
    operator QString() const { return ToString(); }

    friend bool operator==(const TCustomer &, const TCustomer &) = default;
};

// A small set of the values of an enumeration whose ordinals are below 64.
template <typename E>
class TMEEnumSet
{
public:
    constexpr TMEEnumSet() = default;
    constexpr TMEEnumSet(std::initializer_list<E> AItems)
    {
        for (E e : AItems)
            Include(e);
    }
    constexpr bool Contains(E AValue) const { return (FBits & Bit(AValue)) != 0; }
    constexpr void Include(E AValue) { FBits |= Bit(AValue); }
    constexpr void Exclude(E AValue) { FBits &= ~Bit(AValue); }
    constexpr bool IsEmpty() const { return FBits == 0; }
    // The set as a bit mask, the first enumerator in bit 0.
    constexpr uint64_t Bits() const { return FBits; }
    constexpr TMEEnumSet operator+(TMEEnumSet AOther) const { return FromBits(FBits | AOther.FBits); }
    constexpr TMEEnumSet operator*(TMEEnumSet AOther) const { return FromBits(FBits & AOther.FBits); }
    constexpr TMEEnumSet operator-(TMEEnumSet AOther) const { return FromBits(FBits & ~AOther.FBits); }
    friend constexpr bool operator==(TMEEnumSet, TMEEnumSet) = default;

private:
    static constexpr uint64_t Bit(E AValue) { return uint64_t(1) << static_cast<unsigned>(AValue); }
    static constexpr TMEEnumSet FromBits(uint64_t ABits)
    {
        TMEEnumSet s;
        s.FBits = ABits;
        return s;
    }
    uint64_t FBits = 0;
};

// Calls AFn with the value of every entry of ATable whose enumerator ASet
// contains, in the table's order (option sets mapped to flags or switches).
template <typename E, typename V, std::size_t N, typename Fn>
void ForEachIncluded(TMEEnumSet<E> ASet, const std::pair<E, V> (&ATable)[N], Fn &&AFn)
{
    for (const auto &[member, value] : ATable)
        if (ASet.Contains(member))
            AFn(value);
}

// Kind of exam protocol or exam window.
enum TTypZkousky : uint8_t {
    tz050705Zakladni,
    tz050705Delnik,
    tz050705Periodicka,
    tz050710,
    tzEN287,
    tzEN1418,
    tzEN13133,
    tzEN13067,
    tzEN17660,
    tzPrukazy,
    tzTNZ050715,
    tzUnknown
};
using TTypyZkousek = TMEEnumSet<TTypZkousky>;

// Welding or brazing procedure specification.
enum TWPSType : uint8_t { wtWPS, wtBPS };

// Certification system under which an exam is held.
enum TTestSystem : uint8_t { tsCWSANB, tsCSSP, tsSTAVCERT, tsGAS };

// Display name of a testing system; a value outside the table gives "".
QString TestSystemToStr(TTestSystem AValue);

// Progress callback: true to go on, false asks the operation to stop.
using TMEProgressEvent =
    std::function<bool(QObject *Sender, const QString &Msg, int32_t ProgressType, int32_t Progress)>;

/*
 * Validates and formats welder IDs and three-part card numbers, and keeps a collection of persons
 * whose IDs can be changed together. Each person holds a current and an old value for both birth
 * data and ID; the old one is the first value assigned and serves as the key for finding the
 * person again. Setting an ID on an item in a collection passes the change to the items that share
 * its old ID. A flag in the collection stops those nested assignments from starting another round.
 * Loading from rows writes the fields directly, without the ID check or this cascade.
 */
#include "examrules/UMEWelderPersonData.h"

#include "examrules/UMEExamConvert.h"

#include <algorithm>

namespace {

// %1 is the card text, %2 a line break and %3 the reason. They are filled by one arg call, so a
// percent sign in the card text is not taken for a placeholder.
const QString cCardNumberError = QStringLiteral("Chyba při dekódování svářečského průkazu %1:%2%3");

// Two welder IDs are the same number; Null is the same as nothing.
bool SameID(const QVariant &a, const QVariant &b)
{
    // Two Nulls also count as different, which is what keeps persons without an ID apart when
    // duplicates are removed.
    if (a.isNull() || b.isNull())
        return false;
    try {
        return examrules::VarToInt64(a) == examrules::VarToInt64(b);
    } catch (const Exception &) {
        return a == b;
    }
}

// Clears a flag when the scope ends, also by an exception.
class TFlagGuard
{
public:
    // The destructor sets the flag to false instead of restoring its earlier value, so a guard
    // must not be nested on the same flag; UpdateAllWeldersID tests the flag before creating one.
    explicit TFlagGuard(bool &AFlag) : FFlag(AFlag) { FFlag = true; }
    ~TFlagGuard() { FFlag = false; }

private:
    bool &FFlag;
};

} // namespace

// ---------------------------------------------------------------------------
// TMEWelderIDRec

TMEWelderIDRec::TMEWelderIDRec(qint64 AWelderID)
{
    CheckValidWelderID(AWelderID);
    FWelderID = AWelderID;
}

TMEWelderIDRec TMEWelderIDRec::FromString(const QString &AWelderID)
{
    // "ID 242" is stripped to "242", converted, and accepted by the constructor because 242 = 22 *
    // 11.
    return TMEWelderIDRec(examrules::StrToInt64(UnFormatWelderID(AWelderID)));
}

void TMEWelderIDRec::CheckValidWelderID(qint64 AValue)
{
    // Zero passes, which lets the empty ID through; 243 leaves remainder 1 and raises.
    if (AValue % 11 != 0)
        throw Exception(QStringLiteral("Chybné ID svářeče %1").arg(AValue));
}

QString TMEWelderIDRec::FormatWelderID(qint64 AValue) { return QStringLiteral("ID %1").arg(AValue); }

QString TMEWelderIDRec::UnFormatWelderID(const QString &AValue)
{
    // Trimmed once so that a leading blank does not hide the prefix, and again after cutting it to
    // drop the blank in "ID 242".
    const QString t = examrules::TrimCtl(AValue);
    if (t.startsWith(u"ID"))
        return examrules::TrimCtl(t.mid(2));
    return t;
}

QVariant TMEWelderIDRec::ToVariant() const { return IsEmpty() ? QVariant() : QVariant(FWelderID); }

// ---------------------------------------------------------------------------
// TPrukazRec

void TPrukazRec::Clear() { *this = TPrukazRec(); }

void TPrukazRec::SetPrukaz1(int AValue)
{
    if (AValue > 99)
        throw Exception(QStringLiteral("Neplatná první část sv. průkazu. \"%1\"").arg(AValue));
    FPrukaz1 = std::max(AValue, 0);
}

void TPrukazRec::SetPrukaz2(const QString &AValue)
{
    const QString t = examrules::TrimCtl(AValue);
    if (t.size() > 6)
        throw Exception(
            QStringLiteral("Druhá část čísla sv. průkazu nemůže být delší než šest znaků. \"%1\"").arg(t));
    const int n = examrules::StrToInt(t);
    // A sign would make the part longer than six digits.
    if (n < 0)
        throw EConvertError(QStringLiteral("\"%1\" není platné celé číslo").arg(t));
    // The length check above and the padding here together give exactly six digits: "42" is stored
    // as "000042". GetPrukaz2School and GetPrukaz2Number rely on these fixed positions.
    FPrukaz2 = QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'));
}

void TPrukazRec::SetPrukaz3(const QString &AValue)
{
    const QString t = examrules::TrimCtl(AValue);
    if (t.size() > 1)
        throw Exception(
            QStringLiteral("Třetí část čísla sv. průkazu nemůže být delší než jeden znak. \"%1\"").arg(t));
    if (t.size() == 1 && (t.at(0) < u'A' || t.at(0) > u'Z'))
        throw Exception(QStringLiteral("Třetí část čísla sv. průkazu musí být v rozsahu A až Z. \"%1\"").arg(t));
    FPrukaz3 = t;
}

QString TPrukazRec::SetPrukaz2Ex(int ASchool, int ANumber)
{
    // School 12 and number 7 give "012007". Padding does not shorten a longer value, so school
    // 1234 gives seven characters and SetPrukaz2 raises.
    SetPrukaz2(QStringLiteral("%1%2").arg(ASchool, 3, 10, QLatin1Char('0')).arg(ANumber, 3, 10, QLatin1Char('0')));
    return FPrukaz2;
}

int TPrukazRec::GetPrukaz2School() const
{
    int n = 0;
    return examrules::TryStrToInt(FPrukaz2.mid(0, 3), n) ? n : 0;
}

int TPrukazRec::GetPrukaz2Number() const
{
    int n = 0;
    return examrules::TryStrToInt(FPrukaz2.mid(3, 3), n) ? n : 0;
}

TPrukazRec TPrukazRec::Next() const
{
    // Works on a copy, so the card itself is unchanged if a setter raises. With second part
    // 012999, no letter leads to 012000 and A, and letter B leads to 012000 and C.
    TPrukazRec r = *this;
    const int school = GetPrukaz2School();
    int number = GetPrukaz2Number();
    if (number >= 999) {
        const QChar letter = FPrukaz3.size() == 1 ? FPrukaz3.at(0) : QChar();
        // A missing letter is a null QChar, which lies outside A to Z and so starts the letters at
        // A. After Z the next character is "[", which SetPrukaz3 refuses, so the series ends with
        // an exception.
        if (letter < u'A' || letter > u'Z')
            r.SetPrukaz3(QStringLiteral("A"));
        else
            r.SetPrukaz3(QString(QChar(letter.unicode() + 1)));
        number = 0;
    } else {
        ++number;
    }
    r.SetPrukaz2Ex(school, number);
    return r;
}

bool TPrukazRec::DecodePrukaz(const QString &APrukaz, int &A1, QString &A2, QString &A3, bool ARaiseError)
{
    const QString text = examrules::TrimCtl(APrukaz);
    try {
        // The longest form, such as 99-000123-A, has 2 + 1 + 6 + 1 + 1 = 11 characters.
        if (text.size() > 11)
            throw Exception(QStringLiteral("číslo průkazu smí mít max. 11 znaků"));
        const QStringList parts = text.split(u'-');
        if (parts.size() != 2 && parts.size() != 3)
            throw Exception(
                QStringLiteral("číslo svářečského průkazu musí sestávat ze 2 nebo 3 částí oddělených pomlčkou"));
        A1 = examrules::StrToInt(parts[0]);
        A2 = parts[1];
        if (A2.size() != 6)
            throw Exception(QStringLiteral("2 část čísla svaářečského průkazu musí mít 6 znaků"));
        // The result is dropped because the call just tests that the part is a number; A2 stays
        // text to keep its leading zeros.
        examrules::StrToInt(A2);
        A3 = parts.size() == 3 ? parts[2] : QString();
        if (A3.size() > 1)
            throw Exception(QStringLiteral("3 část čísla svářečského průkatu musí mít jeden znak"));
        return true;
    } catch (const Exception &e) {
        // The failed checks above arrive here as exceptions, so one place decides between raising
        // and answering false. The output arguments may already be partly filled then, so use them
        // only after true.
        if (ARaiseError)
            throw Exception(cCardNumberError.arg(text, QStringLiteral("\r\n"), e.Message()));
        return false;
    }
}

bool TPrukazRec::DecodePrukaz(const QString &APrukaz, QVariant &A1, QVariant &A2, QVariant &A3)
{
    int p1 = 0;
    QString p2;
    QString p3;
    // Decodes into locals so that parts read before a failure do not reach the caller.
    if (!DecodePrukaz(APrukaz, p1, p2, p3, false)) {
        A1 = A2 = A3 = QVariant();
        return false;
    }
    A1 = p1;
    A2 = p2;
    A3 = p3.isEmpty() ? QVariant() : QVariant(p3);
    return true;
}

QString TPrukazRec::EncodePrukaz(int A1, const QString &A2, const QString &A3)
{
    // 5 and "42" give "5-000042".
    QString r = QStringLiteral("%1-%2").arg(A1).arg(examrules::StrToInt(A2), 6, 10, QLatin1Char('0'));
    if (!examrules::TrimCtl(A3).isEmpty())
        r += u'-' + A3;
    return r;
}

// ---------------------------------------------------------------------------
// TMEWelderPersonData

TMEWelderPersonData::TMEWelderPersonData(TMEWeldersPersonData *ACollection) : FCollection(ACollection) { Clear(); }

void TMEWelderPersonData::SetDatumNarRec(const TMEDatumNarRec &AValue)
{
    // Assigning A and then B leaves A as the old data and B as the current. An empty first value
    // leaves the old data open for the next assignment.
    if (IsRCOldNull())
        FDatumNarRecOld = AValue;
    FDatumNarRec = AValue;
}

void TMEWelderPersonData::SetRCRec(const TMERCRec &AValue) { SetDatumNarRec(TMEDatumNarRec::FromRC(AValue)); }

QString TMEWelderPersonData::RCAsString() const
{
    const TMERCRec rc = RCRec();
    return QStringLiteral("%1 - %2").arg(rc.GetFormattedRC(), rc.FRC1);
}

QString TMEWelderPersonData::GetDisplayName() const
{
    const TMERCRec rc = RCRec();
    return QStringLiteral("%1 - %2").arg(rc.FRC, rc.FRC1);
}

void TMEWelderPersonData::SetIDSvarece(const QVariant &AValue)
{
    QVariant id;
    if (!AValue.isNull()) {
        const qint64 n = examrules::VarToInt64(AValue);
        // Checked before a field is touched, so a refused ID leaves the item as it was.
        TMEWelderIDRec::CheckValidWelderID(n);
        id = n;
    }
    // A Null assigned first also counts as the old ID: the optional then holds a Null, later IDs
    // do not replace it, and the cascade skips it.
    if (!FIDSvareceOld)
        FIDSvareceOld = id;
    FIDSvarece = id;
    // With two items of old ID 242, setting one to 253 sets both to 253, while both old IDs stay
    // 242. The cascade calls this method again for each match, this item included, and the flag
    // ends those calls here.
    if (FCollection && !FCollection->FUpdatingIDSvarece)
        FCollection->UpdateAllWeldersID(*FIDSvareceOld, FIDSvarece);
}

bool TMEWelderPersonData::IsRCOldNull() const
{
    if (FDatumNarRecOld.DatumNar.isValid())
        return false;
    return std::all_of(FDatumNarRecOld.DatumNar1.begin(), FDatumNarRecOld.DatumNar1.end(),
                       [](char c) { return c == ' ' || c == '\0'; });
}

QObject *TMEWelderPersonData::Owner() const { return FCollection ? FCollection->Owner() : nullptr; }

void TMEWelderPersonData::Assign(const TMEWelderPersonData &ASource)
{
    // Going through the setters keeps this item's own old values if it has them, and the ID is
    // checked and cascaded as usual. The old values of the source are not copied.
    SetDatumNarRec(ASource.FDatumNarRec);
    SetIDSvarece(ASource.FIDSvarece);
}

void TMEWelderPersonData::Clear()
{
    // Resets the fields directly, so other items are not affected, and the next assignment sets
    // the old values anew. Data and Description are kept.
    FDatumNarRec.Clear();
    FDatumNarRecOld.Clear();
    FIDSvarece = QVariant();
    FIDSvareceOld.reset();
    ExportOK = false;
    ImportOK = false;
    FExportLog.clear();
    FImportLog.clear();
}

void TMEWelderPersonData::LoadFromDB(const IMEDataRow &ARow)
{
    const QVariant date = GetRowValue(ARow, QStringLiteral("DATUMNAR"));
    const QString code = examrules::VarToStr(GetRowValue(ARow, QStringLiteral("DATUMNAR1")));
    SetDatumNar(date.isNull() ? QDate() : date.toDate(), code.toLatin1());
    QVariant id;
    if (ARow.HasColumn(QStringLiteral("IDSVARECE"))) {
        const QVariant v = ARow.Value(QStringLiteral("IDSVARECE"));
        if (!v.isNull())
            id = examrules::VarToInt64(v);
    }
    // A row with a Null or absent ID still gets an old ID holding Null, so IsIDSvareceOldNull
    // answers false after loading.
    FIDSvarece = id;
    FIDSvareceOld = id;
}

void TMEWelderPersonData::SetDatumNar(const QDate &ADatumNar, const QByteArray &ADatumNar1)
{
    // Unlike SetDatumNarRec, this leaves the old birth data alone. The code is cut to its first
    // five bytes.
    FDatumNarRec = TMEDatumNarRec::Create(ADatumNar, ADatumNar1.left(5));
}

qint64 TMEWelderPersonData::VarToInt64(const QVariant &AValue) { return examrules::VarToInt64(AValue); }

// ---------------------------------------------------------------------------
// TMEWeldersPersonData

TMEWelderPersonData *TMEWeldersPersonData::Add()
{
    // Items are held by pointer, so the returned address stays valid while the vector grows or is
    // sorted, until the item is removed.
    FItems.push_back(std::make_unique<TMEWelderPersonData>(this));
    return FItems.back().get();
}

TMEWelderPersonData *TMEWeldersPersonData::Add(const TMEWelderIDRec &AWelderID)
{
    TMEWelderPersonData *item = Add();
    try {
        item->SetIDSvarece(AWelderID.ToVariant());
    } catch (...) {
        // Takes the new item out again when its ID is refused, so a failed call leaves the count
        // unchanged.
        FItems.pop_back();
        throw;
    }
    return item;
}

// The index is not checked and must lie in 0 to Count() - 1; pointers to the removed item become
// invalid.
void TMEWeldersPersonData::Delete(int AIndex) { FItems.erase(FItems.begin() + AIndex); }

TMEWelderPersonData *TMEWeldersPersonData::FindItemByIDSvareceOld(const QVariant &AID) const
{
    for (const auto &item : FItems)
        if (item->FIDSvareceOld && SameID(*item->FIDSvareceOld, AID))
            return item.get();
    return nullptr;
}

int TMEWeldersPersonData::LoadFromDB(IMEDataCursor &ARows)
{
    int count = 0;
    for (; !ARows.Eof(); ARows.Next()) {
        Add()->LoadFromDB(ARows);
        ++count;
    }
    return count;
}

void TMEWeldersPersonData::SortByIDSvarece()
{
    std::stable_sort(FItems.begin(), FItems.end(), [](const auto &a, const auto &b) {
        // This test must come first: for two Nulls it answers false both ways, as the sort
        // requires of equal items.
        if (a->FIDSvarece.isNull())
            return false;
        if (b->FIDSvarece.isNull())
            return true;
        return examrules::VarToInt64(a->FIDSvarece) < examrules::VarToInt64(b->FIDSvarece);
    });
}

void TMEWeldersPersonData::SortByIDSvareceAndRemoveDupl()
{
    SortByIDSvarece();
    // Runs from the back so that erasing does not move items still to be compared. For 242, 242,
    // 253 the second 242 goes; the stable sort makes the survivor the one that stood first before
    // sorting.
    for (size_t i = FItems.size(); i-- > 1;)
        if (SameID(FItems[i]->FIDSvarece, FItems[i - 1]->FIDSvarece))
            FItems.erase(FItems.begin() + qsizetype(i));
}

int TMEWeldersPersonData::UpdateAllWeldersID(const QVariant &AOld, const QVariant &ANew)
{
    // Items without an old ID are not one person: a Null old ID cascades to
    // nobody.
    if (FUpdatingIDSvarece || AOld.isNull())
        return 0;
    // Set after the early return and cleared even if an assignment raises; otherwise later ID
    // changes would no longer cascade.
    TFlagGuard guard(FUpdatingIDSvarece);
    int count = 0;
    for (const auto &item : FItems)
        if (item->FIDSvareceOld && SameID(*item->FIDSvareceOld, AOld)) {
            item->SetIDSvarece(ANew);
            ++count;
        }
    return count;
}

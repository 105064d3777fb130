#pragma once
// A welder's identity: the welder ID (a multiple of 11), the card number
// N-NNNNNN[-L] and the collection of persons identified by birth data and
// welder ID that the import and export of welders work on.

#include "core/base/MERC.h"
#include "examrules/IMEDataRow.h"

#include <QObject>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

// The welder identification number (column IDSVARECE); 0 means empty.
class TMEWelderIDRec
{
public:
    TMEWelderIDRec() = default;
    // Raises "Chybné ID svářeče %d" for a number that is not a multiple of 11.
    explicit TMEWelderIDRec(qint64 AWelderID);
    // "ID 242", "ID242" and " 242 " give 242; anything else that is not a
    // number raises the conversion error.
    static TMEWelderIDRec FromString(const QString &AWelderID);

    static void CheckValidWelderID(qint64 AValue);
    // "ID 242"
    static QString FormatWelderID(qint64 AValue);
    // The text without a leading "ID" (upper case) and blanks.
    static QString UnFormatWelderID(const QString &AValue);

    QString GetAsString() const { return FormatWelderID(FWelderID); }
    bool IsEmpty() const { return FWelderID == 0; }
    void Clear() { FWelderID = 0; }
    qint64 Value() const { return FWelderID; }
    // Null when empty.
    QVariant ToVariant() const;

private:
    qint64 FWelderID = 0;
};

// A welder card number in three parts: 0..99, six digits (a three-digit
// school and a three-digit running number) and an optional letter A..Z.
class TPrukazRec
{
public:
    void Clear();

    int Prukaz1() const { return FPrukaz1; }
    // A negative value is stored as 0; above 99 raises.
    void SetPrukaz1(int AValue);
    const QString &Prukaz2() const { return FPrukaz2; }
    // At most six digits, stored with leading zeros.
    void SetPrukaz2(const QString &AValue);
    const QString &Prukaz3() const { return FPrukaz3; }
    // Empty or one letter A..Z.
    void SetPrukaz3(const QString &AValue);
    // The second part from the school and the running number; answers it.
    QString SetPrukaz2Ex(int ASchool, int ANumber);
    // Characters 1-3 / 4-6 of the second part; 0 when they are no number.
    int GetPrukaz2School() const;
    int GetPrukaz2Number() const;

    // The number of the next card issued in a series: the running number
    // goes up by one; after 999 it starts again at 000 with the next letter
    // (A when there was none).
    TPrukazRec Next() const;
    TPrukazRec &operator++() { return *this = Next(); }

    // Splits "N-NNNNNN[-L]". Without ARaiseError a bad number answers false;
    // with it the error is raised with the card number in front.
    static bool DecodePrukaz(const QString &APrukaz, int &A1, QString &A2, QString &A3, bool ARaiseError);
    // The same without raising: the parts as variants (A3 Null when
    // empty), or three Nulls for a bad number.
    static bool DecodePrukaz(const QString &APrukaz, QVariant &A1, QVariant &A2, QVariant &A3);
    // "%d-%.6d", with "-" and A3 when A3 is not blank.
    static QString EncodePrukaz(int A1, const QString &A2, const QString &A3);

private:
    int FPrukaz1 = 0;
    QString FPrukaz2;
    QString FPrukaz3;
};

class TMEWeldersPersonData;

// One person of the collection.
class TMEWelderPersonData
{
public:
    explicit TMEWelderPersonData(TMEWeldersPersonData *ACollection = nullptr);

    // For the user of the collection; nullptr after creation.
    void *Data = nullptr;
    QString Description;
    bool ExportOK = false;
    bool ImportOK = false;
    QStringList &ExportLog() { return FExportLog; }
    QStringList &ImportLog() { return FImportLog; }

    const TMEDatumNarRec &DatumNarRec() const { return FDatumNarRec; }
    // Also becomes the old birth data while that is empty.
    void SetDatumNarRec(const TMEDatumNarRec &AValue);
    const TMEDatumNarRec &DatumNarRecOld() const { return FDatumNarRecOld; }
    TMERCRec RCRec() const { return FDatumNarRec.ToRC(); }
    void SetRCRec(const TMERCRec &AValue);
    TMERCRec RCRecOld() const { return FDatumNarRecOld.ToRC(); }
    // "YY.MM.DD/suffix - supplement"
    QString RCAsString() const;
    // "birth number - supplement"
    QString GetDisplayName() const;

    const QVariant &IDSvarece() const { return FIDSvarece; }
    // A value that is not Null must be a welder ID; it becomes the old ID
    // too while there is none, and every item with the same old ID gets it.
    void SetIDSvarece(const QVariant &AValue);
    // The first ID assigned or loaded (Null before).
    QVariant IDSvareceOld() const { return FIDSvareceOld.value_or(QVariant()); }
    bool IsIDSvareceOldNull() const { return !FIDSvareceOld.has_value(); }
    bool IsRCOldNull() const;

    TMEWeldersPersonData *WeldersPersonData() const { return FCollection; }
    QObject *Owner() const;

    // Copies the birth data and the welder ID.
    void Assign(const TMEWelderPersonData &ASource);
    void Clear();
    // Reads DATUMNAR, DATUMNAR1 and, when the row has it, IDSVARECE (which
    // becomes the current and the old ID, without check or cascade).
    void LoadFromDB(const IMEDataRow &ARow);
    void SetDatumNar(const TMEDatumNarRec &AValue) { FDatumNarRec = AValue; }
    void SetDatumNar(const QDate &ADatumNar, const QByteArray &ADatumNar1);

    static void CheckWelderIDValid(qint64 AValue) { TMEWelderIDRec::CheckValidWelderID(AValue); }
    static qint64 VarToInt64(const QVariant &AValue);

private:
    friend class TMEWeldersPersonData;

    TMEWeldersPersonData *FCollection;
    TMEDatumNarRec FDatumNarRec;
    TMEDatumNarRec FDatumNarRecOld;
    QVariant FIDSvarece;
    std::optional<QVariant> FIDSvareceOld; // no value: never assigned
    QStringList FExportLog;
    QStringList FImportLog;
};

// The persons; the collection owns its items.
class TMEWeldersPersonData
{
public:
    explicit TMEWeldersPersonData(QObject *AOwner = nullptr) : FOwner(AOwner) {}
    TMEWeldersPersonData(const TMEWeldersPersonData &) = delete;
    TMEWeldersPersonData &operator=(const TMEWeldersPersonData &) = delete;

    QObject *Owner() const { return FOwner; }
    int Count() const { return int(FItems.size()); }
    TMEWelderPersonData *GetItem(int AIndex) const { return FItems.at(size_t(AIndex)).get(); }
    TMEWelderPersonData *Items(int AIndex) const { return GetItem(AIndex); }

    TMEWelderPersonData *Add();
    // A new item whose ID is set through IDSvarece (Null for an empty ID).
    TMEWelderPersonData *Add(const TMEWelderIDRec &AWelderID);
    void Delete(int AIndex);
    void Clear() { FItems.clear(); }

    // The first item whose old ID equals AID (a Null AID finds nothing).
    TMEWelderPersonData *FindItemByIDSvareceOld(const QVariant &AID) const;
    // Adds one item per row from the cursor's current row to the end;
    // answers the number added. The rows must have DATUMNAR and DATUMNAR1.
    int LoadFromDB(IMEDataCursor &ARows);

    // Ascending by welder ID; items without an ID come last, in their order.
    void SortByIDSvarece();
    // Sorts, then keeps one item per welder ID (the first); items without
    // an ID are different persons and all stay.
    void SortByIDSvareceAndRemoveDupl();
    // Gives ANew to every item whose old ID is AOld; answers their number.
    int UpdateAllWeldersID(const QVariant &AOld, const QVariant &ANew);

private:
    friend class TMEWelderPersonData;

    QObject *FOwner;
    bool FUpdatingIDSvarece = false;
    std::vector<std::unique_ptr<TMEWelderPersonData>> FItems;
};

#pragma once
// Common base of the exam designation classes: one designation held as
// separate fields, composed into its text and parsed back, validated, read
// from a dataset row, with the safety-rule group and the default expiry
// derived from it.

#include "examrules/IMEDataRow.h"
#include "examrules/UMEExamConvert.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>

// Decimals (0..4) with which a thickness or diameter is written.
using TENFloatPrecision = int;

// The value of a designation field by its kind: Null, a text, a whole
// number, a decimal number, a Boolean or, as it was given, a variant of any
// other type. A text is a part of a shared text, so that the fields read
// from a designation are parts of its text and need no copy each.
class TMEExamValue
{
public:
    TMEExamValue() = default;
    explicit TMEExamValue(int AValue) : FKind(TKind::Int), FInt(AValue) {}
    explicit TMEExamValue(double AValue) : FKind(TKind::Double), FDouble(AValue) {}
    explicit TMEExamValue(bool AValue) : FKind(TKind::Bool), FBool(AValue) {}
    // A C string would be taken for a Boolean.
    explicit TMEExamValue(const char *) = delete;
    explicit TMEExamValue(const QString &AText) : TMEExamValue(AText, AText) {}
    // APart, a part of AWhole; the value shares AWhole, which keeps the part.
    TMEExamValue(const QString &AWhole, QStringView APart) : FKind(TKind::Text), FWhole(AWhole), FText(APart) {}
    // Null, a text, an int, a double or a bool by its kind, a variant of
    // any other type as it is.
    static TMEExamValue FromVariant(const QVariant &AValue);

    bool IsNull() const { return FKind == TKind::Null; }
    // Makes the value Null.
    void Clear();
    // The text of a text value, the number of an int value; else nullptr.
    const QStringView *Text() const { return FKind == TKind::Text ? &FText : nullptr; }
    const int *Int() const { return FKind == TKind::Int ? &FInt : nullptr; }

    // The value as the variant of its type; an invalid variant for Null.
    QVariant ToVariant() const;
    // VarToStr, VarToInt64, VarToFloat and QVariant::toBool of ToVariant(),
    // without building the variant for the common kinds.
    QString ToString() const;
    qint64 ToInt64() const;
    double ToFloat() const;
    bool ToBool() const;
    // ToString() == AText, for a short text such as a code.
    bool TextIs(QStringView AText) const;

    // The rule of a stored value: a text is trimmed (with ARemoveSpaces
    // every blank removed) and an empty text becomes Null; any other value
    // stays as it is.
    void TrimText(bool ARemoveSpaces);
    // Both Null, or equal as their variants are (a text compared as text).
    bool SameAs(const TMEExamValue &AOther) const;

private:
    enum class TKind : quint8 { Null, Text, Int, Double, Bool, Other };

    TKind FKind = TKind::Null;
    // The number of the kind.
    union {
        double FDouble = 0;
        int FInt;
        bool FBool;
    };
    // A text: FText, a part of FWhole.
    QString FWhole;
    QStringView FText;
    // A variant of any other type, never changed once stored.
    std::shared_ptr<const QVariant> FOther;
};

// The text of a value as ToString() gives it, held for a while without a
// heap allocation for a text (a view of it) or an int (its digits written
// here).
class TMEValueText
{
public:
    explicit TMEValueText(const TMEExamValue &AValue)
    {
        if (const QStringView *text = AValue.Text())
            FView = *text;
        else
            SetTextOf(AValue);
    }
    TMEValueText(const TMEValueText &) = delete;
    TMEValueText &operator=(const TMEValueText &) = delete;

    QStringView View() const { return FView; }
    // A part of the text, or a text that outlives the holder, in its place.
    void SetView(QStringView AView) { FView = AView; }
    // A text of the holder's own in its place.
    void SetText(QString AText);

private:
    // The text of a value that is no text.
    void SetTextOf(const TMEExamValue &AValue);

    char16_t FDigits[12];
    QString FOwnText;
    QStringView FView;
};

// A designation field: its value and, from the first time a caller asks
// for it, the same value as a variant, kept up to date from then on, so
// that a reference to it goes on showing the field. The variant is built
// by a const getter: an exam is used from one thread at a time.
class TMEExamField
{
public:
    const TMEExamValue &Value() const { return FValue; }
    bool IsNull() const { return FValue.IsNull(); }
    const QVariant &Variant() const;
    void Assign(TMEExamValue &&AValue);
    void Clear();

private:
    TMEExamValue FValue;
    mutable std::optional<QVariant> FVariant;
};

// Lets the owner replace a descriptive text; the message id is the Czech
// text itself.
using TMETranslateEvent = std::function<void(QObject *Sender, const QString &AMsgID, QString &AMsgStr)>;
// Told about every change of a designation field.
using TMESetValueEvent = std::function<void(QObject *Sender, const QString &AValueName, const QString &AValue)>;

class TMEWeldersExam : public QObject
{
public:
    // The owner (may be nullptr) deletes the instance with itself.
    // Descendants clear their fields in their own constructor.
    explicit TMEWeldersExam(QObject *AOwner = nullptr);

    bool Modified() const { return FModified; }
    void SetModified(bool AValue) { FModified = AValue; }
    bool EnableTranslation() const { return FEnableTranslation; }
    void SetEnableTranslation(bool AValue) { FEnableTranslation = AValue; }
    TENFloatPrecision ThicknessPrecision() const { return FThicknessPrecision; }
    void SetThicknessPrecision(TENFloatPrecision AValue);
    TENFloatPrecision DiameterPrecision() const { return FDiameterPrecision; }
    void SetDiameterPrecision(TENFloatPrecision AValue);

    TMESetValueEvent OnSetValue;
    TMETranslateEvent OnTranslateStr;

    // Reading composes the designation text; writing parses it.
    QString Zkouska() { return GetZkouska(); }
    void SetZkouska(const QString &AValue) { LoadFromString(AValue); }
    // Safety-rule group 0..4 of the exam, or Null.
    QVariant SafetyNorm() const { return GetSafetyNorm(); }
    // The person column that holds the re-training date of that group, or
    // "" when there is no group.
    QString SafetyFieldName() const;

    // Clears the fields, then reads them from the row.
    void LoadFromDB(const IMEDataRow &ADB);

    // Number texts with the decimal comma whatever the process locale:
    // a diameter with DiameterPrecision decimals (60.3 gives "60,3"), a
    // thickness in its shortest form (2.5 gives "2,5", 10 gives "10").
    // No thousands separators are written, so that a designation reads back.
    QString FormatDiameter(double AValue) const;
    QString FormatThickness(double AValue) const;
    // The same texts held in place.
    examrules::TMENumberText DiameterText(double AValue) const;
    examrules::TMENumberText ThicknessText(double AValue) const;
    // The text as the owner's translation hook leaves it.
    QString TranslateStr(const QString &AMsg) const;

    // The exam's (first) welding process; Null here.
    virtual QVariant GetMethod() const;
    virtual QVariant GetSafetyNorm() const;
    virtual QString GetZkouska() = 0;
    virtual void Clear() = 0;
    // The default end of validity: 24 calendar months later (the last day
    // of the month when the day does not exist there). A null date is a
    // qualification without an end (IsNoExpiry).
    virtual QDateTime GetExpirationDate(const QDateTime &AExamDate) const;
    static bool IsNoExpiry(const QDateTime &AExpiry) { return AExpiry.isNull(); }
    virtual void LoadFromString(const QString &AValue) = 0;
    // Raises EMEExamFieldError for the first missing or invalid field.
    virtual void Validate() const = 0;

    // Safety-rule group 0..3 of a process, Null when it cannot be told.
    static QVariant GetSafetyFromMethod(const QVariant &AMethod);

protected:
    virtual void DoLoadFromDB(const IMEDataRow &ADB) = 0;

    // The one way a field stores a value: texts are trimmed (with
    // ARemoveSpaces every blank removed), an empty text becomes Null, other
    // values are kept. Answers whether the field changed; a change sets
    // Modified and tells OnSetValue.
    bool SetValue(const QVariant &AValue, QVariant &AField, bool ARemoveSpaces = false);
    // The same for a text, without wrapping it in a QVariant first.
    bool SetValue(const QString &AValue, QVariant &AField, bool ARemoveSpaces = false);
    // The same rule for a typed field; a variant is stored by its kind.
    bool SetValue(TMEExamValue AValue, TMEExamField &AField, bool ARemoveSpaces = false);
    bool SetValue(const QVariant &AValue, TMEExamField &AField, bool ARemoveSpaces = false)
    {
        return SetValue(TMEExamValue::FromVariant(AValue), AField, ARemoveSpaces);
    }
    // SetValue with Null for every field given.
    void ClearValues(std::initializer_list<QVariant *> AFields);
    void ClearValues(std::initializer_list<TMEExamField *> AFields);
    // AExamDate plus AMonths calendar months (the month's last day where
    // the day does not exist, the time of day kept) plus ADays days. An
    // invalid exam date raises, and so does a result outside the years 1
    // to 9999 that a database date holds.
    static QDateTime AddValidityPeriod(const QDateTime &AExamDate, int AMonths, int ADays = 0);
    // The named column of the row; a missing column raises.
    static QVariant GetDBValue(const IMEDataRow &ADB, const QString &AFieldName);
    void LoadValueFromDB(const IMEDataRow &ADB, const QString &AFieldName, QVariant &AField);
    void LoadValueFromDB(const IMEDataRow &ADB, const QString &AFieldName, TMEExamField &AField);

private:
    // Stores AValue, which is Null (not valid) exactly when nothing is to
    // be stored; the common end of both SetValue of a variant field.
    bool StoreValue(QVariant &&AValue, QVariant &AField);
    // A field changed: sets Modified and tells OnSetValue the text that
    // ATextOf gives.
    template <class TTextOf>
    void FieldChanged(TTextOf ATextOf);

    bool FModified = false;
    bool FEnableTranslation = true;
    TENFloatPrecision FThicknessPrecision = 1;
    TENFloatPrecision FDiameterPrecision = 1;
};

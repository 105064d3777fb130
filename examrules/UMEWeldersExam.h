#pragma once
// Common base of the exam designation classes: one designation held as
// separate fields, composed into its text and parsed back, validated, read
// from a dataset row, with the safety-rule group and the default expiry
// derived from it.

#include "examrules/IMEDataRow.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <initializer_list>

// Decimals (0..4) with which a thickness or diameter is written.
using TENFloatPrecision = int;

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
    // The text as the owner's translation hook leaves it.
    QString TranslateStr(const QString &AMsg) const;

    // The exam's (first) welding process; Null here.
    virtual QVariant GetMethod() const;
    virtual QVariant GetSafetyNorm() const;
    virtual QString GetZkouska() = 0;
    virtual void Clear() = 0;
    // The default end of validity: 24 calendar months later (the last day
    // of the month when the day does not exist there).
    virtual QDateTime GetExpirationDate(const QDateTime &AExamDate) const;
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
    // SetValue with Null for every field given.
    void ClearValues(std::initializer_list<QVariant *> AFields);
    // The named column of the row; a missing column raises.
    static QVariant GetDBValue(const IMEDataRow &ADB, const QString &AFieldName);
    void LoadValueFromDB(const IMEDataRow &ADB, const QString &AFieldName, QVariant &AField);

private:
    // Stores AValue, which is Null (not valid) exactly when nothing is to
    // be stored; the common end of both SetValue.
    bool StoreValue(QVariant &&AValue, QVariant &AField);

    bool FModified = false;
    bool FEnableTranslation = true;
    TENFloatPrecision FThicknessPrecision = 1;
    TENFloatPrecision FDiameterPrecision = 1;
};

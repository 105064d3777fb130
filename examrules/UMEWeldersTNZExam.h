#pragma once
// Railway exam designations (ČD TNŽ 05 0715, code 50715, and TN MHD 05 0715,
// code 50716): fixed codes with a description, a basic-course flag and the
// years of validity.

#include "examrules/UMEWeldersExam.h"

#include <QDate>

// One row of a railway designation table.
struct TTNZExamRec
{
    bool BaseExam = false;
    QString Exam;
    QString Desc;
    int YearsValidity = 0;

    void Clear() { *this = TTNZExamRec(); }
    friend bool operator==(const TTNZExamRec &, const TTNZExamRec &) = default;
};

class TMEWeldersTNZExam : public TMEWeldersExam
{
public:
    explicit TMEWeldersTNZExam(QObject *AOwner = nullptr);

    const QVariant &Exam() const { return FExam; }
    // The standard code of the designation: 50715, 50716 or Null.
    const QVariant &CisloEN() const { return FCisloEN; }
    // The table row of the current designation (empty when there is none).
    TTNZExamRec TNZExamRec() const;
    int YearsValidity() const { return TNZExamRec().YearsValidity; }

    // The standard's name with the edition in force on the date.
    QString GetExamNormStr(const QDate &AExamDate) const;
    // The row of that designation in the table of the code; an empty row
    // when it is not there; "Neznámý kód TNŽ normy" for another code.
    static TTNZExamRec GetTNZExamRec(int AENCode, const QString &AExam);
    // The designations of a table in table order (the items the railway
    // exam dialog offers).
    static QList<TTNZExamRec> GetTNZExamRecs(int AENCode);

    // The designation's own years of validity (C-E K/1: one year) after
    // the exam date; 24 months when the designation is not in the tables.
    QDateTime GetExpirationDate(const QDateTime &AExamDate) const override;
    QString GetZkouska() override;
    void Clear() override;
    void LoadFromString(const QString &AValue) override;
    void Validate() const override;

protected:
    void DoLoadFromDB(const IMEDataRow &ADB) override;

private:
    QVariant FExam;
    QVariant FCisloEN;
};

// "ČD TNŽ 05 0715" (50715) or "TN MHD 05 0715" (50716), "" for another
// code; a year above 2000 is appended after ":".
QString GetTNZNormName(int AENCode, int AYear);
// Looks the designation up exactly, first in the 50715 table, then in the
// 50716 one; answers the code and the row, or 0 and an empty row.
int FindTNZExam(const QString &AExam, TTNZExamRec &ARec);

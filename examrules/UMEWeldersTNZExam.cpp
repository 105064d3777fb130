/*
 * Recognises rail welding exams by looking their designation up in two fixed tables, one for code
 * 50715 and one for 50716. An exam is held as two variant fields, the designation and the code;
 * parsing a text finds the row and fills both, while loading from a row takes the columns as they
 * are. Validate therefore looks the designation up again and compares the code found with the one
 * stored. The expiry date follows from the years of validity, with the default of the base class
 * as fallback.
 */
#include "examrules/UMEWeldersTNZExam.h"

#include "examrules/MEExamExceptions.h"
#include "examrules/UMEExamConvert.h"
#include "examrules/UMEISO4063Methods.h"

#include <QAnyStringView>

using namespace examrules;

namespace {

// Plain literals in UTF-8, turned into QString only when a row is handed out. The tables fill the
// members by position, so their order must match the initialisers.
struct TTNZRow
{
    bool BaseExam;
    const char *Exam;
    const char *Desc;
    int YearsValidity;
};

// These designations have no norm prefix, while those of cTNZ50716 begin with "TN", so no text is
// in both tables and a designation alone determines its code. "C-E K/1" and "C-M K/2" are valid
// for one year, the other rows for two.
const TTNZRow cTNZ50715[] = {
    {true, "Z-I/1", "Základní zkouška svářeče kolejnic aluminotermickým svařováním", 2},
    {false, "C-I K/2", "Úřední zkouška svářeče kolejnic aluminotermickým svařováním", 2},
    {false, "C-R K/2", "Úřední zkouška svářeče pro odtavovací stykové svařování kolejnic", 2},
    {false, "C-E K/1", "Úřední zkouška svářeče kolejnic ručně elektrickým obloukem obalenou elektrodou", 1},
    {false, "C-M K/2", "Úřední zkouška svářeče kolejnic poloautomatem plněnou elektrodou", 1},
    {false, "C-E 2/K", "Úřední zkouška svářeče pro navařování kolejnic ručně obalenou elektrodou", 2},
    {false, "C-M 2/K", "Úřední zkouška svářeče pro navařování kolejnic poloautomatem plněnou elektrodou", 2},
};

// The first two designations have an en dash between Z and I.
const TTNZRow cTNZ50716[] = {
    {true, "TNŽ 05 0715 Z\u2013I/1", "Základní kurz svářeče hlavových kolejnic aluminotermickým svařováním", 2},
    {true, "TN MHD 05 0715 Z\u2013I/1", "Základní kurz svářeče žlábkových kolejnic aluminotermickým svařováním", 2},
    {false, "TNŽ 05 0715 C-I 2/K", "Zkouška svářeče hlavových kolejnic aluminotermickým svařováním", 2},
    {false, "TNŽ 05 0715 C-R 2/K", "Zkouška svářeče hlavových kolejnic odtavovacím stykovým svařováním", 2},
    {false, "TNŽ 05 0715 C-E K/1", "Zkouška svářeče hlavových kolejnic ručně elektrickým obloukem obalenou elektrodou", 2},
    {false, "TNŽ 05 0715 C-M K/2", "Zkouška svářeče hlavových kolejnic poloautomatem plněnou elektrodou", 2},
    {false, "TN MHD 05 0715 C-I 2/K", "Zkouška svářeče žlábkových kolejnic aluminotermickým svařováním", 2},
    {false, "TN MHD 05 0715 C-R 2/K", "Zkouška svářeče žlábkových kolejnic odtavovacím stykovým svařováním", 2},
    {false, "TN MHD 05 0715 C-E K/5", "Zkouška svářeče žlábkových kolejnic ručně elektrickým obloukem obalenou elektrodou",
     2},
    {false, "TN MHD 05 0715 C-M K/6", "Zkouška svářeče žlábkových kolejnic poloautomatem plněnou elektrodou", 2},
    {false, "TNŽ 05 0715 C-E 2/K", "Zkouška svářeče pro navařování kolejnic ručně obalenou elektrodou", 2},
    {false, "TNŽ 05 0715 C-M 2/K", "Zkouška svářeče pro navařování kolejnic poloautomatem plněnou elektrodou", 2},
};

TTNZExamRec ToRec(const TTNZRow &ARow)
{
    return {ARow.BaseExam, QString::fromUtf8(ARow.Exam), QString::fromUtf8(ARow.Desc), ARow.YearsValidity};
}

// Compares the UTF-16 text with the UTF-8 literal directly, without building a string per row. The
// match is exact, including case, blanks and dashes: "TNŽ 05 0715 Z-I/1" with a plain hyphen is
// not found. ARec is left untouched on a miss.
template <size_t N>
bool FindIn(const TTNZRow (&ATable)[N], const QString &AExam, TTNZExamRec &ARec)
{
    for (const TTNZRow &row : ATable)
        if (QAnyStringView::equal(AExam, QUtf8StringView(row.Exam))) {
            ARec = ToRec(row);
            return true;
        }
    return false;
}

} // namespace

QString GetTNZNormName(int AENCode, int AYear)
{
    QString r;
    if (AENCode == 50715)
        r = QStringLiteral("ČD TNŽ 05 0715");
    else if (AENCode == 50716)
        r = QStringLiteral("TN MHD 05 0715");
    // Code 50715 with 2005 gives "ČD TNŽ 05 0715:2005"; with 2000 or earlier the year is left out,
    // and an unknown code stays empty whatever the year.
    if (!r.isEmpty() && AYear > 2000)
        r += u':' + QString::number(AYear);
    return r;
}

int FindTNZExam(const QString &AExam, TTNZExamRec &ARec)
{
    if (FindIn(cTNZ50715, AExam, ARec))
        return 50715;
    if (FindIn(cTNZ50716, AExam, ARec))
        return 50716;
    // On a miss the record is cleared, so the caller does not go on with data from an earlier
    // search; 0 stands for "not found".
    ARec.Clear();
    return 0;
}

TMEWeldersTNZExam::TMEWeldersTNZExam(QObject *AOwner) : TMEWeldersExam(AOwner)
{
    // Called here because Clear is still pure virtual while the base constructor runs.
    Clear();
    SetModified(false);
}

QList<TTNZExamRec> TMEWeldersTNZExam::GetTNZExamRecs(int AENCode)
{
    QList<TTNZExamRec> r;
    if (AENCode == 50715)
        for (const TTNZRow &row : cTNZ50715)
            r << ToRec(row);
    else if (AENCode == 50716)
        for (const TTNZRow &row : cTNZ50716)
            r << ToRec(row);
    else
        throw Exception(QStringLiteral("Neznámý kód TNŽ normy"));
    return r;
}

// An unknown code raises through GetTNZExamRecs, whereas a known code with an unknown designation
// gives a default record.
TTNZExamRec TMEWeldersTNZExam::GetTNZExamRec(int AENCode, const QString &AExam)
{
    for (const TTNZExamRec &rec : GetTNZExamRecs(AENCode))
        if (rec.Exam == AExam)
            return rec;
    return TTNZExamRec();
}

TTNZExamRec TMEWeldersTNZExam::TNZExamRec() const
{
    TTNZExamRec rec;
    if (FCisloEN.isNull())
        return rec;
    // A code that is not a number or belongs to neither table gives the same default record as a
    // missing code, so callers need not handle an exception.
    try {
        return GetTNZExamRec(int(VarToInt64(FCisloEN)), VarToStr(FExam));
    } catch (const Exception &) {
        return rec;
    }
}

QString TMEWeldersTNZExam::GetExamNormStr(const QDate &AExamDate) const
{
    const int code = int(VarToInt64(FCisloEN));
    int year = TENNorm::GetENYear(code, AExamDate);
    // Year 0 makes GetTNZNormName write the name without a year.
    if (year < 1950)
        year = 0;
    return GetTNZNormName(code, year);
}

QDateTime TMEWeldersTNZExam::GetExpirationDate(const QDateTime &AExamDate) const
{
    const int years = YearsValidity();
    // Without a positive number of years the 24 months of the base class apply. One year gives 12
    // months, so an exam on 29 February 2024 ends on 28 February 2025.
    if (years <= 0)
        return TMEWeldersExam::GetExpirationDate(AExamDate);
    return AddValidityPeriod(AExamDate, 12 * years);
}

QString TMEWeldersTNZExam::GetZkouska() { return VarToStr(FExam); }

// Assigns the fields directly, so clearing neither sets Modified nor calls OnSetValue.
void TMEWeldersTNZExam::Clear()
{
    FExam = QVariant();
    FCisloEN = QVariant();
}

void TMEWeldersTNZExam::LoadFromString(const QString &AValue)
{
    // The fields are cleared before the lookup, so a text that is not recognised leaves both Null.
    // It also means that reading the same designation again counts as a change.
    Clear();
    const QString text = TrimCtl(AValue);
    TTNZExamRec rec;
    const int code = FindTNZExam(text, rec);
    if (code == 0)
        throw Exception(QStringLiteral("Nelze dekódovat zkoušku TNŽ \"%1\"").arg(text));
    // Through SetValue, so that reading a designation marks the exam as
    // changed like any other change of its fields.
    SetValue(code, FCisloEN);
    // Stored after the code, so a handler told of this change finds both fields filled.
    SetValue(rec.Exam, FExam);
}

void TMEWeldersTNZExam::Validate() const
{
    if (FExam.isNull())
        throw EMEExamFieldError::Required(QStringLiteral("Exam"), QStringLiteral("Označení zkoušky TNŽ"));
    if (FCisloEN.isNull())
        throw EMEExamFieldError::Required(QStringLiteral("CisloEN"), QStringLiteral("Kód norm TNŽ"));
    TTNZExamRec rec;
    const int found = FindTNZExam(VarToStr(FExam), rec);
    bool same = false;
    try {
        // The stored code may not convert to a number; the exception is swallowed and same stays
        // false, so the caller gets the field error below. "C-I K/2" stored with 50716 fails too,
        // since the lookup gives 50715.
        same = found == VarToInt64(FCisloEN);
    } catch (const Exception &) {
    }
    if (!same)
        throw EMEExamFieldError(QStringLiteral("CisloEN"), QStringLiteral("Neodpovídá kód TNŽ normy"));
}

void TMEWeldersTNZExam::DoLoadFromDB(const IMEDataRow &ADB)
{
    Clear();
    // The columns are not checked against the tables here; a designation and code that do not
    // belong together show up only in Validate.
    LoadValueFromDB(ADB, QStringLiteral("ZKOUSKA"), FExam);
    LoadValueFromDB(ADB, QStringLiteral("CISLOEN"), FCisloEN);
}

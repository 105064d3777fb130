/*
 * Reads, composes and checks basic-exam and training designations such as "ZP 111 - 2 1.1".
 * LoadFromString splits the text with TTokenReader and fills the prefix, process, training type,
 * form and material fields; Compose writes the text back from those same fields. Plastics also
 * keep their form-and-material pairs in a row of slots, and slot 0 is mirrored in FForm and
 * FBaseMat, which the checks look at. Loading tests only the structure, while Validate demands the
 * required fields when composing. CheckBaseExamDesignation sets the text on a temporary exam and
 * grades it, and ValidateBaseExamControl turns that grade into a question to the user.
 */
#include "examrules/UMEWeldersBaseExam.h"

#include "core/base/MEUtils.h"
#include "examrules/MEExamExceptions.h"
#include "examrules/UMEExamConvert.h"
#include "examrules/UMEISO4063Methods.h"

#include <QStringList>

#include <algorithm>

using namespace examrules;

namespace {

// Base materials recommended for a basic exam.
const QStringList cRecommendedBaseMats = {"1.1", "8", "21", "31", "41", "51"};
// Processes recommended for a basic exam.
constexpr int cMetalMethods[] = {111, 114, 121, 131, 135, 141, 15, 21, 22, 311, 312, 313, 71, 971, 912};
constexpr int cPlasticMethods[] = {11, 12, 13, 15, 16, 17, 31, 32, 33, 34};

// LoadFromString compares the upper-cased prefix token with these two for exact equality, so they
// have to stay in upper case.
const QString cPrefixBasic = QStringLiteral("ZK");
const QString cPrefixTraining = QStringLiteral("ZP");

// The test is case-sensitive: "P1" is read as a plastics postfix, while "p1" would end up as a
// metal base material.
bool IsPlasticForm(const QString &AForm) { return AForm == u"P" || AForm == u"S" || AForm == u"M"; }

// A value that is not ordinal is in no list. The comparison is made in 64 bits, so a large number
// is not cut down to an int that happens to match an entry.
template <size_t N>
bool OrdinalIn(const QVariant &AMethod, const int (&AList)[N])
{
    if (!VarIsOrdinal(AMethod))
        return false;
    const qint64 m = AMethod.toLongLong();
    return std::find(std::begin(AList), std::end(AList), m) != std::end(AList);
}

// Reads the tokens of a designation: blanks are skipped, a delimiter
// standing at the current position is a token of its own, anything else
// runs up to the next delimiter or blank. Control characters count as
// blanks: the fields trim them like blanks, so a token that kept them
// ("\aP") would be stored as another one ("P").
class TTokenReader
{
public:
    explicit TTokenReader(const QString &AText) : FText(AText) {}

    // Throws at the end of the text instead of returning an empty token, so a caller for whom the
    // end is acceptable has to ask Exhausted() first. With cMethodDelims, "111/141" comes out as
    // "111", "/", "141".
    QString Next(QStringView ADelimiters)
    {
        SkipBlanks();
        if (FPos >= FText.size())
            throw Exception(QStringLiteral("Neočekávaný konec zkoušky \"%1\"").arg(FText));
        const qsizetype start = FPos;
        FTokenStart = start;
        // Blanks have just been skipped, so only a character from ADelimiters can match here; it
        // is returned alone.
        if (IsDelimiter(FText.at(FPos), ADelimiters)) {
            ++FPos;
        } else {
            while (FPos < FText.size() && !IsDelimiter(FText.at(FPos), ADelimiters))
                ++FPos;
        }
        return FText.mid(start, FPos - start);
    }

    // The token last read, read again from its start with other delimiters.
    QString Reread(QStringView ADelimiters)
    {
        FPos = FTokenStart;
        return Next(ADelimiters);
    }

    // Moves the position past blanks as well, so after a false answer Pos() stands on the first
    // character of the next token.
    bool Exhausted()
    {
        SkipBlanks();
        return FPos >= FText.size();
    }
    qsizetype Pos() const { return FPos; }

private:
    static bool IsBlank(QChar c) { return c.unicode() <= 32; }
    static bool IsDelimiter(QChar c, QStringView ADelimiters)
    {
        return IsBlank(c) || std::find(ADelimiters.begin(), ADelimiters.end(), c) != ADelimiters.end();
    }
    void SkipBlanks()
    {
        while (FPos < FText.size() && IsBlank(FText.at(FPos)))
            ++FPos;
    }

    QString FText;
    qsizetype FPos = 0;
    qsizetype FTokenStart = 0;
};

// The processes end at "/" and "-", which introduce the second process and the training type. The
// postfix set leaves both out, so that they can be part of a material.
constexpr QStringView cMethodDelims = u" -/;";
constexpr QStringView cPostfixDelims = u" ;";

// Runs AStep; an error there is raised again with AFormat filled with the
// designation and the error's own message.
template <class TStep>
void Wrapped(const QString &AFormat, const QString &AZkouska, TStep &&AStep)
{
    try {
        AStep();
    } catch (const Exception &e) {
        // Both texts are filled in by one arg() call, so a "%1" or "%2" typed in the designation
        // is not taken for a placeholder. The new error is a plain Exception, whatever type was
        // caught.
        throw Exception(AFormat.arg(AZkouska, e.Message()));
    }
}

} // namespace

TMEWeldersBaseExam::TMEWeldersBaseExam(QObject *AOwner) : TMEWeldersExam(AOwner)
{
    Clear();
    SetModified(false);
}

// Ignores case because SetBaseExamPrefix can store the prefix in any case; only LoadFromString
// upper-cases it.
TTypZkousky TMEWeldersBaseExam::BaseExamType() const
{
    const QString p = VarToStr(FBaseExamPrefix);
    if (p.compare(cPrefixBasic, Qt::CaseInsensitive) == 0)
        return tz050705Zakladni;
    if (p.compare(cPrefixTraining, Qt::CaseInsensitive) == 0)
        return tz050705Delnik;
    return tzUnknown;
}

// The form alone decides: without one the exam counts as metal, which changes what Validate
// requires and how Compose writes the material.
bool TMEWeldersBaseExam::IsPlasticExam() const { return !FForm.isNull() && IsPlasticForm(VarToStr(FForm)); }

bool TMEWeldersBaseExam::IsBrazingExam() const { return TENMethod::IsBrazingMethod(VarToStr(FMethod1)); }

bool TMEWeldersBaseExam::IsSolderingExam() const { return TENMethod::IsSolderingMethod(VarToStr(FMethod1)); }

// GetZkouska gives "" when the fields do not validate; the base material test can still recognise
// an old designation then.
bool TMEWeldersBaseExam::IsOldExamFormat()
{
    if (IsPlasticExam())
        return false;
    const QString z = GetZkouska();
    return z.startsWith(u"Z-") || z.startsWith(u"D-") || GetMetalBaseMatIsOld(VarToStr(FBaseMat));
}

int TMEWeldersBaseExam::PlasticPostfixCount() const
{
    return int(std::count_if(FPlasticPostFixes.begin(), FPlasticPostFixes.end(),
                             [](const TMEBaseExamPlasticPostfix &p) { return !p.IsFree(); }));
}

// A postfix with both values Null leaves its slot free, so the next call fills the same slot.
int TMEWeldersBaseExam::AddPlasticPostfix(const TMEBaseExamPlasticPostfix &APostfix)
{
    for (int i = 0; i < cPlasticPostfixSlots; ++i) {
        if (!FPlasticPostFixes[size_t(i)].IsFree())
            continue;
        FPlasticPostFixes[size_t(i)] = APostfix;
        // The first postfix sets the form and material of the whole exam, and with them
        // IsPlasticExam(); later postfixes live in their slots only.
        if (i == 0) {
            SetValue(APostfix.BaseMat, FBaseMat);
            SetValue(APostfix.Form, FForm);
        }
        return i;
    }
    return -1;
}

int TMEWeldersBaseExam::AddPlasticPostfix(const QVariant &ABaseMat, const QVariant &AForm)
{
    // The aggregate takes the form first, the reverse of this overload's parameters. Both are
    // QVariant, so a swap would compile unnoticed.
    return AddPlasticPostfix(TMEBaseExamPlasticPostfix{AForm, ABaseMat});
}

bool TMEWeldersBaseExam::IsBaseMatValidForBaseExam() const
{
    return GetMetalBaseMatIsValidForBaseExam(VarToStr(FBaseMat));
}

QVariant TMEWeldersBaseExam::GetSafetyNorm() const
{
    if (IsPlasticExam())
        return 4;
    return TMEWeldersExam::GetSafetyNorm();
}

void TMEWeldersBaseExam::Clear()
{
    for (QVariant *f : {&FBaseExamPrefix, &FMethod1, &FMethod2, &FRider, &FForm, &FBaseMat})
        f->clear();
    // The slots in use come first (AddPlasticPostfix takes the first free
    // one): clearing stops at the first free slot.
    for (TMEBaseExamPlasticPostfix &p : FPlasticPostFixes) {
        if (p.IsFree())
            break;
        p = TMEBaseExamPlasticPostfix();
    }
}

// Reports the first missing field only. The form is not required, since its absence means a metal
// exam, and a training type is required only for "ZP" on metal.
void TMEWeldersBaseExam::Validate() const
{
    if (FBaseExamPrefix.isNull())
        throw EMEExamFieldError::Required(QStringLiteral("BaseExamPrefix"), QStringLiteral("Prefix zkoušky"));
    if (FMethod1.isNull())
        throw EMEExamFieldError::Required(QStringLiteral("Method1"), QStringLiteral("Metodu svařování"));
    if (FRider.isNull() && BaseExamType() == tz050705Delnik && !IsPlasticExam())
        throw EMEExamFieldError::Required(QStringLiteral("Rider"), QStringLiteral("Označení zaškolení"));
    if (FBaseMat.isNull())
        throw EMEExamFieldError::Required(QStringLiteral("BaseMat"), QStringLiteral("Základní materiál"));
}

QString TMEWeldersBaseExam::GetZkouska()
{
    try {
        return Compose();
    } catch (const Exception &) {
        return QString();
    }
}

// Not const, because composing a plastics exam may fill slot 0. For example, "ZP", 111, training
// type 2 and material "1.1" give "ZP 111 - 2 1.1"; a second process is attached without blanks, as
// in "ZK 111/141 1.1".
QString TMEWeldersBaseExam::Compose()
{
    Validate();
    QString r;
    r.reserve(32);
    const auto add = [&r](const QVariant &AElement) {
        if (!r.isEmpty())
            r += u' ';
        AppendVarStr(r, AElement);
    };
    add(FBaseExamPrefix);
    add(FMethod1);
    if (!FMethod2.isNull()) {
        r += u'/';
        AppendVarStr(r, FMethod2);
    }
    if (!FRider.isNull()) {
        add(QStringLiteral("-"));
        add(FRider);
    }
    if (IsPlasticExam()) {
        // An exam whose form and material were set through the setters has no slot in use yet, so
        // they become the first postfix. Once a slot is in use, the text is taken from the slots
        // and not from FForm and FBaseMat.
        if (!FForm.isNull() && !FBaseMat.isNull() && PlasticPostfixCount() == 0)
            AddPlasticPostfix(FBaseMat, FForm);
        for (int i = 0; i < cPlasticPostfixSlots && !FPlasticPostFixes[size_t(i)].IsFree(); ++i) {
            // The ";" follows the previous postfix directly and the blank comes with the next one:
            // "P1; S2".
            if (i > 0)
                r += u';';
            const TMEBaseExamPlasticPostfix &p = FPlasticPostFixes[size_t(i)];
            r += u' ' + VarToStr(p.Form) + VarToStr(p.BaseMat);
        }
    } else {
        if (!FForm.isNull())
            add(FForm);
        add(FBaseMat);
    }
    return r;
}

// The old contents are cleared before anything is read, and an error part-way leaves the fields
// read so far in place. Validate is not called, so "ZP 111 1.1" loads although its training type
// is missing.
void TMEWeldersBaseExam::LoadFromString(const QString &AValue)
{
    Clear();
    const QString text = TrimCtl(AValue);
    TTokenReader reader(text);

    // With no delimiters the prefix runs to the first blank, so "ZK111 1.1" yields "ZK111" and is
    // refused.
    const QString prefix = reader.Next(u"").toUpper();
    if (prefix != cPrefixBasic && prefix != cPrefixTraining)
        throw Exception(QStringLiteral("Nelze dekódovat prefix zkoušky \"%1\"").arg(text));
    SetValue(prefix, FBaseExamPrefix);

    Wrapped(QStringLiteral("Nelze dekódovat metodu svařování zkoušky \"%1\":\r\n%2"), text,
            [&] { SetValue(StrToInt(reader.Next(cMethodDelims)), FMethod1); });

    const QString secondMethodError = QStringLiteral("Nelze dekódovat druhou metodu svařování zkoušky \"%1\":\r\n%2");
    // Something has to follow the process: "ZK 111" alone fails here with the unexpected-end
    // error.
    QString token = reader.Next(cMethodDelims);
    if (token == u"/") {
        Wrapped(secondMethodError, text, [&] {
            SetValue(StrToInt(reader.Next(cMethodDelims)), FMethod2);
            token = reader.Next(cMethodDelims);
        });
    }
    if (token == u"-") {
        Wrapped(secondMethodError, text, [&] {
            SetValue(StrToInt(reader.Next(cMethodDelims)), FRider);
            token = reader.Next(cPostfixDelims);
        });
    }

    if (!token.isEmpty() && IsPlasticForm(token.left(1))) {
        // The first postfix may have been read with the delimiters of the
        // processes, which end "P2/" at the "/"; its material runs, like
        // that of "P 2/" and of every later postfix, to a blank or ";", so
        // that the text the composer writes ("P2/") reads back.
        token = reader.Reread(cPostfixDelims);
        // Each round stores one postfix. For "P1; S2" the first stores P with 1 and then reads the
        // ";", and the second steps over it to "S2". A ";" with nothing behind it fails, because
        // Next() finds no token.
        for (;;) {
            if (token == u";")
                token = reader.Next(cPostfixDelims);
            if (token.isEmpty() || !IsPlasticForm(token.left(1)))
                throw Exception(QStringLiteral("Nelze dekódovat tvar materiálu pro plasty"));
            const QString form = token.left(1);
            // The material may be attached to the form or stand apart: "P2" and "P 2" give the
            // same pair.
            const QString baseMat = token.size() > 1 ? token.mid(1) : reader.Next(cPostfixDelims);
            // All slots in use: the postfix would be lost, so the text is
            // refused instead of being read in part.
            if (AddPlasticPostfix(TrimToVarNull(baseMat), form) < 0)
                throw Exception(QStringLiteral("Zkouška \"%1\" má více než %2 označení tvaru a materiálu plastů")
                                    .arg(text)
                                    .arg(cPlasticPostfixSlots));
            if (reader.Exhausted())
                break;
            // Exhausted() has already skipped the blanks, so the message quotes the rest from the
            // unexpected token on.
            const qsizetype tokenStart = reader.Pos();
            token = reader.Next(cPostfixDelims);
            // Anything but ";" between postfixes is not part of the designation.
            if (token != u";")
                throw Exception(QStringLiteral("Nedekódovaný konec zkoušky \"%1\"").arg(text.mid(tokenStart)));
        }
    } else {
        SetValue(token, FBaseMat);
    }

    if (reader.Pos() < text.size() - 1)
        throw Exception(QStringLiteral("Nedekódovaný konec zkoušky \"%1\"").arg(TrimCtl(text.mid(reader.Pos()))));
}

// Only the ZKOUSKA column is read; every field is derived from its text, and a malformed text
// raises the errors of LoadFromString.
void TMEWeldersBaseExam::DoLoadFromDB(const IMEDataRow &ADB)
{
    LoadFromString(VarToStr(GetDBValue(ADB, QStringLiteral("ZKOUSKA"))));
}

// Any material of two or more characters starting with "W" or "w" counts as old; a lone "W" does
// not.
bool TMEWeldersBaseExam::GetMetalBaseMatIsOld(const QString &ABaseMat)
{
    return ABaseMat.size() >= 2 && ABaseMat.at(0).toUpper() == u'W';
}

bool TMEWeldersBaseExam::GetMetalBaseMatIsValidForBaseExam(const QString &ABaseMat)
{
    return cRecommendedBaseMats.contains(ABaseMat);
}

bool TMEWeldersBaseExam::GetMethodIsValidForBaseExamMetal(const QVariant &AMethod)
{
    return OrdinalIn(AMethod, cMetalMethods);
}

bool TMEWeldersBaseExam::GetMethodIsValidForBaseExamPlastic(const QVariant &AMethod)
{
    return OrdinalIn(AMethod, cPlasticMethods);
}

// The same number can be judged differently: 111 is accepted for metal only, 31 for plastics only,
// and 15 for both.
bool TMEWeldersBaseExam::GetMethodIsValidForBaseExam(bool APlasticExam, const QVariant &AMethod)
{
    return APlasticExam ? GetMethodIsValidForBaseExamPlastic(AMethod) : GetMethodIsValidForBaseExamMetal(AMethod);
}

// Forms P and S take materials 1 to 5 and form M takes 6 to 8, so "P5" passes and "M5" does not. A
// material that is not a whole number fails, even though LoadFromString accepts it.
bool TMEWeldersBaseExam::GetPlasticBaseMatIsValidForBaseExam(const QString &AForm, const QString &ABaseMat)
{
    int mat = 0;
    if (!TryStrToInt(ABaseMat, mat))
        return false;
    if (AForm == u"P" || AForm == u"S")
        return mat >= 1 && mat <= 5;
    if (AForm == u"M")
        return mat >= 6 && mat <= 8;
    return false;
}

// ---------------------------------------------------------------------------

int CheckBaseExamDesignation(const QString &AZkouska, int AFlags, QString &AMsg)
{
    AMsg.clear();
    int result = 0;
    // Warnings collect, one a line, and raise the result to 1, while a refusal is thrown and ends
    // the checks at once.
    const auto warn = [&](const QString &ALine) {
        result = 1;
        if (!AMsg.isEmpty())
            AMsg += QStringLiteral("\r\n");
        AMsg += ALine;
    };
    try {
        TMEWeldersBaseExam exam;
        exam.SetZkouska(AZkouska);
        const TTypZkousky type = exam.BaseExamType();
        if (!(AFlags & MEBaseExamFlags::cAllowBasicExam) && type == tz050705Zakladni)
            throw Exception(QStringLiteral("\"%1\" není označení zaškolení").arg(AZkouska));
        if (!(AFlags & MEBaseExamFlags::cAllowTraining) && type == tz050705Delnik)
            throw Exception(QStringLiteral("\"%1\" není označení základní zkoušky").arg(AZkouska));

        const bool plastic = exam.IsPlasticExam();
        const QString baseMat = VarToStr(exam.BaseMat());
        if (plastic) {
            if (!TMEWeldersBaseExam::GetPlasticBaseMatIsValidForBaseExam(VarToStr(exam.Form()), baseMat))
                throw Exception(QStringLiteral("Základní materiál \"%1\" nelze použít pro tvar \"%2\" svařování plastů")
                                    .arg(baseMat, VarToStr(exam.Form())));
        } else if (!TMEWeldersBaseExam::GetMetalBaseMatIsValidForBaseExam(baseMat)) {
            // An old material is refused, but one that is merely missing from the recommended list
            // only warns: "W01" gives 2, "1.2" gives 1.
            if (TMEWeldersBaseExam::GetMetalBaseMatIsOld(baseMat))
                throw Exception(QStringLiteral("Základní materiál \"%1\" nelze použít pro základní zkoušku, protože "
                                               "toto značení není platné")
                                    .arg(baseMat));
            warn(QStringLiteral("Základní materiál \"%1\" není doporučen pro základní zkoušku").arg(baseMat));
        }

        const QString method = VarToStr(exam.Method1());
        // Called only for the error it raises when the process is not a number; the value itself
        // is not needed.
        StrToInt(method);
        const QString notRecommended = QStringLiteral("Metoda svařování \"%1\" není doporučena základní zkoušku");
        // Trainings for processes starting with 8 are judged by their training type instead of the
        // recommended list, which has no such process for metal. "ZP 81 - 2 1.1" passes without a
        // warning, and "ZP 81 - 1 1.1" is refused.
        if (type == tz050705Delnik && method.startsWith(u'8')) {
            if (exam.Rider().isNull() || VarToInt64(exam.Rider()) != 2)
                throw Exception(QStringLiteral("Pro metodu svařování %1 musí být typ zaškolení 2").arg(method));
        } else if (!TMEWeldersBaseExam::GetMethodIsValidForBaseExam(plastic, exam.Method1())) {
            warn(notRecommended.arg(method));
        }
        const QVariant &method2 = exam.Method2();
        // A second process equal to the first is skipped, so the same warning is not given twice.
        if (!method2.isNull() && method2 != exam.Method1() &&
            !TMEWeldersBaseExam::GetMethodIsValidForBaseExam(plastic, method2))
            warn(notRecommended.arg(VarToStr(method2)));

        // Loading accepts a training without its type, so the absence has to be caught here.
        if (type == tz050705Delnik && !plastic) {
            if (exam.Rider().isNull())
                throw Exception(
                    QStringLiteral("Zaškolení \"%1\" musí mít za metodou svařování typ zaškolení").arg(AZkouska));
            const qint64 rider = VarToInt64(exam.Rider());
            if (rider < 1 || rider > 9)
                throw Exception(
                    QStringLiteral("Zkouška \"%1\" má chybně typ zaškolení, musí být 1 až 9").arg(AZkouska));
        }
    } catch (const Exception &e) {
        // Replaces any warnings collected so far: with result 2, AMsg holds the reason for the
        // refusal alone.
        result = 2;
        AMsg = e.Message();
    }
    return result;
}

QString BaseExamReenterQuestion(const QString &AZkouska, const QString &AMsg)
{
    return QStringLiteral("Označení zkoušky \"") + AZkouska +
           QStringLiteral("\" není platné, chcete ho zadat znovu?\r\n") + AMsg;
}

bool ValidateBaseExamControl(const QString &AZkouska, int AFlags)
{
    QString msg;
    // Warnings lead to the question just as a refusal does. Answering no keeps the designation and
    // returns true in both cases.
    if (CheckBaseExamDesignation(AZkouska, AFlags, msg) == 0)
        return true;
    return !AskYesNo(BaseExamReenterQuestion(AZkouska, msg));
}

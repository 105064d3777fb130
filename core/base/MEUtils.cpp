/*
 * Converts values between their text, variant and number forms and passes message boxes on to the
 * question interface. The card number routines build on each other: SetOsvStr normalises and
 * checks a whole text before it writes the seven characters, and SetOsvNumber and OsvFromOrder end
 * in it, so a refused value leaves the target unchanged. OsvToOrder and OsvFromOrder map a card to
 * one running integer and back, which OsvNext uses to step to the following card.
 */
#include "core/base/MEUtils.h"

#include "core/base/Exception.h"

#include <QRegularExpression>

QString FormatCustomerStr(const QString &ACustType, int32_t AZO, int32_t AEvCislo)
{
    // The division is fixed at 1 because ToString does not show it.
    return TCustomer::Create(ACustType, AZO, 1, AEvCislo).ToString();
}

QString CustomerToStr(const TCustomer &ACustomer)
{
    return ACustomer.ToString();
}

namespace {

QStringList Split(const QString &S, const QList<QChar> &ASeparators)
{
    QStringList items;
    if (S.isEmpty())
        return items;
    QString item;
    for (const QChar c : S) {
        if (ASeparators.contains(c)) {
            items << item;
            item.clear();
        } else {
            item += c;
        }
    }
    // The last item is added even when empty, so "a;" split at ';' gives two items, while an empty
    // text gives none.
    items << item;
    return items;
}

} // namespace

QString GetSplitItem(int AIndex, const QString &S, const QList<QChar> &ASeparators)
{
    // value() answers an empty string for an index outside the list, so 0 or a too large AIndex
    // does not raise.
    return Split(S, ASeparators).value(AIndex - 1);
}

int GetSplitCount(const QString &S, const QList<QChar> &ASeparators)
{
    return int(Split(S, ASeparators).size());
}

bool IsDigitsOnly(const QString &S)
{
    if (S.isEmpty())
        return false;
    for (const QChar c : S) {
        const bool ascii = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        // Below code 128 only 0 to 9 pass; above it isNumber decides, so "²" is accepted. A true
        // result therefore does not promise that toInt succeeds.
        if (!ascii && (c.unicode() < 128 || !c.isNumber()))
            return false;
    }
    return true;
}

QString UpperFirstChar(const QString &S, bool ALowerRest)
{
    if (S.isEmpty())
        return S;
    const QString rest = S.mid(1);
    return S.left(1).toUpper() + (ALowerRest ? rest.toLower() : rest);
}

QString DateFileName(const QString &AExt, const QDate &ADate)
{
    QString ext = AExt;
    // Removes every point, not just a leading one: ".tar.gz" becomes "targz".
    ext.remove(QLatin1Char('.'));
    return ADate.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('.') + ext;
}

int BoolToInt(bool B)
{
    return B ? 1 : 0;
}

bool IntToBool(int I)
{
    return I != 0;
}

QVariant VarBoolToInt(const QVariant &V)
{
    return V.typeId() == QMetaType::Bool ? QVariant(BoolToInt(V.toBool())) : V;
}

QVariant VarIntToBool(const QVariant &V)
{
    if (!V.isValid() || V.isNull() || V.typeId() == QMetaType::Bool)
        return V;
    bool ok = false;
    const qlonglong i = V.toLongLong(&ok);
    if (!ok)
        throw Exception(QStringLiteral("\"%1\" není platné celé číslo").arg(V.toString()));
    return QVariant(i != 0);
}

QVariant StrToVarNull(const QString &S)
{
    return S.trimmed().isEmpty() ? QVariant() : QVariant(S);
}

void VarArrayAddValue(QVariant &V, const QVariant &AItem)
{
    if (!V.isValid()) {
        V = QVariantList{AItem};
        return;
    }
    if (V.typeId() != QMetaType::QVariantList)
        throw Exception(QStringLiteral("Hodnota není pole"));
    // toList gives a copy, so the longer list must be stored back into V.
    QVariantList list = V.toList();
    list << AItem;
    V = list;
}

void VarArrayAddValues(QVariant &V, const QVariantList &AItems)
{
    // With no items V stays as it was, so Null remains Null instead of becoming an empty array.
    for (const QVariant &item : AItems)
        VarArrayAddValue(V, item);
}

void VarArrayAddStrings(QVariant &V, const QStringList &AItems)
{
    for (const QString &item : AItems)
        VarArrayAddValue(V, item);
}

bool IsOsvStrValid(const QString &S)
{
    // \A and \z tie the pattern to the whole text; '$' would also let a trailing line break
    // through.
    static const QRegularExpression pattern(QStringLiteral("\\A[a-zA-Z][0-9]{6}\\z"));
    return pattern.match(S).hasMatch();
}

void CheckOsvStr(const QString &S)
{
    if (!IsOsvStrValid(S))
        throw Exception(QStringLiteral("Číslo kartičky \"%1\" je neplatné").arg(S));
}

void SetOsvStr(TOsvNumber &N, const QString &S)
{
    QString s = S.toUpper();
    s.remove(QLatin1Char(' '));
    // The eight-character B1 form is folded into seven characters under the letter D: "b1 123456"
    // is "B1123456" by now and becomes "D123456".
    if (s.size() == 8 && s.startsWith(QLatin1String("B1")))
        s = QLatin1Char('D') + s.mid(2);
    CheckOsvStr(s);
    for (int i = 0; i < 7; ++i)
        N.Chars[i] = s.at(i).toLatin1();
}

TOsvNumber StrToOsv(const QString &S)
{
    TOsvNumber n;
    SetOsvStr(n, S);
    return n;
}

QString OsvToStr(const TOsvNumber &N)
{
    if (N.Chars[0] == '\0')
        return QString();
    return QString::fromLatin1(N.Chars.data(), 7).trimmed().toUpper();
}

QChar OsvLetter(const TOsvNumber &N)
{
    return QLatin1Char(N.Chars[0]);
}

int OsvNumber(const TOsvNumber &N)
{
    // An empty card also gives 0, so OsvIsEmpty must be asked first to tell it from a card
    // numbered 000000.
    return QString::fromLatin1(N.Chars.data() + 1, 6).toInt();
}

bool OsvIsEmpty(const TOsvNumber &N)
{
    return N.Chars[0] == '\0' || OsvToStr(N).isEmpty();
}

int OsvToOrder(const TOsvNumber &N)
{
    if (OsvIsEmpty(N))
        return -1;
    // B000005 gives 1 * 1000000 + 5 = 1000005; A000000 gives 0, which is why empty needs -1.
    return (N.Chars[0] - 'A') * 1000000 + OsvNumber(N);
}

QString FormatOsvStr(QChar ALetter, int ANumber)
{
    return ALetter + QStringLiteral("%1").arg(ANumber, 6, 10, QLatin1Char('0'));
}

void SetOsvLetter(TOsvNumber &N, QChar ALetter)
{
    // Lower case is refused here, whereas SetOsvStr converts it.
    if (ALetter < QLatin1Char('A') || ALetter > QLatin1Char('Z'))
        throw Exception(QStringLiteral("Nesprávné první část čísla kartičky \"%1\"").arg(ALetter));
    N.Chars[0] = ALetter.toLatin1();
}

void SetOsvNumber(TOsvNumber &N, int ANumber)
{
    if (ANumber < 0 || ANumber > 999999)
        throw Exception(QStringLiteral("Nesprávné druhá část čísla kartičky \"%1\"").arg(ANumber));
    // The letter must already be set: the text is rebuilt from it and checked as a whole, so an
    // empty card raises.
    SetOsvStr(N, FormatOsvStr(OsvLetter(N), ANumber));
}

void OsvFromOrder(TOsvNumber &N, int AOrder)
{
    if (AOrder < 0 || AOrder > 90999999)
        throw Exception(QStringLiteral("Nesprávné pořadí kartičky %1").arg(AOrder));
    // Both checks run before anything is stored.
    const QChar letter(AOrder / 1000000 + 65);
    // Works on a copy, letter first because SetOsvNumber needs it: 1000005 gives code 1 + 65, 'B',
    // and then number 5.
    TOsvNumber n = N;
    SetOsvLetter(n, letter);
    SetOsvNumber(n, AOrder % 1000000);
    N = n;
}

void OsvNext(const TOsvNumber &ASrc, TOsvNumber &ADest)
{
    if (OsvIsEmpty(ASrc)) {
        ADest = ASrc;
        return;
    }
    // A999999 is followed by B000000. After Z999999 the letter code would be 91, which
    // SetOsvLetter refuses, and ADest keeps its value. ASrc and ADest may be the same card, since
    // the order is computed first.
    OsvFromOrder(ADest, OsvToOrder(ASrc) + 1);
}

namespace {

int Ask(const QString &Text, const QString &Caption, int AFlags, int AHelpContext = 0)
{
    return MEQuestions().Ask(TMEQuestion{Text, Caption, AFlags, AHelpContext});
}

} // namespace

void ShowInfo(const QString &Text)
{
    Ask(Text, ProgramTitle(), MEMsgFlags::mbOK | MEMsgFlags::mbIconInformation);
}

void ShowError(const QString &Text)
{
    Ask(Text, ProgramTitle(), MEMsgFlags::mbOK | MEMsgFlags::mbIconError);
}

void ShowWarning(const QString &Text)
{
    Ask(Text, ProgramTitle(), MEMsgFlags::mbOK | MEMsgFlags::mbIconWarning);
}

bool AskYesNo(const QString &Text, int AFlags)
{
    return Ask(Text, ProgramTitle(), MEMsgFlags::mbYesNo | MEMsgFlags::mbIconQuestion | AFlags) == MEMsgResult::idYes;
}

int MessageBoxHelp(const QString &Text, const QString &Caption, int AFlags, int AHelpContext)
{
    return Ask(Text, Caption, AFlags | MEMsgFlags::mbHelp, AHelpContext);
}

#pragma once
// Free routines shared by the whole program: the customer text, string and
// variant conversions, the certificate card number, and the message boxes
// (through the question interface of UMEQuestions).

#include "core/base/METypes.h"
#include "core/base/UMEQuestions.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>

// customer texts
QString FormatCustomerStr(const QString &ACustType, int32_t AZO, int32_t AEvCislo);
QString CustomerToStr(const TCustomer &ACustomer);

// strings
// Item AIndex (from 1) of S split at any of the separators; "" outside.
QString GetSplitItem(int AIndex, const QString &S, const QList<QChar> &ASeparators);
int GetSplitCount(const QString &S, const QList<QChar> &ASeparators);
// False for ""; otherwise every character must be a number (ASCII digits,
// and the Unicode decimal, letter and other numbers).
bool IsDigitsOnly(const QString &S);
QString UpperFirstChar(const QString &S, bool ALowerRest);
// "yyyy-MM-dd.<ext>" of today (or ADate), the extension without its points.
QString DateFileName(const QString &AExt, const QDate &ADate = QDate::currentDate());

// variants (Null is an invalid QVariant)
int BoolToInt(bool B);
bool IntToBool(int I);
QVariant VarBoolToInt(const QVariant &V);
// Null and Booleans pass; other values must convert to an integer.
QVariant VarIntToBool(const QVariant &V);
// Null for a text that is blank after trimming, else the text untrimmed.
QVariant StrToVarNull(const QString &S);
// Append to a one-dimensional array (a QVariantList); Null becomes a
// one-element array.
void VarArrayAddStrings(QVariant &V, const QStringList &AItems);
void VarArrayAddValue(QVariant &V, const QVariant &AItem);
void VarArrayAddValues(QVariant &V, const QVariantList &AItems);

// The certificate card number: a letter A..Z and six digits (A012345).
struct TOsvNumber
{
    std::array<char, 7> Chars{}; // first byte 0: empty
    friend bool operator==(const TOsvNumber &, const TOsvNumber &) = default;
};

bool IsOsvStrValid(const QString &S);
void CheckOsvStr(const QString &S);
void SetOsvStr(TOsvNumber &N, const QString &S);
TOsvNumber StrToOsv(const QString &S);
QString OsvToStr(const TOsvNumber &N);
QChar OsvLetter(const TOsvNumber &N);
int OsvNumber(const TOsvNumber &N);
bool OsvIsEmpty(const TOsvNumber &N);
// (letter - A) * 1 000 000 + number; -1 when empty.
int OsvToOrder(const TOsvNumber &N);
QString FormatOsvStr(QChar ALetter, int ANumber);
void SetOsvLetter(TOsvNumber &N, QChar ALetter);
void SetOsvNumber(TOsvNumber &N, int ANumber);
void OsvFromOrder(TOsvNumber &N, int AOrder);
void OsvNext(const TOsvNumber &ASrc, TOsvNumber &ADest);

// Message boxes, captioned with the program's title (ProgramTitle). The Fmt
// variants fill %1, %2, ...
void ShowInfo(const QString &Text);
void ShowError(const QString &Text);
void ShowWarning(const QString &Text);
// True only for Yes; AFlags adds to the style (MEMsgFlags::mbDefButton2
// makes No the default).
bool AskYesNo(const QString &Text, int AFlags = 0);
// A box with the caller's caption, style and a Help button opening the help
// at AHelpContext; answers the button (MEMsgResult).
int MessageBoxHelp(const QString &Text, const QString &Caption, int AFlags, int AHelpContext);

// Fills %1, %2, ... of Fmt with the arguments, each once.
template <typename... A>
QString MEFormat(const QString &Fmt, const A &...Args)
{
    if constexpr (sizeof...(A) == 0)
        return Fmt;
    else
        return Fmt.arg(QVariant::fromValue(Args).toString()...);
}

template <typename... A>
void ShowInfoFmt(const QString &Fmt, const A &...Args)
{
    ShowInfo(MEFormat(Fmt, Args...));
}
template <typename... A>
void ShowErrorFmt(const QString &Fmt, const A &...Args)
{
    ShowError(MEFormat(Fmt, Args...));
}
template <typename... A>
void ShowWarningFmt(const QString &Fmt, const A &...Args)
{
    ShowWarning(MEFormat(Fmt, Args...));
}
template <typename... A>
bool AskYesNoFmt(const QString &Fmt, int AFlags, const A &...Args)
{
    return AskYesNo(MEFormat(Fmt, Args...), AFlags);
}

/*
 * Turns a database error into the text shown to the user. GetIBCErrorText takes the primary code
 * from IBCErrorCode, compares it with fixed groups of codes and puts a Czech lead line before the
 * engine's message; a code in no group gives the message unchanged.
 */
#include "dbadmin/UMIBDACErrorText.h"

#include <algorithm>
#include <initializer_list>

namespace {

bool IsOneOf(ISC_STATUS ACode, std::initializer_list<ISC_STATUS> ACodes)
{
    return std::find(ACodes.begin(), ACodes.end(), ACode) != ACodes.end();
}

const QString CrLf = QStringLiteral("\r\n");

} // namespace

ISC_STATUS IBCErrorCode(const db::EFbError &AError)
{
    return AError.PrimaryCode();
}

QString GetIBCErrorText(const db::EFbError &AError)
{
    const ISC_STATUS code = IBCErrorCode(AError);
    const QString message = AError.Message();
    // The client library gives every text as UTF-8 already decoded, so the
    // message of a user exception needs no second decoding here.
    if (IsOneOf(code, {335544517, 335544848}))
        return QStringLiteral("Uživatelská výjimka v databázi") + QLatin1Char(':') + CrLf + message;
    if (IsOneOf(code, {335544352, 335544790, 335544550, 335544553, 335544707, 335544529}))
        return QStringLiteral("Nemáte dostatečná oprávnění k provedení operace:") + CrLf + message;
    // The engine's message is dropped here, so the text does not tell a wrong name from a wrong
    // password.
    if (code == 335544472)
        return QStringLiteral("Uživatelské jméno neexistuje, nebo bylo zadáno chybné heslo");
    if (IsOneOf(code, {335544721, 335544741, 335544722, 335544726, 335544727, 335544421})) {
        // Two lead lines are possible: 335544741 gives the general line, then the one on the lost
        // connection, then the message. 335544726 gives only the general line and the message.
        QString text = QStringLiteral("Chyba síťového připojení") + QLatin1Char(':') + CrLf;
        if (code == 335544421 || code == 335544721)
            text += QStringLiteral("Nelze se připojit k databázovému serveru") + CrLf;
        else if (code == 335544741)
            text += QStringLiteral("Ztráta spojení s databází") + CrLf;
        return text + message;
    }
    return message;
}

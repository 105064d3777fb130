/*
 * Builds the raw bytes of a statement's input variables to match what the engine described. Each
 * setter fetches its variable through Var, decides by TypeOf, and passes the finished bytes to
 * Store; texts go through EncodeFor on the way. The statement must be prepared beforehand, because
 * its input descriptor is what the setters read.
 */
#include "setup/filestore/UMESQLVarSetters.h"

#include "core/base/Exception.h"
#include "platform/db/Attachment.h"
#include "platform/db/FbError.h"
#include "platform/db/Statement.h"

#include <QStringEncoder>

#include <cstring>

namespace {

constexpr short TypeVarying = 448;
constexpr short TypeText = 452;
constexpr short TypeLong = 496;
constexpr short TypeBlob = 520;
constexpr short TypeInt64 = 580;

constexpr short CharsetOctets = 1;

XSQLVAR &Var(db::Statement &AStatement, int AIndex)
{
    XSQLDA *in = AStatement.InputDescriptor();
    // Indexes count from 0 but the message counts from 1: index 4 of a statement with four
    // parameters is reported as parameter 5.
    if (AIndex < 0 || AIndex >= in->sqld)
        throw db::EFbError(QStringLiteral("Parametr %1 neexistuje").arg(AIndex + 1));
    return in->sqlvar[AIndex];
}

short TypeOf(const XSQLVAR &AVar)
{
    // The lowest bit of sqltype only says that the variable may be NULL, so 449 is treated as 448.
    return static_cast<short>(AVar.sqltype & ~1);
}

// The shared storing step: nothing for an empty value.
void Store(db::Statement &AStatement, int AIndex, const QByteArray &ABytes)
{
    if (ABytes.size() <= 0)
        return;
    AStatement.SetInputData(AIndex, ABytes);
}

QByteArray WithLength(const QByteArray &ABytes)
{
    // With the 2 length bytes in front, 32765 comes to 32767, the largest signed 16-bit number.
    if (ABytes.size() > 32765)
        throw db::EFbError(QStringLiteral("Hodnota je příliš dlouhá (%1 bajtů)").arg(ABytes.size()));
    const uint16_t length = static_cast<uint16_t>(ABytes.size());
    // The length stands in the machine's own byte order: on a little-endian machine "abc" becomes
    // the 5 bytes 3, 0, a, b, c.
    QByteArray result(2, '\0');
    std::memcpy(result.data(), &length, 2);
    return result + ABytes;
}

// The character-set names of the engine's set numbers that texts are
// written in here.
QString CharsetName(int AId)
{
    switch (AId) {
    case 2: return QStringLiteral("ASCII");
    case 10: return QStringLiteral("DOS437");
    case 21: return QStringLiteral("ISO8859_1");
    case 22: return QStringLiteral("ISO8859_2");
    case 45: return QStringLiteral("DOS852");
    case 51: return QStringLiteral("WIN1250");
    case 52: return QStringLiteral("WIN1251");
    case 53: return QStringLiteral("WIN1252");
    case 54: return QStringLiteral("WIN1253");
    case 55: return QStringLiteral("WIN1254");
    case 58: return QStringLiteral("WIN1255");
    case 59: return QStringLiteral("WIN1256");
    case 60: return QStringLiteral("WIN1257");
    case 63: return QStringLiteral("KOI8R");
    case 64: return QStringLiteral("KOI8U");
    // A set that is not listed still gets a name for the converter lookup and the error text, such
    // as "#11".
    default: return QStringLiteral("#%1").arg(AId);
    }
}

QByteArray EncodeFor(const XSQLVAR &AVar, const QString &AValue)
{
    // The unsigned cast turns the negative sub-types -1 and -2 into the 65535 and 65534 compared
    // below.
    const int subType = static_cast<unsigned short>(AVar.sqlsubtype);
    // The low byte is the character set and the high byte the collation: 307 is 256 + 51, thus
    // WIN1250 with collation 1.
    const int charset = subType & 0xFF;
    // NONE and OCTETS take the program's own text form.
    if (subType == 3 || subType == 4 || subType == 65534 || subType == 65535 || charset == 3 || charset == 4
        || charset == 0 || charset == CharsetOctets)
        return AValue.toUtf8();
    const QByteArray converter = db::Attachment::ConverterName(CharsetName(charset));
    QStringEncoder encoder(converter.constData());
    // The encoder converts lazily, so the result must be stored as a QByteArray before hasError is
    // asked; with auto nothing would have been converted yet.
    const QByteArray bytes = encoder(AValue);
    if (encoder.hasError())
        throw db::EFbError(QStringLiteral("Text \"%1\" nelze převést do znakové sady %2").arg(AValue, CharsetName(charset)));
    return bytes;
}

} // namespace

void SQLVARRaiseTypeError(const XSQLVAR &AVar)
{
    throw Exception(QStringLiteral("Chybný datový typ %1 nebo podtyp %2").arg(TypeOf(AVar)).arg(AVar.sqlsubtype));
}

void SQLVARSetBlobID(db::Statement &AStatement, int AIndex, const ISC_QUAD &ABlobId)
{
    const XSQLVAR &var = Var(AStatement, AIndex);
    if (TypeOf(var) != TypeBlob || var.sqlsubtype > 0)
        SQLVARRaiseTypeError(var);
    if (ABlobId.gds_quad_high == 0 && ABlobId.gds_quad_low == 0)
        throw Exception(QStringLiteral("Chybné BLOB ID = 0"));
    Store(AStatement, AIndex, QByteArray(reinterpret_cast<const char *>(&ABlobId), sizeof(ISC_QUAD)));
}

void SQLVARSetBytes(db::Statement &AStatement, int AIndex, const QByteArray &ABytes)
{
    const XSQLVAR &var = Var(AStatement, AIndex);
    const short type = TypeOf(var);
    if (type != TypeVarying && type != TypeText)
        return;
    // Masking with 0xFF ignores the collation, so only the character set decides.
    if ((var.sqlsubtype & 0xFF) != CharsetOctets)
        SQLVARRaiseTypeError(var);
    Store(AStatement, AIndex, type == TypeVarying ? WithLength(ABytes) : ABytes);
}

void SQLVARSetInteger(db::Statement &AStatement, int AIndex, int32_t AValue)
{
    const XSQLVAR &var = Var(AStatement, AIndex);
    switch (TypeOf(var)) {
    case TypeLong:
        Store(AStatement, AIndex, QByteArray(reinterpret_cast<const char *>(&AValue), sizeof(AValue)));
        break;
    case TypeInt64: {
        // Widened first, because 8 bytes are copied and the argument has only 4.
        const int64_t wide = AValue;
        Store(AStatement, AIndex, QByteArray(reinterpret_cast<const char *>(&wide), sizeof(wide)));
        break;
    }
    default:
        SQLVARRaiseTypeError(var);
    }
}

void SQLVARSetString(db::Statement &AStatement, int AIndex, const QString &AValue)
{
    const XSQLVAR &var = Var(AStatement, AIndex);
    const short type = TypeOf(var);
    if (type != TypeVarying && type != TypeText)
        return;
    // Encoding comes before the length, which counts bytes and not characters: "ž" takes 2 bytes
    // in UTF-8 but 1 in WIN1250.
    const QByteArray bytes = EncodeFor(var, AValue);
    Store(AStatement, AIndex, type == TypeVarying ? WithLength(bytes) : bytes);
}

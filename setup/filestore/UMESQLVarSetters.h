#pragma once
// Setters that fill an input variable of a prepared statement directly in
// the engine's own form, by the type and sub-type the engine described for
// it: raw bytes, 32-bit integers, texts and blob ids. The client-files
// store binds its statements through them.
//
// Types handled: 448 (varying text), 452 (fixed text), 496 (32-bit
// integer), 520 (blob), 580 (64-bit integer). For text types the sub-type
// holds the character-set number. A value that comes to 0 bytes stores
// nothing (the variable keeps its state; one never set goes as NULL).

#include <QByteArray>
#include <QString>

#include <ibase.h>

namespace db {
class Statement;
}

// "Chybný datový typ %d nebo podtyp %d" with the variable's type and
// sub-type.
[[noreturn]] void SQLVARRaiseTypeError(const XSQLVAR &AVar);

// Type 520 with sub-type 0 or below; an id of 0 raises "Chybné BLOB ID = 0".
void SQLVARSetBlobID(db::Statement &AStatement, int AIndex, const ISC_QUAD &ABlobId);
// Types 448 and 452 with the octets character set (sub-type 1); other types
// are left as they are. A varying text gets its 16-bit length in front.
void SQLVARSetBytes(db::Statement &AStatement, int AIndex, const QByteArray &ABytes);
// Type 496: 4 bytes; type 580: 8 bytes; other types raise the type error.
void SQLVARSetInteger(db::Statement &AStatement, int AIndex, int32_t AValue);
// Types 448 and 452 only: UTF-8 for the sub-types 3 and 4 (UNICODE_FSS,
// UTF8), 65534 and 65535, otherwise the variable's own character set; a
// varying text gets its 16-bit length in front.
void SQLVARSetString(db::Statement &AStatement, int AIndex, const QString &AValue);

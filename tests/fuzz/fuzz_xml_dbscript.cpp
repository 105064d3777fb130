// The update-script reader on arbitrary file contents: decoding, XML,
// dates, versions, booleans and signatures must fail with an error of the
// system, never crash.

#include "dbadmin/XMLDBSignature.h"
#include "dbadmin/XMLDBVersions.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *AData, size_t ASize)
{
    const QByteArray data(reinterpret_cast<const char *>(AData), qsizetype(ASize));
    TXMLDBScript script;
    script.OnCheckSignature = TXMLDBSignature(QStringLiteral("fuzz-key-text")).Checker();
    try {
        script.LoadFromXML(TXMLDBScript::DecodeFileText(data));
        script.SaveToXML();
    } catch (const Exception &) {
    }
    return 0;
}

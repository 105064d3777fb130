/*
 * Loads the setup library, binds its exports to typed function pointers and turns its failures
 * into exceptions. Start must succeed before the destructor will call Shutdown, and Check reads
 * the error text through the library's own exports.
 */
#include "tools/SetupLibrary.h"

#include "core/base/Exception.h"

#include <QFile>

#include <dlfcn.h>

TSetupLibrary::TSetupLibrary(const QString &APath) : FPath(APath)
{
    // RTLD_NOW makes an unresolved symbol fail here and not in the middle of an installation.
    FHandle = dlopen(QFile::encodeName(APath).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!FHandle)
        throw Exception(QStringLiteral("Knihovnu %1 nelze načíst: %2").arg(APath, QString::fromLocal8Bit(dlerror())));
    try {
        Find(SetHost, "setup_set_host");
        Find(Init, "setup_init");
        Find(Shutdown, "setup_shutdown");
        Find(SetServer, "setup_db_set_server");
        Find(Connect, "setup_db_connect");
        Find(Disconnect, "setup_db_disconnect");
        Find(Restore, "setup_service_restore_database");
        Find(CopyData, "setup_db_copy_data");
        Find(SetSetupHash, "setup_db_set_setup_hash");
        Find(XmlScript, "setup_db_xml_script");
        Find(SaveDirToDB, "setup_save_dir_to_db");
        Find(ExecuteSqlScript, "setup_execute_sql_script");
        Find(GetLastError, "setup_get_last_err_string");
        Find(FreeString, "setup_free_string");
    } catch (...) {
        // A throwing constructor skips the destructor, so the handle is closed here.
        dlclose(FHandle);
        throw;
    }
}

TSetupLibrary::~TSetupLibrary()
{
    // Has to precede dlclose, which may unmap the code Shutdown points to.
    if (FStarted)
        Shutdown();
    dlclose(FHandle);
}

template <typename T>
void TSetupLibrary::Find(T *&AFunction, const char *AName)
{
    // T comes from the member's declared type; dlsym itself matches the name only.
    AFunction = reinterpret_cast<T *>(dlsym(FHandle, AName));
    if (!AFunction)
        throw Exception(
            QStringLiteral("Knihovna %1 nemá funkci %2; instalace s ní nemůže pracovat.").arg(FPath, QLatin1String(AName)));
}

void TSetupLibrary::Start(const SetupHostV1 *AHost)
{
    Check(SetHost(AHost), QStringLiteral("Knihovna %1 nepřijala výstup instalátoru").arg(FPath));
    Check(Init(0), QStringLiteral("Knihovnu %1 nelze inicializovat").arg(FPath));
    // Set last, so a refused host or a failed Init unloads without Shutdown.
    FStarted = true;
}

void TSetupLibrary::Check(int32_t AResult, const QString &AWhat)
{
    if (AResult == 1)
        return;
    char16_t *text = GetLastError();
    // Copied before FreeString gives the text back to the library.
    const QString message = text ? QString::fromUtf16(text) : QString();
    FreeString(text);
    throw Exception(AWhat + QStringLiteral(": ") + message);
}

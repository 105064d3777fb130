#pragma once
// The setup library libKolvrin.so loaded by name (dlopen), with the exports
// the installer calls, each found by its name (dlsym) before anything is
// done: a library without one of them is refused.

#include "setup/Exports.h"

#include <QString>

class TSetupLibrary
{
public:
    // Raises a Czech error naming the file or the missing export.
    explicit TSetupLibrary(const QString &APath);
    // Ends the library's work (setup_shutdown after a start) and unloads it.
    ~TSetupLibrary();
    TSetupLibrary(const TSetupLibrary &) = delete;
    TSetupLibrary &operator=(const TSetupLibrary &) = delete;

    // Hands the library AHost and creates its module.
    void Start(const SetupHostV1 *AHost);
    // Raises the library's last error, after AWhat, unless AResult is 1.
    void Check(int32_t AResult, const QString &AWhat);

    // A text for the exports: UTF-16, zero-terminated while AText lives.
    static const char16_t *U(const QString &AText) { return reinterpret_cast<const char16_t *>(AText.utf16()); }

    decltype(setup_set_host) *SetHost = nullptr;
    decltype(setup_init) *Init = nullptr;
    decltype(setup_shutdown) *Shutdown = nullptr;
    decltype(setup_db_set_server) *SetServer = nullptr;
    decltype(setup_db_connect) *Connect = nullptr;
    decltype(setup_db_disconnect) *Disconnect = nullptr;
    decltype(setup_service_restore_database) *Restore = nullptr;
    decltype(setup_db_copy_data) *CopyData = nullptr;
    decltype(setup_db_set_setup_hash) *SetSetupHash = nullptr;
    decltype(setup_db_xml_script) *XmlScript = nullptr;
    decltype(setup_save_dir_to_db) *SaveDirToDB = nullptr;
    decltype(setup_execute_sql_script) *ExecuteSqlScript = nullptr;
    decltype(setup_get_last_err_string) *GetLastError = nullptr;
    decltype(setup_free_string) *FreeString = nullptr;

private:
    template <typename T>
    void Find(T *&AFunction, const char *AName);

    QString FPath;
    void *FHandle = nullptr;
    bool FStarted = false;
};

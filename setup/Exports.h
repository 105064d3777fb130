#pragma once
// The functions that the installer calls in libKolvrin.so (by name, after
// dlopen); nothing else of the library is visible.
//
// Results: 1 success, -1 failure (setup_get_last_err_string tells why),
// -2 refused login and -3 other users attached (setup_db_connect only).
// Texts are zero-terminated UTF-16, copied at entry; a null pointer is an
// empty text. Windows are the control ids of the host table that
// setup_set_host installs (0 = no control). Every export other than
// setup_init, setup_set_host, setup_db_disconnect, setup_compare_versions,
// setup_get_last_err_string and the free functions needs setup_init first.
// The last error text describes the most recent failure: a success leaves
// it as it was.
//
// setup_shutdown ends the library's work before it is unloaded: it closes
// the connection and frees the module (remembered passwords are wiped).
// A library unloaded without it frees nothing that would call the database
// client during the process's exit.

#include "setup/SetupHost.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define SETUP_EXPORT __attribute__((visibility("default")))

// The result of setup_evaluate_pascal_statement; Text (Type 5) is owned by
// the library until setup_free_value.
enum SetupValueType { SetupValueEmpty = 0, SetupValueNull = 1, SetupValueInteger = 2, SetupValueFloat = 3,
                      SetupValueBoolean = 4, SetupValueText = 5 };
typedef struct SetupValue
{
    int32_t Type;   // SetupValueType
    int64_t Integer; // Integer, Boolean (0/1)
    double Float;
    char16_t *Text;
} SetupValue;

SETUP_EXPORT int32_t setup_set_host(const SetupHostV1 *AHost);
SETUP_EXPORT int32_t setup_init(int32_t AReserved);
SETUP_EXPORT int32_t setup_shutdown(void);
SETUP_EXPORT int32_t setup_db_set_server(int32_t AIsEmbedded, int32_t AProtocol, const char16_t *AServerName);
SETUP_EXPORT int32_t setup_db_connect(const char16_t *AClientLibrary, const char16_t *AUserName, const char16_t *APassword,
                                      int32_t *AServerMajor, int32_t *AServerMinor, int32_t *AOdsMajor, int32_t *AOdsMinor,
                                      int32_t *ADBMajor, int32_t *ADBMinor, int32_t ACheckOtherUsers);
SETUP_EXPORT int32_t setup_db_disconnect(int32_t AUnloadClientLibrary);
SETUP_EXPORT int32_t setup_service_restore_database(const char16_t *AClientLibrary, const char16_t *ABackupFile,
                                                    const char16_t *ADatabaseFile, const char16_t *AReserved,
                                                    const char16_t *APassword, int32_t AReplace, intptr_t AMemo,
                                                    intptr_t ALabel);
SETUP_EXPORT int32_t setup_db_copy_data(const char16_t *ABackupFile, intptr_t AMemo, intptr_t ALabel);
SETUP_EXPORT int32_t setup_db_set_setup_hash(const char16_t *ASetupFile);
SETUP_EXPORT int32_t setup_db_xml_script(const char16_t *AScriptFile, intptr_t AMemo, intptr_t ALabel, intptr_t AProgress);
SETUP_EXPORT int32_t setup_save_dir_to_db(intptr_t AMemo, intptr_t ALabel, intptr_t AProgress, const char16_t *ASourceDir,
                                          const char16_t *ADBDestDir, int32_t AFlags, const char16_t *AFileExt);
SETUP_EXPORT int32_t setup_save_file_to_db(intptr_t AMemo, intptr_t ALabel, intptr_t AProgress, const char16_t *AFileName,
                                           const char16_t *AFileNameInDB, int32_t AFlags);
SETUP_EXPORT int32_t setup_execute_sql_script(const char16_t *AScriptText);
SETUP_EXPORT int32_t setup_execute_pascal_script(const char16_t *AScriptText);
SETUP_EXPORT int32_t setup_evaluate_pascal_statement(const char16_t *AExpression, SetupValue *AResult);
// ADifference := version1 - version2 when that fits in 64 bits, else the
// largest value of the right sign; untouched when a text is no version.
SETUP_EXPORT int32_t setup_compare_versions(const char16_t *AVersion1, const char16_t *AVersion2, int64_t *ADifference);
// A malloc'd copy of the last error text (free it with setup_free_string);
// null only when memory runs out.
SETUP_EXPORT char16_t *setup_get_last_err_string(void);
SETUP_EXPORT void setup_free_string(char16_t *AText);
SETUP_EXPORT void setup_free_value(SetupValue *AValue);

#ifdef __cplusplus
}
#endif

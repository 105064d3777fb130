/*
 * Puts a plain C interface over the setup module, its scripts and its data copying. A typical call
 * turns its UTF-16 arguments into QString, then runs the work inside Guard, which keeps C++
 * exceptions from crossing the C boundary and turns them into a result code and the last error
 * text. All calls share one TSetupLibrary, kept by the holder between setup_init and
 * setup_shutdown. Memory handed to the caller comes from malloc and returns through the matching
 * free function.
 */
#include "setup/Exports.h"

#include "core/base/UMDBVersionUtils.h"
#include "setup/impl/UDMSetup.h"
#include "setup/impl/UDMSetupCopy.h"
#include "setup/impl/UDMSetupScripts.h"
#include "setup/impl/UInstallerWriter.h"

#include <QString>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

namespace {

// The module and the work behind the exports, created by setup_init.
struct TSetupLibrary
{
    // DM stays the first member: Scripts and Copy are built with a reference to it, and the
    // reverse order of destruction ends them before it.
    setup::TDM1 DM;
    setup::TDMSetupScripts Scripts{DM};
    setup::TDMSetupCopy Copy{DM};
};

// Owns the library; at the process's exit (no setup_shutdown) the module
// is let go unfreed: its destructor would call the database client, which
// may be gone by then.
class TLibraryHolder
{
public:
    ~TLibraryHolder() { static_cast<void>(FLibrary.release()); }
    std::unique_ptr<TSetupLibrary> FLibrary;
};

TLibraryHolder &Holder()
{
    static TLibraryHolder holder;
    return holder;
}

QString &LastError()
{
    static QString text;
    return text;
}

// The result owns its characters, so the caller's buffer is not needed after the conversion.
QString Text(const char16_t *AText)
{
    return AText ? QString::fromUtf16(AText) : QString();
}

SetupWindowId Window(intptr_t AWindow)
{
    return static_cast<SetupWindowId>(AWindow);
}

char16_t *CopyText(const QString &AText)
{
    // One extra unit holds the terminator: "ab" takes 3 units, 6 bytes. malloc pairs with the
    // std::free in setup_free_string and setup_free_value; when it fails, the null goes back to
    // the caller.
    auto *result = static_cast<char16_t *>(std::malloc((size_t(AText.size()) + 1) * sizeof(char16_t)));
    if (result) {
        std::memcpy(result, AText.utf16(), size_t(AText.size()) * sizeof(char16_t));
        result[AText.size()] = u'\0';
    }
    return result;
}

// Throws when there is no library, so call it only inside a Guard body.
TSetupLibrary &Library()
{
    if (!Holder().FLibrary)
        throw Exception(QStringLiteral("Knihovna není inicializována (setup_init nebyl volán)"));
    return *Holder().FLibrary;
}

// Runs ABody; every error becomes the last error text and its result code.
template <typename TBody>
int32_t Guard(TBody &&ABody)
{
    // ESetupResultError is tried first so that its own result code reaches the caller; the other
    // handlers only store a text and fall through to -1.
    try {
        return ABody();
    } catch (const setup::ESetupResultError &e) {
        LastError() = e.Message();
        return e.ResultCode();
    } catch (const Exception &e) {
        LastError() = e.Message();
    } catch (const std::exception &e) {
        LastError() = QString::fromLocal8Bit(e.what());
    } catch (...) {
        LastError() = QStringLiteral("Neznámá chyba");
    }
    return -1;
}

// The module's label and progress for one call, put back afterwards.
class TCallWindows
{
public:
    // The initialisers read the current label and progress before the body replaces them; swapping
    // the two steps would lose the values to restore.
    TCallWindows(setup::TDM1 &ADM, intptr_t AMemo, intptr_t ALabel, intptr_t AProgress)
        : FDM(ADM), FLabel(ADM.Label()), FProgress(ADM.Progress())
    {
        FDM.SetMemo(Window(AMemo));
        FDM.SetLabel(Window(ALabel));
        FDM.SetProgress(Window(AProgress));
    }
    // Runs during unwinding too, so a call that throws has its label and progress restored before
    // Guard stores the error.
    ~TCallWindows()
    {
        FDM.SetLabel(FLabel);
        FDM.SetProgress(FProgress);
    }
    // A copy would restore the same controls a second time, at the end of its own life.
    TCallWindows(const TCallWindows &) = delete;
    TCallWindows &operator=(const TCallWindows &) = delete;

private:
    setup::TDM1 &FDM;
    SetupWindowId FLabel;
    SetupWindowId FProgress;
};

} // namespace

extern "C" {

int32_t setup_set_host(const SetupHostV1 *AHost)
{
    return Guard([&] {
        SetSetupHost(AHost);
        return 1;
    });
}

int32_t setup_init(int32_t)
{
    return Guard([] {
        // A repeated call keeps the existing library with its state and still answers 1. If the
        // construction throws, the holder stays empty and a later call can try again.
        if (!Holder().FLibrary)
            Holder().FLibrary = std::make_unique<TSetupLibrary>();
        return 1;
    });
}

int32_t setup_shutdown(void)
{
    return Guard([] {
        // Resetting an empty holder does nothing, so a second shutdown also answers 1, and
        // setup_init may create a new library afterwards.
        Holder().FLibrary.reset();
        return 1;
    });
}

int32_t setup_db_set_server(int32_t AIsEmbedded, int32_t AProtocol, const char16_t *AServerName)
{
    const QString server = Text(AServerName);
    return Guard([&] {
        // Only the low byte of a flag counts, here and in the other exports: 0x100 is false and
        // 0x101 is true, whatever the upper bytes hold.
        Library().DM.SetServer((AIsEmbedded & 0xff) != 0, AProtocol, server);
        return 1;
    });
}

int32_t setup_db_connect(const char16_t *AClientLibrary, const char16_t *AUserName, const char16_t *APassword,
                         int32_t *AServerMajor, int32_t *AServerMinor, int32_t *AOdsMajor, int32_t *AOdsMinor,
                         int32_t *ADBMajor, int32_t *ADBMinor, int32_t ACheckOtherUsers)
{
    const QString library = Text(AClientLibrary);
    const QString user = Text(AUserName);
    QString password = Text(APassword);
    const int32_t result = Guard([&] {
        setup::TSetupConnectInfo info;
        // The code from Connect becomes the result as it is. The version targets are written
        // whenever Connect returns, even with a code other than 1; when it throws, they keep their
        // old values.
        const int code = Library().DM.Connect(library, user, password, (ACheckOtherUsers & 0xff) != 0, info);
        // Each target is optional: a null pointer skips that number.
        const auto put = [](int32_t *ATarget, int AValue) {
            if (ATarget)
                *ATarget = AValue;
        };
        put(AServerMajor, info.ServerMajor);
        put(AServerMinor, info.ServerMinor);
        put(AOdsMajor, info.OdsMajor);
        put(AOdsMinor, info.OdsMinor);
        put(ADBMajor, info.DBMajor);
        put(ADBMinor, info.DBMinor);
        return int32_t(code);
    });
    // Stands after Guard, which has turned any error into a code, so this copy of the password is
    // overwritten after a failed connect as well.
    password.fill(QChar(0));
    return result;
}

int32_t setup_db_disconnect(int32_t AUnloadClientLibrary)
{
    return Guard([&] {
        // Asks the holder directly because Library() would throw: with no library there is nothing
        // to disconnect, and that counts as success.
        if (!Holder().FLibrary)
            return 1;
        return int32_t(Holder().FLibrary->DM.Disconnect((AUnloadClientLibrary & 0xff) != 0));
    });
}

int32_t setup_service_restore_database(const char16_t *AClientLibrary, const char16_t *ABackupFile,
                                       const char16_t *ADatabaseFile, const char16_t *, const char16_t *APassword,
                                       int32_t AReplace, intptr_t AMemo, intptr_t ALabel)
{
    const QString library = Text(AClientLibrary), backup = Text(ABackupFile), database = Text(ADatabaseFile);
    QString password = Text(APassword);
    const int32_t result = Guard([&] {
        Library().DM.RestoreDatabase(library, backup, database, password, (AReplace & 0xff) != 0, Window(AMemo),
                                     Window(ALabel));
        return 1;
    });
    // As in setup_db_connect, the wipe follows Guard so that it also happens when the restore
    // fails.
    password.fill(QChar(0));
    return result;
}

int32_t setup_db_copy_data(const char16_t *ABackupFile, intptr_t AMemo, intptr_t ALabel)
{
    const QString backup = Text(ABackupFile);
    return Guard([&] {
        Library().Copy.CopyDataToNewDatabase(backup, Window(AMemo), Window(ALabel));
        return 1;
    });
}

int32_t setup_db_set_setup_hash(const char16_t *ASetupFile)
{
    const QString file = Text(ASetupFile);
    return Guard([&] {
        Library().DM.SetSetupHash(file);
        return 1;
    });
}

int32_t setup_db_xml_script(const char16_t *AScriptFile, intptr_t AMemo, intptr_t ALabel, intptr_t AProgress)
{
    const QString file = Text(AScriptFile);
    return Guard([&] {
        Library().Scripts.RunXMLDBScript(file, Window(AMemo), Window(ALabel), Window(AProgress));
        return 1;
    });
}

int32_t setup_save_dir_to_db(intptr_t AMemo, intptr_t ALabel, intptr_t AProgress, const char16_t *ASourceDir,
                             const char16_t *ADBDestDir, int32_t AFlags, const char16_t *AFileExt)
{
    const QString source = Text(ASourceDir), dest = Text(ADBDestDir), ext = Text(AFileExt);
    return Guard([&] {
        TSetupLibrary &library = Library();
        // Lives until the lambda ends, so the controls stay set for the whole transfer.
        TCallWindows windows(library.DM, AMemo, ALabel, AProgress);
        // Ensures a closing slash without doubling it: "/a/b" becomes "/a/b/", while "/a/b/" stays
        // as it is.
        const QString folder = source.endsWith(QLatin1Char('/')) ? source : source + QLatin1Char('/');
        library.DM.MEDBFileUpdate1().SaveDirToDB(folder, dest, TFileUpdateFlags(AFlags & 0xff), ext, 0);
        return 1;
    });
}

int32_t setup_save_file_to_db(intptr_t AMemo, intptr_t ALabel, intptr_t AProgress, const char16_t *AFileName,
                              const char16_t *AFileNameInDB, int32_t AFlags)
{
    const QString file = Text(AFileName), name = Text(AFileNameInDB);
    return Guard([&] {
        TSetupLibrary &library = Library();
        TCallWindows windows(library.DM, AMemo, ALabel, AProgress);
        library.DM.MEDBFileUpdate1().SaveFileToDB(file, name, TFileUpdateFlags(AFlags & 0xff), 0);
        return 1;
    });
}

int32_t setup_execute_sql_script(const char16_t *AScriptText)
{
    const QString text = Text(AScriptText);
    return Guard([&] {
        TSetupLibrary &library = Library();
        db::Transaction &transaction = library.DM.IBCTrVezedoru();
        // A script that fails leaves nothing of its uncommitted work; one
        // that succeeds is committed.
        try {
            library.Scripts.RunSQLScript(text);
        } catch (...) {
            // The script may have ended the transaction itself, hence the test before the rollback
            // here and before the commit below. The rethrow lets Guard report the script's error.
            if (transaction.Active())
                transaction.Rollback();
            throw;
        }
        if (transaction.Active())
            transaction.Commit();
        return 1;
    });
}

int32_t setup_execute_pascal_script(const char16_t *AScriptText)
{
    const QString text = Text(AScriptText);
    return Guard([&] {
        Library().Scripts.RunPascalScript(text);
        return 1;
    });
}

int32_t setup_evaluate_pascal_statement(const char16_t *AExpression, SetupValue *AResult)
{
    const QString expression = Text(AExpression);
    return Guard([&] {
        // Tested before the evaluation, so an expression with side effects does not run when its
        // result has nowhere to go.
        if (!AResult)
            throw Exception(QStringLiteral("Chybí místo pro výsledek výrazu"));
        const ScriptValue value = Library().Scripts.Evaluate(expression);
        // Built locally and copied out only at the end, so a failure leaves the caller's structure
        // untouched. The zeroed start keeps Text null for types without a text, which
        // setup_free_value can free harmlessly.
        SetupValue result{};
        switch (value.Type()) {
        case ScriptValueType::Empty:
            result.Type = SetupValueEmpty;
            break;
        case ScriptValueType::Null:
            result.Type = SetupValueNull;
            break;
        case ScriptValueType::Integer:
            result.Type = SetupValueInteger;
            result.Integer = value.ToInt();
            break;
        // Both kinds arrive as a plain float; the caller cannot tell a date from a number by Type.
        case ScriptValueType::Double:
        case ScriptValueType::DateTime:
            result.Type = SetupValueFloat;
            result.Float = value.ToDouble();
            break;
        case ScriptValueType::Boolean:
            result.Type = SetupValueBoolean;
            result.Integer = value.ToBool() ? 1 : 0;
            break;
        // Any remaining type is delivered as its display text, in memory the caller releases with
        // setup_free_value.
        default:
            result.Type = SetupValueText;
            result.Text = CopyText(value.ToDisplayString());
            if (!result.Text)
                throw Exception(QStringLiteral("Nedostatek paměti"));
            break;
        }
        *AResult = result;
        return 1;
    });
}

int32_t setup_compare_versions(const char16_t *AVersion1, const char16_t *AVersion2, int64_t *ADifference)
{
    const QString first = Text(AVersion1), second = Text(AVersion2);
    return Guard([&] {
        const uint64_t a = TMDBVersion::Create(first).Version;
        const uint64_t b = TMDBVersion::Create(second).Version;
        // The sign is always right; the difference itself when it fits.
        constexpr uint64_t max = uint64_t(std::numeric_limits<int64_t>::max());
        int64_t difference = 0;
        // The versions are unsigned, so the smaller is subtracted from the larger and the sign
        // added afterwards: 5 against 8 gives 3, then -3. A gap of 2^63 exceeds the limit and
        // becomes the largest or the smallest int64_t.
        if (a >= b)
            difference = a - b > max ? std::numeric_limits<int64_t>::max() : int64_t(a - b);
        else
            difference = b - a > max ? std::numeric_limits<int64_t>::min() : -int64_t(b - a);
        if (ADifference)
            *ADifference = difference;
        return 1;
    });
}

char16_t *setup_get_last_err_string(void)
{
    // Before the first failure this yields an allocated empty string, not null.
    return CopyText(LastError());
}

void setup_free_string(char16_t *AText)
{
    std::free(AText);
}

void setup_free_value(SetupValue *AValue)
{
    if (!AValue)
        return;
    // Frees only the text, since the structure belongs to the caller. Clearing it afterwards makes
    // a second call harmless, because Text is then null.
    std::free(AValue->Text);
    *AValue = SetupValue{};
}

} // extern "C"

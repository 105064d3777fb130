// The library's exports as the installer reaches them: dlopen and the
// functions by name.

#include "setup/Exports.h"

#include <gtest/gtest.h>

#include <QString>

#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <string>

namespace {

// The library loaded once for the whole program.
class TLibrary
{
public:
    // RTLD_NOW resolves the library's symbols while loading, so an unmet dependency gives a null
    // handle here instead of a failure at some later call. RTLD_LOCAL keeps its names out of the
    // global lookup, which leaves this handle as the way to reach them.
    TLibrary() : FHandle(dlopen(WENDLOR_KOLVRIN_LIBRARY, RTLD_NOW | RTLD_LOCAL)) {}
    void *Handle() const { return FHandle; }
    template <typename T>
    T *Get(const char *AName) const
    {
        // dlsym knows nothing of types, so T is the caller's word. The callers pass decltype of
        // the declaration in Exports.h, which keeps the signature in step with the header and does
        // not link against the function. An absent name gives null.
        return reinterpret_cast<T *>(dlsym(FHandle, AName));
    }

private:
    void *FHandle;
};

TLibrary &Lib()
{
    // Loaded at the first call and not at program start, so a failed load shows up as a failed
    // assertion in a test. There is no dlclose; the library stays mapped until the program ends.
    static TLibrary library;
    return library;
}

const char16_t *U(const QString &AText)
{
    // The pointer leads into AText's own buffer and is valid while that string lives unchanged. A
    // temporary passed in the same call expression lasts long enough.
    return reinterpret_cast<const char16_t *>(AText.utf16());
}

QString LastError()
{
    // The buffer belongs to the library's allocator, so it goes back through setup_free_string,
    // and only after QString has copied the text.
    char16_t *text = Lib().Get<decltype(setup_get_last_err_string)>("setup_get_last_err_string")();
    const QString result = QString::fromUtf16(text);
    Lib().Get<decltype(setup_free_string)>("setup_free_string")(text);
    return result;
}

int32_t Compare(const QString &A, const QString &B, int64_t &ADifference)
{
    return Lib().Get<decltype(setup_compare_versions)>("setup_compare_versions")(U(A), U(B), &ADifference);
}

TEST(SetupExports, OnlyTheExportsAreVisible)
{
    // On Linux a null handle means RTLD_DEFAULT to dlsym, which would search the whole program.
    // The test has to stop here when the load failed.
    ASSERT_NE(Lib().Handle(), nullptr) << dlerror();
    for (const char *name : {"setup_init", "setup_shutdown", "setup_set_host", "setup_db_set_server", "setup_db_connect",
                             "setup_db_disconnect", "setup_service_restore_database", "setup_db_copy_data",
                             "setup_db_set_setup_hash", "setup_db_xml_script", "setup_save_dir_to_db",
                             "setup_save_file_to_db", "setup_execute_sql_script", "setup_execute_pascal_script",
                             "setup_evaluate_pascal_statement", "setup_compare_versions", "setup_get_last_err_string",
                             "setup_free_string", "setup_free_value"})
        EXPECT_NE(Lib().Get<void>(name), nullptr) << name;
    // The mangled name of the constructor of setup::TDM1. A null result shows that the C++ classes
    // inside stay hidden and that the lookup does fail for names that are not exported.
    EXPECT_EQ(Lib().Get<void>("_ZN5setup4TDM1C1Ev"), nullptr);
}

TEST(SetupExports, CompareVersionsGivesTheRightSign)
{
    ASSERT_NE(Lib().Handle(), nullptr) << dlerror();
    struct TCase
    {
        QString A, B;
        int Sign;
    };
    const TCase cases[] = {
        {QStringLiteral("1.2"), QStringLiteral("1.2.0.0"), 0},
        {QStringLiteral("2.0"), QStringLiteral("1.9.9.9"), 1},
        {QStringLiteral("1.9.9.9"), QStringLiteral("2.0"), -1},
        // Differences beyond 2^63 wrap when simply subtracted.
        {QStringLiteral("65535.0"), QStringLiteral("0.1"), 1},
        {QStringLiteral("0.1"), QStringLiteral("65535.0"), -1},
        {QString(), QStringLiteral("0"), 0},
    };
    for (const TCase &c : cases) {
        // A nonzero start value exposes a call that reports success without writing the
        // difference: the rows expecting 0 would then see sign 1.
        int64_t difference = 12345;
        EXPECT_EQ(Compare(c.A, c.B, difference), 1) << c.A.toStdString();
        // Reduces the difference to 1, 0 or -1, because for far apart versions its size is not
        // exact. Packed into 64 bits, 65535.0 minus 0.1 would read as a negative signed number
        // although the first version is the greater.
        EXPECT_EQ((difference > 0) - (difference < 0), c.Sign) << c.A.toStdString() << " " << c.B.toStdString();
    }
    int64_t difference = 0;
    Compare(QStringLiteral("2.0"), QStringLiteral("1.9.9.9"), difference);
    EXPECT_EQ(difference, (int64_t(2) << 48) - ((int64_t(1) << 48) + (int64_t(9) << 32) + (int64_t(9) << 16) + 9));

    int64_t untouched = 777;
    // A part that is not a number makes the call return -1, leaves the output variable alone and
    // puts the bad text into the error message.
    EXPECT_EQ(Compare(QStringLiteral("1.0"), QStringLiteral("x.1"), untouched), -1);
    EXPECT_EQ(untouched, 777);
    EXPECT_TRUE(LastError().contains(QStringLiteral("x.1")));
    // A success keeps the last failure's text.
    EXPECT_EQ(Compare(QStringLiteral("1"), QStringLiteral("1"), untouched), 1);
    EXPECT_TRUE(LastError().contains(QStringLiteral("x.1")));
    // Null texts compare as equal and a null output pointer is accepted, so the call still reports
    // success.
    EXPECT_EQ(Lib().Get<decltype(setup_compare_versions)>("setup_compare_versions")(nullptr, nullptr, nullptr), 1);
}

// The life cycle runs in a child process of its own: the library's module
// is created, used, shut down and unloaded there. The child's exit code is
// the number of the first failed step (0 = all passed).
int ChildSequence()
{
    void *handle = dlopen(WENDLOR_KOLVRIN_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return 1;
    const auto get = [handle](const char *AName) { return dlsym(handle, AName); };
    auto init = reinterpret_cast<decltype(setup_init) *>(get("setup_init"));
    auto disconnect = reinterpret_cast<decltype(setup_db_disconnect) *>(get("setup_db_disconnect"));
    auto pascal = reinterpret_cast<decltype(setup_execute_pascal_script) *>(get("setup_execute_pascal_script"));
    auto evaluate = reinterpret_cast<decltype(setup_evaluate_pascal_statement) *>(get("setup_evaluate_pascal_statement"));
    auto sql = reinterpret_cast<decltype(setup_execute_sql_script) *>(get("setup_execute_sql_script"));
    auto freeValue = reinterpret_cast<decltype(setup_free_value) *>(get("setup_free_value"));
    auto lastError = reinterpret_cast<decltype(setup_get_last_err_string) *>(get("setup_get_last_err_string"));
    auto freeString = reinterpret_cast<decltype(setup_free_string) *>(get("setup_free_string"));
    auto shutdown = reinterpret_cast<decltype(setup_shutdown) *>(get("setup_shutdown"));

    if (disconnect(1) != 1)
        return 2; // before setup_init: nothing to close
    if (pascal(u"begin end.") != -1)
        return 3; // needs setup_init
    char16_t *error = lastError();
    const bool named = QString::fromUtf16(error).contains(QStringLiteral("setup_init"));
    freeString(error);
    if (!named)
        return 4;
    // A repeated setup_init counts as success too.
    if (init(0) != 1 || init(0) != 1)
        return 5;
    if (pascal(u"var n: integer; s: string; begin n := 6; s := 'žluť'; end.") != 1)
        return 6;
    SetupValue value{};
    // The variables of the program run just before are still there: n is 6, so n * 7 gives 42.
    if (evaluate(u"n * 7", &value) != 1 || value.Type != SetupValueInteger || value.Integer != 42)
        return 7;
    if (evaluate(u"s + '!'", &value) != 1 || value.Type != SetupValueText ||
        QString::fromUtf16(value.Text) != QStringLiteral("žluť!"))
        return 8;
    // The text was allocated by the library and is released by it. The call also clears the
    // pointer, so the structure does not keep a dangling one.
    freeValue(&value);
    if (value.Text != nullptr)
        return 9;
    // The expression is valid; the missing place for the result alone makes the call fail.
    if (evaluate(u"n", nullptr) != -1)
        return 10;
    if (sql(nullptr) != 1)
        return 11; // an empty script runs nothing
    if (sql(u"select 1 from RDB$DATABASE;") != -1)
        return 12; // not connected
    if (disconnect(1) != 1)
        return 13;
    if (shutdown() != 1)
        return 14;
    if (dlclose(handle) != 0)
        return 15;
    return 0;
}

TEST(SetupExports, WholeLifeCycleInAChildProcess)
{
    // A failed expectation inside the child would not reach the parent's test results, so the
    // sequence reports through its exit code. _exit also skips the exit handlers and static
    // destructors inherited from the parent.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        _exit(ChildSequence());
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The exit code has a meaning only after a normal exit. A child ended by a signal, such as a
    // crash while unloading, stops the test here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace

// libFuzzer target: the input is a script's text (as a template or an
// update script would bring it). It is compiled and run, then evaluated as
// one expression, with a step limit (so endless loops end) and small value
// limits (so one input stays fast). The interpreter's own errors (compile,
// run time, abort) are expected outcomes. Anything else is a finding: a
// crash, a sanitizer report, another exception escaping, running out of
// memory or time.
//
// Seeds: tests/fuzz/corpus/fuzz_script/.

#include "platform/script/Script.h"
#include "platform/script/ScriptLimits.h"

#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    ScriptLimits::SetMaxStringLength(64 * 1024);
    ScriptLimits::SetMaxItems(4096);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    Script script;
    script.SetMaxSteps(5000);
    script.SetShowMessageHandler([](const QString &) {});
    script.SetText(text);
    try {
        script.Run();
    } catch (const EScriptError &) {
    }
    // The same text as one expression, with the program's names when it
    // compiled.
    try {
        script.Evaluate(text);
    } catch (const EScriptError &) {
    }
    return 0;
}

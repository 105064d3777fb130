#pragma once
// Helpers of the interpreter tests: run a small program and read a
// variable, and describe values in failure messages.

#include "platform/script/Script.h"

#include <gtest/gtest.h>

inline std::string Describe(const ScriptValue &v)
{
    QString text;
    try {
        text = v.IsNull() ? QStringLiteral("Null") : v.ToString();
    } catch (const EScriptError &) {
        text = QStringLiteral("?");
    }
    return (v.TypeName() + QStringLiteral(" ") + text).toStdString();
}

// Same type and equal value.
inline ::testing::AssertionResult SameValue(const ScriptValue &expected, const ScriptValue &actual)
{
    bool same = expected.Type() == actual.Type();
    if (same && !expected.IsNull() && !expected.IsEmpty()) {
        if (expected.Type() == ScriptValueType::Double || expected.Type() == ScriptValueType::DateTime)
            same = std::abs(expected.RawDouble() - actual.RawDouble()) < 1e-9;
        else
            same = ScriptOps::Equal(expected, actual);
    }
    if (same)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected " << Describe(expected) << ", got " << Describe(actual);
}

// Runs `program` and returns its variable R.
inline ScriptValue RunForR(Script &script, const QString &program)
{
    script.SetText(program);
    script.Run();
    return script.Variable(QStringLiteral("R"));
}

inline ScriptValue S(const char *utf8)
{
    return ScriptValue(QString::fromUtf8(utf8));
}

inline ScriptValue I(qint64 v)
{
    return ScriptValue(v);
}

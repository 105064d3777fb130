#pragma once
// Errors of the script interpreter. Each carries the line and column of
// the script where it arose (0 while not yet known).

#include "core/base/Exception.h"

#include <exception>

class EScriptError : public Exception
{
public:
    explicit EScriptError(const QString &message, int line = 0, int column = 0)
        : Exception(message), m_line(line), m_column(column)
    {
    }
    QString ClassName() const override { return QStringLiteral("EScriptError"); }

    int Line() const { return m_line; }
    int Column() const { return m_column; }
    bool HasPosition() const { return m_line > 0; }
    void SetPosition(int line, int column)
    {
        m_line = line;
        m_column = column;
    }
    // "line:column", the form the runners put into their messages.
    QString PositionText() const { return QStringLiteral("%1:%2").arg(m_line).arg(m_column); }

private:
    int m_line;
    int m_column;
};

// The program text is not valid: unknown names, syntax, wrong argument
// counts.
WENDLOR_DECLARE_EXCEPTION(EScriptCompileError, EScriptError)

// Stopped by the host (abort flag or step limit). Scripts cannot catch it.
WENDLOR_DECLARE_EXCEPTION(EScriptAborted, EScriptError)

// An error while the program runs: raised by the script itself, by the
// interpreter (conversion, division by zero, index out of range) or by a
// host callback. A host error keeps its message unchanged; the original
// exception stays available so that a runner can pass it on as it was.
class EScriptRuntimeError : public EScriptError
{
public:
    explicit EScriptRuntimeError(const QString &message, int line = 0, int column = 0)
        : EScriptError(message, line, column), m_errorClass(QStringLiteral("Exception"))
    {
    }
    EScriptRuntimeError(const QString &message, const QString &errorClass, std::exception_ptr original,
                        int line, int column)
        : EScriptError(message, line, column), m_errorClass(errorClass), m_original(std::move(original))
    {
    }
    QString ClassName() const override { return QStringLiteral("EScriptRuntimeError"); }

    // A conversion error as the scripts see it (`on E: EConvertError`): a
    // number that is no date, for instance.
    static EScriptRuntimeError ConvertError(const QString &message)
    {
        return EScriptRuntimeError(message, QStringLiteral("EConvertError"), nullptr, 0, 0);
    }

    // Class name of the error as the script sees it (`on E: ...` matches it).
    const QString &ErrorClass() const { return m_errorClass; }
    // The host's own exception, when a host callback raised it.
    const std::exception_ptr &Original() const { return m_original; }
    // Rethrows the host's exception when there is one, else this error.
    [[noreturn]] void RethrowOriginal() const
    {
        if (m_original)
            std::rethrow_exception(m_original);
        throw *this;
    }

private:
    QString m_errorClass;
    std::exception_ptr m_original;
};

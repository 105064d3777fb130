#pragma once
// The one base of every error the system raises: a Czech message and the
// name of the error class (the event log and the error-report dialog show
// both). Each error also keeps where it was created: the return addresses
// of the creating thread's stack, that thread and the time. Only the
// addresses are taken when the error is made; they are turned into names
// (StackTraceLines) when an error report is written.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <exception>
#include <vector>

class Exception : public std::exception
{
public:
    explicit Exception(const QString &message) : m_message(message), m_utf8(message.toUtf8()) { CaptureOrigin(); }
    ~Exception() override = default;

    const QString &Message() const { return m_message; }
    void SetMessage(const QString &message)
    {
        m_message = message;
        m_utf8 = message.toUtf8();
    }
    virtual QString ClassName() const { return QStringLiteral("Exception"); }
    const char *what() const noexcept override { return m_utf8.constData(); }

    // The return addresses of the creating thread's stack, innermost first
    // (the error's own constructors left out).
    const std::vector<std::uintptr_t> &StackFrames() const { return m_stackFrames; }
    // When the error was made (milliseconds since the epoch).
    qint64 CreatedAt() const { return m_createdAt; }
    // Whether the error was made on the program's main thread, and a
    // description of the thread that made it ("name (0x…)").
    bool CreatedOnMainThread() const { return m_onMainThread; }
    const QString &ThreadDescription() const { return m_thread; }
    // The stack as text, one frame a line: address, function, source file
    // and line as far as the debug information tells, and the module.
    QStringList StackTraceLines() const;

private:
    void CaptureOrigin();

    QString m_message;
    QByteArray m_utf8;
    std::vector<std::uintptr_t> m_stackFrames;
    qint64 m_createdAt = 0;
    bool m_onMainThread = true;
    QString m_thread;
};

// Declares an error class `Name` derived from `Base` that reports its own
// class name.
#define WENDLOR_DECLARE_EXCEPTION(Name, Base)                                   \
    class Name : public Base                                                    \
    {                                                                           \
    public:                                                                     \
        using Base::Base;                                                       \
        QString ClassName() const override { return QStringLiteral(#Name); }    \
    };

// A silent stop of the operation under way (the user said No, or cancelled):
// the central error handler neither shows nor logs it.
WENDLOR_DECLARE_EXCEPTION(EAbort, Exception)

// Raises EAbort.
[[noreturn]] inline void Abort()
{
    throw EAbort(QStringLiteral("Operation aborted"));
}

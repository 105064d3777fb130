#pragma once
// The one base of every error the system raises: a Czech message and the
// name of the error class (the event log and the error-report dialog show
// both).

#include <QString>
#include <QByteArray>
#include <exception>

class Exception : public std::exception
{
public:
    explicit Exception(const QString &message) : m_message(message), m_utf8(message.toUtf8()) {}
    ~Exception() override = default;

    const QString &Message() const { return m_message; }
    void SetMessage(const QString &message)
    {
        m_message = message;
        m_utf8 = message.toUtf8();
    }
    virtual QString ClassName() const { return QStringLiteral("Exception"); }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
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

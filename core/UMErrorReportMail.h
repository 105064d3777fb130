#pragma once
// The error report sent by e-mail: the desktop's mail program is started
// through xdg-email (an argument list, never a shell string) with the
// support address, the subject "chyba v aplikaci taru", the report as the
// body and the attachments; and the picture of the program's own windows
// that may go with it.

#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>

class TMErrorReportMail
{
public:
    // Starts the program with the arguments; false with the reason in
    // AError. The default finds it on the PATH and starts it detached.
    using TRunProgram = std::function<bool(const QString &AProgram, const QStringList &AArgs, QString *AError)>;

    TMErrorReportMail();

    static QString Subject() { return QStringLiteral("chyba v aplikaci taru"); }

    // The bare address of ASupportAddress ("mailto:" dropped); raises a
    // Czech error for anything that is not one address (an option-like or
    // blank text included).
    static QString CheckedAddress(const QString &ASupportAddress);
    // xdg-email's arguments: subject, body, each attachment, the address.
    static QStringList Arguments(const QString &AAddress, const QString &ABody, const QStringList &AAttachments);

    // Starts the mail program; raises a Czech error when it cannot.
    void Send(const QString &ASupportAddress, const QString &ABody, const QStringList &AAttachments) const;

    TRunProgram OnRunProgram;
};

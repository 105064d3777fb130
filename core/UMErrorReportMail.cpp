/*
 * Validates a support address, builds the argument list for the mail program and starts it through
 * a replaceable callback, raising an exception when either the check or the start fails.
 */
#include "core/UMErrorReportMail.h"

#include "core/base/Exception.h"
#include "platform/report/ReportExport.h"

#include <QRegularExpression>

TMErrorReportMail::TMErrorReportMail() : OnRunProgram(report::ReportMailer().OnRunProgram)
{
}

QString TMErrorReportMail::CheckedAddress(const QString &ASupportAddress)
{
    QString address = ASupportAddress.trimmed();
    if (address.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
        address = address.mid(7);
    // The first character may not be a hyphen, so "-a@b" is refused and cannot pass for an option,
    // while "a-b@c" is accepted.
    static const QRegularExpression oneAddress(QStringLiteral("^[^\\s@<>,;\"'-][^\\s@<>,;\"']*@[^\\s@<>,;\"']+$"));
    if (!oneAddress.match(address).hasMatch())
        throw Exception(QStringLiteral("Adresa podpory \"%1\" není platná").arg(ASupportAddress));
    return address;
}

QStringList TMErrorReportMail::Arguments(const QString &AAddress, const QString &ABody, const QStringList &AAttachments)
{
    QStringList args{QStringLiteral("--utf8"), QStringLiteral("--subject"), Subject(), QStringLiteral("--body"), ABody};
    for (const QString &file : AAttachments)
        args << QStringLiteral("--attach") << file;
    args << AAddress;
    return args;
}

void TMErrorReportMail::Send(const QString &ASupportAddress, const QString &ABody, const QStringList &AAttachments) const
{
    // The check comes first because Arguments puts the address into the list as it stands; a bad
    // one raises before any program is started.
    const QString address = CheckedAddress(ASupportAddress);
    QString error;
    if (!OnRunProgram(QStringLiteral("xdg-email"), Arguments(address, ABody, AAttachments), &error))
        throw Exception(QStringLiteral("Poštovní program se nepodařilo spustit: %1").arg(error));
}

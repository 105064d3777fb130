/*
 * Turns the updater's command line into settings and decides whether a check is due.
 * ParseUpdaterArgs cuts each argument at its first "=", passes the value through Unquoted and
 * stores it, while the version stays raw text until UpdaterVersionText reads it. CheckNeeded works
 * only on the times and versions handed to it.
 */
#include "updater/app/UMUpdaterArgs.h"

#include "core/base/UMDBVersionUtils.h"

namespace {

QString Unquoted(QString AValue)
{
    // The length test keeps a single quote character from counting as both the opening and the
    // closing one.
    if (AValue.size() >= 2 && AValue.startsWith(QLatin1Char('"')) && AValue.endsWith(QLatin1Char('"')))
        AValue = AValue.mid(1, AValue.size() - 2);
    return AValue;
}

} // namespace

TMUpdaterArgs ParseUpdaterArgs(const QStringList &AArgs)
{
    TMUpdaterArgs args;
    QString subKey;
    for (const QString &arg : AArgs) {
        // Only the first "=" divides, so "url=a?x=1" gives the value "a?x=1".
        const qsizetype eq = arg.indexOf(QLatin1Char('='));
        if (eq < 0) {
            const QString flag = arg.trimmed().toLower();
            args.Silent = args.Silent || flag == QLatin1String("silent");
            args.Force = args.Force || flag == QLatin1String("force");
            continue;
        }
        const QString name = arg.left(eq).trimmed().toLower();
        const QString value = Unquoted(arg.mid(eq + 1));
        if (name == QLatin1String("url")) {
            args.URL = value;
        } else if (name == QLatin1String("version")) {
            args.Version = value;
        } else if (name == QLatin1String("regkey")) {
            subKey = value.trimmed();
        } else if (name == QLatin1String("downloaddir")) {
            QString dir = value.trimmed();
            // "/tmp//" becomes "/tmp", but a lone "/" stays.
            while (dir.size() > 1 && (dir.endsWith(QLatin1Char('/')) || dir.endsWith(QLatin1Char('\\'))))
                dir.chop(1);
            args.DownloadDir = dir;
        } else if (name == QLatin1String("timeout")) {
            bool ok = false;
            const int timeout = value.trimmed().toInt(&ok);
            // A negative number is kept and makes every stored check time count as expired.
            args.Timeout = ok ? timeout : 3600;
        } else if (name == QLatin1String("apprechandle")) {
            bool ok = false;
            const qint64 pid = value.trimmed().toLongLong(&ok);
            args.AppRecHandle = ok && pid > 0 ? pid : 0;
        } else if (name == QLatin1String("mutexname")) {
            args.MutexName = value;
        }
    }
    // Built after the loop, so a repeated regkey replaces the earlier one instead of adding to it.
    args.RegKey = QStringLiteral("Software\\niravel\\Quillan3");
    if (!subKey.isEmpty())
        args.RegKey += QLatin1Char('\\') + subKey;
    return args;
}

QString UpdaterVersionText(const QString &AVersion)
{
    return TMDBVersion::Create(AVersion).ToString();
}

bool CheckNeeded(const QDateTime &ALastCheck, const QString &ALastVersion, const QString &ACurrent, int ATimeout,
                 const QDateTime &ANow)
{
    // With ATimeout 3600, a gap of 3600 seconds is not yet due and 3601 is.
    if (!ALastCheck.isValid() || qAbs(ALastCheck.secsTo(ANow)) > ATimeout)
        return true;
    if (ALastVersion.trimmed().isEmpty())
        return true;
    try {
        return TMDBVersion::Create(ALastVersion) > TMDBVersion::Create(ACurrent);
    } catch (const std::exception &) {
        // A stored version that cannot be read is checked again.
        return true;
    }
}

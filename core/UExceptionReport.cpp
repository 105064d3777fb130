/*
 * Builds the text of an error report from separate blocks, each a list of lines. A block with
 * content ends with a separator line, while one with nothing to tell is an empty list, so it
 * leaves no stray separator. DetailLines fixes the order of the blocks, JoinLines turns such a
 * list into text, and ReportText puts the message in front. The system data come from Qt, /proc
 * and the dynamic loader and are read anew on each call. A /proc value that is missing shows as
 * blank or 0 and does not stop the report.
 */
#include "core/UExceptionReport.h"

#include "core/UMErrorDisplay.h"
#include "core/UMEventLog.h"
#include "core/base/Exception.h"
#include "dbadmin/UMDBSqlText.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QSysInfo>
#include <QWidget>

#include <algorithm>

#include <link.h>

namespace {

const QString CRLF = QStringLiteral("\r\n");

// The "key : value" pairs of the first block of a /proc file.
QHash<QString, QString> ProcFields(const QString &AFileName)
{
    QHash<QString, QString> fields;
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        return fields;
    const QStringList lines = QString::fromLocal8Bit(file.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        // A blank line ends the block only once a field has been read, so leading blank lines are
        // skipped. In /proc/cpuinfo this keeps the first processor; without the break, later
        // processors would overwrite its fields.
        if (line.trimmed().isEmpty()) {
            if (!fields.isEmpty())
                break;
            continue;
        }
        // Only the first colon separates, so a value may itself contain colons. A line without a
        // colon, or with nothing before it, is dropped.
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon > 0)
            fields.insert(line.left(colon).trimmed(), line.mid(colon + 1).trimmed());
    }
    return fields;
}

QString SystemLine()
{
    // The kernel's "6.1.0-18-amd64": version 6.1, build 0.
    const QString kernel = QSysInfo::kernelVersion();
    // Splitting at every run of non-digits leaves only the numbers, and a number that is absent
    // counts as 0. The build is printed in hexadecimal: "5.15.90-generic" gives version 5.15,
    // build 5a.
    const QStringList parts = kernel.split(QRegularExpression(QStringLiteral("[^0-9]+")), Qt::SkipEmptyParts);
    const auto part = [&](int i) { return i < parts.size() ? parts.at(i).toInt() : 0; };
    return QStringLiteral("System   : %1 %2, Version: %3.%4, Build: %5, \"%6\"")
        .arg(QSysInfo::prettyProductName(), QSysInfo::kernelType())
        .arg(part(0))
        .arg(part(1))
        .arg(part(2), 0, 16)
        .arg(kernel);
}

QString ProcessorLine()
{
    const QHash<QString, QString> cpu = ProcFields(QStringLiteral("/proc/cpuinfo"));
    // The flags are split into whole words because the search below compares complete entries:
    // "sse2" alone must not also give the mark for "sse".
    const QStringList flags = cpu.value(QStringLiteral("flags")).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QString line = QStringLiteral("Processor: %1, %2, %3 MHz")
                       .arg(cpu.value(QStringLiteral("vendor_id")), cpu.value(QStringLiteral("model name")))
                       .arg(qRound(cpu.value(QStringLiteral("cpu MHz")).toDouble()));
    if (cpu.value(QStringLiteral("fdiv_bug")) == QLatin1String("yes"))
        line += QStringLiteral(" [FDIV Bug]");
    // The marks in the report's order, each with the kernel's flag name.
    static const struct
    {
        const char *Flag;
        const char *Mark;
    } marks[] = {{"mmxext", " MMXex"}, {"mmx", " MMX"},     {"sse", " SSE"},     {"sse2", " SSE2"},
                 {"pni", " SSE3"},     {"ssse3", " SSSE3"}, {"sse4a", " SSE4A"}, {"avx", " AVX"},
                 {"3dnowext", " 3DNow!ex"}, {"3dnow", " 3DNow!"}, {"lm", " 64 bits"}, {"nx", " DEP"}};
    for (const auto &m : marks)
        if (flags.contains(QLatin1String(m.Flag)))
            line += QLatin1String(m.Mark);
    return line;
}

QString MemoryLine()
{
    const QHash<QString, QString> mem = ProcFields(QStringLiteral("/proc/meminfo"));
    // The values are in kB: one more division by 1024 gives MB.
    const auto mb = [&](const char *AKey) {
        // "16384000 kB" is cut at the first space and gives 16000. A missing key gives an empty
        // string, which converts to 0.
        return mem.value(QLatin1String(AKey)).section(QLatin1Char(' '), 0, 0).toLongLong() / 1024;
    };
    return QStringLiteral("Memory: %1; free %2").arg(mb("MemTotal")).arg(mb("MemAvailable"));
}

QString DisplayLine()
{
    // An error can also be reported without a GUI application. The cast is then null and the
    // screen is not asked for; a GUI application without a screen ends in the same 0x0 line.
    const QScreen *screen = qobject_cast<QGuiApplication *>(QCoreApplication::instance())
                                ? QGuiApplication::primaryScreen()
                                : nullptr;
    if (!screen)
        return QStringLiteral("Display  : 0x0 pixels, 0 bpp");
    return QStringLiteral("Display  : %1x%2 pixels, %3 bpp")
        .arg(screen->geometry().width())
        .arg(screen->geometry().height())
        .arg(screen->depth());
}

// Callback of dl_iterate_phdr, run once for each loaded object; AData is the list that
// LoadedModules passes in.
int CollectModule(dl_phdr_info *AInfo, size_t, void *AData)
{
    auto *modules = static_cast<QList<TMModuleInfo> *>(AData);
    TMModuleInfo module;
    // The first loadable segment gives the mapped start and the address the
    // object was linked for (0 for position-independent code).
    for (ElfW(Half) i = 0; i < AInfo->dlpi_phnum; ++i) {
        if (AInfo->dlpi_phdr[i].p_type == PT_LOAD) {
            module.PreferredAddress = AInfo->dlpi_phdr[i].p_vaddr;
            // dlpi_addr is the shift between linked and mapped addresses. A program linked for
            // 0x400000 and loaded there has shift 0, so both addresses are equal; a library linked
            // for 0 gets the shift itself as its base.
            module.BaseAddress = AInfo->dlpi_addr + AInfo->dlpi_phdr[i].p_vaddr;
            break;
        }
    }
    module.FileName = QString::fromLocal8Bit(AInfo->dlpi_name ? AInfo->dlpi_name : "");
    // The program itself has no name in the loader's list.
    if (module.FileName.isEmpty())
        module.FileName = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    modules->append(module);
    // Any value other than 0 would end the iteration and cut the list short.
    return 0;
}

// The version in a shared object's real file name ("libQt6Core.so.6.4.2":
// 6.4.2); empty when the name carries none.
QString ModuleVersion(const QString &AFileName)
{
    // The loader often knows a library by a link such as "libQt6Core.so.6", while the full version
    // stands in the name of the link's target. A file that is no link gives an empty target and is
    // judged by its own name.
    QString real = QFile::symLinkTarget(AFileName);
    if (real.isEmpty())
        real = AFileName;
    static const QRegularExpression version(QStringLiteral("\\.so\\.([0-9]+(?:\\.[0-9]+)*)$"));
    const QRegularExpressionMatch m = version.match(real);
    return m.hasMatch() ? m.captured(1) : QString();
}

} // namespace

QString TExceptionReport::SeparatorLine()
{
    return QString(ReportLineWidth, QLatin1Char(ReportSeparatorChar));
}

QString TExceptionReport::NormalizeLineBreaks(const QString &AText)
{
    QString text = AText;
    // CR LF must be reduced first; otherwise its CR would become a line break of its own and each
    // break would double. With everything reduced to LF, the final replacement is uniform, and
    // text already normalized comes out unchanged.
    text.replace(CRLF, QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text.replace(QLatin1Char('\n'), CRLF);
}

QString TExceptionReport::JoinLines(const QStringList &ALines)
{
    QString text;
    for (const QString &line : ALines)
        text += NormalizeLineBreaks(line) + CRLF;
    return text;
}

QString TExceptionReport::MessageText(const std::exception &E)
{
    // Passwords are redacted here, before the text goes anywhere else; HeaderLines takes its
    // message from this method too, so the details show the same redacted text.
    QString text = NormalizeLineBreaks(MDBRedactPasswords(ErrorDisplayText(E)));
    if (!text.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    return text;
}

QStringList TExceptionReport::HeaderLines(const std::exception &E)
{
    QStringList lines;
    lines << QStringLiteral("Exception class: %1").arg(TMEventLog::ExceptionClassName(E));
    lines << QStringLiteral("Exception message: %1").arg(MessageText(E));
    // Thread and stack are known only for the program's own Exception class. For any other
    // std::exception the cast is null, and the address line shows 00000000.
    const auto *own = dynamic_cast<const Exception *>(&E);
    if (own && !own->CreatedOnMainThread())
        lines << QStringLiteral("Thread: %1").arg(own->ThreadDescription());
    else
        lines << QString::asprintf("Exception address: %.8llx", static_cast<unsigned long long>(
                                                                    own && !own->StackFrames().empty()
                                                                        ? own->StackFrames().front()
                                                                        : 0));
    lines << SeparatorLine();
    return lines;
}

QStringList TExceptionReport::StackLines(const std::exception &E)
{
    const auto *own = dynamic_cast<const Exception *>(&E);
    if (!own || own->StackFrames().empty())
        return {};
    QStringList lines;
    lines << QStringLiteral("Stack list, generated %1")
                 .arg(QDateTime::fromMSecsSinceEpoch(own->CreatedAt()).toString(QStringLiteral("d.M.yyyy H:mm:ss")));
    lines << own->StackTraceLines();
    lines << SeparatorLine();
    return lines;
}

QStringList TExceptionReport::SystemLines()
{
    return {SystemLine(), ProcessorLine(), MemoryLine(), DisplayLine(), SeparatorLine()};
}

QList<TMModuleInfo> TExceptionReport::LoadedModules()
{
    QList<TMModuleInfo> modules;
    dl_iterate_phdr(CollectModule, &modules);
    // The loader lists objects in its own order, so the ascending order is made here; modules with
    // equal addresses keep the loader's order.
    std::stable_sort(modules.begin(), modules.end(),
                     [](const TMModuleInfo &A, const TMModuleInfo &B) { return A.BaseAddress < B.BaseAddress; });
    return modules;
}

QStringList TExceptionReport::ModuleLines(const QList<TMModuleInfo> &AModules)
{
    if (AModules.isEmpty())
        return {};
    QStringList lines{QStringLiteral("List of loaded modules:")};
    for (const TMModuleInfo &module : AModules) {
        // Each module takes two lines: address and file name, then the preferred address or
        // blanks, followed by the version. The 11 blanks match the width of "[12345678] ", so with
        // an eight-digit address the version stands under the file name.
        lines << QString::asprintf("[%.8llx] ", static_cast<unsigned long long>(module.BaseAddress)) + module.FileName;
        // An object linked for a fixed address but mapped elsewhere shows
        // that address; position-independent code has none.
        QString second = module.PreferredAddress != 0 && module.PreferredAddress != module.BaseAddress
                             ? QString::asprintf("<%.8llx> ", static_cast<unsigned long long>(module.PreferredAddress))
                             : QString(11, QLatin1Char(' '));
        const QString version = ModuleVersion(module.FileName);
        if (version.isEmpty())
            second += QStringLiteral("(no version info)");
        else {
            QStringList fixed = version.split(QLatin1Char('.'));
            while (fixed.size() < 4)
                fixed << QStringLiteral("0");
            second += fixed.mid(0, 4).join(QLatin1Char('.')) + QStringLiteral(" - ") + version;
        }
        lines << second;
    }
    lines << SeparatorLine();
    return lines;
}

QStringList TExceptionReport::ActiveControlLines(const QWidget *AControl)
{
    if (!AControl)
        return {};
    QStringList lines{QStringLiteral("Active Controls hierarchy:")};
    // The walk stops after the first window, so the main window that owns a dialog is not listed
    // for a control in that dialog.
    for (const QWidget *w = AControl; w; w = w->isWindow() ? nullptr : w->parentWidget())
        lines << QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(w->metaObject()->className()), w->objectName());
    lines << SeparatorLine();
    return lines;
}

QStringList TExceptionReport::DetailLines(const std::exception &E, const QWidget *AActiveControl)
{
    return HeaderLines(E) + StackLines(E) + SystemLines() + ModuleLines(LoadedModules())
           + ActiveControlLines(AActiveControl);
}

QString TExceptionReport::ReportText(const QString &AMessage, const QString &ADetails)
{
    // One blank line separates message and details either way: "Chyba." gets two line breaks, a
    // message already ending with one gets a single one more.
    QString text = AMessage;
    if (!text.endsWith(QLatin1Char('\n')))
        text += CRLF;
    return text + CRLF + ADetails;
}

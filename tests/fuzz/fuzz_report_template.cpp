// libFuzzer target: the input is a report template (as a file of the
// report folder would bring it). It is read and, when it reads, prepared
// over a small table in memory ("Data": a number, a text and a picture),
// with a step limit for its script and small value limits. EReportError is
// the expected outcome of a bad template; anything else is a finding: a
// crash, a sanitizer report, another exception escaping, running out of
// memory or time.
//
// Seeds: tests/fuzz/corpus/fuzz_report_template/.

#include "platform/report/ReportData.h"
#include "platform/report/ReportEngine.h"
#include "platform/script/ScriptLimits.h"

#include <QApplication>

#include <cstddef>
#include <cstdint>

namespace {

// A PNG of one pixel.
const QByteArray Png = QByteArray::fromBase64(
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1PeAAAADElEQVR4nGP4z8AAAAMBAQDJ/pLvAAAAAElFTkSuQmCC");

} // namespace

// Fontconfig keeps its caches until the process ends; they are no finding.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_report_template";
    static char *argv[] = {name, nullptr};
    new QApplication(argc, argv);
    ScriptLimits::SetMaxStringLength(64 * 1024);
    ScriptLimits::SetMaxItems(4096);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));

    report::ReportMemoryDataSet table;
    table.SetUserName(QStringLiteral("Data"));
    table.AddField(QStringLiteral("N"));
    table.AddField(QStringLiteral("TEXT"));
    table.AddField(QStringLiteral("FOTO"), true);
    table.AddRow({1, QStringLiteral("Příliš žluťoučký kůň"), Png});
    table.AddRow({2, QString(), QVariant()});
    table.AddRow({2, QStringLiteral("[x]"), QByteArray("\x89PNG")});

    report::Report report;
    report.GetScript().SetMaxSteps(5000);
    report.GetScript().SetShowMessageHandler([](const QString &) {});
    try {
        report.LoadFromString(text, QStringLiteral("fuzz.fr3"));
        report.AddDataSet(&table);
        report.Prepare();
    } catch (const report::EReportError &) {
    }
    return 0;
}

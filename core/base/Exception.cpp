/*
 * Records where an error object is made and later turns that record into report text. The
 * constructor calls CaptureOrigin, which stores raw addresses, the time and the thread;
 * StackTraceLines looks the addresses up anew on each call and stores nothing. The names come from
 * the modules as loaded at that moment, so it must run in the same process.
 */
#include "core/base/Exception.h"

#include <QDateTime>
#include <QFileInfo>
#include <QThread>

#define BOOST_STACKTRACE_LINK
#include <boost/stacktrace.hpp>

#include <dlfcn.h>
#include <unistd.h>

namespace {

// Frames deeper than this are of no use in a report.
constexpr std::size_t MaxStackDepth = 64;

} // namespace

void Exception::CaptureOrigin()
{
    // Only the addresses: the unwinding is cheap, the names are looked up
    // when a report needs them. Frame 0 is this function.
    const boost::stacktrace::stacktrace trace(1, MaxStackDepth);
    m_stackFrames.reserve(trace.size());
    for (const boost::stacktrace::frame &f : trace)
        m_stackFrames.push_back(reinterpret_cast<std::uintptr_t>(f.address()));
    m_createdAt = QDateTime::currentMSecsSinceEpoch();
    // On Linux the first thread's id equals the process id, so the test needs no Qt application
    // object. On the main thread m_thread stays empty.
    m_onMainThread = gettid() == getpid();
    if (!m_onMainThread) {
        const QThread *thread = QThread::currentThread();
        QString name = thread ? thread->objectName() : QString();
        if (name.isEmpty() && thread)
            name = QString::fromLatin1(thread->metaObject()->className());
        m_thread = QStringLiteral("%1 (%2)").arg(name).arg(gettid());
    }
}

QStringList Exception::StackTraceLines() const
{
    QStringList lines;
    lines.reserve(qsizetype(m_stackFrames.size()));
    for (const std::uintptr_t address : m_stackFrames) {
        const boost::stacktrace::frame f(reinterpret_cast<boost::stacktrace::frame::native_frame_ptr_t>(address));
        QString line = QString::asprintf("[%.8llx]", static_cast<unsigned long long>(address));
        Dl_info info{};
        // dladdr works from the address alone, so a frame without debug information can still show
        // its module; whatever cannot be found is left out of the line.
        if (dladdr(reinterpret_cast<const void *>(address), &info) && info.dli_fname && *info.dli_fname)
            line += QLatin1Char(' ') + QFileInfo(QString::fromLocal8Bit(info.dli_fname)).fileName();
        const std::string name = f.name();
        if (!name.empty())
            line += QStringLiteral(" %1").arg(QString::fromStdString(name));
        const std::string file = f.source_file();
        if (!file.empty())
            line += QStringLiteral(" (%1:%2)").arg(QFileInfo(QString::fromStdString(file)).fileName()).arg(f.source_line());
        lines.append(line);
    }
    return lines;
}

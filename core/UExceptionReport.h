#pragma once
// The technical report of an error that the error-report dialog shows,
// copies and mails: the error (class, message, thread), the stack where it
// was created, the system, the loaded modules and the chain of active
// widgets. Lines end with CR LF; every block is closed by a separator line
// of 78 "-". Passwords in the error's text (a PASSWORD clause of a
// statement) never reach the report.

#include <QString>
#include <QStringList>

#include <exception>

class QWidget;

// One module of the process as the dynamic loader lists it.
struct TMModuleInfo
{
    quint64 BaseAddress = 0;      // where its first segment is mapped
    quint64 PreferredAddress = 0; // where it asks to be mapped (0: anywhere)
    QString FileName;             // the full file name
};

class TExceptionReport
{
public:
    static constexpr int ReportLineWidth = 78;
    static constexpr char ReportSeparatorChar = '-';
    static QString SeparatorLine();

    // The message the dialog shows: the error's Czech text (for an engine
    // error its explanation), passwords redacted, line breaks as CR LF and
    // a full stop at the end.
    static QString MessageText(const std::exception &E);

    // "Exception class", "Exception message" and "Thread" (an error made on
    // another thread) or "Exception address", then a separator.
    static QStringList HeaderLines(const std::exception &E);
    // "Stack list, generated …" and the frames; empty when the error kept
    // no stack.
    static QStringList StackLines(const std::exception &E);
    // Operating system, processor, memory and display.
    static QStringList SystemLines();
    // The modules of the process, in ascending order of base address.
    static QList<TMModuleInfo> LoadedModules();
    static QStringList ModuleLines(const QList<TMModuleInfo> &AModules);
    // The widget and its parents up to its window; empty for none.
    static QStringList ActiveControlLines(const QWidget *AControl);

    // The whole details: header, stack, system, modules, active widgets.
    static QStringList DetailLines(const std::exception &E, const QWidget *AActiveControl);

    // The message, a line break when it does not end with one, one more
    // line break, and the details.
    static QString ReportText(const QString &AMessage, const QString &ADetails);

    // Text joined into lines ending with CR LF (single line breaks become
    // CR LF).
    static QString JoinLines(const QStringList &ALines);
    static QString NormalizeLineBreaks(const QString &AText);
};

#pragma once
// Reads a report template (our XML format, extension ".fr3", UTF-8; the
// format is described in README.md) into the object model. The reader is
// strict: an unknown element or attribute, a value out of range, a name
// used twice or an expression that is not closed raises EReportError
// naming the file, the element and its line and column. A template comes
// from outside the program: sizes and nesting are bounded and no DTD is
// accepted.

#include "platform/report/ReportTemplate.h"

namespace report {

class ReportTemplateReader
{
public:
    // The largest template file.
    static constexpr qint64 MaxTemplateBytes = 16 * 1024 * 1024;
    // Bands inside bands (details, children) at most this deep.
    static constexpr int MaxBandNesting = 32;

    // AFileName names the template in messages (may be empty).
    static ReportTemplate Read(const QString &AText, const QString &AFileName = QString());
    static ReportTemplate ReadFile(const QString &AFileName);
    // The text of a template file (UTF-8, without a byte order mark).
    static QString ReadText(const QString &AFileName);
};

} // namespace report

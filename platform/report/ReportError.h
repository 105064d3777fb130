#pragma once
// The report engine's errors: a bad template, an unknown field or dataset,
// a script error, a damaged prepared-pages stream, a failed export. The
// message names what it can of the template file, the object and the
// line and column.

#include "core/base/Exception.h"

namespace report {

class EReportError : public Exception
{
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EReportError"); }
};

} // namespace report

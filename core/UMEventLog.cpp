/*
 * Writes event rows through a stored procedure and turns exceptions into the text such rows hold.
 * ExceptionText joins the class name and the message, both of which favour what the program's own
 * Exception type reports over the standard C++ information.
 */
#include "core/UMEventLog.h"

#include "core/base/Exception.h"
#include "dbadmin/UMDBSqlText.h"
#include "platform/db/Statement.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

void TMEventLog::Write(db::Attachment &ADatabase, const QString &AComputerName, int ACode, const QString &AMsg)
{
    db::Statement::ExecuteSql(ADatabase, nullptr,
                              QStringLiteral("execute procedure PROC_NOVAUDALOST(:P_KOD, :P_POPIS, :P_JMENOPC, "
                                             ":P_DATA, :P_MAXPOCET)"),
                              {{QStringLiteral("P_KOD"), ACode},
                               {QStringLiteral("P_POPIS"), AMsg},
                               {QStringLiteral("P_JMENOPC"), AComputerName},
                               {QStringLiteral("P_DATA"), QVariant()},
                               {QStringLiteral("P_MAXPOCET"), MaxCount}});
}

QString TMEventLog::ExceptionClassName(const std::exception &E)
{
    if (const auto *own = dynamic_cast<const Exception *>(&E))
        return own->ClassName();
    // typeid on a reference gives the dynamic type, so a caught std::runtime_error is named as
    // itself and not as std::exception. The demangled text is allocated with malloc, hence
    // std::free as the deleter; when demangling fails, the raw name is used.
    const char *mangled = typeid(E).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void *)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return QString::fromLatin1(status == 0 && demangled ? demangled.get() : mangled);
}

QString TMEventLog::ExceptionMessage(const std::exception &E)
{
    // A statement that held a password never reaches the log with it.
    if (const auto *own = dynamic_cast<const Exception *>(&E))
        return MDBRedactPasswords(own->Message());
    return MDBRedactPasswords(QString::fromUtf8(E.what()));
}

QString TMEventLog::ExceptionText(const std::exception &E)
{
    return ExceptionClassName(E) + QStringLiteral("\r\n") + ExceptionMessage(E);
}

/*
 * Builds the main program's arguments and starts it as a detached process, with the password
 * travelling through a pipe. The line is written and the write end closed before the start, and
 * the read end is handed to the new process.
 */
#include "launcher/lib/UMMainProgramStart.h"

#include "core/base/UMDetachedProcess.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Both ends of a pipe, closed on exec and when this object ends.
class TMPipe
{
public:
    TMPipe()
    {
        // On failure the constructor throws and the destructor does not run; there is no
        // descriptor to close then.
        if (::pipe2(FFds, O_CLOEXEC) != 0)
            throw Exception(QStringLiteral("Nelze vytvořit kanál pro heslo: %1")
                                .arg(QString::fromLocal8Bit(std::strerror(errno))));
    }
    ~TMPipe()
    {
        CloseWrite();
        if (FFds[0] >= 0)
            ::close(FFds[0]);
    }
    TMPipe(const TMPipe &) = delete;
    TMPipe &operator=(const TMPipe &) = delete;

    int ReadFd() const { return FFds[0]; }
    // Writes the whole of AData; a pipe this small never blocks.
    void Write(const QByteArray &AData)
    {
        qsizetype done = 0;
        while (done < AData.size()) {
            // write may take fewer bytes than asked, so the loop goes on from what is done; an
            // interrupted call is simply repeated.
            const ssize_t n = ::write(FFds[1], AData.constData() + done, size_t(AData.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                throw Exception(QStringLiteral("Nelze předat heslo: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
            done += n;
        }
    }
    void CloseWrite()
    {
        if (FFds[1] >= 0)
            ::close(FFds[1]);
        // The -1 makes a second call do nothing, so the destructor cannot close a number that has
        // since been given to another file.
        FFds[1] = -1;
    }

private:
    int FFds[2] = {-1, -1};
};

} // namespace

QStringList MainProgramArguments(bool AConnect, const QString &AUserName)
{
    if (!AConnect)
        return {QStringLiteral("connect=false")};
    return {QStringLiteral("connect=true"), QStringLiteral("lc_ctype=WIN1250"), QStringLiteral("user_name=") + AUserName};
}

void StartMainProgramProcess(const QString &AProgram, const QStringList &AArgs, const std::optional<QString> &APassword)
{
    QString error;
    bool started = false;
    if (APassword) {
        TMPipe pipe;
        QByteArray line = APassword->toUtf8() + '\n';
        try {
            pipe.Write(line);
        } catch (...) {
            // The buffer holding the password is overwritten on the failing path as well, before
            // the error goes on.
            line.fill('\0');
            throw;
        }
        line.fill('\0');
        // While a write end stays open the reader gets no end of file after the line.
        pipe.CloseWrite();
        QStringList args = AArgs;
        args << QStringLiteral("password_fd=%1").arg(DetachedPassedFd);
        started = StartDetachedProcess(AProgram, args, QString(), &error, pipe.ReadFd());
    } else {
        started = StartDetachedProcess(AProgram, AArgs, QString(), &error);
    }
    if (!started)
        throw Exception(QStringLiteral("Program \"%1\" nelze spustit: %2").arg(AProgram, error));
}

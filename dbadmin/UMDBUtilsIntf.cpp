/*
 * Carries progress reports to a sink and errors to one handler. TMDBProgressSink hands a report to
 * its subclass, lets waiting events run and only then asks for the answer; the MDB progress
 * routines supply a default when there is no sink. Interfaced objects count references only if
 * created that way. MDBGuarded sends errors to the one handler shared by the whole program, or to
 * a message box if none is set.
 */
#include "dbadmin/UMDBUtilsIntf.h"

#include "core/base/Exception.h"
#include "core/base/UMEQuestions.h"

#include <QCoreApplication>
#include <QThread>

bool TMDBProgressSink::ShowProgress(TMDBProgressKind AKind, const QVariant &AData, const QString &AMsg)
{
    if (AKind == pkMsgProgress) {
        DoShowProgress(pkMsg, AData, AMsg);
        DoShowProgress(pkProgress, AData, AMsg);
    } else if (AKind != pkGetCanAbort) {
        DoShowProgress(AKind, AData, AMsg);
    }
    // Pending events (the Cancel button, painting) are handled on the
    // application's thread; a run of log lines and progress values does so
    // at most every 40 ms, so that thousands of lines do not cost a repaint
    // each.
    QCoreApplication *app = QCoreApplication::instance();
    if (app && app->thread() == QThread::currentThread()) {
        const bool bulk = AKind == pkMsg || AKind == pkProgress || AKind == pkMsgProgress;
        // The first bulk report finds the timer not started and goes through. The other kinds
        // handle events at once and restart the 40 ms as well.
        if (!bulk || !FEventsTimer.isValid() || FEventsTimer.elapsed() >= 40) {
            QCoreApplication::processEvents();
            FEventsTimer.start();
        }
    }
    // Asked after the events, so a Cancel click handled just above already counts in this answer.
    return AKind == pkGetCanAbort ? CanAbort() : !IsAborted();
}

TMDBInterfacedObject::TMDBInterfacedObject(bool AUseRefCount) : FUseRefCount(AUseRefCount)
{
}

int32_t TMDBInterfacedObject::AddRef()
{
    if (!FUseRefCount)
        return -1;
    return FRefCount.fetch_add(1) + 1;
}

int32_t TMDBInterfacedObject::Release()
{
    if (!FUseRefCount)
        return -1;
    // The count starts at 0, so creation takes no reference: the first AddRef gives 1 and its
    // Release destroys the object. The result is kept in a local because no member may be read
    // after the delete.
    const int32_t count = FRefCount.fetch_sub(1) - 1;
    if (count == 0)
        delete this;
    return count;
}

bool MDBDoShowProgress(IMDBProgress *ACBProgress, TMDBProgressKind AKind, const QVariant &AData,
                       const QString &AMsg)
{
    return ACBProgress ? ACBProgress->ShowProgress(AKind, AData, AMsg) : true;
}

bool MDBGetCanAbort(IMDBProgress *ACBProgress)
{
    return ACBProgress ? ACBProgress->ShowProgress(pkGetCanAbort, 0, QString()) : false;
}

void MDBSetCanAbort(IMDBProgress *ACBProgress, bool ACanAbort)
{
    if (ACBProgress)
        ACBProgress->ShowProgress(pkSetCanAbort, ACanAbort, QString());
}

namespace {

TMDBExceptionHandler &ExceptionHandler()
{
    // Created at first use, so it exists whenever a handler is set or looked up.
    static TMDBExceptionHandler handler;
    return handler;
}

} // namespace

void SetMDBExceptionHandler(TMDBExceptionHandler AHandler)
{
    ExceptionHandler() = std::move(AHandler);
}

void MDBHandleException(const std::exception &AError)
{
    if (ExceptionHandler()) {
        ExceptionHandler()(AError);
        return;
    }
    if (dynamic_cast<const EAbort *>(&AError))
        return;
    // Only errors not derived from Exception need the bytes of what() decoded, here from the local
    // 8-bit encoding.
    const auto *own = dynamic_cast<const Exception *>(&AError);
    TMEQuestion box;
    box.Text = own ? own->Message() : QString::fromLocal8Bit(AError.what());
    box.Flags = MEMsgFlags::mbOK | MEMsgFlags::mbIconError;
    MEQuestions().Ask(box);
}

void MDBGuarded(const std::function<void()> &AWork)
{
    // Errors not derived from std::exception are not caught and still reach the caller.
    try {
        AWork();
    } catch (const std::exception &e) {
        MDBHandleException(e);
    }
}

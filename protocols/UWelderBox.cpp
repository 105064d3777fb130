// The welder box of the exam windows (TFormZkouska): the welder about to be
// examined, typed as a birth number or "ID n", picked in the find-welder
// dialog, created on the spot, fetched from the national body, or dropped
// from an exam grid; and the box following a welder saved elsewhere.

#include "core/MEExceptions.h"
#include "core/base/MERC.h"
#include "dbadmin/UMDBUtilsIntf.h"
#include "examrules/UMEWelderPersonData.h"
#include "platform/db/DataSet.h"
#include "registers/UTaruDragDrop.h"
#include "protocols/UZkouska.h"
#include "registers/UFindWelder.h"
#include "registers/UOpravaSvarece.h"
#include "registers/UWelderChanged.h"
#include "registers/UWelderLookup.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTableView>

namespace {

const QString cIDSVARECE = QStringLiteral("IDSVARECE");

} // namespace

// Switches the select over OSOBNI between search by birth date and supplement, search by ID, and
// no condition. An unchanged condition returns early and leaves an open dataset alone; a changed
// one closes it. Setting the parameters and opening are left to the caller.
void TFormZkouska::SetWelderCondition(TWelderCondition ACondition)
{
    if (ACondition == FWelderCondition)
        return;
    pFIBDataSetOsobni->Close();
    QString condition;
    switch (ACondition) {
    case TWelderCondition::wcRC:
        condition = QStringLiteral(" where DATUMNAR = :P_DATUMNAR and DATUMNAR1 = :P_DATUMNAR1");
        break;
    case TWelderCondition::wcIDSvarece:
        condition = QStringLiteral(" where IDSVARECE = :P_IDSVARECE");
        break;
    case TWelderCondition::wcNone:
        break;
    }
    pFIBDataSetOsobni->SetSelectSQL(QStringLiteral("select * from OSOBNI") + condition);
    FWelderCondition = ACondition;
}

// With a closed or empty dataset all four fields are blanked, so calling this right after Close
// wipes the previous welder from the box.
void TFormZkouska::ShowWelderData()
{
    const bool loaded = pFIBDataSetOsobni->Active() && !pFIBDataSetOsobni->IsEmpty();
    auto show = [this, loaded](QLineEdit *AEdit, const QString &AField) {
        AEdit->setText(loaded ? pFIBDataSetOsobni->Value(AField).toString() : QString());
    };
    show(cxDBbeIDSvarece, cIDSVARECE);
    show(cxDBteC_Jmeno, QStringLiteral("C_JMENO"));
    show(cxDBteZamestnavatel, QStringLiteral("ZAMESTNAVATEL"));
    show(cxDBteC_Prukaz, QStringLiteral("C_PRUKAZ"));
}

void TFormZkouska::SetRCError(bool AError)
{
    FLookup->SetRCError(AError);
}

// The error mark is cleared before the lookup so that a mark from the previous text does not stay.
// When LoadWelder throws, UpdateActions is skipped and MDBGuarded deals with the exception.
void TFormZkouska::PostWelderLookup()
{
    PostWelderReload(this, [this] {
        MDBGuarded([this] {
            SetRCError(false);
            LoadWelder();
            UpdateActions();
        });
    });
}

// Looks up the welder from the text of cxmeRC, by ID or by birth number, and reports the outcome
// through WelderLoaded. Empty text counts as no welder.
bool TFormZkouska::LoadWelder()
{
    // The old welder goes first, so the box does not keep showing it when the lookup below raises.
    pFIBDataSetOsobni->Close();
    ShowWelderData();
    const QString text = cxmeRC->text().trimmed();
    bool found = false;
    if (!text.isEmpty()) {
        const int kind = GetSearchValueKind(text);
        // Kinds 4 and 5 are welder IDs; any other kind is searched as a birth number. Text that
        // does not parse as an ID is reported at the editor.
        if (kind == 4 || kind == 5) {
            qint64 id = 0;
            try {
                id = TMEWelderIDRec(TMEWelderIDRec::FromString(text).Value()).Value();
            } catch (const Exception &e) {
                RaiseControlDataError(cxmeRC, e.Message());
            }
            found = FLookup->FindByID(id);
        } else {
            switch (FLookup->FindByRC()) {
            case TWelderLookup::TRCResult::Found:
                found = true;
                break;
            case TWelderLookup::TRCResult::NotFound:
                // found stays false here even when the user creates the welder:
                // InsertNewWelderAction then starts a lookup of its own, which loads the new row.
                InsertNewWelderAction();
                break;
            case TWelderLookup::TRCResult::Retype:
                break;
            }
        }
    }
    ShowWelderData();
    if (found) {
        bool foreigner = false;
        QString state;
        FLookup->CheckLoadedRC(foreigner, state);
        WelderLoaded(true, foreigner, state);
    } else {
        WelderLoaded(false, false, QString());
    }
    return found;
}

// Resets the box to its starting state, supplement "1" included. The modified flag is dropped
// after the texts are set, so that this reset does not count as typing.
void TFormZkouska::ClearWelder()
{
    cxmeRC->clear();
    SetRCError(false);
    cxmeRC1->setText(QStringLiteral("1"));
    cxmeRC->setFocus();
    pFIBDataSetOsobni->Close();
    FLookup->SetModified(false);
    ShowWelderData();
    WelderLoaded(false, false, QString());
}

void TFormZkouska::InsertNewWelderAction()
{
    // An empty supplement is passed on as a blank, and trimming turns the blank back into empty
    // text when the record is shown again.
    const QString supplement = cxmeRC1->text();
    TMERCRec rc = TMERCRec::Create(TMERCRec::UnFormatRC(cxmeRC->text().trimmed()),
                                   supplement.isEmpty() ? QLatin1Char(' ') : supplement.at(0));
    if (InsertNewWelder(rc)) {
        SetRCEditValue(rc.FRC, cxmeRC);
        cxmeRC1->setText(QString(rc.FRC1).trimmed());
        // As when the user leaves the editor: the new welder is looked up.
        PostWelderLookup();
    } else {
        // Without a new welder the number is emptied for another entry, while the supplement stays
        // as it was.
        cxmeRC->clear();
        SetRCError(false);
        cxmeRC->setFocus();
    }
}

void TFormZkouska::EditWelderAction()
{
    if (pFIBDataSetOsobni->Active() && !pFIBDataSetOsobni->IsEmpty())
        EditWelderOfDataset(*pFIBDataSetOsobni);
}

void TFormZkouska::FindWelderButton()
{
    TMERCRec rc;
    // Cancelling the search leaves the box untouched; clearing starts only once a welder was
    // chosen.
    if (!FindWelderRC(rc))
        return;
    ClearWelder();
    SetRCEditValue(rc.FRC, cxmeRC);
    cxmeRC1->setText(QString(rc.FRC1).trimmed());
    PostWelderLookup();
}

// False means the drop was refused, for ID 0 or a disabled box. True means it was accepted, not
// that the welder was found.
bool TFormZkouska::DropWelder(qint64 AWelderID)
{
    if (AWelderID == 0 || !gbWelder->isEnabled())
        return false;
    pFIBDataSetOsobni->Close();
    FLookup->FindByID(AWelderID);
    PostWelderLookup();
    return true;
}

// Follows a change only when the loaded row still carries the old birth date and supplement, which
// identify the welder before the change. Supplements are compared trimmed, so padding blanks do
// not matter. The new values then go into the editors and the welder is looked up again.
void TFormZkouska::WelderChanged(const TWelderChangedRec &ARec)
{
    if (!pFIBDataSetOsobni->Active() || pFIBDataSetOsobni->IsEmpty())
        return;
    if (pFIBDataSetOsobni->Value(QStringLiteral("DATUMNAR")).toDate() != ARec.OldDatumNar.DatumNar
        || pFIBDataSetOsobni->Value(QStringLiteral("DATUMNAR1")).toString().trimmed()
               != QString::fromLatin1(ARec.OldDatumNar.DatumNar1).trimmed())
        return;
    SetRCFromDatumNar(ARec.NewDatumNar.DatumNar1, cxmeRC, cxmeRC1, ARec.NewDatumNar.DatumNar);
    FLookup->SetModified(false);
    PostWelderLookup();
}

bool TFormZkouska::event(QEvent *AEvent)
{
    if (const TWelderChangedRec *rec = TMWelderChangedEvent::Of(AEvent)) {
        // Guarded because exceptions must not escape from a Qt event handler.
        MDBGuarded([this, rec] { WelderChanged(*rec); });
        return true;
    }
    return TFormMDIChild::event(AEvent);
}

bool TFormZkouska::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    auto *widget = qobject_cast<QWidget *>(AWatched);
    // Editors inside the box count too, so a welder can be dropped anywhere on it. Returning true
    // for drag events keeps a child line edit from taking the drop as text.
    const bool inBox = widget && (widget == gbWelder || gbWelder->isAncestorOf(widget));
    if (inBox) {
        switch (AEvent->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // Qt's drag-enter and drag-move events both derive from QDropEvent, so one cast serves
            // both.
            auto *drag = static_cast<QDropEvent *>(AEvent);
            const std::optional<qint64> id = TTARUDragWelder::WelderIDOf(drag->mimeData());
            if (id && *id != 0 && gbWelder->isEnabled())
                drag->acceptProposedAction();
            else
                drag->ignore();
            return true;
        }
        case QEvent::Drop: {
            auto *drop = static_cast<QDropEvent *>(AEvent);
            const std::optional<qint64> id = TTARUDragWelder::WelderIDOf(drop->mimeData());
            if (id && *id != 0) {
                drop->acceptProposedAction();
                // DropWelder checks again that the box is enabled, which this branch does not.
                MDBGuarded([this, id] { DropWelder(*id); });
            }
            return true;
        }
        default:
            break;
        }
    } else if (AWatched == tvWelder->viewport()) {
        if (AEvent->type() == QEvent::MouseButtonPress) {
            // Only the starting point is noted; the press goes on to the base class.
            FDragStart = static_cast<QMouseEvent *>(AEvent)->position().toPoint();
        } else if (AEvent->type() == QEvent::MouseMove) {
            auto *move = static_cast<QMouseEvent *>(AEvent);
            // A drag starts once the horizontal and vertical distances together reach Qt's
            // threshold: with a threshold of 10, a move by 6 and 4 is enough, so a slightly shaky
            // click starts none.
            if ((move->buttons() & Qt::LeftButton)
                && (move->position().toPoint() - FDragStart).manhattanLength() >= QApplication::startDragDistance()) {
                // Without a current exam row the drag carries ID 0, which the welder box refuses.
                const bool focused = pFIBDataSetZkousky->Active() && !pFIBDataSetZkousky->IsEmpty();
                const TTARUDragWelder welder(tvWelder, focused ? pFIBDataSetZkousky->Value(cIDSVARECE).toLongLong() : 0);
                auto *drag = new QDrag(tvWelder);
                drag->setMimeData(welder.CreateMimeData());
                // exec returns when the drag has ended; true then keeps the table from handling
                // the same move as well.
                drag->exec(Qt::CopyAction);
                return true;
            }
        }
    }
    return TFormMDIChild::eventFilter(AWatched, AEvent);
}

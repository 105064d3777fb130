/*
 * Ties the two number edits of a form to its welder dataset, looking a welder up by the typed
 * number or by ID. User typing sets a modified flag, and leaving an edit with the flag set calls
 * the form's OnLeave handler. Both searches fill the same dataset; the search by ID can also
 * import a missing welder from the ANB server and then query again. A bad number is marked by
 * colour and a property on the first edit, which later code reads back.
 */
#include "registers/UWelderLookup.h"

#include "core/MEExceptions.h"
#include "core/UDMPresets.h"
#include "core/UZuvuBaseForm.h"
#include "core/base/MERC.h"
#include "core/base/MEUtils.h"
#include "platform/db/DataSet.h"
#include "registers/UDMANB.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>

namespace {

// AHave separates "no presets module" from "a module whose state list is empty"; the returned list
// looks the same in both cases.
QStringList StateCodes(bool &AHave)
{
    TDMPresets *presets = DMPresets();
    AHave = presets != nullptr;
    return presets ? presets->Staty() : QStringList();
}

// Without presets a null pointer goes to CheckRC instead of an empty list, so the two cases stay
// distinct there.
bool CheckNumber(const QString &ARC, bool &AForeigner, bool &AWoman, QString &AState)
{
    bool have = false;
    const QStringList states = StateCodes(have);
    return TMERCRec::CheckRC(ARC, AForeigner, AWoman, AState, have ? &states : nullptr, false);
}

} // namespace

TWelderLookup::TWelderLookup(TFormZuvuBase &AForm, db::DataSet &AWelders, QLineEdit &ARC, QLineEdit &ARC1)
    : QObject(&AForm), FForm(AForm), FWelders(AWelders), FRC(ARC), FRC1(ARC1)
{
    // A replaceable default; with no ANB module it reports false, which FindByID handles as not
    // imported.
    ImportWelder = [](TDMANB *AModule, qint64 AWelderID) { return AModule && AModule->GetOneWelderFromANB(AWelderID); };
    for (QLineEdit *edit : {&FRC, &FRC1}) {
        // textEdited fires for user input only, so text set by code through setText does not count
        // as a modification.
        connect(edit, &QLineEdit::textEdited, this, [this] { FModified = true; });
        edit->installEventFilter(this);
    }
}

bool TWelderLookup::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if ((AWatched == &FRC || AWatched == &FRC1) && AEvent->type() == QEvent::FocusOut && FModified) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(AEvent)->reason();
        // A pop-up or another window taking the focus is no leaving.
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) {
            // Cleared before the call, so that a focus change caused by the handler itself, such
            // as a message box, does not start it again.
            FModified = false;
            if (OnLeave)
                OnLeave();
        }
    }
    return QObject::eventFilter(AWatched, AEvent);
}

void TWelderLookup::SetRCError(bool AError)
{
    QPalette palette = FRC.palette();
    // The normal colour comes from the application palette, since the edit's own palette may still
    // hold the red.
    palette.setColor(QPalette::Base, AError ? QColor(Qt::red) : QApplication::palette(&FRC).color(QPalette::Base));
    FRC.setPalette(palette);
    FRC.setProperty("rcError", AError);
}

bool TWelderLookup::RCError() const
{
    return FRC.property("rcError").toBool();
}

TWelderLookup::TRCResult TWelderLookup::FindByRC()
{
    if (FRC1.text().isEmpty())
        RaiseControlDataError(&FRC1, QStringLiteral("Pole RC1 nesmí být prázdné!"));
    // The number without its dots and slash: the sex is read from the
    // month's first digit of this form, never of the typed one.
    const QString text = TMERCRec::UnFormatRC(FRC.text());
    bool foreigner = false;
    bool woman = false;
    QString state;
    const bool valid = CheckNumber(text, foreigner, woman, state);
    if (valid) {
        // Three outcomes follow: a valid number clears the mark, an invalid domestic one asks the
        // user, an invalid foreign one asks for a state.
        SetRCError(false);
    } else if (!foreigner) {
        const bool again = AskYesNoFmt(QStringLiteral("Rodné číslo %1 je neplatné, chcete jej zadat znovu?"), 0,
                                       FRC.text().trimmed());
        // Answering no keeps the red mark, yet the search goes on with the number as typed.
        SetRCError(!again);
        FRC.setFocus();
        if (again) {
            // The user retypes the number: nothing is looked up for it.
            FWelders.Close();
            return TRCResult::Retype;
        }
    } else if (SelectState) {
        // An empty choice leaves both the number and the mark as they were.
        const QString chosen = SelectState(state);
        if (!chosen.isEmpty()) {
            FForm.SetRCEditValue(TMERCRec::SetRCCountry(text, chosen), &FRC);
            SetRCError(FRC.text().size() <= 10);
        }
    }
    // The first digit must agree with the sex: a woman's "1" becomes "6", a man's "7" becomes "1",
    // while a man's "3" stays.
    const QChar supplement = FRC1.text().at(0);
    if (woman && supplement < QLatin1Char('6'))
        FRC1.setText(QStringLiteral("6"));
    else if (!woman && supplement >= QLatin1Char('6'))
        FRC1.setText(QStringLiteral("1"));

    if (FRC1.text().size() != 1)
        RaiseControlDataError(&FRC1, QStringLiteral("RC1 je nutno zadat"));
    TMEDatumNarRec coded;
    try {
        // FRC is read again because choosing a state may have rewritten it.
        coded = TMEDatumNarRec::FromRC(TMERCRec::Create(TMERCRec::UnFormatRC(FRC.text()), FRC1.text().at(0)));
    } catch (const Exception &e) {
        RaiseControlDataError(&FRC, e.Message());
    }
    OpenWelders(TBy::RC, {{QStringLiteral("P_DATUMNAR"), coded.DatumNar},
                          {QStringLiteral("P_DATUMNAR1"), QString::fromLatin1(coded.DatumNar1)}});
    return FWelders.IsEmpty() ? TRCResult::NotFound : TRCResult::Found;
}

bool TWelderLookup::FindByID(qint64 AWelderID)
{
    const QVariantMap params{{QStringLiteral("P_IDSVARECE"), AWelderID}};
    OpenWelders(TBy::IDSvarece, params);
    if (FWelders.IsEmpty()) {
        if (!AskYesNoFmt(QStringLiteral("Svářeč s ID %1 nebyl v databázi nalezen. Chcete získat svářeče ze serveru ANB ?"),
                         0, AWelderID))
            return false;
        bool imported = false;
        FForm.UseDMANB(true);
        try {
            imported = ImportWelder(FForm.DMANB(), AWelderID);
        } catch (...) {
            FForm.ReleaseDMANB();
            throw;
        }
        // Each UseDMANB is paired with one release, on the exception path too.
        FForm.ReleaseDMANB();
        if (imported)
            OpenWelders(TBy::IDSvarece, params);
        // Still empty after a failed import, or when the repeated query finds nothing.
        if (FWelders.IsEmpty()) {
            const QString message = QStringLiteral("Svářeč ID %1 v databázi ANB neexistuje").arg(AWelderID);
            if (NotInANBAsWarning)
                ShowWarning(message);
            else
                ShowError(message);
            SetRCError(true);
            // For "ID 125" the selection starts at 3 and covers three characters; a text shorter
            // than 3 gives length 0.
            FRC.setFocus();
            // The number after "ID " is selected for retyping.
            FRC.setSelection(3, qMax(0, int(FRC.text().size()) - 3));
            return false;
        }
    }
    ShowRC();
    return true;
}

void TWelderLookup::ShowRC()
{
    FForm.SetRCFromDatumNar(FWelders.Value(QStringLiteral("DATUMNAR1")).toString().toLatin1(), &FRC, &FRC1,
                            FWelders.Value(QStringLiteral("DATUMNAR")).toDate());
    // The shown number belongs to the loaded welder, so leaving the edit must not start another
    // lookup.
    FModified = false;
}

void TWelderLookup::CheckLoadedRC(bool &AForeigner, QString &AState)
{
    // Set before the conversion, so the caller gets defined values even when it throws.
    AForeigner = false;
    AState = QStringLiteral("CZ");
    try {
        const TMERCRec rc = TMEDatumNarRec::Create(FWelders.Value(QStringLiteral("DATUMNAR")).toDate(),
                                                   FWelders.Value(QStringLiteral("DATUMNAR1")).toString().toLatin1())
                                .ToRC();
        bool woman = false;
        if (!CheckNumber(rc.FRC, AForeigner, woman, AState))
            SetRCError(true);
    } catch (const Exception &) {
        // Only a mark: a number that cannot be read back is left as it is.
    }
}

/*
 * Asks which groups of exams an online import should take and, in one of its two entry functions,
 * also for a date. The constructor builds the boxes and loads the remembered ticks; the entry
 * functions then run the dialog through RunDialog, which saves the ticks and copies them to the
 * caller's variables. The date controls stay disabled unless EnableDateFrom is called before the
 * dialog is shown.
 */
#include "registers/USelectOnlineExamsImport.h"

#include "core/UMEditRepository.h"
#include "core/base/UWendlorRegistry.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QDateTime>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

namespace {

// The caption is copied once, so a later change of the action's text does not reach the button.
// Clicks go through the action, which ignores them while it is disabled.
QPushButton *ActionButton(QAction *AAction, QWidget *AParent)
{
    auto *button = new QPushButton(AAction->text(), AParent);
    QObject::connect(button, &QPushButton::clicked, AAction, &QAction::trigger);
    return button;
}

} // namespace

TFormSelectOnlineExamsImport::TFormSelectOnlineExamsImport(QWidget *AParent) : TFormModalDialog(AParent)
{
    setObjectName(QStringLiteral("FormSelectOnlineExamsImport"));
    setWindowTitle(QStringLiteral("Výběr zkoušek pro online import dat z CWS ANB"));
    auto box = [this](const char *AName, const QString &ACaption) {
        auto *check = new QCheckBox(ACaption, this);
        check->setObjectName(QLatin1String(AName));
        check->setChecked(true);
        return check;
    };
    cxcbOsobni = box("cxcbOsobni", QStringLiteral("Importovat osobní údaje svářečů"));
    // Ticked and disabled: the user sees that personal data belong to the import but cannot leave
    // them out, and RunDialog does not report this box.
    cxcbOsobni->setEnabled(false);
    cxcbD705Zakladni = box("cxcbD705Zakladni", QStringLiteral("Importovat základní zkoušky podle ČSN 050705"));
    cxcbD705Zaskoleni = box("cxcbD705Zaskoleni", QStringLiteral("Importovat zaškolení podle ČSN 050705"));
    cxcbDEN = box("cxcbDEN", QStringLiteral("Importovat zkoušky podle EN norem"));
    cxcbD710 = box("cxcbD710", QStringLiteral("Importovat zkoušky podle jiných předpisů"));
    cxcbDTNZ = box("cxcbDTNZ", QStringLiteral("Importovat zkoušky podle TNŽ"));
    cxcbDateFrom = box("cxcbDateFrom", QStringLiteral("Nestahovat záznamy aktualizované po:"));
    cxcbDateFrom->setChecked(false);
    cxcbDateFrom->setEnabled(false);
    cxdeDateFrom = new QDateEdit(this);
    cxdeDateFrom->setObjectName(QStringLiteral("cxdeDateFrom"));
    cxdeDateFrom->setCalendarPopup(true);
    cxdeDateFrom->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    // The minimum shown as blank is the empty date.
    cxdeDateFrom->setMinimumDate(QDate(1900, 1, 1));
    cxdeDateFrom->setSpecialValueText(QStringLiteral(" "));
    TMEditRepository::SetDateValue(*cxdeDateFrom, QVariant());
    cxdeDateFrom->setEnabled(false);
    // clicked comes from the user's action and not from setChecked, which is why EnableDateFrom
    // has to call UpdateDateFrom itself.
    connect(cxcbDateFrom, &QCheckBox::clicked, this, [this] { UpdateDateFrom(); });

    ActionOK = new QAction(QStringLiteral("OK"), this);
    ActionCancel = new QAction(QStringLiteral("Storno"), this);
    connect(ActionOK, &QAction::triggered, this, [this] { SetModalResult(mrOk); });
    connect(ActionCancel, &QAction::triggered, this, [this] { SetModalResult(mrCancel); });

    auto *layout = new QVBoxLayout(this);
    for (QCheckBox *check : {cxcbOsobni, cxcbD705Zakladni, cxcbD705Zaskoleni, cxcbDEN, cxcbD710, cxcbDTNZ})
        layout->addWidget(check);
    auto *dateRow = new QHBoxLayout;
    dateRow->addWidget(cxcbDateFrom);
    dateRow->addWidget(cxdeDateFrom);
    layout->addLayout(dateRow);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    QPushButton *ok = ActionButton(ActionOK, this);
    ok->setDefault(true);
    buttons->addWidget(ok);
    buttons->addWidget(ActionButton(ActionCancel, this));
    layout->addLayout(buttons);
    // Runs last because it needs the boxes to exist and carry their object names; stored ticks
    // replace the initial ones.
    LoadChecks();
}

void TFormSelectOnlineExamsImport::EnableDateFrom()
{
    cxcbDateFrom->setEnabled(true);
    cxcbDateFrom->setChecked(true);
    UpdateDateFrom();
}

void TFormSelectOnlineExamsImport::UpdateDateFrom()
{
    const bool on = cxcbDateFrom->isChecked();
    cxdeDateFrom->setEnabled(on);
    // Only a blank date gets the default, 1680 hours or 70 days before now, so switching the box
    // off and on keeps a date the user has entered.
    if (on && TMEditRepository::DateValue(*cxdeDateFrom).isNull())
        TMEditRepository::SetDateValue(*cxdeDateFrom, QDateTime::currentDateTime().addSecs(-1680LL * 3600).date());
}

// Null when the box is off, even if the disabled editor still shows a date.
QVariant TFormSelectOnlineExamsImport::DateFrom() const
{
    return cxcbDateFrom->isChecked() ? TMEditRepository::DateValue(*cxdeDateFrom) : QVariant();
}

namespace {

// The object name is the last part of the key, so renaming a box in the constructor makes its
// stored tick unreachable.
QString CheckKey(const QString &AClassName, const QCheckBox *ABox)
{
    return TFormZuvuBase::StoreRoot() + QLatin1Char('/') + AClassName + QLatin1Char('/') + ABox->objectName();
}

} // namespace

void TFormSelectOnlineExamsImport::LoadChecks()
{
    auto settings = MEOpenHive(TMEHive::User);
    // A box with no stored value yet starts ticked. The list must match the one in SaveChecks, or
    // a tick would be stored and not read back.
    for (QCheckBox *check : {cxcbD705Zakladni, cxcbD705Zaskoleni, cxcbDEN, cxcbD710})
        check->setChecked(settings->value(CheckKey(FormClassName(), check), true).toBool());
}

void TFormSelectOnlineExamsImport::SaveChecks() const
{
    auto settings = MEOpenHive(TMEHive::User);
    for (const QCheckBox *check : {cxcbD705Zakladni, cxcbD705Zaskoleni, cxcbDEN, cxcbD710})
        settings->setValue(CheckKey(FormClassName(), check), check->isChecked());
}

namespace {

// Saves the ticks and fills the outputs however the dialog was closed, so after Storno they hold
// the current ticks as well. The return value alone tells the caller whether to go on.
bool RunDialog(TFormSelectOnlineExamsImport &ADialog, bool &AD705Zakladni, bool &AD705Zaskoleni, bool &AD710, bool &ADEN,
               bool &ADTNZ)
{
    const bool ok = ADialog.ShowModal() == mrOk;
    ADialog.SaveChecks();
    AD705Zakladni = ADialog.cxcbD705Zakladni->isChecked();
    AD705Zaskoleni = ADialog.cxcbD705Zaskoleni->isChecked();
    AD710 = ADialog.cxcbD710->isChecked();
    ADEN = ADialog.cxcbDEN->isChecked();
    ADTNZ = ADialog.cxcbDTNZ->isChecked();
    return ok;
}

} // namespace

bool SelectOnlineExamsImport(bool &AD705Zakladni, bool &AD705Zaskoleni, bool &AD710, bool &ADEN, bool &ADTNZ)
{
    TFormSelectOnlineExamsImport dialog;
    return RunDialog(dialog, AD705Zakladni, AD705Zaskoleni, AD710, ADEN, ADTNZ);
}

// The date is switched on before the dialog runs, so it opens with the 70-day default. ADateFrom
// is read afterwards, while the dialog object still exists, and becomes null if the user unticked
// the box.
bool ShowSelectOnlineExamsImport(bool &AD705Zakladni, bool &AD705Zaskoleni, bool &AD710, bool &ADEN, bool &ADTNZ,
                                 QVariant &ADateFrom)
{
    TFormSelectOnlineExamsImport dialog;
    dialog.EnableDateFrom();
    const bool ok = RunDialog(dialog, AD705Zakladni, AD705Zaskoleni, AD710, ADEN, ADTNZ);
    ADateFrom = dialog.DateFrom();
    return ok;
}

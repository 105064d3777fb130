/*
 * Asks for the layout of a label sheet and hands the answers over as a plain value struct, which
 * can turn itself into report variables. The values travel from the struct's defaults to the spin
 * boxes, then from the user's settings over them, then from the caller's row count, and back into
 * a struct after OK. LoadValues must therefore run after construction and before the dialog is
 * shown.
 */
#include "registers/UPrintLabelsDialog.h"

#include "core/base/UWendlorRegistry.h"

#include <QCheckBox>
#include "registers/URegisterForms.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QSettings>
#include <QSpinBox>
#include <QVBoxLayout>

// Names and values are paired by position, so a new variable has to be put at the same place in
// both lists.
TReportParams TPrintLabelsValues::ReportParams() const
{
    return MakeReportParams({QStringLiteral("Horni_okraj"), QStringLiteral("Spodni_okraj"), QStringLiteral("Levy_okraj"),
                             QStringLiteral("Pravy_okraj"), QStringLiteral("Pocet_radku"), QStringLiteral("Vynechat_radku"),
                             QStringLiteral("Tisknout_okraje")},
                            {HorniOkraj, SpodniOkraj, LevyOkraj, PravyOkraj, PocetRadku, VynechatRadku, TisknoutOkraje});
}

TFormPrintLabelsDialog::TFormPrintLabelsDialog(QWidget *AParent) : TFormModalDialog(AParent)
{
    setObjectName(QStringLiteral("FormPrintLabelsDialog"));
    setWindowTitle(QStringLiteral("Tisk štítků"));
    // The range is set before the value, because QSpinBox clamps a value to the range it has at
    // that moment.
    const auto spin = [this](int AMin, int AMax, int AValue) {
        auto *box = new QSpinBox(this);
        box->setRange(AMin, AMax);
        box->setValue(AValue);
        return box;
    };
    const TPrintLabelsValues defaults;
    seHorni = spin(0, 30, defaults.HorniOkraj);
    seSpodni = spin(0, 30, defaults.SpodniOkraj);
    // A range of 10 to 10 fixes the side margins, so Values returns 10 whatever is passed in; the
    // disabled box only displays it.
    seLevy = spin(10, 10, defaults.LevyOkraj);
    seLevy->setEnabled(false);
    sePravy = spin(10, 10, defaults.PravyOkraj);
    sePravy->setEnabled(false);
    sePocetRadku = spin(1, 20, defaults.PocetRadku);
    seVynechat = spin(0, 999, defaults.VynechatRadku);
    cbOkraje = new QCheckBox(QStringLiteral("Tisknout okraje"), this);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Horní okraj mm:"), seHorni);
    form->addRow(QStringLiteral("Spodní okraj mm:"), seSpodni);
    form->addRow(QStringLiteral("Levý okraj mm:"), seLevy);
    form->addRow(QStringLiteral("Pravý okraj mm:"), sePravy);
    form->addRow(QStringLiteral("Počet řádků:"), sePocetRadku);
    form->addRow(QStringLiteral("Vynechat řádků:"), seVynechat);
    form->addRow(QString(), cbOkraje);
    QHBoxLayout *buttons =
        DialogButtons(this, QStringLiteral("&OK"), [this] { OKExecute(); }, [this] { SetModalResult(mrCancel); });
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
}

QString TFormPrintLabelsDialog::Key(const char *AName) const
{
    return StoreRoot() + QLatin1Char('/') + FormClassName() + QLatin1Char('/') + QLatin1String(AName);
}

void TFormPrintLabelsDialog::LoadValues(const QVariant &ARowCount)
{
    // The box's present value is the fallback for a missing entry, so a first run keeps the
    // defaults. The number of skipped rows is not read and stays at 0.
    auto settings = MEOpenHive(TMEHive::User);
    seHorni->setValue(settings->value(Key("HorniOkraj"), seHorni->value()).toInt());
    seSpodni->setValue(settings->value(Key("SpodniOkraj"), seSpodni->value()).toInt());
    sePocetRadku->setValue(settings->value(Key("PocetRadku"), sePocetRadku->value()).toInt());
    cbOkraje->setChecked(settings->value(Key("TisknoutOkraje"), cbOkraje->isChecked()).toBool());
    // Comes last so that the caller's count beats the remembered one. The box limits it to 1 to
    // 20: 25 becomes 20.
    if (ARowCount.isValid() && !ARowCount.isNull())
        sePocetRadku->setValue(ARowCount.toInt());
}

TPrintLabelsValues TFormPrintLabelsDialog::Values() const
{
    TPrintLabelsValues values;
    values.HorniOkraj = seHorni->value();
    values.SpodniOkraj = seSpodni->value();
    values.LevyOkraj = seLevy->value();
    values.PravyOkraj = sePravy->value();
    values.PocetRadku = sePocetRadku->value();
    values.VynechatRadku = seVynechat->value();
    values.TisknoutOkraje = cbOkraje->isChecked();
    return values;
}

// Stores under the same keys that LoadValues reads, including a row count that came from the
// caller.
void TFormPrintLabelsDialog::OKExecute()
{
    auto settings = MEOpenHive(TMEHive::User);
    settings->setValue(Key("HorniOkraj"), seHorni->value());
    settings->setValue(Key("SpodniOkraj"), seSpodni->value());
    settings->setValue(Key("PocetRadku"), sePocetRadku->value());
    settings->setValue(Key("TisknoutOkraje"), cbOkraje->isChecked());
    SetModalResult(mrOk);
}

std::optional<TPrintLabelsValues> ShowPrintLabelsDialog(const QVariant &ARowCount)
{
    TFormPrintLabelsDialog dialog;
    dialog.FormCreate();
    dialog.LoadValues(ARowCount);
    if (dialog.ShowModal() != mrOk)
        return std::nullopt;
    return dialog.Values();
}

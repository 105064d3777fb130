#pragma once
// The dialog "Tisk štítků": margins, rows of labels on a sheet, rows to
// skip and whether to print the labels' borders. The top and bottom
// margins, the row count and the border flag come back the next time, but
// only after OK.

#include "core/UFormModalDialog.h"
#include "core/UDMPrintReport.h"

#include <optional>

class QCheckBox;
class QSpinBox;

struct TPrintLabelsValues
{
    int HorniOkraj = 0;
    int SpodniOkraj = 0;
    int LevyOkraj = 10;
    int PravyOkraj = 10;
    int PocetRadku = 7;
    int VynechatRadku = 0;
    bool TisknoutOkraje = false;

    // The report's variables Horni_okraj … Tisknout_okraje.
    TReportParams ReportParams() const;
};

class TFormPrintLabelsDialog : public TFormModalDialog
{
    Q_OBJECT
public:
    explicit TFormPrintLabelsDialog(QWidget *AParent = nullptr);

    // The remembered values; ARowCount (when valid) sets the row count.
    void LoadValues(const QVariant &ARowCount);
    TPrintLabelsValues Values() const;
    // "&OK": the values remembered, OK.
    void OKExecute();

    QSpinBox *seHorni = nullptr;
    QSpinBox *seSpodni = nullptr;
    QSpinBox *seLevy = nullptr;
    QSpinBox *sePravy = nullptr;
    QSpinBox *sePocetRadku = nullptr;
    QSpinBox *seVynechat = nullptr;
    QCheckBox *cbOkraje = nullptr;

private:
    QString Key(const char *AName) const;
};

// The dialog; nullopt after Storno.
std::optional<TPrintLabelsValues> ShowPrintLabelsDialog(const QVariant &ARowCount);

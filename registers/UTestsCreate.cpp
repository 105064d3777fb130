/*
 * Asks how many questions a new test shall have and remembers the answer. The constructor limits
 * the spin box by the questions available and fills it from QSettings; OK writes the number back
 * under the same key, and AskTestQuestionCount wraps the whole exchange in one call.
 */
#include "registers/UTestsCreate.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

const QString CountKey = QStringLiteral("Tests/PocetOtazek");
constexpr int MostQuestions = 60;
constexpr int FirstCount = 30;

} // namespace

TFormDlgCreateTest::TFormDlgCreateTest(int AAvailable, QWidget *AParent) : TFormModalDialog(AParent)
{
    setObjectName(QStringLiteral("FormDlgCreateTest"));
    setWindowTitle(QStringLiteral("Vytvoření testu"));
    setWindowFlags(windowFlags() & ~(Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint));
    cxseCount = new QSpinBox(this);
    cxseCount->setObjectName(QStringLiteral("cxseCount"));
    cxseCount->setMinimum(1);
    cxseCount->setSingleStep(10);
    cxseCount->setMaximum(MaxQuestions(AAvailable));
    // Set after the limits, so a remembered number is cut to them: 50 remembered with 20 questions
    // available shows 20.
    cxseCount->setValue(QSettings().value(CountKey, FirstCount).toInt());
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Počet otázek:"), cxseCount);
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &TFormDlgCreateTest::OKExecute);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
}

int TFormDlgCreateTest::MaxQuestions(int AAvailable)
{
    // 25 available give 25, 200 give 60, and 0 still gives 1, so the range never turns empty.
    return qBound(1, AAvailable, MostQuestions);
}

int TFormDlgCreateTest::Value() const
{
    return cxseCount->value();
}

void TFormDlgCreateTest::OKExecute()
{
    QSettings().setValue(CountKey, Value());
    SetModalResult(mrOk);
}

int AskTestQuestionCount(int AAvailable)
{
    TFormDlgCreateTest dialog(AAvailable);
    dialog.ShowModal();
    // The modal result is not looked at: the number in the box is returned however the dialog
    // ended.
    return dialog.Value();
}

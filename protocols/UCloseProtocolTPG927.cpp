/*
 * Sets up the basic results dialog with three result columns, written, oral and practical, and
 * adds a toolbar. Editing, saving and closing are inherited unchanged.
 */
#include "protocols/UCloseProtocolTPG927.h"

#include <QAction>
#include <QBoxLayout>
#include <QPushButton>
#include <QToolBar>

TFormCloseProtocolTPG927::TFormCloseProtocolTPG927(db::DataSet &AExams, QWidget *AParent)
    : TFormCloseProtocolZakladni(AExams,
                                 {{QStringLiteral("C_CISLOZKOUSKY"), QStringLiteral("Číslo zk."), false},
                                  {QStringLiteral("C_JMENO"), QStringLiteral("Jméno"), false},
                                  {QStringLiteral("ZKOUSKA"), QStringLiteral("Zkouška"), false},
                                  {QStringLiteral("TEORIE_PISEMNA"), QStringLiteral("Písemná zk."), true},
                                  {QStringLiteral("TEORIE_USTNI"), QStringLiteral("Ústní zk."), true},
                                  {QStringLiteral("PRAXE"), QStringLiteral("Praxe"), true}},
                                 AParent)
{
    dxBarManager1Bar1 = new QToolBar(this);
    // This is the same action object that the grid offers in its context menu, so the button and
    // the menu entry both run SetCurrentPassed.
    dxBarManager1Bar1->addAction(ActionProspel);
    // The base class lays the dialog out vertically with the grid first, so index 0 puts the
    // toolbar above it.
    if (auto *layout = qobject_cast<QBoxLayout *>(this->layout()))
        layout->insertWidget(0, dxBarManager1Bar1);
    btnUlozit->setToolTip(QStringLiteral("Uloží změny, ale neuzavře protokol"));
    btnUzavrit->setToolTip(QStringLiteral("Uložit změny a uzavřít protokol"));
    btnNeukladat->setToolTip(QStringLiteral("Nekládat žádné změny"));
}

bool CloseProtocolDlgTPG927(db::DataSet &AExams)
{
    TFormCloseProtocolTPG927 dialog(AExams);
    // Only closing gives mrOk; saving without closing ends with mrCancel, so false does not mean
    // that nothing was saved.
    return dialog.ShowModal() == mrOk;
}

/*
 * Runs a modal dialog for typing a PIN and hands the digits back to the caller. InputPIN keeps the
 * dialog on the stack, sets the length before showing it and copies the text out before the
 * destructor clears the editor. Return in the editor clicks OK, so both ways of confirming set
 * mrOk through the same handler. A close request is refused while no modal result is set.
 */
#include "registers/UInputPIN.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

TFormInputPIN::TFormInputPIN(QWidget *AParent) : TFormModalDialog(AParent)
{
    setObjectName(QStringLiteral("FormInputPIN"));
    setWindowTitle(QStringLiteral("Zadejte PIN"));
    // A title without the window buttons.
    setWindowFlags((windowFlags() & ~(Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint | Qt::WindowSystemMenuHint))
                   | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    lblPIN = new QLabel(QStringLiteral("PIN:"), this);
    cxmePIN = new QLineEdit(this);
    cxmePIN->setObjectName(QStringLiteral("cxmePIN"));
    cxmePIN->setEchoMode(QLineEdit::Password);
    lblPIN->setBuddy(cxmePIN);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setDefault(true);
    btnOK->setAutoDefault(true);
    connect(btnOK, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    connect(cxmePIN, &QLineEdit::returnPressed, btnOK, &QPushButton::click);

    auto *row = new QHBoxLayout;
    row->addWidget(lblPIN);
    row->addWidget(cxmePIN);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(btnOK, 0, Qt::AlignCenter);
    SetPINLength(5);
}

TFormInputPIN::~TFormInputPIN()
{
    // Nothing of the PIN stays in memory that the dialog owns.
    cxmePIN->clear();
}

void TFormInputPIN::SetPINLength(int ALength)
{
    // For a length of 5 the pattern is (\d){0,5}, which also accepts an empty or short entry. This
    // matters because a line editor reports Return only while its validator accepts the text. A
    // negative length counts as 0.
    const QRegularExpression mask(QStringLiteral("(\\d){0,%1}").arg(qMax(0, ALength)));
    cxmePIN->setValidator(new QRegularExpressionValidator(mask, cxmePIN));
    cxmePIN->setMaxLength(qMax(0, ALength));
}

QString TFormInputPIN::PIN() const
{
    return cxmePIN->text();
}

void TFormInputPIN::closeEvent(QCloseEvent *AEvent)
{
    if (ModalResult() == mrNone) {
        AEvent->ignore();
        return;
    }
    TFormModalDialog::closeEvent(AEvent);
}

void TFormInputPIN::keyPressEvent(QKeyEvent *AEvent)
{
    // Returning here keeps Escape from the base class's key handling.
    if (AEvent->key() == Qt::Key_Escape) {
        AEvent->ignore();
        return;
    }
    TFormModalDialog::keyPressEvent(AEvent);
}

QString InputPIN(int ALength)
{
    TFormInputPIN dialog;
    dialog.SetPINLength(ALength);
    dialog.ShowModal();
    return dialog.PIN();
}

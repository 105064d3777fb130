#pragma once
// The PIN entry dialog: hidden digits, at most the length asked for, and
// only OK (no Cancel, no window buttons). The PIN is never stored or logged;
// the caller hands it on to the national body's PIN check.

#include "core/UFormModalDialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

class TFormInputPIN : public TFormModalDialog
{
    Q_OBJECT
public:
    explicit TFormInputPIN(QWidget *AParent = nullptr);
    ~TFormInputPIN() override;

    // Digits only, at most ALength of them.
    void SetPINLength(int ALength);
    QString PIN() const;

    QLabel *lblPIN;
    QLineEdit *cxmePIN;
    QPushButton *btnOK;

protected:
    // Left only through OK.
    void closeEvent(QCloseEvent *AEvent) override;
    void keyPressEvent(QKeyEvent *AEvent) override;
};

// Asks the PIN; answers the digits typed (possibly fewer than ALength, or
// none: the server's check decides).
QString InputPIN(int ALength);

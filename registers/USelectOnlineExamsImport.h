#pragma once
// The choice of what an online import from the national body copies: the
// exam kinds, and for the update of all welders a date limit. The four
// exam boxes other than TNŽ keep their state between uses.

#include "core/UFormModalDialog.h"

#include <QVariant>

class QAction;
class QCheckBox;
class QDateEdit;

class TFormSelectOnlineExamsImport : public TFormModalDialog
{
    Q_OBJECT
public:
    explicit TFormSelectOnlineExamsImport(QWidget *AParent = nullptr);

    // Offers the date limit: the box checked and enabled, the date rule
    // applied.
    void EnableDateFrom();
    // The date rule (also the box's click handler): checked enables the
    // date edit and fills an empty one with now - 1680 hours (date only);
    // unchecked disables it.
    void UpdateDateFrom();
    // The chosen limit: the date when the box is checked and the edit holds
    // one, else Null.
    QVariant DateFrom() const;
    // The remembered boxes, in the user's settings of this dialog.
    void LoadChecks();
    void SaveChecks() const;

    QCheckBox *cxcbOsobni;
    QCheckBox *cxcbD705Zakladni;
    QCheckBox *cxcbD705Zaskoleni;
    QCheckBox *cxcbDEN;
    QCheckBox *cxcbD710;
    QCheckBox *cxcbDTNZ;
    QCheckBox *cxcbDateFrom;
    QDateEdit *cxdeDateFrom;
    QAction *ActionOK;
    QAction *ActionCancel;
};

// The dialog without the date limit; true on OK. The flags receive the
// boxes' states whatever the result.
bool SelectOnlineExamsImport(bool &AD705Zakladni, bool &AD705Zaskoleni, bool &AD710, bool &ADEN, bool &ADTNZ);
// The same with the date limit (Null when not chosen).
bool ShowSelectOnlineExamsImport(bool &AD705Zakladni, bool &AD705Zaskoleni, bool &AD710, bool &ADEN, bool &ADTNZ,
                                 QVariant &ADateFrom);

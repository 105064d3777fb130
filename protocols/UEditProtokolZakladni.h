#pragma once
// The header dialog of a basic-course protocol: the course header with a
// fourth board member. A designation that has neither a preset nor an
// earlier course clears the title and hours.

#include "protocols/UEditCourseHeader.h"

class TFormEditProtokolZakladni : public TFormEditCourseHeader
{
    Q_OBJECT
public:
    explicit TFormEditProtokolZakladni(QWidget *AParent = nullptr);

    QLineEdit *cxDBteKomise4 = nullptr;

protected:
    void BindEditors(db::DataSet &AProtocols) override;
    std::vector<std::pair<QWidget *, QString>> RequiredControls() const override;
};

// The dialog on the protocol dataset (in insert or edit state); OK commits
// the update transaction keeping its context, anything else cancels the
// row. True on OK.
bool EditProtokolZakladni(db::DataSet &AProtocols);

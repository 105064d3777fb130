#pragma once
// The header dialog of a trained-worker protocol: the course header with
// the client organisation and the scope of the authorisation.

#include "protocols/UEditCourseHeader.h"

class TFormEditProtokolDelnik : public TFormEditCourseHeader
{
    Q_OBJECT
public:
    explicit TFormEditProtokolDelnik(QWidget *AParent = nullptr);

    QComboBox *cxDBlcbOrganizace = nullptr;
    QPlainTextEdit *cxDBMemoOpravneni = nullptr;

protected:
    void BindEditors(db::DataSet &AProtocols) override;
    std::vector<std::pair<QWidget *, QString>> RequiredControls() const override;
};

// The dialog on the protocol dataset (in insert or edit state); OK commits
// the update transaction keeping its context, anything else cancels the
// row. True on OK.
bool EditProtokolDelnik(db::DataSet &AProtocols);

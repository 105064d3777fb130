#pragma once
// The close dialog of an EN/ISO course: the results close dialog over the
// course's exams of one EN table (welder ID, exam number, name, theory,
// practice and the certificate number, which the user types in the grid),
// with "Online", which brings the welders' numbers from the national
// body's server and shows the dialog again afterwards on every path.

#include "protocols/UCloseProtocolZakladni.h"

class TFormCloseProtocolUredni : public TFormCloseProtocolZakladni
{
    Q_OBJECT
public:
    explicit TFormCloseProtocolUredni(db::DataSet &AExams, QWidget *AParent = nullptr);

    // "Online": every row's welder number to the national body's import
    // (its options dialog first; cancelling there ends silently), the
    // counts shown, the exams read again; the dialog is hidden meanwhile
    // and shown again also when this fails.
    void GetOnline();

    QAction *ActionGetOnline = nullptr;
    QPushButton *btnOnline = nullptr;

private:
    db::DataSet &FExams;
};

// The close dialog on the course's exam dataset, inside the main window's
// busy lock; true when the user chose "Uzavřít".
bool ExecuteCloseProtocolUredni(db::DataSet &AExams);

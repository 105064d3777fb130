#pragma once
// The close dialog of a TPG 927 04 course: the results close dialog over
// the course's exams with the written, oral and practical results, and
// "Prospěl" on a toolbar above the grid.

#include "protocols/UCloseProtocolZakladni.h"

class QToolBar;

class TFormCloseProtocolTPG927 : public TFormCloseProtocolZakladni
{
    Q_OBJECT
public:
    explicit TFormCloseProtocolTPG927(db::DataSet &AExams, QWidget *AParent = nullptr);

    QToolBar *dxBarManager1Bar1 = nullptr;
};

// The dialog on the course's exam dataset; true when the user chose
// "Uzavřít" (the results are saved then; "Uložit" saves them too but keeps
// the course open).
bool CloseProtocolDlgTPG927(db::DataSet &AExams);

#pragma once
// The results of a railway course entered before it is closed: the grid of
// the course's exam rows (welder, exam number, name, evaluation date,
// theory, practice, certificate number). "Uzavřít" checks every row in
// grid order first and refuses the close naming the first welder whose row
// is incomplete (nothing is saved then); "Online" brings the welders'
// national IDs and records from the national body's server.

#include "protocols/UCloseProtocolZakladni.h"

#include <functional>

class TMEWeldersPersonData;

class TFormCloseProtocolTNZ : public TFormCloseProtocolZakladni
{
    Q_OBJECT
public:
    explicit TFormCloseProtocolTNZ(db::DataSet &AExams, QWidget *AParent = nullptr);

    // The four checks of every row as it stands (a pending grid edit
    // included), in grid order; the first failure raises.
    void CheckRows() const;
    // "Uzavřít": the checks, then saved; ends with OK.
    void CheckAndClose();
    // "Online": the welders of every row imported with all exam kinds and
    // no options dialog, the counts reported, the rows read again.
    void UpdateOnline();

    QPushButton *btnOnline = nullptr;

    // The import of a list of welders (tests): answers the number updated.
    static std::function<int(TMEWeldersPersonData &, int &)> AssignOnlineHook;

private:
    db::DataSet &FExams;
};

// Runs the dialog over the course's exam rows; true when the user closed.
bool CloseProtocolTNZ(db::DataSet &AExams);

#pragma once
// Welders brought from the national body's server: the routines the main
// window, the download dialog, the welder card and the welder dialog call.
// Each holds one use of the national body's data module for the length of
// the call and gives it back on every path.

#include <QString>

class TMEWeldersPersonData;
struct TMERCRec;

// Updates every local welder from the server, after the options dialog
// with the date limit (Cancel: a silent stop); answers the number updated,
// ANotFound those the server does not know.
int UpdateAllWelderIDsOnline(int &ANotFound);
// How a list of welders is imported: after the options dialog, or
// without it with every exam kind (the module's own choice of kinds is
// kept for its other users).
enum class TMOnlineImportKinds { AskOptions, AllKinds };

// Imports the welders of the list by their old IDs after the options
// dialog (Cancel: a silent stop), or with every exam kind and no dialog;
// an empty list does nothing. Every item carries its new ID, import flag
// and log afterwards.
int AssignWelderIDsOnline(TMEWeldersPersonData &AList, int &AErrors,
                          TMOnlineImportKinds AKinds = TMOnlineImportKinds::AskOptions);
// One welder by ID: his national ID; when the server does not know him,
// the ID itself when below 0, else 0.
qint64 UpdateWelderOnlineByID(qint64 AWelderID);
// One welder by birth number: his national ID, or -1.
qint64 FindWelderOnlineByRC(const TMERCRec &ARC);

// The statement texts of the update of all welders: without a limit every
// welder, with one those never updated from the server or last updated
// before that day (the limit is the parameter P_DATEFROM).
struct TMAllWeldersSQL
{
    QString Select;
    QString Count;
};
TMAllWeldersSQL AllWeldersSQL(bool AWithLimit);

#pragma once
// Welders brought from the national body's server: what the main window calls.

// Updates every local welder from the server; answers the number updated, ANotFound those the server does not know.
int UpdateAllWelderIDsOnline(int &ANotFound);

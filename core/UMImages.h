#pragma once
// The program's list of 16-pixel pictures, shared by the main window and
// every data form: the status bar, the event log's codes, the printing
// state, the row indicator, the Boolean pictures and the editors' buttons
// refer to its pictures by index.

#include <QIcon>

enum TMImageIndex : int {
    imgFolder = 2,
    imgDBNotActive = 5,
    imgUserLoggedIn = 6,
    imgPrinting = 9, // also the indicator of a selected grid row
    imgPreview = 10,
    imgSendMail = 15,
    imgEvent6 = 16,
    imgEvent7 = 17,
    imgInternet = 22,
    imgBackup = 24,
    imgEvent5 = 25,
    imgError = 29,
    imgLoggingIn = 30, // also a login in the event log
    imgLogout = 31,
    imgFalse = 33,
    imgErrorIndicator = 36,
    imgConnectedUsers = 41,
    imgTrue = 43,
    imgNationalBody = 47,
};

// The picture at AIndex as the current style draws it; a null icon for an
// index without a picture. Each picture is made once per style.
QIcon MainImage(int AIndex);

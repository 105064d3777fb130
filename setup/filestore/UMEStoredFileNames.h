#pragma once
// Where a stored client-file name lands on disk, and the check that it
// lands inside the program folder.
//
// A stored name is a path with "\" or "/" separators, either plain
// (relative to the update's root folder) or beginning with a special
// folder "<word>"; the only word known here is "app" (any letter case),
// the program folder. Absolute names, names with a ".." part and names
// whose place (links followed) lies outside the program folder are refused.

#include <QString>

enum class TMEStoredNameError {
    None,
    BadName,      // unclosed "<", absolute, "..", or outside the program folder
    BadSpecialDir // a special-folder word other than "app"
};

struct TMEDecodedName
{
    QString Path;
    TMEStoredNameError Error = TMEStoredNameError::None;
};

// The path of AStored: "<app>" stands for AAppDir, a plain name is taken
// under ARootDir. The path is not yet checked against the program folder.
TMEDecodedName MEDecodeStoredName(const QString &AStored, const QString &AAppDir, const QString &ARootDir);
// True when APath lies inside ADir (not ADir itself), compared after
// following every link of the part of APath that exists.
bool MEIsInsideFolder(const QString &APath, const QString &ADir);

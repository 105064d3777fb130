#pragma once
// The screens the main window opens that belong to other parts of the
// program. The main window lives below them, so it cannot call them
// directly: the program fills this table at start-up with the openers of
// the registers, the exam protocols and the administration screens. An
// entry that is left empty raises the "not available yet" error.

#include "core/UMNotBuiltYet.h"

#include <QString>

#include <functional>

struct TMAppOpeners
{
    // Workers, companies and registers.
    std::function<bool()> ExecuteOtherQualification;
    std::function<void()> FindAndShowWelder;
    std::function<void()> ExecuteInsertWelder;
    std::function<void()> ExecuteEditWelder;
    std::function<void()> ShowWeldersListExam2;
    std::function<void()> ShowTests;
    std::function<void()> ShowDates705;
    std::function<void()> ShowDatesEN;
    std::function<void()> ShowDatesTNZ;
    std::function<bool(int AKind)> EditPresetZakladni; // 0 basic exams, 1 trained workers
    std::function<bool()> EditPresetMetody;
    std::function<bool()> EditPresetZaklmat;
    std::function<bool()> EditPresetPridmat;
    std::function<bool()> EditPresetOchrPlyny;
    std::function<void()> ShowPodniky;
    std::function<void()> ShowPSC;
    std::function<void()> ShowStat;
    std::function<void()> ShowStatExams;
    // Answers the number of welders updated; ANotFound those not found.
    std::function<int(int &ANotFound)> UpdateAllWelderIDsOnline;
    std::function<void()> ShowDownloadWeldersFromANB;
    // The national body's data module exists and is connected (an empty
    // entry answers false).
    std::function<bool()> IsDMANBConnected;

    // Exam protocols and WPS/BPS documents.
    std::function<void()> ShowPeriody;
    std::function<void()> ShowDelnici;
    std::function<void()> ShowZakladni;
    std::function<void()> ShowZkouskyEN287;
    std::function<void()> ShowZkouskyEN1418;
    std::function<void()> ShowZkouskyEN17660;
    std::function<void()> ShowZkouskyEN13133;
    std::function<void()> ShowZkouskyEN13067;
    std::function<void()> ShowZkouskyTPG927;
    std::function<void(int ANormCode)> ShowZkouskyTNZ; // 50715 ČD TNŽ, 50716 TN MHD
    std::function<void(int AKind)> ShowWPS;             // 0 WPS, 1 BPS

    // Application core and database administration.
    std::function<void()> DeleteWelder;            // pick, confirm, delete
    std::function<void(bool AMail)> BackupDB;      // with AMail the archive is mailed
    std::function<void()> RestoreDB;
    std::function<void()> RestructureDB;
    std::function<void()> ValidateDB;              // check and repair as the database owner
    std::function<void()> ShutdownDB;              // the shutdown window (children already closed)
    std::function<void()> ShowUserSecurity;
    std::function<void(const QString &AServer, bool AAutoPing)> ShowNetworkTest;
    std::function<void()> ShowConnectedUsers;
    std::function<void()> ExecXMLDBScriptFile;
    std::function<void()> ShowEventLog;
    std::function<void()> ShowSQLViewer;
    std::function<void()> ShowAppSettings;
    std::function<void()> ShowAbout;
    std::function<void(const QString &AReportName)> PreviewReport;
};

// Calls AOpener, or raises the "not available yet" error when it is empty.
template <typename R, typename... Args, typename... Given>
R CallOpener(const std::function<R(Args...)> &AOpener, Given &&...AArgs)
{
    if (!AOpener)
        RaiseNotBuiltYet();
    return AOpener(std::forward<Given>(AArgs)...);
}

#pragma once
// The box "O aplikaci": the versions of the program, the launcher, the
// database client library and, while connected, of the server, the
// database's on-disk structure and the database; the libraries the program
// is built with; the format settings in use.

#include "core/UFormModalDialog.h"

#include <QList>
#include <QString>

class QAction;
class QLocale;
class QTabWidget;
class QTreeWidget;
class TDM1;

// One row of a version grid. A caption row heads the value rows after it.
struct TMAboutRow
{
    QString Caption;
    QString Value;
    bool IsCategory = false;
};
using TMAboutRows = QList<TMAboutRow>;

class TFormAboutDlg : public TFormModalDialog
{
    Q_OBJECT
public:
    explicit TFormAboutDlg(QWidget *AParent = nullptr);

    // Fills the three tabs and shows the first. Without a connected data
    // module the rows of the server, the on-disk structure and the database
    // are left out.
    void Fill(TDM1 *ADataModule);

    // The rows of each tab.
    static TMAboutRows ProgramVersionRows(TDM1 *ADataModule);
    static TMAboutRows ComponentVersionRows();
    static TMAboutRows NationalSettingsRows(const QLocale &ALocale);

    QTabWidget *cxPCVersions = nullptr;
    QTreeWidget *cxvgProgramVersions = nullptr;
    QTreeWidget *cxvgComponentVersions = nullptr;
    QTreeWidget *cxvgNationalSettings = nullptr;
    QAction *ActionOK = nullptr;

private:
    static void FillGrid(QTreeWidget *AGrid, const TMAboutRows &ARows);
    QTreeWidget *AddGrid(const QString &AName, const QString &ACaption);
};

// Creates the box over the program's data module, fills it, shows it
// modally and frees it. A failure while filling reaches the caller.
void ShowAbout();

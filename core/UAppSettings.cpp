/*
 * Builds the settings window from pages that are registered with a navigation item and two
 * optional handlers, one run on showing and one on saving. Showing a page loads its values,
 * guarded by a loaded flag where typed values must survive a change of page; saving runs the
 * handlers in page order, then stores the registry settings and closes. The pages over the
 * database share one connection, and the list pages also one transaction, which has to outlive
 * them. Record editors for the lists are kept in a table that must be filled before the window is
 * created. ShowSetApp runs the whole sequence and reloads dependent lists afterwards.
 */
#include "core/UAppSettings.h"

#include "core/UAppSettingsCardPages.h"
#include "core/UAppSettingsListPages.h"

#include "core/MEExceptions.h"
#include "core/UDM1.h"
#include "core/UDMPresets.h"
#include "core/UMEditRepository.h"
#include "core/UMIBDACDBGeneratorsFrame.h"
#include "core/UMNotBuiltYet.h"
#include "core/UMScopeGuards.h"
#include "core/UMWinFirewallFrame.h"
#include "core/UMain.h"
#include "core/base/MEUtils.h"
#include "dbadmin/UMIBDACDBLoginDlg.h"
#include "platform/db/Transaction.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

namespace {

const QString KCaption = QStringLiteral("Nastavení aplikace");

// The protocols offered for the server version, with their settings value.
struct TProtocolItem
{
    // Held as UTF-8 bytes, so it has to be read with fromUtf8 to keep the accented letter.
    const char *Caption;
    TWendlorRegistry::TProtocol Value;
};
// The value travels as the item data of the combo box, and loading and saving go by that data, so
// the order here affects only the display.
constexpr TProtocolItem ProtocolItems[] = {{"Lokální", TWendlorRegistry::Local}, {"TCP/IP", TWendlorRegistry::TCP}};

// Connects and disconnects at once: the connection test's default.
void OpenAndCloseConnection(const db::ConnectParams &AParams)
{
    // A separate attachment, so the program's own connection is not touched. If Attach raises, the
    // error goes on to the caller and no success is reported.
    db::Attachment test;
    test.Attach(AParams);
    test.Detach();
}

} // namespace

// The order matters: the groups are created first to fix their sequence, then the pages, then
// empty groups are hidden, and only then is the navigation connected and the first page shown. The
// two handlers for credentials and the test connection are defaults that the setters can replace.
TFormSetApp::TFormSetApp(TWendlorRegistry &ARegistry, db::Attachment *AConnection, TDM1 *ADM, QWidget *AParent)
    : TFormModalDialog(AParent), FRegistry(ARegistry), FConnection(AConnection), FDM(ADM),
      FOnAskCredentials(ShowDBLoginDialog), FOnOpenTestConnection(OpenAndCloseConnection)
{
    setObjectName(QStringLiteral("FormSetApp"));
    setWindowTitle(KCaption);
    resize(820, 560);

    FNavigation = new QTreeWidget(this);
    FNavigation->setHeaderHidden(true);
    FNavigation->setRootIsDecorated(true);
    FNavigation->setMaximumWidth(220);
    FPages = new QStackedWidget(this);

    btnSave = new QPushButton(QStringLiteral("Uložit"), this);
    btnCancel = new QPushButton(QStringLiteral("Neukládat"), this);
    connect(btnSave, &QPushButton::clicked, this, [this] { Save(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });

    auto *body = new QHBoxLayout;
    body->addWidget(FNavigation);
    body->addWidget(FPages, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    auto *root = new QVBoxLayout(this);
    root->addLayout(body, 1);
    root->addLayout(buttons);

    // The navigation groups in their order; a group left without pages is
    // hidden below.
    const QString database = QStringLiteral("Databáze");
    const QString info = QStringLiteral("Informace");
    for (const QString &group : {database, QStringLiteral("Uživatelé"), QStringLiteral("Kartičky"),
                                 QStringLiteral("Kvalifikace"), info})
        new QTreeWidgetItem(FNavigation, {group});
    FPageDatabase = AddPage(database, database, database, CreateDBSettingsPage(), [this] { LoadDBSettings(); },
                            [this] { SaveDBSettings(); });
    // Without a connection FrameGenerators stays null and FPageGenerators stays -1, so neither may
    // be used without a test.
    if (FConnection) {
        FrameGenerators = new TFrameGenerators(*FConnection, this);
        FPageGenerators = AddPage(database, QStringLiteral("Generátory"), QStringLiteral("Generátory"),
                                  FrameGenerators, [this] {
                                      // The check runs again on every showing of the page, so its
                                      // result is current; the wait cursor lasts until the handler
                                      // returns, also when it raises.
                                      const TMWaitCursor wait;
                                      FrameGenerators->ShowGenerators();
                                  });
    }
    AddListPages();
    AddCardPages();
    FPageInstallInfo =
        AddPage(info, info, QStringLiteral("Install info"), CreateInstallInfoPage(), [this] { LoadInstallInfo(); });
    FrameFirewall = new TFrameWinFirewall(this);
    FPageFirewall = AddPage(info, QStringLiteral("Windows Firewall"), QStringLiteral("Firewall"), FrameFirewall,
                            [this] { FrameFirewall->ShowWindowsFirewallInfo(); });

    // Groups other than "Databáze" start collapsed.
    for (int i = 0; i < FNavigation->topLevelItemCount(); ++i) {
        QTreeWidgetItem *group = FNavigation->topLevelItem(i);
        // Leaves out the selectable flag, so a group is a heading and not a choice of its own.
        group->setFlags(Qt::ItemIsEnabled);
        group->setHidden(group->childCount() == 0);
        group->setExpanded(i == 0);
    }
    // Maps the chosen item back to its page index. A group heading matches no page and leaves the
    // shown page as it is, and the comparison with CurrentPage keeps the current page from being
    // loaded again.
    connect(FNavigation, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *ACurrent) {
        for (int i = 0; i < FPageList.size(); ++i)
            if (FPageList[i].Item == ACurrent && i != CurrentPage())
                ShowPage(i);
    });
    // Comes last, when all pages exist; it also runs LoadDBSettings, so the database page is
    // filled before the window appears.
    ShowPage(FPageDatabase);
}

// The caption is the key of a group: a known one is reused, a new one goes to the end of the
// navigation.
int TFormSetApp::AddPage(const QString &AGroup, const QString &AItemCaption, const QString &APageCaption,
                         QWidget *APage, TPageEvent AOnShow, TPageEvent AOnSave)
{
    QTreeWidgetItem *group = nullptr;
    for (int i = 0; i < FNavigation->topLevelItemCount() && !group; ++i)
        if (FNavigation->topLevelItem(i)->text(0) == AGroup)
            group = FNavigation->topLevelItem(i);
    if (!group) {
        group = new QTreeWidgetItem(FNavigation, {AGroup});
        group->setFlags(Qt::ItemIsEnabled);
    }
    // The constructor hides groups that have no pages, so a page added later has to bring its
    // group back into view.
    group->setHidden(false);
    auto *item = new QTreeWidgetItem(group, {AItemCaption});
    // The stack and FPageList grow together, one entry each, so one index serves both; ShowPage
    // and CurrentPage rely on this. Adding the widget also makes the stack its owner, whatever
    // parent it was created with.
    FPages->addWidget(APage);
    FPageList.append({APageCaption, item, std::move(AOnShow), std::move(AOnSave)});
    return int(FPageList.size()) - 1;
}

void TFormSetApp::ShowPage(int AIndex)
{
    const TPage &page = FPageList.at(AIndex);
    FPages->setCurrentIndex(AIndex);
    {
        // Selecting the item would otherwise send currentItemChanged while the page is already
        // being shown.
        const QSignalBlocker block(FNavigation);
        FNavigation->setCurrentItem(page.Item);
    }
    setWindowTitle(KCaption + QStringLiteral(" - ") + page.Caption);
    if (page.OnShow)
        page.OnShow();
}

int TFormSetApp::CurrentPage() const
{
    return FPages->currentIndex();
}

int TFormSetApp::PageCount() const
{
    return int(FPageList.size());
}

QTreeWidgetItem *TFormSetApp::PageItem(int AIndex) const
{
    return FPageList.at(AIndex).Item;
}

// A blank server name counts as local only while no machine flag exists. If the flag exists and
// DBIsEmbedded is false, this is a server version even with an empty name, and saving then asks
// for the missing server.
bool TFormSetApp::IsLocalVersion() const
{
    if (FRegistry.DBIsEmbedded())
        return true;
    // Nothing has made this a server version: no machine flag and no server.
    return !TWendlorRegistry::MachineDBIsEmbedded().has_value() && FRegistry.DBServerName().trimmed().isEmpty();
}

QWidget *TFormSetApp::CreateDBSettingsPage()
{
    auto *page = new QWidget(this);

    auto *dbGroup = new QGroupBox(QStringLiteral("Databáze"), page);
    cxcbLocal = new QCheckBox(QStringLiteral("Lokální verze aplikace"), dbGroup);
    // Written by the setup only; shown, never edited.
    cxcbLocal->setEnabled(false);
    cxcbProtocol = new QComboBox(dbGroup);
    cxteServer = new QLineEdit(dbGroup);
    cxteDatabase = new QLineEdit(dbGroup);
    // The database file is for display here; SaveDBSettings does not write it back.
    cxteDatabase->setReadOnly(true);
    btnTest = new QPushButton(QStringLiteral("Test"), dbGroup);
    auto *dbForm = new QFormLayout(dbGroup);
    dbForm->addRow(cxcbLocal);
    dbForm->addRow(QStringLiteral("Protokol:"), cxcbProtocol);
    auto *serverRow = new QHBoxLayout;
    serverRow->addWidget(cxteServer, 1);
    serverRow->addWidget(btnTest);
    dbForm->addRow(QStringLiteral("Server:"), serverRow);
    dbForm->addRow(QStringLiteral("Databáze:"), cxteDatabase);

    auto *backupGroup = new QGroupBox(QStringLiteral("Zálohování a export dat"), page);
    // The page needs the folder editor as a QLineEdit, because loading and saving go through its
    // text.
    cxbeBackupDir = qobject_cast<QLineEdit *>(TMEditRepository::Create(TMEditRepository::cxerbeSelectDir, backupGroup));
    cxcbCheckBackup = new QCheckBox(QStringLiteral("Kontrolovat zálohování po"), backupGroup);
    cxseCheckBackupDays = new QSpinBox(backupGroup);
    // The spin box limits what it is given: a stored 0 is shown as 1, and 1 is what the next save
    // writes.
    cxseCheckBackupDays->setRange(1, 3650);
    cxseCheckBackupDays->setValue(14);
    auto *backupForm = new QFormLayout(backupGroup);
    backupForm->addRow(QStringLiteral("Adresář pro zálohování:"), cxbeBackupDir);
    auto *checkRow = new QHBoxLayout;
    checkRow->addWidget(cxcbCheckBackup);
    checkRow->addWidget(cxseCheckBackupDays);
    checkRow->addWidget(new QLabel(QStringLiteral("dnech"), backupGroup));
    checkRow->addStretch();
    backupForm->addRow(checkRow);

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(dbGroup);
    layout->addWidget(backupGroup);
    layout->addStretch();

    connect(cxcbProtocol, &QComboBox::currentIndexChanged, this, [this] { ProtocolChanged(); });
    connect(cxcbCheckBackup, &QCheckBox::toggled, cxseCheckBackupDays, &QWidget::setEnabled);
    connect(btnTest, &QPushButton::clicked, this, [this] { TestConnection(); });
    return page;
}

QWidget *TFormSetApp::CreateInstallInfoPage()
{
    lvInstallInfo = new QTreeWidget(this);
    lvInstallInfo->setHeaderLabels({QStringLiteral("Název"), QStringLiteral("Hodnota")});
    lvInstallInfo->setColumnWidth(0, 150);
    lvInstallInfo->setRootIsDecorated(false);
    return lvInstallInfo;
}

void TFormSetApp::LoadDBSettings()
{
    // Loads once, although the handler runs on every showing; a second load would replace what the
    // user has typed.
    if (FDBSettingsLoaded)
        return;
    FDBSettingsLoaded = true;
    const bool local = IsLocalVersion();
    {
        // Adding the first item moves the current index from -1 to 0, which would run
        // ProtocolChanged before the stored protocol is selected.
        const QSignalBlocker block(cxcbProtocol);
        for (const TProtocolItem &item : ProtocolItems)
            cxcbProtocol->addItem(QString::fromUtf8(item.Caption), int(item.Value));
        // A stored value that is not offered gives index -1, an empty choice, which SaveDBSettings
        // refuses for a server version.
        cxcbProtocol->setCurrentIndex(cxcbProtocol->findData(int(FRegistry.DBProtocol())));
    }
    cxcbLocal->setChecked(local);
    btnTest->setVisible(!local);
    cxcbProtocol->setEnabled(!local);
    cxteServer->setText(local ? QString() : FRegistry.DBServerName());
    // Called by hand because the signal was blocked. It comes after the server text is set, since
    // the Local protocol replaces that text with "localhost".
    ProtocolChanged();
    // Can only switch the field off: a local version keeps it disabled, and otherwise the state
    // chosen by ProtocolChanged stands.
    cxteServer->setEnabled(!local && cxteServer->isEnabled());
    cxteDatabase->setText(local ? TWendlorRegistry::LocalDBFilename() : FRegistry.DBFilename());
    cxbeBackupDir->setText(FRegistry.BackupDir());
    cxcbCheckBackup->setChecked(FRegistry.CheckLastBackupDate());
    cxseCheckBackupDays->setValue(FRegistry.CheckLastBackupAfter());
    // Set directly, because the check box sends toggled only when its state changes, and a stored
    // value equal to the initial state would leave the spin box enabled.
    cxseCheckBackupDays->setEnabled(cxcbCheckBackup->isChecked());
}

void TFormSetApp::ProtocolChanged()
{
    if (cxcbProtocol->currentData().toInt() == int(TWendlorRegistry::Local)) {
        cxteServer->setEnabled(false);
        cxteServer->setText(QStringLiteral("localhost"));
    } else {
        // Follows the protocol box, which is disabled in a local version, so the server cannot be
        // edited there either.
        cxteServer->setEnabled(cxcbProtocol->isEnabled());
    }
}

void TFormSetApp::TestConnection()
{
    const TMWaitCursor wait;
    btnTest->setEnabled(false);
    // Enables the button again on each way out: success, a cancelled login, an empty server name
    // or a failed connection.
    const auto enable = qScopeGuard([this] { btnTest->setEnabled(true); });
    const QString server = cxteServer->text().trimmed();
    if (server.isEmpty())
        throw EMEControlDataError(cxteServer, QStringLiteral("Název serveru je nutno zadat"));
    // The credentials are asked for: the login of this program is never
    // sent to a host the user has just typed.
    db::ConnectParams params;
    if (!FOnAskCredentials(params.User, params.Password))
        return;
    // The test goes over TCP whatever the protocol box shows, and joins the typed server with the
    // stored database file name.
    params.Database = TWendlorRegistry::EncodeDatabaseName(TWendlorRegistry::TCP, server, FRegistry.DBFilename());
    FOnOpenTestConnection(params);
    ShowInfoFmt(QStringLiteral("Připojení k serveru %1 bylo úspěšné"), server);
}

void TFormSetApp::SaveDBSettings()
{
    // An unloaded page has an empty protocol box and blank fields; loading first makes the save
    // write back stored values and not those blanks.
    if (!FDBSettingsLoaded)
        LoadDBSettings();
    // Every check before the first value is set: a refused save changes
    // nothing.
    const bool local = IsLocalVersion();
    const QString server = cxteServer->text().trimmed();
    // A local version skips the checks and keeps its stored protocol and server, since those
    // fields are disabled for it; the backup values are saved in both cases.
    if (!local) {
        if (cxcbProtocol->currentIndex() < 0)
            throw EMEControlDataError(cxcbProtocol, QStringLiteral("Síťový protokol je nutno zadat"));
        if (cxcbProtocol->currentData().toInt() != int(TWendlorRegistry::Local) && server.isEmpty())
            throw EMEControlDataError(cxteServer, QStringLiteral("Název databázového serveru je nutno zadat"));
    }
    if (!local) {
        FRegistry.SetDBProtocol(TWendlorRegistry::TProtocol(cxcbProtocol->currentData().toInt()));
        // With the Local protocol the field holds "localhost", so the stored name is not empty and
        // IsLocalVersion does not take the installation for a fresh one.
        FRegistry.SetDBServerName(server);
    }
    FRegistry.SetCheckLastBackupDate(cxcbCheckBackup->isChecked());
    FRegistry.SetCheckLastBackupAfter(cxseCheckBackupDays->value());
    FRegistry.SetBackupDir(cxbeBackupDir->text());
    // The archive extension stays as it is stored: the backups are made and
    // found by it.
}

void TFormSetApp::LoadInstallInfo()
{
    if (FInstallInfoLoaded)
        return;
    // Set before reading, so a read that finds nothing is not repeated on the next showing.
    FInstallInfoLoaded = true;
    QStringList values;
    if (!TWendlorRegistry::GetTARUInnoSetupValues(values))
        return;
    for (const QString &line : std::as_const(values)) {
        // Splits at the first equals sign: "a=b=c" gives the name "a" and the value "b=c". Without
        // a sign the index is -1, for which left returns the whole line, and the value stays
        // empty.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        new QTreeWidgetItem(lvInstallInfo, {line.left(eq), eq < 0 ? QString() : line.mid(eq + 1)});
    }
}

void TFormSetApp::Save()
{
    // A handler that raises ends the loop, so neither StoreProperties nor the closing below is
    // reached and the window stays open.
    for (const TPage &page : std::as_const(FPageList))
        if (page.OnSave)
            page.OnSave();
    FRegistry.StoreProperties();
    SetModalResult(mrOk);
}

TFormSetApp::~TFormSetApp()
{
    // The tree itself is deleted later by the base class, when the page list is already gone; a
    // late change of its current item must not reach the handler.
    FNavigation->disconnect(this);
    // The stack owns the frames, so they go here, while FTransaction still exists. Left to the
    // base class, they would be deleted after the members and so after the transaction they use.
    delete FPages;
}

void TFormSetApp::AddCardPages()
{
    const QString group = QStringLiteral("Kartičky");
    // The helper serves both pages. The page handlers copy the frame pointer, so they stay usable
    // after this method returns, when the helper itself is gone.
    const auto add = [&](TFrameSetAppCards::TCardKind AKind, const QString &AItemCaption) {
        auto *frame = new TFrameSetAppCards(AKind, FRegistry, this);
        AddPage(group, AItemCaption, frame->Caption(), frame, [frame] {
            if (!frame->Loaded())
                frame->Load();
        }, [frame] { frame->Save(); });
        return frame;
    };
    FrameCardsPeriody = add(TFrameSetAppCards::ckPeriody, QStringLiteral("Přezk. bezpečnost"));
    FrameCardsDelnici = add(TFrameSetAppCards::ckDelnici, QStringLiteral("Zaškolení pracovníci"));
}

namespace {

// The record dialog of each list kind, set by the program.
TSetAppRecordEditor &RecordEditor(TFrameSetAppList::TListKind AKind)
{
    // The list kind is the index, so a new kind needs a place in this array. As a local static it
    // is created on first use, which lets the setters be called at any point of start-up.
    static TSetAppRecordEditor editors[3];
    return editors[AKind];
}

} // namespace

void SetAppSettingsRecordEditors(TSetAppRecordEditor ASkola, TSetAppRecordEditor ATechnolog)
{
    RecordEditor(TFrameSetAppList::lkSchools) = std::move(ASkola);
    RecordEditor(TFrameSetAppList::lkTechnics) = std::move(ATechnolog);
}

void SetAppSettingsQualificationEditor(TSetAppRecordEditor AEditor)
{
    RecordEditor(TFrameSetAppList::lkQualifications) = std::move(AEditor);
}

void TFormSetApp::AddListPages()
{
    // Both are needed, the data module for the frames and the connection for the transaction;
    // otherwise the three frame pointers stay null.
    if (!FDM || !FConnection)
        return;
    // Created before the frames, which receive a reference to it, and shared by all three.
    FTransaction = std::make_unique<db::Transaction>(*FConnection);
    const auto add = [&](TFrameSetAppList::TListKind AKind, const QString &AGroup, const QString &AItemCaption) {
        auto *frame = new TFrameSetAppList(AKind, *FDM, *FTransaction, this);
        // The record dialogs of the registers; without them the use says
        // so and leaves the row as it was.
        const TSetAppRecordEditor &editor = RecordEditor(AKind);
        // Captures a copy of the editor, so one set after the window was created has no effect on
        // this window.
        frame->OnEditRecord = [editor](QWidget *, db::DataSet &ADataSet) -> bool {
            if (!editor)
                RaiseNotBuiltYet();
            return editor(ADataSet);
        };
        frame->OnShowOwner = [this](bool AVisible) { setVisible(AVisible); };
        // No save handler is given, so these lists take no part in "Uložit".
        AddPage(AGroup, AItemCaption, frame->Caption(), frame, [frame] {
            if (!frame->Loaded())
                frame->Load();
        });
        return frame;
    };
    const QString users = QStringLiteral("Uživatelé");
    FrameSchools = add(TFrameSetAppList::lkSchools, users, QStringLiteral("Školy"));
    FrameTechnics = add(TFrameSetAppList::lkTechnics, users, QStringLiteral("Pověření technici"));
    FrameQualifications =
        add(TFrameSetAppList::lkQualifications, QStringLiteral("Kvalifikace"), QStringLiteral("Kvalifikace"));
}

bool ShowSetApp()
{
    // If the main window refuses to close its windows, the settings are not opened and the answer
    // is the same as for a cancelled window.
    if (TMainForm *mainForm = MainForm(); mainForm && !mainForm->QueryCloseAll())
        return false;
    TDM1 *dataModule = DM1();
    db::Attachment *connection = dataModule && dataModule->GetConnected() ? &dataModule->Database() : nullptr;
    bool saved = false;
    {
        // The inner block destroys the form, and with it the lists' transaction, before the
        // presets below are opened again. The data module is passed on only while connected.
        TFormSetApp form(WendlorRegistry(), connection, connection ? dataModule : nullptr);
        saved = form.ShowModal() == mrOk;
    }
    // Customer lists show the schools and technologists as edited.
    if (saved && connection)
        if (TDMPresets *presets = DMPresets())
            for (const char *name : {"dxmdSkoly", "dxmdTechnologove", "dxmdOdber", "dxmdATBPlasty"})
                if (TMPresetList *list = presets->List(QString::fromLatin1(name)))
                    presets->OpenDataset(list, true);
    return saved;
}

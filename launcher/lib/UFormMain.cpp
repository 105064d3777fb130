/*
 * Runs the login window from reading the remembered settings to starting the main program.
 * ActionOK drives the path: Login attaches the database, StoreRememberedLogin keeps or wipes the
 * credentials, RefreshClientFiles updates files on the server version, and the main program starts
 * once the database is closed. Cancel goes straight to the start, without a password. The busy
 * flag and the connection state decide which buttons work; since status updates let events run in
 * the middle of a login, the busy flag also keeps a second one from starting. The two actions
 * catch the errors of their steps and leave the window open.
 */
#include "launcher/lib/UFormMain.h"

#include "core/base/UMEQuestions.h"
#include "core/base/UWendlorRegistry.h"
#include "dbadmin/UMDBUtilsFormRtn.h"
#include "dbadmin/UMFBDBLoginCheck.h"
#include "launcher/lib/UMEDBFileUpdate.h"
#include "launcher/lib/UMMainProgramStart.h"
#include "platform/db/FbError.h"
#include "updater/common/UMAppInstances.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

#include <ibase.h>

namespace {

// Also serves as a marker: Login compares the message of a caught exception with this text to
// decide whether to empty the password, so every refused login must be raised with exactly this
// constant.
const QString WrongLoginText = QStringLiteral("Chybné uživatelské jméno nebo heslo");
// The user names the window lets through (the mask of the name box).
const QString UserNamePattern = QStringLiteral("[a-zA-Z0-9]{0,32}");

// A remembered name comes from the settings file, not through the mask:
// it goes to the main program's command line only when the mask would
// have let it through.
bool IsMaskedUserName(const QString &AName)
{
    // The mask accepts an empty box while the user types, but here at least one character is
    // required: "USER1" passes, "" and "USER.1" fail.
    static const QRegularExpression whole(QStringLiteral("^[a-zA-Z0-9]{1,32}$"));
    return whole.match(AName).hasMatch();
}

// Errors go to the user through the question interface.
void ShowLauncherError(const std::exception &AError)
{
    MEQuestions().Ask({QString::fromUtf8(AError.what()), ProgramTitle(), MEMsgFlags::mbOK | MEMsgFlags::mbIconError});
}

} // namespace

// The signals and the file store are set up before FormCreate runs, because FormCreate hands the
// program folder to the store and fills the boxes, whose change signals refresh the buttons.
TFormMain::TFormMain(QWidget *AParent)
    : QDialog(AParent), FMEDBFileUpdate1(std::make_unique<TMEDBFileUpdate>(QStringLiteral("MEDBFileUpdate1")))
{
    setObjectName(QStringLiteral("FormMain"));
    setWindowTitle(QStringLiteral("Přihlášení k aplikaci"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);

    cxmeUserName = new QLineEdit(this);
    cxmeUserName->setObjectName(QStringLiteral("cxmeUserName"));
    cxmeUserName->setToolTip(QStringLiteral("Uživatelské jméno"));
    cxtePassword = new QLineEdit(this);
    cxtePassword->setObjectName(QStringLiteral("cxtePassword"));
    cxtePassword->setToolTip(QStringLiteral("Heslo"));
    cxtePassword->setEchoMode(QLineEdit::Password);
    cxcbRememberLogin = new QCheckBox(QStringLiteral("Pamatovat si heslo tohoto uživatele"), this);
    cxcbRememberLogin->setObjectName(QStringLiteral("cxcbRememberLogin"));
    cxcbRememberLogin->setToolTip(
        QStringLiteral("Pamatovat si uživatelské jméno a heslo. Heslo bude uloženo šifrované"));
    // Click focus keeps the check box out of the Tab chain, so Tab goes from the password to OK.
    cxcbRememberLogin->setFocusPolicy(Qt::ClickFocus);
    lblProgress = new QLabel(this);
    lblProgress->setObjectName(QStringLiteral("lblProgress"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setFocusPolicy(Qt::NoFocus);
    ProgressBar1->hide();
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("&Storno"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Uživatelské jméno:"), cxmeUserName);
    form->addRow(QStringLiteral("Heslo:"), cxtePassword);
    form->addRow(QString(), cxcbRememberLogin);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addLayout(form);
    layout->addWidget(lblProgress);
    layout->addWidget(ProgressBar1);
    layout->addLayout(buttons);
    // The window follows its layout's size hint, so it grows and shrinks by itself when the
    // progress bar is shown or hidden.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setTabOrder(cxmeUserName, cxtePassword);
    setTabOrder(cxtePassword, btnOK);
    setTabOrder(btnOK, btnCancel);

    connect(btnOK, &QPushButton::clicked, this, &TFormMain::ActionOK);
    connect(btnCancel, &QPushButton::clicked, this, &TFormMain::ActionCancel);
    connect(cxmeUserName, &QLineEdit::textChanged, this, &TFormMain::ActionList1Update);
    connect(cxtePassword, &QLineEdit::textChanged, this, &TFormMain::ActionList1Update);
    // Upper case as the user types.
    connect(cxmeUserName, &QLineEdit::textEdited, this, [this](const QString &AText) {
        // setText moves the cursor to the end, so the position is put back for edits in the middle
        // of the name. The mask allows only ASCII letters and digits, so upper case keeps the
        // length and the position stays valid. setText does not emit textEdited, so this handler
        // does not call itself.
        if (AText != AText.toUpper()) {
            const int pos = cxmeUserName->cursorPosition();
            cxmeUserName->setText(AText.toUpper());
            cxmeUserName->setCursorPosition(pos);
        }
    });

    FMEDBFileUpdate1->SetClientFilesTable();
    FMEDBFileUpdate1->SetDatabase(&FDatabase);
    FMEDBFileUpdate1->SetOnBeforeLoadFileFromDB([](TMEDBFileUpdateBase *, QString &, bool &AContinue,
                                                  TFileUpdateFlags &AFlags, TMOSPlatforms &) {
        // The files replaced through the restart folder are the main
        // program's to write.
        AContinue = (AFlags & fufAfterRestart) == 0;
    });
    FMEDBFileUpdate1->SetOnProgress([this](TMEDBFileUpdateBase *, const QString &AMsg, int AType, int AProgress) {
        return MEDBFileUpdate1Progress(AMsg, AType, AProgress);
    });

    FormCreate();
}

TFormMain::~TFormMain()
{
    // The store must drop its pointer before the transaction is destroyed, and the transaction
    // must be gone before the database it runs in is detached.
    FMEDBFileUpdate1->SetTransaction(nullptr);
    FTransaction.reset();
    CloseDatabase();
}

void TFormMain::FormCreate()
{
    SetIsBusy(false);
    SetProgramDir(QCoreApplication::applicationDirPath());
    // The validator limits typing only; setText goes past it, so a name filled in below from the
    // settings is first checked in Login.
    cxmeUserName->setValidator(new QRegularExpressionValidator(QRegularExpression(UserNamePattern), cxmeUserName));
    TWendlorRegistry &registry = WendlorRegistry();
    FDatabaseName = registry.DatabaseName();
    FDBIsEmbedded = registry.DBIsEmbedded();
    if (registry.RememberLogin()) {
        cxcbRememberLogin->setChecked(true);
        cxmeUserName->setText(registry.RememberUserName());
        cxtePassword->setText(registry.RememberPassword());
        // The zero timer puts the focus change off until the event loop runs, after the
        // constructor has finished. With a remembered login the focus goes to OK, so that one key
        // press is enough.
        QTimer::singleShot(0, btnOK, qOverload<>(&QWidget::setFocus));
    } else {
        cxmeUserName->setText(registry.LastUser());
        QWidget *focus = cxmeUserName->text().isEmpty() ? static_cast<QWidget *>(cxmeUserName) : cxtePassword;
        QTimer::singleShot(0, focus, qOverload<>(&QWidget::setFocus));
    }
    SetStatus(QString());
    // Enter in the name or password box logs in instead of moving to the next control. It is
    // marked as handled even while OK is disabled.
    CreateMDBEnterAsTab(this, [this](QObject *, QWidget *AControl, bool &Handled) {
        if (AControl == cxmeUserName || AControl == cxtePassword) {
            Handled = true;
            if (btnOK->isEnabled())
                ActionOK();
        }
    });
    ActionList1Update();
}

void TFormMain::SetProgramDir(const QString &AValue)
{
    FProgramDir = QDir::cleanPath(AValue);
    // For a program folder /opt/app/bin the store gets /opt/app as its base, and waiting files are
    // looked for in /opt/app/restart_files. An empty restart folder name is passed when that
    // folder does not exist.
    const QString parent = QFileInfo(FProgramDir).absolutePath();
    FMEDBFileUpdate1->SetAppDir(parent);
    // The launcher writes no restart copies (those rows are the main
    // program's); it only applies waiting ones, so it creates no folder.
    const QString restartDir = parent + QStringLiteral("/restart_files");
    FMEDBFileUpdate1->SetRestartFilesDir(QFileInfo(restartDir).isDir() ? restartDir : QString());
}

int TFormMain::ApplyRestartFiles()
{
    return FMEDBFileUpdate1->ApplyRestartFiles();
}

QString TFormMain::MainProgramFileName() const
{
    return FProgramDir + QStringLiteral("/vezedoru");
}

void TFormMain::SetIsBusy(bool AValue)
{
    // Override cursors stack, so a repeated call with the same value must not push a second one.
    // The enabled state is compared too, so that a window whose state differs from the flag is
    // still brought into line.
    if (FIsBusy == AValue && isEnabled() == !AValue)
        return;
    FIsBusy = AValue;
    setEnabled(!AValue);
    if (AValue)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else if (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    ActionList1Update();
    // Lets the new state and cursor appear before the caller goes on with work that blocks the
    // event loop.
    QCoreApplication::processEvents();
}

void TFormMain::SetStatus(const QString &AText, int AValue)
{
    lblProgress->setText(AText);
    // The value is ignored while the bar is hidden and otherwise clamped to its range: 130 is
    // shown as 100, -5 as 0.
    if (ProgressBar1->isVisible())
        ProgressBar1->setValue(qBound(0, AValue, 100));
    QCoreApplication::processEvents();
}

void TFormMain::ActionList1Update()
{
    const bool connected = FDatabase.IsConnected();
    // A name or password made of spaces alone counts as missing. While the database is attached
    // both buttons are off, so every way out of a login has to close it before the user can go on.
    btnOK->setEnabled(!FIsBusy && !connected && !cxmeUserName->text().trimmed().isEmpty()
                      && !cxtePassword->text().trimmed().isEmpty());
    btnCancel->setEnabled(!connected);
}

bool TFormMain::MEDBFileUpdate1Progress(const QString &AMsg, int AProgressType, int AProgress)
{
    // The bar is shown before SetStatus is called, because SetStatus sets the value only on a
    // visible bar.
    if (AProgressType == MEDBFileUpdateOp::ReadStart)
        ProgressBar1->show();
    else if (AProgressType == MEDBFileUpdateOp::ReadEnd)
        ProgressBar1->hide();
    SetStatus(AMsg, AProgress);
    return true;
}

void TFormMain::CloseDatabase()
{
    if (FDatabase.IsConnected()) {
        try {
            // Whatever is still open is rolled back, so changes that are to stay must be committed
            // before the database is closed.
            FDatabase.Detach(db::Attachment::OpenTransactions::RollBack);
        } catch (const std::exception &) {
            // A lost connection is closed already.
        }
    }
}

void TFormMain::Login()
{
    SetStatus(QStringLiteral("Probíhá přihlašování ..."));
    try {
        const QString userName = cxmeUserName->text().trimmed().toUpper();
        // Checked before attaching, so a name outside the mask never reaches the database and
        // looks to the user like any other refused login.
        if (!IsMaskedUserName(userName))
            throw Exception(WrongLoginText);
        db::ConnectParams params;
        params.Database = FDatabaseName;
        params.User = userName;
        // The password goes in exactly as typed; only the test that enables OK trims it, so
        // leading and trailing spaces count.
        params.Password = cxtePassword->text();
        params.Charset = QStringLiteral("WIN1250");
        try {
            FDatabase.Attach(params);
            // The embedded engine checks no password: the local version
            // checks the login against the program's users, as the main
            // program does.
            if (FDBIsEmbedded)
                IBDACCheckUserPassword(FDatabase, userName, params.Password, mehtBytes, nullptr, FPasswordHash);
        } catch (const db::EFbError &e) {
            // Only the engine's login error becomes the wrong-login message; others, such as a
            // missing database, keep their own text.
            if (e.HasCode(isc_login))
                throw Exception(WrongLoginText);
            throw;
        } catch (const EMFBDBLoginError &) {
            throw Exception(WrongLoginText);
        }
        ActionList1Update();
    } catch (const Exception &e) {
        CloseDatabase();
        // Only a refused login empties the password. After another failure the user can try again
        // without retyping it.
        if (e.Message() == WrongLoginText) {
            cxtePassword->clear();
            cxtePassword->setFocus();
        }
        SetStatus(QString());
        ActionList1Update();
        throw;
    } catch (...) {
        // Exceptions of other types need the same cleanup, since an attached database would leave
        // both buttons disabled.
        CloseDatabase();
        SetStatus(QString());
        ActionList1Update();
        throw;
    }
    SetStatus(QString());
}

void TFormMain::StoreRememberedLogin()
{
    // Called only after Login has succeeded, so a mistyped password is not remembered.
    TWendlorRegistry &registry = WendlorRegistry();
    if (cxcbRememberLogin->isChecked()) {
        registry.SetRememberLogin(true);
        registry.SetRememberUserName(cxmeUserName->text().trimmed().toUpper());
        registry.SetRememberPassword(cxtePassword->text());
    } else {
        // Clearing the box also wipes the stored name and password, not just the flag.
        registry.SetRememberLogin(false);
        registry.SetRememberUserName(QString());
        registry.SetRememberPassword(QString());
    }
}

void TFormMain::RefreshClientFiles()
{
    try {
        // The files are replaced beside their targets: the folder must take
        // new files.
        if (!QFileInfo(FProgramDir).isWritable())
            throw Exception(QStringLiteral("Do adresáře \"%1\" nelze zapisovat, klientské soubory nelze aktualizovat")
                                .arg(QDir::toNativeSeparators(FProgramDir)));
        db::TransactionOptions options;
        // Without waiting, a lock held by another connection raises an error at once instead of
        // freezing the login window.
        options.Wait = false;
        FTransaction = std::make_unique<db::Transaction>(FDatabase, options);
        FMEDBFileUpdate1->SetTransaction(FTransaction.get());
        FMEDBFileUpdate1->CheckAndUpdateFilesFromDB(FProgramDir, false);
        // The store never commits a transaction it was given, so the commit belongs here; it is
        // skipped if the transaction has already ended.
        if (FTransaction->Active())
            FTransaction->Commit();
    } catch (...) {
        // The order matters: the store lets go of the transaction, the transaction is destroyed,
        // then the database is closed. The normal path below keeps the same order.
        FMEDBFileUpdate1->SetTransaction(nullptr);
        FTransaction.reset();
        CloseDatabase();
        throw;
    }
    FMEDBFileUpdate1->SetTransaction(nullptr);
    FTransaction.reset();
    CloseDatabase();
}

void TFormMain::ActionOK()
{
    // Enter and the button both lead here, and events are processed while a login is running, so a
    // second call can arrive before the first one ends.
    if (FIsBusy)
        return;
    SetIsBusy(true);
    try {
        Login();
        StoreRememberedLogin();
        if (!FDBIsEmbedded)
            RefreshClientFiles();
        // The embedded engine lets one process at a time open the file:
        // the main program logs in itself.
        CloseDatabase();
        // Runs after the database is closed on both versions; a failure here still stops the main
        // program from being started.
        FMEDBFileUpdate1->UpdateAfterDisconnectFiles();
        StartMainProgram(true);
        SetIsBusy(false);
        accept();
    } catch (const std::exception &e) {
        // Ends the busy state before the message is shown, so the user reads it with the wait
        // cursor gone and the window enabled again.
        SetIsBusy(false);
        ActionList1Update();
        ShowLauncherError(e);
    }
}

void TFormMain::ActionCancel()
{
    try {
        // The window closes only if the start succeeds; otherwise the user sees the error and can
        // try again.
        StartMainProgram(false);
        reject();
    } catch (const std::exception &e) {
        ShowLauncherError(e);
    }
}

void TFormMain::StartMainProgram(bool AConnect)
{
    SetStatus(QStringLiteral("Spouštím aplikaci"));
    // Built the same way as in Login, so the main program is given the name that was just checked.
    const QString userName = cxmeUserName->text().trimmed().toUpper();
    const QStringList args = MainProgramArguments(AConnect, userName);
    // The main program takes the guard as soon as it starts.
    FreeOneAppInstance();
    // Cancel passes nullopt, not an empty string, so a start without a login stays distinct from
    // one with a password.
    StartMainProgramProcess(MainProgramFileName(), args,
                            AConnect ? std::optional<QString>(cxtePassword->text()) : std::nullopt);
}

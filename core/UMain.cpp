/*
 * Builds the main window and runs the program's commands from it. The constructor creates the
 * actions first, then the menus and toolbar that refer to them by name, and the status bar. A
 * triggered action goes through ExecuteAction, which finds its handler by object name, catches its
 * errors and then sets the enabled states anew. Those states follow the database connection and
 * the busy lock, and a one-second timer keeps them up to date. InitForm starts that timer, and its
 * first tick shows the window and logs in. FDestroying stops late calls from touching child
 * widgets during destruction.
 */
#include "core/UMain.h"

#include "core/UMImages.h"
#include "core/UMScopeGuards.h"

#include "core/UMErrorDisplay.h"
#include "core/UMLocaleCorrect.h"
#include "core/UMcxEditorsClassHelpers.h"
#include "core/base/UMDBVersionUtils.h"
#include "core/base/UMEQuestions.h"
#include "core/base/UWendlorRegistry.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QSvgRenderer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QWidgetAction>

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <utility>

// ------------------------------------------------------------------ helpers

namespace {

const QString KeyPropStore = QLatin1String(TWendlorRegistry::KeyRoot) + QStringLiteral("/propstore/TMainForm");
const QString KeyOldForms = QLatin1String(TWendlorRegistry::KeyRoot) + QStringLiteral("/forms");
constexpr int ProgressPanelWidth = 80;
constexpr int BackgroundWidth = 330;
constexpr int MarqueeSpeed = 5;
constexpr qint64 PasswordWaitMs = 5000;


// The MDI client area with the background picture in its middle. The
// picture is rendered once for its size on the screen and then only drawn;
// the first rendering waits for the turn of the event loop after the first
// paint, so that the window appears without waiting for the picture.
class TMBackgroundMdiArea : public QMdiArea
{
public:
    using QMdiArea::QMdiArea;

    // The area keeps only the pointer and does not own APicture, so the owner has to pass nullptr
    // or a new picture before the next paint once the old one is gone. Clearing FRendered forces a
    // new rendering even when the size in pixels stays the same.
    void SetPicture(QSvgRenderer *APicture)
    {
        FPicture = APicture;
        FRendered = QPixmap();
        viewport()->update();
    }

protected:
    void paintEvent(QPaintEvent *AEvent) override
    {
        QMdiArea::paintEvent(AEvent);
        if (!FPicture)
            return;
        const QSizeF size = FPicture->defaultSize();
        if (size.isEmpty())
            return;
        const qreal width = BackgroundWidth;
        // The height follows the picture's own proportions: a default size of 660 by 400 gives 330
        // by 200. With a device pixel ratio of 1.5 the pixmap below then gets 495 by 300 pixels,
        // which keeps it sharp on a dense screen.
        const qreal height = width * size.height() / size.width();
        const qreal ratio = viewport()->devicePixelRatioF();
        const QSize pixels = (QSizeF(width, height) * ratio).toSize();
        if (pixels.isEmpty())
            return;
        // The size also serves as the mark of a missing rendering: an empty FRendered differs from
        // pixels, and so does one made for a screen with another pixel ratio. Other paints, such
        // as those after a resize of the window, reuse the pixmap.
        if (FRendered.size() != pixels) {
            if (!FFirstPaintDone) {
                FFirstPaintDone = true;
                QTimer::singleShot(0, viewport(), [this] { viewport()->update(); });
                return;
            }
            FRendered = QPixmap(pixels);
            FRendered.fill(Qt::transparent);
            QPainter render(&FRendered);
            FPicture->render(&render, QRectF(QPointF(0, 0), QSizeF(pixels)));
            render.end();
            // Set after the rendering, because the painter above works in device pixels. From here
            // on the pixmap counts as 330 units wide, which the centring below relies on.
            FRendered.setDevicePixelRatio(ratio);
        }
        QPainter painter(viewport());
        // In a viewport smaller than the picture the offsets become negative, so the picture is
        // cut evenly on both sides. A width of 300 gives an offset of -15.
        painter.drawPixmap(QPointF((viewport()->width() - width) / 2, (viewport()->height() - height) / 2), FRendered);
    }

private:
    QSvgRenderer *FPicture = nullptr;
    QPixmap FRendered;
    bool FFirstPaintDone = false;
};

// The look of a captioned menu separator, made once and shared by all of
// them: bold text in the palette's dark colour with a little room around.
struct TMSeparatorLook
{
    QFont Font;
    QPalette Palette;

    static const TMSeparatorLook &Get()
    {
        // Built on the first call, which needs a running QApplication; fonts or colours changed
        // after that do not reach the separators.
        static const TMSeparatorLook look = [] {
            TMSeparatorLook made;
            made.Font = QApplication::font("QMenu");
            made.Font.setBold(true);
            made.Palette = QApplication::palette("QMenu");
            made.Palette.setColor(QPalette::WindowText, made.Palette.color(QPalette::Active, QPalette::Dark));
            return made;
        }();
        return look;
    }
};


} // namespace

// ------------------------------------------------------- status-bar panels

// A text panel with an optional image.
class TMainForm::TMStatusPanel : public QFrame
{
public:
    TMStatusPanel(int AWidth, bool ACentred, QWidget *AParent) : QFrame(AParent)
    {
        setFrameShape(QFrame::NoFrame);
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(2, 0, 2, 0);
        layout->setSpacing(3);
        FImage = new QLabel(this);
        FImage->setFixedSize(16, 16);
        FImage->hide();
        FText = new QLabel(this);
        if (ACentred)
            layout->addStretch();
        layout->addWidget(FImage);
        layout->addWidget(FText, ACentred ? 0 : 1);
        if (ACentred)
            layout->addStretch();
        if (AWidth > 0)
            setFixedWidth(AWidth);
    }

    QString Text() const { return FText->text(); }
    void SetText(const QString &AText) { FText->setText(AText); }
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int AIndex)
    {
        // The index is kept even when MainImage has no picture for it, so ImageIndex answers what
        // was last set. Hiding the empty label lets the text move to its place.
        FImageIndex = AIndex;
        const QIcon icon = MainImage(AIndex);
        FImage->setVisible(!icon.isNull());
        FImage->setPixmap(icon.isNull() ? QPixmap() : icon.pixmap(16, 16));
    }
    std::function<void()> OnDblClick;

protected:
    void mouseDoubleClickEvent(QMouseEvent *AEvent) override
    {
        if (OnDblClick)
            OnDblClick();
        QFrame::mouseDoubleClickEvent(AEvent);
    }

private:
    QLabel *FImage;
    QLabel *FText;
    int FImageIndex = -1;
};

// Panel 4: the internet connection and the national body's server, each an
// icon that looks enabled while connected.
class TMainForm::TMInternetPanel : public QFrame
{
public:
    explicit TMInternetPanel(QWidget *AParent) : QFrame(AParent) { setFixedWidth(45); }
    std::function<bool()> InternetConnected;
    std::function<bool()> NationalBodyConnected;

protected:
    void paintEvent(QPaintEvent *AEvent) override
    {
        QFrame::paintEvent(AEvent);
        QPainter painter(this);
        const int imageSize = 16;
        const int offset = qMax(0, (height() - imageSize) / 2);
        // The offset centres the icons vertically and is also the gap beside them. In a panel 22
        // high it is 3, so the first icon starts at 3 and the second at 16 + 2 * 3 = 22, ending at
        // 38 within the fixed width of 45.
        const auto draw = [&](int AImage, int ALeft, bool AEnabled) {
            painter.drawPixmap(ALeft, offset,
                               MainImage(AImage).pixmap(imageSize, imageSize,
                                                          AEnabled ? QIcon::Normal : QIcon::Disabled));
        };
        draw(imgInternet, offset, InternetConnected && InternetConnected());
        draw(imgNationalBody, imageSize + 2 * offset, NationalBodyConnected && NationalBodyConnected());
    }
};

// ------------------------------------------------------ TMWindowMessageEvent

TMWindowMessageEvent::TMWindowMessageEvent(quint32 AMsg, qint64 AWParam, qint64 ALParam)
    : QEvent(EventType()), Msg(AMsg), WParam(AWParam), LParam(ALParam)
{
}

QEvent::Type TMWindowMessageEvent::EventType()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

// ----------------------------------------------------------------- creation

namespace {
// Set by the constructor and cleared by the destructor, not owning. Code that runs before or after
// the window's life gets nullptr from MainForm() and has to allow for it, as
// HandleApplicationException does.
TMainForm *CurrentMainForm = nullptr;
} // namespace

TMainForm *MainForm()
{
    return CurrentMainForm;
}

void HandleApplicationException(const std::exception &AError)
{
    // With a main window the error takes its HandleException, and so an OnException handler if one
    // is set. Without a window the box is shown directly, and EAbort is passed over here as it is
    // there.
    if (TMainForm *mainForm = MainForm())
        mainForm->HandleException(AError);
    else if (!dynamic_cast<const EAbort *>(&AError))
        ShowExceptionBox(AError);
}

// The order matters: the menus and the toolbar look their entries up in FActions, and showing or
// hiding progress needs the panel made by CreateStatusBar. FCMDParams has to be set before
// CmdParamValue is asked for the password's descriptor. The timer is only prepared here; it starts
// in InitForm.
TMainForm::TMainForm(const QStringList &AArgs, QWidget *AParent) : QMainWindow(AParent)
{
    CurrentMainForm = this;
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(ProgramTitle());
    CorrectDateSeparator();

    FMDIArea = new TMBackgroundMdiArea(this);
    FMDIArea->setViewMode(QMdiArea::TabbedView);
    FMDIArea->setTabsClosable(true);
    FMDIArea->setTabsMovable(true);
    setCentralWidget(FMDIArea);
    connect(FMDIArea, &QMdiArea::subWindowActivated, this, [this] { RefreshForm(); });

    CreateActions();
    CreateMenus();
    CreateToolBar();
    CreateStatusBar();

    ShowProgress(pkShowProgressBar, false, QString());
    FFirstTimer = true;

    RestorePlacement();
    FHelpFile = QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../help/vezedoru.chm"));
    FCMDParams = AArgs;
    bool ok = false;
    const int passwordFd = CmdParamValue(QStringLiteral("password_fd")).toInt(&ok);
    if (ok)
        FLauncherPassword = ReadPasswordFromPipe(passwordFd);
    LoadBackgroundImage();

    FTimer1.setInterval(1000);
    connect(&FTimer1, &QTimer::timeout, this, &TMainForm::Timer1Timer);
    UpdateActions();
}

TMainForm::~TMainForm()
{
    if (CurrentMainForm == this)
        CurrentMainForm = nullptr;
    // Set before the timer and the signals are cut: UpdateActions, RefreshForm and the timer slot
    // return at once when they see it, so calls that arrive from now on do not reach
    // half-destroyed parts.
    FDestroying = true;
    FTimer1.stop();
    // The client area outlives this part of the window while it is torn
    // down: its signals must not reach it any more.
    disconnect(FMDIArea, nullptr, this, nullptr);
    // The area is a child widget and is deleted by the base class after FBackgroundImage, a
    // member, is gone. Without this step a late paint would use the freed picture.
    static_cast<TMBackgroundMdiArea *>(FMDIArea)->SetPicture(nullptr);
}

struct TMainForm::TMActionDef
{
    const char *Name;
    const char *Caption;
    TMActionRule Rule;
};

// The object name ties everything together: it is the key in FActions for menus and toolbar, and
// the key in FHandlers for what the action does. A new action therefore needs a row in defs, a
// handler under the same name and, to be visible, an entry in CreateMenus or CreateToolBar. The
// rule in its row decides when UpdateActions enables it.
void TMainForm::CreateActions()
{
    static const TMActionDef defs[] = {
        {"ActionPeriody", "Přezkoušení bezpečnost", arConnected},
        {"ActionDelnici", "Zaškolení pracovníci", arConnected},
        {"ActionZakladni", "Základní zkoušky", arConnected},
        {"ActionEN287", "Zkoušky podle EN 287 a ISO 9606", arConnected},
        {"ActionEN1418", "Zkoušky podle EN ISO 14732", arConnected},
        {"ActionEN17660", "Zkoušky podle EN ISO 17660", arConnected},
        {"ActionEN13133", "Zkoušky podle EN ISO 13585", arConnected},
        {"ActionEN13067", "Zkoušky podle EN 13067", arConnected},
        {"ActionTPG927", "Zkoušky podle TPG 927 04", arAlways},
        {"ActionTNZCD", "Zkoušky ČD TNŽ 05 0715", arConnected},
        {"ActionTNZMHD", "Zkoušky TN MHD 05 0715", arConnected},
        {"ActionOtherKvalification", "Jiné kvalifikace", arConnected},
        {"ActionWPS", "WPS - svařování", arConnected},
        {"ActionBPS", "&BPS - pájení", arConnected},
        {"ActionFindWelder", "Vy&hledávání pracovníků", arConnected},
        {"ActionInsertWelder", "Nový pracovník", arConnected},
        {"ActionEditWelder", "&Oprava pracovníka", arConnected},
        {"ActionDeleteWelder", "Odstranit svářeče", arConnected},
        {"ActionWeldersList", "Seznamy pracovníků", arConnected},
        {"ActionTests", "&Testovací otázky", arConnected},
        {"ActionReexamDates705", "Pozvánky ČSN 050705", arConnected},
        {"ActionReexamDatesEN", "Pozvánky EN", arConnected},
        {"ActionReexamDatesTNZ", "Pozvánky TNŽ", arConnected},
        {"ActionPresetZakladni", "&Základní zkoušky", arConnected},
        {"ActionPresetDelnici", "Zaškolení pra&covníci", arConnected},
        {"ActionEditPresetMetody", "&Metody svařování", arAlways},
        {"ActionEditPresetZaklmat", "&Základní materiály", arAlways},
        {"ActionEditPresetPridMat", "&Přídavné materiály", arAlways},
        {"ActionEditPresetOchrPlyn", "Ochranné &plyny", arAlways},
        {"ActionPrintBaseMatList", "Seznam základních materiálů", arConnected},
        {"ActionPrintFillerMatList", "Seznam přídavných materiálů", arConnected},
        {"ActionPrintMethodList", "Seznam metod svařování", arConnected},
        {"ActionPrintShieldGasList", "Seznam ochranných plynů", arAlways},
        {"ActionPrintTestList", "Testovací listy", arAlways},
        {"ActionPodniky", "Adresář firem", arConnected},
        {"ActionPSC", "P&SČ", arConnected},
        {"ActionStat", "Statistika databáze", arConnected},
        {"ActionStatExams", "Statistika počtu zkoušek", arConnected},
        {"ActionWebUpdateApp", "&Aktualizace software", arAlways},
        {"ActionGetIDsFromANB", "Aktualizovat data svářečů", arConnected},
        {"ActionDownloadWeldersFromANB", "Získat svářeče z ANB", arConnected},
        {"ActionTestANBConnection", "Test spojení CWS ANB", arAlways},
        {"ActionUserSecurity", "Uživatelské účty", arConnected},
        {"ActionSetApp", "Na&stavení aplikace", arAlways},
        {"ActionNetworkTest", "Test sítě", arAlways},
        {"ActionDBConnect", "&Přihlášení k databázi", arAlways},
        {"ActionDBDisconnect", "&Odhlášení od databáze", arConnected},
        {"ActionBackupDB", "&Zálohování databáze", arConnected},
        {"ActionBackupAndEMailDB", "Odeslat zálohu databáze", arConnected},
        {"ActionRestoreDB", "Obnovení databáze ze zálohy", arNotConnected},
        {"ActionValidateDB", "Kontrola a op&rava", arAlways},
        {"ActionShowConnectedUsers", "Seznam připojení", arConnected},
        {"ActionShutdownDB", "Odpojení databáze", arAlways},
        {"ActionRebuildDB", "&Restrukturalizace databáze", arAlways},
        {"ActionExecXMLDBScript", "Spustit skript", arConnected},
        {"ActionEventLog", "Seznam událostí", arConnected},
        {"ActionSQL", "S&QL dotaz", arConnected},
        {"ActionHelp", "&Nápověda", arAlways},
        {"ActionAbout", "&O aplikaci TARU", arAlways},
        {"ActionViewProjectWWW", "Stránky projektu", arAlways},
        {"ActionEMailToAutor", "E-mail autorovi", arAlways},
    };
    for (const TMActionDef &def : defs) {
        auto *action = new QAction(QString::fromUtf8(def.Caption), this);
        action->setObjectName(QString::fromLatin1(def.Name));
        FActions.insert(action->objectName(), action);
        FActionList.append(action);
        FRules.insert(action, def.Rule);
        connect(action, &QAction::triggered, this, [this, action] { ExecuteAction(action); });
    }

    // The dispatcher: one entry per action. A lock is released before the
    // error of the call reaches the error handling.
    TMAppOpeners &o = FOpeners;
    // The handlers hold a reference to FOpeners and read an opener when the action runs, so
    // openers filled in after the constructor are still found.
    const auto report = [&o](const QString &AName) { CallOpener(o.PreviewReport, AName); };
    const auto checks = TMConnectChecks{ccLastBackupDate, ccODS};
    FHandlers = {
        {QStringLiteral("ActionPeriody"), [&o] { CallOpener(o.ShowPeriody); }},
        {QStringLiteral("ActionDelnici"), [&o] { CallOpener(o.ShowDelnici); }},
        {QStringLiteral("ActionZakladni"), [&o] { CallOpener(o.ShowZakladni); }},
        {QStringLiteral("ActionEN287"), [&o] { CallOpener(o.ShowZkouskyEN287); }},
        {QStringLiteral("ActionEN1418"), [&o] { CallOpener(o.ShowZkouskyEN1418); }},
        {QStringLiteral("ActionEN17660"), [&o] { CallOpener(o.ShowZkouskyEN17660); }},
        {QStringLiteral("ActionEN13133"), [&o] { CallOpener(o.ShowZkouskyEN13133); }},
        {QStringLiteral("ActionEN13067"), [&o] { CallOpener(o.ShowZkouskyEN13067); }},
        {QStringLiteral("ActionTPG927"), [&o] { CallOpener(o.ShowZkouskyTPG927); }},
        {QStringLiteral("ActionTNZCD"), [&o] { CallOpener(o.ShowZkouskyTNZ, 50715); }},
        {QStringLiteral("ActionTNZMHD"), [&o] { CallOpener(o.ShowZkouskyTNZ, 50716); }},
        {QStringLiteral("ActionOtherKvalification"), [&o] { CallOpener(o.ExecuteOtherQualification); }},
        {QStringLiteral("ActionWPS"), [&o] { CallOpener(o.ShowWPS, 0); }},
        {QStringLiteral("ActionBPS"), [&o] { CallOpener(o.ShowWPS, 1); }},
        {QStringLiteral("ActionFindWelder"), [&o] { CallOpener(o.FindAndShowWelder); }},
        {QStringLiteral("ActionInsertWelder"), [&o] { CallOpener(o.ExecuteInsertWelder); }},
        {QStringLiteral("ActionEditWelder"), [&o] { CallOpener(o.ExecuteEditWelder); }},
        {QStringLiteral("ActionDeleteWelder"), [&o] { CallOpener(o.DeleteWelder); }},
        {QStringLiteral("ActionWeldersList"), [&o] { CallOpener(o.ShowWeldersListExam2); }},
        {QStringLiteral("ActionTests"), [&o] { CallOpener(o.ShowTests); }},
        {QStringLiteral("ActionReexamDates705"), [&o] { CallOpener(o.ShowDates705); }},
        {QStringLiteral("ActionReexamDatesEN"), [&o] { CallOpener(o.ShowDatesEN); }},
        {QStringLiteral("ActionReexamDatesTNZ"), [&o] { CallOpener(o.ShowDatesTNZ); }},
        {QStringLiteral("ActionPresetZakladni"), [&o] { CallOpener(o.EditPresetZakladni, 0); }},
        {QStringLiteral("ActionPresetDelnici"), [&o] { CallOpener(o.EditPresetZakladni, 1); }},
        {QStringLiteral("ActionEditPresetMetody"), [&o] { CallOpener(o.EditPresetMetody); }},
        {QStringLiteral("ActionEditPresetZaklmat"), [&o] { CallOpener(o.EditPresetZaklmat); }},
        {QStringLiteral("ActionEditPresetPridMat"), [&o] { CallOpener(o.EditPresetPridmat); }},
        {QStringLiteral("ActionEditPresetOchrPlyn"), [&o] { CallOpener(o.EditPresetOchrPlyny); }},
        {QStringLiteral("ActionPrintBaseMatList"), [report] { report(QStringLiteral("EV$SEZNAM_ZAKLADNICH_MATERIALU")); }},
        {QStringLiteral("ActionPrintFillerMatList"), [report] { report(QStringLiteral("EV$SEZNAM_PRIDAVNYCH_MATERIALU")); }},
        {QStringLiteral("ActionPrintMethodList"), [report] { report(QStringLiteral("EV$SEZNAM_METOD_SVAROVANI")); }},
        {QStringLiteral("ActionPrintShieldGasList"), [report] { report(QStringLiteral("EV$SEZNAM_OCHRANNYCH_PLYNU")); }},
        {QStringLiteral("ActionPrintTestList"), [report] { report(QStringLiteral("EV$TESTOVACI_LIST")); }},
        {QStringLiteral("ActionPodniky"), [&o] { CallOpener(o.ShowPodniky); }},
        {QStringLiteral("ActionPSC"), [&o] { CallOpener(o.ShowPSC); }},
        {QStringLiteral("ActionStat"), [&o] { CallOpener(o.ShowStat); }},
        {QStringLiteral("ActionStatExams"), [&o] { CallOpener(o.ShowStatExams); }},
        {QStringLiteral("ActionWebUpdateApp"), [this] { RunWebUpdateClient(true); }},
        {QStringLiteral("ActionGetIDsFromANB"),
         [this, &o] {
             // The lock lasts until the message about the result has been answered. Meanwhile the
             // actions are disabled, so no second command can start from the window during the
             // update or the questions. QueryCloseAll still works, as a disabled child can be
             // closed by code.
             TMUpdateLock<TMainForm> lock(this);
             if (!QueryCloseAll())
                 return;
             int notFound = 0;
             const int updated = CallOpener(o.UpdateAllWelderIDsOnline, notFound);
             ShowText(QStringLiteral("Bylo aktualizováno %1 svářečů, %2 nebylo nalezeno v ANB").arg(updated).arg(notFound),
                      MEMsgFlags::mbOK);
         }},
        {QStringLiteral("ActionDownloadWeldersFromANB"), [&o] { CallOpener(o.ShowDownloadWeldersFromANB); }},
        {QStringLiteral("ActionTestANBConnection"), [this, &o] { CallOpener(o.ShowNetworkTest, FSettings.ANBServer, true); }},
        {QStringLiteral("ActionUserSecurity"), [&o] { CallOpener(o.ShowUserSecurity); }},
        {QStringLiteral("ActionSetApp"), [&o] { CallOpener(o.ShowAppSettings); }},
        {QStringLiteral("ActionNetworkTest"),
         [this, &o] { CallOpener(o.ShowNetworkTest, FDataModule ? FDataModule->GetServerName() : QString(), false); }},
        {QStringLiteral("ActionDBConnect"),
         [this, checks] {
             if (!FDataModule)
                 RaiseNotBuiltYet();
             FDataModule->DBConnect(QString(), QString(), checks);
             RefreshForm();
         }},
        {QStringLiteral("ActionDBDisconnect"),
         [this] {
             if (FDataModule)
                 FDataModule->DBDisconnect(true);
             RefreshForm();
         }},
        {QStringLiteral("ActionBackupDB"),
         [this, &o] {
             TMUpdateLock<TMainForm> lock(this);
             CallOpener(o.BackupDB, false);
         }},
        {QStringLiteral("ActionBackupAndEMailDB"),
         [this, &o] {
             TMUpdateLock<TMainForm> lock(this);
             CallOpener(o.BackupDB, true);
         }},
        {QStringLiteral("ActionRestoreDB"),
         [this, &o] {
             {
                 // The inner scope ends the lock before the login. With the lock still held
                 // ActionDBConnect would be disabled, and ActionList1Execute passes over a
                 // disabled action without a word. If RestoreDB raises, the login is not tried.
                 TMUpdateLock<TMainForm> lock(this);
                 CallOpener(o.RestoreDB);
             }
             ExecuteAction(Action(QStringLiteral("ActionDBConnect")));
         }},
        {QStringLiteral("ActionValidateDB"), [&o] { CallOpener(o.ValidateDB); }},
        {QStringLiteral("ActionShowConnectedUsers"), [&o] { CallOpener(o.ShowConnectedUsers); }},
        {QStringLiteral("ActionShutdownDB"),
         [this, &o] {
             if (!QueryCloseAll())
                 return;
             CallOpener(o.ShutdownDB);
         }},
        {QStringLiteral("ActionRebuildDB"),
         [this, &o] {
             TMUpdateLock<TMainForm> lock(this);
             CallOpener(o.RestructureDB);
         }},
        {QStringLiteral("ActionExecXMLDBScript"), [&o] { CallOpener(o.ExecXMLDBScriptFile); }},
        {QStringLiteral("ActionEventLog"), [&o] { CallOpener(o.ShowEventLog); }},
        {QStringLiteral("ActionSQL"), [&o] { CallOpener(o.ShowSQLViewer); }},
        {QStringLiteral("ActionHelp"),
         [this] {
             if (!QFileInfo::exists(FHelpFile)) {
                 ShowText(QStringLiteral("Nápověda není nainstalována."),
                          MEMsgFlags::mbOK | MEMsgFlags::mbIconInformation);
                 return;
             }
             QDesktopServices::openUrl(QUrl::fromLocalFile(FHelpFile));
         }},
        {QStringLiteral("ActionAbout"), [&o] { CallOpener(o.ShowAbout); }},
        {QStringLiteral("ActionViewProjectWWW"),
         [this] {
             const QUrl url(FSettings.ProjectWWW);
             // QUrl gives the scheme in lower case, so "HTTP" passes as well. An address without a
             // scheme, or one that would open a local file, is refused.
             if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))
                 throw Exception(QStringLiteral("Adresa stránek projektu \"%1\" není platná").arg(FSettings.ProjectWWW));
             QDesktopServices::openUrl(url);
         }},
        {QStringLiteral("ActionEMailToAutor"),
         [this] {
             QString address = FSettings.SupportMail;
             // The setting may hold a bare address or a full mailto link. An empty setting becomes
             // "mailto:" with an empty path and so raises the error below.
             if (!address.startsWith(QLatin1String("mailto:")))
                 address.prepend(QLatin1String("mailto:"));
             const QUrl url(address);
             if (!url.isValid() || url.path().isEmpty())
                 throw Exception(QStringLiteral("Adresa podpory \"%1\" není platná").arg(FSettings.SupportMail));
             QDesktopServices::openUrl(url);
         }},
    };
}

// AGroup decides when the menu as a whole can be opened: UpdateActions enables FdxbgmnuDBConnected
// with a connection and FdxbgmnuNotIsBusy whenever the lock is free. The caption is the key for
// Menu(), so a second menu with the same caption would replace the first there.
QMenu *TMainForm::AddMenu(const QString &ACaption, QList<QAction *> &AGroup)
{
    QMenu *menu = menuBar()->addMenu(ACaption);
    FMenus.insert(ACaption, menu);
    AGroup.append(menu->menuAction());
    // The enabled states follow the connection: bring them up to date
    // before the user sees them.
    connect(menu, &QMenu::aboutToShow, this, &TMainForm::UpdateActions);
    return menu;
}

// A name with a leading '-' becomes a heading: "-Jiné" shows as "Jiné". Other names have to exist
// in FActions already; value() gives nullptr for a misspelt one.
void TMainForm::AddActions(QMenu *AMenu, const QStringList &ANames)
{
    for (const QString &name : ANames) {
        if (name.startsWith(QLatin1Char('-'))) {
            // A separator with a caption.
            const TMSeparatorLook &look = TMSeparatorLook::Get();
            auto *label = new QLabel(name.mid(1), AMenu);
            label->setFont(look.Font);
            label->setPalette(look.Palette);
            label->setContentsMargins(6, 3, 6, 3);
            // A widget action carries the label because a menu style may not draw the text of an
            // ordinary separator. It takes ownership of the label, is disabled so that it cannot
            // be chosen, and stays out of FActionList, so UpdateActions does not enable it again.
            auto *separator = new QWidgetAction(AMenu);
            separator->setDefaultWidget(label);
            separator->setEnabled(false);
            AMenu->addAction(separator);
        } else {
            AMenu->addAction(FActions.value(name));
        }
    }
}

// The group of a top-level menu stands above the rules of its entries. ActionTPG927 is enabled
// without a connection, yet its menu "Pracovní záznamy" is not, so it cannot be reached there
// before the login. Entries that must work without a database belong to a menu in
// FdxbgmnuNotIsBusy. Submenus are in no group and are reached through their parent.
void TMainForm::CreateMenus()
{
    QMenu *records = AddMenu(QStringLiteral("Pracovní záznamy"), FdxbgmnuDBConnected);
    AddActions(records, {QStringLiteral("-Zkoušky svářečů - kovy"), QStringLiteral("ActionPeriody"),
                         QStringLiteral("ActionDelnici"), QStringLiteral("ActionZakladni"),
                         QStringLiteral("ActionEN287"), QStringLiteral("ActionEN1418"),
                         QStringLiteral("ActionEN17660"), QStringLiteral("ActionEN13133")});
    QMenu *tnz = records->addMenu(QStringLiteral("Zkoušky podle TNŽ"));
    AddActions(tnz, {QStringLiteral("ActionTNZCD"), QStringLiteral("ActionTNZMHD")});
    AddActions(records, {QStringLiteral("-Zkoušky svářečů - plasty"), QStringLiteral("ActionEN13067"),
                         QStringLiteral("ActionTPG927"), QStringLiteral("-Jiné odb. kvalifikace"),
                         QStringLiteral("ActionOtherKvalification"), QStringLiteral("-Postupy"),
                         QStringLiteral("ActionWPS"), QStringLiteral("ActionBPS"), QStringLiteral("-Pracovníci"),
                         QStringLiteral("ActionInsertWelder"), QStringLiteral("ActionEditWelder"),
                         QStringLiteral("ActionDeleteWelder"), QStringLiteral("ActionFindWelder"),
                         QStringLiteral("ActionWeldersList")});

    AddActions(AddMenu(QStringLiteral("Přezkoušení"), FdxbgmnuDBConnected),
               {QStringLiteral("ActionReexamDates705"), QStringLiteral("ActionReexamDatesEN"),
                QStringLiteral("ActionReexamDatesTNZ"), QStringLiteral("-Jiné"), QStringLiteral("ActionTests")});

    AddActions(AddMenu(QStringLiteral("Předvolby"), FdxbgmnuDBConnected),
               {QStringLiteral("-ČSN 050705"), QStringLiteral("ActionPresetZakladni"),
                QStringLiteral("ActionPresetDelnici"), QStringLiteral("-EN normy"),
                QStringLiteral("ActionEditPresetMetody"), QStringLiteral("ActionEditPresetZaklmat"),
                QStringLiteral("ActionEditPresetPridMat"), QStringLiteral("ActionEditPresetOchrPlyn")});

    QMenu *print = AddMenu(QStringLiteral("Tisk"), FdxbgmnuDBConnected);
    AddActions(print->addMenu(QStringLiteral("Předvolby")),
               {QStringLiteral("ActionPrintMethodList"), QStringLiteral("ActionPrintBaseMatList"),
                QStringLiteral("ActionPrintFillerMatList"), QStringLiteral("ActionPrintShieldGasList")});
    AddActions(print, {QStringLiteral("ActionWeldersList"), QStringLiteral("-Jiné"),
                       QStringLiteral("ActionPrintTestList")});

    AddActions(AddMenu(QStringLiteral("Adresář"), FdxbgmnuDBConnected),
               {QStringLiteral("ActionPodniky"), QStringLiteral("ActionPSC")});
    AddActions(AddMenu(QStringLiteral("Statistika"), FdxbgmnuDBConnected),
               {QStringLiteral("ActionStat"), QStringLiteral("ActionStatExams")});
    AddActions(AddMenu(QStringLiteral("Online"), FdxbgmnuDBConnected),
               {QStringLiteral("ActionTestANBConnection"), QStringLiteral("ActionGetIDsFromANB"),
                QStringLiteral("ActionDownloadWeldersFromANB"), QStringLiteral("ActionWebUpdateApp")});

    FWindowMenu = AddMenu(QStringLiteral("Okno"), FdxbgmnuNotIsBusy);
    // AddMenu connected UpdateActions to the same signal before this, so the states are set first
    // and the list is filled after. The menu has no fixed entries, because FillWindowList clears
    // it.
    connect(FWindowMenu, &QMenu::aboutToShow, this, &TMainForm::FillWindowList);

    QMenu *tools = AddMenu(QStringLiteral("Nástroje"), FdxbgmnuNotIsBusy);
    AddActions(tools, {QStringLiteral("-Aplikace"), QStringLiteral("ActionSetApp"),
                       QStringLiteral("ActionUserSecurity"), QStringLiteral("ActionNetworkTest"),
                       QStringLiteral("ActionShowConnectedUsers"), QStringLiteral("-Databáze")});
    AddActions(tools->addMenu(QStringLiteral("Přihlašovaní k databázi")),
               {QStringLiteral("ActionDBConnect"), QStringLiteral("ActionDBDisconnect")});
    AddActions(tools->addMenu(QStringLiteral("Údržba databáze")),
               {QStringLiteral("-Zálohování"), QStringLiteral("ActionBackupDB"),
                QStringLiteral("ActionBackupAndEMailDB"), QStringLiteral("ActionRestoreDB"),
                QStringLiteral("-Kontrola a oprava"), QStringLiteral("ActionValidateDB"),
                QStringLiteral("ActionRebuildDB"), QStringLiteral("ActionShutdownDB")});
    AddActions(tools, {QStringLiteral("ActionExecXMLDBScript"), QStringLiteral("-Jiné"),
                       QStringLiteral("ActionEventLog"), QStringLiteral("ActionSQL")});

    AddActions(AddMenu(QStringLiteral("Nápověda"), FdxbgmnuNotIsBusy),
               {QStringLiteral("-Nápověda"), QStringLiteral("ActionHelp"), QStringLiteral("ActionAbout"),
                QStringLiteral("-Podpora"), QStringLiteral("ActionViewProjectWWW"),
                QStringLiteral("ActionEMailToAutor")});
}

void TMainForm::CreateToolBar()
{
    FToolBar = addToolBar(QStringLiteral("Nástroje"));
    FToolBar->setObjectName(QStringLiteral("ToolBarNastroje"));
    FToolBar->setMovable(false);
    FToolBar->setFloatable(false);
    FToolBar->setAllowedAreas(Qt::TopToolBarArea);
    FToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    FToolBar->toggleViewAction()->setEnabled(false);
    const auto add = [this](const char *AName) { FToolBar->addAction(FActions.value(QString::fromLatin1(AName))); };
    add("ActionInsertWelder");
    add("ActionFindWelder");
    add("ActionWPS");
    add("ActionPeriody");
    add("ActionDelnici");
    add("ActionZakladni");
    // The EN exams: the button runs the first, its drop-down lists all five.
    auto *enButton = new QToolButton(FToolBar);
    enButton->setObjectName(QStringLiteral("ButtonENExams"));
    // The default action lends the button its text and its enabled state, so the button follows
    // the rule of ActionEN287. The entries of the drop-down are the same action objects as in the
    // menus, with their own rules.
    enButton->setDefaultAction(FActions.value(QStringLiteral("ActionEN287")));
    enButton->setPopupMode(QToolButton::MenuButtonPopup);
    auto *enMenu = new QMenu(enButton);
    AddActions(enMenu, {QStringLiteral("ActionEN287"), QStringLiteral("ActionEN1418"), QStringLiteral("ActionEN17660"),
                        QStringLiteral("ActionEN13133"), QStringLiteral("ActionEN13067")});
    enButton->setMenu(enMenu);
    enButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    FToolBar->addWidget(enButton);
    add("ActionOtherKvalification");
    add("ActionPodniky");
    add("ActionSetApp");
    add("ActionBackupDB");
    add("ActionHelp");
    // No context menu that could hide or move the bar.
    setContextMenuPolicy(Qt::NoContextMenu);
}

void TMainForm::CreateStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setSizeGripEnabled(false);
    // The panel constants index FTextPanels, and the slots of the progress and internet panels
    // stay nullptr because those are other widgets. This is why the text functions check the entry
    // as well as the range.
    FTextPanels.resize(6, nullptr);
    FTextPanels[SBPanelHint] = new TMStatusPanel(250, false, bar);
    FTextPanels[SBPanelMainInfo] = new TMStatusPanel(0, false, bar);
    FProgressPanel = new QWidget(bar);
    auto *progressLayout = new QHBoxLayout(FProgressPanel);
    progressLayout->setContentsMargins(0, 0, 0, 0);
    FProgressBar = new QProgressBar(FProgressPanel);
    FProgressBar->setObjectName(QStringLiteral("cxProgressBar1"));
    FProgressBar->setRange(0, 100);
    FProgressBar->setTextVisible(false);
    progressLayout->addWidget(FProgressBar);
    FTextPanels[SBPanelDBVersion] = new TMStatusPanel(51, true, bar);
    FInternetPanel = new TMInternetPanel(bar);
    FInternetPanel->InternetConnected = [this] { return FDataModule && FDataModule->GetInternetConnected(); };
    FInternetPanel->NationalBodyConnected = [this] { return FOpeners.IsDMANBConnected && FOpeners.IsDMANBConnected(); };
    FTextPanels[SBPanelConnectedUserCount] = new TMStatusPanel(40, true, bar);

    bar->addWidget(FTextPanels[SBPanelHint]);
    bar->addWidget(FTextPanels[SBPanelMainInfo], 1);
    bar->addWidget(FProgressPanel);
    bar->addWidget(FTextPanels[SBPanelDBVersion]);
    bar->addWidget(FInternetPanel);
    bar->addWidget(FTextPanels[SBPanelConnectedUserCount]);
}

// Call this once the window is built. The automatic login belongs to the first tick, about a
// second after the start of the timer, so FDataModule has to be set by then; a first tick without
// it shows the window, and later ticks do not try the login again.
void TMainForm::InitForm()
{
    // Backups are mailed through the desktop's mail program.
    if (QStandardPaths::findExecutable(QStringLiteral("xdg-email")).isEmpty())
        Action(QStringLiteral("ActionBackupAndEMailDB"))->setVisible(false);
    FTextPanels[SBPanelConnectedUserCount]->OnDblClick = [this] { ConnectedUsersPanelDblClick(SBPanelConnectedUserCount); };
    RefreshForm();
    FTimer1.start();
}

// --------------------------------------------------------------- busy lock

void TMainForm::BeginUpdate()
{
    // Only the step from 0 to 1 locks the window. Two nested scopes count 1, 2, 1, 0, so the inner
    // end changes the count alone and the window is freed with the outer one.
    if (++FUpdateLockCount == 1)
        SetIsUpdateLocked(true);
}

void TMainForm::EndUpdate()
{
    // An EndUpdate without a BeginUpdate does not push the count below 0, which would keep the
    // next lock from starting at 1.
    if (FUpdateLockCount > 0)
        --FUpdateLockCount;
    if (FUpdateLockCount == 0)
        SetIsUpdateLocked(false);
}

// The count has to be changed before this call, because UpdateActions and RefreshForm ask
// IsUpdateLocked and do not see AValue. While the lock holds, the children are disabled and
// RefreshForm returns without a change; on release it can bring the main text up to date.
void TMainForm::SetIsUpdateLocked(bool AValue)
{
    if (FDestroying)
        return;
    UpdateActions();
    for (QMdiSubWindow *child : FMDIArea->subWindowList())
        child->setEnabled(!AValue);
    RefreshForm();
}

bool TMainForm::IsConnected()
{
    return FDataModule && FDataModule->IsConnected();
}

TMainForm::TMActionRule TMainForm::ActionRule(const QAction *AAction) const
{
    return FRules.value(AAction, arAlways);
}

void TMainForm::UpdateActions()
{
    if (FDestroying)
        return;
    const bool busy = IsUpdateLocked();
    // A busy window counts as not connected, and the data module is not even asked while the lock
    // holds. The arNotConnected case below is not misled by this, since it is reached only when
    // the window is not busy.
    const bool connected = !busy && IsConnected();
    for (QAction *menu : std::as_const(FdxbgmnuNotIsBusy))
        menu->setEnabled(!busy);
    for (QAction *menu : std::as_const(FdxbgmnuDBConnected))
        menu->setEnabled(connected);
    for (QAction *action : std::as_const(FActionList)) {
        bool enabled = false;
        if (!busy) {
            switch (ActionRule(action)) {
            case arConnected:
                enabled = connected;
                break;
            case arNotConnected:
                enabled = !connected;
                break;
            case arAlways:
                enabled = true;
                break;
            }
        }
        action->setEnabled(enabled);
    }
}

QMenu *TMainForm::Menu(const QString &ACaption) const
{
    return FMenus.value(ACaption);
}

// -------------------------------------------------------------- dispatcher

void TMainForm::ExecuteAction(QAction *AAction)
{
    // Errors stop here, because an exception must not travel through Qt's event loop.
    // UpdateActions follows in both cases, as a command that failed halfway may still have changed
    // the connection.
    try {
        ActionList1Execute(AAction);
    } catch (const std::exception &e) {
        HandleException(e);
    }
    UpdateActions();
}

void TMainForm::ActionList1Execute(QAction *AAction)
{
    // The check on isEnabled also holds for calls from code, such as the login after a restore or
    // a double click on the user panel, which a button's own state would not stop. A name without
    // a handler does nothing.
    if (!AAction || !AAction->isEnabled())
        return;
    const auto handler = FHandlers.constFind(AAction->objectName());
    if (handler != FHandlers.constEnd())
        (*handler)();
}

void TMainForm::HandleException(const std::exception &AError)
{
    // EAbort ends an operation without a message, so neither OnException nor the box gets it.
    if (dynamic_cast<const EAbort *>(&AError))
        return;
    if (OnException) {
        OnException(AError);
        return;
    }
    ShowExceptionBox(AError);
}

int TMainForm::HelpMessageBox(const QString &szText, const QString &szCaption, int iHelpContext, int uType)
{
    TMEQuestion box;
    box.Text = szText;
    box.Caption = szCaption;
    box.Flags = uType | MEMsgFlags::mbHelp;
    box.HelpContext = iHelpContext;
    return MEQuestions().Ask(box);
}

void TMainForm::ShowText(const QString &AText, int AFlags)
{
    TMEQuestion box;
    box.Text = AText;
    box.Flags = AFlags;
    MEQuestions().Ask(box);
}

// ------------------------------------------------------------- status bar

void TMainForm::SetSBText(const QString &AText)
{
    SetSBText(SBPanelMainInfo, AText, -1);
}

void TMainForm::SetSBText(int APanel, const QString &AText, int AImageIndex)
{
    if (FDestroying || APanel < 0 || APanel >= FTextPanels.size() || !FTextPanels[APanel])
        return;
    FTextPanels[APanel]->SetText(AText);
    SetSBImageIndex(APanel, AImageIndex);
}

void TMainForm::SetSBImageIndex(int APanel, int AImageIndex)
{
    if (APanel < 0 || APanel >= FTextPanels.size() || !FTextPanels[APanel])
        return;
    FTextPanels[APanel]->SetImageIndex(AImageIndex);
}

QString TMainForm::SBText(int APanel) const
{
    return APanel >= 0 && APanel < FTextPanels.size() && FTextPanels[APanel] ? FTextPanels[APanel]->Text() : QString();
}

int TMainForm::SBImageIndex(int APanel) const
{
    return APanel >= 0 && APanel < FTextPanels.size() && FTextPanels[APanel] ? FTextPanels[APanel]->ImageIndex() : -1;
}

bool TMainForm::IsProgressPanelVisible() const
{
    // isHidden tells whether the panel itself was hidden. isVisible would also answer false while
    // the main window is not shown yet.
    return !FProgressPanel->isHidden();
}

bool TMainForm::event(QEvent *AEvent)
{
    // Hints go to panel 0 instead of covering the whole status bar.
    if (AEvent->type() == QEvent::StatusTip) {
        SetSBText(SBPanelHint, static_cast<QStatusTipEvent *>(AEvent)->tip(), -1);
        return true;
    }
    return QMainWindow::event(AEvent);
}

// The main panel is left alone while a child window is open or the lock holds, so texts written
// there by others stay. Otherwise it shows the login state; GetUserNameDescription is asked only
// with a connection, which IsConnected ties to an existing FDataModule.
void TMainForm::RefreshForm()
{
    if (FDestroying || IsUpdateLocked() || !OpenChildren().isEmpty())
        return;
    if (IsConnected())
        SetSBText(SBPanelMainInfo,
                  QStringLiteral("Přihlášen uživatel \"%1\"").arg(FDataModule->GetUserNameDescription()),
                  imgUserLoggedIn);
    else
        SetSBText(SBPanelMainInfo, QStringLiteral("Databáze není aktivní"), imgDBNotActive);
}

void TMainForm::DoShowProgress(TMDBProgressKind AKind, const QVariant &AData, const QString &AMsg)
{
    switch (AKind) {
    case pkProgress: {
        SetSBText(AMsg);
        // A negative position asks for a marquee instead of a value, and the bar is reset before
        // it runs. Otherwise the marquee is switched off before the value is set, and 135 is shown
        // as 100.
        const int position = AData.toInt();
        if (position < 0) {
            FProgressBar->setValue(0);
            TMcxProgressBarHelper::SetMarquee(*FProgressBar, true, MarqueeSpeed);
        } else {
            TMcxProgressBarHelper::SetMarquee(*FProgressBar, false, MarqueeSpeed);
            FProgressBar->setValue(qMin(position, 100));
        }
        break;
    }
    case pkShowProgressBar:
        if (AData.toBool()) {
            FProgressPanel->setFixedWidth(ProgressPanelWidth);
            FProgressPanel->setVisible(true);
        } else {
            // setFixedWidth sets the minimum and maximum together, so showing the panel pins it to
            // 80. Hiding it takes both back to 0, and the main panel beside it gets the room.
            FProgressPanel->setMinimumWidth(0);
            FProgressPanel->setVisible(false);
            FProgressPanel->setFixedWidth(0);
        }
        break;
    case pkMsgProgress: // split by the sink base
    case pkGetCanAbort: // answered by the sink base
        break;
    case pkMsg:
    case pkError:
    case pkDone:
    case pkPrepareDestSQL:
    case pkSetCanAbort:
        SetSBText(AMsg);
        break;
    }
}

// ----------------------------------------------------------- MDI children

QList<QMdiSubWindow *> TMainForm::OpenChildren() const
{
    // A child that is only hidden stays in the client area's list, so it is filtered out.
    // RefreshForm and the closing functions rely on this meaning of open.
    QList<QMdiSubWindow *> open;
    for (QMdiSubWindow *child : FMDIArea->subWindowList())
        if (!child->isHidden())
            open.append(child);
    return open;
}

// True means that no child is open, so the caller may go on; with nothing open no question
// appears. A "no" gives false with the windows untouched, while a timeout gives false after some
// of them may already have closed.
bool TMainForm::QueryCloseAll()
{
    if (OpenChildren().isEmpty())
        return true;
    TMEQuestion question;
    question.Text = QStringLiteral("Je nutno zavřít všechny formuláře, chcete pokračovat?");
    question.Flags = MEMsgFlags::mbYesNo | MEMsgFlags::mbIconQuestion;
    if (MEQuestions().Ask(question) != MEMsgResult::idYes)
        return false;
    return CloseAllChildren(3);
}

bool TMainForm::CloseAllChildren(int ASeconds)
{
    QList<QMdiSubWindow *> children = OpenChildren();
    if (children.isEmpty())
        return true;
    // The clock starts before the windows are asked to close, so time that a child spends in its
    // own closing, for example with a question, counts towards the limit.
    QElapsedTimer timer;
    timer.start();
    // Goes backwards through a copy of the list, so windows that leave the client area do not
    // shift the ones still to be closed.
    for (qsizetype i = children.size() - 1; i >= 0; --i)
        children[i]->close();
    for (;;) {
        // Deferred deletions are not carried out by a processEvents call made from inside a
        // running handler, so they are sent by hand; otherwise closed windows would wait for the
        // return to the outer event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (OpenChildren().isEmpty())
            return true;
        if (timer.elapsed() >= qint64(ASeconds) * 1000)
            return false;
    }
}

void TMainForm::BroadcastMessageToMDI(quint32 AMsg, qint64 AWParam, qint64 ALParam)
{
    TMWindowMessageEvent message(AMsg, AWParam, ALParam);
    BroadcastMessageToMDI(message);
}

// The same message object goes to one child after the other, and sendEvent returns when the
// receiver is done. The caller can therefore look at the message afterwards, and a change by one
// child is seen by the next.
void TMainForm::BroadcastMessageToMDI(TMWindowMessageEvent &AMessage)
{
    for (QMdiSubWindow *child : FMDIArea->subWindowList()) {
        QWidget *form = child->widget() ? child->widget() : child;
        QCoreApplication::sendEvent(form, &AMessage);
    }
}

void TMainForm::FillWindowList()
{
    // clear() deletes the menu's own entries, and their connections go with them, so nothing of
    // the previous opening is left. Building the list anew at each opening shows the current
    // titles and the active window.
    FWindowMenu->clear();
    QMdiSubWindow *active = FMDIArea->activeSubWindow();
    for (QMdiSubWindow *child : OpenChildren()) {
        QAction *entry = FWindowMenu->addAction(child->windowTitle());
        entry->setCheckable(true);
        entry->setChecked(child == active);
        connect(entry, &QAction::triggered, this, [this, child] {
            if (child->isMinimized())
                child->showNormal();
            FMDIArea->setActiveSubWindow(child);
        });
    }
}

// ------------------------------------------------------------ timer, login

void TMainForm::Timer1Timer()
{
    if (FDestroying)
        return;
    try {
        if (FFirstTimer) {
            // Cleared before anything that can raise an error or run events. The automatic login
            // is thus tried once, even when it fails or when further ticks arrive while it is
            // still under way.
            FFirstTimer = false;
            show();
            QCoreApplication::processEvents();
            if (FDataModule && CmdParamValue(QStringLiteral("connect")) != QLatin1String("false")) {
                // The launcher's password serves this one login only.
                const QString password = std::exchange(FLauncherPassword, QString());
                FDataModule->DBConnect(CmdParamValue(QStringLiteral("user_name")), password,
                                       TMConnectChecks{ccLastBackupDate, ccODS});
                RefreshForm();
            }
        } else if (IsConnected()) {
            SetSBText(SBPanelConnectedUserCount, QString::number(FDataModule->GetConnectedUserCount()),
                      imgConnectedUsers);
        } else {
            SetSBText(SBPanelConnectedUserCount, QString(), -1);
        }
    } catch (const std::exception &e) {
        HandleException(e);
        RefreshForm(); // a failed login leaves "not active"
    }
    // Runs after an error too, so a lost connection shows in the menus and buttons within about a
    // second.
    UpdateActions();
}

void TMainForm::ConnectedUsersPanelDblClick(int APanel)
{
    if (APanel != SBPanelConnectedUserCount || !FDataModule || FDataModule->IsConnected())
        return;
    ExecuteAction(Action(QStringLiteral("ActionDBConnect")));
}

// ----------------------------------------------------------- command line

QString TMainForm::CmdParamValue(const QString &AName) const
{
    // The name is compared without case and the first match wins. The first '=' splits the
    // parameter, so "key=a=b" gives "a=b" for "KEY". A parameter without '=' or with nothing
    // before it is passed over, and an empty result can mean a missing name as well as an empty
    // value.
    for (const QString &param : FCMDParams) {
        const qsizetype eq = param.indexOf(QLatin1Char('='));
        if (eq > 0 && QStringView(param).left(eq).compare(AName, Qt::CaseInsensitive) == 0)
            return param.mid(eq + 1);
    }
    return {};
}

// Compares the whole parameter, so "connect=false" is not found under "connect"; such values are
// for CmdParamValue.
bool TMainForm::CmdParamExists(const QString &AName) const
{
    for (const QString &param : FCMDParams)
        if (param.compare(AName, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Takes over AFd: a descriptor that gets past the first two checks is closed here, whether or not
// a password arrives, so the caller must not use it again. An empty string stands for each kind of
// failure.
QString TMainForm::ReadPasswordFromPipe(int AFd)
{
    // Standard input and output are never a password channel.
    if (AFd <= STDERR_FILENO)
        return {};
    struct stat info {};
    if (::fstat(AFd, &info) != 0)
        return {};
    if (!S_ISFIFO(info.st_mode) && !S_ISSOCK(info.st_mode)) {
        ::close(AFd);
        return {};
    }
    // One line; a launcher that keeps the pipe open without writing does
    // not hold up the start for long.
    QByteArray data;
    QElapsedTimer timer;
    timer.start();
    char buffer[256];
    // Ends at the first newline. The size is tested before a read of up to 256 bytes, so a sender
    // without a newline can bring data to 4352 bytes at most.
    while (!data.contains('\n') && data.size() <= 4096) {
        // The remaining time is worked out anew for each wait: after 2000 ms poll gets 3000. Bytes
        // that trickle in, or signals that interrupt a wait, therefore cannot stretch the limit.
        const qint64 left = PasswordWaitMs - timer.elapsed();
        if (left <= 0)
            break;
        pollfd poller{AFd, POLLIN, 0};
        const int ready = ::poll(&poller, 1, int(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        const ssize_t n = ::read(AFd, buffer, sizeof buffer);
        // A result of 0 means that the writer has closed its end; what came so far is then used.
        // Of the failures, only an interrupted read is repeated.
        if (n > 0)
            data.append(buffer, n);
        else if (n == 0 || errno != EINTR)
            break;
    }
    ::close(AFd);
    std::fill(std::begin(buffer), std::end(buffer), '\0');
    // Without a newline everything received counts as the line, also after a timeout. Bytes behind
    // the newline are dropped, and a '\r' at the end is removed, so "abc\r\n" gives "abc".
    const qsizetype end = data.indexOf('\n');
    QByteArray line = end >= 0 ? data.left(end) : data;
    if (line.endsWith('\r'))
        line.chop(1);
    QString password = QString::fromUtf8(line);
    data.fill('\0');
    line.fill('\0');
    return password;
}

// ---------------------------------------------------- background, placement

QString TMainForm::ImagePath() const
{
    const QString installed = QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../images"));
    if (QFileInfo::exists(installed))
        return installed + QLatin1Char('/');
    // Run from the build tree: the pictures of the source tree.
    return QStringLiteral(WENDLOR_RESOURCES_DIR "/images/");
}

void TMainForm::LoadBackgroundImage()
{
    if (FDestroying)
        return;
    const QString fileName = ImagePath() + QStringLiteral("main_form.svg");
    auto picture = QFileInfo::exists(fileName) ? std::make_unique<QSvgRenderer>(fileName) : nullptr;
    if (picture && picture->isValid())
        FBackgroundImage = std::move(picture);
    else
        FBackgroundImage.reset();
    // Has to follow at once on the change of FBackgroundImage: the area still holds the old
    // pointer, and no event may be handled between the two.
    static_cast<TMBackgroundMdiArea *>(FMDIArea)->SetPicture(FBackgroundImage.get());
}

void TMainForm::RestorePlacement()
{
    // Until a placement is stored the window opens maximised, so that the
    // whole toolbar shows; this is its size when it is restored down.
    resize(1024, 720);
    // Collects whether one of the two stored placements was accepted. The current key is read
    // last, so it wins over the older one; if neither is accepted, the window opens maximised.
    bool restored = false;
    try {
        auto settings = MEOpenHive(TMEHive::User);
        // Placement kept by an older release: taken over once.
        settings->beginGroup(KeyOldForms);
        const bool oldPlacement = !settings->allKeys().isEmpty();
        settings->endGroup();
        if (oldPlacement) {
            restored = restoreGeometry(settings->value(KeyOldForms + QStringLiteral("/TMainForm/Geometry")).toByteArray());
            // Removing the group makes the takeover happen once, as allKeys() is empty there on
            // the next start. SavePlacement then keeps the placement under the current key.
            settings->remove(KeyOldForms);
        }
        const QByteArray geometry = settings->value(KeyPropStore + QStringLiteral("/Geometry")).toByteArray();
        // restoreGeometry stands on the left of ||, so it is called even when the older placement
        // was already restored.
        if (!geometry.isEmpty())
            restored = restoreGeometry(geometry) || restored;
    } catch (...) {
        // The window opens at its default place.
    }
    if (!restored)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void TMainForm::SavePlacement()
{
    // An unchanged placement leaves the settings file as it is.
    const QString key = KeyPropStore + QStringLiteral("/Geometry");
    const QByteArray geometry = saveGeometry();
    auto settings = MEOpenHive(TMEHive::User);
    if (settings->value(key).toByteArray() != geometry)
        settings->setValue(key, geometry);
}

void TMainForm::closeEvent(QCloseEvent *AEvent)
{
    // The result is not used: once the wait of about five seconds is over, the window closes even
    // if a child is still open. SavePlacement follows while the window still has its geometry.
    CloseAllChildren(5);
    SavePlacement();
    AEvent->accept();
}

// ----------------------------------------------------------------- updater

int TMainForm::RunWebUpdateClient(bool AForceCheck)
{
    TWebUpdateClientContext context;
    context.DBIsEmbedded = FDataModule ? FDataModule->GetDBIsEmbedded() : true;
    context.FeedHost = FSettings.UpdateHost;
    try {
        context.DownloadDir = FDataModule ? FDataModule->GetTempDir() : QString();
    } catch (const std::exception &e) {
        HandleException(e);
        return 0;
    }
    // Beside this program when installed; in the build tree in its own folder.
    const QString here = QCoreApplication::applicationDirPath();
    const QString program = QLatin1String(WebUpdaterProgramName);
    // ProgramDir is not touched when the updater lies beside this program or in neither place; the
    // check further down then looks in the program's own folder.
    if (!QFileInfo::exists(here + QLatin1Char('/') + program) &&
        QFileInfo::exists(here + QStringLiteral("/../updater/") + program))
        context.ProgramDir = QDir::cleanPath(here + QStringLiteral("/../updater"));
    context.OnError = [this](const std::exception &AError) { HandleException(AError); };
    // A starter that is set takes the place of the real call for forced and silent checks alike.
    // It comes before the test for the program file, so it also runs where no updater is
    // installed.
    if (WebUpdateStarter)
        return WebUpdateStarter(AForceCheck, context);
    if (!AForceCheck && !QFileInfo::exists((context.ProgramDir.isEmpty() ? here : context.ProgramDir) +
                                           QLatin1Char('/') + program)) {
        // The silent check at start-up needs no error box for a missing updater.
        qWarning("The web updater %s is not installed; no update check.", WebUpdaterProgramName);
        return 0;
    }
    // The leading :: picks the free function; the bare name would find this method first.
    return ::RunWebUpdateClient(AForceCheck, context);
}

void TMainForm::StartSilentUpdateCheck()
{
    // The check starts when control is back in the event loop, so the caller is not held up by it.
    // The timer is bound to this window and is dropped with it.
    QTimer::singleShot(0, this, [this] {
        if (!FDestroying)
            RunWebUpdateClient(false);
    });
}

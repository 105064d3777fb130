/*
 * Lets the user pick an update script, lists its items in a grid and runs them against the data
 * module's database. Loading fills the grid with one row per item and stores the item's index in a
 * hidden column; during a run the runner reports states and messages through callbacks, which find
 * the row by that index and repaint at once. Everything happens in the calling thread, so the
 * window stays alive only through those repaints. A file has to be loaded before "Spustit" becomes
 * available, and errors travel as exceptions up to the action's handler.
 */
#include "core/UXMLDBScriptExec.h"

#include "core/UDM1.h"
#include "core/UMImages.h"
#include "core/UMain.h"
#include "core/base/UWendlorRegistry.h"
#include "dbadmin/XMLDBVersions.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The role that holds a row's state picture index.
constexpr int StateImageRole = Qt::UserRole + 1;

TXMLDBScriptFileDialog &FileDialogHook()
{
    // One hook for the whole program, built on first use; while it is empty, the standard dialog
    // is used.
    static TXMLDBScriptFileDialog hook;
    return hook;
}

QString StandardFileDialog(QWidget *AParent, const QString &AFilter)
{
    QFileDialog dialog(AParent, QString(), QString(), AFilter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QLatin1String(XMLDBScriptFileExt));
    // Cancelling gives the same empty text as choosing nothing, which ExecXMLDBScriptFile takes as
    // "do not run".
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().constFirst()
                                                                                  : QString();
}

// The pictures of the states: the main list's when it has them, else the
// style's own.
QIcon StateIcon(int AImage)
{
    // The index is looked up in the main list first; only a null icon leads to the style's
    // pictures, where any index not named below gets the skip picture.
    QIcon icon = MainImage(AImage);
    if (!icon.isNull())
        return icon;
    QStyle *style = QApplication::style();
    switch (AImage) {
    case TFormXMLDBScriptExec::imgStateRunning:
        return style->standardIcon(QStyle::SP_MediaPlay);
    case TFormXMLDBScriptExec::imgStateDone:
        return style->standardIcon(QStyle::SP_DialogApplyButton);
    case TFormXMLDBScriptExec::imgStateFailed:
        return style->standardIcon(QStyle::SP_MessageBoxCritical);
    default:
        return style->standardIcon(QStyle::SP_MediaSkipForward);
    }
}

// Maps a state to its picture index. NotRun has no picture and gives -1, which ShowItemState turns
// into an empty cell.
int StateImage(TMDBScriptItemState AState)
{
    switch (AState) {
    case TMDBScriptItemState::Running:
        return TFormXMLDBScriptExec::imgStateRunning;
    case TMDBScriptItemState::Done:
        return TFormXMLDBScriptExec::imgStateDone;
    case TMDBScriptItemState::Failed:
        return TFormXMLDBScriptExec::imgStateFailed;
    case TMDBScriptItemState::Skipped:
        return TFormXMLDBScriptExec::imgStateSkipped;
    case TMDBScriptItemState::NotRun:
        break;
    }
    return -1;
}

void Repaint()
{
    // Only painting: no click may start anything while items run.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

TFormXMLDBScriptExec::TFormXMLDBScriptExec(TDM1 &ADataModule, QWidget *AParent)
    : TFormModalDialog(AParent), FDataModule(ADataModule)
{
    setObjectName(QStringLiteral("FormXMLDBScriptExec"));
    setWindowTitle(QStringLiteral("Průběh skriptu"));
    resize(640, 480);

    FScript = std::make_unique<TXMLDBScript>();
    FScript->setObjectName(QStringLiteral("XMLDBScript1"));
    // The handler goes through FRunner, which is made just below, so no script may be loaded
    // before the runner exists.
    FScript->OnCheckSignature = [this](const TXMLDBVersion &AItem, const QString &ASignature, bool &AIsOK) {
        XMLDBScript1CheckSignature(AItem, ASignature, AIsOK);
    };
    // FRunner is declared after FScript in the class and is therefore destroyed first, while the
    // script it was built on still exists.
    FRunner = std::make_unique<TMDBScriptRunner>(*FScript, FDataModule.Database(), WendlorRegistry().XMLDBScriptKey());
    FRunner->OnGetDBVersion = [this] { return FDataModule.LoadDBVersion(); };
    FRunner->OnItemState = [this](int AIndex, TMDBScriptItemState AState) { ShowItemState(AIndex, AState); };
    FRunner->OnMessage = [this](const QString &AMsg) { AddMsg(AMsg); };

    tvScript = new QStandardItemModel(0, 4, this);
    tvScript->setHorizontalHeaderLabels(
        {QStringLiteral("Stav"), QStringLiteral("Verze"), QStringLiteral("Popis"), QStringLiteral("Index")});
    cxGridScript = new QTableView(this);
    cxGridScript->setObjectName(QStringLiteral("cxGridScript"));
    cxGridScript->setModel(tvScript);
    cxGridScript->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGridScript->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGridScript->setSelectionMode(QAbstractItemView::SingleSelection);
    // Rows stay in the order they were loaded, so the focus moves through the grid in step with
    // the items.
    cxGridScript->setSortingEnabled(false);
    cxGridScript->verticalHeader()->hide();
    cxGridScript->horizontalHeader()->setStretchLastSection(false);
    cxGridScript->horizontalHeader()->setSectionResizeMode(colDesc, QHeaderView::Stretch);
    cxGridScript->setColumnWidth(colState, 40);
    // Hidden from the user but needed: FindItemRow reads the item's index from this column.
    cxGridScript->setColumnHidden(colIndex, true);

    cxMemoMsg = new QPlainTextEdit(this);
    cxMemoMsg->setObjectName(QStringLiteral("cxMemoMsg"));
    cxMemoMsg->setReadOnly(true);
    cxMemoMsg->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    ActionPlayXMLScript = new QAction(QStringLiteral("Spustit"), this);
    ActionPlayXMLScript->setObjectName(QStringLiteral("ActionPlayXMLScript"));
    ActionPlayXMLScript->setToolTip(QStringLiteral("Spustit SQL skript"));
    ActionCancel = new QAction(QStringLiteral("Konec"), this);
    ActionCancel->setObjectName(QStringLiteral("ActionCancel"));
    ActionCancel->setToolTip(QStringLiteral("Uzavřít formulář"));
    for (QAction *action : {ActionPlayXMLScript, ActionCancel})
        connect(action, &QAction::triggered, this, [this, action] {
            // The error of a run is shown by the program's error handling;
            // it must not leave the event handler.
            try {
                ActionList1Execute(action);
            } catch (const std::exception &e) {
                HandleApplicationException(e);
            }
        });

    const auto makeButton = [this](QAction *AAction, const QString &AName) {
        auto *button = new QPushButton(AAction->text(), this);
        button->setObjectName(AName);
        button->setToolTip(AAction->toolTip());
        connect(button, &QPushButton::clicked, AAction, &QAction::trigger);
        // Has to be connected before ActionList1Update runs at the end of the constructor, or the
        // button would miss the action's first state.
        connect(AAction, &QAction::changed, button, [button, AAction] { button->setEnabled(AAction->isEnabled()); });
        return button;
    };
    btnPlayXMLScript = makeButton(ActionPlayXMLScript, QStringLiteral("btnPlayXMLScript"));
    btnCancel = makeButton(ActionCancel, QStringLiteral("btnCancel"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnPlayXMLScript);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(cxGridScript, 3);
    layout->addWidget(cxMemoMsg, 2);
    layout->addLayout(buttons);
    // No script is loaded yet, so this disables "Spustit" and, through the action's changed
    // signal, its button too.
    ActionList1Update();
}

TFormXMLDBScriptExec::~TFormXMLDBScriptExec() = default;

void TFormXMLDBScriptExec::XMLDBScript1CheckSignature(const TXMLDBVersion &AItem, const QString &ASignature,
                                                      bool &AIsOK)
{
    // The runner was built with the settings' key text, so the loader's check uses the same key as
    // the runner.
    AIsOK = FRunner->CheckItemSignature(AItem, ASignature);
}

void TFormXMLDBScriptExec::LoadScriptFile(const QString &AFileName)
{
    // Loading comes before the grid is cleared: when it throws, the old rows are still there.
    FScript->LoadFromFile(AFileName);
    tvScript->removeRows(0, tvScript->rowCount());
    const TXMLDBVersions &items = FScript->Versions();
    for (int i = 0; i < items.Count(); ++i) {
        const TXMLDBVersion &item = items[i];
        auto *index = new QStandardItem;
        // Stored as a number, counted from 0: the third item carries 2, the same index the
        // runner's state callback passes.
        index->setData(i, Qt::DisplayRole);
        tvScript->appendRow({new QStandardItem, new QStandardItem(item.VersionString()),
                             new QStandardItem(item.Description()), index});
    }
    ActionList1Update();
}

int TFormXMLDBScriptExec::FindItemRow(int AIndex, bool AFocus)
{
    // Compares the stored index instead of taking AIndex as the row number, so the lookup does not
    // depend on the order of the rows.
    for (int row = 0; row < tvScript->rowCount(); ++row) {
        if (tvScript->item(row, colIndex)->data(Qt::DisplayRole).toInt() != AIndex)
            continue;
        if (AFocus) {
            const QModelIndex index = tvScript->index(row, colVersion);
            cxGridScript->setCurrentIndex(index);
            cxGridScript->scrollTo(index);
        }
        return row;
    }
    // A state for an item that is not listed is an error, not something to pass over; thrown from
    // the state callback, it goes back into the runner.
    throw EMDBScriptRunnerError(QStringLiteral("Nelze najít record index pro script index %1").arg(AIndex));
}

int TFormXMLDBScriptExec::RowStateImage(int ARow) const
{
    const QVariant image = tvScript->item(ARow, colState)->data(StateImageRole);
    // An empty cell must be told apart from picture 0, which toInt would give for an invalid
    // value.
    return image.isValid() ? image.toInt() : -1;
}

void TFormXMLDBScriptExec::ShowItemState(int AIndex, TMDBScriptItemState AState)
{
    // Only an item that starts running takes the focus; its later states leave the selection
    // alone.
    QStandardItem *cell = tvScript->item(FindItemRow(AIndex, AState == TMDBScriptItemState::Running), colState);
    const int image = StateImage(AState);
    // The index is kept beside the icon because an icon cannot be turned back into a number. Done,
    // for example, stores 59 and RowStateImage answers 59; NotRun clears both roles and the answer
    // is -1 again.
    cell->setData(image < 0 ? QVariant() : QVariant(image), StateImageRole);
    cell->setData(image < 0 ? QVariant() : QVariant(StateIcon(image)), Qt::DecorationRole);
    cell->setToolTip(AState == TMDBScriptItemState::Skipped ? QStringLiteral("Vypnutá verze, přeskočeno") : QString());
    // The run blocks the event loop, so without this the new picture would show only after the
    // whole run.
    Repaint();
}

void TFormXMLDBScriptExec::AddMsg(const QString &AMsg)
{
    cxMemoMsg->appendPlainText(AMsg);
    Repaint();
}

void TFormXMLDBScriptExec::RunAllItems()
{
    cxMemoMsg->clear();
    // Checked before the login: if this throws, the user is not asked for a password and no item
    // runs.
    FRunner->CheckScriptVersion();
    // Runs as the database's owner; a login that is not completed ends the
    // run without a message (EAbort).
    FDataModule.DBConnectAsUser(TDM1::GetDBOwner(), {ccLastBackupDate, ccODS});
    ActionList1Update();
    try {
        FRunner->RunAllItems();
    } catch (...) {
        // The run is over here too, so the actions are worked out anew before the error goes on
        // unchanged.
        ActionList1Update();
        throw;
    }
    ActionList1Update();
    // Reached only when no exception was thrown, so "hotovo" in the log means that the runner came
    // to its end.
    AddMsg(QString());
    AddMsg(QStringLiteral("***************************"));
    AddMsg(QStringLiteral("     hotovo"));
    AddMsg(QStringLiteral("***************************"));
}

void TFormXMLDBScriptExec::ActionList1Update()
{
    // The IsRunning test keeps a second run from being started while one is under way.
    ActionPlayXMLScript->setEnabled(FScript->Versions().Count() > 0 && !FRunner->IsRunning());
    ActionCancel->setEnabled(true);
}

void TFormXMLDBScriptExec::ActionList1Execute(QAction *AAction)
{
    if (AAction == ActionPlayXMLScript) {
        const auto toFront = [this] {
            raise();
            activateWindow();
        };
        try {
            RunAllItems();
        } catch (...) {
            // The window comes forward before the error is passed on to the triggered handler,
            // which shows it.
            toFront();
            throw;
        }
        toFront();
    } else if (AAction == ActionCancel) {
        SetModalResult(mrCancel);
    }
}

bool RunXMLDBScriptFile(const QString &AFileName)
{
    TDM1 *dataModule = DM1();
    if (!dataModule)
        return false;
    // The form lives on the stack, so it is freed on each way out, also when loading throws.
    TFormXMLDBScriptExec form(*dataModule);
    form.LoadScriptFile(AFileName);
    return form.ShowModal() == mrOk;
}

bool ExecXMLDBScriptFile()
{
    TDM1 *dataModule = DM1();
    if (!dataModule)
        return false;
    // Without a main window there is nothing to close and the question is skipped.
    if (IMDM1MainWindow *mainWindow = dataModule->MainWindow(); mainWindow && !mainWindow->QueryCloseAll())
        return false;
    const QString filter = QString::fromUtf8(XMLDBScriptFileFilter);
    const TXMLDBScriptFileDialog &hook = FileDialogHook();
    const QString fileName = hook ? hook(MainForm(), filter) : StandardFileDialog(MainForm(), filter);
    if (fileName.isEmpty())
        return false;
    return RunXMLDBScriptFile(fileName);
}

void SetXMLDBScriptFileDialog(TXMLDBScriptFileDialog ADialog)
{
    // The new hook applies from the next call of ExecXMLDBScriptFile on.
    FileDialogHook() = std::move(ADialog);
}

/*
 * Implements a query window over one database connection. A statement comes from the editor, a
 * file, the field builder or the history; running it closes the previous result, has the server
 * classify the text, opens the dataset in the window's own transaction and only then records it in
 * the history. The dataset, its transaction and the result page are shared by running, committing
 * and rolling back, which all go through CloseResult first. UpdateActions derives the enabled
 * state of the commands from that shared state, so code that changes the state calls it
 * afterwards.
 */
#include "core/UMFBDBSQLViewer.h"

#include "core/McxGridActions.h"
#include "core/UMScopeGuards.h"
#include "dbadmin/UMFIBDatabaseClassHelpers.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// A view has its definition in RDB$VIEW_BLR, so the null test keeps tables only. Trim removes the
// blanks that pad the fixed-length system names, which would otherwise end up in the combo box and
// in the built query.
const char TablesSQL[] = "select Trim(RDB$RELATION_NAME) from RDB$RELATIONS where RDB$VIEW_BLR is null and "
                         "RDB$SYSTEM_FLAG = 0order by RDB$RELATION_NAME";
// Sorting by position gives the check list, and so the built select, the column order of the
// table.
const char FieldsSQL[] = "select Trim(RDB$FIELD_NAME) from RDB$RELATION_FIELDS where RDB$RELATION_NAME = :RN "
                         "ORDER BY RDB$FIELD_POSITION ";
const char SQLFilter[] = "Soubory SQL (*.sql)";

// The SQL lexer that also highlights the database's table names (keyword
// set 5, which the lexer leaves to its users).
class TMFirebirdSQLLexer : public QsciLexerSQL
{
public:
    using QsciLexerSQL::QsciLexerSQL;

    // The lexer compares words in lower case, so names in capitals would not be highlighted. The
    // bytes stay in a member because keywords() hands out a bare pointer to them, which holds only
    // until the next call here.
    void SetTableNames(const QStringList &ANames) { FTableNames = ANames.join(QLatin1Char(' ')).toLower().toUtf8(); }

    const char *keywords(int ASet) const override
    {
        if (ASet == 5)
            return FTableNames.constData();
        return QsciLexerSQL::keywords(ASet);
    }

private:
    QByteArray FTableNames;
};

// The action belongs to AOwner, not to the toolbar, which only displays it.
QAction *AddAction(QToolBar *ABar, QObject *AOwner, const QString &AName, const QString &ACaption)
{
    auto *action = new QAction(ACaption, AOwner);
    action->setObjectName(AName);
    ABar->addAction(action);
    return action;
}

} // namespace

// Comparison ignores case but not inner spacing: after "select 1", the text "SELECT 1 " is a
// duplicate, while "select  1" with two blanks is a new entry. A duplicate returns before FIndex
// is touched, so the position stays where the user left it.
void TMSQLHistory::Add(const QString &ASQL)
{
    const QString text = ASQL.trimmed();
    if (FList.contains(text, Qt::CaseInsensitive))
        return;
    // Room is made before the append, so the list never exceeds MaxCount: with 21 entries the
    // oldest goes, the new one lands at index 20 and FIndex becomes 20.
    if (FList.size() >= MaxCount)
        FList.removeFirst();
    FList.append(text);
    FIndex = static_cast<int>(FList.size()) - 1;
}

// At the first entry the position stays and that entry is returned again; an empty history, where
// FIndex is -1, gives an empty text.
QString TMSQLHistory::Prior()
{
    if (CanPrior())
        --FIndex;
    return FIndex >= 0 ? FList.at(FIndex) : QString();
}

QString TMSQLHistory::Next()
{
    if (CanNext())
        ++FIndex;
    return FIndex >= 0 ? FList.at(FIndex) : QString();
}

// For table T with fields A, B and C and only B unchecked, the result is the two lines "select
// A,C" and "from T". An empty AChecked also gives no lines, because it holds no true value.
QStringList BuildSelectSQL(const QString &ATable, const QStringList &AFields, const QList<bool> &AChecked)
{
    QStringList lines;
    if (ATable.isEmpty() || !AChecked.contains(true))
        return lines;
    if (!AChecked.contains(false)) {
        lines << QStringLiteral("select *");
    } else {
        QString line = QStringLiteral("select ");
        bool first = true;
        // The shorter list sets the limit, so lists of different length are never read past their
        // end.
        for (int i = 0; i < AFields.size() && i < AChecked.size(); ++i) {
            if (!AChecked.at(i))
                continue;
            if (!first)
                line += QLatin1Char(',');
            // The length is tested after the comma is added and before the next name. A line of
            // exactly 60 characters therefore still takes another field, and one of 61 is closed
            // with its comma at the end.
            if (line.size() > 60) {
                lines << line;
                line.clear();
            }
            line += AFields.at(i);
            first = false;
        }
        if (!line.isEmpty())
            lines << line;
    }
    lines << QStringLiteral("from ") + ATable;
    return lines;
}

TFormFBDBSQLViewer::TFormFBDBSQLViewer(db::Attachment &ADatabase, QWidget *AParent)
    : TFormModalDialog(AParent), FDatabase(ADatabase)
{
    setObjectName(QStringLiteral("FormFBDBSQLViewer"));
    setWindowTitle(QStringLiteral("SQL dotaz"));
    resize(820, 560);

    // Read-only, read committed, no waiting: the window reads, never writes.
    db::TransactionOptions options;
    options.IsolationLevel = db::TransactionOptions::Isolation::ReadCommitted;
    options.ReadOnly = true;
    options.Wait = false;
    pFIBtrSQLViewer = std::make_unique<db::Transaction>(FDatabase, options);
    pFIBdsSQLViewer = new db::DataSet(&FDatabase, this);
    pFIBdsSQLViewer->setObjectName(QStringLiteral("pFIBdsSQLViewer"));
    // The dataset is a child of the window and is destroyed by the base class, after the member
    // that owns the transaction. It holds a plain pointer to that transaction, so it has to be
    // closed before the members go.
    pFIBdsSQLViewer->SetTransaction(pFIBtrSQLViewer.get());
    pFIBdsSQLViewer->SetReadOnly(true);
    FModel = new db::DataSetModel(pFIBdsSQLViewer, this);

    auto *mainBar = new QToolBar(QStringLiteral("Main"), this);
    ActionBuildSQL = AddAction(mainBar, this, QStringLiteral("ActionBuildSQL"), QStringLiteral("Sestavit dotaz"));
    ActionExecSQL = AddAction(mainBar, this, QStringLiteral("ActionExecSQL"), QStringLiteral("Spustit dotaz"));
    mainBar->addSeparator();
    ActionCopySQLText = AddAction(mainBar, this, QStringLiteral("ActionCopySQLText"), QStringLiteral("Kopírovat"));
    ActionCutSQLText = AddAction(mainBar, this, QStringLiteral("ActionCutSQLText"), QStringLiteral("Vyjmout"));
    ActionPasteSQLText = AddAction(mainBar, this, QStringLiteral("ActionPasteSQLText"), QStringLiteral("Vložit"));
    mainBar->addSeparator();
    ActionLoadSQLFromFile = AddAction(mainBar, this, QStringLiteral("ActionLoadSQLFromFile"), QStringLiteral("Načíst"));
    ActionSaveSQLToFile = AddAction(mainBar, this, QStringLiteral("ActionSaveSQLToFile"), QStringLiteral("Uložit"));
    mainBar->addSeparator();
    ActionPreviousSQL = AddAction(mainBar, this, QStringLiteral("ActionPreviousSQL"), QStringLiteral("Předchozí"));
    ActionNextSQL = AddAction(mainBar, this, QStringLiteral("ActionNextSQL"), QStringLiteral("Další"));

    auto *resultBar = new QToolBar(QStringLiteral("Výsledek dotazu"), this);
    ActionCommit = AddAction(resultBar, this, QStringLiteral("ActionCommit"), QStringLiteral("Potvrdit"));
    ActionRollback = AddAction(resultBar, this, QStringLiteral("ActionRollback"), QStringLiteral("Odvolat"));
    ActionExportToExcel = new TcxGridExportToExcelAction(this);
    ActionExportToExcel->setObjectName(QStringLiteral("ActionExportToExcel"));
    ActionExportToExcel->setText(QStringLiteral("Export do excelu"));
    resultBar->addAction(ActionExportToExcel);

    cxpc1 = new QTabWidget(this);
    tsSQL = new QWidget(cxpc1);
    cbxTables = new QComboBox(tsSQL);
    cbxTables->setObjectName(QStringLiteral("cbxTables"));
    clbFields = new QListWidget(tsSQL);
    clbFields->setObjectName(QStringLiteral("clbFields"));
    SynEditSQL = new QsciScintilla(tsSQL);
    SynEditSQL->setObjectName(QStringLiteral("SynEditSQL"));
    SynEditSQL->setUtf8(true);
    SynEditSQL->setEolMode(QsciScintilla::EolUnix);
    SynEditSQL->setMarginType(0, QsciScintilla::NumberMargin);
    SynEditSQL->setMarginWidth(0, QStringLiteral("0000"));
    SynFirebirdSQLSyn1 = new TMFirebirdSQLLexer(SynEditSQL);
    SynEditSQL->setLexer(SynFirebirdSQLSyn1);

    auto *tableRow = new QHBoxLayout;
    tableRow->addWidget(new QLabel(QStringLiteral("Tabulka:"), tsSQL));
    tableRow->addWidget(cbxTables, 1);
    auto *left = new QVBoxLayout;
    left->addLayout(tableRow);
    left->addWidget(clbFields);
    auto *sqlLayout = new QHBoxLayout(tsSQL);
    sqlLayout->addLayout(left, 1);
    sqlLayout->addWidget(SynEditSQL, 3);
    cxpc1->addTab(tsSQL, QStringLiteral("SQL"));

    tsResult = new QWidget(cxpc1);
    // The page has a parent but is not a tab yet. Left visible, it would be shown on top of the
    // tab widget together with the window.
    tsResult->hide();
    cxGridSQL = new QTableView(tsResult);
    cxGridSQL->setObjectName(QStringLiteral("cxGridSQL"));
    cxGridSQL->setModel(FModel);
    cxGridSQL->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGridSQL->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGridSQL->setSelectionMode(QAbstractItemView::SingleSelection);
    cxGridSQL->setSortingEnabled(false);
    auto *resultLayout = new QVBoxLayout(tsResult);
    resultLayout->addWidget(resultBar);
    resultLayout->addWidget(cxGridSQL);
    ActionExportToExcel->SetGrid(cxGridSQL);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(mainBar);
    layout->addWidget(cxpc1);

    // Both dialogs are replaceable members, and an empty path is their sign for cancel.
    OpenDialog = [](QWidget *AParent) {
        return QFileDialog::getOpenFileName(AParent, QStringLiteral("Otevřít SQL dotaz"), QString(),
                                            QLatin1String(SQLFilter));
    };
    SaveDialog = [](QWidget *AParent) {
        // A dialog object is used here because the static getSaveFileName offers no default
        // suffix; with it, a typed name "report" becomes "report.sql".
        QFileDialog dialog(AParent, QStringLiteral("Uložit soubor"), QString(), QLatin1String(SQLFilter));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("sql"));
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    };

    connect(ActionBuildSQL, &QAction::triggered, this, &TFormFBDBSQLViewer::ActionBuildSQLExecute);
    connect(ActionExecSQL, &QAction::triggered, this, &TFormFBDBSQLViewer::ActionExecSQLExecute);
    connect(ActionCopySQLText, &QAction::triggered, SynEditSQL, &QsciScintilla::copy);
    connect(ActionCutSQLText, &QAction::triggered, SynEditSQL, &QsciScintilla::cut);
    connect(ActionPasteSQLText, &QAction::triggered, SynEditSQL, &QsciScintilla::paste);
    connect(ActionLoadSQLFromFile, &QAction::triggered, this, &TFormFBDBSQLViewer::ActionLoadSQLFromFileExecute);
    connect(ActionSaveSQLToFile, &QAction::triggered, this, &TFormFBDBSQLViewer::ActionSaveSQLToFileExecute);
    connect(ActionPreviousSQL, &QAction::triggered, this, &TFormFBDBSQLViewer::ActionPreviousSQLExecute);
    connect(ActionNextSQL, &QAction::triggered, this, &TFormFBDBSQLViewer::ActionNextSQLExecute);
    connect(ActionCommit, &QAction::triggered, this, &TFormFBDBSQLViewer::ActionCommitExecute);
    connect(ActionRollback, &QAction::triggered, this, &TFormFBDBSQLViewer::ActionRollbackExecute);
    // Any change of the index reloads the fields, including the changes LoadTables makes itself
    // while it refills the box.
    connect(cbxTables, &QComboBox::currentIndexChanged, this, &TFormFBDBSQLViewer::LoadFields);
    connect(SynEditSQL, &QsciScintilla::textChanged, this, &TFormFBDBSQLViewer::UpdateActions);
    connect(SynEditSQL, &QsciScintilla::selectionChanged, this, &TFormFBDBSQLViewer::UpdateActions);
    // Opening, closing or moving in the dataset can change whether there are rows to export, so
    // these signals refresh the actions too.
    connect(pFIBdsSQLViewer, &db::DataSet::Reset, this, &TFormFBDBSQLViewer::UpdateActions);
    connect(pFIBdsSQLViewer, &db::DataSet::CurrentRowChanged, this, &TFormFBDBSQLViewer::UpdateActions);

    UpdateActions();
}

TFormFBDBSQLViewer::~TFormFBDBSQLViewer()
{
    // The dataset and the grid go before the transaction they read in,
    // which is rolled back when still active.
    CloseResult();
}

// Expects a connected database. Calling it again replaces the list of tables and drops the current
// choice together with its fields.
void TFormFBDBSQLViewer::LoadTables()
{
    TFIBDatabaseHelper helper(FDatabase, TMDBBuild::FIBPlus);
    QStringList names;
    helper.GetNameList(names, QLatin1String(TablesSQL));
    // The cast is valid because the constructor stores a TMFirebirdSQLLexer in this pointer and
    // nothing else assigns it.
    static_cast<TMFirebirdSQLLexer *>(SynFirebirdSQLSyn1)->SetTableNames(names);
    cbxTables->clear();
    cbxTables->addItems(names);
    // Filling an empty combo box selects its first entry, which already loads that table's fields
    // through the signal. Going back to -1 leaves no table chosen, and the build command stays
    // disabled until the user picks one.
    cbxTables->setCurrentIndex(-1);
    clbFields->clear();
    UpdateActions();
}

void TFormFBDBSQLViewer::LoadFields()
{
    clbFields->clear();
    const QString table = cbxTables->currentText();
    if (!table.isEmpty()) {
        TFIBDatabaseHelper helper(FDatabase, TMDBBuild::FIBPlus);
        QStringList names;
        // The table name travels as the value of :RN and is not pasted into the statement, so its
        // characters need no quoting.
        helper.GetNameList(names, QLatin1String(FieldsSQL), {table});
        for (const QString &name : names) {
            auto *item = new QListWidgetItem(name, clbFields);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Checked);
        }
    }
    UpdateActions();
}

// Collects names and check marks in step, so that index i means the same field in both lists. The
// result replaces the whole editor text, and with no field checked the editor is emptied.
void TFormFBDBSQLViewer::ActionBuildSQLExecute()
{
    cxpc1->setCurrentWidget(tsSQL);
    QStringList fields;
    QList<bool> checked;
    for (int i = 0; i < clbFields->count(); ++i) {
        fields << clbFields->item(i)->text();
        checked << (clbFields->item(i)->checkState() == Qt::Checked);
    }
    const QStringList lines = BuildSelectSQL(cbxTables->currentText(), fields, checked);
    SynEditSQL->setText(lines.isEmpty() ? QString() : lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

// The order matters: the old result is closed before the dataset gets new text, the transaction is
// started before the statement is prepared in it, and the type is checked before the dataset
// opens. An exception at any of these steps leaves the old result closed.
void TFormFBDBSQLViewer::ActionExecSQLExecute()
{
    const QString sql = SynEditSQL->text();
    TMWaitCursor cursor;
    CloseResult();
    pFIBdsSQLViewer->SetSelectSQL(sql);
    pFIBtrSQLViewer->EnsureStarted();
    {
        // The server's classification decides, not the text: a write behind
        // a comment or a select-looking EXECUTE BLOCK is still refused here.
        db::Statement statement(FDatabase, pFIBtrSQLViewer.get());
        statement.Prepare(sql);
        if (statement.Type() != db::StatementType::Select && statement.Type() != db::StatementType::SelectForUpdate)
            throw EFBDBSQLViewerError(QStringLiteral("Lze spouštět pouze výběrové dotazy"));
    }
    pFIBdsSQLViewer->Open();
    cxGridSQL->resizeColumnsToContents();
    if (cxpc1->indexOf(tsResult) < 0)
        cxpc1->addTab(tsResult, QStringLiteral("Výsledek"));
    cxpc1->setCurrentWidget(tsResult);
    // Reached only after a successful open, so a refused or failing statement does not enter the
    // history.
    FSQLList.Add(sql);
    UpdateActions();
}

// The caller moves the history position first, because the refresh at the end reads it to enable
// the previous and next commands.
void TFormFBDBSQLViewer::ShowHistoryEntry(const QString &ASQL)
{
    SynEditSQL->setText(ASQL);
    cxpc1->setCurrentWidget(tsSQL);
    UpdateActions();
}

void TFormFBDBSQLViewer::ActionPreviousSQLExecute()
{
    // Without this test Prior would return the current entry at the start of the list and
    // overwrite whatever the user has typed since.
    if (FSQLList.CanPrior())
        ShowHistoryEntry(FSQLList.Prior());
}

void TFormFBDBSQLViewer::ActionNextSQLExecute()
{
    if (FSQLList.CanNext())
        ShowHistoryEntry(FSQLList.Next());
}

void TFormFBDBSQLViewer::ActionLoadSQLFromFileExecute()
{
    const QString fileName = OpenDialog ? OpenDialog(this) : QString();
    if (fileName.isEmpty())
        return;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFBDBSQLViewerError(QStringLiteral("Soubor %1 nelze otevřít: %2").arg(fileName, file.errorString()));
    // Read as UTF-8, the encoding in which the save command writes, so saved text comes back
    // unchanged.
    SynEditSQL->setText(QString::fromUtf8(file.readAll()));
}

void TFormFBDBSQLViewer::ActionSaveSQLToFileExecute()
{
    const QString fileName = SaveDialog ? SaveDialog(this) : QString();
    if (fileName.isEmpty())
        return;
    QFile file(fileName);
    // The write is attempted only when the file opened; a failure of either raises the same
    // message with the file's own reason. Truncate discards the old content, so a shorter query
    // leaves no tail of a longer one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(SynEditSQL->text().toUtf8()) < 0)
        throw EFBDBSQLViewerError(QStringLiteral("Soubor %1 nelze uložit: %2").arg(fileName, file.errorString()));
}

void TFormFBDBSQLViewer::ActionCommitExecute()
{
    // The result goes first because its rows are read inside the transaction that ends next. As
    // that transaction is read-only, committing stores nothing; it ends the current one, and the
    // next run starts another through EnsureStarted.
    CloseResult();
    if (pFIBtrSQLViewer->Active())
        pFIBtrSQLViewer->Commit();
    UpdateActions();
}

void TFormFBDBSQLViewer::ActionRollbackExecute()
{
    // Same order as for the commit: no open result may outlive its transaction.
    CloseResult();
    if (pFIBtrSQLViewer->Active())
        pFIBtrSQLViewer->Rollback();
    UpdateActions();
}

// May be called with no result open, as the destructor and every run do: the tab is removed only
// when it is present.
void TFormFBDBSQLViewer::CloseResult()
{
    pFIBdsSQLViewer->Close();
    // The page "Výsledek" is there only while a result is open.
    if (cxpc1 && cxpc1->indexOf(tsResult) >= 0)
        cxpc1->removeTab(cxpc1->indexOf(tsResult));
    if (tsResult)
        tsResult->hide();
}

// Reads state and changes only the enabled flags, so calling it too often does no harm. Commit and
// rollback follow the transaction and not the result: they stay available while it is active even
// if no result is shown.
void TFormFBDBSQLViewer::UpdateActions()
{
    const bool hasText = !SynEditSQL->text().trimmed().isEmpty();
    const bool hasSelection = SynEditSQL->hasSelectedText();
    // An index of -1 means no table is chosen, and then there is nothing to build from.
    ActionBuildSQL->setEnabled(cbxTables->currentIndex() >= 0);
    ActionExecSQL->setEnabled(FDatabase.IsConnected() && hasText);
    ActionCopySQLText->setEnabled(hasSelection);
    ActionCutSQLText->setEnabled(hasSelection);
    ActionPasteSQLText->setEnabled(!SynEditSQL->isReadOnly());
    ActionSaveSQLToFile->setEnabled(hasText);
    ActionPreviousSQL->setEnabled(FSQLList.CanPrior());
    ActionNextSQL->setEnabled(FSQLList.CanNext());
    const bool transaction = pFIBtrSQLViewer->Active();
    ActionCommit->setEnabled(transaction);
    ActionRollback->setEnabled(transaction);
    // An open result without rows also disables the export.
    ActionExportToExcel->setEnabled(pFIBdsSQLViewer->Active() && !pFIBdsSQLViewer->IsEmpty());
}

void ShowSQLViewer(db::Attachment &ADatabase)
{
    // The check precedes the construction of the form, so a refusal by exception leaves no window
    // and no transaction behind. The form lives on the stack: when the modal loop ends, its
    // destructor closes the result.
    TFIBDatabaseHelper(ADatabase, TMDBBuild::FIBPlus).CheckIsAdmin();
    TFormFBDBSQLViewer form(ADatabase);
    form.FormCreate();
    form.LoadTables();
    form.ShowModal();
}

/*
 * Shows a read-only list of towns with their post codes and narrows it by the first letter of the
 * town. The constructor only builds widgets and connections; InitForm then creates the
 * transaction, fills the letter bar and opens the view, so it has to run before there is anything
 * to show. Rows pass from the dataset through its model and the filter proxy to the grid, so
 * choosing a letter changes the proxy and sends no new query. FFirstChar holds the chosen letter;
 * SelectFirstChar sets it and brings the filter, the bar and the status text into line with it.
 */
#include "registers/UPSC.h"

#include "core/UDM1.h"
#include "core/UMScopeGuards.h"
#include "core/UMain.h"
#include "core/UMcxGridClassHelpers.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

#include <QCollator>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QLocale>
#include <QTableView>

namespace {

// Grouping gives one row per distinct first character: Brno, Blansko and Praha yield B and P.
// There is no ORDER BY because InitForm sorts the letters itself.
const char *const LettersSQL = "SELECT SUBSTRING(OBEC FROM 1 FOR 1) AS S\r\n"
                               "FROM OBCE\r\n"
                               "GROUP BY SUBSTRING(OBEC FROM 1 FOR 1)";

} // namespace

TFormPSC::TFormPSC(QWidget *AParent) : TFormMDIChild(AParent)
{
    setObjectName(QStringLiteral("FormPSC"));
    setWindowTitle(QStringLiteral("Poštovní směrovací čísla"));

    pFIBDataSetPSC = new db::DataSet(nullptr, this);
    pFIBDataSetPSC->setObjectName(QStringLiteral("pFIBDataSetPSC"));
    pFIBDataSetPSC->SetReadOnly(true);
    FModel = new db::DataSetModel(pFIBDataSetPSC, this);
    FFilter = new TMGridFilterModel(this);
    FFilter->setSourceModel(FModel);
    FFilter->setSortLocaleAware(true);

    JvXPBar1 = new QListWidget(this);
    JvXPBar1->setObjectName(QStringLiteral("JvXPBar1"));
    JvXPBar1->setToolTip(QStringLiteral("Vybrat obce"));
    JvXPBar1->setMaximumWidth(120);
    // The letter is taken from the item's UserRole data, not its text, so that "Všechny" can carry
    // an empty string, which means no filter.
    connect(JvXPBar1, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *AItem) { SelectFirstChar(AItem->data(Qt::UserRole).toString()); });

    cxGridPSC = new QTableView(this);
    cxGridPSC->setObjectName(QStringLiteral("cxGridPSC"));
    cxGridPSC->setModel(FFilter);
    cxGridPSC->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGridPSC->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGridPSC->verticalHeader()->hide();
    cxGridPSC->horizontalHeader()->setStretchLastSection(true);
    cxGridPSC->setSortingEnabled(true);
    connect(FFilter, &TMGridFilterModel::FilterChanged, this, &TFormPSC::RefreshForm);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(JvXPBar1);
    layout->addWidget(cxGridPSC, 1);
}

TFormPSC::~TFormPSC() = default;

void TFormPSC::InitForm()
{
    TMWaitCursor cursor;
    TDM1 *dataModule = DM1();
    if (!dataModule || !dataModule->GetConnected())
        throw Exception(QStringLiteral("Databáze není připojena"));
    db::TransactionOptions options = db::TransactionOptions::ReadOnlyCommitted();
    options.Wait = false;
    // The form owns the transaction; the dataset gets a bare pointer to it below.
    pFIBTransactionPSC = std::make_unique<db::Transaction>(dataModule->Database(), options);
    pFIBDataSetPSC->SetDatabase(&dataModule->Database());
    pFIBDataSetPSC->SetTransaction(pFIBTransactionPSC.get());

    QStringList letters;
    {
        db::TransactionGuard guard(*pFIBTransactionPSC);
        db::Statement query(dataModule->Database(), pFIBTransactionPSC.get(), QLatin1String(LettersSQL));
        query.Execute();
        while (query.Fetch())
            letters << query.Value(0).toString().trimmed();
    }
    // Czech collation puts Č right after C; a plain comparison of character codes would put it
    // after Z.
    QCollator czech{QLocale(QLocale::Czech, QLocale::CzechRepublic)};
    std::sort(letters.begin(), letters.end(), [&](const QString &A, const QString &B) { return czech.compare(A, B) < 0; });
    JvXPBar1->clear();
    // This item has to be row 0: Letters() skips that row and the end of InitForm makes it
    // current.
    auto *all = new QListWidgetItem(QStringLiteral("Všechny"), JvXPBar1);
    all->setToolTip(QStringLiteral("Všechny obce"));
    all->setData(Qt::UserRole, QString());
    for (const QString &letter : letters) {
        // A missing or blank town name gives an empty letter. Its data would equal that of
        // "Všechny", and SelectFirstChar could not tell the two items apart.
        if (letter.isEmpty())
            continue;
        auto *item = new QListWidgetItem(letter, JvXPBar1);
        item->setToolTip(QStringLiteral("Obce začínající na \"%1\"").arg(letter));
        item->setData(Qt::UserRole, letter);
    }

    pFIBDataSetPSC->Close();
    pFIBDataSetPSC->SetSelectSQL(QStringLiteral("SELECT * FROM VW_PSC"));
    pFIBDataSetPSC->Open();
    // The captions once the columns exist.
    FModel->SetCaption(QStringLiteral("OBEC"), QStringLiteral("Obec"));
    FModel->SetCaption(QStringLiteral("C_PSC"), QStringLiteral("PSČ"));
    FModel->SetCaption(QStringLiteral("POSTA"), QStringLiteral("Pošta"));
    FModel->SetCaption(QStringLiteral("OKRES"), QStringLiteral("Okres"));
    // The select is "*", so column 0 is whichever column VW_PSC lists first; sorting by town rests
    // on that order.
    cxGridPSC->sortByColumn(0, Qt::AscendingOrder);
    JvXPBar1->setCurrentRow(0);
    SelectFirstChar(QString());
}

void TFormPSC::SelectFirstChar(const QString &AFirstChar)
{
    FFirstChar = AFirstChar;
    // For "B" the pattern is "B%". For an empty letter the third argument is false, which is how
    // "Všechny" lifts the filter.
    if (pFIBDataSetPSC->Active())
        FFilter->SetFilter(QStringLiteral("OBEC"), TMGridFilterOperator::Like, !FFirstChar.isEmpty(), FFirstChar,
                           FFirstChar + QLatin1Char('%'));
    // Moves the highlight when the letter came from code and not from a click. Changing the
    // current row does not emit itemClicked, so this does not call back into SelectFirstChar.
    for (int i = 0; i < JvXPBar1->count(); ++i)
        if (JvXPBar1->item(i)->data(Qt::UserRole).toString() == FFirstChar)
            JvXPBar1->setCurrentRow(i);
    RefreshForm();
}

QStringList TFormPSC::Letters() const
{
    QStringList letters;
    // Starts at 1 to leave out "Všechny"; before InitForm the bar is empty and so is the result.
    for (int i = 1; i < JvXPBar1->count(); ++i)
        letters << JvXPBar1->item(i)->text();
    return letters;
}

int TFormPSC::RowCount() const
{
    // Counts the rows of the proxy, so the number follows the chosen letter.
    return FFilter->rowCount();
}

QString TFormPSC::StatusText() const
{
    if (FFirstChar.isEmpty())
        return QStringLiteral("PSČ - všechny záznamy, %1 záznamů").arg(RowCount());
    return QStringLiteral("PSČ - obce začínající na \"%1\", %2 záznamů").arg(FFirstChar).arg(RowCount());
}

void TFormPSC::RefreshForm()
{
    if (TMainForm *mainForm = MainForm())
        mainForm->SetSBText(StatusText());
}

void ShowPSC()
{
    TFormMDIChild::CreateForm<TFormPSC>(false);
}

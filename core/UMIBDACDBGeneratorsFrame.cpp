/*
 * Lists the ID generators with the value of their table column beside the generator's own and
 * marks the ones that fail the comparison. ShowGenerators drives it inside one read-only
 * transaction: BuildList adds what is still missing, then RefreshValues reads the numbers and
 * colours the rows. FGenerators and the top-level rows of the tree are parallel lists, so
 * generator i belongs to row i and both must grow and shrink together. The mark is kept in the
 * row's own data, where RowMarked finds it.
 */
#include "core/UMIBDACDBGeneratorsFrame.h"

#include "core/UMScopeGuards.h"
#include "core/base/UMEQuestions.h"
#include "dbadmin/UMFIBDatabaseClassHelpers.h"

#include <QBrush>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <exception>

namespace {

// Marks a row whose generator is not ahead or could not be read.
constexpr int RowMarkedRole = Qt::UserRole + 1;

} // namespace

const QList<TMProgramGenerator> &ProgramGenerators()
{
    // Built at the first call and kept for the program's life, so the returned reference stays
    // valid. OSOBNI has the only negative step, -11; the others have 1. The order here becomes the
    // order of the rows.
    static const QList<TMProgramGenerator> Generators = {
        {QStringLiteral("OSOBNI"), QStringLiteral("IDSVARECE"), -11, QStringLiteral("Osobní data - ID svářeče")},
        {QStringLiteral("AZAKLADNI"), QStringLiteral("ID"), 1, QStringLiteral("ID záznamu základního kurzu")},
        {QStringLiteral("ADELNICI"), QStringLiteral("ID"), 1, QStringLiteral("ID záznamu zaškoleného pracovníka")},
        {QStringLiteral("APERIODY"), QStringLiteral("ID"), 1, QStringLiteral("ID záznamu přezkoušení z bezpečnosti")},
        {QStringLiteral("RAZIDLA"), QStringLiteral("ID"), 1, QStringLiteral("ID záznamu přidělení razidel svářeče")},
        {QStringLiteral("PODNIKY"), QStringLiteral("ID"), 1, QStringLiteral("ID záznamu adresáře firem")},
        {QStringLiteral("KONTAKTY"), QStringLiteral("ID"), 1, QStringLiteral("ID záznamu adresáře kontaktů")},
        {QStringLiteral("KATEGORIEADRESAR"), QStringLiteral("ID"), 1,
         QStringLiteral("ID záznamu kategorie adresáře firem")},
        {QStringLiteral("TERMINYPERIODY"), QStringLiteral("ID"), 1, QStringLiteral("ID termínu přezkoušení ČSN 050705")},
        {QStringLiteral("TERMINYEN"), QStringLiteral("ID"), 1, QStringLiteral("ID termínu přezkoušení EN")},
        {QStringLiteral("POZVANKYEN"), QStringLiteral("ID"), 1, QStringLiteral("ID pozvánky na přezkoušení EN")},
        {QStringLiteral("UDALOSTI"), QStringLiteral("ID"), 1, QStringLiteral("ID záznamu logování událostí")},
        {QStringLiteral("TESTYOKRUHY"), QStringLiteral("ID"), 1, QStringLiteral("ID záznamu okruhu testových otázek")},
        {QStringLiteral("TESTYOTAZKY"), QStringLiteral("ID"), 1, QStringLiteral("ID záznamu testové otázky")},
        {QStringLiteral("TESTY"), QStringLiteral("ID"), 1, QStringLiteral("ID záznamu vygenerovaného testu")},
    };
    return Generators;
}

// Only sets up the empty list; nothing is read from the database before ShowGenerators. The
// connection is kept as a reference and must outlive the page, while the generator list is copied.
TFrameGenerators::TFrameGenerators(db::Attachment &AConnection, QWidget *AParent,
                                   const QList<TMProgramGenerator> &AGenerators)
    : QWidget(AParent), FConnection(AConnection), FProgramGenerators(AGenerators)
{
    FGeneratorList = new QTreeWidget(this);
    FGeneratorList->setObjectName(QStringLiteral("ListViewGenerators"));
    // The labels come before the widths because they raise the column count to three; a width set
    // for a column that does not exist yet would be lost.
    FGeneratorList->setHeaderLabels({QStringLiteral("Popis"), QStringLiteral("Tabulka"), QStringLiteral("Generátor")});
    FGeneratorList->setRootIsDecorated(false);
    FGeneratorList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FGeneratorList->setColumnWidth(colDescription, 260);
    FGeneratorList->setColumnWidth(colTable, 70);
    FGeneratorList->setColumnWidth(colGenerator, 70);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(FGeneratorList);
}

bool TFrameGenerators::RowMarked(int ARow) const
{
    // A row out of range has no item and counts as not marked, and so does a row whose values were
    // not read yet.
    const QTreeWidgetItem *item = FGeneratorList->topLevelItem(ARow);
    return item && item->data(colDescription, RowMarkedRole).toBool();
}

void TFrameGenerators::ShowGenerators()
{
    TMWaitCursor waitCursor;
    db::Transaction transaction(FConnection, db::TransactionOptions::ReadOnlyCommitted());
    transaction.Start();
    // A missing generator or table stops the building; the rows built so far
    // still show their values before the error goes on.
    std::exception_ptr buildError;
    try {
        BuildList(transaction);
    } catch (const Exception &) {
        // Keeps the exception with its real type, so the caller later catches the same error that
        // BuildList threw.
        buildError = std::current_exception();
    }
    RefreshValues(transaction);
    // The transaction only read, so there is nothing to commit. It ends before the building error
    // is thrown on.
    transaction.Rollback();
    if (buildError)
        std::rethrow_exception(buildError);
}

void TFrameGenerators::BuildList(db::Transaction &ATransaction)
{
    // Set only after a full pass. A building stopped by an error leaves it false, and the next
    // ShowGenerators goes on with the generators still missing.
    if (FGeneratorsLoaded)
        return;
    TFIBDatabaseHelper helper(FConnection, TMDBBuild::IBDAC);
    for (const TMProgramGenerator &generator : FProgramGenerators) {
        // Table OSOBNI and field IDSVARECE give GEN_OSOBNI_IDSVARECE.
        const QString genName = QStringLiteral("GEN_%1_%2").arg(generator.TableName, generator.FieldName);
        // Rows built by an earlier, stopped building stay as they are.
        if (FGenerators.FindGenName(genName))
            continue;
        // Both existence checks stand outside the try block below, so their errors leave the loop
        // and stop the building instead of ending in a message box.
        if (!helper.GeneratorExists(genName, &ATransaction))
            throw EMIBDACTableGeneratorError(QStringLiteral("Generátor \"%1\" neexistuje").arg(genName));
        if (!helper.TableExists(generator.TableName, &ATransaction))
            throw EMIBDACTableGeneratorError(QStringLiteral("Tabulka \"%1\" neexistuje").arg(generator.TableName));
        // Declared outside the try block so that the handler can tell whether the generator was
        // already added (not null) or adding it failed (still null).
        TMIBDACTableGenerator *item = nullptr;
        try {
            item = FGenerators.AddTableFieldGen(genName, generator.TableName, generator.FieldName, generator.GenStep);
            item->SetDescription(generator.Description);
            // Creating the item with the tree as its parent appends it as the last row and hands
            // it to the tree, which keeps its position equal to the generator's index.
            auto *row = new QTreeWidgetItem(FGeneratorList, {generator.Description});
            row->setCheckState(colDescription, Qt::Unchecked);
        } catch (const Exception &e) {
            // A generator without a row would shift every later pair of generator and row in
            // RefreshValues.
            if (item)
                FGenerators.Remove(item);
            // An error here costs only this one generator: the user is told and the loop goes on
            // with the next.
            MEQuestions().Ask({e.Message(), ProgramTitle(), MEMsgFlags::mbIconError});
        }
    }
    FGeneratorsLoaded = true;
}

void TFrameGenerators::RefreshValues(db::Transaction &ATransaction)
{
    QStringList failures;
    for (int i = 0; i < FGenerators.Count(); ++i) {
        TMIBDACTableGenerator *generator = FGenerators.GetGen(i);
        QTreeWidgetItem *row = FGeneratorList->topLevelItem(i);
        generator->ClearDBValues();
        bool marked = false;
        try {
            // The order matters for failures: if the second read throws after the first text is
            // set, the handler blanks both columns, so no row shows half a result.
            row->setText(colTable, QString::number(generator->GetTableValue(FConnection, &ATransaction)));
            row->setText(colGenerator, QString::number(generator->GetGenValue(FConnection, &ATransaction)));
            marked = !generator->IsGenOK(FConnection, &ATransaction);
            // Removes the error text that an earlier failed reading may have left.
            row->setToolTip(colDescription, QString());
        } catch (const Exception &e) {
            // This row cannot be checked; the others still are.
            marked = true;
            row->setText(colTable, QString());
            row->setText(colGenerator, QString());
            row->setToolTip(colDescription, e.Message());
            failures.append(QStringLiteral("%1: %2").arg(generator->GenName(), e.Message()));
        }
        // RowMarked reads this role and not the check box, which is only a display of the same
        // result and is set anew at each refresh.
        row->setData(colDescription, RowMarkedRole, marked);
        row->setCheckState(colDescription, marked ? Qt::Checked : Qt::Unchecked);
        // The empty brush takes away the red of an earlier refresh once the generator is in order
        // again.
        for (int column = colDescription; column <= colGenerator; ++column)
            row->setBackground(column, marked ? QBrush(Qt::red) : QBrush());
    }
    // The failures are collected during the loop and shown once, so several unreadable generators
    // do not open a message box each.
    if (!failures.isEmpty())
        MEQuestions().Ask({QStringLiteral("Hodnoty některých generátorů nelze načíst:\n%1").arg(failures.join(QLatin1Char('\n'))),
                           ProgramTitle(), MEMsgFlags::mbIconWarning});
}

/*
 * Limits a term by exams per welding process, through a grid with one row per process: its typed
 * maximum, total, remaining and last invited count. PrepareMethods fills the grid from the
 * candidate view before the dialog is shown. For an assignment the typed limits go to AssignEN
 * beside the spin's maximum, and AfterAssign then writes the invited counts back into the grid,
 * from which StatusText sums what remains.
 */
#include "registers/UReexamDatesEN.h"

#include "registers/UDatesBase.h"

#include <QHeaderView>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

TFormReexamDatesEN::TFormReexamDatesEN(TFormDatesBase &AFormDates, QWidget *AParent)
    : TFormReexamDatesBase(AFormDates, true, true, AParent)
{
    setObjectName(QStringLiteral("FormReexamDatesEN"));
    setWindowTitle(QStringLiteral("Termíny zkoušek podle EN"));
    FMethodsModel = new QStandardItemModel(this);
    FMethodsModel->setHorizontalHeaderLabels({QStringLiteral("Metoda"), QStringLiteral("Max. počet"),
                                              QStringLiteral("Celkem"), QStringLiteral("Zbývá"),
                                              QStringLiteral("Zapsáno")});
    tvMethods = new QTableView(ExtraPage());
    tvMethods->setObjectName(QStringLiteral("tvMethods"));
    tvMethods->setModel(FMethodsModel);
    tvMethods->verticalHeader()->hide();
    auto *layout = new QVBoxLayout(ExtraPage());
    layout->addWidget(tvMethods);
    // itemChanged comes for setData from code as well as for typing, so a new limit shows in the
    // form at once, and updating the counts refreshes it too.
    connect(FMethodsModel, &QStandardItemModel::itemChanged, this, [this] { RefreshForm(); });
}

// Walks the two-level view, welders on top and their exams as child rows, and adds 1 per exam to
// the row of its process. The counts add to what the rows already hold, so this is meant to run
// once per dialog.
void TFormReexamDatesEN::PrepareMethods()
{
    TCandidateProxy *view = FormDates().CandidateView();
    const int welders = view->rowCount();
    ShowFormProgress(true, false, true);
    for (int r = 0; r < welders; ++r) {
        const QModelIndex master = view->index(r, ccPozvat);
        for (int x = 0; x < view->rowCount(master); ++x) {
            const QVariant metoda = view->index(x, ccDetail, master).data(Qt::EditRole);
            // An exam without a process gets no row and enters no count.
            if (metoda.isNull())
                continue;
            const int process = metoda.toInt();
            auto found = FMethods.find(process);
            if (found == FMethods.end()) {
                QList<QStandardItem *> row;
                row << new QStandardItem << new QStandardItem << new QStandardItem << new QStandardItem
                    << new QStandardItem;
                row[mcMetoda]->setData(process, Qt::EditRole);
                row[mcCelkem]->setData(0, Qt::EditRole);
                row[mcZbyva]->setData(0, Qt::EditRole);
                row[mcZapsano]->setData(0, Qt::EditRole);
                for (int c : {mcMetoda, mcCelkem, mcZbyva, mcZapsano})
                    row[c]->setEditable(false);
                FMethodsModel->appendRow(row);
                found = FMethods.emplace(process, FMethodsModel->rowCount() - 1).first;
            }
            QStandardItem *celkem = FMethodsModel->item(found->second, mcCelkem);
            celkem->setData(celkem->data(Qt::EditRole).toInt() + 1, Qt::EditRole);
            FMethodsModel->item(found->second, mcZbyva)->setData(celkem->data(Qt::EditRole), Qt::EditRole);
        }
        SetProgressPosition((r + 1) * 100 / welders, QStringLiteral("Příprava metod svařování"));
    }
    ShowFormProgress(true, false, false);
    // The counts are stored as integers, so 10 sorts above 9. Sorting moves the rows and makes the
    // row numbers in FMethods stale, hence the map is rebuilt from the sorted grid.
    FMethodsModel->sort(mcCelkem, Qt::DescendingOrder);
    FMethods.clear();
    for (int i = 0; i < FMethodsModel->rowCount(); ++i)
        FMethods[FMethodsModel->item(i, mcMetoda)->data(Qt::EditRole).toInt()] = i;
    RefreshForm();
}

std::map<int, int> TFormReexamDatesEN::Limits() const
{
    std::map<int, int> limits;
    for (int i = 0; i < FMethodsModel->rowCount(); ++i) {
        const QString text = FMethodsModel->item(i, mcMaxPocet)->text().trimmed();
        bool ok = false;
        const int value = text.toInt(&ok);
        // A blank, non-numeric or negative cell leaves its process out of the map, while 0 is kept
        // as a limit: cells "5", "", "0" and "-1" give two entries, 5 and 0.
        if (ok && value >= 0)
            limits[FMethodsModel->item(i, mcMetoda)->data(Qt::EditRole).toInt()] = value;
    }
    return limits;
}

int TFormReexamDatesEN::GetMaxPocet() const
{
    return ENMaxPocet(TFormReexamDatesBase::GetMaxPocet(), Limits());
}

TTermAssignment TFormReexamDatesEN::AssignWelders(const std::vector<TCandidateWelder> &AWelders)
{
    // Takes the spin's own maximum, not the overridden GetMaxPocet, because the limits already go
    // in as a separate argument.
    return AssignEN(AWelders, TFormReexamDatesBase::GetMaxPocet(), Limits());
}

void TFormReexamDatesEN::AfterAssign(const TTermAssignment &AAssignment)
{
    for (int i = 0; i < FMethodsModel->rowCount(); ++i) {
        const int process = FMethodsModel->item(i, mcMetoda)->data(Qt::EditRole).toInt();
        const auto found = AAssignment.Zapsano.find(process);
        // A process the save did not touch gets 0, so Zapsáno shows the last save alone, while
        // Zbývá runs down over the saves: 12 left and 5 invited give 7, then 3 more give 4.
        const int invited = found == AAssignment.Zapsano.end() ? 0 : found->second;
        FMethodsModel->item(i, mcZapsano)->setData(invited, Qt::EditRole);
        QStandardItem *zbyva = FMethodsModel->item(i, mcZbyva);
        zbyva->setData(zbyva->data(Qt::EditRole).toInt() - invited, Qt::EditRole);
    }
}

QString TFormReexamDatesEN::StatusText() const
{
    int zbyva = 0;
    for (int i = 0; i < FMethodsModel->rowCount(); ++i)
        zbyva += FMethodsModel->item(i, mcZbyva)->data(Qt::EditRole).toInt();
    return QStringLiteral("Přiřazeno %1 termínů, zbývá %2 svářečů, %3 zkoušek")
        .arg(CreatedTerms().size())
        .arg(FormDates().CandidateView()->rowCount())
        .arg(zbyva);
}

bool ExecuteReexamDatesEN(TFormDatesBase &AFormDates)
{
    TFormReexamDatesEN dialog(AFormDates);
    dialog.PrepareMethods();
    return ExecuteReexamDatesDialog(dialog);
}

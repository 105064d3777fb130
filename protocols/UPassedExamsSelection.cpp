/*
 * Filters selection requests before they reach the base class: a single index is wrapped as a
 * range, and the range version passes on the rows that IsPassed accepts.
 */
#include "protocols/UPassedExamsSelection.h"

#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"

#include <QTableView>

// Answers false when the model is not a DataSetModel, has no data set or lacks the column, so
// nothing can be selected then.
bool TPassedExamsSelection::IsPassed(int ARow) const
{
    const auto *source = qobject_cast<const db::DataSetModel *>(model());
    const db::DataSet *exams = source ? source->GetDataSet() : nullptr;
    const int field = exams ? exams->FieldIndex(QStringLiteral("C_PROSPEL")) : -1;
    return field >= 0 && exams->RowValue(ARow, field).toInt() == 1;
}

void TPassedExamsSelection::select(const QModelIndex &AIndex, QItemSelectionModel::SelectionFlags ACommand)
{
    select(QItemSelection(AIndex, AIndex), ACommand);
}

void TPassedExamsSelection::select(const QItemSelection &ASelection, QItemSelectionModel::SelectionFlags ACommand)
{
    QItemSelection passed;
    for (const QItemSelectionRange &range : ASelection) {
        // Tested row by row: of rows 2 to 4 with 3 failed, rows 2 and 4 remain as separate ranges.
        for (int row = range.top(); row <= range.bottom(); ++row)
            if (IsPassed(row))
                passed.select(model()->index(row, range.left(), range.parent()),
                              model()->index(row, range.right(), range.parent()));
    }
    // Called even with nothing left, so a clearing command still clears.
    QItemSelectionModel::select(passed, ACommand);
}

TPassedExamsSelection *RestrictSelectionToPassed(QTableView &AView)
{
    QItemSelectionModel *old = AView.selectionModel();
    auto *selection = new TPassedExamsSelection(AView.model(), &AView);
    AView.setSelectionModel(selection);
    // The view does not delete a replaced selection model, and it must have let go of it first.
    delete old;
    return selection;
}

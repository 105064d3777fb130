#pragma once
// The exam grids whose prints take passed exams only: a row whose
// C_PROSPEL is not 1 cannot be selected (marked for printing), whichever
// way the selection is made.

#include <QItemSelectionModel>

class QTableView;

class TPassedExamsSelection : public QItemSelectionModel
{
    Q_OBJECT
public:
    using QItemSelectionModel::QItemSelectionModel;

    void select(const QModelIndex &AIndex, QItemSelectionModel::SelectionFlags ACommand) override;
    void select(const QItemSelection &ASelection, QItemSelectionModel::SelectionFlags ACommand) override;

    // Whether the row's C_PROSPEL is 1.
    bool IsPassed(int ARow) const;
};

// Gives AView that selection; answers it (connect its selectionChanged
// again where the old one was).
TPassedExamsSelection *RestrictSelectionToPassed(QTableView &AView);

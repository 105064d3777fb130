#pragma once
// The read-only grids of the welder windows (the card and the consent
// dialog): a table view over TMGridFilterModel over a dataset model that
// shows only the columns named, in their order, with their captions, lays
// them out again whenever the dataset is read (a validity column coloured
// and sorted descending), and keeps the dataset on the row the user sees.

#include <QString>

#include <vector>

class QTableView;
class QWidget;

namespace db {
class DataSet;
class DataSetModel;
} // namespace db

struct TWelderGridColumn
{
    const char *Field;
    const char *Caption;
    // A validity end: coloured by the shared validity rule and sorted
    // descending.
    bool Validity = false;
    // A code shown by its description (POPIS) from the presets list of
    // that name, looked up by KOD; the code itself when it is not listed.
    const char *CodeList = nullptr;
};

// A grid over ADataSet (whole rows selected, not editable) showing
// AColumns; AModel (when given) receives the dataset model.
QTableView *CreateWelderGrid(QWidget *AParent, db::DataSet *ADataSet, std::vector<TWelderGridColumn> AColumns,
                             db::DataSetModel **AModel = nullptr);

// The logical column of AField in a grid made by CreateWelderGrid (-1 when
// the dataset has no such field).
int WelderGridColumn(const QTableView &AView, const QString &AField);

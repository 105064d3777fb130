#pragma once
// Helpers that make every grid of the program behave alike: may a record be
// inserted, edited or deleted now, select the first or the focused row,
// invert the selection, and the per-column filter conditions of a list.
//
// A grid is a QTableView over a TMGridFilterModel (or another proxy) over
// the data-access layer's table model; the "data controller" of a grid is
// its model together with its selection and current row.

#include <QAbstractProxyModel>
#include <QRegularExpression>
#include <QSortFilterProxyModel>
#include <QVariant>

#include <memory>
#include <vector>

class QTableView;

namespace db {
class DataSet;
}

// The first model of type T in the chain from AModel down through its
// proxies' source models, or nullptr.
template <typename T>
T *FindGridSourceModel(QAbstractItemModel *AModel)
{
    while (AModel) {
        if (auto *found = qobject_cast<T *>(AModel))
            return found;
        auto *proxy = qobject_cast<QAbstractProxyModel *>(AModel);
        AModel = proxy ? proxy->sourceModel() : nullptr;
    }
    return nullptr;
}

// How a filter condition compares a column's value with its value. Text is
// compared without regard to case. A null value matches only Null,
// NotEqual (to a given value) and an Equal or InList condition whose value
// is null.
enum class TMGridFilterOperator {
    Equal,
    NotEqual,
    Less,
    LessEqual,
    Greater,
    GreaterEqual,
    Like,    // the value is a pattern: % any text, _ one character
    InList,  // the value is a list (QVariantList or QStringList)
    Null,
    NotNull,
};

// One condition of a list's filter. It belongs to the filter model; change
// it through SetFilter.
struct TMGridFilterCondition
{
    int Column = -1;
    TMGridFilterOperator Operator = TMGridFilterOperator::Equal;
    QVariant Value;
    QString DisplayText;
    QRegularExpression Pattern; // Like: the value as a regular expression
};

// The filter and sort order of a list: conditions on the source model's
// columns, all of which a row must meet while the filter is on (together
// with the proxy's own filter text, when one is set). Every change emits
// FilterChanged once the rows are filtered again, so that a window can show
// the new count. Rows are sorted by the stored values, text by the locale.
class TMGridFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit TMGridFilterModel(QObject *AParent = nullptr);
    ~TMGridFilterModel() override;

    bool FilterActive() const { return FFilterActive; }
    void SetFilterActive(bool AValue);

    // The first condition on AColumn with that operator, or nullptr.
    TMGridFilterCondition *FindFilterItem(int AColumn, TMGridFilterOperator AOperator) const;
    // Removes the condition FindFilterItem finds; when AEnable, adds a new
    // one with the value and display text and switches the filter on.
    // Answers the new condition, or nullptr.
    TMGridFilterCondition *SetFilter(int AColumn, TMGridFilterOperator AOperator, bool AEnable,
                                     const QString &ADisplayText, const QVariant &AValue);
    // Removes ACondition (one FindFilterItem or SetFilter answered); false
    // when it is not a condition of this filter.
    bool RemoveFilterItem(const TMGridFilterCondition *ACondition);

    // The same by the name of the data set's field shown in a column (the
    // source is a table model over a data set, whose columns are the data
    // set's fields). A name no column shows raises "Nelze nastavit filtr pro
    // atribut "%s", objekt nenalezen".
    TMGridFilterCondition *FindFilterItem(const QString &AFieldName, TMGridFilterOperator AOperator) const;
    TMGridFilterCondition *SetFilter(const QString &AFieldName, TMGridFilterOperator AOperator, bool AEnable,
                                     const QString &ADisplayText, const QVariant &AValue);

signals:
    void FilterChanged();

protected:
    bool filterAcceptsRow(int ASourceRow, const QModelIndex &ASourceParent) const override;

private:
    int CheckedFieldColumn(const QString &AFieldName) const;
    bool Matches(const TMGridFilterCondition &ACondition, const QVariant &AValue) const;
    void FilterUpdated();

    std::vector<std::unique_ptr<TMGridFilterCondition>> FConditions;
    bool FFilterActive = false;
};

// Table-view helpers.
namespace TMcxGridTableViewHelper {
// No row passes the filter (or the view has no model).
bool IsEmpty(const QTableView &AView);
// At least one row and a current (focused) row.
bool HasFocusedRow(const QTableView &AView);
// Not empty and a focused row.
bool CanEditRecord(const QTableView &AView);
bool CanDeleteRecord(const QTableView &AView);
bool CanInsertRecord(const QTableView &AView);
// Makes the first row the current one and selects it; false (and nothing
// changed) when the view has no rows.
bool SelectFirstRow(QTableView &AView);
// The visible columns in the order shown (logical column numbers).
QList<int> VisibleColumns(const QTableView &AView);
} // namespace TMcxGridTableViewHelper

// Table-view helpers for views over a data set.
namespace TMcxGridDBTableViewHelper {
// The data set behind the view's models, or nullptr.
db::DataSet *DataSet(const QTableView &AView);
// The data set may take a new record: open and not read-only. No data
// set: false.
bool CanInsertDataset(const QTableView &AView);
// The same, and the view shows a record.
bool CanEditDataset(const QTableView &AView);
bool CanDeleteDataset(const QTableView &AView);
// Every row changes its selected state.
void InvertSelection(QTableView &AView);
// Keeps the data set's current record on the view's current row (through
// the proxies between them), so that editing and deleting act on the row
// the user sees. Call it after the view has its model.
void FollowCurrentRow(QTableView &AView);
} // namespace TMcxGridDBTableViewHelper

// Helpers over the view's model, selection and current row.
namespace TMcxDataControllerHelper {
bool HasFocusedRow(const QTableView &AView);
// Clears the selection and selects the focused row (when there is one).
void SelectFocusedRow(QTableView &AView);
} // namespace TMcxDataControllerHelper

/*
 * Decides which rows of a grid pass its filter, and works out from a view's models, selection and
 * current row what may be done with its records. Each filter change goes through FilterUpdated,
 * which refilters and then signals; refiltering calls filterAcceptsRow, which tests the stored
 * value of a row against the conditions through Matches. The view helpers keep no state of their
 * own: they walk the proxy chain down to the data set when they need it. FollowCurrentRow is the
 * one lasting link, moving the data set's record whenever the view's current row changes.
 */
#include "core/UMcxGridClassHelpers.h"

#include "core/base/Exception.h"
#include "core/base/MEUtils.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>

#include <algorithm>

namespace {

// A pattern with % and _ as an anchored, case-blind regular expression.
QRegularExpression LikePattern(const QString &APattern)
{
    // Only % and _ become wildcards; other characters are escaped, so "a.b%" turns into "a\.b.*"
    // and matches "A.B12" but not "axb1". Anchoring makes the pattern cover the whole text, so
    // "b%" does not find "ab".
    QString expression;
    for (const QChar c : APattern) {
        if (c == QLatin1Char('%'))
            expression += QStringLiteral(".*");
        else if (c == QLatin1Char('_'))
            expression += QLatin1Char('.');
        else
            expression += QRegularExpression::escape(QString(c));
    }
    return QRegularExpression(QRegularExpression::anchoredPattern(expression),
                              QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
}

bool IsText(const QVariant &AValue)
{
    return AValue.typeId() == QMetaType::QString || AValue.typeId() == QMetaType::QChar;
}

// The order of two non-null values: text without regard to case, anything
// else as its type orders it; a text value against a typed one is read as
// that type first (a number or date typed into a filter).
QPartialOrdering CompareValues(const QVariant &ALeft, const QVariant &ARight)
{
    if (IsText(ALeft) && IsText(ARight)) {
        const int order = QString::compare(ALeft.toString(), ARight.toString(), Qt::CaseInsensitive);
        return order < 0 ? QPartialOrdering::Less : order > 0 ? QPartialOrdering::Greater : QPartialOrdering::Equivalent;
    }
    // Qt answers Unordered for a number against a text, which is what leads to the conversion
    // below. With 9 on the left and "10" on the right, the text becomes the number 10 and the
    // answer is Less, where comparing as text would give Greater.
    const QPartialOrdering order = QVariant::compare(ALeft, ARight);
    if (order != QPartialOrdering::Unordered || !IsText(ARight))
        return order;
    QVariant converted = ARight;
    // A text that cannot be read as the left value's type, such as "abc" against a number, stays
    // Unordered: it is neither equal, less nor greater, so of the comparing operators only
    // NotEqual accepts it.
    if (!converted.convert(ALeft.metaType()))
        return QPartialOrdering::Unordered;
    return QVariant::compare(ALeft, converted);
}

bool SameValue(const QVariant &ALeft, const QVariant &ARight)
{
    // Nulls are settled here because CompareValues expects two real values: two nulls are the
    // same, and a null differs from any given value.
    if (ALeft.isNull() || ARight.isNull())
        return ALeft.isNull() && ARight.isNull();
    return CompareValues(ALeft, ARight) == QPartialOrdering::Equivalent;
}

} // namespace

// ----------------------------------------------------------- filter model

TMGridFilterModel::TMGridFilterModel(QObject *AParent) : QSortFilterProxyModel(AParent)
{
    // Sorted by the stored values (the texts shown are dates and numbers in
    // their Czech form) and text in the Czech alphabet's order.
    setSortRole(Qt::EditRole);
    setSortLocaleAware(true);
    setSortCaseSensitivity(Qt::CaseInsensitive);
}

TMGridFilterModel::~TMGridFilterModel() = default;

void TMGridFilterModel::SetFilterActive(bool AValue)
{
    if (FFilterActive == AValue)
        return;
    FFilterActive = AValue;
    FilterUpdated();
}

void TMGridFilterModel::FilterUpdated()
{
    // The rows are filtered before the signal goes out, so a receiver that asks for the row count
    // gets the new one.
    invalidateFilter();
    emit FilterChanged();
}

TMGridFilterCondition *TMGridFilterModel::FindFilterItem(int AColumn, TMGridFilterOperator AOperator) const
{
    for (const auto &condition : FConditions)
        if (condition->Column == AColumn && condition->Operator == AOperator)
            return condition.get();
    return nullptr;
}

bool TMGridFilterModel::RemoveFilterItem(const TMGridFilterCondition *ACondition)
{
    // ACondition is compared by address and never read, so a pointer that is null or belongs to
    // another model is simply not found. After a successful removal the caller's pointer is
    // dangling, because the model owned the condition.
    const auto found = std::find_if(FConditions.begin(), FConditions.end(),
                                    [ACondition](const auto &AItem) { return AItem.get() == ACondition; });
    if (!ACondition || found == FConditions.end())
        return false;
    FConditions.erase(found);
    FilterUpdated();
    return true;
}

TMGridFilterCondition *TMGridFilterModel::SetFilter(int AColumn, TMGridFilterOperator AOperator, bool AEnable,
                                                    const QString &ADisplayText, const QVariant &AValue)
{
    // One refiltering for the removal and the addition together.
    bool changed = false;
    // A column holds at most one condition per operator, but may hold several with different
    // operators: GreaterEqual 10 and LessEqual 20 on one column together give a range. Replacing a
    // condition destroys the old object, so pointers to it answered earlier must not be used
    // again.
    if (const TMGridFilterCondition *old = FindFilterItem(AColumn, AOperator)) {
        std::erase_if(FConditions, [old](const auto &AItem) { return AItem.get() == old; });
        changed = true;
    }
    TMGridFilterCondition *added = nullptr;
    if (AEnable) {
        auto condition = std::make_unique<TMGridFilterCondition>();
        condition->Column = AColumn;
        condition->Operator = AOperator;
        condition->Value = AValue;
        condition->DisplayText = ADisplayText;
        // The pattern is built once here, not for each row. Changing Value through an answered
        // pointer would leave the old pattern in force, so a new value has to come through
        // SetFilter.
        if (AOperator == TMGridFilterOperator::Like)
            condition->Pattern = LikePattern(AValue.toString());
        added = condition.get();
        FConditions.push_back(std::move(condition));
        // Adding a condition switches on the whole filter, including conditions kept while it was
        // off. Removing one leaves the switch as it is.
        FFilterActive = true;
        changed = true;
    }
    if (changed)
        FilterUpdated();
    return added;
}

int TMGridFilterModel::CheckedFieldColumn(const QString &AFieldName) const
{
    // No table model, no data set and an unknown field all leave -1 and end in the same exception.
    // A field's index in the data set is used directly as the column number of the source model.
    int column = -1;
    if (auto *model = FindGridSourceModel<db::DataSetModel>(sourceModel()))
        if (const db::DataSet *dataSet = model->GetDataSet())
            column = dataSet->FieldIndex(AFieldName);
    if (column < 0)
        throw Exception(MEFormat(QStringLiteral("Nelze nastavit filtr pro atribut \"%1\", objekt nenalezen"), AFieldName));
    return column;
}

TMGridFilterCondition *TMGridFilterModel::FindFilterItem(const QString &AFieldName, TMGridFilterOperator AOperator) const
{
    return FindFilterItem(CheckedFieldColumn(AFieldName), AOperator);
}

TMGridFilterCondition *TMGridFilterModel::SetFilter(const QString &AFieldName, TMGridFilterOperator AOperator, bool AEnable,
                                                    const QString &ADisplayText, const QVariant &AValue)
{
    return SetFilter(CheckedFieldColumn(AFieldName), AOperator, AEnable, ADisplayText, AValue);
}

bool TMGridFilterModel::Matches(const TMGridFilterCondition &ACondition, const QVariant &AValue) const
{
    using Op = TMGridFilterOperator;
    // The first switch settles the operators for which a null has a meaning of its own or is ruled
    // out on the spot. The four ordering operators leave it and share the null check and the
    // single comparison below.
    switch (ACondition.Operator) {
    case Op::Null:
        return AValue.isNull();
    case Op::NotNull:
        return !AValue.isNull();
    case Op::Equal:
        return SameValue(AValue, ACondition.Value);
    case Op::NotEqual:
        return !SameValue(AValue, ACondition.Value);
    case Op::InList: {
        const QVariantList values = ACondition.Value.toList();
        return std::any_of(values.begin(), values.end(), [&AValue](const QVariant &V) { return SameValue(AValue, V); });
    }
    case Op::Like:
        return !AValue.isNull() && ACondition.Pattern.match(AValue.toString()).hasMatch();
    case Op::Less:
    case Op::LessEqual:
    case Op::Greater:
    case Op::GreaterEqual:
        break;
    }
    if (AValue.isNull() || ACondition.Value.isNull())
        return false;
    // An Unordered result satisfies none of the four operators, so a row whose value cannot be
    // compared is left out. For the value 5 and the condition LessEqual "5", the text is
    // converted, the result is Equivalent and the row stays.
    const QPartialOrdering order = CompareValues(AValue, ACondition.Value);
    switch (ACondition.Operator) {
    case Op::Less: return order == QPartialOrdering::Less;
    case Op::LessEqual: return order == QPartialOrdering::Less || order == QPartialOrdering::Equivalent;
    case Op::Greater: return order == QPartialOrdering::Greater;
    case Op::GreaterEqual: return order == QPartialOrdering::Greater || order == QPartialOrdering::Equivalent;
    default: return false;
    }
}

bool TMGridFilterModel::filterAcceptsRow(int ASourceRow, const QModelIndex &ASourceParent) const
{
    if (!QSortFilterProxyModel::filterAcceptsRow(ASourceRow, ASourceParent))
        return false;
    // Switching the filter off keeps the conditions, so that switching it on again brings back the
    // same rows. The proxy's own filter text, tested above, applies either way.
    if (!FFilterActive)
        return true;
    const QAbstractItemModel *source = sourceModel();
    // The first condition that fails rejects the row; with no conditions, every row passes. Column
    // counts in the source model, so hiding or moving columns in the view does not affect the
    // filter.
    for (const auto &condition : FConditions) {
        // The stored value, not the text shown (numbers and dates in
        // their Czech form).
        const QVariant value = source->index(ASourceRow, condition->Column, ASourceParent).data(Qt::EditRole);
        if (!Matches(*condition, value))
            return false;
    }
    return true;
}

// ----------------------------------------------------------- view helpers

bool TMcxDataControllerHelper::HasFocusedRow(const QTableView &AView)
{
    const QAbstractItemModel *model = AView.model();
    return model && model->rowCount() >= 1 && AView.currentIndex().isValid();
}

void TMcxDataControllerHelper::SelectFocusedRow(QTableView &AView)
{
    QItemSelectionModel *selection = AView.selectionModel();
    if (!selection)
        return;
    const QModelIndex current = AView.currentIndex();
    // Only the selection changes; the current index stays, so a data set tied to the view by
    // FollowCurrentRow does not move.
    if (current.isValid())
        selection->select(current, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    else
        selection->clearSelection();
}

bool TMcxGridTableViewHelper::IsEmpty(const QTableView &AView)
{
    return !AView.model() || AView.model()->rowCount() == 0;
}

bool TMcxGridTableViewHelper::HasFocusedRow(const QTableView &AView)
{
    return TMcxDataControllerHelper::HasFocusedRow(AView);
}

bool TMcxGridTableViewHelper::CanEditRecord(const QTableView &AView)
{
    return !IsEmpty(AView) && HasFocusedRow(AView);
}

bool TMcxGridTableViewHelper::CanDeleteRecord(const QTableView &AView)
{
    return CanEditRecord(AView);
}

bool TMcxGridTableViewHelper::CanInsertRecord(const QTableView &)
{
    return true;
}

bool TMcxGridTableViewHelper::SelectFirstRow(QTableView &AView)
{
    if (IsEmpty(AView) || !AView.selectionModel())
        return false;
    const QList<int> columns = VisibleColumns(AView);
    // The current cell goes into the leftmost column shown, which need not be column 0 once
    // columns are moved or hidden. Column 0 serves only when all are hidden.
    const QModelIndex first = AView.model()->index(0, columns.isEmpty() ? 0 : columns.first());
    // Making the row current, and not just selecting it, is what lets FollowCurrentRow take the
    // data set along.
    AView.selectionModel()->setCurrentIndex(first, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    return true;
}

QList<int> TMcxGridTableViewHelper::VisibleColumns(const QTableView &AView)
{
    QList<int> columns;
    const QHeaderView *header = AView.horizontalHeader();
    const int count = AView.model() ? AView.model()->columnCount() : 0;
    // Walking the visual positions gives the order on screen: if the header shows columns 2, 0, 1
    // and column 0 is hidden, the answer is 2, 1.
    for (int visual = 0; visual < count; ++visual) {
        const int logical = header->logicalIndex(visual);
        if (logical >= 0 && !header->isSectionHidden(logical))
            columns << logical;
    }
    return columns;
}

db::DataSet *TMcxGridDBTableViewHelper::DataSet(const QTableView &AView)
{
    auto *model = FindGridSourceModel<db::DataSetModel>(AView.model());
    return model ? model->GetDataSet() : nullptr;
}

namespace {

bool DataSetWritable(const QTableView &AView)
{
    const db::DataSet *dataSet = TMcxGridDBTableViewHelper::DataSet(AView);
    // The order matters: the data set is asked about its state only once it is known to exist.
    return dataSet && dataSet->Active() && !dataSet->ReadOnly();
}

} // namespace

bool TMcxGridDBTableViewHelper::CanInsertDataset(const QTableView &AView)
{
    return DataSetWritable(AView);
}

bool TMcxGridDBTableViewHelper::CanEditDataset(const QTableView &AView)
{
    // Emptiness is judged by the rows the view shows, so a filter that hides all records also
    // forbids editing. Unlike CanEditRecord, this does not ask for a current row.
    return DataSetWritable(AView) && !TMcxGridTableViewHelper::IsEmpty(AView);
}

bool TMcxGridDBTableViewHelper::CanDeleteDataset(const QTableView &AView)
{
    return CanEditDataset(AView);
}

void TMcxGridDBTableViewHelper::InvertSelection(QTableView &AView)
{
    QItemSelectionModel *selection = AView.selectionModel();
    const QAbstractItemModel *model = AView.model();
    if (!selection || !model || model->columnCount() == 0)
        return;
    // Runs of rows with the same state become one range each, so that a
    // long list is changed in a few steps.
    const int lastColumn = model->columnCount() - 1;
    // The ranges are collected first and applied after the loop, because the loop reads the very
    // selection that it would otherwise be changing.
    QItemSelection toSelect, toDeselect;
    const int rows = model->rowCount();
    int runStart = 0;
    // The loop runs one step past the last row to close the final run. With five rows and rows 1
    // and 2 selected, it closes the runs 0, 1 to 2 and 3 to 4, so rows 0, 3 and 4 end up selected.
    // With no rows it does not run at all.
    for (int row = 1; row <= rows; ++row) {
        // Qt counts a row as selected only when all its cells are, so a partly selected row
        // becomes fully selected.
        const bool startSelected = selection->isRowSelected(runStart);
        if (row < rows && selection->isRowSelected(row) == startSelected)
            continue;
        QItemSelection &target = startSelected ? toDeselect : toSelect;
        target.select(model->index(runStart, 0), model->index(row - 1, lastColumn));
        runStart = row;
    }
    selection->select(toDeselect, QItemSelectionModel::Deselect);
    selection->select(toSelect, QItemSelectionModel::Select);
}

void TMcxGridDBTableViewHelper::FollowCurrentRow(QTableView &AView)
{
    QItemSelectionModel *selection = AView.selectionModel();
    if (!selection)
        return;
    // The connection belongs to the selection model the view has now; a view given another model
    // gets a new selection model and needs this call again. Each call adds a connection, so once
    // per selection model is enough.
    QObject::connect(selection, &QItemSelectionModel::currentRowChanged, &AView,
                     [view = &AView](const QModelIndex &ACurrent) {
                         // The data set is looked up at each change, not remembered, so the one
                         // currently behind the view is used. Outside the Browse state the record
                         // is left where it is, so a record being edited or inserted is not
                         // abandoned by a move in the grid.
                         db::DataSet *dataSet = DataSet(*view);
                         if (!dataSet || !dataSet->Active() || !ACurrent.isValid()
                             || dataSet->State() != db::DataSetState::Browse)
                             return;
                         // Down the proxies to the row of the data set.
                         QModelIndex index = ACurrent;
                         // Sorting and filtering give the view its own row numbers: the view's row
                         // 0 may be row 7 of the table model, and 7 is the number the data set
                         // needs.
                         for (auto *proxy = qobject_cast<const QAbstractProxyModel *>(index.model()); proxy;
                              proxy = qobject_cast<const QAbstractProxyModel *>(index.model()))
                             index = proxy->mapToSource(index);
                         // Record numbers are treated as the table model's zero-based rows. When
                         // the data set is already there, no move is made.
                         if (index.isValid() && index.row() != dataSet->RecNo())
                             dataSet->SetRecNo(index.row());
                     });
}

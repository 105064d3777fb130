/*
 * Switches a progress bar in and out of its running state and narrows a lookup's list by one
 * field. The first SetListFilter call puts a filtering proxy between the box and its model; later
 * calls find that proxy as the list source and only give it a new condition, so filters replace
 * each other instead of stacking. The box's key is read before the list changes and looked up
 * again among the rows that remain.
 */
#include "core/UMcxEditorsClassHelpers.h"

#include "core/UMLookupComboBox.h"

#include <QProgressBar>
#include <QSortFilterProxyModel>

#include <algorithm>

namespace TMcxProgressBarHelper {

// Qt draws a bar whose minimum and maximum are both 0 as busy, so the range itself holds the state
// and no flag is kept.
bool IsMarquee(const QProgressBar &ABar)
{
    return ABar.minimum() == 0 && ABar.maximum() == 0;
}

bool SetMarquee(QProgressBar &ABar, bool AValue, int AAnimationSpeed)
{
    Q_UNUSED(AAnimationSpeed)
    if (IsMarquee(ABar) == AValue)
        return true;
    if (AValue)
        ABar.setRange(0, 0);
    else
        ABar.setRange(0, 100);
    return true;
}

} // namespace TMcxProgressBarHelper

namespace TMcxLookupComboBoxHelper {

namespace {

// The filter a lookup's list is seen through.
class TMListFilterProxy : public QSortFilterProxyModel
{
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    void SetFilter(const QString &AFieldName, TMListFilterOperator AOperator, const QVariant &AValue)
    {
        FFieldName = AFieldName;
        FOperator = AOperator;
        FValue = AValue;
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int ASourceRow, const QModelIndex &ASourceParent) const override
    {
        const int column = TMLookupComboBox::FieldColumn(*sourceModel(), FFieldName);
        // A field the list does not have hides every row; it does not switch the filter off.
        if (column < 0)
            return false;
        const QVariant value = sourceModel()->index(ASourceRow, column, ASourceParent).data(Qt::EditRole);
        if (FOperator == foEqual)
            return TMLookupComboBox::KeysEqual(value, FValue);
        const QVariantList values = FValue.toList();
        return std::any_of(values.begin(), values.end(),
                           [&](const QVariant &AItem) { return TMLookupComboBox::KeysEqual(value, AItem); });
    }

private:
    QString FFieldName;
    TMListFilterOperator FOperator = foEqual;
    QVariant FValue;
};

} // namespace

void SetListFilter(TMLookupComboBox &ALookup, const QString &AFieldName, TMListFilterOperator AOperator,
                   const QVariant &AValue)
{
    const QVariant key = ALookup.KeyValue();
    auto *proxy = dynamic_cast<TMListFilterProxy *>(ALookup.ListSource());
    if (!proxy) {
        if (!ALookup.ListSource())
            return;
        QAbstractItemModel *source = ALookup.ListSource();
        proxy = new TMListFilterProxy(&ALookup);
        // A box frees the model it owns when it gets another one: a list the
        // box owned goes to the filter instead.
        if (source->parent() == &ALookup)
            source->setParent(proxy);
        proxy->setSourceModel(source);
        // The condition is set before the box gets the proxy, so the box never sees unfiltered
        // rows through it.
        proxy->SetFilter(AFieldName, AOperator, AValue);
        ALookup.SetListSource(proxy);
    } else {
        proxy->SetFilter(AFieldName, AOperator, AValue);
    }
    // If the key was 7 and only 3 and 5 remain, a box without free text ends with no key, while an
    // editable one is given no new key here.
    if (ALookup.FindKeyRow(key) >= 0)
        ALookup.SetKeyValue(key);
    else if (!ALookup.isEditable())
        ALookup.SetKeyValue(QVariant());
}

} // namespace TMcxLookupComboBoxHelper

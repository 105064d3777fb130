/*
 * Builds a grid as a chain from the dataset through a dataset model and a filter proxy to the
 * view, and arranges its columns by field name. Captions and sorting are set up once; the column
 * layout hangs on the dataset's Reset signal and runs again whenever it fires. View columns are
 * addressed by dataset field index, while the order on screen is changed only in the header. Codes
 * are translated at display time, so the dataset keeps the raw values.
 */
#include "registers/UWelderGridColumns.h"

#include "core/UDMPresets.h"
#include "core/UMGridStyles.h"
#include "core/UMPresetList.h"
#include "core/UMcxGridClassHelpers.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"

#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTableView>

namespace {

// Shows a code by its description from a presets list.
class TWelderCodeDelegate : public QStyledItemDelegate
{
public:
    TWelderCodeDelegate(const QString &AList, QObject *AParent) : QStyledItemDelegate(AParent), FList(AList) {}

    QString displayText(const QVariant &AValue, const QLocale &ALocale) const override
    {
        // The list is looked up by name at each call, so presets loaded later are picked up; a
        // missing module, list, column or code falls through to the plain value.
        if (TDMPresets *presets = DMPresets(); presets && !AValue.isNull())
            if (const TMPresetList *list = presets->List(FList)) {
                const int key = list->FieldIndex(QStringLiteral("KOD"));
                const int text = list->FieldIndex(QStringLiteral("POPIS"));
                for (int row = 0; key >= 0 && text >= 0 && row < list->RowCount(); ++row)
                    if (list->Value(row, key).toString() == AValue.toString())
                        return list->Value(row, text).toString();
            }
        return QStyledItemDelegate::displayText(AValue, ALocale);
    }

private:
    QString FList;
};

} // namespace

QTableView *CreateWelderGrid(QWidget *AParent, db::DataSet *ADataSet, std::vector<TWelderGridColumn> AColumns,
                             db::DataSetModel **AModel)
{
    auto *view = new QTableView(AParent);
    auto *model = new db::DataSetModel(ADataSet, view);
    // AColumns is moved into the lambda below, so the captions must be set before that.
    for (const TWelderGridColumn &c : AColumns)
        model->SetCaption(QString::fromUtf8(c.Field), QString::fromUtf8(c.Caption));
    auto *proxy = new TMGridFilterModel(view);
    proxy->setSourceModel(model);
    view->setModel(proxy);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->horizontalHeader()->setStretchLastSection(true);
    // The statement's order until a validity column or the user sorts.
    view->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    // Enabling sorting sorts at once by the current indicator, which is why the indicator is
    // cleared first.
    view->setSortingEnabled(true);
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
    TMcxGridDBTableViewHelper::FollowCurrentRow(*view);
    // The fields are known only once the dataset is read: the columns are
    // laid out again every time it is.
    const auto layOut = [view, ADataSet, AColumns = std::move(AColumns)] {
        QHeaderView *header = view->horizontalHeader();
        for (int i = 0; i < ADataSet->FieldCount(); ++i)
            view->setColumnHidden(i, true);
        int visual = 0;
        for (const TWelderGridColumn &c : AColumns) {
            const int index = ADataSet->FieldIndex(QString::fromUtf8(c.Field));
            if (index < 0)
                continue;
            view->setColumnHidden(index, false);
            // visual counts only the fields found: for fields A, B, C and columns C, A, section C
            // goes to place 0 and A to place 1.
            header->moveSection(header->visualIndex(index), visual++);
            // The layout runs repeatedly, so a delegate already in place is kept; otherwise each
            // reading would add another one owned by the view.
            if (c.CodeList && !dynamic_cast<TWelderCodeDelegate *>(view->itemDelegateForColumn(index)))
                view->setItemDelegateForColumn(index, new TWelderCodeDelegate(QString::fromLatin1(c.CodeList), view));
            if (c.Validity) {
                if (!qobject_cast<TMGridStyleDelegate *>(view->itemDelegateForColumn(index)))
                    SetGridColumnStyle(*view, index, TMGridStyleRule::Platnost);
                // With sorting enabled, moving the indicator sorts the view; with several validity
                // columns the last one decides.
                header->setSortIndicator(index, Qt::DescendingOrder);
            }
        }
        view->resizeColumnsToContents();
    };
    QObject::connect(ADataSet, &db::DataSet::Reset, view, layOut);
    // A dataset read already is shown as it stands.
    if (ADataSet->Active())
        layOut();
    if (AModel)
        *AModel = model;
    return view;
}

int WelderGridColumn(const QTableView &AView, const QString &AField)
{
    const db::DataSet *dataSet = TMcxGridDBTableViewHelper::DataSet(AView);
    return dataSet ? dataSet->FieldIndex(AField) : -1;
}

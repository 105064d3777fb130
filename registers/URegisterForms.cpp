/*
 * Helpers for dialogs that edit a dataset row: they build bound editors and the button row, and
 * wrap posting, cancelling and deleting so that the row state and the update transaction stay
 * consistent when an operation fails. Commits and rollbacks are the retaining kind and are skipped
 * when no transaction is active. A grid delegate draws small pictures for the filled fields of a
 * row.
 */
#include "registers/URegisterForms.h"

#include "core/UMImages.h"
#include "core/UZuvuBaseForm.h"
#include "platform/db/DataSet.h"
#include "platform/db/Transaction.h"

#include <QFormLayout>
#include <ibase.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QPainter>

QLineEdit *AddBoundLine(TFormZuvuBase &AForm, QFormLayout *ALayout, const QString &ACaption, db::DataSet &ADataSet,
                        const QString &AField, QLineEdit *AEditor)
{
    QLineEdit *editor = AEditor ? AEditor : new QLineEdit(&AForm);
    editor->setObjectName(QStringLiteral("ed") + AField);
    ALayout->addRow(ACaption, editor);
    AForm.Bindings().Bind(editor, &ADataSet, AField);
    // A free text is as long as its column takes (a masked one keeps its mask).
    if (const int index = ADataSet.FieldIndex(AField); index >= 0 && !editor->validator()) {
        const db::FieldDef &field = ADataSet.Field(index);
        // Only character columns with a known size set a limit; otherwise the editor keeps the
        // maximum it had.
        if ((field.SqlType == SQL_TEXT || field.SqlType == SQL_VARYING) && field.Size > 0)
            editor->setMaxLength(field.Size);
    }
    return editor;
}

// The buttons belong to AOwner, which is also the context of both connections, so the handlers are
// dropped when it is destroyed. The returned layout has no parent yet; the caller has to add it to
// one.
QHBoxLayout *DialogButtons(QWidget *AOwner, const QString &AOkCaption, std::function<void()> AOk,
                           std::function<void()> ACancel)
{
    auto *ok = new QPushButton(AOkCaption, AOwner);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, AOwner, std::move(AOk));
    auto *cancel = new QPushButton(QStringLiteral("&Storno"), AOwner);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    QObject::connect(cancel, &QPushButton::clicked, AOwner, std::move(ACancel));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    return buttons;
}

bool IsEditing(const db::DataSet &ADataSet)
{
    return ADataSet.State() == db::DataSetState::Insert || ADataSet.State() == db::DataSetState::Edit;
}

void CancelEditing(db::DataSet &ADataSet)
{
    if (IsEditing(ADataSet))
        ADataSet.Cancel();
}

void CommitRetaining(db::DataSet &ADataSet)
{
    if (db::Transaction *transaction = ADataSet.UpdateTransaction(); transaction && transaction->Active())
        transaction->CommitRetaining();
}

// The row is cancelled before the rollback, so the dataset is no longer editing when its writes
// are undone. The rollback covers everything uncommitted in the update transaction, not just this
// row.
void CancelRollingBack(db::DataSet &ADataSet)
{
    CancelEditing(ADataSet);
    if (db::Transaction *update = ADataSet.UpdateTransaction(); update && update->Active())
        update->RollbackRetaining();
}

void PostKeepingEdit(db::DataSet &ADataSet)
{
    try {
        ADataSet.Post();
    } catch (...) {
        // Edit is called only if the failed post left the editing state, so values still pending
        // in the row are not disturbed.
        if (!IsEditing(ADataSet))
            ADataSet.Edit();
        throw;
    }
}

// Swaps in an empty BeforeDelete for the one call, which skips anything else the handler does too.
// The handler is put back on both paths, and before the commit, so an error there cannot leave the
// dataset without it. A failed delete commits nothing.
void DeleteConfirmed(db::DataSet &ADataSet)
{
    db::DataSet::Handler own = ADataSet.BeforeDelete;
    ADataSet.BeforeDelete = [](db::DataSet &) {};
    try {
        ADataSet.Delete();
    } catch (...) {
        ADataSet.BeforeDelete = own;
        throw;
    }
    ADataSet.BeforeDelete = own;
    CommitRetaining(ADataSet);
}

TMContactIconsDelegate::TMContactIconsDelegate(db::DataSet &ADataSet, QList<std::pair<QString, int>> AImages,
                                               QObject *AParent)
    : QStyledItemDelegate(AParent), FDataSet(ADataSet), FImages(std::move(AImages))
{
}

void TMContactIconsDelegate::paint(QPainter *APainter, const QStyleOptionViewItem &AOption, const QModelIndex &AIndex) const
{
    QStyleOptionViewItem option = AOption;
    initStyleOption(&option, AIndex);
    // With text and icon cleared, the style draws just the cell's background, selection and focus;
    // the pictures go on top.
    option.text.clear();
    option.icon = QIcon();
    QStyle *style = option.widget ? option.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &option, APainter, option.widget);
    int left = option.rect.left() + 2;
    for (const auto &[field, image] : FImages) {
        const int column = FDataSet.FieldIndex(field);
        // The dataset's field index serves as the model column, so the model must show the fields
        // in dataset order. An unknown field gives a null value and no picture.
        const QVariant value = column < 0 ? QVariant() : AIndex.sibling(AIndex.row(), column).data(Qt::EditRole);
        bool filled = !value.isNull();
        if (filled && value.typeId() == QMetaType::QString)
            filled = !value.toString().trimmed().isEmpty();
        else if (filled && value.canConvert<double>() && value.typeId() != QMetaType::QString)
            filled = value.toDouble() > 0;
        if (!filled)
            continue;
        MainImage(image).paint(APainter, QRect(left, option.rect.top() + (option.rect.height() - 16) / 2, 16, 16));
        // Only a drawn picture moves the position, so skipped ones leave no hole: offsets run 2,
        // 20, 38 from the cell's left edge.
        left += 18;
    }
}

#include "registers/URegisterForms.h"

#include "core/UZuvuBaseForm.h"
#include "platform/db/DataSet.h"
#include "platform/db/Transaction.h"

#include <QFormLayout>
#include <QLineEdit>

QLineEdit *AddBoundLine(TFormZuvuBase &AForm, QFormLayout *ALayout, const QString &ACaption, db::DataSet &ADataSet,
                        const QString &AField, QLineEdit *AEditor)
{
    QLineEdit *editor = AEditor ? AEditor : new QLineEdit(&AForm);
    editor->setObjectName(QStringLiteral("ed") + AField);
    ALayout->addRow(ACaption, editor);
    AForm.Bindings().Bind(editor, &ADataSet, AField);
    return editor;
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

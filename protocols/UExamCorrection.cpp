/*
 * Builds the common frame of a modal dialog that edits a dataset row in place, and runs it. The
 * constructor leaves an empty form above the buttons, which a derived class fills.
 * ExecuteExamCorrection binds the row through Prepare, shows the dialog and closes an edit left
 * open. All methods work on the caller's dataset, so Prepare must run before a button is used.
 */
#include "protocols/UExamCorrection.h"

#include "core/UDM1.h"
#include "core/UMDataSetHelpers.h"
#include "core/UMImages.h"
#include "dbadmin/UMDBUtilsIntf.h"
#include "platform/db/DataSet.h"
#include "platform/db/Transaction.h"
#include "registers/UOpravaSvarece.h"

#include <QAction>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

TFormExamCorrection::TFormExamCorrection(const QString &ACaption, int AWelderImage, QWidget *AParent)
    : TFormModalDialog(AParent)
{
    setWindowTitle(ACaption);
    ActionSave = new QAction(MainImage(32), QStringLiteral("&OK"), this);
    connect(ActionSave, &QAction::triggered, this, [this] { MDBGuarded([this] { Save(); }); });
    ActionCancel = new QAction(MainImage(33), QStringLiteral("&Storno"), this);
    connect(ActionCancel, &QAction::triggered, this, [this] { SetModalResult(mrCancel); });
    ActionEditWelder = new QAction(AWelderImage >= 0 ? MainImage(AWelderImage) : QIcon(), QStringLiteral("S&vářeč"), this);
    connect(ActionEditWelder, &QAction::triggered, this, [this] { MDBGuarded([this] { EditWelder(); }); });

    FForm = new QFormLayout;
    FButtons = new QHBoxLayout;
    FButtons->addStretch();
    // The count includes the stretch at index 0, so the buttons land at 1, 2 and 3, pushed to the
    // right edge.
    for (QAction *action : {ActionEditWelder, ActionSave, ActionCancel})
        AddButton(action, FButtons->count());
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(FForm);
    layout->addStretch();
    layout->addLayout(FButtons);
}

void TFormExamCorrection::AddButton(QAction *AAction, int AIndex)
{
    auto *button = new QToolButton(this);
    button->setDefaultAction(AAction);
    button->setToolButtonStyle(AAction->icon().isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonTextBesideIcon);
    FButtons->insertWidget(AIndex, button);
}

void TFormExamCorrection::StoreResult(const QString &AField, const QVariant &AValue)
{
    db::DataSet *ds = Dataset();
    // Without a row open for writing the value is dropped silently, and the dependent controls are
    // not refreshed either.
    if (!ds || (ds->State() != db::DataSetState::Edit && ds->State() != db::DataSetState::Insert))
        return;
    ds->SetValue(AField, AValue);
    RefreshState();
}

void TFormExamCorrection::PostAndCommit()
{
    PostAndCommitRetaining(*Dataset());
}

void TFormExamCorrection::Prepare(db::DataSet &AExams)
{
    // BindRow and LoadRow are pure virtual, so this cannot move into the constructor.
    SetDataset(&AExams);
    BindRow(AExams);
    if (TDM1 *dm = DM1())
        dm->SetChildrenFieldSize(*this);
    LoadRow();
}

void TFormExamCorrection::EditWelder()
{
    db::DataSet &ds = *Dataset();
    if (!EditWelderOfDataset(ds))
        return;
    // The row shows the welder as saved.
    ds.Cancel();
    // Cancel has dropped the values typed here but not posted; Edit must follow the reading,
    // because StoreResult ignores a row that is not being edited.
    ds.Refresh();
    ds.Edit();
    LoadRow();
}

bool ExecuteExamCorrection(TFormExamCorrection &ADialog, db::DataSet &AExams)
{
    ADialog.Prepare(AExams);
    const bool ok = ADialog.ShowModal() == mrOk;
    // A row that Save has posted is no longer in edit state, so it is not touched.
    if (!ok && AExams.State() == db::DataSetState::Edit)
        AExams.Cancel();
    return ok;
}

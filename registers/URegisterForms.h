#pragma once
// Small pieces the register dialogs share: a line editor bound to a field
// and added to a form layout, the state checks of a dataset being edited,
// committing a dataset's writes keeping its transaction's context, and a
// delete the window has already asked about.

#include <QList>
#include <QString>
#include <QStyledItemDelegate>

#include <functional>
#include <utility>

class QFormLayout;
class QHBoxLayout;
class QLineEdit;
class TFormZuvuBase;

namespace db {
class DataSet;
}

// A new QLineEdit (or AEditor) named "ed" + AField, bound to AField of
// ADataSet through AForm's bindings, as a row of ALayout; an unmasked
// editor takes no more characters than the column (of an open dataset).
QLineEdit *AddBoundLine(TFormZuvuBase &AForm, QFormLayout *ALayout, const QString &ACaption, db::DataSet &ADataSet,
                        const QString &AField, QLineEdit *AEditor = nullptr);
// The dialog's row of buttons: AOkCaption ("&Uložit", the default button)
// and "&Storno", right-aligned.
QHBoxLayout *DialogButtons(QWidget *AOwner, const QString &AOkCaption, std::function<void()> AOk,
                           std::function<void()> ACancel);
// Inserting or editing a row.
bool IsEditing(const db::DataSet &ADataSet);
// Cancels a row being inserted or edited.
void CancelEditing(db::DataSet &ADataSet);
// Posts the row being edited; when the post is refused the row is (again)
// in edit state and the error is raised.
void PostKeepingEdit(db::DataSet &ADataSet);
// Cancels the row and rolls its update transaction back keeping the
// context (when it has one that runs).
void CancelRollingBack(db::DataSet &ADataSet);
// Commits the dataset's update transaction keeping its context (when it
// has one that runs).
void CommitRetaining(db::DataSet &ADataSet);
// Deletes the current row, which the caller has confirmed (the central
// delete question is not asked again), and commits keeping the context.
void DeleteConfirmed(db::DataSet &ADataSet);

// A grid column of small pictures, left to right with equal gaps: for each
// (field, image) pair of the row whose value is filled (text not blank, a
// number above 0) the main window's 16-pixel image.
class TMContactIconsDelegate : public QStyledItemDelegate
{
public:
    TMContactIconsDelegate(db::DataSet &ADataSet, QList<std::pair<QString, int>> AImages, QObject *AParent);
    void paint(QPainter *APainter, const QStyleOptionViewItem &AOption, const QModelIndex &AIndex) const override;

private:
    db::DataSet &FDataSet;
    QList<std::pair<QString, int>> FImages;
};

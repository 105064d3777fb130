#pragma once
// The results of a protocol's exams entered before it is closed: a grid
// over the window's exam dataset with the columns the caller names; the
// result columns (1 passed, 0 failed, null not given) are chosen in the
// grid and coloured by their value, and "Prospěl" in its pop-up menu
// passes every result of the current row. "Uložit" saves and stays open
// for later, "Uzavřít" saves and lets the caller close the protocol,
// "Neukládat" throws the changes away. The basic courses use it; other
// windows give their own columns.

#include "core/UFormModalDialog.h"

#include <QAbstractTableModel>
#include <QStyledItemDelegate>

#include <vector>

class QAction;
class QPushButton;
class QTableView;

struct TCloseGridColumn
{
    QString Field;
    QString Caption;
    bool Result = false; // a pass/fail column the user fills in
    bool Editable = false; // another column the user types into (a date, a text)
};

// The chosen columns of an exam dataset; result and editable columns
// write into the dataset's row (the row being changed stays in edit state
// until another row is changed or the dialog saves).
class TExamResultsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    TExamResultsModel(db::DataSet &AExams, std::vector<TCloseGridColumn> AColumns, QObject *AParent = nullptr);

    int rowCount(const QModelIndex &AParent = QModelIndex()) const override;
    int columnCount(const QModelIndex &AParent = QModelIndex()) const override;
    QVariant data(const QModelIndex &AIndex, int ARole = Qt::DisplayRole) const override;
    QVariant headerData(int ASection, Qt::Orientation AOrientation, int ARole = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &AIndex) const override;
    bool setData(const QModelIndex &AIndex, const QVariant &AValue, int ARole = Qt::EditRole) override;

    bool IsResultColumn(int AColumn) const;
    bool IsEditableColumn(int AColumn) const;
    // Every result column of the row passed, and the row posted.
    void SetRowPassed(int ARow);
    // The pending row posted.
    void PostPending();

private:
    void EditRow(int ARow);

    db::DataSet &FExams;
    std::vector<TCloseGridColumn> FColumns;
};

// The pass/fail choice of a result cell.
class TResultDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *AParent, const QStyleOptionViewItem &AOption, const QModelIndex &AIndex) const override;
    void setEditorData(QWidget *AEditor, const QModelIndex &AIndex) const override;
    void setModelData(QWidget *AEditor, QAbstractItemModel *AModel, const QModelIndex &AIndex) const override;
};

class TFormCloseProtocolZakladni : public TFormModalDialog
{
    Q_OBJECT
public:
    TFormCloseProtocolZakladni(db::DataSet &AExams, std::vector<TCloseGridColumn> AColumns, QWidget *AParent = nullptr);

    // "Uložit": the pending change posted, committed keeping the context
    // (a failing commit is rolled back and raised), the rows read again;
    // ends with Cancel.
    void SaveResults();
    // "Uzavřít": saved, ends with OK.
    void SaveAndClose();
    // "Neukládat": the pending change cancelled, the transaction rolled
    // back keeping its context, the rows read again; ends with Cancel.
    void Discard();
    // The pop-up's "Prospěl" on the current row.
    void SetCurrentPassed();

    QTableView *cxGrid = nullptr;
    TExamResultsModel *Model = nullptr;
    QAction *ActionProspel = nullptr;
    QPushButton *btnUlozit = nullptr;
    QPushButton *btnUzavrit = nullptr;
    QPushButton *btnNeukladat = nullptr;

private:
    void Save();

    db::DataSet &FExams;
};

// The basic courses' close dialog on their exam dataset (number, name,
// theory, practice); true when the user chose "Uzavřít".
bool ExecuteCloseProtocolZakladni(db::DataSet &AExams);

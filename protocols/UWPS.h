#pragma once
// The lists of WPS and BPS documents: one MDI window per kind with the
// documents, their layer counts and pictures; new, edit, copy (under a
// temporary number "$#n" until the wizard saves it), delete with the
// count of the protocols that use the document, and printing.

#include "core/UMDIChild.h"
#include "core/base/METypes.h"

#include <functional>
#include <memory>

class QAction;
class QTableView;
class TMGridFilterModel;

namespace db {
class DataSet;
class DataSetModel;
class Transaction;
} // namespace db

class TFormWPS : public TFormMDIChild
{
    Q_OBJECT
public:
    explicit TFormWPS(TWPSType AType = wtWPS, QWidget *AParent = nullptr);
    ~TFormWPS() override;

    TWPSType WPSType() const { return FWPSType; }
    // "WPS" or "BPS": the table, its key column and the texts' word.
    QString Word() const;
    // The list query of the kind.
    static QString ListSQL(const QString &AWord);

    void InitForm() override;
    void RefreshForm() override;
    QString StatusText() const;
    void UpdateActions();

    void InsertDocument();
    void EditDocument();
    void CloneDocument();
    void DeleteDocument();
    void RefreshDocuments();
    // The protocols that name the document.
    int UsageCount(const QString &ANumber) const;
    // "$#" and one more than the highest temporary number (at least 2).
    QString TemporaryNumber() const;

    // The wizard of the kind (tests install their own).
    std::function<bool(db::DataSet &AHeader)> OnEditDocument;

    db::DataSet &Query() { return *IBCQueryWPS; }
    QTableView *Grid() const { return tvWPS; }
    QAction *InsertAction() const { return ActionInsertWPS; }
    QAction *EditAction() const { return ActionEditWPS; }
    QAction *DeleteAction() const { return ActionDeleteWPS; }
    QAction *CloneAction() const { return ActionCloneWPS; }
    QAction *PrintAction() const { return ActionPrintWPS; }
    QAction *PrintListAction() const { return ActionPrintWPSList; }
    QAction *RefreshAction() const { return ActionRefreshWPS; }
    // The grid's visible columns by caption, in order.
    QStringList ColumnCaptions() const;

protected:
    void DoPrint(const QVariant &AParams, bool APreview) override;

private:
    void BuildColumns();
    void Locate(const QString &ANumber);

    TWPSType FWPSType;
    std::unique_ptr<db::Transaction> IBCTrWPS;
    db::DataSet *IBCQueryWPS;
    db::DataSetModel *FModel;
    TMGridFilterModel *FFilter;
    QTableView *tvWPS;
    QAction *ActionInsertWPS, *ActionEditWPS, *ActionDeleteWPS, *ActionCloneWPS, *ActionPrintWPS,
        *ActionPrintWPSList, *ActionRefreshWPS;
};

// The BPS list: its own class, so that each kind has its one window.
class TFormBPS : public TFormWPS
{
    Q_OBJECT
public:
    explicit TFormBPS(QWidget *AParent = nullptr) : TFormWPS(wtBPS, AParent) {}
};

// The list of one kind: 0 WPS, 1 BPS.
void ShowWPS(int AKind);

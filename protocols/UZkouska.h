#pragma once
// The protocol model and the base of every exam-protocol window.
//
// TProtocol is the snapshot of one row of a window's protocol query that a
// node of the protocol tree carries: its kind (year or protocol), date,
// customer, closed flag, number and exam count. The tree, the action rules,
// the hints, the icons and the report parameters ask the node's object, so
// that each standard changes its tree by overriding a few operations.
//
// TFormZkouska is the list window that every standard's exam window
// derives from: the customer combo, the protocol tree (years, then
// protocols), the exam grid of the chosen protocol, the welder box, the
// exam-data box that the standard fills with its editors, the search page,
// and the protocol, exam and print actions with their rules. It leaves the
// data work of its kind to the virtual slots marked "the kind's".

#include "core/UMDIChild.h"
#include "core/base/METypes.h"
#include "protocols/UVezedoruIntF.h"

#include <QHash>
#include <QPoint>
#include <QStandardItem>
#include <QVariantMap>

#include <functional>
#include <memory>

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTabWidget;
class QTableView;
class QToolBar;
class QTreeView;
class TMLookupComboBox;
class TMPresetList;
class TWelderLookup;
struct TPrukazRec;
struct TWelderChangedRec;

namespace db {
class DataSet;
class DataSetModel;
class Transaction;
class Statement;
} // namespace db

class TProtocol;
// A protocol kind: makes an empty object of that kind.
using TProtocolClass = std::function<std::unique_ptr<TProtocol>()>;
template <class T>
TProtocolClass ProtocolClass()
{
    return [] { return std::unique_ptr<TProtocol>(new T); };
}

class TProtocol : public TVezedoruInterfacedObject, public IProtocol
{
public:
    TProtocol() = default;
    // Takes the values of ADataset's current row (Refresh(false)).
    TProtocol(TNodeType ANodeType, db::DataSet *ADataset);

    // Sets the kind and the dataset of an object made empty by its kind's
    // factory, then reads the row.
    void Init(TNodeType ANodeType, db::DataSet *ADataset);

    virtual void Assign(const TProtocol &ASource);
    // A new object of this class with these values.
    std::unique_ptr<TProtocol> Clone() const;
    // Reads the values of the dataset's current row; with ARefreshDataset
    // the row is read again from the database first. A column the query
    // lacks keeps its earlier value. The dataset stays on its record.
    virtual void Refresh(bool ARefreshDataset);

    bool CompareData(const IProtocol &AData) const override;
    QString GetCaption() const override;
    bool GetCanDelete() const override { return !FClosed; }
    bool GetCanEdit() const override { return !FClosed; }
    bool GetCanPrint() const override { return true; }
    virtual bool GetCanUnlock() const { return true; }
    QString GetHint() const override;
    int GetImageIndex() const override;

    bool GetClosed() const override { return FClosed; }
    TCustomer GetCustomer() const override { return FCustomer; }
    TReportParams GetCustomerReportParams() const override;
    QDateTime GetDate() const override { return FDate; }
    TNodeType GetNodeType() const override { return FNodeType; }
    int GetProtocolNumber() const override { return FProtocolNumber; }
    TReportParams GetProtocolReportParams() const override;
    int GetRecordCount() const override { return FRecordCount; }
    int GetYear() const override { return FDate.date().year(); }

    db::DataSet *Dataset() const { return FDataset; }

protected:
    // An empty object of the same class (for Clone): a kind overrides it.
    virtual std::unique_ptr<TProtocol> NewInstance() const { return std::make_unique<TProtocol>(); }
    // The value of AField when the dataset has it.
    bool ReadField(const QString &AField, QVariant &AValue) const;
    static QDateTime ToDateTime(const QVariant &AValue);

    TNodeType FNodeType = ntProtocol;
    db::DataSet *FDataset = nullptr;
    QDateTime FDate;
    TCustomer FCustomer;
    bool FClosed = false;
    int FProtocolNumber = 0;
    int FRecordCount = 0;
};

// A node of the protocol tree: it owns its protocol object.
class TProtocolItem : public QStandardItem
{
public:
    explicit TProtocolItem(std::unique_ptr<TProtocol> AProtocol);
    TProtocol *Protocol() const { return FProtocol.get(); }
    // The sort of the tree: years by year, protocols by number.
    bool operator<(const QStandardItem &AOther) const override;
    QVariant data(int ARole) const override;

private:
    std::unique_ptr<TProtocol> FProtocol;
};

// The text of an exam's result (C_PROSPEL): null "nezadáno", a true value
// (1 or any other) "vyhověl", 0 or false "nevyhověl".
QString ProspelText(const QVariant &AValue);

// The fixed conditions of the welder dataset and the search dataset.
enum class TWelderCondition { wcNone, wcRC, wcIDSvarece };
enum class TFindCondition { fcNone, fcRC, fcPrijmeni };

class TFormZkouska : public TFormMDIChild
{
    Q_OBJECT
public:
    explicit TFormZkouska(QWidget *AParent = nullptr);
    ~TFormZkouska() override;

    void RefreshForm() override;

    // The personal-data consent over the protocol's welders (print kind 5);
    // AMaster's current row is the protocol, whose customer is named.
    static std::function<void(db::DataSet &ADataSet, const db::DataSet &AMaster)> ShowPersonalAgreementHook;

    // ---- slots of the window -------------------------------------------
    virtual void cbxOdberChange();
    virtual bool GetCanInsertZkouska() const;
    virtual void SetCanInsertZkouska(bool AValue);
    virtual void LoadCustomerList();
    virtual void LoadProtocols();
    virtual void ClearWelder();
    virtual bool EditZkouska();
    virtual void SaveCustomer();
    // The kind's: prepare the exam editors for the welder now loaded.
    virtual void WelderLoaded(bool ALoaded, bool AForeigner, const QString &AState) = 0;
    virtual void SetCloseProtocolParams(const TProtocol &AProtocol);
    virtual bool DeleteProtocol() = 0;
    virtual bool EditProtocol() = 0;
    virtual QStandardItem *NewProtocol() = 0;
    virtual bool LocateProtocol(QStandardItem *ANode) = 0;
    virtual void SaveZkouska() = 0;
    virtual QString GetCourseName() const = 0;

    // ---- services for the kinds -----------------------------------------
    QStandardItem *AddYearNode(int AYear, db::DataSet *ADataset);
    QStandardItem *AddProtocolNode(QStandardItem *AYearNode, const TProtocolClass &AProtClass, db::DataSet *ADataset);
    // A new protocol row just saved: read again as stored, then its year
    // node (C_ROK) and a protocol node of AProtClass; answers the latter.
    QStandardItem *AddSavedProtocolNode(const TProtocolClass &AProtClass);
    // Deletes the protocol query's current row and commits keeping the
    // context; a failure rolls back the same way and raises again.
    bool DeleteProtocolRow();
    void ResyncProtocol();
    void LoadCustomers();
    void ApplyFilter();
    // The customer chosen in the combo (a kind keyed otherwise maps its key).
    virtual TCustomer GetSelectedCustomer() const;
    QStandardItem *GetSelectedNode() const;
    QStandardItem *GetSelectedProtocolNode() const;
    TProtocol *GetSelectedProtocol() const;
    static TProtocol *GetNodeProtocol(const QStandardItem *ANode);
    static bool IsProtocolNode(const QStandardItem *ANode);
    static bool IsYearNode(const QStandardItem *ANode);
    QVariant GetCustomerPIN() const;
    void SetCustomerPIN(const QVariant &AValue);
    int UpdateWelderIDsFromANB();
    void BookWelderCard(db::Transaction &ATransaction, TPrukazRec &ACard);
    // A new exam row of a course posted, the welder's card booked in the
    // same transaction and both committed (keeping the context): both are
    // kept or neither.
    void PostExamWithCard(db::DataSet &AExams, db::Transaction &ATransaction);
    // After a failed exam save: the row cancelled, the transaction rolled
    // back (keeping the context) and the exams read again.
    static void UndoExamSave(db::DataSet &AExams, db::Transaction &ATransaction);
    // The close action of a course window takes the results first: AClose
    // runs the kind's close dialog over the exams and answers whether the
    // course is to be closed.
    void CloseThroughResults(const std::function<bool(db::DataSet &)> &AClose);
    bool LoadWelder();
    void SelectNode(QStandardItem *ANode);
    // Rebuilds the tree from the protocol query for the chosen customer:
    // a year node per C_ROK, a protocol node of AProtClass per row (what
    // every kind's LoadProtocols does after the inherited call).
    void FillProtocolTree(const TProtocolClass &AProtClass);
    QStandardItem *LastProtocolNode() const;
    void SortTree();
    // Whether the filter hides the node now.
    bool IsNodeHidden(const QStandardItem *ANode) const;

    // ---- the actions -----------------------------------------------------
    void RefreshProtocols();
    void NewProtocolAction();
    void EditProtocolAction();
    void DeleteProtocolAction();
    void CloseProtocolAction();
    void UnlockProtocolAction();
    void FilterProtocolsAction();
    void SaveZkouskaAction();
    void EditZkouskaAction();
    void DeleteZkouskaAction();
    void FindRC();
    void FindPrijmeni();
    void InsertNewWelderAction();
    void EditWelderAction();
    void FindWelderButton();
    // The welder of a dropped exam row; false when refused.
    bool DropWelder(qint64 AWelderID);
    // The welder dialog saved a welder somewhere in the program.
    void WelderChanged(const TWelderChangedRec &ARec);
    // Enables the actions by their rules (a kind may add its own).
    virtual void UpdateActions();

    // ---- components ------------------------------------------------------
    QTabWidget *PageControl1 = nullptr;
    QWidget *tsZkousky = nullptr;
    QWidget *tsFind = nullptr;
    TMLookupComboBox *cbxOdber = nullptr;
    QLabel *sbProtocol = nullptr;
    QToolBar *dxBarProtocols = nullptr;
    QTreeView *cxtvProtocols = nullptr;
    QStandardItemModel *FTreeModel = nullptr;
    QTableView *tvWelder = nullptr;
    QGroupBox *gbWelder = nullptr;
    QLineEdit *cxDBbeIDSvarece = nullptr;
    QLineEdit *cxDBteC_Jmeno = nullptr;
    QLineEdit *cxDBteZamestnavatel = nullptr;
    QLineEdit *cxDBteC_Prukaz = nullptr;
    QLineEdit *cxmeRC = nullptr;
    QLineEdit *cxmeRC1 = nullptr;
    QPushButton *btnNewWelder = nullptr;
    QPushButton *btnEditWelder = nullptr;
    QPushButton *btnFindWelder = nullptr;
    QGroupBox *gbZkouska = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnNewProtocol = nullptr;
    QLineEdit *cxmeFindRC = nullptr;
    QLineEdit *cxteFindPrijmeni = nullptr;
    QTableView *tvFindZkouska = nullptr;

    std::unique_ptr<db::Transaction> pFIBTransactionProtokoly;
    std::unique_ptr<db::Transaction> pFIBTransactionFindZkouska;
    std::unique_ptr<db::Transaction> pFIBTransactionOsobni;
    db::DataSet *pFIBDataSetProtokoly = nullptr;
    db::DataSet *pFIBDataSetZkousky = nullptr;
    db::DataSet *pFIBDataSetOsobni = nullptr;
    db::DataSet *pFIBDataSetFindZkouska = nullptr;
    db::DataSet *pFIBDataSetAccept = nullptr;
    db::DataSetModel *DataSourceZkousky = nullptr;
    db::DataSetModel *DataSourceFindZkouska = nullptr;
    // The close procedure's name, given by the kind, and the values of its
    // input parameters for the next call.
    QString UzavriProtokolProcedure;
    QVariantMap UzavriProtokolParams;
    TMPresetList *dxmdOdber = nullptr;

    QAction *ActionNewProtocol = nullptr;
    QAction *ActionEditProtocol = nullptr;
    QAction *ActionDeleteProtocol = nullptr;
    QAction *ActionCloseProtocol = nullptr;
    QAction *ActionUnlockProtocol = nullptr;
    QAction *ActionFilterProtocols = nullptr;
    QAction *ActionRefreshProtocols = nullptr;
    QAction *ActionPreviewProtocol = nullptr;
    QAction *ActionPreviewCertificate = nullptr;
    QAction *ActionPreviewCards = nullptr;
    QAction *ActionPrintClassBook = nullptr;
    QAction *ActionPreviewAccept = nullptr;
    QAction *ActionPreviewWeldersList = nullptr;
    QAction *ActionSaveZkouska = nullptr;
    QAction *ActionInsertNewWelder = nullptr;
    QAction *ActionEditWelder = nullptr;
    QAction *ActionEditZkouska = nullptr;
    QAction *ActionDeleteZkouska = nullptr;
    QAction *ActionOpenWelderEx = nullptr;
    QAction *ActionEditWelderEx = nullptr;
    QAction *ActionSelectPrintAllZk = nullptr;
    QAction *ActionUnselectPrintAllZk = nullptr;
    QAction *ActionRefreshExams = nullptr;
    QAction *ActionFindRC = nullptr;
    QAction *ActionFindPrijmeni = nullptr;

protected:
    void InitForm() override;
    void DoPrint(const QVariant &AParams, bool APreview) override;
    void DoEnterAsTab(QObject *ASender, QWidget *AControl, bool &AHandled) override;
    bool event(QEvent *AEvent) override;
    void closeEvent(QCloseEvent *AEvent) override;
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

    // Switches the welder dataset to one condition (closing it) unless that
    // one is applied already.
    void SetWelderCondition(TWelderCondition ACondition);
    void SetFindCondition(TFindCondition ACondition);
    // Shows the welder dataset's row in the box's data editors.
    void ShowWelderData();
    void SetRCError(bool AError);
    // Whether the number of selected exam rows is above 0.
    bool HasSelectedExams() const;
    // The input parameters of the close procedure, from the catalogue.
    QStringList CloseProcedureParams() const;

public:
    TWelderLookup &WelderLookup() { return *FLookup; }


    bool FAllowTechnologist = false;
    bool FAllowSchool = false;

private:
    void BuildWidgets();
    void BuildActions();
    QAction *MakeAction(const QString &ACaption, const QString &AHint, void (TFormZkouska::*ASlot)());
    void PostWelderLookup();
    void ExamControlsEnabled(bool AEnabled);

    TWelderCondition FWelderCondition = TWelderCondition::wcNone;
    TFindCondition FFindCondition = TFindCondition::fcNone;
    QString FFindSelectSQL;
    std::unique_ptr<TWelderLookup> FLookup;
    QHash<QString, QVariant> FCustomerPINs;
    QPoint FDragStart; // where a drag in the exam grid started
};

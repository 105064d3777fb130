#pragma once
// The layer of the ČSN 05 0705 exam windows (periodic safety exams, trained
// workers, basic courses) on the base exam window: while an exam is
// entered, the welder's basic exams (D705) and trainings (D705ZASKOLENI)
// are shown in the exam box with their validity, and can be added,
// corrected or deleted there, committed at once in the welder's
// transaction. The protocol class of these windows reads the protocol
// number, exam date, exam count and closed flag of every row.

#include "core/UMGridStyles.h"
#include "protocols/UZkouska.h"

#include <QStyledItemDelegate>

class QTabWidget;
class TMEWeldersBaseExam;

class TProtocol705 : public TProtocol
{
public:
    using TProtocol::TProtocol;
    // The inherited reading, then PROTOKOL, DATUMZKOUSKY (before DATUM),
    // POCETZKOUSEK and UZAVRENO of the same row.
    void Refresh(bool ARefreshDataset) override;

protected:
    std::unique_ptr<TProtocol> NewInstance() const override { return std::make_unique<TProtocol705>(); }
};

// The date until which a basic exam or a training of the designation
// AZkouska is valid: the expiry the designation gives from the welder's
// last safety re-training of its safety norm (the column SafetyFieldName
// of the welder's row). Null when the welder has no such date, the column
// holds a placeholder (a day number of 20 or less) or anything fails.
QVariant BaseExamValidity(const QString &AZkouska, const db::DataSet &AWelder);
// The style of a validity: none given → DontKnow, past → Error, less than
// 60 days ahead → DontKnow, later → None.
TMGridStyle D705ValidityStyle(const QVariant &AValue, const QDateTime &ANow);

// Paints a validity column by D705ValidityStyle.
class TD705ValidityDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };

protected:
    void initStyleOption(QStyleOptionViewItem *AOption, const QModelIndex &AIndex) const override;
};

class TFormZkouska705 : public TFormZkouska
{
    Q_OBJECT
public:
    explicit TFormZkouska705(QWidget *AParent = nullptr);
    ~TFormZkouska705() override;

    // Opens the visible levels' records for the loaded welder, or closes
    // both.
    void WelderLoaded(bool ALoaded, bool AForeigner, const QString &AState) override;

    // A level shown or hidden; set before InitForm. A hidden level's
    // dataset gets no select and is never opened.
    void SetZakladniVisible(bool AValue);
    void SetZaskoleniVisible(bool AValue);
    bool ZakladniVisible() const { return FZakladniVisible; }
    bool ZaskoleniVisible() const { return FZaskoleniVisible; }

    void NewD705Zakladni();
    void EditD705Zakladni();
    void DeleteD705Zakladni();
    void NewD705Zaskoleni();
    void EditD705Zaskoleni();
    void DeleteD705Zaskoleni();
    void UpdateD705Actions();

    QTabWidget *cxGridD705 = nullptr;
    QTableView *tvD705Zakladni = nullptr;
    QTableView *tvD705Zaskoleni = nullptr;
    db::DataSet *pFIBDataSetD705Zakladni = nullptr;
    db::DataSet *pFIBDataSetD705Zaskoleni = nullptr;
    TD705ValidityDelegate *ValidityZakladni = nullptr;
    TD705ValidityDelegate *ValidityZaskoleni = nullptr;

    QAction *ActionNewD705Zakladni = nullptr;
    QAction *ActionEditD705Zakladni = nullptr;
    QAction *ActionDeleteD705Zakladni = nullptr;
    QAction *ActionNewD705Zaskoleni = nullptr;
    QAction *ActionEditD705Zaskoleni = nullptr;
    QAction *ActionDeleteD705Zaskoleni = nullptr;

protected:
    void InitForm() override;

private:
    void SetupDataset(db::DataSet &ADataSet, const QString &ATable);
    void NewRecord(db::DataSet &ADataSet, bool (*AEdit)(db::DataSet &));
    void EditRecord(db::DataSet &ADataSet, bool (*AEdit)(db::DataSet &));
    void DeleteRecord(db::DataSet &ADataSet);
    void OpenRecords(db::DataSet &ADataSet);

    bool FZakladniVisible = true;
    bool FZaskoleniVisible = true;
};

#pragma once
// The course-based layer of the exam window: the EN and ISO exams are held
// in courses (AKURZYUREDNI, one row per course of a school or
// technologist) shared by the five EN exam tables. The protocol tree lists
// the chosen customer's courses, the exam grid shows the exams of the one
// table the concrete window names (FOsvTableName, set from its kind, never
// from data), and the exam box adds the exam number, the employer, the
// request for a new welder card and the assignment of a welder stamp.
//
// The concrete window supplies the exam kind, the table, the protocol class
// of its course nodes, SaveZkouska and GetCourseName.

#include "protocols/UZkouska.h"

class QCheckBox;
class QComboBox;

// A course node: the course number, " - " and the exam date.
class TProtocolUredni : public TProtocol
{
public:
    using TProtocol::TProtocol;
    QString GetCaption() const override;

protected:
    std::unique_ptr<TProtocol> NewInstance() const override { return std::make_unique<TProtocolUredni>(); }
};

class TFormZkouskaUredni : public TFormZkouska
{
    Q_OBJECT
public:
    // AExamType 4-8 and its exam table (one of the five EN tables; any
    // other name raises).
    TFormZkouskaUredni(TTypZkousky AExamType, const QString &AOsvTableName, QWidget *AParent = nullptr);

    TTypZkousky ExamType() const { return FExamType; }
    const QString &OsvTableName() const { return FOsvTableName; }

    // The datasets' statements, the stamp insert, the editors' lengths,
    // then the courses read.
    void InitForm() override;
    // The base handling, then the next free exam number of the customer.
    void cbxOdberChange() override;
    void LoadProtocols() override;
    QStandardItem *NewProtocol() override;
    bool EditProtocol() override;
    bool DeleteProtocol() override;
    // Positions the course dataset on the node's course; the status shows
    // "date, N zkoušek".
    bool LocateProtocol(QStandardItem *ANode) override;
    void ClearWelder() override;
    void WelderLoaded(bool ALoaded, bool AForeigner, const QString &AState) override;

    // The stamp check box ticked or unticked.
    void RazidloClicked();
    // The customer's next exam number (highest over the five EN tables of
    // its series + 1): a proposal, checked again when an exam is saved.
    int NextExamNumber();

    QLineEdit *cxmeProtokol = nullptr;
    QCheckBox *cxcbVydatPrukaz = nullptr;
    QComboBox *cxlcbZamestnavatel = nullptr;
    QCheckBox *cxcbRazidlo = nullptr;
    QLineEdit *cxteRazidlo = nullptr;
    QTableView *cxGridDEN = nullptr;
    db::DataSet *pFIBDataSetD = nullptr;
    db::DataSetModel *DataSourceD = nullptr;

protected:
    // Requires the stamp number when the box is ticked and inserts the
    // stamp row for the welder of the box in ATransaction (the exams'
    // transaction: it is committed or rolled back with the exam).
    void InsertStamp(db::Transaction &ATransaction);
    // The exam-box form the concrete window adds its editors to.
    class QFormLayout *ExamForm() const { return FExamForm; }

    TTypZkousky FExamType;
    QString FOsvTableName;
    TProtocolClass FProtocolClass = ProtocolClass<TProtocolUredni>();

private:
    QFormLayout *FExamForm = nullptr;
};

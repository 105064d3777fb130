#pragma once
// TPG 927 04 exams: the courses of gas-pipeline plastics welders held by a
// school with an ATB number for plastics. The customer combo lists those
// schools by their ATB; a course (APROTOKOLYTPG927) is keyed by ATB and
// course number, its exams (ATPG927) carry the designation, the exam kind,
// the certificate number and the exam number of the school's series. The
// exam box shows the welder's own TPG 927 04 records (DTPG927) with their
// validity; a record can be taken over for the next exam (its designation,
// certificate and the follow-up kind).

#include "protocols/UZkouska.h"

class QCheckBox;
class QComboBox;
class QTabWidget;

// A course node: the base protocol with the course's ATB, test system,
// technologist and instructor.
class TProtocolTPG927 : public TProtocol
{
public:
    using TProtocol::TProtocol;
    void Assign(const TProtocol &ASource) override;
    // The inherited reading, then ATB, TYPSYSTEMU and the trimmed
    // TECHNOLOG and INSTRUKTOR of the same row.
    void Refresh(bool ARefreshDataset) override;
    // "Kurz č. %d v systému %s" for a course; a year as inherited.
    QString GetCaption() const override;
    QString GetHint() const override;

    int ATB() const { return FATB; }
    const QVariant &TestSystem() const { return FTestSystem; }

protected:
    std::unique_ptr<TProtocol> NewInstance() const override { return std::make_unique<TProtocolTPG927>(); }

private:
    int FATB = 0;
    QVariant FTestSystem;
    QString FTechnolog;
    QString FInstruktor;
};

class TFormZkouskaTPG927 : public TFormZkouska
{
    Q_OBJECT
public:
    explicit TFormZkouskaTPG927(QWidget *AParent = nullptr);

    void InitForm() override;
    void RefreshForm() override;
    // The presets' plastics schools (ATB), the stored choice or the first;
    // none, or any error, closes the window and raises.
    void LoadCustomerList() override;
    // The tree of the chosen ATB; the exam number proposed.
    void LoadProtocols() override;
    void ClearWelder() override;
    bool EditZkouska() override;
    // The chosen ATB kept in the window's settings.
    void SaveCustomer() override;
    void WelderLoaded(bool ALoaded, bool AForeigner, const QString &AState) override;
    void SetCloseProtocolParams(const TProtocol &AProtocol) override;
    bool DeleteProtocol() override;
    bool EditProtocol() override;
    QStandardItem *NewProtocol() override;
    bool LocateProtocol(QStandardItem *ANode) override;
    void SaveZkouska() override;
    QString GetCourseName() const override;
    // The school that holds the chosen ATB (empty without a choice).
    TCustomer GetSelectedCustomer() const override;

    // The chosen ATB, Null without a choice.
    QVariant SelectedATB() const;
    // The school's next exam number (a proposal: checked again at save).
    int NextExamNumber() const;
    // The designation editor's value changed: the welder's latest valid
    // record of that designation is taken over.
    void ZkouskaChanged();
    // Takes over the certificate record at ARow (designation, follow-up
    // kind, certificate number) when its designation, validity and kind
    // are given; a failure empties the kind and certificate editors.
    void ProlongRecord(int ARow);
    // The close dialog first; only its "Uzavřít" leads to the close.
    void CloseTPG927Protocol();

    void InsertDTPG927Exam();
    void EditDTPG927Exam();
    void DeleteDTPG927Exam();
    void ProlongDTPGExam();
    void UpdateDTPG927Actions();

    QTabWidget *cxGridDTPG927 = nullptr;
    QTableView *tvDTPG927 = nullptr;
    db::DataSet *pFIBdsDTPG927 = nullptr;
    QLineEdit *cxteZkouska = nullptr;
    QLineEdit *cxteOsvedceni = nullptr;
    TMLookupComboBox *cxlcbTypZkousky = nullptr;
    QLineEdit *cxmeCisloZkousky = nullptr;
    QComboBox *cxlcbZamestnavatel = nullptr;
    QCheckBox *cxcbOpakovanaZkouska = nullptr;

    QAction *ActionPreviewRequestForExam = nullptr;
    QAction *ActionInsertDTPG927Exam = nullptr;
    QAction *ActionEditDTPG927Exam = nullptr;
    QAction *ActionDeleteDTPG927Exam = nullptr;
    QAction *ActionProlongDTPGExam = nullptr;

protected:
    void DoPrint(const QVariant &AParams, bool APreview) override;

private:
    QAction *RecordAction(const QString &ACaption, const QString &AHint, void (TFormZkouskaTPG927::*ASlot)());
    QString SettingsKey() const;
    static QString StoredATBName() { return QStringLiteral("ATB"); }

    QString FAppliedZkouska;
};

// Opens the window or brings it to the front.
void ShowZkouskyTPG927();

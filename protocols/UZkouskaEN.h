#pragma once
// The EN and ISO exam windows: one list window class for the five exam
// kinds (EN 287/ISO 9606, ISO 14732, ISO 13585, EN 13067, ISO 17660), each
// kind with its own exam table and at most one open window. A new exam is
// started in the exam box (exam number, identity document, employer, card
// request, stamp) and its designation entered in the kind's exam-record
// dialog; the exam, its stamp and the welder's booked card are saved in one
// commit. Saved exams are corrected through TFormOpravaEN.

#include "core/UMGridStyles.h"
#include "protocols/UZkouskaUredni.h"

#include <functional>

class QComboBox;
class QStyledItemDelegate;

// What a kind of EN exam differs in.
struct TENExamKind
{
    TTypZkousky Kind;
    QString Table;
    QString Caption;
    QString ProtocolReport;
};

// The kind's row (kinds 4-8; any other raises "Chybný typ zkoušky").
const TENExamKind &ENExamKind(TTypZkousky AKind);

// The style of a certificate's validity in the welder's EN records: none
// → DontKnow; before ANow (the time of day counts) → Error; before ANow + 60
// days → DontKnow; later → Default.
TMGridStyle ENValidityStyle(const QVariant &AValidity, const QDateTime &ANow);

// A course node of the EN windows: its hint gives number, date and count.
class TProtocolEN : public TProtocolUredni
{
public:
    using TProtocolUredni::TProtocolUredni;
    QString GetHint() const override;

protected:
    std::unique_ptr<TProtocol> NewInstance() const override { return std::make_unique<TProtocolEN>(); }
};

class TFormZkouskaEN : public TFormZkouskaUredni
{
    Q_OBJECT
public:
    explicit TFormZkouskaEN(TTypZkousky AExamType, QWidget *AParent = nullptr);

    void InitForm() override;
    void RefreshForm() override;
    QString GetCourseName() const override;
    void WelderLoaded(bool ALoaded, bool AForeigner, const QString &AState) override;
    // Required values, the number checked again, the stamp, the exam row
    // through the record dialog, the card booked for a school's welder, one
    // commit; anything failing (a cancelled dialog silently) leaves none
    // of them.
    void SaveZkouska() override;
    bool EditZkouska() override;

    // The kind's record dialog on the new row (by default the exam-record
    // dialog of the kind); true when confirmed.
    std::function<bool(TTypZkousky, db::DataSet &)> EditExamRecord;
    // The clock of the validity colours.
    std::function<QDateTime()> Now;

    QTableView *tvDEN = nullptr;
    QLabel *lblTypDokladu = nullptr;
    QComboBox *cxcbTypDokladu = nullptr;
    QLineEdit *cxteCisloDokladu = nullptr;
    // Only where the kind has them (none of the WPS actions for EN 13067,
    // the welding record only for it).
    QAction *ActionEditExamWPS = nullptr;
    QAction *ActionPrintWPS = nullptr;
    QAction *ActionPreviewWeldProtocolEN13067 = nullptr;

protected:
    void DoPrint(const QVariant &AParams, bool APreview) override;

private:
    void UpdateENActions();
    void EditExamWPS();
    void ApplyColumns();
    // The protocol report of the window's kind for the selected course.
    QString ProtocolReportName() const;
};

// Opens the window of the kind, or brings the open one to the front;
// ACreated tells whether it was made (and initialised) now.
TFormZkouskaEN *OpenZkouskaENForm(TTypZkousky AExamType, bool &ACreated);

// EN 287 and ISO 9606.
void ShowZkouskyEN287();
// EN ISO 14732.
void ShowZkouskyEN1418();
// EN ISO 17660.
void ShowZkouskyEN17660();
// EN ISO 13585.
void ShowZkouskyEN13133();
// EN 13067.
void ShowZkouskyEN13067();

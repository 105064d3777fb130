#pragma once
// The header dialog of a course protocol (trained workers, basic courses):
// the course's dates, hours, designation (whose presets fill the title and
// hours), exam date, board (the chairman and the first two members offered
// from the most frequent names of earlier protocols), place and note, on
// two pages; the kind adds its own editors and says which values are
// required and what a designation without presets does.

#include "protocols/UEditProtocolHeader.h"
#include "protocols/UProtocolPresets.h"

#include <utility>
#include <vector>

class QComboBox;
class QDateEdit;
class QFormLayout;
class QPlainTextEdit;
class QTabWidget;

// What a course kind's header differs in.
struct TCourseHeaderKind
{
    TProtocolHeaderKind Header;
    TDesignationPresetKind Presets;
    QString PresetList;      // the presets list its designation box offers
    QString CustomerLabel;   // "Technolog:", "Škola:"
    QString CustomerFormat;  // "%1/%2" of ZO and EVCISLO (three digits)
    int DesignationUse = 0;  // MEBaseExamFlags of the designation check
    bool ClearWithoutPresets = false; // a designation without presets clears the title and hours
};

class TFormEditCourseHeader : public TFormEditProtocolHeader
{
    Q_OBJECT
public:
    explicit TFormEditCourseHeader(TCourseHeaderKind AKind, QWidget *AParent = nullptr);

    // The designation was chosen or typed: while the row is edited or
    // inserted its presets fill the title and hours (see the kind).
    void ZkouskaChanged();

    QTabWidget *PageControl = nullptr;
    QLineEdit *cxteCustomer = nullptr;
    QDateEdit *cxDBdeZacatek = nullptr;
    QDateEdit *cxDBdeKonec = nullptr;
    QLineEdit *cxDBteTeorie = nullptr;
    QLineEdit *cxDBtePraxe = nullptr;
    QComboBox *cxDBlcbZkouska = nullptr;
    QDateEdit *cxDBdeDatumZkousky = nullptr;
    QComboBox *cxDBcbPredseda = nullptr;
    QComboBox *cxDBcbKomise1 = nullptr;
    QComboBox *cxDBcbKomise2 = nullptr;
    QLineEdit *cxDBteKomise3 = nullptr;
    QPlainTextEdit *cxDBMemoNazev = nullptr;
    QLineEdit *cxDBteMistoZkousky = nullptr;
    QPlainTextEdit *cxDBMemoPoznamka = nullptr;

protected:
    // The first page's and the second page's form, for the kind's editors.
    QFormLayout *BasicPage() const { return FBasic; }
    QFormLayout *OtherPage() const { return FOther; }
    const TCourseHeaderKind &CourseKind() const { return FCourseKind; }

    void BindEditors(db::DataSet &AProtocols) override;
    // The customer's usual place of the exam.
    void PrepareNewRow(db::DataSet &AProtocols) override;
    QString EditCaption() const override;
    // The required values in the kind's order, the place when closing, then
    // the designation check (its Yes returns to the designation: false).
    bool ValidateProtocol() override;
    // The kind's required editors with their messages, in order.
    virtual std::vector<std::pair<QWidget *, QString>> RequiredControls() const = 0;

private:
    QComboBox *ProposalCombo(QWidget *AParent);
    QString CustomerText() const;

    TCourseHeaderKind FCourseKind;
    QFormLayout *FBasic = nullptr;
    QFormLayout *FOther = nullptr;
    QString FAppliedZkouska;
};

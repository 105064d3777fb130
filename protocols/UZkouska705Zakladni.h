#pragma once
// Basic courses: a school's protocols of its basic welding courses, one
// row per examined welder with his exam number (per school, or in a series
// the school shares with others), employer and card request. Results are
// entered in the correction or close dialog; exam numbers not given are
// assigned before the protocol or exam sheet is printed and before the
// protocol is closed.

#include "protocols/UZkouska705Course.h"

class QCheckBox;
class QComboBox;

class TProtocolZakladni : public TProtocol705Course
{
public:
    using TProtocol705Course::TProtocol705Course;
    void Assign(const TProtocol &ASource) override;
    // The course protocol's reading, then PREDSEDA (trimmed).
    void Refresh(bool ARefreshDataset) override;
    QString GetHint() const override;

protected:
    std::unique_ptr<TProtocol> NewInstance() const override { return std::make_unique<TProtocolZakladni>(); }

private:
    QString FExaminer;
};

class TFormZakladni : public TFormZkouska705Course
{
    Q_OBJECT
public:
    explicit TFormZakladni(QWidget *AParent = nullptr);

    // The window's datasets, the welder box emptied, the protocols read.
    void InitForm() override;
    void RefreshForm() override;
    void LoadProtocols() override;
    void ClearWelder() override;
    bool EditZkouska() override;
    void WelderLoaded(bool ALoaded, bool AForeigner, const QString &AState) override;
    void SaveZkouska() override;

    // The exams of the selected protocol without a number get the next
    // numbers of the school's series in the order they were entered, after
    // one question (No ends the action silently).
    void AssignMissingExamNumbers();
    // The window's close: numbers assigned, the results entered in the
    // close dialog, and on its "Uzavřít" the protocol closed.
    void CloseZakladniProtocol();
    // The school's next exam number (highest of its series + 1).
    int NextExamNumber();

    QLineEdit *cxteCisloZkousky = nullptr;
    QLineEdit *cxmeCisloZkousky = nullptr;
    QComboBox *cxlcbZamestnavatel = nullptr;
    QCheckBox *cxcbxVydatPrukaz = nullptr;
    QAction *ActionPreviewZkList = nullptr;

protected:
    void DoPrint(const QVariant &AParams, bool APreview) override;
    bool EditHeader(db::DataSet &AProtocols) override;
    TProtocolClass CourseProtocolClass() const override { return ProtocolClass<TProtocolZakladni>(); }
    QString CourseTitle() const override { return QStringLiteral("Základní kurz svařování"); }

private:
    // ZO, DIVIZE, EVCISLO, PROTOKOL of the selected protocol.
    TReportParams ProtocolVariables() const;
};

// Opens the list window or brings it to the front.
void ShowZakladni();

#pragma once
// Trained workers: the protocols of a technologist's courses for workers
// trained for single welding tasks, one row per examined worker with his
// exam number (running per technologist across all his protocols) and his
// certificate card. Prints: protocol, certificates, cards, class book,
// list of participants. These protocols are not sent to the national body.

#include "protocols/UZkouska705Course.h"

class QCheckBox;
class QComboBox;

class TProtocolDelnici : public TProtocol705Course
{
public:
    using TProtocol705Course::TProtocol705Course;
    void Assign(const TProtocol &ASource) override;
    // The course protocol's reading, then ORGANIZACE (trimmed) and ANBID.
    void Refresh(bool ARefreshDataset) override;
    bool GetCanUnlock() const override { return !GetExported(); }
    QString GetHint() const override;
    int GetImageIndex() const override;

    bool GetExported() const;
    const QString &Organizace() const { return FOrganizace; }

protected:
    std::unique_ptr<TProtocol> NewInstance() const override { return std::make_unique<TProtocolDelnici>(); }

private:
    QVariant FANBID;
    QString FOrganizace;
};

class TFormDelnik : public TFormZkouska705Course
{
    Q_OBJECT
public:
    explicit TFormDelnik(QWidget *AParent = nullptr);

    void cbxOdberChange() override;
    void ClearWelder() override;
    bool EditZkouska() override;
    void WelderLoaded(bool ALoaded, bool AForeigner, const QString &AState) override;
    void SaveZkouska() override;

    // "Prospěl" ticked: the next certificate and exam numbers; unticked:
    // both emptied.
    void ProspelChanged();
    // The technologist's next exam number: his highest + 1 over all his
    // protocols.
    int NextExamNumber();
    // The report of the cards by the setting PrintCardsDelniciRotated.
    static QString CardsReportName();

    QComboBox *cxlcbOrganizace = nullptr;
    QCheckBox *cxcbxProspel = nullptr;
    QLineEdit *cxmeOsvedceni = nullptr;
    QLineEdit *cxmeCisloZkousky = nullptr;
    QAction *ActionSendProtocolOnline = nullptr;

    // The window's datasets, the welder box emptied, the protocols read.
    void InitForm() override;

protected:
    void DoPrint(const QVariant &AParams, bool APreview) override;
    bool EditHeader(db::DataSet &AProtocols) override;
    TProtocolClass CourseProtocolClass() const override { return ProtocolClass<TProtocolDelnici>(); }
    QString CourseTitle() const override { return QStringLiteral("Zaškolení pracovníků"); }
    // The organisation box shows the protocol's organisation.
    void ProtocolLocated(TProtocol *AProtocol) override;

private:
    // The passed exam's checks before it is written; false when the user
    // chose to correct the certificate number. AUpdateSeries: whether the
    // certificate series takes the typed number.
    bool CheckPassedExam(bool &AUpdateSeries);
};

// Opens the list window or brings it to the front.
void ShowDelnici();

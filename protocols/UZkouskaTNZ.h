#pragma once
// Railway exams: the window of one code (50715 ČD TNŽ 05 0715, 50716 TN
// MHD 05 0715). Its protocols are a school's courses (AKURZYTNZ), shared
// by both codes; its exams are the course's rows of APROTOKOLYTNZ of the
// window's code. An exam is saved with its number (proposed as the
// highest of the customer's railway series + 1 and checked again under the
// series lock), the welder's stamp (a new one issued, or the one he
// holds), identity document, employer and card request; the exam's
// technical data come from the exam dialog. A course is closed after its
// results are entered in the close dialog.

#include "core/base/METypes.h"
#include "protocols/UZkouska.h"

class QCheckBox;
class QComboBox;

// A course node: its hint shows the number, exam date and exam count.
class TProtocolTNZ : public TProtocol
{
public:
    using TProtocol::TProtocol;
    QString GetHint() const override;

protected:
    std::unique_ptr<TProtocol> NewInstance() const override { return std::make_unique<TProtocolTNZ>(); }
};

class TFormZkouskaTNZ : public TFormZkouska
{
    Q_OBJECT
public:
    explicit TFormZkouskaTNZ(int AENCode, QWidget *AParent = nullptr);

    int ENCode() const { return FENCode; }
    TTypZkousky ExamType() const { return FExamType; }

    void InitForm() override;
    void LoadProtocols() override;
    void ClearWelder() override;
    bool EditZkouska() override;
    void WelderLoaded(bool ALoaded, bool AForeigner, const QString &AState) override;
    bool DeleteProtocol() override;
    bool EditProtocol() override;
    QStandardItem *NewProtocol() override;
    bool LocateProtocol(QStandardItem *ANode) override;
    void SaveZkouska() override;
    QString GetCourseName() const override;
    // The protocol preview while exams are selected; no certificate.
    void UpdateActions() override;

    // The window's close: the close dialog first; its "Uzavřít" leads to
    // the base window's close, anything else stops silently.
    void CloseTNZProtocol();
    // The next exam number of the customer's railway series (a proposal).
    int NextExamNumber(const TCustomer &ACustomer) const;

    // The select texts of the window (the code as a parameter P_CISLOEN).
    static QString CoursesSQL();
    static QString ExamsSQL();
    static QString AcceptSQL();
    static QString FindSQL();
    // The class book's course select for the course (integers and the
    // customer type as a quoted literal only).
    static QString ClassBookProtocolSQL(const TProtocol &AProtocol);
    static QString ClassBookExamsSQL();

    QLineEdit *cxmeProtokol = nullptr;
    QComboBox *cxcbTypDokladu = nullptr;
    QLineEdit *cxteCisloDokladu = nullptr;
    QComboBox *cxlcbZamestnavatel = nullptr;
    QCheckBox *cxcbVydatPrukaz = nullptr;
    QCheckBox *cxcbRazidlo = nullptr;
    QLineEdit *cxteRazidlo = nullptr;
    QTableView *tvDTNZ = nullptr;
    db::DataSet *pFIBDataSetDTNZ = nullptr;
    db::DataSetModel *DataSourceDTNZ = nullptr;

    // The exam dialog of a new exam row (tests): the row and the code.
    static std::function<bool(db::DataSet &, int)> EditZkouskaHook;

protected:
    void DoPrint(const QVariant &AParams, bool APreview) override;

private:
    // The stamp the exam carries: the one issued now (a new RAZIDLA row in
    // the exams' transaction), or the newest one the welder holds.
    QVariant ExamStamp(qint64 AWelderID);

    int FENCode;
    TTypZkousky FExamType = tzTNZ050715;
    TProtocolClass FProtocolClass;
    std::unique_ptr<db::Statement> FInsertRazidlo;
};

// Opens the window of the code or brings the open one to the front; a code
// other than 50715 and 50716 raises "Neznámý kód TNŽ normy %d".
void ShowZkouskyTNZ(int ANormCode);

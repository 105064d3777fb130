#pragma once
// Worker lists with filters: the welders holding exams that match a filter
// (employer, cost centre, welding process, base material, validity), over
// the EN and ISO exams and, on request, the ČSN 05 0705 exams, each welder
// with his medical-check and safety validity and his matching exams.
//
// TWorkersListQuery builds the three statements (every filter value bound,
// never written into the text) and reads them: the welders once, each exam
// query once, linked in memory by IDSVARECE. TFormWeldersListExam2 is the
// window.

#include "core/UMDIChild.h"
#include "registers/UTermsConditions.h"

#include <QDate>
#include <QVariant>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QStandardItemModel;
class QTableView;

namespace db {
class Attachment;
class Transaction;
} // namespace db

struct TWorkersListFilter
{
    QString Zamestnavatel;  // empty: any
    QString Stredisko;      // empty: any
    QString Metoda;         // the process number as typed; empty: any
    QString Zaklmat;        // the material code; empty: any
    bool Platnost = false;  // the validity bounds apply
    QDate PlatnostOd;       // each optional, inclusive
    QDate PlatnostDo;
    bool Include705 = false;
};

struct TWorkerExam
{
    QString Zkouska;
    QDate Platnost;
};

struct TWorkerRow
{
    QVariantMap Values;  // the welder query's columns by name
    qint64 ID() const { return Values.value(QStringLiteral("IDSVARECE")).toLongLong(); }
};

struct TWorkersList
{
    std::vector<TWorkerRow> Welders;
    std::multimap<qint64, TWorkerExam> ExamsEN;   // by IDSVARECE, by validity
    std::multimap<qint64, TWorkerExam> Exams705;
};

class TWorkersListQuery
{
public:
    TWorkersListQuery();

    // Builds the statements; a process that is not a whole number raises
    // "Metoda svařování musí být celé číslo".
    void Prepare(const TWorkersListFilter &AFilter);
    QString OsobniSQL() const;
    QString DENSQL() const;
    QString D705SQL() const;  // empty without the ČSN 05 0705 exams
    // The values of the parameters of all three.
    QVariantMap Params() const { return FParams; }

    TWorkersList Load(db::Attachment &ADatabase, db::Transaction *ATransaction) const;

private:
    QString ExamSelectEN() const;
    QString ExamSelect705() const;
    QString ExamConditions(const QString &AAlias, bool AEN) const;

    TMSqlConditions FOsobni;
    TWorkersListFilter FFilter;
    QVariantMap FParams;
};

class TFormWeldersListExam2 : public TFormMDIChild
{
    Q_OBJECT
public:
    enum { MaxExportRows = 200 };

    explicit TFormWeldersListExam2(QWidget *AParent = nullptr);
    ~TFormWeldersListExam2() override;

    void InitForm() override;
    void RefreshForm() override;
    QString StatusText() const;

    // "Použít filtr".
    void ApplyFilter();
    // "Excel": at most 200 welders, .xlsx only.
    void ExportToExcel();
    TWorkersListFilter Filter() const;
    const TWorkersList &List() const { return FList; }
    bool Active() const { return FActive; }
    QTableView *WeldersGrid() const { return tvWeldersList; }
    // The exams of the focused welder shown in the two detail tabs.
    QStandardItemModel *DENModel() const { return FDEN; }
    QStandardItemModel *D705Model() const { return FD705; }
    // The report's variables (also read by the tests).
    std::vector<std::pair<QString, QVariant>> ReportVariables() const;

    std::function<QString()> OnAskExportFile;

    QAction *ActionApplyFilter = nullptr;
    QAction *ActionShowWelder = nullptr;
    QAction *ActionEditWelder = nullptr;
    QAction *ActionPrintWelderList = nullptr;
    QAction *ActionExportToExcel = nullptr;

    QCheckBox *cxcbFilterZamestnavatel = nullptr;
    QComboBox *cxlcbFilterZamestnavatel = nullptr;
    QCheckBox *cxcbFilterStredisko = nullptr;
    QLineEdit *cxmeFilterStredisko = nullptr;
    QCheckBox *cxcbFilterMetoda = nullptr;
    QComboBox *cxlcbFilterMetoda = nullptr;
    QCheckBox *cxcbFilterZaklmat = nullptr;
    QComboBox *cxlcbFilterZaklmat = nullptr;
    QCheckBox *cxcbFilterPlatnost = nullptr;
    QDateEdit *cxdeFilterPlatnostMin = nullptr;
    QDateEdit *cxdeFilterPlatnostMax = nullptr;
    QCheckBox *cxcbZakladniKurzy = nullptr;

protected:
    void DoPrint(const QVariant &AParams, bool APreview) override;

private:
    void FillGrid();
    void ShowExamsOfFocused();
    qint64 FocusedWelderID() const;
    void UpdateActions();

    std::unique_ptr<TWorkersListQuery> FQuery;
    std::unique_ptr<db::Transaction> IBCTrWelders;
    TWorkersList FList;
    bool FActive = false;
    QStandardItemModel *FWelders = nullptr;
    QStandardItemModel *FDEN = nullptr;
    QStandardItemModel *FD705 = nullptr;
    QTableView *tvWeldersList = nullptr;
    QTableView *tvDEN = nullptr;
    QTableView *tvD705 = nullptr;
};

// Opens the worker lists or brings them to the front.
void ShowWeldersListExam2();

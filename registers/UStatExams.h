#pragma once
// "Statistika počtu zkoušek": a line chart of the number of exams per year
// for one examiner (a school or a technologist) and one kind of exam, and
// its printout.

#include "core/UMDIChild.h"
#include "core/UDMPrintReport.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <memory>

class QAction;
class QButtonGroup;
class QComboBox;
class QChart;
class QChartView;
class QLineSeries;
class QScatterSeries;

namespace db {
class Transaction;
}

// One examiner of the list: 'S' a school, 'T' a technologist.
struct TStatExaminer
{
    QString TypOdber;
    int ZO = 0;
    int Divize = 0;
    int EvCislo = 0;
    QString FullEvCislo;
};

// The chart statement of an exam kind (0 basic exams, 1 trained workers,
// 2 safety re-examinations, 4, 5, 6 and 8 the EN standards; another kind
// raises "Neznámý typ zkoušky"): the number of exams per year ROK, POCET,
// from 1989 to next year, of the examiner given as the parameters
// P_ZO, P_DIVIZE, P_EVCISLO (and P_TYPODBER for the EN kinds).
QString StatExamsSQL(int AKind);
// The kind's part of the chart title.
QString StatExamsKindTitle(int AKind);
// The examiner kinds a kind of exam offers: "S" for basic exams, "T" for
// trained workers and safety re-examinations, both for the rest.
QString StatExamsExaminerTypes(int AKind);
// The parameters of the statement for AExaminer.
QVariantMap StatExamsParams(const TStatExaminer &AExaminer);

class TFormStatExams : public TFormMDIChild
{
    Q_OBJECT
public:
    explicit TFormStatExams(QWidget *AParent = nullptr);
    ~TFormStatExams() override;

    // Loads the examiners, offers the kinds and draws the first chart.
    void InitForm() override;
    // The status text: the caption.
    void RefreshForm() override;

    // The chosen kind (its tag) and examiner (nullptr when none is offered).
    int Kind() const;
    void SetKind(int AKind);
    const TStatExaminer *Examiner() const;
    // The examiners offered for the chosen kind.
    QList<TStatExaminer> OfferedExaminers() const;
    // The points drawn: (year, count).
    QList<QPointF> Points() const;
    QString ChartTitle() const;
    // The variables of the printout: the title, the statement and the
    // values of its parameters under their names.
    TReportParams ReportParams() const;

    QButtonGroup *rgTypZkousky = nullptr;
    QComboBox *cbxOdber = nullptr;
    QChartView *ChartStatExams = nullptr;
    QAction *ActionPrint = nullptr;

protected:
    void DoPrint(const QVariant &AParams, bool APreview) override;

private:
    void KindChanged();
    void DrawChart();
    void UpdateActions();

    std::unique_ptr<db::Transaction> FTransaction;
    QList<TStatExaminer> FExaminers;
    QList<int> FOffered; // indexes into FExaminers, in the combo's order
    QChart *FChart = nullptr;
    QLineSeries *FSeries = nullptr;
    QScatterSeries *FMarkers = nullptr;
    QString FSQL;
};

// Opens the window, or brings the open one to the front.
void ShowStatExams();

/*
 * Draws the yearly numbers of exams of one school or technologist as a line chart and passes the
 * same data on to a printed report. InitForm loads the examiners once and must run before a chart
 * can be drawn. From then on a change of exam kind goes through KindChanged, which rebuilds the
 * choice of examiners and calls DrawChart, while a change of examiner calls DrawChart directly.
 * DrawChart builds and runs the statement and leaves the points in FSeries and the text in FSQL;
 * printing uses both and is offered only when there are points.
 */
#include "registers/UStatExams.h"

#include "core/UDM1.h"
#include "core/UMScopeGuards.h"
#include "core/UMain.h"
#include "core/base/MEUtils.h"
#include "dbadmin/UMDBUtilsIntf.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

#include <QAction>
#include <QButtonGroup>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineSeries>
#include <QRadioButton>
#include <QScatterSeries>
#include <QToolBar>
#include <QVBoxLayout>
#include <QValueAxis>

namespace {

// Both halves need the same six columns in the same order, as InitForm reads them by position and
// skips only C_EVCISLO. The sorting also goes by position, so schools ('S') come before
// technologists ('T').
const char *const ExaminersSQL =
    "select 'T' as TYPODBER, ZO, DIVIZE, EVCISLO, C_EVCISLO, 'Technolog ' || C_EVCISLO || ' - ' || C_JMENO as C_FULLEVCISLO "
    "from TECHNOLOGOVE "
    "union all "
    "select 'S' as TYPODBER, ZO, DIVIZE, EVCISLO, C_EVCISLO, 'Škola ' || C_EVCISLO as C_FULLEVCISLO from SKOLY "
    "order by 1, 2, 3, 4";

// A course-based protocol table with its rows of exams.
QString CourseRows(const QString &AProtocols, const QString &ARows)
{
    // The join yields one row per exam and not per protocol: a protocol with 12 exam rows adds 12
    // to its year, one without rows adds nothing. The date comes from the protocol. Only table
    // names are written into the text.
    return QStringLiteral("select extract(year from PP.DATUMZKOUSKY) as ROK from %1 PP inner join %2 P "
                          "on P.ZO = PP.ZO and P.DIVIZE = PP.DIVIZE and P.EVCISLO = PP.EVCISLO and P.PROTOKOL = PP.PROTOKOL "
                          "where PP.ZO = :P_ZO and PP.DIVIZE = :P_DIVIZE and PP.EVCISLO = :P_EVCISLO")
        .arg(AProtocols, ARows);
}

QString ENRows(const QString &ATable)
{
    // Here each row of the table is counted as one exam, so no join is needed. Unlike the course
    // tables, these are also filtered by examiner type, which adds the parameter P_TYPODBER.
    return QStringLiteral("select extract(year from DATUMZKOUSKY) as ROK from %1 "
                          "where TYPODBER = :P_TYPODBER and ZO = :P_ZO and DIVIZE = :P_DIVIZE and EVCISLO = :P_EVCISLO")
        .arg(ATable);
}

struct TKindItem
{
    const char *Caption;
    int Kind;
};

// The order here is the order of the buttons on screen. The number is the button's id and the
// value that StatExamsSQL, StatExamsKindTitle and StatExamsExaminerTypes switch on, so a new kind
// has to be added there as well.
const TKindItem KindItems[] = {{"Přezkoušení z bezp.", 2},  {"Zaškolení", 1},           {"Základní zkoušky", 0},
                               {"ISO 9606 (EN 287)", 4},    {"ISO 13585 (EN 13133)", 6}, {"ISO 14732 (EN 1418)", 5},
                               {"ISO 17660", 8}};

} // namespace

QString StatExamsSQL(int AKind)
{
    QString inner;
    // A number without a case, such as 3 or the -1 of a button group with nothing checked, ends in
    // an exception and not in an empty statement.
    switch (AKind) {
    case 0:
        inner = CourseRows(QStringLiteral("APROTOKOLYZAKLADNI"), QStringLiteral("AZAKLADNI"));
        break;
    case 1:
        inner = CourseRows(QStringLiteral("APROTOKOLYDELNICI"), QStringLiteral("ADELNICI"));
        break;
    case 2:
        inner = CourseRows(QStringLiteral("APROTOKOLYPERIODY"), QStringLiteral("APERIODY"));
        break;
    case 4:
        inner = ENRows(QStringLiteral("APROTOKOLYEN287"));
        break;
    case 5:
        inner = ENRows(QStringLiteral("APROTOKOLYEN1418"));
        break;
    case 6:
        inner = ENRows(QStringLiteral("APROTOKOLYEN13133"));
        break;
    case 8:
        inner = ENRows(QStringLiteral("APROTOKOLYEN17660"));
        break;
    default:
        throw Exception(QStringLiteral("Neznámý typ zkoušky"));
    }
    // A row without a date has a null year, fails the condition and is left out, as are years
    // before 1989 or later than next year. Years without exams give no row: 5 exams in 2019 and 3
    // in 2021 make two points joined by a line. DrawChart relies on the ascending order for the
    // ends of its axis.
    return QStringLiteral("select ROK, count(*) as POCET from (") + inner
        + QStringLiteral(") where ROK between 1989 and extract(year from CURRENT_DATE) + 1 group by ROK order by ROK");
}

QString StatExamsKindTitle(int AKind)
{
    switch (AKind) {
    case 0:
        return QStringLiteral("počty základních zkoušek podle ČSN 050705");
    case 1:
        return QStringLiteral("počty zaškolení podle ČSN 050705");
    case 2:
        return QStringLiteral("počty přezkoušení z bezp. podle ČSN 050705");
    case 4:
        return QStringLiteral("počty zkoušek podle ISO 9606 (EN 287)");
    case 5:
        return QStringLiteral("počty zkoušek podle ISO 14732 (EN 1418)");
    case 6:
        return QStringLiteral("počty zkoušek podle ISO 13585 (EN 13133)");
    case 8:
        return QStringLiteral("počty zkoušek podle ISO 17660");
    default:
        throw Exception(QStringLiteral("Neznámý typ zkoušky"));
    }
}

// The result is a set of letters that KindChanged searches for an examiner's type. A kind without
// a case is offered to both types and raises no exception here.
QString StatExamsExaminerTypes(int AKind)
{
    switch (AKind) {
    case 0:
        return QStringLiteral("S");
    case 1:
    case 2:
        return QStringLiteral("T");
    default:
        return QStringLiteral("ST");
    }
}

// Holds all four values whatever the kind. DrawChart picks those its statement names, so the
// surplus P_TYPODBER of the course kinds does no harm there.
QVariantMap StatExamsParams(const TStatExaminer &AExaminer)
{
    return {{QStringLiteral("P_TYPODBER"), AExaminer.TypOdber},
            {QStringLiteral("P_ZO"), AExaminer.ZO},
            {QStringLiteral("P_DIVIZE"), AExaminer.Divize},
            {QStringLiteral("P_EVCISLO"), AExaminer.EvCislo}};
}

TFormStatExams::TFormStatExams(QWidget *AParent) : TFormMDIChild(AParent)
{
    setObjectName(QStringLiteral("FormStatExams"));
    setWindowTitle(QStringLiteral("Statistika počtu zkoušek"));

    FChart = new QChart;
    FChart->legend()->hide();
    FSeries = new QLineSeries(FChart);
    FSeries->setColor(Qt::red);
    FMarkers = new QScatterSeries(FChart);
    FMarkers->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
    FMarkers->setMarkerSize(8);
    FMarkers->setColor(Qt::red);
    FChart->addSeries(FSeries);
    FChart->addSeries(FMarkers);
    auto *axisX = new QValueAxis(FChart);
    axisX->setLabelFormat(QStringLiteral("%d"));
    auto *axisY = new QValueAxis(FChart);
    axisY->setLabelFormat(QStringLiteral("%d"));
    FChart->addAxis(axisX, Qt::AlignBottom);
    FChart->addAxis(axisY, Qt::AlignLeft);
    // An axis can be attached only to a series that is already in the same chart, so this follows
    // addSeries and addAxis. Both series share the axes, which keeps the markers on the line.
    for (QAbstractSeries *series : std::initializer_list<QAbstractSeries *>{FSeries, FMarkers}) {
        series->attachAxis(axisX);
        series->attachAxis(axisY);
    }
    ChartStatExams = new QChartView(FChart, this);
    ChartStatExams->setObjectName(QStringLiteral("ChartStatExams"));

    auto *kinds = new QGroupBox(QStringLiteral("Typ zkoušky"), this);
    auto *kindsLayout = new QGridLayout(kinds);
    rgTypZkousky = new QButtonGroup(this);
    int i = 0;
    for (const TKindItem &item : KindItems) {
        auto *button = new QRadioButton(QString::fromUtf8(item.Caption), kinds);
        // The kind serves as the button's id, so checkedId later returns the kind directly.
        rgTypZkousky->addButton(button, item.Kind);
        // Three buttons to a row: item 4 (i = 3) starts the second row, and the seventh stands
        // alone in the third.
        kindsLayout->addWidget(button, i / 3, i % 3);
        ++i;
    }
    // Only marks the button; the examiners are not loaded yet, and InitForm does the first
    // drawing.
    rgTypZkousky->button(2)->setChecked(true);

    cbxOdber = new QComboBox(this);
    cbxOdber->setObjectName(QStringLiteral("cbxOdber"));
    cbxOdber->setMinimumContentsLength(30);
    ActionPrint = new QAction(QStringLiteral("Tisk"), this);
    ActionPrint->setToolTip(QStringLiteral("Tisk statistiky"));
    connect(ActionPrint, &QAction::triggered, this, [this] { MDBGuarded([this] { PrintReport(0, true); }); });
    auto *bar = new QToolBar(this);
    bar->addWidget(new QLabel(QStringLiteral("Škola nebo technik"), this));
    bar->addWidget(cbxOdber);
    bar->addAction(ActionPrint);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addWidget(kinds);
    layout->addWidget(ChartStatExams, 1);
    UpdateActions();
}

// Defined here, where db::Transaction is a complete type, as deleting the object held by
// FTransaction requires.
TFormStatExams::~TFormStatExams() = default;

void TFormStatExams::InitForm()
{
    TDM1 *dataModule = DM1();
    if (!dataModule || !dataModule->GetConnected())
        throw Exception(QStringLiteral("Databáze není připojena"));
    FTransaction = std::make_unique<db::Transaction>(dataModule->Database());
    FExaminers.clear();
    {
        // The inner block ends the statement and the guard before KindChanged below starts the
        // same transaction again for the chart.
        db::TransactionGuard guard(*FTransaction);
        db::Statement query(dataModule->Database(), FTransaction.get(), QString::fromUtf8(ExaminersSQL));
        query.Execute();
        while (query.Fetch())
            FExaminers.append({query.Value(0).toString(), query.Value(1).toInt(), query.Value(2).toInt(),
                               query.Value(3).toInt(), query.Value(5).toString()});
        query.Close();
        guard.Commit();
    }
    // Connected after the loading, so no handler meets a half-filled list. A second call of
    // InitForm would connect the handlers twice.
    connect(rgTypZkousky, &QButtonGroup::idClicked, this, [this] { MDBGuarded([this] { KindChanged(); }); });
    connect(cbxOdber, &QComboBox::currentIndexChanged, this, [this] { MDBGuarded([this] { DrawChart(); }); });
    KindChanged();
}

int TFormStatExams::Kind() const
{
    return rgTypZkousky->checkedId();
}

void TFormStatExams::SetKind(int AKind)
{
    if (QAbstractButton *button = rgTypZkousky->button(AKind)) {
        button->setChecked(true);
        // idClicked is sent for a user's click but not for setChecked, so the change is handled
        // here. A number without a button is ignored and the current kind stays.
        KindChanged();
    }
}

const TStatExaminer *TFormStatExams::Examiner() const
{
    const int index = cbxOdber->currentIndex();
    // FOffered translates a position in the box into an index in FExaminers. With two schools and
    // one technologist loaded, a kind for technologists makes FOffered {2}, so position 0 means
    // FExaminers[2]. The pointer refers into FExaminers and holds only until that list changes.
    return index >= 0 && index < FOffered.size() ? &FExaminers.at(FOffered.at(index)) : nullptr;
}

QList<TStatExaminer> TFormStatExams::OfferedExaminers() const
{
    QList<TStatExaminer> offered;
    for (int index : FOffered)
        offered.append(FExaminers.at(index));
    return offered;
}

void TFormStatExams::KindChanged()
{
    FSeries->clear();
    FMarkers->clear();
    FChart->setTitle(QString());
    const QString types = StatExamsExaminerTypes(Kind());
    {
        // Clearing and refilling the box would otherwise send index changes and draw charts from a
        // partly built FOffered. The label to keep is read before the clearing, since Examiner
        // needs the old box and the old FOffered.
        const QSignalBlocker blocker(cbxOdber);
        const TStatExaminer *before = Examiner();
        const QString kept = before ? before->FullEvCislo : QString();
        cbxOdber->clear();
        FOffered.clear();
        for (int i = 0; i < FExaminers.size(); ++i)
            if (types.contains(FExaminers.at(i).TypOdber)) {
                // The index and the label are added in the same step, which keeps positions in
                // FOffered and in the box equal.
                FOffered.append(i);
                cbxOdber->addItem(FExaminers.at(i).FullEvCislo);
            }
        // The examiner stays chosen when the kind offers him; otherwise the first.
        const int keep = cbxOdber->findText(kept);
        cbxOdber->setCurrentIndex(keep >= 0 ? keep : (cbxOdber->count() > 0 ? 0 : -1));
    }
    // Needed even when the examiner stays the same: the box's signals were blocked, and the kind
    // has changed.
    DrawChart();
}

void TFormStatExams::DrawChart()
{
    // Everything is emptied first, so having no examiner, or a failing query, leaves no old points
    // behind and printing disabled.
    FSeries->clear();
    FMarkers->clear();
    FChart->setTitle(QString());
    FSQL.clear();
    UpdateActions();
    const TStatExaminer *examiner = Examiner();
    if (!examiner)
        return;
    const int kind = Kind();
    FChart->setTitle(FormatCustomerStr(examiner->TypOdber, examiner->ZO, examiner->EvCislo) + QStringLiteral(", ")
                     + StatExamsKindTitle(kind));
    FSQL = StatExamsSQL(kind);
    TDM1 *dataModule = DM1();
    QList<QPointF> points;
    // Each drawing ends by committing, so the transaction has to be started again for the next
    // one.
    FTransaction->EnsureStarted();
    try {
        db::Statement query(dataModule->Database(), FTransaction.get(), FSQL);
        // The examiner's key is bound, never written into the text; the
        // course kinds have no examiner type.
        const QVariantMap params = StatExamsParams(*examiner);
        for (const QString &name : query.ParamNames())
            query.SetParam(name, params.value(name));
        query.Execute();
        while (query.Fetch())
            points.append(QPointF(query.Value(0).toInt(), query.Value(1).toInt()));
        query.Close();
    } catch (...) {
        // The window's transaction ends on every path.
        FTransaction->Commit();
        throw;
    }
    FTransaction->Commit();
    // The series are filled after the commit, from a local list, so a query that fails midway
    // never shows a partial chart.
    FSeries->replace(points);
    FMarkers->replace(points);
    auto *axisX = qobject_cast<QValueAxis *>(FChart->axes(Qt::Horizontal).value(0));
    auto *axisY = qobject_cast<QValueAxis *>(FChart->axes(Qt::Vertical).value(0));
    if (!points.isEmpty() && axisX && axisY) {
        const int first = static_cast<int>(points.first().x());
        const int last = static_cast<int>(points.last().x());
        // One year is left free on each side, which also gives a single year a range of its own:
        // 2020 alone yields 2019 to 2021.
        axisX->setRange(first - 1, last + 1);
        // One tick per year as long as they fit: 2019 to 2021 gives 2021 - 2019 + 3 = 5 ticks for
        // 2018 to 2022. From 1990 to 2024 it would be 37, so the limit of 12 applies and the ticks
        // stand further apart.
        axisX->setTickCount(qMin(last - first + 3, 12));
        qreal max = 0;
        for (const QPointF &p : points)
            max = qMax(max, p.y());
        // One unit above the highest count keeps its marker clear of the upper edge; a maximum of
        // 7 gives 0 to 8.
        axisY->setRange(0, max + 1);
    }
    UpdateActions();
}

QList<QPointF> TFormStatExams::Points() const
{
    return FSeries->points();
}

QString TFormStatExams::ChartTitle() const
{
    return FChart->title();
}

TReportParams TFormStatExams::ReportParams() const
{
    // The statement goes to the report with its parameters still named, and the values follow as
    // separate entries under the same names. Without an examiner only the title and the statement
    // are passed.
    TReportParams params{{QStringLiteral("StatExamsTitle"), ChartTitle()}, {QStringLiteral("StatExamsSQL"), FSQL}};
    if (const TStatExaminer *examiner = Examiner()) {
        const QVariantMap values = StatExamsParams(*examiner);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            params.emplace_back(it.key(), it.value());
    }
    return params;
}

void TFormStatExams::UpdateActions()
{
    // Looks at the points drawn and not at the choice, so an examiner without exams of the kind
    // cannot be printed. It has to be called after each change of FSeries.
    ActionPrint->setEnabled(FSeries->count() > 0);
}

void TFormStatExams::RefreshForm()
{
    if (TMainForm *mainForm = MainForm())
        mainForm->SetSBText(windowTitle());
}

void TFormStatExams::DoPrint(const QVariant &AParams, bool APreview)
{
    // The report is built from the window's own state, so the passed parameters are not used. The
    // check for points is repeated because this method can be reached without the action.
    Q_UNUSED(AParams)
    if (FSeries->count() == 0)
        return;
    PrintReportIBDAC(MainForm(), QStringLiteral("EV$STAT_POCET_ZKOUSEK"), ReportParams(), APreview);
}

void ShowStatExams()
{
    TFormMDIChild::CreateForm<TFormStatExams>(false);
}

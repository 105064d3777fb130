/*
 * Searches for welders who hold an exam matching the chosen filter and shows them in a grid, with
 * the focused welder's exams in two grids below. The window's editors are gathered into a filter,
 * Prepare turns that into conditions and parameters, and Load runs the statements into a list in
 * memory, from which the grids are filled. Prepare must come before the statement texts are asked
 * for, since they are built from its stored filter and parameters. The printed report receives the
 * statement texts and parameters rather than the rows; the export works from the grid.
 */
#include "registers/UWelderListExams2.h"

#include "core/MEExceptions.h"
#include "core/McxGridExport.h"
#include "core/UDM1.h"
#include "core/UDMPrintReport.h"
#include "core/UMGridStyles.h"
#include "core/UMScopeGuards.h"
#include "core/UMain.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "registers/UOpravaSvarece.h"
#include "registers/UTermsWidgets.h"
#include "registers/UWelder.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpressionValidator>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString CondZamestnavatel = QStringLiteral("COND_ZAMESTNAVATEL");
const QString CondStredisko = QStringLiteral("COND_STREDISKO");
const QString CondDEND705 = QStringLiteral("COND_DEND705");

// The age is the difference of calendar years, less one while this year's birthday is still ahead:
// for a birth on 1 June 1974 and today 31 May 2025 it is 51 - 1 = 50, so the check lasts five
// years; from 1 June it lasts three. C_KONTAKT ends every filled part with " ; " and leaves out
// blank ones, so a single phone number comes out followed by that separator. A missing date of
// birth makes DATUMNARMNAR null, while a missing place only leaves its end empty.
const char *const OsobniSelect =
    "select O.IDSVARECE, O.C_JMENO, O.STREDISKO, O.ZAMESTNAVATEL, O.ZDRAVOTNIPROHLIDKA,\n"
    "  lpad(extract(day from O.DATUMNAR), 2, '0') || '.' || lpad(extract(month from O.DATUMNAR), 2, '0') || '.'\n"
    "    || extract(year from O.DATUMNAR) || ', ' || coalesce(O.MNAR, '') as DATUMNARMNAR,\n"
    // The card's rule: 5 years up to the age of 50 (whole years), 3 above.
    "  dateadd(iif(datediff(year from O.DATUMNAR to current_date)\n"
    "                - iif(dateadd(datediff(year from O.DATUMNAR to current_date) year to O.DATUMNAR) > current_date, 1, 0)\n"
    "              > 50, 3, 5) year to O.ZDRAVOTNIPROHLIDKA) as ZDRAVOTNIDO,\n"
    "  coalesce(nullif(trim(O.EMAIL), '') || ' ; ', '') || coalesce(nullif(trim(O.TELEFON1), '') || ' ; ', '')\n"
    "    || coalesce(nullif(trim(O.TELEFON2), '') || ' ; ', '') as C_KONTAKT,\n"
    "  dateadd(2 year to O.BEZP610) as BEZP610DO, dateadd(2 year to O.BEZP630) as BEZP630DO,\n"
    "  dateadd(2 year to O.BEZP650) as BEZP650DO, dateadd(2 year to O.BEZPPLASTY) as BEZPPLASTYDO,\n"
    "  dateadd(2 year to O.BEZPOSTATNI) as BEZPOSTATNIDO,\n"
    "  (select list(distinct R.RAZIDLO, ', ') from RAZIDLA R\n"
    "   where R.IDSVARECE = O.IDSVARECE and R.DATUMODEVZDANI is null) as C_RAZIDLA\n"
    "from OSOBNI O";

// Ordered by the Unicode collation, so that any name (also one outside
// WIN1250) sorts. A Czech locale collation would need CREATE COLLATION with
// an ICU locale, which crashes a Firebird 3 server when two databases create
// it at the same moment.
const char *const OsobniOrder = "O.PRIJMENI collate UNICODE, O.JMENO collate UNICODE, O.IDSVARECE";

// A timestamp is cut to its day; a null or a value that is no date gives an invalid QDate.
QDate ToDate(const QVariant &AValue)
{
    if (AValue.typeId() == QMetaType::QDateTime)
        return AValue.toDateTime().date();
    return AValue.toDate();
}

bool IsWholeNumber(const QString &AText)
{
    // A sign and surrounding blanks are accepted, but empty text and numbers beyond int are not,
    // so callers let an empty process through before asking.
    bool ok = false;
    AText.trimmed().toInt(&ok);
    return ok;
}

} // namespace

// ---------------------------------------------------------------------------

TWorkersListQuery::TWorkersListQuery()
{
    // The three conditions are registered once and switched on per search; the last one has no
    // text until Prepare composes it from the exam filter.
    FOsobni.Add(CondZamestnavatel, QStringLiteral("O.ZAMESTNAVATEL = :P_ZAMESTNAVATEL"));
    FOsobni.Add(CondStredisko, QStringLiteral("O.STREDISKO = :P_STREDISKO"));
    FOsobni.Add(CondDEND705, QString());
}

void TWorkersListQuery::Prepare(const TWorkersListFilter &AFilter)
{
    // Checked before any member changes, so a rejected filter leaves the previous one, with its
    // statements and parameters, in force.
    if (!AFilter.Metoda.trimmed().isEmpty() && !IsWholeNumber(AFilter.Metoda))
        throw Exception(QStringLiteral("Metoda svařování musí být celé číslo"));
    FFilter = AFilter;
    FFilter.Metoda = AFilter.Metoda.trimmed();
    FFilter.Zaklmat = AFilter.Zaklmat.trimmed();
    // With the validity box off the dates are dropped here, so the code below needs to test only
    // the dates themselves.
    if (!FFilter.Platnost) {
        FFilter.PlatnostOd = QDate();
        FFilter.PlatnostDo = QDate();
    }
    // The query object serves search after search; without this reset a condition or parameter of
    // the last one would remain.
    FOsobni.CancelAll();
    FParams.clear();
    if (!FFilter.Zamestnavatel.trimmed().isEmpty()) {
        FOsobni.SetEnabled(CondZamestnavatel, true);
        FParams.insert(QStringLiteral("P_ZAMESTNAVATEL"), FFilter.Zamestnavatel);
    }
    if (!FFilter.Stredisko.trimmed().isEmpty()) {
        FOsobni.SetEnabled(CondStredisko, true);
        FParams.insert(QStringLiteral("P_STREDISKO"), FFilter.Stredisko.trimmed());
    }
    // FParams doubles as the switch for the exam conditions: ExamConditions adds a condition only
    // for a parameter present here, so these must be in place before it is called below.
    if (!FFilter.Metoda.isEmpty())
        FParams.insert(QStringLiteral("P_METODA"), FFilter.Metoda.toInt());
    if (!FFilter.Zaklmat.isEmpty())
        FParams.insert(QStringLiteral("P_ZAKLMAT"), FFilter.Zaklmat);
    if (FFilter.PlatnostOd.isValid())
        FParams.insert(QStringLiteral("P_PLATNOSTOD"), FFilter.PlatnostOd);
    if (FFilter.PlatnostDo.isValid())
        FParams.insert(QStringLiteral("P_PLATNOSTDO"), FFilter.PlatnostDo);

    // A welder is listed only with a matching exam.
    const QString en = QStringLiteral("exists(select 1 from (%1) X where %2)")
                           .arg(ExamSelectEN(), ExamConditions(QStringLiteral("X"), true) +
                                                    QStringLiteral(" and X.IDSVARECE = O.IDSVARECE"));
    // en tests all its conditions on one and the same exam row, so a welder with the right process
    // in one exam and the right validity in another is not listed. X.IDSVARECE ties the inner
    // select to the outer welder.
    QString condition = en;
    // The basic exams widen the result rather than narrow it: a match of either kind is enough.
    if (FFilter.Include705)
        condition = QStringLiteral("(%1)or(exists(select 1 from (%2) X where %3))")
                        .arg(en, ExamSelect705(),
                             ExamConditions(QStringLiteral("X"), false) + QStringLiteral(" and X.IDSVARECE = O.IDSVARECE"));
    FOsobni.SetText(CondDEND705, condition);
    FOsobni.SetEnabled(CondDEND705, true);
}

QString TWorkersListQuery::ExamSelectEN() const
{
    // The join on 1 = 1 keeps an exam for whose designation the procedure returns no row; its
    // processes and materials are then null, so it still appears when neither is filtered.
    return QStringLiteral("select DEN.IDSVARECE, DEN.ZKOUSKA, DEN.C_DATUMPLATNOSTI, DEN.ZO, DEN.VYSVEDCENI, DEN.CISLOEN,\n"
                          "  P.P_METODA1, P.P_METODA2, P.P_ZAKLMAT1, P.P_ZAKLMAT2\n"
                          "from DEN\n"
                          "left join PROC_DECODEENZKOUSKA(DEN.ZKOUSKA) P on 1 = 1");
}

QString TWorkersListQuery::ExamSelect705() const
{
    // The validity of a basic exam is the welder's safety date for the group P_BEZP plus two
    // years: group 1 with BEZP610 of 15 March 2024 is valid to 15 March 2026. Another group
    // number, or a missing safety date, leaves the validity null. The union keeps the rows of both
    // tables, also equal ones.
    return QStringLiteral(
        "select Z.IDSVARECE, Z.ZKOUSKA, P.P_METODA, P.P_ZAKLMAT, P.P_BEZP,\n"
        "  dateadd(2 year to case P.P_BEZP when 1 then O2.BEZP610 when 2 then O2.BEZP630 when 3 then O2.BEZP650\n"
        "    when 4 then O2.BEZPPLASTY when 0 then O2.BEZPOSTATNI end) as C_DATUMPLATNOSTI\n"
        "from (select IDSVARECE, ZKOUSKA from D705 union all select IDSVARECE, ZKOUSKA from D705ZASKOLENI) Z\n"
        "inner join OSOBNI O2 on O2.IDSVARECE = Z.IDSVARECE\n"
        "left join PROC_DECODE705ZKOUSKA(Z.ZKOUSKA) P on 1 = 1");
}

// The exam filter over the derived table AAlias: process, material (EN:
// every EN ISO 9606-1 exam passes), validity bounds; "1 = 1" without one.
QString TWorkersListQuery::ExamConditions(const QString &AAlias, bool AEN) const
{
    QStringList conditions;
    const QString a = AAlias + QLatin1Char('.');
    // "is not distinct from" never answers null: against a null column the comparison is simply
    // false. The casts give the parameter a type of its own. The EN alternatives stand in
    // parentheses because the conditions are joined by "and".
    if (FParams.contains(QStringLiteral("P_METODA"))) {
        if (AEN)
            conditions << QStringLiteral("(cast(:P_METODA as integer) is not distinct from %1P_METODA1 or "
                                         "cast(:P_METODA as integer) is not distinct from %1P_METODA2)")
                              .arg(a);
        else
            conditions << QStringLiteral("cast(:P_METODA as integer) is not distinct from %1P_METODA").arg(a);
    }
    if (FParams.contains(QStringLiteral("P_ZAKLMAT"))) {
        if (AEN)
            conditions << QStringLiteral("(%1CISLOEN = 9606 or cast(:P_ZAKLMAT as varchar(60)) is not distinct from %1P_ZAKLMAT1"
                                         " or cast(:P_ZAKLMAT as varchar(60)) is not distinct from %1P_ZAKLMAT2)")
                              .arg(a);
        else
            conditions << QStringLiteral("cast(:P_ZAKLMAT as varchar(60)) is not distinct from %1P_ZAKLMAT").arg(a);
    }
    // Both bounds include their day. An exam with a null validity fails either comparison, so it
    // disappears as soon as one bound is set.
    if (FParams.contains(QStringLiteral("P_PLATNOSTOD")))
        conditions << QStringLiteral("%1C_DATUMPLATNOSTI >= cast(:P_PLATNOSTOD as date)").arg(a);
    if (FParams.contains(QStringLiteral("P_PLATNOSTDO")))
        conditions << QStringLiteral("%1C_DATUMPLATNOSTI <= cast(:P_PLATNOSTDO as date)").arg(a);
    if (conditions.isEmpty())
        return QStringLiteral("1 = 1");
    return conditions.join(QStringLiteral("\n  and "));
}

QString TWorkersListQuery::OsobniSQL() const
{
    return FOsobni.Build(QLatin1String(OsobniSelect), QString(), QLatin1String(OsobniOrder));
}

QString TWorkersListQuery::DENSQL() const
{
    // This is not limited to the employer or department, so it also returns matching exams of
    // welders outside the list; the window picks out the focused welder's exams by ID.
    return QStringLiteral("select X.* from (%1) X\nwhere %2\norder by X.C_DATUMPLATNOSTI")
        .arg(ExamSelectEN(), ExamConditions(QStringLiteral("X"), true));
}

QString TWorkersListQuery::D705SQL() const
{
    // An empty text stands for no statement; Load does not run it, and the report receives it as
    // it is.
    if (!FFilter.Include705)
        return QString();
    return QStringLiteral("select X.* from (%1) X\nwhere %2\norder by X.C_DATUMPLATNOSTI")
        .arg(ExamSelect705(), ExamConditions(QStringLiteral("X"), false));
}

TWorkersList TWorkersListQuery::Load(db::Attachment &ADatabase, db::Transaction *ATransaction) const
{
    TWorkersList list;
    const auto run = [&](const QString &ASQL, const std::function<void(db::Statement &)> &ARow) {
        db::Statement query(ADatabase, ATransaction, ASQL);
        // Values are found by upper-case name; a parameter absent from FParams would be bound as
        // null, not reported.
        for (const QString &name : query.ParamNames())
            query.SetParam(name, FParams.value(name.toUpper()));
        query.Execute();
        while (query.Fetch())
            ARow(query);
    };
    run(OsobniSQL(), [&](db::Statement &AQuery) {
        TWorkerRow row;
        // Each value is kept under its column's alias, and WelderColumns names the same aliases; a
        // renamed column would show as an empty cell without an error.
        for (int i = 0; i < AQuery.ColumnCount(); ++i)
            row.Values.insert(AQuery.ColumnAt(i).Alias, AQuery.Value(i));
        list.Welders.push_back(std::move(row));
    });
    const auto exams = [](std::multimap<qint64, TWorkerExam> &AInto) {
        return [&AInto](db::Statement &AQuery) {
            // A multimap keeps equal keys in order of arrival, so each welder's exams stay sorted
            // by validity as the statement delivered them.
            AInto.emplace(AQuery.Value(QStringLiteral("IDSVARECE")).toLongLong(),
                          TWorkerExam{AQuery.Value(QStringLiteral("ZKOUSKA")).toString(),
                                      ToDate(AQuery.Value(QStringLiteral("C_DATUMPLATNOSTI")))});
        };
    };
    run(DENSQL(), exams(list.ExamsEN));
    if (FFilter.Include705)
        run(D705SQL(), exams(list.Exams705));
    return list;
}

// ---------------------------------------------------------------------------

namespace {

struct TWelderColumn
{
    const char *Field;
    const char *Caption;
    bool Validity;
    bool Hidden;
};

// The order here is the order of the model's columns. IDSVARECE must stay first, because
// FocusedWelderID reads column 0.
const TWelderColumn WelderColumns[] = {
    {"IDSVARECE", "ID svářeče", false, false},
    {"C_JMENO", "Jméno", false, false},
    {"DATUMNARMNAR", "Datum a místo narození", false, false},
    {"ZAMESTNAVATEL", "Zaměstnavatel", false, false},
    {"ZDRAVOTNIDO", "Zdr. prohl. do", true, false},
    {"BEZP610DO", "ČSN 050610 do", true, false},
    {"BEZP630DO", "ČSN 050630 do", true, false},
    {"BEZP650DO", "ČSN 050650 do", true, false},
    {"BEZPPLASTYDO", "Plasty do", true, false},
    {"BEZPOSTATNIDO", "Ostatní bezp. do", true, false},
    {"ZDRAVOTNIPROHLIDKA", "Zdravotní prohlídka", false, true},
    {"C_RAZIDLA", "Razidla", false, true},
};

QDateEdit *CreateFilterDate(QWidget *AParent, const QString &AName)
{
    auto *edit = new QDateEdit(AParent);
    edit->setObjectName(AName);
    edit->setCalendarPopup(true);
    // The editor cannot be empty, so its minimum date, shown as a blank, stands for no date;
    // FilterDate turns it back into an invalid one.
    edit->setMinimumDate(QDate(100, 1, 1));
    edit->setSpecialValueText(QStringLiteral(" "));
    edit->setDate(QDate(100, 1, 1));
    edit->setEnabled(false);
    return edit;
}

QDate FilterDate(const QDateEdit *AEdit)
{
    return AEdit->date() > AEdit->minimumDate() ? AEdit->date() : QDate();
}

QStandardItemModel *ExamModel(QObject *AParent)
{
    auto *model = new QStandardItemModel(AParent);
    model->setHorizontalHeaderLabels({QStringLiteral("Zkouška"), QStringLiteral("Platnost")});
    return model;
}

} // namespace

TFormWeldersListExam2::TFormWeldersListExam2(QWidget *AParent)
    : TFormMDIChild(AParent), FQuery(std::make_unique<TWorkersListQuery>())
{
    setObjectName(QStringLiteral("FormWeldersListExam2"));
    setWindowTitle(QStringLiteral("Seznamy pracovníků "));
    OnAskExportFile = [this] {
        return QFileDialog::getSaveFileName(this, QStringLiteral("Exportovat do excelu"), QString(),
                                            QStringLiteral("Sešit Excelu (*.xlsx)"));
    };

    auto *filter = new QGroupBox(QStringLiteral("Nastavení filtru"), this);
    auto *form = new QFormLayout(filter);
    // Each box enables its editor; checking focuses it, unchecking empties it.
    const auto pair = [this, form](QCheckBox *&ABox, const QString &ACaption, QWidget *AEditor,
                                   const std::function<void()> &AClear, QWidget *AFocus) {
        ABox = new QCheckBox(ACaption, this);
        AEditor->setEnabled(false);
        form->addRow(ABox, AEditor);
        // The editor, the clearing routine and the focus target are captured by value, since the
        // connection outlives this call.
        connect(ABox, &QCheckBox::toggled, this, [this, AEditor, AClear, AFocus](bool AOn) {
            AEditor->setEnabled(AOn);
            // The two date editors were disabled one by one when created, and enabling their
            // container alone would not enable them. This also has to precede setFocus, as a
            // disabled widget takes no focus.
            for (QWidget *child : AEditor->findChildren<QWidget *>())
                child->setEnabled(AOn);
            if (AOn)
                AFocus->setFocus();
            else
                AClear();
            // Toggling only refreshes the actions and the status text; the search itself waits for
            // ApplyFilter.
            RefreshForm();
        });
    };
    cxlcbFilterZamestnavatel = new QComboBox(this);
    cxlcbFilterZamestnavatel->setObjectName(QStringLiteral("cxlcbFilterZamestnavatel"));
    cxlcbFilterZamestnavatel->setEditable(true);
    pair(cxcbFilterZamestnavatel, QStringLiteral("Zaměstnavatel:"), cxlcbFilterZamestnavatel,
         [this] { cxlcbFilterZamestnavatel->setCurrentIndex(-1), cxlcbFilterZamestnavatel->setEditText(QString()); },
         cxlcbFilterZamestnavatel);
    cxmeFilterStredisko = new QLineEdit(this);
    cxmeFilterStredisko->setObjectName(QStringLiteral("cxmeFilterStredisko"));
    cxmeFilterStredisko->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,8}")), cxmeFilterStredisko));
    pair(cxcbFilterStredisko, QStringLiteral("Středisko:"), cxmeFilterStredisko, [this] { cxmeFilterStredisko->clear(); },
         cxmeFilterStredisko);
    cxlcbFilterMetoda = new QComboBox(this);
    cxlcbFilterMetoda->setObjectName(QStringLiteral("cxlcbFilterMetoda"));
    cxlcbFilterMetoda->setEditable(true);
    pair(cxcbFilterMetoda, QStringLiteral("Metoda svařování:"), cxlcbFilterMetoda,
         [this] { cxlcbFilterMetoda->setCurrentIndex(-1), cxlcbFilterMetoda->setEditText(QString()); }, cxlcbFilterMetoda);
    cxlcbFilterZaklmat = new QComboBox(this);
    cxlcbFilterZaklmat->setObjectName(QStringLiteral("cxlcbFilterZaklmat"));
    cxlcbFilterZaklmat->setEditable(true);
    pair(cxcbFilterZaklmat, QStringLiteral("Základní materiál:"), cxlcbFilterZaklmat,
         [this] { cxlcbFilterZaklmat->setCurrentIndex(-1), cxlcbFilterZaklmat->setEditText(QString()); },
         cxlcbFilterZaklmat);
    auto *dates = new QWidget(this);
    auto *datesLayout = new QHBoxLayout(dates);
    datesLayout->setContentsMargins(0, 0, 0, 0);
    cxdeFilterPlatnostMin = CreateFilterDate(dates, QStringLiteral("cxdeFilterPlatnostMin"));
    cxdeFilterPlatnostMax = CreateFilterDate(dates, QStringLiteral("cxdeFilterPlatnostMax"));
    datesLayout->addWidget(cxdeFilterPlatnostMin);
    datesLayout->addWidget(cxdeFilterPlatnostMax);
    pair(cxcbFilterPlatnost, QStringLiteral("Datum platnosti od do:"), dates,
         [this] {
             cxdeFilterPlatnostMin->setDate(cxdeFilterPlatnostMin->minimumDate());
             cxdeFilterPlatnostMax->setDate(cxdeFilterPlatnostMax->minimumDate());
         },
         cxdeFilterPlatnostMax);
    cxcbZakladniKurzy = new QCheckBox(QStringLiteral("Zahrnout základní kurzy:"), this);
    form->addRow(cxcbZakladniKurzy);

    FWelders = new QStandardItemModel(this);
    QStringList captions;
    for (const TWelderColumn &c : WelderColumns)
        captions << QString::fromUtf8(c.Caption);
    FWelders->setHorizontalHeaderLabels(captions);
    auto *sort = new QSortFilterProxyModel(this);
    // The view shows sorted rows while FWelders keeps the loaded order, so a view row must not be
    // used as an index into FList or FWelders.
    sort->setSourceModel(FWelders);
    tvWeldersList = new QTableView(this);
    tvWeldersList->setObjectName(QStringLiteral("tvWeldersList"));
    tvWeldersList->setModel(sort);
    tvWeldersList->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvWeldersList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvWeldersList->setSortingEnabled(true);
    for (int c = 0; c < static_cast<int>(std::size(WelderColumns)); ++c) {
        tvWeldersList->setColumnHidden(c, WelderColumns[c].Hidden);
        if (WelderColumns[c].Validity)
            SetGridColumnStyle(*tvWeldersList, c, TMGridStyleRule::Platnost);
    }
    FDEN = ExamModel(this);
    FD705 = ExamModel(this);
    tvDEN = new QTableView(this);
    tvDEN->setObjectName(QStringLiteral("tvDEN"));
    tvDEN->setModel(FDEN);
    tvD705 = new QTableView(this);
    tvD705->setObjectName(QStringLiteral("tvD705"));
    tvD705->setModel(FD705);
    for (QTableView *view : {tvDEN, tvD705}) {
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // Column 1 is the validity column laid down by ExamModel.
        SetGridColumnStyle(*view, 1, TMGridStyleRule::Platnost);
    }
    auto *details = new QTabWidget(this);
    details->addTab(tvDEN, QStringLiteral("Zkoušky podle EN"));
    details->addTab(tvD705, QStringLiteral("Zkoušky podle ČSN 050705"));
    // Connected after setModel, because setting a model gives the view a new selection model and
    // an earlier connection would be left on the old one.
    connect(tvWeldersList->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        ShowExamsOfFocused();
        UpdateActions();
    });

    const auto action = [this](QAction *&AAction, const QString &AName, const QString &ACaption, const QString &AHint,
                               const std::function<void()> &ARun) {
        AAction = new QAction(ACaption, this);
        AAction->setObjectName(AName);
        AAction->setToolTip(AHint);
        connect(AAction, &QAction::triggered, this, ARun);
        addAction(AAction);
    };
    action(ActionApplyFilter, QStringLiteral("ActionApplyFilter"), QStringLiteral("Použít filtr"),
           QStringLiteral("Použít filtr a vyhledat svářeče"), [this] { ApplyFilter(); });
    action(ActionShowWelder, QStringLiteral("ActionShowWelder"), QStringLiteral("Zobrazit svářeče"),
           QStringLiteral("Zobrazit vybraného pracovníka"), [this] {
               if (const qint64 id = FocusedWelderID())
                   ShowWelder(id);
           });
    action(ActionEditWelder, QStringLiteral("ActionEditWelder"), QStringLiteral("Upravit svářeče"),
           QStringLiteral("Upravit data vybraného svářeče"), [this] {
               // The search is repeated after an edit because the changed data may no longer fit
               // the filter.
               if (const qint64 id = FocusedWelderID(); id && EditWelderByID(id))
                   ApplyFilter();
           });
    action(ActionPrintWelderList, QStringLiteral("ActionPrintWelderList"), QStringLiteral("Tisk seznamu svářečů"),
           QStringLiteral("Tisk seznamu vyfiltrovaných svářečů"), [this] { PrintReport(0, true); });
    action(ActionExportToExcel, QStringLiteral("ActionExportToExcel"), QStringLiteral("Excel"),
           QStringLiteral("Exportovat seynam do excelu"), [this] { ExportToExcel(); });

    auto *bar = new QToolBar(this);
    bar->addActions({ActionShowWelder, ActionEditWelder, ActionApplyFilter});
    auto *print = new QToolButton(bar);
    print->setText(QStringLiteral("Tisk"));
    print->setPopupMode(QToolButton::InstantPopup);
    auto *printMenu = new QMenu(print);
    printMenu->addAction(ActionPrintWelderList);
    print->setMenu(printMenu);
    bar->addWidget(print);
    bar->addAction(ActionExportToExcel);
    tvWeldersList->setContextMenuPolicy(Qt::ActionsContextMenu);
    tvWeldersList->addActions({ActionShowWelder, ActionEditWelder, ActionPrintWelderList, ActionExportToExcel});

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addWidget(filter);
    layout->addWidget(tvWeldersList, 2);
    layout->addWidget(details, 1);
}

TFormWeldersListExam2::~TFormWeldersListExam2() = default;

void TFormWeldersListExam2::InitForm()
{
    TDM1 *dm = DM1();
    // The transaction below is created on the live database, so nothing is set up without a
    // connection.
    if (!dm || !dm->GetConnected())
        throw Exception(QStringLiteral("Databáze není připojena"));
    IBCTrWelders = std::make_unique<db::Transaction>(dm->Database(), db::TransactionOptions::ReadOnlyCommitted());
    FillComboFromPreset(*cxlcbFilterZamestnavatel, QStringLiteral("dxmdPodniky"), QStringLiteral("NAZEV"));
    FillComboFromPreset(*cxlcbFilterMetoda, QStringLiteral("dxmdMetody"), QStringLiteral("METODA"));
    FillComboFromPreset(*cxlcbFilterZaklmat, QStringLiteral("dxmdZaklmat"), QStringLiteral("ZAKLMAT"));
    RefreshForm();
}

TWorkersListFilter TFormWeldersListExam2::Filter() const
{
    // A value counts only when its box is checked; an unchecked one stays empty, which Prepare
    // reads as no condition. The dates are copied regardless, since Platnost tells Prepare whether
    // to keep them.
    TWorkersListFilter filter;
    if (cxcbFilterZamestnavatel->isChecked())
        filter.Zamestnavatel = cxlcbFilterZamestnavatel->currentText().trimmed();
    if (cxcbFilterStredisko->isChecked())
        filter.Stredisko = cxmeFilterStredisko->text().trimmed();
    if (cxcbFilterMetoda->isChecked())
        filter.Metoda = cxlcbFilterMetoda->currentText().trimmed();
    if (cxcbFilterZaklmat->isChecked())
        filter.Zaklmat = cxlcbFilterZaklmat->currentText().trimmed();
    filter.Platnost = cxcbFilterPlatnost->isChecked();
    filter.PlatnostOd = FilterDate(cxdeFilterPlatnostMin);
    filter.PlatnostDo = FilterDate(cxdeFilterPlatnostMax);
    filter.Include705 = cxcbZakladniKurzy->isChecked();
    return filter;
}

void TFormWeldersListExam2::ApplyFilter()
{
    if (TMainForm *mainForm = MainForm())
        mainForm->SetSBText(QStringLiteral("filtruji ..."));
    // Lets the status text be painted before the search blocks the window. User input is held back
    // so that a second click cannot start a search inside this one.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    const TWorkersListFilter filter = Filter();
    // Tested before the old list is dropped, so a mistyped process leaves the results on screen,
    // and the error names the editor concerned.
    if (!filter.Metoda.isEmpty() && !IsWholeNumber(filter.Metoda))
        throw EMEControlDataError(cxlcbFilterMetoda, QStringLiteral("Metoda svařování musí být celé číslo"));
    // A failed run leaves the list closed.
    FActive = false;
    FList = {};
    FillGrid();
    TMWaitCursor cursor;
    FQuery->Prepare(filter);
    IBCTrWelders->EnsureStarted();
    FList = FQuery->Load(DM1()->Database(), IBCTrWelders.get());
    // The rows are in memory by now, so the transaction ends at once; the next search starts a new
    // one and sees data committed meanwhile.
    IBCTrWelders->Commit();
    FActive = true;
    FillGrid();
    tvWeldersList->setFocus();
    // Selecting the first row makes it current, which fills the exam grids through currentChanged.
    if (FWelders->rowCount() > 0)
        tvWeldersList->selectRow(0);
    RefreshForm();
}

void TFormWeldersListExam2::FillGrid()
{
    FWelders->removeRows(0, FWelders->rowCount());
    QList<QList<QStandardItem *>> rows;
    for (const TWorkerRow &welder : FList.Welders) {
        QList<QStandardItem *> row;
        for (const TWelderColumn &c : WelderColumns) {
            auto *item = new QStandardItem;
            QVariant value = welder.Values.value(QString::fromLatin1(c.Field));
            // Timestamps are reduced to their day, and values are stored typed, not as text, so
            // that the proxy sorts dates and numbers by value.
            if (value.typeId() == QMetaType::QDateTime)
                value = value.toDateTime().date();
            item->setData(value, Qt::EditRole);
            row << item;
        }
        rows << row;
    }
    for (QList<QStandardItem *> &row : rows)
        FWelders->appendRow(row);
    // With no current row after the refill this empties the exam grids; otherwise exams of the
    // earlier search could stay visible.
    ShowExamsOfFocused();
}

qint64 TFormWeldersListExam2::FocusedWelderID() const
{
    const QModelIndex current = tvWeldersList->currentIndex();
    if (!current.isValid())
        return 0;
    // Read through the view's own model, since the current row counts in sorted order.
    return tvWeldersList->model()->index(current.row(), 0).data(Qt::EditRole).toLongLong();
}

void TFormWeldersListExam2::ShowExamsOfFocused()
{
    const qint64 id = FocusedWelderID();
    const auto fill = [id](QStandardItemModel *AModel, const std::multimap<qint64, TWorkerExam> &AExams) {
        AModel->removeRows(0, AModel->rowCount());
        if (!id)
            return;
        // Without a matching exam both ends are equal and the grid stays empty.
        const auto [from, to] = AExams.equal_range(id);
        for (auto it = from; it != to; ++it) {
            auto *platnost = new QStandardItem;
            platnost->setData(it->second.Platnost, Qt::EditRole);
            AModel->appendRow({new QStandardItem(it->second.Zkouska), platnost});
        }
    };
    fill(FDEN, FList.ExamsEN);
    fill(FD705, FList.Exams705);
}

void TFormWeldersListExam2::UpdateActions()
{
    const bool focused = FocusedWelderID() != 0;
    ActionShowWelder->setEnabled(focused);
    ActionEditWelder->setEnabled(focused);
    ActionPrintWelderList->setEnabled(FActive && !FList.Welders.empty());
}

QString TFormWeldersListExam2::StatusText() const
{
    if (!FActive)
        return QStringLiteral("Neaktivní");
    return QStringLiteral("Nalezeno %1 svářečů").arg(FList.Welders.size());
}

void TFormWeldersListExam2::RefreshForm()
{
    UpdateActions();
    if (TMainForm *mainForm = MainForm())
        mainForm->SetSBText(StatusText());
}

void TFormWeldersListExam2::ExportToExcel()
{
    // The limit applies to the loaded welders and is tested before a file name is asked for.
    if (static_cast<int>(FList.Welders.size()) > MaxExportRows)
        throw Exception(QStringLiteral("Exportovat lze maximálně 200 řádků"));
    // An empty name means the user cancelled. Otherwise the ending is completed below: "seznam"
    // becomes "seznam.xlsx" and "seznam.xls" becomes "seznam.xls.xlsx", while "seznam.XLSX" is
    // kept.
    const QString fileName = OnAskExportFile();
    if (fileName.isEmpty())
        return;
    TMWaitCursor cursor;
    // Excel's own format only (.xlsx).
    ExportGridToXlsx(*tvWeldersList, fileName.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive)
                                         ? fileName
                                         : fileName + QStringLiteral(".xlsx"));
}

std::vector<std::pair<QString, QVariant>> TFormWeldersListExam2::ReportVariables() const
{
    // A name missing from params yields a null value, so every variable below is defined whichever
    // filters are in use.
    const QVariantMap params = FQuery->Params();
    const TWorkersListFilter filter = Filter();
    // An unset filter goes to the template as null rather than as empty text or an invalid date.
    const auto orNull = [](const QString &AText) { return AText.isEmpty() ? QVariant() : QVariant(AText); };
    const auto dateOrNull = [](const QDate &ADate) { return ADate.isValid() ? QVariant(ADate) : QVariant(); };
    std::vector<std::pair<QString, QVariant>> values{
        {QStringLiteral("ASQLOsobni"), FQuery->OsobniSQL()},
        {QStringLiteral("ASQLDEN"), FQuery->DENSQL()},
        {QStringLiteral("ASQLD705"), FQuery->D705SQL()},
        {QStringLiteral("FiltrZamestnavatel"), params.value(QStringLiteral("P_ZAMESTNAVATEL"))},
        {QStringLiteral("FiltrStredisko"), params.value(QStringLiteral("P_STREDISKO"))},
        {QStringLiteral("FiltrMetoda"), orNull(filter.Metoda)},
        {QStringLiteral("FiltrZaklmat"), orNull(filter.Zaklmat)},
        {QStringLiteral("FiltrPlatnostOd"), dateOrNull(filter.PlatnostOd)},
        {QStringLiteral("FiltrPlatnostDo"), dateOrNull(filter.PlatnostDo)},
    };
    // The statements' parameters, bound by the template from variables of
    // the same names.
    for (const QString &name : {QStringLiteral("P_ZAMESTNAVATEL"), QStringLiteral("P_STREDISKO"),
                                QStringLiteral("P_METODA"), QStringLiteral("P_ZAKLMAT"),
                                QStringLiteral("P_PLATNOSTOD"), QStringLiteral("P_PLATNOSTDO")})
        values.emplace_back(name, params.value(name));
    return values;
}

void TFormWeldersListExam2::DoPrint(const QVariant &AParams, bool APreview)
{
    // Only print number 0 is handled, and it needs a finished search, because the statements come
    // from the prepared query.
    if (AParams.toInt() != 0 || !FActive)
        return;
    TDMPrintReport module(*DM1(), MainForm());
    module.LoadReport(QStringLiteral("EV$SEZNAM_SVARECU_A_ZKOUSEK"));
    module.InitReportDB();
    module.Execute(APreview, nullptr, ReportVariables());
}

void ShowWeldersListExam2()
{
    TFormMDIChild::CreateForm<TFormWeldersListExam2>(false);
}

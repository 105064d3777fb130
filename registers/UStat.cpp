/*
 * Counts records of the database and shows the numbers on four tabs of a modal dialog. QueryOf
 * composes a tab's statement from caption, column and source triples, and FillList runs it and
 * puts its single row into the tab's list, one line per column. ShowTab decides when that happens:
 * the welders' and the other tab are filled once, the school's and technologist's tabs again at
 * each call, for the examiner chosen in their box. Captions and result columns are matched by
 * position, so the order of a tab's counts is the order of its lines.
 */
#include "registers/UStat.h"

#include "core/UDM1.h"
#include "core/UDMPresets.h"
#include "core/UMLookupComboBox.h"
#include "core/UMScopeGuards.h"
#include "dbadmin/UMDBUtilsIntf.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "registers/URegisterForms.h"

#include <QHeaderView>
#include <QLabel>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// One line of a tab before the statement is built. Column becomes the alias of the count, so it
// has to be unique within a tab; From is put into the SQL as it stands.
struct TStatCount
{
    QString Caption;
    QString Column;
    QString From; // the rows counted: table and condition
};

// One count per sub-select, the sub-selects joined crosswise.
TStatQuery BuildQuery(const QList<TStatCount> &ACounts)
{
    TStatQuery query;
    QStringList parts;
    for (const TStatCount &count : ACounts) {
        // For CELKEM from OSOBNI as the first count this gives "(select count(*) as CELKEM from
        // OSOBNI) T1"; the next one becomes T2. The number is filled in by a second arg call,
        // which also scans the inserted From text, so that text must not contain a marker such as
        // %1.
        parts << QStringLiteral("(select count(*) as %1 from %2) T%3").arg(count.Column, count.From).arg(parts.size() + 1);
        query.Items.append({count.Caption, count.Column});
    }
    // A count without grouping returns exactly one row, so the cross join returns one row too,
    // whatever the counts are. At least one count is needed, or nothing would follow "from".
    query.SQL = QStringLiteral("select * from ") + parts.join(QStringLiteral("\ncross join "));
    return query;
}

// The same three parameter names recur in each sub-select of an examiner's tab, and FillList sets
// each name once for the whole statement.
const QString cExaminer = QStringLiteral("ZO = :P_ZO and DIVIZE = :P_DIVIZE and EVCISLO = :P_EVCISLO");

// Rows of ATable of the examiner.
QString OfExaminer(const QString &ATable)
{
    return ATable + QStringLiteral(" where ") + cExaminer;
}

// The exam records and EN protocols of a school ('S') or technologist ('T').
QList<TStatCount> ENCounts(QChar AType)
{
    // With 'S' and AKURZYUREDNI this gives "AKURZYUREDNI where TYPODBER = 'S' and ZO = :P_ZO ...".
    // The type is a fixed letter from QueryOf and is written into the text; the examiner's key
    // stays a parameter.
    const auto of = [AType](const QString &ATable) {
        return ATable + QStringLiteral(" where TYPODBER = '%1' and ").arg(AType) + cExaminer;
    };
    return {{QStringLiteral("Zápisů o zkouškách podle ČSN EN"), QStringLiteral("KURZYUREDNI"), of(QStringLiteral("AKURZYUREDNI"))},
            {QStringLiteral("Zkoušek podle ČSN EN 287-1 a ČSN EN ISO 9606"), QStringLiteral("EN287"),
             of(QStringLiteral("APROTOKOLYEN287"))},
            {QStringLiteral("Zkoušek podle ČSN EN ISO 14732"), QStringLiteral("EN1418"), of(QStringLiteral("APROTOKOLYEN1418"))},
            {QStringLiteral("Zkoušek podle ČSN EN ISO 17660"), QStringLiteral("EN17660"), of(QStringLiteral("APROTOKOLYEN17660"))},
            {QStringLiteral("Zkoušek podle ČSN EN ISO 13585"), QStringLiteral("EN13133"), of(QStringLiteral("APROTOKOLYEN13133"))},
            {QStringLiteral("Zkoušek podle ČSN EN 13067"), QStringLiteral("EN13067"), of(QStringLiteral("APROTOKOLYEN13067"))}};
}

} // namespace

TStatQuery TFormStat::QueryOf(TStatTab ATab)
{
    switch (ATab) {
    case stWelders:
        return BuildQuery({{QStringLiteral("Celkem pracovníků"), QStringLiteral("CELKEM"), QStringLiteral("OSOBNI")},
                           {QStringLiteral("ID svářeče má přiděleno"), QStringLiteral("KLADNEID"),
                            QStringLiteral("OSOBNI where IDSVARECE > 0")},
                           {QStringLiteral("Fotografii má přiděleno"), QStringLiteral("SFOTEM"),
                            QStringLiteral("OSOBNI where FOTO is not null")},
                           {QStringLiteral("Souhlas s použitím os. údajů má vytištěno"), QStringLiteral("SOUHLAS"),
                            QStringLiteral("OSOBNI where SOUHLAS is not null")}});
    case stSchool:
        // The counts specific to schools come first and the six shared with technologists follow,
        // which makes 8 lines here and 10 on the technologist's tab.
        return BuildQuery(QList<TStatCount>{{QStringLiteral("Protokolů základních kurzů"), QStringLiteral("PROTOKOLYZAKLADNI"),
                                             OfExaminer(QStringLiteral("APROTOKOLYZAKLADNI"))},
                                            {QStringLiteral("Základních zkoušek"), QStringLiteral("ZAKLADNI"),
                                             OfExaminer(QStringLiteral("AZAKLADNI"))}}
                          + ENCounts(QLatin1Char('S')));
    case stTechnologist:
        return BuildQuery(QList<TStatCount>{{QStringLiteral("Protokolů o doškolení a přezkoušení"),
                                             QStringLiteral("PROTOKOLYPERIODY"), OfExaminer(QStringLiteral("APROTOKOLYPERIODY"))},
                                            {QStringLiteral("Přezkoušeno svářečů z bezp. ustanovení"), QStringLiteral("PERIODY"),
                                             OfExaminer(QStringLiteral("APERIODY"))},
                                            {QStringLiteral("Protokolů o zaškolení pracovníků"), QStringLiteral("PROTOKOLYDELNICI"),
                                             OfExaminer(QStringLiteral("APROTOKOLYDELNICI"))},
                                            {QStringLiteral("Zaškolených pracovníků"), QStringLiteral("DELNICI"),
                                             OfExaminer(QStringLiteral("ADELNICI"))}}
                          + ENCounts(QLatin1Char('T')));
    // Leaves the switch for the return below, which also gives the function a result for a value
    // outside the enumeration.
    case stOther:
        break;
    }
    // The conditions with "exists" count a specification once however many layers it has: a WPS
    // with 5 layers adds 1, one without layers adds 0.
    return BuildQuery({{QStringLiteral("Celkem firem v adresáři"), QStringLiteral("POCETPODNIKU"), QStringLiteral("PODNIKY")},
                       {QStringLiteral("Celkem kontaktů v adresáři"), QStringLiteral("POCETKONTAKTU"), QStringLiteral("KONTAKTY")},
                       {QStringLiteral("Celkem zapsáno WPS"), QStringLiteral("POCETWPS"), QStringLiteral("WPS")},
                       {QStringLiteral("Počet WPS s alespoň jednou vrstvou"), QStringLiteral("POCETWPSVRSTVA"),
                        QStringLiteral("WPS where exists(select * from WPSVRSTVY V where V.WPS = WPS.WPS)")},
                       {QStringLiteral("Celkem zapsáno BPS"), QStringLiteral("POCETBPS"), QStringLiteral("BPS")},
                       {QStringLiteral("Počet BPS s alespoň jednou vrstvou"), QStringLiteral("POCETBPSVRSTVA"),
                        QStringLiteral("BPS where exists(select * from BPSVRSTVY V where V.BPS = BPS.BPS)")}});
}

TFormStat::TFormStat(TDM1 &ADM, QWidget *AParent) : TFormModalDialog(AParent), FDM(ADM)
{
    setObjectName(QStringLiteral("FormStat"));
    setWindowTitle(QStringLiteral("Statistika databáze"));
    PageControl = new QTabWidget(this);
    const auto makeList = [this](TStatTab ATab) {
        auto *list = new QTreeWidget(this);
        list->setRootIsDecorated(false);
        list->setHeaderLabels({QStringLiteral("Položka"), QStringLiteral("Počet")});
        list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
        Lists[ATab] = list;
        return list;
    };
    const auto makeChoice = [this](const QString &AListName, const QString &AShown) {
        auto *box = new TMLookupComboBox(this);
        TDMPresets *presets = DMPresets();
        box->SetListSource(presets ? presets->List(AListName) : nullptr);
        // The key is a list of three values in this order; FillList reads them by position into
        // P_ZO, P_DIVIZE and P_EVCISLO, so the two have to change together.
        box->SetKeyFieldNames(QStringLiteral("ZO;DIVIZE;EVCISLO"));
        box->SetListFieldName(AShown);
        return box;
    };
    cxlcbSkola = makeChoice(QStringLiteral("dxmdSkoly"), QStringLiteral("C_EVCISLO"));
    cxlcbTechnologove = makeChoice(QStringLiteral("dxmdTechnologove"), QStringLiteral("C_JMENO"));
    // The rows must stand in the order of TStatTab. The page index is cast to TStatTab when the
    // tab changes, and the tab value is compared with the current index.
    const struct {
        TStatTab Tab;
        QString Caption;
        TMLookupComboBox *Choice;
        QString ChoiceCaption;
    } tabs[] = {{stWelders, QStringLiteral("&Pracovníci"), nullptr, QString()},
                {stSchool, QStringLiteral("Š&koly"), cxlcbSkola, QStringLiteral("Evidenční číslo")},
                {stTechnologist, QStringLiteral("Technologové"), cxlcbTechnologove, QStringLiteral("Technolog")},
                {stOther, QStringLiteral("&Ostatní"), nullptr, QString()}};
    for (const auto &t : tabs) {
        auto *page = new QWidget(PageControl);
        auto *layout = new QVBoxLayout(page);
        if (t.Choice) {
            layout->addWidget(new QLabel(t.ChoiceCaption, page));
            layout->addWidget(t.Choice);
            const TStatTab tab = t.Tab;
            // A change made while another tab is open needs no query at once, as ShowTab fills the
            // examiner's tab anew when it is next opened.
            connect(t.Choice, &TMLookupComboBox::KeyValueChanged, this, [this, tab] {
                if (PageControl->currentIndex() == tab)
                    MDBGuarded([&] { ShowTab(tab); });
            });
        }
        layout->addWidget(makeList(t.Tab), 1);
        PageControl->addTab(page, t.Caption);
    }
    // A tab with nobody to choose is not offered.
    PageControl->setTabVisible(stSchool, cxlcbSkola->count() > 0);
    PageControl->setTabVisible(stTechnologist, cxlcbTechnologove->count() > 0);
    // Connected only after the pages are added, because adding the first page already makes it
    // current and would run ShowTab too early.
    connect(PageControl, &QTabWidget::currentChanged, this,
            [this](int AIndex) { MDBGuarded([&] { ShowTab(static_cast<TStatTab>(AIndex)); }); });
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl, 1);
    layout->addLayout(DialogButtons(this, QStringLiteral("&OK"), [this] { SetModalResult(mrOk); },
                                    [this] { SetModalResult(mrCancel); }));
    // The first tab is current from the start and sends no change signal, so it is filled
    // directly. This call is outside MDBGuarded, so an exception leaves the constructor and
    // reaches the caller of ShowStat.
    ShowTab(stWelders);
}

void TFormStat::ShowTab(TStatTab ATab)
{
    switch (ATab) {
    case stWelders:
        if (!FWeldersShow)
            FillList(ATab, QVariant());
        // Set after FillList: when the query throws, the flag stays false and the next showing
        // tries again.
        FWeldersShow = true;
        break;
    case stOther:
        if (!FOtherShow)
            FillList(ATab, QVariant());
        FOtherShow = true;
        break;
    case stSchool:
    case stTechnologist: {
        TMLookupComboBox *box = ATab == stSchool ? cxlcbSkola : cxlcbTechnologove;
        if (box->currentIndex() < 0 && box->count() > 0) {
            // Choosing refills the list through the change signal when the
            // tab is current; otherwise it is filled below.
            const QSignalBlocker blocker(box);
            box->setCurrentIndex(0);
        }
        // Runs once per call, since the choice above was made with signals blocked. With an empty
        // box the key has no three parts, and FillList only clears the list.
        FillList(ATab, box->KeyValue());
        (ATab == stSchool ? FSchoolShow : FTechnologistShow) = true;
        break;
    }
    }
}

void TFormStat::FillList(TStatTab ATab, const QVariant &AKey)
{
    QTreeWidget *list = Lists[ATab];
    list->clear();
    const bool perExaminer = ATab == stSchool || ATab == stTechnologist;
    const QVariantList key = AKey.toList();
    // The old lines are already gone at this point, so a missing choice shows an empty list and
    // not the counts of the previous examiner.
    if (perExaminer && key.size() != 3)
        return;
    TMWaitCursor cursor;
    const TStatQuery query = QueryOf(ATab);
    // Each filling has its own read-only transaction, so the dialog holds none open between tabs.
    // The statement is declared last and is therefore destroyed before the guard and the
    // transaction it uses.
    db::Transaction transaction(FDM.Database(), db::TransactionOptions::ReadOnlyCommitted());
    db::TransactionGuard guard(transaction);
    db::Statement IBCQueryStat(FDM.Database(), &transaction, query.SQL);
    if (perExaminer) {
        IBCQueryStat.SetParam(QStringLiteral("P_ZO"), key.at(0));
        IBCQueryStat.SetParam(QStringLiteral("P_DIVIZE"), key.at(1));
        IBCQueryStat.SetParam(QStringLiteral("P_EVCISLO"), key.at(2));
    }
    IBCQueryStat.Execute();
    // One fetch is enough for the single row. Column i belongs to Items[i] because BuildQuery
    // appends both in the same loop; the new item is owned by the list, which deletes it on clear.
    if (IBCQueryStat.Fetch())
        for (int i = 0; i < query.Items.size(); ++i)
            new QTreeWidgetItem(list, {query.Items.at(i).Caption, IBCQueryStat.Value(i).toString()});
    IBCQueryStat.Close();
}

QList<std::pair<QString, qint64>> TFormStat::Counts(TStatTab ATab) const
{
    QList<std::pair<QString, qint64>> counts;
    // The numbers are read back from the displayed text, so a tab that has not been filled yet
    // gives an empty list.
    for (int i = 0; i < Lists[ATab]->topLevelItemCount(); ++i)
        counts.append({Lists[ATab]->topLevelItem(i)->text(0), Lists[ATab]->topLevelItem(i)->text(1).toLongLong()});
    return counts;
}

void ShowStat()
{
    TDM1 *dataModule = DM1();
    if (!dataModule)
        throw Exception(QStringLiteral("Databáze není připojena"));
    // The dialog lives on the stack, so its lists and counts are gone when the call returns.
    TFormStat dialog(*dataModule);
    dialog.ShowModal();
}

/*
 * Runs the periodic safety exams: it builds the window, proposes certificate numbers, saves exams,
 * exchanges protocols with ANB and prints. Loading a welder presets the employer and ticks the
 * safety norms found in the records opened by the base window. SaveZkouska then checks the input
 * and lets PROC_NOVAPERIODA insert the exam, with the certificate series written in the same
 * transaction. The protocol class carries the ANBID that decides about sending, and a selection
 * model filters failed rows out of Select commands in the exam grid.
 */
#include "protocols/UZkouska705Periodicka.h"

#include "core/MEExceptions.h"
#include "core/UDM1.h"
#include "core/UDMPrintReport.h"
#include "core/UDMPrintReportGrid.h"
#include "core/UMEditRepository.h"
#include "core/UMImages.h"
#include "core/UMPresetList.h"
#include "core/base/MEUtils.h"
#include "core/base/UWendlorRegistry.h"
#include "dbadmin/UMDBUtilsIntf.h"
#include "examrules/UMEWeldersBaseExam.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "protocols/UClassBook.h"
#include "protocols/UEditProtokolPeriody.h"
#include "protocols/UOpravaPeriody.h"
#include "protocols/UPeriodyANB.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QToolBar>
#include <QTreeView>

namespace {

const QString cIDSVARECE = QStringLiteral("IDSVARECE");

QString ShortDate(const QDateTime &ADate)
{
    // An invalid date gives an empty text, so captions and hints show nothing in its place.
    return ADate.isValid() ? QLocale().toString(ADate.date(), QLocale::ShortFormat) : QString();
}

int Flag(const QCheckBox *ABox)
{
    return ABox->isChecked() ? 1 : 0;
}

} // namespace

// ===================================================================== model

void TProtocolPeriody::Assign(const TProtocol &ASource)
{
    TProtocol705::Assign(ASource);
    // A source of another class carries no ANBID, so the present value is kept.
    if (const auto *own = dynamic_cast<const TProtocolPeriody *>(&ASource))
        FANBID = own->FANBID;
}

void TProtocolPeriody::Refresh(bool ARefreshDataset)
{
    TProtocol705::Refresh(ARefreshDataset);
    QVariant value;
    // The old ANBID survives when ReadField does not deliver the field.
    if (ReadField(QStringLiteral("ANBID"), value))
        FANBID = value;
}

bool TProtocolPeriody::GetExported() const
{
    // An ANBID of blanks counts as missing. The result decides about the icon, the extra line of
    // the hint and whether the send action is enabled.
    return !FANBID.isNull() && FANBID.isValid() && !FANBID.toString().trimmed().isEmpty();
}

QString TProtocolPeriody::GetCaption() const
{
    if (FNodeType != ntProtocol)
        return TProtocol705::GetCaption();
    // Protocol nodes show number and exam date, so number 12 reads "12 - " followed by the short
    // date. Both texts are filled in by one arg call, so a percent sign in the first is not taken
    // for a placeholder.
    return QStringLiteral("%1 - %2").arg(TProtocol705::GetCaption(), ShortDate(FDate));
}

QString TProtocolPeriody::GetHint() const
{
    if (FNodeType != ntProtocol)
        return TProtocol705::GetHint();
    QString hint = QStringLiteral("Protokol č.: %1\nDatum zkoušky: %2\n").arg(FProtocolNumber).arg(ShortDate(FDate));
    // The line with the ANB identifier is added only for an exported protocol; the exam count ends
    // the hint in both cases.
    if (GetExported())
        hint += QStringLiteral("ID protokolu na ANB: %1\n").arg(FANBID.toString());
    return hint + QStringLiteral("Počet zkoušek: %1").arg(FRecordCount);
}

int TProtocolPeriody::GetImageIndex() const
{
    return GetExported() ? 16 : TProtocol705::GetImageIndex();
}

// ================================================================ selection

bool TPassedRowsSelection::Refused(int ARow) const
{
    // Without a ResultColumn function, or while it returns -1, no row can be judged and none is
    // refused.
    const int column = ResultColumn ? ResultColumn() : -1;
    if (column < 0 || !model())
        return false;
    // The stored value is read through the edit role, so the test does not depend on how the grid
    // displays the result.
    const QVariant value = model()->index(ARow, column).data(Qt::EditRole);
    // Only an explicit 0 refuses a row; a row whose result is null remains selectable.
    return !value.isNull() && value.toInt() == 0;
}

void TPassedRowsSelection::select(const QItemSelection &ASelection, QItemSelectionModel::SelectionFlags ACommand)
{
    // Commands without the Select flag, such as Clear, go to Qt unchanged; the filter below
    // concerns the adding of rows.
    if (!(ACommand & QItemSelectionModel::Select) || !model()) {
        QItemSelectionModel::select(ASelection, ACommand);
        return;
    }
    // Each range is cut into the runs of rows that may be selected.
    QItemSelection allowed;
    for (const QItemSelectionRange &range : ASelection) {
        int first = -1;
        // The loop goes one row past the end so that a run reaching the last row is closed too.
        // For rows 2 to 6 with row 4 failed, the runs are 2 to 3 and 5 to 6; the second is closed
        // at row 7.
        for (int row = range.top(); row <= range.bottom() + 1; ++row) {
            // The range test comes first, so Refused is not asked about the extra row behind the
            // range.
            const bool ok = row <= range.bottom() && !Refused(row);
            if (ok && first < 0)
                first = row;
            if (!ok && first >= 0) {
                // Each run keeps the columns and parent of the original range, so whole-row
                // selections stay whole.
                allowed.select(model()->index(first, range.left(), range.parent()),
                               model()->index(row - 1, range.right(), range.parent()));
                first = -1;
            }
        }
    }
    // Called even when no row was allowed, because the command may also carry Clear: selecting a
    // failed row with ClearAndSelect still removes the old selection.
    QItemSelectionModel::select(allowed, ACommand);
}

// ==================================================================== window

QString PeriodyClassBookExamsSQL()
{
    // The course title is a constant in the select and is returned as ZKOUSKA with each row; the
    // welders are listed by surname.
    return QStringLiteral("select AP.*, O.C_JMENO, \r\n'Doškolení a přezkoušení z bezpečnosti při svařování' as ZKOUSKA\r\n"
                          "from APERIODY as AP\r\ninner join OSOBNI O\r\non O.IDSVARECE = AP.IDSVARECE\r\n"
                          "where ZO = :ZO and DIVIZE = :DIVIZE and EVCISLO = :EVCISLO and      PROTOKOL = :PROTOKOL\r\n"
                          "order by O.PRIJMENI, AP.IDSVARECE");
}

QString PeriodyClassBookProtocolFormat()
{
    // The markers %1 to %5 are filled by ClassBookProtocolSQL, the last four with the protocol's
    // key. The exam date serves as both start and end of the course, and the hours of theory and
    // practice are returned as null under the names the course book uses.
    return QStringLiteral("select APP.*,%1 as TYPSYSTEMU,DATUMZKOUSKY as KURZOD,DATUMZKOUSKY as KURZDO,\r\n"
                          "       null as HODINTEORIE, null as HODINPRAXE,\r\n"
                          "       T.ADRESA, 'T' as TYPODBER\r\n"
                          "from APROTOKOLYPERIODY as APP\r\n"
                          "inner join TECHNOLOGOVE T\r\n"
                          "on T.ZO = APP.ZO and T.DIVIZE = APP.DIVIZE and T.EVCISLO = APP.EVCISLO\r\n"
                          "where APP.ZO = %2 and APP.DIVIZE = %3 and APP.EVCISLO = %4 and APP.PROTOKOL = %5");
}

TFormPeriody::TFormPeriody(QWidget *AParent) : TFormZkouska705(AParent)
{
    setObjectName(QStringLiteral("FormPeriody"));
    setWindowTitle(QStringLiteral("Doškolení a přezkoušení z bezpečnosti"));
    FAllowTechnologist = true;
    UzavriProtokolProcedure = QStringLiteral("PROC_UZAVRIPROTOKOLPERIODY");

    // The exam count is part of the select, so LocateProtocol can show it without another query.
    // Protocols come ordered by exam date.
    pFIBDataSetProtokoly->SetSelectSQL(QStringLiteral(
        "select APP.*, 'T' as TYPODBER,\n(select count(*) from APERIODY\n where ZO = APP.ZO and DIVIZE = APP.DIVIZE and\n"
        "       EVCISLO = APP.EVCISLO and\n       PROTOKOL = APP.PROTOKOL) as POCETZKOUSEK\nfrom APROTOKOLYPERIODY APP\n"
        "where ZO = :P_ZO and DIVIZE = :P_DIVIZE and EVCISLO = :P_EVCISLO\norder by ZO, DIVIZE, DATUMZKOUSKY"));
    // C_PROSPEL turns a null result into 0, and the grid's selection model treats such a row as
    // failed.
    pFIBDataSetZkousky->SetSelectSQL(QStringLiteral(
        "select A.*, O.C_JMENO, O.DATUMNAR, O.MNAR,\niif(A.PROSPEL = 1, 1, 0) as C_PROSPEL\n"
        "from APERIODY A inner join OSOBNI O\non O.IDSVARECE = A.IDSVARECE\nwhere ZO = :ZO and DIVIZE = :DIVIZE and\n"
        "EVCISLO = :EVCISLO and PROTOKOL = :PROTOKOL\norder by ID"));
    // Grouping by IDSVARECE returns a welder once even when the protocol holds more of his exams.
    pFIBDataSetAccept->SetSelectSQL(QStringLiteral(
        "select OSOBNI.* from\n(select IDSVARECE from APERIODY A\n where ZO = :ZO and DIVIZE = :DIVIZE and\n"
        "       EVCISLO = :EVCISLO and PROTOKOL = :PROTOKOL\n group by IDSVARECE) as A\ninner join OSOBNI\n"
        "on OSOBNI.IDSVARECE = A.IDSVARECE"));
    // The protocol label joins ZO and the padded EVCISLO with a dash: ZO 12, EVCISLO 7 and
    // PROTOKOL 3 give 12-007/3.
    pFIBDataSetFindZkouska->SetSelectSQL(QStringLiteral(
        "select (A.ZO || '-' || lpad(A.EVCISLO,3,'0') || '/' ||\nA.PROTOKOL) AS C_PROTOKOL, O.C_JMENO, O.DATUMNAR, O.MNAR,\n"
        "P.DATUMZKOUSKY, A.PROSPEL as C_PROSPEL\n"
        ",Extract(Day from DATUMNAR) || '.' || Extract(Month from DATUMNAR) || '.' || Extract(Year from DATUMNAR) || ', ' "
        "|| MNAR as C_DATUMNARMNAR \nfrom APERIODY A\ninner join OSOBNI O\non O.IDSVARECE = A.IDSVARECE\n"
        "inner join APROTOKOLYPERIODY P\non P.ZO = A.ZO and P.DIVIZE = A.DIVIZE and\n"
        "   P.EVCISLO = A.EVCISLO and P.PROTOKOL = A.PROTOKOL"));
    // The base window asks before a protocol is deleted.
    pFIBDataSetProtokoly->BeforeDelete = [](db::DataSet &) {};

    BuildExamBox();
    BuildANBActions();

    // The exam grid: the welder's name and his certificate; failed rows
    // cannot be selected.
    DataSourceZkousky->SetCaption(QStringLiteral("OSVEDCENI"), QStringLiteral("Osvědčení"));
    FSelection = new TPassedRowsSelection(DataSourceZkousky, tvWelder);
    // The column is looked up at each call, because the dataset may be closed or opened again
    // during the window's life. While it is closed, -1 switches the filter off.
    FSelection->ResultColumn = [this] {
        return pFIBDataSetZkousky->Active() ? pFIBDataSetZkousky->FieldIndex(QStringLiteral("C_PROSPEL")) : -1;
    };
    // The view gets a new selection model here, so connections to its former one no longer report
    // changes; the action update is therefore connected to FSelection afterwards.
    tvWelder->setSelectionModel(FSelection);
    connect(FSelection, &QItemSelectionModel::selectionChanged, this, [this] { UpdateActions(); });
    // The columns are known only once the dataset is open, so visibility is set again after each
    // model reset. Everything but the welder's name and certificate is hidden; the other fields
    // stay available to the code.
    connect(DataSourceZkousky, &QAbstractItemModel::modelReset, this, [this] {
        if (!pFIBDataSetZkousky->Active())
            return;
        for (int column = 0; column < pFIBDataSetZkousky->FieldCount(); ++column) {
            const QString name = pFIBDataSetZkousky->Field(column).Name;
            tvWelder->setColumnHidden(column, name != QLatin1String("C_JMENO") && name != QLatin1String("OSVEDCENI"));
        }
    });
    // Certificates are not offered in this window; its exams are printed as cards, which DoPrint
    // handles under number 2.
    ActionPreviewCertificate->setVisible(false);
    ActionPreviewCards->setVisible(true);
}

TFormPeriody::~TFormPeriody() = default;

void TFormPeriody::BuildExamBox()
{
    // The editors sit in one widget of their own, so the whole block can be placed in the base
    // window's layout by a single insert.
    auto *box = new QWidget(gbZkouska);
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    QWidget *employer = TMEditRepository::Create(TMEditRepository::cxerPodnik, box);
    employer->setToolTip(QStringLiteral("Zaměstnavatel svářeče"));
    cxlcbZamestnavatel = TMEditRepository::LookupCombo(employer);
    cxlcbZamestnavatel->setObjectName(QStringLiteral("cxlcbZamestnavatel"));
    // An employer missing from the list can be typed in, so the value need not be a key of the
    // lookup.
    cxlcbZamestnavatel->setEditable(true);
    grid->addWidget(new QLabel(QStringLiteral("Zaměstnavatel:"), box), 0, 0);
    grid->addWidget(employer, 0, 1, 1, 3);

    // Creates a norm or result box as a child of the common widget, which therefore also deletes
    // it.
    auto check = [box](const QString &AName, const QString &ACaption, const QString &AHint) {
        auto *c = new QCheckBox(ACaption, box);
        c->setObjectName(AName);
        c->setToolTip(AHint);
        return c;
    };
    cxcbx610 = check(QStringLiteral("cxcbx610"), QStringLiteral("ČSN 05 0610"),
                     QStringLiteral("Svářeč vykonal zkoušku podle ČSN 05 0610"));
    cxcbx630 = check(QStringLiteral("cxcbx630"), QStringLiteral("ČSN 05 0630"),
                     QStringLiteral("Svářeč vykonal zkoušku podle ČSN 05 0630"));
    cxcbx650 = check(QStringLiteral("cxcbx650"), QStringLiteral("ČSN 05 0650"),
                     QStringLiteral("Svářeč vykonal zkoušku podle ČSN 05 0650"));
    cxcbxOstatni = check(QStringLiteral("cxcbxOstatni"), QStringLiteral("Ostatní kovy"),
                         QStringLiteral("Svářeč vykonal zkoušku podle jiných předpisů pro svařování kovů"));
    cxcbxPlasty = check(QStringLiteral("cxcbxPlasty"), QStringLiteral("Plasty"),
                        QStringLiteral("Svářeč vykonal zkoušku svařování plastů"));
    grid->addWidget(cxcbx610, 1, 0);
    grid->addWidget(cxcbx630, 1, 1);
    grid->addWidget(cxcbx650, 1, 2);
    grid->addWidget(cxcbxOstatni, 2, 0);
    grid->addWidget(cxcbxPlasty, 2, 1);

    cxcbxProspel = check(QStringLiteral("cxcbxProspel"), QStringLiteral("Prospěl:"), QStringLiteral("Svářeč prospěl"));
    cxcbxProspel->setChecked(true);
    // The static cast relies on the repository returning a QLineEdit for this editor kind.
    cxmeOsvedceni = static_cast<QLineEdit *>(TMEditRepository::Create(TMEditRepository::cxermeKartaPerioda, box));
    cxmeOsvedceni->setObjectName(QStringLiteral("cxmeOsvedceni"));
    cxmeOsvedceni->setToolTip(QStringLiteral("Číslo osvědčení - kartičky"));
    grid->addWidget(cxcbxProspel, 3, 0);
    grid->addWidget(new QLabel(QStringLiteral("Osvědčení:"), box), 3, 1);
    grid->addWidget(cxmeOsvedceni, 3, 2, 1, 2);
    // Reacts to the user's click; a setChecked from code leaves the certificate number alone.
    connect(cxcbxProspel, &QCheckBox::clicked, this, [this] { ProspelChanged(); });

    // Below the records of the welder, above the Save button.
    if (auto *layout = qobject_cast<QBoxLayout *>(gbZkouska->layout()))
        layout->insertWidget(layout->count() - 1, box);
}

void TFormPeriody::BuildANBActions()
{
    ActionSendProtocolOnline = new QAction(QStringLiteral("Odeslat"), this);
    ActionSendProtocolOnline->setObjectName(QStringLiteral("ActionSendProtocolOnline"));
    ActionSendProtocolOnline->setToolTip(QStringLiteral("Poslat protokol po Internetu na zkušební organizaci a uzavřít"));
    ActionImportProtocolsFromANB = new QAction(MainImage(17), QStringLiteral("Načíst protokoly z ANB"), this);
    ActionImportProtocolsFromANB->setObjectName(QStringLiteral("ActionImportProtocolsFromANB"));
    ActionImportProtocolsFromANB->setToolTip(QStringLiteral("Načíst chybějící protokoly z ANB "));
    connect(ActionSendProtocolOnline, &QAction::triggered, this, [this] {
        MDBGuarded([this] {
            // The guard updates the actions when the block is left, even by an exception, so the
            // send action matches the protocol's state after a failed transfer as well.
            const auto update = qScopeGuard([this] { UpdateActions(); UpdatePeriodyActions(); });
            if (QStandardItem *node = GetSelectedProtocolNode())
                SendProtocolOnline(*this, node);
        });
    });
    connect(ActionImportProtocolsFromANB, &QAction::triggered, this, [this] {
        MDBGuarded([this] {
            const auto update = qScopeGuard([this] { UpdateActions(); UpdatePeriodyActions(); });
            // The import needs no selected protocol, unlike the sending above.
            ImportProtocolsFromANB(*this);
        });
    });

    // The toolbar: the send button right after "Uzavřít".
    const QList<QAction *> bar = dxBarProtocols->actions();
    const int close = static_cast<int>(bar.indexOf(ActionCloseProtocol));
    // The action goes before the one that follows the close action. If the close action is last or
    // not in the bar, the null position makes insertAction append.
    dxBarProtocols->insertAction(close >= 0 && close + 1 < bar.size() ? bar.at(close + 1) : nullptr,
                                 ActionSendProtocolOnline);
    // The tree's menu: send after the certificate item, import at the end.
    const QList<QAction *> menu = cxtvProtocols->actions();
    const int certificate = static_cast<int>(menu.indexOf(ActionPreviewCertificate));
    // The same action object is used in the toolbar and the menu, so enabling or disabling it once
    // takes effect in both. The position is found as for the toolbar, with appending as the
    // fallback.
    cxtvProtocols->insertAction(certificate >= 0 && certificate + 1 < menu.size() ? menu.at(certificate + 1) : nullptr,
                                ActionSendProtocolOnline);
    cxtvProtocols->addAction(ActionImportProtocolsFromANB);
    // The connection belongs to the tree's present selection model; giving the tree another model
    // later would require connecting again.
    connect(cxtvProtocols->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { UpdatePeriodyActions(); });
}

void TFormPeriody::UpdatePeriodyActions()
{
    // The cast is null when nothing is selected or the object is of another class, and sending is
    // then disabled. A protocol that already has an ANBID cannot be sent again.
    const auto *protocol = dynamic_cast<const TProtocolPeriody *>(GetSelectedProtocol());
    ActionSendProtocolOnline->setEnabled(protocol && !protocol->GetExported());
    ActionImportProtocolsFromANB->setEnabled(true);
}

void TFormPeriody::RefreshForm()
{
    TFormZkouska705::RefreshForm();
    // Covers a refresh that comes before BuildANBActions has created the action.
    if (ActionSendProtocolOnline)
        UpdatePeriodyActions();
}

void TFormPeriody::InitForm()
{
    TFormZkouska705::InitForm();
    // Protocols are written through generated statements over the table's
    // key; exams only updated and deleted (PROC_NOVAPERIODA inserts them).
    pFIBDataSetProtokoly->SetUpdateTable(QStringLiteral("APROTOKOLYPERIODY"));
    // The exam select joins OSOBNI, so the table to be written has to be named; the person's
    // columns are only shown.
    pFIBDataSetZkousky->SetUpdateTable(QStringLiteral("APERIODY"));
    if (TDM1 *dm = DM1()) {
        const int size = dm->GetFieldSize(QStringLiteral("APERIODY"), QStringLiteral("OSVEDCENI"));
        // The editor accepts no more characters than the column can hold. If the size is not
        // known, the editor's own limit stays.
        if (size > 0)
            cxmeOsvedceni->setMaxLength(size);
    }
    // The welder box is emptied before the protocols are read, and the send action is set last
    // because it depends on the resulting selection.
    ClearWelder();
    RefreshProtocols();
    UpdatePeriodyActions();
}

void TFormPeriody::cbxOdberChange()
{
    TFormZkouska705::cbxOdberChange();
    // The certificate series belongs to the technologist, so another customer needs another
    // proposal.
    ProspelChanged();
    UpdatePeriodyActions();
}

void TFormPeriody::ProspelChanged()
{
    // Cleared first, so each early return and each failed read below leaves an empty editor
    // instead of an outdated number.
    cxmeOsvedceni->clear();
    if (!cxcbxProspel->isChecked())
        return;
    try {
        const TCustomer customer = GetSelectedCustomer();
        if (customer.IsEmpty() || !DM1())
            return;
        // This reading takes no part in a saving transaction and reserves nothing: two users may
        // be offered the same number. SaveZkouska reads the series again before it writes.
        cxmeOsvedceni->setText(TDM1::IncOsv(DM1()->NumberSeries().GetLastPeriodyOsv(customer)).toString());
    } catch (const std::exception &) {
        // No proposal: the number is typed by hand.
    }
}

QVariant TFormPeriody::Zamestnavatel() const
{
    return EmployerValue(*cxlcbZamestnavatel);
}

void TFormPeriody::SetZamestnavatel(const QVariant &AValue)
{
    SetEmployerValue(*cxlcbZamestnavatel, AValue);
}

void TFormPeriody::LoadProtocols()
{
    TFormZkouska705::LoadProtocols();
    // The tree is filled with TProtocolPeriody objects; the send action depends on this class,
    // since UpdatePeriodyActions casts to it.
    FillProtocolTree(ProtocolClass<TProtocolPeriody>());
}

void TFormPeriody::ClearWelder()
{
    TFormZkouska705::ClearWelder();
    // The employer belongs to the welder just removed and must not pass to the next one, while the
    // certificate is proposed anew.
    SetZamestnavatel(QVariant());
    ProspelChanged();
}

bool TFormPeriody::EditZkouska()
{
    // A refusal by the inherited method ends the edit before the correction dialog opens.
    if (!TFormZkouska705::EditZkouska())
        return false;
    return CorrectPeriodyExam(*pFIBDataSetZkousky);
}

void TFormPeriody::TickNormsOfRecords()
{
    // One object reads the designations in turn; each SetZkouska must precede the GetSafetyNorm
    // that asks for its norm.
    TMEWeldersBaseExam exam;
    for (db::DataSet *records : {pFIBDataSetD705Zakladni, pFIBDataSetD705Zaskoleni}) {
        // A hidden level's dataset is never opened, so closed datasets are passed over, as are
        // empty ones.
        if (!records->Active() || records->IsEmpty())
            continue;
        for (int row = 0; row < records->RecordCount(); ++row) {
            // The try block lies inside the loop, so an unreadable designation skips its own row
            // and the remaining records still count.
            try {
                exam.SetZkouska(records->RowValue(row, records->FieldIndex(QStringLiteral("ZKOUSKA"))).toString());
                const QVariant norm = exam.GetSafetyNorm();
                if (norm.isNull())
                    continue;
                // Norm 1 ticks 0610, norm 2 ticks 0630 and norm 3 ticks 0650; other numbers tick
                // nothing. Boxes are only ticked here, so two records with norms 1 and 3 leave
                // both 0610 and 0650 ticked.
                switch (norm.toInt()) {
                case 1:
                    cxcbx610->setChecked(true);
                    break;
                case 2:
                    cxcbx630->setChecked(true);
                    break;
                case 3:
                    cxcbx650->setChecked(true);
                    break;
                default:
                    break;
                }
            } catch (const std::exception &) {
                // A designation that cannot be read ticks nothing.
            }
        }
    }
}

void TFormPeriody::WelderLoaded(bool ALoaded, bool AForeigner, const QString &AState)
{
    // The inherited call must come first: it opens the basic exam and training records that
    // TickNormsOfRecords reads.
    TFormZkouska705::WelderLoaded(ALoaded, AForeigner, AState);
    if (!ALoaded || !pFIBDataSetOsobni->Active() || pFIBDataSetOsobni->IsEmpty())
        return;
    // The employer from the welder's own record is a preset that the user can still change before
    // saving.
    SetZamestnavatel(pFIBDataSetOsobni->Value(QStringLiteral("ZAMESTNAVATEL")));
    TickNormsOfRecords();
    // With employer, norms and certificate filled in, the next step is usually the saving itself.
    btnSave->setFocus();
}

bool TFormPeriody::DeleteProtocol()
{
    // The test comes before the transaction is touched, so a closed protocol is refused without a
    // rollback.
    if (pFIBDataSetProtokoly->Value(QStringLiteral("UZAVRENO")).toInt() == 1)
        throw Exception(QStringLiteral("Nelze odstranit již uzavřený protokol"));
    try {
        pFIBDataSetProtokoly->Delete(); // raises when no row was deleted
        // The deletion is committed at once; if either step fails, it is rolled back and the error
        // passed on, so true is returned only for a committed deletion.
        pFIBTransactionProtokoly->CommitRetaining();
    } catch (...) {
        if (pFIBTransactionProtokoly->Active())
            pFIBTransactionProtokoly->RollbackRetaining();
        throw;
    }
    return true;
}

bool TFormPeriody::EditProtocol()
{
    return EditProtokolPeriody(*pFIBDataSetProtokoly);
}

QStandardItem *TFormPeriody::NewProtocol()
{
    const TCustomer customer = GetSelectedCustomer();
    db::DataSet &row = *pFIBDataSetProtokoly;
    // The protocol is saved under the selected technologist's key, which therefore enters the row
    // before the dialog is shown.
    row.SetValue(QStringLiteral("ZO"), customer.ZO);
    row.SetValue(QStringLiteral("DIVIZE"), customer.Divize);
    row.SetValue(QStringLiteral("EVCISLO"), customer.EvCislo);
    const int type = dxmdOdber->FieldIndex(QStringLiteral("TYPODBER"));
    // Searches the customer list for the selected technologist to take over his place of exam. The
    // type T is compared as well as the key, so an entry of another type with the same three
    // numbers is not taken by mistake.
    for (int i = 0; i < dxmdOdber->RowCount(); ++i) {
        if (dxmdOdber->Value(i, type).toString().trimmed() == QLatin1String("T")
            && dxmdOdber->Value(i, QStringLiteral("ZO")).toInt() == customer.ZO
            && dxmdOdber->Value(i, QStringLiteral("DIVIZE")).toInt() == customer.Divize
            && dxmdOdber->Value(i, QStringLiteral("EVCISLO")).toInt() == customer.EvCislo) {
            // The place is only a preset for the dialog; a list without this column leaves it out.
            if (dxmdOdber->FieldIndex(QStringLiteral("MISTOZKOUSKY")) >= 0)
                row.SetValue(QStringLiteral("MISTOZKOUSKY"), dxmdOdber->Value(i, QStringLiteral("MISTOZKOUSKY")));
            break;
        }
    }
    if (!EditProtokolPeriody(row))
        return nullptr;
    // The year node is found or added from C_ROK of the row after the dialog, since the date
    // entered there decides the year.
    QStandardItem *year = AddYearNode(row.Value(QStringLiteral("C_ROK")).toInt(), pFIBDataSetProtokoly);
    return AddProtocolNode(year, ProtocolClass<TProtocolPeriody>(), pFIBDataSetProtokoly);
}

bool TFormPeriody::LocateProtocol(QStandardItem *ANode)
{
    TProtocol *protocol = IsProtocolNode(ANode) ? GetNodeProtocol(ANode) : nullptr;
    // A year node, no node or a closed dataset ends in an empty status text and false.
    if (!protocol || !pFIBDataSetProtokoly->Active()) {
        sbProtocol->clear();
        return false;
    }
    const TCustomer c = protocol->GetCustomer();
    // On success the dataset stays on the found row. SaveZkouska relies on this position when it
    // passes the protocol's key to the procedure.
    const bool found = pFIBDataSetProtokoly->Locate(QStringLiteral("ZO;DIVIZE;EVCISLO;PROTOKOL"),
                                                     {c.ZO, c.Divize, c.EvCislo, protocol->GetProtocolNumber()});
    if (!found) {
        sbProtocol->clear();
        return false;
    }
    const QDate date = pFIBDataSetProtokoly->Value(QStringLiteral("DATUMZKOUSKY")).toDate();
    // For 5 exams the text is the short exam date followed by "5 svářečů"; an invalid date leaves
    // its part empty.
    sbProtocol->setText(QStringLiteral("%1, %2 svářečů")
                            .arg(date.isValid() ? QLocale().toString(date, QLocale::ShortFormat) : QString())
                            .arg(pFIBDataSetProtokoly->Value(QStringLiteral("POCETZKOUSEK")).toInt()));
    return true;
}

void TFormPeriody::SaveZkouska()
{
    TProtocol *protocol = GetSelectedProtocol();
    // The call also moves pFIBDataSetProtokoly to the selected protocol, so it must precede the
    // reading of the key below.
    if (!protocol || !LocateProtocol(GetSelectedProtocolNode()))
        throw Exception(QStringLiteral("Není vybrán žádný protokol"));
    TDM1 *dm = DM1();
    const TCustomer customer = GetSelectedCustomer();
    const bool passed = cxcbxProspel->isChecked();
    const QString osvedceni = cxmeOsvedceni->text().trimmed();
    db::Transaction &transaction = *pFIBTransactionOsobni;
    // Everything below runs in the procedure's transaction: the series is
    // read under its lock there and written there, and one commit ends it.
    transaction.EnsureStarted();
    try {
        // Remains false for a failed exam, which must not move the certificate series.
        bool updateSeries = false;
        if (passed) {
            // A passed exam must cover at least one of the five norms or materials; the error is
            // attached to the first box.
            if (!cxcbx610->isChecked() && !cxcbx630->isChecked() && !cxcbx650->isChecked() && !cxcbxOstatni->isChecked()
                && !cxcbxPlasty->isChecked())
                RaiseControlDataError(cxcbx610, QStringLiteral("Není vybrána žádná bezpečnostní norma"));
            if (osvedceni.isEmpty())
                RaiseControlDataError(cxmeOsvedceni, QStringLiteral("Číslo osvědčení je nutno zadat"));
            // Looks for the number among the exams of all technologists. Of several holders the
            // one with the lowest ID is named in the question.
            const QVariant holder = db::Statement::QueryValue(
                dm->Database(), &transaction,
                QStringLiteral("select first 1 O.C_JMENO from APERIODY A inner join OSOBNI O on O.IDSVARECE = "
                               "A.IDSVARECE where A.OSVEDCENI = :P_OSVEDCENI order by A.ID"),
                {{QStringLiteral("P_OSVEDCENI"), osvedceni}});
            // Yes returns to the editor, and Abort leads through the handler below, which ends the
            // transaction and the series lock. No keeps the number although it was issued before.
            if (!holder.isNull()
                && AskYesNoFmt(QStringLiteral("Číslo osvědčení %1 již bylo vydáno svářeči %2, chcete opravit číslo osvědčení ?"),
                               0, osvedceni, holder.toString())) {
                cxmeOsvedceni->setFocus();
                Abort();
            }
            const QVariant last = dm->NumberSeries().GetLastPeriodyOsv(customer, &transaction);
            // The series normally takes the typed number. Only a number off the sequence brings a
            // question, and the answer No saves the exam without moving the series.
            updateSeries = true;
            QString next;
            // If the stored number cannot be increased, next stays empty. It then differs from the
            // typed number, which is not empty here, so the user is asked instead of the saving
            // being stopped.
            try {
                next = TDM1::IncOsv(last).toString();
            } catch (const Exception &) {
                // A stored number that cannot be read is off the sequence.
            }
            // Without a stored number the series starts with the typed one, and no question is
            // asked. Letter case is ignored, so a difference in case alone does not count as
            // leaving the sequence.
            if (!last.isNull() && next.compare(osvedceni, Qt::CaseInsensitive) != 0)
                updateSeries = AskYesNoFmt(
                    QStringLiteral("Chcete přenastavit číselnou řadu osvědčení na %1 ? Původní řada je %2."), 0,
                    osvedceni, last.toString());
        }
        db::Statement procedure(
            dm->Database(), &transaction,
            QStringLiteral("execute procedure PROC_NOVAPERIODA(:P_ZO, :P_DIVIZE, :P_EVCISLO, :P_PROTOKOL, :P_IDSVARECE, "
                           ":P_ZAMESTNAVATEL, :P_BEZP610, :P_BEZP630, :P_BEZP650, :P_BEZPPLASTY, :P_BEZPOSTATNI, "
                           ":P_PROSPEL, :P_OSVEDCENI)"));
        const QVariant employer = Zamestnavatel();
        // A failed exam is stored without a certificate even if a number stands in the editor.
        const QVariant certificate = osvedceni.isEmpty() || !passed ? QVariant() : QVariant(osvedceni);
        // The protocol key comes from the located row and the welder from the loaded person. For a
        // failed exam the five norm flags are sent as 0 whatever is ticked, because no norm was
        // passed.
        procedure.SetParams({{QStringLiteral("P_ZO"), pFIBDataSetProtokoly->Value(QStringLiteral("ZO"))},
                             {QStringLiteral("P_DIVIZE"), pFIBDataSetProtokoly->Value(QStringLiteral("DIVIZE"))},
                             {QStringLiteral("P_EVCISLO"), pFIBDataSetProtokoly->Value(QStringLiteral("EVCISLO"))},
                             {QStringLiteral("P_PROTOKOL"), pFIBDataSetProtokoly->Value(QStringLiteral("PROTOKOL"))},
                             {QStringLiteral("P_IDSVARECE"), pFIBDataSetOsobni->Value(cIDSVARECE)},
                             {QStringLiteral("P_ZAMESTNAVATEL"),
                              employer.isNull() ? QVariant() : QVariant(employer.toString().trimmed())},
                             {QStringLiteral("P_BEZP610"), passed ? Flag(cxcbx610) : 0},
                             {QStringLiteral("P_BEZP630"), passed ? Flag(cxcbx630) : 0},
                             {QStringLiteral("P_BEZP650"), passed ? Flag(cxcbx650) : 0},
                             {QStringLiteral("P_BEZPPLASTY"), passed ? Flag(cxcbxPlasty) : 0},
                             {QStringLiteral("P_BEZPOSTATNI"), passed ? Flag(cxcbxOstatni) : 0},
                             {QStringLiteral("P_PROSPEL"), Flag(cxcbxProspel)},
                             {QStringLiteral("P_OSVEDCENI"), certificate}});
        procedure.Execute();
        procedure.Close();
        // updateSeries can be true only for a passed exam, whose certificate was checked above, so
        // the series is not overwritten with null.
        if (updateSeries)
            dm->NumberSeries().SetLastPeriodyOsv(customer, certificate, &transaction);
        // Exam and series become permanent together; until this commit both can still be undone.
        transaction.CommitRetaining();
    } catch (...) {
        // Input errors and the user's Abort arrive here too, so the lock on the series is released
        // in those cases as well.
        if (transaction.Active())
            transaction.RollbackRetaining();
        throw;
    }
    // Reached only after the commit. The ticks must not carry over to the next welder, while a
    // failed saving keeps them for another attempt.
    for (QCheckBox *box : {cxcbx610, cxcbx630, cxcbx650, cxcbxOstatni, cxcbxPlasty})
        box->setChecked(false);
    // Reads the row again so that the protocol's exam count includes the new exam.
    protocol->Refresh(true);
}

QString TFormPeriody::GetCourseName() const
{
    return QStringLiteral("Doškolení a přezkoušení z bezpečnosti při svařování");
}

void TFormPeriody::DoPrint(const QVariant &AParams, bool APreview)
{
    TDM1 *dm = DM1();
    // Without a main window the reports receive a null progress object.
    IMDBProgress *progress = dm && dm->MainWindow() ? dm->MainWindow()->Progress() : nullptr;
    TProtocol *protocol = GetSelectedProtocol();
    // A null or non-numeric parameter becomes 0, the protocol report. Number 1 has no case here
    // and goes to the base window with the other numbers not listed.
    switch (AParams.toInt()) {
    case 0:
        if (protocol)
            PrintReportFIB(progress, QStringLiteral("EV$PROTOKOL_PERIODICKE_ZKOUSKY"), protocol->GetProtocolReportParams(),
                           APreview);
        break;
    case 2: {
        // The card lies where the settings put it on the sheet.
        const TWendlorRegistry &settings = WendlorRegistry();
        // Cards are made from the exam grid and not from the protocol, so this case does not ask
        // for a selected protocol.
        PrintReportGrid(progress, QStringLiteral("EV$KARTICKY_PERIODICKE_ZKOUSKY"), *tvWelder, APreview, nullptr,
                        fcrSelected,
                        MakeReportParams({QStringLiteral("KartaLeft"), QStringLiteral("KartaTop"), QStringLiteral("KartaA4")},
                                         {settings.PrintCardsPeriodyLeft(), settings.PrintCardsPeriodyTop(),
                                          settings.PrintCardsPeriodyA4()}));
        break;
    }
    case 4:
        if (protocol)
            PrintClassBook(APreview);
        break;
    case 6:
        if (protocol)
            PrintReportFIB(progress, QStringLiteral("EV$SEZNAM_UCASTNIKU_KURZU_PERIODICKE"),
                           protocol->GetProtocolReportParams(), APreview);
        break;
    default:
        TFormZkouska705::DoPrint(AParams, APreview);
        break;
    }
}

void TFormPeriody::PrintClassBook(bool APreview)
{
    // The free function of the same name is called with a leading :: below, because inside the
    // class the plain name would find this method, which does not take those arguments.
    TProtocol *protocol = GetSelectedProtocol();
    if (!protocol)
        return;
    ::PrintClassBook(*this, ClassBookProtocolSQL(PeriodyClassBookProtocolFormat(), *protocol), PeriodyClassBookExamsSQL(),
                     APreview);
}

void ShowPeriody()
{
    TFormMDIChild::CreateForm<TFormPeriody>(false);
}

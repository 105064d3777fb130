/*
 * Lets the user find welders in OSOBNI by one key at a time, pick one for the caller and delete
 * the selected ones. A search turns its editor's text into bound parameters, joins its fixed
 * condition to the shared select and opens the dataset shown in the grid. The search and its
 * parameters are remembered, so that the same result can be read again after a deletion. Changes
 * of text, row and selection lead to UpdateActions, which decides what may be triggered. The entry
 * routines at the end run the dialog modally and read the focused row before the dialog is
 * destroyed.
 */
#include "registers/UFindWelder.h"

#include "core/UDM1.h"
#include "core/UMEditRepository.h"
#include "core/UMGridStyles.h"
#include "core/UMScopeGuards.h"
#include "core/UMcxGridClassHelpers.h"
#include "core/base/MEUtils.h"
#include "dbadmin/UMDBUtilsIntf.h"
#include "dbadmin/UMFIBDatabaseClassHelpers.h"
#include "examrules/UMEWelderPersonData.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "registers/UWelder.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The three lines of the result's select; a search adds its condition.
// A welder without a place of birth still shows his date of birth.
const QString cSelectSQL = QStringLiteral(
    "select IDSVARECE, DATUMNAR, DATUMNAR1, MNAR, C_JMENO, C_PRUKAZ\n"
    ",Extract(Day from DATUMNAR) || '.' || Extract(Month from DATUMNAR) || '.' || Extract(Year from DATUMNAR) "
    "|| coalesce(', ' || MNAR, '') as C_DATUMNARMNAR \n"
    "from OSOBNI");

// The birth-number editor: the date part, the slash, and the ending that
// may still be missing.
const QString cRCMask = QStringLiteral(R"((\d\d\.){2}(\d\d)\/((\d{2}|[a-zA-Z]{2})\d{1,2})?)");

// The columns shown, in their order, with their captions.
struct TShownColumn
{
    // A column name of cSelectSQL; the result's reset handler looks it up by this name.
    const char *Field;
    const char *Caption;
};
// The order here is the order on screen, whatever the order in cSelectSQL. Columns left out are
// hidden but still fetched: FocusedRC reads DATUMNAR and DATUMNAR1, so they must stay in the
// select.
const TShownColumn cShownColumns[] = {
    {"IDSVARECE", "ID svářeče"},
    {"C_DATUMNARMNAR", "Datum a  místo narození"},
    {"C_JMENO", "Jméno"},
    {"C_PRUKAZ", "Průkaz"},
};

// These names are written without the colon and must match the :P_ names in SearchCondition, since
// OpenResult binds the parameters by map key.
const QString cP_IDSVARECE = QStringLiteral("P_IDSVARECE");
const QString cP_DATUMNAR = QStringLiteral("P_DATUMNAR");
const QString cP_DATUMNAR1 = QStringLiteral("P_DATUMNAR1");

// The date of birth in a birth-number text (the date part is enough);
// Null when the text does not decode.
QVariant DatumNarParam(const QString &AText)
{
    // A text that raises while being decoded ends as Null, the same as an invalid date. In SQL a
    // comparison with Null is not true, so the search finds no rows instead of failing.
    try {
        bool woman = false;
        const QDate date = TMERCRec::GetDatumNarFromRC(AText, woman);
        return date.isValid() ? QVariant(date) : QVariant();
    } catch (const Exception &) {
        return {};
    }
}

// The birth number's date and code, the supplement left open: a woman's
// number is coded with the supplement 6, a man's with 1, and the place of
// the supplement becomes the wildcard. Both Null when the text does not
// code.
void AddRCParams(const QString &AText, QVariantMap &AParams)
{
    // Both keys are put in as Null first, so the early return below still leaves a complete set of
    // parameters.
    AParams[cP_DATUMNAR] = QVariant();
    AParams[cP_DATUMNAR1] = QVariant();
    try {
        bool woman = false;
        // The slash and dots are taken out first; the decoded date then tells through woman which
        // supplement the number is completed with.
        const QString rc = TMERCRec::UnFormatRC(AText);
        TMERCRec::GetDatumNarFromRC(rc, woman);
        const TMEDatumNarRec coded =
            TMEDatumNarRec::FromRC(TMERCRec::Create(rc, woman ? QLatin1Char('6') : QLatin1Char('1')));
        QByteArray code = coded.DatumNar1;
        // The underscore is the one-character wildcard of LIKE, which is why the fsRC condition
        // compares DATUMNAR1 with LIKE and not with an equals sign. A code of one character or
        // none is left as it is.
        if (code.size() > 1)
            code[TMEDatumNarRec::SupplementPos] = '_';
        if (!coded.DatumNar.isValid())
            return;
        // The parameters are filled only once the date has proved valid, so a code is not searched
        // for without its date.
        AParams[cP_DATUMNAR] = coded.DatumNar;
        AParams[cP_DATUMNAR1] = code.isEmpty() ? QVariant() : QVariant(QString::fromLatin1(code));
    } catch (const Exception &) {
        AParams[cP_DATUMNAR] = QVariant();
        AParams[cP_DATUMNAR1] = QVariant();
    }
}

// Used for the card number: a text without a single digit does not enable that search.
bool HasDigit(const QString &AText)
{
    for (const QChar c : AText)
        if (c.isDigit())
            return true;
    return false;
}

} // namespace

// Builds the whole dialog in code. The order matters: the actions, the grid with its model and the
// status label must exist before the signals are connected and before RefreshStatus runs at the
// end, because UpdateActions uses them without checking for null.
TFormFindWelder::TFormFindWelder(TDM1 &ADM, QWidget *AParent) : TFormModalDialog(AParent), FDM(ADM)
{
    TFIBDatabaseHelper(FDM.Database(), TMDBBuild::FIBPlus).CheckConnected();
    setObjectName(QStringLiteral("FormFindWelder"));
    setWindowTitle(QStringLiteral("Vyhledávání pracovníků"));
    resize(720, 520);

    // The result in a transaction of its own that sees what others commit.
    db::TransactionOptions options;
    options.Wait = false;
    FTransaction = std::make_unique<db::Transaction>(FDM.Database(), options);
    // Owned by the dialog as a QObject child, yet deleted by hand in the destructor because it
    // uses FTransaction.
    pFIBdsOsobni = new db::DataSet(&FDM.Database(), this);
    pFIBdsOsobni->setObjectName(QStringLiteral("pFIBdsOsobni"));
    pFIBdsOsobni->SetTransaction(FTransaction.get());
    pFIBdsOsobni->SetUpdateTransaction(FTransaction.get());
    pFIBdsOsobni->SetReadOnly(true);
    FModel = new db::DataSetModel(pFIBdsOsobni, this);
    for (const TShownColumn &c : cShownColumns)
        FModel->SetCaption(QString::fromUtf8(c.Field), QString::fromUtf8(c.Caption));

    // The search box.
    auto *box = new QGroupBox(QStringLiteral("Vyhledávání"), this);
    auto *grid = new QGridLayout(box);
    cxmeIDSvarece = static_cast<QLineEdit *>(TMEditRepository::Create(TMEditRepository::cxermeFindIDSvarece, box));
    cxmeRC = new QLineEdit(box);
    // The mask accepts 12.05.80/ as well as 12.05.80/123 and 12.05.80/AB12. One editor can
    // therefore serve both the date search and the birth-number search, and CanSearch tells them
    // apart.
    TMEditRepository::ApplyMask(*cxmeRC, cRCMask, true);
    cxmePrukaz = static_cast<QLineEdit *>(TMEditRepository::Create(TMEditRepository::cxerPrukaz, box));
    cxtePrijmeni = new QLineEdit(box);
    TMEditRepository::ApplyMask(*cxtePrijmeni, QString(), true);
    // The limit comes from the column's size in the database, so no text longer than a stored
    // surname could be is typed.
    cxtePrijmeni->setMaxLength(FDM.GetFieldSize(QStringLiteral("OSOBNI"), QStringLiteral("PRIJMENI")));
    QWidget *employer = TMEditRepository::Create(TMEditRepository::cxerPodnikFixed, box);
    // The repository's widget and the combo box found through it are kept apart: the widget goes
    // into the layout, while the combo gives the text and the change signal.
    cxlcbZamestnavatel = TMEditRepository::LookupCombo(employer);
    cxmeStredisko = new QLineEdit(box);
    TMEditRepository::ApplyMask(*cxmeStredisko, QStringLiteral(R"(\d*)"), true);
    cxmeIDSvarece->setObjectName(QStringLiteral("cxmeIDSvarece"));
    cxmeRC->setObjectName(QStringLiteral("cxmeRC"));
    cxmePrukaz->setObjectName(QStringLiteral("cxmePrukaz"));
    cxtePrijmeni->setObjectName(QStringLiteral("cxtePrijmeni"));
    cxlcbZamestnavatel->setObjectName(QStringLiteral("cxlcbZamestnavatel"));
    cxmeStredisko->setObjectName(QStringLiteral("cxmeStredisko"));

    ActionSearchIDSvarece = AddSearch(fsIDSvarece, QStringLiteral("ID svářeče"), QStringLiteral("Vyhledávat podle ID svářeče"));
    ActionSearchRC = AddSearch(fsRC, QStringLiteral("Rodné číslo"), QStringLiteral("Vyhledávat podle rodného čísla"));
    ActionSearchDatum =
        AddSearch(fsDatumNar, QStringLiteral("Datum narození"), QStringLiteral("Vyhledávat podle data narození"));
    ActionSearchPrukaz = AddSearch(fsPrukaz, QStringLiteral("Sv. průkaz"),
                                   QStringLiteral("Vyhledávat podle čísla svářečského průkazu"));
    ActionSearchPrijmeni =
        AddSearch(fsPrijmeni, QStringLiteral("Příjmení"), QStringLiteral("Vyhledávat podle příjmení pracovníka"));
    ActionSearchZamestnavatel = AddSearch(fsZamestnavatel, QStringLiteral("Zaměstnavatel"),
                                          QStringLiteral("Vyhledávat podle zaměstnavatele"));
    ActionSearchStredisko =
        AddSearch(fsStredisko, QStringLiteral("Středisko"), QStringLiteral("Vyhledávat podle střediska"));

    // One row per editor, with the buttons of its searches.
    const struct
    {
        // For the employer this is the repository's widget and not cxlcbZamestnavatel.
        QWidget *Editor;
        QList<QAction *> Actions;
    } rows[] = {
        {cxmeIDSvarece, {ActionSearchIDSvarece}},
        {cxmeRC, {ActionSearchRC, ActionSearchDatum}},
        {cxmePrukaz, {ActionSearchPrukaz}},
        {cxtePrijmeni, {ActionSearchPrijmeni}},
        {employer, {ActionSearchZamestnavatel}},
        {cxmeStredisko, {ActionSearchStredisko}},
    };
    int row = 0;
    for (const auto &r : rows) {
        grid->addWidget(r.Editor, row, 0);
        // Column 0 holds the editor and the buttons follow from 1, so the birth-number row fills
        // columns 1 and 2 with its two searches.
        int column = 1;
        for (QAction *action : r.Actions) {
            auto *button = new QToolButton(box);
            button->setDefaultAction(action);
            button->setToolButtonStyle(Qt::ToolButtonTextOnly);
            // A click on a search button leaves the focus where it was, and the buttons stay out
            // of the tab order.
            button->setFocusPolicy(Qt::NoFocus);
            grid->addWidget(button, row, column++);
        }
        ++row;
    }
    grid->setColumnStretch(0, 1);

    // The result.
    tbSvareci = new QToolBar(QStringLiteral("Svářeči"), this);
    tvWelders = new QTableView(this);
    tvWelders->setObjectName(QStringLiteral("tvWelders"));
    tvWelders->setVerticalHeader(new TMSelectedIndicatorHeader(tvWelders));
    tvWelders->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvWelders->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvWelders->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // With this policy the view's context menu consists of the actions added to the view below.
    tvWelders->setContextMenuPolicy(Qt::ActionsContextMenu);
    tvWelders->horizontalHeader()->setStretchLastSection(true);
    // Setting the model gives the view a new selection model, so the connections to
    // selectionModel() further down must come after this line.
    tvWelders->setModel(FModel);
    TMcxGridDBTableViewHelper::FollowCurrentRow(*tvWelders);
    ConnectGridDoubleClick(tvWelders);
    // Welders the national body does not know yet, and welders without a
    // card, stand out.
    SetGridColumnStyle(*tvWelders, 0, TMGridStyleRule::LocalWelderID);
    // The numbers are field positions in cSelectSQL, not places on screen: 0 is IDSVARECE and 5 is
    // C_PRUKAZ, although the latter is shown fourth. Adding or moving a column in the select means
    // changing them.
    SetGridColumnStyle(*tvWelders, 5, TMGridStyleRule::Missing);

    // The work runs inside MDBGuarded, as it does for the search actions, so the lambdas passed in
    // need no error handling of their own.
    auto makeAction = [this](const QString &ACaption, const QString &AHint, std::function<void()> AWork) {
        auto *action = new QAction(ACaption, this);
        action->setToolTip(AHint);
        action->setStatusTip(AHint);
        connect(action, &QAction::triggered, this, [AWork = std::move(AWork)] { MDBGuarded(AWork); });
        return action;
    };
    ActionSelectAll = makeAction(QStringLiteral("Vybrat vše"), QStringLiteral("Vybrat všechny záznamy"),
                                 [this] { tvWelders->selectAll(); });
    ActionInvertSelection = makeAction(QStringLiteral("Invertovat výběr"), QStringLiteral("Invertovat výběr svářečů"),
                                       [this] { TMcxGridDBTableViewHelper::InvertSelection(*tvWelders); });
    ActionDeleteWelder = makeAction(QStringLiteral("Odstranit svářeče"),
                                    QStringLiteral("Odstranit svářeče z databáze, včetně všech jeho zkoušek"),
                                    [this] { DeleteWelders(); });
    auto *separator = new QAction(this);
    separator->setSeparator(true);
    tvWelders->addActions({ActionSelectAll, ActionInvertSelection, separator, ActionDeleteWelder});
    tbSvareci->addAction(ActionDeleteWelder);
    ActionOK = new QAction(QStringLiteral("OK"), this);
    // The row is checked again at the moment of triggering, so the dialog does not close with mrOk
    // while no welder is focused.
    connect(ActionOK, &QAction::triggered, this, [this] {
        if (HasFocusedWelder())
            SetModalResult(mrOk);
    });
    addAction(ActionOK);

    StatusBar = new QLabel(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addWidget(tbSvareci);
    layout->addWidget(tvWelders, 1);
    layout->addWidget(StatusBar);

    // The columns are laid out again whenever the result is read.
    connect(pFIBdsOsobni, &db::DataSet::Reset, this, [this] {
        // Hiding everything first means that a column added to the select stays out of sight until
        // it is listed in cShownColumns.
        for (int i = 0; i < FModel->columnCount(); ++i)
            tvWelders->setColumnHidden(i, true);
        // Counts the places filled from the left. IDSVARECE goes to 0, then C_DATUMNARMNAR, field
        // 6 of the select, moves to 1, C_JMENO to 2 and C_PRUKAZ to 3. A later move starts to the
        // right of the places already filled and does not disturb them.
        int visual = 0;
        for (const TShownColumn &c : cShownColumns) {
            const int index = pFIBdsOsobni->FieldIndex(QString::fromUtf8(c.Field));
            // A field missing from the result is skipped without using up a place.
            if (index < 0)
                continue;
            tvWelders->setColumnHidden(index, false);
            QHeaderView *header = tvWelders->horizontalHeader();
            header->moveSection(header->visualIndex(index), visual++);
        }
        tvWelders->resizeColumnsToContents();
        RefreshStatus();
    });
    // Typing or clearing a text enables or disables the searches at once.
    for (QLineEdit *edit : {cxmeIDSvarece, cxmeRC, cxmePrukaz, cxtePrijmeni, cxmeStredisko})
        connect(edit, &QLineEdit::textChanged, this, &TFormFindWelder::UpdateActions);
    connect(cxlcbZamestnavatel, &QComboBox::currentTextChanged, this, &TFormFindWelder::UpdateActions);
    connect(tvWelders->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { RefreshStatus(); });
    connect(tvWelders->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TFormFindWelder::UpdateActions);
    // A model reset clears the current row and the selection without the selection model's own
    // signals, so the actions have to be refreshed from here.
    connect(FModel, &QAbstractItemModel::modelReset, this, &TFormFindWelder::UpdateActions);

    setTabOrder(cxmeIDSvarece, cxmeRC);
    setTabOrder(cxmeRC, cxmePrukaz);
    setTabOrder(cxmePrukaz, cxtePrijmeni);
    setTabOrder(cxtePrijmeni, cxlcbZamestnavatel);
    setTabOrder(cxlcbZamestnavatel, cxmeStredisko);
    setTabOrder(cxmeStredisko, tvWelders);
    cxmeIDSvarece->setFocus();
    // Sets the first status text and, through UpdateActions, the first enabled states.
    RefreshStatus();
}

// The members are destroyed before QObject deletes the child objects. Left to its parent, the
// dataset would outlive FTransaction, which it still points to.
TFormFindWelder::~TFormFindWelder()
{
    // The result goes before its transaction.
    delete pFIBdsOsobni;
    pFIBdsOsobni = nullptr;
}

// Makes the action of one search. The kind of search is captured by value, while the text is read
// when the action is triggered.
QAction *TFormFindWelder::AddSearch(TSearch ASearch, const QString &ACaption, const QString &AHint)
{
    auto *action = new QAction(ACaption, this);
    action->setToolTip(AHint);
    action->setStatusTip(AHint);
    connect(action, &QAction::triggered, this, [this, ASearch] { MDBGuarded([&] { Search(ASearch); }); });
    return action;
}

// Gives only fixed SQL text; what the user typed reaches the statement through the parameters of
// SearchParams. A new search needs a case here, in SearchParams, SearchEditor and SearchAction,
// and a place in the list in UpdateActions.
QString TFormFindWelder::SearchCondition(TSearch ASearch)
{
    switch (ASearch) {
    case fsIDSvarece:
        return QStringLiteral("IDSVARECE = :P_IDSVARECE");
    case fsRC:
        return QStringLiteral("DATUMNAR = :P_DATUMNAR AND DATUMNAR1 LIKE :P_DATUMNAR1");
    case fsDatumNar:
        return QStringLiteral("DATUMNAR = :P_DATUMNAR");
    case fsPrukaz:
        // NULL = NULL is not true in SQL, so a missing third part is replaced by a space on both
        // sides: a card stored without it matches a typed number without it. The first two parts
        // get no such replacement, so a Null there finds nothing.
        return QStringLiteral("PRUKAZ1 IS NOT NULL AND PRUKAZ1 = :P_PRUKAZ1 AND PRUKAZ2 = :P_PRUKAZ2 AND "
                              "COALESCE(PRUKAZ3, ' ') = COALESCE(:P_PRUKAZ3, ' ')");
    case fsPrijmeni:
        return QStringLiteral("PRIJMENI = :P_PRIJMENI");
    case fsZamestnavatel:
        return QStringLiteral("ZAMESTNAVATEL = :P_ZAMESTNAVATEL");
    case fsStredisko:
        break;
    }
    return QStringLiteral("STREDISKO = :P_STREDISKO");
}

// Needs no dialog, only the text. The keys put into the map must be those named in the condition
// of the same search.
QVariantMap TFormFindWelder::SearchParams(TSearch ASearch, const QString &AText)
{
    QVariantMap params;
    switch (ASearch) {
    case fsIDSvarece: {
        bool ok = false;
        const qint64 id = AText.trimmed().toLongLong(&ok);
        // A text that is not wholly a number, such as "12a", gives Null and not 0, so it cannot
        // match a row by accident.
        params[cP_IDSVARECE] = ok ? QVariant(id) : QVariant();
        break;
    }
    case fsRC:
        AddRCParams(AText, params);
        break;
    case fsDatumNar:
        params[cP_DATUMNAR] = DatumNarParam(AText);
        break;
    case fsPrukaz: {
        QVariant part1, part2, part3;
        TPrukazRec::DecodePrukaz(AText.trimmed(), part1, part2, part3);
        params[QStringLiteral("P_PRUKAZ1")] = part1;
        params[QStringLiteral("P_PRUKAZ2")] = part2;
        params[QStringLiteral("P_PRUKAZ3")] = part3;
        break;
    }
    case fsPrijmeni:
        params[QStringLiteral("P_PRIJMENI")] = StrToVarNull(AText);
        break;
    case fsZamestnavatel:
        params[QStringLiteral("P_ZAMESTNAVATEL")] = StrToVarNull(AText);
        break;
    case fsStredisko:
        params[QStringLiteral("P_STREDISKO")] = StrToVarNull(AText);
        break;
    }
    return params;
}

// Two searches share cxmeRC, so after a search by date or by birth number ClearOtherEditors keeps
// that text.
QWidget *TFormFindWelder::SearchEditor(TSearch ASearch) const
{
    switch (ASearch) {
    case fsIDSvarece:
        return cxmeIDSvarece;
    case fsRC:
    case fsDatumNar:
        return cxmeRC;
    case fsPrukaz:
        return cxmePrukaz;
    case fsPrijmeni:
        return cxtePrijmeni;
    case fsZamestnavatel:
        return cxlcbZamestnavatel;
    case fsStredisko:
        break;
    }
    return cxmeStredisko;
}

// Ties the kind of search to its action, which lets UpdateActions treat all searches in one loop.
QAction *TFormFindWelder::SearchAction(TSearch ASearch) const
{
    switch (ASearch) {
    case fsIDSvarece:
        return ActionSearchIDSvarece;
    case fsRC:
        return ActionSearchRC;
    case fsDatumNar:
        return ActionSearchDatum;
    case fsPrukaz:
        return ActionSearchPrukaz;
    case fsPrijmeni:
        return ActionSearchPrijmeni;
    case fsZamestnavatel:
        return ActionSearchZamestnavatel;
    case fsStredisko:
        break;
    }
    return ActionSearchStredisko;
}

// The employer's editor is the one combo box; the other editors are line edits, which the cast
// below relies on.
QString TFormFindWelder::SearchText(TSearch ASearch) const
{
    QWidget *editor = SearchEditor(ASearch);
    if (auto *combo = qobject_cast<QComboBox *>(editor))
        return combo->currentText();
    return static_cast<QLineEdit *>(editor)->text();
}

// Decides whether a search is enabled. Search itself does not ask, so a direct caller has to check
// first if an unusable text matters.
bool TFormFindWelder::CanSearch(TSearch ASearch) const
{
    const QString text = SearchText(ASearch);
    switch (ASearch) {
    case fsDatumNar:
        // The date search and the full birth-number search test the same text with different
        // conditions, and Enter in that editor prefers the full one.
        return IsRCSearchValue(text);
    case fsRC:
        return IsFullRCSearchValue(text);
    case fsPrukaz:
        return HasDigit(text);
    default:
        return !text.isEmpty();
    }
}

// The other editors are emptied after the result has opened. If opening raises, the texts stay as
// the user typed them.
void TFormFindWelder::Search(TSearch ASearch)
{
    OpenResult(ASearch, SearchParams(ASearch, SearchText(ASearch)));
    ClearOtherEditors(ASearch);
}

// Replaces the grid's result. The parameters may be FLastParams itself, as after a deletion, so
// that member must not be cleared before they are bound.
void TFormFindWelder::OpenResult(TSearch ASearch, const QVariantMap &AParams)
{
    pFIBdsOsobni->Close();
    // Stays false if opening raises, so that a later deletion does not try to repeat a search that
    // has no result.
    FHasResult = false;
    pFIBdsOsobni->SetSelectSQL(cSelectSQL + QStringLiteral("\nwhere ") + SearchCondition(ASearch));
    for (auto it = AParams.cbegin(); it != AParams.cend(); ++it)
        pFIBdsOsobni->SetParam(it.key(), it.value());
    {
        TMWaitCursor cursor;
        // Lets the window repaint before the blocking read. User input is held back, so a click or
        // key cannot start a second search in the middle of this one.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        tvWelders->setEnabled(false);
        // Enables the grid again when the block is left, also when Open raises. This has to happen
        // before setFocus below, because a disabled widget does not take the focus.
        struct TEnableAgain
        {
            QTableView *View;
            ~TEnableAgain() { View->setEnabled(true); }
        } enableAgain{tvWelders};
        FTransaction->EnsureStarted();
        pFIBdsOsobni->Open();
    }
    FHasResult = true;
    // Remembered only after a successful open, so these two describe the result the grid shows.
    FLastSearch = ASearch;
    FLastParams = AParams;
    // With something found the focus moves to the grid, where the next Enter confirms the welder;
    // with nothing found it stays put, ready for another try.
    if (!pFIBdsOsobni->IsEmpty()) {
        TMcxGridTableViewHelper::SelectFirstRow(*tvWelders);
        tvWelders->setFocus();
    }
    RefreshStatus();
    UpdateActions();
}

// Emptying the editors fires their change signals, so the searches belonging to them are disabled
// as well.
void TFormFindWelder::ClearOtherEditors(TSearch ASearch)
{
    QWidget *used = SearchEditor(ASearch);
    for (QLineEdit *edit : {cxmeIDSvarece, cxmeRC, cxmePrukaz, cxtePrijmeni, cxmeStredisko})
        if (edit != used)
            edit->clear();
    if (cxlcbZamestnavatel != used)
        cxlcbZamestnavatel->setCurrentIndex(-1);
}

QString TFormFindWelder::StatusText() const
{
    // Before the first search the dataset is closed and the count is 0.
    const int found = pFIBdsOsobni->Active() ? pFIBdsOsobni->RecordCount() : 0;
    const int selected = int(tvWelders->selectionModel()->selectedRows().size());
    return QStringLiteral("Nalezeno %1 svářečů, vybráno %2").arg(found).arg(selected);
}

void TFormFindWelder::RefreshStatus()
{
    StatusBar->setText(StatusText());
    UpdateActions();
}

// This is about the current row, not the selection: a selection of several rows still has one
// current row, and that one is handed to the caller.
bool TFormFindWelder::HasFocusedWelder() const
{
    return pFIBdsOsobni->Active() && TMcxGridTableViewHelper::HasFocusedRow(*tvWelders)
           && tvWelders->currentIndex().isValid();
}

// Returns 0 when no row is focused. The view's row number is used directly as the dataset's row,
// which holds as long as the view shows FModel itself; a sorting proxy in between would need its
// indexes mapped back, here and in the two methods below.
qint64 TFormFindWelder::FocusedWelderID() const
{
    if (!HasFocusedWelder())
        return 0;
    return pFIBdsOsobni->RowValue(tvWelders->currentIndex().row(), pFIBdsOsobni->CheckedFieldIndex(QStringLiteral("IDSVARECE")))
        .toLongLong();
}

TMERCRec TFormFindWelder::FocusedRC() const
{
    if (!HasFocusedWelder())
        return {};
    const int row = tvWelders->currentIndex().row();
    const QDate date = pFIBdsOsobni->RowValue(row, pFIBdsOsobni->CheckedFieldIndex(QStringLiteral("DATUMNAR"))).toDate();
    const QVariant code = pFIBdsOsobni->RowValue(row, pFIBdsOsobni->CheckedFieldIndex(QStringLiteral("DATUMNAR1")));
    // A Null code is passed on as an empty one, so a welder with only a date of birth is handled
    // too.
    return TMEDatumNarRec::Create(date, code.isNull() ? QByteArray() : code.toString().toLatin1()).ToRC();
}

QList<qint64> TFormFindWelder::SelectedWelderIDs() const
{
    QList<qint64> ids;
    if (!pFIBdsOsobni->Active())
        return ids;
    const int field = pFIBdsOsobni->CheckedFieldIndex(QStringLiteral("IDSVARECE"));
    QModelIndexList rows = tvWelders->selectionModel()->selectedRows();
    // Qt does not promise an order for selectedRows, so the rows are sorted to give the IDs from
    // top to bottom of the grid.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex &A, const QModelIndex &B) { return A.row() < B.row(); });
    for (const QModelIndex &index : std::as_const(rows))
        ids.append(pFIBdsOsobni->RowValue(index.row(), field).toLongLong());
    return ids;
}

// Works on the selected rows, not just the current one. The IDs are collected before the question
// and before the grid is read again, since reading again drops the selection.
void TFormFindWelder::DeleteWelders()
{
    const QList<qint64> ids = SelectedWelderIDs();
    if (ids.isEmpty())
        return;
    // The second button, No, is the default, so pressing Enter by reflex does not delete anything.
    if (!AskYesNo(QStringLiteral("Opravdu chcete z databáze odstranit svářeče včetně všech jejich zkoušek ?"),
                  MEMsgFlags::mbDefButton2))
        return;
    // All or nothing: a welder the database refuses to delete keeps every
    // other selected welder too. The schema removes a welder's records with
    // him.
    {
        // A separate transaction for the writing, because FTransaction belongs to the read-only
        // result. If a delete raises, Commit is not reached and the result is not read again.
        db::Transaction transaction(FDM.Database());
        transaction.Start();
        for (const qint64 id : ids)
            db::Statement::ExecuteSql(FDM.Database(), &transaction,
                                      QStringLiteral("delete from OSOBNI where IDSVARECE = :P_IDSVARECE"),
                                      {{cP_IDSVARECE, id}});
        transaction.Commit();
    }
    // Runs the remembered search, not the texts now in the editors, which may have been changed
    // since.
    if (FHasResult)
        OpenResult(FLastSearch, FLastParams);
}

// Called from many signals and several times in a row, so it should stay cheap and must not change
// texts, rows or the selection itself.
void TFormFindWelder::UpdateActions()
{
    for (TSearch search : {fsIDSvarece, fsRC, fsDatumNar, fsPrukaz, fsPrijmeni, fsZamestnavatel, fsStredisko})
        SearchAction(search)->setEnabled(CanSearch(search));
    const bool hasRows = pFIBdsOsobni->Active() && !pFIBdsOsobni->IsEmpty();
    ActionSelectAll->setEnabled(hasRows);
    ActionInvertSelection->setEnabled(hasRows);
    ActionOK->setEnabled(HasFocusedWelder());
    // Deleting needs a selection, while OK needs a current row; one can exist without the other.
    ActionDeleteWelder->setEnabled(hasRows && tvWelders->selectionModel()->hasSelection());
}

// The states are refreshed first so that the answer fits the present text. True means that the
// action was triggered, not that something was found.
bool TFormFindWelder::TryAction(QAction *AAction)
{
    UpdateActions();
    if (!AAction->isEnabled())
        return false;
    AAction->trigger();
    return true;
}

// The base goes first, and what it has handled is left alone. In the birth-number editor the date
// search is tried only if the full search was refused, so one Enter runs one search. The check of
// the parent covers the grid's viewport, which is a child of the view.
void TFormFindWelder::DoEnterAsTab(QObject *ASender, QWidget *AControl, bool &AHandled)
{
    TFormModalDialog::DoEnterAsTab(ASender, AControl, AHandled);
    if (AHandled || !AControl)
        return;
    if (AControl == cxmeIDSvarece)
        AHandled = TryAction(ActionSearchIDSvarece);
    else if (AControl == cxmeRC)
        AHandled = TryAction(ActionSearchRC) || TryAction(ActionSearchDatum);
    else if (AControl == cxmePrukaz)
        AHandled = TryAction(ActionSearchPrukaz);
    else if (AControl == cxtePrijmeni)
        AHandled = TryAction(ActionSearchPrijmeni);
    else if (AControl == tvWelders || AControl->parentWidget() == tvWelders)
        AHandled = TryAction(ActionOK);
}

// ------------------------------------------------------------ entry routines

namespace {

// Shows the dialog over the program's database; true and AOnOk run when
// the user chose a welder.
template <class F>
bool RunFindWelder(F AOnOk)
{
    // Without a data module there is no database to search, so this raises before a dialog is
    // made.
    TDM1 *dataModule = DM1();
    if (!dataModule)
        throw Exception(QStringLiteral("Připojení k databázi není aktivní"));
    TFormFindWelder dialog(*dataModule);
    // The row is checked once more after closing, so AOnOk can read it without getting the 0 or
    // the empty birth number that stand for no row.
    if (dialog.ShowModal() != mrOk || !dialog.HasFocusedWelder())
        return false;
    AOnOk(dialog);
    return true;
}

} // namespace

// The search dialog is already destroyed when the card opens, because it lives inside
// RunFindWelder.
void FindAndShowWelder()
{
    qint64 id = 0;
    if (FindWelderID(id))
        ShowWelder(id);
}

// On cancel AWelderID keeps the value the caller gave it, so the return value has to be checked.
bool FindWelderID(qint64 &AWelderID)
{
    return RunFindWelder([&](const TFormFindWelder &ADialog) { AWelderID = ADialog.FocusedWelderID(); });
}

// ARC is likewise written only when a welder was chosen.
bool FindWelderRC(TMERCRec &ARC)
{
    return RunFindWelder([&](const TFormFindWelder &ADialog) { ARC = ADialog.FocusedRC(); });
}

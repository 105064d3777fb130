/*
 * Runs a modal search in the ARES register and hands back one chosen company. A search sends a
 * standard query by IČ, then by name if that gave nothing, and lists the records in FModel; the
 * table shows them through the sorting proxy FSorted, so its row numbers are proxy rows. Closing
 * with OK only ends the dialog: SearchFirmInARES then calls LoadChosenFirm, which asks again for
 * the basic record of the current row's IČ. Both queries go through the one FAres object.
 * RunSearchFirmInARES is the entry that a hook can divert.
 */
#include "registers/MEAresSearchFirm.h"

#include "core/UMScopeGuards.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int OdpovedIndexRole = Qt::UserRole + 1;
constexpr int ZaznamIndexRole = Qt::UserRole + 2;

// Text and tooltip are copied once, so only the enabled state follows later changes of the action.
// A click triggers the action and not a handler of its own.
QPushButton *ActionButton(QAction *AAction, QWidget *AParent)
{
    auto *button = new QPushButton(AAction->text(), AParent);
    button->setToolTip(AAction->toolTip());
    button->setEnabled(AAction->isEnabled());
    QObject::connect(button, &QPushButton::clicked, AAction, &QAction::trigger);
    // The button is the context object of the connection, so the lambda is disconnected when the
    // button is destroyed.
    QObject::connect(AAction, &QAction::changed, button, [button, AAction] { button->setEnabled(AAction->isEnabled()); });
    return button;
}

// A function-local static is built on first use, so a hook can be set before this unit's own
// globals would have been initialised.
TMSearchFirmInARES &SearchHook()
{
    static TMSearchFirmInARES hook;
    return hook;
}

} // namespace

TFormARESSearchFirm::TFormARESSearchFirm(const QString &ABaseURL, QWidget *AParent)
    : TFormModalDialog(AParent), FAres(ABaseURL)
{
    setObjectName(QStringLiteral("FormARESSearchFirm"));
    setWindowTitle(QStringLiteral("Vyhledání firmy z registru ARES"));
    resize(620, 440);

    edIC = new QLineEdit(this);
    edIC->setObjectName(QStringLiteral("edIC"));
    // The pattern limits typing to at most eight digits but also accepts fewer, so "123" can still
    // reach the search.
    edIC->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral(R"(\d{0,8})")), edIC));
    edName = new QLineEdit(this);
    edName->setObjectName(QStringLiteral("edName"));

    FModel = new QStandardItemModel(0, 2, this);
    FModel->setHorizontalHeaderLabels({QStringLiteral("IČ"), QStringLiteral("Název firmy")});
    FSorted = new QSortFilterProxyModel(this);
    FSorted->setSourceModel(FModel);
    FSorted->setSortLocaleAware(true);
    tvFirms = new QTableView(this);
    tvFirms->setObjectName(QStringLiteral("tvFirms"));
    tvFirms->setModel(FSorted);
    tvFirms->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvFirms->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvFirms->setSelectionMode(QAbstractItemView::SingleSelection);
    tvFirms->verticalHeader()->hide();
    tvFirms->horizontalHeader()->setStretchLastSection(true);
    tvFirms->setSortingEnabled(true);
    // The proxy sorts dynamically, so rows appended by a later search fall into name order without
    // another call.
    tvFirms->sortByColumn(colNazev, Qt::AscendingOrder);
    tvFirms->setContextMenuPolicy(Qt::ActionsContextMenu);
    tvFirms->installEventFilter(this);
    ConnectGridDoubleClick(tvFirms);

    ActionSearch = new QAction(QStringLiteral("Hledat v ARESu"), this);
    ActionSearch->setToolTip(QStringLiteral("Vyhledat firmu v ARESu podle IČ nebo názvu"));
    connect(ActionSearch, &QAction::triggered, this, &TFormARESSearchFirm::ActionSearchExecute);
    ActionOK = new QAction(QStringLiteral("OK"), this);
    ActionOK->setToolTip(QStringLiteral("Vybrat firmu"));
    connect(ActionOK, &QAction::triggered, this, &TFormARESSearchFirm::Accept);
    ActionCancel = new QAction(QStringLiteral("Storno"), this);
    connect(ActionCancel, &QAction::triggered, this, [this] { SetModalResult(mrCancel); });

    auto *registerMenu = new QMenu(this);
    auto *infoMenu = new QMenu(QStringLiteral("Zobrazit info v ARESu"), this);
    // The order matters: the first entry, aresStandard, is what a plain click on the tool button
    // below triggers.
    for (TARESRegisterType kind : {aresStandard, aresBasic, aresOR, aresRZP, aresRES}) {
        auto *action = new TActionARESShowWWWFirm(kind, this);
        // The IČ is asked for at each use, so the action follows the current row.
        action->SetICOSource([this] { return FocusedIC(); });
        RegisterActions << action;
        registerMenu->addAction(action);
        infoMenu->addAction(action);
    }
    tvFirms->addAction(infoMenu->menuAction());
    auto *showRegister = new QToolButton(this);
    showRegister->setText(QStringLiteral("Zobrazit výpis firmy"));
    showRegister->setPopupMode(QToolButton::MenuButtonPopup);
    showRegister->setMenu(registerMenu);
    connect(showRegister, &QToolButton::clicked, RegisterActions.first(), &QAction::trigger);

    connect(edIC, &QLineEdit::textChanged, this, &TFormARESSearchFirm::UpdateActions);
    connect(edName, &QLineEdit::textChanged, this, &TFormARESSearchFirm::UpdateActions);
    // This has to come after setModel, which gives the view a new selection model.
    connect(tvFirms->selectionModel(), &QItemSelectionModel::currentChanged, this, &TFormARESSearchFirm::UpdateActions);
    connect(RegisterActions.first(), &QAction::changed, showRegister,
            [this, showRegister] { showRegister->setEnabled(RegisterActions.first()->isEnabled()); });

    FStatus = new QLabel(this);
    FStatus->setObjectName(QStringLiteral("lbStatus"));

    auto *form = new QHBoxLayout;
    form->addWidget(new QLabel(QStringLiteral("IČ firmy:"), this));
    form->addWidget(edIC);
    form->addWidget(new QLabel(QStringLiteral("Část jména firmy:"), this));
    form->addWidget(edName, 1);
    form->addWidget(ActionButton(ActionSearch, this));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(showRegister);
    buttons->addWidget(FStatus, 1);
    buttons->addWidget(ActionButton(ActionOK, this));
    buttons->addWidget(ActionButton(ActionCancel, this));
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(tvFirms, 1);
    layout->addLayout(buttons);
    UpdateActions();
}

void TFormARESSearchFirm::UpdateActions()
{
    // Any typed IČ is enough here, while a name must pass the check of its length; false keeps
    // that check from raising while the user types.
    ActionSearch->setEnabled(!edIC->text().isEmpty() || IsValidFirmName(edName->text(), false));
    ActionOK->setEnabled(tvFirms->currentIndex().isValid());
    for (TActionARESShowWWWFirm *action : RegisterActions)
        action->UpdateEnabled();
}

QString TFormARESSearchFirm::FocusedIC() const
{
    const QModelIndex current = tvFirms->currentIndex();
    if (!current.isValid())
        return {};
    // The current row is a row of the proxy and must be read through it: the first row shown may
    // be the eighth in FModel.
    return FSorted->index(current.row(), colIC).data().toString();
}

int TFormARESSearchFirm::RowCount() const
{
    return FSorted->rowCount();
}

QString TFormARESSearchFirm::StatusText() const
{
    return FStatus->text();
}

// The queries come before the list is cleared, so an exception from one of them leaves the
// previous list and count on screen.
void TFormARESSearchFirm::ActionSearchExecute()
{
    if (!ActionSearch->isEnabled())
        return;
    TMWaitCursor cursor;
    int answers = 0;
    if (!edIC->text().isEmpty())
        answers = FAres.FindIC(edIC->text(), aresStandard);
    // The action may be enabled by the IČ alone, so the name's length is checked here again:
    // "ABCD" is not searched for, "ABCDE" is.
    if (answers == 0 && edName->text().trimmed().size() > 4)
        answers = FAres.FindObchodniFirma(edName->text(), aresStandard);
    FModel->removeRows(0, FModel->rowCount());
    int records = 0;
    const TXMLAres &reply = FAres.XMLAres();
    // The reply of a query that was not made this time is not listed.
    for (int a = 0; a < answers; ++a) {
        const auto *standard = dynamic_cast<const TXMLAresOdpovedStandard *>(&reply.GetXMLAresOdpoved(a));
        if (!standard)
            continue;
        for (int z = 0; z < standard->PocetZaznamu(); ++z) {
            const TXMLAresZaznam &zaznam = standard->GetXMLAresZaznam(z);
            auto *ic = new QStandardItem(zaznam.IC().left(8));
            ic->setData(a, OdpovedIndexRole);
            ic->setData(z, ZaznamIndexRole);
            FModel->appendRow({ic, new QStandardItem(zaznam.ObchodniFirma().left(100))});
            ++records;
        }
    }
    // Row 0 is the first in the sorted order, not the first record of the reply. With the focus in
    // the table, Enter accepts it at once.
    if (FSorted->rowCount() > 0) {
        tvFirms->setCurrentIndex(FSorted->index(0, colIC));
        tvFirms->setFocus();
    }
    FStatus->setText(QStringLiteral("Bylo nalezeno %1 záznamů").arg(records));
    UpdateActions();
}

// Works on the closed dialog, whose table keeps its current row as long as the object lives.
// Without an IČ no query is made. ARecord stays empty whenever the answer is false.
bool TFormARESSearchFirm::LoadChosenFirm(TARESFirmRec &ARecord)
{
    ARecord.Clear();
    const QString ic = FocusedIC();
    if (ic.isEmpty())
        return false;
    if (FAres.FindIC(ic, aresBasic) == 0)
        return false;
    ARecord = FAres.XMLAres().GetXMLAresOdpoved(0).FirmRec();
    return true;
}

void TFormARESSearchFirm::Accept()
{
    // The check keeps the dialog open while no row is current, whichever way the call came.
    if (ActionOK->isEnabled())
        SetModalResult(mrOk);
}

// Takes Enter from the main block and from the keypad before the table sees it. With OK disabled
// the key goes on to the base class.
bool TFormARESSearchFirm::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if (AWatched == tvFirms && AEvent->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(AEvent)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && ActionOK->isEnabled()) {
            Accept();
            return true;
        }
    }
    return TFormModalDialog::eventFilter(AWatched, AEvent);
}

// False means either a cancelled dialog or a register that gave no answer for the chosen IČ;
// ARecord is empty in both cases.
bool SearchFirmInARES(TARESFirmRec &ARecord, const QString &ABaseURL)
{
    ARecord.Clear();
    TFormARESSearchFirm dialog(ABaseURL);
    dialog.FormCreate();
    if (dialog.ShowModal() != mrOk)
        return false;
    return dialog.LoadChosenFirm(ARecord);
}

void SetSearchFirmInARESHook(TMSearchFirmInARES AHook)
{
    // An empty function puts the real dialog back, as RunSearchFirmInARES tests the hook before
    // calling it.
    SearchHook() = std::move(AHook);
}

bool RunSearchFirmInARES(TARESFirmRec &ARecord)
{
    if (SearchHook())
        return SearchHook()(ARecord);
    return SearchFirmInARES(ARecord);
}

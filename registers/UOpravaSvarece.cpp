/*
 * Edits or creates one welder in the table OSOBNI. The entry routines at the end build the dialog,
 * open a row for insert or edit, call Prepare and show it. Most editors are bound to the dataset,
 * but birth number, card and invitation choice are converted by hand: from the row in LoadWelder
 * and ShowCard, back to it in Save. Save checks, looks for duplicates, posts, commits and then
 * broadcasts the change. The work runs in the dialog's own transaction unless TakeOverTransactions
 * has put the caller's in its place.
 */
#include "registers/UOpravaSvarece.h"

#include "core/MEExceptions.h"
#include "core/UDM1.h"
#include "core/UDMPresets.h"
#include "core/UMDataSetHelpers.h"
#include "core/UMEditRepository.h"
#include "core/UMLocaleCorrect.h"
#include "core/base/MEUtils.h"
#include "dbadmin/UMDBUtilsIntf.h"
#include "dbadmin/UMFIBDatabaseClassHelpers.h"
#include "examrules/UMEWelderPersonData.h"
#include "platform/db/DataSet.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "registers/UFindWelder.h"
#include "registers/UPresets.h"
#include "registers/UWelderChanged.h"
#include "registers/UWelderIDsOnline.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCollator>
#include <QComboBox>
#include <QCompleter>
#include <QDateEdit>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

// A replaceable step that answers the chosen state, or an empty text when the choice is declined.
// The leading :: is needed: inside this initialiser the plain name would find the member itself.
std::function<QString(const QString &ACode)> TFormEditWelder::SelectState = [](const QString &ACode) {
    QString state = ACode;
    return ::SelectState(state) ? state : QString();
};
std::function<qint64(const TMERCRec &ARC)> TFormEditWelder::FindWelderOnlineByRC = [](const TMERCRec &ARC) {
    return ::FindWelderOnlineByRC(ARC);
};

namespace {

const QString cIDSVARECE = QStringLiteral("IDSVARECE");
const QString cDATUMNAR = QStringLiteral("DATUMNAR");
const QString cDATUMNAR1 = QStringLiteral("DATUMNAR1");
const QString cPOZVANKY = QStringLiteral("POZVANKY");

// The invitation codes by item.
const char cPozvankyCodes[] = {'N', 'D', 'P'};

// Welders with the same card, and welders born the same day with the same
// code or surname; the welder himself never counts. Same birth number
// first.
const QString cWelderExistsSQL = QStringLiteral(
    "select W.IDSVARECE, W.DATUMNAR, W.DATUMNAR1, W.C_JMENO,\n"
    "  iif(W.DATUMNAR = :P_DATUMNAR and W.DATUMNAR1 = :P_DATUMNAR1, 0, 1) as PRIZNAK\n"
    "from (\n"
    "  select IDSVARECE, DATUMNAR, DATUMNAR1, C_JMENO from OSOBNI\n"
    "  where PRUKAZ1 is not null and PRUKAZ1 = :P_PRUKAZ1 and PRUKAZ2 = :P_PRUKAZ2\n"
    "    and PRUKAZ3 is not distinct from :P_PRUKAZ3\n"
    "  union all\n"
    "  select IDSVARECE, DATUMNAR, DATUMNAR1, C_JMENO from OSOBNI\n"
    "  where DATUMNAR = :P_DATUMNAR and (DATUMNAR1 = :P_DATUMNAR1 or PRIJMENI = :P_PRIJMENI)\n"
    ") W\n"
    "where W.IDSVARECE is distinct from :P_IDSVARECE\n"
    "order by 5");

// A NULL column gives an empty code, so callers need no test of their own.
QByteArray CodeOf(const QVariant &AValue)
{
    return AValue.isNull() ? QByteArray() : AValue.toString().toLatin1();
}

TMEDatumNarRec DatumNarOf(const db::DataSet &ADataSet)
{
    return TMEDatumNarRec::Create(ADataSet.Value(cDATUMNAR).toDate(), CodeOf(ADataSet.Value(cDATUMNAR1)));
}

// The editor is created without a parent; the form layout hands it to the page that carries the
// layout, which then owns it.
QLineEdit *AddLine(QFormLayout *ALayout, const QString &ACaption, const QString &AName)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(AName);
    ALayout->addRow(ACaption, edit);
    return edit;
}

// With an item name the repository supplies the editor; without one a plain date editor is made
// nullable here, so that a missing date can be shown in both cases.
QDateEdit *AddDate(QFormLayout *ALayout, const QString &ACaption, const QString &AItem)
{
    auto *edit = AItem.isEmpty() ? new QDateEdit : static_cast<QDateEdit *>(TMEditRepository::Create(AItem, nullptr));
    if (AItem.isEmpty())
        TMEditRepository::ApplyNullableDate(*edit);
    ALayout->addRow(ACaption, edit);
    return edit;
}

// Tests only that the data module exists; the connection itself is checked by the dialog's
// constructor.
TDM1 &ConnectedDM()
{
    TDM1 *dataModule = DM1();
    if (!dataModule)
        throw Exception(QStringLiteral("Připojení k databázi není aktivní"));
    return *dataModule;
}

} // namespace

TFormEditWelder::TFormEditWelder(TDM1 &ADM, QWidget *AParent) : TFormModalDialog(AParent), FDM(ADM)
{
    TFIBDatabaseHelper helper(FDM.Database(), TMDBBuild::FIBPlus);
    helper.CheckConnected();
    setObjectName(QStringLiteral("FormEditWelder"));
    setWindowTitle(QStringLiteral("Oprava osobních údajů"));

    // Transaction and dataset come before the pages: the personal page reads the known birthplaces
    // through this transaction, and the three builders bind their editors to this dataset.
    pFIBtrEditWelder = std::make_unique<db::Transaction>(FDM.Database());
    pFIBtrEditWelder->Start();
    pFIBdsEditWelder = new db::DataSet(&FDM.Database(), this);
    pFIBdsEditWelder->setObjectName(QStringLiteral("pFIBdsEditWelder"));
    pFIBdsEditWelder->SetTransaction(pFIBtrEditWelder.get());
    pFIBdsEditWelder->SetUpdateTransaction(pFIBtrEditWelder.get());
    pFIBdsEditWelder->SetSelectSQL(QStringLiteral("select * from OSOBNI where IDSVARECE = :P_IDSVARECE"));
    pFIBdsEditWelder->SetUpdateTable(QStringLiteral("OSOBNI"));
    // A new welder is written by the database, which numbers him; the
    // procedure takes every column as P_ and its name and gives the new ID
    // back as P_IDSVARECE.
    pFIBdsEditWelder->SetInsertSQL(helper.ExecProcStatement(QStringLiteral("PROC_PRIDEJSVARECE"), pFIBtrEditWelder.get()));

    PageControl = new QTabWidget(this);
    auto *personal = new QWidget;
    auto *contact = new QWidget;
    auto *safety = new QWidget;
    // Created ahead of the page builders because BuildContactPage binds it; the note's own tab has
    // no builder.
    cxdbmPoznamka = new QPlainTextEdit;
    PageControl->addTab(personal, QStringLiteral("&Osobní data"));
    PageControl->addTab(contact, QStringLiteral("K&ontakt"));
    PageControl->addTab(safety, QStringLiteral("Bezpečnost"));
    PageControl->addTab(cxdbmPoznamka, QStringLiteral("&Poznámka"));
    BuildPersonalPage(personal);
    BuildContactPage(contact);
    BuildSafetyPage(safety);

    // Saving and loading report problems by throwing, and Qt does not support exceptions that
    // leave a slot, so the work of each action runs inside MDBGuarded.
    auto guarded = [this](const QString &ACaption, const QString &AHint, std::function<void()> AWork) {
        auto *action = new QAction(ACaption, this);
        action->setToolTip(AHint);
        action->setStatusTip(AHint);
        connect(action, &QAction::triggered, this, [AWork = std::move(AWork)] { MDBGuarded(AWork); });
        return action;
    };
    ActionSave = guarded(QStringLiteral("&Uložit"), QStringLiteral("Uložit změny a uzavřít formulář"), [this] { Save(); });
    ActionCancel = guarded(QStringLiteral("&Neukládat"), QStringLiteral("Neukládat změny a uzavřít formulář"),
                           [this] { SetModalResult(mrCancel); });
    ActionLoadWelderFromANB = guarded(QStringLiteral("Načíst z ANB"), QStringLiteral("Načíst data svářeče ze serveru ANB"),
                                      [this] { LoadWelderFromANB(); });
    auto *buttons = new QHBoxLayout;
    for (QAction *action : {ActionLoadWelderFromANB, ActionSave, ActionCancel}) {
        auto *button = new QPushButton(action->text(), this);
        button->setToolTip(action->toolTip());
        // Push buttons in a Qt dialog are auto-default unless told otherwise; switched off, Return
        // in an editor does not press one of them.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, action, &QAction::trigger);
        // The button follows its action. This connection has to precede the UpdateActions at the
        // end of the constructor, which disables saving and the online load while no row is open
        // and no number entered.
        connect(action, &QAction::changed, button, [button, action] { button->setEnabled(action->isEnabled()); });
        buttons->addWidget(button);
        if (action == ActionLoadWelderFromANB)
            buttons->addStretch(1);
    }
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl);
    layout->addLayout(buttons);

    // textEdited reports typing by the user but not setText. Numbers put in by LoadWelder, SetRC
    // or CheckRC therefore do not raise the flag, and Prepare raises it itself.
    connect(cxmeRC, &QLineEdit::textEdited, this, [this] { FRCChanged = true; });
    connect(cxmeRC1, &QLineEdit::textEdited, this, [this] { FRCChanged = true; });
    // In contrast, textChanged also covers text set by the program, so the online load is enabled
    // for a preset number too.
    for (QLineEdit *edit : {cxmeRC, cxmeRC1})
        connect(edit, &QLineEdit::textChanged, this, &TFormEditWelder::UpdateActions);
    cxmeRC->installEventFilter(this);
    cxmeRC1->installEventFilter(this);
    connect(cxdbteJmeno, &QLineEdit::textChanged, this, &TFormEditWelder::UpperFirstLetter);
    connect(pFIBdsEditWelder, &db::DataSet::StateChanged, this, &TFormEditWelder::UpdateActions);
    connect(pFIBdsEditWelder, &db::DataSet::CurrentRowChanged, this, &TFormEditWelder::ShowCard);
    UpdateActions();
}

// The dataset is deleted by hand because, as a child of the dialog, it would otherwise outlive the
// transaction member, which is destroyed as soon as this body ends.
TFormEditWelder::~TFormEditWelder()
{
    // The row goes before its transaction.
    delete pFIBdsEditWelder;
    pFIBdsEditWelder = nullptr;
}

void TFormEditWelder::BuildPersonalPage(QWidget *APage)
{
    auto *form = new QFormLayout(APage);
    cxdbteIDSvarece = AddLine(form, QStringLiteral("ID svářeče:"), QStringLiteral("cxdbteIDSvarece"));
    cxdbteIDSvarece->setEnabled(false);
    auto *rcRow = new QHBoxLayout;
    // The cast is unchecked, so the repository item has to be a line editor.
    cxmeRC = static_cast<QLineEdit *>(TMEditRepository::Create(TMEditRepository::cxermeRC, APage));
    cxmeRC->setObjectName(QStringLiteral("cxmeRC"));
    cxmeRC1 = new QLineEdit(APage);
    cxmeRC1->setObjectName(QStringLiteral("cxmeRC1"));
    TMEditRepository::ApplyMask(*cxmeRC1, QStringLiteral("\\d"), false);
    cxmeRC1->setMaxLength(1);
    cxmeRC1->setMaximumWidth(40);
    rcRow->addWidget(cxmeRC, 1);
    rcRow->addWidget(cxmeRC1);
    form->addRow(QStringLiteral("Rodné číslo:"), rcRow);
    cxdbtePrijmeni = AddLine(form, QStringLiteral("Příjmení:"), QStringLiteral("cxdbtePrijmeni"));
    TMEditRepository::ApplyMask(*cxdbtePrijmeni, QString(), true);
    cxdbteJmeno = AddLine(form, QStringLiteral("Jméno:"), QStringLiteral("cxdbteJmeno"));
    cxdbteTitulPredJmenem = AddLine(form, QStringLiteral("Titul před jménem:"), QStringLiteral("cxdbteTitulPredJmenem"));
    QWidget *state = TMEditRepository::Create(TMEditRepository::cxerlcbStat, APage);
    cxdblcbStat = TMEditRepository::LookupCombo(state);
    cxdblcbStat->setObjectName(QStringLiteral("cxdblcbStat"));
    // The repository's outer widget goes into the form, while the combo box inside it is the one
    // that is kept and bound.
    form->addRow(QStringLiteral("Státní příslušnost:"), state);
    cxdbteMNar = AddLine(form, QStringLiteral("Místo narození:"), QStringLiteral("cxdbteMNar"));
    // The places of birth the register already knows, offered while typing.
    QStringList places;
    db::Statement known(FDM.Database(), pFIBtrEditWelder.get(),
                        QStringLiteral("select distinct MNAR from OSOBNI where MNAR is not null"));
    known.Execute();
    while (known.Fetch())
        places << known.Value(0).toString();
    known.Close();
    // The collator sorts by the rules of the locale, so accented letters are not pushed behind "z"
    // as a comparison by character code would do.
    QCollator collator;
    std::sort(places.begin(), places.end(), collator);
    auto *completer = new QCompleter(places, cxdbteMNar);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    cxdbteMNar->setCompleter(completer);
    cxmePrukaz = static_cast<QLineEdit *>(TMEditRepository::Create(TMEditRepository::cxerPrukaz, APage));
    cxmePrukaz->setObjectName(QStringLiteral("cxmePrukaz"));
    form->addRow(QStringLiteral("Průkaz:"), cxmePrukaz);

    // The birth number and the card editors are left unbound, since each is spread over several
    // columns in another form; Save writes them explicitly.
    auto &b = Bindings();
    b.Bind(cxdbteIDSvarece, pFIBdsEditWelder, cIDSVARECE);
    b.Bind(cxdbtePrijmeni, pFIBdsEditWelder, QStringLiteral("PRIJMENI"));
    b.Bind(cxdbteJmeno, pFIBdsEditWelder, QStringLiteral("JMENO"));
    b.Bind(cxdbteTitulPredJmenem, pFIBdsEditWelder, QStringLiteral("TITULPREDJMENEM"));
    b.Bind(cxdblcbStat, pFIBdsEditWelder, QStringLiteral("STAT"));
    b.Bind(cxdbteMNar, pFIBdsEditWelder, QStringLiteral("MNAR"));
}

void TFormEditWelder::BuildContactPage(QWidget *APage)
{
    auto *form = new QFormLayout(APage);
    cxdbteOsobniCislo = AddLine(form, QStringLiteral("Osobní číslo:"), QStringLiteral("cxdbteOsobniCislo"));
    cxdbteStredisko = AddLine(form, QStringLiteral("Středisko:"), QStringLiteral("cxdbteStredisko"));
    cxdbdeZdravotniProhlidka = AddDate(form, QStringLiteral("Zdravotní prohlídka:"), QString());
    QWidget *employer = TMEditRepository::Create(TMEditRepository::cxerPodnikFixed, APage);
    employer->setToolTip(QStringLiteral("Zaměstnavatel svářeče, pro výběr ze seznamu klikněte na tlačítko vpravo"));
    cxdblcbZamestnavatel = TMEditRepository::LookupCombo(employer);
    cxdblcbZamestnavatel->setObjectName(QStringLiteral("cxdblcbZamestnavatel"));
    form->addRow(QStringLiteral("Zaměstnavatel:"), employer);
    cxdbmAdresa = new QPlainTextEdit(APage);
    cxdbmAdresa->setObjectName(QStringLiteral("cxdbmAdresa"));
    cxdbmAdresa->setMaximumHeight(70);
    form->addRow(QStringLiteral("Adresa domů:"), cxdbmAdresa);
    cxdbteEMail = static_cast<QLineEdit *>(TMEditRepository::Create(TMEditRepository::cxermeEMail, APage));
    form->addRow(QStringLiteral("E-mail:"), cxdbteEMail);
    cxdbteTelefon1 = AddLine(form, QStringLiteral("Telefon:"), QStringLiteral("cxdbteTelefon1"));
    cxdbteTelefon2 = AddLine(form, QStringLiteral("Telefon:"), QStringLiteral("cxdbteTelefon2"));

    auto *group = new QGroupBox(QStringLiteral("Způsob zvaní na přezkoušení"), APage);
    auto *groupLayout = new QVBoxLayout(group);
    // The button IDs 0, 1 and 2 serve both as TPozvanky values and as indexes into cPozvankyCodes,
    // so the three orders must stay alike: item 1, "Pozvánka domů", is stored as "D".
    rgPozvanky = new QButtonGroup(this);
    const QString items[] = {QStringLiteral("Nikdy"), QStringLiteral("Pozvánka domů"), QStringLiteral("Pozvánka do podniku")};
    for (int i = 0; i < 3; ++i) {
        auto *radio = new QRadioButton(items[i], group);
        rgPozvanky->addButton(radio, i);
        groupLayout->addWidget(radio);
    }
    form->addRow(group);

    auto &b = Bindings();
    b.Bind(cxdbteOsobniCislo, pFIBdsEditWelder, QStringLiteral("OSOBNICISLO"));
    b.Bind(cxdbteStredisko, pFIBdsEditWelder, QStringLiteral("STREDISKO"));
    b.Bind(cxdbdeZdravotniProhlidka, pFIBdsEditWelder, QStringLiteral("ZDRAVOTNIPROHLIDKA"));
    b.Bind(cxdblcbZamestnavatel, pFIBdsEditWelder, QStringLiteral("ZAMESTNAVATEL"));
    b.Bind(cxdbmAdresa, pFIBdsEditWelder, QStringLiteral("ADRESA"));
    b.Bind(cxdbteEMail, pFIBdsEditWelder, QStringLiteral("EMAIL"));
    b.Bind(cxdbteTelefon1, pFIBdsEditWelder, QStringLiteral("TELEFON1"));
    b.Bind(cxdbteTelefon2, pFIBdsEditWelder, QStringLiteral("TELEFON2"));
    b.Bind(cxdbmPoznamka, pFIBdsEditWelder, QStringLiteral("POZNAMKA"));
}

void TFormEditWelder::BuildSafetyPage(QWidget *APage)
{
    auto *form = new QFormLayout(APage);
    // The table holds addresses of the editor members, so one loop can create, assign and bind the
    // five date editors. The captions contain accented letters and are read as UTF-8; the field
    // names are plain ASCII.
    const struct
    {
        QDateEdit **Editor;
        const char *Caption;
        const char *Field;
    } dates[] = {
        {&cxdbdeBezp610, "Datum zkoušky ČSN 050610:", "BEZP610"},
        {&cxdbdeBezp630, "Datum zkoušky ČSN 050630:", "BEZP630"},
        {&cxdbdeBezp650, "Datum zkoušky ČSN 050650:", "BEZP650"},
        {&cxdbdeBezpPlasty, "Datum zkoušky - plasty:", "BEZPPLASTY"},
        {&cxdbdeBezpOstatni, "Datum zkoušky - ostatní kovy:", "BEZPOSTATNI"},
    };
    for (const auto &d : dates) {
        *d.Editor = AddDate(form, QString::fromUtf8(d.Caption), TMEditRepository::cxerdeBezp);
        Bindings().Bind(*d.Editor, pFIBdsEditWelder, QString::fromLatin1(d.Field));
    }
}

// ------------------------------------------------------------------ loading

void TFormEditWelder::OpenDataset(const QVariant &AWelderID)
{
    // The parameter applies to the next opening of the query, so an open result has to be closed
    // first.
    pFIBdsEditWelder->Close();
    pFIBdsEditWelder->SetParam(QStringLiteral("P_IDSVARECE"), AWelderID);
    pFIBdsEditWelder->Open();
}

void TFormEditWelder::PrepareInsert()
{
    setWindowTitle(QStringLiteral("Nový svářeč"));
    // A comparison with NULL is not true for a row, so the query opens empty but with its columns
    // known, and Append then starts the new row.
    OpenDataset(QVariant());
    pFIBdsEditWelder->Append();
    ShowRow();
}

// Answers false when the welder does not exist, leaving the dataset closed. On success the row is
// in edit state and shown. It can also replace a row being edited, as the online load does.
bool TFormEditWelder::LoadWelder(qint64 AWelderID)
{
    // Unsaved values of the previous row are dropped here, before the dataset is closed by
    // OpenDataset.
    if (pFIBdsEditWelder->State() != db::DataSetState::Inactive && pFIBdsEditWelder->State() != db::DataSetState::Browse)
        pFIBdsEditWelder->Cancel();
    OpenDataset(AWelderID);
    if (pFIBdsEditWelder->IsEmpty()) {
        pFIBdsEditWelder->Close();
        pFIBdsEditWelder->SetParam(QStringLiteral("P_IDSVARECE"), QVariant());
        return false;
    }
    cxmeRC->clear();
    SetRCFromDatumNar(CodeOf(pFIBdsEditWelder->Value(cDATUMNAR1)), cxmeRC, cxmeRC1,
                      pFIBdsEditWelder->Value(cDATUMNAR).toDate());
    // A number taken from the database is not an entry by the user. After the online load it is
    // therefore not checked on leaving the editor, whereas the entry routines have it checked by
    // Prepare.
    FRCChanged = false;
    const QString code = pFIBdsEditWelder->Value(cPOZVANKY).toString().trimmed();
    // NULL or an unknown code leaves no button checked; ChooseInvitations then picks a value when
    // the row is saved.
    SetPozvanky(code == QLatin1String("D")   ? piDomu
                : code == QLatin1String("N") ? piNikdy
                : code == QLatin1String("P") ? piPodnik
                                             : piNone);
    pFIBdsEditWelder->Edit();
    ShowRow();
    return true;
}

// Brings the editors in line with the current row. The card needs its own call because it is not
// among the bindings, and the actions come last as they depend on the dataset's state.
void TFormEditWelder::ShowRow()
{
    Bindings().Load();
    ShowCard();
    FDM.SetChildrenFieldSize(*this);
    UpdateActions();
}

// Makes the dialog work inside the caller's transactions. It has to run before LoadWelder, since
// it closes the dataset, and it decides in Save whether the transaction is ended or retained.
void TFormEditWelder::TakeOverTransactions(db::DataSet &ACaller)
{
    pFIBdsEditWelder->Close();
    pFIBdsEditWelder->SetTransaction(ACaller.GetTransaction());
    // A caller without a separate update transaction lends its reading one for both purposes.
    pFIBdsEditWelder->SetUpdateTransaction(ACaller.UpdateTransaction() ? ACaller.UpdateTransaction()
                                                                       : ACaller.GetTransaction());
}

void TFormEditWelder::Prepare()
{
    if (!cxmeRC->text().trimmed().isEmpty()) {
        // The number was set by the program, so the flag is still down and CheckRC would return at
        // once. The argument false suppresses the question, as the dialog is not on screen yet.
        FRCChanged = true;
        CheckRC(false);
    }
    UpdateActions();
}

void TFormEditWelder::SetRC(const TMERCRec &ARC)
{
    SetRCEditValue(ARC.FRC, cxmeRC);
    // A blank supplement becomes an empty editor; EnteredRC does the reverse and turns an empty
    // editor into a space.
    cxmeRC1->setText(QString(ARC.FRC1).trimmed());
}

TMERCRec TFormEditWelder::EnteredRC() const
{
    const QString supplement = cxmeRC1->text();
    return TMERCRec::Create(TMERCRec::UnFormatRC(cxmeRC->text()),
                            supplement.isEmpty() ? QLatin1Char(' ') : supplement.at(0));
}

void TFormEditWelder::ShowCard()
{
    // CurrentRowChanged can arrive with no current row, in which case reading the columns is
    // avoided and the card emptied.
    if (!pFIBdsEditWelder->Active() || pFIBdsEditWelder->RecNo() < 0) {
        cxmePrukaz->clear();
        return;
    }
    const QVariant part1 = pFIBdsEditWelder->Value(QStringLiteral("PRUKAZ1"));
    // PRUKAZ1 decides whether there is a card at all; the other two parts are not looked at when
    // it is NULL.
    if (part1.isNull()) {
        cxmePrukaz->clear();
        return;
    }
    cxmePrukaz->setText(TPrukazRec::EncodePrukaz(part1.toInt(), pFIBdsEditWelder->Value(QStringLiteral("PRUKAZ2")).toString(),
                                                 pFIBdsEditWelder->Value(QStringLiteral("PRUKAZ3")).toString()));
}

// ------------------------------------------------------------ birth number

void TFormEditWelder::SetRCError(bool AError)
{
    QPalette palette = cxmeRC->palette();
    // Without an error the colour is taken from the application's palette, which undoes an earlier
    // red whatever the theme.
    palette.setColor(QPalette::Base, AError ? QColor(Qt::red) : QApplication::palette(cxmeRC).color(QPalette::Base));
    cxmeRC->setPalette(palette);
    cxmeRC->setProperty("rcError", AError);
}

// Checks the number once per change, marks the editor, and fills in the supplement and the state
// where they can be derived. An unchanged number answers true without being examined. Otherwise
// the result describes the number as it was read, so a foreigner's number answers false even after
// a state has been chosen and built into it.
bool TFormEditWelder::CheckRC(bool AAskQuestion)
{
    if (!FRCChanged)
        return true;
    // Lowered before the work starts, so that the same entry is not checked a second time when the
    // question or a focus change interrupts it.
    FRCChanged = false;
    // While this is set, eventFilter ignores focus changes, which the question and setFocus below
    // can cause. The local object resets it on return as well as on an exception.
    FCheckingRC = true;
    struct TDone
    {
        bool &Flag;
        ~TDone() { Flag = false; }
    } done{FCheckingRC};

    const QString text = cxmeRC->text().trimmed();
    bool foreigner = false;
    bool woman = false;
    QString state;
    QStringList states;
    if (TDMPresets *presets = DMPresets())
        states = presets->Staty();
    const bool valid =
        TMERCRec::CheckRC(text, foreigner, woman, state, DMPresets() ? &states : nullptr, false);
    if (valid) {
        SetRCError(false);
    } else if (foreigner) {
        // If the choice is declined, the number and its marking stay as they were.
        const QString chosen = SelectState(state);
        if (!chosen.isEmpty()) {
            const QString number = TMERCRec::SetRCCountry(text, chosen);
            SetRCEditValue(TMERCRec::UnFormatRC(number), cxmeRC);
            // The number counts as complete from 11 characters; a shorter one is marked red.
            SetRCError(number.trimmed().size() < 11);
            if (cxdblcbStat->currentText().trimmed().isEmpty())
                Bindings().PostValue(cxdblcbStat, chosen);
        }
    } else if (AAskQuestion) {
        const bool again =
            AskYesNoFmt(QStringLiteral("Rodné číslo %1 je neplatné, chcete jej zadat znovu?"), 0, text);
        // Answering yes clears the red because the user is about to retype; answering no keeps the
        // number but leaves it marked.
        SetRCError(!again);
        cxmeRC->setFocus();
    } else {
        SetRCError(true);
        cxmeRC->setFocus();
    }
    // The supplement tells the sex: 6-9 a woman, 0-5 a man.
    const QString supplement = cxmeRC1->text();
    // An empty supplement yields a null character, which lies outside both ranges and so gets a
    // default. A woman's "3" becomes "6", a man's "7" becomes "1", and a digit in the right range,
    // such as a man's "4", is kept.
    const QChar c = supplement.isEmpty() ? QChar() : supplement.at(0);
    if (woman && !(c >= QLatin1Char('6') && c <= QLatin1Char('9')))
        cxmeRC1->setText(QStringLiteral("6"));
    else if (!woman && !(c >= QLatin1Char('0') && c <= QLatin1Char('5')))
        cxmeRC1->setText(QStringLiteral("1"));
    // A state that is already filled in is left alone; an empty one becomes CZ unless the number
    // was taken for a foreigner's.
    if (!foreigner && cxdblcbStat->currentText().trimmed().isEmpty())
        Bindings().PostValue(cxdblcbStat, QStringLiteral("CZ"));
    UpdateActions();
    return valid;
}

// Watches both parts of the birth number for loss of focus. The event is passed on in each case,
// so the editors' normal handling is unaffected.
bool TFormEditWelder::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if ((AWatched == cxmeRC || AWatched == cxmeRC1) && AEvent->type() == QEvent::FocusOut && !FCheckingRC) {
        // Opening a popup or switching to another window does not count as leaving the field, so
        // neither starts a check.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(AEvent)->reason();
        // Checked once the focus has moved, so that a question does not
        // leave it between two controls.
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason && FRCChanged)
            QMetaObject::invokeMethod(
                this, [this] { MDBGuarded([this] { CheckRC(true); }); }, Qt::QueuedConnection);
    }
    return TFormModalDialog::eventFilter(AWatched, AEvent);
}

// Runs on each change of the first name and writes the text back only if the first letter differs.
// setText moves the caret and drops the selection, so both are noted beforehand and restored.
void TFormEditWelder::UpperFirstLetter()
{
    if (FUpperingName)
        return;
    const QString text = cxdbteJmeno->text();
    const QString upper = UpperFirstChar(text, false);
    if (upper == text)
        return;
    // setText emits textChanged and so calls this method again; the flag ends that inner call at
    // once.
    FUpperingName = true;
    const int cursor = cxdbteJmeno->cursorPosition();
    const int selectionStart = cxdbteJmeno->selectionStart();
    const int selectionLength = int(cxdbteJmeno->selectedText().size());
    cxdbteJmeno->setText(upper);
    // With three characters selected from position 2 and the caret at 2, setSelection(5, -3)
    // selects backwards and puts the caret at 2 again.
    if (selectionStart >= 0 && selectionLength > 0) {
        // The caret stays at the end of the selection it had.
        if (cursor == selectionStart)
            cxdbteJmeno->setSelection(selectionStart + selectionLength, -selectionLength);
        else
            cxdbteJmeno->setSelection(selectionStart, selectionLength);
    } else {
        cxdbteJmeno->setCursorPosition(cursor);
    }
    FUpperingName = false;
}

// -------------------------------------------------------------- invitations

TFormEditWelder::TPozvanky TFormEditWelder::Pozvanky() const
{
    // The group answers -1 when no button is checked.
    const int id = rgPozvanky->checkedId();
    return id < 0 ? piNone : TPozvanky(id);
}

void TFormEditWelder::SetPozvanky(TPozvanky AValue)
{
    if (AValue == piNone) {
        // An exclusive group keeps one button checked; cleared, it has none.
        rgPozvanky->setExclusive(false);
        for (QAbstractButton *button : rgPozvanky->buttons())
            button->setChecked(false);
        rgPozvanky->setExclusive(true);
        return;
    }
    rgPozvanky->button(int(AValue))->setChecked(true);
}

// If nothing was chosen, the employer decides first, then the home address, and without either the
// welder is not invited. A choice made this way has its field filled, so the checks below matter
// for one made by the user or loaded from the row.
void TFormEditWelder::ChooseInvitations()
{
    if (Pozvanky() == piNone) {
        if (!cxdblcbZamestnavatel->currentText().trimmed().isEmpty())
            SetPozvanky(piPodnik);
        else if (!cxdbmAdresa->toPlainText().trimmed().isEmpty())
            SetPozvanky(piDomu);
        else
            SetPozvanky(piNikdy);
    }
    const TPozvanky choice = Pozvanky();
    if (choice == piDomu)
        CheckControlFilled(cxdbmAdresa, QStringLiteral("Pokud chcete posílat pozvánky domů, je nutno zadat adresu domů"));
    else if (choice == piPodnik)
        CheckControlFilled(cxdblcbZamestnavatel,
                           QStringLiteral("Pokud chcete posílat pozvánky do podniku, je nutno zadat zaměstnavatele"));
    // The value can index the codes because piNone has been replaced above.
    pFIBdsEditWelder->SetValue(cPOZVANKY, QString(QLatin1Char(cPozvankyCodes[int(choice)])));
}

// --------------------------------------------------------------------- save

void TFormEditWelder::CheckRequired()
{
    // The fields are taken in the order of the personal page. The controls are checked, not the
    // row, as the birth number is not in the row yet.
    CheckControlFilled(cxmeRC, QStringLiteral("Rodné číslo je nutno zadat"));
    CheckControlFilled(cxmeRC1, QStringLiteral("Doplněk rodného čísla je nutno zadat"));
    CheckControlFilled(cxdbtePrijmeni, QStringLiteral("Příjmení je nutno zadat"));
    CheckControlFilled(cxdbteJmeno, QStringLiteral("Jméno je nutno zadat"));
    CheckControlFilled(cxdblcbStat, QStringLiteral("Státní příslušnost je nutno zadat"));
    CheckControlFilled(cxdbteMNar, QStringLiteral("Místo narození je nutno zadat"));
}

// True means that saving may go on. The same birth number raises an error at its editor; a shared
// card, or the same birth date with the same surname or code, is put to the user as a question. It
// reads the row, so Save must have set birth date, code and card parts beforehand.
bool TFormEditWelder::CheckDuplicates()
{
    db::DataSet &row = *pFIBdsEditWelder;
    db::Statement query(FDM.Database(), row.GetTransaction(), cWelderExistsSQL);
    // The parameter names are the field names with P_ in front. While a new row has no ID, "is
    // distinct from" NULL holds for every stored welder, so none is left out.
    for (const char *field : {"IDSVARECE", "DATUMNAR", "DATUMNAR1", "PRIJMENI", "PRUKAZ1", "PRUKAZ2", "PRUKAZ3"})
        query.SetParam(QStringLiteral("P_") + QLatin1String(field), row.Value(QString::fromLatin1(field)));
    query.Execute();
    QStringList lines;
    bool sameBirthNumber = false;
    while (query.Fetch()) {
        const QString line = QStringLiteral("\"%1\", ID: %2, narozen %3")
                                 .arg(query.Value(3).toString().trimmed())
                                 .arg(query.Value(0).toLongLong())
                                 .arg(QLocale().toString(query.Value(1).toDate(), FormatSettings().ShortDateFormat));
        // The query sorts by PRIZNAK, 0 for the same birth number and 1 otherwise, so looking at
        // the first row is enough. Reading then stops, and that first line is the one the error
        // shows.
        if (lines.isEmpty() && query.Value(4).toInt() == 0)
            sameBirthNumber = true;
        lines << line;
        if (sameBirthNumber)
            break;
    }
    query.Close();
    if (lines.isEmpty())
        return true;
    if (sameBirthNumber)
        RaiseControlDataError(cxmeRC, QStringLiteral("Nelze pokračovat v zadávání, svářeč s tímto rodným číslem již "
                                                     "existuje:\r\n")
                                          + lines.first());
    return AskYesNo(QStringLiteral("Opravdu chcete pokračovat v zadání nového svářeče? V databázi již existují tito "
                                   "svářeči, kteří mají stajné datum narození a příjmení:\r\n")
                        + lines.join(QStringLiteral("\r\n")),
                    MEMsgFlags::mbDefButton2);
}

// Takes the values from editors to row in steps that build on each other: bound fields, birth
// number, card, duplicates, invitations. Until the post an error or a declined question leaves the
// dialog open with the row still being edited. The result is set and the change announced after
// the commit.
void TFormEditWelder::Save()
{
    db::DataSet &row = *pFIBdsEditWelder;
    if (row.State() != db::DataSetState::Edit && row.State() != db::DataSetState::Insert)
        return;
    Bindings().Store();
    CheckRequired();
    const bool isNew = row.State() == db::DataSetState::Insert;
    // Has to be read before DATUMNAR and DATUMNAR1 are overwritten below. Store does not touch
    // them, so the row still holds the old birth number here.
    const TMEDatumNarRec oldDatumNar = isNew ? TMEDatumNarRec() : DatumNarOf(row);

    TMEDatumNarRec datumNar;
    try {
        // A number that cannot be converted is reported again as an error of the birth number
        // editor, so the message is tied to the field to correct.
        datumNar = TMEDatumNarRec::FromRC(EnteredRC());
    } catch (const Exception &e) {
        RaiseControlDataError(cxmeRC, e.Message());
    }
    row.SetValue(cDATUMNAR, datumNar.DatumNar);
    row.SetValue(cDATUMNAR1, QString::fromLatin1(datumNar.DatumNar1));

    // One card text is split into three columns; this comes before CheckDuplicates, which searches
    // by them.
    QVariant part1, part2, part3;
    TPrukazRec::DecodePrukaz(cxmePrukaz->text().trimmed(), part1, part2, part3);
    row.SetValue(QStringLiteral("PRUKAZ1"), part1);
    row.SetValue(QStringLiteral("PRUKAZ2"), part2);
    row.SetValue(QStringLiteral("PRUKAZ3"), part3);

    if (!CheckDuplicates())
        return;
    ChooseInvitations();
    if (isNew) {
        const QVariant name = db::Statement::QueryValue(
            FDM.Database(), row.GetTransaction(),
            QStringLiteral("SELECT C_JMENO FROM OSOBNI WHERE DATUMNAR = :P1 AND DATUMNAR1 = :P2"),
            {{QStringLiteral("P1"), datumNar.DatumNar}, {QStringLiteral("P2"), QString::fromLatin1(datumNar.DatumNar1)}});
        if (!name.isNull())
            throw Exception(QStringLiteral("Svářeč s tímto rodným číslem již existuje:\r\n%1").arg(name.toString()));
    }

    // The row as typed, to return to when the save fails after the write.
    const QVariantList typed = CurrentRowValues(row);
    db::Transaction *update = row.UpdateTransaction();
    bool written = false;
    TMEDatumNarRec newDatumNar;
    try {
        row.Post();
        // Separates the two kinds of failure. If Post throws, the flag is false and the exception
        // simply goes on; if a later step throws, the write has to be rolled back and the typed
        // row rebuilt.
        written = true;
        // Read after Post, because a new welder gets his ID from the insert procedure.
        FResultWelderID = row.Value(cIDSVARECE);
        newDatumNar = DatumNarOf(row);
        // A transaction borrowed from the caller is committed but kept open, since the caller's
        // dataset still works in it; the dialog's own is ended.
        if (update != pFIBtrEditWelder.get())
            update->CommitRetaining();
        else
            update->Commit();
    } catch (...) {
        if (written) {
            // The ID belongs to a row that is about to be rolled back, so the result must not keep
            // it.
            FResultWelderID = QVariant();
            try {
                if (update != pFIBtrEditWelder.get())
                    update->RollbackRetaining();
                else if (update->Active())
                    update->Rollback();
            } catch (const std::exception &) {
                // The rollback's own failure is not the one to report.
            }
            // Puts the typed values back into the dataset after the rollback, as new or edited
            // according to isNew; the editors, card and actions are then refreshed from it so that
            // the user can try again.
            RestoreTypedRow(row, typed, isNew);
            Bindings().Load();
            ShowCard();
            UpdateActions();
        }
        throw;
    }
    // Reached only after a successful commit, so the receivers of the broadcast below are not told
    // of a change that was undone.
    SetModalResult(mrOk);

    TWelderChangedRec changed;
    changed.IsNew = isNew;
    // Old and new birth number travel together with the ID; for a new welder the old one is an
    // empty record.
    changed.WelderID = FResultWelderID.toLongLong();
    changed.OldDatumNar = oldDatumNar;
    changed.NewDatumNar = newDatumNar;
    BroadcastWelderChanged(changed);
}

// ----------------------------------------------------------- national body

void TFormEditWelder::LoadWelderFromANB()
{
    // Converting to the stored form and back yields the number in one uniform notation for the
    // search; an unusable entry throws here, before the search is started.
    const TMERCRec rc = TMEDatumNarRec::FromRC(EnteredRC()).ToRC();
    const qint64 id = FindWelderOnlineByRC(rc);
    if (id > 0) {
        const QVariant exists = db::Statement::QueryValue(FDM.Database(), pFIBdsEditWelder->GetTransaction(),
                                                          QStringLiteral("select 1 from OSOBNI where IDSVARECE = :I"),
                                                          {{QStringLiteral("I"), id}});
        // The ID is looked up in OSOBNI first because LoadWelder begins by cancelling the current
        // row. If the welder is missing there, what the user has typed stays untouched and the
        // warning follows.
        if (!exists.isNull() && LoadWelder(id))
            return;
    }
    ShowWarning(QStringLiteral("Svářeč nebyl v databázi ANB nalezen"));
}

// Depends on the dataset's state and on both birth number editors, and is connected to changes of
// each. The online load needs at least 6 characters after unformatting and a supplement.
void TFormEditWelder::UpdateActions()
{
    const db::DataSetState state = pFIBdsEditWelder->State();
    ActionSave->setEnabled(state == db::DataSetState::Edit || state == db::DataSetState::Insert);
    ActionLoadWelderFromANB->setEnabled(TMERCRec::UnFormatRC(cxmeRC->text()).size() >= 6 && !cxmeRC1->text().isEmpty());
}

// ------------------------------------------------------------ entry routines

bool InsertNewWelder(qint64 &AWelderID)
{
    // The order matters: the row must be open before Prepare, which checks the number shown and
    // settles the actions. AWelderID is left as it was if the dialog is cancelled.
    TFormEditWelder dialog(ConnectedDM());
    dialog.FormCreate();
    dialog.PrepareInsert();
    dialog.Prepare();
    if (dialog.ShowModal() != mrOk)
        return false;
    AWelderID = dialog.ResultWelderID().toLongLong();
    return true;
}

// Starts the new welder with the given birth number. After saving, ARC holds the number as finally
// entered, which may differ from the one passed in; on cancel it is unchanged.
bool InsertNewWelder(TMERCRec &ARC)
{
    TFormEditWelder dialog(ConnectedDM());
    dialog.FormCreate();
    dialog.PrepareInsert();
    try {
        dialog.SetRC(ARC);
    } catch (const Exception &) {
        // A number that cannot be shown is typed again by the user.
    }
    // Called after SetRC so that the preset number is checked and the supplement and state are
    // derived before the dialog opens.
    dialog.Prepare();
    if (dialog.ShowModal() != mrOk)
        return false;
    ARC = dialog.EnteredRC();
    ARC.FRC = ARC.FRC.trimmed();
    return true;
}

bool EditWelderByID(qint64 AWelderID)
{
    TFormEditWelder dialog(ConnectedDM());
    dialog.FormCreate();
    // LoadWelder answers false for an unknown ID; the exception then leaves before an empty dialog
    // could be shown.
    if (!dialog.LoadWelder(AWelderID))
        throw Exception(QStringLiteral("Svářeč neexistuje"));
    dialog.Prepare();
    return dialog.ShowModal() == mrOk;
}

bool EditWelderOfDataset(db::DataSet &ADataSet)
{
    TFormEditWelder dialog(ConnectedDM());
    dialog.FormCreate();
    // Comes before LoadWelder so that the row is read, and later written, in the caller's
    // transactions, including changes the caller has not committed yet.
    dialog.TakeOverTransactions(ADataSet);
    const QVariant id = ADataSet.Value(cIDSVARECE);
    // A NULL ID is tested first because toLongLong would turn it into 0 and search for that
    // welder.
    if (id.isNull() || !dialog.LoadWelder(id.toLongLong()))
        throw Exception(QStringLiteral("Svářeč neexistuje"));
    dialog.Prepare();
    return dialog.ShowModal() == mrOk;
}

void ExecuteInsertWelder()
{
    // The overload for new welders needs a variable for the ID; this command has no use for the
    // value.
    qint64 id = 0;
    InsertNewWelder(id);
}

void ExecuteEditWelder()
{
    qint64 id = 0;
    // If no welder is chosen in the search, nothing is opened.
    if (FindWelderID(id))
        EditWelderByID(id);
}

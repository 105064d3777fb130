/*
 * Edits one company row on two pages of bound editors, and for a saved company also its contacts
 * and its categories. The two child queries run in the update transaction of the company's dataset
 * and are opened by the company's ID. Name, town, address and DIČ can be filled from the ARES
 * register by IČ. Saving stores the editors, validates, posts what is still being edited and
 * commits. UpdateActions keeps the buttons in step with the IČ and the state of the contacts
 * query.
 */
#include "registers/UEditPodnik.h"

#include "core/UDMPresets.h"
#include "core/UMEditRepository.h"
#include "core/UMScopeGuards.h"
#include "core/base/MEUtils.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/Transaction.h"
#include "registers/MEAres.h"
#include "registers/UEditPodnikKontakt.h"
#include "registers/URegisterForms.h"

#include <QAction>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// coalesce takes the first value that isn't Null: a contact with no work phone shows the home one,
// then the mobile. EMAIL and TELEFON exist only in this result, for the icons drawn by
// RefreshContacts.
const char *const ContactsSQL =
    "select K.*, coalesce(K.EMAIL1, K.EMAIL2) as EMAIL, "
    "coalesce(K.TELEFONZAMESTNANI, K.TELEFONDOMU, K.MOBIL) as TELEFON "
    "from KONTAKTY K where K.IDPODNIKU = :ID order by K.PRIJMENI, K.JMENO";
const char *const CategoriesSQL = "select * from VW_KATEGORIEPODNIKY where PODNIK = :ID order by NAZEVKATEGORIE";

// Works by field position, which is also the view's column, so the dataset must be open for its
// fields to be known.
void HideAllColumnsBut(QTableView *AView, const db::DataSet &ADataSet, const QStringList &AFields)
{
    for (int c = 0; c < ADataSet.FieldCount(); ++c)
        AView->setColumnHidden(c, !AFields.contains(ADataSet.Field(c).Name));
}

} // namespace

void RefreshCompanyPresets()
{
    // Does nothing when the presets module or its company list isn't there.
    if (TDMPresets *presets = DMPresets())
        if (TMPresetList *list = presets->List(QStringLiteral("dxmdPodniky")))
            presets->OpenDataset(list, true);
}

// The dataset is kept as a reference, so it must outlive the dialog.
TFormEditPodnik::TFormEditPodnik(db::DataSet &ADataSet, QWidget *AParent) : TFormModalDialog(AParent), FDataSet(ADataSet)
{
    setObjectName(QStringLiteral("FormEditPodnik"));
    SetDataset(&ADataSet);
    const bool isNew = IsNewRecord();
    setWindowTitle(isNew ? QStringLiteral("Nový podnik")
                         : QStringLiteral("Podnik \"%1\"").arg(ADataSet.Value(QStringLiteral("NAZEV")).toString()));
    resize(560, 460);
    // Puts a caption and an editor bound to one column on a form. Callers pass an editor when the
    // plain one won't do, as for the town and the e-mails.
    const auto line = [&](QFormLayout *ALayout, const QString &ACaption, const QString &AField,
                          QLineEdit *AEditor = nullptr) {
        return AddBoundLine(*this, ALayout, ACaption, ADataSet, AField, AEditor);
    };

    auto *firm = new QWidget(this);
    auto *firmForm = new QFormLayout(firm);
    edNazev = line(firmForm, QStringLiteral("Název firmy:"), QStringLiteral("NAZEV"));
    edMesto = line(firmForm, QStringLiteral("Město:"), QStringLiteral("MESTO"),
                   qobject_cast<QLineEdit *>(TMEditRepository::Create(TMEditRepository::cxerteOkres, this)));
    mmAdresa = new QPlainTextEdit(this);
    mmAdresa->setObjectName(QStringLiteral("mmAdresa"));
    // Tab moves on to the next editor instead of putting a tab character into the address.
    mmAdresa->setTabChangesFocus(true);
    firmForm->addRow(QStringLiteral("Adresa:"), mmAdresa);
    Bindings().Bind(mmAdresa, &ADataSet, QStringLiteral("ADRESA"));
    edICO = line(firmForm, QStringLiteral("IČ:"), QStringLiteral("ICO"));
    edDIC = line(firmForm, QStringLiteral("DIČ:"), QStringLiteral("DIC"));
    line(firmForm, QStringLiteral("Číslo účtu:"), QStringLiteral("CISLOUCTU"));
    line(firmForm, QStringLiteral("Banka:"), QStringLiteral("BANKA"));
    ActionLoadFromAres = new QAction(QStringLiteral("Načíst z ARESu"), this);
    ActionLoadFromAres->setToolTip(QStringLiteral("Načíst z ARESu pomocí IČ"));
    connect(ActionLoadFromAres, &QAction::triggered, this, &TFormEditPodnik::ActionLoadFromAresExecute);
    auto *ares = new QToolButton(this);
    ares->setDefaultAction(ActionLoadFromAres);
    firmForm->addRow(QString(), ares);

    auto *contact = new QWidget(this);
    auto *contactForm = new QFormLayout(contact);
    line(contactForm, QStringLiteral("Telefon 1:"), QStringLiteral("TELEFON1"));
    line(contactForm, QStringLiteral("Telefon 2:"), QStringLiteral("TELEFON2"));
    line(contactForm, QStringLiteral("Fax:"), QStringLiteral("FAX"));
    line(contactForm, QStringLiteral("E-mail 1:"), QStringLiteral("EMAIL1"),
         qobject_cast<QLineEdit *>(TMEditRepository::Create(TMEditRepository::cxermeEMail, this)));
    line(contactForm, QStringLiteral("E-mail 2:"), QStringLiteral("EMAIL2"),
         qobject_cast<QLineEdit *>(TMEditRepository::Create(TMEditRepository::cxermeEMail, this)));
    // Built by hand because the editor shares its row with the button that opens the page.
    edWWW = new QLineEdit(this);
    Bindings().Bind(edWWW, &ADataSet, QStringLiteral("WWW"));
    auto *openWWW = new QToolButton(this);
    openWWW->setText(QStringLiteral("…"));
    openWWW->setToolTip(QStringLiteral("Otevřít stránku"));
    // The text is read at the click, so an address just typed can be tried before saving.
    connect(openWWW, &QToolButton::clicked, this, [this] { OpenWebPageText(edWWW->text()); });
    auto *wwwRow = new QHBoxLayout;
    wwwRow->addWidget(edWWW, 1);
    wwwRow->addWidget(openWWW);
    contactForm->addRow(QStringLiteral("WWW:"), wwwRow);
    auto *note = new QPlainTextEdit(this);
    contactForm->addRow(QStringLiteral("Poznámka:"), note);
    Bindings().Bind(note, &ADataSet, QStringLiteral("POZNAMKA"));

    Tabs = new QTabWidget(this);
    Tabs->addTab(firm, QStringLiteral("Údaje o &firmě"));
    Tabs->addTab(contact, QStringLiteral("&Kontakt"));
    // The pages create the queries, views and actions that RefreshContacts and UpdateActions use
    // without a test, so they must exist before the editors are loaded.
    FTabPeople = Tabs->addTab(ContactsPage(), QStringLiteral("&Lidé"));
    FTabCategories = Tabs->addTab(CategoriesPage(), QStringLiteral("Kategorie"));
    // Contacts and categories hang on the company's ID, so they are offered only once the company
    // has been saved.
    Tabs->setTabVisible(FTabPeople, !isNew);
    Tabs->setTabVisible(FTabCategories, !isNew);

    AddNotEmptyControlValidator(edNazev, QStringLiteral("Název podniku je nutno zadat"), vwAllways);
    AddNotEmptyControlValidator(edMesto, QStringLiteral("Město je nutno zadat"), vwAllways);
    // textEdited comes only from the user's typing, so loading the row or filling it from ARES
    // doesn't touch the address through NameChanged. The IČ uses textChanged instead, because the
    // ARES button must follow values set by code too.
    connect(edNazev, &QLineEdit::textEdited, this, &TFormEditPodnik::NameChanged);
    connect(edICO, &QLineEdit::textChanged, this, &TFormEditPodnik::UpdateActions);

    QHBoxLayout *buttons =
        DialogButtons(this, QStringLiteral("&Uložit"), [this] { SaveExecute(); }, [this] { CancelExecute(); });
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Tabs);
    layout->addLayout(buttons);

    // Loading the IČ can already fire UpdateActions, one more reason for building the pages first.
    Bindings().Load();
    if (!isNew) {
        RefreshContacts();
        // The parameter has to be set before Open, which runs the query with it.
        IBCQueryKategorie->SetParam(QStringLiteral("ID"), ADataSet.Value(QStringLiteral("ID")));
        IBCQueryKategorie->Open();
        HideAllColumnsBut(tvKategorie, *IBCQueryKategorie, {QStringLiteral("ANO"), QStringLiteral("NAZEVKATEGORIE")});
    }
    // A new company opens no contacts, so the actions still need their first state here.
    UpdateActions();
}

TFormEditPodnik::~TFormEditPodnik() = default;

QWidget *TFormEditPodnik::ContactsPage()
{
    IBCQueryKontakty = new db::DataSet(FDataSet.Database(), this);
    IBCQueryKontakty->setObjectName(QStringLiteral("IBCQueryKontakty"));
    // Reading and writing share the company's update transaction, so the contacts see its
    // uncommitted changes.
    IBCQueryKontakty->SetTransaction(FDataSet.UpdateTransaction());
    IBCQueryKontakty->SetUpdateTransaction(FDataSet.UpdateTransaction());
    IBCQueryKontakty->SetSelectSQL(QLatin1String(ContactsSQL));
    // The select adds computed columns, so the table that receives the changes and its key are
    // named separately.
    IBCQueryKontakty->SetUpdateTable(QStringLiteral("KONTAKTY"));
    IBCQueryKontakty->SetKeyFields({QStringLiteral("ID")});
    FContactsModel = new db::DataSetModel(IBCQueryKontakty, this);
    FContactsModel->SetCaption(QStringLiteral("CELEJMENO"), QStringLiteral("Jméno"));
    FContactsModel->SetCaption(QStringLiteral("POZICE"), QStringLiteral("Pozice"));
    tvKontakty = new QTableView(this);
    tvKontakty->setObjectName(QStringLiteral("tvKontakty"));
    tvKontakty->setModel(FContactsModel);
    tvKontakty->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvKontakty->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvKontakty->setSelectionMode(QAbstractItemView::SingleSelection);
    tvKontakty->verticalHeader()->hide();
    tvKontakty->horizontalHeader()->setStretchLastSection(true);
    connect(tvKontakty, &QTableView::doubleClicked, this, &TFormEditPodnik::ActionEditContactExecute);
    // The ID column is captioned as contacts because RefreshContacts has icons drawn there in
    // place of the number.
    FContactsModel->SetCaption(QStringLiteral("ID"), QStringLiteral("Kontakty"));
    connect(IBCQueryKontakty, &db::DataSet::Reset, this, &TFormEditPodnik::UpdateActions);

    ActionNewContact = new QAction(QStringLiteral("&Nový kontakt"), this);
    connect(ActionNewContact, &QAction::triggered, this, &TFormEditPodnik::ActionNewContactExecute);
    ActionEditContact = new QAction(QStringLiteral("&Upravit kontakt"), this);
    connect(ActionEditContact, &QAction::triggered, this, &TFormEditPodnik::ActionEditContactExecute);
    ActionDeleteContact = new QAction(QStringLiteral("O&dstranit kontakt"), this);
    connect(ActionDeleteContact, &QAction::triggered, this, &TFormEditPodnik::ActionDeleteContactExecute);
    auto *refresh = new QAction(QStringLiteral("&Obnovit"), this);
    connect(refresh, &QAction::triggered, this, &TFormEditPodnik::RefreshContacts);
    auto *tools = new QToolBar(this);
    // The toolbar and the view's context menu share the same actions, so enabling or disabling one
    // in UpdateActions affects both.
    tools->addActions({ActionNewContact, ActionEditContact, ActionDeleteContact, refresh});
    tvKontakty->setContextMenuPolicy(Qt::ActionsContextMenu);
    tvKontakty->addActions({ActionNewContact, ActionEditContact, ActionDeleteContact, refresh});

    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(tools);
    layout->addWidget(tvKontakty);
    return page;
}

QWidget *TFormEditPodnik::CategoriesPage()
{
    IBCQueryKategorie = new db::DataSet(FDataSet.Database(), this);
    IBCQueryKategorie->setObjectName(QStringLiteral("IBCQueryKategorie"));
    IBCQueryKategorie->SetTransaction(FDataSet.UpdateTransaction());
    IBCQueryKategorie->SetUpdateTransaction(FDataSet.UpdateTransaction());
    IBCQueryKategorie->SetSelectSQL(QLatin1String(CategoriesSQL));
    IBCQueryKategorie->SetUpdateTable(QStringLiteral("VW_KATEGORIEPODNIKY"));
    // A membership has no single key; the company and the category together identify the row. The
    // update below uses their old values.
    IBCQueryKategorie->SetKeyFields({QStringLiteral("PODNIK"), QStringLiteral("KATEGORIE")});
    // ANO is an expression of the view; its trigger turns the change into
    // an insert or delete of the membership.
    IBCQueryKategorie->SetUpdateSQL(QStringLiteral(
        "update VW_KATEGORIEPODNIKY set ANO = :ANO where PODNIK = :OLD_PODNIK and KATEGORIE = :OLD_KATEGORIE"));
    FCategoriesModel = new db::DataSetModel(IBCQueryKategorie, this);
    // No caption, as the column holds nothing but the membership mark.
    FCategoriesModel->SetCaption(QStringLiteral("ANO"), QString());
    FCategoriesModel->SetCaption(QStringLiteral("NAZEVKATEGORIE"), QStringLiteral("Kategorie"));
    tvKategorie = new QTableView(this);
    tvKategorie->setObjectName(QStringLiteral("tvKategorie"));
    tvKategorie->setModel(FCategoriesModel);
    tvKategorie->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvKategorie->verticalHeader()->hide();
    tvKategorie->horizontalHeader()->setStretchLastSection(true);
    // A click on the membership column ticks or unticks the category.
    connect(tvKategorie, &QTableView::clicked, this, [this](const QModelIndex &AIndex) {
        // Clicks on the category's name only select the row.
        if (IBCQueryKategorie->Field(AIndex.column()).Name != QLatin1String("ANO"))
            return;
        // The dataset's cursor doesn't follow the view by itself, so it is moved to the clicked
        // row first. Without this, Edit would open another category.
        IBCQueryKategorie->SetRecNo(AIndex.row());
        IBCQueryKategorie->Edit();
        // Null and 0 both read as 0 and turn into 1; any other number turns into 0.
        IBCQueryKategorie->SetValue(QStringLiteral("ANO"),
                                    IBCQueryKategorie->Value(QStringLiteral("ANO")).toInt() ? 0 : 1);
        // Posted at once, so every click runs the update and no category is left being edited.
        IBCQueryKategorie->Post();
    });
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(tvKategorie);
    return page;
}

void TFormEditPodnik::NameChanged()
{
    // Only a new company's address follows its name; a saved one keeps the address it has.
    if (!IsNewRecord())
        return;
    // The first line is taken to be the name and the rest is kept: "Old", "Street 1", "Town"
    // becomes "New", "Street 1", "Town". An empty address starts with the name as its only line.
    QStringList lines = mmAdresa->toPlainText().split(QLatin1Char('\n'));
    if (mmAdresa->toPlainText().isEmpty())
        lines = {edNazev->text()};
    else
        lines[0] = edNazev->text();
    mmAdresa->setPlainText(lines.join(QLatin1Char('\n')));
}

void TFormEditPodnik::UpdateActions()
{
    // Only the length without outer spaces counts, not whether the characters are digits.
    ActionLoadFromAres->setEnabled(edICO->text().trimmed().size() == 8);
    // Adding needs just an open query; editing and deleting need a row as well. For a new company
    // the query is never opened, so all three stay disabled.
    const bool contactsOpen = IBCQueryKontakty->Active();
    ActionNewContact->setEnabled(contactsOpen);
    ActionEditContact->setEnabled(contactsOpen && !IBCQueryKontakty->IsEmpty());
    ActionDeleteContact->setEnabled(contactsOpen && !IBCQueryKontakty->IsEmpty());
}

void TFormEditPodnik::ActionLoadFromAresExecute()
{
    const QString ic = edICO->text().trimmed();
    // The same test as in UpdateActions, for a call that doesn't come through the action.
    if (ic.size() != 8)
        return;
    // A local object, so the cursor is restored on every way out, including the exceptions.
    TMWaitCursor cursor;
    TXMLAresWWW ares(AresBaseURL);
    // Raising here leaves the editors as they were.
    if (ares.FindIC(ic, aresBasic) == 0)
        throw EMEAresError(QStringLiteral("Záznam nebyl v databázi ARES nalezen"));
    // The lookup is for one IČ, so the first answer is the one used.
    ApplyFirmRec(ares.XMLAres().GetXMLAresOdpoved(0).FirmRec());
}

void TFormEditPodnik::ApplyFirmRec(const TARESFirmRec &AFirm)
{
    // Writes to the editors, so the user can still correct the values before SaveExecute stores
    // them. setText doesn't emit textEdited, so NameChanged stays out of the way and the address
    // is the one composed from the register.
    edNazev->setText(AFirm.Jmeno);
    edMesto->setText(AFirm.Adresa.Obec);
    mmAdresa->setPlainText(GetFirmAddressText(AFirm));
    edDIC->setText(AFirm.DIC);
}

void TFormEditPodnik::SaveExecute()
{
    // Validation comes after storing but before any Post, so a missing name or town raises while
    // the row is still being edited.
    Bindings().Store();
    ValidateControls(true);
    // Post is meant for a row in insert or edit state, so a dataset that isn't being edited is
    // passed over.
    if (IsEditing(FDataSet))
        FDataSet.Post();
    if (IBCQueryKategorie->Active() && IsEditing(*IBCQueryKategorie))
        IBCQueryKategorie->Post();
    // Reached only when both posts succeeded; an exception from either leaves the dialog open and
    // nothing committed here.
    CommitRetaining(FDataSet);
    SetModalResult(mrOk);
}

void TFormEditPodnik::CancelExecute()
{
    CancelEditing(FDataSet);
    SetModalResult(mrCancel);
}

void TFormEditPodnik::RefreshContacts()
{
    // Closing and opening again rereads the rows, so a contact added, changed or removed shows up
    // in its sorted place.
    IBCQueryKontakty->Close();
    IBCQueryKontakty->SetParam(QStringLiteral("ID"), FDataSet.Value(QStringLiteral("ID")));
    IBCQueryKontakty->Open();
    // Repeated after each Open, once the fields are known again.
    HideAllColumnsBut(tvKontakty, *IBCQueryKontakty,
                      {QStringLiteral("ID"), QStringLiteral("CELEJMENO"), QStringLiteral("POZICE")});
    const int idColumn = IBCQueryKontakty->FieldIndex(QStringLiteral("ID"));
    // The delegate is set on the first call only; later refreshes find it and don't create
    // another. A view doesn't own its delegates, so tvKontakty is passed as the parent that
    // deletes it.
    if (!tvKontakty->itemDelegateForColumn(idColumn))
        tvKontakty->setItemDelegateForColumn(idColumn, new TMContactIconsDelegate(*IBCQueryKontakty,
                                                                                  {{QStringLiteral("ADRESADOMU"), 37},
                                                                                   {QStringLiteral("EMAIL"), 15},
                                                                                   {QStringLiteral("TELEFON"), 42}},
                                                                                  tvKontakty));
    UpdateActions();
}

void TFormEditPodnik::ActionNewContactExecute()
{
    if (!IBCQueryKontakty->Active())
        return;
    IBCQueryKontakty->Append();
    // The contacts query selects by IDPODNIKU, so without this value the saved contact wouldn't
    // appear in the company's list.
    IBCQueryKontakty->SetValue(QStringLiteral("IDPODNIKU"), FDataSet.Value(QStringLiteral("ID")));
    // The name comes from the editor, so the contact's dialog gets it as typed, even before the
    // company is saved. The list is reread only when the contact was saved.
    if (EditPodnikKontakt(*IBCQueryKontakty, edNazev->text()))
        RefreshContacts();
}

bool TFormEditPodnik::FocusContact()
{
    if (!IBCQueryKontakty->Active() || IBCQueryKontakty->IsEmpty())
        return false;
    // Moves the dataset to the row selected in the view, so that editing and deleting act on the
    // contact the user sees marked. Without a selection the dataset stays on its current row.
    if (tvKontakty->currentIndex().isValid())
        IBCQueryKontakty->SetRecNo(tvKontakty->currentIndex().row());
    return true;
}

void TFormEditPodnik::ActionEditContactExecute()
{
    // Must come before Edit, which opens whatever row the dataset stands on.
    if (!FocusContact())
        return;
    IBCQueryKontakty->Edit();
    if (EditPodnikKontakt(*IBCQueryKontakty, edNazev->text()))
        RefreshContacts();
}

void TFormEditPodnik::ActionDeleteContactExecute()
{
    if (!FocusContact())
        return;
    // The dataset already stands on the chosen row, so the name in the question belongs to the
    // contact that will be deleted. No is the default answer.
    if (!AskYesNo(QStringLiteral("Opravdu chcete odstranit kontakt \"%1\" ?")
                      .arg(IBCQueryKontakty->Value(QStringLiteral("CELEJMENO")).toString()),
                  MEMsgFlags::mbDefButton2))
        return;
    DeleteConfirmed(*IBCQueryKontakty);
    RefreshContacts();
}

bool EditPodnik(db::DataSet &ADataSet)
{
    TFormEditPodnik dialog(ADataSet);
    dialog.FormCreate();
    if (dialog.ShowModal() == mrOk)
        return true;
    // Covers every ending other than a save, so the caller's row is not left in insert or edit
    // state.
    CancelEditing(ADataSet);
    return false;
}

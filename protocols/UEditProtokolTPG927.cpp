/*
 * Edits one TPG 927 course row in a two-page modal dialog. It does not derive from the protocol
 * header base but borrows its frame and its ExecuteRowDialog, which calls Prepare, shows the
 * dialog and then commits or rolls back. Prepare binds the editors, offers names from earlier
 * courses and fills a new row; Save stores the editors, checks them and posts. Closing a course
 * means writing 1 to UZAVRENO in that same post, with no procedure and no question. The row must
 * already carry its ATB number, because the course number and the default place are looked up by
 * it.
 */
#include "protocols/UEditProtokolTPG927.h"

#include "core/MEExceptions.h"
#include "core/UDM1.h"
#include "core/UDM1NumberSeries.h"
#include "core/UMEditRepository.h"
#include "core/UMLookupComboBox.h"
#include "core/UMcxEditorsClassHelpers.h"
#include "dbadmin/UMDBUtilsIntf.h"
#include "examrules/UMEWeldersTPGExam.h"
#include "platform/db/DataSet.h"
#include "platform/db/Statement.h"
#include "protocols/UEditProtocolHeader.h"
#include "protocols/UProtocolPresets.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QString cTable = QStringLiteral("APROTOKOLYTPG927");
const QString cATB = QStringLiteral("ATB");
const QString cCISLOKURZU = QStringLiteral("CISLOKURZU");
const QString cUZAVRENO = QStringLiteral("UZAVRENO");

// The validator limits typing to digits within the range, but an empty field passes it; Save is
// where a missing value is refused.
QLineEdit *NumberEdit(QWidget *AParent, int AMax)
{
    auto *edit = new QLineEdit(AParent);
    edit->setValidator(new QIntValidator(0, AMax, edit));
    return edit;
}

// The user may type a name that is not in the list; NoInsert keeps such a name from being added to
// the list itself.
QComboBox *ProposalCombo(QWidget *AParent)
{
    auto *combo = new QComboBox(AParent);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    return combo;
}

} // namespace

TFormEditProtokolTPG927::TFormEditProtokolTPG927(QWidget *AParent) : TFormModalDialog(AParent)
{
    PageControl = new QTabWidget(this);
    auto *basic = new QWidget(PageControl);
    auto *other = new QWidget(PageControl);
    PageControl->addTab(basic, QStringLiteral("Základní údaje"));
    PageControl->addTab(other, QStringLiteral("Ostatní"));

    cxDBteATB = new QLineEdit(basic);
    cxDBteATB->setObjectName(QStringLiteral("cxDBteATB"));
    cxDBteATB->setEnabled(false); // the course belongs to the school chosen in the window
    // The upper limit fits a 32-bit int, so the toInt() calls on the course number cannot overflow
    // for typed values.
    cxDBteCisloKurzu = NumberEdit(basic, 999999999);
    cxDBteCisloKurzu->setObjectName(QStringLiteral("cxDBteCisloKurzu"));
    cxDBdeZacatek = TMEditRepository::CreateNullableDate(basic);
    cxDBdeKonec = TMEditRepository::CreateNullableDate(basic);
    cxDBteTeorie = NumberEdit(basic, 9999);
    cxDBtePraxe = NumberEdit(basic, 9999);
    cxDBlcbTypSystemu =
        qobject_cast<TMLookupComboBox *>(TMEditRepository::Create(TMEditRepository::cxerlcbTestSystem, basic));
    cxDBlcbTypSystemu->setObjectName(QStringLiteral("cxDBlcbTypSystemu"));
    // The test systems of TPG 927 04 courses only.
    TMcxLookupComboBoxHelper::SetListFilter(*cxDBlcbTypSystemu, QStringLiteral("KOD"), TMcxLookupComboBoxHelper::foInList,
                                            TMEWeldersTPG927Exam::GetTPG927ExamTypes(false));
    cxDBdeDatumZkousky = TMEditRepository::CreateNullableDate(basic);
    cxDBcbZkousejici = ProposalCombo(basic);
    cxDBcbTechnolog = ProposalCombo(basic);
    cxDBcbInstruktor = ProposalCombo(basic);
    cxDBteInstruktor2 = new QLineEdit(basic);

    auto *basicForm = new QFormLayout(basic);
    basicForm->addRow(QStringLiteral("Číslo ATB:"), cxDBteATB);
    basicForm->addRow(QStringLiteral("Číslo kurzu:"), cxDBteCisloKurzu);
    basicForm->addRow(QStringLiteral("Kurz od:"), cxDBdeZacatek);
    basicForm->addRow(QStringLiteral("Kurz do:"), cxDBdeKonec);
    basicForm->addRow(QStringLiteral("Hodin Teorie:"), cxDBteTeorie);
    basicForm->addRow(QStringLiteral("Hodin praxe:"), cxDBtePraxe);
    basicForm->addRow(QStringLiteral("Zkouška v systému:"), cxDBlcbTypSystemu);
    basicForm->addRow(QStringLiteral("Datum zkoušky:"), cxDBdeDatumZkousky);
    basicForm->addRow(QStringLiteral("Předseda komise:"), cxDBcbZkousejici);
    basicForm->addRow(QStringLiteral("Technolog svařování:"), cxDBcbTechnolog);
    basicForm->addRow(QStringLiteral("Instruktor svařování:"), cxDBcbInstruktor);
    basicForm->addRow(QStringLiteral("2. instruktor:"), cxDBteInstruktor2);

    cxDBteMistoZkousky = qobject_cast<QLineEdit *>(TMEditRepository::Create(TMEditRepository::cxerteOkres, other));
    // Create returns a general widget. If it is not a line edit, a plain one takes its place, so
    // that the layout and the binding can rely on the pointer.
    if (!cxDBteMistoZkousky)
        cxDBteMistoZkousky = new QLineEdit(other);
    cxDBteMistoZkousky->setObjectName(QStringLiteral("cxDBteMistoZkousky"));
    cxDBMemoPoznamka = new QPlainTextEdit(other);
    auto *otherForm = new QFormLayout(other);
    auto *place = new QHBoxLayout;
    place->addWidget(new QLabel(QStringLiteral("V"), other));
    place->addWidget(cxDBteMistoZkousky, 1);
    place->addWidget(new QLabel(QStringLiteral("dne ..."), other));
    otherForm->addRow(place);
    otherForm->addRow(QStringLiteral("Poznámka:"), cxDBMemoPoznamka);

    auto *content = new QVBoxLayout;
    content->addWidget(PageControl);
    // The frame installs the dialog's main layout and takes over the content layout, so the dialog
    // must not have a layout of its own before this call.
    const THeaderFrame frame = BuildHeaderFrame(*this, content, [this] { Save(); });
    cxDBcbUzavreno = frame.CloseBox;
    cxDBcbUzavreno->setObjectName(QStringLiteral("cxDBcbUzavreno"));
    ActionSave = frame.Save;
    ActionCancel = frame.Cancel;
}

// Works in a fixed order: bind, fill the name lists, set the values of a new row, then load. The
// lists come before Load() because clearing a combo also clears its text, and new values must be
// in the dataset by then to appear in the editors.
void TFormEditProtokolTPG927::Prepare(db::DataSet &ACourses)
{
    SetDataset(&ACourses);
    const std::pair<QWidget *, const char *> bound[] = {
        {cxDBteATB, "ATB"},
        {cxDBteCisloKurzu, "CISLOKURZU"},
        {cxDBdeZacatek, "ZACATEK"},
        {cxDBdeKonec, "KONEC"},
        {cxDBteTeorie, "HODINTEORIE"},
        {cxDBtePraxe, "HODINPRAXE"},
        {cxDBlcbTypSystemu, "TYPSYSTEMU"},
        {cxDBdeDatumZkousky, "DATUMZKOUSKY"},
        {cxDBcbZkousejici, "ZKOUSEJICI"},
        {cxDBcbTechnolog, "TECHNOLOG"},
        {cxDBcbInstruktor, "INSTRUKTOR"},
        {cxDBteInstruktor2, "INSTRUKTOR2"},
        {cxDBteMistoZkousky, "MISTOZKOUSKY"},
        {cxDBMemoPoznamka, "POZNAMKA"}};
    for (const auto &[editor, field] : bound)
        Bindings().Bind(editor, &ACourses, QString::fromLatin1(field));
    // The most frequent names of earlier courses.
    const std::tuple<QComboBox *, const char *, int> board[] = {
        {cxDBcbZkousejici, "ZKOUSEJICI", 10}, {cxDBcbTechnolog, "TECHNOLOG", 5}, {cxDBcbInstruktor, "INSTRUKTOR", 5}};
    for (const auto &[combo, column, count] : board) {
        combo->clear();
        combo->addItems(TopProposals(*ACourses.Database(), ACourses.UpdateTransaction(), cTable, QString::fromLatin1(column),
                                     count));
        // Adding items to an empty combo selects the first one; without this reset, a name nobody
        // chose could stand in the field.
        combo->setCurrentIndex(-1);
    }
    if (IsNewRecord()) {
        setWindowTitle(QStringLiteral("Nový kurz"));
        const int atb = ACourses.Value(cATB).toInt();
        // A new course starts open. Save leaves this 0 alone, because the close box is disabled
        // for a new row.
        ACourses.SetValue(cUZAVRENO, 0);
        const QVariant place = db::Statement::QueryValue(
            *ACourses.Database(), ACourses.UpdateTransaction(),
            QStringLiteral("select MISTOZKOUSKY from SKOLY where ATBPLASTY = :P_ATB"), {{QStringLiteral("P_ATB"), atb}});
        // If the school is not found or its place is null or blank, the field keeps what it had
        // and the user fills it in.
        if (!place.isNull() && !place.toString().trimmed().isEmpty())
            ACourses.SetValue(QStringLiteral("MISTOZKOUSKY"), place);
        // Only a proposal, read without locking the series (a dialog may
        // stand open a long time); checked again under the lock at "&OK".
        TDM1NumberSeries series(*ACourses.Database());
        // The series belongs to the ATB number: if its last course is 17, the new one is proposed
        // as 18.
        ACourses.SetValue(cCISLOKURZU, series.GetLastTPG927Course(atb) + 1);
        cxDBcbUzavreno->setEnabled(false);
        FOpenedNumber = QVariant();
    } else {
        setWindowTitle(QStringLiteral("Kurz číslo %1").arg(ACourses.Value(cCISLOKURZU).toInt()));
        // A null UZAVRENO reads as 0 and counts as open. Once a course is closed, the box is
        // disabled and cannot be used to open it again.
        cxDBcbUzavreno->setEnabled(ACourses.Value(cUZAVRENO).toInt() == 0);
        FOpenedNumber = ACourses.Value(cCISLOKURZU);
    }
    // Here the tick shows the stored state, unlike the protocol header dialog, where the box
    // starts unticked. A closed course therefore appears ticked and disabled.
    cxDBcbUzavreno->setChecked(ACourses.Value(cUZAVRENO).toInt() != 0);
    if (TDM1 *dm = DM1())
        dm->SetChildrenFieldSize(*this);
    Bindings().Load();
    cxDBteCisloKurzu->setFocus();
}

void TFormEditProtokolTPG927::CheckNumberUnused()
{
    db::DataSet &ds = *Dataset();
    const QVariant number = ds.Value(cCISLOKURZU);
    // A course opened as 7 and saved as 7 is not looked up, since the match could be the row
    // itself; renumbered to 8 it is. A new row is looked up whenever it has a number.
    if (number.isNull() || (!IsNewRecord() && number.toInt() == FOpenedNumber.toInt()))
        return;
    TDM1NumberSeries series(*ds.Database());
    // The lookup uses the transaction that will also carry the post, so the check and the saved
    // number end with the same commit or rollback.
    if (series.IsTPG927CourseUsed(ds.Value(cATB).toInt(), number.toInt(), ds.UpdateTransaction()))
        RaiseControlDataErrorFmt(cxDBteCisloKurzu, QStringLiteral("Kurz číslo %1 již v číselné řadě existuje"),
                                 number.toInt());
}

// Nothing is posted until all checks have passed. A failing check raises, which leaves the dialog
// open with the row still being edited.
void TFormEditProtokolTPG927::Save()
{
    Bindings().Store();
    const std::pair<QWidget *, const char *> required[] = {
        {cxDBteCisloKurzu, "Číslo kurzu je nutno zadat"},
        {cxDBlcbTypSystemu, "Zkušební systém je nutno zadat"},
        {cxDBteTeorie, "Počet hodin teorie je nutno zadat"},
        {cxDBtePraxe, "Počet hodin praxe je nutno zadast"},
        {cxDBdeZacatek, "Datum zahájení kurzu je nutno zadat"},
        {cxDBdeKonec, "Datum ukončení kurzu je nutno zadat"},
        {cxDBdeDatumZkousky, "Datum zkoušek je nutno zadat"}};
    // The first empty editor in the order of the table ends the save, so the user sees one message
    // at a time. The messages hold Czech letters and need fromUtf8, while the plain field names in
    // Prepare get by with fromLatin1.
    for (const auto &[control, message] : required)
        if (TMDataBindings::EditorValue(control).isNull())
            RaiseControlDataError(control, QString::fromUtf8(message));
    // A disabled box may still be ticked, on a course closed earlier, so the tick alone does not
    // mean that this save closes the course.
    const bool closing = cxDBcbUzavreno->isEnabled() && cxDBcbUzavreno->isChecked();
    // The place is required just for closing; an open course may be saved without it.
    if (closing)
        CheckControlFilled(cxDBteMistoZkousky, QStringLiteral("Místo zkoušky je nutno zadat"));
    // Comes after the checks of the form, so the series is not locked for a course that is
    // incomplete.
    CheckNumberUnused();
    db::DataSet &ds = *Dataset();
    // An open course gets 1 or 0 according to the tick; for a new or an already closed one the box
    // is disabled and UZAVRENO keeps its value.
    if (cxDBcbUzavreno->isEnabled())
        ds.SetValue(cUZAVRENO, closing ? 1 : 0);
    ds.Post();
    SetModalResult(mrOk);
}

bool EditProtocolTPG927(db::DataSet &ACourses)
{
    TFormEditProtokolTPG927 dialog;
    // Prepare runs inside ExecuteRowDialog, so an error in one of its queries also cancels the row
    // and rolls back. The lambda may capture by reference because it is used before this call
    // returns.
    return ExecuteRowDialog(dialog, ACourses, [&] { dialog.Prepare(ACourses); });
}

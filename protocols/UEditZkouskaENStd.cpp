/*
 * Carries out what the rules of a standard answer for the edited row. A change of a hooked editor
 * reaches ApplyRules, which reads the row into a map, hands it to the rule function and lets
 * ApplyRuleState write values, narrow lists and switch controls. Two tables keyed by field name
 * link the rules to the widgets, so the rules need to know no widget. Derived constructors must
 * call SetRules and fill the tables before the first ApplyRules. Saving reads the row the same way
 * and passes it to the check function.
 */
#include "protocols/UEditZkouskaENStd.h"

#include "core/MEExceptions.h"
#include "core/UMEditRepository.h"
#include "core/UMLookupComboBox.h"
#include "core/UMcxEditorsClassHelpers.h"
#include "platform/db/DataSet.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStandardItemModel>

namespace {

// Keys are turned to upper case, so rules and checks must name fields in upper case to find them.
QVariantMap ValuesOf(const db::DataSet &ADataSet)
{
    QVariantMap r;
    for (int i = 0; i < ADataSet.FieldCount(); ++i)
        r.insert(ADataSet.Field(i).Name.toUpper(), ADataSet.Value(i));
    return r;
}

} // namespace

TFormEditZkouskaENStd::TFormEditZkouskaENStd(QWidget *AParent) : TFormEditZkouskaEN(AParent)
{
    // The base controls the checks of the standards may name.
    AddFieldControls(QStringLiteral("WPS"), {cxDBlcbWPS});
    AddFieldControls(QStringLiteral("CISLOEN"), {cxDBlcbCisloEN});
    AddFieldControls(QStringLiteral("TVAR"), {cxDBteTvar});
    AddFieldControls(QStringLiteral("DRUH"), {cxDBteDruh});
    AddFieldControls(QStringLiteral("ZAKLMAT1"), {cxDBteZaklMat1});
    AddFieldControls(QStringLiteral("PRIDMAT1"), {cxDBtePridmat1});
    AddFieldControls(QStringLiteral("METODA1"), {cxDBteMetoda1});
    AddFieldControls(QStringLiteral("METODA2"), {cxDBteMetoda2});
    AddFieldControls(QStringLiteral("TLOUSTKA"), {cxDBteTloustka});
    AddFieldControls(QStringLiteral("TLOUSTKAMETODOU1"), {cxDBceTloustkaMetodou1});
    AddFieldControls(QStringLiteral("PRUMER"), {cxDBtePrumer});
}

void TFormEditZkouskaENStd::SetRules(TRules ARules, TCheck ACheck)
{
    FRules = std::move(ARules);
    FCheck = std::move(ACheck);
}

void TFormEditZkouskaENStd::AddFieldControls(const QString &AField, const QList<QWidget *> &AControls)
{
    // Repeated calls for one field add to its list, while AddFieldList replaces the earlier entry.
    // The guarded pointers turn null when a widget is destroyed, so the table holds no dangling
    // ones.
    QList<QPointer<QWidget>> &controls = FFieldControls[AField];
    for (QWidget *control : AControls)
        controls.append(control);
}

void TFormEditZkouskaENStd::AddFieldList(const QString &AField, TMLookupComboBox *ALookup, const QString &ACodeColumn)
{
    FFieldLists.insert(AField, TFieldList{ALookup, ACodeColumn});
}

QWidget *TFormEditZkouskaENStd::ControlOf(const QString &AField) const
{
    // Skips destroyed controls. For a field registered as lookup and label this gives the lookup
    // as long as it exists.
    for (const QPointer<QWidget> &control : FFieldControls.value(AField))
        if (control)
            return control;
    return nullptr;
}

void TFormEditZkouskaENStd::BindField(QWidget *AEditor, const QString &AField)
{
    if (AEditor && HasField(AField))
        Engine().Bind(AEditor, AField);
}

QVariantMap TFormEditZkouskaENStd::RowValues() const
{
    // Without a dataset the map is empty; DocumentValues has no such check and needs the document
    // query to exist.
    return Dataset() ? ValuesOf(*Dataset()) : QVariantMap();
}

QVariantMap TFormEditZkouskaENStd::DocumentValues() const
{
    return ValuesOf(*WPSDataset());
}

void TFormEditZkouskaENStd::SetValues(const QVariantMap &AValues)
{
    for (auto it = AValues.cbegin(); it != AValues.cend(); ++it)
        if (HasField(it.key()))
            SetFieldValue(it.key(), it.value());
}

TMLookupComboBox *TFormEditZkouskaENStd::PresetLookup(const QString &ADataSource, const QString &AKey,
                                                      const QString &AShow, QWidget *AParent)
{
    auto *box = new TMLookupComboBox(AParent);
    box->SetKeyFieldNames(AKey);
    box->SetListFieldName(AShow);
    // Without a resolver the box is still created, but gets no list here.
    if (const auto &resolver = TMEditRepository::ListResolver())
        box->SetListSource(resolver(ADataSource));
    return box;
}

bool TFormEditZkouskaENStd::ApplyRuleState(const TENRecordState &AState)
{
    // The values first, so that a lookup restricted below finds its value
    // already cleared and a disabled editor has nothing left to clear.
    const QVariantMap before = RowValues();
    // The old values come from the snapshot above, so writes made in this loop do not affect later
    // comparisons.
    bool changed = false;
    for (auto it = AState.Row.cbegin(); it != AState.Row.cend(); ++it) {
        if (!HasField(it.key()))
            continue;
        const QVariant old = before.value(it.key());
        // Nullness is compared apart from the key: a null replaced by an empty but non-null string
        // counts as a change. Equal values are not written, so they neither touch the row nor
        // cause the designation to be composed again.
        if (old.isNull() == it.value().isNull() && TMLookupComboBox::KeysEqual(old, it.value()))
            continue;
        SetFieldValue(it.key(), it.value());
        changed = true;
    }
    for (auto it = FFieldLists.cbegin(); it != FFieldLists.cend(); ++it) {
        if (!it->Lookup)
            continue;
        // Allowed codes A and B make the filter A, B and null; an entry with no codes leaves just
        // the null row.
        QVariantList codes;
        for (const QString &code : AState.Allowed.value(it.key()))
            codes.append(code);
        // A null row is always offered; a field without restriction shows
        // the whole list.
        codes.append(QVariant());
        if (!AState.Allowed.contains(it.key()))
            continue;
        // The row holds the value (the rules have cleared one no longer
        // offered): the box only follows it, and a key it lost while its
        // list was narrower must not be posted back as empty.
        {
            const QSignalBlocker blocker(it->Lookup.data());
            TMcxLookupComboBoxHelper::SetListFilter(*it->Lookup, it->CodeColumn, TMcxLookupComboBoxHelper::foInList,
                                                    codes);
        }
        Engine().ShowEditor(it->Lookup);
    }
    // A field without registered controls gives an empty list, so the rules may name fields this
    // dialog does not show.
    for (auto it = AState.Enabled.cbegin(); it != AState.Enabled.cend(); ++it) {
        QList<QWidget *> controls;
        for (const QPointer<QWidget> &control : FFieldControls.value(it.key()))
            controls.append(control);
        EnableControls(controls, it.value());
    }
    for (auto it = AState.Visible.cbegin(); it != AState.Visible.cend(); ++it) {
        QList<QWidget *> controls;
        for (const QPointer<QWidget> &control : FFieldControls.value(it.key()))
            controls.append(control);
        ShowControls(controls, it.value());
    }
    if (!AState.Caption.isEmpty())
        setWindowTitle(AState.Caption);
    return changed;
}

void TFormEditZkouskaENStd::ApplyRules()
{
    // Writing a value can bring EditValueChanged back here. The flag stops that nested run, so the
    // rules are asked once per change and must give their full answer in one pass.
    if (FApplying || !Dataset())
        return;
    FApplying = true;
    // Holds a reference to the member and clears it on every way out. Without it an exception from
    // a rule would leave the flag set and later changes would skip the rules.
    struct TRestore
    {
        bool &Flag;
        ~TRestore() { Flag = false; }
    } restore{FApplying};
    // A value the rules change may be part of the designation.
    if (FRules && ApplyRuleState(FRules(RowValues())))
        ComposeDesignation(false);
}

void TFormEditZkouskaENStd::EditValueChanged(QWidget *AEditor)
{
    // The base handles the change first, so the rules read the row after that.
    TFormEditZkouskaEN::EditValueChanged(AEditor);
    ApplyRules();
}

bool TFormEditZkouskaENStd::ValidateControls(bool ABRaiseError)
{
    if (!TFormEditZkouskaEN::ValidateControls(ABRaiseError))
        return false;
    // A field is active when its first living control is enabled and not hidden. isHidden is used
    // because isVisible is also false for a control on a tab page that is not in front.
    const TENFieldActive active = [this](const QString &AField) {
        const QWidget *control = ControlOf(AField);
        return control && control->isEnabled() && !control->isHidden();
    };
    // The check reads the row and not the editors. A dialog without a check passes once the base
    // validators have.
    const std::optional<TENRecordFailure> failure = FCheck ? FCheck(RowValues(), active) : std::nullopt;
    if (!failure)
        return true;
    if (ABRaiseError)
        throw EMEControlDataError(ControlOf(failure->Field), failure->Message);
    return false;
}

TMLookupComboBox *TFormEditZkouskaENStd::CodeLookup(const QList<QPair<QString, QString>> &AItems, QWidget *AParent)
{
    auto *box = new TMLookupComboBox(AParent);
    // The model is a child of the box and goes with it. Its header labels are the names that the
    // key and list fields below refer to.
    auto *model = new QStandardItemModel(0, 2, box);
    model->setHorizontalHeaderLabels({QStringLiteral("ZKRATKA"), QStringLiteral("POPIS")});
    for (const auto &[code, text] : AItems)
        model->appendRow({new QStandardItem(code), new QStandardItem(text)});
    // The empty row: no choice.
    model->appendRow({new QStandardItem, new QStandardItem});
    box->SetKeyFieldNames(QStringLiteral("ZKRATKA"));
    box->SetListFieldName(QStringLiteral("POPIS"));
    box->SetListSource(model);
    return box;
}

void TFormEditZkouskaENStd::PlaceBeside(QWidget *AEditor, const QList<QWidget *> &AEditors)
{
    QGridLayout *grid = MainGrid();
    const int index = AEditor ? grid->indexOf(AEditor) : -1;
    // An editor outside the grid ends the method here, and the new editors get no cell.
    if (index < 0)
        return;
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
    // An item's span cannot be changed in place, so the editor is taken out and added again with a
    // span of one. An editor at column 1 spanning three columns keeps column 1, and two companions
    // get columns 2 and 3.
    grid->removeWidget(AEditor);
    grid->addWidget(AEditor, row, column);
    int next = column + 1;
    for (QWidget *editor : AEditors)
        grid->addWidget(editor, row, next++);
}

QLineEdit *TFormEditZkouskaENStd::NewEdit(const QString &AHint, bool AEnabled)
{
    auto *edit = new QLineEdit(tsMain);
    edit->setToolTip(AHint);
    edit->setEnabled(AEnabled);
    return edit;
}

QCheckBox *TFormEditZkouskaENStd::NewCheckBox(const QString &ACaption, const QString &AHint)
{
    auto *box = new QCheckBox(ACaption, tsMain);
    box->setToolTip(AHint);
    return box;
}

QLabel *TFormEditZkouskaENStd::AddRow(const QString &ACaption, const QList<QWidget *> &AEditors)
{
    QLabel *label = ACaption.isEmpty() ? nullptr : new QLabel(ACaption, tsMain);
    AddMainRow(label, AEditors);
    return label;
}

bool TFormEditZkouskaENStd::ApplyWPS(const QString &AName)
{
    if (!TFormEditZkouskaEN::ApplyWPS(AName))
        return false;
    {
        // The inner block ends the suspension before ComposeDesignation runs; without it each
        // copied value could compose a designation from a half-filled row.
        TExamRecordEngine::TSuspendComposing suspend(Engine());
        CopyDocumentValues();
    }
    ComposeDesignation(false);
    return true;
}

QString TFormEditZkouskaENStd::WPSDocumentSQL(const QString &AFilter)
{
    // AFilter must bring its own "where" and the closing parenthesis of the subquery. The outer
    // join keeps documents without parameters, but their null POCETVRSTEV fails the outer
    // condition, so they drop out. That condition stands outside because the alias POCETVRSTEV is
    // not usable in the inner "where".
    return QStringLiteral("select * from (\n"
                          "select WPS.*, P.*, P.P_POCETVRSTEV as POCETVRSTEV,\n"
                          "       P.P_POCETHOUSENEK as POCETHOUSENEK\n"
                          "from WPS\n"
                          "left outer join\n"
                          "PROC_GETWPSPARAMS(WPS.WPS) as p\n"
                          "on 1 = 1\n") +
           AFilter +
           QStringLiteral("\n"
                          "where POCETVRSTEV > 0\n"
                          "order by WPS");
}

void TFormEditZkouskaENStd::OpenDocuments(const QString &ASQL)
{
    WPSDataset()->SetSelectSQL(ASQL);
    WPSDataset()->Open();
    // The WPS box shows the row's document now that the list has it.
    Engine().ShowRow();
}

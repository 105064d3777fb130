#pragma once
// What the EN exam-record dialogs of the four standards (EN 287/ISO 9606,
// ISO 14732/EN 1418, ISO 17660, ISO 13585/EN 13133) share on top of the
// base record dialog: their rules are pure functions of the row
// (UENExamRules), and this layer only applies what those answer. After
// every change of a hooked editor the whole row goes through the
// standard's rules; the values they change are written into the row, the
// lookups get the codes they offer, the controls are enabled or disabled,
// shown or hidden (disabled or hidden means empty). "Uložit" runs the base
// validators and then the standard's checks, the first failure on its
// control.

#include "protocols/UENExamRules.h"
#include "protocols/UEditZkouskaEN.h"

#include <QHash>
#include <QList>
#include <QPointer>

class QCheckBox;
class QLabel;
class QLineEdit;
class TMLookupComboBox;

class TFormEditZkouskaENStd : public TFormEditZkouskaEN
{
    Q_OBJECT
public:
    explicit TFormEditZkouskaENStd(QWidget *AParent = nullptr);

    bool ValidateControls(bool ABRaiseError) override;
    void EditValueChanged(QWidget *AEditor) override;
    // The base's copies, then the standard's own (CopyDocumentValues) with
    // composing suspended, then the designation composed once.
    bool ApplyWPS(const QString &AName) override;

    // The edited row as field name -> value.
    QVariantMap RowValues() const;
    // The control of a field that the rules name (the first of its
    // controls), nullptr when the dialog has none.
    QWidget *ControlOf(const QString &AField) const;

protected:
    // What the standard copies from a located document besides the base.
    virtual void CopyDocumentValues() = 0;
    // The WPS documents with their layer parameters, with at least one
    // layer, by name; AFilter: the kind's closing "where ...)" line.
    static QString WPSDocumentSQL(const QString &AFilter);
    // Sets the document query, opens it and shows the row again.
    void OpenDocuments(const QString &ASQL);
    // The standard's rules and save checks over the row (set by the
    // dialog's constructor).
    using TRules = std::function<TENRecordState(const QVariantMap &ARow)>;
    using TCheck = std::function<std::optional<TENRecordFailure>(const QVariantMap &ARow, const TENFieldActive &)>;
    void SetRules(TRules ARules, TCheck ACheck);

    // The controls that follow a field's state: its editor first, then its
    // label and any companion.
    void AddFieldControls(const QString &AField, const QList<QWidget *> &AControls);
    // The lookup of a field whose offered codes the rules restrict, and
    // the list column that holds the code.
    void AddFieldList(const QString &AField, TMLookupComboBox *ALookup, const QString &ACodeColumn);
    // Binds an editor to the field when the row has it.
    void BindField(QWidget *AEditor, const QString &AField);
    // Writes values into the row (fields the row lacks are skipped).
    void SetValues(const QVariantMap &AValues);
    // Runs the rules over the row and applies their answer.
    void ApplyRules();
    // Applies a rules' answer; answers whether a value changed.
    virtual bool ApplyRuleState(const TENRecordState &AState);
    // The current row of the document query.
    QVariantMap DocumentValues() const;
    // A lookup over a list of the presets (by its data-source name).
    static TMLookupComboBox *PresetLookup(const QString &ADataSource, const QString &AKey, const QString &AShow,
                                          QWidget *AParent);
    // A lookup over a list of the dialog's own (code "ZKRATKA", text
    // "POPIS").
    static TMLookupComboBox *CodeLookup(const QList<QPair<QString, QString>> &AItems, QWidget *AParent);
    // Puts editors beside an editor of the main tab's grid (in the columns
    // after it, which it no longer spans).
    void PlaceBeside(QWidget *AEditor, const QList<QWidget *> &AEditors);
    // A new line edit of the main tab, enabled or not.
    QLineEdit *NewEdit(const QString &AHint, bool AEnabled);
    // A new check box of the main tab.
    QCheckBox *NewCheckBox(const QString &ACaption, const QString &AHint);
    // A row "label, editors..." of the main tab; answers the label.
    QLabel *AddRow(const QString &ACaption, const QList<QWidget *> &AEditors);

private:
    QHash<QString, QList<QPointer<QWidget>>> FFieldControls;
    struct TFieldList
    {
        QPointer<TMLookupComboBox> Lookup;
        QString CodeColumn;
    };
    QHash<QString, TFieldList> FFieldLists;
    TRules FRules;
    TCheck FCheck;
    bool FApplying = false;
};

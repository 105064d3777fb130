/*
 * Edits theory-test questions one after another in a single modal dialog over one dataset. Prepare
 * loads the current row into the controls; Save validates, stores, posts and commits it. "Save and
 * next" then appends a row in the same group and runs Prepare again, so the dialog is reused
 * without closing. The caller gets the number of rows saved, not the way the dialog ended.
 */
#include "registers/UTestsQuestion.h"

#include "core/MEExceptions.h"
#include "core/base/MEUtils.h"
#include "dbadmin/UMDBUtilsIntf.h"
#include "platform/db/DataSet.h"
#include "registers/URegisterForms.h"

#include <QAction>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Indexes count from 0 but the columns from 1: index 0 is ODPOVED1, and CorrectField(0) is
// ODPOVED1SPRAVNE.
QString AnswerField(int AIndex)
{
    return QStringLiteral("ODPOVED%1").arg(AIndex + 1);
}

QString CorrectField(int AIndex)
{
    return QStringLiteral("ODPOVED%1SPRAVNE").arg(AIndex + 1);
}

} // namespace

// The answer count is forced into 1 to 6, the size of the control arrays and the number of answer
// columns, so later loops up to FAnswers stay inside both.
TFormEditTestQuestion::TFormEditTestQuestion(db::DataSet &ADataSet, int AAnswers, QWidget *AParent)
    : TFormModalDialog(AParent), FAnswers(qBound(1, AAnswers, 6))
{
    setObjectName(QStringLiteral("FormEditTestQuestion"));
    SetDataset(&ADataSet);
    edOTAZKA = new QPlainTextEdit(this);
    edOTAZKA->setObjectName(QStringLiteral("edOTAZKA"));
    edOTAZKA->setToolTip(QStringLiteral("Text otázky"));
    Bindings().Bind(edOTAZKA, &ADataSet, QStringLiteral("OTAZKA"));
    pcAnswers = new QTabWidget(this);
    // Six pages are built whatever the count, and the surplus ones are hidden. Tab index and
    // answer index therefore agree, and the note page has index 6 even when only three answers
    // show.
    for (int i = 0; i < 6; ++i) {
        auto *page = new QWidget(pcAnswers);
        auto *pageLayout = new QVBoxLayout(page);
        edAnswers[i] = new QLineEdit(page);
        edAnswers[i]->setObjectName(QStringLiteral("ed") + AnswerField(i));
        edAnswers[i]->setToolTip(QStringLiteral("Text odpovědi č. %1").arg(i + 1));
        cbCorrect[i] = new QCheckBox(QStringLiteral("Správná odpověď"), page);
        cbCorrect[i]->setToolTip(QStringLiteral("Zaškrtněte, pokud je odpověď č. %1 správná").arg(i + 1));
        pageLayout->addWidget(edAnswers[i]);
        pageLayout->addWidget(cbCorrect[i]);
        pageLayout->addStretch();
        pcAnswers->addTab(page, QStringLiteral("Odpověď %1").arg(i + 1));
        pcAnswers->setTabVisible(i, i < FAnswers);
        Bindings().Bind(edAnswers[i], &ADataSet, AnswerField(i));
        Bindings().Bind(cbCorrect[i], &ADataSet, CorrectField(i));
        // Hidden answers get no validator; one there would demand a text the user has no way to
        // enter.
        if (i < FAnswers)
            AddNotEmptyControlValidator(edAnswers[i], QStringLiteral("Odpověď č. %1 je nutno zadat").arg(i + 1), vwAllways);
    }
    auto *notePage = new QWidget(pcAnswers);
    auto *noteLayout = new QVBoxLayout(notePage);
    edPOZNAMKA = new QLineEdit(notePage);
    noteLayout->addWidget(edPOZNAMKA);
    noteLayout->addStretch();
    pcAnswers->addTab(notePage, QStringLiteral("Poznámka"));
    Bindings().Bind(edPOZNAMKA, &ADataSet, QStringLiteral("POZNAMKA"));

    // Each action runs its method through MDBGuarded, so exceptions raised by validation, posting
    // or committing are dealt with there and do not escape into the Qt event loop.
    const auto action = [this](const QString &ACaption, const QString &AHint, void (TFormEditTestQuestion::*AMethod)()) {
        auto *a = new QAction(ACaption, this);
        a->setToolTip(AHint);
        connect(a, &QAction::triggered, this, [this, AMethod] { MDBGuarded([&] { (this->*AMethod)(); }); });
        return a;
    };
    ActionNextAnswer = action(QStringLiteral("Další odpověď"), QStringLiteral("Přesunout na další odpověď"),
                              &TFormEditTestQuestion::NextAnswerExecute);
    ActionSaveAndNext = action(QStringLiteral("Uložit a další"),
                               QStringLiteral("Uložit otázku a pokračovat přidáním další otázky"),
                               &TFormEditTestQuestion::SaveAndNextExecute);
    ActionSaveAndClose = action(QStringLiteral("Uložit a konec"), QStringLiteral("Uložit otázku a ukončit zadávání otázek"),
                                &TFormEditTestQuestion::SaveAndCloseExecute);
    ActionCancel = action(QStringLiteral("Storno"), QStringLiteral("Neukládat otázku a ukončit zadávání otázek"),
                          &TFormEditTestQuestion::CancelExecute);
    connect(pcAnswers, &QTabWidget::currentChanged, this, &TFormEditTestQuestion::UpdateActions);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QAction *a : {ActionNextAnswer, ActionSaveAndNext, ActionSaveAndClose, ActionCancel}) {
        auto *button = new QToolButton(this);
        button->setDefaultAction(a);
        buttons->addWidget(button);
    }
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Otázka:"), edOTAZKA);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(pcAnswers, 1);
    layout->addLayout(buttons);
    // Comes last because it uses the bindings, the tabs and the actions built above.
    Prepare();
}

void TFormEditTestQuestion::Prepare()
{
    db::DataSet &row = *Dataset();
    setWindowTitle(row.State() == db::DataSetState::Insert ? QStringLiteral("Nová testovací otázka")
                                                           : QStringLiteral("Úprava testovací otázky"));
    // Unset marks of the visible answers become 0 before loading, so such a row stores a definite
    // "not correct" and not null. Marks of hidden answers are left as they are.
    for (int i = 0; i < FAnswers; ++i)
        if (row.Value(CorrectField(i)).isNull())
            row.SetValue(CorrectField(i), 0);
    Bindings().Load();
    pcAnswers->setCurrentIndex(0);
    edOTAZKA->setFocus();
    UpdateActions();
}

void TFormEditTestQuestion::UpdateActions()
{
    // With three answers the action is enabled on tabs 0 and 1, and disabled on tab 2 and on the
    // note page at index 6.
    ActionNextAnswer->setEnabled(pcAnswers->currentIndex() < FAnswers - 1);
}

void TFormEditTestQuestion::NextAnswerExecute()
{
    if (ActionNextAnswer->isEnabled())
        pcAnswers->setCurrentIndex(pcAnswers->currentIndex() + 1);
}

bool TFormEditTestQuestion::Save()
{
    ValidateControls(true);
    bool anyCorrect = false;
    for (int i = 0; i < FAnswers; ++i)
        anyCorrect = anyCorrect || cbCorrect[i]->isChecked();
    // Asked before anything is stored into the row, so after No the dialog simply goes on with the
    // controls as they were.
    if (!anyCorrect
        && !AskYesNo(QStringLiteral("Není zvolena žádná správná odpověď, opravdu chcete pokračovat?"), MEMsgFlags::mbDefButton2))
        return false;
    Bindings().Store();
    db::DataSet &row = *Dataset();
    PostKeepingEdit(row);
    CommitRetaining(row);
    // Counted only after the commit; a post or commit that raises adds nothing.
    ++FSaved;
    return true;
}

void TFormEditTestQuestion::SaveAndNextExecute()
{
    if (!Save())
        return;
    // The group is read before Append, which makes the new empty row the current one. Without it
    // the next question would belong to no group.
    const QVariant group = Dataset()->Value(QStringLiteral("IDOKRUHU"));
    Dataset()->Append();
    Dataset()->SetValue(QStringLiteral("IDOKRUHU"), group);
    Prepare();
}

void TFormEditTestQuestion::SaveAndCloseExecute()
{
    if (Save())
        SetModalResult(mrOk);
}

void TFormEditTestQuestion::CancelExecute()
{
    // Affects only the question in progress: those finished by "save and next" are already
    // committed.
    CancelRollingBack(*Dataset());
    SetModalResult(mrCancel);
}

int EditTestQuestions(db::DataSet &ADataSet, int AAnswers)
{
    TFormEditTestQuestion dialog(ADataSet, AAnswers);
    dialog.ShowModal();
    // Drops a row still being edited, such as the empty one appended after the last save. Saving
    // two questions and then cancelling the third still returns 2.
    CancelEditing(ADataSet);
    return dialog.SavedCount();
}

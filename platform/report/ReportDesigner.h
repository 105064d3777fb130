#pragma once
// The report designer: a template's XML in a text editor; the attributes
// of the element under the cursor in a property list, where changing a
// value rewrites that attribute in the text; and a preview that prepares
// the report from the text being edited ("Náhled", F5). When preparing
// fails, the status line shows the error and the cursor goes to its line.
//
// The designer edits the report the program has set up: its datasets,
// database, variables and script registrations stay, the preview only
// loads the edited text into it (Report::LoadFromString).
//
//   ShowReportDesigner(report, dir + "/EV$SEZNAM_FIREM.fr3", mainWindow);
//
// Saving keeps the file as it was under the extension ".~fr3" and puts the
// new text in place only when it is completely written; the program can
// take saving over (OnSaveReport). Closing with unsaved changes asks
// whether to save them.

#include "platform/report/ReportTemplateText.h"

#include <QDialog>
#include <QWidget>

#include <functional>
#include <optional>

class QAction;
class QGroupBox;
class QLabel;
class QTableWidget;
class QTableWidgetItem;
class QsciScintilla;

namespace report {

class Report;
class ReportPreview;
struct SourcePos;

// The name the previous version of a template file is kept under: its
// extension (".fr3") replaced by ".~fr3".
QString ReportTemplateBackupName(const QString &AFileName);

// Writes a template's text (UTF-8) to its file. The file as it was is
// kept under ReportTemplateBackupName (an older copy there is replaced);
// the new text is written beside the file under a temporary name and then
// put in its place. Raises EReportError naming the file; after a failure
// the template file is as it was.
void SaveReportTemplate(const QString &AFileName, const QString &AText);

// Saving a template: gets the file name and the text and answers whether
// it saved the text itself. It may change the text (a version number
// raised); the designer then saves and shows the changed text.
using TSaveReportEvent = std::function<bool(const QString &AFileName, QString &AText)>;

class ReportDesigner : public QWidget
{
    Q_OBJECT
public:
    // AReport is the program's report; it must outlive the designer.
    explicit ReportDesigner(Report &AReport, QWidget *AParent = nullptr);
    ~ReportDesigner() override;

    // Opens the template file: its text, unchanged so far.
    void LoadFromFile(const QString &AFileName);
    const QString &FileName() const { return FFileName; }
    QString Text() const;
    // Whether the text was changed since it was opened or saved.
    bool Modified() const;
    // Whether the template was saved since it was opened.
    bool Saved() const { return FSaved; }

    // Takes saving over when set (see TSaveReportEvent); otherwise, and
    // when it answers false, the designer saves with SaveReportTemplate.
    TSaveReportEvent OnSaveReport;

    QsciScintilla *Editor() const { return FEditor; }
    QTableWidget *Properties() const { return FProperties; }
    ReportPreview *Preview() const { return FPreview; }
    QString StatusText() const;
    QAction *ActionSave() const { return FActionSave; }
    QAction *ActionPreview() const { return FActionPreview; }

signals:
    void ModificationChanged(bool AModified);

public slots:
    // Saves the template; answers whether it was saved (errors are shown).
    bool Save();
    // Prepares the report from the text and shows its pages; answers
    // whether it was prepared.
    bool RefreshPreview();
    // With unsaved changes asks whether to save them: Yes saves, No drops
    // them, Cancel stays. Answers whether the designer may close.
    bool CanClose();

protected:
    void closeEvent(QCloseEvent *AEvent) override;

private:
    void CreateEditor();
    void CreateToolBar();
    QByteArrayView EditorBytes() const;
    void RefreshProperties();
    void ShowElement(std::optional<TemplateTextElement> AElement);
    void PropertyEdited(QTableWidgetItem *AItem);
    void ReplaceText(const QString &AText);
    void ShowPreviewError(const QString &AMessage, const SourcePos &APos);
    void SetStatus(const QString &AText, bool AError = false);

    Report &FReport;
    QString FFileName;
    bool FSaved = false;
    bool FRewriting = false; // the property list is writing into the text
    std::optional<TemplateTextElement> FElement; // the element the list shows
    QsciScintilla *FEditor = nullptr;
    QGroupBox *FPropertiesBox = nullptr;
    QTableWidget *FProperties = nullptr;
    ReportPreview *FPreview = nullptr;
    QLabel *FStatus = nullptr;
    QAction *FActionSave = nullptr;
    QAction *FActionPreview = nullptr;
};

// The designer in a window of its own, shown modally; closing it asks
// about unsaved changes.
class ReportDesignerDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ReportDesignerDialog(Report &AReport, QWidget *AParent = nullptr);

    ReportDesigner *Designer() const { return FDesigner; }
    // Opens the template file in the designer until the window is closed;
    // answers whether the template was saved.
    bool Execute(const QString &AFileName);

public slots:
    void reject() override;

private:
    ReportDesigner *FDesigner = nullptr;
};

// Opens the template file of AReport in the designer, modally; answers
// whether the template was saved.
bool ShowReportDesigner(Report &AReport, const QString &AFileName, QWidget *AParent = nullptr,
                        TSaveReportEvent AOnSaveReport = {});

} // namespace report

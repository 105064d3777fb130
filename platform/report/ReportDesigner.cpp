/*
 * Edits a report template as XML text, beside a table of the attributes of the element under the
 * cursor and a preview prepared from the unsaved text. The editor's text is the single source:
 * cursor and text changes go through RefreshProperties to the table, and a table edit is written
 * back into the text at the attribute's byte range and read again from there. Save hands the text
 * to the program's event or to SaveReportTemplate, which keeps the previous file as a backup. The
 * dialog wraps the designer and lets CanClose decide whether it may close.
 */
#include "platform/report/ReportDesigner.h"

#include "core/base/MEUtils.h"
#include "core/base/UMEQuestions.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/ReportTemplate.h"
#include "platform/report/ReportTemplateReader.h"

#include <Qsci/qscilexerxml.h>
#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QSaveFile>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStyle>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace report {

namespace {

QString WriteErrorText(const QString &AFileName, const QString &AReason)
{
    return QStringLiteral("Sestavu se nepodařilo uložit do souboru \"%1\": %2").arg(QDir::toNativeSeparators(AFileName), AReason);
}

// Copies the template file as it is now to its backup name, replacing an
// older copy there (written completely or not at all).
void KeepPreviousVersion(const QString &AFileName)
{
    const QString backupName = ReportTemplateBackupName(AFileName);
    if (QFileInfo(backupName).absoluteFilePath() == QFileInfo(AFileName).absoluteFilePath())
        return; // the file is itself a backup
    QFile previous(AFileName);
    if (!previous.open(QIODevice::ReadOnly))
        throw EReportError(WriteErrorText(AFileName, QStringLiteral("předchozí verzi nelze přečíst (%1)").arg(previous.errorString())));
    const QByteArray bytes = previous.readAll();
    if (previous.error() != QFileDevice::NoError)
        throw EReportError(WriteErrorText(AFileName, QStringLiteral("předchozí verzi nelze přečíst (%1)").arg(previous.errorString())));
    QSaveFile backup(backupName);
    // The steps stop at the first failure, and a short write counts as one; without commit() the
    // older backup stays in place.
    if (!backup.open(QIODevice::WriteOnly) || backup.write(bytes) != bytes.size() || !backup.commit())
        throw EReportError(WriteErrorText(AFileName, QStringLiteral("předchozí verzi nelze uložit do \"%1\" (%2)")
                                                         .arg(QDir::toNativeSeparators(backupName), backup.errorString())));
}

} // namespace

// Replaces the part from the last dot on, so dir/a.fr3 gives dir/a.~fr3 and a backup name gives
// itself. The dot must come after the last slash: in dir.x/a it belongs to the directory, and the
// result is dir.x/a.~fr3.
QString ReportTemplateBackupName(const QString &AFileName)
{
    const qsizetype dot = AFileName.lastIndexOf(QLatin1Char('.'));
    const qsizetype slash = AFileName.lastIndexOf(QLatin1Char('/'));
    const QString base = dot > slash ? AFileName.left(dot) : AFileName;
    return base + QStringLiteral(".~fr3");
}

// Works in three steps: the new text goes to a temporary file, the old file is copied to its
// backup, and commit() puts the new text in place. An error before the commit leaves the file at
// AFileName as it was.
void SaveReportTemplate(const QString &AFileName, const QString &AText)
{
    if (AFileName.isEmpty())
        throw EReportError(QStringLiteral("Sestava nemá jméno souboru"));
    // The new text is complete beside the file before anything is replaced.
    QSaveFile target(AFileName);
    if (!target.open(QIODevice::WriteOnly))
        throw EReportError(WriteErrorText(AFileName, target.errorString()));
    const QByteArray bytes = AText.toUtf8();
    if (target.write(bytes) != bytes.size())
        throw EReportError(WriteErrorText(AFileName, target.errorString()));
    // Must come before commit(), which replaces the old text. If the copy fails, target is
    // destroyed uncommitted and its temporary file goes with it. A new file has no previous
    // version to keep.
    if (QFileInfo::exists(AFileName))
        KeepPreviousVersion(AFileName);
    if (!target.commit())
        throw EReportError(WriteErrorText(AFileName, target.errorString()));
}

// ---------------------------------------------------------------- designer

ReportDesigner::ReportDesigner(Report &AReport, QWidget *AParent) : QWidget(AParent), FReport(AReport)
{
    setObjectName(QStringLiteral("ReportDesigner"));
    // Qt shows the modified mark in place of [*] while the window is set as modified.
    setWindowTitle(QStringLiteral("Návrh sestavy[*]"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // CreateToolBar adds the bar through layout(), so the layout must already be set. The editor
    // is just created here and joins the splitter below.
    CreateToolBar();
    CreateEditor();

    FPropertiesBox = new QGroupBox(QStringLiteral("Vlastnosti"), this);
    FPropertiesBox->setObjectName(QStringLiteral("PropertiesBox"));
    auto *boxLayout = new QVBoxLayout(FPropertiesBox);
    FProperties = new QTableWidget(0, 2, FPropertiesBox);
    FProperties->setObjectName(QStringLiteral("Properties"));
    FProperties->setHorizontalHeaderLabels({QStringLiteral("Vlastnost"), QStringLiteral("Hodnota")});
    FProperties->horizontalHeader()->setStretchLastSection(true);
    FProperties->verticalHeader()->hide();
    FProperties->setSelectionMode(QAbstractItemView::SingleSelection);
    boxLayout->addWidget(FProperties);
    connect(FProperties, &QTableWidget::itemChanged, this, &ReportDesigner::PropertyEdited);

    FPreview = new ReportPreview(this);

    auto *side = new QSplitter(Qt::Vertical, this);
    side->addWidget(FPropertiesBox);
    side->addWidget(FPreview);
    side->setStretchFactor(1, 3);
    auto *main = new QSplitter(Qt::Horizontal, this);
    main->setObjectName(QStringLiteral("Splitter"));
    main->addWidget(FEditor);
    main->addWidget(side);
    main->setStretchFactor(0, 3);
    main->setStretchFactor(1, 2);
    layout->addWidget(main, 1);

    FStatus = new QLabel(this);
    FStatus->setObjectName(QStringLiteral("StatusLine"));
    FStatus->setWordWrap(true);
    FStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);
    FStatus->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(FStatus);
}

ReportDesigner::~ReportDesigner() = default;

void ReportDesigner::CreateToolBar()
{
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar"));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    layout()->addWidget(bar);
    FActionSave = bar->addAction(style()->standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("Uložit"));
    FActionSave->setToolTip(QStringLiteral("Uložit šablonu sestavy"));
    FActionSave->setShortcut(QKeySequence::Save);
    connect(FActionSave, &QAction::triggered, this, &ReportDesigner::Save);
    FActionPreview = bar->addAction(style()->standardIcon(QStyle::SP_BrowserReload), QStringLiteral("Náhled"));
    FActionPreview->setToolTip(QStringLiteral("Připravit sestavu z upravené šablony (F5)"));
    FActionPreview->setShortcut(Qt::Key_F5);
    connect(FActionPreview, &QAction::triggered, this, &ReportDesigner::RefreshPreview);
}

void ReportDesigner::CreateEditor()
{
    FEditor = new QsciScintilla(this);
    FEditor->setObjectName(QStringLiteral("Editor"));
    // The document is held as UTF-8, so Scintilla's positions are byte offsets into the same bytes
    // that TemplateElementAt reads.
    FEditor->setUtf8(true);
    FEditor->setEolMode(QsciScintilla::EolUnix);
    auto *lexer = new QsciLexerXML(FEditor);
    lexer->setDefaultFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    lexer->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    FEditor->setLexer(lexer);
    FEditor->setMarginType(0, QsciScintilla::NumberMargin);
    FEditor->setMarginWidth(0, QStringLiteral("00000"));
    FEditor->setAutoIndent(true);
    FEditor->setIndentationsUseTabs(false);
    FEditor->setTabWidth(2);
    FEditor->setBraceMatching(QsciScintilla::SloppyBraceMatch);
    // Both signals are needed: the cursor can enter another element without a text change, and
    // typing shifts the byte ranges kept in FElement.
    connect(FEditor, &QsciScintilla::cursorPositionChanged, this, [this] { RefreshProperties(); });
    connect(FEditor, &QsciScintilla::textChanged, this, [this] { RefreshProperties(); });
    connect(FEditor, &QsciScintilla::modificationChanged, this, [this](bool AModified) {
        setWindowModified(AModified);
        emit ModificationChanged(AModified);
    });
}

void ReportDesigner::LoadFromFile(const QString &AFileName)
{
    // Read first: if this raises, the designer keeps its former text and file name.
    const QString text = ReportTemplateReader::ReadText(AFileName);
    FFileName = AFileName;
    FEditor->setText(text);
    // Undo must not step back past the loaded text to what the editor held before.
    FEditor->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    FEditor->setModified(false);
    FEditor->setCursorPosition(0, 0);
    FSaved = false;
    setWindowTitle(QStringLiteral("Návrh sestavy - %1[*]").arg(QFileInfo(AFileName).fileName()));
    SetStatus(QDir::toNativeSeparators(AFileName));
    RefreshProperties();
}

QString ReportDesigner::Text() const
{
    return FEditor->text();
}

bool ReportDesigner::Modified() const
{
    return FEditor->isModified();
}

QString ReportDesigner::StatusText() const
{
    return FStatus->text();
}

// ---------------------------------------------------------------- properties

QByteArrayView ReportDesigner::EditorBytes() const
{
    // A view into Scintilla's own buffer, not a copy: it holds only until the text next changes,
    // so use it at once and do not store it.
    const auto *data = static_cast<const char *>(FEditor->SendScintillaPtrResult(QsciScintillaBase::SCI_GETCHARACTERPOINTER));
    const qsizetype length = FEditor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    return data ? QByteArrayView(data, length) : QByteArrayView();
}

void ReportDesigner::RefreshProperties()
{
    // PropertyEdited sets FRewriting while it changes the text, and refreshes by itself when the
    // text is whole again.
    if (FRewriting)
        return;
    ShowElement(TemplateElementAt(EditorBytes(), FEditor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS)));
}

void ReportDesigner::ShowElement(std::optional<TemplateTextElement> AElement)
{
    // Filling the cells would otherwise emit itemChanged and come back as PropertyEdited.
    const QSignalBlocker blocker(FProperties);
    // True for the same tag with the same attribute names in the same order, values aside. Two
    // neighbouring elements of one shape therefore reuse the rows as well.
    auto sameAttributes = [&] {
        if (!FElement || !AElement || FElement->Tag != AElement->Tag || FElement->Attributes.size() != AElement->Attributes.size())
            return false;
        return std::equal(FElement->Attributes.begin(), FElement->Attributes.end(), AElement->Attributes.begin(),
                          [](const TemplateTextAttribute &A, const TemplateTextAttribute &B) { return A.Name == B.Name; });
    };
    if (sameAttributes()) {
        // The same list: only values change, the row being edited stays.
        for (size_t row = 0; row < AElement->Attributes.size(); ++row) {
            QTableWidgetItem *item = FProperties->item(int(row), 1);
            if (item->text() != AElement->Attributes[row].Value)
                item->setText(AElement->Attributes[row].Value);
        }
    } else {
        FProperties->setRowCount(0);
        if (AElement) {
            FProperties->setRowCount(int(AElement->Attributes.size()));
            for (size_t row = 0; row < AElement->Attributes.size(); ++row) {
                auto *name = new QTableWidgetItem(AElement->Attributes[row].Name);
                name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
                FProperties->setItem(int(row), 0, name);
                FProperties->setItem(int(row), 1, new QTableWidgetItem(AElement->Attributes[row].Value));
            }
        }
    }
    FPropertiesBox->setTitle(AElement ? QStringLiteral("Vlastnosti - %1").arg(AElement->Tag) : QStringLiteral("Vlastnosti"));
    // Comes last, because sameAttributes compares with the former element and the title still
    // needs AElement. FElement then holds the byte ranges that PropertyEdited writes to.
    FElement = std::move(AElement);
}

// Writes an edited cell into the template text. The new value is escaped for the quote character
// of its attribute and replaces the bytes from ValueBegin to ValueEnd. The element is then read
// again, because the ranges have moved: a value at bytes 10 to 14 replaced by 6 bytes ends at 16,
// and later attributes lie 2 bytes further on.
void ReportDesigner::PropertyEdited(QTableWidgetItem *AItem)
{
    if (!FElement || AItem->column() != 1 || size_t(AItem->row()) >= FElement->Attributes.size())
        return;
    const TemplateTextAttribute attribute = FElement->Attributes[size_t(AItem->row())];
    // An unchanged text must not mark the template as modified or add an undo step.
    if (AItem->text() == attribute.Value)
        return;
    const QByteArray value = EscapeAttributeValue(AItem->text(), attribute.Quote);
    // The editor reports the change while the replacement is under way; the flag keeps
    // RefreshProperties from reading the element half replaced.
    FRewriting = true;
    // Grouped so that one undo takes back the whole property edit.
    FEditor->beginUndoAction();
    FEditor->SendScintilla(QsciScintillaBase::SCI_SETTARGETRANGE, static_cast<unsigned long>(attribute.ValueBegin),
                           static_cast<long>(attribute.ValueEnd));
    FEditor->SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, static_cast<unsigned long>(value.size()), value.constData());
    FEditor->endUndoAction();
    FRewriting = false;
    // The same element and attributes; the values where they lie now.
    RefreshProperties();
}

// ---------------------------------------------------------------- preview

bool ReportDesigner::RefreshPreview()
{
    // Prepares from the editor's text, so the file need not be saved first. Cancelling and errors
    // clear the old pages, so the preview does not go on showing an earlier result.
    try {
        FReport.LoadFromString(Text(), FFileName);
        if (!FReport.Prepare()) {
            FPreview->SetPages(PreparedPages());
            SetStatus(QStringLiteral("Stornováno uživatelem"));
            return false;
        }
        FPreview->SetReportName(FReport.Name());
        FPreview->SetPages(FReport.Pages());
        SetStatus(QStringLiteral("Náhled sestavy \"%1\": stran %2").arg(FReport.Name()).arg(FReport.Pages().Count()));
        return true;
    } catch (const EReportPlaceError &e) {
        ShowPreviewError(e.Message(), e.Pos());
    } catch (const Exception &e) {
        ShowPreviewError(e.Message(), SourcePos());
    } catch (const std::exception &e) {
        ShowPreviewError(QString::fromUtf8(e.what()), SourcePos());
    }
    return false;
}

void ReportDesigner::ShowPreviewError(const QString &AMessage, const SourcePos &APos)
{
    FPreview->SetPages(PreparedPages());
    SetStatus(AMessage, true);
    if (APos.Line <= 0 || FEditor->lines() == 0)
        return;
    // The line's first character that is not a space: on a tag, the
    // property list shows that element.
    const int line = std::min(APos.Line, FEditor->lines()) - 1;
    const QString text = FEditor->text(line);
    int index = 0;
    while (index < text.size() && (text[index] == QLatin1Char(' ') || text[index] == QLatin1Char('\t')))
        ++index;
    FEditor->setCursorPosition(line, index);
    FEditor->ensureLineVisible(line);
    FEditor->setFocus();
    RefreshProperties(); // now, not when the editor next paints
}

void ReportDesigner::SetStatus(const QString &AText, bool AError)
{
    QPalette palette = FStatus->palette();
    // The normal colour comes from the designer's palette, since the label's own may still hold
    // the red of an earlier error.
    palette.setColor(QPalette::WindowText, AError ? QColor(0xB0, 0x00, 0x00) : this->palette().color(QPalette::WindowText));
    FStatus->setPalette(palette);
    FStatus->setText(AText);
}

// ---------------------------------------------------------------- saving

bool ReportDesigner::Save()
{
    try {
        QString text = Text();
        // With no event set, or when it answers false, the template is written to the file here.
        const bool handled = OnSaveReport && OnSaveReport(FFileName, text);
        if (!handled)
            SaveReportTemplate(FFileName, text);
        // Differs only if the event changed the text; the editor then takes over the changed
        // version. When equal, the cursor and the undo steps stay untouched.
        if (text != Text())
            ReplaceText(text);
        // Comes after ReplaceText, which would mark the text as modified again.
        FEditor->setModified(false);
        FSaved = true;
        SetStatus(QStringLiteral("Sestava je uložena do souboru \"%1\"").arg(QDir::toNativeSeparators(FFileName)));
        return true;
    } catch (const EAbort &) { // the program's save was cancelled by the user
        // A cancelled save is no error, so there is no message box, but the false result still
        // keeps CanClose from closing.
        SetStatus(QStringLiteral("Sestava není uložena"));
    } catch (const Exception &e) {
        SetStatus(e.Message(), true);
        ShowError(e.Message());
    } catch (const std::exception &e) {
        SetStatus(QString::fromUtf8(e.what()), true);
        ShowError(QString::fromUtf8(e.what()));
    }
    return false;
}

void ReportDesigner::ReplaceText(const QString &AText)
{
    int line = 0, index = 0;
    FEditor->getCursorPosition(&line, &index);
    FEditor->beginUndoAction();
    FEditor->selectAll();
    FEditor->replaceSelectedText(AText);
    FEditor->endUndoAction();
    line = std::min(line, std::max(FEditor->lines() - 1, 0));
    FEditor->setCursorPosition(line, std::min(index, int(FEditor->text(line).size())));
}

bool ReportDesigner::CanClose()
{
    if (!Modified())
        return true;
    TMEQuestion question;
    question.Text = QStringLiteral("Šablona sestavy \"%1\" byla změněna. Uložit změny?").arg(QFileInfo(FFileName).fileName());
    question.Flags = MEMsgFlags::mbYesNoCancel | MEMsgFlags::mbIconQuestion;
    switch (MEQuestions().Ask(question)) {
    case MEMsgResult::idYes:
        // A failed or cancelled save returns false, so the window stays open and the changes are
        // not lost.
        return Save();
    case MEMsgResult::idNo:
        return true;
    default:
        return false;
    }
}

void ReportDesigner::closeEvent(QCloseEvent *AEvent)
{
    if (CanClose())
        AEvent->accept();
    else
        AEvent->ignore();
}

// ---------------------------------------------------------------- window

ReportDesignerDialog::ReportDesignerDialog(Report &AReport, QWidget *AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("ReportDesignerDialog"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FDesigner = new ReportDesigner(AReport, this);
    layout->addWidget(FDesigner);
    // Copied once by hand, as the signal tells only of later changes. The title keeps its [*], so
    // the dialog shows its own mark through setWindowModified.
    setWindowTitle(FDesigner->windowTitle());
    connect(FDesigner, &QWidget::windowTitleChanged, this, &QWidget::setWindowTitle);
    connect(FDesigner, &ReportDesigner::ModificationChanged, this, &QWidget::setWindowModified);
    resize(1200, 900);
}

bool ReportDesignerDialog::Execute(const QString &AFileName)
{
    // Loading comes first, so an error in reading the file is raised before the window appears.
    FDesigner->LoadFromFile(AFileName);
    showMaximized();
    exec();
    // The answer is whether the template was saved, not how the dialog was closed.
    return FDesigner->Saved();
}

void ReportDesignerDialog::reject()
{
    // Both Esc and the window's close button arrive here, because QDialog closes through reject(),
    // so one check serves both.
    if (FDesigner->CanClose())
        QDialog::reject();
}

bool ShowReportDesigner(Report &AReport, const QString &AFileName, QWidget *AParent, TSaveReportEvent AOnSaveReport)
{
    ReportDesignerDialog dialog(AReport, AParent);
    // Must be set before Execute, which returns only after the window is closed.
    dialog.Designer()->OnSaveReport = std::move(AOnSaveReport);
    return dialog.Execute(AFileName);
}

} // namespace report

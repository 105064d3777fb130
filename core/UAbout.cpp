/*
 * Builds a modal information box with three tabs of caption and value pairs: program versions,
 * library versions and locale formats. Static functions collect the rows of each tab as a flat
 * list, FillGrid turns such a list into a tree under bold captions, and Fill joins the two for all
 * three tabs. The constructor leaves the grids empty, so a box has to be filled before it is
 * shown, as ShowAbout does. The small helpers at the top answer a replacement text where a version
 * or file name cannot be found.
 */
#include "core/UAbout.h"

#include "core/UDM1.h"
#include "core/UMLocaleCorrect.h"
#include "core/base/UMDBVersionUtils.h"
#include "core/base/UWendlorRegistry.h"

#include <Qsci/qsciglobal.h>
#include <archive.h>
#include <boost/version.hpp>
#include <bzlib.h>
#include <ibase.h>
#include <openssl/crypto.h>
#include <xlsxwriter.h>
#include <zlib.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <dlfcn.h>

namespace {

// The launcher's program file beside the main program.
const QString LauncherFileName = QStringLiteral("Rovanta");

// The processor architecture the program is built for, and the machine's
// when the two differ (a 32-bit build on a 64-bit system).
QString PlatformText()
{
    // A 64-bit build on a 64-bit Linux gives "linux x86_64"; a 32-bit build on the same machine
    // gives "linux i386 on x86_64".
    const QString build = QSysInfo::buildCpuArchitecture();
    const QString current = QSysInfo::currentCpuArchitecture();
    QString text = QStringLiteral("%1 %2").arg(QSysInfo::kernelType(), build);
    if (build != current)
        text += QStringLiteral(" on %1").arg(current);
    return text;
}

// The launcher's version; a launcher that is not installed or carries no
// version is shown as such and does not keep the box from opening.
QString LauncherVersionText(const QString &AFileName)
{
    // A folder of that name counts as not installed too, because isFile is true for files alone.
    if (!QFileInfo(AFileName).isFile())
        return QStringLiteral("nenalezen");
    try {
        TMDBVersion version;
        if (!TryGetFileVersionRec(AFileName, version))
            return QStringLiteral("bez informace o verzi");
        return version.ToString();
    } catch (const std::exception &e) {
        // The error text takes the place of the version, so a failed read costs one row and the
        // other rows still appear.
        return QString::fromUtf8(e.what());
    }
}

// The file of the database client library this process has loaded.
QString ClientLibraryFileName()
{
    // dladdr finds the loaded file that contains the address of a client function, so the row
    // names the library in use and not one that a search by name would find. It answers 0 when no
    // loaded file matches, and then a plain name is shown.
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&isc_get_client_version), &info) == 0 || info.dli_fname == nullptr)
        return QStringLiteral("fbclient");
    const QFileInfo file(QString::fromLocal8Bit(info.dli_fname));
    // Follows links to the real file: if libfbclient.so.2 links to libfbclient.so.3.0.11, the
    // latter name is shown. The canonical path is empty when the file no longer exists there, and
    // then the name it was loaded under is used.
    const QString real = file.canonicalFilePath();
    return QFileInfo(real.isEmpty() ? file.filePath() : real).fileName();
}

QString ClientLibraryVersionText()
{
    // The call below is given no length, so the buffer must have room for the whole version text
    // and its closing zero.
    char text[256] = {};
    isc_get_client_version(text);
    return QString::fromLatin1(text);
}

// The four-part number in the server's version text ("LI-V3.0.11.33637
// Firebird 3.0" gives "3.0.11.33637"); the whole text when it has none.
QString ServerVersionFourParts(const QString &AText)
{
    // Static, so the expression is built once and not on each call. It needs four numbers:
    // "3.0.11" does not match and comes back unchanged.
    static const QRegularExpression pattern(QStringLiteral("(\\d+\\.\\d+\\.\\d+\\.\\d+)"));
    const auto match = pattern.match(AText);
    return match.hasMatch() ? match.captured(1) : AText;
}

// The first character of AFormat that is not part of a field.
QString FirstSeparator(const QString &AFormat)
{
    // "H:mm" gives ":" and "H.mm" gives "."; a format made of letters and spaces alone gives an
    // empty text.
    for (const QChar c : AFormat)
        if (!c.isLetter() && !c.isSpace())
            return QString(c);
    return QString();
}

} // namespace

TFormAboutDlg::TFormAboutDlg(QWidget *AParent)
    : TFormModalDialog(AParent)
{
    setWindowTitle(QStringLiteral("O aplikaci"));
    // The tab widget has to exist before the AddGrid calls, which hang their grids on it. The
    // order of those calls is the order of the tabs, and Fill counts on the program versions being
    // at index 0.
    cxPCVersions = new QTabWidget(this);
    cxPCVersions->setObjectName(QStringLiteral("cxPCVersions"));
    cxvgProgramVersions = AddGrid(QStringLiteral("cxvgProgramVersions"), QStringLiteral("Verze aplikace"));
    cxvgComponentVersions = AddGrid(QStringLiteral("cxvgComponentVersions"), QStringLiteral("Verze komponent"));
    cxvgNationalSettings = AddGrid(QStringLiteral("cxvgNationalSettings"), QStringLiteral("Národní prostředí"));

    ActionOK = new QAction(QStringLiteral("OK"), this);
    ActionOK->setObjectName(QStringLiteral("ActionOK"));
    // Button and action share one way out: a click triggers the action, and the action sets the
    // modal result.
    connect(ActionOK, &QAction::triggered, this, [this] { SetModalResult(mrOk); });
    auto *btnOK = new QPushButton(ActionOK->text(), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, ActionOK, &QAction::trigger);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(cxPCVersions);
    layout->addLayout(buttons);
    resize(480, 420);
}

QTreeWidget *TFormAboutDlg::AddGrid(const QString &AName, const QString &ACaption)
{
    auto *grid = new QTreeWidget(cxPCVersions);
    grid->setObjectName(AName);
    grid->setColumnCount(2);
    grid->setHeaderHidden(true);
    grid->setRootIsDecorated(false);
    grid->setSelectionMode(QAbstractItemView::NoSelection);
    grid->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    cxPCVersions->addTab(grid, ACaption);
    return grid;
}

void TFormAboutDlg::FillGrid(QTreeWidget *AGrid, const TMAboutRows &ARows)
{
    AGrid->clear();
    // Stays null until the first caption row, so value rows that come before any caption become
    // top-level items. The rows "Verze" (caption), "Qt" and "zlib" give one top-level item with
    // two children.
    QTreeWidgetItem *category = nullptr;
    for (const TMAboutRow &row : ARows) {
        if (row.IsCategory) {
            category = new QTreeWidgetItem(AGrid, QStringList{row.Caption});
            // Spanning and expanding are kept by the view and not by the item, so they work only
            // on an item that is already in a tree; passing AGrid to the constructor has put it
            // there.
            category->setFirstColumnSpanned(true);
            QFont font = category->font(0);
            font.setBold(true);
            category->setFont(0, font);
            category->setExpanded(true);
            continue;
        }
        const QStringList texts{row.Caption, row.Value};
        if (category)
            new QTreeWidgetItem(category, texts);
        else
            new QTreeWidgetItem(AGrid, texts);
    }
    // Without root decoration there is no arrow to open a category with, so all are opened here,
    // once they have their children.
    AGrid->expandAll();
}

void TFormAboutDlg::Fill(TDM1 *ADataModule)
{
    setWindowIcon(QApplication::windowIcon());
    cxPCVersions->setCurrentIndex(0);
    FillGrid(cxvgProgramVersions, ProgramVersionRows(ADataModule));
    FillGrid(cxvgComponentVersions, ComponentVersionRows());
    FillGrid(cxvgNationalSettings, NationalSettingsRows(QLocale()));
}

TMAboutRows TFormAboutDlg::ProgramVersionRows(TDM1 *ADataModule)
{
    const QString programFile = QCoreApplication::applicationFilePath();
    // The launcher is looked for in the program's own folder, whatever the current directory is.
    const QString launcherFile = QDir(QFileInfo(programFile).absolutePath()).filePath(LauncherFileName);
    // Without a data module the registry setting decides between the local and the network
    // wording.
    const bool embedded = ADataModule ? ADataModule->GetDBIsEmbedded() : WendlorRegistry().DBIsEmbedded();

    TMAboutRows rows{
        {QStringLiteral("Verze"), QString(), true},
        {QStringLiteral("Platforma"), PlatformText()},
        {QFileInfo(programFile).fileName(), GetProgramVersion().ToString()},
        {LauncherFileName, LauncherVersionText(launcherFile)},
        {QStringLiteral("Databáze"), QString(), true},
        {QStringLiteral("TARU"), embedded ? QStringLiteral("Lokální verze") : QStringLiteral("Síťová verze")},
        {ClientLibraryFileName(), ClientLibraryVersionText()},
    };
    // These values are read from the open database, so the rows are added only while it is
    // connected.
    if (ADataModule && ADataModule->GetConnected()) {
        db::Attachment &database = ADataModule->Database();
        rows << TMAboutRow{QStringLiteral("Verze Firebird SQL serveru"),
                           ServerVersionFourParts(database.ServerVersionText())}
             << TMAboutRow{QStringLiteral("Verze ODS databáze"),
                           QStringLiteral("%1.%2").arg(database.OdsMajorVersion()).arg(database.OdsMinorVersion())}
             << TMAboutRow{QStringLiteral("Verze databáze"), ADataModule->GetDBVersionString()};
    }
    return rows;
}

TMAboutRows TFormAboutDlg::ComponentVersionRows()
{
    // The function calls ask the library in use at run time, while the QScintilla and Boost rows
    // come from header constants and tell the version the program was built against. Boost writes
    // its version as 1_74, shown as 1.74.
    return {
        {QStringLiteral("Verze"), QString(), true},
        {QStringLiteral("Platforma"), PlatformText()},
        {QStringLiteral("Qt"), QString::fromLatin1(qVersion())},
        {QStringLiteral("Firebird"), ClientLibraryVersionText()},
        {QStringLiteral("QScintilla"), QStringLiteral(QSCINTILLA_VERSION_STR)},
        {QStringLiteral("libxlsxwriter"), QString::fromLatin1(lxw_version())},
        {QStringLiteral("libarchive"), QString::fromLatin1(archive_version_string())},
        {QStringLiteral("zlib"), QString::fromLatin1(zlibVersion())},
        {QStringLiteral("bzip2"), QString::fromLatin1(BZ2_bzlibVersion())},
        {QStringLiteral("OpenSSL"), QString::fromLatin1(OpenSSL_version(OPENSSL_VERSION))},
        {QStringLiteral("Boost"), QStringLiteral(BOOST_LIB_VERSION).replace(QLatin1Char('_'), QLatin1Char('.'))},
    };
}

TMAboutRows TFormAboutDlg::NationalSettingsRows(const QLocale &ALocale)
{
    // The date separator and the short date format come from the program's own settings and the
    // other values from ALocale, so the two sources can differ on this tab.
    const TMFormatSettings &settings = FormatSettings();
    const QString shortTime = ALocale.timeFormat(QLocale::ShortFormat);
    const QString decimal = ALocale.decimalPoint();
    // Lists use a semicolon where the comma is the decimal separator.
    const QString list = decimal == QStringLiteral(",") ? QStringLiteral(";") : QStringLiteral(",");
    // For a Czech locale the decimal separator is a comma, so the list separator is a semicolon,
    // and the name cs_CZ is shown as cs-CZ.
    return {
        {QStringLiteral("Formátové nastavení"), QString(), true},
        {QStringLiteral("CurrencyString"), ALocale.currencySymbol()},
        {QStringLiteral("DateSeparator"), settings.DateSeparator},
        {QStringLiteral("TimeSeparator"), FirstSeparator(shortTime)},
        {QStringLiteral("ListSeparator"), list},
        {QStringLiteral("ShortDateFormat"), settings.ShortDateFormat},
        {QStringLiteral("LongDateFormat"), ALocale.dateFormat(QLocale::LongFormat)},
        {QStringLiteral("TimeAMString"), ALocale.amText()},
        {QStringLiteral("TimePMString"), ALocale.pmText()},
        {QStringLiteral("ShortTimeFormat"), shortTime},
        {QStringLiteral("LongTimeFormat"), ALocale.timeFormat(QLocale::LongFormat)},
        {QStringLiteral("ThousandSeparator"), ALocale.groupSeparator()},
        {QStringLiteral("DecimalSeparator"), decimal},
        {QStringLiteral("NormalizedLocaleName"), ALocale.name().replace(QLatin1Char('_'), QLatin1Char('-'))},
    };
}

void ShowAbout()
{
    TFormAboutDlg dialog;
    // Filling comes before showing: if it raises, no box appears and the local dialog is destroyed
    // on the way out.
    dialog.Fill(DM1());
    dialog.ShowModal();
}

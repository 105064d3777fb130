// The About box over a real database, disconnected and connected, and the
// single character map with its copy to the clipboard.
#include "core/UAbout.h"
#include "core/UCharMap.h"
#include "core/UMLocaleCorrect.h"
#include "tests/core/CoreTestApp.h"
#include "tests/core/dm1_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>

#include <optional>

namespace {

// The value of the row captioned ACaption, none when the grid lacks it.
std::optional<QString> RowValue(const QTreeWidget *AGrid, const QString &ACaption)
{
    // Looks at the direct children of each category and returns the first match. An empty result
    // means the row is missing, which differs from a row whose value is empty.
    for (int top = 0; top < AGrid->topLevelItemCount(); ++top) {
        const QTreeWidgetItem *category = AGrid->topLevelItem(top);
        for (int child = 0; child < category->childCount(); ++child)
            if (category->child(child)->text(0) == ACaption)
                return category->child(child)->text(1);
    }
    return std::nullopt;
}

const QString DatabaseRows[] = {QStringLiteral("Verze Firebird SQL serveru"), QStringLiteral("Verze ODS databáze"),
                                QStringLiteral("Verze databáze")};

class AboutBoxTest : public DM1Test
{
protected:
    void SetUp() override
    {
        // The application must exist before a test builds its dialog, since Qt aborts when a
        // widget is created without one.
        EnsureWidgetApp();
        DM1Test::SetUp();
    }
};

TEST_F(AboutBoxTest, DisconnectedShowsEditionAndClientLibraryButNoDatabaseRows)
{
    TFormAboutDlg dialog;
    dialog.Fill(DM.get());
    const QTreeWidget *grid = dialog.cxvgProgramVersions;

    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("O aplikaci"));
    EXPECT_EQ(dialog.cxPCVersions->currentIndex(), 0);
    EXPECT_EQ(RowValue(grid, QStringLiteral("TARU")), QStringLiteral("Lokální verze"));
    // The test program's folder holds no launcher: the box still fills.
    EXPECT_EQ(RowValue(grid, QStringLiteral("Rovanta")), QStringLiteral("nenalezen"));
    // The row is captioned with the running executable's own file name, so the expected caption is
    // taken from the application and not written out.
    const auto program = RowValue(grid, QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    ASSERT_TRUE(program.has_value());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+\\.\\d+$")).match(*program).hasMatch()) << program->toStdString();
    bool clientLibrary = false;
    // The client library is looked for in the second category by the start of its caption, because
    // the rest of the file name may differ between systems.
    for (int child = 0; child < grid->topLevelItem(1)->childCount(); ++child) {
        const QTreeWidgetItem *row = grid->topLevelItem(1)->child(child);
        if (row->text(0).startsWith(QStringLiteral("libfbclient")))
            clientLibrary = row->text(1).contains(QStringLiteral("Firebird"));
    }
    EXPECT_TRUE(clientLibrary);
    for (const QString &caption : DatabaseRows)
        EXPECT_FALSE(RowValue(grid, caption).has_value()) << caption.toStdString();
}

TEST_F(AboutBoxTest, ServerEditionShownWhileDisconnected)
{
    // The edition is read when the dialog is filled, so the setting has to change before Fill.
    Registry->SetDBIsEmbedded(false);
    TFormAboutDlg dialog;
    dialog.Fill(DM.get());
    EXPECT_EQ(RowValue(dialog.cxvgProgramVersions, QStringLiteral("TARU")), QStringLiteral("Síťová verze"));
    for (const QString &caption : DatabaseRows)
        EXPECT_FALSE(RowValue(dialog.cxvgProgramVersions, caption).has_value());
}

TEST_F(AboutBoxTest, ConnectedAddsServerStructureAndDatabaseVersions)
{
    Login();
    ASSERT_TRUE(DM->GetConnected());
    TFormAboutDlg dialog;
    dialog.Fill(DM.get());
    const QTreeWidget *grid = dialog.cxvgProgramVersions;

    const auto server = RowValue(grid, DatabaseRows[0]);
    ASSERT_TRUE(server.has_value());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^3\\.\\d+\\.\\d+\\.\\d+$")).match(*server).hasMatch())
        << server->toStdString();
    // Firebird 3 writes on-disk structure 12.0.
    EXPECT_EQ(RowValue(grid, DatabaseRows[1]), QStringLiteral("12.0"));
    const auto database = RowValue(grid, DatabaseRows[2]);
    ASSERT_TRUE(database.has_value());
    EXPECT_FALSE(database->isEmpty());
    EXPECT_EQ(*database, DM->DBVersion().GetAsString(3));

    // Logged out again, the rows go.
    DM->DBDisconnect(false);
    // The same dialog is filled a second time, so Fill has to rebuild the grid. Rows left over
    // from the connected fill would still be found below.
    dialog.Fill(DM.get());
    for (const QString &caption : DatabaseRows)
        EXPECT_FALSE(RowValue(grid, caption).has_value());
}

TEST_F(AboutBoxTest, ComponentTabListsTheLinkedLibrariesWithVersions)
{
    TFormAboutDlg dialog;
    dialog.Fill(DM.get());
    for (const char *library :
         {"Platforma", "Qt", "Firebird", "QScintilla", "libxlsxwriter", "libarchive", "zlib", "bzip2", "OpenSSL", "Boost"}) {
        const auto value = RowValue(dialog.cxvgComponentVersions, QString::fromLatin1(library));
        ASSERT_TRUE(value.has_value()) << library;
        // The libraries' versions change with the build, so one digit anywhere in the value is
        // enough. Qt alone is compared exactly, with the version loaded at run time.
        EXPECT_TRUE(value->contains(QRegularExpression(QStringLiteral("\\d")))) << library << ": " << value->toStdString();
    }
    EXPECT_EQ(RowValue(dialog.cxvgComponentVersions, QStringLiteral("Qt")), QString::fromLatin1(qVersion()));
}

TEST_F(AboutBoxTest, NationalTabShowsTheCzechFormatSettings)
{
    // A default-constructed QLocale copies the current default, so this has to stand before
    // SetAppLocale. It is put back at the end because the locale outlives the test.
    const QLocale previous;
    SetAppLocale(CzechLocale());
    TFormAboutDlg dialog;
    dialog.Fill(DM.get());
    const QTreeWidget *grid = dialog.cxvgNationalSettings;
    const struct
    {
        const char *Name;
        QString Value;
    } cases[] = {
        {"DecimalSeparator", QStringLiteral(",")},
        {"ListSeparator", QStringLiteral(";")},
        {"DateSeparator", QStringLiteral(".")},
        {"TimeSeparator", QStringLiteral(":")},
        {"CurrencyString", QStringLiteral("Kč")},
        {"NormalizedLocaleName", QStringLiteral("cs-CZ")},
        {"ShortDateFormat", FormatSettings().ShortDateFormat},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RowValue(grid, QString::fromLatin1(c.Name)), c.Value) << c.Name;
    // For these names it is enough that the row exists; their values are not compared.
    for (const char *name : {"LongDateFormat", "TimeAMString", "TimePMString", "ShortTimeFormat", "LongTimeFormat",
                             "ThousandSeparator"})
        EXPECT_TRUE(RowValue(grid, QString::fromLatin1(name)).has_value()) << name;
    SetAppLocale(previous);
}

TEST_F(AboutBoxTest, ShowAboutOpensWithoutLauncherAndClosesWithOK)
{
    // ShowAbout takes no argument, so the data module is set globally first. It is cleared again
    // after the call, so that no pointer to the fixture's module stays behind.
    SetDM1(DM.get());
    bool shown = false;
    // The click must be queued before ShowAbout, which does not return until the box closes. The
    // zero timer fires once the dialog's own event loop runs, finds the visible About box among
    // the top-level widgets and presses OK.
    QTimer::singleShot(0, [&shown] {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *dialog = qobject_cast<TFormAboutDlg *>(widget); dialog && dialog->isVisible()) {
                shown = true;
                dialog->findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
            }
    });
    EXPECT_NO_THROW(ShowAbout());
    SetDM1(nullptr);
    EXPECT_TRUE(shown);
    // A missing launcher is shown in the grid and must not raise a message box.
    EXPECT_TRUE(Questions.Asked.empty());
}

class CharMapTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureWidgetApp(); }
    // The open map is shared by the whole process, so one left open would be handed to the next
    // test. With none open the call just returns false.
    void TearDown() override { CloseCharMap(); }
};

TEST_F(CharMapTest, OneMapAtATimeClosedWithItsOwner)
{
    // Created on the heap because the test deletes the owner itself, halfway through.
    auto *owner = new QWidget;
    owner->show();
    TFormCharMap *map = ShowCharMap(owner);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->windowTitle(), QStringLiteral("Mapa znaků"));
    EXPECT_EQ(map->parentWidget(), owner);
    EXPECT_TRUE(map->windowFlags().testFlag(Qt::Tool));
    EXPECT_EQ(ShowCharMap(owner), map);
    EXPECT_EQ(CharMap(), map);
    EXPECT_EQ(owner->findChildren<TFormCharMap *>().size(), 1);

    // Qt deletes a widget's children with it, so the map goes too. CharMap must then return null
    // and not the address of the freed map.
    delete owner;
    EXPECT_EQ(CharMap(), nullptr);
    EXPECT_FALSE(CloseCharMap());
}

TEST_F(CharMapTest, CloseCharMapFreesTheOpenMap)
{
    QWidget owner;
    // A QPointer turns null when its object is destroyed, so the test can ask about the map after
    // it is gone.
    QPointer<TFormCharMap> map = ShowCharMap(&owner);
    EXPECT_TRUE(CloseCharMap());
    EXPECT_TRUE(map.isNull());
    EXPECT_FALSE(CloseCharMap());
    // A new one opens afterwards.
    EXPECT_NE(ShowCharMap(&owner), nullptr);
}

TEST_F(CharMapTest, CloseActionFreesTheMap)
{
    QWidget owner;
    QPointer<TFormCharMap> map = ShowCharMap(&owner);
    map->ActnClose->trigger();
    // The close action frees the map through a deferred delete, which waits for the event loop. No
    // loop runs here, so the event is delivered by hand; CloseCharMap in the test above needs no
    // such step.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(map.isNull());
    EXPECT_EQ(CharMap(), nullptr);
}

TEST_F(CharMapTest, CopyAndDoubleClickPutTheSelectedCharacterOnTheClipboard)
{
    QWidget owner;
    TFormCharMap *map = ShowCharMap(&owner);
    QClipboard *clipboard = QGuiApplication::clipboard();

    // A known text goes in first, so that an unwanted copy, even of an empty string, would show.
    clipboard->setText(QStringLiteral("před"));
    map->JvCharMap1->clearSelection();
    map->actnCopy->trigger();
    EXPECT_EQ(clipboard->text(), QStringLiteral("před")) << "nothing selected, nothing copied";

    const struct
    {
        char32_t Code;
        QString Text;
    } cases[] = {{U'°', QStringLiteral("°")}, {U'⌀', QStringLiteral("⌀")}, {U'Ø', QStringLiteral("Ø")},
                 {U'±', QStringLiteral("±")}};
    for (const auto &c : cases) {
        ASSERT_TRUE(map->SetSelectedChar(c.Code)) << c.Text.toStdString();
        map->actnCopy->trigger();
        EXPECT_EQ(clipboard->text(), c.Text);
    }

    ASSERT_TRUE(map->SetSelectedChar(U'µ'));
    // Emitting the signal runs the connected slots at once, so the clipboard can be checked on the
    // next line.
    emit map->JvCharMap1->itemDoubleClicked(map->JvCharMap1->currentItem());
    EXPECT_EQ(clipboard->text(), QStringLiteral("µ"));
    // This code point lies above U+FFFF and is not in the map; SetSelectedChar reports that by
    // returning false.
    EXPECT_FALSE(map->SetSelectedChar(0x1F600));
}

} // namespace

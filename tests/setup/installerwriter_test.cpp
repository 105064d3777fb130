/*
 * Tests the functions that write to the installer's windows and the progress sink built on them.
 * The calls go to whichever host is set; a TFakeSetupHost takes that place while it lives and
 * records the text, visibility and position of each window and the number of message pumps. The
 * last test removes the host to show that writing then does nothing.
 */
#include "setup/impl/UInstallerWriter.h"
#include "tests/setup/FakeSetupHost.h"
#include "tests/support/ErrorOf.h"

#include <gtest/gtest.h>

using testsupport::ErrorOf;

namespace {

constexpr SetupWindowId Memo = 11;
constexpr SetupWindowId Label = 12;
constexpr SetupWindowId Bar = 13;

// Lines are appended one call at a time to a memo that holds Before, and the memo must end as
// After.
struct MemoCase
{
    const char *Before;
    QList<const char *> Lines;
    const char *After;
};

void PrintTo(const MemoCase &c, std::ostream *os)
{
    *os << "memo \"" << QString::fromUtf8(c.Before).toStdString() << "\" + " << c.Lines.size() << " lines";
}

class MemoAppendTest : public ::testing::TestWithParam<MemoCase>
{
};

TEST_P(MemoAppendTest, EveryCallStartsANewLine)
{
    TFakeSetupHost host;
    host.Controls[Memo].Text = QString::fromUtf8(GetParam().Before);
    for (const char *line : GetParam().Lines)
        AppendMemoLine(Memo, QString::fromUtf8(line));
    // A memo that is empty or ends with a break gets the line and then a break. One that ends
    // inside a line gets the break first and none after it: A and B give A, break, B. A following
    // call again finds no break at the end.
    EXPECT_EQ(host.Controls[Memo].Text, QString::fromUtf8(GetParam().After));
    EXPECT_EQ(host.Pumps, GetParam().Lines.size());
}

INSTANTIATE_TEST_SUITE_P(Memo, MemoAppendTest,
                         ::testing::Values(MemoCase{"", {"A", "B"}, "A\r\nB\r\n"},
                                           MemoCase{"A", {"B"}, "A\r\nB"},
                                           MemoCase{"A\r\n", {"B"}, "A\r\nB\r\n"},
                                           MemoCase{"", {""}, "\r\n"},
                                           // An empty text after a line without a break adds only the break.
                                           MemoCase{"A", {"", "C"}, "A\r\nC\r\n"},
                                           MemoCase{"Řádek", {"Další řádek"}, "Řádek\r\nDalší řádek"}));

TEST(InstallerWriterTest, LabelProgressAndMissingControls)
{
    TFakeSetupHost host;
    SetWindowTextPump(Label, QStringLiteral("Obnovuji databázi"));
    EXPECT_EQ(host.Controls[Label].Text, QStringLiteral("Obnovuji databázi"));
    ClearWindowText(Label);
    EXPECT_EQ(host.Controls[Label].Text, QString());
    // Setting the position also shows the bar; nothing made it visible before.
    SetProgressBarPos(Bar, 40);
    EXPECT_TRUE(host.Controls[Bar].Visible);
    EXPECT_EQ(host.Controls[Bar].Position, 40);
    ShowWindowPump(Bar, false);
    EXPECT_FALSE(host.Controls[Bar].Visible);
    // One pump for each of the four calls above: setting the text, clearing it, moving the bar and
    // hiding it.
    EXPECT_EQ(host.Pumps, 4);

    // A missing control (id 0) only pumps.
    SetProgressBarPos(0, 50);
    ShowWindowPump(0, true);
    AppendMemoLine(0, QStringLiteral("x"));
    SetWindowTextPump(0, QStringLiteral("x"));
    // contains is used because reading Controls[0] would itself create the entry.
    EXPECT_FALSE(host.Controls.contains(0));
    EXPECT_EQ(host.Pumps, 8);

    // The doubled percent sign comes out as a single one.
    AppendMemoLineFmt(Memo, QStringLiteral("Soubor %s: %d%% hotovo"), {ScriptValue(QStringLiteral("a.dll")), ScriptValue(40)});
    EXPECT_EQ(host.Controls[Memo].Text, QStringLiteral("Soubor a.dll: 40% hotovo\r\n"));
}

TEST(InstallerWriterTest, ProgressSinkWritesMessagesOnly)
{
    TFakeSetupHost host;
    bool moduleGone = false;
    // The sink asks this function at each IsAborted, so a later change of moduleGone is seen.
    TMDBProgress progress(Memo, [&] { return moduleGone; });
    // The kinds that are not written also return true, so the running operation goes on.
    EXPECT_TRUE(progress.ShowProgress(pkProgress, 50, QStringLiteral("procenta")));
    EXPECT_TRUE(progress.ShowProgress(pkError, 0, QStringLiteral("chyba")));
    EXPECT_EQ(host.Controls[Memo].Text, QString());
    EXPECT_TRUE(progress.ShowProgress(pkMsg, 0, QStringLiteral("zpráva")));
    EXPECT_TRUE(progress.ShowProgress(pkMsgProgress, 10, QStringLiteral("obojí")));
    EXPECT_EQ(host.Controls[Memo].Text, QStringLiteral("zpráva\r\nobojí\r\n"));
    EXPECT_FALSE(progress.IsAborted());
    moduleGone = true;
    EXPECT_TRUE(progress.IsAborted());
}

TEST(InstallerWriterTest, WithoutAHostNothingIsWrittenAndAWrongTableIsRefused)
{
    SetSetupHost(nullptr);
    AppendMemoLine(Memo, QStringLiteral("x"));
    EXPECT_FALSE(HasSetupHost());
    // The size is right and the version is not, so the version alone causes the refusal. The table
    // is not kept afterwards.
    SetupHostV1 table{};
    table.Size = sizeof(SetupHostV1);
    table.Version = 2;
    EXPECT_EQ(ErrorOf([&] { SetSetupHost(&table); }), QStringLiteral("Nepodporovaná verze rozhraní instalátoru"));
    EXPECT_FALSE(HasSetupHost());
}

} // namespace

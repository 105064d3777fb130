// Czech texts of the user interface and the progress-bar marquee.
#include "core/UMcxEditorsClassHelpers.h"
#include "core/cxStringCZ.h"
#include "tests/core/CoreTestApp.h"

#include <QProgressBar>

#include <gtest/gtest.h>

// Checks the text lookup by key, the parsing of INI-like text by locale section, the Czech texts
// installed into the running application, and the marquee switch of a progress bar. The first two
// tests use a localizer of their own and need no application. The last two call EnsureWidgetApp
// first, because a widget cannot exist without one.
TEST(UIHelpersTest, CzechTextsComeFromTheResource)
{
    TMUILocalizer localizer;
    localizer.LoadFromResource(CzechLocaleId);
    EXPECT_EQ(localizer.Locale(), 1029);
    EXPECT_EQ(localizer.Text(QStringLiteral("cxNavigatorHint_Append")), QStringLiteral("Přidat záznam"));
    EXPECT_EQ(localizer.Text(QStringLiteral("neznamy"), QStringLiteral("výchozí")), QStringLiteral("výchozí"));
    // Only the asked section counts.
    localizer.LoadFromResource(1033);
    // Zero also shows that a second load drops the entries of the first.
    EXPECT_EQ(localizer.Count(), 0);
}

TEST(UIHelpersTest, IniLinesOfTheAskedSectionOnly)
{
    TMUILocalizer localizer;
    // A stands in all three sections, so mixing them up would give Add or Hinzufügen.
    localizer.Load(QStringLiteral("[1033]\nA = \"Add\"\n[1029]\n; comment\nA = \"Přidat\"\nB=\"a = b\"\nC = bez uvozovek\n"
                                  "[1031]\nA = \"Hinzufügen\"\n"),
                   1029);
    EXPECT_EQ(localizer.Count(), 3);
    EXPECT_EQ(localizer.Text(QStringLiteral("A")), QStringLiteral("Přidat"));
    // The line is split at its first equals sign, and the outer quotes go.
    EXPECT_EQ(localizer.Text(QStringLiteral("B")), QStringLiteral("a = b"));
    EXPECT_EQ(localizer.Text(QStringLiteral("C")), QStringLiteral("bez uvozovek"));
}

TEST(UIHelpersTest, QtDialogsSpeakCzech)
{
    EnsureWidgetApp();
    ASSERT_TRUE(InitCzechUITexts(*QCoreApplication::instance()));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Zrušit"));
    EXPECT_EQ(UILocalizer().Text(QStringLiteral("scxGridNoDataInfoText")), QStringLiteral("<Žádná data k zobrazení>"));
}

TEST(UIHelpersTest, MarqueeSwitchesOnlyOnChange)
{
    EnsureWidgetApp();
    QProgressBar bar;
    bar.setRange(0, 100);
    bar.setValue(40);
    EXPECT_TRUE(TMcxProgressBarHelper::SetMarquee(bar, false, 5));
    EXPECT_EQ(bar.value(), 40); // already off: untouched
    EXPECT_TRUE(TMcxProgressBarHelper::SetMarquee(bar, true, 5));
    EXPECT_TRUE(TMcxProgressBarHelper::IsMarquee(bar));
    EXPECT_TRUE(TMcxProgressBarHelper::SetMarquee(bar, true, 5));
    EXPECT_TRUE(TMcxProgressBarHelper::IsMarquee(bar));
    EXPECT_TRUE(TMcxProgressBarHelper::SetMarquee(bar, false, 5));
    EXPECT_FALSE(TMcxProgressBarHelper::IsMarquee(bar));
    // The range set before the marquee has to come back with it off.
    EXPECT_EQ(bar.maximum(), 100);
}

// A list of welders imported without the options dialog and with every
// exam kind, whatever the held module chose before (its choice is kept for
// its other users), against the national body's stand-in on the Firebird
// server. Skipped without a server.

#include "tests/registers/anb_fixture.h"

#include "examrules/UMEWelderPersonData.h"
#include "registers/USelectOnlineExamsImport.h"
#include "registers/UWelderIDsOnline.h"

TEST_F(ANBTest, AllKindsImportsEveryExamKindWithoutTheOptionsDialog)
{
    ANB_REQUIRE_SERVER();
    AddLocalWelder(11, QStringLiteral("1970-01-15"), QStringLiteral("A0001"), QStringLiteral("STASTNY"));
    // A use held by a window whose earlier dialog left every exam kind out.
    TDMANB *module = GetDMANB(true);
    module->SetMoveD705Zakladni(false);
    module->SetMoveD705Zaskoleni(false);
    module->SetMoveD710(false);
    module->SetMoveDEN(false);
    module->SetMoveDTNZ(false);
    int dialogs = 0;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *options = qobject_cast<TFormSelectOnlineExamsImport *>(w); options && w->isVisible()) {
                ++dialogs;
                options->SetModalResult(mrCancel);
            }
    });
    watch.start();
    TMEWeldersPersonData list;
    list.Add(TMEWelderIDRec(11));
    int errors = -1;
    EXPECT_EQ(AssignWelderIDsOnline(list, errors, TMOnlineImportKinds::AllKinds), 1);
    watch.stop();
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(dialogs, 0);
    for (const char *table : {"DTNZ", "D705", "D705ZASKOLENI", "D710", "DEN"})
        EXPECT_GT(Value(QStringLiteral("select count(*) from %1 where IDSVARECE = 11").arg(QString::fromLatin1(table))).toInt(), 0)
            << table;
    EXPECT_FALSE(module->MoveDTNZ() || module->MoveD705Zakladni() || module->MoveD705Zaskoleni() || module->MoveD710() ||
                 module->MoveDEN())
        << "the module keeps its own choice";
}

// The trained-worker and basic-course windows open from the main window's
// menu on a real database, once each.
#include "exam_window_fixture.h"

#include "core/UMAppOpeners.h"
#include "core/UMain.h"
#include "protocols/UZkouska705Delnik.h"
#include "protocols/UZkouska705Zakladni.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>

TEST_F(ExamWindowTest, TheCourseWindowsOpenFromTheMainMenu)
{
    Exec(QStringLiteral("insert into SKOLY (ZO, DIVIZE, EVCISLO) values (1, 0, 3)"));
    Presets->OpenDatasets(true);
    auto main = std::make_unique<TMainForm>(QStringList{});
    main->SetDataModule(DM.get());
    // The openers are assigned before any action runs, since the actions reach the windows through
    // them.
    main->Openers().ShowDelnici = ShowDelnici;
    main->Openers().ShowZakladni = ShowZakladni;
    // ActionDelnici runs twice. The second run must not add a window, so two classes are expected
    // from three actions.
    for (const char *name : {"ActionDelnici", "ActionZakladni", "ActionDelnici"}) {
        SCOPED_TRACE(name);
        QAction *action = main->Action(QString::fromLatin1(name));
        ASSERT_NE(action, nullptr);
        main->ExecuteAction(action);
    }
    QStringList classes;
    for (QMdiSubWindow *window : main->MDIArea()->subWindowList())
        classes << QString::fromLatin1(window->widget()->metaObject()->className());
    // Sorting makes the comparison independent of the order in which the area lists its windows.
    classes.sort();
    EXPECT_EQ(classes, (QStringList{QStringLiteral("TFormDelnik"), QStringLiteral("TFormZakladni")}));
    // The streamed text is evaluated on failure alone, so front() is not called on an empty list.
    EXPECT_TRUE(Questions.Asked.empty()) << Questions.Asked.front().Text.toStdString();
    // The main window holds a plain pointer to the fixture's data module, so it is destroyed
    // first.
    main.reset();
}

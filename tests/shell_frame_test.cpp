// The main frame: the close and exit guards, command enablement, the stored look, the
// minimum size, the key filter, help, the status line, and the view that keeps the pane
// at its client area.
#include "app/app_mutex.h"
#include "app/display_check.h"
#include "app/main_frame.h"
#include "app/tolvane_mysql_app.h"
#include "app/tolvane_mysql_view.h"
#include "app/visual_manager.h"
#include "platform/message_box.h"
#include "platform/status_line.h"
#include "platform/system_paths.h"
#include "saving/shell_open.h"
#include "support/test_env.h"
#include "support/user_settings_folder.h"
#include "ui/about_box_dlg.h"
#include "ui/main_pane_dlg.h"
#include "ui/ui_state.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSettings>
#include <QStatusBar>
#include <QStyle>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>
#include <memory>

using PaneCommand = CMainFrame::PaneCommand;

// Receives what the frame asks the desktop to open.
class UrlSink : public QObject
{
    Q_OBJECT
public:
    // Every URL passed to open, in arrival order. The banner test expects none after a click
    // outside the area and exactly one after a click inside it.
    QList<QUrl> urls;
public slots:
    // QDesktopServices::setUrlHandler calls this by its name, "open", so it must stay a slot with
    // this exact name and a single QUrl parameter.
    void open(const QUrl &url) { urls << url; }
};
using KeyAction = CMainFrame::KeyAction;

namespace {
// Every test gets its own settings file in a temporary folder, never the user's.
class ShellFrame : public ::testing::Test
{
protected:
    // Points the settings at the fixture's temporary folder. It also swaps the modal runner and
    // shell opener for recorders, so dialogs and opened targets are logged instead of shown or
    // launched.
    void SetUp() override
    {
        UseUserSettingsFolder(m_settingsDir.path());
        // Each dialog is logged under its meta-object class name, which is why tests compare
        // against a class name string. Returning 1 counts the dialog as accepted.
        CMainFrame::SetModalRunner([this](QDialog &dialog) {
            m_dialogs << QString::fromLatin1(dialog.metaObject()->className());
            return 1;
        });
        // Every target is reported as opened. Only the target is kept; the second argument is
        // ignored.
        SetShellOpener([this](const QString &target, const QString &) {
            m_opened << target;
            return true;
        });
    }

    // The frame is destroyed before the hooks are cleared, so anything shown or opened during its
    // teardown still goes to the recorders.
    void TearDown() override
    {
        m_frame.reset();
        CMainFrame::SetModalRunner({});
        SetShellOpener({});
    }

    // Reads the look from a freshly opened settings object, so it shows what the frame wrote
    // rather than what the frame holds in memory.
    QVariant StoredLook()
    {
        return OpenAppSettings()->value(QStringLiteral("ApplicationLook"));
    }

    // Any previous frame is destroyed when it is replaced. The hook is installed after Create, so
    // every pane command sent later lands in m_commands. EXPECT rather than ASSERT lets the test
    // go on even if Create fails.
    CMainFrame &MakeFrame()
    {
        m_frame = std::make_unique<CMainFrame>();
        EXPECT_TRUE(m_frame->Create());
        m_frame->SetPaneCommandHook([this](PaneCommand c) { m_commands.push_back(c); });
        return *m_frame;
    }

    // "Loaded" is modelled as m_nRecoverCount being 1 or 0. The pane comes into being with a
    // frame, so this must follow MakeFrame, and the ASSERT stops the current test if it does not.
    void SetPaneState(bool loaded, bool retrieving)
    {
        ASSERT_NE(g_pMainPane, nullptr);
        g_pMainPane->m_nRecoverCount = loaded ? 1 : 0;
        g_pMainPane->m_bRetrieving = retrieving;
    }

    // Lives as long as the fixture, so the settings file survives across all frames made within
    // one test.
    ScopedTempDir m_settingsDir;
    std::unique_ptr<CMainFrame> m_frame;
    // Pane commands in the order the hook received them. Tests clear it between phases.
    std::vector<PaneCommand> m_commands;
    QStringList m_dialogs;
    QStringList m_opened;
};
} // namespace

// Each case builds a fresh frame with its own scripted boxes and expects exactly one box. When
// idle it is the exit question. While retrieving it is a refusal, which has the Error icon from
// the close box and no icon from the exit command.
TEST_F(ShellFrame, CloseAndExitGuards)
{
    struct Case
    {
        const char *name;
        bool retrieving;
        int answer;     // to the exit question
        bool viaExit;   // the exit command (Alt+X, Ctrl+X) rather than the close box
        // Checked as the frame no longer being visible, because a completed close hides the
        // window.
        bool closes;
        MsgIcon refusalIcon;
    };
    // In the retrieving cases the answer is IDYES yet the frame must stay open: the refusal comes
    // before any question, so the answer is never used.
    const Case cases[] = {
        {"close box, idle, Yes", false, IDYES, false, true, MsgIcon::None},
        {"close box, idle, No", false, IDNO, false, false, MsgIcon::None},
        {"close box, retrieving", true, IDYES, false, false, MsgIcon::Error},
        {"exit, idle, Yes", false, IDYES, true, true, MsgIcon::None},
        {"exit, idle, No", false, IDNO, true, false, MsgIcon::None},
        {"exit, retrieving", true, IDYES, true, false, MsgIcon::None},
    };
    for (const Case &c : cases) {
        // Declared inside the loop so each case starts with an empty record of shown boxes.
        CScriptedMessageBoxes boxes;
        boxes.Answer(QStringLiteral("Do you really want to exit ?"), c.answer);
        CMainFrame &frame = MakeFrame();
        frame.show();
        // Set after MakeFrame because the pane only exists once a frame does. Loaded stays false,
        // since only retrieving decides which guard fires here.
        SetPaneState(false, c.retrieving);
        if (c.viaExit)
            frame.OnExit();
        else
            frame.close();
        EXPECT_EQ(!frame.isVisible(), c.closes) << c.name;
        const auto shown = boxes.boxes();
        ASSERT_EQ(shown.size(), 1u) << c.name;
        if (c.retrieving) {
            EXPECT_EQ(shown[0].text, QStringLiteral("Stop Data retrieving process before exit")) << c.name;
            EXPECT_EQ(shown[0].icon, c.refusalIcon) << c.name;
            EXPECT_EQ(shown[0].buttons, MsgButtons::Ok) << c.name;
        } else {
            EXPECT_EQ(shown[0].text, QStringLiteral("Do you really want to exit ?")) << c.name;
            EXPECT_EQ(shown[0].icon, MsgIcon::Question) << c.name;
            EXPECT_EQ(shown[0].buttons, MsgButtons::YesNo) << c.name;
        }
        // Clears retrieving before the frame is destroyed, so no guard state carries into the next
        // case's frame.
        SetPaneState(false, false);
        m_frame.reset();
    }
}

// With a database loaded and retrieving, Alt+X, Ctrl+X and the menu's Exit each meet a refusal
// once, and the frame stays open. The keys take the exit command's path (no icon); the menu action
// takes the close box's path (Error icon).
TEST_F(ShellFrame, ExitKeysAndMenuExitMeetTheGuards)
{
    CScriptedMessageBoxes boxes;
    CMainFrame &frame = MakeFrame();
    frame.show();
    SetPaneState(true, true);
    // Keys go to the toolbar so the frame's key filter sees them, not the pane's.
    QTest::keyClick(frame.m_toolBar, Qt::Key_X, Qt::AltModifier);
    QTest::keyClick(frame.m_toolBar, Qt::Key_X, Qt::ControlModifier);
    frame.m_actExit->trigger();
    const auto shown = boxes.boxes();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].icon, MsgIcon::None);
    EXPECT_EQ(shown[1].icon, MsgIcon::None);
    EXPECT_EQ(shown[2].icon, MsgIcon::Error); // the menu's Exit goes through the close box's guard
    EXPECT_TRUE(frame.isVisible());
    SetPaneState(false, false);
}

TEST_F(ShellFrame, CloseWithoutPromptAsksNothing)
{
    CScriptedMessageBoxes boxes;
    CMainFrame &frame = MakeFrame();
    frame.show();
    // The global command interface must be this frame, since the pane reaches the frame through
    // it.
    ASSERT_EQ(g_pMainWnd, static_cast<CMainWndCommands *>(&frame));
    g_pMainWnd->CloseWithoutPrompt(); // the pane's Cancel, after its own question
    EXPECT_FALSE(frame.isVisible());
    // No box at all: when the pane cancels, the question is the pane's own, not the frame's.
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(ShellFrame, SaveAndAddFolderFollowTheLoadedState)
{
    CMainFrame &frame = MakeFrame();
    // Loaded: Save is on and Add Folder off; otherwise the other way round. Each command
    // reaches the pane only while it is on.
    const struct
    {
        bool loaded;
        // The only command expected after calling both Save and Add Folder, because the disabled
        // one must not reach the pane. Add Folder reaches the pane as Browse.
        PaneCommand command;
    } cases[] = {{false, PaneCommand::Browse}, {true, PaneCommand::Save}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.loaded ? "loaded" : "not loaded");
        m_commands.clear();
        SetPaneState(c.loaded, false);
        // Enablement is recomputed here from the pane state set just before, so it must follow
        // SetPaneState.
        frame.UpdateCommandUI();
        EXPECT_EQ(frame.m_actSave->isEnabled(), c.loaded);
        EXPECT_EQ(frame.m_tbSave->isEnabled(), c.loaded);
        EXPECT_EQ(frame.m_actAddDbFolder->isEnabled(), !c.loaded);
        EXPECT_EQ(frame.m_tbAddDbFolder->isEnabled(), !c.loaded);
        // Both handlers are called directly, bypassing the disabled action and button, so the
        // handlers must check the state themselves for only one command to arrive.
        frame.OnFileSave();
        frame.OnAddDbFolder();
        EXPECT_EQ(m_commands, (std::vector<PaneCommand>{c.command}));
    }
    SetPaneState(false, false);
}

// Pins the window title, the menu texts with their shortcuts after a tab, the status tips, the
// toolbar name and the status line labels. It also checks that the frame registers its status bar
// and toolbar in the globals.
TEST_F(ShellFrame, MenuTextsAndPrompts)
{
    CMainFrame &frame = MakeFrame();
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("Dravolin for MySQL Database"));
    EXPECT_EQ(frame.m_actAddDbFolder->text(), QStringLiteral("Add db Folder\tCtrl+O"));
    EXPECT_EQ(frame.m_actSave->text(), QStringLiteral("&Save\tCtrl+S"));
    EXPECT_EQ(frame.m_actSave->statusTip(), QStringLiteral("Save MySQL Database Object(s)"));
    EXPECT_EQ(frame.m_actExit->text(), QStringLiteral("E&xit\tCtrl+X"));
    EXPECT_EQ(frame.m_actExit->statusTip(), QStringLiteral("Close Dravolin for MySQL Database"));
    EXPECT_EQ(frame.m_actAbout->text(), QStringLiteral("&About Dravolin for MySQL Database"));
    EXPECT_EQ(frame.m_actSoftwareHelp->text(), QStringLiteral("Software &Help"));
    EXPECT_EQ(frame.m_toolBar->windowTitle(), QStringLiteral("Standard"));
    // Exactly three toolbar actions, which are the three expected to carry pictures below.
    EXPECT_EQ(frame.m_toolBar->actions().size(), 3);
    // The three commands of the toolbar carry its pictures in the menus too; the others none.
    for (QAction *withPicture : {frame.m_actAddDbFolder, frame.m_actSave, frame.m_actSoftwareHelp})
        EXPECT_FALSE(withPicture->icon().isNull()) << withPicture->text().toStdString();
    for (QAction *withoutPicture : {frame.m_actExit, frame.m_actAbout})
        EXPECT_TRUE(withoutPicture->icon().isNull()) << withoutPicture->text().toStdString();
    // The message label starts with the idle text; the lock labels show fixed captions.
    EXPECT_EQ(frame.m_lblMessage->text(), QStringLiteral("Ready"));
    EXPECT_EQ(frame.m_lblCaps->text(), QStringLiteral("CAP"));
    EXPECT_EQ(frame.m_lblNum->text(), QStringLiteral("NUM"));
    EXPECT_EQ(frame.m_lblScroll->text(), QStringLiteral("SCRL"));
    EXPECT_EQ(g_pStatusBar, frame.m_statusBar);
    EXPECT_EQ(g_pToolBar, frame.m_toolBar);
}

// For each case the stored value is written or removed, then a new frame must hold the look, write
// it back, and apply the matching manager and style. An absent or non-numeric value falls back to
// 32838.
TEST_F(ShellFrame, StoredLookIsAppliedAndWrittenBack)
{
    struct Case
    {
        const char *name;
        QVariant stored; // invalid: absent
        int expectedLook;
        VisualManagerKind expectedManager;
        const char *expectedStyle;
    };
    // The manager an out-of-range value keeps is the one set by the case before it.
    const Case cases[] = {
        {"absent", QVariant(), 32838, VisualManagerKind::Zarnic2007, "fusion"},
        {"plain look", 32833, 32833, VisualManagerKind::Default, "windows"},
        {"out of range keeps the manager", 40000, 40000, VisualManagerKind::Default, "windows"},
        {"VS 2008", 32842, 32842, VisualManagerKind::VS2008, "fusion"},
        {"not a number", QStringLiteral("blue"), 32838, VisualManagerKind::Zarnic2007, "fusion"},
        {"second of the own looks", 32840, 32840, VisualManagerKind::Zarnic2007, "fusion"},
    };
    for (const Case &c : cases) {
        {
            // Scoped so this settings object is gone before the frame reads the value.
            auto settings = OpenAppSettings();
            if (c.stored.isValid())
                settings->setValue(QStringLiteral("ApplicationLook"), c.stored);
            else
                settings->remove(QStringLiteral("ApplicationLook"));
        }
        CMainFrame &frame = MakeFrame();
        EXPECT_EQ(frame.m_nAppLook, c.expectedLook) << c.name;
        // The write-back holds even for the fallback cases, so an absent or non-numeric entry ends
        // up stored as 32838.
        EXPECT_EQ(StoredLook().toInt(), c.expectedLook) << c.name;
        EXPECT_EQ(CurrentVisualManager(), c.expectedManager) << c.name;
        EXPECT_EQ(QApplication::style()->name().toLower(), QLatin1String(c.expectedStyle)) << c.name;
        // Destroyed before the next case writes its value, so each frame reads only the value set
        // for it.
        m_frame.reset();
    }
    // The settings live under the application's key and section.
    QSettings raw(QStringLiteral("Zavirize vov ArODA Daduduzo22"), QStringLiteral("Dravolin for MySQL Database"));
    // The last case wrote 32840, so the raw read under the section's key must return it. This
    // shows the frame writes under the application's own organisation and name.
    EXPECT_EQ(raw.value(QStringLiteral("Bldkjmfw2dktpe5/ApplicationLook")).toInt(), 32840);
}

// Every look id from 32833 to 32842 must map to a manager. The style name plus the window colour
// tells the looks apart, and the ids just outside that range are refused.
TEST_F(ShellFrame, LooksDifferVisibly)
{
    QSet<QString> seen;
    for (int id = 32833; id <= 32842; ++id) {
        SetDefaultVisualManager(id);
        VisualManagerKind kind;
        ASSERT_TRUE(VisualManagerForLook(id, &kind));
        // Style name and window background colour together form each look's visible signature.
        // Looks that share both collapse into one set entry.
        seen.insert(QApplication::style()->name() + QLatin1Char('/') +
                    QApplication::palette().color(QPalette::Window).name());
    }
    EXPECT_EQ(seen.size(), 7); // 32838 to 32841 share the program's own look
    EXPECT_FALSE(SetDefaultVisualManager(32832));
    EXPECT_FALSE(SetDefaultVisualManager(32843));
}

TEST(ShellFrameStatic, MinimumSizeByScreen)
{
    struct Case
    {
        QSize screen, minimum;
    };
    // The larger minimum, 1012x557, applies only when the screen is wider than 1024 and at least
    // 600 high. So 1025x600 gets it, while 1024x768 and 1025x599 get 850x526. A screen smaller
    // than the minimum, such as 800x600, still gets 850x526.
    const Case cases[] = {
        {{1024, 768}, {850, 526}},  {{1280, 1024}, {1012, 557}}, {{1280, 580}, {850, 526}},
        {{1025, 600}, {1012, 557}}, {{1025, 599}, {850, 526}},   {{800, 600}, {850, 526}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CMainFrame::MinimumTrackSize(c.screen), c.minimum) << c.screen.width() << "x" << c.screen.height();
}

TEST(ShellFrameStatic, KeyFilterByState)
{
    const auto Alt = Qt::KeyboardModifiers(Qt::AltModifier);
    const auto Ctrl = Qt::KeyboardModifiers(Qt::ControlModifier);
    struct Case
    {
        int key;
        Qt::KeyboardModifiers mods;
        KeyAction none, loaded, retrieving; // no database; loaded; loaded and retrieving
    };
    // O browses only with no database, and so does Ctrl+R, while Alt+R always recovers. Alt+C
    // cancels in every state but Ctrl+C does nothing. S with Alt or Ctrl does nothing unloaded,
    // saves when loaded, and stops while retrieving. Extra Shift is ignored, but Shift alone does
    // nothing.
    const Case cases[] = {
        {Qt::Key_O, Alt, KeyAction::Browse, KeyAction::None, KeyAction::None},
        {Qt::Key_R, Alt, KeyAction::Recover, KeyAction::Recover, KeyAction::Recover},
        {Qt::Key_C, Alt, KeyAction::Cancel, KeyAction::Cancel, KeyAction::Cancel},
        {Qt::Key_S, Alt, KeyAction::None, KeyAction::Save, KeyAction::Stop},
        {Qt::Key_B, Alt, KeyAction::Back, KeyAction::Back, KeyAction::Back},
        {Qt::Key_H, Alt, KeyAction::Help, KeyAction::Help, KeyAction::Help},
        {Qt::Key_A, Alt, KeyAction::About, KeyAction::About, KeyAction::About},
        {Qt::Key_X, Alt, KeyAction::Exit, KeyAction::Exit, KeyAction::Exit},
        {Qt::Key_S, Ctrl, KeyAction::None, KeyAction::Save, KeyAction::Stop},
        {Qt::Key_O, Ctrl, KeyAction::Browse, KeyAction::None, KeyAction::None},
        {Qt::Key_X, Ctrl, KeyAction::Exit, KeyAction::Exit, KeyAction::Exit},
        {Qt::Key_H, Ctrl, KeyAction::Help, KeyAction::Help, KeyAction::Help},
        {Qt::Key_R, Ctrl, KeyAction::Recover, KeyAction::None, KeyAction::None},
        {Qt::Key_B, Ctrl, KeyAction::Back, KeyAction::Back, KeyAction::Back},
        {Qt::Key_A, Ctrl, KeyAction::About, KeyAction::About, KeyAction::About},
        {Qt::Key_C, Ctrl, KeyAction::None, KeyAction::None, KeyAction::None},
        {Qt::Key_S, Qt::NoModifier, KeyAction::None, KeyAction::None, KeyAction::None},
        {Qt::Key_S, Qt::ShiftModifier, KeyAction::None, KeyAction::None, KeyAction::None},
        {Qt::Key_S, Alt | Qt::ShiftModifier, KeyAction::None, KeyAction::Save, KeyAction::Stop},
        {Qt::Key_F4, Alt, KeyAction::None, KeyAction::None, KeyAction::None},
        {Qt::Key_1, Ctrl, KeyAction::None, KeyAction::None, KeyAction::None},
    };
    // Each key is tried in all three states. The retrieving state is always passed as loaded too,
    // since this table never asks about retrieving without a database.
    for (const Case &c : cases) {
        EXPECT_EQ(CMainFrame::DecideKeyAction(c.key, c.mods, false, false), c.none) << c.key;
        EXPECT_EQ(CMainFrame::DecideKeyAction(c.key, c.mods, true, false), c.loaded) << c.key;
        EXPECT_EQ(CMainFrame::DecideKeyAction(c.key, c.mods, true, true), c.retrieving) << c.key;
    }
}

TEST_F(ShellFrame, KeysReachTheFrameOnceAndLeaveThePanesKeysToThePane)
{
    CScriptedMessageBoxes boxes;
    CMainFrame &frame = MakeFrame();
    frame.show();
    // Waits until the window is exposed so key events reach a mapped widget.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    SetPaneState(false, false);

    // Outside the pane (the toolbar has the input): every frame key works, once.
    QTest::keyClick(frame.m_toolBar, Qt::Key_R, Qt::AltModifier);
    QTest::keyClick(frame.m_toolBar, Qt::Key_O, Qt::ControlModifier);
    QTest::keyClick(frame.m_toolBar, Qt::Key_S, Qt::ControlModifier); // nothing loaded: nothing
    QTest::keyClick(frame.m_toolBar, Qt::Key_A, Qt::AltModifier);
    // Ctrl+S added nothing with no database, and About opens a dialog rather than sending a
    // command. So only Recover and Browse arrive, once each.
    EXPECT_EQ(m_commands, (std::vector<PaneCommand>{PaneCommand::Recover, PaneCommand::Browse}));
    EXPECT_EQ(m_dialogs, QStringList{QStringLiteral("CAboutBoxDlg")});

    SetPaneState(true, true);
    m_commands.clear();
    QTest::keyClick(frame.m_toolBar, Qt::Key_S, Qt::AltModifier);
    QTest::keyClick(frame.m_toolBar, Qt::Key_R, Qt::ControlModifier); // loaded: nothing
    // Alt+S while retrieving becomes Stop.
    EXPECT_EQ(m_commands, (std::vector<PaneCommand>{PaneCommand::Stop}));

    // Inside the pane its own filter has the pane's keys; the frame adds Help, About and Exit.
    m_commands.clear();
    m_dialogs.clear();
    // Alt+B inside the pane is left to the pane's own filter, so the frame's hook records nothing.
    // Ctrl+A still opens About from the frame.
    QTest::keyClick(g_pMainPane, Qt::Key_B, Qt::AltModifier);
    QTest::keyClick(g_pMainPane, Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(m_commands.empty());
    EXPECT_EQ(m_dialogs, QStringList{QStringLiteral("CAboutBoxDlg")});
    SetPaneState(false, false);
}

TEST_F(ShellFrame, HelpOpensTheFileInTheCurrentFolder)
{
    ScopedTempDir cwd;
    const QString previous = QDir::currentPath();
    // The help path comes from the current folder, so the test moves into an empty temporary
    // folder first and restores the previous one at the end.
    ASSERT_TRUE(QDir::setCurrent(cwd.path()));
    CMainFrame &frame = MakeFrame();
    {
        CScriptedMessageBoxes boxes;
        frame.OnSoftwareHelp();
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text,
                  QStringLiteral("Dravolin for MySQLDatabase.chm file not exist, please reinstall software "));
        EXPECT_EQ(boxes.boxes()[0].icon, MsgIcon::Warning);
        EXPECT_EQ(boxes.boxes()[0].buttons, MsgButtons::Ok);
        EXPECT_TRUE(m_opened.isEmpty());
        // The stored path is the canonical folder plus a trailing separator, and it is set even
        // when the file is missing.
        EXPECT_EQ(frame.m_strHelpPath, QDir(cwd.path()).canonicalPath() + QLatin1Char('/'));
    }
    {
        // Windows names: the file is found whatever its case.
        QFile help(cwd.path() + QStringLiteral("/DRAVOLIN for MySQL Database.CHM"));
        // An empty file is enough here, since the recording opener never reads it.
        ASSERT_TRUE(help.open(QIODevice::WriteOnly));
        help.close();
        CScriptedMessageBoxes boxes;
        QTest::keyClick(frame.m_toolBar, Qt::Key_H, Qt::ControlModifier);
        // Ctrl+H and F1 from the toolbar, then F1 from the pane's folder edit, give the three
        // opens counted below.
        QTest::keyClick(frame.m_toolBar, Qt::Key_F1);
        // F1 in the pane reaches the frame's help too.
        ASSERT_NE(g_pMainPane, nullptr);
        QTest::keyClick(g_pMainPane->m_editFolder, Qt::Key_F1);
        EXPECT_TRUE(boxes.boxes().empty());
        ASSERT_EQ(m_opened.size(), 3);
        // The opened target resolves to the file created with different letter case, so the name
        // lookup ignores case.
        EXPECT_EQ(QFileInfo(m_opened[0]).canonicalFilePath(), QFileInfo(help).canonicalFilePath());
    }
    // The root folder gives the root plus the name, with no doubled separator.
    ASSERT_TRUE(QDir::setCurrent(QStringLiteral("/")));
    {
        CScriptedMessageBoxes boxes;
        frame.OnSoftwareHelp();
        // The root already ends in a separator, so none is appended.
        EXPECT_EQ(frame.m_strHelpPath, QStringLiteral("/"));
    }
    QDir::setCurrent(previous);
}

TEST_F(ShellFrame, LockIndicatorsFollowTheLockKeys)
{
    // On a platform that cannot report the lock states the indicators follow the keys.
    CMainFrame &frame = MakeFrame();
    frame.show();
    // Caps starts disabled. Each press of a lock key toggles its own label: the second Caps press
    // disables it again, and Num Lock enables only Num.
    EXPECT_FALSE(frame.m_lblCaps->isEnabled());
    QTest::keyClick(frame.m_toolBar, Qt::Key_CapsLock);
    EXPECT_TRUE(frame.m_lblCaps->isEnabled());
    EXPECT_FALSE(frame.m_lblNum->isEnabled());
    QTest::keyClick(frame.m_toolBar, Qt::Key_NumLock);
    QTest::keyClick(frame.m_toolBar, Qt::Key_CapsLock);
    EXPECT_FALSE(frame.m_lblCaps->isEnabled());
    EXPECT_TRUE(frame.m_lblNum->isEnabled());
}

TEST_F(ShellFrame, StatusLineAndRetrievalText)
{
    CMainFrame &frame = MakeFrame();
    frame.show();
    // While nothing is retrieving, text set through the global status line appears unchanged.
    SetStatusLineText(QStringLiteral("Please wait while connecting to MySQL Server..."));
    EXPECT_EQ(frame.m_lblMessage->text(), QStringLiteral("Please wait while connecting to MySQL Server..."));
    SetPaneState(true, true);
    SetStatusLineText(QStringLiteral("something else"));
    // A mouse move followed by event processing lets the frame refresh the line. While retrieving,
    // it shows its own waiting text in place of the text set just before.
    QTest::mouseMove(frame.m_toolBar, QPoint(5, 5));
    QCoreApplication::processEvents();
    EXPECT_EQ(frame.m_lblMessage->text(), QStringLiteral("Please wait while retrieving..."));
    SetPaneState(false, false);
}

TEST_F(ShellFrame, BannerAreaOpensTheProductPage)
{
    CMainFrame &frame = MakeFrame();
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    UrlSink sink;
    // Sends https opens to the sink so nothing is launched. The handler is removed at the end so
    // later tests get the default again.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &sink, "open");
    const QRect f = frame.frameGeometry();
    // Both points are 60 below the frame's top. One is 20 in from the right edge, inside the
    // banner; the other is 300 from the left, outside it. Each is mapped from global into toolbar
    // coordinates.
    const QPoint inside = frame.m_toolBar->mapFromGlobal(QPoint(f.right() - 20, f.top() + 60));
    const QPoint outside = frame.m_toolBar->mapFromGlobal(QPoint(f.left() + 300, f.top() + 60));
    ASSERT_TRUE(frame.m_toolBar->rect().contains(inside));
    ASSERT_TRUE(frame.m_toolBar->rect().contains(outside));
    // Clicks go to the widget under the point, as the window system delivers them.
    auto click = [&frame](QPoint local) {
        // Uses the child widget under the point if there is one, otherwise the toolbar itself.
        QWidget *target = frame.m_toolBar->childAt(local);
        if (target == nullptr)
            target = frame.m_toolBar;
        // The toolbar-local point is converted into the target's own coordinates before clicking.
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->mapFrom(frame.m_toolBar, local));
    };
    click(outside);
    EXPECT_TRUE(sink.urls.isEmpty());
    click(inside);
    ASSERT_EQ(sink.urls.size(), 1);
    EXPECT_EQ(sink.urls[0], QUrl(QStringLiteral("https://www.example.com/")));
    QWidget *banner = frame.m_toolBar->childAt(inside);
    ASSERT_NE(banner, nullptr);
    // The banner shows a pointing hand. Elsewhere there is either no child or one without that
    // cursor.
    EXPECT_EQ(banner->cursor().shape(), Qt::PointingHandCursor);
    QWidget *plain = frame.m_toolBar->childAt(outside);
    EXPECT_TRUE(plain == nullptr || plain->cursor().shape() != Qt::PointingHandCursor);
    // The area follows the window's width.
    frame.resize(frame.width() + 200, frame.height());
    QCoreApplication::processEvents();
    const QRect g = frame.frameGeometry();
    EXPECT_EQ(frame.m_toolBar->childAt(frame.m_toolBar->mapFromGlobal(QPoint(g.right() - 20, g.top() + 60))), banner);
    EXPECT_NE(frame.m_toolBar->childAt(frame.m_toolBar->mapFromGlobal(QPoint(g.right() - 460, g.top() + 60))), banner);
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
}

// With the hook cleared, Alt+C reaches the real pane. Exactly one box appears, the exit question,
// and the frame closes without asking again.
TEST_F(ShellFrame, PaneCancelClosesAfterItsOwnQuestionOnly)
{
    CScriptedMessageBoxes boxes;
    CMainFrame &frame = MakeFrame();
    frame.show();
    frame.SetPaneCommandHook({});
    SetPaneState(false, false);
    QTest::keyClick(frame.m_toolBar, Qt::Key_C, Qt::AltModifier);
    EXPECT_FALSE(frame.isVisible());
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Do you really want to exit ?")});
}

TEST(ShellFrameStatic, BannerArea)
{
    const QRect frame(100, 50, 1100, 700); // right edge 1200
    struct Case
    {
        QPoint p;
        bool in;
    };
    // For this frame at (100,50), points with x from 751 to 1199 and y from 91 to 149 are inside.
    // x 750, y 90 and y 150 fall outside.
    const Case cases[] = {
        {{1199, 91}, true}, {{751, 91}, true},  {{750, 91}, false}, {{1000, 90}, false},
        {{1000, 91}, true}, {{1000, 149}, true}, {{1000, 150}, false}, {{751, 149}, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CMainFrame::InBannerArea(frame, c.p), c.in) << c.p.x() << "," << c.p.y();
}

TEST(ShellFrameStatic, ToolbarPicturesPlacement)
{
    const QSize a(309, 81), b(159, 71);
    // A wide bar: A at the right end, one pixel below the bottom; B to its left and again
    // over the first 217 pixels.
    auto wide = CZarnicBCGPVisualManager2007::Place(QRect(0, 0, 1000, 60), a, b);
    // 691 is the bar width 1000 minus A's width 309, so A ends flush with the right edge. Its top
    // is -20, one row lower than B's -21.
    EXPECT_EQ(wide.a, QRect(691, -20, 309, 81));
    EXPECT_EQ(wide.bandB1, QRect(0, -21, 691, 81));
    EXPECT_EQ(wide.bandB2, QRect(0, -21, 217, 81));
    // Narrower than A: only B, stretched over the whole width, covering A.
    auto narrow = CZarnicBCGPVisualManager2007::Place(QRect(0, 0, 200, 60), a, b);
    // The bar is 200 wide, under A's 309, so the first band is empty and the second spans the full
    // 200.
    EXPECT_TRUE(narrow.bandB1.isEmpty());
    EXPECT_EQ(narrow.bandB2, QRect(0, -21, 200, 81));
}

TEST_F(ShellFrame, ViewKeepsThePaneAtItsClientArea)
{
    CMainFrame &frame = MakeFrame();
    frame.show();
    ASSERT_NE(g_pMainPane, nullptr);
    ASSERT_NE(frame.view(), nullptr);
    EXPECT_EQ(frame.view()->pane(), g_pMainPane);
    for (QSize size : {QSize(1100, 720), QSize(1400, 900), QSize(1012, 557)}) {
        frame.resize(size);
        QCoreApplication::processEvents();
        // After each resize and event processing, the pane's geometry equals the view's whole
        // rect, the smallest case being the larger minimum size.
        EXPECT_EQ(g_pMainPane->geometry(), frame.view()->rect()) << size.width();
    }
    // A view resized before it has a pane does only its own sizing.
    CTolvaneMySQLView lonely;
    lonely.resize(300, 200);
    EXPECT_EQ(lonely.pane(), nullptr);
    // Closing the window deletes the pane.
    m_frame.reset();
    // Destroying the frame also clears the pane and status bar globals.
    EXPECT_EQ(g_pMainPane, nullptr);
    EXPECT_EQ(g_pStatusBar, nullptr);
}

TEST_F(ShellFrame, StartUpBuildsFrameViewAndPaneAndExitReleasesThem)
{
    // Runs the real start-up against the fixture's temporary settings, so this counts as a first
    // start and writes the default look.
    ASSERT_TRUE(theApp.InitInstance());
    CMainFrame *frame = theApp.mainFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_NE(g_pMainPane, nullptr);
    EXPECT_EQ(frame->view()->pane(), g_pMainPane);
    EXPECT_EQ(StoredLook().toInt(), 32838); // written at the first start
    EXPECT_EQ(QCoreApplication::organizationName(), QStringLiteral("Zavirize vov ArODA Daduduzo22"));
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("Dravolin for MySQL Database"));
    {
        CScriptedMessageBoxes boxes;
        boxes.Answer(QStringLiteral("Do you really want to exit ?"), IDYES);
        // Answering Yes closes the frame after the single question. ExitInstance then returns 0
        // and clears the frame and the globals.
        frame->OnExit();
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Do you really want to exit ?")});
    }
    EXPECT_EQ(theApp.ExitInstance(0), 0);
    EXPECT_EQ(theApp.mainFrame(), nullptr);
    EXPECT_EQ(g_pMainPane, nullptr);
    EXPECT_EQ(g_pStatusBar, nullptr);
}

TEST(ShellStartUp, InstanceMarkerDoesNotStopASecondInstance)
{
    // The global marker is already held when tests run. A second CAppMutex reports held as well,
    // so holding it does not stop another instance.
    EXPECT_TRUE(g_hAppMutex.isHeld());
    CAppMutex second;
    EXPECT_TRUE(second.isHeld());
}

TEST(ShellStartUp, NoDisplayIsReportedNotFatal)
{
    // The three display variables are saved first, because the checks below change them for the
    // whole process.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    const QByteArray display = qgetenv("DISPLAY");
    const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
    qunsetenv("QT_QPA_PLATFORM");
    qunsetenv("WAYLAND_DISPLAY");
    char name[] = "dravolin";
    char platformOption[] = "-platform";
    char offscreen[] = "offscreen";
    char *plain[] = {name, nullptr};
    char *withPlatform[] = {name, platformOption, offscreen, nullptr};
    QString why;

    // With no display the plain arguments fail and the reason names DISPLAY. Adding -platform
    // offscreen to the arguments passes without a display.
    qunsetenv("DISPLAY");
    EXPECT_FALSE(DisplayAvailable(1, plain, &why));
    EXPECT_TRUE(why.contains(QStringLiteral("DISPLAY"))) << why.toStdString();
    EXPECT_TRUE(DisplayAvailable(3, withPlatform, nullptr));

    // This local-form value is refused, and the reason quotes the value.
    qputenv("DISPLAY", ":9731");
    why.clear();
    EXPECT_FALSE(DisplayAvailable(1, plain, &why));
    EXPECT_TRUE(why.contains(QStringLiteral(":9731"))) << why.toStdString();

    // A value with a host part before the colon is accepted.
    qputenv("DISPLAY", "remote.example:0");
    EXPECT_TRUE(DisplayAvailable(1, plain, nullptr));

    // Restores the saved platform value. DISPLAY and WAYLAND_DISPLAY are put back only when they
    // had a value, and otherwise left unset.
    qputenv("QT_QPA_PLATFORM", platform);
    if (display.isEmpty())
        qunsetenv("DISPLAY");
    else
        qputenv("DISPLAY", display);
    if (!wayland.isEmpty())
        qputenv("WAYLAND_DISPLAY", wayland);
}

#include "shell_frame_test.moc"

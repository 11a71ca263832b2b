// The main pane's states, handlers, refusals, key filter and last-folder file.
#include "platform/status_line.h"
#include "saving/save_settings.h"
#include "saving/saving_mode_dlg.h"
#include "support/pane_harness.h"
#include "ui/color_edit.h"
#include "ui/object_tree_ctrl.h"
#include "ui/pane_images.h"
#include "ui/rich_label.h"
#include "ui/splitter_bar.h"
#include "ui/task_panel.h"

#include <QFile>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct Visibility
{
    bool prompt, folder, browse, recover, tree, panel, info, text, splitter, back, save, stop;
};

// Compares each control's shown state, as reported by the harness, with its flag; the state name
// prefixes every failure so a mismatch names both the state and the control.
void ExpectVisibility(CPaneHarness &h, const Visibility &v, const char *state)
{
    CMainPaneDlg &p = h.pane();
    EXPECT_EQ(h.Shown(p.m_stcPrompt), v.prompt) << state << ": prompt";
    EXPECT_EQ(h.Shown(p.m_editFolder), v.folder) << state << ": folder";
    EXPECT_EQ(h.Shown(p.m_btnBrowse), v.browse) << state << ": browse";
    EXPECT_EQ(h.Shown(p.m_btnRecover), v.recover) << state << ": recover";
    EXPECT_EQ(h.Shown(p.m_tree), v.tree) << state << ": tree";
    EXPECT_EQ(h.Shown(p.m_taskPanel), v.panel) << state << ": panel";
    EXPECT_EQ(h.Shown(p.m_lblInfo), v.info) << state << ": info";
    EXPECT_EQ(h.Shown(p.m_editText), v.text) << state << ": text";
    EXPECT_EQ(h.Shown(p.m_splitter), v.splitter) << state << ": splitter";
    EXPECT_EQ(h.Shown(p.m_btnBack), v.back) << state << ": back";
    EXPECT_EQ(h.Shown(p.m_btnSave), v.save) << state << ": save";
    EXPECT_EQ(h.Shown(p.m_btnStop), v.stop) << state << ": stop";
}

// Before a database is loaded, only the folder-choosing controls (prompt, folder field, Browse,
// Recover) are shown; Stop is hidden in both states.
const Visibility kNoDatabase{true, true, true, true, false, false, false, false, false, false, false, false};
// After a load the folder-choosing controls are hidden, and the browsing controls plus Back and
// Save are shown.
const Visibility kLoaded{false, false, false, false, true, true, true, true, true, true, true, false};

// Flattens each task-panel group into one "caption:item|item" string, so the whole panel is
// compared in one check, e.g. "Attributes:Total Table(s)=5|...".
QStringList AttributeItems(CMainPaneDlg &p)
{
    QStringList out;
    for (CTaskPanelGroup *g : p.m_taskPanel->groups())
        out << g->caption() + ":" + g->items().join("|");
    return out;
}

} // namespace

TEST(PaneState, ControlsCarryTheirMemberNames)
{
    CPaneHarness h;
    // Each control must be a child object named after its member, so findChild by that name finds
    // it.
    for (const char *name : {"m_editText", "m_stcSplitterPlace", "m_lblRecordCount", "m_btnCancel", "m_lblInfo",
                             "m_stcPrompt", "m_btnStop", "m_btnSave", "m_tree", "m_btnRecover", "m_listTable",
                             "m_btnBack", "m_btnBrowse", "m_editFolder"})
        EXPECT_NE(h.pane().findChild<QWidget *>(name), nullptr) << name;
    EXPECT_EQ(h.pane().m_btnBrowse->text(), "Br&owse");
    EXPECT_EQ(h.pane().m_stcPrompt->text(), "Please select MySQL database using browse button and click Recover ");
    EXPECT_TRUE(h.pane().m_editFolder->isReadOnly());
}

TEST(PaneState, TreeImagesLookTheSameWhenSelected)
{
    // Six different pictures (root, database, table, keys, triggers, views), each drawn the
    // same whether or not its item is selected.
    QList<QImage> pictures;
    // Checks image indexes 0 to 5; each Normal picture is kept so a repeat of an earlier one
    // fails.
    for (int image = 0; image < 6; ++image) {
        const QIcon icon = PaneTreeImage(image);
        const QImage normal = icon.pixmap(QSize(16, 16), QIcon::Normal).toImage();
        ASSERT_FALSE(normal.isNull()) << image;
        // The Selected mode must give exactly the Normal pixels.
        EXPECT_EQ(icon.pixmap(QSize(16, 16), QIcon::Selected).toImage(), normal) << image;
        EXPECT_FALSE(pictures.contains(normal)) << image;
        pictures << normal;
    }
}

TEST(PaneState, StartRecoverBackRecover)
{
    REQUIRE_FIXTURES();
    CPaneHarness h;
    CMainPaneDlg &p = h.pane();
    ExpectVisibility(h, kNoDatabase, "start");
    EXPECT_FALSE(h.Shown(&p.m_listTable));
    EXPECT_FALSE(h.Shown(p.m_lblRecordCount));
    ASSERT_EQ(p.m_tree->topLevelItemCount(), 1);
    EXPECT_EQ(p.m_hRootItem->text(0), "MySQL DB Objects");
    // The root keeps its image index under UserRole + 1, which is 0 before any Recover.
    EXPECT_EQ(p.m_hRootItem->data(0, Qt::UserRole + 1).toInt(), 0); // image 0
    EXPECT_EQ(p.m_nRecoverCount, 0);

    h.Recover(MySqlFolder());
    ExpectVisibility(h, kLoaded, "loaded");
    EXPECT_EQ(p.m_nRecoverCount, 1);
    ASSERT_NE(p.m_hDatabaseItem, nullptr);
    EXPECT_EQ(p.m_hDatabaseItem->text(0), MySqlFolder());
    EXPECT_EQ(p.m_hDatabaseItem->data(0, Qt::UserRole).toInt(), 1);
    EXPECT_EQ(p.m_hDatabaseItem->childCount(), 5);
    EXPECT_EQ(p.GetDatabasePath(), MySqlFolder());
    // The strings are compared exactly, spacing included: the table count has no space after "=",
    // while the view and trigger counts do.
    EXPECT_EQ(AttributeItems(p),
              QStringList{"Attributes:Total Table(s)=5|Total View(s)= 0|Total Trigger(s)= 0"});
    EXPECT_EQ(LastStatusLineText(), "Ready");

    // The last-folder file holds exactly the folder, no line end.
    QFile last(h.tempFolder() + "/dbPath.txt");
    // The file sits in the harness's temp folder and must hold the folder's bytes with nothing
    // after them; LoadLastFolder then reads the same path back.
    ASSERT_TRUE(last.open(QIODevice::ReadOnly));
    EXPECT_EQ(last.readAll(), MySqlFolder().toLatin1());
    EXPECT_EQ(CMainPaneDlg::LoadLastFolder(), MySqlFolder());

    // A second Recover (button or keys) changes nothing.
    p.OnRecover();
    QTest::keyClick(p.m_tree, Qt::Key_R, Qt::AltModifier);
    QTest::keyClick(p.m_tree, Qt::Key_R, Qt::ControlModifier);
    p.WaitForFolderScan();
    EXPECT_EQ(p.m_hRootItem->childCount(), 1);
    EXPECT_EQ(p.m_taskPanel->groups().size(), 1u);

    // Ticking the database item selects all five of its tables in the global selection.
    p.m_tree->OnCheckBoxClicked(p.m_hDatabaseItem);
    EXPECT_EQ(g_arrSelectedTables.size(), 5);

    // Back resets the count, gives the root image 2, empties the panel and the selection, and
    // leaves the folder text for the next Recover.
    p.OnBack();
    ExpectVisibility(h, kNoDatabase, "after Back");
    EXPECT_EQ(p.m_nRecoverCount, 0);
    ASSERT_EQ(p.m_tree->topLevelItemCount(), 1);
    EXPECT_EQ(p.m_hRootItem->data(0, Qt::UserRole + 1).toInt(), 2); // image 2 after Back
    EXPECT_TRUE(p.m_taskPanel->groups().empty());
    EXPECT_TRUE(g_arrSelectedTables.isEmpty());
    EXPECT_EQ(p.m_editFolder->text(), MySqlFolder()); // kept for the next Recover

    // Recover again: everything from the new scan alone.
    p.OnRecover();
    p.WaitForFolderScan();
    ExpectVisibility(h, kLoaded, "loaded again");
    EXPECT_EQ(AttributeItems(p),
              QStringList{"Attributes:Total Table(s)=5|Total View(s)= 0|Total Trigger(s)= 0"});
    EXPECT_NE(h.Item("db_PK(3)"), nullptr);
    EXPECT_TRUE(h.boxes().boxes().empty());
    p.OnBack();
}

TEST(PaneState, BackBeforeAnyRecoverRemovesTheGroupAndRecoverBringsItBack)
{
    REQUIRE_FIXTURES();
    CPaneHarness h;
    CMainPaneDlg &p = h.pane();
    // Back before any Recover already empties the panel, so the later Recover must create the
    // Attributes group itself.
    p.OnBack();
    EXPECT_TRUE(p.m_taskPanel->groups().empty());
    h.Recover(MySqlFolder());
    ASSERT_EQ(p.m_taskPanel->groups().size(), 1u);
    EXPECT_EQ(p.m_taskPanel->groups()[0]->caption(), "Attributes");
    p.OnBack();
}

TEST(PaneState, RecoverRefusals)
{
    CPaneHarness h;
    CMainPaneDlg &p = h.pane();
    ScopedTempDir empty;

    // An empty field opens the folder browser and checks nothing.
    p.OnRecover();
    EXPECT_EQ(h.browserOpened, 1);
    EXPECT_TRUE(h.boxes().boxes().empty());

    // The two refusals differ: a path that does not exist, and an existing folder (the empty temp
    // dir) that is not a MySQL database folder.
    struct Case
    {
        QString folder;
        QString text;
    } cases[] = {
        {empty.path() + "/missing", "Please select a valid file path"},
        {empty.path(), "Please select valid MySQL database folder"},
    };
    for (const Case &c : cases) {
        // Cleared each round so exactly one error box is checked per case.
        h.boxes().clear();
        p.m_editFolder->setText(c.folder);
        p.OnRecover();
        ASSERT_EQ(h.boxes().boxes().size(), 1u);
        EXPECT_EQ(h.boxes().boxes()[0].text, c.text);
        EXPECT_EQ(h.boxes().boxes()[0].icon, MsgIcon::Error);
        ExpectVisibility(h, kNoDatabase, "refused");
        EXPECT_EQ(p.m_nRecoverCount, 0);
    }
    // A refused Recover must not write the last-folder file.
    EXPECT_FALSE(QFile::exists(h.tempFolder() + "/dbPath.txt"));
}

TEST(PaneState, BrowseFillsTheFieldAndStartsFromTheLastFolder)
{
    CPaneHarness h;
    CMainPaneDlg &p = h.pane();
    ScopedTempDir chosen;
    // The stubbed browser returns browserAnswer, and an empty answer acts as Cancel.
    h.browserAnswer = chosen.path();
    p.OnBrowse();
    EXPECT_EQ(p.m_editFolder->text(), chosen.path());
    EXPECT_EQ(p.GetDatabasePath(), chosen.path());
    // The chosen folder is also remembered as the folder the next browse starts from.
    EXPECT_EQ(p.m_strBrowseFolder, chosen.path());
    // Cancel changes nothing.
    h.browserAnswer.clear();
    p.OnBrowse();
    EXPECT_EQ(p.m_editFolder->text(), chosen.path());
}

TEST(PaneState, KeyFilterWithoutADatabase)
{
    CPaneHarness h;
    CMainPaneDlg &p = h.pane();
    QWidget *target = p.m_editFolder;

    // Ctrl+S gives the Save refusal even without a database, while Alt+S below does nothing in
    // that state.
    QTest::keyClick(target, Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(h.boxes().texts(), QStringList{"Please select Object(s) to save."});
    EXPECT_EQ(h.boxes().boxes()[0].icon, MsgIcon::Error);

    h.boxes().clear();
    QTest::keyClick(target, Qt::Key_S, Qt::AltModifier); // no database: nothing
    QTest::keyClick(target, Qt::Key_Return);             // presses no button
    QTest::keyClick(target, Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(h.boxes().boxes().empty());
    EXPECT_EQ(h.browserOpened, 0);

    // Without a database both Ctrl+O and Alt+O open the browser, so the count goes from 0 to 2.
    QTest::keyClick(target, Qt::Key_O, Qt::ControlModifier);
    QTest::keyClick(target, Qt::Key_O, Qt::AltModifier);
    EXPECT_EQ(h.browserOpened, 2);

    // Escape is the exit question; No keeps the program running.
    h.boxes().Answer("Do you really want to exit ?", IDNO);
    // Records whether CloseWithoutPrompt ran; it is put in g_pMainWnd and reset to nullptr at the
    // end because it lives on this stack frame.
    struct : CMainWndCommands
    {
        bool closed = false;
        void CloseWithoutPrompt() override { closed = true; }
    } mainWnd;
    const bool &closed = mainWnd.closed;
    g_pMainWnd = &mainWnd;
    QTest::keyClick(target, Qt::Key_Escape);
    ASSERT_EQ(h.boxes().texts(), QStringList{"Do you really want to exit ?"});
    EXPECT_EQ(h.boxes().boxes()[0].icon, MsgIcon::Question);
    EXPECT_EQ(h.boxes().boxes()[0].buttons, MsgButtons::YesNo);
    EXPECT_FALSE(closed);
    // Alt+C with Yes closes the main window without its own question.
    h.boxes().Answer("Do you really want to exit ?", IDYES);
    // Alt+C asks the same exit question; with Yes the pane closes the main window through
    // CloseWithoutPrompt, so no second question is asked.
    QTest::keyClick(target, Qt::Key_C, Qt::AltModifier);
    EXPECT_TRUE(closed);
    g_pMainWnd = nullptr;
}

TEST(PaneState, KeyFilterWithADatabase)
{
    REQUIRE_FIXTURES();
    CPaneHarness h;
    CMainPaneDlg &p = h.pane();
    h.Recover(MySqlFolder());
    // With a database loaded, neither Ctrl+O nor Alt+O opens the browser.
    QTest::keyClick(p.m_tree, Qt::Key_O, Qt::ControlModifier);
    QTest::keyClick(p.m_tree, Qt::Key_O, Qt::AltModifier);
    EXPECT_EQ(h.browserOpened, 0);
    // Alt+S with nothing ticked: the Save refusal.
    QTest::keyClick(p.m_tree, Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(h.boxes().texts(), QStringList{"Please select Object(s) to save."});

    // With a table ticked Save runs the Saving Mode dialog.
    int dialogs = 0;
    bool ownedByTheMainWindow = false;
    // The runner replaces the dialog's modal run and the returned previous runner is put back
    // afterwards; the lambda counts each run and returns 0 through the comma operator.
    auto previous = CMainPaneDlg::SetSavingDialogRunner([&](CSavingModeDlg &dialog) {
        // A window of its own that opens over the main window.
        ownedByTheMainWindow = dialog.isWindow() && dialog.parentWidget() == p.window();
        return ++dialogs, 0;
    });
    p.m_tree->OnCheckBoxClicked(h.Item("db"));
    // Set to a non-empty value so the check after Save shows that Save cleared it.
    g_strCurrentObject = "something";
    QTest::keyClick(p.m_tree, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(ownedByTheMainWindow);
    EXPECT_TRUE(g_strCurrentObject.isEmpty());
    CMainPaneDlg::SetSavingDialogRunner(previous);

    // Alt+B goes back.
    QTest::keyClick(p.m_tree, Qt::Key_B, Qt::AltModifier);
    EXPECT_EQ(p.m_nRecoverCount, 0);
}

TEST(PaneState, SplitterRangeBySreen)
{
    struct Case
    {
        int w, h, before, after;
    } cases[] = {
        {1024, 768, 100 - 140, 101 - 170}, {1024, 600, -1, -1}, {800, 600, 100 - 50, 101 - 160},
        {640, 480, 100 - 50, 101 - 160},   {1280, 1024, 100 - 70, 101 - 200}, {1280, 599, -1, -1},
        {900, 700, -1, -1},
    };
    for (const Case &c : cases) {
        // The two inputs, 100 and 101, differ, so each expected value shows which input each
        // offset is taken from.
        const auto range = CMainPaneDlg::SplitterRangeForScreen(c.w, c.h, 100, 101);
        EXPECT_EQ(range.first, c.before) << c.w << "x" << c.h;
        EXPECT_EQ(range.second, c.after) << c.w << "x" << c.h;
    }
}

TEST(PaneState, SplitterDragMovesBothSides)
{
    CPaneHarness h;
    CMainPaneDlg &p = h.pane();
    const QRect tree = p.m_tree->geometry();
    const QRect list = p.m_listTable.geometry();
    // A drag of 30 moves the shared edge: the tree's right edge and the list's left edge both
    // shift by 30, and the outer edges stay put.
    p.MoveSplitterControls(30);
    EXPECT_EQ(p.m_tree->geometry().right(), tree.right() + 30);
    EXPECT_EQ(p.m_tree->geometry().left(), tree.left());
    EXPECT_EQ(p.m_listTable.geometry().left(), list.left() + 30);
    EXPECT_EQ(p.m_listTable.geometry().right(), list.right());
}

TEST(PaneState, LastFolderFileKeepsThePathBeforeAWideCharacter)
{
    CPaneHarness h;
    // The file gets one byte per character: é is written as 0xE9, and writing stops at the first
    // character outside Latin-1, so "x" is kept and "y" is dropped.
    CMainPaneDlg::SaveLastFolder(QString(), QString("/data/caf\u00e9/x\u4e2dy"));
    QFile f(h.tempFolder() + "/dbPath.txt");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("/data/caf\xe9/x"));
}

// The info label shows every line it is given, at every window size: with the damage lines
// under the count (wrapped where the window is narrow) it grows upward over the preview,
// which gives up the same height, and the count stays beside "Retrieved records". Every
// line's text is painted inside the label; three lines bring the layout back.
TEST(PaneState, InfoLabelShowsEveryLineAtEverySize)
{
    CPaneHarness h;
    CMainPaneDlg &p = h.pane();
    const QString three = "Selected table :\t   t\r\nTotal records :\t   12600\r\nRetrieved records : \t";
    const QString damaged = three + "\r\nDamaged, skipped : \t3 stretches, 4096 bytes from position 123456" +
                            "\r\nDamaged, key : \t2 copied rows shown once, 1 key values in several rows";
    const QFontMetrics fm(p.m_lblInfo->font());
    // Measures one line with tabs expanded in a box far wider than any line; BreakLines uses it to
    // wrap the text to the label's width.
    auto measure = [&fm](const QString &s) {
        return fm.boundingRect(QRect(0, 0, 1 << 20, 1 << 10), Qt::TextExpandTabs | Qt::TextSingleLine, s).width();
    };
    for (const QSize size : {QSize(640, 420), QSize(1100, 720), QSize(1920, 1080)}) {
        p.resize(size);
        QCoreApplication::processEvents();
        // Baselines taken before either text is shown: the label's first geometry, the count
        // label's offset from it and the list's height.
        const QRect layout = p.m_lblInfo->geometry();
        const int countOffset = p.m_lblRecordCount->y() - layout.y();
        const int listHeight = p.m_listTable.height();
        for (const QString &text : {damaged, three}) {
            SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()) + " " +
                         std::to_string(text.size()));
            p.ShowInfoText(text);
            QCoreApplication::processEvents();
            const QRect info = p.m_lblInfo->geometry();
            const QStringList lines = CRichLabel::BreakLines(text, info.width(), measure);
            // Each CRLF-separated line gives at least one line, so at least 3 or 5, with more
            // where the window is narrow enough to wrap.
            ASSERT_GE(lines.size(), text == three ? 3 : 5);
            EXPECT_GE(info.height(), int(lines.size()) * fm.height());
            // The label keeps its bottom edge and may grow only upward, down to the list's bottom;
            // the list's height changes by the same amount its top moves, and the count label
            // moves with the top.
            EXPECT_EQ(info.bottom(), layout.bottom());
            EXPECT_GE(info.top(), p.m_listTable.geometry().bottom());
            EXPECT_EQ(p.m_listTable.height() - listHeight, info.top() - layout.top());
            EXPECT_EQ(p.m_lblRecordCount->y() - info.y(), countOffset);
            // The last line is painted: its band of the label holds ink.
            const QImage image = p.m_lblInfo->grab().toImage();
            // The last line's band starts at (lines - 1) * line height, e.g. rows 64 to 79 for
            // five lines of 16 pixels, and is cut off at the image's bottom.
            const int from = (int(lines.size()) - 1) * fm.height();
            int ink = 0;
            // Counts pixels darker than mid-gray as painted text.
            for (int y = from; y < std::min(image.height(), from + fm.height()); ++y)
                for (int x = 0; x < image.width(); ++x)
                    ink += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
            EXPECT_GT(ink, 0);
            if (text == three) {
                // The three-line text gives the label back its first height, or the lines' height
                // if that is greater.
                EXPECT_EQ(info.height(), std::max(layout.height(), int(lines.size()) * fm.height()));
            }
        }
    }
}

// Previews of tables, keys, views and triggers, and the record worker's hand-over: one
// retrieval at a time, Stop, and a click on another item ending the running one.
#include "platform/status_line.h"
#include "saving/save_settings.h"
#include "support/pane_harness.h"
#include "tablefiles/preview/preview_row_model.h"
#include "tablefiles/run_state.h"
#include "ui/color_edit.h"
#include "ui/object_preview.h"
#include "ui/object_tree_ctrl.h"
#include "ui/record_worker.h"
#include "ui/rich_label.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

// A stand-in retrieval that runs until the retrieving flag is cleared, recording each
// table it was started on.
struct BlockingRetrieval
{
    // Counts the retrievals now inside the wait loop. It is atomic because the worker thread
    // changes it while the test thread polls it, and the tests wait for it to read 1 to know a
    // retrieval is being held open.
    std::atomic<int> running{0};
    // Guards started and ended, which the worker thread appends to and the test thread reads under
    // the same lock.
    std::mutex mutex;
    QStringList started, ended;
    // Holds the hook that was in place before this one, so the destructor can put it back and
    // later tests get the earlier retrieval again.
    std::function<void(CMainPaneDlg *, const QString &)> previous;

    BlockingRetrieval()
    {
        previous = SetRecordRetrievalForTests([this](CMainPaneDlg *, const QString &path) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                // Only the file name is kept, so ".../mysql/db.MYI" is recorded as "db.MYI" and
                // the tests can compare it against fixed names.
                started << PathFileName(path);
            }
            // This counts up only after the name is in started. So when a test sees running == 1
            // together with two entries in started, the second retrieval has both been recorded
            // and entered the loop.
            ++running;
            // Blocks until g_bRetrieving is cleared, by Stop, by a click on another item or by the
            // pane going away. This is how the tests keep a retrieval in progress for as long as
            // they need.
            while (g_bRetrieving)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            --running;
            std::lock_guard<std::mutex> lock(mutex);
            ended << PathFileName(path);
        });
    }
    ~BlockingRetrieval() { SetRecordRetrievalForTests(previous); }
    // lastIndexOf returns -1 when there is no '/', so mid(0) gives back the whole path.
    static QString PathFileName(const QString &path) { return path.mid(path.lastIndexOf('/') + 1); }
};

} // namespace

TEST(PanePreview, TableRowsReachTheListAndTheCount)
{
    REQUIRE_FIXTURES();
    CPaneHarness h;
    CMainPaneDlg &p = h.pane();
    h.Recover(MySqlFolder());
    h.ClickLabel(h.Item("help_topic"));
    // The help_topic table in the fixture holds 510 rows, and the list, the count label and the
    // info text must all agree on that number.
    EXPECT_EQ(p.m_listTable.previewModel()->rowCount(), 510);
    EXPECT_EQ(p.m_listTable.previewModel()->columnNames().value(1), "name");
    EXPECT_EQ(p.RecordCountText(), "510");
    // This is an exact match: the CR LF line ends, the tabs and the empty value after "Retrieved
    // records" are all part of what the pane writes.
    EXPECT_EQ(p.InfoText(), "Selected table :\t   help_topic\r\nTotal records :\t   510\r\nRetrieved records : \t");
    // Once the rows are in, the list shows instead of the text pane, Back and Save are offered,
    // and Stop is hidden.
    EXPECT_TRUE(h.Shown(&p.m_listTable));
    EXPECT_FALSE(h.Shown(p.m_editText));
    EXPECT_TRUE(h.Shown(p.m_btnBack));
    EXPECT_TRUE(h.Shown(p.m_btnSave));
    EXPECT_FALSE(h.Shown(p.m_btnStop));
    EXPECT_EQ(LastStatusLineText(), "Ready");
    // The pane's retrieving flag is back to 0 once the rows are loaded.
    EXPECT_EQ(p.m_bRetrieving.load(), 0);
    EXPECT_EQ(g_strCurrentObject, "help_topic");

    // Another table replaces the rows.
    h.ClickLabel(h.Item("help_category"));
    // A second table's rows replace the first table's rows rather than adding to them;
    // help_category has 40 rows.
    EXPECT_EQ(p.m_listTable.previewModel()->rowCount(), 40);
    EXPECT_EQ(p.RecordCountText(), "40");
    p.OnBack();
}

TEST(PanePreview, KeyViewAndTriggerTextsOfRealFiles)
{
    REQUIRE_FIXTURES();
    CPaneHarness h;
    CMainPaneDlg &p = h.pane();
    h.Recover(MySqlFolder());
    h.ClickLabel(h.Item("db_PK(3)"));
    // The table's other key follows the primary key, as the key script adds it.
    EXPECT_EQ(p.TextPaneText(), " Alter Table db  DROP PRIMARY KEY,ADD PRIMARY KEY(' Host','Db','User');\r\n"
                                "ALTER TABLE `db` ADD KEY `User` (`User`);\r\n");
    EXPECT_EQ(p.InfoText(), "Selected Keys:  db_PK(3)");
    EXPECT_TRUE(h.Shown(p.m_editText));
    EXPECT_FALSE(h.Shown(&p.m_listTable));
    EXPECT_FALSE(h.Shown(p.m_lblRecordCount));
    p.OnBack();

    // The fixture folder holds a database folder with the same name, so the name appears twice in
    // the path.
    const QString views = FixturesDir() + "/view_with_column_names/view_with_column_names";
    h.Recover(views);
    h.ClickLabel(h.Item("v1"));
    // The backquoted, spaced name "`v1 `" and the missing AS are the builder's exact output; the
    // query runs up to the md5 line of the .frm.
    EXPECT_EQ(p.TextPaneText(),
              "Drop VIEW IF EXISTS v1\r\n\r\ncreate VIEW `view_with_column_names`. `v1 `\r\n"
              "select `view_with_column_names`.`t1`.`x` AS `a`,`view_with_column_names`.`t1`.`y` AS `b` from "
              "`view_with_column_names`.`t1` where (`view_with_column_names`.`t1`.`y` = 5);\r\n");
    EXPECT_EQ(p.InfoText(), "Selected View:  v1");
    p.OnBack();

    h.Recover(FixturesDir() + "/triggers57/triggers");
    h.ClickLabel(h.Item("trg_t1_after_update"));
    // The trigger body's \n escapes become CR LF, and the text is wrapped in DELIMITER $$ so it
    // can be sourced as written.
    EXPECT_EQ(p.TextPaneText(),
              "USE `triggers` \r\nDELIMITER $$ \r\n\r\nDROP TRIGGER IF EXISTS  triggers.trg_t1_after_update$$ \r\n"
              "USE `triggers` $$ \r\n\r\nCREATE \r\ntrigger trg_t1_after_update after update on t1 for each row "
              "begin insert into t2 values('After Update Trigger for t1 : Query 1 :');insert into t2 "
              "values('After Update Trigger for t1 : Query 3 :'); insert into t2 values('After Update Trigger "
              "for t1 : Query 3 :'); end$$ \r\nDELIMITER ;\r\n");
    EXPECT_EQ(p.InfoText(), "Selected Trigger:  trg_t1_after_update");

    // A group empties the text pane and the info label; the root leaves the text.
    h.ClickLabel(h.Item("Triggers"));
    EXPECT_EQ(p.TextPaneText(), "");
    EXPECT_EQ(p.InfoText(), "");
    h.ClickLabel(h.Item("trg1"));
    const QString trigger = p.TextPaneText();
    EXPECT_TRUE(trigger.contains("trigger trg1 after delete on t1")) << trigger.toStdString();
    // The root item leaves the text pane as the previous trigger left it, but it does clear the
    // info label.
    h.ClickLabel(h.Item("MySQL DB Objects"));
    EXPECT_EQ(p.TextPaneText(), trigger);
    EXPECT_EQ(p.InfoText(), "");

    // t1 has a definition and no data files.
    h.ClickLabel(h.Item("t1"));
    // When a table has a definition but no data files, the pane shows the column names with no
    // rows and starts no worker.
    EXPECT_EQ(p.InfoText(), "Selected table :\t  t1\r\nData not Exist");
    EXPECT_TRUE(h.Shown(&p.m_listTable));
    EXPECT_EQ(p.m_listTable.previewModel()->rowCount(), 0);
    EXPECT_FALSE(p.m_listTable.previewModel()->columnNames().isEmpty());
    EXPECT_FALSE(p.IsWorkerRunning());

    // A trigger of a table without its trigger file.
    h.boxes().clear();
    // Called directly with a table that has no trigger file. The result is a single box with no
    // icon and an empty text pane.
    p.ShowTriggerText("x", "nosuch", nullptr);
    EXPECT_EQ(h.boxes().texts(), QStringList{"Triggers does not exist"});
    EXPECT_EQ(h.boxes().boxes()[0].icon, MsgIcon::None);
    EXPECT_EQ(p.TextPaneText(), "");
    p.OnBack();
}

TEST(PanePreview, RetrievingStateRefusalsAndStopAnsweredNoThenYes)
{
    REQUIRE_FIXTURES();
    BlockingRetrieval retrieval;
    CPaneHarness h;
    CMainPaneDlg &p = h.pane();
    h.Recover(MySqlFolder());
    // ClickLabel is passed false here, as in every test that installs BlockingRetrieval, because
    // that retrieval never ends on its own.
    h.ClickLabel(h.Item("db"), false);
    ASSERT_TRUE(CPaneHarness::WaitFor([&] { return retrieval.running == 1 && p.m_bRetrieving; }));
    // Delivers the events posted so far, so that button states set through posted events are in
    // place before they are checked.
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(h.Shown(p.m_btnStop));
    EXPECT_FALSE(h.Shown(p.m_btnBack));
    EXPECT_FALSE(h.Shown(p.m_btnSave));
    EXPECT_FALSE(h.Shown(p.m_btnRecover));

    // Each key press sent to the tree during a retrieval, with the one box it should raise; an
    // empty box text means no box is expected.
    struct Case
    {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        QString box;
    } cases[] = {
        {Qt::Key_B, Qt::AltModifier, "Retrieving Records is on progress....Please wait..."},
        {Qt::Key_B, Qt::ControlModifier, "Retrieving Records is on progress....Please wait..."},
        {Qt::Key_C, Qt::AltModifier, "Please Stop Recovery Process First!!!"},
        {Qt::Key_Escape, Qt::NoModifier, "Please Stop Recovery Process First!!!"},
        {Qt::Key_S, Qt::AltModifier, "Do you really want to stop current retrieving process"},
        {Qt::Key_S, Qt::ControlModifier, "Do you really want to stop current retrieving process"},
        {Qt::Key_O, Qt::AltModifier, ""},
        {Qt::Key_R, Qt::ControlModifier, ""},
    };
    // The stop question is answered No, so Alt+S and Ctrl+S ask the question but leave the
    // retrieval running.
    h.boxes().Answer("Do you really want to stop", IDNO);
    for (const Case &c : cases) {
        h.boxes().clear();
        QTest::keyClick(p.m_tree, c.key, c.mods);
        EXPECT_EQ(h.boxes().texts(), c.box.isEmpty() ? QStringList() : QStringList{c.box}) << c.box.toStdString();
        // After every press, including the refused ones, exactly one retrieval must still be
        // blocked.
        EXPECT_EQ(retrieval.running.load(), 1) << "still retrieving after " << c.box.toStdString();
    }
    h.boxes().clear();
    p.OnSave();
    // Saving is refused while a retrieval runs, with a single box that has no icon.
    EXPECT_EQ(h.boxes().texts(), QStringList{"Please stop the data retrieving process before saving"});
    EXPECT_EQ(h.boxes().boxes()[0].icon, MsgIcon::None);

    // Yes stops it.
    h.boxes().Answer("Do you really want to stop", IDYES);
    p.OnStop();
    // After Yes, the worker ends and every flag reads 0. Back and Save return and the tree is
    // enabled.
    ASSERT_TRUE(CPaneHarness::WaitFor([&] { return !p.IsWorkerRunning(); }));
    EXPECT_EQ(retrieval.running.load(), 0);
    EXPECT_EQ(p.m_bRetrieving.load(), 0);
    EXPECT_EQ(g_bRetrieving.load(), 0);
    EXPECT_TRUE(h.Shown(p.m_btnBack));
    EXPECT_TRUE(h.Shown(p.m_btnSave));
    EXPECT_FALSE(h.Shown(p.m_btnStop));
    EXPECT_FALSE(h.Shown(p.m_btnRecover));
    EXPECT_TRUE(p.m_tree->isEnabled());
    EXPECT_EQ(LastStatusLineText(), "Ready");
    p.OnBack();
}

TEST(PanePreview, AClickOnAnotherItemEndsTheRunningRetrieval)
{
    REQUIRE_FIXTURES();
    BlockingRetrieval retrieval;
    CPaneHarness h;
    CMainPaneDlg &p = h.pane();
    h.Recover(MySqlFolder());
    h.ClickLabel(h.Item("db"), false);
    ASSERT_TRUE(CPaneHarness::WaitFor([&] { return retrieval.running == 1; }));

    // Another table: the first retrieval ends before the second starts.
    h.ClickLabel(h.Item("user"), false);
    // Waiting on both conditions makes sure the second retrieval has entered the loop and is not
    // merely queued.
    ASSERT_TRUE(CPaneHarness::WaitFor([&] { return retrieval.running == 1 && retrieval.started.size() == 2; }));
    {
        // The worker thread appends under this lock, so both lists are read while it is held.
        std::lock_guard<std::mutex> lock(retrieval.mutex);
        EXPECT_EQ(retrieval.started, (QStringList{"db.MYI", "user.MYI"}));
        EXPECT_EQ(retrieval.ended, QStringList{"db.MYI"});
    }
    // The pane's flag stays set across the hand-over from the first retrieval to the second.
    EXPECT_TRUE(p.m_bRetrieving);

    // A key: the retrieval ends and the text shows.
    h.ClickLabel(h.Item("user_PK(2)"));
    // This is checked without waiting: by the time ClickLabel returns for a key, the blocked
    // retrieval has already left its loop.
    EXPECT_EQ(retrieval.running.load(), 0);
    EXPECT_FALSE(p.m_bRetrieving);
    EXPECT_EQ(p.TextPaneText(), " Alter Table user  DROP PRIMARY KEY,ADD PRIMARY KEY(' Host','User');\r\n");
    EXPECT_TRUE(h.Shown(p.m_btnBack));
    EXPECT_FALSE(h.Shown(p.m_btnStop));
    p.OnBack();
}

TEST(PanePreview, ExitWhileRetrievingAndScanningEndsBothWorkers)
{
    REQUIRE_FIXTURES();
    BlockingRetrieval retrieval;
    {
        CPaneHarness h;
        h.Recover(MySqlFolder());
        h.ClickLabel(h.Item("db"), false);
        ASSERT_TRUE(CPaneHarness::WaitFor([&] { return retrieval.running == 1; }));
        // A new scan is still running when the pane goes.
        h.pane().OnBack();
        // OnRecover starts a new scan that is still running when the harness goes out of scope.
        h.pane().OnRecover();
    }
    EXPECT_EQ(retrieval.running.load(), 0);
}

// ---------------------------------------------------------------------------------------
// The text builders.

TEST(PreviewTexts, KeyTextRules)
{
    CTableDefinition definition;
    definition.m_arrColumnNames = QStringList{"id", "(-)", "a.b@c", "plain"};
    auto column = [](uint8_t flag) {
        COLUMNINFO c;
        c.nKeyFlag = flag;
        return c;
    };
    // Only columns flagged 2 join the key. "id" gets the leading space, "(-)" becomes Temp_Field1,
    // "a.b@c" loses its dot and @ and becomes "abc", and "plain", flagged 1, is left out.
    definition.m_columns = {column(2), column(2), column(2), column(1)};
    EXPECT_EQ(BuildKeysText(definition, "t"), " Alter Table t  DROP PRIMARY KEY,ADD PRIMARY KEY(' id','Temp_Field1','abc');");
    definition.m_columns = {column(1), column(0), column(1), column(1)};
    // With no column flagged 2 the text still ends "ADD PRIMARY KEY);", with no column list at
    // all.
    EXPECT_EQ(BuildKeysText(definition, "t"), " Alter Table t  DROP PRIMARY KEY,ADD PRIMARY KEY);");
}

TEST(PreviewTexts, ViewQueryEndsAtTheMd5Line)
{
    // Without an md5 line the query is dropped, leaving only the header and the closing ";".
    EXPECT_EQ(BuildViewText("TYPE=VIEW\nquery=select 1\nupdatable=1\n", "v", "db"),
              "Drop VIEW IF EXISTS v\r\n\r\ncreate VIEW `db`. `v `\r\n;");
    // A query that holds the letters md5 (a view over MD5()) is shown whole.
    EXPECT_EQ(BuildViewText("TYPE=VIEW\nquery=select 'md5' AS x\nmd5=abc\n", "v", "db"),
              "Drop VIEW IF EXISTS v\r\n\r\ncreate VIEW `db`. `v `\r\nselect 'md5' AS x;");
    // Escaped quotes stay as \' in a view's text, whereas the trigger text turns them into plain
    // quotes.
    EXPECT_EQ(BuildViewText("TYPE=VIEW\nquery=select \\'a\\'\nmd5=abc\n", "v", "db"),
              "Drop VIEW IF EXISTS v\r\n\r\ncreate VIEW `db`. `v `\r\nselect \\'a\\';");
}

TEST(PreviewTexts, TriggerDefinitionRules)
{
    // Each definition is a single-quoted string, and the strings are separated by a space. Inside
    // them \' stands for a quote and \n for a line break.
    const QByteArray trg =
        "TYPE=TRIGGERS\ntriggers='CREATE DEFINER=`root`@`localhost` trigger first before insert on t for each row "
        "set @x=\\'second\\'' 'CREATE DEFINER=`root`@`localhost` TRIGGER second after insert on t for each row "
        "begin\\n\\nset @y=1;\\nend'\nsql_modes=0 0\n";
    const QString header = "USE `db` \r\nDELIMITER $$ \r\n\r\nDROP TRIGGER IF EXISTS  db.%1$$ \r\nUSE `db` $$ \r\n\r\n";
    // "CREATE DEFINER=..." becomes "CREATE" followed by CR LF, the definer is dropped and \' is
    // shown as '.
    EXPECT_EQ(BuildTriggerText(trg, "first", "db").toStdString(),
              (header.arg("first") +
               "CREATE \r\ntrigger first before insert on t for each row set @x='second'$$ \r\nDELIMITER ;")
                  .toStdString());
    // "second" occurs inside the first definition, but the second one makes it.
    EXPECT_TRUE(BuildTriggerText(trg, "second", "db").contains("TRIGGER second after insert"));
    // t1 lies inside t10's name, and a backquoted, database-qualified name is read too.
    const QByteArray prefixed =
        "TYPE=TRIGGERS\ntriggers='CREATE DEFINER=`r`@`h` trigger t10 before insert on t for each row set @a=10' "
        "'CREATE DEFINER=`r`@`h` TRIGGER `db`.`t1` before update on t for each row set @a=1'\nsql_modes=0 0\n";
    EXPECT_TRUE(BuildTriggerText(prefixed, "t1", "db").contains("set @a=1$$"));
    EXPECT_TRUE(BuildTriggerText(prefixed, "t10", "db").contains("set @a=10$$"));
    // Names that differ only in case are two triggers; one in another case still finds its own.
    const QByteArray cased =
        "TYPE=TRIGGERS\ntriggers='CREATE DEFINER=`r`@`h` trigger trg before insert on t for each row set @a=1' "
        "'CREATE DEFINER=`r`@`h` trigger TRG before insert on t for each row set @a=2'\nsql_modes=0 0\n";
    // An exact-case match wins. With no exact match, as for "Trg", the first definition, trg, is
    // shown.
    EXPECT_TRUE(BuildTriggerText(cased, "trg", "db").contains("set @a=1$$"));
    EXPECT_TRUE(BuildTriggerText(cased, "TRG", "db").contains("set @a=2$$"));
    EXPECT_TRUE(BuildTriggerText(cased, "Trg", "db").contains("set @a=1$$"));
    // A body that holds the words the file could be cut at is shown whole.
    const QByteArray words =
        "TYPE=TRIGGERS\ntriggers='CREATE DEFINER=`r`@`h` trigger w1 before insert on t for each row "
        "set @a=\\'CREATE DEFINER=x trigger w2\\'' 'CREATE DEFINER=`r`@`h` trigger w3 after insert on t for each row "
        "set @b=\\'\\\\nsql_modes=0\\''\nsql_modes=0 0\n";
    // The words "CREATE DEFINER=x trigger w2" sit inside a quoted string in the body, so the first
    // definition is not cut there.
    EXPECT_TRUE(BuildTriggerText(words, "w1", "db").contains("set @a='CREATE DEFINER=x trigger w2'$$"))
        << BuildTriggerText(words, "w1", "db").toStdString();
    // In the file \\n is an escaped backslash followed by n, not a line break, so the
    // "sql_modes=0" after it stays in the body.
    EXPECT_TRUE(BuildTriggerText(words, "w3", "db").contains("sql_modes=0'$$")) << BuildTriggerText(words, "w3", "db").toStdString();
    // A name that is a prefix of "CREATE " never shows.
    EXPECT_EQ(BuildTriggerText(trg, "C", "db"), "");
    // Two \n escapes in a row give one line end; the second definition starts with CREATE.
    const QByteArray single =
        "TYPE=TRIGGERS\ntriggers='CREATE DEFINER=`root`@`localhost` TRIGGER tg after insert on t for each row "
        "begin\\n\\nset @y=1;\\nend'\nsql_modes=0\n";
    EXPECT_EQ(BuildTriggerText(single, "tg", "db").toStdString(),
              (header.arg("tg") + "CREATE \r\nTRIGGER tg after insert on t for each row begin\r\nset @y=1;\r\nend$$ "
                                 "\r\nDELIMITER ;").toStdString());
    // A file with no triggers line yields an empty text.
    EXPECT_EQ(BuildTriggerText("TYPE=TRIGGERS\n", "tg", "db"), "");
    // Without "sql_modes" the last definition runs to the end of the file.
    EXPECT_TRUE(BuildTriggerText("'CREATE DEFINER=x trigger tg end", "tg", "db").endsWith("trigger tg end$$ \r\nDELIMITER ;"));
}

TEST(PreviewTexts, MoreThanTenDefinitionsAreAllSearched)
{
    QByteArray trg = "TYPE=TRIGGERS\ntriggers=";
    // This builds 14 definitions, tr_00 to tr_13, with two-digit zero-padded numbers; the last one
    // must still be found.
    for (int i = 0; i < 14; ++i)
        trg += QString("'CREATE DEFINER=`r`@`h` trigger tr_%1 before insert on t for each row set @a=%1' ")
                   .arg(i, 2, 10, QChar('0'))
                   .toLatin1();
    trg += "\nsql_modes=0\n";
    EXPECT_TRUE(BuildTriggerText(trg, "tr_13", "db").contains("trigger tr_13 before insert on t for each row set @a=13"));
}

TEST(PanePreview, EnterPreviewsTheSelectedItemAndABoxClickNeverPreviews)
{
    REQUIRE_FIXTURES();
    CPaneHarness h;
    CMainPaneDlg &p = h.pane();
    h.Recover(MySqlFolder());
    QTreeWidgetItem *key = h.Item("user_PK(2)");
    ASSERT_NE(key, nullptr);
    p.m_tree->expandAll();
    p.m_tree->setCurrentItem(key);
    // Return previews the item that is current in the tree, just as a click on its label would.
    QTest::keyClick(p.m_tree, Qt::Key_Return);
    CPaneHarness::WaitFor([&] { return !p.IsWorkerRunning(); });
    EXPECT_EQ(p.TextPaneText(), " Alter Table user  DROP PRIMARY KEY,ADD PRIMARY KEY(' Host','User');\r\n");
    EXPECT_EQ(g_strCurrentObject, "user_PK(2)");

    // A click on a table's box ticks it and shows nothing new; a click on its label
    // previews it and leaves the tick alone.
    QTreeWidgetItem *table = h.Item("help_category");
    p.m_tree->scrollToItem(table);
    QCoreApplication::processEvents();
    // The box is found from the item's rectangle after scrolling, so the click lands on the box
    // and not on the label.
    const QRect box = p.m_tree->CheckBoxRect(table);
    QTest::mouseClick(p.m_tree->viewport(), Qt::LeftButton, {}, box.center());
    EXPECT_TRUE(CObjectTreeCtrl::IsChecked(table));
    EXPECT_FALSE(p.IsWorkerRunning());
    // A click on the box ticks the item but leaves the earlier key preview in the info label.
    EXPECT_EQ(p.InfoText(), "Selected Keys:  user_PK(2)");
    QTest::mouseClick(p.m_tree->viewport(), Qt::LeftButton, {}, p.m_tree->LabelRect(table).center());
    CPaneHarness::WaitFor([&] { return !p.IsWorkerRunning(); });
    QCoreApplication::sendPostedEvents();
    // The later label click previews the table's 40 rows and leaves the tick as it was.
    EXPECT_TRUE(CObjectTreeCtrl::IsChecked(table));
    EXPECT_EQ(p.m_listTable.previewModel()->rowCount(), 40);
    p.OnBack();
}

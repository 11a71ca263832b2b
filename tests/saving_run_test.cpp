// The saving progress dialog and the saving thread, on database folders made of files the
// real test server wrote (classic .frm beside the server's .MYD, .MYI, .TRG, .TRN and view
// files): the summary rows and their order, the error log's place and bytes, Stop and its
// questions, "Load.sql", the end state of a run, and runs launched through the Saving Mode
// dialog into the real server.
#include "platform/auto_reset_event.h"
#include "platform/message_box.h"
#include "platform/ui_thread.h"
#include "saving/progress_animation.h"
#include "saving/save_settings.h"
#include "saving/saving_mode_dlg.h"
#include "saving/saving_progress_dlg.h"
#include "saving/shell_open.h"
#include "support/file_bytes.h"
#include "support/frm_builder.h"
#include "support/qstring_printer.h"
#include "support/pane_harness.h"
#include "support/save_runner.h"
#include "support/test_env.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSettings>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <map>

namespace {

using Rows = std::vector<std::pair<QString, QString>>;

Rows SummaryRows(const CSavingProgressDlg &dlg)
{
    Rows rows;
    for (int i = 0; i < dlg.m_listSummary->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = dlg.m_listSummary->topLevelItem(i);
        rows.emplace_back(item->text(0), item->text(1));
    }
    return rows;
}

std::string Show(const Rows &rows)
{
    std::string out;
    for (const auto &[name, status] : rows)
        out += name.toStdString() + "=" + status.toStdString() + "; ";
    return out;
}

QByteArray Utf16Le(const QString &text)
{
    QByteArray bytes;
    for (QChar c : text) {
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    return bytes;
}

// A database folder made by the real server: tables t1, t2, t3 (fixed rows, primary key on
// id), a view v1 over t1 and v2 over t2, a trigger trg1 on t1; classic .frm for the tables.
class ServerMadeFolder
{
public:
    // Makes <parent>/<db> (a database folder is named after its database).
    ~ServerMadeFolder()
    {
        if (!m_db.isEmpty())
            m_server.Exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`;").arg(m_db));
    }

    bool Make(const TestServer &server, const QString &db, const QString &parent, QString *error)
    {
        m_server = server;
        m_db = db;
        m_folder = parent + QLatin1Char('/') + db;
        const QString &folder = m_folder;
        QDir().mkpath(folder);
        if (!server.Exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`; CREATE DATABASE `%1`;").arg(db), QString(), error))
            return false;
        for (const char *t : {"t1", "t2", "t3"}) {
            const QString table = QLatin1String(t);
            if (!BuildClassicFrmFromColumns(server, db, table,
                                            {QStringLiteral("id INT NOT NULL"), QStringLiteral("name CHAR(12)"),
                                             QStringLiteral("PRIMARY KEY (id)")},
                                            folder + QLatin1Char('/') + table + QStringLiteral(".frm"), error,
                                            QStringLiteral("ROW_FORMAT=FIXED")))
                return false;
            if (!server.Exec(QStringLiteral("INSERT INTO `%1`.%2 VALUES (1,'one'),(2,'two'),(3,NULL);").arg(db, table),
                             QString(), error))
                return false;
        }
        // Written as a user would, inside the database: the server keeps the statements so.
        if (!server.Exec(QStringLiteral("CREATE VIEW v1 AS SELECT id, name FROM t1;"
                                        "CREATE VIEW v2 AS SELECT id FROM t2;"
                                        "CREATE TRIGGER trg1 BEFORE INSERT ON t1 FOR EACH ROW SET NEW.name = "
                                        "UPPER(NEW.name);"
                                        "FLUSH TABLES;"),
                         db, error))
            return false;
        const QString source = server.dataDir + QLatin1Char('/') + db + QLatin1Char('/');
        for (const char *f : {"t1.MYD", "t1.MYI", "t2.MYD", "t2.MYI", "t3.MYD", "t3.MYI", "v1.frm", "v2.frm", "t1.TRG",
                              "trg1.TRN"}) {
            if (!CopyFileReplacing(source + QLatin1String(f), folder + QLatin1Char('/') + QLatin1String(f))) {
                if (error)
                    *error = QStringLiteral("cannot copy ") + source + QLatin1String(f);
                return false;
            }
        }
        return true;
    }
    const QString &folder() const { return m_folder; }

private:
    QString m_folder;
    TestServer m_server;
    QString m_db;
};

class SavingRunTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A temporary folder of its own, so the server-mode error log of this test is not
        // the one of a test running beside it.
        m_previousTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", m_tmp.path().toLocal8Bit());
        m_previousOpener = SetShellOpener([this](const QString &target, const QString &) {
            m_opened << target;
            return true;
        });
        ResetSelection();
        g_nSaveMode = 0;
        g_bSaving = 0;
        g_bStopSaving = 0;
        g_nDatabaseChoice = 0;
        CSavingProgressDlg::s_onBeforeTable = nullptr;
    }
    void TearDown() override
    {
        CSavingProgressDlg::s_onBeforeTable = nullptr;
        CSavingModeDlg::s_onProgressDialogCreated = nullptr;
        SetShellOpener(m_previousOpener);
        ResetSelection();
        if (m_previousTmp.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_previousTmp);
    }
    static void ResetSelection()
    {
        g_arrSelectedTables.clear();
        g_arrSelectedKeys.clear();
        g_arrSelectedTriggers.clear();
        g_arrSelectedViews.clear();
    }
    static void SelectAll()
    {
        g_arrSelectedTables = QStringList{QStringLiteral("t1"), QStringLiteral("t2"), QStringLiteral("t3")};
        g_arrSelectedViews = QStringList{QStringLiteral("v1"), QStringLiteral("v2")};
        g_arrSelectedTriggers = QStringList{QStringLiteral("trg1")};
        g_arrSelectedKeys = QStringList{QStringLiteral("t1_PK(1)")};
    }

    // Shows the dialog, waits for the finished summary and returns its rows (the dialog
    // stays open for the caller to look at).
    static bool WaitFinished(CSavingProgressDlg &dlg, int timeoutMs = 60000)
    {
        return QTest::qWaitFor(
            [&] { return !dlg.IsThreadRunning() && dlg.windowTitle() == QStringLiteral("Process Completed"); },
            timeoutMs);
    }

    // Makes the server-made source folder of database db under a temporary folder.
    ::testing::AssertionResult MakeSourceFolder(const TestServer &server, const QString &db)
    {
        QString error;
        if (m_made.Make(server, db, m_source.path(), &error))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << error.toStdString();
    }
    // The saving source that names the made folder.
    CSavingSource MadeSource() const
    {
        CSavingSource src;
        src.strDatabasePath = m_made.folder();
        return src;
    }

    void UseServer(const TestServer &server)
    {
        g_strHost = server.host;
        g_strPort = QString::number(server.port);
        g_strUser = server.user;
        g_strPassword = server.password;
    }

    ScopedTempDir m_tmp;
    ScopedTempDir m_source;
    ServerMadeFolder m_made;
    QByteArray m_previousTmp;
    QStringList m_opened;
    CScriptedMessageBoxes m_boxes;
    ShellOpener m_previousOpener;
};

// Machine settings under folder that name a MySQL installation, in place of the system's.
bool FakeMySqlInstallation(const QString &folder)
{
    QDir(folder).mkpath(QStringLiteral("MySQL AB"));
    QFile ini(folder + QStringLiteral("/MySQL AB/MySQL Server 5.5.ini"));
    if (!ini.open(QIODevice::WriteOnly) || ini.write("[General]\nLocation=/opt/mysql\n") < 0)
        return false;
    ini.close();
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, folder);
    return true;
}

QString ServerLogPath()
{
    return GetTempFolder() + QStringLiteral("Dravolin for MySQL Database/ErrorLog.txt");
}

} // namespace

TEST(SavingSummaryRows, GroupsInsertedAtTheTableCountEndInTheFinalOrder)
{
    CSavingProgressDlg dlg;
    dlg.AddSummaryRow(0, QStringLiteral("t1"), QStringLiteral("Table Saved"));
    dlg.AddSummaryRow(1, QStringLiteral("t2"), QStringLiteral("Table Saved"));
    dlg.AddSummaryRow(2, QStringLiteral("v1"), QStringLiteral("View Saved"));
    dlg.AddSummaryRow(3, QStringLiteral("v2"), QStringLiteral("View Saved"));
    dlg.AddSummaryRow(2, QStringLiteral("trg"), QStringLiteral("Trigger Saved"));
    dlg.AddSummaryRow(2, QStringLiteral("t1_PK(1)"), QStringLiteral("Kyes Saved"));
    // A position past the end appends and still carries its status.
    dlg.AddSummaryRow(40, QStringLiteral("late"), QStringLiteral("Saving Aborted"));
    const Rows expected{{"t1", "Table Saved"},    {"t2", "Table Saved"}, {"t1_PK(1)", "Kyes Saved"},
                        {"trg", "Trigger Saved"}, {"v1", "View Saved"},  {"v2", "View Saved"},
                        {"late", "Saving Aborted"}};
    EXPECT_EQ(SummaryRows(dlg), expected) << Show(SummaryRows(dlg));
}

TEST(SavingSummaryRows, FolderTextIsShortenedPastSixtyTwoCharacters)
{
    const QString exact(62, QLatin1Char('a'));
    EXPECT_EQ(SaveFolderDisplayText(exact), exact);
    const QString longer = exact + QLatin1Char('b');
    EXPECT_EQ(SaveFolderDisplayText(longer), exact + QStringLiteral("..."));
    EXPECT_EQ(SaveFolderDisplayText(QString()), QString());
}

TEST_F(SavingRunTest, ScriptRunGivesTablesKeysTriggersViewsAndAnEmptyLog)
{
    REQUIRE_SERVER();
    const TestServer server = TestServer::FromEnvironment();
    ScopedTempDir out;
    ASSERT_TRUE(MakeSourceFolder(server, QStringLiteral("sui_src_script")));

    // A MySQL installation the batch file can name.
    ScopedTempDir machine;
    ASSERT_TRUE(FakeMySqlInstallation(machine.path()));

    SelectAll();
    g_nSaveMode = 1;
    g_strSaveFolder = out.path();
    const CSavingSource src = MadeSource();
    CSavingProgressDlg dlg(src);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Please wait while current  process finishes."));
    const QSize startSize = dlg.size();
    dlg.show();
    ASSERT_TRUE(WaitFinished(dlg));

    const Rows expected{{"t1", "Table Script Saved"}, {"t2", "Table Script Saved"},   {"t3", "Table Script Saved"},
                        {"t1_PK(1)", "Kyes Script Saved"}, {"trg1", "Trigger Script Saved"}, {"v1", "View Script Saved"},
                        {"v2", "View Script Saved"}};
    EXPECT_EQ(SummaryRows(dlg), expected) << Show(SummaryRows(dlg));
    EXPECT_TRUE(m_boxes.texts().isEmpty()) << m_boxes.texts().join(QLatin1Char('|')).toStdString();

    // The log and Load.sql exist; nothing failed, so the log is empty.
    EXPECT_EQ(g_strErrorLogPath, out.path() + QStringLiteral("/ErrorLog.txt"));
    ASSERT_TRUE(QFile::exists(out.path() + QStringLiteral("/ErrorLog.txt")));
    EXPECT_EQ(ReadFileBytes(out.path() + QStringLiteral("/ErrorLog.txt")), QByteArray());
    EXPECT_TRUE(QFile::exists(out.path() + QStringLiteral("/Load.sql")));
    EXPECT_FALSE(g_fileLoadScript.IsOpen());
    // The batch file is written at the end of the run.
    EXPECT_TRUE(ReadFileBytes(out.path() + QStringLiteral("/generate.bat")).startsWith("@ECHO OFF \r\r\n"));
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, QStringLiteral("/nonexistent-machine-settings"));

    // The finished state.
    EXPECT_EQ(g_nSaveMode, 0);
    EXPECT_EQ(g_bSaving, 0);
    EXPECT_TRUE(dlg.m_btnOK->isVisible());
    EXPECT_FALSE(dlg.m_btnStop->isVisible());
    EXPECT_FALSE(dlg.m_stcHeading->isVisible());
    EXPECT_FALSE(dlg.m_animate->isVisible());
    EXPECT_FALSE(dlg.m_animate->IsPlaying());
    EXPECT_TRUE(dlg.m_stcSummary->isVisible());
    EXPECT_TRUE(dlg.m_stcSavedPath->isVisible());
    EXPECT_FALSE(dlg.m_stcServerNote->isVisible());
    EXPECT_FALSE(dlg.m_lnkErrorLog->isVisible());
    EXPECT_TRUE(dlg.m_lnkSaveFolder->isVisible());
    EXPECT_EQ(dlg.m_lnkSaveFolder->text(), SaveFolderDisplayText(out.path()));
    EXPECT_EQ(dlg.m_lnkSaveFolder->toolTip(), out.path());
    // The link stands clear of its bold label, and a folder text of the longest shown
    // length (62 characters and "...") fits in it.
    const QFontMetrics labelFont = dlg.m_stcSavedPath->fontMetrics();
    EXPECT_GT(dlg.m_lnkSaveFolder->x(),
              dlg.m_stcSavedPath->x() + labelFont.horizontalAdvance(dlg.m_stcSavedPath->text()));
    const QString longest = SaveFolderDisplayText(QStringLiteral("/home/operator/recovered/") + QString(60, QLatin1Char('x')));
    EXPECT_GE(dlg.m_lnkSaveFolder->width(), dlg.m_lnkSaveFolder->fontMetrics().horizontalAdvance(longest));
    EXPECT_LE(dlg.m_lnkSaveFolder->geometry().right(), dlg.width());
    // Shrunk by 30 x 270 for the run, then the size of the run plus 30 x 290 for the
    // summary, less the height the summary moved up into.
    EXPECT_EQ(startSize, CSavingProgressDlg::kStartSize);
    EXPECT_EQ(dlg.size(), startSize - QSize(30, 270) + QSize(30, 290 - CSavingProgressDlg::kSummaryLift));
    // Nothing is left above the summary, and its last control still fits.
    EXPECT_LE(dlg.m_stcSummary->y(), 12);
    EXPECT_LE(dlg.m_btnOK->geometry().bottom(), dlg.height());

    // The folder link opens the save folder.
    dlg.m_lnkSaveFolder->click();
    EXPECT_EQ(m_opened, QStringList{out.path()});

    // OK closes the finished dialog without a question.
    dlg.m_btnOK->click();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(m_boxes.texts().isEmpty());
}

namespace {

// The finished window: every control of the summary inside it, and no empty band below OK.
void ExpectSummaryGeometry(const CSavingProgressDlg &dlg, const char *run)
{
    SCOPED_TRACE(run);
    EXPECT_EQ(dlg.size(), CSavingProgressDlg::kSummarySize);
    const QRect window = dlg.rect();
    const std::initializer_list<const QWidget *> summary{dlg.m_stcSummary, dlg.m_listSummary, dlg.m_stcSavedPath,
                                                          dlg.m_lnkSaveFolder, dlg.m_btnOK};
    for (const QWidget *w : summary)
        EXPECT_TRUE(window.contains(w->geometry())) << w->objectName().toStdString();
    EXPECT_LE(window.bottom() - dlg.m_btnOK->geometry().bottom(), 30);
    EXPECT_LE(dlg.m_stcSummary->y(), 12);
}

// Sets up a script-mode run of the fixtures' "mysql" database folder into saveFolder.
CSavingSource ScriptRunOfTheFixtureFolder(const QString &saveFolder)
{
    g_strSaveFolder = saveFolder;
    g_nSaveMode = 1;
    CSavingSource src;
    src.strDatabasePath = MySqlFolder();
    return src;
}

} // namespace

TEST_F(SavingRunTest, TheFinishedWindowHasOneSizeAfterAFastAndASlowRun)
{
    REQUIRE_FIXTURES();
    ScopedTempDir out;

    // Fast: nothing ticked, so the run is over as soon as the window shows.
    {
        CSavingProgressDlg dlg(ScriptRunOfTheFixtureFolder(out.path()));
        dlg.show();
        ASSERT_TRUE(WaitFinished(dlg));
        ExpectSummaryGeometry(dlg, "fast");
    }

    // Slow: tables to save, and a window system that reports a size of its own while the run
    // goes on (one that applies a resize later than it was asked for reports the size from
    // before it): the finished window does not depend on the size it had on the way.
    g_arrSelectedTables = QStringList{QStringLiteral("help_category"), QStringLiteral("help_keyword")};
    CSavingProgressDlg dlg(ScriptRunOfTheFixtureFolder(out.path()));
    CSavingProgressDlg::s_onBeforeTable = [&dlg](int i) {
        RunOnUiThreadBlocking([&dlg, i] {
            dlg.resize(i == 0 ? CSavingProgressDlg::kStartSize : CSavingProgressDlg::kProgressSize - QSize(0, 25));
        });
    };
    dlg.show();
    ASSERT_TRUE(WaitFinished(dlg));
    ASSERT_EQ(SummaryRows(dlg).size(), 2u) << Show(SummaryRows(dlg));
    ExpectSummaryGeometry(dlg, "slow");
}

TEST_F(SavingRunTest, ALinkThatNothingOpensSaysInTheWindowWhereItsFileIs)
{
    REQUIRE_FIXTURES();
    ScopedTempDir out;
    CSavingProgressDlg dlg(ScriptRunOfTheFixtureFolder(out.path()));
    dlg.show();
    ASSERT_TRUE(WaitFinished(dlg));
    EXPECT_FALSE(dlg.m_editOpenFailure->isVisible());

    // No program opens anything.
    SetShellOpener([this](const QString &target, const QString &) {
        m_opened << target;
        return false;
    });
    dlg.OnErrorLog();
    EXPECT_EQ(m_opened, QStringList{g_strErrorLogPath});
    ASSERT_TRUE(dlg.m_editOpenFailure->isVisible());
    EXPECT_TRUE(dlg.m_editOpenFailure->toPlainText().contains(QStringLiteral("error log")))
        << dlg.m_editOpenFailure->toPlainText().toStdString();
    EXPECT_TRUE(dlg.m_editOpenFailure->toPlainText().endsWith(g_strErrorLogPath));
    EXPECT_TRUE(dlg.rect().contains(dlg.m_editOpenFailure->geometry()));
    EXPECT_FALSE(dlg.m_editOpenFailure->geometry().intersects(dlg.m_btnOK->geometry()));
    EXPECT_FALSE(dlg.m_editOpenFailure->geometry().intersects(dlg.m_lnkSaveFolder->geometry()));
    EXPECT_TRUE(m_boxes.texts().isEmpty());

    dlg.m_lnkSaveFolder->click();
    EXPECT_TRUE(dlg.m_editOpenFailure->toPlainText().endsWith(out.path()));

    // Once something opens it, the note goes.
    SetShellOpener([](const QString &, const QString &) { return true; });
    dlg.m_lnkSaveFolder->click();
    EXPECT_FALSE(dlg.m_editOpenFailure->isVisible());
}

TEST_F(SavingRunTest, TheOpenFailureNoteShowsALongPathWholeAndItCanBeCopied)
{
    REQUIRE_FIXTURES();
    ScopedTempDir out;
    // A folder deep enough for its path to take several lines of the note, with names that
    // give a line no place to break but inside them.
    QString folder = out.path();
    for (int i = 0; i < 4; ++i)
        folder += QStringLiteral("/a_saving_folder_whose_long_name_leaves_no_room_%1").arg(i);
    ASSERT_TRUE(QDir().mkpath(folder));
    CSavingProgressDlg dlg(ScriptRunOfTheFixtureFolder(folder));
    dlg.show();
    ASSERT_TRUE(WaitFinished(dlg));
    SetShellOpener([](const QString &, const QString &) { return false; });
    dlg.OnErrorLog();

    QTextEdit *note = dlg.m_editOpenFailure;
    ASSERT_TRUE(note->isVisible());
    const QString message = QStringLiteral("No program could open the error log. It is at: ") + g_strErrorLogPath;
    EXPECT_EQ(note->toPlainText(), message);
    // All of it shows: wrapped into lines, the note as tall as they are, nothing scrolled out
    // of sight, and the note inside the window and clear of OK and the folder link.
    EXPECT_GT(note->document()->size().height(), 2 * note->fontMetrics().height());
    EXPECT_LE(note->document()->size().height(), note->height());
    EXPECT_EQ(note->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(note->horizontalScrollBar()->maximum(), 0);
    EXPECT_TRUE(dlg.rect().contains(note->geometry()));
    EXPECT_FALSE(note->geometry().intersects(dlg.m_btnOK->geometry()));
    EXPECT_FALSE(note->geometry().intersects(dlg.m_lnkSaveFolder->geometry()));
    EXPECT_TRUE(dlg.rect().contains(dlg.m_btnOK->geometry()));

    // The keyboard selects it all and copies it, the whole path with it.
    QApplication::clipboard()->clear();
    note->setFocus();
    QTest::keyClick(note, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(note, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), message);

    // Once something opens it, the note goes, and the window is the summary's again.
    SetShellOpener([](const QString &, const QString &) { return true; });
    dlg.OnErrorLog();
    EXPECT_FALSE(note->isVisible());
    EXPECT_EQ(dlg.size(), CSavingProgressDlg::kSummarySize);
}

TEST_F(SavingRunTest, StopBeforeTheSecondOfThreeTables)
{
    REQUIRE_SERVER();
    const TestServer server = TestServer::FromEnvironment();
    ScopedTempDir out;
    ASSERT_TRUE(MakeSourceFolder(server, QStringLiteral("sui_src_stop")));

    SelectAll();
    g_nSaveMode = 1;
    g_strSaveFolder = out.path();
    const CSavingSource src = MadeSource();
    CSavingProgressDlg dlg(src);
    CSavingProgressDlg::s_onBeforeTable = [&dlg](int i) {
        if (i == 1)
            RunOnUiThreadBlocking([&dlg] { dlg.m_btnStop->click(); });
    };
    dlg.show();
    ASSERT_TRUE(WaitFinished(dlg));

    const Rows expected{{"t1", "Table Script Saved"}, {"t2", "Saving Aborted"}};
    EXPECT_EQ(SummaryRows(dlg), expected) << Show(SummaryRows(dlg));
    const auto boxes = m_boxes.boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Do you really want to stop saving process?"));
    EXPECT_EQ(boxes[0].icon, MsgIcon::Error);
    EXPECT_EQ(boxes[0].buttons, MsgButtons::YesNo);

    const QByteArray log = ReadFileBytes(out.path() + QStringLiteral("/ErrorLog.txt"));
    EXPECT_EQ(log, Utf16Le(QStringLiteral("t2 : Saving Aborted")));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Process Completed"));
    EXPECT_FALSE(dlg.m_btnStop->isEnabled());
    EXPECT_EQ(g_bSaving, 0);
    EXPECT_EQ(g_bStopSaving, 1);
    EXPECT_EQ(g_nSaveMode, 0);
    // No files for the tables after the stop.
    EXPECT_FALSE(QFile::exists(out.path() + QStringLiteral("/t3_Create.csql")));
    EXPECT_FALSE(QFile::exists(out.path() + QStringLiteral("/v1_View.vsql")));
}

TEST_F(SavingRunTest, AnsweringNoChangesNothingAndTheDialogWaitsForTheThread)
{
    REQUIRE_SERVER();
    const TestServer server = TestServer::FromEnvironment();
    ScopedTempDir out;
    ASSERT_TRUE(MakeSourceFolder(server, QStringLiteral("sui_src_no")));

    g_arrSelectedTables = QStringList{QStringLiteral("t1"), QStringLiteral("t2")};
    g_nSaveMode = 1;
    g_strSaveFolder = out.path();
    const CSavingSource src = MadeSource();
    CSavingProgressDlg dlg(src);
    CAutoResetEvent paused, release;
    CSavingProgressDlg::s_onBeforeTable = [&](int i) {
        if (i == 1) {
            paused.Set();
            release.Wait();
        }
    };
    dlg.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return paused.Wait(0); }, 30000));
    // Let the thread's hand-overs so far reach the dialog.
    QCoreApplication::processEvents();

    // While the run goes on: Stop, Enter, Escape, OK and the close box ask; No keeps it going.
    m_boxes.Answer(QStringLiteral("Do you really want"), IDNO);
    dlg.m_btnStop->click();
    QTest::keyClick(&dlg, Qt::Key_Return);
    QTest::keyClick(&dlg, Qt::Key_Escape);
    dlg.OnOK();
    dlg.close();
    const QStringList expected{QStringLiteral("Do you really want to stop saving process?"),
                               QStringLiteral("Do you really want to stop saving process?"),
                               QStringLiteral("Do you really want to stop saving process?"),
                               QStringLiteral("Do you really want to stop saving process ?"),
                               QStringLiteral("Do you really want to stop saving process ?")};
    EXPECT_EQ(m_boxes.texts(), expected);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(g_bSaving, 1);
    EXPECT_EQ(g_bStopSaving, 0);
    EXPECT_TRUE(dlg.m_animate->IsPlaying());

    // A confirmed stop through the close box: the flags change, yet the dialog stays until the
    // thread has finished.
    m_boxes.clear();
    m_boxes.Answer(QStringLiteral("Do you really want"), IDYES);
    dlg.close();
    EXPECT_EQ(g_bSaving, 0);
    EXPECT_EQ(g_bStopSaving, 1);
    EXPECT_FALSE(dlg.m_btnStop->isEnabled());
    EXPECT_FALSE(dlg.m_animate->isVisible());
    dlg.close();
    dlg.OnOK();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(m_boxes.texts().size(), 1);

    release.Set();
    ASSERT_TRUE(WaitFinished(dlg));
    const Rows rows{{"t1", "Table Script Saved"}, {"t2", "Saving Aborted"}};
    EXPECT_EQ(SummaryRows(dlg), rows) << Show(SummaryRows(dlg));
    // Finished: the close box closes without a question.
    m_boxes.clear();
    dlg.close();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_TRUE(m_boxes.texts().isEmpty());
}

TEST_F(SavingRunTest, TablesWithoutDefinitionOrIndexFile)
{
    REQUIRE_SERVER();
    const TestServer server = TestServer::FromEnvironment();
    ScopedTempDir out;
    ASSERT_TRUE(MakeSourceFolder(server, QStringLiteral("sui_src_nofrm")));
    ASSERT_TRUE(QFile::remove(m_made.folder() + QStringLiteral("/t2.MYI")));
    // A table of another engine: its definition, and its rows in a file of that engine.
    ASSERT_TRUE(QFile::copy(m_made.folder() + QStringLiteral("/t2.frm"), m_made.folder() + QStringLiteral("/inno.frm")));
    ASSERT_TRUE(WriteFileBytes(m_made.folder() + QStringLiteral("/inno.ibd"), QByteArray(16384, 'p')));

    g_arrSelectedTables = QStringList{QStringLiteral("nofrm"), QStringLiteral("t2"), QStringLiteral("inno")};
    g_nSaveMode = 1;
    g_strSaveFolder = out.path();
    const CSavingSource src = MadeSource();
    CSavingProgressDlg dlg(src);
    dlg.show();
    ASSERT_TRUE(WaitFinished(dlg));
    const Rows expected{{"nofrm", "Table Not Saved"}, {"t2", "Table Script Saved"}, {"inno", "Table Script Saved"}};
    EXPECT_EQ(SummaryRows(dlg), expected) << Show(SummaryRows(dlg));
    EXPECT_TRUE(QFile::exists(out.path() + QStringLiteral("/t2_Create.csql")));
    EXPECT_TRUE(QFile::exists(out.path() + QStringLiteral("/inno_Create.csql")));
    EXPECT_TRUE(ReadErrorLog(out.path() + QStringLiteral("/ErrorLog.txt"))
                    .contains(QStringLiteral("inno : only the structure was saved; its rows are in inno.ibd, a file of "
                                             "another storage engine, which is not read")));
    dlg.m_btnOK->click();
}

TEST_F(SavingRunTest, AFolderThatCannotTakeFilesGetsNoneAndTheRunEnds)
{
    REQUIRE_SERVER();
    const TestServer server = TestServer::FromEnvironment();
    ScopedTempDir out;
    ASSERT_TRUE(MakeSourceFolder(server, QStringLiteral("sui_src_nodir")));
    g_arrSelectedTables = QStringList{QStringLiteral("t1")};
    g_nSaveMode = 1;
    g_strSaveFolder = out.path() + QStringLiteral("/missing");
    const CSavingSource src = MadeSource();
    CSavingProgressDlg dlg(src);
    dlg.show();
    ASSERT_TRUE(WaitFinished(dlg));
    EXPECT_FALSE(QFile::exists(g_strSaveFolder));
    EXPECT_FALSE(dlg.m_fileErrorLog.IsOpen());
    EXPECT_FALSE(g_fileLoadScript.IsOpen());
    EXPECT_EQ(dlg.m_listSummary->topLevelItemCount(), 1);
    dlg.m_btnOK->click();
}

// A script the output folder refuses (a folder already at its name, or a full disk) recreates
// nothing: its object is reported not saved and the log names the file; the others are saved.
TEST_F(SavingRunTest, AnObjectScriptTheFolderRefusesIsReportedNotSaved)
{
    REQUIRE_SERVER();
    const TestServer server = TestServer::FromEnvironment();
    ASSERT_TRUE(MakeSourceFolder(server, QStringLiteral("sui_src_refused")));
    struct Case
    {
        const char *file;
        bool fullDisk; // else a folder stands at the file's name
        const char *object;
        const char *notSaved;
        const char *logLine;
    };
    const Case cases[] = {
        {"v1_View.vsql", false, "v1", "View Not Saved", "Cannot create the file "},
        {"trg1_Trigger.tsql", false, "trg1", "Trigger Not Saved", "Cannot create the file "},
        {"t1_PK.ksql", false, "t1_PK(1)", "Kyes Not Saved", "Cannot create the file "},
        {"v1_View.vsql", true, "v1", "View Not Saved", "Cannot write the file "},
        {"trg1_Trigger.tsql", true, "trg1", "Trigger Not Saved", "Cannot write the file "},
        {"t1_PK.ksql", true, "t1_PK(1)", "Kyes Not Saved", "Cannot write the file "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.fullDisk ? " on a full disk" : " with a folder in its way"));
        if (c.fullDisk && !QFileInfo::exists(QStringLiteral("/dev/full")))
            continue;
        ScopedTempDir out;
        const QString refused = out.path() + QLatin1Char('/') + QLatin1String(c.file);
        ASSERT_TRUE(c.fullDisk ? QFile::link(QStringLiteral("/dev/full"), refused) : QDir().mkdir(refused));
        ResetSelection();
        g_arrSelectedViews = QStringList{QStringLiteral("v1"), QStringLiteral("v2")};
        g_arrSelectedTriggers = QStringList{QStringLiteral("trg1")};
        g_arrSelectedKeys = QStringList{QStringLiteral("t1_PK(1)")};
        g_nSaveMode = 1;
        g_strSaveFolder = out.path();
        const CSavingSource src = MadeSource();
        CSavingProgressDlg dlg(src);
        dlg.show();
        ASSERT_TRUE(WaitFinished(dlg));
        Rows expected{{"t1_PK(1)", "Kyes Script Saved"},
                      {"trg1", "Trigger Script Saved"},
                      {"v1", "View Script Saved"},
                      {"v2", "View Script Saved"}};
        for (auto &[name, status] : expected) {
            if (name == QLatin1String(c.object))
                status = QLatin1String(c.notSaved);
        }
        EXPECT_EQ(SummaryRows(dlg), expected) << Show(SummaryRows(dlg));
        EXPECT_EQ(ReadErrorLog(out.path() + QStringLiteral("/ErrorLog.txt")),
                  QLatin1String(c.logLine) + refused + QStringLiteral("\r\n"));
        dlg.m_btnOK->click();
    }
}

TEST_F(SavingRunTest, ServerRunLogsRefusalsInTheTempFolderAndASecondRunReplacesTheLog)
{
    REQUIRE_SERVER();
    const TestServer server = TestServer::FromEnvironment();
    ASSERT_TRUE(MakeSourceFolder(server, QStringLiteral("sui_src_log")));
    server.Exec(QStringLiteral("DROP DATABASE IF EXISTS sui_dst; CREATE DATABASE sui_dst;"));

    // v2 reads t2, which this run does not save: the server refuses the view.
    g_arrSelectedTables = QStringList{QStringLiteral("t1")};
    g_arrSelectedViews = QStringList{QStringLiteral("v1"), QStringLiteral("v2")};
    g_arrSelectedKeys = QStringList{QStringLiteral("t1_PK(1)")};
    g_arrSelectedTriggers = QStringList{QStringLiteral("trg1")};
    UseServer(server);
    g_nSaveMode = 2;
    g_nDatabaseChoice = 2;
    g_strExistingDatabase = QStringLiteral("sui_dst");
    g_strSaveFolder.clear();
    const CSavingSource src = MadeSource();
    {
        CSavingProgressDlg dlg(src);
        dlg.show();
        ASSERT_TRUE(WaitFinished(dlg));
        const Rows expected{{"t1", "Table Saved"},
                            {"t1_PK(1)", "Kyes Saved"},
                            {"trg1", "Trigger Saved"},
                            {"v1", "View Saved"},
                            {"v2", "View Not Saved"}};
        EXPECT_EQ(SummaryRows(dlg), expected) << Show(SummaryRows(dlg));
        EXPECT_TRUE(m_boxes.texts().isEmpty()) << m_boxes.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(dlg.m_stcServerNote->isVisible());
        EXPECT_EQ(dlg.m_stcServerNote->text(), QStringLiteral("Objects saved in current Root folder of MySQL Server"));
        EXPECT_FALSE(dlg.m_lnkSaveFolder->isVisible());
        EXPECT_TRUE(dlg.m_lnkErrorLog->isVisible());
        EXPECT_TRUE(dlg.m_lnkErrorLog->isEnabled());
        EXPECT_EQ(g_bUsingNewDatabase, 0);
        dlg.m_lnkErrorLog->click();
        EXPECT_EQ(m_opened, QStringList{ServerLogPath()});
        dlg.m_btnOK->click();
    }
    EXPECT_EQ(g_strErrorLogPath, ServerLogPath());
    const QByteArray first = ReadFileBytes(ServerLogPath());
    ASSERT_FALSE(first.isEmpty());
    EXPECT_EQ(first.size() % 2, 0);
    EXPECT_FALSE(first.startsWith("\xFF\xFE"));
    EXPECT_TRUE(first.endsWith(Utf16Le(QStringLiteral("\r\n"))));
    const QString firstText = QString::fromUtf16(reinterpret_cast<const char16_t *>(first.constData()), first.size() / 2);
    EXPECT_TRUE(firstText.contains(QStringLiteral("t2"))) << firstText.toStdString();
    EXPECT_EQ(firstText.count(QStringLiteral("\r\n")), 1) << firstText.toStdString();

    // The rows reached the server.
    EXPECT_EQ(server.Query(QStringLiteral("SELECT id, name FROM sui_dst.t1 ORDER BY id;")),
              server.Query(QStringLiteral("SELECT id, name FROM sui_src_log.t1 ORDER BY id;")));

    // A second run without the refused view replaces the log with an empty one.
    g_arrSelectedViews = QStringList{QStringLiteral("v1")};
    g_nSaveMode = 2;
    {
        CSavingProgressDlg dlg(src);
        dlg.show();
        ASSERT_TRUE(WaitFinished(dlg));
        EXPECT_EQ(dlg.m_listSummary->topLevelItemCount(), 4);
        dlg.m_btnOK->click();
    }
    EXPECT_TRUE(QFile::exists(ServerLogPath()));
    EXPECT_EQ(ReadFileBytes(ServerLogPath()), QByteArray());
    server.Exec(QStringLiteral("DROP DATABASE IF EXISTS sui_dst;"));
}

TEST_F(SavingRunTest, ThroughTheSavingModeDialogInEachMode)
{
    REQUIRE_SERVER();
    const TestServer server = TestServer::FromEnvironment();
    ScopedTempDir out;
    ASSERT_TRUE(MakeSourceFolder(server, QStringLiteral("sui_src_modes")));
    server.Exec(QStringLiteral("DROP DATABASE IF EXISTS sui_new;"));

    Rows rows;
    QString title;
    CSavingModeDlg::s_onProgressDialogCreated = [&](QDialog *d) {
        auto *progress = static_cast<CSavingProgressDlg *>(d);
        auto *timer = new QTimer(progress);
        QObject::connect(timer, &QTimer::timeout, progress, [&, progress] {
            if (progress->IsThreadRunning() || progress->windowTitle() != QStringLiteral("Process Completed"))
                return;
            rows = SummaryRows(*progress);
            title = progress->windowTitle();
            progress->m_btnOK->click();
        });
        timer->start(20);
    };

    // A MySQL installation the batch file can name, so the script save writes one too.
    ScopedTempDir machine;
    ASSERT_TRUE(FakeMySqlInstallation(machine.path()));

    // The script save's files, as the server save finds them.
    const auto folderFiles = [&] {
        std::map<QString, QByteArray> files;
        for (const QString &name : QDir(out.path()).entryList(QDir::Files))
            files[name] = ReadFileBytes(out.path() + QLatin1Char('/') + name);
        return files;
    };
    std::map<QString, QByteArray> scriptSave;

    for (int mode = 1; mode <= 2; ++mode) {
        SelectAll();
        rows.clear();
        title.clear();
        const CSavingSource src = MadeSource();
        CSavingModeDlg dlg(nullptr, src);
        dlg.m_cmbHost->setEditText(server.host);
        dlg.m_editPort->setText(QString::number(server.port));
        dlg.m_editUser->setText(server.user);
        dlg.m_editPassword->setText(server.password);
        // Both saves had the folder typed in Batch File Mode; the server save then switched
        // to MySQL Settings, which leaves the folder field's text as it is.
        dlg.m_radioBatchFileMode->click();
        dlg.m_editFolder->setText(out.path());
        if (mode == 2) {
            scriptSave = folderFiles();
            dlg.m_radioMySQLSettings->click();
            dlg.m_editNewDatabase->setText(QStringLiteral("sui_new"));
        }
        dlg.m_btnSave->click();
        EXPECT_EQ(title, QStringLiteral("Process Completed")) << mode;
        EXPECT_EQ(dlg.result(), QDialog::Accepted) << mode;
        const QString t = mode == 1 ? QStringLiteral("Table Script Saved") : QStringLiteral("Table Saved");
        const Rows expected =
            mode == 1 ? Rows{{"t1", t}, {"t2", t}, {"t3", t}, {"t1_PK(1)", "Kyes Script Saved"},
                             {"trg1", "Trigger Script Saved"}, {"v1", "View Script Saved"}, {"v2", "View Script Saved"}}
                      : Rows{{"t1", t}, {"t2", t}, {"t3", t}, {"t1_PK(1)", "Kyes Saved"},
                             {"trg1", "Trigger Saved"}, {"v1", "View Saved"}, {"v2", "View Saved"}};
        EXPECT_EQ(rows, expected) << Show(rows);
        EXPECT_TRUE(m_boxes.texts().isEmpty()) << m_boxes.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(g_nSaveMode, 0);
    }
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, QStringLiteral("/nonexistent-machine-settings"));
    EXPECT_TRUE(QFile::exists(out.path() + QStringLiteral("/t1_Create.csql")));
    // The server save wrote nothing into the script save's folder: every file of it (the
    // view and key scripts and the batch file among them) is as the script save left it.
    for (const char *f : {"v1_View.vsql", "t1_PK.ksql", "trg1_Trigger.tsql", "generate.bat"})
        EXPECT_FALSE(scriptSave[QLatin1String(f)].isEmpty()) << f;
    EXPECT_EQ(folderFiles(), scriptSave);
    EXPECT_EQ(g_bUsingNewDatabase, 1);
    for (const char *t : {"t1", "t2", "t3"})
        EXPECT_EQ(server.Query(QStringLiteral("SELECT COUNT(*) FROM sui_new.%1;").arg(QLatin1String(t))),
                  QStringList{QStringLiteral("3")});
    EXPECT_EQ(server.Query(QStringLiteral("SELECT COUNT(*) FROM sui_new.v1;")), QStringList{QStringLiteral("3")});
    server.Exec(QStringLiteral("DROP DATABASE IF EXISTS sui_new;"));
}

// ---- the headless driver's --save ------------------------------------------------------------

namespace {

struct DriverResult
{
    int exitCode = -1;
    QStringList lines;
    QString errors;
};

DriverResult RunDriver(const QStringList &args, const QString &password = QString())
{
    DriverResult result;
    const QString driver = QCoreApplication::applicationDirPath() + QStringLiteral("/../dravolin-e2e");
    if (!QFile::exists(driver)) {
        result.errors = QStringLiteral("no driver at ") + driver;
        return result;
    }
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("DRAVOLIN_PASSWORD"), password);
    process.setProcessEnvironment(env);
    process.start(driver, args);
    process.waitForFinished(300000);
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    result.lines = QString::fromLatin1(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    result.errors = QString::fromLocal8Bit(process.readAllStandardError());
    return result;
}

// The statuses of the summary lines, in order.
QStringList SummaryStatuses(const QStringList &lines, QStringList *objects = nullptr)
{
    QStringList statuses;
    for (const QString &line : lines) {
        if (!line.startsWith(QStringLiteral("summary: ")))
            continue;
        const QStringList parts = line.mid(9).split(QLatin1Char('\t'));
        if (objects)
            *objects << parts.value(0);
        statuses << parts.value(1);
    }
    return statuses;
}

} // namespace

TEST_F(SavingRunTest, DriverSavesInBothModes)
{
    REQUIRE_SERVER();
    const TestServer server = TestServer::FromEnvironment();
    ScopedTempDir out;
    ASSERT_TRUE(MakeSourceFolder(server, QStringLiteral("sui_src_drv1")));

    DriverResult script = RunDriver({QStringLiteral("--folder"), m_made.folder(), QStringLiteral("--tick"),
                                     QStringLiteral("all"), QStringLiteral("--save"), QStringLiteral("script"),
                                     QStringLiteral("--out"), out.path()});
    ASSERT_EQ(script.exitCode, 0) << script.errors.toStdString() << script.lines.join(QLatin1Char('\n')).toStdString();
    QStringList objects;
    const QStringList statuses = SummaryStatuses(script.lines, &objects);
    const QStringList expected{QStringLiteral("Table Script Saved"),  QStringLiteral("Table Script Saved"),
                               QStringLiteral("Table Script Saved"),  QStringLiteral("Kyes Script Saved"),
                               QStringLiteral("Kyes Script Saved"),   QStringLiteral("Kyes Script Saved"),
                               QStringLiteral("Trigger Script Saved"), QStringLiteral("View Script Saved"),
                               QStringLiteral("View Script Saved")};
    EXPECT_EQ(statuses, expected) << script.lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(objects.mid(0, 3), (QStringList{QStringLiteral("t1"), QStringLiteral("t2"), QStringLiteral("t3")}));
    EXPECT_TRUE(objects.contains(QStringLiteral("trg1")));
    EXPECT_TRUE(QFile::exists(out.path() + QStringLiteral("/Load.sql")));
    EXPECT_TRUE(QFile::exists(out.path() + QStringLiteral("/ErrorLog.txt")));

    server.Exec(QStringLiteral("DROP DATABASE IF EXISTS sui_drv;"));
    DriverResult serverRun = RunDriver(
        {QStringLiteral("--folder"), m_made.folder(), QStringLiteral("--tick"), QStringLiteral("all"), QStringLiteral("--save"),
         QStringLiteral("server"), QStringLiteral("--host"), server.host, QStringLiteral("--port"),
         QString::number(server.port), QStringLiteral("--user"), server.user, QStringLiteral("--new-database"),
         QStringLiteral("sui_drv")},
        server.password);
    ASSERT_EQ(serverRun.exitCode, 0) << serverRun.errors.toStdString()
                                     << serverRun.lines.join(QLatin1Char('\n')).toStdString();
    QStringList serverExpected = expected;
    serverExpected.replaceInStrings(QStringLiteral(" Script"), QString());
    EXPECT_EQ(SummaryStatuses(serverRun.lines), serverExpected) << serverRun.lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(server.Query(QStringLiteral("SELECT COUNT(*) FROM sui_drv.t3;")), QStringList{QStringLiteral("3")});

    // Into the same database again, chosen from the server's list.
    DriverResult again = RunDriver(
        {QStringLiteral("--folder"), m_made.folder(), QStringLiteral("--tick"), QStringLiteral("t1"), QStringLiteral("--save"),
         QStringLiteral("server"), QStringLiteral("--host"), server.host, QStringLiteral("--port"),
         QString::number(server.port), QStringLiteral("--user"), server.user, QStringLiteral("--existing-database"),
         QStringLiteral("sui_drv")},
        server.password);
    ASSERT_EQ(again.exitCode, 0) << again.errors.toStdString() << again.lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(SummaryStatuses(again.lines).value(0), QStringLiteral("Table Saved"));
    // t1 was there already: the user was asked (and the driver answered Yes) before it was
    // replaced.
    int asked = 0;
    for (const QString &line : again.lines)
        asked += line.startsWith(QStringLiteral("box: question: These tables already exist")) && line.contains(QStringLiteral("t1"));
    EXPECT_EQ(asked, 1) << again.lines.join(QLatin1Char('\n')).toStdString();
    server.Exec(QStringLiteral("DROP DATABASE IF EXISTS sui_drv;"));
}

TEST_F(SavingRunTest, DriverReportsRefusalsAndUsageErrors)
{
    REQUIRE_SERVER();
    const TestServer server = TestServer::FromEnvironment();
    ASSERT_TRUE(MakeSourceFolder(server, QStringLiteral("sui_src_drv2")));
    const QStringList base{QStringLiteral("--folder"), m_made.folder(), QStringLiteral("--tick"), QStringLiteral("all"),
                           QStringLiteral("--save"),   QStringLiteral("server"), QStringLiteral("--host"), server.host,
                           QStringLiteral("--port"),   QString::number(server.port), QStringLiteral("--user"), server.user};

    // A wrong password: the driver's message box, no run.
    DriverResult wrong = RunDriver(base + QStringList{QStringLiteral("--new-database"), QStringLiteral("sui_never")},
                                   QStringLiteral("wrong-password"));
    EXPECT_EQ(wrong.exitCode, 1);
    EXPECT_TRUE(SummaryStatuses(wrong.lines).isEmpty());
    bool errorBox = false;
    for (const QString &line : wrong.lines)
        errorBox |= line.startsWith(QStringLiteral("box: error: "));
    EXPECT_TRUE(errorBox) << wrong.lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(wrong.lines.join(QLatin1Char('\n')).contains(server.password));

    // A database the server does not have.
    DriverResult missing = RunDriver(
        base + QStringList{QStringLiteral("--existing-database"), QStringLiteral("sui_no_such_db")}, server.password);
    EXPECT_EQ(missing.exitCode, 1) << missing.errors.toStdString();

    // Usage: both database options, or none; script mode without a folder.
    EXPECT_EQ(RunDriver(base).exitCode, 2);
    EXPECT_EQ(RunDriver(base + QStringList{QStringLiteral("--new-database"), QStringLiteral("a"),
                                           QStringLiteral("--existing-database"), QStringLiteral("b")})
                  .exitCode,
              2);
    EXPECT_EQ(RunDriver({QStringLiteral("--folder"), m_made.folder(), QStringLiteral("--save"), QStringLiteral("script")})
                  .exitCode,
              2);
    EXPECT_EQ(RunDriver({QStringLiteral("--folder"), m_made.folder(), QStringLiteral("--save"), QStringLiteral("files")})
                  .exitCode,
              2);
}

TEST_F(SavingRunTest, AnUnreachableServerGivesFailureRowsAndLogEntries)
{
    REQUIRE_SERVER();
    const TestServer server = TestServer::FromEnvironment();
    ASSERT_TRUE(MakeSourceFolder(server, QStringLiteral("sui_src_down")));

    SelectAll();
    UseServer(server);
    g_strPort = QStringLiteral("1");
    g_nSaveMode = 2;
    g_nDatabaseChoice = 1;
    g_strNewDatabase = QStringLiteral("sui_never_made");
    g_strSaveFolder.clear();
    const CSavingSource src = MadeSource();
    CSavingProgressDlg dlg(src);
    dlg.show();
    ASSERT_TRUE(WaitFinished(dlg));
    // The driver's message once, at the start.
    const auto boxes = m_boxes.boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].icon, MsgIcon::Error);
    const Rows rows = SummaryRows(dlg);
    ASSERT_EQ(rows.size(), 7u) << Show(rows);
    // The table-data saver's own text for a structure the server did not create.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(rows[i].second, QStringLiteral("Not Saved")) << Show(rows);
    EXPECT_EQ(rows[3], std::make_pair(QStringLiteral("t1_PK(1)"), QStringLiteral("Kyes Not Saved")));
    EXPECT_EQ(rows[4], std::make_pair(QStringLiteral("trg1"), QStringLiteral("Trigger Not Saved")));
    EXPECT_EQ(rows[5], std::make_pair(QStringLiteral("v1"), QStringLiteral("View Not Saved")));
    EXPECT_EQ(rows[6], std::make_pair(QStringLiteral("v2"), QStringLiteral("View Not Saved")));
    const QByteArray log = ReadFileBytes(ServerLogPath());
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t *>(log.constData()), log.size() / 2);
    // One failure entry per refused create: three tables, the key, the trigger, two views.
    EXPECT_EQ(text.count(QStringLiteral("\r\n")), 7) << text.toStdString();
    dlg.m_btnOK->click();
}

TEST_F(SavingRunTest, AStopInsideATableAndBeforeTheNextGivesTwoAbortedRows)
{
    REQUIRE_SERVER();
    const TestServer server = TestServer::FromEnvironment();
    ScopedTempDir out;
    const QString db = QStringLiteral("sui_src_big");
    QString error;
    ASSERT_TRUE(MakeSourceFolder(server, db));
    // t1 grows to about two million rows, so the stop arrives while its rows are written.
    QString sql = QStringLiteral("DELETE FROM t1; INSERT INTO t1 VALUES (1,'row');");
    for (int i = 0; i < 21; ++i)
        sql += QStringLiteral("INSERT INTO t1 SELECT id + (SELECT MAX(id) FROM t1), name FROM t1;");
    sql += QStringLiteral("FLUSH TABLES;");
    ASSERT_TRUE(server.Exec(sql, db, &error)) << error.toStdString();
    for (const char *f : {"t1.MYD", "t1.MYI"})
        ASSERT_TRUE(CopyFileReplacing(server.dataDir + QLatin1Char('/') + db + QLatin1Char('/') + QLatin1String(f),
                             m_made.folder() + QLatin1Char('/') + QLatin1String(f)));

    g_arrSelectedTables = QStringList{QStringLiteral("t1"), QStringLiteral("t2")};
    g_arrSelectedViews = QStringList{QStringLiteral("v1")};
    g_nSaveMode = 1;
    g_strSaveFolder = out.path();
    const CSavingSource src = MadeSource();
    CSavingProgressDlg dlg(src);
    dlg.show();
    const QString dataFile = out.path() + QStringLiteral("/t1_Insert.isql(0)");
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(dataFile).size() > 0 || !dlg.IsThreadRunning(); }, 60000));
    ASSERT_TRUE(dlg.IsThreadRunning()) << "the table was saved before the stop could be pressed";
    dlg.m_btnStop->click();
    ASSERT_TRUE(WaitFinished(dlg));

    const Rows expected{{"t1", "Saving Aborted"}, {"t2", "Saving Aborted"}};
    EXPECT_EQ(SummaryRows(dlg), expected) << Show(SummaryRows(dlg));
    EXPECT_EQ(ReadFileBytes(out.path() + QStringLiteral("/ErrorLog.txt")),
              Utf16Le(QStringLiteral("t1 : Saving Abortedt2 : Saving Aborted")));
    EXPECT_FALSE(QFile::exists(out.path() + QStringLiteral("/v1_View.vsql")));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Process Completed"));
    dlg.m_btnOK->click();
}

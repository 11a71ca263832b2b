// The Saving Mode dialog: control states of the two modes, the validation messages of the
// database choice and of the connection test, the real server's answers, the keyboard
// filter, Browse, help, the launcher's refusals, and a connection test that waits for a
// server while the window goes on working.
#include "app/visual_manager.h"
#include "platform/message_box.h"
#include "platform/status_line.h"
#include "saving/connection_string.h"
#include "saving/connection_trial.h"
#include "saving/existing_database_guard.h"
#include "saving/save_settings.h"
#include "saving/saving_mode_dlg.h"
#include "saving/shell_open.h"
#include "support/test_env.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// Only keeps a connection test that never ends from hanging the test; far above the
// driver's own time for a host that does not answer.
constexpr int kConnectionTestBoundMs = 120000;

// One call made through the shell opener that SetUp installs, recorded instead of carried out, so
// the help tests can check what would have been opened without starting any viewer.
struct ShellCall
{
    // The file the dialog asked to open; the help test compares it with the full path of the help
    // file in the current folder.
    QString target;
    // The argument string passed with the target; the help test expects the topic option here.
    QString params;
};

// Resets the globals the dialog reads and writes, and swaps out the shell opener, the folder
// browser and the progress-dialog hook, so no test opens a real window or runs a save; TearDown
// puts the previous opener and browser back.
class SavingModeTest : public ::testing::Test
{
protected:
    // The dialog works on shared globals (choice, mode, database names, folder), so each test
    // starts from choice 0, mode 0 and empty names; a value left by one test would otherwise steer
    // the next one.
    void SetUp() override
    {
        g_nDatabaseChoice = 0;
        g_nSaveMode = 0;
        g_strNewDatabase.clear();
        g_strExistingDatabase.clear();
        g_strSaveFolder.clear();
        // The replacement records each call and reports success; the opener it replaces is kept in
        // m_previousOpener so TearDown can restore it.
        m_previousOpener = SetShellOpener([this](const QString &target, const QString &params) {
            m_shellCalls.push_back({target, params});
            return true;
        });
        // The browser in place is replaced by none and kept for TearDown; the Browse test installs
        // its own with SetFolderBrowser.
        m_previousBrowser = CSavingModeDlg::SetFolderBrowser(nullptr);
        // Reset so each test counts only the progress dialogs its own Save clicks create.
        m_progressCreated = 0;
        // Called with each progress dialog the dialog creates, so the count tells whether Save
        // launched a run; tests that need more, such as the save mode at launch, put their own
        // hook here.
        CSavingModeDlg::s_onProgressDialogCreated = [this](QDialog *dlg) {
            ++m_progressCreated;
            // Never run a save from these tests: close the progress dialog at once.
            QMetaObject::invokeMethod(dlg, [dlg] { dlg->done(QDialog::Rejected); }, Qt::QueuedConnection);
        };
    }
    // Undoes what SetUp replaced. g_nSaveMode is reset as well because tests that launch a run
    // leave it at 1 or 2, and other tests expect 0 at the start.
    void TearDown() override
    {
        SetShellOpener(m_previousOpener);
        CSavingModeDlg::SetFolderBrowser(m_previousBrowser);
        CSavingModeDlg::s_onProgressDialogCreated = nullptr;
        g_nSaveMode = 0;
    }

    // Waits for the answer of a connection test the dialog runs.
    static void WaitForConnectionTest(const CSavingModeDlg &dlg)
    {
        // qWaitFor keeps handling events while it polls, so the queued answer of the connection
        // test can reach the dialog; it returns false only once the bound has passed, which fails
        // the test instead of hanging it.
        ASSERT_TRUE(QTest::qWaitFor([&dlg] { return !dlg.IsTestingConnection(); }, kConnectionTestBoundMs));
    }

    // Fills the server fields from the test server.
    static void FillServer(CSavingModeDlg &dlg, const TestServer &server)
    {
        // The host is an editable combo box, so its text is set through the edit text and not by
        // choosing an item.
        dlg.m_cmbHost->setEditText(server.host);
        // The port field holds the number as decimal text, as the dialog reads it.
        dlg.m_editPort->setText(QString::number(server.port));
        dlg.m_editUser->setText(server.user);
        dlg.m_editPassword->setText(server.password);
    }

    // Records every message box the dialog asks for (text, icon, buttons) so none of them blocks;
    // tests read texts() or boxes() after an action, clear() before it, and set a reply to a
    // question with Answer.
    CScriptedMessageBoxes m_boxes;
    // Filled by the opener installed in SetUp, one entry per call, in call order.
    std::vector<ShellCall> m_shellCalls;
    // Restored in TearDown so later tests see the opener that was in place before this one.
    ShellOpener m_previousOpener;
    // The browser in place before SetUp, restored in TearDown.
    CSavingModeDlg::FolderBrowser m_previousBrowser;
    // Number of progress dialogs created since SetUp or the test's last reset; 0 means Save
    // launched no run.
    int m_progressCreated = 0;
};

// A server that takes connections and never says a word: a client waits for its greeting
// until the server hangs up (Close, or at the latest after kHangUpAfter, so that a window
// that waited for it on its UI thread cannot hang the test).
class CSilentServer
{
public:
    // The longest time the hang-up thread waits before closing the socket itself; the destructor
    // or an explicit Close ends the wait sooner.
    static constexpr std::chrono::seconds kHangUpAfter{30};

    // Binds to the loopback address with port 0, so the system picks a free port, then reads that
    // port back with getsockname. If any step fails, m_fd stays -1 and m_port 0, which the tests
    // catch with ASSERT_GT on the port.
    CSilentServer()
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        // The conditions are tried in order and stop at the first failure. The socket listens but
        // never accepts, so a client's connection is completed from the backlog of up to 8 and
        // then waits for a greeting that never comes.
        if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0 &&
            ::listen(fd, 8) == 0 && ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0) {
            // sin_port is in network byte order; ntohs gives the number a client dials.
            m_port = ntohs(address.sin_port);
            // The descriptor is published only after every step succeeded; on failure it is closed
            // at once and nothing is kept.
            m_fd = fd;
        } else if (fd >= 0) {
            ::close(fd);
        }
        // Waits until the destructor sets m_closing or kHangUpAfter passes. The predicate also
        // covers a notify sent before the wait begins and spurious wakeups. Close then runs either
        // way, so the socket never outlives this thread.
        m_hangUp = std::thread([this] {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait_for(lock, kHangUpAfter, [this] { return m_closing; });
            // The lock only guards m_closing; Close does not need it, and unlocking first keeps
            // the destructor from waiting on the mutex while the socket is closed.
            lock.unlock();
            Close();
        });
    }
    // Sets m_closing under the mutex so the thread's predicate cannot miss it, wakes the thread
    // and joins it. When the destructor returns, Close has run and the port takes no more
    // connections.
    ~CSilentServer()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_closing = true;
        }
        m_wake.notify_all();
        m_hangUp.join();
    }
    // 0 when the socket could not be set up.
    int port() const { return m_port; }
    // Connections not yet taken are reset: the client's wait ends with an error.
    void Close()
    {
        // exchange hands the descriptor to exactly one caller, so Close can run from the test
        // thread and from the hang-up thread, in any order, without closing the descriptor twice;
        // later calls find -1 and do nothing.
        const int fd = m_fd.exchange(-1);
        if (fd >= 0)
            ::close(fd);
    }

private:
    // Atomic because the test thread and the hang-up thread both call Close; -1 means no open
    // socket.
    std::atomic<int> m_fd{-1};
    // Set once in the constructor, before the hang-up thread starts.
    int m_port = 0;
    // Guards m_closing between the destructor and the hang-up thread.
    std::mutex m_mutex;
    std::condition_variable m_wake;
    // Set only by the destructor; ends the hang-up thread's wait before kHangUpAfter.
    bool m_closing = false;
    // Started in the constructor and joined in the destructor; it runs for at most kHangUpAfter.
    std::thread m_hangUp;
};

// The controls that server mode enables and script mode disables, checked as one group. The
// database list is left out because its state also depends on which database choice is checked.
std::vector<QWidget *> ServerControls(CSavingModeDlg &d)
{
    return {d.m_stcHost, d.m_stcExisting, d.m_stcCreateNew, d.m_editUser, d.m_editPassword, d.m_editPort, d.m_cmbHost,
            d.m_stcUser, d.m_stcPassword, d.m_stcPort, d.m_radioExisting, d.m_btnTestConnection, d.m_radioCreateNew,
            d.m_editNewDatabase};
}

} // namespace

// Checks the state of a freshly built dialog with nothing clicked.
TEST_F(SavingModeTest, StartsInServerModeWithTheDefaults)
{
    CSavingModeDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Saving Mode"));
    EXPECT_TRUE(dlg.m_radioMySQLSettings->isChecked());
    EXPECT_FALSE(dlg.m_radioBatchFileMode->isChecked());
    EXPECT_TRUE(dlg.m_radioCreateNew->isChecked());
    EXPECT_FALSE(dlg.m_radioExisting->isChecked());
    EXPECT_EQ(dlg.m_cmbHost->currentText(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(dlg.m_editPort->text(), QStringLiteral("3306"));
    EXPECT_EQ(dlg.m_editUser->text(), QStringLiteral("root"));
    EXPECT_TRUE(dlg.m_editPassword->text().isEmpty());
    EXPECT_EQ(dlg.m_editPassword->echoMode(), QLineEdit::Password);
    // Every server control starts enabled, the labels included.
    for (QWidget *w : ServerControls(dlg))
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    // The existing-database list stays disabled while "Create New Database" is the choice.
    EXPECT_FALSE(dlg.m_cmbDatabases->isEnabled());
    // The folder controls belong to script mode and are disabled in server mode.
    EXPECT_FALSE(dlg.m_editFolder->isEnabled());
    EXPECT_FALSE(dlg.m_btnBrowse->isEnabled());
    EXPECT_FALSE(dlg.m_stcSavingFolder->isEnabled());
    EXPECT_EQ(dlg.m_btnTestConnection->toolTip(), QStringLiteral("Please click to know about connectivity..."));
    EXPECT_EQ(dlg.m_btnSave->toolTip(), QStringLiteral("Please click here to save..."));
    // Browse has no tooltip until script mode is chosen, which sets one.
    EXPECT_TRUE(dlg.m_btnBrowse->toolTip().isEmpty());
}

// Draws each look and compares the colour of disabled fields with the window's colour.
TEST_F(SavingModeTest, DisabledFieldsLookDisabledInEveryLook)
{
    // The colour a field shows beside its text: inside its frame, at its right end.
    auto background = [](QWidget *field) {
        const QImage picture = field->grab().toImage();
        return QColor(picture.pixel(picture.width() - 6, picture.height() / 2));
    };
    // Walks every look id from ID_VIEW_APPLOOK_2000 to ID_VIEW_APPLOOK_VS2008, so the ids between
    // them must be consecutive looks.
    for (int look = ID_VIEW_APPLOOK_2000; look <= ID_VIEW_APPLOOK_VS2008; ++look) {
        SCOPED_TRACE(look);
        // The look is chosen before any dialog opens, as the program does.
        ASSERT_TRUE(SetDefaultVisualManager(look));
        CSavingModeDlg dlg;
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        // Script mode enables the folder field and disables the server fields, giving one enabled
        // field to compare the disabled ones with.
        dlg.m_radioBatchFileMode->click();
        ASSERT_TRUE(dlg.m_editFolder->isEnabled());
        const QColor enabled = background(dlg.m_editFolder);
        // Pixel (4,4) of the grabbed dialog is taken as the window background that the disabled
        // fields must match.
        const QColor window(dlg.grab().toImage().pixel(4, 4));
        // Empty and filled ones alike take the window's colour, as classic disabled fields
        // do, so that an empty one does not seem to wait for typing.
        for (QLineEdit *field : {dlg.m_editPassword, dlg.m_editNewDatabase, dlg.m_editPort, dlg.m_editUser}) {
            ASSERT_FALSE(field->isEnabled());
            EXPECT_NE(background(field), enabled) << field->objectName().toStdString();
            EXPECT_EQ(background(field), window) << field->objectName().toStdString();
        }
    }
    // Puts the default look back so later tests do not draw their dialogs in the last look of the
    // loop.
    SetDefaultVisualManager(kDefaultAppLook);
}

// Switches between the two modes and checks which controls are checked and enabled, and that typed
// texts stay.
TEST_F(SavingModeTest, ModesSwitchTheControlsAndKeepTypedTexts)
{
    CSavingModeDlg dlg;
    dlg.m_editPassword->setText(QStringLiteral("secret"));
    dlg.m_editNewDatabase->setText(QStringLiteral("newdb"));
    dlg.m_radioBatchFileMode->click();
    EXPECT_TRUE(dlg.m_radioBatchFileMode->isChecked());
    EXPECT_FALSE(dlg.m_radioMySQLSettings->isChecked());
    // In script mode neither database choice is checked.
    EXPECT_FALSE(dlg.m_radioCreateNew->isChecked());
    EXPECT_FALSE(dlg.m_radioExisting->isChecked());
    for (QWidget *w : ServerControls(dlg))
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_FALSE(dlg.m_cmbDatabases->isEnabled());
    EXPECT_TRUE(dlg.m_editFolder->isEnabled());
    EXPECT_TRUE(dlg.m_btnBrowse->isEnabled());
    EXPECT_EQ(dlg.m_btnBrowse->toolTip(), QStringLiteral("Please browse destination folder to save"));
    EXPECT_EQ(dlg.m_editPassword->text(), QStringLiteral("secret"));
    EXPECT_EQ(dlg.m_editNewDatabase->text(), QStringLiteral("newdb"));

    // Clicking the checked radio again keeps exactly one mode checked.
    dlg.m_radioBatchFileMode->click();
    EXPECT_TRUE(dlg.m_radioBatchFileMode->isChecked());
    EXPECT_FALSE(dlg.m_radioMySQLSettings->isChecked());

    dlg.m_radioMySQLSettings->click();
    EXPECT_TRUE(dlg.m_radioMySQLSettings->isChecked());
    EXPECT_FALSE(dlg.m_radioBatchFileMode->isChecked());
    // Back in server mode, "Create New Database" is checked again, although script mode had
    // cleared both choices.
    EXPECT_TRUE(dlg.m_radioCreateNew->isChecked());
    EXPECT_FALSE(dlg.m_radioExisting->isChecked());
    EXPECT_FALSE(dlg.m_editFolder->isEnabled());
    for (QWidget *w : ServerControls(dlg))
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    // Switching modes shows no message at all.
    EXPECT_TRUE(m_boxes.texts().isEmpty());
}

// Empties one server field at a time and checks the message for each of the two ways the fields
// get checked.
TEST_F(SavingModeTest, EmptyFieldsGiveTheirOwnMessagesInEachSet)
{
    // prepareText is the message when the check comes from choosing an existing database, testText
    // when it comes from Test Connection; the two differ in wording for host and port.
    struct Case
    {
        const char *field;
        const char *prepareText;
        const char *testText;
    };
    const Case cases[] = {
        {"host", "Please give hostname", "Please give host name"},
        {"port", "Please give portno", "Please give port no"},
        {"user", "Please give user name.", "Please give user name."},
        {"password", "Please give password", "Please give password"},
    };
    for (const Case &c : cases) {
        for (int useTest = 0; useTest < 2; ++useTest) {
            CSavingModeDlg dlg;
            // The password starts empty, so it is filled first; that leaves the field this case
            // empties as the only missing one.
            dlg.m_editPassword->setText(QStringLiteral("pw"));
            const QString field = QLatin1String(c.field);
            if (field == QLatin1String("host"))
                dlg.m_cmbHost->setEditText(QString());
            else if (field == QLatin1String("port"))
                dlg.m_editPort->clear();
            else if (field == QLatin1String("user"))
                dlg.m_editUser->clear();
            else
                dlg.m_editPassword->clear();
            // Cleared so only the boxes of the click below are counted.
            m_boxes.clear();
            if (useTest)
                dlg.m_btnTestConnection->click();
            else
                dlg.m_radioExisting->click();
            const auto boxes = m_boxes.boxes();
            // A single box: the check stops at the first empty field.
            ASSERT_EQ(boxes.size(), 1u) << c.field;
            EXPECT_EQ(boxes[0].text, QLatin1String(useTest ? c.testText : c.prepareText)) << c.field;
            EXPECT_EQ(boxes[0].icon, MsgIcon::Error);
            EXPECT_EQ(boxes[0].buttons, MsgButtons::Ok);
            // A refused existing-database choice falls back to "Create New Database".
            EXPECT_TRUE(dlg.m_radioCreateNew->isChecked());
            EXPECT_FALSE(dlg.m_radioExisting->isChecked());
            // The list is not enabled after a refusal.
            EXPECT_FALSE(dlg.m_cmbDatabases->isEnabled());
        }
    }
}

// A click on the label of the existing-database choice goes through the same check as the radio.
TEST_F(SavingModeTest, TheLabelOfARadioChangesNothingWhenRefused)
{
    CSavingModeDlg dlg;
    dlg.m_editPassword->clear();
    QTest::mouseClick(dlg.m_stcExisting, Qt::LeftButton);
    EXPECT_EQ(m_boxes.texts(), QStringList{QStringLiteral("Please give password")});
    // The choice global reads 2 after the label click, while the radio itself stays on "Create New
    // Database".
    EXPECT_EQ(g_nDatabaseChoice, 2);
    EXPECT_TRUE(dlg.m_radioCreateNew->isChecked());
    EXPECT_FALSE(dlg.m_radioExisting->isChecked());
}

// Both cases reach the driver: a wrong password on the real port, and port 1, where nothing is
// expected to listen.
TEST_F(SavingModeTest, WrongPasswordAndUnreachablePortShowTheDriversMessage)
{
    REQUIRE_SERVER();
    const TestServer server = TestServer::FromEnvironment();
    struct Case
    {
        const char *what;
        QString port;
        QString password;
    };
    const Case cases[] = {
        {"wrong password", QString::number(server.port), QStringLiteral("not-the-password")},
        {"closed port", QStringLiteral("1"), server.password},
    };
    for (const Case &c : cases) {
        CSavingModeDlg dlg;
        FillServer(dlg, server);
        dlg.m_editPort->setText(c.port);
        dlg.m_editPassword->setText(c.password);
        m_boxes.clear();
        // Choosing an existing database connects at once, and the box is there when the click
        // returns, without waiting.
        dlg.m_radioExisting->click();
        auto boxes = m_boxes.boxes();
        ASSERT_EQ(boxes.size(), 1u) << c.what;
        EXPECT_EQ(boxes[0].icon, MsgIcon::Error) << c.what;
        EXPECT_FALSE(boxes[0].text.isEmpty()) << c.what;
        // The driver's bracketed prefix is not shown to the user.
        EXPECT_FALSE(boxes[0].text.contains(QStringLiteral("[MySQL][ODBC 5.1 Driver]"))) << c.what;
        EXPECT_TRUE(dlg.m_radioCreateNew->isChecked()) << c.what;
        // A failed connection lists no databases.
        EXPECT_EQ(dlg.m_cmbDatabases->count(), 0) << c.what;

        m_boxes.clear();
        // Test Connection answers later, from a background attempt, so the box is read only after
        // the wait.
        dlg.m_btnTestConnection->click();
        WaitForConnectionTest(dlg);
        boxes = m_boxes.boxes();
        ASSERT_EQ(boxes.size(), 1u) << c.what;
        EXPECT_EQ(boxes[0].icon, MsgIcon::Error) << c.what;
        EXPECT_NE(boxes[0].text, QStringLiteral("Connection parameters are correct")) << c.what;
        // The password is never part of what the user is shown.
        EXPECT_FALSE(boxes[0].text.contains(c.password)) << c.what;
    }
}

// A working connection gives the information box and leaves host and port in the globals.
TEST_F(SavingModeTest, TestConnectionReportsCorrectParameters)
{
    REQUIRE_SERVER();
    const TestServer server = TestServer::FromEnvironment();
    CSavingModeDlg dlg;
    FillServer(dlg, server);
    dlg.m_btnTestConnection->click();
    WaitForConnectionTest(dlg);
    const auto boxes = m_boxes.boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Connection parameters are correct"));
    EXPECT_EQ(boxes[0].icon, MsgIcon::Information);
    EXPECT_EQ(g_strHost, server.host);
    EXPECT_EQ(g_strPort, QString::number(server.port));
}

// The password typed in the dialog is held in g_strPassword only while the dialog exists.
TEST_F(SavingModeTest, ThePasswordDoesNotOutliveTheDialog)
{
    {
        CSavingModeDlg dlg;
        dlg.m_editPassword->setText(QStringLiteral("typed-secret"));
        dlg.m_cmbHost->setEditText(QString());
        // With an empty host the test is refused before any field is read into the globals.
        dlg.m_btnTestConnection->click(); // refused for the host, after nothing was taken
        dlg.m_cmbHost->setEditText(QStringLiteral("127.0.0.1"));
        dlg.m_editPort->setText(QStringLiteral("1"));
        dlg.m_btnTestConnection->click(); // takes the password, then fails to connect
        WaitForConnectionTest(dlg);
        // After the failed attempt the global still holds the typed password while the dialog
        // lives; the block's end destroys the dialog, and the check after it expects the global
        // cleared.
        EXPECT_EQ(g_strPassword, QStringLiteral("typed-secret"));
        for (const QString &text : m_boxes.texts())
            EXPECT_FALSE(text.contains(QStringLiteral("typed-secret")));
    }
    EXPECT_TRUE(g_strPassword.isEmpty());
}

// Ctrl+T pressed in the folder field starts the test in script mode, with the filled server
// fields, although they and the Test Connection button are disabled.
TEST_F(SavingModeTest, ControlTRunsTheTestInScriptModeWithTheDisabledFields)
{
    REQUIRE_SERVER();
    const TestServer server = TestServer::FromEnvironment();
    CSavingModeDlg dlg;
    FillServer(dlg, server);
    dlg.m_radioBatchFileMode->click();
    ASSERT_FALSE(dlg.m_btnTestConnection->isEnabled());
    QTest::keyClick(dlg.m_editFolder, Qt::Key_T, Qt::ControlModifier);
    WaitForConnectionTest(dlg);
    EXPECT_EQ(m_boxes.texts(), QStringList{QStringLiteral("Connection parameters are correct")});
}

// Keeps a connection attempt waiting on a server that accepts and never greets, and checks that
// the window stays usable and shows it is busy.
TEST_F(SavingModeTest, TestConnectionLeavesTheWindowWorkingWhileTheServerIsSilent)
{
    CSilentServer silent;
    ASSERT_GT(silent.port(), 0);
    CSavingModeDlg dlg;
    dlg.show();
    // The window is activated so the key clicks below reach it.
    QApplication::setActiveWindow(&dlg);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    dlg.m_editPort->setText(QString::number(silent.port()));
    dlg.m_editPassword->setText(QStringLiteral("pw"));
    // No override cursor before the click, so one seen after it comes from the test.
    ASSERT_EQ(QApplication::overrideCursor(), nullptr);

    dlg.m_btnTestConnection->click();
    // The click has returned while the attempt still waits for the server's greeting: no
    // answer yet, and the busy cursor says that something goes on.
    EXPECT_TRUE(m_boxes.texts().isEmpty()) << m_boxes.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(dlg.IsTestingConnection());
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);

    // The window takes what the user types meanwhile, and a second Ctrl+T starts no second
    // attempt (one answer comes).
    dlg.m_editNewDatabase->setFocus();
    QTest::keyClicks(dlg.m_editNewDatabase, QStringLiteral("typed_meanwhile"));
    // Ctrl+T while an attempt is running; the single box checked later shows it started no second
    // attempt.
    QTest::keyClick(dlg.m_editNewDatabase, Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(dlg.m_editNewDatabase->text(), QStringLiteral("typed_meanwhile"));
    EXPECT_TRUE(dlg.IsTestingConnection());

    // The server hangs up: the driver's message, as a refused connection gives it.
    silent.Close();
    WaitForConnectionTest(dlg);
    const auto boxes = m_boxes.boxes();
    ASSERT_EQ(boxes.size(), 1u) << m_boxes.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(boxes[0].icon, MsgIcon::Error);
    EXPECT_FALSE(boxes[0].text.isEmpty());
    EXPECT_FALSE(boxes[0].text.contains(QStringLiteral("[MySQL][ODBC 5.1 Driver]"))) << boxes[0].text.toStdString();
    // The password typed for this test does not appear in the message.
    EXPECT_FALSE(boxes[0].text.contains(QStringLiteral("pw")));
    // The status line is back to "Ready" once the answer has come.
    EXPECT_EQ(LastStatusLineText(), QStringLiteral("Ready"));
    // The busy cursor is removed with the answer.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(dlg.m_editNewDatabase->text(), QStringLiteral("typed_meanwhile"));
}

// Closes the dialog while its test runs, once by Cancel and once by destroying it, and checks that
// the answer that comes later shows nothing.
TEST_F(SavingModeTest, ADialogClosedWhileItsConnectionTestRunsGetsNoAnswer)
{
    CSilentServer silent;
    ASSERT_GT(silent.port(), 0);
    for (const bool byCancel : {false, true}) {
        SCOPED_TRACE(byCancel ? "Cancel" : "destroyed");
        m_boxes.clear();
        // Held by unique_ptr so the dialog can be destroyed while its attempt still waits.
        auto dlg = std::make_unique<CSavingModeDlg>();
        dlg->m_editPort->setText(QString::number(silent.port()));
        dlg->m_editPassword->setText(QStringLiteral("pw"));
        dlg->m_btnTestConnection->click();
        ASSERT_TRUE(dlg->IsTestingConnection());
        if (byCancel) {
            dlg->show();
            dlg->m_btnCancel->click();
            EXPECT_FALSE(dlg->isVisible());
        }
        // Destroys the dialog; in the Cancel case it is already hidden.
        dlg.reset();
        // The busy cursor goes with the dialog, although its attempt is still waiting.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    // The attempts end when the server hangs up; what they hand back finds no dialog.
    silent.Close();
    // WaitForAll blocks until every attempt has ended; the two calls after it deliver whatever the
    // attempts posted, so an answer to a destroyed dialog would show up before the check.
    CConnectionTrial::WaitForAll();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_boxes.texts().isEmpty()) << m_boxes.texts().join(QLatin1Char('|')).toStdString();
    // Destroying the dialogs cleared the password, also with their attempts still running.
    EXPECT_TRUE(g_strPassword.isEmpty());
}

// Lists the existing databases three times and checks that each listing replaces the one before
// and never repeats a name.
TEST_F(SavingModeTest, EachListingOfExistingDatabasesReplacesTheOneBefore)
{
    REQUIRE_SERVER();
    const TestServer server = TestServer::FromEnvironment();
    // Dropped in case a previous run left it; a failure here does not matter, so the result is not
    // checked.
    server.Exec(QStringLiteral("DROP DATABASE IF EXISTS sui_listing;"));
    ASSERT_TRUE(server.Exec(QStringLiteral("CREATE DATABASE IF NOT EXISTS sui_listed;")));
    CSavingModeDlg dlg;
    FillServer(dlg, server);
    // Reads the list's entries in their order.
    auto items = [&dlg] {
        QStringList names;
        for (int i = 0; i < dlg.m_cmbDatabases->count(); ++i)
            names << dlg.m_cmbDatabases->itemText(i);
        return names;
    };
    // Other programs share the server and make and drop databases meanwhile, so a listing
    // is compared with itself: every name once, and this test's own names as they stand.
    auto expectEachNameOnce = [](const QStringList &names, const char *when) {
        for (const QString &name : names)
            EXPECT_EQ(names.count(name), 1) << when << ": " << name.toStdString();
    };

    // Choosing an existing database connects and fills the list.
    dlg.m_radioExisting->click();
    ASSERT_TRUE(m_boxes.texts().isEmpty()) << m_boxes.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(dlg.m_radioExisting->isChecked());
    EXPECT_FALSE(dlg.m_radioCreateNew->isChecked());
    EXPECT_TRUE(dlg.m_cmbDatabases->isEnabled());
    EXPECT_FALSE(dlg.m_editNewDatabase->isEnabled());
    const QStringList first = items();
    EXPECT_TRUE(first.contains(QStringLiteral("sui_listed")));
    EXPECT_FALSE(first.contains(QStringLiteral("sui_listing")));
    expectEachNameOnce(first, "first listing");

    // Through the label, with a database made since: it is listed, and nothing twice.
    ASSERT_TRUE(server.Exec(QStringLiteral("CREATE DATABASE sui_listing;")));
    // The label click lists the databases again, and the new database must appear.
    QTest::mouseClick(dlg.m_stcExisting, Qt::LeftButton);
    const QStringList second = items();
    EXPECT_TRUE(second.contains(QStringLiteral("sui_listing")));
    EXPECT_TRUE(second.contains(QStringLiteral("sui_listed")));
    expectEachNameOnce(second, "second listing");

    // Back to "Create New Database": the settings are checked again, nothing is created, and
    // (the choice still being 2) the databases are listed once more, and a database dropped
    // since is gone from the list.
    ASSERT_TRUE(server.Exec(QStringLiteral("DROP DATABASE sui_listed;")));
    // Going back to "Create New Database" lists once more, now without the dropped database.
    dlg.m_radioCreateNew->click();
    EXPECT_TRUE(dlg.m_radioCreateNew->isChecked());
    EXPECT_FALSE(dlg.m_cmbDatabases->isEnabled());
    EXPECT_TRUE(dlg.m_editNewDatabase->isEnabled());
    const QStringList third = items();
    EXPECT_TRUE(third.contains(QStringLiteral("sui_listing")));
    EXPECT_FALSE(third.contains(QStringLiteral("sui_listed")));
    expectEachNameOnce(third, "third listing");
    server.Exec(QStringLiteral("DROP DATABASE IF EXISTS sui_listing; DROP DATABASE IF EXISTS sui_listed;"));
}

// Checks that listing selects no entry and that Save then refuses.
TEST_F(SavingModeTest, TheDatabaseListChoosesNothingByItself)
{
    REQUIRE_SERVER();
    const TestServer server = TestServer::FromEnvironment();
    ASSERT_TRUE(server.Exec(QStringLiteral("CREATE DATABASE IF NOT EXISTS sui_unpicked;")));
    CSavingModeDlg dlg;
    FillServer(dlg, server);

    // Listed twice: neither listing picks an entry for the user.
    for (int listing = 0; listing < 2; ++listing) {
        dlg.m_radioExisting->click();
        ASSERT_GT(dlg.m_cmbDatabases->count(), 0);
        // Index -1 means no entry is selected, so an empty list text cannot be taken for a choice.
        EXPECT_EQ(dlg.m_cmbDatabases->currentIndex(), -1) << listing;
        EXPECT_EQ(dlg.m_cmbDatabases->currentText(), QString()) << listing;
    }
    // Save with nothing chosen is refused and starts no run.
    dlg.m_btnSave->click();
    EXPECT_EQ(m_boxes.texts(), QStringList{QStringLiteral("Please select existing database")});
    EXPECT_EQ(m_progressCreated, 0);
    EXPECT_EQ(g_nSaveMode, 0);
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    server.Exec(QStringLiteral("DROP DATABASE IF EXISTS sui_unpicked;"));
}

// Checks that the server's own schemas are left out of the list and that every other database is
// in it.
TEST_F(SavingModeTest, TheServersOwnSchemasAreNeverOffered)
{
    REQUIRE_SERVER();
    const TestServer server = TestServer::FromEnvironment();
    // The server really has them (sys only where it is installed).
    const QStringList onServer = server.Query(QStringLiteral("SHOW DATABASES;"));
    ASSERT_TRUE(onServer.contains(QStringLiteral("mysql")));
    ASSERT_TRUE(onServer.contains(QStringLiteral("information_schema")));
    ASSERT_TRUE(onServer.contains(QStringLiteral("performance_schema")));
    CSavingModeDlg dlg;
    FillServer(dlg, server);
    dlg.m_radioExisting->click();
    ASSERT_TRUE(m_boxes.texts().isEmpty()) << m_boxes.texts().join(QLatin1Char('|')).toStdString();
    QStringList listed;
    for (int i = 0; i < dlg.m_cmbDatabases->count(); ++i)
        listed << dlg.m_cmbDatabases->itemText(i);
    // sys is checked too, although it only exists on some servers.
    for (const char *schema : {"mysql", "information_schema", "performance_schema", "sys"})
        EXPECT_FALSE(listed.contains(QLatin1String(schema), Qt::CaseInsensitive)) << schema;
    // Every other database is there. Other programs make and drop theirs meanwhile: every
    // database there before and after the listing is listed. The client's lines are read
    // here byte for byte, so a name with letters past ASCII (another program's) arrives as
    // its UTF-8 bytes.
    const QStringList afterListing = server.Query(QStringLiteral("SHOW DATABASES;"));
    for (const QString &name : onServer) {
        if (!IsServerSystemSchema(name) && afterListing.contains(name)) {
            // Each character of a name read from the client's listing holds one byte, so toLatin1
            // returns the bytes and fromUtf8 gives the name as the dialog shows it.
            EXPECT_TRUE(listed.contains(name) || listed.contains(QString::fromUtf8(name.toLatin1())))
                << name.toStdString();
        }
    }
    // The system-schema test ignores case.
    EXPECT_TRUE(IsServerSystemSchema(QStringLiteral("MySQL")));
    // Only whole names count, not names that start with one.
    EXPECT_FALSE(IsServerSystemSchema(QStringLiteral("mysql_backup")));
}

// Saving into an existing database that already holds some of the chosen tables or views asks one
// question, and No keeps the dialog from launching.
TEST_F(SavingModeTest, SavingOverExistingTablesAsksOnceAndNoKeepsThem)
{
    REQUIRE_SERVER();
    const TestServer server = TestServer::FromEnvironment();
    ASSERT_TRUE(server.Exec(QStringLiteral("DROP DATABASE IF EXISTS sui_replace;")));
    ASSERT_TRUE(server.Exec(QStringLiteral("CREATE DATABASE sui_replace;")));
    ASSERT_TRUE(server.Exec(QStringLiteral("CREATE TABLE sui_replace.orders (id INT) ENGINE=MyISAM;")));
    ASSERT_TRUE(server.Exec(QStringLiteral("INSERT INTO sui_replace.orders VALUES (7);")));
    ASSERT_TRUE(server.Exec(QStringLiteral("CREATE TABLE sui_replace.Items (id INT) ENGINE=MyISAM;")));
    ASSERT_TRUE(server.Exec(QStringLiteral("CREATE VIEW sui_replace.big_orders AS SELECT * FROM sui_replace.orders;")));
    // One choice of tables and views to save into sui_replace, with the expected question and
    // result.
    struct Case
    {
        const char *what;
        QStringList tables;
        QStringList views;
        // Replied to the question through m_boxes; with 0 no question must appear.
        int answer;            // to the question; 0 when none is expected
        // Names the question must contain; names not in the database, such as fresh, must be left
        // out.
        QStringList named;     // the existing objects the question names
        // Whether Save must create the progress dialog and accept the dialog.
        bool launched;
    };
    const Case cases[] = {
        {"two of three exist, No", {QStringLiteral("orders"), QStringLiteral("fresh"), QStringLiteral("items")}, {},
         IDNO, {QStringLiteral("orders"), QStringLiteral("items")}, false},
        {"a view exists too, Yes", {QStringLiteral("orders")}, {QStringLiteral("big_orders")}, IDYES,
         {QStringLiteral("orders"), QStringLiteral("big_orders")}, true},
        {"none exists", {QStringLiteral("fresh")}, {QStringLiteral("fresh_view")}, 0, {}, true},
    };
    // A launched run must not touch the server: its lists are emptied before it starts.
    int modeSeen = 0;
    // Records g_nSaveMode at the moment the progress dialog exists, which shows the mode the run
    // would start in, and empties the selections before the queued close.
    CSavingModeDlg::s_onProgressDialogCreated = [this, &modeSeen](QDialog *progress) {
        ++m_progressCreated;
        modeSeen = g_nSaveMode;
        g_arrSelectedTables.clear();
        g_arrSelectedViews.clear();
        QMetaObject::invokeMethod(progress, [progress] { progress->done(QDialog::Rejected); }, Qt::QueuedConnection);
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        m_boxes.clear();
        m_progressCreated = 0;
        modeSeen = 0;
        g_nSaveMode = 0;
        // The dialog compares these global selections with the objects of the chosen database.
        g_arrSelectedTables = c.tables;
        g_arrSelectedViews = c.views;
        CSavingModeDlg dlg;
        FillServer(dlg, server);
        dlg.m_radioExisting->click();
        // The listing must contain the database set up above; the test stops here if it does not.
        const int index = dlg.m_cmbDatabases->findText(QStringLiteral("sui_replace"));
        ASSERT_GE(index, 0);
        dlg.m_cmbDatabases->setCurrentIndex(index);
        // Cleared again so only the boxes of Save are counted.
        m_boxes.clear();
        // A reply is given only when a question is expected, so an unexpected question would not
        // be answered.
        if (c.answer != 0)
            m_boxes.Answer(QLatin1String(kReplaceQuestionStart), c.answer);
        dlg.m_btnSave->click();

        const std::vector<MessageBoxRequest> boxes = m_boxes.boxes();
        if (c.answer == 0) {
            EXPECT_TRUE(boxes.empty()) << m_boxes.texts().join(QLatin1Char('|')).toStdString();
        } else {
            ASSERT_EQ(boxes.size(), 1u) << m_boxes.texts().join(QLatin1Char('|')).toStdString();
            EXPECT_TRUE(boxes[0].text.startsWith(QLatin1String(kReplaceQuestionStart)));
            EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("\"sui_replace\"")));
            EXPECT_EQ(boxes[0].icon, MsgIcon::Question);
            EXPECT_EQ(boxes[0].buttons, MsgButtons::YesNo);
            for (const QString &name : c.named)
                EXPECT_TRUE(boxes[0].text.contains(name)) << name.toStdString();
            // fresh and fresh_view do not exist in the database, so they are not named.
            EXPECT_FALSE(boxes[0].text.contains(QStringLiteral("fresh")));
        }
        EXPECT_EQ(m_progressCreated, c.launched ? 1 : 0);
        // 2 is the mode a launch in server mode sets.
        EXPECT_EQ(modeSeen, c.launched ? 2 : 0);
        if (!c.launched) {
            EXPECT_EQ(g_nSaveMode, 0) << "No leaves no save mode behind";
        }
        // Accepted after a launch; after No the dialog is not accepted.
        EXPECT_EQ(dlg.result(), c.launched ? QDialog::Accepted : QDialog::Rejected);
        // No run took place here: the existing rows are untouched either way.
        EXPECT_EQ(server.Query(QStringLiteral("SELECT id FROM sui_replace.orders;")), QStringList{QStringLiteral("7")});
    }
    // Emptied so later tests see no selection.
    g_arrSelectedTables.clear();
    g_arrSelectedViews.clear();
    g_nSaveMode = 0;
    server.Exec(QStringLiteral("DROP DATABASE IF EXISTS sui_replace;"));
}

// Checks the Tab order in each mode, with disabled controls skipped.
TEST_F(SavingModeTest, TabOrderFollowsTheDialogAndStartsOnTheFirstControl)
{
    CSavingModeDlg dlg;
    dlg.show();
    QApplication::setActiveWindow(&dlg);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    // The first control gets the focus when the window opens.
    EXPECT_EQ(QApplication::focusWidget(), dlg.m_radioMySQLSettings);
    // Server mode: the script-mode folder controls are disabled and skipped.
    const std::vector<QWidget *> serverMode = {dlg.m_cmbHost,        dlg.m_editPort,        dlg.m_editUser,
                                               dlg.m_editPassword,   dlg.m_btnTestConnection, dlg.m_radioCreateNew,
                                               dlg.m_editNewDatabase, dlg.m_radioExisting,  dlg.m_radioBatchFileMode,
                                               dlg.m_lnkHelp,        dlg.m_btnSave,         dlg.m_btnCancel,
                                               dlg.m_radioMySQLSettings};
    for (QWidget *expected : serverMode) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), expected)
            << "expected " << expected->objectName().toStdString() << ", got "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none");
    }
    // Script mode: the server controls are skipped, the folder and Browse come in.
    dlg.m_radioBatchFileMode->click();
    // The focus is put back on the first control so the walk starts from the same place.
    dlg.m_radioMySQLSettings->setFocus();
    const std::vector<QWidget *> scriptMode = {dlg.m_radioBatchFileMode, dlg.m_editFolder, dlg.m_btnBrowse,
                                               dlg.m_lnkHelp, dlg.m_btnSave, dlg.m_btnCancel};
    for (QWidget *expected : scriptMode) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), expected)
            << "expected " << expected->objectName().toStdString() << ", got "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none");
    }
}

// Asks to create a database that already exists: refused with its name, no run, dialog left open.
TEST_F(SavingModeTest, CreatingADatabaseThatExistsKeepsTheDialogOpen)
{
    REQUIRE_SERVER();
    const TestServer server = TestServer::FromEnvironment();
    server.Exec(QStringLiteral("CREATE DATABASE IF NOT EXISTS sui_exists;"));
    CSavingModeDlg dlg;
    FillServer(dlg, server);
    dlg.m_editNewDatabase->setText(QStringLiteral("sui_exists"));
    dlg.m_btnSave->click();
    const auto boxes = m_boxes.boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].icon, MsgIcon::Error);
    EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("sui_exists"))) << boxes[0].text.toStdString();
    EXPECT_EQ(m_progressCreated, 0);
    EXPECT_EQ(g_nSaveMode, 0);
    // 0 is also the value of QDialog::Rejected; the dialog was not accepted.
    EXPECT_EQ(dlg.result(), 0);
    server.Exec(QStringLiteral("DROP DATABASE IF EXISTS sui_exists;"));
}

// With a working connection, Save checks the new name after connecting and refuses an empty one.
TEST_F(SavingModeTest, AnEmptyNewDatabaseNameIsRefusedAfterTheConnection)
{
    REQUIRE_SERVER();
    const TestServer server = TestServer::FromEnvironment();
    CSavingModeDlg dlg;
    FillServer(dlg, server);
    dlg.m_btnSave->click();
    EXPECT_EQ(m_boxes.texts(), QStringList{QStringLiteral("Please give new database name")});
    EXPECT_EQ(m_progressCreated, 0);
}

// Creates a database whose name holds a backtick and a semicolon, and checks it is made under that
// exact name.
TEST_F(SavingModeTest, NewDatabaseNamesAreQuotedIdentifiers)
{
    REQUIRE_SERVER();
    const TestServer server = TestServer::FromEnvironment();
    const QString name = QStringLiteral("sui_q`x; DROP DATABASE sui_keep");
    server.Exec(QStringLiteral("CREATE DATABASE IF NOT EXISTS sui_keep;"));
    // Inside backticks a doubled backtick stands for one, so this drops a database named sui_q`x;
    // DROP DATABASE sui_keep, possibly left by an earlier run.
    server.Exec(QStringLiteral("DROP DATABASE IF EXISTS `sui_q``x; DROP DATABASE sui_keep`;"));
    CSavingModeDlg dlg;
    FillServer(dlg, server);
    dlg.m_editNewDatabase->setText(name);
    dlg.m_btnSave->click();
    EXPECT_TRUE(m_boxes.texts().isEmpty()) << m_boxes.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(m_progressCreated, 1);
    // The name is stored as typed, with its backtick not doubled.
    EXPECT_EQ(g_strNewDatabase, name);
    // Choice 1 is "Create New Database".
    EXPECT_EQ(g_nDatabaseChoice, 1);
    const QStringList dbs = server.Query(QStringLiteral("SHOW DATABASES;"));
    // The database exists under the full name and sui_keep is still there, so the name went to the
    // server as one identifier and not as a second statement.
    EXPECT_TRUE(dbs.contains(name));
    EXPECT_TRUE(dbs.contains(QStringLiteral("sui_keep")));
    server.Exec(QStringLiteral("DROP DATABASE IF EXISTS `sui_q``x; DROP DATABASE sui_keep`; DROP DATABASE IF EXISTS sui_keep;"));
}

// Each case leaves the dialog in a state Save must refuse, with its message and without a run.
TEST_F(SavingModeTest, LauncherRefusesWhatWouldGiveAnUndefinedRun)
{
    ScopedTempDir temp;
    struct Case
    {
        const char *what;
        bool script;
        QString folder;
        const char *message;
    };
    const Case cases[] = {
        {"empty folder", true, QString(), "Please give saving folder"},
        {"missing folder", true, temp.path() + QStringLiteral("/missing"), "Saving folder does not exist"},
        {"no database chosen", false, QString(), "Please select existing database"},
    };
    for (const Case &c : cases) {
        CSavingModeDlg dlg;
        m_boxes.clear();
        if (c.script) {
            dlg.m_radioBatchFileMode->click();
            dlg.m_editFolder->setText(c.folder);
        } else {
            // The existing-database radio as a successful choice leaves it: checked, list empty.
            dlg.m_radioCreateNew->setChecked(false);
            dlg.m_radioExisting->setChecked(true);
        }
        dlg.m_btnSave->click();
        // The single box holds the case's message.
        EXPECT_EQ(m_boxes.texts(), QStringList{QLatin1String(c.message)}) << c.what;
        EXPECT_EQ(m_progressCreated, 0) << c.what;
        EXPECT_EQ(g_nSaveMode, 0) << c.what;
    }
}

// A valid folder in script mode launches in mode 1, stores the folder exactly as typed and accepts
// the dialog.
TEST_F(SavingModeTest, ScriptModeLaunchesWithTheFolderUnchangedAndCloses)
{
    ScopedTempDir temp;
    CSavingModeDlg dlg;
    dlg.m_radioBatchFileMode->click();
    // The trailing slash must be kept, which the check of g_strSaveFolder below tests.
    const QString folder = temp.path() + QStringLiteral("/");
    dlg.m_editFolder->setText(folder);
    int modeSeen = -1;
    CSavingModeDlg::s_onProgressDialogCreated = [&](QDialog *progress) {
        modeSeen = g_nSaveMode;
        ++m_progressCreated;
        QMetaObject::invokeMethod(progress, [progress] { progress->done(QDialog::Rejected); }, Qt::QueuedConnection);
    };
    // Keep the progress dialog from starting a run: it is closed before it is shown.
    g_arrSelectedTables.clear();
    dlg.m_btnSave->click();
    EXPECT_EQ(m_progressCreated, 1);
    // 1 is the mode a launch in script mode sets.
    EXPECT_EQ(modeSeen, 1);
    EXPECT_EQ(g_strSaveFolder, folder);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

// Checks how the dialog treats Escape, Enter and the help keys.
TEST_F(SavingModeTest, KeyboardFilter)
{
    // A count of 1 behind pRecoverCount lets Alt+H open the help; the next test shows that with 0
    // it does nothing.
    const int recoverCount = 1;
    CSavingSource source;
    source.pRecoverCount = &recoverCount;
    CSavingModeDlg dlg(nullptr, source);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));

    // Escape is swallowed wherever it is pressed.
    QTest::keyClick(&dlg, Qt::Key_Escape);
    QTest::keyClick(dlg.m_editPort, Qt::Key_Escape);
    EXPECT_TRUE(dlg.isVisible());

    // Enter starts the save, also from an edit field (script mode without a folder: refused).
    dlg.m_radioBatchFileMode->click();
    QTest::keyClick(dlg.m_editFolder, Qt::Key_Return);
    EXPECT_EQ(m_boxes.texts(), QStringList{QStringLiteral("Please give saving folder")});
    m_boxes.clear();
    // Enter on the Cancel button also starts the save rather than cancelling.
    QTest::keyClick(dlg.m_btnCancel, Qt::Key_Enter);
    EXPECT_EQ(m_boxes.texts(), QStringList{QStringLiteral("Please give saving folder")});
    EXPECT_TRUE(dlg.isVisible());

    // Ctrl+H and Alt+H open the help; without the help file, its message (no icon).
    m_boxes.clear();
    QTest::keyClick(dlg.m_editFolder, Qt::Key_H, Qt::ControlModifier);
    QTest::keyClick(&dlg, Qt::Key_H, Qt::AltModifier);
    const auto boxes = m_boxes.boxes();
    ASSERT_EQ(boxes.size(), 2u);
    for (const auto &box : boxes) {
        // No help file exists in the current folder, so each key gives this message, trailing
        // space included.
        EXPECT_EQ(box.text, QStringLiteral("Dravolin for MySQL Database.chm file not exist, please reinstall software "));
        EXPECT_EQ(box.icon, MsgIcon::None);
    }

    // The close box and Cancel close the dialog.
    dlg.m_btnCancel->click();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
}

// With a count of 0, Alt+H does nothing, while Ctrl+H still gives the missing-file message.
TEST_F(SavingModeTest, AltHNeedsALoadedDatabase)
{
    const int recoverCount = 0;
    CSavingSource source;
    source.pRecoverCount = &recoverCount;
    CSavingModeDlg dlg(nullptr, source);
    QTest::keyClick(&dlg, Qt::Key_H, Qt::AltModifier);
    EXPECT_TRUE(m_boxes.texts().isEmpty());
    QTest::keyClick(&dlg, Qt::Key_H, Qt::ControlModifier);
    EXPECT_EQ(m_boxes.texts().size(), 1);
}

TEST_F(SavingModeTest, HelpOpensTheHelpFileOfTheCurrentFolderAtItsTopic)
{
    ScopedTempDir temp;
    const QString previous = QDir::currentPath();
    // The dialog looks for the help file in the current folder, so the test moves into a folder
    // that holds one.
    ASSERT_TRUE(QDir::setCurrent(temp.path()));
    // An empty file is enough: the test expects the file to be opened, whatever it holds.
    QFile help(temp.path() + QStringLiteral("/Dravolin for MySQL Database.chm"));
    ASSERT_TRUE(help.open(QIODevice::WriteOnly));
    help.close();
    CSavingModeDlg dlg;
    dlg.m_lnkHelp->click();
    QTest::keyClick(&dlg, Qt::Key_F1);
    // Restored before the checks, so a failing check does not leave the process in the temporary
    // folder.
    QDir::setCurrent(previous);
    EXPECT_TRUE(m_boxes.texts().isEmpty());
    ASSERT_EQ(m_shellCalls.size(), 2u);
    for (const ShellCall &call : m_shellCalls) {
        EXPECT_EQ(call.target, QDir(temp.path()).filePath(QStringLiteral("Dravolin for MySQL Database.chm")));
        // Both the help link and F1 ask for the same topic option.
        EXPECT_EQ(call.params, QStringLiteral("-mapid 1001"));
    }
    // A direct call with topic 7 returns 1.
    EXPECT_EQ(dlg.OnShowHelpTopic(7), 1);
}

// A browser returning an empty string stands for Cancel and leaves the typed folder; a returned
// folder replaces the text.
TEST_F(SavingModeTest, BrowsePutsTheChosenFolderAndCancelKeepsTheText)
{
    CSavingModeDlg dlg;
    dlg.m_radioBatchFileMode->click();
    dlg.m_editFolder->setText(QStringLiteral("/typed"));
    QString titleSeen;
    CSavingModeDlg::SetFolderBrowser([&](QWidget *owner, const QString &title) {
        // The browser is opened with the dialog as its owner, and its title is recorded for the
        // check below.
        EXPECT_EQ(owner, &dlg);
        titleSeen = title;
        return QString();
    });
    dlg.m_btnBrowse->click();
    EXPECT_EQ(titleSeen, QStringLiteral("Browse to save the repaired file"));
    EXPECT_EQ(dlg.m_editFolder->text(), QStringLiteral("/typed"));
    CSavingModeDlg::SetFolderBrowser([](QWidget *, const QString &) { return QStringLiteral("/chosen/folder"); });
    dlg.m_btnBrowse->click();
    EXPECT_EQ(dlg.m_editFolder->text(), QStringLiteral("/chosen/folder"));
}

// Plain values go in as they are; a value holding ";" or "}" is put in braces with each "}"
// doubled, so port 1}2 becomes {1}}2} and cannot add keys of its own, as the host h;Database=mysql
// would otherwise; Database=test always ends the string.
TEST(ConnectionString, KeepsOrdinaryValuesAndBracesTypedSeparators)
{
    EXPECT_EQ(BuildConnectionString(QStringLiteral("127.0.0.1"), QStringLiteral("3306")),
              QStringLiteral("Driver={MySQL ODBC 5.1 Driver};Server=127.0.0.1;Port=3306;Database=test"));
    EXPECT_EQ(BuildConnectionString(QStringLiteral("h;Database=mysql"), QStringLiteral("1}2")),
              QStringLiteral("Driver={MySQL ODBC 5.1 Driver};Server={h;Database=mysql};Port={1}}2};Database=test"));
}

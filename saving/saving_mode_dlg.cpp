/*
 * Builds the Saving Mode dialog by hand at fixed coordinates and turns the user's choices into the
 * saving-settings globals. The two mode radios and the two database radios are kept exclusive by
 * the handlers, not by the toolkit. Picking a database radio or clicking its label runs
 * PrepareDatabase, which checks the connection fields, opens a short-lived connection and then
 * either creates the named database or lists the server's databases. The connection test passes
 * the same fields to m_connectionTrial under a busy cursor and reports in a callback. StartSaving,
 * reached by Save or Enter, checks the mode's input, sets g_nSaveMode, runs the progress dialog
 * modally and then accepts, so each dialog launches one run.
 */
#include "saving/saving_mode_dlg.h"

#include "platform/file_names.h"
#include "platform/message_box.h"
#include "platform/system_paths.h"
#include "saving/ado_connection.h"
#include "saving/ado_recordset.h"
#include "saving/connection_string.h"
#include "saving/dialog_controls.h"
#include "saving/existing_database_guard.h"
#include "saving/focus_mark.h"
#include "saving/save_settings.h"
#include "saving/saving_progress_dlg.h"
#include "saving/shell_open.h"
#include "saving/sql_quoting.h"
#include "tablefiles/definition/table_definition.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <mutex>

namespace {
// Guards g_browser: SetFolderBrowser swaps it and BrowseForFolder copies it, both under this lock.
std::mutex g_browserMutex;
// Empty by default, which makes BrowseForFolder fall back to the toolkit's folder dialog.
CSavingModeDlg::FolderBrowser g_browser;

QString BrowseForFolder(QWidget *owner, const QString &title)
{
    // The browser is copied under the lock and called outside it, so a browser that runs a modal
    // loop never holds the mutex, and a replacement made during the call cannot destroy the
    // function being run.
    CSavingModeDlg::FolderBrowser browser;
    {
        std::lock_guard<std::mutex> lock(g_browserMutex);
        browser = g_browser;
    }
    if (browser)
        return browser(owner, title);
    // On cancel the toolkit dialog returns a null string, which OnBrowse treats as no change.
    return QFileDialog::getExistingDirectory(owner, title, QString(), QFileDialog::ShowDirsOnly);
}

// The default host: the loopback address. The name "localhost" would make the client
// library use the local socket and ignore the port field.
const char kDefaultHost[] = "127.0.0.1";
} // namespace

// Empty unless a test or the headless driver sets it; StartSaving calls it only when it is set.
std::function<void(QDialog *)> CSavingModeDlg::s_onProgressDialogCreated;

void CClickableLabel::mousePressEvent(QMouseEvent *event)
{
    // The press goes to QLabel first; only a left click on an enabled label is reported, so a
    // label greyed out with the server controls never runs its database handler.
    QLabel::mousePressEvent(event);
    if (event->button() == Qt::LeftButton && isEnabled() && onClicked)
        onClicked();
}

CSavingModeDlg::FolderBrowser CSavingModeDlg::SetFolderBrowser(FolderBrowser browser)
{
    // Returns the browser it replaces so a caller can put it back; passing an empty function sends
    // BrowseForFolder back to the toolkit dialog.
    std::lock_guard<std::mutex> lock(g_browserMutex);
    FolderBrowser previous = std::move(g_browser);
    g_browser = std::move(browser);
    return previous;
}

CSavingModeDlg::CSavingModeDlg(QWidget *parent, const CSavingSource &source) : QDialog(parent), m_source(source)
{
    setObjectName(QStringLiteral("CSavingModeDlg"));
    setWindowTitle(QStringLiteral("Saving Mode"));
    // Every control is placed at absolute coordinates, so the window keeps one size instead of
    // relaying out.
    setFixedSize(440, 470);

    m_stcHeading = new QLabel(QStringLiteral("Please select the saving mode and click Save button"), this);
    PlaceControl(m_stcHeading, "m_stcHeading", 15, 10, 410, 22);

    // The group boxes have no title; the mode radio placed over each top border acts as one (for
    // example, the box starts at y 45 and its radio at y 37).
    m_grpServer = new QGroupBox(this);
    PlaceControl(m_grpServer, "m_grpServer", 10, 45, 420, 230);
    m_radioMySQLSettings = new CFocusMarkRadioButton(QStringLiteral("MySQL Settings"), this);
    PlaceControl(m_radioMySQLSettings, "m_radioMySQLSettings", 20, 37, 150, 18);

    m_stcHost = new QLabel(QStringLiteral("Server Host:"), this);
    PlaceControl(m_stcHost, "m_stcHost", 25, 70, 90, 22);
    m_cmbHost = new QComboBox(this);
    m_cmbHost->setEditable(true);
    PlaceControl(m_cmbHost, "m_cmbHost", 120, 70, 150, 22);
    m_stcPort = new QLabel(QStringLiteral("Port:"), this);
    PlaceControl(m_stcPort, "m_stcPort", 285, 70, 40, 22);
    m_editPort = new QLineEdit(QStringLiteral("3306"), this);
    PlaceControl(m_editPort, "m_editPort", 325, 70, 90, 22);
    m_stcUser = new QLabel(QStringLiteral("User:"), this);
    PlaceControl(m_stcUser, "m_stcUser", 25, 100, 90, 22);
    m_editUser = new QLineEdit(QStringLiteral("root"), this);
    PlaceControl(m_editUser, "m_editUser", 120, 100, 150, 22);
    m_stcPassword = new QLabel(QStringLiteral("Password:"), this);
    PlaceControl(m_stcPassword, "m_stcPassword", 25, 130, 90, 22);
    m_editPassword = new QLineEdit(this);
    m_editPassword->setEchoMode(QLineEdit::Password);
    PlaceControl(m_editPassword, "m_editPassword", 120, 130, 150, 22);
    m_btnTestConnection = new QPushButton(QStringLiteral("&Test Connection"), this);
    // No button becomes default on focus, so Enter never presses whichever button has focus; the
    // key filter sends Enter to StartSaving instead.
    m_btnTestConnection->setAutoDefault(false);
    PlaceControl(m_btnTestConnection, "m_btnTestConnection", 285, 128, 130, 26);

    // The database radios have no text. Clicking the text beside one goes to a CClickableLabel
    // handler, which leaves the radio ticks alone when preparation fails.
    m_radioCreateNew = new CFocusMarkRadioButton(this);
    PlaceControl(m_radioCreateNew, "m_radioCreateNew", 25, 170, 18, 18);
    m_stcCreateNew = new CClickableLabel(QStringLiteral("Create New Database"), this);
    PlaceControl(m_stcCreateNew, "m_stcCreateNew", 45, 168, 205, 22);
    m_editNewDatabase = new QLineEdit(this);
    PlaceControl(m_editNewDatabase, "m_editNewDatabase", 255, 168, 160, 22);
    m_radioExisting = new CFocusMarkRadioButton(this);
    PlaceControl(m_radioExisting, "m_radioExisting", 25, 205, 18, 18);
    m_stcExisting = new CClickableLabel(QStringLiteral("Save Data Into Existing Database"), this);
    PlaceControl(m_stcExisting, "m_stcExisting", 45, 203, 205, 22);
    m_cmbDatabases = new QComboBox(this);
    PlaceControl(m_cmbDatabases, "m_cmbDatabases", 255, 203, 160, 22);

    m_grpFolder = new QGroupBox(this);
    PlaceControl(m_grpFolder, "m_grpFolder", 10, 295, 420, 70);
    m_radioBatchFileMode = new CFocusMarkRadioButton(QStringLiteral("Batch File Mode"), this);
    PlaceControl(m_radioBatchFileMode, "m_radioBatchFileMode", 20, 287, 150, 18);
    m_stcSavingFolder = new QLabel(QStringLiteral("Saving Folder:"), this);
    PlaceControl(m_stcSavingFolder, "m_stcSavingFolder", 25, 325, 90, 22);
    m_editFolder = new QLineEdit(this);
    PlaceControl(m_editFolder, "m_editFolder", 120, 325, 200, 22);
    m_btnBrowse = new QPushButton(QStringLiteral("&Browse"), this);
    m_btnBrowse->setAutoDefault(false);
    PlaceControl(m_btnBrowse, "m_btnBrowse", 330, 323, 85, 26);

    m_lnkHelp = new QPushButton(QStringLiteral("To Know More About This Step Please Click here"), this);
    m_lnkHelp->setFlat(true);
    m_lnkHelp->setAutoDefault(false);
    m_lnkHelp->setCursor(Qt::PointingHandCursor);
    m_lnkHelp->setStyleSheet(QStringLiteral("QPushButton { color: #0033cc; text-decoration: underline; border: none; }"));
    PlaceControl(m_lnkHelp, "m_lnkHelp", 15, 380, 330, 22);

    m_btnSave = new QPushButton(QStringLiteral("Save"), this);
    m_btnSave->setAutoDefault(false);
    PlaceControl(m_btnSave, "m_btnSave", 230, 425, 90, 28);
    m_btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_btnCancel->setAutoDefault(false);
    PlaceControl(m_btnCancel, "m_btnCancel", 330, 425, 90, 28);


    // The mode and database radios are exclusive by code, not by the toolkit.
    for (QRadioButton *radio : {m_radioMySQLSettings, m_radioBatchFileMode, m_radioCreateNew, m_radioExisting})
        radio->setAutoExclusive(false);

    // The resource's start state: server and folder controls disabled until a mode enables them.
    for (QWidget *w : std::initializer_list<QWidget *>{m_stcHost, m_cmbHost, m_stcPort, m_editPort, m_stcUser, m_editUser,
                                                       m_stcPassword, m_editPassword, m_btnTestConnection, m_radioCreateNew,
                                                       m_stcCreateNew, m_editNewDatabase, m_radioExisting, m_stcExisting,
                                                       m_cmbDatabases, m_stcSavingFolder, m_editFolder, m_btnBrowse})
        w->setEnabled(false);

    // Enter reaches StartSaving through the key filter without passing through OnSave.
    connect(m_btnSave, &QPushButton::clicked, this, [this] { OnSave(); });
    connect(m_btnCancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(m_btnBrowse, &QPushButton::clicked, this, [this] { OnBrowse(); });
    connect(m_btnTestConnection, &QPushButton::clicked, this, [this] { OnTestConnection(); });
    connect(m_radioMySQLSettings, &QRadioButton::clicked, this, [this] { OnMySQLSettings(); });
    connect(m_radioBatchFileMode, &QRadioButton::clicked, this, [this] { OnBatchFileMode(); });
    connect(m_radioCreateNew, &QRadioButton::clicked, this, [this] { OnRadioCreateNewDatabase(); });
    connect(m_radioExisting, &QRadioButton::clicked, this, [this] { OnRadioExistingDatabase(); });
    // The labels are not buttons: their handlers are plain callbacks that
    // CClickableLabel::mousePressEvent calls.
    m_stcCreateNew->onClicked = [this] { OnClickCreateNewDatabase(); };
    m_stcExisting->onClicked = [this] { OnClickExistingDatabase(); };
    connect(m_lnkHelp, &QPushButton::clicked, this, [this] { OnHelpLink(); });

    // Tab follows the layout from top to bottom; disabled controls are skipped, so in batch mode
    // Tab passes over the server fields.
    setTabOrder(m_radioMySQLSettings, m_cmbHost);
    setTabOrder(m_cmbHost, m_editPort);
    setTabOrder(m_editPort, m_editUser);
    setTabOrder(m_editUser, m_editPassword);
    setTabOrder(m_editPassword, m_btnTestConnection);
    setTabOrder(m_btnTestConnection, m_radioCreateNew);
    setTabOrder(m_radioCreateNew, m_editNewDatabase);
    setTabOrder(m_editNewDatabase, m_radioExisting);
    setTabOrder(m_radioExisting, m_cmbDatabases);
    setTabOrder(m_cmbDatabases, m_radioBatchFileMode);
    setTabOrder(m_radioBatchFileMode, m_editFolder);
    setTabOrder(m_editFolder, m_btnBrowse);
    setTabOrder(m_btnBrowse, m_lnkHelp);
    setTabOrder(m_lnkHelp, m_btnSave);
    setTabOrder(m_btnSave, m_btnCancel);
    // The dialog opens on its first control, the server-mode radio.
    m_radioMySQLSettings->setFocus();

    // Must run after every child exists: InstallKeyFilter walks only the children present at call
    // time.
    InstallKeyFilter(this);
    // Runs last, once every control exists, and moves the dialog from its all-disabled start into
    // server mode.
    OnInitDialog();
}

// Because of m_bBusyCursor, the SetBusyCursor(false) below pops the override cursor only if a test
// pushed it and has not popped it yet, so pushes and pops stay paired.
CSavingModeDlg::~CSavingModeDlg()
{
    // The password lives no longer than the dialog that took it (and its run).
    g_strPassword.clear();
    // A connection test still running ends by itself, unanswered (the trial's destructor).
    SetBusyCursor(false);
}

void CSavingModeDlg::InstallKeyFilter(QWidget *widget)
{
    // The filter goes on the widget and on every descendant, so PreTranslateKey sees a key press
    // whichever control has focus, before that control handles it.
    widget->installEventFilter(this);
    for (QObject *child : widget->children())
        if (auto *w = qobject_cast<QWidget *>(child))
            InstallKeyFilter(w);
}

void CSavingModeDlg::OnInitDialog()
{
    m_radioMySQLSettings->setChecked(true);
    m_radioBatchFileMode->setChecked(false);
    m_cmbHost->setEditText(QLatin1String(kDefaultHost));
    m_editUser->setText(QStringLiteral("root"));
    m_editPort->setText(QStringLiteral("3306"));
    m_editNewDatabase->setEnabled(true);
    m_cmbDatabases->setEnabled(false);
    m_radioCreateNew->setEnabled(true);

    m_stcHeading->setFont(BoldFont(m_stcHeading));
    m_radioMySQLSettings->setFont(BoldFont(m_radioMySQLSettings));
    m_radioBatchFileMode->setFont(BoldFont(m_radioBatchFileMode));
    m_btnTestConnection->setToolTip(QStringLiteral("Please click to know about connectivity..."));
    m_lnkHelp->setToolTip(QStringLiteral("Please click here to go to help file"));
    m_btnSave->setToolTip(QStringLiteral("Please click here to save..."));

    // EnableServerControls ticks Create New, so a Save made at once takes the new-database path;
    // the folder controls stay disabled from the constructor.
    EnableServerControls();
}

// ---- control states -------------------------------------------------------------------

std::vector<QWidget *> CSavingModeDlg::ServerControls() const
{
    return {m_stcHost, m_stcExisting, m_stcCreateNew, m_editUser, m_editPassword, m_editPort, m_cmbHost,
            m_stcUser, m_stcPassword, m_stcPort, m_radioExisting, m_btnTestConnection, m_radioCreateNew,
            m_editNewDatabase};
}

void CSavingModeDlg::EnableServerControls()
{
    for (QWidget *w : ServerControls())
        w->setEnabled(true);
    // Entering server mode always resets the choice to Create New, even if Existing was ticked
    // before a switch to batch mode.
    m_radioCreateNew->setChecked(true);
    m_radioExisting->setChecked(false);
}

void CSavingModeDlg::DisableServerControls()
{
    for (QWidget *w : ServerControls())
        w->setEnabled(false);
    // The database list is disabled separately because ServerControls leaves it out.
    m_cmbDatabases->setEnabled(false);
    m_radioCreateNew->setChecked(false);
    m_radioExisting->setChecked(false);
}

void CSavingModeDlg::SetFolderControlsEnabled(bool enabled)
{
    m_stcSavingFolder->setEnabled(enabled);
    m_editFolder->setEnabled(enabled);
    m_btnBrowse->setEnabled(enabled);
}

void CSavingModeDlg::EnableFolderControls()
{
    SetFolderControlsEnabled(true);
}

void CSavingModeDlg::DisableFolderControls()
{
    SetFolderControlsEnabled(false);
}

void CSavingModeDlg::OnMySQLSettings()
{
    // Since the radios are not auto-exclusive, a click on a mode radio that is already ticked
    // unticks it; setting both ticks here restores the pair.
    m_radioBatchFileMode->setChecked(false);
    m_radioMySQLSettings->setChecked(true);
    EnableServerControls();
    DisableFolderControls();
}

void CSavingModeDlg::OnBatchFileMode()
{
    // Same pairing as in server mode; the Browse tooltip is set only when batch mode is entered.
    m_radioBatchFileMode->setChecked(true);
    m_radioMySQLSettings->setChecked(false);
    m_btnBrowse->setToolTip(QStringLiteral("Please browse destination folder to save"));
    DisableServerControls();
    EnableFolderControls();
}

// ---- database choice --------------------------------------------------------------------

void CSavingModeDlg::CheckDatabaseRadio(bool createNew)
{
    m_radioCreateNew->setChecked(createNew);
    m_radioExisting->setChecked(!createNew);
}

void CSavingModeDlg::ShowDatabaseChoice(bool createNew)
{
    // For example, ShowDatabaseChoice(false) ticks Existing, disables the name field and enables
    // the list that PrepareDatabase has just filled.
    CheckDatabaseRadio(createNew);
    m_editNewDatabase->setEnabled(createNew);
    m_cmbDatabases->setEnabled(!createNew);
}

void CSavingModeDlg::OnRadioCreateNewDatabase()
{
    // A click toggles the radio, so when PrepareDatabase fails, Create New is ticked again while
    // the name field and list keep their state.
    if (PrepareDatabase())
        ShowDatabaseChoice(true);
    else
        CheckDatabaseRadio(true);
}

void CSavingModeDlg::OnClickCreateNewDatabase()
{
    // A label click never toggles a radio, so a failed preparation leaves the ticks as they were.
    if (PrepareDatabase())
        ShowDatabaseChoice(true);
}

void CSavingModeDlg::OnRadioExistingDatabase()
{
    // Set first so that PrepareDatabase lists the server's databases rather than creating one; if
    // preparation fails, the ticks fall back to Create New.
    g_nDatabaseChoice = 2;
    if (PrepareDatabase())
        ShowDatabaseChoice(false);
    else
        CheckDatabaseRadio(true);
}

void CSavingModeDlg::OnClickExistingDatabase()
{
    // As with the radio, but a failure leaves the ticks untouched because the label changed none.
    g_nDatabaseChoice = 2;
    if (PrepareDatabase())
        ShowDatabaseChoice(false);
}

BOOL CSavingModeDlg::TakeConnectionFields(const QString &noHostText, const QString &noPortText)
{
    // Fields are copied into the globals in order, and checking stops at the first empty one. With
    // host and port filled but user empty, g_strHost and g_strPort are updated, g_strUser becomes
    // empty, and g_strPassword keeps its earlier value.
    g_strHost = m_cmbHost->currentText();
    if (g_strHost.isEmpty()) {
        ShowMessageBox(noHostText, MsgIcon::Error, MsgButtons::Ok);
        return FALSE;
    }
    g_strPort = m_editPort->text();
    if (g_strPort.isEmpty()) {
        ShowMessageBox(noPortText, MsgIcon::Error, MsgButtons::Ok);
        return FALSE;
    }
    g_strUser = m_editUser->text();
    if (g_strUser.isEmpty()) {
        ShowMessageBox(QStringLiteral("Please give user name."), MsgIcon::Error, MsgButtons::Ok);
        return FALSE;
    }
    g_strPassword = m_editPassword->text();
    // An empty password counts as missing, just like the other three fields.
    if (g_strPassword.isEmpty()) {
        ShowMessageBox(QStringLiteral("Please give password"), MsgIcon::Error, MsgButtons::Ok);
        return FALSE;
    }
    return TRUE;
}

BOOL CSavingModeDlg::PrepareDatabase()
{
    // Each call opens its own connection, separate from the run's g_connection that the progress
    // dialog opens.
    if (!TakeConnectionFields(QStringLiteral("Please give hostname"), QStringLiteral("Please give portno")))
        return FALSE;

    // Every connection opened here is closed before returning (the wrappers' destructors).
    CADOConnection connection;
    // The connection string carries only host and port; user and password are passed as separate
    // arguments.
    if (!connection.Open(BuildConnectionString(g_strHost, g_strPort), g_strUser, g_strPassword))
        return FALSE; // the wrapper has shown the driver's message
    CADORecordset recordset(&connection);

    // With choice 1 the database is created now, before any save starts, so a later Cancel or
    // failure leaves it on the server empty. If the name already exists, the server refuses the
    // statement and its error is shown.
    if (g_nDatabaseChoice == 1) {
        g_strNewDatabase = m_editNewDatabase->text();
        if (g_strNewDatabase.isEmpty()) {
            ShowMessageBox(QStringLiteral("Please give new database name"), MsgIcon::Error, MsgButtons::Ok);
            return FALSE;
        }
        // The typed name goes through QuoteTypedIdentifier instead of being pasted raw into the
        // statement.
        if (!recordset.Open(QStringLiteral("create database ") + QuoteTypedIdentifier(g_strNewDatabase) +
                                QStringLiteral(" ;"),
                            1)) {
            ShowMessageBox(recordset.GetLastError(), MsgIcon::Error, MsgButtons::Ok);
            return FALSE;
        }
    }
    // A separate test, not an else: with choice 2 the list is fetched again on every call.
    if (g_nDatabaseChoice == 2) {
        recordset.Open(QStringLiteral("show databases;"), 1);
        // ReadColumn fills m_arrColumnValues with the Database column, one name per row, and the
        // loop below reads it.
        recordset.ReadColumn(QStringLiteral("Database"));
        // Each listing replaces the one before: the list shows the server as it is now,
        // every database once.
        m_cmbDatabases->clear();
        for (const QString &name : recordset.m_arrColumnValues) {
            // A recovered "mysql" folder saved over the server's own grant tables would
            // lock its users out: the server's schemas are never a target.
            if (!IsServerSystemSchema(name))
                m_cmbDatabases->addItem(name);
        }
        // The list would take its first entry by itself, perhaps another user's database:
        // a save goes only into one the user picked.
        m_cmbDatabases->setCurrentIndex(-1);
    }
    recordset.Close();
    connection.Close();
    return TRUE;
}

void CSavingModeDlg::OnTestConnection()
{
    // One attempt at a time: a second request gets the answer of the one running.
    if (m_connectionTrial.IsRunning())
        return;
    if (!TakeConnectionFields(QStringLiteral("Please give host name"), QStringLiteral("Please give port no")))
        return;
    // The cursor is pushed before Start and popped in the callback; SetBusyCursor's flag keeps
    // this paired with the pop in the destructor.
    SetBusyCursor(true);
    m_connectionTrial.Start(BuildConnectionString(g_strHost, g_strPort), g_strUser, g_strPassword,
                            [this](bool opened, const QString &error) {
                                SetBusyCursor(false);
                                if (opened)
                                    ShowMessageBox(QStringLiteral("Connection parameters are correct"),
                                                   MsgIcon::Information, MsgButtons::Ok);
                                else
                                    ShowMessageBox(error, MsgIcon::Error, MsgButtons::Ok);
                            });
}

void CSavingModeDlg::SetBusyCursor(bool busy)
{
    // Repeated calls with the same value do nothing, so the application's override-cursor stack
    // gets exactly one push and one pop, whichever of the callback and the destructor comes first.
    if (busy == m_bBusyCursor)
        return;
    m_bBusyCursor = busy;
    // The busy cursor with its arrow: the window still takes clicks and keys meanwhile.
    if (busy)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    else
        QApplication::restoreOverrideCursor();
}

// ---- folder, help -----------------------------------------------------------------------

void CSavingModeDlg::OnBrowse()
{
    const QString folder = BrowseForFolder(this, QStringLiteral("Browse to save the repaired file"));
    // A null string means the user cancelled, so the folder field is not touched.
    if (folder.isNull())
        return; // cancelled: nothing changes
    // Stored with native separators (C:/data becomes C:\data on Windows); StartSaving later checks
    // this same text with QDir.
    m_editFolder->setText(QDir::toNativeSeparators(folder));
}

void CSavingModeDlg::OnHelpLink()
{
    OnShowHelpTopic(kHelpTopic);
}

int CSavingModeDlg::OnShowHelpTopic(int topic)
{
    // The help file is looked for in the current folder, ignoring case.
    const QString path = CurrentFolder() + QStringLiteral("Dravolin for MySQL Database.chm");
    if (!FileExistsNoCase(path)) {
        ShowMessageBox(QStringLiteral("Dravolin for MySQL Database.chm file not exist, please reinstall software "),
                       MsgIcon::None, MsgButtons::Ok);
        // The result is 1 whether or not the file was found.
        return 1;
    }
    // The shell gets the path as spelled on disk, from FindFileNoCase, plus a -mapid argument
    // naming the topic.
    ShellOpen(FindFileNoCase(path), QStringLiteral("-mapid ") + QString::number(topic));
    return 1;
}

void CSavingModeDlg::OnHelpInfo()
{
    // F1 and the help link both open the same topic.
    OnHelpLink();
}

// ---- keyboard -----------------------------------------------------------------------------

bool CSavingModeDlg::PreTranslateKey(QKeyEvent *event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Enter saves from any control, even while the user is typing in an edit field.
        StartSaving();
        return true;
    }
    // Escape is consumed and does nothing, so it never cancels the dialog.
    if (key == Qt::Key_Escape)
        return true;
    if (key == Qt::Key_T && (mods & Qt::ControlModifier)) {
        OnTestConnection();
        return true;
    }
    if (key == Qt::Key_H && (mods & Qt::ControlModifier)) {
        OnHelpLink();
        return true;
    }
    if (key == Qt::Key_H && (mods & Qt::AltModifier)) {
        // Alt+H opens help only when RecoverCount is 1; any other count still consumes the key.
        if (m_source.RecoverCount() == 1)
            OnHelpLink();
        return true;
    }
    if (key == Qt::Key_F1) {
        OnHelpInfo();
        return true;
    }
    // Every other key goes on to the focused control.
    return false;
}

bool CSavingModeDlg::eventFilter(QObject *watched, QEvent *event)
{
    // A key handled here is consumed where it first arrives, so it never propagates to a
    // parent and is never acted on twice; the edits gain nothing from these keys.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() && PreTranslateKey(static_cast<QKeyEvent *>(event)))
        return true;
    // Events other than key presses, and keys PreTranslateKey leaves alone, take the default path.
    return QDialog::eventFilter(watched, event);
}

void CSavingModeDlg::keyPressEvent(QKeyEvent *event)
{
    // Escape and Enter never reach QDialog's handling (close, default button).
    const int key = event->key();
    if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// ---- the save launcher -------------------------------------------------------------------

void CSavingModeDlg::OnSave()
{
    // Save and Enter share StartSaving, which is virtual, so a subclass that replaces it changes
    // both.
    StartSaving();
}

void CSavingModeDlg::StartSaving()
{
    if (m_radioMySQLSettings->isChecked()) {
        // Fields are copied directly here; on the create path, PrepareDatabase copies them again
        // through TakeConnectionFields, which also checks them.
        g_strHost = m_cmbHost->currentText();
        g_strPort = m_editPort->text();
        g_strUser = m_editUser->text();
        g_strPassword = m_editPassword->text();
        if (m_radioCreateNew->isChecked()) {
            g_nDatabaseChoice = 1;
            // The new database is created before the progress dialog opens; on failure the dialog
            // stays open for another try.
            if (!PrepareDatabase())
                return;
        } else if (m_radioExisting->isChecked()) {
            g_nDatabaseChoice = 2;
            // The text stays empty until the user picks an entry, because PrepareDatabase leaves
            // the list with no current item.
            g_strExistingDatabase = m_cmbDatabases->currentText();
            // Without a target database every statement of the run would address none.
            if (g_strExistingDatabase.isEmpty()) {
                ShowMessageBox(QStringLiteral("Please select existing database"), MsgIcon::Error, MsgButtons::Ok);
                return;
            }
            // The run drops and creates every ticked table and view: the user hears which
            // existing ones that replaces, and No keeps them.
            if (!ConfirmReplacingExistingTables(g_strExistingDatabase, g_arrSelectedTables + g_arrSelectedViews))
                return;
        }
        // Set only after every server check passes, so any early return leaves the mode as it was.
        g_nSaveMode = 2;
    } else if (m_radioBatchFileMode->isChecked()) {
        // Script files need a folder that exists: without one every file of the run would
        // fail to open while the summary reported the objects as saved.
        const QString folder = m_editFolder->text();
        if (folder.isEmpty()) {
            ShowMessageBox(QStringLiteral("Please give saving folder"), MsgIcon::Error, MsgButtons::Ok);
            return;
        }
        if (!QDir(folder).exists()) {
            ShowMessageBox(QStringLiteral("Saving folder does not exist"), MsgIcon::Error, MsgButtons::Ok);
            return;
        }
        // As in server mode, the mode is set only once the folder has passed both checks.
        g_nSaveMode = 1;
    }
    // Stored in both modes, but only script runs write their files into it.
    g_strSaveFolder = m_editFolder->text();

    {
        // The progress dialog is built, handed to the hook, run modally and destroyed inside this
        // block. Its first show starts the run, and its destructor joins the saving thread, so the
        // accept below comes only after the thread has ended.
        CSavingProgressDlg progress(m_source, this);
        if (s_onProgressDialogCreated)
            s_onProgressDialogCreated(&progress);
        progress.exec();
    }
    // One run per dialog: the settings it made (a database now created, a mode reset to 0)
    // would not describe a second run.
    accept();
}

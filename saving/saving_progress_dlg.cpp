#include "saving/saving_progress_dlg.h"

#include "platform/file_names.h"
#include "platform/message_box.h"
#include "platform/status_line.h"
#include "platform/system_paths.h"
#include "platform/ui_thread.h"
#include "saving/ado_connection.h"
#include "saving/ado_recordset.h"
#include "saving/batch_file_writer.h"
#include "saving/connection_string.h"
#include "saving/create_table_script.h"
#include "saving/dialog_controls.h"
#include "saving/key_writer.h"
#include "saving/no_paste_edit.h"
#include "saving/progress_animation.h"
#include "saving/save_settings.h"
#include "saving/shell_open.h"
#include "saving/sql_quoting.h"
#include "saving/table_data_saver.h"
#include "saving/trigger_writer.h"
#include "saving/view_writer.h"
#include "tablefiles/definition/table_definition.h"
#include "tablefiles/folder/partition_files.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextDocument>
#include <QTextEdit>
#include <QTreeWidget>
#include <algorithm>
#include <cmath>

namespace {
QPushButton *MakeLinkButton(const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setFlat(true);
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(
        QStringLiteral("QPushButton { color: #0033cc; text-decoration: underline; border: none; text-align: left; }"));
    return button;
}

const char kErrorLogFolder[] = "Dravolin for MySQL Database";
// The open-failure note's height for one line, as tall as OK beside it.
constexpr int kOpenFailureMinHeight = 28;
} // namespace

std::function<void(int)> CSavingProgressDlg::s_onBeforeTable;

QString GetTempFolder()
{
    QString problem;
    const QString folder = TempFolder(&problem);
    if (folder.isEmpty())
        qWarning("No error log for server-mode saves: %s", qUtf8Printable(problem));
    return folder;
}

QString SaveFolderDisplayText(const QString &folder)
{
    if (folder.size() > kSaveFolderDisplayLength)
        return folder.left(kSaveFolderDisplayLength) + QStringLiteral("...");
    return folder;
}

CSavingProgressDlg::CSavingProgressDlg(const CSavingSource &source, QWidget *parent) : QDialog(parent), m_source(source)
{
    setObjectName(QStringLiteral("CSavingProgressDlg"));
    setWindowTitle(QStringLiteral("Please wait while current  process finishes."));
    resize(kStartSize);

    m_stcHeading = new QLabel(this);
    m_stcHeading->setAlignment(Qt::AlignCenter);
    PlaceControl(m_stcHeading, "m_stcHeading", 10, 8, 570, 22);
    m_animate = new CProgressAnimation(this);
    PlaceControl(m_animate, "m_animate", 195, 34, 200, 90);
    m_btnStop = new QPushButton(QStringLiteral("&Stop"), this);
    m_btnStop->setAutoDefault(false);
    PlaceControl(m_btnStop, "m_btnStop", 490, 130, 90, 28);

    m_stcSummary = new QLabel(QStringLiteral("Summary:"), this);
    PlaceControl(m_stcSummary, "m_stcSummary", 15, 175, 200, 20);
    m_stcSummary->hide();
    m_listSummary = new QTreeWidget(this);
    m_listSummary->setRootIsDecorated(false);
    m_listSummary->setUniformRowHeights(true);
    m_listSummary->setSelectionMode(QAbstractItemView::SingleSelection);
    PlaceControl(m_listSummary, "m_listSummary", 15, 197, 590, 170);

    m_stcSavedPath = new QLabel(QStringLiteral("Saved File Path:"), this);
    PlaceControl(m_stcSavedPath, "m_stcSavedPath", 15, 375, 110, 22);
    m_stcSavedPath->hide();
    m_stcServerNote = new QLabel(this);
    PlaceControl(m_stcServerNote, "m_stcServerNote", 15, 375, 420, 22);
    m_stcServerNote->hide();
    m_lnkSaveFolder = MakeLinkButton(QString(), this);
    PlaceControl(m_lnkSaveFolder, "m_lnkSaveFolder", 125, 375, 380, 22);
    m_lnkErrorLog = MakeLinkButton(QStringLiteral("Error log"), this);
    PlaceControl(m_lnkErrorLog, "m_lnkErrorLog", 515, 375, 90, 22);
    m_lnkErrorLog->hide();
    m_lnkErrorLog->setEnabled(false);

    m_editOpenFailure = new QTextEdit(this);
    m_editOpenFailure->setReadOnly(true);
    m_editOpenFailure->setAcceptRichText(false);
    m_editOpenFailure->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_editOpenFailure->setTabChangesFocus(true);
    m_editOpenFailure->setFrameShape(QFrame::NoFrame);
    m_editOpenFailure->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_editOpenFailure->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A path has few spaces: it breaks anywhere rather than run on past the note's edge.
    m_editOpenFailure->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_editOpenFailure->setStyleSheet(QStringLiteral("QTextEdit { background: transparent; }"));
    PlaceControl(m_editOpenFailure, "m_editOpenFailure", 15, 405, 490, kOpenFailureMinHeight);
    m_editOpenFailure->hide();

    m_btnOK = new QPushButton(QStringLiteral("OK"), this);
    m_btnOK->setAutoDefault(false);
    m_btnOK->setDefault(true);
    PlaceControl(m_btnOK, "m_btnOK", 515, 405, 90, 28);

    m_editHidden = new CNoPasteEdit(this);
    m_editHidden->setReadOnly(true);
    PlaceControl(m_editHidden, "m_editHidden", 0, 0, 10, 10);
    m_editHidden->hide();

    connect(m_btnStop, &QPushButton::clicked, this, [this] { OnStop(); });
    connect(m_btnOK, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_lnkSaveFolder, &QPushButton::clicked, this, [this] { OnOpenSavedFolder(); });
    connect(m_lnkErrorLog, &QPushButton::clicked, this, [this] { OnErrorLog(); });
}

CSavingProgressDlg::~CSavingProgressDlg()
{
    if (m_thread.joinable())
        m_thread.join();
}

void CSavingProgressDlg::Ui(std::function<void()> fn)
{
    // The dialog outlives the thread (its destructor waits), but a hand-over still queued
    // when it is destroyed must find it gone rather than use it.
    QPointer<CSavingProgressDlg> self(this);
    PostToUiThread([self, fn = std::move(fn)] {
        if (self)
            fn();
    });
}

void CSavingProgressDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_bInitialised) {
        m_bInitialised = true;
        OnInitDialog();
    }
}

void CSavingProgressDlg::OnInitDialog()
{
    m_animate->Open();
    m_listSummary->setColumnCount(2);
    m_listSummary->setHeaderLabels({QStringLiteral("Object(s)"), QStringLiteral("Status")});
    m_listSummary->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_listSummary->header()->setStretchLastSection(false);
    m_listSummary->setColumnWidth(0, 150);
    m_listSummary->setColumnWidth(1, 420);
    m_lnkSaveFolder->setToolTip(QString());
    m_lnkErrorLog->setToolTip(QStringLiteral("To View Error Log Please Click here..."));

    if (SaveModeNow() == SaveMode::Server) {
        m_lnkErrorLog->show();
        m_lnkErrorLog->setEnabled(true);
        ConnectToServer();
    } else if (SaveModeNow() == SaveMode::Script) {
        m_stcServerNote->hide();
        // A "Load.sql" that cannot be created stays closed and is never written to.
        g_fileLoadScript.Open(PathJoin(g_strSaveFolder, QStringLiteral("Load.sql")), COneByteFile::Text);
    }

    // The log's path is fixed before the thread starts: the error-log link may read it at
    // any time during the run.
    if (SaveModeNow() == SaveMode::Script)
        g_strErrorLogPath = PathJoin(g_strSaveFolder, QStringLiteral("ErrorLog.txt"));
    else if (const QString temp = GetTempFolder(); !temp.isEmpty())
        g_strErrorLogPath = PathJoin(temp + QLatin1String(kErrorLogFolder), QStringLiteral("ErrorLog.txt"));
    else
        g_strErrorLogPath.clear(); // no private folder: the run keeps no log rather than write elsewhere

    g_bStopSaving = 0;
    g_bSaving = 1;
    StartSavingThread();
}

void CSavingProgressDlg::ConnectToServer()
{
    g_connection.SetReconnect({});
    if (!g_connection.Open(BuildConnectionString(g_strHost, g_strPort), g_strUser, g_strPassword))
        return; // the wrapper has shown the driver's message; the run still goes on
    CADORecordset recordset(&g_connection);
    if (g_nDatabaseChoice == 1) {
        if (recordset.Open(QStringLiteral("use   ") + QuoteTypedIdentifier(g_strNewDatabase) + QStringLiteral(";"), 1))
            g_bUsingNewDatabase = 1;
    } else {
        recordset.Open(QStringLiteral("use   ") + QuoteTypedIdentifier(g_strExistingDatabase) + QStringLiteral(";"), 1);
        g_bUsingNewDatabase = 0;
    }
    recordset.Close();
    g_connection.SetReconnect(ReconnectToTargetDatabase);
}

BOOL ReconnectToTargetDatabase()
{
    if (!g_connection.Open(QString(), g_strUser, g_strPassword))
        return FALSE; // the wrapper has shown the driver's message
    // The rows' INSERTs name no database: a new session must be in the run's one, or they
    // would land in the connection string's default database.
    CADORecordset recordset(&g_connection);
    const QString database = g_bUsingNewDatabase ? g_strNewDatabase : g_strExistingDatabase;
    if (recordset.Open(QStringLiteral("use   ") + QuoteTypedIdentifier(database) + QStringLiteral(";"), 1))
        return TRUE;
    g_connection.Close();
    return FALSE;
}

void CSavingProgressDlg::StartSavingThread()
{
    if (m_thread.joinable())
        return; // one run per dialog
    m_bThreadRunning = true;
    m_thread = std::thread([this] {
        SavingThreadProc(this);
        // The last hand-over: only once it has run may the dialog close.
        Ui([this] { m_bThreadRunning = false; });
    });
}

void CSavingProgressDlg::AddSummaryRow(int position, const QString &name, const QString &status)
{
    Ui([this, position, name, status] {
        auto *item = new QTreeWidgetItem(QStringList{name});
        const int count = m_listSummary->topLevelItemCount();
        m_listSummary->insertTopLevelItem(position >= 0 && position < count ? position : count, item);
        // The status goes to the row just inserted, also when it was appended at the end.
        item->setText(1, status);
    });
}

void CSavingProgressDlg::ShrinkForProgress()
{
    resize(kProgressSize);
}

void CSavingProgressDlg::GrowForSummary()
{
    if (!m_bSummaryPlaced) {
        m_bSummaryPlaced = true;
        for (QWidget *w : SummaryControls())
            w->move(w->x(), w->y() - kSummaryLift);
    }
    FitOpenFailureNote();
}

void CSavingProgressDlg::EnableCloseCommand()
{
    if (!(windowFlags() & Qt::WindowCloseButtonHint)) {
        const bool wasVisible = isVisible();
        setWindowFlag(Qt::WindowCloseButtonHint, true);
        if (wasVisible)
            show();
    }
}

// ---- the user's commands ----------------------------------------------------------------

void CSavingProgressDlg::AskToStop(const QString &question)
{
    if (ShowMessageBox(question, MsgIcon::Error, MsgButtons::YesNo) != IDYES)
        return;
    g_bSaving = 0;
    g_bStopSaving = 1;
    m_animate->Stop();
    m_animate->hide();
    m_btnStop->setEnabled(false);
}

void CSavingProgressDlg::OnStop()
{
    if (g_bSaving)
        AskToStop(QStringLiteral("Do you really want to stop saving process?"));
}

void CSavingProgressDlg::OnOK()
{
    FinishOrAskToStop(QDialog::Accepted);
}

void CSavingProgressDlg::OnClose()
{
    FinishOrAskToStop(QDialog::Rejected);
}

void CSavingProgressDlg::FinishOrAskToStop(int result)
{
    if (g_bSaving) {
        AskToStop(QStringLiteral("Do you really want to stop saving process ?"));
        return;
    }
    // After a confirmed Stop the thread still finishes its row and the end of the run.
    if (!IsThreadRunning())
        done(result);
}

void CSavingProgressDlg::reject()
{
    OnStop();
}

void CSavingProgressDlg::closeEvent(QCloseEvent *event)
{
    event->ignore();
    OnClose();
}

void CSavingProgressDlg::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        OnStop();
        // Then the dialog's own handling: the default button, while it is shown.
        if (m_btnOK->isVisible() && m_btnOK->isEnabled())
            OnOK();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event); // Escape: reject(), which is Stop
}

void CSavingProgressDlg::OnOpenSavedFolder()
{
    OpenOrShowWhere(g_strSaveFolder, QStringLiteral("the saved files' folder"));
}

void CSavingProgressDlg::OnErrorLog()
{
    OpenOrShowWhere(g_strErrorLogPath, QStringLiteral("the error log"));
}

void CSavingProgressDlg::OpenOrShowWhere(const QString &path, const QString &what)
{
    if (ShellOpen(path)) {
        m_editOpenFailure->hide();
        FitOpenFailureNote();
        return;
    }
    m_editOpenFailure->setPlainText(QStringLiteral("No program could open ") + what + QStringLiteral(". It is at: ") +
                                     path);
    m_editOpenFailure->show();
    FitOpenFailureNote();
}

void CSavingProgressDlg::FitOpenFailureNote()
{
    QTextDocument *text = m_editOpenFailure->document();
    text->setTextWidth(m_editOpenFailure->width() - 2 * m_editOpenFailure->frameWidth());
    const int height = std::max(kOpenFailureMinHeight, static_cast<int>(std::ceil(text->size().height())) +
                                                           2 * m_editOpenFailure->frameWidth());
    m_editOpenFailure->resize(m_editOpenFailure->width(), height);
    if (!m_bSummaryPlaced)
        return;
    // The note starts in OK's row; what it needs below OK's bottom the window grows by.
    const int below = m_editOpenFailure->isHidden()
                          ? 0
                          : std::max(0, m_editOpenFailure->geometry().bottom() - m_btnOK->geometry().bottom());
    resize(kSummarySize + QSize(0, below));
}

QList<QWidget *> CSavingProgressDlg::SummaryControls() const
{
    return {m_stcSummary,    m_listSummary,  m_stcSavedPath,    m_stcServerNote,
            m_lnkSaveFolder, m_lnkErrorLog,  m_editOpenFailure, m_btnOK};
}

// ---- the writers ---------------------------------------------------------------------------

void CSavingProgressDlg::SaveTableData(const QString &strIndexPath, int a, int b, int nIndex)
{
    CTableSaveContext context;
    context.definition = &m_listTable;
    context.previewDefinition = m_source.pPreviewDefinition;
    context.connection = &g_connection;
    context.errorLog = &m_fileErrorLog;
    context.addSummaryRow = [this](int position, const QString &name, const QString &status) {
        AddSummaryRow(position, name, status);
    };
    ::SaveTableData(strIndexPath, a, b, nIndex, context);
}

BOOL CSavingProgressDlg::CreateTableOnServer(CTableDefinition *definition)
{
    return definition ? ::CreateTableOnServer(DescribeRecreatedTable(*definition), &g_connection, &m_fileErrorLog)
                      : FALSE;
}

BOOL CSavingProgressDlg::SaveView(const QString &viewName)
{
    return ::SaveView(m_source.strDatabasePath, viewName, &g_connection, &m_fileErrorLog);
}

QString CSavingProgressDlg::GetTriggerTable(const QString &triggerName)
{
    return ::GetTriggerTable(m_source.strDatabasePath, triggerName);
}

BOOL CSavingProgressDlg::SaveTrigger(const QString &triggerName, const QString &tableName)
{
    return ::SaveTrigger(m_source.strDatabasePath, triggerName, tableName, &g_connection, &m_fileErrorLog);
}

BOOL CSavingProgressDlg::SavePrimaryKey(const QString &keyNodeName, CTableDefinition *definition)
{
    return ::SavePrimaryKey(m_source.strDatabasePath, keyNodeName, definition, &g_connection, &m_fileErrorLog);
}

void CSavingProgressDlg::WriteBatchFile(const QString &saveFolder)
{
    ::WriteBatchFile(saveFolder);
}

// ---- the saving thread --------------------------------------------------------------------

namespace {

// The summary texts of one kind of object.
struct ObjectOutcomeTexts
{
    const char *scriptSaved; // script mode, whatever the writer returned
    const char *saved;
    const char *notSaved;
    const char *progress;    // the status line after each object
};

// Saves names one by one (until a Stop), each with its summary row from position first on.
void SaveObjectList(CSavingProgressDlg *dlg, const QStringList &names, int first, int mode,
                    const ObjectOutcomeTexts &texts, const std::function<BOOL(const QString &)> &save)
{
    for (int j = 0; j < names.size() && !g_bStopSaving; ++j) {
        const BOOL saved = save(names.at(j));
        // A script writer answers FALSE when it wrote nothing that recreates the object (a
        // key whose table has no primary-key column, a script the disk refused): that is not
        // a saved script.
        const char *status = !saved ? texts.notSaved : (mode == 1 ? texts.scriptSaved : texts.saved);
        dlg->AddSummaryRow(first + j, names.at(j), QString::fromLatin1(status));
        SetStatusLineText(QString::fromLatin1(texts.progress));
    }
}

} // namespace

namespace {

// The dialog shrinks to its progress form, Stop replaces OK, and the error log opens.
void BeginRun(CSavingProgressDlg *dlg, int mode)
{
    g_bSaving = 1;
    dlg->Ui([dlg] { dlg->ShrinkForProgress(); });
    dlg->Ui([dlg] {
        dlg->m_btnOK->hide();
        dlg->m_btnStop->show();
        dlg->m_stcHeading->setText(QStringLiteral("Saving Objects please wait..."));
    });
    // The path was set by the dialog's start-up: the save folder's log in script mode, the
    // temporary folder's "Dravolin for MySQL Database" folder (made when missing) otherwise.
    if (mode != 1 && !g_strErrorLogPath.isEmpty())
        QDir().mkpath(PathDirectory(g_strErrorLogPath));
    // A log that cannot be created stays closed and is never written to.
    dlg->m_fileErrorLog.Open(g_strErrorLogPath);
    dlg->Ui([dlg] { dlg->m_stcHeading->setFont(BoldFont(dlg->m_stcHeading)); });
}

// A table of another storage engine keeps its rows in files of its own beside the .frm
// (InnoDB's .ibd, Aria's .MAD, CSV's .CSV, ARCHIVE's .ARZ), which this program does not
// read: only its structure can be saved. The first such file that holds bytes, or empty.
QString OtherEngineDataFile(const QString &databasePath, const QString &table)
{
    for (const char *extension : {".ibd", ".MAD", ".CSV", ".ARZ"}) {
        const QString path = FindFileNoCase(PathJoin(databasePath, table + QLatin1String(extension)));
        if (!path.isEmpty() && QFileInfo(path).size() > 0)
            return path;
    }
    return QString();
}

// Saves the ticked tables in order; returns the number of summary rows they took (fewer
// than the tables when a Stop ended the list).
int SaveTickedTables(CSavingProgressDlg *dlg, int mode, const QString &databasePath)
{
    const QStringList tables = g_arrSelectedTables;
    for (int i = 0; i < tables.size(); ++i) {
        const QString &name = tables.at(i);
        SetStatusLineText(QStringLiteral("Please wait while table(s) is being saved..."));
        if (CSavingProgressDlg::s_onBeforeTable)
            CSavingProgressDlg::s_onBeforeTable(i);
        if (g_bStopSaving) {
            dlg->AddSummaryRow(i, name, QStringLiteral("Saving Aborted"));
            dlg->m_fileErrorLog.AppendStopEntry(name);
            SetStatusLineText(QStringLiteral("Ready"));
            return i;
        }
        dlg->Ui([dlg] { dlg->m_animate->Play(0, -1, -1); });
        g_strCurrentObject = name;
        const QString indexPath = PathJoin(databasePath, name + QStringLiteral(".MYI"));
        if (dlg->m_listTable.LoadTableDefinition(indexPath) != 0) {
            dlg->m_fileErrorLog.AppendFailure(name + QStringLiteral(" : the table's definition (.frm) cannot be read"));
            dlg->AddSummaryRow(i, name, QStringLiteral("Table Not Saved"));
            continue;
        }
        // A table whose index file is lost still has its rows in the data file, and the walk
        // reads them by the definition alone; a partitioned table has no data files of its
        // own: its rows are in its partitions' files.
        if (FileExistsNoCase(indexPath) || FileExistsNoCase(PathWithExtension(indexPath, QStringLiteral(".MYD"))) ||
            !PartitionIndexPaths(indexPath).isEmpty()) {
            dlg->SaveTableData(indexPath, 2, 32, i);
            continue;
        }
        // The row says the structure was saved; the log says the rows were not.
        const QString otherRows = OtherEngineDataFile(databasePath, name);
        if (!otherRows.isEmpty())
            dlg->m_fileErrorLog.AppendFailure(name + QStringLiteral(" : only the structure was saved; its rows are in ") +
                                              PathFileName(otherRows) +
                                              QStringLiteral(", a file of another storage engine, which is not read"));
        if (mode == 1) {
            const bool written =
                WriteCreateTableScript(g_strSaveFolder, DescribeRecreatedTable(dlg->m_listTable), &dlg->m_fileErrorLog);
            dlg->AddSummaryRow(i, name,
                               written ? QStringLiteral("Table Script Saved") : QStringLiteral("Table Not Saved"));
        } else {
            const BOOL created = dlg->CreateTableOnServer(&dlg->m_listTable);
            dlg->AddSummaryRow(i, name, created ? QStringLiteral("Table Saved") : QStringLiteral("Table Not Saved"));
        }
    }
    return static_cast<int>(tables.size());
}

// Views, triggers and keys each start again at position first, so the finished list reads
// tables, keys, triggers, views.
void SaveTickedViews(CSavingProgressDlg *dlg, int first, int mode, const QString &databasePath)
{
    SaveObjectList(dlg, OrderViewsByDependency(databasePath, g_arrSelectedViews), first, mode,
                   {"View Script Saved", "View Saved", "View Not Saved", "Please wait while views object saving... "},
                   [dlg](const QString &view) { return dlg->SaveView(view); });
}

void SaveTickedTriggers(CSavingProgressDlg *dlg, int first, int mode, const QString &databasePath)
{
    SaveObjectList(dlg, OrderTriggersAsFiled(databasePath, g_arrSelectedTriggers), first, mode,
                   {"Trigger Script Saved", "Trigger Saved", "Trigger Not Saved",
                    "Please wait while trigger object saving... "},
                   [dlg](const QString &trigger) {
                       const QString table = dlg->GetTriggerTable(trigger);
                       return dlg->SaveTrigger(trigger, table);
                   });
}

void SaveTickedKeys(CSavingProgressDlg *dlg, int first, int mode)
{
    SaveObjectList(dlg, g_arrSelectedKeys, first, mode,
                   {"Kyes Script Saved", "Kyes Saved", "Kyes Not Saved", "Please wait while keys object saving... "},
                   [dlg](const QString &key) { return dlg->SavePrimaryKey(key, &dlg->m_listTable); });
}

// The summary form: the list, its heading, and where the objects went.
void ShowSummary(CSavingProgressDlg *dlg, int mode, const QString &saveFolder)
{
    dlg->Ui([dlg, mode, saveFolder] {
        dlg->m_animate->Stop();
        dlg->m_animate->hide();
        dlg->m_listSummary->show();
        dlg->m_stcSummary->setFont(BoldFont(dlg->m_stcSummary));
        dlg->m_stcSummary->show();
        dlg->setWindowTitle(QStringLiteral("Process Completed"));
        if (mode == 1) {
            dlg->m_stcSavedPath->setFont(BoldFont(dlg->m_stcSavedPath));
            dlg->m_stcSavedPath->show();
            // The link starts a space after its bold label and may use the width up to the
            // list's right edge (the error-log link beside it belongs to server runs), so
            // neither runs into the other and a folder of 62 characters shows whole.
            const QRect label = dlg->m_stcSavedPath->geometry();
            const int linkX = label.x() + dlg->m_stcSavedPath->fontMetrics().horizontalAdvance(
                                              dlg->m_stcSavedPath->text()) + 6;
            const int linkRight = dlg->m_listSummary->geometry().right();
            dlg->m_lnkSaveFolder->setGeometry(linkX, dlg->m_lnkSaveFolder->y(), linkRight - linkX + 1,
                                              dlg->m_lnkSaveFolder->height());
            dlg->m_lnkSaveFolder->setText(SaveFolderDisplayText(saveFolder));
            dlg->m_lnkSaveFolder->setToolTip(saveFolder);
            dlg->m_lnkSaveFolder->show();
        } else {
            dlg->m_stcServerNote->setFont(BoldFont(dlg->m_stcServerNote));
            dlg->m_stcServerNote->setText(QStringLiteral("Objects saved in current Root folder of MySQL Server"));
            dlg->m_stcServerNote->show();
            dlg->m_lnkSaveFolder->hide();
        }
    });
}

// The batch file, OK back in place of Stop, and the run's files closed.
void EndRun(CSavingProgressDlg *dlg, const QString &saveFolder)
{
    const bool script = g_nSaveMode == 1;
    g_nSaveMode = 0;
    // The batch file loads script files: a save into a server leaves the folder field's
    // folder (perhaps an earlier script save's) untouched.
    if (script)
        dlg->WriteBatchFile(saveFolder);
    dlg->Ui([dlg] {
        dlg->GrowForSummary();
        dlg->m_btnOK->show();
        dlg->m_btnStop->hide();
        dlg->m_stcHeading->hide();
        dlg->EnableCloseCommand();
        dlg->update();
    });
    g_bSaving = 0;
    // The connection stays open after the run (a second run opens it again), but is not
    // made again outside one.
    g_connection.SetReconnect({});
    dlg->m_fileErrorLog.Close();
    if (g_fileLoadScript.IsOpen())
        g_fileLoadScript.Close();
    SetStatusLineText(QStringLiteral("Ready"));
}

} // namespace

int SavingThreadProc(CSavingProgressDlg *dlg)
{
    const int mode = g_nSaveMode;
    const QString databasePath = dlg->source().strDatabasePath;
    BeginRun(dlg, mode);
    const int n = SaveTickedTables(dlg, mode, databasePath);
    SaveTickedViews(dlg, n, mode, databasePath);
    SaveTickedTriggers(dlg, n, mode, databasePath);
    SaveTickedKeys(dlg, n, mode);
    const QString saveFolder = g_strSaveFolder;
    ShowSummary(dlg, mode, saveFolder);
    EndRun(dlg, saveFolder);
    return 1;
}

#pragma once
// The window of one save run: it connects to the server (server mode) or creates "Load.sql"
// (script mode), starts the saving thread, shows the animation while the ticked objects are
// saved, and ends as a summary with one status row per object. Stop, OK, Enter, Escape and
// the close box ask before they interrupt a running save; the dialog never closes while the
// thread runs.
#include "saving/ado_types.h"
#include "saving/error_log.h"
#include "saving/saving_source.h"
#include "tablefiles/definition/table_definition.h"

#include <QDialog>
#include <QSize>
#include <QString>
#include <atomic>
#include <functional>
#include <thread>

class QLabel;
class QTextEdit;
class CNoPasteEdit;
class QPushButton;
class QTreeWidget;
class CProgressAnimation;

class CSavingProgressDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CSavingProgressDlg(const CSavingSource &source = CSavingSource(), QWidget *parent = nullptr);
    // Waits for the saving thread, which uses the dialog's controls and members.
    ~CSavingProgressDlg() override;

    // Handlers.
    void OnStop();
    void OnOK();
    void OnClose();
    void OnOpenSavedFolder();
    void OnErrorLog();

    void ConnectToServer();
    void StartSavingThread();
    // Any thread: the row goes in at position (at the end when the list is shorter), then the
    // status goes into the second column of the row at that position.
    void AddSummaryRow(int position, const QString &name, const QString &status);
    // The dialog's size as built, and its sizes for the run and for the summary. Both
    // changes give a fixed size rather than one counted from the size the window has at
    // that moment: a window system applies a resize later than it is asked for, so a size
    // read back between the two can still be the one from before the first (a fast run
    // then ended far too tall) or one less the window's frame (a slow one too short).
    static constexpr QSize kStartSize{620, 440};
    // 30 narrower and 270 lower than the dialog as built.
    static constexpr QSize kProgressSize{kStartSize.width() - 30, kStartSize.height() - 270};
    // The summary takes the place of the heading, the animation and Stop, which are all
    // hidden by then: its controls move up by kSummaryLift, and the dialog is the progress
    // size plus 30 x 290 less that lift, so no empty band is left above the summary and OK
    // keeps its margin below.
    static constexpr int kSummaryLift = 165;
    static constexpr QSize kSummarySize{kProgressSize.width() + 30, kProgressSize.height() + 290 - kSummaryLift};
    void ShrinkForProgress();
    void GrowForSummary();
    void EnableCloseCommand();

    // The writers, on the saving thread.
    void SaveTableData(const QString &strIndexPath, int, int, int nIndex);
    BOOL CreateTableOnServer(CTableDefinition *definition);
    BOOL SaveView(const QString &viewName);
    QString GetTriggerTable(const QString &triggerName);
    BOOL SaveTrigger(const QString &triggerName, const QString &tableName);
    BOOL SavePrimaryKey(const QString &keyNodeName, CTableDefinition *definition);
    void WriteBatchFile(const QString &saveFolder);

    // Called on the saving thread before each table's stop test, with the table's position
    // (tests stop a run at a chosen table through it).
    static std::function<void(int tableIndex)> s_onBeforeTable;

    // Runs fn on the user-interface thread, in order with the other hand-overs (the saving
    // thread's steps change the dialog through it).
    void Ui(std::function<void()> fn);

    // True from the thread's start until its last hand-over has reached the dialog.
    bool IsThreadRunning() const { return m_bThreadRunning.load(); }
    const CSavingSource &source() const { return m_source; }

    // Controls (object names are these member names).
    QLabel *m_stcHeading = nullptr;        // 1046
    QPushButton *m_btnStop = nullptr;      // 1085
    CProgressAnimation *m_animate = nullptr; // 1044
    QPushButton *m_lnkSaveFolder = nullptr; // 1045
    QLabel *m_stcSavedPath = nullptr;      // 1087 "Saved File Path:"
    QLabel *m_stcServerNote = nullptr;     // 1088
    QLabel *m_stcSummary = nullptr;        // 1091 "Summary:"
    QTreeWidget *m_listSummary = nullptr;  // 1099
    QPushButton *m_btnOK = nullptr;        // 1
    QPushButton *m_lnkErrorLog = nullptr;  // 1102
    // Where the error log or the saved folder is, when no program could open it (a link
    // that opened nothing would otherwise leave the user with no answer). Read-only, so
    // the path can be copied; wrapped anywhere and as tall as its text, so the whole path
    // shows.
    QTextEdit *m_editOpenFailure = nullptr;
    // The definition of the table being saved, loaded by the saving thread.
    CTableDefinition m_listTable;
    CNoPasteEdit *m_editHidden = nullptr; // 1090, never shown

    // The run's "ErrorLog.txt".
    CErrorLog m_fileErrorLog;

public slots:
    void reject() override; // the cancel command (Escape): Stop

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    friend int SavingThreadProc(CSavingProgressDlg *dlg);

    void OnInitDialog();
    // Asks the stop question (text) and stops the run on Yes.
    void AskToStop(const QString &question);
    // OK and Close: while saving, the stop question; once the thread is done, closes the
    // dialog with result.
    void FinishOrAskToStop(int result);
    // Opens path with the desktop's handler; when nothing opens it, says in the dialog
    // where it is.
    void OpenOrShowWhere(const QString &path, const QString &what);
    // Makes the open-failure note as tall as its wrapped text and, once the summary shows,
    // the window as tall as the note needs.
    void FitOpenFailureNote();
    // The controls of the summary form, which move up into the progress form's place.
    QList<QWidget *> SummaryControls() const;
    bool m_bSummaryPlaced = false;
    CSavingSource m_source;
    bool m_bInitialised = false;
    std::thread m_thread;
    std::atomic<bool> m_bThreadRunning{false};
};

// The saving thread: saves the ticked tables, views, triggers and keys, fills the summary,
// writes the batch file and turns the dialog into the summary. Returns 1.
int SavingThreadProc(CSavingProgressDlg *dlg);

// The temporary folder, ending in a separator.
QString GetTempFolder();

// Folder texts longer than this are shown shortened in the summary's link.
inline constexpr int kSaveFolderDisplayLength = 62;
QString SaveFolderDisplayText(const QString &folder);

// Opens g_connection again with the run's settings and selects the run's database (the one
// the connect step selected); FALSE, with the connection closed, when either fails. A save
// run's connection makes itself again with it when the server drops it.
BOOL ReconnectToTargetDatabase();

#pragma once
// The main recovery pane: the database folder field, the object tree, the preview list and
// text pane, the "Attributes" panel, and the Browse / Recover / Back / Save / Stop / Cancel
// buttons. Exactly one exists (g_pMainPane). The folder scan and the record worker run on
// worker threads; everything they change on screen reaches the UI thread queued.
#include "platform/auto_reset_event.h"
#include "ui/table_list_ctrl.h"
#include "ui/ui_state.h"

#include <QFont>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidgetItem;
class CColorEdit;
class CFolderScan;
class CObjectCatalogue;
class CObjectTreeCtrl;
class CRichLabel;
class CSavingModeDlg;
class CSplitterBar;
class CTaskPanel;
class CTaskPanelGroup;

class CMainPaneDlg : public QWidget
{
    Q_OBJECT
public:
    explicit CMainPaneDlg(QWidget *parent = nullptr);
    ~CMainPaneDlg() override;

    // Handlers.
    void OnBrowse();
    void OnRecover();
    void OnBack();
    void OnSave();
    void OnStop();
    virtual void OnCancel();

    void SetDatabasePath(const QString &path);
    QString GetDatabasePath() const;
    QString GetTablePath() const;
    void SetSelectedTablePath(const QString &path);

    void ShowFolderControls();
    void HideObjectControls();
    void LayoutControls(int cx, int cy);
    void MoveSplitterControls(int delta);
    // The info label as tall as its lines (never below its layout's height), growing upward
    // over the preview, which gives up the same height; the count label stays on its line.
    void FitInfoLabel();

    // The last-folder file.
    static void SaveLastFolder(const QString &ignored, const QString &folder);
    static QString LoadLastFolder();
    static QString GetTempDir();

    // The folder scan's members (thin calls into tablefiles/folder_scan.h).
    static QString GetDatabaseName(const QString &path);
    QTreeWidgetItem *FindObjectNode(QTreeWidgetItem *parent, const QString &table, const QString &group) const;
    // True while a folder scan runs.
    bool IsScanning() const { return m_bScanning.load(); }
    // Asks a running scan to end and waits for it (Back, exit).
    void StopFolderScan();
    // Waits for a running scan to end by itself, then lets everything it handed over reach
    // the tree (tests and the headless driver).
    void WaitForFolderScan();

    // The preview (ui/object_preview.cpp).
    void OnObjectSelected(const QString &text, QTreeWidgetItem *item);
    void ShowKeysText(CTableDefinition *definition, const QString &table);
    void ShowViewText(const QString &view, const QString &baseTable);
    void ShowTriggerText(const QString &trigger, const QString &table, QTreeWidgetItem *item);
    void AppendTextPaneLine(const QString &line);
    // The retrieval's members (thin calls into the retrieval of the table-files layer).
    void RetrieveTableRecords(const QString &indexPath);
    void ShowInfoText(const QString &text);
    void ClearTextPane();
    void SetRecordCountText(const QString &text);

    // The record worker (ui/record_worker.cpp).
    bool IsWorkerRunning() const { return m_bWorkerAlive.load(); }
    // Ends a running retrieval and waits until its worker has finished (the UI keeps
    // running meanwhile); the preview list is then the UI thread's alone again.
    void StopAndWaitForWorker();

    // The tree is disabled while the preview list is emptied and while a record worker
    // waits for its turn. A control that is disabled loses the keyboard focus to the next
    // one (the preview list), so the focus comes back to the tree when it is enabled again,
    // unless the user has put it elsewhere meanwhile.
    void DisableTree();
    void EnableTree();

    // The tree asks for this after a group, database or root tick: Save shows unless a
    // retrieval runs.
    void ShowSaveAfterTick();

    // What the panes show (also read by tests and the headless driver).
    QString InfoText() const;
    QString TextPaneText() const { return m_strTextPane; }
    QString RecordCountText() const;

    // Runs the Saving Mode dialog (the default runs it modally). Tests and the headless
    // driver replace it; an empty function restores the default.
    using SavingDialogRunner = std::function<int(CSavingModeDlg &dialog)>;
    static SavingDialogRunner SetSavingDialogRunner(SavingDialogRunner runner);

    // The pane's state.
    QString m_strBrowseFolder;
    QString m_strTablePath;
    QTreeWidgetItem *m_hRootItem = nullptr;
    QTreeWidgetItem *m_hDatabaseItem = nullptr;
    QString m_strDatabasePath;
    // A record retrieval runs; written by the UI thread and the record worker.
    std::atomic<int> m_bRetrieving{0};

    // The controls; each one's objectName is its member name.
    CColorEdit *m_editText = nullptr;
    QWidget *m_stcSplitterPlace = nullptr;
    CRichLabel *m_lblRecordCount = nullptr;
    // What FitInfoLabel added to the info label's layout height.
    int m_nInfoGrowth = 0;
    QPushButton *m_btnCancel = nullptr;
    CRichLabel *m_lblInfo = nullptr;
    QLabel *m_stcPrompt = nullptr;
    QPushButton *m_btnStop = nullptr;
    QPushButton *m_btnSave = nullptr;
    CObjectTreeCtrl *m_tree = nullptr;
    QPushButton *m_btnRecover = nullptr;
    CTableListCtrl m_listTable;
    QPushButton *m_btnBack = nullptr;
    QPushButton *m_btnBrowse = nullptr;
    QLineEdit *m_editFolder = nullptr;
    CSplitterBar *m_splitter = nullptr;
    QLabel *m_stcSelectDatabase = nullptr; // hidden, never shown

    QString m_strLastFolder;
    QString m_strTriggerCount;
    QString m_strViewCount;
    QFont m_fontFolder; // the folder field's font
    // The tree's six images: root, database, table, keys, triggers, views.
    QList<QIcon> m_imageList;
    // Recover runs since the last Back: 0 no database is loaded, 1 one is.
    int m_nRecoverCount = 0;
    // The record worker's hand-over: auto-reset, set when the pane is built.
    CAutoResetEvent m_evtWorker{true};
    CTaskPanel *m_taskPanel = nullptr;
    CTaskPanelGroup *m_pAttributesGroup = nullptr;
    QFont m_fontText; // the prompt's and the text pane's font

    // The splitter's drag range by screen size (before, after; both -1 when not set).
    static std::pair<int, int> SplitterRangeForScreen(int screenWidth, int screenHeight, int left, int right);

    // The controls in the order Tab visits them (those hidden or disabled are skipped).
    QList<QWidget *> TabOrder() const;

protected:
    bool focusNextPrevChild(bool next) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class CPaneCatalogueSink;
    friend int RetrieveRecordsThreadProc(CMainPaneDlg *pane);

    void OnInitDialog();
    void CreateControls();
    // The key filter; true when the key was handled here.
    bool PreTranslateKey(QKeyEvent *event);
    bool HandlesShortcut(QKeyEvent *event) const;
    void AddAttributesGroup();
    QTreeWidgetItem *InsertTreeItem(QTreeWidgetItem *parent, const QString &text, int image, int itemData);
    void StartFolderScan(const QString &folder);
    void JoinFolderScan();
    // The record worker's side.
    void StartRecordWorker();
    void OnWorkerFinished();
    void SetTextPane(const QString &text);

    // The scan in flight and the nodes it made (by the ids the scan handed out).
    std::unique_ptr<CObjectCatalogue> m_catalogue;
    std::shared_ptr<CFolderScan> m_scan;
    std::shared_ptr<class CPaneCatalogueSink> m_scanSink;
    std::thread m_scanThread;
    std::atomic<bool> m_bScanning{false};
    int m_nScanGeneration = 0;
    QHash<int, QTreeWidgetItem *> m_scanNodes;

    // The record worker in flight.
    std::thread m_workerThread;
    std::atomic<bool> m_bWorkerAlive{false};
    std::atomic<bool> m_bWorkerCancelled{false};
    std::mutex m_workerMutex; // the cancel flag and the retrieval flags change together

    QString m_strTextPane;
    bool m_bWaitingForWorker = false;
    // Set when disabling the tree took the focus from it: the control the focus went to.
    bool m_bTreeLostFocus = false;
    QPointer<QWidget> m_focusWhileTreeDisabled;
};

// The record worker: retrieves the rows of the table at the pane's table path. Returns 1.
int RetrieveRecordsThreadProc(CMainPaneDlg *pane);


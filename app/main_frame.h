#pragma once
// The main window: the menu bar, one toolbar, the status line that every subsystem writes
// to, the File and Help commands, the keyboard shortcuts, the guards on closing, the
// minimum size, the help file and the choice of look ("ApplicationLook").
#include "ui/ui_state.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <functional>

class QAction;
class QDialog;
class QLabel;
class QMenuBar;
class QStatusBar;
class QToolBar;
class CTolvaneMySQLView;

// Command ids of the menu and toolbar.
enum FrameCommandId : int {
    ID_ADD_DB_FOLDER = 32812,
    ID_FILE_SAVE_DB = 32776,
    ID_APP_ABOUT_DRAVOLIN = 32779,
    ID_SOFTWARE_HELP = 32775,
    ID_EXIT_GUARDED = 32773,
    ID_APP_EXIT_FRAMEWORK = 57665,
};

class CMainFrame : public QMainWindow, public CMainWndCommands
{
    Q_OBJECT
public:
    // What the frame's commands and keys ask of the main pane.
    enum class PaneCommand { Browse, Recover, Back, Save, Stop, Cancel };
    // What a key press in the frame's filter does.
    enum class KeyAction { None, Browse, Recover, Cancel, Stop, Save, Back, Help, About, Exit };

    static constexpr const char *kTitle = "Dravolin for MySQL Database";
    static constexpr const char *kRetrievingRefusal = "Stop Data retrieving process before exit";
    static constexpr const char *kExitQuestion = "Do you really want to exit ?";
    static constexpr const char *kHelpFileName = "Dravolin for MySQL Database.chm";
    static constexpr const char *kHelpMissing =
        "Dravolin for MySQLDatabase.chm file not exist, please reinstall software ";
    static constexpr const char *kRetrievingStatus = "Please wait while retrieving...";
    static constexpr const char *kReady = "Ready";

    // Reads "ApplicationLook" (32838 when absent).
    explicit CMainFrame(QWidget *parent = nullptr);
    ~CMainFrame() override;

    // Builds the bars, applies the stored look (writing it back), then the view and its
    // pane. False when a bar cannot be made; the program then does not start.
    bool Create();

    void OnAddDbFolder();
    void OnFileSave();
    void OnAppAbout();
    void OnSoftwareHelp();
    void OnExit();
    void OnApplicationLook(int id);
    bool OnHelpInfo();
    // Command-state updates (run when idle and before the File menu opens).
    void OnUpdateFileSave();
    void OnUpdateAddDbFolder();
    void OnUpdateApplicationLook();
    void UpdateCommandUI();

    // Closes the window without any question.
    void CloseWithoutPrompt() override;

    // The frame's key filter: false when the key does nothing in this state.
    static KeyAction DecideKeyAction(int key, Qt::KeyboardModifiers modifiers, bool databaseLoaded,
                                     bool retrieving);
    // Keys the main pane's own filter acts on: for input inside the pane the frame leaves
    // them to the pane, so one key press never runs a command twice.
    static bool PaneFilterTakesKey(int key, Qt::KeyboardModifiers modifiers);
    // The minimum window size for a screen of this size.
    static QSize MinimumTrackSize(const QSize &screen);
    // True when a global position lies in the banner area of a window with this frame
    // rectangle (within 450 pixels of the right edge, strictly between 40 and 100 below
    // the top). Where the area covers the toolbar, a click opens the product's web page.
    static bool InBannerArea(const QRect &frameRect, const QPoint &globalPos);

    // Runs the filter on one event; true when the event is consumed.
    bool PreTranslateMessage(QObject *target, QEvent *event);

    bool DatabaseLoaded() const;
    bool Retrieving() const;

    // Tests and the headless driver: replace the pane calls, and the modal run of dialogs
    // (the about box). Empty functions restore the real ones.
    void SetPaneCommandHook(std::function<void(PaneCommand)> hook) { m_paneHook = std::move(hook); }
    static void SetModalRunner(std::function<int(QDialog &)> runner);

    int m_nAppLook;
    QString m_strHelpPath;
    QMenuBar *m_menuBar = nullptr;
    QToolBar *m_toolBar = nullptr;
    QStatusBar *m_statusBar = nullptr;
    QLabel *m_lblMessage = nullptr; // the status line's message pane
    QLabel *m_lblCaps = nullptr;
    QLabel *m_lblNum = nullptr;
    QLabel *m_lblScroll = nullptr;

    QAction *m_actAddDbFolder = nullptr;
    QAction *m_actSave = nullptr;
    QAction *m_actExit = nullptr;
    QAction *m_actAbout = nullptr;
    QAction *m_actSoftwareHelp = nullptr;
    QAction *m_tbAddDbFolder = nullptr;
    QAction *m_tbSave = nullptr;
    QAction *m_tbSoftwareHelp = nullptr;

    CTolvaneMySQLView *view() const { return m_pView; }

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    bool OnCreate();
    // The steps of OnCreate, in its order.
    void CreateMenuBar();
    void CreateToolBar();
    void CreateStatusBar();
    void PublishBars();
    // The idle command-state updates (enablement of Save and Add db Folder).
    void StartIdleUpdates();
    void OnCreateClient();
    void RunPaneCommand(PaneCommand command);
    void RunKeyAction(KeyAction action);
    void ApplyMinimumSize();
    void SaveWindowState();
    void RestoreWindowState();
    bool GuardClose(bool withIcon);
    void UpdateLockIndicators(int key);
    bool FirstDelivery(QEvent *event, QWidget *widget);
    void UpdateBannerArea();

    CTolvaneMySQLView *m_pView = nullptr;
    std::function<void(PaneCommand)> m_paneHook;
    bool m_bClosingWithoutPrompt = false;
    bool m_bCapsOn = false;
    bool m_bNumOn = false;
    bool m_bScrollOn = false;
    QWidget *m_bannerArea = nullptr;
    const QEvent *m_pLastInput = nullptr;
    quint64 m_nLastInputTime = 0;
    QPointer<QWidget> m_lastInputReceiver;
};

// The status bar, set when the frame is created (null before): the one status line.
// Writers go through SetStatusLineText (platform/status_line.h), which lands here.
extern QStatusBar *g_pStatusBar;
extern QMenuBar *g_pMenuBar;
extern QToolBar *g_pToolBar;

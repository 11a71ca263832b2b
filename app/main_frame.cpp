/*
 * Builds the main window: a menu bar, a toolbar with a clickable banner area, a status bar with a
 * message pane and CAP, NUM and SCRL indicators, and the view that holds the main pane. Create
 * must run first. It publishes the bars through globals and a status-line sink, installs the frame
 * as an application-wide event filter and starts a 200 ms timer that refreshes command states.
 * Menus, toolbar and keys reach the pane through RunPaneCommand; their enabled states come from
 * the pane's m_nRecoverCount and m_bRetrieving, read through g_pMainPane. An accepted close saves
 * the geometry and bar layout that the next start restores.
 */
#include "app/main_frame.h"

#include "app/lock_keys.h"
#include "app/tolvane_mysql_view.h"
#include "app/visual_manager.h"
#include "platform/file_names.h"
#include "platform/message_box.h"
#include "platform/status_line.h"
#include "platform/system_paths.h"
#include "saving/shell_open.h"
#include "ui/about_box_dlg.h"
#include "ui/main_pane_dlg.h"
#include "ui/product_links.h"
#include "ui/ui_state.h"
#include "ui/ui_resources.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

// PublishBars sets these, and the destructor clears each one only while it still points at this
// frame's bar, so other code can reach the bars without knowing the frame.
QStatusBar *g_pStatusBar = nullptr;
QMenuBar *g_pMenuBar = nullptr;
QToolBar *g_pToolBar = nullptr;

namespace {
const char *kLookKey = "ApplicationLook";
const char *kPlacementKey = "MainFramePlacement";
const char *kBarStateKey = "MainFrameBars";

// A single runner for the whole program, set by SetModalRunner; when set, the About box runs
// through it instead of exec().
std::function<int(QDialog &)> g_modalRunner;

// The toolbar: in the program's own look its background is painted with two pictures.
class CFrameToolBar : public QToolBar
{
public:
    explicit CFrameToolBar(QWidget *parent) : QToolBar(parent) {}

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // When the look is another one, or FillBarBackground returns false, the standard toolbar
        // painting is used.
        if (CurrentVisualManager() == VisualManagerKind::Zarnic2007) {
            QPainter painter(this);
            if (CZarnicBCGPVisualManager2007::FillBarBackground(painter, this, rect(), false, true))
                return;
        }
        QToolBar::paintEvent(event);
    }
};

// The banner area at the right end of the toolbar: a hand cursor, and a click opens the
// product's web page. It paints nothing; the toolbar's picture shows through.
class CBannerArea : public QWidget
{
public:
    explicit CBannerArea(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("bannerArea"));
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton) {
            // An empty URL opens nothing. The press is accepted either way, so it is not passed on
            // to the toolbar.
            const QUrl url = WebUrl(ProductWebPage());
            if (!url.isEmpty())
                QDesktopServices::openUrl(url);
        }
        event->accept();
    }
};

// True when ancestor is the widget itself or any of its parents.
bool IsInside(const QWidget *widget, const QWidget *ancestor)
{
    for (const QWidget *w = widget; w != nullptr; w = w->parentWidget())
        if (w == ancestor)
            return true;
    return false;
}

// Qt's codes for A to Z are contiguous, so a range test covers every letter.
bool IsLetterKey(int key)
{
    return key >= Qt::Key_A && key <= Qt::Key_Z;
}

} // namespace

CMainFrame::CMainFrame(QWidget *parent) : QMainWindow(parent)
{
    auto settings = OpenAppSettings();
    bool ok = false;
    // A missing or non-numeric stored value makes toInt fail, leaving kDefaultAppLook.
    const int stored = settings->value(QLatin1String(kLookKey)).toInt(&ok);
    m_nAppLook = ok ? stored : kDefaultAppLook;
}

CMainFrame::~CMainFrame()
{
    // Removed first, so that no event reaches PreTranslateMessage while the members are torn down.
    qApp->removeEventFilter(this);
    // The view goes first: the pane ends its workers while the bars they write to exist.
    delete m_pView;
    m_pView = nullptr;
    if (g_pMainWnd == this)
        g_pMainWnd = nullptr;
    // An empty sink detaches the status line from the label, which is destroyed with the frame.
    SetStatusLineSink({});
    if (g_pStatusBar == m_statusBar)
        g_pStatusBar = nullptr;
    if (g_pMenuBar == m_menuBar)
        g_pMenuBar = nullptr;
    if (g_pToolBar == m_toolBar)
        g_pToolBar = nullptr;
}

void CMainFrame::SetModalRunner(std::function<int(QDialog &)> runner)
{
    g_modalRunner = std::move(runner);
}

bool CMainFrame::Create()
{
    // The title never shows a document name.
    setWindowTitle(QLatin1String(kTitle));
    InitUiResources();
    setWindowIcon(QIcon(QStringLiteral(":/res/app_icon.png")));
    if (!OnCreate())
        return false;
    // The view is created after the bars, because the pane writes to them.
    OnCreateClient();
    // Runs last: restoreState matches toolbars by object name, so the toolbar must already exist
    // and be named.
    RestoreWindowState();
    return true;
}

bool CMainFrame::OnCreate()
{
    CreateMenuBar();
    CreateToolBar();
    CreateStatusBar();
    // The stored look, written back at every start.
    OnApplicationLook(m_nAppLook);
    // Must follow the bar creation, since it copies the bars' pointers.
    PublishBars();
    StartIdleUpdates();
    return true;
}

void CMainFrame::CreateMenuBar()
{
    m_menuBar = menuBar();
    m_menuBar->setObjectName(QStringLiteral("m_menuBar"));
    QMenu *file = m_menuBar->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("menuFile"));
    // The text after the tab only shows the keys in the menu. No shortcut is set;
    // PreTranslateMessage handles Ctrl+O and the other keys.
    m_actAddDbFolder = file->addAction(QStringLiteral("Add db Folder\tCtrl+O"));
    m_actAddDbFolder->setObjectName(QStringLiteral("ID_ADD_DB_FOLDER"));
    m_actAddDbFolder->setData(ID_ADD_DB_FOLDER);
    m_actSave = file->addAction(QStringLiteral("&Save\tCtrl+S"));
    m_actSave->setObjectName(QStringLiteral("ID_FILE_SAVE_DB"));
    m_actSave->setData(ID_FILE_SAVE_DB);
    m_actSave->setStatusTip(QStringLiteral("Save MySQL Database Object(s)"));
    m_actSave->setToolTip(QStringLiteral("Save(Ctrl+S) "));
    file->addSeparator();
    m_actExit = file->addAction(QStringLiteral("E&xit\tCtrl+X"));
    m_actExit->setObjectName(QStringLiteral("ID_APP_EXIT"));
    m_actExit->setData(ID_APP_EXIT_FRAMEWORK);
    m_actExit->setStatusTip(QStringLiteral("Close Dravolin for MySQL Database"));
    m_actExit->setToolTip(QStringLiteral("Exit"));
    QMenu *help = m_menuBar->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("menuHelp"));
    m_actAbout = help->addAction(QStringLiteral("&About Dravolin for MySQL Database"));
    m_actAbout->setObjectName(QStringLiteral("ID_APP_ABOUT"));
    m_actAbout->setData(ID_APP_ABOUT_DRAVOLIN);
    m_actAbout->setStatusTip(QStringLiteral("Dravolin for MySQL Database"));
    m_actSoftwareHelp = help->addAction(QStringLiteral("Software &Help"));
    m_actSoftwareHelp->setObjectName(QStringLiteral("ID_SOFTWARE_HELP"));
    m_actSoftwareHelp->setData(ID_SOFTWARE_HELP);
    m_actSoftwareHelp->setStatusTip(QStringLiteral("Software Help "));
    m_actSoftwareHelp->setToolTip(QStringLiteral(" Help(Ctrl+H)"));

    connect(m_actAddDbFolder, &QAction::triggered, this, &CMainFrame::OnAddDbFolder);
    connect(m_actSave, &QAction::triggered, this, &CMainFrame::OnFileSave);
    // The framework's exit: a close request, which meets the close guard.
    connect(m_actExit, &QAction::triggered, this, &QWidget::close);
    connect(m_actAbout, &QAction::triggered, this, &CMainFrame::OnAppAbout);
    connect(m_actSoftwareHelp, &QAction::triggered, this, &CMainFrame::OnSoftwareHelp);
    // The File menu's states are refreshed just before it opens, not only on the timer.
    connect(file, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandUI);
}

void CMainFrame::CreateToolBar()
{
    // Toolbar: Add db Folder, Save, Software Help, 50 x 52 buttons.
    m_toolBar = new CFrameToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("m_toolBar"));
    m_toolBar->setWindowTitle(QStringLiteral("Standard"));
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_toolBar->setIconSize(QSize(40, 40));
    m_toolBar->setContentsMargins(1, 1, 1, 1);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_tbAddDbFolder = m_toolBar->addAction(QIcon(QStringLiteral(":/res/toolbar_add_folder.png")),
                                           QStringLiteral("Add db Folder"));
    m_tbAddDbFolder->setToolTip(QString());
    m_tbSave = m_toolBar->addAction(QIcon(QStringLiteral(":/res/toolbar_save.png")), QStringLiteral("Save"));
    m_tbSave->setToolTip(m_actSave->toolTip());
    m_tbSave->setStatusTip(m_actSave->statusTip());
    m_tbSoftwareHelp = m_toolBar->addAction(QIcon(QStringLiteral(":/res/toolbar_help.png")),
                                            QStringLiteral("Software Help"));
    m_tbSoftwareHelp->setToolTip(m_actSoftwareHelp->toolTip());
    m_tbSoftwareHelp->setStatusTip(m_actSoftwareHelp->statusTip());
    // widgetForAction gives the tool button of an added action; a null result is skipped.
    for (QAction *action : {m_tbAddDbFolder, m_tbSave, m_tbSoftwareHelp}) {
        if (QWidget *button = m_toolBar->widgetForAction(action)) {
            button->setFixedSize(50, 52);
            button->setObjectName(action == m_tbAddDbFolder ? QStringLiteral("tbAddDbFolder")
                                  : action == m_tbSave      ? QStringLiteral("tbSave")
                                                            : QStringLiteral("tbSoftwareHelp"));
        }
    }
    // The menu items of the toolbar's commands show the toolbar's pictures beside them.
    m_actAddDbFolder->setIcon(m_tbAddDbFolder->icon());
    m_actSave->setIcon(m_tbSave->icon());
    m_actSoftwareHelp->setIcon(m_tbSoftwareHelp->icon());
    connect(m_tbAddDbFolder, &QAction::triggered, this, &CMainFrame::OnAddDbFolder);
    connect(m_tbSave, &QAction::triggered, this, &CMainFrame::OnFileSave);
    connect(m_tbSoftwareHelp, &QAction::triggered, this, &CMainFrame::OnSoftwareHelp);
    addToolBar(Qt::TopToolBarArea, m_toolBar);
    // Its geometry is set only by UpdateBannerArea, on resize, move or show of the frame or the
    // toolbar.
    m_bannerArea = new CBannerArea(m_toolBar);
}

void CMainFrame::CreateStatusBar()
{
    // Status bar: the message pane, then CAP, NUM and SCRL.
    m_statusBar = statusBar();
    m_statusBar->setObjectName(QStringLiteral("m_statusBar"));
    m_lblMessage = new QLabel(QLatin1String(kReady), m_statusBar);
    m_lblMessage->setObjectName(QStringLiteral("statusMessage"));
    // A minimum width of 1 lets a long message be cut rather than widen the window.
    m_lblMessage->setMinimumWidth(1);
    m_statusBar->addWidget(m_lblMessage, 1);
    auto indicator = [this](const char *text, const char *name) {
        auto *label = new QLabel(QLatin1String(text), m_statusBar);
        label->setObjectName(QLatin1String(name));
        label->setAlignment(Qt::AlignCenter);
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        // Every indicator gets the width of the widest text, SCRL, plus 10 pixels as its minimum,
        // so the three line up.
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("SCRL")) + 10);
        // Disabled means the lock is off; UpdateLockIndicators enables a label while its lock is
        // on.
        label->setEnabled(false);
        m_statusBar->addPermanentWidget(label);
        return label;
    };
    m_lblCaps = indicator("CAP", "indicatorCaps");
    m_lblNum = indicator("NUM", "indicatorNum");
    m_lblScroll = indicator("SCRL", "indicatorScroll");
}

// The bars become the program's: the status line every subsystem writes to, the close
// hook of the pane's Cancel, the frame's key filter.
void CMainFrame::PublishBars()
{
    g_pStatusBar = m_statusBar;
    g_pMenuBar = m_menuBar;
    g_pToolBar = m_toolBar;
    // The sink can outlive the label; the QPointer becomes null once the label is deleted, and a
    // later write does nothing.
    QPointer<QLabel> message = m_lblMessage;
    SetStatusLineSink([message](const QString &text) {
        if (message)
            message->setText(text);
    });
    // The pane's Cancel asks its own question, then closes the window through this.
    g_pMainWnd = this;
    // From here on every event of the application passes eventFilter; PreTranslateMessage keeps
    // only those meant for widgets of this window.
    qApp->installEventFilter(this);
}

void CMainFrame::StartIdleUpdates()
{
    auto *idle = new QTimer(this);
    // Every 200 ms the menu and toolbar states and the lock indicators are brought up to date.
    idle->setInterval(200);
    connect(idle, &QTimer::timeout, this, &CMainFrame::UpdateCommandUI);
    idle->start();
}

void CMainFrame::OnCreateClient()
{
    m_pView = new CTolvaneMySQLView(this);
    setCentralWidget(m_pView);
    m_pView->OnCreate();
    // Called at once, so the buttons are right before the first timer tick.
    UpdateCommandUI();
}

bool CMainFrame::DatabaseLoaded() const
{
    // Loaded means m_nRecoverCount is exactly 1; without a pane nothing is loaded.
    return g_pMainPane != nullptr && g_pMainPane->m_nRecoverCount == 1;
}

bool CMainFrame::Retrieving() const
{
    return g_pMainPane != nullptr && g_pMainPane->m_bRetrieving;
}

void CMainFrame::RunPaneCommand(PaneCommand command)
{
    // A hook, when set, receives every command in place of the pane, and no pane is needed then.
    if (m_paneHook) {
        m_paneHook(command);
        return;
    }
    CMainPaneDlg *pane = g_pMainPane;
    if (pane == nullptr)
        return;
    switch (command) {
    case PaneCommand::Browse: pane->OnBrowse(); break;
    case PaneCommand::Recover: pane->OnRecover(); break;
    case PaneCommand::Back: pane->OnBack(); break;
    case PaneCommand::Save: pane->OnSave(); break;
    case PaneCommand::Stop: pane->OnStop(); break;
    case PaneCommand::Cancel: pane->OnCancel(); break;
    }
}

void CMainFrame::OnAddDbFolder()
{
    // Browsing is offered only while no database is loaded, matching OnUpdateAddDbFolder.
    if (!DatabaseLoaded())
        RunPaneCommand(PaneCommand::Browse);
}

void CMainFrame::OnFileSave()
{
    if (DatabaseLoaded())
        RunPaneCommand(PaneCommand::Save);
}

void CMainFrame::OnAppAbout()
{
    CAboutBoxDlg dialog(this);
    if (g_modalRunner)
        g_modalRunner(dialog);
    else
        dialog.exec();
}

void CMainFrame::OnSoftwareHelp()
{
    // The help file is looked for in the current folder, with a separator appended when it is
    // missing. An empty result from FindFileNoCase is taken as not found and brings up the
    // warning.
    m_strHelpPath = CurrentFolder();
    if (!m_strHelpPath.endsWith(kPathSeparator))
        m_strHelpPath += kPathSeparator;
    const QString file = FindFileNoCase(m_strHelpPath + QLatin1String(kHelpFileName));
    if (file.isEmpty()) {
        ShowMessageBox(QLatin1String(kHelpMissing), MsgIcon::Warning, MsgButtons::Ok);
        return;
    }
    ShellOpen(file);
}

// Reached by F1; true marks the key as handled.
bool CMainFrame::OnHelpInfo()
{
    OnSoftwareHelp();
    return true;
}

bool CMainFrame::GuardClose(bool withIcon)
{
    // While a retrieval runs, closing is refused without a question. withIcon is true for a window
    // close, which shows an error icon, and false for the Exit keys, which show none.
    if (Retrieving()) {
        ShowMessageBox(QLatin1String(kRetrievingRefusal), withIcon ? MsgIcon::Error : MsgIcon::None, MsgButtons::Ok);
        return false;
    }
    // Only IDYES lets the close go ahead.
    return ShowMessageBox(QLatin1String(kExitQuestion), MsgIcon::Question, MsgButtons::YesNo) == IDYES;
}

void CMainFrame::OnExit()
{
    // The question has been answered here, so closing skips the second prompt that closeEvent
    // would ask.
    if (GuardClose(false))
        CloseWithoutPrompt();
}

void CMainFrame::closeEvent(QCloseEvent *event)
{
    // m_bClosingWithoutPrompt lets through a close already approved; the geometry and bar layout
    // are saved only for an accepted close.
    if (m_bClosingWithoutPrompt || GuardClose(true)) {
        SaveWindowState();
        event->accept();
        QMainWindow::closeEvent(event);
        return;
    }
    event->ignore();
}

void CMainFrame::CloseWithoutPrompt()
{
    m_bClosingWithoutPrompt = true;
    // close() returns false when the close event was ignored; the flag is then reset, so a later
    // close asks again.
    if (!close())
        m_bClosingWithoutPrompt = false;
}

void CMainFrame::OnApplicationLook(int id)
{
    m_nAppLook = id;
    // The new look takes effect by repainting the toolbar, the frame and every child. The id is
    // stored at once, so the next start uses it.
    SetDefaultVisualManager(id);
    if (m_toolBar != nullptr)
        m_toolBar->update();
    update();
    for (QWidget *child : findChildren<QWidget *>())
        child->update();
    auto settings = OpenAppSettings();
    settings->setValue(QLatin1String(kLookKey), id);
}

void CMainFrame::OnUpdateFileSave()
{
    // Enabled once m_nRecoverCount is non-zero, for example 1 or 2; a count of 0, or no pane,
    // disables Save.
    const bool enabled = g_pMainPane != nullptr && g_pMainPane->m_nRecoverCount != 0;
    if (m_actSave != nullptr)
        m_actSave->setEnabled(enabled);
    if (m_tbSave != nullptr)
        m_tbSave->setEnabled(enabled);
}

void CMainFrame::OnUpdateAddDbFolder()
{
    // Disabled only while m_nRecoverCount is exactly 1: with 0 or 2 a folder can be added, and
    // also when there is no pane.
    const bool enabled = g_pMainPane == nullptr || g_pMainPane->m_nRecoverCount != 1;
    if (m_actAddDbFolder != nullptr)
        m_actAddDbFolder->setEnabled(enabled);
    if (m_tbAddDbFolder != nullptr)
        m_tbAddDbFolder->setEnabled(enabled);
}

void CMainFrame::OnUpdateApplicationLook()
{
    // No menu shows the looks; the current one is m_nAppLook.
}

void CMainFrame::UpdateCommandUI()
{
    // 0 stands for no key: the indicators are read from the window system, or left as they are
    // when it cannot tell.
    UpdateLockIndicators(0);
    OnUpdateFileSave();
    OnUpdateAddDbFolder();
    OnUpdateApplicationLook();
}

QSize CMainFrame::MinimumTrackSize(const QSize &screen)
{
    // A screen wider than 1024 and at least 600 high gets 1012 x 557. A 1024 x 768 screen gets 850
    // x 526, since its width is not above 1024.
    if (screen.width() > 1024 && screen.height() >= 600)
        return QSize(1012, 557);
    return QSize(850, 526);
}

void CMainFrame::ApplyMinimumSize()
{
    // The screen the window is on comes first, so the minimum fits it; the primary screen is used
    // only when there is none.
    QScreen *s = screen();
    if (s == nullptr)
        s = QGuiApplication::primaryScreen();
    if (s != nullptr)
        setMinimumSize(MinimumTrackSize(s->size()));
}

void CMainFrame::showEvent(QShowEvent *event)
{
    // Repeated at every show, since the window may have moved to another screen.
    ApplyMinimumSize();
    QMainWindow::showEvent(event);
}

void CMainFrame::SaveWindowState()
{
    auto settings = OpenAppSettings();
    settings->setValue(QLatin1String(kPlacementKey), saveGeometry());
    settings->setValue(QLatin1String(kBarStateKey), saveState());
}

void CMainFrame::RestoreWindowState()
{
    ApplyMinimumSize();
    auto settings = OpenAppSettings();
    const QByteArray placement = settings->value(QLatin1String(kPlacementKey)).toByteArray();
    // Without a stored placement, or when it cannot be restored, the size is 1100 x 720 or the
    // minimum if larger, shrunk to the primary screen's available area but never below the
    // minimum. With a 1012 x 557 minimum and 1280 x 680 available, the size is 1100 x 680.
    if (placement.isEmpty() || !restoreGeometry(placement)) {
        QSize size = minimumSize().expandedTo(QSize(1100, 720));
        if (QScreen *s = QGuiApplication::primaryScreen())
            size = size.boundedTo(s->availableSize()).expandedTo(minimumSize());
        resize(size);
    }
    // An empty or unreadable bar state leaves the bars as they are.
    restoreState(settings->value(QLatin1String(kBarStateKey)).toByteArray());
}

CMainFrame::KeyAction CMainFrame::DecideKeyAction(int key, Qt::KeyboardModifiers modifiers, bool loaded,
                                                  bool retrieving)
{
    // Only letter keys with Alt or Ctrl lead anywhere. Alt is checked first, so Ctrl+Alt+S follows
    // the Alt table.
    if (!IsLetterKey(key))
        return KeyAction::None;
    if (modifiers & Qt::AltModifier) {
        switch (key) {
        case Qt::Key_O: return loaded ? KeyAction::None : KeyAction::Browse;
        case Qt::Key_R: return KeyAction::Recover;
        case Qt::Key_C: return KeyAction::Cancel;
        // S means Save, or Stop while a retrieval runs, and nothing without a loaded database;
        // loaded and retrieving gives Stop.
        case Qt::Key_S:
            if (!loaded)
                return KeyAction::None;
            return retrieving ? KeyAction::Stop : KeyAction::Save;
        case Qt::Key_B: return KeyAction::Back;
        case Qt::Key_H: return KeyAction::Help;
        case Qt::Key_A: return KeyAction::About;
        case Qt::Key_X: return KeyAction::Exit;
        default: return KeyAction::None;
        }
    }
    // Unlike Alt, Ctrl+R recovers only while nothing is loaded, and Ctrl+C is no action.
    if (modifiers & Qt::ControlModifier) {
        switch (key) {
        case Qt::Key_S:
            if (!loaded)
                return KeyAction::None;
            return retrieving ? KeyAction::Stop : KeyAction::Save;
        case Qt::Key_O: return loaded ? KeyAction::None : KeyAction::Browse;
        case Qt::Key_X: return KeyAction::Exit;
        case Qt::Key_H: return KeyAction::Help;
        case Qt::Key_R: return loaded ? KeyAction::None : KeyAction::Recover;
        case Qt::Key_B: return KeyAction::Back;
        case Qt::Key_A: return KeyAction::About;
        default: return KeyAction::None;
        }
    }
    return KeyAction::None;
}

bool CMainFrame::PaneFilterTakesKey(int key, Qt::KeyboardModifiers modifiers)
{
    // These are the letters the pane's own filter handles. PreTranslateMessage leaves them to the
    // pane while the focus is inside it; H, A and X never belong to the pane.
    if (modifiers & Qt::AltModifier)
        return key == Qt::Key_O || key == Qt::Key_R || key == Qt::Key_C || key == Qt::Key_S || key == Qt::Key_B;
    if (modifiers & Qt::ControlModifier)
        return key == Qt::Key_S || key == Qt::Key_O || key == Qt::Key_R || key == Qt::Key_B || key == Qt::Key_C;
    return false;
}

bool CMainFrame::InBannerArea(const QRect &frameRect, const QPoint &globalPos)
{
    // For a frame at x 0 and y 0 that is 1200 wide, a point is inside when x is above 750 and y
    // runs from 41 to 99.
    const int right = frameRect.left() + frameRect.width();
    return globalPos.x() > right - 450 && globalPos.y() > frameRect.top() + 40 &&
           globalPos.y() < frameRect.top() + 100;
}

void CMainFrame::RunKeyAction(KeyAction action)
{
    switch (action) {
    case KeyAction::None: break;
    case KeyAction::Browse: RunPaneCommand(PaneCommand::Browse); break;
    case KeyAction::Recover: RunPaneCommand(PaneCommand::Recover); break;
    case KeyAction::Cancel: RunPaneCommand(PaneCommand::Cancel); break;
    case KeyAction::Stop: RunPaneCommand(PaneCommand::Stop); break;
    case KeyAction::Save: RunPaneCommand(PaneCommand::Save); break;
    case KeyAction::Back: RunPaneCommand(PaneCommand::Back); break;
    case KeyAction::Help: OnSoftwareHelp(); break;
    case KeyAction::About: OnAppAbout(); break;
    case KeyAction::Exit: OnExit(); break;
    }
}

void CMainFrame::UpdateLockIndicators(int key)
{
    LockKeyStates states;
    // When the window system answers, the indicators mirror it and the key plays no part.
    // Otherwise only the pressed lock key's indicator flips, so a change made while another
    // program had the input goes unseen.
    if (QueryLockKeyStates(&states)) {
        m_bCapsOn = states.caps;
        m_bNumOn = states.num;
        m_bScrollOn = states.scroll;
        m_lblCaps->setEnabled(m_bCapsOn);
        m_lblNum->setEnabled(m_bNumOn);
        m_lblScroll->setEnabled(m_bScrollOn);
        return;
    }
    // Without the window system's answer the indicators follow the lock keys pressed while
    // the program has the input.
    if (key == Qt::Key_CapsLock)
        m_lblCaps->setEnabled(m_bCapsOn = !m_bCapsOn);
    else if (key == Qt::Key_NumLock)
        m_lblNum->setEnabled(m_bNumOn = !m_bNumOn);
    else if (key == Qt::Key_ScrollLock)
        m_lblScroll->setEnabled(m_bScrollOn = !m_bScrollOn);
}

bool CMainFrame::FirstDelivery(QEvent *event, QWidget *widget)
{
    // An input event that a widget ignores travels on to its parents, passing this filter
    // again; it must act only once. The same event object is recognised by its address,
    // its time stamp and the receiver being an ancestor of the one it first reached.
    auto *input = static_cast<QInputEvent *>(event);
    // Only a repeat delivery of the same event, to a parent of its first receiver, is refused; the
    // same event reaching the first receiver again counts as new.
    if (event == m_pLastInput && input->timestamp() == m_nLastInputTime && m_lastInputReceiver &&
        IsInside(m_lastInputReceiver, widget) && widget != m_lastInputReceiver)
        return false;
    // The event is recorded for comparison at the next call.
    m_pLastInput = event;
    m_nLastInputTime = input->timestamp();
    m_lastInputReceiver = widget;
    return true;
}

void CMainFrame::UpdateBannerArea()
{
    if (m_bannerArea == nullptr || m_toolBar == nullptr)
        return;
    // Within 450 pixels of the window's right edge, strictly between 40 and 100 pixels
    // below its top edge; only where the toolbar is.
    const QRect f = frameGeometry();
    // The rectangle spans 41 to 99 below the top and starts 449 left of the right edge, which
    // keeps the strict bounds. Its right end lies beyond the frame and is cut away below.
    const QRect area(QPoint(f.left() + f.width() - 449, f.top() + 41), QPoint(f.left() + f.width() + 449, f.top() + 99));
    // The area is mapped into toolbar coordinates and clipped to the toolbar; when nothing
    // overlaps, it is hidden.
    const QRect local = QRect(m_toolBar->mapFromGlobal(area.topLeft()), area.size()) & m_toolBar->rect();
    m_bannerArea->setGeometry(local);
    m_bannerArea->setVisible(!local.isEmpty());
    // Raised above the toolbar's buttons, so that the area gets the clicks where they overlap.
    m_bannerArea->raise();
}

bool CMainFrame::PreTranslateMessage(QObject *target, QEvent *event)
{
    // Objects that are not widgets, and widgets of other windows such as dialogs, pass unchanged.
    if (!target->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(target);
    if (widget->window() != this)
        return false;

    // While a retrieval runs the status line says so, whatever else wrote there.
    if (Retrieving() && LastStatusLineText() != QLatin1String(kRetrievingStatus))
        SetStatusLineText(QLatin1String(kRetrievingStatus));

    // The banner area follows the window's geometry.
    const QEvent::Type type = event->type();
    // Only geometry events of the frame or the toolbar themselves move the banner.
    if ((type == QEvent::Resize || type == QEvent::Move || type == QEvent::Show) &&
        (widget == this || widget == m_toolBar))
        UpdateBannerArea();

    // Alt+H would otherwise open the Help menu by its mnemonic before the key arrives.
    if (type == QEvent::ShortcutOverride) {
        // Accepting the override makes the key arrive as a key press instead of firing a mnemonic.
        // Keys that the pane's filter takes are left alone while the focus is in the pane. The
        // override itself is never consumed.
        auto *key = static_cast<QKeyEvent *>(event);
        const bool inPane = g_pMainPane != nullptr && IsInside(widget, g_pMainPane);
        if (DecideKeyAction(key->key(), key->modifiers(), DatabaseLoaded(), Retrieving()) != KeyAction::None &&
            !(inPane && PaneFilterTakesKey(key->key(), key->modifiers())))
            event->accept();
        return false;
    }

    if (type != QEvent::KeyPress)
        return false;
    if (!FirstDelivery(event, widget))
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    // Every first delivery of a key press updates the indicators, whatever the key.
    UpdateLockIndicators(key->key());
    // F1 alone, or with Shift, opens help and is consumed; with Alt or Ctrl it is not.
    if (key->key() == Qt::Key_F1 && (key->modifiers() & (Qt::AltModifier | Qt::ControlModifier)) == 0) {
        OnHelpInfo();
        return true;
    }
    // The pane's own filter has already seen its input.
    if (g_pMainPane != nullptr && IsInside(widget, g_pMainPane) && PaneFilterTakesKey(key->key(), key->modifiers()))
        return false;
    const KeyAction action = DecideKeyAction(key->key(), key->modifiers(), DatabaseLoaded(), Retrieving());
    if (action == KeyAction::None)
        return false;
    // With a database loaded and no retrieval, Ctrl+S maps to Save, which RunPaneCommand sends to
    // the hook or the pane.
    RunKeyAction(action);
    // Exit consumes the key; the others go on as usual.
    return action == KeyAction::Exit;
}

bool CMainFrame::eventFilter(QObject *watched, QEvent *event)
{
    // Add db Folder has no prompt, so its button has no tooltip; the toolkit would show the
    // button's label in its place.
    if (event->type() == QEvent::ToolTip && m_toolBar != nullptr && m_tbAddDbFolder != nullptr &&
        watched == m_toolBar->widgetForAction(m_tbAddDbFolder))
        return true;
    if (PreTranslateMessage(watched, event))
        return true;
    // QMainWindow's own filter gets every event left unhandled.
    return QMainWindow::eventFilter(watched, event);
}

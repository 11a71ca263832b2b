/*
 * Drives a real main pane in tests. The constructor points TMPDIR at a private temporary folder
 * and installs scripted message boxes and a folder chooser that answers from browserAnswer. The
 * destructor undoes all three in reverse order. The helpers feed input through the pane's own
 * handlers, then pump the event loop until the scan or the preview worker has finished.
 */
#include "support/pane_harness.h"

#include "ui/folder_dialog.h"
#include "ui/object_tree_ctrl.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTreeWidgetItem>
#include <QUrl>
#include <thread>
#include <unistd.h>

QString MySqlFolder()
{
    return FixturesDir() + "/mysql51/mysql";
}

CPaneHarness::CPaneHarness()
{
    m_hadTmpDir = qEnvironmentVariableIsSet("TMPDIR");
    m_oldTmpDir = qgetenv("TMPDIR");
    // Set before the pane is built, so the pane's temporary folder lands inside m_temp.
    qputenv("TMPDIR", m_temp.path().toLocal8Bit());
    m_boxes = std::make_unique<CScriptedMessageBoxes>();
    // The chooser captures this, so it must be cleared before the harness goes. An empty
    // browserAnswer returns an empty URL.
    CFolderDialog::SetChooser([this](const CFolderDialog &) {
        ++browserOpened;
        return browserAnswer.isEmpty() ? QUrl() : QUrl::fromLocalFile(browserAnswer);
    });
    m_pane = std::make_unique<CMainPaneDlg>();
    m_pane->resize(1024, 700);
    m_pane->show();
    QCoreApplication::processEvents();
}

CPaneHarness::~CPaneHarness()
{
    // The pane goes first, and its posted events are flushed while the chooser and the scripted
    // boxes are still installed.
    m_pane.reset();
    QCoreApplication::sendPostedEvents();
    CFolderDialog::SetChooser({});
    m_boxes.reset();
    if (m_hadTmpDir)
        qputenv("TMPDIR", m_oldTmpDir);
    else
        qunsetenv("TMPDIR");
}

QString CPaneHarness::tempFolder() const
{
    // A subfolder per user, named with the effective user id.
    return m_temp.path() + QStringLiteral("/dravolin-") + QString::number(geteuid());
}

void CPaneHarness::Recover(const QString &folder)
{
    m_pane->m_editFolder->setText(folder);
    m_pane->OnRecover();
    m_pane->WaitForFolderScan();
}

bool CPaneHarness::WaitFor(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before the timer, so one that already holds returns true at once.
    // Each pass delivers posted events, runs the loop for up to 20 ms and sleeps 1 ms.
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

static QTreeWidgetItem *FindDepthFirst(QTreeWidgetItem *item, const QString &text)
{
    // Pre-order search on column 0, so a parent is found before its children.
    if (item->text(0) == text)
        return item;
    for (int i = 0; i < item->childCount(); ++i)
        if (QTreeWidgetItem *found = FindDepthFirst(item->child(i), text))
            return found;
    return nullptr;
}

QTreeWidgetItem *CPaneHarness::Item(const QString &text) const
{
    for (int i = 0; i < m_pane->m_tree->topLevelItemCount(); ++i)
        if (QTreeWidgetItem *found = FindDepthFirst(m_pane->m_tree->topLevelItem(i), text))
            return found;
    return nullptr;
}

void CPaneHarness::ClickLabel(QTreeWidgetItem *item, bool waitForWorker)
{
    // Makes the item current before calling the click handler, so the handler sees it as the
    // current item.
    m_pane->m_tree->setCurrentItem(item);
    m_pane->m_tree->OnLabelClicked(item);
    if (waitForWorker)
        WaitFor([this] { return !m_pane->IsWorkerRunning(); });
    QCoreApplication::sendPostedEvents();
}

bool CPaneHarness::Shown(QWidget *w) const
{
    // Visibility relative to the pane, independent of the pane's own window state.
    return w->isVisibleTo(m_pane.get());
}

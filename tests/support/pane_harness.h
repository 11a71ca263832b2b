#pragma once
// A main pane on the offscreen platform for tests: scripted message boxes, a folder
// browser that answers from the test, the last-folder file in a temporary folder, and
// helpers to wait for the scan and the record worker.
#include "platform/message_box.h"
#include "support/test_env.h"
#include "ui/main_pane_dlg.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

class QTreeWidgetItem;

// The real MySQL 5.1 "mysql" database folder among the fixtures: the folder the pane tests
// recover.
QString MySqlFolder();

class CPaneHarness
{
public:
    CPaneHarness();
    ~CPaneHarness();

    CMainPaneDlg &pane() { return *m_pane; }
    CScriptedMessageBoxes &boxes() { return *m_boxes; }
    // The folder the folder browser returns next ("" = cancelled), and how often it opened.
    QString browserAnswer;
    int browserOpened = 0;
    // The program's own temporary folder (inside the harness's TMPDIR), where the pane's
    // last-folder file lives.
    QString tempFolder() const;

    // Puts folder in the folder field, presses Recover and waits for the scan.
    void Recover(const QString &folder);
    // Runs the event loop until done() holds (false after timeoutMs).
    static bool WaitFor(const std::function<bool()> &done, int timeoutMs = 20000);
    // The first tree item with this text (depth first), or null.
    QTreeWidgetItem *Item(const QString &text) const;
    // Clicks the item's label as a user would, then waits for a preview worker to end
    // unless told not to.
    void ClickLabel(QTreeWidgetItem *item, bool waitForWorker = true);
    // Is the control shown within the pane?
    bool Shown(QWidget *w) const;

private:
    ScopedTempDir m_temp;
    QByteArray m_oldTmpDir;
    bool m_hadTmpDir = false;
    std::unique_ptr<CScriptedMessageBoxes> m_boxes;
    std::unique_ptr<CMainPaneDlg> m_pane;
};

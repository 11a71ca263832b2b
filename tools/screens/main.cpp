// dravolin-screens: the real program on a real (virtual) X display, driven through every
// window a user meets, each saved as a picture.
//
//   dravolin-screens --out DIR --folder DATABASE_FOLDER --table NAME [--size min|WxH]...
//                    [--preview DATABASE_FOLDER ITEM]...
//
// For each size the main window is shown at the start page and after Recover with the
// table's rows in the preview (main-start-SIZE.png, main-recovered-SIZE.png). Once: the
// about box (about.png), the Saving Mode dialog in both modes (saving-mode.png,
// saving-mode-batch.png), and a script-mode save of the table into a temporary folder, at
// its start (saving-progress.png) and at its end (process-completed.png). Each --preview
// recovers its folder and clicks the named tree item (preview-ITEM.png). Each window's title as the X server has it is printed as
// "title: FILE: TEXT". Message boxes are answered (OK, or Yes) and printed as "box: TEXT".
#include "app/main_frame.h"
#include "app/tolvane_mysql_app.h"
#include "platform/message_box.h"
#include "saving/saving_mode_dlg.h"
#include "saving/saving_progress_dlg.h"
#include "ui/about_box_dlg.h"
#include "ui/main_pane_dlg.h"
#include "ui/object_tree_ctrl.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPixmap>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QTreeWidgetItem>
#include <atomic>
#include <cstdio>
#include <functional>

namespace {

QString g_outDir;
int g_failures = 0;

void Settle(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

bool WaitFor(const std::function<bool()> &done, int timeoutMs = 30000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        Settle(20);
    }
    return true;
}

// The window's name as the X server has it (what a window manager would put in its title).
QString XTitle(QWidget *window)
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window->winId()), QStringLiteral("_NET_WM_NAME")});
    if (!xprop.waitForFinished(5000))
        return QStringLiteral("?");
    const QString line = QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
    const int quote = int(line.indexOf(QLatin1Char('"')));
    return quote >= 0 ? line.mid(quote + 1).chopped(1) : line;
}

void Shoot(QWidget *window, const QString &name)
{
    window->raise();
    Settle(400);
    const QPixmap picture = window->screen()->grabWindow(window->winId());
    const QString path = QDir(g_outDir).filePath(name);
    if (picture.isNull() || !picture.save(path)) {
        std::fprintf(stderr, "could not save %s\n", qPrintable(path));
        ++g_failures;
        return;
    }
    std::printf("shot: %s %dx%d\n", qPrintable(name), picture.width(), picture.height());
    std::printf("title: %s: %s\n", qPrintable(name), qPrintable(XTitle(window)));
    std::fflush(stdout);
}

QTreeWidgetItem *FindItem(QTreeWidgetItem *item, const QString &text)
{
    if (item->text(0) == text)
        return item;
    for (int i = 0; i < item->childCount(); ++i)
        if (QTreeWidgetItem *found = FindItem(item->child(i), text))
            return found;
    return nullptr;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QString folder, table;
    QStringList sizes;
    QList<QPair<QString, QString>> previews; // database folder, tree item
    const QStringList args = application.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--out"))
            g_outDir = args[i + 1];
        else if (args[i] == QLatin1String("--folder"))
            folder = args[i + 1];
        else if (args[i] == QLatin1String("--table"))
            table = args[i + 1];
        else if (args[i] == QLatin1String("--size"))
            sizes << args[i + 1];
        else if (args[i] == QLatin1String("--preview") && i + 2 < args.size()) {
            previews.append({args[i + 1], args[i + 2]});
            ++i;
        }
    }
    if (g_outDir.isEmpty() || folder.isEmpty() || table.isEmpty()) {
        std::fprintf(stderr, "usage: dravolin-screens --out DIR --folder FOLDER --table NAME [--size min|WxH]...\n");
        return 2;
    }
    if (sizes.isEmpty())
        sizes << QStringLiteral("min");
    QDir().mkpath(g_outDir);

    CScriptedMessageBoxes boxes;
    boxes.SetObserver([](const MessageBoxRequest &box) {
        std::printf("box: %s\n", qPrintable(box.text));
        std::fflush(stdout);
    });
    if (!theApp.InitInstance())
        return theApp.ExitInstance(1);
    CMainFrame *frame = theApp.mainFrame();
    CMainPaneDlg *pane = g_pMainPane;
    if (frame == nullptr || pane == nullptr)
        return theApp.ExitInstance(1);
    frame->move(0, 0);

    for (const QString &size : sizes) {
        if (size == QLatin1String("min")) {
            frame->resize(frame->minimumSize());
        } else {
            const QStringList wh = size.split(QLatin1Char('x'));
            frame->resize(wh.value(0).toInt(), wh.value(1).toInt());
        }
        Settle(600);
        Shoot(frame, QStringLiteral("main-start-%1.png").arg(size));

        pane->m_editFolder->setText(folder);
        pane->OnRecover();
        pane->WaitForFolderScan();
        Settle(300);
        QTreeWidgetItem *item = pane->m_hDatabaseItem ? FindItem(pane->m_hDatabaseItem, table) : nullptr;
        if (item == nullptr) {
            std::fprintf(stderr, "no table %s in %s\n", qPrintable(table), qPrintable(folder));
            return theApp.ExitInstance(1);
        }
        pane->m_tree->setCurrentItem(item);
        pane->m_tree->OnLabelClicked(item);
        WaitFor([pane] { return !pane->IsWorkerRunning(); });
        Settle(600);
        Shoot(frame, QStringLiteral("main-recovered-%1.png").arg(size));
        if (&size != &sizes.last())
            pane->OnBack();
    }

    {
        CAboutBoxDlg about(frame);
        about.show();
        Shoot(&about, QStringLiteral("about.png"));
        about.close();
    }

    // The save: the table ticked, Saving Mode, then a script-mode run into a fresh folder.
    QTemporaryDir saveFolder;
    QTreeWidgetItem *item = FindItem(pane->m_hDatabaseItem, table);
    pane->m_tree->OnCheckBoxClicked(item);
    // The run is held before its first table until its picture is taken.
    std::atomic<bool> shotTaken{false};
    CSavingProgressDlg::s_onBeforeTable = [&shotTaken](int) {
        while (!shotTaken)
            QThread::msleep(10);
    };
    CMainPaneDlg::SetSavingDialogRunner([&saveFolder, &shotTaken](CSavingModeDlg &dialog) {
        dialog.show();
        Shoot(&dialog, QStringLiteral("saving-mode.png"));
        dialog.m_radioBatchFileMode->click();
        dialog.m_editFolder->setText(saveFolder.path());
        Shoot(&dialog, QStringLiteral("saving-mode-batch.png"));
        CSavingModeDlg::s_onProgressDialogCreated = [&shotTaken](QDialog *progress) {
            QTimer::singleShot(0, progress, [progress, &shotTaken] {
                Settle(300);
                Shoot(progress, QStringLiteral("saving-progress.png"));
                shotTaken = true;
                if (!WaitFor([progress] { return progress->windowTitle() == QLatin1String("Process Completed"); }))
                    std::fprintf(stderr, "the save did not complete\n");
                Settle(500);
                Shoot(progress, QStringLiteral("process-completed.png"));
                progress->done(QDialog::Accepted);
            });
        };
        dialog.m_btnSave->click();
        dialog.close();
        return 0;
    });
    pane->OnSave();
    CMainPaneDlg::SetSavingDialogRunner({});
    CSavingModeDlg::s_onProgressDialogCreated = nullptr;
    CSavingProgressDlg::s_onBeforeTable = nullptr;

    // Each further preview: its folder recovered, the item clicked, the window shot.
    for (const auto &[previewFolder, itemText] : previews) {
        pane->OnBack();
        pane->m_editFolder->setText(previewFolder);
        pane->OnRecover();
        pane->WaitForFolderScan();
        Settle(300);
        QTreeWidgetItem *shown = pane->m_hDatabaseItem ? FindItem(pane->m_hDatabaseItem, itemText) : nullptr;
        if (shown == nullptr) {
            std::fprintf(stderr, "no item %s in %s\n", qPrintable(itemText), qPrintable(previewFolder));
            ++g_failures;
            continue;
        }
        for (QTreeWidgetItem *up = shown->parent(); up != nullptr; up = up->parent())
            up->setExpanded(true);
        pane->m_tree->setCurrentItem(shown);
        pane->m_tree->OnLabelClicked(shown);
        WaitFor([pane] { return !pane->IsWorkerRunning(); });
        Settle(600);
        Shoot(frame, QStringLiteral("preview-%1.png").arg(itemText));
    }

    // Leave without the exit question.
    frame->CloseWithoutPrompt();
    Settle(200);
    return theApp.ExitInstance(g_failures == 0 ? 0 : 1);
}

// dravolin-e2e: the headless driver of the end-to-end tests.
//
//   dravolin-e2e --folder DIR [--tick all | --tick NAME[,NAME...]]
//                [--preview NAME --dump FILE] [--answer 'TEXT=BUTTON' ...] [--timeout SECONDS]
//
// It builds the real main pane offscreen, puts DIR in the folder field, presses Recover,
// waits for the scan, ticks, previews and dumps, and answers every message box from its
// script (OK or Yes when not scripted). Exit codes: 0 the flow ran to its end, 1 a step
// could not be carried out (a named item is missing, the dump cannot be written), 2 a usage
// error, 3 the time ran out.
#include "e2e_driver.h"

#include "platform/message_box.h"
#include "platform/status_line.h"
#include "tablefiles/preview/preview_row_model.h"
#include "ui/folder_dialog.h"
#include "ui/main_pane_dlg.h"
#include "ui/object_tree_ctrl.h"
#include "ui/record_worker.h"
#include "ui/rich_label.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QTreeWidgetItem>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Serializes E2ePrintLine, so a line printed by the watchdog thread and one printed by the main
// thread never interleave on stdout.
std::mutex g_printMutex;

// A function-local static is built on first use, so extensions can register from static
// constructors in other source files whatever the order of static initialization. Registration
// order is the order in which options are offered, usage lines printed and steps run.
std::vector<IE2eExtension *> &Extensions()
{
    static std::vector<IE2eExtension *> extensions;
    return extensions;
}

std::string OneByte(const QString &text)
{
    std::string out;
    out.reserve(text.size());
    for (QChar c : text)
        out.push_back(c.unicode() <= 0xFF ? char(c.unicode()) : '?');
    return out;
}

// The byte-level twin of E2eEscape, appending to out. It is used for dump cells, so UTF-8 or raw
// bytes pass through unchanged except for the four escaped characters.
void EscapeBytes(std::string &out, const char *data, qsizetype size)
{
    for (qsizetype i = 0; i < size; ++i) {
        const char c = data[i];
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        default: out.push_back(c); break;
        }
    }
}

// Always returns 2, so every parse error in main can end with "return Usage(...)". Extension lines
// are indented to line up under the built-in usage text.
int Usage(const QString &error)
{
    if (!error.isEmpty())
        std::fprintf(stderr, "dravolin-e2e: %s\n", error.toLocal8Bit().constData());
    std::fprintf(stderr,
                 "usage: dravolin-e2e --folder DIR [--tick all | --tick NAME[,NAME...]]\n"
                 "                    [--preview NAME --dump FILE] [--answer 'TEXT=BUTTON' ...]\n"
                 "                    [--timeout SECONDS]\n");
    for (IE2eExtension *extension : Extensions())
        for (const QString &line : extension->UsageLines())
            std::fprintf(stderr, "                    %s\n", line.toLocal8Bit().constData());
    return 2;
}

// Trimmed and case-insensitive, so " Yes " gives IDYES. The result 0 stands for an unknown name,
// which main turns into a usage error.
int ButtonCode(const QString &name)
{
    const QString n = name.trimmed().toLower();
    if (n == QLatin1String("ok"))
        return IDOK;
    if (n == QLatin1String("cancel"))
        return IDCANCEL;
    if (n == QLatin1String("yes"))
        return IDYES;
    if (n == QLatin1String("no"))
        return IDNO;
    return 0;
}

// The time limit: a watchdog thread that ends the process with code 3.
class CWatchdog
{
public:
    // The thread starts at once and sleeps on the condition variable. Only when the time passes
    // without m_done does it print the timeout line and call _exit, which skips destructors and
    // stdio cleanup; that is why stdout is flushed by hand first.
    explicit CWatchdog(int seconds)
    {
        m_thread = std::thread([this, seconds] {
            std::unique_lock<std::mutex> lock(m_mutex);
            // With a predicate, wait_for returns false only when the time ran out with m_done
            // still false, so spurious wakeups cannot end the process early.
            if (!m_cv.wait_for(lock, std::chrono::seconds(seconds), [this] { return m_done; })) {
                E2ePrintLine(QStringLiteral("timeout: ") + QString::number(seconds) + QStringLiteral(" s"));
                std::fflush(stdout);
                _exit(3);
            }
        });
    }
    // m_done is set under the lock so the waiting thread cannot miss it between its check and its
    // wait. Then the thread is woken and joined, so after destruction no timeout can fire.
    ~CWatchdog()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
        }
        m_cv.notify_all();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_done = false;
    std::thread m_thread;
};

// Pre-order with top-level items at depth 0; escaping keeps each item on one line. A top item "db"
// with a child "t1" prints "tree: 0: db" and then "tree: 1: t1".
void PrintTree(QTreeWidgetItem *item, int depth)
{
    E2ePrintLine(QStringLiteral("tree: ") + QString::number(depth) + QStringLiteral(": ") + E2eEscape(item->text(0)));
    for (int i = 0; i < item->childCount(); ++i)
        PrintTree(item->child(i), depth + 1);
}

// Exact match on column 0, depth-first in pre-order, so with duplicate texts the first one met
// wins.
QTreeWidgetItem *FindItem(QTreeWidgetItem *item, const QString &text)
{
    if (item->text(0) == text)
        return item;
    for (int i = 0; i < item->childCount(); ++i) {
        if (QTreeWidgetItem *found = FindItem(item->child(i), text))
            return found;
    }
    return nullptr;
}

// Searches the top-level items in order; nullptr when no item anywhere has that text.
QTreeWidgetItem *FindItem(QTreeWidget *tree, const QString &text)
{
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        if (QTreeWidgetItem *found = FindItem(tree->topLevelItem(i), text))
            return found;
    }
    return nullptr;
}

// Table mode writes a heading line, then one line per row. Cells are tab-separated and escaped, so
// tabs or newlines inside values cannot break the layout. Each row writes its own CellCount, so
// rows may differ in width. Text mode writes the text pane unescaped as one-byte text. Returns
// false when the file cannot be opened or the write comes up short.
bool WriteDump(CMainPaneDlg &pane, bool table, const QString &path)
{
    std::string out;
    if (table) {
        CPreviewRowModel *model = pane.m_listTable.previewModel();
        const QStringList headings = model->columnNames();
        for (int c = 0; c < headings.size(); ++c) {
            if (c > 0)
                out.push_back('\t');
            const std::string heading = headings.at(c).toStdString(); // UTF-8, as shown
            EscapeBytes(out, heading.data(), qsizetype(heading.size()));
        }
        out.push_back('\n');
        const int rows = model->rowCount();
        for (int r = 0; r < rows; ++r) {
            const int cells = model->CellCount(r);
            for (int c = 0; c < cells; ++c) {
                if (c > 0)
                    out.push_back('\t');
                const QByteArray cell = model->CellBytes(r, c);
                EscapeBytes(out, cell.constData(), cell.size());
            }
            out.push_back('\n');
        }
    } else {
        const std::string text = OneByte(pane.TextPaneText());
        out = text;
    }
    QFile file(path);
    // Truncate so that a dump from an earlier run never leaves a longer tail behind.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(out.data(), qint64(out.size())) == qint64(out.size());
}

} // namespace

// The conversion happens outside the lock; only the write, the newline and the flush are held
// together, so each line reaches stdout whole.
void E2ePrintLine(const QString &line)
{
    const std::string bytes = OneByte(line);
    std::lock_guard<std::mutex> lock(g_printMutex);
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

QString E2eEscape(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case '\\': out += QStringLiteral("\\\\"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        case '\n': out += QStringLiteral("\\n"); break;
        default: out += c; break;
        }
    }
    return out;
}

// There is no timeout of its own: a condition that never holds is ended by the watchdog. Each turn
// delivers posted events, processes events for up to 50 ms, and sleeps 2 ms when still not done,
// so an idle loop does not spin.
void E2eWaitUntil(const std::function<bool()> &done)
{
    while (!done()) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (!done())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void RegisterE2eExtension(IE2eExtension *extension)
{
    Extensions().push_back(extension);
}

int main(int argc, char **argv)
{
    // The platform plugin is chosen when QApplication is built, so this must come first. A
    // QT_QPA_PLATFORM already set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);

    QString folder, tick, preview, dump;
    std::vector<std::pair<QString, int>> answers;
    int timeout = 600;
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        // Consumes the next argument by advancing i. It returns false when the option is the last
        // argument, and leaves *out untouched.
        auto value = [&](QString *out) {
            if (i + 1 >= args.size())
                return false;
            *out = args.at(++i);
            return true;
        };
        QString v;
        if (arg == QLatin1String("--folder")) {
            if (!value(&folder))
                return Usage(QStringLiteral("--folder needs a folder"));
        } else if (arg == QLatin1String("--tick")) {
            if (!value(&tick) || tick.isEmpty())
                return Usage(QStringLiteral("--tick needs 'all' or table names"));
        } else if (arg == QLatin1String("--preview")) {
            if (!value(&preview))
                return Usage(QStringLiteral("--preview needs an item text"));
        } else if (arg == QLatin1String("--dump")) {
            if (!value(&dump) || dump.isEmpty())
                return Usage(QStringLiteral("--dump needs a file"));
        } else if (arg == QLatin1String("--answer")) {
            if (!value(&v))
                return Usage(QStringLiteral("--answer needs TEXT=BUTTON"));
            // lastIndexOf lets TEXT itself contain '='. "Replace a=b?=No" gives the text "Replace
            // a=b?" and IDNO. With no '=' at all, eq is -1, the code is 0, and the result is a
            // usage error.
            const qsizetype eq = v.lastIndexOf(QLatin1Char('='));
            const int code = eq < 0 ? 0 : ButtonCode(v.mid(eq + 1));
            if (code == 0)
                return Usage(QStringLiteral("--answer needs TEXT=BUTTON with BUTTON one of OK, Cancel, Yes, No"));
            answers.emplace_back(v.left(eq), code);
        } else if (arg == QLatin1String("--timeout")) {
            bool ok = false;
            // The comma expression stores the parsed value and then tests ok. "10s" fails the
            // parse; "0" and "-5" fail the positive check.
            if (!value(&v) || (timeout = v.toInt(&ok), !ok) || timeout <= 0)
                return Usage(QStringLiteral("--timeout needs a positive number of seconds"));
        } else {
            bool taken = false;
            QString error;
            // The first extension that takes the option wins. An error set by any extension, even
            // one that declined, ends in a usage error.
            for (IE2eExtension *extension : Extensions()) {
                if (extension->TakeOption(args, i, &error)) {
                    taken = true;
                    break;
                }
                if (!error.isEmpty())
                    return Usage(error);
            }
            if (!error.isEmpty())
                return Usage(error);
            if (!taken)
                return Usage(QStringLiteral("unknown option ") + arg);
        }
    }
    if (folder.isEmpty())
        return Usage(QStringLiteral("--folder is required"));
    // Both must be given or neither, since a preview with nowhere to dump (or a dump with nothing
    // to preview) is a usage error.
    if (preview.isEmpty() != dump.isEmpty())
        return Usage(QStringLiteral("--preview and --dump go together"));
    // Each extension is validated only when one of its own options was seen.
    for (IE2eExtension *extension : Extensions()) {
        QString error;
        if (extension->Requested() && !extension->Validate(&error))
            return Usage(error);
    }

    // Started after parsing, so usage errors return at once. It is declared before the pane's
    // scope, so it is destroyed after the pane and still guards the pane's teardown and the final
    // lines.
    CWatchdog watchdog(timeout);
    // Scripted answers are keyed by box text; the observer prints every box with its icon name and
    // escaped text.
    CScriptedMessageBoxes boxes;
    for (const auto &answer : answers)
        boxes.Answer(answer.first, answer.second);
    boxes.SetObserver([](const MessageBoxRequest &request) {
        E2ePrintLine(QStringLiteral("box: ") + QString::fromLatin1(MsgIconName(request.icon)) + QStringLiteral(": ") +
                     E2eEscape(request.text));
    });
    // No real folder browser ever opens: a Recover on an empty field sees it cancelled.
    CFolderDialog::SetChooser([](const CFolderDialog &) { return QUrl(); });

    int exitCode = 0;
    {
        // The inner scope destroys the pane before main returns the code.
        CMainPaneDlg pane;
        pane.resize(1024, 700);
        pane.show();
        // Lets the shown pane lay out and settle before the driver touches it.
        QCoreApplication::processEvents();

        pane.m_editFolder->setText(folder);
        pane.OnRecover();
        // The tree is read only after WaitForFolderScan returns.
        pane.WaitForFolderScan();
        for (int i = 0; i < pane.m_tree->topLevelItemCount(); ++i)
            PrintTree(pane.m_tree->topLevelItem(i), 0);

        if (!tick.isEmpty()) {
            // "all" clicks the database node only when it is not already checked, so an already
            // checked node is never clicked again.
            if (tick == QLatin1String("all")) {
                if (pane.m_hDatabaseItem != nullptr && !CObjectTreeCtrl::IsChecked(pane.m_hDatabaseItem))
                    pane.m_tree->OnCheckBoxClicked(pane.m_hDatabaseItem);
            } else {
                // Empty pieces are skipped: "a,,b" ticks a and b. Only direct children of the
                // database node are searched. A missing name sets exit code 1, but the remaining
                // names are still ticked.
                for (const QString &name : tick.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                    QTreeWidgetItem *table = nullptr;
                    for (int i = 0; pane.m_hDatabaseItem != nullptr && i < pane.m_hDatabaseItem->childCount(); ++i) {
                        if (pane.m_hDatabaseItem->child(i)->text(0) == name) {
                            table = pane.m_hDatabaseItem->child(i);
                            break;
                        }
                    }
                    if (table == nullptr) {
                        std::fprintf(stderr, "dravolin-e2e: no table node '%s'\n", name.toLocal8Bit().constData());
                        exitCode = 1;
                        continue;
                    }
                    if (!CObjectTreeCtrl::IsChecked(table))
                        pane.m_tree->OnCheckBoxClicked(table);
                }
            }
        }

        // The preview runs only when every tick name was found.
        if (!preview.isEmpty() && exitCode == 0) {
            QTreeWidgetItem *item = FindItem(pane.m_tree, preview);
            if (item == nullptr) {
                std::fprintf(stderr, "dravolin-e2e: no tree item '%s'\n", preview.toLocal8Bit().constData());
                exitCode = 1;
            } else {
                pane.m_tree->setCurrentItem(item);
                pane.m_tree->OnLabelClicked(item);
                // The worker is waited out, then posted events are delivered, so results posted by
                // the worker reach the model before it is dumped.
                E2eWaitUntil([&pane] { return !pane.IsWorkerRunning(); });
                QCoreApplication::sendPostedEvents();
                // The table dump is used only for items whose UserRole data is 2 while the table
                // list is visible; every other item dumps the text pane.
                const bool table = item->data(0, Qt::UserRole).toInt() == 2 && pane.m_listTable.isVisibleTo(&pane);
                if (!WriteDump(pane, table, dump)) {
                    std::fprintf(stderr, "dravolin-e2e: cannot write %s\n", dump.toLocal8Bit().constData());
                    exitCode = 1;
                }
            }
        }

        // Extensions run in registration order. Once a step fails or an extension returns nonzero,
        // the later extensions are skipped and that code is kept.
        for (IE2eExtension *extension : Extensions()) {
            if (exitCode == 0 && extension->Requested())
                exitCode = extension->Run(pane);
        }

        // Delivers pending updates so the labels printed below show their final text.
        QCoreApplication::sendPostedEvents();
        // A picture of the pane at the end, for a look at it (DRAVOLIN_E2E_SCREENSHOT=FILE).
        const QString shot = qEnvironmentVariable("DRAVOLIN_E2E_SCREENSHOT");
        if (!shot.isEmpty()) {
            QCoreApplication::processEvents();
            // The result of save is not checked, so a failed screenshot does not change the exit
            // code.
            pane.grab().save(shot);
        }
        E2ePrintLine(QStringLiteral("info: ") + E2eEscape(pane.m_lblInfo->text()));
        // Unlike the info line, the record count is printed unescaped.
        E2ePrintLine(QStringLiteral("count: ") + pane.m_lblRecordCount->text());
        E2ePrintLine(QStringLiteral("status: ") + LastStatusLineText());
    }
    return exitCode;
}

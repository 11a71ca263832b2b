// The fixed texts the user reads: captions and tooltips of the Saving Mode dialog, the
// saving progress dialog and the main pane, the status-line texts of a folder scan and of a
// save run, and the preview of a table whose definition cannot be read. A misspelt caption
// or a status text that is never written shows nowhere else.
#include "app/main_frame.h"
#include "platform/message_box.h"
#include "platform/status_line.h"
#include "saving/save_settings.h"
#include "saving/saving_mode_dlg.h"
#include "saving/saving_progress_dlg.h"
#include "saving/shell_open.h"
#include "support/pane_harness.h"
#include "support/test_env.h"
#include "support/user_settings_folder.h"
#include "ui/about_box_dlg.h"
#include "ui/color_edit.h"
#include "ui/object_tree_ctrl.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QHelpEvent>
#include <QToolBar>
#include <QToolTip>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>
#include <mutex>

namespace {

// Labels and buttons both carry their caption in the "text" property.
QString TextOf(const QWidget *w)
{
    // A null widget reads as "<missing>" rather than crashing. Widgets without a "text" property
    // give an empty string, which matches an expected empty caption.
    return w ? w->property("text").toString() : QStringLiteral("<missing>");
}

// One expected row: the control tag names the row in failure messages, and an empty toolTip means
// the control must carry no tooltip.
struct ControlText
{
    const char *control;
    QWidget *widget;
    QString text;
    QString toolTip;
};

// ASSERT_NE returns from this helper only, so a null widget ends the check of the remaining rows
// while the calling test runs on.
void ExpectTexts(const std::vector<ControlText> &cases)
{
    for (const ControlText &c : cases) {
        ASSERT_NE(c.widget, nullptr) << c.control;
        EXPECT_EQ(TextOf(c.widget), c.text) << c.control;
        EXPECT_EQ(c.widget->toolTip(), c.toolTip) << c.control;
    }
}

// Collects what reaches the status line, in order, without repeats in a row.
class StatusTexts
{
public:
    // The sink may be called from the save or scan thread, hence the mutex. A run that writes "A",
    // "A", "B", "A" is kept as "A", "B", "A": only a repeat of the text just before it is dropped.
    StatusTexts()
    {
        SetStatusLineSink([this](const QString &text) {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_texts.isEmpty() || m_texts.last() != text)
                m_texts << text;
        });
    }
    // Clearing the sink keeps later status writes from reaching this object after it is gone.
    ~StatusTexts() { SetStatusLineSink({}); }
    QStringList texts()
    {
        // Pending events run first, so a status text delivered through the event queue is in the
        // list before the copy is taken.
        QCoreApplication::processEvents();
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_texts;
    }

private:
    std::mutex m_mutex;
    QStringList m_texts;
};

// Used only to print a whole list in one failure message.
std::string Join(const QStringList &texts)
{
    return texts.join(QStringLiteral(" | ")).toStdString();
}

// The fixture folder of the database that holds the views, tables and keys used by the scan and
// save tests.
QString ViewsFolder()
{
    return FixturesDir() + QStringLiteral("/view_with_column_names/view_with_column_names");
}


// Captions of the window's visible labels and buttons that do not fit their control, as
// "name: text (needs N, has M)". A caption cut short hides part of its words.
QStringList CutCaptions(QWidget *window)
{
    // Each entry reads like "m_btnBrowse: &Browse (needs 62, has 58)", so one failure message
    // lists every cut caption.
    QStringList cut;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        // Only controls that would show when the window is shown are measured, so a caption hidden
        // in the current mode is never reported.
        if (!w->isVisibleTo(window))
            continue;
        QString text;
        int needed = 0;
        if (auto *label = qobject_cast<QLabel *>(w)) {
            // Wrapped labels and rich text are laid out by Qt over lines and markup that this
            // plain width sum cannot measure, so they are skipped.
            if (label->wordWrap() || label->text().isEmpty() || label->textFormat() == Qt::RichText)
                continue;
            text = label->text();
            int longest = 0;
            for (const QString &line : text.split(QLatin1Char('\n')))
                longest = std::max(longest, label->fontMetrics().horizontalAdvance(line));
            // Multi-line labels need their widest line. Lines of 80 and 120 px with a margin of 3
            // give 120 + 6 = 126.
            needed = longest + 2 * label->margin();
        } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            text = button->text();
            if (text.isEmpty())
                continue;
            // "&" only marks the mnemonic and is not drawn, so "&Browse" is measured as "Browse".
            const QString shown = QString(text).remove(QLatin1Char('&'));
            if (qobject_cast<QPushButton *>(w) != nullptr) {
                const bool flat = static_cast<QPushButton *>(w)->isFlat();
                // A text 50 px wide on a framed button with no icon needs 58. An icon of width 16
                // adds 16 + 4 more, giving 78.
                needed = button->fontMetrics().horizontalAdvance(shown) + (flat ? 0 : 8);
                if (!button->icon().isNull())
                    needed += button->iconSize().width() + 4;
            } else {
                // Radio and check buttons draw an indicator beside the text, so their size hint is
                // taken as the width they need.
                needed = button->sizeHint().width();
            }
        } else {
            continue;
        }
        // The control's actual width is compared, not its hint, because the dialog may have fixed
        // it smaller.
        if (needed > w->width())
            cut << QStringLiteral("%1: %2 (needs %3, has %4)").arg(w->objectName(), text).arg(needed).arg(w->width());
    }
    return cut;
}

} // namespace

// Each control's caption and tooltip is checked, and every visible caption must fit its control,
// in the dialog's first mode and in batch file mode.
TEST(ControlTexts, SavingModeDialogCaptionsAndTooltips)
{
    CSavingModeDlg d;
    ExpectTexts({
        {"heading 1046", d.m_stcHeading, "Please select the saving mode and click Save button", ""},
        {"radio 1028", d.m_radioMySQLSettings, "MySQL Settings", ""},
        {"label 1059", d.m_stcHost, "Server Host:", ""},
        {"label 1107", d.m_stcPort, "Port:", ""},
        {"label 1037", d.m_stcUser, "User:", ""},
        {"label 1038", d.m_stcPassword, "Password:", ""},
        {"button 4", d.m_btnTestConnection, "&Test Connection", "Please click to know about connectivity..."},
        {"label 1080", d.m_stcCreateNew, "Create New Database", ""},
        {"label 1081", d.m_stcExisting, "Save Data Into Existing Database", ""},
        {"radio 1029", d.m_radioBatchFileMode, "Batch File Mode", ""},
        {"label 1035", d.m_stcSavingFolder, "Saving Folder:", ""},
        {"button 3", d.m_btnBrowse, "&Browse", ""},
        {"link 1045", d.m_lnkHelp, "To Know More About This Step Please Click here",
         "Please click here to go to help file"},
        {"button 1", d.m_btnSave, "Save", "Please click here to save..."},
        {"button 2", d.m_btnCancel, "Cancel", ""},
    });
    // The two database radios have no caption of their own: their labels are beside them.
    EXPECT_EQ(TextOf(d.m_radioCreateNew), QString());
    EXPECT_EQ(TextOf(d.m_radioExisting), QString());
    // The heading and the two mode radios are the only captions expected in bold.
    for (QWidget *w : std::initializer_list<QWidget *>{d.m_stcHeading, d.m_radioMySQLSettings, d.m_radioBatchFileMode})
        EXPECT_TRUE(w->font().bold()) << w->objectName().toStdString();
    EXPECT_TRUE(CutCaptions(&d).isEmpty()) << Join(CutCaptions(&d));
    // CutCaptions looks only at visible controls, so it is run again after the switch to measure
    // the controls batch file mode leaves visible.
    d.OnBatchFileMode();
    EXPECT_TRUE(CutCaptions(&d).isEmpty()) << Join(CutCaptions(&d));
}

TEST(ControlTexts, AboutBoxCaptionsAreWhole)
{
    CAboutBoxDlg about;
    EXPECT_TRUE(CutCaptions(&about).isEmpty()) << Join(CutCaptions(&about));
}

// Checks the main pane before any folder is recovered.
TEST(ControlTexts, MainPaneCaptionsAndTooltips)
{
    CPaneHarness h;
    CMainPaneDlg &p = h.pane();
    ExpectTexts({
        {"button 1003", p.m_btnBrowse, "Br&owse", "Browse Corrupted DB Folder..."},
        {"button 1005", p.m_btnRecover, "&Recover", " Start Recovery... "},
        {"button 1004", p.m_btnBack, "&Back", "Back... "},
        {"button 1008", p.m_btnSave, "&Save", "Start Saving... "},
        {"button 1010", p.m_btnStop, "&Stop", " Stop..."},
        {"button 1045", p.m_btnCancel, "&Cancel", ""},
        {"prompt 1046", p.m_stcPrompt, "Please select MySQL database using browse button and click Recover ", ""},
    });
    // The "Select Database" static exists but is never shown.
    const QLabel *selectDatabase = nullptr;
    // The label is found by its text, since the pane keeps no member for it.
    for (const QLabel *label : p.findChildren<QLabel *>())
        if (label->text() == QStringLiteral("Select Database"))
            selectDatabase = label;
    ASSERT_NE(selectDatabase, nullptr);
    EXPECT_FALSE(h.Shown(const_cast<QLabel *>(selectDatabase)));
    // Cancel exists with its caption, yet is hidden on a fresh pane.
    EXPECT_FALSE(p.m_btnCancel->isVisible());
    EXPECT_TRUE(CutCaptions(&p).isEmpty()) << Join(CutCaptions(&p));
}

TEST(ControlTexts, ScanWritesItsProgressAndEndsReady)
{
    REQUIRE_FIXTURES();
    CPaneHarness h;
    // The collector is made before Recover, so it sees every text the scan writes.
    StatusTexts status;
    h.Recover(ViewsFolder());
    const QStringList texts = status.texts();
    EXPECT_TRUE(texts.contains(QStringLiteral("Please wait while table(s) is being populated..."))) << Join(texts);
    ASSERT_FALSE(texts.isEmpty());
    // Whatever the scan wrote in between, the status line must end on "Ready".
    EXPECT_EQ(texts.last(), QStringLiteral("Ready")) << Join(texts);
}

TEST(ControlTexts, TableWithAnUnreadableDefinitionHasNothingToPreview)
{
    // A fresh folder holds only the two files written below, so "broken" is the only table the
    // scan can list.
    ScopedTempDir folder;
    // A definition far too short to hold a table, beside an index file: listed as a table,
    // but its columns cannot be read.
    for (const auto &[name, bytes] : std::initializer_list<std::pair<const char *, QByteArray>>{
             {"/broken.frm", QByteArray(10, '\x01')}, {"/broken.MYI", QByteArray(4096, '\0')}}) {
        // The file is closed when QFile leaves scope at the end of each pass.
        QFile f(folder.path() + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    CPaneHarness h;
    CMainPaneDlg &p = h.pane();
    h.Recover(folder.path());
    QTreeWidgetItem *table = h.Item(QStringLiteral("broken"));
    ASSERT_NE(table, nullptr);
    // Selecting the table shows its name in the info line and the fallback text in the text pane,
    // because there are no columns to list.
    h.ClickLabel(table);
    EXPECT_EQ(p.InfoText(), QStringLiteral("Selected table :\t  broken"));
    EXPECT_EQ(p.TextPaneText(), QStringLiteral("There are no Items to Preview."));
    // The text pane, not the record list, is the control left on screen.
    EXPECT_TRUE(h.Shown(p.m_editText));
    EXPECT_FALSE(h.Shown(&p.m_listTable));
}

TEST(ControlTexts, ScriptRunCaptionsAndStatusTexts)
{
    REQUIRE_FIXTURES();
    ScopedTempDir out, machine;
    // No MySQL installation is known, so no batch file is written into the fixtures' view.
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, machine.path());
    QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, machine.path());
    CScriptedMessageBoxes boxes;

    g_arrSelectedTables = QStringList{QStringLiteral("t1")};
    g_arrSelectedViews = QStringList{QStringLiteral("v1")};
    g_arrSelectedTriggers = QStringList{QStringLiteral("nosuch")};
    g_arrSelectedKeys = QStringList{QStringLiteral("t1_PK(1)")};
    // 1 selects the script mode named below, so files are written into g_strSaveFolder and no
    // server is used.
    g_nSaveMode = 1;
    g_strSaveFolder = out.path();
    CSavingSource source;
    source.strDatabasePath = ViewsFolder();

    // Collecting starts before the dialog exists, so the first group's text is not missed.
    StatusTexts status;
    {
        CSavingProgressDlg d(source);
        d.show();
        // Waits up to 60 s until the worker thread has stopped and the title shows the run is
        // over; checking the captions earlier could catch them mid-run.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !d.IsThreadRunning() && d.windowTitle() == QStringLiteral("Process Completed"); }, 60000));

        ExpectTexts({
            {"heading 1046", d.m_stcHeading, "Saving Objects please wait...", ""},
            {"button 1085", d.m_btnStop, "&Stop", ""},
            {"static 1087", d.m_stcSavedPath, "Saved File Path:", ""},
            {"static 1091", d.m_stcSummary, "Summary:", ""},
            {"button 1", d.m_btnOK, "OK", ""},
            {"link 1102", d.m_lnkErrorLog, "Error log", "To View Error Log Please Click here..."},
        });
        const QTreeWidgetItem *header = d.m_listSummary->headerItem();
        EXPECT_EQ(header->text(0), QStringLiteral("Object(s)"));
        EXPECT_EQ(header->text(1), QStringLiteral("Status"));
        // The summary columns are expected at 150 and 420 px.
        EXPECT_EQ(d.m_listSummary->columnWidth(0), 150);
        EXPECT_EQ(d.m_listSummary->columnWidth(1), 420);
        // Script mode: the folder link and its label, never the server note or the log link.
        EXPECT_TRUE(d.m_stcSavedPath->isVisible());
        EXPECT_TRUE(d.m_stcSavedPath->font().bold());
        EXPECT_TRUE(d.m_stcSummary->font().bold());
        EXPECT_FALSE(d.m_stcServerNote->isVisible());
        EXPECT_FALSE(d.m_lnkErrorLog->isVisible());
        EXPECT_TRUE(CutCaptions(&d).isEmpty()) << Join(CutCaptions(&d));
        // OK is clicked while the dialog is still alive; the closing brace then destroys it.
        d.m_btnOK->click();
    }
    // No message box of any kind may appear during a script run of these objects.
    EXPECT_TRUE(boxes.texts().isEmpty()) << Join(boxes.texts());
    // Machine settings are sent to a folder that does not exist, so later tests also find no
    // installation.
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, QStringLiteral("/nonexistent-machine-settings"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, QStringLiteral("/nonexistent-machine-settings"));

    // Each group announces itself after its objects; the run ends on "Ready".
    const QStringList expected{
        QStringLiteral("Please wait while table(s) is being saved..."),
        QStringLiteral("Please wait while views object saving... "),
        QStringLiteral("Please wait while trigger object saving... "),
        QStringLiteral("Please wait while keys object saving... "),
        QStringLiteral("Ready"),
    };
    // The exact list is compared, so a group that writes its text twice in a row still passes,
    // while a missing, extra or reordered text fails.
    EXPECT_EQ(status.texts(), expected) << Join(status.texts());

    // The shared selection and mode are reset so later tests start with nothing selected and mode
    // 0.
    g_arrSelectedTables.clear();
    g_arrSelectedViews.clear();
    g_arrSelectedTriggers.clear();
    g_arrSelectedKeys.clear();
    g_nSaveMode = 0;
}

TEST(ControlTexts, MainPaneMessageBoxesHaveTheirIconsAndButtons)
{
    ScopedTempDir noTables;
    struct Case
    {
        const char *what;
        bool retrieving;
        std::function<void(CMainPaneDlg &)> act;
        const char *text;
        MsgIcon icon;
        MsgButtons buttons;
    };
    // A path inside the temp folder that is never created, while the temp folder itself exists but
    // holds no table files.
    const QString missing = noTables.path() + QStringLiteral("/no such folder");
    const QString empty = noTables.path();
    const std::vector<Case> cases{
        {"Recover, folder missing", false,
         [&](CMainPaneDlg &p) {
             p.m_editFolder->setText(missing);
             p.OnRecover();
         },
         "Please select a valid file path", MsgIcon::Error, MsgButtons::Ok},
        {"Recover, no table definitions", false,
         [&](CMainPaneDlg &p) {
             p.m_editFolder->setText(empty);
             p.OnRecover();
         },
         "Please select valid MySQL database folder", MsgIcon::Error, MsgButtons::Ok},
        {"Back while retrieving", true, [](CMainPaneDlg &p) { p.OnBack(); },
         "Retrieving Records is on progress....Please wait...", MsgIcon::None, MsgButtons::Ok},
        {"Save while retrieving", true, [](CMainPaneDlg &p) { p.OnSave(); },
         "Please stop the data retrieving process before saving", MsgIcon::None, MsgButtons::Ok},
        {"Save with nothing ticked", false, [](CMainPaneDlg &p) { p.OnSave(); }, "Please select Object(s) to save.",
         MsgIcon::Error, MsgButtons::Ok},
        {"Stop", true, [](CMainPaneDlg &p) { p.OnStop(); }, "Do you really want to stop current retrieving process",
         MsgIcon::Question, MsgButtons::YesNo},
        {"Cancel while retrieving", true, [](CMainPaneDlg &p) { p.OnCancel(); },
         "Please Stop Recovery Process First!!!", MsgIcon::None, MsgButtons::Ok},
        {"Cancel", false, [](CMainPaneDlg &p) { p.OnCancel(); }, "Do you really want to exit ?", MsgIcon::Question,
         MsgButtons::YesNo},
    };
    // With no table ticked, "Save with nothing ticked" finds nothing to save.
    g_arrSelectedTables.clear();
    for (const Case &c : cases) {
        // Each case gets its own pane and scripted boxes, so no box or flag carries over from the
        // case before.
        CPaneHarness h;
        CMainPaneDlg &p = h.pane();
        // Every question is answered No, so nothing stops or closes.
        h.boxes().Answer(QStringLiteral("Do you really"), IDNO);
        // The retrieving flag is set by hand, so the refusals can be reached without a real
        // recovery running.
        p.m_bRetrieving = c.retrieving ? 1 : 0;
        c.act(p);
        const std::vector<MessageBoxRequest> boxes = h.boxes().boxes();
        // Exactly one box is expected per action; a second box or none at all fails the case.
        ASSERT_EQ(boxes.size(), 1u) << c.what << ": " << Join(h.boxes().texts());
        EXPECT_EQ(boxes[0].text, QString::fromLatin1(c.text)) << c.what;
        EXPECT_EQ(boxes[0].icon, c.icon) << c.what;
        EXPECT_EQ(boxes[0].buttons, c.buttons) << c.what;
        // None of these actions may start a recovery.
        EXPECT_EQ(p.m_nRecoverCount, 0) << c.what;
        EXPECT_EQ(int(p.m_bRetrieving), c.retrieving ? 1 : 0) << c.what << ": a refusal or No changes nothing";
        // The flag is cleared before the pane is torn down, so it is not destroyed while marked as
        // retrieving.
        p.m_bRetrieving = 0;
    }
}

TEST(ControlTexts, ToolbarButtonTooltips)
{
    ScopedTempDir settings;
    // A private settings folder keeps the frame from reading or writing the user's real toolbar
    // settings.
    UseUserSettingsFolder(settings.path());
    CMainFrame frame;
    ASSERT_TRUE(frame.Create());
    struct Case
    {
        const char *what;
        QAction *action;
        bool hasTip;
    };
    // Add db Folder has no prompt and so no tooltip; Save and Software Help show theirs.
    for (const Case &c : {Case{"Add db Folder", frame.m_tbAddDbFolder, false}, Case{"Save", frame.m_tbSave, true},
                          Case{"Software Help", frame.m_tbSoftwareHelp, true}}) {
        QWidget *button = frame.m_toolBar->widgetForAction(c.action);
        ASSERT_NE(button, nullptr) << c.what;
        // The tooltip is hidden first so QToolTip::text() reports only what this event shows.
        QToolTip::hideText();
        // A tooltip request is sent at a point inside the button, in both local and global
        // coordinates, as a hovering mouse would send it.
        QHelpEvent tip(QEvent::ToolTip, QPoint(2, 2), button->mapToGlobal(QPoint(2, 2)));
        QCoreApplication::sendEvent(button, &tip);
        // Only whether some tooltip appeared is compared; the printed text helps when that does
        // not match.
        EXPECT_EQ(!QToolTip::text().isEmpty(), c.hasTip) << c.what << ": " << QToolTip::text().toStdString();
        QToolTip::hideText();
    }
}

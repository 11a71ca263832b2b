// The small controls: the splitter bar's geometry and drag, the coloured and no-paste
// edits, the transparent static and the folder dialog's results.
#include "platform/message_box.h"
#include "saving/no_paste_edit.h"
#include "support/test_env.h"
#include "ui/color_edit.h"
#include "ui/folder_dialog.h"
#include "ui/splitter_bar.h"
#include "ui/transparent_static.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <gtest/gtest.h>

namespace {
// Sends a mouse event at a point in the parent's coordinates to the bar.
void SendMouse(CSplitterBar &bar, QEvent::Type type, QPoint inParent, Qt::MouseButton button)
{
    // The point goes from parent coordinates to global and then to bar coordinates; the event
    // carries both the local and the global position.
    QWidget *parent = bar.parentWidget();
    const QPoint global = parent->mapToGlobal(inParent);
    const QPoint local = bar.mapFromGlobal(global);
    // A press or move holds the button and a release holds none, as a real mouse reports.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(local), QPointF(global), button, held, Qt::NoModifier);
    QApplication::sendEvent(&bar, &event);
}

// The arguments of the last Notify and how many were sent; an id and code of -1 mean no signal
// came.
struct Drag
{
    int id = -1;
    int code = -1;
    int delta = 0;
    int count = 0;
};

// Sends a press at from, a single move and a release at to. The lambda holds result by reference,
// so every Notify connection is removed before result goes out of scope.
Drag DragBar(CSplitterBar &bar, QPoint from, QPoint to)
{
    Drag result;
    QObject::connect(&bar, &CSplitterBar::Notify, [&result](int id, int code, int delta) {
        result.id = id;
        result.code = code;
        result.delta = delta;
        ++result.count;
    });
    SendMouse(bar, QEvent::MouseButtonPress, from, Qt::LeftButton);
    SendMouse(bar, QEvent::MouseMove, to, Qt::LeftButton);
    SendMouse(bar, QEvent::MouseButtonRelease, to, Qt::LeftButton);
    QObject::disconnect(&bar, &CSplitterBar::Notify, nullptr, nullptr);
    return result;
}
} // namespace

TEST(ShellSplitterBar, ShapeFollowsTheRectangle)
{
    QWidget parent;
    CSplitterBar vertical(&parent);
    // A rectangle narrower than it is high gives a vertical bar whose width is forced to 5,
    // keeping x, y and height; 1095 becomes the id that Notify reports.
    vertical.Create(QRect(100, 10, 1, 169), &parent, 1095);
    EXPECT_EQ(vertical.type(), CSplitterBar::Vertical);
    EXPECT_EQ(vertical.geometry(), QRect(100, 10, 5, 169));
    EXPECT_EQ(vertical.id(), 1095);

    CSplitterBar horizontal(&parent);
    // Not narrower than high, so the bar is horizontal and its height is forced to 5.
    horizontal.Create(QRect(10, 50, 300, 20), &parent, 7);
    EXPECT_EQ(horizontal.type(), CSplitterBar::Horizontal);
    EXPECT_EQ(horizontal.geometry(), QRect(10, 50, 300, 5));

    // A square is not narrower than high: horizontal.
    CSplitterBar square(&parent);
    square.Create(QRect(0, 0, 30, 30), &parent, 8);
    EXPECT_EQ(square.type(), CSplitterBar::Horizontal);
}

TEST(ShellSplitterBar, DragStaysInItsRange)
{
    QWidget parent;
    parent.resize(600, 300);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    // Centre at x = 255.
    struct Case
    {
        const char *name;
        int before, after, dragTo, expectCentre, expectDelta;
    };
    // The bar spans x 253 to 257, so its centre is 255. Range 70/100 allows centres from 185 to
    // 355: dragging to 20 clamps to 185 (delta -70), 400 clamps to 355 (delta 100), and 300 lands
    // at 300 (delta 45). With no range the bar snaps back to 255, and Notify still fires once with
    // delta 0.
    const Case cases[] = {
        {"before the range", 70, 100, 20, 185, -70},
        {"after the range", 70, 100, 400, 355, 100},
        {"inside the range", 70, 100, 300, 300, 45},
        {"no range set: back where it was", 0, 0, 400, 255, 0},
    };
    for (const Case &c : cases) {
        CSplitterBar bar(&parent);
        bar.Create(QRect(253, 20, 1, 200), &parent, 1095);
        bar.show();
        // Zero on both sides stands for "SetRange never called".
        if (c.before != 0 || c.after != 0)
            bar.SetRange(c.before, c.after);
        const Drag d = DragBar(bar, QPoint(255, 100), QPoint(c.dragTo, 120));
        EXPECT_EQ(d.count, 1) << c.name;
        EXPECT_EQ(d.id, 1095) << c.name;
        EXPECT_EQ(d.code, CSplitterBar::kNotifyCode) << c.name;
        EXPECT_EQ(d.delta, c.expectDelta) << c.name;
        EXPECT_EQ(bar.geometry().center().x(), c.expectCentre) << c.name;
        // The drag also moves 20 down, but a vertical bar moves only in x.
        EXPECT_EQ(bar.geometry().top(), 20) << c.name;
        EXPECT_FALSE(bar.isDragging()) << c.name;
    }
}

TEST(ShellSplitterBar, HorizontalBarMovesUpAndDown)
{
    QWidget parent;
    parent.resize(400, 400);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    CSplitterBar bar(&parent);
    // Forced to height 5, the bar covers rows 198 to 202 with centre 200. Range 50 up and 20 down:
    // the drag to y 100 clamps at 150, delta -50, and x stays put although the mouse moved left.
    bar.Create(QRect(10, 198, 300, 1), &parent, 3); // centre y = 200
    bar.show();
    bar.SetRange(50, 20);
    const Drag d = DragBar(bar, QPoint(100, 200), QPoint(30, 100));
    EXPECT_EQ(d.delta, -50);
    EXPECT_EQ(bar.geometry().center().y(), 150);
    EXPECT_EQ(bar.geometry().left(), 10);
}

TEST(ShellSplitterBar, ChangeWidthMovesOneEdge)
{
    QWidget parent;
    QWidget child(&parent);
    const QRect start(100, 10, 50, 40);
    struct Case
    {
        int delta, side;
        QRect expected;
    };
    // Side 1 adds delta to the width. Side 2 moves the left edge by -delta and adds delta to the
    // width, so 30 gives x 100-30=70 and width 80.
    const Case cases[] = {
        {20, 1, QRect(100, 10, 70, 40)},  // right edge +20
        {-30, 2, QRect(130, 10, 20, 40)}, // left edge 30 to the right
        {30, 2, QRect(70, 10, 80, 40)},   // left edge 30 to the left
        {25, 3, start},                   // other sides: unchanged
    };
    for (const Case &c : cases) {
        child.setGeometry(start);
        CSplitterBar::ChangeWidth(&child, c.delta, c.side);
        EXPECT_EQ(child.geometry(), c.expected) << "side " << c.side << " delta " << c.delta;
    }
    // A widget without a parent is left as it is, and a null widget is ignored.
    QWidget orphan;
    orphan.setGeometry(start);
    CSplitterBar::ChangeWidth(&orphan, 20, 1);
    EXPECT_EQ(orphan.geometry(), start);
    CSplitterBar::ChangeWidth(nullptr, 20, 1); // no crash
}

TEST(ShellNoPasteEdit, RefusesEveryPaste)
{
    CNoPasteEdit edit;
    edit.setPlainText(QStringLiteral("kept"));
    edit.show();
    edit.setFocus();
    QApplication::clipboard()->setText(QStringLiteral("PASTED"));
    edit.moveCursor(QTextCursor::End);
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(&edit, Qt::Key_Insert, Qt::ShiftModifier);
    // Ctrl+V, Shift+Insert and a direct paste() are all refused.
    edit.paste();
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("kept"));
    // Refused even though the clipboard holds text.
    EXPECT_FALSE(edit.canPaste());

    // The context menu offers no working Paste.
    bool checked = false;
    // This runs once events are processed while the menu is up. It finds the visible menu, checks
    // that the action named edit-paste is disabled, triggers it anyway, and closes the menu.
    // checked proves that such a menu and action existed.
    QTimer::singleShot(0, [&checked] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *menu = qobject_cast<QMenu *>(w);
            if (menu == nullptr || !menu->isVisible())
                continue;
            for (QAction *a : menu->actions()) {
                if (a->objectName() == QLatin1String("edit-paste")) {
                    EXPECT_FALSE(a->isEnabled());
                    a->trigger();
                    checked = true;
                }
            }
            menu->close();
        }
    });
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(5, 5), edit.mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(edit.viewport(), &menuEvent);
    // Lets the queued timer run before checked is read.
    QTest::qWait(50);
    EXPECT_TRUE(checked);
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("kept"));

    // Typing still works: only pasting is refused.
    QTest::keyClicks(&edit, QStringLiteral("!"));
    // Typed text still goes in, after "kept" because the cursor was moved to the end.
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("kept!"));
}

TEST(ShellColorEdit, BackgroundColourAndNoContextMenu)
{
    CColorEdit edit;
    // There is no background colour until SetBkColor is called; text is then black on the given
    // colour.
    EXPECT_FALSE(edit.hasBackColour());
    edit.SetBkColor(QColor(216, 229, 242));
    EXPECT_TRUE(edit.hasBackColour());
    EXPECT_EQ(edit.palette().color(QPalette::Base), QColor(216, 229, 242));
    EXPECT_EQ(edit.palette().color(QPalette::Text), QColor(Qt::black));
    edit.setPlainText(QStringLiteral("CREATE VIEW v AS SELECT 1"));
    edit.resize(200, 80);
    edit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
    // A point near the viewport's bottom-right corner, below and right of the single line of text,
    // so it shows the fill colour.
    EXPECT_EQ(edit.viewport()->grab().toImage().pixelColor(190, 70), QColor(216, 229, 242));
    // A right-button press opens no menu.
    QTest::mouseClick(edit.viewport(), Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(5, 5), edit.mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(edit.viewport(), &menuEvent);
    QTest::qWait(20);
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<QMenu *>(w) != nullptr && w->isVisible());
}

TEST(ShellTransparentStatic, TextDrawsOnTheParentsPicture)
{
    // A parent painted in a colour: the static's text shows on it, and a new text leaves
    // nothing of the old one.
    class Painted : public QWidget
    {
    protected:
        // The parent fills itself with one green that the checks below compare against.
        void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), QColor(0, 128, 0)); }
    } parent;
    parent.resize(200, 60);
    CTransparentStatic label(&parent);
    label.setGeometry(10, 10, 180, 40);
    QFont f = label.font();
    f.setPixelSize(30);
    label.setFont(f);
    label.SetWindowText(QStringLiteral("WWWWWWW"));
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    const QImage before = parent.grab().toImage();
    // No box around the text: the corner of the label shows the parent's colour.
    EXPECT_EQ(before.pixelColor(11, 11), QColor(0, 128, 0));
    label.SetWindowText(QStringLiteral("."));
    const QImage after = parent.grab().toImage();
    int green = 0, total = 0;
    // The strip x 60 to 189 and y 10 to 49 (130 by 40, 5200 pixels) lies right of where "." draws
    // but inside where seven 30-pixel W's reached. Every pixel must be green again, so no part of
    // the old text may remain.
    for (int y = 10; y < 50; ++y)
        for (int x = 60; x < 190; ++x, ++total)
            green += after.pixelColor(x, y) == QColor(0, 128, 0);
    EXPECT_EQ(green, total) << "remnants of the old text";
}

TEST(ShellFolderDialog, ResultsOfTheBrowser)
{
    ScopedTempDir dir;
    struct Case
    {
        const char *name;
        QUrl answer;
        int expected;
        QString path;
    };
    const Case cases[] = {
        {"chosen", QUrl::fromLocalFile(dir.path()), IDOK, dir.path()},
        {"cancelled", QUrl(), IDCANCEL, QString()},
        {"not on the file system", QUrl(QStringLiteral("smb://server/share")), -1, QString()},
    };
    for (const Case &c : cases) {
        QString seenTitle, seenStart;
        // The chooser stands in for the browser and returns the case's URL. A local folder gives
        // IDOK and its path, an empty URL gives IDCANCEL, and a non-local URL gives -1 with no
        // path.
        CFolderDialog::SetChooser([&](const CFolderDialog &d) {
            seenTitle = d.title();
            seenStart = d.initialFolder();
            return c.answer;
        });
        CFolderDialog dialog(QStringLiteral("Browse Corrupted MySQL Database folder"), QStringLiteral("/var/lib"),
                             nullptr);
        EXPECT_EQ(dialog.DoModal(), c.expected) << c.name;
        EXPECT_EQ(dialog.GetFolderPath(), c.path) << c.name;
        EXPECT_EQ(seenTitle, QStringLiteral("Browse Corrupted MySQL Database folder"));
        EXPECT_EQ(seenStart, QStringLiteral("/var/lib"));
        // The flags are the same in every case, whatever the answer.
        EXPECT_EQ(dialog.flags(), 0x340u);
    }
    // Clears the chooser so it no longer refers to this test's locals once they go out of scope.
    CFolderDialog::SetChooser({});
}

TEST(ShellFolderDialog, TheBrowserShownOffersNoNewFolder)
{
    ScopedTempDir dir;
    // The single subfolder is checked again at the end, proving that no folder was created while
    // the browsers were shown.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("shop")));
    struct Case
    {
        const char *what;
        unsigned flags;
        bool newFolder;
    };
    for (const Case &c : {Case{"the program's flags", CFolderDialog::kDefaultFlags, false},
                          Case{"without the no-new-folder flag", 0x140u, true}}) {
        SCOPED_TRACE(c.what);
        CFolderDialog dialog(QStringLiteral("Browse Corrupted MySQL Database folder"), dir.path(), nullptr, c.flags);
        // CreateBrowser returns a dialog that is not yet shown, owned by the caller.
        std::unique_ptr<QFileDialog> browser = dialog.CreateBrowser();
        browser->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(browser.get()));
        EXPECT_EQ(browser->windowTitle(), QStringLiteral("Browse Corrupted MySQL Database folder"));
        // Only a non-native dialog has the Qt child widgets that findChild searches below.
        EXPECT_TRUE(browser->testOption(QFileDialog::DontUseNativeDialog));
        EXPECT_EQ(browser->fileMode(), QFileDialog::Directory);
        EXPECT_EQ(QDir(browser->directory()).absolutePath(), QDir(dir.path()).absolutePath());
        // The widget Qt builds for making a folder, and what it shows.
        auto *button = browser->findChild<QToolButton *>(QStringLiteral("newFolderButton"));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->isVisible(), c.newFolder);
        // Nothing else in the dialog offers it either: no visible, enabled button or action.
        int offers = 0;
        // Counts any visible, enabled button whose tooltip mentions New Folder, so a second way of
        // making a folder is caught as well.
        for (QAbstractButton *b : browser->findChildren<QAbstractButton *>())
            offers += b->isVisible() && b->isEnabled() && b->toolTip().contains(QStringLiteral("New Folder"), Qt::CaseInsensitive);
        EXPECT_EQ(offers > 0, c.newFolder);
        // ReadOnly is set exactly when New Folder is hidden.
        EXPECT_EQ(browser->testOption(QFileDialog::ReadOnly), !c.newFolder);
        browser->hide();
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{QStringLiteral("shop")});
}

TEST(ShellFolderDialog, OverlongStartFolderIsIgnored)
{
    // A start folder of 301 characters is dropped, so the dialog has no start folder; one of 259
    // characters is kept whole.
    const QString longPath = QStringLiteral("/") + QString(300, QLatin1Char('d'));
    CFolderDialog dialog(QStringLiteral("t"), longPath, nullptr);
    EXPECT_TRUE(dialog.initialFolder().isEmpty());
    CFolderDialog fits(QStringLiteral("t"), QStringLiteral("/") + QString(258, QLatin1Char('d')), nullptr);
    EXPECT_EQ(fits.initialFolder().size(), 259);
}

// What keyboard and mouse users meet in the main pane: where the focus starts and where
// Tab takes it in both states, that every Tab stop shows the focus, that the focus marks in
// the tree's dark selection and on the radios and buttons stand out in every look,
// that a click in the tree leaves the focus there, the preview list's info tips on cut-off
// cells and their fit on the screen, and the look and width of the program's tooltips.
#include "app/tooltip_style.h"
#include "app/visual_manager.h"
#include "saving/saving_mode_dlg.h"
#include "support/pane_harness.h"
#include "tablefiles/preview/cell_info_tip.h"
#include "tablefiles/preview/preview_row_model.h"
#include "ui/color_edit.h"
#include "ui/object_tree_ctrl.h"
#include "ui/task_panel.h"

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QImage>
#include <QRegularExpression>
#include <QScreen>
#include <QTextDocument>
#include <QTextLayout>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// A hidden tip goes on a short timer of the tip's own; the bound only keeps a tip that never
// goes from hanging the test, and is far above what a loaded machine takes.
constexpr int kTipGoneMs = 20000;

std::string NameOf(const QWidget *w)
{
    return w ? w->objectName().toStdString() : std::string("none");
}

// Presses Tab from the focused control and checks where the focus goes, step by step.
void ExpectTabSequence(const std::vector<QWidget *> &expected, const char *state)
{
    for (QWidget *w : expected) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), w)
            << state << ": expected " << NameOf(w) << ", got " << NameOf(QApplication::focusWidget());
    }
}

void Activate(QWidget &window)
{
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

// The tooltip window Qt shows, if any.
QWidget *ShownTipLabel()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->inherits("QTipLabel") && w->isVisible())
            return w;
    return nullptr;
}

// Asks w for its tooltip at a point, as resting the mouse there does, after the previous tip
// has gone; returns the tip's text.
QString HoverText(QWidget *w, const QPoint &at = QPoint(3, 3))
{
    QToolTip::hideText();
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, kTipGoneMs));
    QHelpEvent tip(QEvent::ToolTip, at, w->mapToGlobal(at));
    QCoreApplication::sendEvent(w, &tip);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

// Presses Tab through every stop once, from the focused control round to it again, and for
// each stop compares its picture while it has the focus with its picture after the focus has
// moved on: a stop that looks the same either way shows no focus.
void ExpectEveryTabStopShowsFocus(const char *state)
{
    QWidget *first = QApplication::focusWidget();
    ASSERT_NE(first, nullptr) << state;
    QWidget *w = first;
    int stops = 0;
    do {
        const QImage focused = w->grab().toImage();
        QTest::keyClick(w, Qt::Key_Tab);
        QWidget *next = QApplication::focusWidget();
        ASSERT_NE(next, w) << state << ": Tab did not move from " << NameOf(w);
        EXPECT_NE(w->grab().toImage(), focused) << state << ": " << NameOf(w) << " shows no focus";
        w = next;
        ASSERT_LT(++stops, 20) << state << ": Tab never came back to " << NameOf(first);
    } while (w != first);
}

// The contrast of two colours as the accessibility guidelines count it: (L1 + 0.05) / (L2
// + 0.05) of their relative luminances, from 1 (the same) to 21 (black and white).
double Contrast(QRgb a, QRgb b)
{
    auto luminance = [](QRgb c) {
        auto channel = [](int v) {
            const double x = v / 255.0;
            return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A mark one can see: the pixels whose colour the focus changes by a contrast of at least
// 3 to 1 (the guidelines' bar for parts of a control), counted between the control's
// picture with the focus (given by Tab) and after the focus has moved to other.
int SeenFocusPixels(QWidget *w, QWidget *other)
{
    // The keyboard moves the focus in the window, which is when the marks show.
    other->setFocus(Qt::TabFocusReason);
    QTest::keyClick(other, Qt::Key_Tab);
    w->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(w->hasFocus()) << NameOf(w);
    const QImage focused = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    other->setFocus(Qt::TabFocusReason);
    const QImage unfocused = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (focused.size() != unfocused.size())
        return 0;
    int seen = 0;
    for (int y = 0; y < focused.height(); ++y)
        for (int x = 0; x < focused.width(); ++x)
            if (Contrast(focused.pixel(x, y), unfocused.pixel(x, y)) >= 3.0)
                ++seen;
    return seen;
}

// Enough of them to see: a dotted line along a small control's sides.
constexpr int kSeenFocusPixels = 24;

} // namespace

TEST(PaneFocus, StartsOnTheFolderFieldAndTabsInTheDialogsOrder)
{
    CPaneHarness h;
    CMainPaneDlg &p = h.pane();
    Activate(p);
    EXPECT_EQ(QApplication::focusWidget(), p.m_editFolder);
    // Space on the first control opens nothing.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(h.browserOpened, 0);
    ExpectTabSequence({p.m_btnBrowse, p.m_btnRecover, p.m_editFolder}, "no database");
    // Shift+Tab goes back the same way.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), p.m_btnRecover) << NameOf(QApplication::focusWidget());
}

TEST(PaneFocus, LoadedStateStartsOnTheTreeAndBackReturnsToTheFolderField)
{
    REQUIRE_FIXTURES();
    CPaneHarness h;
    CMainPaneDlg &p = h.pane();
    Activate(p);
    h.Recover(MySqlFolder());
    EXPECT_EQ(QApplication::focusWidget(), p.m_tree) << NameOf(QApplication::focusWidget());
    // The text pane shows (no table previewed yet); the list is hidden and skipped.
    ExpectTabSequence({p.m_btnBack, p.m_btnSave, p.m_editText}, "loaded");

    // With a table's rows in the list, the list follows the tree.
    h.ClickLabel(h.Item(QStringLiteral("db")));
    ASSERT_TRUE(p.m_listTable.isVisible());
    p.m_tree->setFocus();
    p.m_tree->setFocus();
    ExpectTabSequence({&p.m_listTable, p.m_btnBack, p.m_btnSave}, "previewing");

    p.OnBack();
    EXPECT_EQ(QApplication::focusWidget(), p.m_editFolder) << NameOf(QApplication::focusWidget());
}

TEST(PaneFocus, EveryTabStopShowsTheFocus)
{
    REQUIRE_FIXTURES();
    CPaneHarness h;
    CMainPaneDlg &p = h.pane();
    Activate(p);
    ExpectEveryTabStopShowsFocus("no database");

    // The text pane and the "Attributes" caption are stops too once a database is loaded.
    h.Recover(MySqlFolder());
    ASSERT_TRUE(p.m_editText->isVisible());
    ASSERT_EQ(QApplication::focusWidget(), p.m_tree);
    ExpectEveryTabStopShowsFocus("loaded");

    // With a table's rows in the list.
    h.ClickLabel(h.Item(QStringLiteral("db")));
    ASSERT_TRUE(p.m_listTable.isVisible());
    p.m_tree->setFocus();
    ExpectEveryTabStopShowsFocus("previewing");
}

TEST(FocusMarks, SeenOnEveryBackgroundOfEveryLook)
{
    REQUIRE_FIXTURES();
    CPaneHarness h;
    CMainPaneDlg &p = h.pane();
    Activate(p);
    h.Recover(MySqlFolder());
    // The tree's current item in its dark selection.
    h.ClickLabel(h.Item(QStringLiteral("db")));
    ASSERT_TRUE(p.m_tree->currentItem()->isSelected());
    for (int look = ID_VIEW_APPLOOK_2000; look <= ID_VIEW_APPLOOK_VS2008; ++look) {
        SCOPED_TRACE(look);
        ASSERT_TRUE(SetDefaultVisualManager(look));
        Activate(p);
        EXPECT_GE(SeenFocusPixels(p.m_tree, p.m_btnBack), kSeenFocusPixels);
        EXPECT_GE(SeenFocusPixels(p.m_btnBack, p.m_tree), kSeenFocusPixels);
        EXPECT_GE(SeenFocusPixels(p.m_btnSave, p.m_tree), kSeenFocusPixels);
        // The preview list's current cell, in its row's dark selection.
        EXPECT_GE(SeenFocusPixels(&p.m_listTable, p.m_tree), kSeenFocusPixels);
        // The Saving Mode dialog's radios, with a caption and without, in a dialog opened
        // in the look.
        CSavingModeDlg dlg;
        Activate(dlg);
        for (QRadioButton *radio : {dlg.m_radioMySQLSettings, dlg.m_radioCreateNew, dlg.m_radioExisting})
            EXPECT_GE(SeenFocusPixels(radio, dlg.m_editUser), kSeenFocusPixels) << NameOf(radio);
        dlg.m_radioBatchFileMode->click();
        EXPECT_GE(SeenFocusPixels(dlg.m_radioBatchFileMode, dlg.m_editFolder), kSeenFocusPixels);
        // Its buttons, the flat help link among them.
        for (QPushButton *button : {dlg.m_btnBrowse, dlg.m_lnkHelp, dlg.m_btnSave, dlg.m_btnCancel})
            EXPECT_GE(SeenFocusPixels(button, dlg.m_editFolder), kSeenFocusPixels) << NameOf(button);
    }
    SetDefaultVisualManager(kDefaultAppLook);
}

TEST(PaneFocus, AClickOnATableLeavesTheFocusInTheTree)
{
    REQUIRE_FIXTURES();
    CPaneHarness h;
    CMainPaneDlg &p = h.pane();
    Activate(p);
    h.Recover(MySqlFolder());
    QTreeWidgetItem *table = h.Item(QStringLiteral("db"));
    ASSERT_NE(table, nullptr);
    // Clicked as a user does: the tree is emptied and disabled for the new rows, and the
    // worker waits for its turn with the tree disabled.
    QTest::mouseClick(p.m_tree->viewport(), Qt::LeftButton, {}, p.m_tree->LabelRect(table).center());
    ASSERT_TRUE(CPaneHarness::WaitFor([&p] { return !p.IsWorkerRunning(); }));
    QCoreApplication::processEvents();
    ASSERT_TRUE(p.m_listTable.isVisible());
    ASSERT_GT(p.m_listTable.model()->rowCount(), 1);
    EXPECT_EQ(QApplication::focusWidget(), p.m_tree) << NameOf(QApplication::focusWidget());

    // Down moves in the tree, not in the preview's rows.
    const QModelIndex listCurrent = p.m_listTable.currentIndex();
    ASSERT_EQ(p.m_tree->currentItem(), table);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_NE(p.m_tree->currentItem(), table);
    EXPECT_EQ(p.m_listTable.currentIndex(), listCurrent);

    // A control the user chose while the tree was disabled keeps the focus.
    p.DisableTree();
    p.m_btnBack->setFocus();
    p.EnableTree();
    EXPECT_EQ(QApplication::focusWidget(), p.m_btnBack) << NameOf(QApplication::focusWidget());
}

TEST(PreviewInfoTip, ACutOffCellShowsItsWholeTextAndAFullOneNone)
{
    CTableListCtrl list;
    list.resize(400, 200);
    list.previewModel()->Clear();
    list.previewModel()->SetColumnNames({QStringLiteral("short"), QStringLiteral("long")});
    const QString longText = QStringLiteral("a value far wider than its column <b>not bold</b> & the rest");
    CPreviewRowBatch batch;
    batch.AddCell(std::string("ok"));
    batch.AddCell(longText.toStdString());
    batch.EndRow();
    list.previewModel()->AppendRows(std::move(batch));
    list.horizontalHeader()->resizeSection(0, 100);
    list.horizontalHeader()->resizeSection(1, 60);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));

    auto tipAt = [&list](int column) {
        QToolTip::hideText();
        EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, kTipGoneMs));
        const QRect cell = list.visualRect(list.model()->index(0, column));
        const QPoint pos = cell.center();
        QHelpEvent tip(QEvent::ToolTip, pos, list.viewport()->mapToGlobal(pos));
        QCoreApplication::sendEvent(list.viewport(), &tip);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    const QString cutTip = tipAt(1);
    // Shown as typed: the markup in the data is escaped, not applied.
    EXPECT_TRUE(cutTip.contains(longText.toHtmlEscaped())) << cutTip.toStdString();
    EXPECT_TRUE(tipAt(0).isEmpty()) << "a cell shown in full has no tip";
    // Widened until the text fits, the cell has no tip any more.
    list.horizontalHeader()->resizeSection(1, list.fontMetrics().horizontalAdvance(longText) + 40);
    EXPECT_TRUE(tipAt(1).isEmpty());
}

TEST(ToolTipStyle, BoldLabelSeparatorAndDescriptionAtMost200Wide)
{
    const QFont font = QToolTip::font();
    EXPECT_EQ(CToolTipStyle::Compose(QStringLiteral("Back... "), QString(), font),
              QStringLiteral("<nobr><b>Back...</b></nobr>"));
    const QString withDescription =
        CToolTipStyle::Compose(QStringLiteral("Save(Ctrl+S) "), QStringLiteral("Save MySQL Database Object(s)"), font);
    EXPECT_TRUE(withDescription.startsWith(QStringLiteral("<nobr><b>Save(Ctrl+S)</b></nobr><hr/>")))
        << withDescription.toStdString();
    EXPECT_TRUE(withDescription.contains(QStringLiteral("Save MySQL Database Object(s)")));
    // Markup in a label is text.
    EXPECT_EQ(CToolTipStyle::Compose(QStringLiteral("a<b"), QString(), font),
              QStringLiteral("<nobr><b>a&lt;b</b></nobr>"));

    // On screen: a button's tip and a tool button with a long description.
    InstallToolTipStyle();
    QWidget window;
    window.resize(300, 100);
    auto *button = new QPushButton(QStringLiteral("Back"), &window);
    button->setToolTip(QStringLiteral("Back... "));
    auto *tool = new QToolButton(&window);
    tool->move(100, 0);
    tool->setToolTip(QStringLiteral("Software Help"));
    tool->setStatusTip(QStringLiteral("Opens the help file of the program at its first page, which explains every "
                                      "step of recovering a damaged MyISAM database folder"));
    QPalette look = QApplication::palette();
    const QPalette previous = look;
    look.setColor(QPalette::ToolTipBase, QColor(216, 229, 242));
    look.setColor(QPalette::ToolTipText, QColor(10, 20, 90));
    QApplication::setPalette(look);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    auto hover = [](QWidget *w) {
        QToolTip::hideText();
        EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, kTipGoneMs));
        QHelpEvent tip(QEvent::ToolTip, QPoint(3, 3), w->mapToGlobal(QPoint(3, 3)));
        QCoreApplication::sendEvent(w, &tip);
        return QToolTip::text();
    };
    EXPECT_EQ(hover(button), QStringLiteral("<nobr><b>Back...</b></nobr>"));
    const QString toolTip = hover(tool);
    EXPECT_TRUE(toolTip.startsWith(QStringLiteral("<nobr><b>Software Help</b></nobr><hr/>"))) << toolTip.toStdString();
    QWidget *label = ShownTipLabel();
    ASSERT_NE(label, nullptr);
    // The description wraps at 200 pixels; the tip adds only its frame and margins.
    EXPECT_LE(label->width(), CToolTipStyle::kDescriptionWidth + 30) << label->width();
    EXPECT_GT(label->height(), 3 * QFontMetrics(QToolTip::font()).height()) << "the description wraps";
    // The colours are the look's.
    EXPECT_EQ(label->palette().color(QPalette::ToolTipBase), QColor(216, 229, 242));
    EXPECT_EQ(label->palette().color(QPalette::ToolTipText), QColor(10, 20, 90));
    QToolTip::hideText();
    QApplication::setPalette(previous);
}

namespace {

// How many lines a text takes in this font laid out at this width.
int LinesAtWidth(const QString &text, const QFont &font, int width)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        ++lines;
    }
    layout.endLayout();
    return lines;
}

} // namespace

TEST(ToolTipStyle, ATipTakesTheDescriptionWidthAndWrapsOnlyBeyondIt)
{
    InstallToolTipStyle();
    CPaneHarness h;
    CMainPaneDlg &p = h.pane();
    p.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&p));
    QFont bold = QToolTip::font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    const int limit = CToolTipStyle::kDescriptionWidth;

    // The pane's Browse, and a label far wider than the limit: each as wide as its text up
    // to the limit, and in as many lines as the text takes at the limit (one, where the
    // text is narrower), not in the narrow column a tip window picks for itself.
    QPushButton longer(QStringLiteral("x"), &p);
    longer.setToolTip(QStringLiteral("Please browse the folder that the recovered tables and their data files go to"));
    longer.show();
    for (QWidget *w : {static_cast<QWidget *>(p.m_btnBrowse), static_cast<QWidget *>(&longer)}) {
        const QString text = w->toolTip().trimmed();
        SCOPED_TRACE(text.toStdString());
        EXPECT_TRUE(HoverText(w).contains(text));
        QWidget *label = ShownTipLabel();
        ASSERT_NE(label, nullptr);
        const int natural = metrics.horizontalAdvance(text);
        const int lines = LinesAtWidth(text, bold, limit);
        EXPECT_GE(label->width(), std::min(natural, limit) - metrics.maxWidth()) << label->width();
        EXPECT_LE(label->width(), std::min(natural, limit) + 30) << label->width();
        EXPECT_LT(label->height(), (lines + 1) * metrics.lineSpacing()) << label->height() << " for " << lines;
        EXPECT_GE(label->height(), lines * metrics.lineSpacing()) << label->height() << " for " << lines;
    }
    QToolTip::hideText();
}

TEST(PreviewInfoTip, TipLinesFitTheRoomAndKeepEveryCharacter)
{
    const QFont font = QToolTip::font();
    const QFontMetrics metrics(font);
    const int line = metrics.lineSpacing();
    QString hex;
    for (int i = 0; i < 400; ++i)
        hex += QStringLiteral("0123456789abcdef");
    const QString words = QStringLiteral("a few words, then ") + hex.left(900) + QStringLiteral(" and words again");
    const QString lines =
        QStringLiteral("first line\r\nsecond ") + hex.left(300) + QStringLiteral("\n\nafter an empty line");
    struct Case
    {
        const char *name;
        QString text;
        QSize room;
    };
    const Case cases[] = {
        {"unbroken run, narrow screen", hex, QSize(300, 100000)},
        {"words around a long run", words, QSize(200, 100000)},
        {"the value's own lines", lines, QSize(400, 100000)},
        {"a wide screen keeps reading lines", hex, QSize(4000, 100000)},
        {"taller than the screen", hex, QSize(300, 6 * line)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList shown = CellTipLines(c.text, font, c.room);
        ASSERT_FALSE(shown.isEmpty());
        for (const QString &l : shown) {
            EXPECT_LE(metrics.horizontalAdvance(l.trimmed()), c.room.width()) << l.toStdString();
            EXPECT_LE(metrics.horizontalAdvance(l.trimmed()), metrics.averageCharWidth() * 80 + metrics.maxWidth());
        }
        EXPECT_LE(int(shown.size()) * line, c.room.height());
        const QString flat = QString(c.text).remove(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
        QString joined = shown.join(QString());
        if (joined.endsWith(QStringLiteral("...")) && !flat.endsWith(QStringLiteral("..."))) {
            joined.chop(3);
            EXPECT_TRUE(flat.startsWith(joined)) << "no character lost before the cut";
            EXPECT_GT(joined.size(), 0);
        } else {
            EXPECT_EQ(joined, flat) << "no character lost";
        }
    }
    // The value's own line ends stay line ends, the empty line too.
    const QStringList own = CellTipLines(lines, font, QSize(4000, 100000));
    ASSERT_GE(own.size(), 4);
    EXPECT_EQ(own.first(), QStringLiteral("first line"));
    EXPECT_EQ(own.last(), QStringLiteral("after an empty line"));
    EXPECT_TRUE(own.contains(QString()));
}

TEST(PreviewInfoTip, ALongValueWithoutSpacesWrapsAndStaysOnTheScreen)
{
    QString value;
    for (int i = 0; i < 150; ++i)
        value += QStringLiteral("0123456789abcdef");
    CTableListCtrl list;
    list.resize(400, 200);
    list.previewModel()->Clear();
    list.previewModel()->SetColumnNames({QStringLiteral("hash")});
    CPreviewRowBatch batch;
    batch.AddCell(value.toStdString());
    batch.EndRow();
    list.previewModel()->AppendRows(std::move(batch));
    list.horizontalHeader()->resizeSection(0, 120);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));

    const QPoint pos = list.visualRect(list.model()->index(0, 0)).center();
    const QString tip = HoverText(list.viewport(), pos);
    ASSERT_FALSE(tip.isEmpty());
    QWidget *label = ShownTipLabel();
    ASSERT_NE(label, nullptr);
    const QRect screen = label->screen()->geometry();
    EXPECT_TRUE(screen.contains(label->frameGeometry()))
        << "tip " << label->frameGeometry().x() << "," << label->frameGeometry().y() << " "
        << label->frameGeometry().width() << "x" << label->frameGeometry().height() << " on a screen "
        << screen.width() << "x" << screen.height();
    EXPECT_GT(label->height(), 3 * QFontMetrics(QToolTip::font()).height()) << "the value wraps";
    // Every character is in the tip, in its order.
    QTextDocument shown;
    shown.setHtml(tip);
    QString text = shown.toPlainText();
    text.remove(QLatin1Char('\n')).remove(QChar(0x2028));
    EXPECT_EQ(text, value);
    QToolTip::hideText();
}

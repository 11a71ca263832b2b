// What keyboard and mouse users meet in the main pane: where the focus starts and where
// Tab takes it in both states, the preview list's info tips on cut-off cells, and the look
// of the program's tooltips.
#include "app/tooltip_style.h"
#include "support/pane_harness.h"
#include "tablefiles/preview/preview_row_model.h"
#include "ui/color_edit.h"
#include "ui/object_tree_ctrl.h"

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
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
    const QFontMetrics metrics(QToolTip::font());
    EXPECT_EQ(CToolTipStyle::Compose(QStringLiteral("Back... "), QString(), metrics), QStringLiteral("<b>Back...</b>"));
    const QString withDescription =
        CToolTipStyle::Compose(QStringLiteral("Save(Ctrl+S) "), QStringLiteral("Save MySQL Database Object(s)"), metrics);
    EXPECT_TRUE(withDescription.startsWith(QStringLiteral("<b>Save(Ctrl+S)</b><hr/>"))) << withDescription.toStdString();
    EXPECT_TRUE(withDescription.contains(QStringLiteral("Save MySQL Database Object(s)")));
    // Markup in a label is text.
    EXPECT_EQ(CToolTipStyle::Compose(QStringLiteral("a<b"), QString(), metrics), QStringLiteral("<b>a&lt;b</b>"));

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
    EXPECT_EQ(hover(button), QStringLiteral("<b>Back...</b>"));
    const QString toolTip = hover(tool);
    EXPECT_TRUE(toolTip.startsWith(QStringLiteral("<b>Software Help</b><hr/>"))) << toolTip.toStdString();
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

// The rich label: its own line layout, vertical centring, text handed over from another
// thread, the window-text hook and bitmap drops.
#include "support/test_env.h"
#include "ui/rich_label.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>
#include <thread>

namespace {
// Every character is 10 pixels wide: widths in the cases below read as character counts.
int TenPerChar(const QString &s)
{
    return int(s.size()) * 10;
}

struct BreakCase
{
    const char *name;
    QString text;
    int width;
    QStringList lines;
};
} // namespace

TEST(ShellRichLabel, BreaksLinesAtLineEndsAndWords)
{
    const QString cr = QStringLiteral("\r"), lf = QStringLiteral("\n");
    const std::vector<BreakCase> cases = {
        {"CR LF splits", "a" + cr + lf + "b", 100, {"a", "b"}},
        {"two CR LF give an empty line", "a" + cr + lf + cr + lf + "b", 100, {"a", "", "b"}},
        {"CR LF at the end adds no line", "a" + cr + lf, 100, {"a"}},
        {"LF CR is a pair too", "a" + lf + cr + "b", 100, {"a", "b"}},
        {"a lone LF ends a line", "a" + lf + "b", 100, {"a", "b"}},
        {"a lone CR ends a line", "a" + cr + "b", 100, {"a", "b"}},
        {"fits on one line", "hello world", 110, {"hello world"}},
        {"long word is cut", "abcdefghij", 40, {"abcd", "efgh", "ij"}},
        // "abc d" fits (50), "abc de" does not: the line ends before the last space.
        {"break at the last space", "abc def", 50, {"abc", "def"}},
        // "abc " fits (40), "abc d" does not: the line keeps its trailing space.
        {"fitted prefix ends in a space", "abc def", 40, {"abc ", "def"}},
        {"several words", "one two three four", 90, {"one two", "three", "four"}},
        {"empty text", "", 100, {}},
        {"narrower than a character", "abc", 5, {"a", "b", "c"}},
        {"zero width draws nothing", "abc", 0, {}},
        {"negative width draws nothing", "abc", -20, {}},
    };
    for (const BreakCase &c : cases) {
        EXPECT_EQ(CRichLabel::BreakLines(c.text, c.width, TenPerChar), c.lines) << c.name;
    }
}

TEST(ShellRichLabel, LayoutEndsOnLongTextsWithRealFont)
{
    // A long multi-line text with a real font: every character is placed exactly once
    // (spaces at breaks and line ends aside), and the layout ends.
    QString text;
    for (int i = 0; i < 300; ++i)
        text += QStringLiteral("Table t%1 has %2 records\r\n").arg(i).arg(i * 7);
    const QFontMetrics fm(QApplication::font());
    const QStringList lines =
        CRichLabel::BreakLines(text, 120, [&fm](const QString &s) { return fm.horizontalAdvance(s); });
    ASSERT_GE(lines.size(), 300);
    QString joined = lines.join(QString());
    joined.remove(QLatin1Char(' '));
    QString expected = text;
    expected.remove(QLatin1Char(' ')).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    EXPECT_EQ(joined, expected);
    for (const QString &line : lines)
        EXPECT_TRUE(fm.horizontalAdvance(line) <= 120 || line.size() == 1) << line.toStdString();
}

TEST(ShellRichLabel, CentreImageStyleCentresTheBlock)
{
    // Three lines in a rectangle ten line heights high start three and a half lines down.
    EXPECT_EQ(CRichLabel::FirstLineTop(CRichLabel::StyleCenterImage, 0, 160, 3, 16), 56);
    EXPECT_EQ(CRichLabel::FirstLineTop(CRichLabel::StyleCenterImage, 0, 161, 3, 16), 56);
    EXPECT_EQ(CRichLabel::FirstLineTop(0, 0, 160, 3, 16), 0);
    // More lines than fit: the block starts above the top (integer division toward zero).
    EXPECT_EQ(CRichLabel::FirstLineTop(CRichLabel::StyleCenterImage, 0, 10, 3, 16), -19);
}

TEST(ShellRichLabel, SetTextFromAnotherThreadReachesThePaint)
{
    CRichLabel label;
    label.resize(200, 40);
    label.show();
    std::thread worker([&label] {
        for (int i = 1; i <= 20000; ++i)
            label.SetText(QStringLiteral("%1 records").arg(i));
    });
    // The UI thread keeps painting while the worker writes.
    while (label.text() != QStringLiteral("20000 records")) {
        QCoreApplication::processEvents();
        label.repaint();
    }
    worker.join();
    QCoreApplication::processEvents();
    EXPECT_EQ(label.text(), QStringLiteral("20000 records"));
    // SetText leaves the window text alone.
    EXPECT_TRUE(label.GetWindowText().isEmpty());
}

TEST(ShellRichLabel, WindowTextAfterSetTextWins)
{
    CRichLabel label;
    label.SetText(QStringLiteral("first"));
    label.SetWindowText(QStringLiteral("second"));
    EXPECT_EQ(label.text(), QStringLiteral("second"));
    EXPECT_EQ(label.GetWindowText(), QStringLiteral("second"));
}

TEST(ShellRichLabel, PaintsBackgroundAndText)
{
    CRichLabel label;
    label.resize(120, 30);
    label.SetBkColor(Qt::white, QColor(), 0);
    QImage empty = label.grab().toImage();
    EXPECT_EQ(empty.pixelColor(5, 5), QColor(Qt::white));
    EXPECT_EQ(empty.pixelColor(100, 25), QColor(Qt::white));
    label.SetText(QStringLiteral("XXXX"));
    const QImage withText = label.grab().toImage();
    bool dark = false;
    for (int y = 0; y < withText.height() && !dark; ++y)
        for (int x = 0; x < 60 && !dark; ++x)
            dark = withText.pixelColor(x, y).lightness() < 128;
    EXPECT_TRUE(dark) << "the text was not drawn";
}

TEST(ShellRichLabel, DroppedBitmapBecomesTheBackground)
{
    ScopedTempDir dir;
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QString bmp = dir.path() + QStringLiteral("/back.BMP");
    const QString png = dir.path() + QStringLiteral("/back.png");
    const QString broken = dir.path() + QStringLiteral("/broken.bmp");
    ASSERT_TRUE(red.save(bmp, "BMP"));
    ASSERT_TRUE(red.save(png, "PNG"));
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    f.close();

    CRichLabel label;
    label.resize(40, 20);
    label.SetBkColor(Qt::white);
    EXPECT_FALSE(label.DropFiles({png}));
    EXPECT_FALSE(label.DropFiles({bmp, bmp}));
    EXPECT_FALSE(label.DropFiles({broken}));
    EXPECT_FALSE(label.DropFiles({}));
    EXPECT_FALSE(label.hasBitmap());
    EXPECT_TRUE(label.DropFiles({bmp}));
    EXPECT_TRUE(label.hasBitmap());
    EXPECT_EQ(label.size(), QSize(40, 20));
    EXPECT_EQ(label.grab().toImage().pixelColor(20, 10), QColor(Qt::red));
}

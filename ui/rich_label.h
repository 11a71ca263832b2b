#pragma once
// An owner-drawn text label: keeps its own copy of the text, breaks it into lines itself
// (at line ends and at word boundaries to fit the width, expanding tabs) and paints a
// background colour, or a bitmap dropped onto it from the file manager.
//
// SetText may be called from any thread (the record worker writes the running count into
// it for every row): the text is handed over under a short lock and the repaint is carried
// over to the UI thread, at most one pending repaint at a time.
#include <QColor>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

class CRichLabel : public QWidget
{
    Q_OBJECT
public:
    // Style bits that steer the layout (those of a classic static control).
    enum : std::uint32_t {
        StyleCenter = 0x1,
        StyleRight = 0x2,
        StyleNoPrefix = 0x80,
        StyleCenterImage = 0x200,
        StyleEndEllipsis = 0x4000,
        StylePathEllipsis = 0x8000,
        StyleWordEllipsis = 0xC000,
    };

    explicit CRichLabel(QWidget *parent = nullptr);
    ~CRichLabel() override;

    // Any thread. The label shows text at its next paint; the window text stays as it was.
    void SetText(const QString &text);
    // UI thread: the window text; the label shows it too (the last of SetText and
    // SetWindowText wins).
    void SetWindowText(const QString &text);
    QString GetWindowText() const { return m_strWindowText; }
    // The text that painting draws.
    QString text() const;
    // UI thread: the height the text's lines take at width, in the label's font (a line
    // height for each line it breaks into).
    int TextHeight(int width) const;

    void SetBkColor(const QColor &back, const QColor &gradient = QColor(), int fillMode = 0);
    QColor backColour() const { return m_crBack; }
    QColor textColour() const { return m_crText; }

    // Exactly one file whose name ends in ".bmp" (any case) that loads as a picture becomes
    // the background; anything else changes nothing. Returns whether it was taken.
    bool DropFiles(const QStringList &paths);
    bool hasBitmap() const { return m_bHasBitmap; }

    // The line layout: lines of text no wider than width, as measured by measure. CR LF and
    // LF CR end a line, and so does a lone CR or LF. A word longer than the width is cut
    // after the last character that fits; at least one character goes on each line. A width
    // of 0 or less gives no lines.
    static QStringList BreakLines(const QString &text, int width, const std::function<int(const QString &)> &measure);
    // The top of the first line: with the centre-image style the block of lines is centred
    // in a rectangle whose top is 0, otherwise it starts at top.
    static int FirstLineTop(std::uint32_t style, int top, int bottom, int lineCount, int lineHeight);

signals:
    // UI thread: SetText gave the label a text (it is repainted next); an owner that sizes
    // the label to its lines sizes it again.
    void TextSet();

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void RequestRepaint();
    void DrawWrappedText(QPainter &painter, const QRect &rect, const QString &text);
    // The text's lines at width, as painting breaks them.
    static QStringList Lines(const QFontMetrics &fm, const QString &text, int width);

    mutable std::mutex m_textMutex;
    QString m_strText;
    QString m_strWindowText;
    std::atomic<bool> m_repaintPending{false};

    QColor m_crText;
    QColor m_crBack;
    QColor m_crGradient;
    int m_nFillMode = 0;
    // The classic static control's style bits that steer the layout; no label here sets any.
    std::uint32_t m_dwSavedStyle = 0;

    bool m_bHasBitmap = false;
    QPixmap m_bitmap;
};

/*
 * A painted label whose text can be set from any thread: the text is kept under a mutex, and
 * repaints requested from other threads are merged into one queued call. Painting fills the
 * background, stretches a dropped bitmap over the widget when one is set, and draws the text
 * broken into lines by BreakLines, aligned and elided as the saved style bits ask. Dropping
 * exactly one local .bmp file sets that bitmap.
 */
#include "ui/rich_label.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMetaObject>
#include <QMimeData>
#include <QPainter>
#include <QThread>
#include <QUrl>

namespace {
bool IsLineEnd(QChar c)
{
    return c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

// True only when the text after the last dot is .bmp in any case, e.g. "a.BMP". A name with no
// dot, or "dir.bmp/x", fails.
bool IsBitmapName(const QString &path)
{
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 && path.mid(dot).compare(QLatin1String(".bmp"), Qt::CaseInsensitive) == 0;
}
} // namespace

CRichLabel::CRichLabel(QWidget *parent) : QWidget(parent)
{
    m_crText = palette().color(QPalette::WindowText);
    m_crBack = palette().color(QPalette::Button);
    m_crGradient = m_crBack;
    // paintEvent fills the whole rectangle with m_crBack before drawing anything else, so Qt does
    // not need to erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAcceptDrops(true);
}

CRichLabel::~CRichLabel() = default;

void CRichLabel::SetText(const QString &text)
{
    {
        // The mutex lets a worker set the text while paintEvent reads it through text().
        std::lock_guard<std::mutex> lock(m_textMutex);
        m_strText = text;
    }
    RequestRepaint();
}

void CRichLabel::SetWindowText(const QString &text)
{
    m_strWindowText = text;
    SetText(text);
}

QString CRichLabel::text() const
{
    std::lock_guard<std::mutex> lock(m_textMutex);
    return m_strText;
}

void CRichLabel::RequestRepaint()
{
    if (QThread::currentThread() == thread()) {
        update();
        emit TextSet();
        return;
    }
    // Coalesced: a worker writing a count per row must not flood the event queue.
    if (m_repaintPending.exchange(true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The flag is cleared before the repaint, so a text set after this point queues a new
            // repaint instead of being dropped.
            m_repaintPending = false;
            update();
            emit TextSet();
        },
        Qt::QueuedConnection);
}

void CRichLabel::SetBkColor(const QColor &back, const QColor &gradient, int fillMode)
{
    m_crBack = back;
    m_crGradient = gradient;
    m_nFillMode = fillMode;
    update();
}

bool CRichLabel::DropFiles(const QStringList &paths)
{
    // Exactly one path is required, so a drop of several files, or of one local file plus a
    // non-local URL (an empty path), is refused.
    if (paths.size() != 1 || !IsBitmapName(paths.front()))
        return false;
    QPixmap pixmap;
    // A file that fails to load leaves any earlier bitmap in place.
    if (!pixmap.load(paths.front()) || pixmap.isNull())
        return false;
    m_bitmap = pixmap;
    m_bHasBitmap = true;
    update();
    return true;
}

QStringList CRichLabel::BreakLines(const QString &text, int width,
                                   const std::function<int(const QString &)> &measure)
{
    QStringList lines;
    // A width of 0 or less gives no lines, so nothing is drawn and TextHeight returns 0.
    if (width <= 0)
        return lines;
    const qsizetype n = text.size();
    qsizetype start = 0;
    while (start < n) {
        // The stretch up to the next line end is laid out on its own.
        qsizetype end = start;
        while (end < n && !IsLineEnd(text[end]))
            ++end;
        qsizetype pos = start;
        do {
            const QStringView rest = QStringView(text).mid(pos, end - pos);
            if (rest.isEmpty()) {
                lines.append(QString());
                break;
            }
            if (measure(rest.toString()) <= width) {
                lines.append(rest.toString());
                break;
            }
            // The longest prefix that fits; widths grow with the prefix, so search for it.
            qsizetype lo = 0, hi = rest.size() - 1; // the whole rest does not fit
            while (lo < hi) {
                const qsizetype mid = (lo + hi + 1) / 2;
                if (measure(rest.left(mid).toString()) <= width)
                    lo = mid;
                else
                    hi = mid - 1;
            }
            const QStringView fitted = rest.left(lo);
            if (fitted.isEmpty()) {
                // Not even one character fits: one character per line keeps the walk going.
                lines.append(rest.left(1).toString());
                pos += 1;
                continue;
            }
            // The line breaks at the last space of the fitted part and drops that space: "hello
            // wo" gives "hello", and the next line starts at "world". With no space, or when the
            // part already ends at one, the whole part is taken.
            const qsizetype lastSpace = fitted.lastIndexOf(QLatin1Char(' '));
            if (lastSpace < 0 || fitted.endsWith(QLatin1Char(' '))) {
                lines.append(fitted.toString());
                pos += fitted.size();
            } else {
                lines.append(fitted.left(lastSpace).toString());
                pos += lastSpace + 1;
            }
        } while (pos < end);
        // For text ending with a line end, the next start equals n, so no empty last line is
        // added.
        if (end >= n)
            break;
        // CR LF and LF CR are one line end; a lone CR or LF is one too.
        qsizetype next = end + 1;
        // Two equal ends such as LF LF are two breaks, so the empty stretch between them becomes
        // an empty line.
        if (next < n && IsLineEnd(text[next]) && text[next] != text[end])
            ++next;
        start = next;
    }
    return lines;
}

int CRichLabel::FirstLineTop(std::uint32_t style, int top, int bottom, int lineCount, int lineHeight)
{
    // With StyleCenterImage the result is half of what the lines leave free between top and
    // bottom; e.g. top 0, bottom 100 and three lines of 20 give (100 - 60 - 0) / 2 = 20. Otherwise
    // the first line starts at top.
    if (style & StyleCenterImage) {
        const int free = bottom - lineCount * lineHeight - top;
        return free / 2;
    }
    return top;
}

// A line's width as painting sets it (tabs expanded where the text has any).
static std::function<int(const QString &)> RichLabelMeasure(const QFontMetrics &fm, bool tabs)
{
    return [&fm, tabs](const QString &s) {
        // Tab widths depend on position, so a line with tabs is measured by laying it out, tabs
        // expanded, in a very large rectangle.
        if (tabs && s.contains(QLatin1Char('\t')))
            return fm.boundingRect(QRect(0, 0, 1 << 20, 1 << 10), Qt::TextExpandTabs | Qt::TextSingleLine, s).width();
        return fm.horizontalAdvance(s);
    };
}

QStringList CRichLabel::Lines(const QFontMetrics &fm, const QString &text, int width)
{
    return BreakLines(text, width, RichLabelMeasure(fm, text.contains(QLatin1Char('\t'))));
}

int CRichLabel::TextHeight(int width) const
{
    const QFontMetrics fm(font());
    return static_cast<int>(Lines(fm, text(), width).size()) * fm.height();
}

void CRichLabel::DrawWrappedText(QPainter &painter, const QRect &rect, const QString &text)
{
    const bool tabs = text.contains(QLatin1Char('\t'));
    const QFontMetrics fm = painter.fontMetrics();
    const auto measure = RichLabelMeasure(fm, tabs);
    const QStringList lines = Lines(fm, text, rect.width());
    if (lines.isEmpty())
        return;
    int flags = Qt::AlignTop | Qt::TextSingleLine;
    if (m_dwSavedStyle & StyleRight)
        flags |= Qt::AlignRight;
    else if (m_dwSavedStyle & StyleCenter)
        flags |= Qt::AlignHCenter;
    else
        flags |= Qt::AlignLeft;
    if (tabs)
        flags |= Qt::TextExpandTabs;
    const bool elide = (m_dwSavedStyle & StyleWordEllipsis) != 0;
    const int h = fm.height();
    const int top = FirstLineTop(m_dwSavedStyle, rect.top(), rect.top() + rect.height(), int(lines.size()), h);
    for (int i = 0; i < lines.size(); ++i) {
        const int y = top + i * h;
        if (y > rect.bottom())
            break;
        QString line = lines[i];
        // Lines are elided only under StyleWordEllipsis. When all StylePathEllipsis bits are set
        // the middle is cut, otherwise the end is cut.
        if (elide && measure(line) > rect.width())
            line = fm.elidedText(line, (m_dwSavedStyle & StylePathEllipsis) == StylePathEllipsis ? Qt::ElideMiddle
                                                                                                  : Qt::ElideRight,
                                 rect.width());
        painter.drawText(QRect(rect.left(), y, rect.width(), rect.bottom() - y + 1), flags, line);
    }
}

void CRichLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect r = rect();
    painter.fillRect(r, m_crBack);
    // The bitmap is stretched over the whole widget, beneath the text.
    if (m_bHasBitmap && m_bitmap.width() > 1 && m_bitmap.height() > 1)
        painter.drawPixmap(r, m_bitmap, QRect(0, 0, m_bitmap.width() - 1, m_bitmap.height() - 1));
    painter.setFont(font());
    painter.setPen(m_crText);
    DrawWrappedText(painter, r, text());
}

void CRichLabel::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Line breaks depend on the font, so a font change repaints.
    if (event->type() == QEvent::FontChange)
        update();
}

void CRichLabel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The width decides where lines break, so each resize repaints.
    update();
}

static QStringList LocalPaths(const QMimeData *mime)
{
    QStringList paths;
    if (mime == nullptr || !mime->hasUrls())
        return paths;
    for (const QUrl &url : mime->urls())
        paths.append(url.isLocalFile() ? url.toLocalFile() : QString());
    return paths;
}

void CRichLabel::dragEnterEvent(QDragEnterEvent *event)
{
    // Any drag carrying URLs is accepted here; the file check waits for the drop.
    if (event->mimeData() != nullptr && event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CRichLabel::dropEvent(QDropEvent *event)
{
    DropFiles(LocalPaths(event->mimeData()));
    event->acceptProposedAction();
}

/*
 * Maps look ids to one of seven manager kinds. Each kind has a Qt style name and a palette.
 * SetDefaultVisualManager records the kind and, when a QApplication exists, installs the style,
 * the palette and the button focus marks. The program's own look also paints the toolbar: Place
 * works out where the banner picture and the stretched band go, and FillBarBackground loads and
 * draws them.
 */
#include "app/visual_manager.h"

#include "app/button_focus_marks.h"
#include "ui/ui_resources.h"

#include <QApplication>
#include <QColor>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

namespace {
// Stays Default until SetDefaultVisualManager accepts an id; CurrentVisualManager reports it.
VisualManagerKind g_current = VisualManagerKind::Default;

// Derives every role from four or five base colours, so each look only names those. The 3D shades
// come from button, and the alternate rows from window.
QPalette MakePalette(QColor window, QColor button, QColor base, QColor highlight, QColor text = Qt::black)
{
    QPalette p;
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::Button, button);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window.lighter(104));
    p.setColor(QPalette::Highlight, highlight);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Text, text);
    // Tooltips in the look's own colours: its button colour lightened halfway to white, and
    // its text colour.
    p.setColor(QPalette::ToolTipBase, QColor((button.red() + 255) / 2, (button.green() + 255) / 2,
                                             (button.blue() + 255) / 2));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::Light, button.lighter(150));
    p.setColor(QPalette::Midlight, button.lighter(115));
    p.setColor(QPalette::Mid, button.darker(130));
    p.setColor(QPalette::Dark, button.darker(160));
    p.setColor(QPalette::Shadow, button.darker(300));
    // Disabled text is the same grey in every look, whatever its text colour.
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(128, 128, 128));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(128, 128, 128));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(128, 128, 128));
    // A disabled field takes the window's colour, as a classic disabled edit does: in white
    // an empty one (a password, a new database's name) looks as if it took typing.
    p.setColor(QPalette::Disabled, QPalette::Base, window);
    return p;
}

// Seven fixed colour sets. Only Zarnic2007 overrides the black text.
QPalette PaletteFor(VisualManagerKind kind)
{
    switch (kind) {
    case VisualManagerKind::Default:
        return MakePalette(QColor(212, 208, 200), QColor(212, 208, 200), Qt::white, QColor(10, 36, 106));
    case VisualManagerKind::XP:
        return MakePalette(QColor(239, 237, 232), QColor(230, 228, 220), Qt::white, QColor(49, 106, 197));
    case VisualManagerKind::Office2003:
        return MakePalette(QColor(196, 218, 250), QColor(220, 234, 252), Qt::white, QColor(75, 124, 212));
    case VisualManagerKind::WinXP:
        return MakePalette(QColor(236, 233, 216), QColor(236, 233, 216), Qt::white, QColor(49, 106, 197));
    case VisualManagerKind::VS2005:
        return MakePalette(QColor(240, 239, 232), QColor(220, 218, 213), Qt::white, QColor(193, 210, 238));
    case VisualManagerKind::Zarnic2007:
        return MakePalette(QColor(216, 229, 242), QColor(227, 239, 255), Qt::white, QColor(51, 94, 168),
                           QColor(21, 66, 139));
    case VisualManagerKind::VS2008:
        return MakePalette(QColor(233, 236, 238), QColor(207, 214, 229), Qt::white, QColor(51, 153, 255));
    }
    // Reached only for a value outside the enum's seven kinds.
    return QApplication::style()->standardPalette();
}
} // namespace

// kind may be null to only test an id. Four ids select the same Zarnic2007 kind.
bool VisualManagerForLook(int id, VisualManagerKind *kind)
{
    VisualManagerKind k;
    switch (id) {
    case ID_VIEW_APPLOOK_2000: k = VisualManagerKind::Default; break;
    case ID_VIEW_APPLOOK_XP: k = VisualManagerKind::XP; break;
    case ID_VIEW_APPLOOK_2003: k = VisualManagerKind::Office2003; break;
    case ID_VIEW_APPLOOK_WIN_XP: k = VisualManagerKind::WinXP; break;
    case ID_VIEW_APPLOOK_VS2005: k = VisualManagerKind::VS2005; break;
    case ID_VIEW_APPLOOK_2007_1:
    case ID_VIEW_APPLOOK_2007_2:
    case ID_VIEW_APPLOOK_2007_3:
    case ID_VIEW_APPLOOK_2007_4: k = VisualManagerKind::Zarnic2007; break;
    case ID_VIEW_APPLOOK_VS2008: k = VisualManagerKind::VS2008; break;
    default: return false;
    }
    if (kind != nullptr)
        *kind = k;
    return true;
}

const char *VisualManagerStyleName(VisualManagerKind kind)
{
    switch (kind) {
    case VisualManagerKind::Default:
    // Only these two kinds use the Windows style; all others use Fusion.
    case VisualManagerKind::WinXP: return "Windows";
    default: return "Fusion";
    }
}

bool SetDefaultVisualManager(int id)
{
    VisualManagerKind kind;
    if (!VisualManagerForLook(id, &kind))
        return false;
    // Recorded even without a QApplication (a core application only), so the kind is known before
    // any widget exists.
    g_current = kind;
    if (qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr) {
        const QString styleName = QString::fromLatin1(VisualManagerStyleName(kind));
        // The style is only replaced when its name differs, so choosing the same look again keeps
        // the current style object. If the factory does not know the name, the old style stays.
        if (QApplication::style() == nullptr ||
            QApplication::style()->name().compare(styleName, Qt::CaseInsensitive) != 0) {
            if (QStyle *style = QStyleFactory::create(styleName))
                QApplication::setStyle(style);
        }
        // The palette is reset on every call, after any style change.
        QApplication::setPalette(PaletteFor(kind));
        InstallButtonFocusMarks();
    }
    return true;
}

VisualManagerKind CurrentVisualManager()
{
    return g_current;
}

QColor CZarnicBCGPVisualManager2007::BarColour()
{
    return QColor(216, 229, 242);
}

// Example: r = (0,0,800,60) and A is 300x50. right = 800 and bottom = 60, so A goes to
// (500,11,300,50), one row lower than the bands. B1 is (0,10,500,50). B2 is (0,10,217,50), because
// right >= 300. When the bar is narrower than A, B1 stays empty and B2 spans the full width.
CZarnicBCGPVisualManager2007::Placement CZarnicBCGPVisualManager2007::Place(const QRect &r, QSize a, QSize b)
{
    Q_UNUSED(b);
    Placement p;
    const int right = r.left() + r.width(); // exclusive right edge
    const int bottom = r.top() + r.height();
    p.a = QRect(right - a.width(), bottom - a.height() + 1, a.width(), a.height());
    const int bandWidth = right - a.width();
    if (bandWidth > 0)
        p.bandB1 = QRect(0, bottom - a.height(), bandWidth, a.height());
    p.bandB2 = QRect(0, bottom - a.height(), right >= a.width() ? 217 : right, a.height());
    return p;
}

bool CZarnicBCGPVisualManager2007::FillBarBackground(QPainter &painter, QWidget *bar, const QRect &client,
                                                     bool isMenuOrStatusBar, bool isToolBar)
{
    // The menu and status bars are left to the style. Returning false tells the caller nothing was
    // drawn.
    if (isMenuOrStatusBar || bar == nullptr)
        return false;
    const QRect r = bar->rect();
    if (isToolBar)
        painter.fillRect(client, BarColour());
    InitUiResources();
    // QPixmap::load goes through the pixmap cache, so repeated paints do not decode again.
    QPixmap a;
    QPixmap b;
    a.load(QStringLiteral(":/res/toolbar_banner.png"));
    b.load(QStringLiteral(":/res/toolbar_band.png"));
    // Without both pictures only the toolbar fill remains, yet it still counts as painted.
    if (a.isNull() || b.isNull())
        return true;
    const Placement p = Place(r, a.size(), b.size());
    // B is shorter than A: its source is clamped to B's own rows and stretched to A's height.
    const QRect sourceB(0, 0, b.width(), b.height());
    painter.drawPixmap(p.a.topLeft(), a);
    if (!p.bandB1.isEmpty())
        painter.drawPixmap(p.bandB1, b, sourceB);
    // B2 is drawn after B1 and covers the left end of it.
    if (!p.bandB2.isEmpty())
        painter.drawPixmap(p.bandB2, b, sourceB);
    return true;
}

#pragma once
// The program's looks. Each look id (32833 to 32842) maps to a Qt style and a palette that
// differ visibly; 32838 to 32841 are the program's own look, which also paints the
// toolbar's background with two pictures of its own.
#include <QColor>
#include <QRect>
#include <QSize>

class QPainter;
class QWidget;

enum AppLookId : int {
    ID_VIEW_APPLOOK_2000 = 32833,
    ID_VIEW_APPLOOK_XP = 32834,
    ID_VIEW_APPLOOK_2003 = 32835,
    ID_VIEW_APPLOOK_WIN_XP = 32836,
    ID_VIEW_APPLOOK_VS2005 = 32837,
    ID_VIEW_APPLOOK_2007_1 = 32838,
    ID_VIEW_APPLOOK_2007_2 = 32839,
    ID_VIEW_APPLOOK_2007_3 = 32840,
    ID_VIEW_APPLOOK_2007_4 = 32841,
    ID_VIEW_APPLOOK_VS2008 = 32842,
};
inline constexpr int kDefaultAppLook = ID_VIEW_APPLOOK_2007_1;
inline bool IsAppLookId(int id) { return id >= ID_VIEW_APPLOOK_2000 && id <= ID_VIEW_APPLOOK_VS2008; }

// Which manager draws the bars now.
enum class VisualManagerKind { Default, XP, Office2003, WinXP, VS2005, Zarnic2007, VS2008 };
// The manager a look id selects; false for an id outside the range (the manager stays).
bool VisualManagerForLook(int id, VisualManagerKind *kind);
// Makes the manager of this look current: the application's style and palette change.
// An id outside the range changes nothing and returns false.
bool SetDefaultVisualManager(int id);
VisualManagerKind CurrentVisualManager();
// The Qt style the current manager uses ("Fusion" or "Windows").
const char *VisualManagerStyleName(VisualManagerKind kind);

// The program's own look: the toolbar's background.
class CZarnicBCGPVisualManager2007
{
public:
    // Fills a bar's background. isMenuOrStatusBar: the menu bar and the status bar keep the
    // style's own fill (returns false, nothing drawn). For any other bar: the toolbar gets the
    // bar colour first; then picture A at the right end, picture B stretched over the band
    // to its left and once more from the left edge. Returns true when it painted.
    static bool FillBarBackground(QPainter &painter, QWidget *bar, const QRect &client, bool isMenuOrStatusBar,
                                  bool isToolBar);
    // The bar colour, RGB(216, 229, 242).
    static QColor BarColour();

    // Where the two pictures go for a bar whose client rectangle is r (picture sizes a, b):
    // A's target; B's first band (empty when the bar is narrower than A); B's second band.
    struct Placement
    {
        QRect a;
        QRect bandB1;
        QRect bandB2;
    };
    static Placement Place(const QRect &r, QSize a, QSize b);
};

#include "app/button_focus_marks.h"

#include "app/visual_manager.h"
#include "saving/focus_mark.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <cstring>

namespace {

class CButtonFocusMarks : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || m_bPainting)
            return false;
        auto *button = qobject_cast<QAbstractButton *>(watched);
        if (button == nullptr || qobject_cast<QRadioButton *>(button) != nullptr ||
            qobject_cast<QCheckBox *>(button) != nullptr)
            return false;
        // As the styles do: the mark shows once the keyboard has moved the focus in the window.
        if (!button->hasFocus() || !button->window()->testAttribute(Qt::WA_KeyboardFocusChange))
            return false;
        // The Windows style's own dotted mark, in the colour opposite to the button's, is
        // seen everywhere.
        if (std::strcmp(VisualManagerStyleName(CurrentVisualManager()), "Fusion") != 0)
            return false;
        // The button paints itself first (this same paint event, passed on), then the mark
        // goes on top.
        m_bPainting = true;
        QCoreApplication::sendEvent(button, event);
        m_bPainting = false;
        auto *push = qobject_cast<QPushButton *>(button);
        const bool flat = push != nullptr && push->isFlat();
        QPainter painter(button);
        DrawFocusMark(painter, flat ? button->rect() : button->rect().adjusted(3, 3, -3, -3),
                      button->palette().color(flat ? button->backgroundRole() : QPalette::Button));
        return true;
    }

private:
    bool m_bPainting = false;
};

} // namespace

void InstallButtonFocusMarks()
{
    static CButtonFocusMarks *marks = nullptr;
    if (marks != nullptr || qobject_cast<QApplication *>(QCoreApplication::instance()) == nullptr)
        return;
    marks = new CButtonFocusMarks(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(marks);
}

/*
 * Builds a panel of collapsible groups. Each CTaskPanelGroup stacks a bold tool-button caption
 * over a body of plain labels, and a click on the caption shows or hides the body. CTaskPanel
 * keeps its groups in a column above a trailing stretch, and in m_groups in the order they were
 * added.
 */
#include "ui/task_panel.h"

#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

CTaskPanelGroup::CTaskPanelGroup(int id, const QString &caption, QWidget *parent) : QWidget(parent), m_nId(id)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_header = new QToolButton(this);
    m_header->setObjectName(QStringLiteral("header"));
    m_header->setText(caption);
    m_header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_header->setArrowType(Qt::DownArrow);
    m_header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_header->setAutoRaise(true);
    QFont bold = m_header->font();
    bold.setBold(true);
    m_header->setFont(bold);
    // The caption is a Tab stop: with the keyboard focus it shows a dotted frame (the frame
    // is there in the caption's own colour otherwise, so the text does not move).
    m_header->setStyleSheet(QStringLiteral("QToolButton { background: rgb(214, 232, 250); color: rgb(33, 66, 132);"
                                           " border: 1px solid rgb(214, 232, 250); padding: 2px; text-align: left; }"
                                           "QToolButton:focus { border: 1px dotted rgb(33, 66, 132); }"));
    layout->addWidget(m_header);
    m_body = new QWidget(this);
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(10, 4, 4, 4);
    m_bodyLayout->setSpacing(2);
    layout->addWidget(m_body);
    // Clicks toggle only while the group is expandable; SetExpanded applies whatever it is given,
    // so code can still collapse a group that is not expandable.
    connect(m_header, &QToolButton::clicked, this, [this] {
        if (m_bExpandable)
            SetExpanded(!m_bExpanded);
    });
}

QString CTaskPanelGroup::caption() const
{
    return m_header->text();
}

void CTaskPanelGroup::SetExpandable(bool expandable)
{
    m_bExpandable = expandable;
}

void CTaskPanelGroup::SetExpanded(bool expanded)
{
    m_bExpanded = expanded;
    // Hiding the body lets the outer layout close up its space; the arrow points right while the
    // group is collapsed.
    m_body->setVisible(expanded);
    m_header->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
}

void CTaskPanelGroup::AddTextItem(const QString &caption)
{
    m_items << caption;
    auto *label = new QLabel(caption, m_body);
    // Plain text, so a caption containing markup shows literally.
    label->setTextFormat(Qt::PlainText);
    m_bodyLayout->addWidget(label);
}

CTaskPanel::CTaskPanel(QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(255, 255, 255));
    setPalette(p);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(4, 4, 4, 4);
    // The stretch stays last and pushes the groups to the top.
    m_layout->addStretch(1);
}

CTaskPanelGroup *CTaskPanel::AddGroup(int id, const QString &caption)
{
    auto *group = new CTaskPanelGroup(id, caption, this);
    // Groups are inserted before the stretch: in an empty panel count() is 1, so the first group
    // goes to index 0.
    m_layout->insertWidget(m_layout->count() - 1, group);
    m_groups.push_back(group);
    return group;
}

void CTaskPanel::RemoveAllGroups()
{
    for (CTaskPanelGroup *group : m_groups) {
        m_layout->removeWidget(group);
        // deleteLater frees the group, with its labels, once control returns to the event loop;
        // hiding it makes it vanish at once in the meantime.
        group->deleteLater();
        group->hide();
    }
    m_groups.clear();
}

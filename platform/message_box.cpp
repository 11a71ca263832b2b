#include "platform/message_box.h"

#include "platform/ui_thread.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>

namespace {
std::mutex g_responderMutex;
MessageBoxResponder g_responder;

int ShowRealBox(const MessageBoxRequest &request)
{
    if (qobject_cast<QApplication *>(QCoreApplication::instance()) == nullptr)
        return request.buttons == MsgButtons::YesNo || request.buttons == MsgButtons::YesNoCancel ? IDNO : IDOK;
    int result = IDOK;
    RunOnUiThreadBlocking([&] {
        const std::unique_ptr<QMessageBox> box = BuildMessageBox(request);
        switch (box->exec()) {
        case QMessageBox::Yes: result = IDYES; break;
        case QMessageBox::No: result = IDNO; break;
        case QMessageBox::Cancel: result = IDCANCEL; break;
        default: result = IDOK; break;
        }
    });
    return result;
}
// A box is as wide as its text needs, and a short text makes a box whose title bar is too
// narrow for the program's name: the window manager then cuts the title in the middle. The
// box is kept at least as wide as its title needs in a bold title font, with room for the
// title bar's icon and buttons. (The box sizes itself from its layout each time it is
// shown, so the width goes in as a spacer of the layout, after the box is set up.)
void KeepTitleWhole(QMessageBox &box)
{
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    if (grid == nullptr)
        return;
    grid->addItem(new QSpacerItem(MessageBoxTitleWidth(box.windowTitle()), 0, QSizePolicy::Minimum,
                                  QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

} // namespace

int MessageBoxTitleWidth(const QString &title)
{
    QFont font = QApplication::font();
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(title) + kTitleBarControlsWidth;
}

std::unique_ptr<QMessageBox> BuildMessageBox(const MessageBoxRequest &request)
{
    auto box = std::make_unique<QMessageBox>();
    // A box shows its text as it is: a server's message that quotes SQL with "<" in it
    // would otherwise be taken for markup and shown cut or mangled.
    box->setTextFormat(Qt::PlainText);
    box->setText(request.text);
    box->setWindowTitle(request.caption.isEmpty() ? QStringLiteral("Dravolin for MySQL Database") : request.caption);
    switch (request.icon) {
    case MsgIcon::None: box->setIcon(QMessageBox::NoIcon); break;
    case MsgIcon::Error: box->setIcon(QMessageBox::Critical); break;
    case MsgIcon::Warning: box->setIcon(QMessageBox::Warning); break;
    case MsgIcon::Information: box->setIcon(QMessageBox::Information); break;
    case MsgIcon::Question: box->setIcon(QMessageBox::Question); break;
    }
    switch (request.buttons) {
    case MsgButtons::Ok: box->setStandardButtons(QMessageBox::Ok); break;
    case MsgButtons::OkCancel: box->setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case MsgButtons::YesNo: box->setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case MsgButtons::YesNoCancel:
        box->setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    KeepTitleWhole(*box);
    return box;
}

int ShowMessageBox(const QString &text, MsgIcon icon, MsgButtons buttons, const QString &caption)
{
    MessageBoxRequest request{text, icon, buttons, caption};
    MessageBoxResponder responder;
    {
        std::lock_guard<std::mutex> lock(g_responderMutex);
        responder = g_responder;
    }
    return responder ? responder(request) : ShowRealBox(request);
}

MessageBoxResponder SetMessageBoxResponder(MessageBoxResponder responder)
{
    std::lock_guard<std::mutex> lock(g_responderMutex);
    MessageBoxResponder previous = std::move(g_responder);
    g_responder = std::move(responder);
    return previous;
}

const char *MsgIconName(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::None: return "none";
    case MsgIcon::Error: return "error";
    case MsgIcon::Warning: return "warning";
    case MsgIcon::Information: return "information";
    case MsgIcon::Question: return "question";
    }
    return "none";
}

CScriptedMessageBoxes::CScriptedMessageBoxes()
{
    m_previous = SetMessageBoxResponder([this](const MessageBoxRequest &r) { return Respond(r); });
}

CScriptedMessageBoxes::~CScriptedMessageBoxes()
{
    SetMessageBoxResponder(m_previous);
}

void CScriptedMessageBoxes::Answer(const QString &textPrefix, int result)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_answers.emplace_back(textPrefix, result);
}

std::vector<MessageBoxRequest> CScriptedMessageBoxes::boxes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_boxes;
}

QStringList CScriptedMessageBoxes::texts() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QStringList out;
    for (const auto &b : m_boxes)
        out << b.text;
    return out;
}

void CScriptedMessageBoxes::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_boxes.clear();
}

void CScriptedMessageBoxes::SetObserver(std::function<void(const MessageBoxRequest &)> observer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_observer = std::move(observer);
}

int CScriptedMessageBoxes::Respond(const MessageBoxRequest &request)
{
    std::function<void(const MessageBoxRequest &)> observer;
    int result = (request.buttons == MsgButtons::YesNo || request.buttons == MsgButtons::YesNoCancel) ? IDYES : IDOK;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_boxes.push_back(request);
        observer = m_observer;
        // The latest scripted answer for a prefix wins, so a test can change its mind.
        for (auto it = m_answers.rbegin(); it != m_answers.rend(); ++it) {
            if (request.text.startsWith(it->first)) {
                result = it->second;
                break;
            }
        }
    }
    if (observer)
        observer(request);
    return result;
}

#pragma once
// Every message box of the program goes through ShowMessageBox. The real responder shows a
// QMessageBox on the UI thread (a worker waits for the answer); tests install a scripted
// responder that records each box and answers it, so no test ever waits on a modal window.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QMessageBox;

enum class MsgIcon { None, Error, Warning, Information, Question };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };

// The answers, with the values the original framework used.
enum MsgResult { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

struct MessageBoxRequest
{
    QString text;
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons = MsgButtons::Ok;
    QString caption;
};

using MessageBoxResponder = std::function<int(const MessageBoxRequest &)>;

int ShowMessageBox(const QString &text, MsgIcon icon = MsgIcon::None, MsgButtons buttons = MsgButtons::Ok,
                   const QString &caption = QString());

// Replaces the responder; an empty function restores the real one. Returns the previous one.
MessageBoxResponder SetMessageBoxResponder(MessageBoxResponder responder);

// The box the real responder shows for a request (text, icon, buttons, caption), not yet
// shown. Needs a QApplication.
std::unique_ptr<QMessageBox> BuildMessageBox(const MessageBoxRequest &request);

// The width a box's title bar needs to show the title whole: the title in a bold font and
// the title bar's icon and buttons. Every real box is at least this wide. Needs a
// QApplication.
inline constexpr int kTitleBarControlsWidth = 140;
int MessageBoxTitleWidth(const QString &title);

const char *MsgIconName(MsgIcon icon); // "none", "error", "warning", "information", "question"

// A responder for tests and the headless driver: records every box, answers a box whose
// text starts with a scripted prefix with the scripted answer, and any other box with
// OK (or Yes for a question with Yes/No). Thread-safe; answers on the calling thread.
class CScriptedMessageBoxes
{
public:
    CScriptedMessageBoxes();  // installs itself
    ~CScriptedMessageBoxes(); // restores the previous responder

    void Answer(const QString &textPrefix, int result);
    std::vector<MessageBoxRequest> boxes() const;
    QStringList texts() const;
    void clear();
    // Called for every box after it is recorded (the headless driver prints them).
    void SetObserver(std::function<void(const MessageBoxRequest &)> observer);

private:
    int Respond(const MessageBoxRequest &request);

    mutable std::mutex m_mutex;
    std::vector<std::pair<QString, int>> m_answers;
    std::vector<MessageBoxRequest> m_boxes;
    std::function<void(const MessageBoxRequest &)> m_observer;
    MessageBoxResponder m_previous;
};

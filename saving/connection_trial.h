#pragma once
// The connection test's attempt, made off the UI thread: to a host that does not answer, the
// driver waits out its login time (seconds), and the window must stay alive meanwhile and
// keep what the user types. The attempt works on its own copies of the settings, so the
// window that started it may close before it ends; its answer then goes nowhere.
#include <QString>
#include <functional>
#include <memory>

class CConnectionTrial
{
public:
    // On the UI thread: whether the connection opened, and when not, the driver's message
    // as the user is shown it.
    using Answer = std::function<void(bool opened, const QString &error)>;

    CConnectionTrial() = default;
    // A running attempt is abandoned: it ends by itself, and its answer is dropped.
    ~CConnectionTrial();
    CConnectionTrial(const CConnectionTrial &) = delete;
    CConnectionTrial &operator=(const CConnectionTrial &) = delete;

    // UI thread. Opens a connection with the string, user and password on a thread of its
    // own, closes it again and hands the answer back. False, and nothing starts, while an
    // attempt runs.
    bool Start(const QString &connection, const QString &user, const QString &password, Answer answer);
    // From Start until the answer has run.
    bool IsRunning() const;

    // Waits until every attempt has ended, abandoned ones too (the program's end waits for
    // them as well, so no attempt outlives the driver's libraries).
    static void WaitForAll();

private:
    struct State;
    std::shared_ptr<State> m_state;
};

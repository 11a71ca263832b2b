#pragma once
// The animation of the saving progress dialog: a short loop of frames drawn by the widget
// itself (pages moving into a drum), played from a first to a last frame, repeating.
#include <QTimer>
#include <QWidget>

class CProgressAnimation : public QWidget
{
public:
    static constexpr int kFrameCount = 12;

    explicit CProgressAnimation(QWidget *parent = nullptr);

    // Loads the frames; false when there are none to play.
    bool Open();
    // Plays frames from..to (-1: the last), repeating without end for repeat -1.
    bool Play(int from, int to, int repeat);
    void Stop();

    bool IsOpen() const { return m_bOpen; }
    bool IsPlaying() const { return m_timer.isActive(); }
    int CurrentFrame() const { return m_nFrame; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void NextFrame();

    QTimer m_timer;
    bool m_bOpen = false;
    int m_nFrame = 0;
    int m_nFrom = 0;
    int m_nTo = kFrameCount - 1;
    int m_nRepeat = -1;
};

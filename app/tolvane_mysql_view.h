#pragma once
// The view inside the main frame. Its only job is to host the main recovery pane and keep
// it exactly at its client area.
#include <QWidget>

class CMainPaneDlg;

class CTolvaneMySQLView : public QWidget
{
    Q_OBJECT
public:
    explicit CTolvaneMySQLView(QWidget *parent = nullptr);
    // Deletes the pane; g_pMainPane is null afterwards.
    ~CTolvaneMySQLView() override;

    // Creates the pane (once) and shows it. False when it cannot be made.
    bool OnCreate();
    CMainPaneDlg *pane() const { return m_pPane; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    CMainPaneDlg *m_pPane = nullptr;
};

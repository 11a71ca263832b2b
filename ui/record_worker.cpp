#include "ui/record_worker.h"

#include "platform/status_line.h"
#include "platform/ui_thread.h"
#include "tablefiles/preview/preview_row_sink.h"
#include "tablefiles/preview/record_retrieval.h"
#include "tablefiles/preview/retrieval_pane.h"
#include "tablefiles/run_state.h"
#include "ui/main_pane_dlg.h"
#include "ui/object_tree_ctrl.h"
#include "ui/rich_label.h"

#include <QCoreApplication>
#include <QPointer>
#include <QPushButton>

namespace {

std::function<void()> &FinishedHook()
{
    static std::function<void()> hook;
    return hook;
}

// Runs fn on the UI thread with the pane, unless the pane is gone by then.
void OnPane(CMainPaneDlg *pane, std::function<void(CMainPaneDlg *)> fn)
{
    QPointer<CMainPaneDlg> guard = pane;
    PostToUiThread([guard, fn = std::move(fn)] {
        if (guard)
            fn(guard.data());
    });
}

} // namespace

std::function<void()> SetRecordWorkerFinishedHook(std::function<void()> hook)
{
    std::function<void()> previous = std::move(FinishedHook());
    FinishedHook() = std::move(hook);
    return previous;
}

int RetrieveRecordsThreadProc(CMainPaneDlg *pane)
{
    if (!g_bRetrieving && pane->m_bRetrieving) {
        pane->m_bRetrieving = 0;
        return 1;
    }

    // Wait for the turn, with the tree disabled meanwhile.
    OnPane(pane, [](CMainPaneDlg *p) { p->DisableTree(); });
    pane->m_evtWorker.Wait();
    OnPane(pane, [](CMainPaneDlg *p) { p->EnableTree(); });

    bool run = false;
    {
        // A worker the UI has given up on before its turn came does not start retrieving.
        std::lock_guard<std::mutex> lock(pane->m_workerMutex);
        run = !pane->m_bWorkerCancelled;
        if (run) {
            pane->m_bRetrieving = 1;
            g_bRetrieving = 1;
        }
    }
    const QString path = pane->GetTablePath();
    if (run) {
        OnPane(pane, [](CMainPaneDlg *p) {
            p->m_listTable.show();
            p->m_btnRecover->hide();
            p->m_btnBack->hide();
            p->m_btnStop->show();
            p->m_btnSave->hide();
        });
        pane->RetrieveTableRecords(path);
    }

    {
        std::lock_guard<std::mutex> lock(pane->m_workerMutex);
        g_bRetrieving = 0;
        pane->m_bRetrieving = 0;
    }
    OnPane(pane, [](CMainPaneDlg *p) {
        p->m_btnRecover->hide();
        p->m_btnStop->hide();
        p->m_btnSave->show();
        p->m_btnBack->show();
    });
    pane->m_evtWorker.Set();
    SetStatusLineText(QStringLiteral("Ready"));
    return 1;
}

void CMainPaneDlg::StartRecordWorker()
{
    if (m_workerThread.joinable())
        m_workerThread.join();
    m_bWorkerCancelled = false;
    m_bWorkerAlive = true;
    m_workerThread = std::thread([this] {
        RetrieveRecordsThreadProc(this);
        // Queued after everything the worker handed over, so when it runs the list holds
        // every row of this retrieval.
        OnPane(this, [](CMainPaneDlg *p) { p->OnWorkerFinished(); });
    });
}

void CMainPaneDlg::OnWorkerFinished()
{
    if (m_workerThread.joinable())
        m_workerThread.join();
    m_bWorkerAlive = false;
    if (FinishedHook())
        FinishedHook()();
}

void CMainPaneDlg::StopAndWaitForWorker()
{
    if (!m_bWorkerAlive)
        return;
    {
        std::lock_guard<std::mutex> lock(m_workerMutex);
        m_bWorkerCancelled = true;
        m_bRetrieving = 0;
        g_bRetrieving = 0;
    }
    // The worker finishes at its next check of the flag; its last hand-overs come through
    // the event queue, so keep it running (without user input) until the worker is done.
    const bool wasWaiting = m_bWaitingForWorker;
    m_bWaitingForWorker = true;
    while (m_bWorkerAlive)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
    m_bWaitingForWorker = wasWaiting;
}

namespace {

// The pane as the retrieval sees it from the worker thread: label texts go to the labels
// (which take them from any thread), every other widget change is handed to the UI thread,
// and rows go to the preview model in batches.
class CPaneRetrievalAdapter : public IRetrievalPane
{
public:
    explicit CPaneRetrievalAdapter(CMainPaneDlg *pane)
        : m_pane(pane), m_sink(pane->m_listTable.previewModel())
    {
    }

    void ShowInfoText(const QString &text) override { m_pane->ShowInfoText(text); }
    void ClearTextPane() override { m_pane->ClearTextPane(); }
    void RepaintPreviewList() override
    {
        OnPane(m_pane, [](CMainPaneDlg *p) { p->m_listTable.viewport()->update(); });
    }
    void ShowRecordCountLabel(bool show) override
    {
        OnPane(m_pane, [show](CMainPaneDlg *p) {
            p->m_lblRecordCount->setVisible(show);
            if (show)
                p->m_lblInfo->show();
        });
    }
    void SetRecordCountText(const QString &text) override { m_pane->SetRecordCountText(text); }
    const CTableDefinition &PreviewDefinition() const override { return m_pane->m_listTable.m_definition; }
    IRowSink *PreviewSink() override { return &m_sink; }
    void Finish() { m_sink.Flush(); }

private:
    CMainPaneDlg *m_pane;
    CPreviewRowSink m_sink;
};

std::function<void(CMainPaneDlg *, const QString &)> &RetrievalOverride()
{
    static std::function<void(CMainPaneDlg *, const QString &)> retrieval;
    return retrieval;
}

} // namespace

std::function<void(CMainPaneDlg *, const QString &)>
SetRecordRetrievalForTests(std::function<void(CMainPaneDlg *, const QString &)> retrieval)
{
    auto previous = std::move(RetrievalOverride());
    RetrievalOverride() = std::move(retrieval);
    return previous;
}

void CMainPaneDlg::RetrieveTableRecords(const QString &indexPath)
{
    if (RetrievalOverride()) {
        RetrievalOverride()(this, indexPath);
        return;
    }
    CPaneRetrievalAdapter adapter(this);
    ::RetrieveTableRecords(adapter, indexPath);
    adapter.Finish();
}

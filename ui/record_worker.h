#pragma once
// The record worker: one thread per table preview, running the retrieval of the table at
// the pane's table path. Its hand-over event makes retrievals take turns; Stop or a click
// on another tree item ends the running one.
#include <QString>
#include <functional>

class CMainPaneDlg;

int RetrieveRecordsThreadProc(CMainPaneDlg *pane);

// Called on the UI thread each time a worker has finished and its last changes have
// reached the UI (tests and the headless driver wait on it). Returns the previous one.
std::function<void()> SetRecordWorkerFinishedHook(std::function<void()> hook);

// Tests of the worker's hand-over replace the retrieval itself (a stand-in that runs
// until told to stop); an empty function restores the real one. Returns the previous one.
std::function<void(CMainPaneDlg *, const QString &)>
SetRecordRetrievalForTests(std::function<void(CMainPaneDlg *, const QString &)> retrieval);

#pragma once
// Workers never touch widgets: they hand the change to the UI thread. Queued hand-overs keep
// their order. Without a running application (unit tests of lower layers) the function runs
// at once on the calling thread.
#include <functional>

bool IsUiThread();
// Runs fn on the UI thread later (or now, when called on the UI thread).
void PostToUiThread(std::function<void()> fn);
// Runs fn on the UI thread and waits for it. Never call it while the UI thread waits for
// the caller.
void RunOnUiThreadBlocking(const std::function<void()> &fn);

/*
 * Records each status text under one mutex and, outside the lock, posts it to the registered sink
 * on the UI thread, so a slow sink never holds up a writer.
 */
#include "platform/status_line.h"

#include "platform/ui_thread.h"

#include <memory>
#include <mutex>

namespace {
std::mutex g_mutex;
QString g_last;
std::shared_ptr<std::function<void(const QString &)>> g_sink;
} // namespace

void SetStatusLineText(const QString &text)
{
    std::shared_ptr<std::function<void(const QString &)>> sink;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_last = text;
        sink = g_sink;
    }
    // Each posted call owns a copy of the sink pointer, so it still runs even after the sink is
    // replaced or removed.
    if (sink)
        PostToUiThread([sink, text] { (*sink)(text); });
}

void SetStatusLineSink(std::function<void(const QString &)> sink)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_sink = sink ? std::make_shared<std::function<void(const QString &)>>(std::move(sink)) : nullptr;
}

QString LastStatusLineText()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_last;
}

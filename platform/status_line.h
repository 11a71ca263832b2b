#pragma once
// The status line of the main frame, reachable from every layer and thread. The frame
// registers a sink; texts from workers reach it on the UI thread in the order written.
#include <QString>
#include <functional>

void SetStatusLineText(const QString &text);
// The sink runs on the UI thread. An empty function removes it.
void SetStatusLineSink(std::function<void(const QString &)> sink);
// The last text written, whoever wrote it (tests and the headless driver read it).
QString LastStatusLineText();

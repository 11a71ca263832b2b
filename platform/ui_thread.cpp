/*
 * Runs functions on the application's thread: at once when already there or when no application
 * exists, otherwise queued on the application object.
 */
#include "platform/ui_thread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

bool IsUiThread()
{
    QCoreApplication *app = QCoreApplication::instance();
    return app == nullptr || QThread::currentThread() == app->thread();
}

void PostToUiThread(std::function<void()> fn)
{
    if (IsUiThread()) {
        fn();
        return;
    }
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(fn), Qt::QueuedConnection);
}

void RunOnUiThreadBlocking(const std::function<void()> &fn)
{
    if (IsUiThread()) {
        fn();
        return;
    }
    // Capturing fn by reference holds because the blocking connection returns only after the
    // lambda has run.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&fn] { fn(); }, Qt::BlockingQueuedConnection);
}

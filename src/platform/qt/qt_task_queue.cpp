/*
 * Queues each task to run in the context's event loop; once the context is destroyed, Post drops
 * the task.
 */
#include "platform/qt/qt_task_queue.h"

#include <QMetaObject>
#include <QObject>
#include <utility>

namespace veltra {

void QtTaskQueue::Post(std::function<void()> task) {
    if (context_ == nullptr) {
        return;
    }
    QMetaObject::invokeMethod(context_.data(), std::move(task), Qt::QueuedConnection);
}

}  // namespace veltra

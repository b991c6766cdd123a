/*
 * Each call drains Qt's pending events once, then blocks the thread briefly.
 */
#include "platform/qt/qt_event_pump.h"

#include <QCoreApplication>
#include <QThread>

namespace veltra {

void QtEventPump::processEvents() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QThread::msleep(1);
}

}  // namespace veltra

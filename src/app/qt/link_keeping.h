#pragma once
// The window's part in keeping the link ("AutoReconnect"): the reconnector
// with its device watch and retry timer, and how the user is told that the
// link went (the tray's message, or the desktop's notification where there
// is no tray).

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "platform/clock.h"
#include "platform/settings_store.h"
#include "port/connection.h"
#include "port/reconnector.h"

class QSystemTrayIcon;

namespace veltra {

class InotifyDeviceWatch;
class QtTimer;

// The tray's message while the tray shows the icon; the desktop's
// notification otherwise.
void ShowLinkNotice(QSystemTrayIcon* icon, bool trayAvailable, const QString& text);

class LinkKeeping : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<void(const QString& text)> notify;
        std::function<void()> lineGone;
    };
    LinkKeeping(Connection& link, const SettingsStore& store, const TimeOfDay& timeOfDay,
                Hooks hooks, QObject* parent);
    ~LinkKeeping() override;

    Reconnector& reconnector() { return *reconnector_; }

private:
    // Both children of this object; the reconnector uses them until it goes.
    InotifyDeviceWatch* watch_;
    QtTimer* retryTimer_;
    std::unique_ptr<Reconnector> reconnector_;
};

}  // namespace veltra

/*
 * Builds the window's link keeping: a reconnector fed by an inotify device watch and a coarse
 * one-second retry timer, both children of this object. The constructor adapts the caller's hooks
 * for the reconnector. The device path is looked up from the store's "CommPort" each time it is
 * asked for, and notices are converted to QString and dropped when no notify hook was given. The
 * connection gets the reconnector as its keeper only once it exists.
 */
#include "app/qt/link_keeping.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QSystemTrayIcon>
#include <QVariantMap>

#include <unistd.h>

#include "platform/qt/qt_timer.h"
#include "port/device_path.h"
#include "port/qt/inotify_device_watch.h"
#include "settings/settings.h"

namespace veltra {

namespace {

// A notification through the desktop's notification service, if it has one.
void ShowDesktopNotice(const QString& title, const QString& text) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    // Notify's arguments in order: app name, replaces-id 0 for a new notice, no icon, summary,
    // body, no actions, no hints, and timeout -1 for the server's default.
    call << QStringLiteral("Veltra Scope") << 0u << QString() << title << text << QStringList()
         << QVariantMap() << -1;
    // Sent without waiting: a desktop without the service must not hold the
    // program up.
    QDBusConnection::sessionBus().send(call);
}

}  // namespace

void ShowLinkNotice(QSystemTrayIcon* icon, bool trayAvailable, const QString& text) {
    // Every test must pass for the tray message; if any fails, the desktop notification is used.
    if (icon != nullptr && trayAvailable && icon->isVisible() &&
        QSystemTrayIcon::supportsMessages()) {
        icon->showMessage(QStringLiteral("Veltra Scope"), text, QSystemTrayIcon::Information);
        return;
    }
    ShowDesktopNotice(QStringLiteral("Veltra Scope"), text);
}

LinkKeeping::LinkKeeping(Connection& link, const SettingsStore& store, const TimeOfDay& timeOfDay,
                         Hooks hooks, QObject* parent)
    : QObject(parent),
      watch_(new InotifyDeviceWatch(this)),
      retryTimer_(new QtTimer(this, std::chrono::seconds(1), Qt::CoarseTimer)) {
    retryTimer_->setObjectName(QStringLiteral("reconnectRetryTimer"));
    Reconnector::Hooks h;
    // The store is captured by reference, so it must outlive the reconnector.
    h.devicePath = [&store] {
        return DevicePathFor(store, settings::ReadInt(store, "CommPort", settings::Use::InitPort));
    };
    // A link whose target is gone counts as absent.
    h.deviceExists = [](const std::string& path) { return ::access(path.c_str(), F_OK) == 0; };
    h.notify = [notify = std::move(hooks.notify)](const std::string& text) {
        if (notify) {
            notify(QString::fromStdString(text));
        }
    };
    h.lineGone = std::move(hooks.lineGone);
    reconnector_ =
        std::make_unique<Reconnector>(link, store, *watch_, *retryTimer_, timeOfDay, std::move(h));
    link.setKeeper(reconnector_.get());
}

LinkKeeping::~LinkKeeping() = default;

}  // namespace veltra

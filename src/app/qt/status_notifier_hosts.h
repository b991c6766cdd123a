#pragma once
// Follows whether a StatusNotifier tray host (KDE's panel, swaybar, GNOME's
// AppIndicator extension...) is on the session bus: the watcher service
// org.kde.StatusNotifierWatcher is there and says a host has registered.
// The bus tells of each change; between changes nothing is asked.

#include <QObject>
#include <functional>

class QDBusServiceWatcher;

namespace veltra {

class StatusNotifierHosts : public QObject {
    Q_OBJECT
public:
    // `changed` hears whether a host is there, after each change, and
    // `true` again when another watcher has taken over.
    StatusNotifierHosts(QObject* parent, std::function<void(bool present)> changed);

    bool present() const { return present_; }

private slots:
    void recheck();

private:
    bool ask() const;

    std::function<void(bool)> changed_;
    QDBusServiceWatcher* watcher_ = nullptr;
    bool present_ = false;
};

}  // namespace veltra

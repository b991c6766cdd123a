/*
 * Merges two watchers into one view of the tray hosts. The X11 selection watcher and the
 * StatusNotifier watcher each report their own flag through setHosts, which calls `changed` only
 * when a flag moves. kind() prefers StatusNotifier whenever both are there.
 */
#include "app/qt/tray_host_watch.h"

#include "app/qt/status_notifier_hosts.h"
#include "app/qt/x11_tray_selection.h"

namespace veltra {

TrayHostWatch::TrayHostWatch(QObject* parent, std::function<void()> changed, bool watchDesktop)
    : QObject(parent), changed_(std::move(changed)) {
    if (!watchDesktop) {
        return;
    }
    x11Selection_ =
        new X11TraySelection(this, [this](bool owned) { setHosts(owned, statusNotifier_); });
    statusNotifierHosts_ = new StatusNotifierHosts(this, [this](bool present) {
        // A watcher replacing another reports present while the flag is already true, so setHosts
        // would see no change; `changed` is called directly so the icon is handed over.
        if (present && statusNotifier_) {
            changed_();  // a watcher in place of another
        }
        setHosts(x11_, present);
    });
    // The first state is read without calling `changed`.
    x11_ = x11Selection_->owned();
    statusNotifier_ = statusNotifierHosts_->present();
}

TrayKind TrayHostWatch::kind() const {
    if (statusNotifier_) {
        return TrayKind::StatusNotifier;
    }
    return x11_ ? TrayKind::X11 : TrayKind::None;
}

bool TrayHostWatch::holds(TrayKind iconKind) const {
    switch (iconKind) {
        case TrayKind::X11:
            return x11_;
        case TrayKind::StatusNotifier:
            return statusNotifier_;
        case TrayKind::None:
            break;
    }
    // An icon of no kind yet can be made for whichever host is there.
    return available();
}

void TrayHostWatch::setHosts(bool x11, bool statusNotifier) {
    if (x11 == x11_ && statusNotifier == statusNotifier_) {
        return;
    }
    x11_ = x11;
    statusNotifier_ = statusNotifier;
    changed_();
}

}  // namespace veltra

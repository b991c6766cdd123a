#pragma once
// The notification-area icon: the way back to the window while it is hidden.
// Its menu is the window's pop-up menu, handed to the tray, which shows it on
// a right click (a StatusNotifier host shows it natively). A click on the
// icon brings a shown window to the front. A hidden window comes back with a
// double click on an X11 tray; a StatusNotifier host reports no double
// click, so there its activation (a click) brings the window back.
//
// The icon is made only once a tray host is there: Qt settles which kind of
// tray an icon uses when the first icon is made, and a host that came later
// would never show it.

#include <QObject>
#include <QSystemTrayIcon>
#include <functional>

#include "app/qt/tray_host_watch.h"

class QMenu;

namespace veltra {

class Tray : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<bool()> isMinimised;
        std::function<void()> restore;   // normal state, to the front, shown
        std::function<TrayKind()> host;  // the tray host there now
    };
    Tray(QWidget* form, QMenu* menu, Hooks hooks);

    // Shows the form, and the icon with the tip once a tray host is there.
    void AddTrayIcon(const QString& tip);
    void RemoveTrayIcon();
    // A tray host of `kind` is there now (None: there is none). Makes the
    // icon when it is wanted and not made yet, and hands it to a host that
    // has replaced another.
    void onHostChanged(TrayKind kind);
    // The icon, null until a tray host has been there.
    QSystemTrayIcon* icon() { return icon_; }
    // The kind of tray the icon was made for.
    TrayKind kind() const { return kind_; }

    // Interprets one event of the icon.
    void TrayMouseEvent(QSystemTrayIcon::ActivationReason reason);

private:
    void makeIcon(TrayKind kind);

    QWidget* form_;
    QMenu* menu_;
    Hooks hooks_;
    QSystemTrayIcon* icon_ = nullptr;
    TrayKind kind_ = TrayKind::None;
    QString tip_;
    bool wanted_ = false;
};

}  // namespace veltra

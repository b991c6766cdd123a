#pragma once
// Tells when a notification area (a tray host) appears on the desktop or goes
// away. The main window leaves the taskbar only while a tray host holds its
// icon; without one, the taskbar is the only way back to a minimised window.
//
// Two kinds of tray are followed, each by what its protocol announces: an X11
// tray by the owner of its manager selection, a StatusNotifier host by its
// watcher service on the session bus. Nothing is polled.

#include <QObject>
#include <functional>

namespace veltra {

class X11TraySelection;
class StatusNotifierHosts;

// The kind of tray that would hold the icon.
enum class TrayKind {
    None,
    X11,             // an XEmbed notification area: clicks, double clicks, menus
    StatusNotifier,  // a D-Bus host: it activates the item, never double clicks
};

class TrayHostWatch : public QObject {
    Q_OBJECT
public:
    // `changed` hears every change, and a StatusNotifier host that replaced
    // another. With `watchDesktop` false only setHosts() tells (tests).
    TrayHostWatch(QObject* parent, std::function<void()> changed, bool watchDesktop = true);

    // Whether some tray host is there, as last heard.
    bool available() const { return x11_ || statusNotifier_; }
    // Whether a host is there that shows an icon made for `iconKind`: Qt
    // ties an icon to its kind of tray. Any host, for an icon not made yet.
    bool holds(TrayKind iconKind) const;
    // The kind that holds the icon. Qt's D-Bus tray is used whenever a
    // StatusNotifier host was there when the icon was made.
    TrayKind kind() const;
    // Tells of the hosts as the desktop has them now.
    void setHosts(bool x11, bool statusNotifier);

private:
    std::function<void()> changed_;
    X11TraySelection* x11Selection_ = nullptr;
    StatusNotifierHosts* statusNotifierHosts_ = nullptr;
    bool x11_ = false;
    bool statusNotifier_ = false;
};

}  // namespace veltra

#pragma once
// Follows the owner of the X11 notification area's manager selection
// (_NET_SYSTEM_TRAY_S<screen>): a tray that starts takes it, a tray that ends
// loses it. The X server reports each change (XFixes selection events) on
// Qt's own connection, so nothing is asked again and again.

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <cstdint>
#include <functional>

namespace veltra {

class X11TraySelection : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    // `changed` hears whether a tray owns the selection, after each change.
    // Does nothing on a platform other than xcb.
    X11TraySelection(QObject* parent, std::function<void(bool owned)> changed);
    ~X11TraySelection() override;

    // Whether a tray owns the selection now (false off X11).
    bool owned() const { return owned_; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    std::function<void(bool)> changed_;
    std::uint32_t selection_ = 0;
    std::uint8_t notifyEvent_ = 0;  // 0: not watching
    bool owned_ = false;
};

}  // namespace veltra

/*
 * Watches the X11 tray's manager selection for an owner. The constructor finds the selection's
 * atom on Qt's xcb connection, asks XFixes for owner-change events on the root window, installs
 * itself as a native event filter and reads the current owner. From then on, nativeEventFilter
 * updates owned_ and calls `changed` on each change. A failed step returns early with notifyEvent_
 * still 0 and owned_ false, which tells the destructor that no filter was installed.
 */
#include "app/qt/x11_tray_selection.h"

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include <QCoreApplication>
#include <QGuiApplication>

namespace veltra {

namespace {

// The screen a display name such as ":0.1" picks; 0 when it names none.
int ScreenOf(const char* display) {
    int screen = 0;
    int number = 0;
    char* host = nullptr;
    // xcb_parse_display allocates the host name, which is freed here. A failed parse or a null
    // DISPLAY gives screen 0.
    if (display != nullptr && xcb_parse_display(display, &host, &number, &screen) != 0) {
        std::free(host);
        return screen;
    }
    return 0;
}

}  // namespace

X11TraySelection::X11TraySelection(QObject* parent, std::function<void(bool)> changed)
    : QObject(parent), changed_(std::move(changed)) {
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                                   : nullptr;
    if (x11 == nullptr || QGuiApplication::platformName() != QLatin1String("xcb")) {
        return;
    }
    xcb_connection_t* c = x11->connection();
    if (c == nullptr || xcb_connection_has_error(c) != 0) {
        return;
    }
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(c, &xcb_xfixes_id);
    if (xfixes == nullptr || xfixes->present == 0) {
        return;
    }
    // XFixes expects a client to announce its version before its other requests. The reply serves
    // only that purpose and is freed unread.
    std::free(xcb_xfixes_query_version_reply(
        c, xcb_xfixes_query_version(c, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION),
        nullptr));

    // For example, DISPLAY ":0.1" gives "_NET_SYSTEM_TRAY_S1".
    const std::string name =
        "_NET_SYSTEM_TRAY_S" + std::to_string(ScreenOf(std::getenv("DISPLAY")));
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr);
    if (atom == nullptr) {
        return;
    }
    selection_ = atom->atom;
    std::free(atom);

    // A selection belongs to the whole display: its events come for any
    // window named here, and the first root window is always there.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // An extension's event codes start at its first_event, so the selection-notify code is that
    // base plus the offset.
    notifyEvent_ = static_cast<std::uint8_t>(xfixes->first_event + XCB_XFIXES_SELECTION_NOTIFY);
    QCoreApplication::instance()->installNativeEventFilter(this);
    xcb_xfixes_select_selection_input(c, root, selection_,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection_), nullptr);
    // The owner is read after events are selected, so a change that comes after the read still
    // arrives as an event.
    owned_ = owner != nullptr && owner->owner != XCB_NONE;
    std::free(owner);
}

X11TraySelection::~X11TraySelection() {
    // The filter is removed only if it was installed and the application still exists.
    if (notifyEvent_ != 0 && QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->removeNativeEventFilter(this);
    }
}

bool X11TraySelection::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t") {
        return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit of response_type marks an event sent by another client; masking it off leaves
    // the event code alone.
    if ((event->response_type & 0x7f) != notifyEvent_) {
        return false;
    }
    const auto* notify = static_cast<const xcb_xfixes_selection_notify_event_t*>(message);
    if (notify->selection != selection_) {
        return false;
    }
    const bool now = notify->owner != XCB_NONE;
    if (now != owned_) {
        owned_ = now;
        changed_(now);
    }
    return false;  // others may follow the same selection
}

}  // namespace veltra

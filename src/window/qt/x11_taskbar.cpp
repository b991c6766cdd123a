/*
 * Asks an X11 window manager to add or remove the skip-taskbar and skip-pager states on a shown
 * window, over Qt's own xcb connection. SkipTaskbar returns quietly off X11, on a hidden window, a
 * broken connection or an atom that cannot be interned. Otherwise it posts a state client message
 * to the root window.
 */
#include "window/qt/x11_taskbar.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

#include <QGuiApplication>
#include <QWidget>

namespace veltra {

namespace {

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(c, 0, static_cast<uint16_t>(strlen(name)), name);
    // Blocks on a round trip to the server; with no reply the caller gets XCB_ATOM_NONE and gives
    // up.
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
    if (reply == nullptr) {
        return XCB_ATOM_NONE;
    }
    xcb_atom_t atom = reply->atom;
    // xcb allocates the reply with malloc, so the caller frees it.
    free(reply);
    return atom;
}

}  // namespace

void SkipTaskbar(QWidget* window, bool skip) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || window == nullptr || !window->isVisible()) {
        return;
    }
    // Some platforms other than xcb (offscreen among them) answer for X11
    // without holding a display connection.
    xcb_connection_t* c = x11->connection();
    if (c == nullptr || xcb_connection_has_error(c) != 0) {
        return;
    }
    const xcb_window_t id = static_cast<xcb_window_t>(window->winId());
    const xcb_atom_t state = Atom(c, "_NET_WM_STATE");
    const xcb_atom_t skipTaskbar = Atom(c, "_NET_WM_STATE_SKIP_TASKBAR");
    const xcb_atom_t skipPager = Atom(c, "_NET_WM_STATE_SKIP_PAGER");
    if (state == XCB_ATOM_NONE || skipTaskbar == XCB_ATOM_NONE) {
        return;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = id;
    ev.type = state;
    ev.data.data32[0] = skip ? 1 : 0;  // _NET_WM_STATE_ADD or _NET_WM_STATE_REMOVE
    ev.data.data32[1] = skipTaskbar;
    ev.data.data32[2] = skipPager;
    ev.data.data32[3] = 1;  // source: a normal application
    // A state request goes to the root window with the substructure masks, where the window
    // manager listens for it.
    xcb_send_event(c, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&ev));
    // Sends the request at once instead of leaving it queued in the connection's buffer.
    xcb_flush(c);
}

}  // namespace veltra

/*
 * Any "wayland…" platform turns all three abilities off; every other platform keeps the defaults.
 */
#include "app/qt/window_system.h"

#include <QGuiApplication>

namespace veltra {

WindowSystem WindowSystem::Current() {
    WindowSystem ws;
    // "wayland", "wayland-egl" and the like.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        ws.reportsPosition = false;
        ws.keepsAbove = false;
        ws.reportsMinimised = false;
    }
    return ws;
}

}  // namespace veltra

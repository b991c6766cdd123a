#include "app/qt/display_startup.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include <QCoreApplication>
#include <QDir>

#include "window/qt/x11_display_probe.h"

namespace veltra {

namespace {

bool WaylandPluginInstalled() {
    // Looked up as Qt will, before any application object exists.
    for (const QString& path : QCoreApplication::libraryPaths()) {
        const QDir platforms(path + QStringLiteral("/platforms"));
        if (!platforms.entryList({QStringLiteral("libqwayland-*.so")}, QDir::Files).isEmpty()) {
            return true;
        }
    }
    return false;
}

bool WaylandSocketAnswers() {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    std::string path = name != nullptr && *name != '\0' ? name : "wayland-0";
    if (path.front() != '/') {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (runtime == nullptr || *runtime == '\0') {
            return false;
        }
        path = std::string(runtime) + "/" + path;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        return false;
    }
    path.copy(address.sun_path, path.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    const bool ok = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return ok;
}

// Whether a Wayland compositor accepts connections at WAYLAND_DISPLAY (or
// "wayland-0") and Qt has a platform plugin to talk to it.
bool WaylandDisplayAnswers() {
    // A socket handed over by the parent is taken as answering.
    const char* handed = std::getenv("WAYLAND_SOCKET");
    const bool answers = (handed != nullptr && *handed != '\0') || WaylandSocketAnswers();
    return answers && WaylandPluginInstalled();
}

}  // namespace

DisplayPlan PlanDisplayForThisSession(std::span<const std::string_view> args) {
    const DisplaySetting setting =
        ReadDisplaySetting(args, std::getenv("QT_QPA_PLATFORM"), std::getenv("DISPLAY"),
                           std::getenv("WAYLAND_DISPLAY"), std::getenv("XDG_SESSION_TYPE"));
    return PlanDisplay(
        setting, [&] { return X11DisplayAnswers(setting.x11Display); }, &WaylandDisplayAnswers);
}

}  // namespace veltra

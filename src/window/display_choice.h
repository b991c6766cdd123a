#pragma once
// Decides, before any window system is touched, which one the program runs
// on and whether it can be reached. Qt aborts the whole process when its
// platform plugin cannot connect, with a message about reinstalling; the
// program checks first so that the user learns what is really wrong.

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace veltra {

// What the environment and the command line say about the window system.
struct DisplaySetting {
    std::optional<std::string> platform;    // -platform NAME, else QT_QPA_PLATFORM
    std::optional<std::string> x11Display;  // -display NAME, else DISPLAY
    bool waylandSession = false;            // WAYLAND_DISPLAY set or XDG_SESSION_TYPE=wayland
};

DisplaySetting ReadDisplaySetting(std::span<const std::string_view> args, const char* qpaPlatform,
                                  const char* display, const char* waylandDisplay,
                                  const char* sessionType);

// Where the program opens its windows, decided before Qt is started.
struct DisplayPlan {
    bool reachable = true;  // false: no display server answers; say so and end
    // The platform to hand Qt when the user chose none.
    std::optional<std::string> platform;
};

// The program needs what Wayland keeps from clients (a global position,
// keep-above, a minimised state), so in a Wayland session with an X server
// (XWayland) it runs on X11, unless the user chose a platform. Natively
// otherwise. The probes are asked only when the answer matters.
DisplayPlan PlanDisplay(const DisplaySetting& setting, const std::function<bool()>& x11Answers,
                        const std::function<bool()>& waylandAnswers);

inline constexpr std::string_view kNoDisplayMessage =
    "cannot connect to a display: set DISPLAY, or run from a desktop session";

}  // namespace veltra

/*
 * Decides how the program reaches a display. ReadDisplaySetting gathers the requested Qt platform
 * and X11 display from the command line, falling back to the given environment values, and notes
 * whether this is a Wayland session. PlanDisplay then probes only the servers it needs and reports
 * either a platform to use or that none can be reached.
 */
#include "window/display_choice.h"

#include <algorithm>

namespace veltra {

namespace {

std::optional<std::string> NonEmpty(const char* value) {
    if (value == nullptr || *value == '\0') {
        return std::nullopt;
    }
    return std::string(value);
}

// The value of Qt's option `name` (given as -name or --name, as Qt accepts
// both), when present.
std::optional<std::string> QtOption(std::span<const std::string_view> args, std::string_view name) {
    // The loop stops one short of the end because an option needs a following value, and the first
    // match wins; for example, {"app", "--platform", "xcb"} gives "xcb".
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        std::string_view arg = args[i];
        if (arg.starts_with("--")) {
            arg.remove_prefix(1);
        }
        if (arg.starts_with("-") && arg.substr(1) == name) {
            return std::string(args[i + 1]);
        }
    }
    return std::nullopt;
}

}  // namespace

DisplaySetting ReadDisplaySetting(std::span<const std::string_view> args, const char* qpaPlatform,
                                  const char* display, const char* waylandDisplay,
                                  const char* sessionType) {
    DisplaySetting s;
    s.platform = QtOption(args, "platform");
    if (!s.platform) {
        s.platform = NonEmpty(qpaPlatform);
    }
    s.x11Display = QtOption(args, "display");
    if (!s.x11Display) {
        s.x11Display = NonEmpty(display);
    }
    // A Wayland session is flagged by a non-empty waylandDisplay or by a sessionType of exactly
    // "wayland".
    s.waylandSession =
        NonEmpty(waylandDisplay).has_value() || NonEmpty(sessionType).value_or("") == "wayland";
    return s;
}

DisplayPlan PlanDisplay(const DisplaySetting& setting, const std::function<bool()>& x11Answers,
                        const std::function<bool()>& waylandAnswers) {
    DisplayPlan plan;
    if (setting.platform) {
        // Qt tries a ";"-separated list in order and takes the first that
        // starts; only a list of nothing but unreachable display servers is
        // known to fail.
        std::string_view rest = *setting.platform;
        while (!rest.empty()) {
            const std::string_view name = rest.substr(0, rest.find(';'));
            // This skips the name and its ';'. The min stops at the end when the last name has no
            // separator, so "xcb" removes 3 characters, not 4.
            rest.remove_prefix(std::min(rest.size(), name.size() + 1));
            // Probes run lazily, in list order. A name that starts with neither xcb nor wayland
            // counts as answering, so "wayland;offscreen" never fails here.
            const bool answers = name.starts_with("xcb")       ? x11Answers()
                                 : name.starts_with("wayland") ? waylandAnswers()
                                                               : true;
            if (answers) {
                return plan;
            }
        }
        plan.reachable = false;
        return plan;
    }
    // Outside a Wayland session no platform is set; the plan only records whether X11 answers.
    if (!setting.waylandSession) {
        plan.reachable = x11Answers();
        return plan;
    }
    // In a Wayland session, X11 is chosen when a display is named and answers. Otherwise Wayland
    // is probed and, if it answers, chosen.
    if (setting.x11Display && x11Answers()) {
        plan.platform = "xcb";
    } else if (waylandAnswers()) {
        plan.platform = "wayland";
    } else {
        plan.reachable = false;
    }
    return plan;
}

}  // namespace veltra

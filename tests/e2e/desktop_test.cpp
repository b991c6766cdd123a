// The program on desktops other than the rig's X11 one: a StatusNotifier
// tray on the session bus (run by e2e_status_notifier, under
// `scripts/with-x dbus-run-session` without trayer), a Wayland compositor
// with XWayland (e2e_wayland, under scripts/with-wayland), and no display
// server at all (with the other end-to-end tests).
//
// The stand-ins: a small host in Python (status_notifier_host.py) for a
// panel such as KDE's or swaybar, and weston's headless backend for GNOME's
// and KDE's compositors.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <regex>
#include <string>
#include <thread>

#include "e2e/program_harness.h"

namespace veltra::e2e {
namespace {

inline constexpr auto npos = std::string::npos;

const std::string kHost = std::string("/usr/bin/python3 ") + VELTRA_SNI_HOST;

bool Set(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr && *v != '\0';
}

// The host, owning org.kde.StatusNotifierWatcher until it is destroyed.
class NotifierHost {
public:
    NotifierHost() {
        pid_ = fork();
        if (pid_ == 0) {
            execl("/bin/sh", "sh", "-c", ("exec " + kHost + " serve >/dev/null").c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        up_ = WaitUntil([] { return Shell(kHost + " items >/dev/null 2>&1 && echo up") == "up"; });
    }
    ~NotifierHost() {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    bool up() const { return up_; }
    static std::string items() { return Shell(kHost + " items 2>/dev/null"); }

private:
    pid_t pid_ = -1;
    bool up_ = false;
};

class StatusNotifier : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Set("DBUS_SESSION_BUS_ADDRESS") ||
            !Shell("xdotool search --class trayer 2>/dev/null").empty()) {
            GTEST_SKIP() << "needs a session bus and no X11 tray: "
                            "VELTRA_NO_TRAY=1 scripts/with-x dbus-run-session -- ...";
        }
        program_.setSetting("AutoConnect", "0");
    }
    Program program_;
};

TEST_F(StatusNotifier, TheIconRegistersHidesTheMinimisedWindowAndItsActivationBringsItBack) {
    NotifierHost host;
    ASSERT_TRUE(host.up());
    ASSERT_TRUE(program_.start());
    ASSERT_TRUE(WaitUntil([] { return !NotifierHost::items().empty(); }));

    Shell("xdotool windowminimize " + program_.window());
    ASSERT_TRUE(WaitUntil([&] { return !program_.mapped(); }));
    // A panel's left click: one activation, never a double click.
    Shell(kHost + " activate");
    EXPECT_TRUE(WaitUntil([&] { return program_.mapped(); }));
}

TEST_F(StatusNotifier, ThePopupMenuArrivesThroughTheItemsMenuPath) {
    NotifierHost host;
    ASSERT_TRUE(host.up());
    ASSERT_TRUE(program_.start());
    ASSERT_TRUE(WaitUntil([] { return !NotifierHost::items().empty(); }));
    const std::vector<std::string> menu = Lines(Shell(kHost + " menu 2>&1"));
    // The pop-up menu's items, in its order ("&" is "_" on the bus).
    const std::vector<std::string> expected = {"_Connect",
                                               "_Disconnect",
                                               "-",
                                               "Save _Alert Data...",
                                               "-",
                                               "_Options",
                                               "  _Port...",
                                               "  _Settings...",
                                               "  _Log Alert Data",
                                               "_Help",
                                               "  _ReadMe",
                                               "  _About",
                                               "-",
                                               "_Exit"};
    std::size_t at = 0;
    for (const std::string& line : menu) {
        if (at < expected.size() && line == expected[at]) {
            ++at;
        }
    }
    EXPECT_EQ(at, expected.size()) << Shell(kHost + " menu 2>&1");
    EXPECT_EQ(menu.front(), "_Connect");
}

TEST_F(StatusNotifier, AHostThatComesAfterTheProgramGetsTheIcon) {
    ASSERT_TRUE(program_.start());
    // As at login, when the panel starts after the program.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    NotifierHost host;
    ASSERT_TRUE(host.up());
    EXPECT_TRUE(WaitUntil([] { return !NotifierHost::items().empty(); }));
}

TEST_F(StatusNotifier, APanelThatRestartsGetsTheIconAgainAndMeanwhileTheTaskbarHasTheWindow) {
    auto host = std::make_unique<NotifierHost>();
    ASSERT_TRUE(host->up());
    ASSERT_TRUE(program_.start());
    ASSERT_TRUE(WaitUntil([] { return !NotifierHost::items().empty(); }));
    Shell("xdotool windowminimize " + program_.window());
    ASSERT_TRUE(WaitUntil([&] { return !program_.mapped(); }));

    host.reset();
    // No icon to come back by: an ordinary minimised window again, which
    // the taskbar shows.
    EXPECT_TRUE(WaitUntil([&] {
        return program_.netWmState().find("_NET_WM_STATE_HIDDEN") != npos &&
               program_.netWmState().find("_NET_WM_STATE_SKIP_TASKBAR") == npos;
    })) << program_.netWmState();

    host = std::make_unique<NotifierHost>();
    ASSERT_TRUE(host->up());
    EXPECT_TRUE(WaitUntil([] { return !NotifierHost::items().empty(); }));
    // In the notification area again.
    EXPECT_TRUE(WaitUntil([&] { return !program_.mapped(); }));
}

TEST_F(StatusNotifier, TheTrayIsNotAskedAgainAndAgain) {
    NotifierHost host;
    ASSERT_TRUE(host.up());
    ASSERT_TRUE(program_.start());
    ASSERT_TRUE(WaitUntil([] { return !NotifierHost::items().empty(); }));
    // Every thread of the program, for three seconds: the bus connection
    // Qt's tray made at the start is the only one it needs.
    const std::string pid = std::to_string(program_.programPid());
    const std::string tids = Shell("ls /proc/" + pid + "/task | sed 's/^/-p /' | tr '\\n' ' '");
    const std::string trace =
        Shell("timeout -s INT 3 strace -f -e trace=connect " + tids + " 2>&1");
    // A tracer that could not attach sees no calls at all.
    ASSERT_NE(trace.find(" attached"), npos) << trace;
    EXPECT_EQ(trace.find("connect("), npos) << trace;
}

// A Wayland session made by scripts/with-wayland.
class Wayland : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Set("WAYLAND_DISPLAY") || !Set("VELTRA_XWAYLAND_DISPLAY")) {
            GTEST_SKIP() << "needs a Wayland session: scripts/with-wayland";
        }
        program_.setSetting("AutoConnect", "0");
    }
    // Whether the compositor shows a window of `program` now (a window of
    // an earlier test's program may still be going).
    static bool OnScreen(const Program& program) {
        const std::string graph = Shell("weston-debug scene-graph 2>/dev/null");
        return std::regex_search(graph, std::regex("PID " + std::to_string(program.programPid()) +
                                                   ",[^\n]*top-level window 'Veltra Scope'"));
    }
    Program program_;
};

// Whether, within the time, the program asked the window manager to keep a
// window above, or set that state on it before it was shown.
bool AskedToKeepAbove(xcb_connection_t* c, const Program& program) {
    auto atom = [c](const char* name) {
        xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = r != nullptr ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(r);
        return a;
    };
    const xcb_atom_t state = atom("_NET_WM_STATE"), above = atom("_NET_WM_STATE_ABOVE");
    bool asked = false;
    WaitUntil([&] {
        while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
            if ((e->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                const auto* m = reinterpret_cast<xcb_client_message_event_t*>(e);
                asked = asked || (m->type == state && m->data.data32[0] == 1 &&
                                  (m->data.data32[1] == above || m->data.data32[2] == above));
            }
            std::free(e);
        }
        return asked || program.netWmState().find("_NET_WM_STATE_ABOVE") != npos;
    });
    return asked || program.netWmState().find("_NET_WM_STATE_ABOVE") != npos;
}

TEST_F(Wayland, WithXWaylandTheWindowIsAnX11WindowAndAsksToBeKeptAbove) {
    // A desktop session with XWayland sets DISPLAY for its programs.
    setenv("DISPLAY", std::getenv("VELTRA_XWAYLAND_DISPLAY"), 1);
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    ASSERT_EQ(xcb_connection_has_error(c), 0);
    // Requests to the window manager go to the root window; listen there.
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, xcb_setup_roots_iterator(xcb_get_setup(c)).data->root,
                                 XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
    program_.setSetting("OnTop", "1");
    // Found by xdotool on XWayland's X server: not a native Wayland window.
    ASSERT_TRUE(program_.start());
    // Weston's X window manager does not support _NET_WM_STATE_ABOVE (GNOME's
    // and KDE's do), so it never shows it in the state: the request is what
    // can be seen here.
    EXPECT_TRUE(AskedToKeepAbove(c, program_)) << program_.netWmState();
    xcb_disconnect(c);
    unsetenv("DISPLAY");
}

TEST_F(Wayland, NativelyTheStoredPositionIsKept) {
    program_.setSetting("Left", "1500");
    program_.setSetting("Top", "1500");
    program_.launch({}, "-platform wayland");
    ASSERT_TRUE(WaitUntil([&] { return OnScreen(program_); }));
    kill(program_.programPid(), SIGTERM);  // stores the geometry as any end does
    ASSERT_NE(program_.wait(), -1);
    EXPECT_EQ(program_.setting("Left"), "1500");
    EXPECT_EQ(program_.setting("Top"), "1500");
    EXPECT_TRUE(program_.setting("Width").has_value());
}

TEST_F(Wayland, NativelyAWindowThatHidItselfComesBackForAnAlert) {
    DetectorPty pty;
    pty.feed(Frame(false));
    Program program(pty.device());
    program.setSetting("AutoConnect", "1");
    program.setSetting("AutoMute", "0");
    program.setSetting("AutoHide", "1");
    program.setSetting("AutoHideTime", "1");
    program.setSetting("LogData", "True");
    program.launch({}, "-platform wayland");
    ASSERT_TRUE(WaitUntil([&] { return OnScreen(program); }));
    ASSERT_TRUE(WaitUntil([&] { return program.holdsOpen(pty.device()); }));
    // An alert that ends (its line in the log says it was seen): a second
    // later the window minimises itself.
    pty.feed(Frame(true));
    ASSERT_TRUE(
        WaitUntil([&] { return ReadAll(program.programDir() / "temp.log").find("Ka") != npos; }));
    pty.feed(Frame(false));
    ASSERT_TRUE(WaitUntil([&] { return !OnScreen(program); }));
    // The compositor never tells the program it is minimised; the next
    // alert must bring it back all the same.
    pty.feed(Frame(true));
    EXPECT_TRUE(WaitUntil([&] { return OnScreen(program); }));
}

TEST(NoDisplay, WithNoDisplayServerTheProgramSaysSoAndEnds) {
    Program program;
    program.setEnvironment("DISPLAY", std::nullopt);
    program.setEnvironment("XDG_SESSION_TYPE", "wayland");
    program.setEnvironment("WAYLAND_DISPLAY", "wayland-veltra-none");
    program.setEnvironment("XDG_RUNTIME_DIR", program.scratch().string());
    const auto err = program.scratch() / "stderr";
    program.launch({}, "2>" + err.string());
    EXPECT_EQ(program.wait(), 2);
    EXPECT_EQ(ReadAll(err),
              "cannot connect to a display: set DISPLAY, or run from a desktop session\n");
}

}  // namespace
}  // namespace veltra::e2e

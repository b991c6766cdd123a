/*
 * Runs a private copy of the program binary and drives it from outside, as a user's desktop would.
 * Program gives each run a scratch folder whose settings file, XDG folders and environment are set
 * before fork, so setSetting and setEnvironment must come before start or launch. The test then
 * finds the program's X windows by asking shell tools (xdotool, xwininfo, xprop) about its pid,
 * and caches the main window's id in window_. DetectorPty stands in for the serial port: write
 * sends bytes once, while feed repeats a frame from a thread that stopFeeding must join before the
 * master is closed. Frame and HeldFor build the detector bytes those calls send.
 */
#include "e2e/program_harness.h"

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <QImage>
#include <QString>

#include "link/frame_encoder.h"

namespace veltra::e2e {

namespace fs = std::filesystem;

namespace {
// The notification-area icon is a small square window the tray holds.
bool IsTrayIcon(const std::string& window) {
    // The --shell form prints WIDTH= and HEIGHT= lines; a window that has gone prints nothing
    // here, so it counts as no icon.
    const std::string g = Shell("xdotool getwindowgeometry --shell " + window + " 2>/dev/null");
    std::smatch w, h;
    if (!std::regex_search(g, w, std::regex("WIDTH=([0-9]+)")) ||
        !std::regex_search(g, h, std::regex("HEIGHT=([0-9]+)"))) {
        return false;
    }
    // A square of at most 64 pixels: 22x22 counts, 64x48 and 65x65 do not.
    return std::stoi(w[1]) <= 64 && std::stoi(w[1]) == std::stoi(h[1]);
}
}  // namespace

std::string Shell(const std::string& command) {
    std::string out;
    // popen runs the command through /bin/sh, so callers may use pipes and redirections; only
    // standard output is captured.
    FILE* p = popen(command.c_str(), "r");
    if (p == nullptr) {
        return out;
    }
    std::array<char, 4096> buf{};
    size_t n = 0;
    // Reads to end of file, so this returns only once the command has closed its output.
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) {
        out.append(buf.data(), n);
    }
    pclose(p);
    // Every trailing newline or CR goes, so a single id or a count such as "0" compares directly;
    // inner newlines stay.
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) {
        out.pop_back();
    }
    return out;
}

bool Viewable(const std::string& window) {
    // Matches xwininfo's "Map State: IsViewable"; an unknown id prints nothing and gives false.
    return Shell("xwininfo -id " + window + " 2>/dev/null").find("IsViewable") != std::string::npos;
}

bool CloseWindow(const std::string& window) {
    // A connection of its own to the display named by DISPLAY, opened and closed on each call.
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    // xcb_connect returns a connection object even when it fails, and that object must still be
    // disconnected.
    if (xcb_connection_has_error(c) != 0) {
        xcb_disconnect(c);
        return false;
    }
    auto atom = [c](const char* name) {
        xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
        // A failed lookup gives XCB_ATOM_NONE; the reply is freed with free, as xcb requires.
        xcb_atom_t a = r != nullptr ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(r);
        return a;
    };
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    // std::stoul throws when `window` is empty or not a decimal number, for example when no main
    // window was found.
    ev.window = static_cast<xcb_window_t>(std::stoul(window));
    // WM_PROTOCOLS carrying WM_DELETE_WINDOW is the client message a window manager's close button
    // sends under ICCCM.
    ev.type = atom("WM_PROTOCOLS");
    ev.data.data32[0] = atom("WM_DELETE_WINDOW");
    ev.data.data32[1] = XCB_CURRENT_TIME;
    // Checked, so that the server has handled the request before this
    // connection goes: a request flushed just before disconnecting was at
    // times never delivered.
    xcb_generic_error_t* error =
        xcb_request_check(c, xcb_send_event_checked(c, 0, ev.window, XCB_EVENT_MASK_NO_EVENT,
                                                    reinterpret_cast<const char*>(&ev)));
    // True only means the server took the event, not that the program closed.
    const bool sent = error == nullptr;
    std::free(error);
    xcb_disconnect(c);
    return sent;
}

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // With a zero timeout the loop never runs, but `done` is still checked once below.
    while (std::chrono::steady_clock::now() < deadline) {
        if (done()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    // One last check after the deadline, so a condition that became true during the final sleep
    // still counts.
    return done();
}

struct DetectorPty::Feeder {
    // Atomic, because the feeder thread reads it while the test's thread sets it.
    std::atomic<bool> stop{false};
    std::thread thread;
};

DetectorPty::DetectorPty() {
    char name[256] = {};
    // openpty writes the slave's path, such as "/dev/pts/3", into `name`.
    if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) {
        throw std::runtime_error("openpty failed");
    }
    // The program started later must not inherit either end: holding the
    // master, it would keep the line alive after the test closes it.
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(slave_, F_SETFD, FD_CLOEXEC);
    termios t{};
    // Raw mode on the slave: no echo and no line-discipline changes, so the detector bytes reach
    // the program unaltered.
    tcgetattr(slave_, &t);
    cfmakeraw(&t);
    tcsetattr(slave_, TCSANOW, &t);
    device_ = name;
}

DetectorPty::~DetectorPty() {
    // The feeder must be joined before the master closes, or its thread would go on writing to a
    // closed descriptor.
    stopFeeding();
    close(master_);
    releaseSlave();
}

void DetectorPty::releaseSlave() {
    // Setting -1 makes a second call harmless: the destructor calls this again after a test
    // already has.
    if (slave_ >= 0) {
        close(slave_);
        slave_ = -1;
    }
}

void DetectorPty::write(const std::vector<std::uint8_t>& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        // Loops because a write to the pty may take only part of the bytes; an error or zero
        // written throws.
        ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            throw std::runtime_error("write to the pty master failed");
        }
        done += static_cast<size_t>(n);
    }
}

void DetectorPty::feed(const std::vector<std::uint8_t>& frame) {
    // Only one feeder runs at a time: calling feed again replaces the frame being repeated.
    stopFeeding();
    feeder_ = std::make_unique<Feeder>();
    // The frame is copied into the thread, and `f` stays valid because stopFeeding joins the
    // thread before it frees the Feeder.
    feeder_->thread = std::thread([this, frame, f = feeder_.get()] {
        while (!f->stop) {
            ::write(master_, frame.data(), frame.size());
            std::this_thread::sleep_for(std::chrono::milliseconds(35));
        }
    });
}

void DetectorPty::stopFeeding() {
    if (feeder_ != nullptr) {
        feeder_->stop = true;
        // Blocks for up to one 35 ms pause plus the write in progress.
        feeder_->thread.join();
        feeder_.reset();
    }
}

Program::Program(std::string device) : device_(std::move(device)) {
    char tmpl[] = "/tmp/veltra-e2e-XXXXXX";
    scratch_ = mkdtemp(tmpl);
    fs::create_directories(scratch_ / "config" / "Veltrascope");
    fs::create_directories(scratch_ / "data");
    // The COM1 mapping is written only for a given device; the file always ends with the
    // "[Settings]" header that setSetting inserts after.
    std::ofstream ini(configFile());
    if (!device_.empty()) {
        ini << "[Ports]\nCOM1=" << device_ << "\n\n";
    }
    ini << "[Settings]\n";
}

Program::~Program() {
    // running() also reaps a program that has already ended, and then it is neither killed nor
    // waited for here.
    if (pid_ > 0 && running()) {
        // A wrapper killed first would leave the program running detached.
        const pid_t program = programPid();
        if (program != pid_) {
            kill(program, SIGKILL);
        }
        kill(pid_, SIGKILL);
        // Reaps the killed process so that no zombie is left behind.
        waitpid(pid_, nullptr, 0);
    }
    std::error_code ec;
    // The error_code form keeps remove_all from throwing in a destructor.
    fs::remove_all(scratch_, ec);
}

void Program::setEnvironment(const std::string& name, std::optional<std::string> value) {
    // Entries are applied in order in the child, so a later entry for the same name wins.
    environment_.emplace_back(name, std::move(value));
}

fs::path Program::configFile() const {
    return scratch_ / "config" / "Veltrascope" / "Veltrascope.ini";
}

void Program::setSetting(const std::string& key, const std::string& value) {
    std::ifstream in(configFile());
    std::stringstream all;
    all << in.rdbuf();
    std::string text = all.str();
    // Matches `key=` at the start of the text or after a newline, in whichever section it is
    // found; the key goes into the pattern as it stands.
    std::regex line("(^|\n)" + key + "=[^\n]*");
    if (std::regex_search(text, line)) {
        text = std::regex_replace(text, line, "$1" + key + "=" + value);
    } else {
        auto at = text.find("[Settings]\n");
        // 11 is the length of "[Settings]\n", so a new key goes first in the section:
        // "[Settings]\nGpsdAddress=none\nAutoMute=0\n".
        text.insert(at + 11, key + "=" + value + "\n");
    }
    std::ofstream(configFile(), std::ios::trunc) << text;
}

std::optional<std::string> Program::setting(const std::string& key) const {
    std::ifstream in(configFile());
    std::string l;
    bool inSettings = false;
    while (std::getline(in, l)) {
        // A header line switches sections, and only lines under "[Settings]" can match; with key
        // "AutoMute", "AutoMute=0" gives "0", while key "Auto" does not match it, because the "="
        // is part of the prefix.
        if (!l.empty() && l[0] == '[') {
            inSettings = l == "[Settings]";
        } else if (inSettings && l.rfind(key + "=", 0) == 0) {
            return l.substr(key.size() + 1);
        }
    }
    return std::nullopt;
}

bool Program::start(const std::string& wrapper, const std::string& args) {
    launch(wrapper, args);
    return WaitUntil([&] {
        // The first visible top-level window titled "Veltra Scope".
        window_.clear();
        return !window().empty();
    });
}

void Program::launch(const std::string& wrapper, const std::string& args) {
    const fs::path bin = programDir();
    fs::create_directories(bin);
    // Overwriting lets a second start of the same Program reuse the folder.
    fs::copy_file(VELTRA_BINARY, bin / "veltrascope", fs::copy_options::overwrite_existing);
    const fs::path readme = fs::path(VELTRA_BINARY).parent_path() / "readme.txt";
    if (fs::exists(readme)) {
        fs::copy_file(readme, bin / "readme.txt", fs::copy_options::overwrite_existing);
    }
    const std::string program = (bin / "veltrascope").string();
    // Without a runtime folder of the session's, each program gets one of
    // its own, as a user has: there it keeps the socket a later start finds
    // it by, and nothing is left behind in a folder shared by every run.
    const bool ownRuntime = std::getenv("XDG_RUNTIME_DIR") == nullptr;
    if (ownRuntime) {
        fs::create_directories(scratch_ / "runtime");
        // The XDG base directory rules require a runtime folder that only its owner can use (mode
        // 0700).
        fs::permissions(scratch_ / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    }
    pid_ = fork();
    if (pid_ == 0) {
        setenv("XDG_CONFIG_HOME", (scratch_ / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (scratch_ / "data").c_str(), 1);
        if (ownRuntime) {
            setenv("XDG_RUNTIME_DIR", (scratch_ / "runtime").c_str(), 1);
        }
        // Unset so that the program uses the X server in DISPLAY, whatever platform the test
        // runner asks Qt for.
        unsetenv("QT_QPA_PLATFORM");
        // Applied after the XDG variables, so setEnvironment can override those too.
        for (const auto& [name, value] : environment_) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
        if (wrapper.empty() && args.empty()) {
            execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        } else {
            // LeakSanitizer cannot look at a process that is being traced
            // and fails it instead; under a tracer the leak check is off.
            const char* asan = std::getenv("ASAN_OPTIONS");
            // Appended, so options set earlier are kept, and the later detect_leaks wins.
            setenv("ASAN_OPTIONS",
                   (std::string(asan != nullptr ? asan : "") + ":detect_leaks=0").c_str(), 1);
            // sh -c splits `args` into words, and the leading "exec" replaces the shell, so pid_
            // becomes the wrapper's (or the program's) pid.
            std::string cmd = wrapper + " " + program + " " + args;
            execl("/bin/sh", "sh", "-c", ("exec " + cmd).c_str(), static_cast<char*>(nullptr));
        }
        // Reached only when exec failed; _exit skips the exit handlers copied from the test
        // process.
        _exit(127);
    }
}

pid_t Program::programPid() const {
    // Under a wrapper (strace) the program is the wrapper's child.
    const std::string child = Shell("pgrep -P " + std::to_string(pid_) + " -x veltrascope");
    // No such child means pid_ is the program itself: there was no wrapper, or the shell's exec
    // replaced the shell with the program.
    return child.empty() ? pid_ : static_cast<pid_t>(std::stol(child));
}

bool Program::close() {
    return CloseWindow(window());
}

std::vector<std::string> Program::windows() const {
    std::vector<std::string> out;
    // Searches by the program's pid, not the wrapper's, so that under strace its windows are still
    // found.
    std::istringstream all(Shell("xdotool search --all --onlyvisible --pid " +
                                 std::to_string(programPid()) +
                                 " --name '^Veltra Scope$' 2>/dev/null"));
    for (std::string w; std::getline(all, w);) {
        if (!w.empty()) {
            out.push_back(w);
        }
    }
    return out;
}

const std::string& Program::window() const {
    // Changing the frame may give the window a new X window; a hidden
    // (minimised) window keeps the one it had.
    if (!window_.empty() &&
        Shell("xwininfo -id " + window_ + " >/dev/null 2>&1 && echo ok") == "ok") {
        const std::string state = Shell("xwininfo -id " + window_ + " 2>/dev/null");
        if (state.find("IsViewable") != std::string::npos ||
            state.find("IsUnMapped") != std::string::npos) {
            return window_;
        }
    }
    // Takes the first non-icon window in xdotool's order; when there is none, window_ keeps
    // whatever it held before.
    for (const std::string& w : windows()) {
        if (!IsTrayIcon(w)) {
            window_ = w;
            break;
        }
    }
    return window_;
}

std::vector<std::string> Program::otherWindows() const {
    std::vector<std::string> out;
    for (const std::string& w : windows()) {
        // window() may refresh window_ here as it compares.
        if (w != window() && !IsTrayIcon(w)) {
            out.push_back(w);
        }
    }
    return out;
}

std::string Program::trayIcon() const {
    // The tray holds the icon: a small square window of the program's own.
    std::istringstream all(
        Shell("xdotool search --onlyvisible --pid " + std::to_string(pid_) + " 2>/dev/null"));
    for (std::string w; std::getline(all, w);) {
        // Compares with the cached window_, without looking the main window up again.
        if (!w.empty() && w != window_ && IsTrayIcon(w)) {
            return w;
        }
    }
    return {};
}

bool Program::holdsOpen(const std::string& path) const {
    std::error_code ec;
    for (const auto& fd :
         fs::directory_iterator("/proc/" + std::to_string(programPid()) + "/fd", ec)) {
        std::error_code ec2;
        // Compares the link target exactly: "/dev/pts/3" matches, but a path reached through
        // another link does not.
        if (fs::read_symlink(fd.path(), ec2) == path) {
            return true;
        }
    }
    return false;
}

bool Program::screenshot(const fs::path& png) const {
    fs::create_directories(png.parent_path());
    // ImageMagick's import grabs the window; any non-zero exit gives false.
    return std::system(
               ("import -window " + window() + " " + png.string() + " 2>/dev/null").c_str()) == 0;
}

int Program::wait(std::chrono::milliseconds timeout) {
    int status = 0;
    // WNOHANG makes each poll return at once; the result equals pid_ only once the process has
    // been reaped.
    bool ended = WaitUntil([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, timeout);
    if (!ended) {
        return -1;
    }
    // Cleared so that the destructor does not kill a pid that has already been reaped.
    pid_ = -1;
    // The shell's convention for a signal: SIGKILL (9) gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool Program::running() {
    // Zero means the child is still running; a child this call reaps is gone for a later wait(),
    // which then returns -1 after its timeout.
    return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0;
}

std::string Program::netWmState() const {
    return Shell("xprop -id " + window() + " _NET_WM_STATE 2>/dev/null");
}

bool Program::frameless() const {
    // xprop prints "= 0, 0, 0, 0" when all four frame extents are zero; a missing property also
    // gives false.
    return Shell("xprop -id " + window() + " _NET_FRAME_EXTENTS 2>/dev/null")
               .find("= 0, 0, 0, 0") != std::string::npos;
}

bool Program::mapped() const {
    return Viewable(window());
}

Program::Geometry Program::geometry() const {
    Geometry g;
    const std::string out = Shell("xwininfo -id " + window() + " 2>/dev/null");
    auto num = [&](const char* key) {
        std::smatch m;
        // A key that is missing from the output gives 0.
        std::regex re(std::string(key) + ":\\s+(-?[0-9]+)");
        return std::regex_search(out, m, re) ? std::stoi(m[1]) : 0;
    };
    g.x = num("Absolute upper-left X");
    g.y = num("Absolute upper-left Y");
    g.width = num("Width");
    g.height = num("Height");
    return g;
}

std::string ReadAll(const fs::path& path) {
    // Read in binary so that the bytes come back unchanged; a missing file gives an empty string.
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) {
        // The CR is stripped before the emptiness check, so "a\r\n\r\nb" gives two lines.
        if (!l.empty() && l.back() == '\r') {
            l.pop_back();
        }
        if (!l.empty()) {
            out.push_back(l);
        }
    }
    return out;
}

bool LitColour(unsigned int rgb) {
    // (230, 40, 40) counts as lit; (180, 40, 40) and (230, 100, 40) do not.
    return qRed(rgb) > 200 && qGreen(rgb) < 90 && qBlue(rgb) < 90;
}

int LitPixels(const fs::path& png) {
    // An image that fails to load is null with zero size, so the count is 0.
    const QImage image(QString::fromStdString(png.string()));
    int lit = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            lit += LitColour(image.pixel(x, y)) ? 1 : 0;
        }
    }
    return lit;
}

std::vector<fs::path> FilesIn(const fs::path& dir, const std::string& extension) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        // extension() includes the dot, and the comparison is exact and case-sensitive.
        if (e.path().extension() == extension) {
            out.push_back(e.path());
        }
    }
    // Sorted by path as text.
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::uint8_t> Frame(bool alert, Lit lit) {
    DisplayState state;
    if (lit != Lit::Some) {
        const bool on = lit == Lit::All;
        state.FrontArrow = state.SideArrow = state.RearArrow = on;
        state.Segment.fill(on);
        // The first segment stays off under Lit::All as well as Lit::None.
        state.Segment[0] = false;
        state.Signal.fill(on);
        state.Band.fill(on);
        const auto f = EncodeFrame(state);
        return {f.begin(), f.end()};
    }
    // An idle display shows a mode letter; an alert lights Ka, two dots and
    // the front arrow.
    const auto segments = SegmentsFor(alert ? '2' : 'A');
    state.Segment = *segments;
    if (alert) {
        state.Band[kKa] = true;
        state.Signal[0] = state.Signal[1] = true;
        state.FrontArrow = true;
    }
    const auto f = EncodeFrame(state);
    return {f.begin(), f.end()};
}

std::string HeldFor(const std::vector<std::uint8_t>& frame, int seconds) {
    std::string bytes;
    // Multiplying before dividing keeps the count: 10 s gives 7200 / 25 = 288 frames, and 1 s
    // gives 28.
    for (int i = 0; i < seconds * 720 / 25; ++i) {
        bytes.append(frame.begin(), frame.end());
    }
    return bytes;
}

}  // namespace veltra::e2e

/*
 * Looks for another process holding a serial device, first through lock files and then through
 * /proc. LockNames gives the lock names for the path and its resolved device; OtherHolder reads
 * each file's process id and keeps it only if that process lives and is not this one. Failing
 * that, it compares every readable /proc/<pid>/fd link with the canonical device path, and
 * DescribeHolder words the first match.
 */
#include "port/device_holders.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace veltra {

namespace {

namespace fs = std::filesystem;

// A path outside /dev keeps its leading part: "/tmp/x" becomes "LCK.._tmp_x".
std::string LockName(const std::string& path) {
    std::string name = path;
    if (name.rfind("/dev/", 0) == 0) {
        name.erase(0, 5);
    }
    for (char& c : name) {
        if (c == '/') {
            c = '_';
        }
    }
    return "LCK.." + name;
}

// Signal 0 only tests for the process; EPERM means it exists under another user, so it still
// counts as alive. An id of zero or less is never alive.
bool Alive(pid_t pid) {
    return pid > 0 && (kill(pid, 0) == 0 || errno == EPERM);
}

// The process id a lock file names: text ("  1234\n", the UUCP way, or the
// first line of a QLockFile) or a binary int, as some old programs wrote.
pid_t LockPid(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t at = text.find_first_not_of(" \t");
    if (at != std::string::npos && std::isdigit(static_cast<unsigned char>(text[at]))) {
        long pid = 0;
        // Reading stops at the first non-digit or once the value reaches a billion, so a long run
        // of digits cannot overflow the long.
        while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) &&
               pid < 1'000'000'000) {
            pid = pid * 10 + (text[at++] - '0');
        }
        return static_cast<pid_t>(pid);
    }
    // Exactly sizeof(int) bytes not led by a digit are read as a binary int in this machine's byte
    // order.
    if (text.size() == sizeof(int)) {
        int pid = 0;
        std::copy(text.begin(), text.end(), reinterpret_cast<char*>(&pid));
        return pid;
    }
    return 0;
}

// A process's name as /proc gives it; empty when it cannot be read.
std::string ProcessName(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(in, name);
    return name;
}

}  // namespace

std::vector<std::string> LockNames(const std::string& device) {
    std::vector<std::string> names{LockName(device)};
    std::error_code ec;
    // When the path cannot be resolved, as for a missing device, only the name as given is
    // returned.
    const fs::path target = fs::canonical(device, ec);
    if (!ec && target.string() != device) {
        names.push_back(LockName(target.string()));
    }
    return names;
}

std::optional<DeviceHolder> OtherHolder(const std::string& device,
                                        const std::vector<std::string>& lockFolders) {
    const pid_t self = getpid();
    // Every folder is tried with every name; a missing file reads as empty and gives pid 0, which
    // Alive rejects.
    for (const std::string& folder : lockFolders) {
        for (const std::string& name : LockNames(device)) {
            const fs::path file = fs::path(folder) / name;
            const pid_t pid = LockPid(file);
            if (pid != self && Alive(pid)) {
                return DeviceHolder{pid, ProcessName(pid), "a lock file " + file.string()};
            }
        }
    }
    std::error_code ec;
    const fs::path target = fs::canonical(device, ec);
    if (ec) {
        return std::nullopt;
    }
    // Only the processes this user may look into show; that is every
    // program the user runs, which is what may be holding the device.
    for (const auto& proc : fs::directory_iterator("/proc", ec)) {
        const std::string pidText = proc.path().filename().string();
        if (pidText.empty() || !std::isdigit(static_cast<unsigned char>(pidText[0]))) {
            continue;
        }
        const pid_t pid = static_cast<pid_t>(std::stol(pidText));
        if (pid == self) {
            continue;
        }
        std::error_code fdEc;
        // A process whose fd folder cannot be read, such as another user's, sets fdEc and yields
        // no entries.
        for (const auto& fd : fs::directory_iterator(proc.path() / "fd", fdEc)) {
            std::error_code linkEc;
            if (fs::read_symlink(fd.path(), linkEc) == target) {
                return DeviceHolder{pid, ProcessName(pid), "an open descriptor"};
            }
        }
    }
    return std::nullopt;
}

// Without a name: "program 1234 holds it through an open descriptor".
std::string DescribeHolder(const DeviceHolder& holder) {
    std::string who = "program " + std::to_string(holder.pid);
    if (!holder.name.empty()) {
        who += " (" + holder.name + ")";
    }
    return who + " holds it through " + holder.how;
}

}  // namespace veltra

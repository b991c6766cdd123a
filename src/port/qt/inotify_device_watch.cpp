#include "port/qt/inotify_device_watch.h"

#include <QSocketNotifier>
#include <algorithm>
#include <array>
#include <filesystem>
#include <system_error>

#include <sys/inotify.h>
#include <unistd.h>

namespace veltra {

namespace {

namespace fs = std::filesystem;

// What in a folder may bring a device back: a node or link made or renamed
// into place, or its permissions set (udev fixes the group after creating
// the node); the folder itself going away means watching its parent.
constexpr std::uint32_t kMask =
    IN_CREATE | IN_MOVED_TO | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// The folder that holds `path`, or the nearest one above it that exists.
std::string NearestFolder(const fs::path& path) {
    std::error_code ec;
    fs::path folder = path.parent_path();
    while (!folder.empty() && !fs::is_directory(folder, ec)) {
        if (folder == folder.parent_path()) {
            break;
        }
        folder = folder.parent_path();
    }
    return folder.empty() ? std::string("/") : folder.string();
}

std::vector<std::string> FoldersFor(const std::string& device) {
    std::vector<std::string> folders{NearestFolder(device)};
    std::error_code ec;
    if (fs::is_symlink(device, ec)) {
        fs::path target = fs::read_symlink(device, ec);
        if (!ec) {
            if (target.is_relative()) {
                target = fs::path(device).parent_path() / target;
            }
            std::string folder = NearestFolder(target.lexically_normal());
            if (std::find(folders.begin(), folders.end(), folder) == folders.end()) {
                folders.push_back(folder);
            }
        }
    }
    return folders;
}

}  // namespace

InotifyDeviceWatch::InotifyDeviceWatch(QObject* parent) : QObject(parent) {}

InotifyDeviceWatch::~InotifyDeviceWatch() {
    release();
}

void InotifyDeviceWatch::watch(const std::string& path, std::function<void()> changed) {
    release();
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) {
        return;  // no inotify: the device is found at the next Connect
    }
    path_ = path;
    changed_ = std::move(changed);
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &InotifyDeviceWatch::onEvents);
    arm();
}

void InotifyDeviceWatch::stop() {
    release();
}

void InotifyDeviceWatch::release() {
    changed_ = nullptr;
    folders_.clear();
    watches_.clear();
    if (notifier_ != nullptr) {
        // stop() may come from within the notifier's own signal.
        notifier_->setEnabled(false);
        notifier_->deleteLater();
        notifier_ = nullptr;
    }
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

void InotifyDeviceWatch::arm() {
    // A folder watched already keeps its watch; removing and adding it
    // again would report the removal, and so wake this again and again.
    folders_ = FoldersFor(path_);
    std::vector<int> wanted;
    for (const std::string& folder : folders_) {
        const int wd = inotify_add_watch(fd_, folder.c_str(), kMask);
        if (wd >= 0) {
            wanted.push_back(wd);
        }
    }
    for (int wd : watches_) {
        if (std::find(wanted.begin(), wanted.end(), wd) == wanted.end()) {
            inotify_rm_watch(fd_, wd);
        }
    }
    watches_ = std::move(wanted);
}

void InotifyDeviceWatch::onEvents() {
    alignas(inotify_event) std::array<char, 4096> buffer;
    while (::read(fd_, buffer.data(), buffer.size()) > 0) {
    }
    // A folder made or gone changes which folders stand nearest.
    arm();
    if (changed_) {
        auto changed = changed_;
        changed();
    }
}

}  // namespace veltra

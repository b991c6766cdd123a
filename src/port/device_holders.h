#pragma once
// Who else holds a serial device: a lock file of a live process (the UUCP
// convention: LCK..<name> in /run/lock or /var/lock, its first number the
// holder's process id), or an open descriptor that /proc shows. Another
// program's link must never be disturbed, so these are asked before a
// device is opened for a test.

#include <sys/types.h>
#include <optional>
#include <string>
#include <vector>

namespace veltra {

inline const std::vector<std::string> kLockFolders = {"/run/lock", "/var/lock"};

struct DeviceHolder {
    pid_t pid = 0;
    std::string name;  // the program's name, as /proc says; empty when unknown
    std::string how;   // "a lock file /run/lock/LCK..ttyUSB0" or "an open descriptor"
};

// The lock file names that stand for `device`: its name under /dev with
// '/' as '_' ("LCK..ttyUSB0", "LCK..pts_3"), for the path as given and for
// the device it leads to.
std::vector<std::string> LockNames(const std::string& device);

// The first process other than this one that holds `device`, by a lock file
// in `lockFolders` or by an open descriptor.
std::optional<DeviceHolder> OtherHolder(const std::string& device,
                                        const std::vector<std::string>& lockFolders = kLockFolders);

// "program 1234 (minicom) holds it through a lock file ..."
std::string DescribeHolder(const DeviceHolder& holder);

}  // namespace veltra

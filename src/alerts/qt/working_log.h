#pragma once
// Where the working log "temp.log" lives: beside the program when it runs
// from a folder of its own (a build tree or a portable copy: a folder the
// user owns, outside /usr, /bin, /sbin and /opt) that can be written;
// otherwise, an installed program above all, in the per-user data directory.

#include <QString>

namespace veltra {

inline constexpr const char* kWorkingLogName = "temp.log";

// The working log for this program.
QString WorkingLogPath();
// The same rule for a given program directory.
QString WorkingLogPathFor(const QString& programDir);

}  // namespace veltra

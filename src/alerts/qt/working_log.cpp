#include "alerts/qt/working_log.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace veltra {
namespace {

// Tried, not judged from permission bits: as root those say nothing, and a
// read-only mount or a full disk would not show in them either.
bool CanWriteLogIn(const QString& dir) {
    QFile existing(QDir(dir).filePath(kWorkingLogName));
    if (existing.exists()) {
        return existing.open(QIODevice::WriteOnly | QIODevice::Append);
    }
    QTemporaryFile probe(QDir(dir).filePath(QStringLiteral(".temp.log-probe-XXXXXX")));
    return probe.open();
}

// Where installed programs live. Such a folder is shared by everyone on the
// machine and belongs to the package manager: a log left there outlives the
// program's removal, and writing there at all takes root.
bool IsInstalledLocation(const QString& canonicalDir) {
    for (const QString& prefix : {QStringLiteral("/usr"), QStringLiteral("/bin"),
                                  QStringLiteral("/sbin"), QStringLiteral("/opt")}) {
        if (canonicalDir == prefix || canonicalDir.startsWith(prefix + QLatin1Char('/'))) {
            return true;
        }
    }
    return false;
}

// A build tree or a portable copy: a folder the user running the program
// owns, outside the installed locations. Judged on the folder itself, with
// links resolved, so that a link into /usr/bin is not taken for a copy.
bool IsProgramsOwnFolder(const QString& programDir) {
    const QFileInfo info(programDir);
    const QString canonical = info.canonicalFilePath();
    return !canonical.isEmpty() && info.isDir() && !IsInstalledLocation(canonical) &&
           info.ownerId() == geteuid();
}

}  // namespace

QString WorkingLogPath() {
    return WorkingLogPathFor(QCoreApplication::applicationDirPath());
}

QString WorkingLogPathFor(const QString& programDir) {
    if (!programDir.isEmpty() && IsProgramsOwnFolder(programDir) && CanWriteLogIn(programDir)) {
        return QDir(programDir).filePath(kWorkingLogName);
    }
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    QDir().mkpath(data);
    return QDir(data).filePath(kWorkingLogName);
}

}  // namespace veltra

#include "app/qt/text_viewer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include "platform/text.h"

namespace veltra {

namespace {

bool IsProgram(const std::string& program) {
    const QString name = QString::fromStdString(program);
    if (name.contains(QLatin1Char('/'))) {
        const QFileInfo file(name);
        return file.isFile() && file.isExecutable();
    }
    return !QStandardPaths::findExecutable(name).isEmpty();
}

// Where the desktop keeps the entry with id `id`: a '-' in an id may stand
// for a subfolder ("kde-kate.desktop" as "kde/kate.desktop").
QString FindEntry(const QString& id) {
    QStringList dataDirs;
    const QString home = qEnvironmentVariable("XDG_DATA_HOME");
    dataDirs << (home.isEmpty() ? QDir::homePath() + QStringLiteral("/.local/share") : home);
    const QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
    dataDirs << (dirs.isEmpty() ? QStringLiteral("/usr/local/share:/usr/share") : dirs)
                    .split(QLatin1Char(':'), Qt::SkipEmptyParts);
    QStringList names = {id};
    for (qsizetype dash = id.indexOf(QLatin1Char('-')); dash > 0;
         dash = id.indexOf(QLatin1Char('-'), dash + 1)) {
        names << id.left(dash) + QLatin1Char('/') + id.mid(dash + 1);
    }
    for (const QString& dir : dataDirs) {
        for (const QString& name : names) {
            QString path = dir + QStringLiteral("/applications/") + name;
            if (QFileInfo(path).isFile()) {
                return path;
            }
        }
    }
    return {};
}

}  // namespace

std::optional<DesktopEntry> ParseDesktopEntry(std::string_view text) {
    std::optional<DesktopEntry> entry;
    bool inGroup = false;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = TrimBlanks(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == '#') {
            continue;
        }
        if (line.front() == '[') {
            // Only the first group of that name counts.
            inGroup = !entry && line == "[Desktop Entry]";
            if (inGroup) {
                entry.emplace();
            }
            continue;
        }
        const std::size_t eq = line.find('=');
        if (!inGroup || eq == std::string_view::npos) {
            continue;
        }
        const std::string_view key = TrimBlanks(line.substr(0, eq));
        const std::string_view value = TrimBlanks(line.substr(eq + 1));
        if (key == "Exec") {
            entry->exec = value;
        } else if (key == "TryExec") {
            entry->tryExec = value;
        } else if (key == "Terminal") {
            entry->terminal = value == "true";
        } else if (key == "Hidden") {
            entry->hidden = value == "true";
        }
    }
    return entry;
}

std::string ExecProgram(std::string_view exec) {
    exec = TrimBlanks(exec);
    std::string program;
    if (!exec.empty() && exec.front() == '"') {
        // A quoted word: a backslash keeps the character after it.
        for (std::size_t i = 1; i < exec.size() && exec[i] != '"'; ++i) {
            if (exec[i] == '\\' && i + 1 < exec.size()) {
                ++i;
            }
            program += exec[i];
        }
        return program;
    }
    return std::string(exec.substr(0, exec.find_first_of(" \t")));
}

bool StartsAWindow(const DesktopEntry& entry,
                   const std::function<bool(const std::string&)>& isProgram) {
    if (entry.terminal || entry.hidden) {
        return false;
    }
    const std::string program = ExecProgram(entry.exec);
    if (program.empty() || !isProgram(program)) {
        return false;
    }
    return entry.tryExec.empty() || isProgram(entry.tryExec);
}

bool HasGraphicalTextViewer() {
    QProcess query;
    query.start(QStringLiteral("xdg-mime"),
                {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("text/plain")});
    if (!query.waitForFinished(5000) || query.exitStatus() != QProcess::NormalExit ||
        query.exitCode() != 0) {
        query.kill();
        return false;
    }
    // The first id it names; a list may follow after ';'.
    const QString id = QString::fromLocal8Bit(query.readAllStandardOutput())
                           .trimmed()
                           .section(QLatin1Char(';'), 0, 0);
    if (!id.endsWith(QStringLiteral(".desktop")) || id.contains(QLatin1Char('/'))) {
        return false;
    }
    QFile file(FindEntry(id));
    if (file.fileName().isEmpty() || !file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const std::string text = file.read(1 << 20).toStdString();
    const auto entry = ParseDesktopEntry(text);
    return entry && StartsAWindow(*entry, IsProgram);
}

}  // namespace veltra

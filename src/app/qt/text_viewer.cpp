#include "app/qt/text_viewer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTimer>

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

// Whether the entry xdg-mime named in `output` starts a window.
bool StartsAWindowFor(const QByteArray& output) {
    // The first id it names; a list may follow after ';'.
    const QString id = QString::fromLocal8Bit(output).trimmed().section(QLatin1Char(';'), 0, 0);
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

void AskGraphicalTextViewer(QObject* context, std::function<void(bool)> answer) {
    // A child of the context: gone with it, answer and all.
    auto* query = new QProcess(context);
    auto finish = [query, answer = std::move(answer)](bool has) {
        // Once only: a query that failed to start says so and never
        // finishes, one that was stopped finishes after its kill.
        if (query->property("answered").toBool()) {
            return;
        }
        query->setProperty("answered", true);
        query->deleteLater();
        answer(has);
    };
    QObject::connect(query, &QProcess::errorOccurred, query, [finish](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart) {
            finish(false);
        }
    });
    QObject::connect(query, &QProcess::finished, query,
                     [query, finish](int code, QProcess::ExitStatus status) {
                         finish(status == QProcess::NormalExit && code == 0 &&
                                StartsAWindowFor(query->readAllStandardOutput()));
                     });
    // A desktop whose query hangs: no viewer, as far as we can tell.
    QTimer::singleShot(kTextViewerQueryMs, query, [query, finish] {
        finish(false);
        query->kill();
    });
    query->start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"),
                                              QStringLiteral("text/plain")});
}

}  // namespace veltra

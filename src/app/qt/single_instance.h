#pragma once
// One program per user and settings store. The first start holds a lock and
// listens on a local socket; a later start hands its command line to it
// (come to the front, replay this recording) and ends. The lock is the
// kernel's (flock), so a killed program leaves nothing that blocks the next
// start: its socket file is removed by whoever takes the lock after it.

#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

class QLocalServer;
class QLocalSocket;

namespace veltra {

// What a later start asks of the running program.
struct StartRequest {
    QString recording;  // absolute; empty when it only comes to the front
    int speed = 1;
};

// The socket's path (the lock file is beside it, ending in ".lock"): in the
// user's private runtime folder when there is one, else in a folder of the
// user's own under `tempDir`; named after the settings file, so that
// programs with stores of their own (tests, portable copies) do not meet.
QString InstanceSocketPath(const QString& runtimeDir, const QString& tempDir, unsigned uid,
                           const QString& settingsFile);

// This user's socket path for the settings store the program uses.
QString DefaultInstanceSocketPath();

class SingleInstance;
struct CommandLine;
// Makes this start the running program, or hands `commandLine` to the one
// running. The exit status when this start ends here (0: handed over).
std::optional<int> ClaimOrHandOver(SingleInstance& instance, const CommandLine& commandLine);

class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Outcome { First, HandedOver, NoAnswer };

    explicit SingleInstance(QString socketPath, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Becomes the running program, or hands `request` to the one that is.
    // A program that holds the lock but has not answered within `patience`
    // (hung, or still starting) gives NoAnswer.
    Outcome start(const StartRequest& request, std::chrono::milliseconds patience);
    // Requests go to `handler` from now on, from the event loop; those that
    // came while the program started follow at once.
    void serve(std::function<void(const StartRequest&)> handler);

private:
    bool tryLock();
    void listen();
    bool handOver(const StartRequest& request, std::chrono::steady_clock::time_point deadline);
    void onNewConnection();
    void onReadyRead(QLocalSocket* socket);
    void deliver(const StartRequest& request);

    QString path_;
    int lockFd_ = -1;
    QLocalServer* server_ = nullptr;
    std::function<void(const StartRequest&)> handler_;
    std::vector<StartRequest> pending_;
};

}  // namespace veltra

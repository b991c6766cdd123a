#include "app/qt/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <utility>

#include "app/command_line.h"
#include "settings/qt/qt_settings_store.h"

namespace veltra {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The first word of every request; anything else on the socket is not ours.
constexpr quint32 kMagic = 0x56536331;  // "VSc1"
constexpr char kAccepted = 1;
// A connection that has not sent its request by then is dropped.
constexpr int kRequestTimeoutMs = 5000;
// Between two tries of a program that holds the lock but does not listen yet.
constexpr unsigned long kRetryMs = 50;

// A folder only this user can enter: the runtime folder, or one made for
// the purpose. Anyone else's folder, or one others may write to, is not
// used: its socket could be anyone's.
bool PrivateFolder(const QString& folder) {
    const QByteArray path = QFile::encodeName(folder);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
        return false;
    }
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
           (st.st_mode & 022) == 0;
}

int remainingMs(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::max<long long>(left, 0));
}

}  // namespace

QString InstanceSocketPath(const QString& runtimeDir, const QString& tempDir, unsigned uid,
                           const QString& settingsFile) {
    const QString store = QFileInfo(settingsFile).absoluteFilePath();
    const QString key = QString::fromLatin1(
        QCryptographicHash::hash(store.toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
    const QString folder = runtimeDir.isEmpty()
                               ? tempDir + QStringLiteral("/veltrascope-") + QString::number(uid)
                               : runtimeDir;
    return folder + QStringLiteral("/veltrascope-") + key + QStringLiteral(".socket");
}

QString DefaultInstanceSocketPath() {
    return InstanceSocketPath(qEnvironmentVariable("XDG_RUNTIME_DIR"), QDir::tempPath(), ::getuid(),
                              QtSettingsStore().fileName());
}

std::optional<int> ClaimOrHandOver(SingleInstance& instance, const CommandLine& commandLine) {
    StartRequest request;
    if (commandLine.recording) {
        // The running program has a working folder of its own.
        request.recording =
            QFileInfo(QFile::decodeName(QByteArray::fromStdString(*commandLine.recording)))
                .absoluteFilePath();
    }
    request.speed = commandLine.speed;
    switch (instance.start(request, std::chrono::seconds(10))) {
        case SingleInstance::Outcome::First:
            return std::nullopt;
        case SingleInstance::Outcome::HandedOver:
            return 0;
        case SingleInstance::Outcome::NoAnswer:
            break;
    }
    std::cerr << "veltrascope: Veltra Scope is running already, but does not answer\n";
    return 1;
}

SingleInstance::SingleInstance(QString socketPath, QObject* parent)
    : QObject(parent), path_(std::move(socketPath)) {}

SingleInstance::~SingleInstance() {
    if (server_ != nullptr) {
        server_->close();
    }
    if (lockFd_ >= 0) {
        ::close(lockFd_);
    }
}

SingleInstance::Outcome SingleInstance::start(const StartRequest& request, milliseconds patience) {
    if (!PrivateFolder(QFileInfo(path_).absolutePath())) {
        qWarning("veltrascope: %s is not a private folder; a second start will not find this one",
                 qPrintable(QFileInfo(path_).absolutePath()));
        return Outcome::First;
    }
    const auto deadline = Clock::now() + patience;
    for (;;) {
        if (tryLock()) {
            listen();
            return Outcome::First;
        }
        if (lockFd_ < 0) {
            return Outcome::First;  // no lock file: told already, run unguarded
        }
        if (handOver(request, deadline)) {
            return Outcome::HandedOver;
        }
        if (Clock::now() >= deadline) {
            return Outcome::NoAnswer;
        }
        // The running program may still be on its way to listening.
        QThread::msleep(kRetryMs);
    }
}

bool SingleInstance::tryLock() {
    if (lockFd_ < 0) {
        const QByteArray lock = QFile::encodeName(path_ + QStringLiteral(".lock"));
        // Close-on-exec: a viewer started from the program must not keep
        // holding the lock after the program has gone.
        lockFd_ = ::open(lock.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (lockFd_ < 0) {
            qWarning("veltrascope: cannot open %s: %s", lock.constData(), strerror(errno));
            return false;
        }
    }
    return ::flock(lockFd_, LOCK_EX | LOCK_NB) == 0;
}

void SingleInstance::listen() {
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // Whoever holds the lock owns the name: a socket file still there is a
    // killed program's.
    QLocalServer::removeServer(path_);
    if (!server_->listen(path_)) {
        qWarning("veltrascope: cannot listen on %s: %s", qPrintable(path_),
                 qPrintable(server_->errorString()));
        return;
    }
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
}

bool SingleInstance::handOver(const StartRequest& request, Clock::time_point deadline) {
    QLocalSocket socket;
    socket.connectToServer(path_);
    if (!socket.waitForConnected(std::max(remainingMs(deadline), 1))) {
        return false;
    }
    QByteArray message;
    QDataStream out(&message, QIODevice::WriteOnly);
    out << kMagic << request.recording << qint32(request.speed);
    socket.write(message);
    if (!socket.waitForBytesWritten(std::max(remainingMs(deadline), 1))) {
        return false;
    }
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(std::max(remainingMs(deadline), 1))) {
            return false;
        }
    }
    char answer = 0;
    return socket.getChar(&answer) && answer == kAccepted;
}

void SingleInstance::serve(std::function<void(const StartRequest&)> handler) {
    handler_ = std::move(handler);
    for (const StartRequest& r : std::exchange(pending_, {})) {
        QTimer::singleShot(0, this, [this, r] { handler_(r); });
    }
}

void SingleInstance::onNewConnection() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        QTimer::singleShot(kRequestTimeoutMs, socket, [socket] { socket->abort(); });
        onReadyRead(socket);
    }
}

void SingleInstance::onReadyRead(QLocalSocket* socket) {
    QDataStream in(socket);
    in.startTransaction();
    quint32 magic = 0;
    StartRequest request;
    qint32 speed = 1;
    in >> magic;
    if (in.status() == QDataStream::Ok && magic != kMagic) {
        socket->abort();
        return;
    }
    in >> request.recording >> speed;
    if (!in.commitTransaction()) {
        return;  // the rest is still on its way
    }
    request.speed = speed;
    socket->putChar(kAccepted);
    socket->disconnectFromServer();
    deliver(request);
}

void SingleInstance::deliver(const StartRequest& request) {
    if (handler_) {
        handler_(request);
    } else {
        pending_.push_back(request);
    }
}

}  // namespace veltra

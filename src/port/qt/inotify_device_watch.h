#pragma once
// Waits for a device node through inotify: the folder that holds it (or the
// nearest folder above it that exists, such as /dev while /dev/serial/by-id
// is gone with the last USB adapter), and, for a link, the folder of what
// it leads to. The program sleeps until the system reports a change there.

#include <QObject>
#include <functional>
#include <string>
#include <vector>

#include "port/device_watch.h"

class QSocketNotifier;

namespace veltra {

class InotifyDeviceWatch : public QObject, public DeviceWatch {
    Q_OBJECT
public:
    explicit InotifyDeviceWatch(QObject* parent = nullptr);
    ~InotifyDeviceWatch() override;

    void watch(const std::string& path, std::function<void()> changed) override;
    void stop() override;

    // The folders watched now (for tests).
    const std::vector<std::string>& folders() const { return folders_; }

private:
    void arm();
    void release();
    void onEvents();

    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    std::string path_;
    std::function<void()> changed_;
    std::vector<std::string> folders_;
    std::vector<int> watches_;
};

}  // namespace veltra

#pragma once
// The drive recorder as the main window offers it: every connection kept as
// a drive, "Replay Drive..." and the replay strip with its keys, the drive's
// "Alerts...", and Help > "Link Status...". The window wires it in with a few
// calls.

#include <QObject>
#include <QPointer>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "gps/gps_status.h"
#include "platform/prompt.h"
#include "platform/settings_store.h"
#include "port/device_probe.h"
#include "port/serial_port.h"
#include "recorder/link_counter.h"

class QAction;
class QShortcut;

namespace veltra {

class MainWindow;

namespace recorder {
class AlertListDialog;
struct DriveAlert;
class DriveRecorder;
class LinkStatusWindow;
class ReplaySession;
class ReplayStrip;
}  // namespace recorder

class ReplayStripScaler;

namespace gps {
class GpsdClient;
}

class DriveFeature : public QObject {
    Q_OBJECT
public:
    DriveFeature(MainWindow& form, SettingsStore& store, SerialPort& port, Prompt& prompt);
    ~DriveFeature() override;

    // Every received byte, before the receive path sees it.
    void onBytesReceived(std::span<const std::uint8_t> bytes);

    // Pauses the live link and plays `path`; false (and told) when the file
    // cannot be replayed.
    bool startReplay(const QString& path, int speed = 1);
    // Ends the replay and connects as "&Connect" does.
    void backToLive();
    // Ends the replay, if one is playing, and leaves the link closed.
    void endReplay();
    bool replaying() const { return session_ != nullptr; }
    // The strip's height while it shows, for the window's aspect rule.
    int stripHeight() const;

    recorder::DriveRecorder& recorder() { return *recorder_; }
    recorder::ReplaySession* session() { return session_.get(); }
    recorder::ReplayStrip& strip() { return *strip_; }
    // The open alert list of the replay; nullptr when none is open.
    recorder::AlertListDialog* alertList() const;
    ReplayStripScaler& stripScaler() { return *stripScaler_; }
    gps::GpsdClient& gpsd() { return *gpsd_; }
    // "SpeedUnit", or what the locale measures in.
    gps::SpeedUnit speedUnit() const;

    void chooseAndReplay();
    // File > "Export Drive...": asks for a drive and where to write its map.
    void chooseAndExport();
    // Writes the map of the drive at `drivePath` to `mapPath`: KML for a
    // ".kml" name, GPX 1.1 otherwise. False (and told) when it cannot.
    bool exportDrive(const QString& drivePath, const QString& mapPath);
    void showAlerts();
    // Makes the user's lockout at an alert's place, for the alert list's
    // "Lock Out This Place" (see AlertListDialog::setLockOut).
    void setLockOutPlace(std::function<QString(const recorder::DriveAlert&)> lockOut) {
        lockOutPlace_ = std::move(lockOut);
    }
    void showLinkStatus();
    // The device the port reads now and what has arrived there, for the
    // port dialog's tests; none while the port is closed.
    std::optional<OwnLink> ownLink() const;

private:
    void addMenuItems();
    void addReplayKeys();
    void setReplayKeysEnabled(bool enabled);
    void togglePlaying();
    void seekBy(int seconds);
    void seekTo(std::uint64_t offset);
    void closeAlertList();
    QString chooseExportFile();
    // What Link Status says of the GPS side.
    QString gpsStatus() const;
    void tell(const QString& text);

    MainWindow& form_;
    SettingsStore& store_;
    SerialPort& port_;
    Prompt& prompt_;
    recorder::LinkCounter counter_;
    // The counter's figures for a test on another thread to read.
    struct SharedCounts {
        std::atomic<std::uint64_t> frames{0};
        std::atomic<std::uint64_t> bytes{0};
    };
    std::shared_ptr<SharedCounts> shared_ = std::make_shared<SharedCounts>();
    recorder::DriveRecorder* recorder_ = nullptr;
    recorder::ReplayStrip* strip_ = nullptr;
    ReplayStripScaler* stripScaler_ = nullptr;
    std::unique_ptr<recorder::ReplaySession> session_;
    QPointer<recorder::LinkStatusWindow> linkStatus_;
    QPointer<recorder::AlertListDialog> alertList_;
    std::function<QString(const recorder::DriveAlert&)> lockOutPlace_;
    std::vector<QShortcut*> replayKeys_;
    gps::GpsdClient* gpsd_ = nullptr;
};

}  // namespace veltra

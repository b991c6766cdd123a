#pragma once
// The port dialog: which COM port the detector is on, and which device of
// this computer each COM number stands for.

#include <QDialog>
#include <QList>
#include <QString>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "port/device_probe.h"

class QComboBox;
class QLabel;
class QPushButton;
class QThread;

namespace veltra {

class SettingsStore;

// A serial device found on this computer.
struct DetectedSerialPort {
    QString path;  // "/dev/ttyUSB0"
    QString description;
    QString serialNumber;
    QString manufacturer;
};

// The serial devices present now, by path.
QList<DetectedSerialPort> DetectSerialPorts();

// Modal; the caller shows it under ModalGuard. OK stores the choice; closing
// it any other way stores nothing.
class PortDialog : public QDialog {
    Q_OBJECT
public:
    explicit PortDialog(SettingsStore& store, QWidget* parent = nullptr);
    PortDialog(SettingsStore& store, QList<DetectedSerialPort> detected, QWidget* parent = nullptr);

    // Where the stable names of USB adapters are looked for
    // (/dev/serial/by-id; tests put in a folder of their own).
    void setByIdFolder(const QString& folder);
    // How "Test" listens (tests shorten it and bring their own lock folder).
    void setProbeOptions(ProbeOptions options) { probeOptions_ = std::move(options); }
    // The device the program reads now: "Test" and "Find" listen to it
    // through the program's own reading.
    void setOwnLink(std::optional<OwnLink> link) { probeOptions_.ownLink = std::move(link); }
    // Which detected devices "Find" tests (USB and Bluetooth serial ones).
    void setFindFilter(std::function<bool(const std::string&)> filter) {
        findFilter_ = std::move(filter);
    }
    ~PortDialog() override;

private:
    void restoreSettings();
    void onOkClicked();
    void onPortChosen();
    void onTestClicked();
    void onFindClicked();
    // Runs `work` on a thread of its own with the probe options, the
    // buttons off meanwhile; `done` follows on this thread.
    void runProbe(std::function<void(const ProbeOptions&)> work, std::function<void()> done);

    int SelectedPort() const;
    QString StoredDevice(int port) const;
    void ShowDevice(int port);
    void ShowDeviceInfo(const QString& path);

    SettingsStore& store_;
    QList<DetectedSerialPort> detected_;
    QString byIdFolder_;
    QComboBox* portBox;
    QComboBox* deviceBox;
    QLabel* deviceInfoLabel;
    QPushButton* testButton;
    QPushButton* findButton;
    QLabel* testResultLabel;
    QPushButton* okButton;
    ProbeOptions probeOptions_;
    std::function<bool(const std::string&)> findFilter_ = IsUsbOrBluetoothSerial;
    // The test under way, on a thread of its own: it blocks for up to two
    // seconds.
    QThread* probe_ = nullptr;
    // Set when the dialog goes while the test is under way.
    std::shared_ptr<std::atomic<bool>> stopProbe_;
    // The device text of each port shown so far, kept while the dialog is
    // open so that switching between ports does not lose what was typed.
    std::map<int, QString> devices_;
    int shownPort_ = 0;
};

}  // namespace veltra

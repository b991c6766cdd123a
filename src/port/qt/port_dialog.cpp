/*
 * Dialog that picks which of ten COM port numbers a connection uses and which device path each
 * number maps to. The constructor builds the widgets, fills them through restoreSettings and only
 * then connects the signals. Edits made while switching ports are kept in devices_ and written by
 * onOkClicked alone, which stores the port under "CommPort" and each changed path, in its stable
 * by-id form, under its COMn key. Test and Find listen on a worker thread through runProbe, one
 * probe at a time. ShowDeviceInfo labels the typed path from the detected ports or from its by-id
 * name.
 */
#include "port/qt/port_dialog.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSerialPortInfo>
#include <QStyledItemDelegate>
#include <QThread>
#include <QVBoxLayout>
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>

#include "platform/settings_store.h"
#include "port/stable_name.h"
#include "settings/settings.h"

namespace veltra {

namespace {

// COM 1 to COM 10 are offered. The two-character read in onOkClicked works only while no entry
// needs three digits.
constexpr int kPortCount = 10;
// Role that carries a detected device's description next to its path in deviceBox;
// DeviceItemDelegate reads it.
constexpr int kInfoRole = Qt::UserRole + 1;

QString DefaultDevice(int port) {
    // Port n defaults to /dev/ttyS(n-1): COM 1 gives /dev/ttyS0, COM 3 gives /dev/ttyS2.
    return QStringLiteral("/dev/ttyS%1").arg(port - 1);
}

std::string PortKey(int port) {
    // The key under kPortsSection: port 3 gives "COM3".
    return "COM" + std::to_string(port);
}

// The same device under another name (a /dev/serial/by-id link) counts too.
QString Canonical(const QString& path) {
    // canonicalFilePath follows links and is empty for a path that does not exist, in which case
    // the path is compared as written.
    QString c = QFileInfo(path).canonicalFilePath();
    return c.isEmpty() ? path : c;
}

QString DescribeDetected(const DetectedSerialPort& port) {
    QStringList parts;
    // Manufacturer and description are kept only if they hold a non-blank character, then joined
    // by a space. e.g. an empty manufacturer, description "USB Serial" and serial "A1" give "USB
    // Serial, serial number A1", and nothing at all gives "serial device".
    const QString what = QStringList{port.manufacturer, port.description}
                             .filter(QRegularExpression(QStringLiteral("\\S")))
                             .join(QLatin1Char(' '));
    if (!what.isEmpty()) {
        parts << what;
    }
    if (!port.serialNumber.isEmpty()) {
        parts << QStringLiteral("serial number %1").arg(port.serialNumber);
    }
    return parts.isEmpty() ? QStringLiteral("serial device") : parts.join(QStringLiteral(", "));
}

// The drop-down list of devices shows each path with what it is; the edit
// field keeps the bare path, which is what gets stored.
class DeviceItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        // Only the drawn row text gets the description. The item's own text, which is what a
        // selection copies into the edit field, stays the bare path.
        QStyledItemDelegate::initStyleOption(option, index);
        QString info = index.data(kInfoRole).toString();
        if (!info.isEmpty()) {
            option->text += QStringLiteral("  (%1)").arg(info);
        }
    }
};

}  // namespace

QList<DetectedSerialPort> DetectSerialPorts() {
    QList<DetectedSerialPort> ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        ports.append(
            {info.systemLocation(), info.description(), info.serialNumber(), info.manufacturer()});
    }
    // Sorted by path, so the list order does not follow the system's enumeration order.
    std::sort(ports.begin(), ports.end(),
              [](const auto& a, const auto& b) { return a.path < b.path; });
    return ports;
}

PortDialog::PortDialog(SettingsStore& store, QWidget* parent)
    : PortDialog(store, DetectSerialPorts(), parent) {}

// Takes the detected ports as given instead of asking the system, so the list shown can be
// supplied by the caller.
PortDialog::PortDialog(SettingsStore& store, QList<DetectedSerialPort> detected, QWidget* parent)
    : QDialog(parent),
      store_(store),
      detected_(std::move(detected)),
      byIdFolder_(QString::fromUtf8(kByIdFolder.data(), qsizetype(kByIdFolder.size()))),
      portBox(new QComboBox(this)),
      deviceBox(new QComboBox(this)),
      deviceInfoLabel(new QLabel(this)),
      testButton(new QPushButton(QStringLiteral("&Test"), this)),
      findButton(new QPushButton(QStringLiteral("&Find"), this)),
      testResultLabel(new QLabel(this)),
      okButton(new QPushButton(QStringLiteral("&OK"), this)) {
    setObjectName(QStringLiteral("PortDialog"));
    setWindowTitle(QStringLiteral("Com Port"));
    setModal(true);

    portBox->setObjectName(QStringLiteral("portBox"));
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPointSize(9);
    portBox->setFont(fixed);

    auto* deviceLabel = new QLabel(QStringLiteral("&Device:"), this);
    deviceLabel->setObjectName(QStringLiteral("deviceLabel"));
    deviceLabel->setBuddy(deviceBox);
    deviceBox->setObjectName(QStringLiteral("deviceBox"));
    deviceBox->setEditable(true);
    // Enter in the field presses OK; it must not add the text to the list.
    deviceBox->setInsertPolicy(QComboBox::NoInsert);
    deviceBox->setItemDelegate(new DeviceItemDelegate(deviceBox));
    deviceBox->setMinimumContentsLength(28);
    deviceInfoLabel->setObjectName(QStringLiteral("deviceInfoLabel"));
    deviceInfoLabel->setTextFormat(Qt::PlainText);
    okButton->setObjectName(QStringLiteral("okButton"));
    // OK is the default button and Test and Find are not auto-default, so Enter in the device
    // field presses OK and never starts a listen.
    okButton->setDefault(true);
    testButton->setObjectName(QStringLiteral("testButton"));
    testButton->setAutoDefault(false);
    testButton->setToolTip(
        QStringLiteral("Listen on the device for 2 s at the detector's line settings"));
    findButton->setObjectName(QStringLiteral("findButton"));
    findButton->setAutoDefault(false);
    findButton->setToolTip(
        QStringLiteral("Test every USB and Bluetooth serial device in turn and pick the "
                       "detector's"));
    testResultLabel->setObjectName(QStringLiteral("testResultLabel"));
    testResultLabel->setTextFormat(Qt::PlainText);
    testResultLabel->setWordWrap(true);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(portBox);
    layout->addSpacing(6);
    layout->addWidget(deviceLabel);
    auto* deviceRow = new QHBoxLayout;
    deviceRow->addWidget(deviceBox, 1);
    deviceRow->addWidget(testButton);
    deviceRow->addWidget(findButton);
    layout->addLayout(deviceRow);
    layout->addWidget(deviceInfoLabel);
    layout->addWidget(testResultLabel);
    layout->addLayout(buttons);

    // This runs before the signals are connected. Otherwise the index changes made while filling
    // portBox would reach onPortChosen, which would save the still-empty field as an edit for
    // shownPort_.
    restoreSettings();

    connect(portBox, &QComboBox::currentIndexChanged, this, &PortDialog::onPortChosen);
    // editTextChanged fires on each keystroke and on picking a list entry, so the info label
    // follows the field.
    connect(deviceBox, &QComboBox::editTextChanged, this, &PortDialog::ShowDeviceInfo);
    connect(okButton, &QPushButton::clicked, this, &PortDialog::onOkClicked);
    connect(testButton, &QPushButton::clicked, this, &PortDialog::onTestClicked);
    connect(findButton, &QPushButton::clicked, this, &PortDialog::onFindClicked);
}

PortDialog::~PortDialog() {
    if (probe_ != nullptr) {
        // Closed mid-test: what is left of the listening is of no use.
        stopProbe_->store(true);
        // wait blocks until the worker sees the flag through options.stopped and returns. Deleting
        // a QThread that is still running is fatal in Qt.
        probe_->wait();
        delete probe_;
    }
}

void PortDialog::runProbe(std::function<void(const ProbeOptions&)> work,
                          std::function<void()> done) {
    testButton->setEnabled(false);
    findButton->setEnabled(false);
    // Each run gets a fresh flag, shared with its worker only through options.stopped, so the
    // destructor stops exactly the run in progress.
    stopProbe_ = std::make_shared<std::atomic<bool>>(false);
    // The worker works on its own copy, so later changes to probeOptions_ do not reach a running
    // probe.
    ProbeOptions options = probeOptions_;
    options.stopped = [stop = stopProbe_] { return stop->load(); };
    probe_ =
        QThread::create([work = std::move(work), options = std::move(options)] { work(options); });
    // finished is handled in the dialog's thread, so done may touch widgets. probe_ stays set
    // until this point, which is what makes a second Test or Find click return early. deleteLater
    // is used because the thread's own signal is still being delivered.
    connect(probe_, &QThread::finished, this, [this, done = std::move(done)] {
        done();
        testButton->setEnabled(true);
        findButton->setEnabled(true);
        probe_->deleteLater();
        probe_ = nullptr;
    });
    probe_->start();
}

void PortDialog::onTestClicked() {
    if (probe_ != nullptr) {
        return;
    }
    QString device = deviceBox->currentText().trimmed();
    // An empty field tests the default device of the port shown, e.g. /dev/ttyS2 for COM 3.
    if (device.isEmpty()) {
        device = DefaultDevice(shownPort_);
    }
    testResultLabel->setText(QStringLiteral("Listening on %1...").arg(device));
    // The worker and the done callback share this object, so it outlives both. The worker writes
    // it, and done reads it only after finished.
    auto result = std::make_shared<ProbeResult>();
    runProbe([result, path = device.toStdString()](
                 const ProbeOptions& options) { *result = ProbeDevice(path, options); },
             [this, result] { testResultLabel->setText(QString::fromStdString(result->text)); });
}

void PortDialog::onFindClicked() {
    if (probe_ != nullptr) {
        return;
    }
    std::vector<std::string> devices;
    for (const DetectedSerialPort& port : detected_) {
        // findFilter_ decides which detected paths Find tries; when none pass, no thread is
        // started.
        if (findFilter_(port.path.toStdString())) {
            devices.push_back(port.path.toStdString());
        }
    }
    if (devices.empty()) {
        testResultLabel->setText(QStringLiteral("No USB or Bluetooth serial device to test"));
        return;
    }
    testResultLabel->setText(QStringLiteral("Finding the detector..."));
    auto found = std::make_shared<FindResult>();
    // The progress callback runs on the worker thread, so each text is posted to the label's
    // thread through invokeMethod. The QPointer becomes null if the label is destroyed first, and
    // the update is then skipped.
    QPointer<QLabel> label = testResultLabel;
    runProbe(
        [found, devices, label](const ProbeOptions& options) {
            *found = FindDetector(devices, options, [&](std::size_t i) {
                // i counts from 0 but is shown from 1: the first of three devices reads "Testing
                // <path> (1 of 3)...".
                const QString text = QStringLiteral("Testing %1 (%2 of %3)...")
                                         .arg(QString::fromStdString(devices[i]))
                                         .arg(i + 1)
                                         .arg(devices.size());
                QMetaObject::invokeMethod(label, [label, text] {
                    if (label) {
                        label->setText(text);
                    }
                });
            });
        },
        [this, found] {
            // An empty device means nothing answered; found->tested holds how many devices were
            // tried.
            if (found->device.empty()) {
                testResultLabel->setText(
                    QStringLiteral("No detector found on the %1 devices tested")
                        .arg(found->tested));
                return;
            }
            // Only the field changes, which also refreshes the info label; nothing is stored until
            // OK.
            deviceBox->setEditText(QString::fromStdString(found->device));
            testResultLabel->setText(QStringLiteral("%1 on %2")
                                         .arg(QString::fromStdString(found->result.text),
                                              QString::fromStdString(found->device)));
        });
}

void PortDialog::restoreSettings() {
    for (int n = 1; n <= kPortCount; ++n) {
        portBox->addItem(QStringLiteral("COM %1").arg(n));
    }
    // Every port shares the same list of detected devices; the path that belongs to one port is
    // only the edit text.
    for (const DetectedSerialPort& port : detected_) {
        deviceBox->addItem(port.path);
        deviceBox->setItemData(deviceBox->count() - 1, DescribeDetected(port), kInfoRole);
    }

    // The stored text selects the entry that shows it. A hand-edited value
    // that matches no entry shows the port a connection would actually use
    // (" 3" and "3.0" open COM 3), and COM 1 when that is outside the list.
    const QString stored =
        QString::fromStdString(settings::ReadText(store_, "CommPort", settings::Use::PortDialog));
    // e.g. a stored "3" finds "COM 3" at index 2. A stored "12" finds no entry, and if ReadInt
    // also gives 12, which is outside 1 to 10, COM 1 is shown.
    int index = portBox->findText(QStringLiteral("COM ") + stored);
    if (index < 0) {
        const int used = settings::ReadInt(store_, "CommPort", settings::Use::InitPort);
        index = used >= 1 && used <= kPortCount ? used - 1 : 0;
    }
    portBox->setCurrentIndex(index);
    ShowDevice(SelectedPort());
}

void PortDialog::onPortChosen() {
    // Saves the edit of the port being left before ShowDevice replaces the field, so switching
    // ports loses no typing; shownPort_ still names the old port at this point.
    devices_[shownPort_] = deviceBox->currentText();
    ShowDevice(SelectedPort());
}

void PortDialog::onOkClicked() {
    // The port on screen was never saved by a switch, so its text is taken now.
    devices_[shownPort_] = deviceBox->currentText();

    // The entry's last two characters, trimmed: "COM 3" gives "3", "COM 10"
    // gives "10".
    const QString port = portBox->currentText().right(2).trimmed();
    settings::WriteText(store_, "CommPort", port.toStdString());

    // Only ports visited in this dialog are in devices_. An empty field means the default device.
    for (const auto& [n, text] : devices_) {
        QString path = text.trimmed();
        if (path.isEmpty()) {
            path = DefaultDevice(n);
        }
        // An adapter is stored by its by-id link, which stays when the
        // ttyUSB number it leads to changes.
        path =
            QString::fromStdString(StableDeviceName(path.toStdString(), byIdFolder_.toStdString()));
        // A path equal to what StoredDevice reads back is not written, so a port left at its
        // default, with no key, still gets no key.
        if (path != StoredDevice(n)) {
            store_.setValue(kPortsSection, PortKey(n), path.toStdString());
        }
    }
    accept();
}

int PortDialog::SelectedPort() const {
    // Entries run in order from COM 1, so index 0 is port 1.
    return portBox->currentIndex() + 1;
}

QString PortDialog::StoredDevice(int port) const {
    auto stored = store_.value(kPortsSection, PortKey(port));
    // A missing or blank stored value counts as the port's default device.
    QString path = stored ? QString::fromStdString(*stored).trimmed() : QString();
    return path.isEmpty() ? DefaultDevice(port) : path;
}

void PortDialog::ShowDevice(int port) {
    shownPort_ = port;
    auto it = devices_.find(port);
    // An edit made in this dialog comes before the stored value.
    const QString text = it != devices_.end() ? it->second : StoredDevice(port);
    // The placeholder shows the default that an empty field stands for.
    deviceBox->lineEdit()->setPlaceholderText(DefaultDevice(port));
    deviceBox->setEditText(text);
    ShowDeviceInfo(text);
}

void PortDialog::setByIdFolder(const QString& folder) {
    byIdFolder_ = folder;
    // The label is redone at once, because the folder decides whether the current path gets a
    // by-id description.
    ShowDeviceInfo(deviceBox->currentText());
}

void PortDialog::ShowDeviceInfo(const QString& path) {
    const QString trimmed = path.trimmed();
    // The resolved path lets a detected /dev/ttyUSB0 match a by-id link that leads to it.
    const QString wanted = Canonical(trimmed);
    const std::string stable = StableDeviceName(trimmed.toStdString(), byIdFolder_.toStdString());
    QString text;
    for (const DetectedSerialPort& port : detected_) {
        // The first detected port with the same path or the same target wins.
        if (port.path == trimmed || Canonical(port.path) == wanted) {
            text = DescribeDetected(port);
            // The system knows nothing of it: its by-id name may say more.
            if (port.manufacturer.isEmpty() && port.description.isEmpty() &&
                port.serialNumber.isEmpty() && InByIdFolder(stable, byIdFolder_.toStdString())) {
                text.clear();
            }
            break;
        }
    }
    // The maker, product and serial read from the by-id name are used only when the detected entry
    // gave no text. After that, any text gets where the device is now.
    if (InByIdFolder(stable, byIdFolder_.toStdString())) {
        if (const auto name = ParseByIdName(std::filesystem::path(stable).filename().string());
            name && text.isEmpty()) {
            QStringList parts{QString::fromStdString(name->maker + " " + name->product).trimmed()};
            if (!name->serial.empty()) {
                parts
                    << QStringLiteral("serial number %1").arg(QString::fromStdString(name->serial));
            }
            text = parts.join(QStringLiteral(", "));
        }
        // The stable name is what gets stored; the tty is only what it is now.
        if (!text.isEmpty()) {
            // e.g. a link that leads to /dev/ttyUSB0 adds ", now /dev/ttyUSB0", and a link that
            // does not exist adds ", not plugged in".
            text += QFileInfo::exists(trimmed) ? QStringLiteral(", now %1").arg(wanted)
                                               : QStringLiteral(", not plugged in");
        }
    }
    if (!text.isEmpty()) {
        deviceInfoLabel->setText(text);
        return;
    }
    // Nothing is known about the path. An empty field says which device the port falls back to,
    // e.g. "Empty: COM 3 uses /dev/ttyS2".
    deviceInfoLabel->setText(
        path.trimmed().isEmpty()
            ? QStringLiteral("Empty: COM %1 uses %2").arg(shownPort_).arg(DefaultDevice(shownPort_))
            : QStringLiteral("Not among the serial devices detected now"));
}

}  // namespace veltra

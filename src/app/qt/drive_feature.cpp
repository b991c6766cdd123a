/*
 * Adds drive recording, replay, export and link status to the main window. The constructor creates
 * the gpsd client, which feeds fixes to the drive recorder. It also adds a replay strip, hidden
 * until needed, plus extra menu items and disabled player keys. Received bytes pass through
 * onBytesReceived: they are counted, published to shared atomics for ownLink, and passed to the
 * recorder. startReplay pauses the live link and swaps in a ReplaySession that the strip and keys
 * drive. endReplay undoes this in reverse. Both finish by asking the form to re-fit its height,
 * because the strip's height enters that sum.
 */
#include "app/qt/drive_feature.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QSaveFile>
#include <QScreen>
#include <QShortcut>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <variant>

#include "app/qt/link_keeping.h"
#include "app/qt/main_window.h"
#include "app/qt/replay_strip_scaler.h"
#include "face/qt/face_widget.h"
#include "gps/gps_status.h"
#include "gps/qt/gpsd_client.h"
#include "gps/qt/locale_unit.h"
#include "gps/track_file.h"
#include "port/baud_rate.h"
#include "port/qt/qt_serial_port.h"
#include "recorder/alert_marks.h"
#include "recorder/drive_file.h"
#include "recorder/drive_map.h"
#include "recorder/qt/alert_list_dialog.h"
#include "recorder/qt/drive_recorder.h"
#include "recorder/qt/link_status_window.h"
#include "recorder/qt/replay_session.h"
#include "recorder/qt/replay_strip.h"
#include "window/modal_guard.h"

namespace veltra {

// Parented to the form, so it is deleted with the window. The strip starts hidden, so stripHeight
// reports 0 until a replay is started.
DriveFeature::DriveFeature(MainWindow& form, SettingsStore& store, SerialPort& port, Prompt& prompt)
    : QObject(&form), form_(form), store_(store), port_(port), prompt_(prompt) {
    gpsd_ = new gps::GpsdClient(gps::GpsdAddress(store_), this);
    recorder_ = new recorder::DriveRecorder(store_, port_, prompt_, recorder::DrivesFolder(), this);
    connect(gpsd_, &gps::GpsdClient::fixReceived, recorder_, &recorder::DriveRecorder::onFix);
    strip_ = new recorder::ReplayStrip(&form_);
    form_.addToolBar(Qt::BottomToolBarArea, strip_);
    strip_->hide();
    stripScaler_ = new ReplayStripScaler(form_, *strip_);
    connect(strip_, &recorder::ReplayStrip::alertsRequested, this, &DriveFeature::showAlerts);
    connect(strip_, &recorder::ReplayStrip::backToLiveRequested, this, &DriveFeature::backToLive);
    addMenuItems();
    addReplayKeys();
}

DriveFeature::~DriveFeature() = default;

void DriveFeature::addMenuItems() {
    MainWindowMenus& m = form_.menus();
    // After the existing items, so that every existing position stays.
    m.fileMenu->addSeparator()->setObjectName(QStringLiteral("replaySeparator"));
    // Each action gets an object name so it can be found by name. The File menu's replay item and
    // the pop-up's replay item both lead to chooseAndReplay.
    QAction* replay = m.fileMenu->addAction(QStringLiteral("&Replay Drive..."));
    replay->setObjectName(QStringLiteral("replayDriveAction"));
    connect(replay, &QAction::triggered, this, &DriveFeature::chooseAndReplay);
    QAction* exportDrive = m.fileMenu->addAction(QStringLiteral("E&xport Drive..."));
    exportDrive->setObjectName(QStringLiteral("exportDriveAction"));
    connect(exportDrive, &QAction::triggered, this, &DriveFeature::chooseAndExport);
    QAction* status = m.helpMenu->addAction(QStringLiteral("&Link Status..."));
    status->setObjectName(QStringLiteral("linkStatusAction"));
    connect(status, &QAction::triggered, this, &DriveFeature::showLinkStatus);
    // The pop-up menu repeats them for the frameless and the hidden window.
    m.popupMenu->addSeparator()->setObjectName(QStringLiteral("popReplaySeparator"));
    QAction* popReplay = m.popupMenu->addAction(QStringLiteral("&Replay Drive..."));
    popReplay->setObjectName(QStringLiteral("popReplayDriveAction"));
    connect(popReplay, &QAction::triggered, this, &DriveFeature::chooseAndReplay);
    QAction* popStatus = m.popupHelpMenu->addAction(QStringLiteral("&Link Status..."));
    popStatus->setObjectName(QStringLiteral("popLinkStatusAction"));
    connect(popStatus, &QAction::triggered, this, &DriveFeature::showLinkStatus);
}

void DriveFeature::addReplayKeys() {
    // Keys of the main window, as a player's. They act only while a drive
    // plays, so that live, Space still presses the focused button.
    const std::pair<Qt::Key, std::function<void()>> keys[] = {
        {Qt::Key_Space, [this] { togglePlaying(); }},
        {Qt::Key_Left, [this] { seekBy(-10); }},
        {Qt::Key_Right, [this] { seekBy(10); }},
        {Qt::Key_Home, [this] { seekTo(0); }},
        {Qt::Key_End, [this] { seekTo(session_ ? session_->drive().size() : 0); }},
    };
    // Each shortcut is owned by the form and fires anywhere in its window. Each starts disabled;
    // setReplayKeysEnabled turns them on in startReplay and off in endReplay.
    for (const auto& [key, act] : keys) {
        auto* shortcut = new QShortcut(QKeySequence(key), &form_);
        shortcut->setContext(Qt::WindowShortcut);
        shortcut->setEnabled(false);
        connect(shortcut, &QShortcut::activated, this, act);
        replayKeys_.push_back(shortcut);
    }
}

void DriveFeature::setReplayKeysEnabled(bool enabled) {
    for (QShortcut* shortcut : replayKeys_) {
        shortcut->setEnabled(enabled);
    }
}

void DriveFeature::togglePlaying() {
    if (session_) {
        session_->playing() ? session_->pause() : session_->play();
    }
}

// Steps are whole seconds converted with kBytesPerSecond. Example: 4 seconds' worth of bytes in,
// seekBy(-10) subtracts min(position, step), which is the position itself. That lands at 0 instead
// of wrapping the unsigned value.
void DriveFeature::seekBy(int seconds) {
    if (!session_) {
        return;
    }
    const std::uint64_t position = session_->position();
    const std::uint64_t step =
        static_cast<std::uint64_t>(std::abs(seconds)) * recorder::kBytesPerSecond;
    // The session stops a seek at the drive's end; the start is ours to keep.
    seekTo(seconds >= 0 ? position + step : position - std::min(position, step));
}

void DriveFeature::seekTo(std::uint64_t offset) {
    if (session_) {
        session_->seek(offset);
    }
}

// The counters are written to shared atomics so that the closure handed out by ownLink reads the
// same totals without touching counter_.
void DriveFeature::onBytesReceived(std::span<const std::uint8_t> bytes) {
    counter_.Count(bytes);
    shared_->frames.store(counter_.frames(), std::memory_order_relaxed);
    shared_->bytes.store(counter_.bytes(), std::memory_order_relaxed);
    recorder_->onBytesReceived(bytes);
}

void DriveFeature::tell(const QString& text) {
    prompt_.show("Veltra Scope", text.toStdString(), PromptIcon::Exclamation, PromptButtons::Ok);
}

void DriveFeature::chooseAndReplay() {
    const QString path = ModalGuard(form_.topMost(), store_, [this] {
        return QFileDialog::getOpenFileName(&form_, QStringLiteral("Replay Drive"),
                                            recorder::DrivesFolder(),
                                            QStringLiteral("Drives (*.vsdrive);;All Files (*)"));
    });
    // An empty path means the dialog was cancelled; nothing changes and the live link stays as it
    // is.
    if (!path.isEmpty()) {
        startReplay(path);
    }
}

void DriveFeature::chooseAndExport() {
    const QString drive = ModalGuard(form_.topMost(), store_, [this] {
        return QFileDialog::getOpenFileName(&form_, QStringLiteral("Export Drive"),
                                            recorder::DrivesFolder(),
                                            QStringLiteral("Drives (*.vsdrive);;All Files (*)"));
    });
    if (drive.isEmpty()) {
        return;
    }
    // The suggested name keeps everything before the last dot. For example, "a.b.vsdrive" suggests
    // "a.b.gpx".
    const QString suggested = QFileInfo(drive).completeBaseName() + QStringLiteral(".gpx");
    const QString map = ModalGuard(form_.topMost(), store_, [&] {
        return QFileDialog::getSaveFileName(&form_, QStringLiteral("Export Drive"), suggested,
                                            QStringLiteral("GPX 1.1 (*.gpx);;KML (*.kml)"));
    });
    if (!map.isEmpty()) {
        exportDrive(drive, map);
    }
}

bool DriveFeature::exportDrive(const QString& drivePath, const QString& mapPath) {
    std::string problem;
    const auto map = recorder::LoadDriveMap(drivePath.toStdString(), problem);
    if (!map) {
        tell(QStringLiteral("Cannot export the drive: %1").arg(QString::fromStdString(problem)));
        return false;
    }
    // Only a name ending in ".kml", in any case, gets KML. Every other name, including one with no
    // extension, is written as GPX.
    const bool kml = mapPath.endsWith(QStringLiteral(".kml"), Qt::CaseInsensitive);
    const QByteArray text =
        QByteArray::fromStdString(kml ? recorder::DriveKml(*map) : recorder::DriveGpx(*map));
    // A save file: a failed export leaves whatever was there untouched.
    QSaveFile file(mapPath);
    // Opening, a short write and commit are all checked. On any failure the error is shown and
    // false is returned, and commit is never reached after a bad write.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        tell(QStringLiteral("The map cannot be saved as \"%1\": %2")
                 .arg(mapPath, file.errorString()));
        return false;
    }
    return true;
}

bool DriveFeature::startReplay(const QString& path, int speed) {
    // LoadDrive yields either a problem text or a LoadedDrive. Both are refused with a message and
    // false, and the live link is left running.
    auto loaded = recorder::LoadDrive(path.toStdString());
    if (auto* problem = std::get_if<std::string>(&loaded)) {
        tell(QStringLiteral("Cannot replay the drive: %1").arg(QString::fromStdString(*problem)));
        return false;
    }
    auto& drive = std::get<recorder::LoadedDrive>(loaded);
    recorder::DriveIndex index(std::move(drive.bytes));
    if (index.frames().empty()) {
        tell(QStringLiteral("Cannot replay the drive: \"%1\" holds no display frames (%2 bytes).")
                 .arg(path)
                 .arg(index.size()));
        return false;
    }
    // The live link pauses: port closed, watchdog stopped, nothing recorded.
    form_.connection().Disconnect();
    recorder_->endDrive();
    form_.alerts().NoAutoHide();
    // An alert of the live link may still have its mute counting down; the
    // pulse would go out in the middle of the replay, which acts on nothing.
    form_.alerts().CancelMute();
    // A list of the drive played before would seek this one to its alerts.
    closeAlertList();
    // The strip lets go of the old session before the assignment below destroys it, so it never
    // holds a deleted session.
    strip_->attach(nullptr);
    session_ =
        std::make_unique<recorder::ReplaySession>(std::move(index), drive.start, form_.face());
    // The track and marks files are read from paths derived from the drive's path.
    session_->setTrack(gps::ReadTrackFile(gps::TrackPathFor(path.toStdString())));
    session_->setMarks(recorder::ReadMarksFile(recorder::MarksPathFor(path.toStdString())));
    strip_->setSpeed(speed);
    strip_->setSpeedUnit(speedUnit());
    strip_->attach(session_.get());
    strip_->show();
    setReplayKeysEnabled(true);
    // The strip now shows, so stripHeight is no longer 0. The form re-fits its height for the
    // aspect rule.
    form_.onWindowResized();
    session_->play();
    return true;
}

void DriveFeature::backToLive() {
    if (!session_) {
        return;
    }
    // Connecting ends the replay first.
    form_.onConnectTriggered();
}

void DriveFeature::endReplay() {
    if (!session_) {
        return;
    }
    closeAlertList();
    setReplayKeysEnabled(false);
    // Detached before reset for the same reason as in startReplay. The display is then cleared,
    // and the window re-fitted now that stripHeight is 0 again.
    strip_->attach(nullptr);
    session_.reset();
    strip_->hide();
    form_.resetDisplay();
    form_.onWindowResized();
}

// Counted only while visible, so a hidden strip adds nothing to the height onWindowResized
// computes.
int DriveFeature::stripHeight() const {
    return strip_->isVisible() ? strip_->height() : 0;
}

void DriveFeature::showAlerts() {
    if (!session_) {
        return;
    }
    // A list closed a moment ago waits to be deleted: a new one then.
    if (alertList_ && alertList_->isVisible()) {
        alertList_->raise();
        alertList_->activateWindow();
        return;
    }
    // The list gets callbacks rather than the session: a double click seeks through seekTo, export
    // asks for a file through chooseExportFile, and problems are reported through tell.
    alertList_ = new recorder::AlertListDialog(
        session_->alerts(), session_->start(), session_->drive().size(),
        [this](std::uint64_t offset) { seekTo(offset); }, [this] { return chooseExportFile(); },
        [this](const QString& text) { tell(text); }, &form_, speedUnit());
    // Closing deletes the dialog, which closeAlertList relies on.
    alertList_->setAttribute(Qt::WA_DeleteOnClose);
    if (lockOutPlace_) {
        alertList_->setLockOut(lockOutPlace_);
    }
    // Beside the window, not over it: a double click seeks, and the face
    // shows what the row says.
    const QScreen* screen = form_.screen();
    // Without a screen, an empty rectangle is passed as the available area.
    alertList_->placeBeside(form_.frameGeometry(),
                            screen != nullptr ? screen->availableGeometry() : QRect());
    alertList_->show();
}

recorder::AlertListDialog* DriveFeature::alertList() const {
    return alertList_.data();
}

void DriveFeature::closeAlertList() {
    if (alertList_) {
        alertList_->close();  // deletes itself
        alertList_ = nullptr;
    }
}

// The alert list is the dialog's parent, so the file dialog opens over the list instead of the
// main window.
QString DriveFeature::chooseExportFile() {
    return ModalGuard(form_.topMost(), store_, [this] {
        return QFileDialog::getSaveFileName(alertList_, QStringLiteral("Export"), QString(),
                                            QStringLiteral("CSV Files (*.csv)"));
    });
}

gps::SpeedUnit DriveFeature::speedUnit() const {
    return gps::LocaleSpeedUnit(store_);
}

QString DriveFeature::gpsStatus() const {
    return QString::fromStdString(
        gps::GpsStatusText(gpsd_->state(), gpsd_->address(), gpsd_->freshest(), speedUnit()));
}

std::optional<OwnLink> DriveFeature::ownLink() const {
    auto* qt = dynamic_cast<QtSerialPort*>(&port_);
    if (!port_.isOpen() || qt == nullptr) {
        return std::nullopt;
    }
    // The closure captures shared_ by value, so it keeps reading the counters that onBytesReceived
    // writes.
    return OwnLink{qt->devicePath(), [shared = shared_] {
                       return OwnLink::Received{shared->frames.load(std::memory_order_relaxed),
                                                shared->bytes.load(std::memory_order_relaxed)};
                   }};
}

void DriveFeature::showLinkStatus() {
    if (linkStatus_) {
        linkStatus_->raise();
        linkStatus_->activateWindow();
        return;
    }
    // Only one status window exists at a time. The facts function is called by the window whenever
    // it wants fresh values, not once here.
    linkStatus_ = new recorder::LinkStatusWindow(
        counter_,
        [this] {
            recorder::LinkFacts f;
            if (port_.isOpen()) {
                if (auto* qt = dynamic_cast<QtSerialPort*>(&port_)) {
                    f.device = QString::fromStdString(qt->devicePath());
                }
                // Zero when the line speed cannot be read. Device stays empty when the port is not
                // a QtSerialPort, and both stay unset while the port is closed.
                f.lineSpeed = ReadLineSpeed(port_.nativeHandle()).value_or(0);
            }
            const Reconnector& keeper = form_.keeping().reconnector();
            f.waiting = QString::fromStdString(keeper.waitingText());
            f.reconnections = keeper.reconnections();
            f.lastReconnection = QString::fromStdString(keeper.lastReconnection());
            f.drive = recorder_->currentDrive();
            f.driveBytes = recorder_->currentBytes();
            f.gps = gpsStatus();
            return f;
        },
        &form_);
    linkStatus_->setAttribute(Qt::WA_DeleteOnClose);
    linkStatus_->show();
}

}  // namespace veltra

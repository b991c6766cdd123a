#include "app/qt/main_window.h"

#include <QDialog>
#include <QEventLoop>
#include <QMenuBar>
#include <QTimer>

#include "alerts/file_log_sink.h"
#include "alerts/qt/qt_time_of_day.h"
#include "app/qt/drive_feature.h"
#include "app/qt/link_keeping.h"
#include "app/qt/main_window_constants.h"
#include "app/qt/tray.h"
#include "app/qt/tray_host_watch.h"
#include "autoresize/qt/qt_auto_resize.h"
#include "face/qt/face_icon.h"
#include "face/qt/face_widget.h"
#include "face/qt/twips.h"
#include "gps/qt/gpsd_client.h"
#include "lockouts/gps_fix.h"
#include "lockouts/qt/lockout_feature.h"
#include "platform/posted_prompt.h"
#include "platform/qt/qt_event_pump.h"
#include "platform/qt/qt_monotonic_clock.h"
#include "platform/qt/qt_task_queue.h"
#include "platform/qt/qt_timer.h"
#include "recorder/drive_alerts.h"
#include "recorder/qt/drive_recorder.h"
#include "settings/store_write_notice.h"
#include "window/guarded_prompt.h"
#include "window/qt/qt_top_most.h"

namespace veltra {

using namespace main_window;

// The decoder's calls at the start and end of an alert go to the alert logic.
class MainWindow::Hooks : public AlertHooks {
public:
    explicit Hooks(MainWindow& form) : form_(form) {}
    void BeginAlert() override {
        form_.alerts_->BeginAlert();
        alertAt_ = form_.drives_->recorder().currentBytes();
        written_.clear();
        // A lockout here mutes at once, by the same posted pulse as a mute
        // time of 0, and the alert gets no other: the countdown is dropped.
        if (!form_.drives_->replaying() &&
            form_.lockouts_->live().AlertBegan(form_.receivePath_->decoder().state(), true)) {
            form_.alerts_->CancelMute();
            form_.later_->Post([&alerts = *form_.alerts_] { alerts.AutoMute(); });
        }
        KeepMark();
    }
    void EndAlert() override {
        form_.lockouts_->live().AlertEnded();
        form_.alerts_->EndAlert();
    }
    // The alert's mark goes beside the drive as it is made or changes
    // ("locked out", then "locked out, then K"), for the alert list.
    void KeepMark() {
        const std::string mark = form_.lockouts_->live().Mark();
        if (mark != written_ && !mark.empty()) {
            written_ = mark;
            form_.drives_->recorder().onMark(alertAt_, mark);
        }
    }

private:
    MainWindow& form_;
    std::uint64_t alertAt_ = 0;  // the drive's bytes when the alert began
    std::string written_;
};

MainWindow::MainWindow(MainWindowPlatform platform) : platform_(std::move(platform)) {
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QStringLiteral("Veltra Scope"));
    setWindowIcon(ProgramIcon());
    // A sizable frame with title bar and minimise box, but no maximise box.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    buildPlatform(platform_);
    buildParts();
    connectMenus();
}

MainWindow::~MainWindow() {
    // Lockouts, a child, outlive the members; the fix they ask goes first.
    if (lockouts_) {
        lockouts_->setFixSource(nullptr);
    }
}

void MainWindow::onFixArrived() {
    // Each fix of a live drive counts towards unlearning what the display
    // does not show there. Only while the detector is heard: a closed or
    // silent link shows the idle face, which is no pass without an alert,
    // and a replay shows another time and place.
    if (drives_->replaying()) {
        return;
    }
    port_->deliverPending();
    const std::int32_t count = receivePath_->receiver().RecvCount;
    const bool heard = connection_->IsPortOpen() && count != fixRecvCount_;
    fixRecvCount_ = count;
    if (heard) {
        lockouts_->live().FixArrived(receivePath_->decoder().state());
    }
}

void MainWindow::attachPositions() {
    lockoutFix_ = std::make_unique<lockouts::GpsFix>(drives_->gpsd().fixes(), gps::MonotonicMs);
    lockouts_->setFixSource(lockoutFix_.get());
}

void MainWindow::buildParts() {
    topMost_ = std::make_unique<QtTopMost>(this);
    guardedPrompt_ = std::make_unique<GuardedPrompt>(*prompt_, *topMost_, *store_);
    later_ = std::make_unique<QtTaskQueue>(this);
    receivePrompt_ = std::make_unique<PostedPrompt>(*guardedPrompt_, *later_);
    clock_ = std::make_unique<QtMonotonicClock>();
    pump_ = std::make_unique<QtEventPump>();
    timeOfDay_ = std::make_unique<QtTimeOfDay>();
    logSink_ = std::make_unique<FileLogSink>(platform_.workingLog);

    // The watchdog only asks whether anything arrived since its last tick:
    // a coarse timer serves it, and wakes the program together with the
    // tray and recorder checks instead of once more a second.
    watchdogTimer = new QtTimer(this, std::chrono::seconds(1), Qt::CoarseTimer);
    watchdogTimer->setObjectName(QStringLiteral("watchdogTimer"));
    autoHideTimer = new QtTimer(this);
    autoHideTimer->setObjectName(QStringLiteral("autoHideTimer"));
    autoMuteTimer = new QtTimer(this);
    autoMuteTimer->setObjectName(QStringLiteral("autoMuteTimer"));

    face_ = new FaceWidget(this);
    setCentralWidget(face_);
    menus_ = std::make_unique<MainWindowMenus>(menuBar(), this);

    hooks_ = std::make_unique<Hooks>(*this);
    alerts_ = std::make_unique<AlertLifecycle>(*store_, *autoHideTimer, *autoMuteTimer, *port_,
                                               *this, *clock_, *pump_, *later_);
    receivePath_ =
        std::make_unique<ReceivePath>(*face_, *hooks_, *this, *logSink_, *timeOfDay_,
                                      *receivePrompt_, [this](std::string_view frame) {
                                          face_->setRawText(QString::fromLatin1(
                                              frame.data(), static_cast<qsizetype>(frame.size())));
                                      });
    // The port wakes the program only for arrivals that complete a frame
    // with something new to show; the rest wait up to a second.
    repeatWatch_ = std::make_shared<RepeatWatch>();
    port_->setUrgencyTest(
        [watch = repeatWatch_](std::span<const std::uint8_t> bytes) { return watch->Feed(bytes); });
    connection_ = std::make_unique<Connection>(
        *port_, *store_, *watchdogTimer, *prompt_, *topMost_,
        [this] {
            // Whatever arrived since the last tick counts, waiting or not.
            port_->deliverPending();
            return receivePath_->receiver().RecvCount;
        },
        [this] { resetDisplay(); });
    // ModemManager probes a new ttyACM device for a few seconds: a busy
    // port is tried once more after three, the program live meanwhile.
    connection_->setBusyWait([] {
        QEventLoop wait;
        QTimer::singleShot(std::chrono::seconds(3), &wait, &QEventLoop::quit);
        wait.exec();
    });
    storeNotice_ = std::make_unique<StoreWriteNotice>(*guardedPrompt_);
    saver_ = std::make_unique<LogSaver>(*platform_.saveDialog, *prompt_, *topMost_, *store_,
                                        *platform_.logFiles, platform_.workingLog);

    drives_ = std::make_unique<DriveFeature>(*this, *store_, *port_, *guardedPrompt_);
    keeping_ = std::make_unique<LinkKeeping>(
        *connection_, *store_, *timeOfDay_,
        LinkKeeping::Hooks{[this](const QString& text) {
                               if (platform_.notify) {
                                   platform_.notify(text);
                               } else {
                                   ShowLinkNotice(tray_->icon(), trayAvailable(), text);
                               }
                           },
                           [this] { drives_->recorder().endDrive(); }},
        nullptr);
    lockouts_ = new lockouts::LockoutFeature(*this, *store_, *guardedPrompt_, menus_->optionsMenu,
                                             menus_->popupOptionsMenu, menus_->popupMenu);
    lockouts_->setTopMost(topMost_.get());
    connect(&drives_->gpsd(), &gps::GpsdClient::fixReceived, this, &MainWindow::onFixArrived);
    drives_->setLockOutPlace([this](const recorder::DriveAlert& alert) {
        const gps::Fix& at = *alert.startFix;
        return lockouts_->lockOutPlace(alert.bands, {at.latitude, at.longitude}, at.track, at.time);
    });
    port_->setReceiveHandler(
        [this](int event, std::span<const std::uint8_t> bytes) { onPortBytes(event, bytes); });
    watchdogTimer->setOnTick([this] { connection_->onWatchdogTick(); });
    autoHideTimer->setOnTick([this] { alerts_->onAutoHideTick(); });
    autoMuteTimer->setOnTick([this] { alerts_->onAutoMuteTick(); });

    connect(face_, &FaceWidget::faceMouseDown, this, &MainWindow::onFaceMousePressed);
    connect(face_, &FaceWidget::faceMouseMove, this, &MainWindow::onFaceMouseMoved);
    connect(face_, &FaceWidget::faceMouseUp, this, [this] { onFaceMouseReleased(); });
    connect(face_, &FaceWidget::muteMouseDown, this, [this] { onMuteButtonPressed(); });
    connect(face_, &FaceWidget::muteMouseUp, this, [this] { onMuteButtonReleased(); });
    connect(face_, &FaceWidget::minimiseClicked, this, &MainWindow::onMinimiseBoxClicked);

    trayHostWatch_ = new TrayHostWatch(this, [this] { onTrayHostChanged(); });
    tray_ = new Tray(this, menus_->popupMenu,
                     Tray::Hooks{
                         [this] { return windowState() == WindowState::Minimised; },
                         [this] { restoreFromTray(); },
                         [this] { return trayHostWatch_->kind(); },
                     });
    // The window's own instance of the proportional layout: no aspect ratio
    // of its own (the window keeps that), and small minimum sizes.
    PropertyBag resizeProperties;
    resizeProperties.WriteProperty("AspectRatioValue", 0.0);
    resizeProperties.WriteProperty("HMin", std::int32_t{500});
    resizeProperties.WriteProperty("WMin", std::int32_t{1000});
    autoResize = new QtAutoResize(this, resizeProperties);

    // The design size: the display's inner area, with the menu bar above it.
    resize(TwipsToPx(kDesignInnerWidth),
           TwipsToPx(kDesignInnerHeight) + menuBar()->sizeHint().height());
}

void MainWindow::onPortBytes(int event, std::span<const std::uint8_t> bytes) {
    // Kept before it is processed: a prompt opened by processing must not
    // hold the recording back.
    drives_->onBytesReceived(bytes);
    receivePath_->OnBytesReceived(event, bytes);
    // A band that lit during an alert is marked (and learned) by lockouts.
    lockouts_->live().AlertFrame(receivePath_->decoder().state(), true);
    hooks_->KeepMark();
    updateRepeatsQuiet();
}

void MainWindow::updateRepeatsQuiet() {
    if (!repeatWatch_ || !receivePath_) {
        return;  // still being built
    }
    repeatWatch_->SetRepeatsQuiet(
        !(receivePath_->decoder().InAlert && windowState() == WindowState::Minimised));
}

void MainWindow::resetDisplay() {
    receivePath_->decoder().SetDefaults();
    repeatWatch_->Forget();
}

TopMostOps& MainWindow::topMost() {
    return *topMost_;
}

int MainWindow::runDialog(QDialog& dialog) {
    return platform_.execDialog(dialog);
}

}  // namespace veltra

#include "app/qt/main_window.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include "app/qt/drive_feature.h"
#include "app/qt/link_keeping.h"
#include "app/qt/main_window_constants.h"
#include "app/qt/tray.h"
#include "autoresize/qt/qt_auto_resize.h"
#include "face/qt/face_widget.h"
#include "face/qt/twips.h"
#include "platform/qt/qt_timer.h"
#include "settings/settings.h"
#include "settings/store_write_notice.h"
#include "window/qt/qt_top_most.h"
#include "window/window_placement.h"

namespace veltra {

using namespace main_window;

namespace {

// How long start-up waits for the window manager to map the window, and how
// often it looks.
constexpr int kPlacementPatienceMs = 2000;
constexpr int kPlacementPollMs = 10;

}  // namespace

void MainWindow::restoreSettings() {
    using settings::ReadBool;
    using settings::Use;
    // 1. Without the mute strip the display moves left and the window narrows.
    MuteHidden = ReadBool(*store_, "HideMute", Use::Start);
    if (MuteHidden) {
        QWidget* displayPanel = face_->findChild<QWidget*>(QStringLiteral("displayPanel"));
        QWidget* muteStripOffset = face_->findChild<QWidget*>(QStringLiteral("muteStripOffset"));
        displayPanel->move(muteStripOffset->x(), displayPanel->y());
        resize(width() + muteStripOffset->x(), height());
    }
    // 2. Proportions are taken from the layout as it stands now.
    autoResize->StoreSettings();
    // 3. The saved geometry, within the floor and on a screen.
    placeFromStore();
    // 4. Frameless when asked.
    if (ReadBool(*store_, "HideTitlebar", Use::Start)) {
        applyFrame(true);
    }
    // 5. Shown, with its icon in the notification area.
    tray_->AddTrayIcon(QStringLiteral("Veltra Scope"));
    loaded_ = true;
    awaitPlacement();
    // A signal taken while waiting has ended the program: nothing may open
    // the port or show a box now.
    if (unloaded_) {
        return;
    }
    // 6. Logging as it was left.
    setLogging(ReadBool(*store_, "LogData", Use::Start));
    // Lockouts act on the receiver's positions from the first alert on.
    attachPositions();
    // 7. Connect at start.
    // With "AutoReconnect", a detector not plugged in yet is waited for.
    if (ReplayAtStart.isEmpty() && ReadBool(*store_, "AutoConnect", Use::Start) &&
        guideFirstConnect()) {
        // A replay begun from the tray's menu while the port dialog was up
        // gives the window to the live link its OK asked for.
        drives_->endReplay();
        keeping_->reconnector().ConnectAtStart();
    }
    // 8. Above all other windows.
    if (ReadBool(*store_, "OnTop", Use::Start)) {
        topMost_->SetTopMost();
    }
    // 9. The aspect rule, applied now as well: the stored height may belong
    // to another face (the window had its title bar, or its mute strip, when
    // it was stored), and nothing else resizes the window before the user
    // does. Until then the face would show stretched.
    KeepAspect = ReadBool(*store_, "KeepAspectRatio", Use::Start);
    if (KeepAspect) {
        onWindowResized();
    }
    // 10. Straight to the notification area.
    if (ReadBool(*store_, "AutoMinimize", Use::Start)) {
        setWindowState(WindowState::Minimised);
    }
    if (!ReplayAtStart.isEmpty()) {
        drives_->startReplay(ReplayAtStart, ReplaySpeedAtStart);
    }
}

void MainWindow::awaitPlacement() {
    // A box of the steps that follow (a port that will not open, a drive
    // that cannot be replayed) centres on the window. Until the window
    // manager has placed and mapped the window, the window stands at the
    // screen's corner, and so would the box.
    QWindow* window = windowHandle();
    if (window == nullptr || window->isExposed()) {
        return;
    }
    QEventLoop wait;
    QTimer poll;
    connect(&poll, &QTimer::timeout, &wait, [&] {
        if (window->isExposed() || unloaded_) {
            wait.quit();
        }
    });
    poll.start(kPlacementPollMs);
    QTimer::singleShot(kPlacementPatienceMs, &wait, &QEventLoop::quit);
    wait.exec();
}

void MainWindow::placeFromStore() {
    // A key that is absent or does not convert reads back as the NaN default.
    const double pxPerTwip = ScreenLogicalDpi() / kTwipsPerInch;
    auto stored = [&](const char* key) -> std::optional<double> {
        const float twips = settings::ReadSingle(*store_, key, std::nanf(""));
        return std::isnan(twips) ? std::nullopt : std::optional<double>(twips * pxPerTwip);
    };
    const StoredGeometry geometry{stored("Width"), stored("Height"), stored("Left"), stored("Top")};

    QScreen* home = screen();
    if (geometry.left || geometry.top) {
        // Bounded before rounding: a stored number may be far beyond int.
        auto coordinate = [](std::optional<double> v) {
            return static_cast<int>(std::clamp(v.value_or(0.0), -1e7, 1e7));
        };
        const QPoint at(coordinate(geometry.left), coordinate(geometry.top));
        if (QScreen* there = QGuiApplication::screenAt(at)) {
            home = there;
        }
    }
    std::vector<PixelRect> screens;
    for (const QScreen* s : QGuiApplication::screens()) {
        const QRect r = s->availableGeometry();
        screens.push_back({r.x(), r.y(), r.width(), r.height()});
    }
    const QRect homeArea =
        home != nullptr ? home->availableGeometry() : QRect(0, 0, 1 << 16, 1 << 16);
    PlacementLimits limits{{x(), y(), width(), height()},
                           TwipsToPx(kMinimumWidth),
                           screens,
                           {homeArea.x(), homeArea.y(), homeArea.width(), homeArea.height()}};
    limits.frameWidth = TwipsToPx(kFrameAllowanceWidth);
    limits.frameHeight = TwipsToPx(kFrameAllowanceHeight);
    // The aspect rule takes over at the first resize after the window is
    // shown; the menu bar is above the display unless the frame is hidden.
    if (settings::ReadBool(*store_, "KeepAspectRatio", settings::Use::Start)) {
        limits.aspect = MuteHidden ? kNarrowAspect : kFullAspect;
        limits.aspectExtraHeight = menuBar()->sizeHint().height();
    }
    const WindowPlacement p = PlaceWindow(geometry, limits);
    resize(p.width, p.height);
    // Moving before the first show tells the window manager the user chose
    // the place; without a stored place the window manager chooses.
    if (p.x || p.y) {
        move(p.x.value_or(x()), p.y.value_or(y()));
    }
}

void MainWindow::SaveSettings() {
    // The width is kept for the face the next start shows. When "HideMute"
    // was switched during this run, that face is the other one, and this
    // window's width would stretch or squeeze it: the width goes by the
    // other face's share of the design, so that the face keeps its scale.
    double width = twipsWidth();
    const bool nextMuteHidden = settings::ReadBool(*store_, "HideMute", settings::Use::Start);
    if (nextMuteHidden != MuteHidden) {
        const double narrow = (kDesignInnerWidth - kMuteStrip) / kDesignInnerWidth;
        width = nextMuteHidden ? width * narrow : width / narrow;
    }
    settings::WriteNumber(*store_, "Width", static_cast<float>(qRound(width)));
    settings::WriteNumber(*store_, "Height", static_cast<float>(qRound(twipsHeight())));
    // Where the window system tells no position, the stored one is the
    // best there is: the window's own x and y are only made up.
    if (windowSystem().reportsPosition) {
        settings::WriteNumber(*store_, "Left", static_cast<float>(qRound(PxToTwips(x()))));
        settings::WriteNumber(*store_, "Top", static_cast<float>(qRound(PxToTwips(y()))));
    }
}

void MainWindow::LoadSettings() {
    KeepAspect = settings::ReadBool(*store_, "KeepAspectRatio", settings::Use::LoadSettings);
    applyFrame(settings::ReadBool(*store_, "HideTitlebar", settings::Use::LoadSettings));
    onWindowResized();
    keeping_->reconnector().settingsChanged();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    shutDown();
}

void MainWindow::endWithoutQuestion() {
    // Whatever box is up now closes with the event loops, unanswered: the
    // exit question must not read that as "No" and delete the working log.
    saver_->Abandon();
    if (unloaded_) {
        // The close box got here first and its question (or the save it led
        // to) is up: ending every event loop lets that unload run to its end,
        // which saves the geometry and lowers DTR as any end does.
        QCoreApplication::exit(0);
        return;
    }
    shutDown(false);
}

void MainWindow::shutDown(bool askAboutLog) {
    if (unloaded_) {
        return;
    }
    unloaded_ = true;
    // Whatever arrived before the end is handled now, held back or not: a
    // line it logs is one the question below must know of.
    port_->deliverPending();
    if (!askAboutLog) {
        storeNotice_->setQuiet(true);
    } else if (!LastLogLine().empty()) {
        saver_->AskToSaveOnExit(LastLogLine());
    }
    // The log is settled (saved, deleted or kept for the next run): what the
    // port still hands on as it closes goes nowhere near it.
    receivePath_->LogData = false;
    SaveSettings();
    releasePort();
    tray_->RemoveTrayIcon();
    // Every event loop ends, including that of a box which start-up showed
    // before the program's own loop began (quit() would ignore that one).
    QCoreApplication::exit(0);
}

void MainWindow::releasePort() {
    // Left to the process's end, the port would be closed by the kernel with
    // whatever DTR held then; a detector reads a raised DTR as "mute".
    autoMuteTimer->stop();
    if (port_->isOpen()) {
        (void)port_->setDtrEnable(false);
    }
    // Closed as a Disconnect, which stands against a Connect still waiting
    // for a busy device: that one opens nothing after the end.
    connection_->Disconnect();
}

}  // namespace veltra

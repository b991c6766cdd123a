#include "app/qt/main_window.h"

#include <QLayout>
#include <QTimer>
#include <QWindow>

#include "app/qt/drive_feature.h"
#include "app/qt/main_window_constants.h"
#include "app/qt/tray.h"
#include "app/qt/tray_host_watch.h"
#include "face/qt/face_widget.h"
#include "face/qt/twips.h"
#include "window/qt/border.h"
#include "window/qt/x11_taskbar.h"

namespace veltra {

using namespace main_window;

namespace {

// Runs `then` once, soon after `window` is first shown on the screen.
class WhenExposed : public QObject {
public:
    WhenExposed(QWindow* window, std::function<void()> then)
        : QObject(window), then_(std::move(then)) {
        window->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            // After the first frame has gone out, not before.
            QTimer::singleShot(0, watched, then_);
            deleteLater();
        }
        return false;
    }

private:
    std::function<void()> then_;
};

}  // namespace

bool MainWindow::trayAvailable() const {
    return trayHostWatch_->holds(tray_->kind());
}

void MainWindow::onTrayHostChanged() {
    // The icon goes to a host that has just come, or has replaced another.
    tray_->onHostChanged(trayHostWatch_->kind());
    const bool available = trayAvailable();
    // Off the taskbar only while the icon has a notification area to live
    // in; otherwise a minimised window could be reached by nothing.
    if (isVisible()) {
        SkipTaskbar(this, available);
    }
    if (available) {
        // A minimised window now goes to the notification area, as it would
        // have had the tray host been there all along.
        onWindowResized();
    } else if (hiddenByMinimise_) {
        // Its icon has gone with the tray host: back as an ordinary
        // minimised window, which the taskbar holds.
        hiddenByMinimise_ = false;
        showMinimized();
    }
}

void MainWindow::onWindowResized() {
    if (!loaded_ || inResize_) {
        return;
    }
    if (isMaximized()) {
        return;
    }
    if (isMinimized()) {
        // Minimised means gone from the screen; the icon is the way back.
        // Without a notification area a hidden window could not be reached,
        // so it then stays an ordinary minimised window.
        if (trayAvailable() && isVisible()) {
            hiddenByMinimise_ = true;
            QWidget::hide();
        } else if (!windowSystem().reportsMinimised) {
            // Minimised by the compositor's own button: the window system
            // will say it is not, at once.
            minimisedUnseen_ = true;
        }
        return;
    }
    inResize_ = true;
    // The face's height is measured below. A strip shown or hidden a moment
    // ago has not yet given or taken its room: lay the window out first, or
    // the height would be set for the layout that is going.
    if (layout() != nullptr) {
        layout()->activate();
    }
    if (width() < TwipsToPx(kMinimumWidth)) {
        resize(TwipsToPx(kMinimumWidth), height());
    }
    if (KeepAspect) {
        QWidget* displayPanel = face_->findChild<QWidget*>(QStringLiteral("displayPanel"));
        displayPanel->hide();
        const double ratio = MuteHidden ? kNarrowAspect : kFullAspect;
        // The display's own area keeps the ratio; a menu bar above it adds
        // its height.
        const int menuHeight =
            menus_->topMenusVisible() ? height() - face_->height() : drives_->stripHeight();
        const int inner = qRound(face_->width() / ratio);
        if (height() != menuHeight + inner) {
            resize(width(), menuHeight + inner);
        }
        displayPanel->show();
    }
    inResize_ = false;
}

void MainWindow::applyFrame(bool frameless) {
    menus_->setTopMenusVisible(!frameless);
    face_->setFrameless(frameless);
    ApplyBorderStyle(this, frameless ? kFrameless : kSizable);
}

double MainWindow::twipsWidth() const {
    return PxToTwips(width());
}

double MainWindow::twipsHeight() const {
    return PxToTwips(height());
}

WindowState MainWindow::windowState() const {
    if (isMinimized() || hiddenByMinimise_ || minimisedUnseen_) {
        return WindowState::Minimised;
    }
    if (isMaximized()) {
        return WindowState::Maximised;
    }
    return WindowState::Normal;
}

void MainWindow::setWindowState(WindowState state) {
    switch (state) {
        case WindowState::Minimised:
            if (!windowSystem().reportsMinimised) {
                minimiseUnseen();
                break;
            }
            QWidget::setWindowState((QWidget::windowState() & ~Qt::WindowMaximized) |
                                    Qt::WindowMinimized);
            // Some window managers answer asynchronously; hide now all the same.
            onWindowResized();
            break;
        case WindowState::Normal:
            hiddenByMinimise_ = false;
            if (minimisedUnseen_) {
                // A compositor has no request to restore a minimised window,
                // but one that is unmapped and mapped again comes back in
                // front (show() follows).
                minimisedUnseen_ = false;
                QWidget::hide();
            }
            QWidget::setWindowState(QWidget::windowState() &
                                    ~(Qt::WindowMinimized | Qt::WindowMaximized));
            break;
        case WindowState::Maximised:
            break;  // the window offers no way to maximise
    }
}

void MainWindow::minimiseUnseen() {
    if (trayAvailable() && isVisible()) {
        // The icon is the way back, as on X11.
        hiddenByMinimise_ = true;
        QWidget::hide();
    } else {
        // The compositor minimises the window, and will not say so: the
        // program keeps the state itself, so that an alert brings it back.
        minimisedUnseen_ = true;
        // Only an activation after the window has lost the focus to the
        // minimising means the user brought it back.
        auto minimise = [this](bool unfocused) {
            if (minimisedUnseen_) {
                unfocusedSinceMinimise_ = unfocused;
                QWidget::setWindowState(QWidget::windowState() | Qt::WindowMinimized);
            }
        };
        // A compositor minimises only a window it has on the screen; at
        // start-up ("AutoMinimize") the first frame is still to come, and
        // the focus a new window is given may follow the request.
        if (windowHandle() != nullptr && !windowHandle()->isExposed()) {
            new WhenExposed(windowHandle(), [minimise] { minimise(false); });
        } else {
            minimise(!isActiveWindow());
        }
    }
    updateRepeatsQuiet();
}

void MainWindow::bringToFront() {
    raise();
    activateWindow();
}

void MainWindow::show() {
    const bool returning = !isVisible() || minimisedUnseen_;
    if (minimisedUnseen_) {
        minimisedUnseen_ = false;
        QWidget::hide();
    }
    hiddenByMinimise_ = false;
    if (QWidget::windowState() & Qt::WindowMinimized) {
        QWidget::setWindowState(QWidget::windowState() & ~Qt::WindowMinimized);
    }
    QWidget::show();
    if (returning && !windowSystem().reportsMinimised && windowHandle() != nullptr) {
        // Mapped anew; a compositor raises and focuses a window only when
        // asked through its activation protocol (xdg-activation).
        windowHandle()->requestActivate();
    }
}

void MainWindow::restoreFromTray() {
    setWindowState(WindowState::Normal);
    bringToFront();
    show();
    bringToFront();
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The window manager drops "skip taskbar" when a window is withdrawn.
    QTimer::singleShot(0, this, [this] { SkipTaskbar(this, trayAvailable()); });
}

void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && minimisedUnseen_) {
        if (!isActiveWindow()) {
            unfocusedSinceMinimise_ = true;
        } else if (unfocusedSinceMinimise_) {
            // The user brought the window back from the compositor's list.
            minimisedUnseen_ = false;
            updateRepeatsQuiet();
        }
    }
    if (event->type() == QEvent::WindowStateChange) {
        onWindowResized();
        // Minimised in an alert: the next frame, repeat or not, must come at
        // once to bring the window back.
        updateRepeatsQuiet();
    }
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    onWindowResized();
}

}  // namespace veltra

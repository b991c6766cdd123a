// The main window where the window system keeps things from it (natively on
// Wayland: no position, no keep-above, no minimised state), and with a
// notification area that comes after the window.

#include <QApplication>
#include <QCheckBox>
#include <QSystemTrayIcon>

#include "app/qt/tray.h"
#include "app/qt/tray_host_watch.h"
#include "face/qt/twips.h"
#include "main_window_harness.h"

namespace veltra::test {
namespace {

constexpr WindowSystem kWayland{false, false, false};

// What Qt's Wayland platform does after a request to minimise: the
// compositor minimises the window, and Qt reports it at once as not
// minimised, since the protocol has no such state.
void CompositorReportsNormal(MainWindow& form) {
    static_cast<QWidget&>(form).setWindowState(Qt::WindowNoState);
    QCoreApplication::processEvents();
}

class MainWindowDesktopTest : public MainWindowTest {};

TEST_F(MainWindowDesktopTest, WithoutAPositionFromTheWindowSystemTheStoredOneIsKept) {
    windowSystem = kWayland;
    store.set("Left", "1234");
    store.set("Top", "567");
    load();
    form->move(0, 0);  // where a Wayland client believes it is
    form->menus().exitAction->trigger();
    ASSERT_TRUE(form->unloaded());
    EXPECT_EQ(store.get("Left"), "1234");
    EXPECT_EQ(store.get("Top"), "567");
    EXPECT_EQ(std::stod(store.get("Width")), std::round(PxToTwips(form->width())));
}

TEST_F(MainWindowDesktopTest, MinimisedWhereTheWindowSystemTellsNothingAnAlertBringsItBack) {
    windowSystem = kWayland;
    load();
    form->setWindowState(WindowState::Minimised);
    CompositorReportsNormal(*form);
    // The program knows, though the window system does not tell.
    EXPECT_EQ(form->windowState(), WindowState::Minimised);

    send(KaAlert());
    EXPECT_EQ(form->windowState(), WindowState::Normal);
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->isMinimized());
}

TEST_F(MainWindowDesktopTest, WithATrayHostAMinimisedWaylandWindowHidesAndAnAlertShowsIt) {
    windowSystem = kWayland;
    load();
    form->trayHosts().setHosts(false, true);
    ASSERT_NE(form->tray().icon(), nullptr);
    form->setWindowState(WindowState::Minimised);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->windowState(), WindowState::Minimised);
    send(KaAlert());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->windowState(), WindowState::Normal);
}

TEST_F(MainWindowDesktopTest, AWindowTheUserBroughtBackIsNoLongerTakenForMinimised) {
    windowSystem = kWayland;
    load();
    QApplication::setActiveWindow(form.get());  // focused, as a new window is
    form->setWindowState(WindowState::Minimised);
    CompositorReportsNormal(*form);
    // An activation that comes before the compositor has minimised the
    // window and taken its focus (a new window's, at start-up) is not the
    // user's.
    QEvent activation(QEvent::ActivationChange);
    QCoreApplication::sendEvent(form.get(), &activation);
    EXPECT_EQ(form->windowState(), WindowState::Minimised);
    QApplication::setActiveWindow(nullptr);  // minimised: the focus goes
    EXPECT_EQ(form->windowState(), WindowState::Minimised);
    // Restored from the compositor's own window list: the focus comes back.
    QApplication::setActiveWindow(form.get());
    EXPECT_EQ(form->windowState(), WindowState::Normal);
}

TEST_F(MainWindowDesktopTest, OnTopIsDisabledWithItsReasonWhereNoWindowCanBeKeptAbove) {
    windowSystem = kWayland;
    store.set("OnTop", "1");
    load();
    bool seen = false;
    onDialog = [&](QDialog& d) {
        auto* onTop = d.findChild<QWidget*>(QStringLiteral("onTopBox"));
        EXPECT_NE(onTop, nullptr);
        if (onTop != nullptr) {
            seen = true;
            EXPECT_FALSE(onTop->isEnabled());
            EXPECT_TRUE(onTop->toolTip().contains(QStringLiteral("Wayland")));
        }
        return int(QDialog::Accepted);
    };
    form->menus().settingsAction->trigger();
    EXPECT_TRUE(seen);
    // Left as it was, for a session on X11.
    EXPECT_EQ(store.get("OnTop"), "1");
}

TEST_F(MainWindowDesktopTest, OnX11OnTopStaysAChoice) {
    load();
    bool enabled = false;
    onDialog = [&](QDialog& d) {
        enabled = d.findChild<QWidget*>(QStringLiteral("onTopBox"))->isEnabled();
        return int(QDialog::Rejected);
    };
    form->menus().settingsAction->trigger();
    EXPECT_TRUE(enabled);
}

TEST_F(MainWindowDesktopTest, ATrayHostThatComesLaterGetsTheIconAndTakesTheMinimisedWindow) {
    load();
    ASSERT_FALSE(form->trayHosts().available());
    EXPECT_EQ(form->tray().icon(), nullptr);
    form->setWindowState(WindowState::Minimised);
    // No way back but the taskbar: an ordinary minimised window.
    EXPECT_TRUE(form->isVisible());

    form->trayHosts().setHosts(true, false);
    ASSERT_NE(form->tray().icon(), nullptr);
    EXPECT_EQ(form->tray().kind(), TrayKind::X11);
    EXPECT_EQ(form->tray().icon()->contextMenu(), form->menus().popupMenu);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->windowState(), WindowState::Minimised);

    // Gone again: back to the taskbar, still minimised.
    form->trayHosts().setHosts(false, false);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->windowState(), WindowState::Minimised);
}

// Qt ties the icon to the kind of tray it was made for: a StatusNotifier
// icon never shows in an X11 tray. With only an X11 tray left, a minimised
// window stays on the taskbar, or nothing would lead back to it.
TEST_F(MainWindowDesktopTest, OnlyAHostOfTheIconsKindTakesTheMinimisedWindow) {
    load();
    form->trayHosts().setHosts(false, true);
    ASSERT_NE(form->tray().icon(), nullptr);
    ASSERT_EQ(form->tray().kind(), TrayKind::StatusNotifier);

    form->trayHosts().setHosts(true, false);
    form->setWindowState(WindowState::Minimised);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->windowState(), WindowState::Minimised);

    // Its own kind back: into the tray.
    form->trayHosts().setHosts(true, true);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->windowState(), WindowState::Minimised);
}

}  // namespace
}  // namespace veltra::test

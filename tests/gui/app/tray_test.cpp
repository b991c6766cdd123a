// The notification-area icon: made once a tray host is there, the way back
// to a hidden window on either kind of tray, and the window's pop-up menu as
// its menu.

#include <gtest/gtest.h>

#include <QMenu>
#include <QWidget>

#include "app/qt/tray.h"
#include "face/qt/face_icon.h"

namespace veltra {
namespace {

struct TrayRig {
    TrayRig() : tray(&form, &menu, hooks()) { form.setWindowIcon(ProgramIcon()); }
    Tray::Hooks hooks() {
        return Tray::Hooks{[this] { return minimised; }, [this] { ++restored; },
                           [this] { return host; }};
    }
    QWidget form;
    QMenu menu;
    bool minimised = false;
    int restored = 0;
    TrayKind host = TrayKind::None;
    Tray tray;
};

TEST(TrayIcon, IsMadeOnlyOnceATrayHostIsThereWithTheTipIconAndPopupMenu) {
    TrayRig rig;
    rig.tray.AddTrayIcon(QStringLiteral("Veltra Scope"));
    EXPECT_TRUE(rig.form.isVisible());
    // Made now, Qt would settle on no tray at all for the whole run.
    EXPECT_EQ(rig.tray.icon(), nullptr);

    rig.tray.onHostChanged(TrayKind::StatusNotifier);
    ASSERT_NE(rig.tray.icon(), nullptr);
    EXPECT_EQ(rig.tray.kind(), TrayKind::StatusNotifier);
    EXPECT_EQ(rig.tray.icon()->toolTip(), "Veltra Scope");
    // The program's icon, as the window has it.
    EXPECT_EQ(rig.tray.icon()->icon().cacheKey(), rig.form.windowIcon().cacheKey());
    EXPECT_EQ(rig.tray.icon()->contextMenu(), &rig.menu);
    EXPECT_TRUE(rig.tray.icon()->isVisible());

    // A host that replaces it gets the same icon again.
    QSystemTrayIcon* first = rig.tray.icon();
    rig.tray.onHostChanged(TrayKind::X11);
    EXPECT_EQ(rig.tray.icon(), first);
    EXPECT_TRUE(first->isVisible());

    rig.tray.RemoveTrayIcon();
    EXPECT_FALSE(first->isVisible());
    rig.tray.onHostChanged(TrayKind::StatusNotifier);
    EXPECT_FALSE(first->isVisible());
}

TEST(TrayIcon, AHostAlreadyThereGetsTheIconAtOnce) {
    TrayRig rig;
    rig.host = TrayKind::X11;
    rig.tray.AddTrayIcon(QStringLiteral("Veltra Scope"));
    ASSERT_NE(rig.tray.icon(), nullptr);
    EXPECT_EQ(rig.tray.kind(), TrayKind::X11);
}

TEST(TrayIcon, OnAnX11TrayOnlyADoubleClickBringsAHiddenWindowBack) {
    TrayRig rig;
    rig.host = TrayKind::X11;
    rig.tray.AddTrayIcon(QStringLiteral("Veltra Scope"));
    rig.minimised = true;
    for (auto reason :
         {QSystemTrayIcon::Trigger, QSystemTrayIcon::Context, QSystemTrayIcon::MiddleClick}) {
        rig.tray.TrayMouseEvent(reason);
    }
    EXPECT_EQ(rig.restored, 0);
    rig.tray.TrayMouseEvent(QSystemTrayIcon::DoubleClick);
    EXPECT_EQ(rig.restored, 1);
}

TEST(TrayIcon, OnAStatusNotifierTrayTheActivationBringsAHiddenWindowBack) {
    TrayRig rig;
    rig.host = TrayKind::StatusNotifier;
    rig.tray.AddTrayIcon(QStringLiteral("Veltra Scope"));
    rig.minimised = true;
    rig.tray.TrayMouseEvent(QSystemTrayIcon::Context);  // the host shows the menu itself
    rig.tray.TrayMouseEvent(QSystemTrayIcon::MiddleClick);
    EXPECT_EQ(rig.restored, 0);
    rig.tray.TrayMouseEvent(QSystemTrayIcon::Trigger);
    EXPECT_EQ(rig.restored, 1);
}

TEST(TrayIcon, AClickBringsAShownWindowToTheFrontOnEitherTray) {
    for (TrayKind kind : {TrayKind::X11, TrayKind::StatusNotifier}) {
        TrayRig rig;
        rig.host = kind;
        rig.tray.AddTrayIcon(QStringLiteral("Veltra Scope"));
        rig.tray.TrayMouseEvent(QSystemTrayIcon::Trigger);
        EXPECT_EQ(rig.restored, 1);
        rig.tray.TrayMouseEvent(QSystemTrayIcon::Context);
        EXPECT_EQ(rig.restored, 1);
    }
}

}  // namespace
}  // namespace veltra

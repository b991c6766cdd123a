/*
 * Tests the Qt adapters against real Qt objects on the offscreen platform. QtTimer is checked for
 * keeping its pending tick when started again and for its one-second default. QtPrompt is driven
 * through OnModal, whose callback runs while the modal box is up: it records the box's title,
 * text, icon, buttons, format and parent, then closes it by a button or by Escape, and show's
 * return value is compared with the button used. QtTopMost is checked for toggling the stay-on-top
 * hint in place, keeping it when the native window is re-created, and acting on the top-level
 * window.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include "platform/qt/qt_prompt.h"
#include "platform/qt/qt_timer.h"
#include "support/on_modal.h"
#include "window/qt/qt_top_most.h"

namespace veltra {
namespace {

using namespace std::chrono_literals;

// With a 150 ms interval, restarting on every loop pass would push the tick away forever, so a
// tick arrives only if start leaves a running timer alone; the 5000 ms limit ends the loop on
// failure instead of hanging.
TEST(QtTimerTest, StartingARunningTimerKeepsItsNextTick) {
    QtTimer timer(nullptr, 150ms);
    int ticks = 0;
    timer.setOnTick([&] { ++ticks; });
    timer.start();
    EXPECT_TRUE(timer.isActive());
    // Start it over and over: were each start a restart, no tick would come.
    QElapsedTimer since;
    since.start();
    while (ticks == 0 && since.elapsed() < 5000) {
        timer.start();
        QCoreApplication::processEvents();
    }
    EXPECT_GE(ticks, 1);
    timer.stop();
    EXPECT_FALSE(timer.isActive());
}

TEST(QtTimerTest, DefaultsToOneSecond) {
    EXPECT_EQ(QtTimer().interval(), 1000ms);
}

// SeenBox is a snapshot taken inside the modal callback, because the box no longer exists once
// show has returned.
struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    Qt::TextFormat format = Qt::AutoText;
    QWidget* parent = nullptr;
};

// Shows a box through QtPrompt, records how it looks, and closes it with
// `close` (a standard button to click, or NoButton to press Escape).
PromptAnswer ShowAndClose(QtPrompt& prompt, const std::string& text, PromptIcon icon,
                          PromptButtons buttons, QMessageBox::StandardButton close, SeenBox& seen) {
    // OnModal calls this while prompt.show is still blocked in the box's own loop; an ASSERT here
    // returns only from the lambda, so the test checks closer.done() afterwards.
    test::OnModal closer([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        seen = {box->windowTitle(),     box->text(),       box->icon(),
                box->standardButtons(), box->textFormat(), box->parentWidget()};
        if (close == QMessageBox::NoButton) {
            QTest::keyClick(box, Qt::Key_Escape);
        } else {
            box->button(close)->click();
        }
    });
    PromptAnswer answer = prompt.show("Veltra Scope", text, icon, buttons);
    // done() proves the callback really ran, so a box that never appeared fails here rather than
    // passing silently.
    EXPECT_TRUE(closer.done());
    return answer;
}

// One prompt is shown four times: No, Yes and Escape map to No, Yes and Dismissed, and an
// Exclamation box with markup characters shows them literally.
TEST(QtPromptTest, ShowsTheExactBoxAndReturnsThePressedButton) {
    QWidget owner;
    QtPrompt prompt(&owner);
    SeenBox seen;

    EXPECT_EQ(ShowAndClose(prompt, "Save logged alert data?\r\nIt will be lost otherwise.",
                           PromptIcon::Question, PromptButtons::YesNo, QMessageBox::No, seen),
              PromptAnswer::No);
    EXPECT_EQ(seen.title, "Veltra Scope");
    // The \r\n given to show arrives in the box as a single \n.
    EXPECT_EQ(seen.text, "Save logged alert data?\nIt will be lost otherwise.");
    EXPECT_EQ(seen.icon, QMessageBox::Question);
    EXPECT_EQ(seen.buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(seen.parent, &owner);

    EXPECT_EQ(ShowAndClose(prompt, "x", PromptIcon::Question, PromptButtons::YesNo,
                           QMessageBox::Yes, seen),
              PromptAnswer::Yes);
    // Escape is no answer: No may throw data away.
    EXPECT_EQ(ShowAndClose(prompt, "x", PromptIcon::Question, PromptButtons::YesNo,
                           QMessageBox::NoButton, seen),
              PromptAnswer::Dismissed);

    // Error texts carry device paths and system messages: never markup.
    EXPECT_EQ(ShowAndClose(prompt, "Error 8002: <b>/dev/ttyS9</b> & co", PromptIcon::Exclamation,
                           PromptButtons::Ok, QMessageBox::Ok, seen),
              PromptAnswer::Ok);
    // Exclamation is shown with Qt's Warning icon.
    EXPECT_EQ(seen.icon, QMessageBox::Warning);
    EXPECT_EQ(seen.buttons, QMessageBox::Ok);
    EXPECT_EQ(seen.format, Qt::PlainText);
    EXPECT_EQ(seen.text, "Error 8002: <b>/dev/ttyS9</b> & co");
}

// The owner is destroyed from inside the modal callback while the box is up; show must still
// return, and report Dismissed.
TEST(QtPromptTest, SurvivesItsWindowClosingWhileTheBoxIsUp) {
    auto owner = std::make_unique<QWidget>();
    QtPrompt prompt(owner.get());
    test::OnModal destroyer([&](QWidget*) { owner.reset(); });
    EXPECT_EQ(prompt.show("t", "x", PromptIcon::Question, PromptButtons::YesNo),
              PromptAnswer::Dismissed);
    EXPECT_TRUE(destroyer.done());
}

// SetTopMost must set the hint on both the QWindow and the widget without re-creating the window:
// the same winId, still visible, same geometry.
TEST(QtTopMostTest, TogglesKeepAboveInPlaceAndKeepsItThroughRecreation) {
    QWidget window;
    window.setGeometry(120, 140, 300, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const WId id = window.winId();
    const QRect geometry = window.geometry();
    QtTopMost topMost(&window);

    topMost.SetTopMost();
    EXPECT_TRUE(window.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(window.winId(), id);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.geometry(), geometry);

    // Any later change that re-creates the native window keeps the state.
    window.setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    // Changing a window flag hides the widget, so it is shown again and awaited before the hint is
    // checked.
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(window.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));

    topMost.SetNotTopMost();
    EXPECT_FALSE(window.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

// Given a child label, QtTopMost acts on its top-level window: a hint set before the native window
// exists must be applied once it is shown, and SetNotTopMost after the window is destroyed must do
// nothing.
TEST(QtTopMostTest, ActsOnTheTopLevelWindowAndIgnoresAGoneOne) {
    auto window = std::make_unique<QWidget>();
    auto* child = new QLabel(window.get());
    QtTopMost topMost(child);
    topMost.SetTopMost();  // before the window exists: applied when it is shown
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    EXPECT_TRUE(window->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    window.reset();
    topMost.SetNotTopMost();  // must not touch freed memory
}

}  // namespace
}  // namespace veltra

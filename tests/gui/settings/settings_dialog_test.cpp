/*
 * Exercises the settings dialog through its widgets, found by object name, against an in-memory
 * settings store and a fake main window that logs its topmost calls. Each test builds the dialog
 * through the fixture's open(), which waits until the dialog is the active window so that key
 * clicks and focus checks reach it. The tests then drive clicks, keys and clipboard pastes, and
 * check three things: what the widgets show, which keys reach the store and in what order, and
 * whether the window entered or left the topmost band while the dialog was still visible.
 */
#include "settings/qt/settings_dialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QSpinBox>

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

#include "settings/qt/spinner.h"
#include "settings/qt/tab_page.h"
#include "settings/qt/time_box.h"
#include "settings/qt/toggle_check_box.h"
#include "support/fakes.h"

namespace veltra::settings_dialog {
namespace {

using test::FakeWindow;
using test::MemorySettingsStore;

// Compared whole against store.writes after OK, so a reordered, missing or extra write fails. The
// reconnect key is absent because it is written only when its box changed.
const std::vector<std::string> kWriteOrder = {
    "AutoHide", "AutoHideTime", "AutoMute", "AutoMuteTime", "OnTop", "AutoConnect", "AutoMinimize",
    "HideTitlebar", "HideMute", "KeepAspectRatio",
    // The drive recorder's row, below the ten original options.
    "RecordDrives", "DrivesLimitMB"};
// The added rows (the recorder's, the start with the desktop session, then
// reconnecting by itself) make the tab, and what lies under it, three rows
// taller.
constexpr int kAddedRows = 3 * 540;

// Notes whether the dialog was still on screen when the main window was
// put into or out of the topmost band.
class WatchingWindow : public FakeWindow {
public:
    // Calls the fake's own method first so that its log still gets the entry, then records whether
    // the watched dialog was visible at that moment.
    void SetTopMost() override {
        FakeWindow::SetTopMost();
        dialogShownAtCall.push_back(dialog && dialog->isVisible());
    }
    void SetNotTopMost() override {
        FakeWindow::SetNotTopMost();
        dialogShownAtCall.push_back(dialog && dialog->isVisible());
    }
    // Set by open() and not owned. It stays null for a dialog the test did not open itself, and
    // such calls record false.
    QWidget* dialog = nullptr;
    // One entry per SetTopMost or SetNotTopMost call, in call order, parallel to the fake's log.
    std::vector<bool> dialogShownAtCall;
};

// The dialog is declared last, so it is destroyed first, before the store and window it was built
// with.
class SettingsDialogTest : public ::testing::Test {
protected:
    // The dialog reads whether the desktop session starts the program from
    // the user's configuration: a throwaway one here.
    void SetUp() override {
        // A fatal assertion in SetUp skips the test body when the temporary directory could not be
        // made.
        ASSERT_TRUE(config.isValid());
        // Set before open() builds any dialog, because the dialog reads the configuration while
        // being built.
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    }
    void TearDown() override { qunsetenv("XDG_CONFIG_HOME"); }
    void open() {
        // Several tests call open() again. The new dialog is built before the assignment destroys
        // the old one, so it reads what the old one wrote.
        dialog = std::make_unique<SettingsDialog>(store, window);
        // Later topmost calls then record the visibility of this dialog, not a destroyed one.
        window.dialog = dialog.get();
        dialog->show();
        dialog->activateWindow();
        // A fatal assertion in this helper returns only from open(), and the calling test goes on
        // running.
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    }
    template <class W>
    W* child(const char* name) {
        // findChild searches all descendants and returns the first one with that object name and
        // type.
        W* w = dialog->findChild<W*>(QString::fromLatin1(name));
        // The failure message names the missing widget.
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    ToggleCheckBox* check(const char* name) { return child<ToggleCheckBox>(name); }
    // Returns the object name of the widget with keyboard focus, or a marker when nothing has
    // focus, so focus orders can be compared as names.
    QString focusName() {
        QWidget* w = QApplication::focusWidget();
        if (!w) {
            return QStringLiteral("<none>");
        }
        // The tab strip is the tab control's focus proxy.
        if (qobject_cast<QTabBar*>(w) && w->parentWidget()) {
            // Reporting the parent lets the expected order list the tab control as "optionTabs"
            // rather than its unnamed strip.
            return w->parentWidget()->objectName();
        }
        return w->objectName();
    }
    void type(QWidget* w, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(w, key, mods);
    }

    QTemporaryDir config;
    MemorySettingsStore store;
    WatchingWindow window;
    std::unique_ptr<SettingsDialog> dialog;
};

TEST_F(SettingsDialogTest, HasItsCaptionsFixedSizeAndOneGeneralTab) {
    open();
    EXPECT_EQ(dialog->windowTitle(), "Settings");
    EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
    // Sizes are given in twips and converted with the dialog's scale. The height is 6105 + 1620 =
    // 7725 twips with the three added rows.
    EXPECT_EQ(
        dialog->size(),
        TwipsToPixels(QRect(0, 0, 6240, 6105 + kAddedRows), *dialog, dialog->layoutScale()).size());
    EXPECT_FALSE(dialog->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(dialog->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(dialog->windowFlags() & Qt::WindowCloseButtonHint);

    auto* tab = child<QTabWidget>("optionTabs");
    ASSERT_EQ(tab->count(), 1);
    EXPECT_EQ(tab->tabText(0), "General");
    // The tab is 5055 + 1620 = 6675 twips tall, so it grows by the same three rows as the dialog.
    EXPECT_EQ(tab->geometry(), TwipsToPixels(QRect(270, 180, 5685, 5055 + kAddedRows), *dialog,
                                             dialog->layoutScale()));

    const std::pair<const char*, const char*> captions[] = {
        {"autoHideBox", "Auto-Minimize after alert terminates: wait"},
        {"autoMuteBox", "Auto-Mute detector after alert is in progress for"},
        {"onTopBox", "Keep Veltra Scope On Top"},
        {"autoConnectBox", "Auto-Connect on program start"},
        {"autoMinimizeBox", "Auto-Minimize on program start"},
        {"hideTitleBarBox", "Hide TitleBar"},
        {"hideMuteBox", "Hide Mute Button (Next Time Program Starts)"},
        {"keepAspectBox", "Keep Aspect Ratio When Resizing"}};
    // isAncestorOf also checks that each box lies on the single tab's page and not elsewhere in
    // the dialog.
    for (auto [name, caption] : captions) {
        auto* c = child<ToggleCheckBox>(name);
        EXPECT_EQ(c->text(), caption);
        EXPECT_TRUE(tab->widget(0)->isAncestorOf(c)) << name;
    }
    EXPECT_EQ(child<QLabel>("hideSecondsLabel")->text(), "Seconds");
    EXPECT_EQ(child<QLabel>("muteSecondsLabel")->text(), "Seconds");

    auto* ok = child<QPushButton>("okButton");
    auto* cancel = child<QPushButton>("cancelButton");
    EXPECT_EQ(ok->text(), "&OK");
    EXPECT_EQ(cancel->text(), "&Cancel");
    // Both buttons sit at 5445 + 1620 = 7065 twips and are 1275 wide, side by side from x 1785 and
    // x 3180.
    EXPECT_EQ(ok->geometry(), TwipsToPixels(QRect(1785, 5445 + kAddedRows, 1275, 375), *dialog,
                                            dialog->layoutScale()));
    EXPECT_EQ(cancel->geometry(), TwipsToPixels(QRect(3180, 5445 + kAddedRows, 1275, 375), *dialog,
                                                dialog->layoutScale()));
    // Neither button is a default button, so a Return key typed in a box has no button to press.
    for (QPushButton* b : {ok, cancel}) {
        EXPECT_FALSE(b->isDefault());
        EXPECT_FALSE(b->autoDefault());
    }
    // Fixed pitch: a narrow and a wide letter take the same room.
    QFontMetrics fixed(child<TimeBox>("hideSecondsBox")->font());
    EXPECT_EQ(fixed.horizontalAdvance(QLatin1Char('i')), fixed.horizontalAdvance(QLatin1Char('W')));
    EXPECT_EQ(child<TimeBox>("hideSecondsBox")->font().pointSize(), 9);
}

// Positions are measured from the tab control's corner, tab strip included,
// so every option must lie inside the page, below the strip.
TEST_F(SettingsDialogTest, OptionsSitAtTheirPlacesInsideThePage) {
    open();
    auto* tab = child<QTabWidget>("optionTabs");
    QWidget* page = tab->widget(0);
    // The expected rectangle is measured from the tab control's corner, so it includes the strip's
    // height.
    QRect inTab = TwipsToPixels(QRect(3375, 3825, 510, 330), *dialog, dialog->layoutScale());
    auto* hideSecondsBox = child<TimeBox>("hideSecondsBox");
    // mapTo carries the box's origin through the page into the tab's frame before the comparison.
    EXPECT_EQ(QRect(hideSecondsBox->mapTo(tab, QPoint(0, 0)), hideSecondsBox->size()), inTab);
    // The page's rect and a direct child's geometry share the page's own frame, so containment is
    // checked without mapping.
    for (QWidget* w : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        EXPECT_TRUE(page->rect().contains(w->geometry())) << w->objectName().toStdString();
    }
}

TEST_F(SettingsDialogTest, EmptyStoreShowsTheDefaultsWithAutoMuteChecked) {
    open();
    for (const char* name : {"autoHideBox", "autoMuteBox", "autoConnectBox", "keepAspectBox"}) {
        // State 1 is checked and 0 is clear.
        EXPECT_EQ(check(name)->state(), 1) << name;
    }
    for (const char* name : {"onTopBox", "autoMinimizeBox", "hideTitleBarBox", "hideMuteBox"}) {
        EXPECT_EQ(check(name)->state(), 0) << name;
    }
    EXPECT_EQ(child<TimeBox>("hideSecondsBox")->text(), "5");
    EXPECT_EQ(child<TimeBox>("muteSecondsBox")->text(), "5");
    EXPECT_EQ(child<Spinner>("hideSecondsSpinner")->spinValue(), 5);
    EXPECT_EQ(child<Spinner>("muteSecondsSpinner")->spinValue(), 5);

    // A plain OK keeps auto-mute on, as the alert logic already had it.
    QTest::mouseClick(child<QPushButton>("okButton"), Qt::LeftButton);
    EXPECT_EQ(store.get("AutoMute"), "1");
}

TEST_F(SettingsDialogTest, TimeBoxTakesOnlyTwoDigitsAndBackspace) {
    open();
    auto* text = child<TimeBox>("hideSecondsBox");
    text->setFocus();
    // Each key is sent with the box holding "5", and none of them may change it.
    for (Qt::Key k : {Qt::Key_A, Qt::Key_Minus, Qt::Key_Period, Qt::Key_Space, Qt::Key_Return,
                      Qt::Key_Enter, Qt::Key_Escape}) {
        type(text, k);
        EXPECT_EQ(text->text(), "5") << k;
    }
    EXPECT_TRUE(dialog->isVisible());  // neither Enter nor Escape closed it

    // Removing the only digit must leave the box empty rather than refuse the key.
    type(text, Qt::Key_Backspace);
    EXPECT_EQ(text->text(), "");
    QTest::keyClicks(text, "123");
    // Typing "123" in the emptied box stops at two digits.
    EXPECT_EQ(text->text(), "12");  // the third digit is refused
    // The spinner follows the text as it is typed, without waiting for focus to leave.
    EXPECT_EQ(child<Spinner>("hideSecondsSpinner")->spinValue(), 12);
    // Editing alone reaches no store; only OK writes.
    EXPECT_TRUE(store.writes.empty());
}

TEST_F(SettingsDialogTest, PasteIsHeldToTheSameRule) {
    open();
    auto* text = child<TimeBox>("muteSecondsBox");
    auto* spin = child<Spinner>("muteSecondsSpinner");
    text->setFocus();
    // The whole text is selected so that an accepted paste would replace it. "1a2" holds a letter
    // and is refused, leaving "5".
    text->selectAll();
    QApplication::clipboard()->setText(QStringLiteral("1a2"));
    type(text, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(text->text(), "5");
    EXPECT_EQ(spin->spinValue(), 5);

    // "123" is all digits but one too many, so it is refused as typed input would be.
    QApplication::clipboard()->setText(QStringLiteral("123"));
    text->paste();
    EXPECT_EQ(text->text(), "5");

    text->selectAll();
    QApplication::clipboard()->setText(QStringLiteral("42"));
    text->paste();
    // "42" replaces the selection and the spinner follows the pasted text.
    EXPECT_EQ(text->text(), "42");
    EXPECT_EQ(spin->spinValue(), 42);
}

TEST_F(SettingsDialogTest, ClearedBoxMovesSpinnerToZeroAndStoresEmptyText) {
    open();
    auto* text = child<TimeBox>("hideSecondsBox");
    text->setFocus();
    text->selectAll();
    type(text, Qt::Key_Backspace);
    EXPECT_EQ(text->text(), "");
    // An empty box moves its spinner to the bottom of its range.
    EXPECT_EQ(child<Spinner>("hideSecondsSpinner")->spinValue(), 0);

    // "0" then "7": the spinner moves to 7 and writes its own form back.
    QTest::keyClicks(text, "0");
    EXPECT_EQ(text->text(), "0");
    QTest::keyClicks(text, "7");
    // The text becomes "7" rather than "07", because the spinner writes its own form of the value
    // back into the box.
    EXPECT_EQ(text->text(), "7");
    EXPECT_EQ(child<Spinner>("hideSecondsSpinner")->spinValue(), 7);

    text->selectAll();
    type(text, Qt::Key_Backspace);
    QTest::mouseClick(child<QPushButton>("okButton"), Qt::LeftButton);
    // An empty box is stored as empty text, not as "0".
    EXPECT_EQ(store.get("AutoHideTime"), "");
}

TEST_F(SettingsDialogTest, SpinnerArrowsStepWithinZeroToNinetyNine) {
    store.set("AutoHideTime", "98");
    store.set("AutoMuteTime", "1");
    open();
    auto* spin1 = child<Spinner>("hideSecondsSpinner");
    auto* spin2 = child<Spinner>("muteSecondsSpinner");
    auto up = [](Spinner* s) {
        // A click two pixels below the top edge hits the up half, and one three pixels above the
        // bottom edge hits the down half.
        QTest::mouseClick(s, Qt::LeftButton, {}, QPoint(s->width() / 2, 2));
    };
    auto down = [](Spinner* s) {
        QTest::mouseClick(s, Qt::LeftButton, {}, QPoint(s->width() / 2, s->height() - 3));
    };
    up(spin1);
    // 98 steps up to 99, and a further click stays at 99, the upper limit.
    EXPECT_EQ(spin1->spinValue(), 99);
    EXPECT_EQ(child<TimeBox>("hideSecondsBox")->text(), "99");
    up(spin1);
    EXPECT_EQ(spin1->spinValue(), 99);
    EXPECT_EQ(child<TimeBox>("hideSecondsBox")->text(), "99");

    down(spin2);
    // 1 steps down to 0, and a further click stays at 0, the lower limit.
    EXPECT_EQ(child<TimeBox>("muteSecondsBox")->text(), "0");
    down(spin2);
    EXPECT_EQ(spin2->spinValue(), 0);
    EXPECT_EQ(child<TimeBox>("muteSecondsBox")->text(), "0");
    spin2->setFocus();
    // With the spinner focused, the Up arrow key steps it as the up half does, from 0 to 1.
    type(spin2, Qt::Key_Up);
    EXPECT_EQ(child<TimeBox>("muteSecondsBox")->text(), "1");
}

TEST_F(SettingsDialogTest, StoredTimeAboveRangeIsBoundedWhenFocusLeaves) {
    store.set("AutoMuteTime", "150");
    open();
    auto* text = child<TimeBox>("muteSecondsBox");
    // The stored text is shown as it is, three digits long, while the spinner clamps it to 99.
    EXPECT_EQ(text->text(), "150");
    EXPECT_EQ(child<Spinner>("muteSecondsSpinner")->spinValue(), 99);

    text->setFocus();
    QTRY_VERIFY(text->hasFocus());
    // The box already holds three characters, over the two-digit cap, so a fourth is refused.
    QTest::keyClicks(text, "7");  // no room for another digit
    EXPECT_EQ(text->text(), "150");
    child<QPushButton>("cancelButton")->setFocus();
    // QTRY_COMPARE polls, because the box settles to the spinner's 99 only once the focus-out
    // event has been handled.
    QTRY_COMPARE(text->text(), QStringLiteral("99"));
    EXPECT_EQ(child<Spinner>("muteSecondsSpinner")->spinValue(), 99);
    EXPECT_TRUE(store.writes.empty());
}

// A store full of garbage: every check box shows a state it can have, each
// spinner a position within its range (clamped where the text has a number,
// the bottom where it has none), and leaving a time box settles it to a time
// the spinner can show.
TEST_F(SettingsDialogTest, GarbageInTheStoreShowsSaneValues) {
    struct Case {
        std::string stored;
        int spinner;  // the position shown on opening
    };
    // A case shows 99 when the text parses to a number above the range, such as 1e30, 1e400 or a
    // megabyte of nines. It shows 0 when the number is below the range or the text has none. "7.5"
    // is rounded to 8.
    for (const Case& c : {Case{"1e30", 99}, Case{"-5", 0}, Case{"nan", 0}, Case{"inf", 0},
                          Case{"\x01\xff\xfe junk", 0}, Case{std::string(1 << 20, '9'), 99},
                          Case{"1e400", 99}, Case{"7.5", 8}}) {
        SCOPED_TRACE(c.stored.substr(0, 12));
        // A fresh store per case keeps one case's values and writes out of the next.
        store = MemorySettingsStore();
        // The same text goes under all ten keys, eight of them read by check boxes and two by the
        // time boxes.
        for (const char* key :
             {"AutoHide", "AutoMute", "OnTop", "AutoConnect", "AutoMinimize", "HideTitlebar",
              "HideMute", "KeepAspectRatio", "AutoHideTime", "AutoMuteTime"}) {
            store.set(key, c.stored);
        }
        open();
        for (const char* name :
             {"autoHideBox", "autoMuteBox", "onTopBox", "autoConnectBox", "autoMinimizeBox",
              "hideTitleBarBox", "hideMuteBox", "keepAspectBox"}) {
            const int state = check(name)->state();
            // Any of the three states a box can take is accepted, so garbage is not tied to one
            // particular state.
            EXPECT_TRUE(state == 0 || state == 1 || state == 2) << name << ": " << state;
        }
        EXPECT_EQ(child<Spinner>("hideSecondsSpinner")->spinValue(), c.spinner);
        EXPECT_EQ(child<Spinner>("muteSecondsSpinner")->spinValue(), c.spinner);
        for (const char* name : {"hideSecondsBox", "muteSecondsBox"}) {
            auto* text = child<TimeBox>(name);
            text->setFocus();
            QTRY_VERIFY(text->hasFocus());
            child<QPushButton>("cancelButton")->setFocus();
            QTRY_VERIFY(!text->hasFocus());
            // Whatever stays in the box is what its spinner shows when the
            // text is a number; a number above the range became "99".
            if (c.spinner == 99) {
                EXPECT_EQ(text->text(), "99") << name;
            }
        }
        // Opening and looking writes nothing.
        EXPECT_TRUE(store.writes.empty());
        // The dialog is destroyed before the store is replaced for the next case.
        dialog.reset();
    }
}

TEST_F(SettingsDialogTest, ClicksToggleBetweenClearAndChecked) {
    store.set("HideMute", "2");
    open();
    auto* c = check("hideMuteBox");
    // A stored "2" is shown as the third state. Clicks then cycle 2 to 1 to 0 to 1 and never
    // return to 2.
    EXPECT_EQ(c->state(), 2);
    QTest::mouseClick(c, Qt::LeftButton);
    EXPECT_EQ(c->state(), 1);
    QTest::mouseClick(c, Qt::LeftButton);
    EXPECT_EQ(c->state(), 0);
    QTest::mouseClick(c, Qt::LeftButton);
    EXPECT_EQ(c->state(), 1);
}

TEST_F(SettingsDialogTest, OkWritesTheTenKeysInOrderThenSetsTopMostBeforeClosing) {
    store.set("HideMute", "2");
    open();
    // On top goes from its default 0 to 1, and auto-connect goes from 1 to 0.
    QTest::mouseClick(check("onTopBox"), Qt::LeftButton);
    QTest::mouseClick(check("autoConnectBox"), Qt::LeftButton);  // no auto-connect
    auto* muteSecondsBox = child<TimeBox>("muteSecondsBox");
    muteSecondsBox->selectAll();
    QTest::keyClicks(muteSecondsBox, "42");
    QTest::mouseClick(child<QPushButton>("okButton"), Qt::LeftButton);

    // All twelve keys are written, the recorder's two after the ten options. HideMute keeps its
    // untouched "2".
    EXPECT_EQ(store.writes, kWriteOrder);
    EXPECT_EQ(store.get("AutoHide"), "1");
    EXPECT_EQ(store.get("AutoHideTime"), "5");
    EXPECT_EQ(store.get("AutoMute"), "1");
    EXPECT_EQ(store.get("AutoMuteTime"), "42");
    EXPECT_EQ(store.get("OnTop"), "1");
    EXPECT_EQ(store.get("AutoConnect"), "0");
    EXPECT_EQ(store.get("AutoMinimize"), "0");
    EXPECT_EQ(store.get("HideTitlebar"), "0");
    EXPECT_EQ(store.get("HideMute"), "2");
    EXPECT_EQ(store.get("KeepAspectRatio"), "1");

    // Exactly one topmost call, made while the dialog was still visible, and only then is the
    // dialog hidden and accepted.
    EXPECT_EQ(window.log, std::vector<std::string>{"topmost"});
    EXPECT_EQ(window.dialogShownAtCall, std::vector<bool>{true});
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

TEST_F(SettingsDialogTest, OkWithOnTopClearLeavesTheBand) {
    store.set("OnTop", "1");
    open();
    // On top goes from the stored "1" to clear, so OK stores "0" and takes the window out of the
    // band.
    QTest::mouseClick(check("onTopBox"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>("okButton"), Qt::LeftButton);
    EXPECT_EQ(store.get("OnTop"), "0");
    EXPECT_EQ(window.log, std::vector<std::string>{"nottopmost"});
}

TEST_F(SettingsDialogTest, CancelAndCloseBoxWriteNothing) {
    // Both rounds must leave the store and the window untouched, whether by Cancel or by closing
    // the window, which a QDialog treats as rejection.
    for (bool viaCloseBox : {false, true}) {
        open();
        QTest::mouseClick(check("onTopBox"), Qt::LeftButton);
        child<TimeBox>("hideSecondsBox")->selectAll();
        QTest::keyClicks(child<TimeBox>("hideSecondsBox"), "9");
        if (viaCloseBox) {
            dialog->close();
        } else {
            QTest::mouseClick(child<QPushButton>("cancelButton"), Qt::LeftButton);
        }
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->result(), QDialog::Rejected);
        EXPECT_TRUE(store.writes.empty());
        EXPECT_TRUE(window.log.empty());
    }
}

TEST_F(SettingsDialogTest, FocusStartsOnOkAndTabFollowsTheDesignedOrder) {
    open();
    // QTRY_COMPARE waits for the initial focus, which may settle only after the window becomes
    // active.
    QTRY_COMPARE(focusName(), QStringLiteral("okButton"));
    const QStringList expected = {"cancelButton", "optionTabs", "keepAspectBox", "hideMuteBox",
                                  "hideTitleBarBox", "onTopBox", "autoConnectBox",
                                  "autoMinimizeBox", "muteSecondsSpinner", "hideSecondsSpinner",
                                  "autoMuteBox", "muteSecondsBox", "autoHideBox", "hideSecondsBox",
                                  // The drive recorder's row, last as it is lowest.
                                  "recordDrivesCheck", "drivesLimitBox",
                                  // Then the start with the desktop session.
                                  "autostartCheck",
                                  // Then reconnecting by itself.
                                  "autoReconnectBox", "okButton"};
    QStringList seen;
    // One Tab press per expected name. The list ends back on okButton, so the order wraps around.
    for (qsizetype i = 0; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        seen << focusName();
    }
    EXPECT_EQ(seen, expected);
}

// The caller's whole round: out of the band while the dialog is open, back
// in afterwards when the stored option says so.
TEST_F(SettingsDialogTest, RunningTheDialogGuardsTheTopmostBand) {
    bool pressedOk = false;
    // A zero timer fires once the modal loop of RunSettingsDialog is running, and finds the dialog
    // as the active modal widget.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<SettingsDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        QTest::mouseClick(d->findChild<ToggleCheckBox*>("onTopBox"), Qt::LeftButton);
        QTest::mouseClick(d->findChild<QPushButton*>("okButton"), Qt::LeftButton);
    });
    // The fixture's own dialog was never opened, so window.dialog stays null and dialogShownAtCall
    // records only false here.
    pressedOk = RunSettingsDialog(nullptr, store, window);
    EXPECT_TRUE(pressedOk);
    // The window leaves the band before the dialog shows. OK then sets topmost, since on top went
    // from 0 to 1, and the caller sets it again afterwards because the stored option is now on.
    EXPECT_EQ(window.log, (std::vector<std::string>{"nottopmost", "topmost", "topmost"}));

    window.log.clear();
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<SettingsDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        d->close();
    });
    EXPECT_FALSE(RunSettingsDialog(nullptr, store, window));
    // Closing writes nothing, but the caller still restores the band, because OnTop was stored as
    // "1" in the first round.
    EXPECT_EQ(window.log, (std::vector<std::string>{"nottopmost", "topmost"}));
}

TEST_F(SettingsDialogTest, DriveRowShowsItsDefaultsBelowTheOptionsAndWritesOnOk) {
    open();
    auto* record = child<QCheckBox>("recordDrivesCheck");
    auto* limit = child<QSpinBox>("drivesLimitBox");
    EXPECT_TRUE(record->isChecked());
    EXPECT_EQ(limit->value(), 200);
    // Below every original option, inside the page.
    EXPECT_GT(record->geometry().top(), child<QWidget>("muteSecondsLabel")->geometry().bottom());
    // The page carries the object name "General", and the row must fit within the page's height.
    EXPECT_LE(limit->geometry().bottom(), child<QWidget>("General")->height());
    record->setChecked(false);
    limit->setValue(50);
    QTest::mouseClick(child<QPushButton>("okButton"), Qt::LeftButton);
    EXPECT_EQ(store.get("RecordDrives"), "0");
    EXPECT_EQ(store.get("DrivesLimitMB"), "50");

    // A hand-edited limit out of range shows, and stays, the default.
    store.set("DrivesLimitMB", "-3");
    open();
    // The limit "-3" is out of range, so the default 200 is shown. The recorder box shows the "0"
    // written by the previous OK.
    EXPECT_EQ(child<QSpinBox>("drivesLimitBox")->value(), 200);
    EXPECT_FALSE(child<QCheckBox>("recordDrivesCheck")->isChecked());
}

TEST_F(SettingsDialogTest, ReconnectOptionIsOffByDefaultBelowTheRecorderAndWrittenOnlyWhenChanged) {
    open();
    auto* reconnect = child<QCheckBox>("autoReconnectBox");
    EXPECT_EQ(reconnect->text(), "Reconnect automatically");
    EXPECT_FALSE(reconnect->isChecked());
    EXPECT_GT(reconnect->geometry().top(), child<QWidget>("drivesLimitBox")->geometry().bottom());
    EXPECT_LE(reconnect->geometry().bottom(), child<QWidget>("General")->height());
    // Left alone, the key stays absent.
    QTest::mouseClick(child<QPushButton>("okButton"), Qt::LeftButton);
    // The store reports a missing key as "<absent>", so this proves OK wrote nothing for the
    // option.
    EXPECT_EQ(store.get("AutoReconnect"), "<absent>");

    open();
    child<QCheckBox>("autoReconnectBox")->setChecked(true);
    QTest::mouseClick(child<QPushButton>("okButton"), Qt::LeftButton);
    EXPECT_EQ(store.get("AutoReconnect"), "1");

    open();
    EXPECT_TRUE(child<QCheckBox>("autoReconnectBox")->isChecked());
    child<QCheckBox>("autoReconnectBox")->setChecked(false);
    QTest::mouseClick(child<QPushButton>("cancelButton"), Qt::LeftButton);
    // Cancel discards the unchecking, and the stored "1" stays.
    EXPECT_EQ(store.get("AutoReconnect"), "1");
    open();
    child<QCheckBox>("autoReconnectBox")->setChecked(false);
    QTest::mouseClick(child<QPushButton>("okButton"), Qt::LeftButton);
    // This time the box goes from the stored checked state to clear, so OK writes "0".
    EXPECT_EQ(store.get("AutoReconnect"), "0");
}

}  // namespace
}  // namespace veltra::settings_dialog

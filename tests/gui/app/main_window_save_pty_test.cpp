// The window on a real port (a pty). Saving the logged data while a steady
// display streams in, whose repeated frames are held back: the frame after a
// save must be logged at once, and closing must not log behind the exit
// question. And the port dialog's test of the port the window reads.

#include <gtest/gtest.h>
#include <sys/ioctl.h>

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <thread>

#include "alerts/save_log.h"
#include "app/qt/drive_feature.h"
#include "app/qt/main_window_menus.h"
#include "gui/app/main_window_harness.h"
#include "gui/port/port_pty.h"
#include "platform/qt/qt_timer.h"
#include "port/qt/port_dialog.h"
#include "port/qt/qt_serial_port.h"

namespace veltra::test {
namespace {

class SaveOnPty : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_TRUE(pty.ok());
        store.set("CommPort", "3");
        store.setValue(kPortsSection, "COM3", pty.path());
        store.set("LogData", "True");
        store.set("AutoMute", "0");
        store.set("AutoHide", "0");
        // Far longer than any wait below: a repeat that is held back stays
        // held, and the test sees it instead of racing the hold.
        realPort.setHoldLimit(std::chrono::hours(1));
    }
    // The window goes before the port it was given.
    void TearDown() override { form.reset(); }

    void loadOnPty() {
        MainWindowPlatform p;
        p.store = &store;
        p.port = &realPort;
        p.prompt = &prompt;
        p.saveDialog = &saveDialog;
        p.workingLog = workingLog();
        p.execDialog = [this](QDialog& d) {
            return onDialog ? onDialog(d) : int(QDialog::Rejected);
        };
        p.openFile = [](const QString&, std::function<void(bool)> done) { done(true); };
        p.programDir = dir.path();
        form = std::make_unique<MainWindow>(p);
        form->restoreSettings();
        QCoreApplication::processEvents();
    }
    bool write(const DisplayState& state) { return pty.write(EncodeFrame(state)); }
    // Every byte written so far has been read off the line by the program.
    bool lineDrained() const {
        int waiting = 0;
        return ioctl(pty.slave(), FIONREAD, &waiting) == 0 && waiting == 0;
    }
    bool saveEnabled() {
        emit form->menus().fileMenu->aboutToShow();
        return form->menus().saveAlertDataAction->isEnabled();
    }

    Pty pty;
    QtSerialPort realPort{store};
};

TEST_F(SaveOnPty, TheFrameAfterASaveIsLoggedAtOnceAndTheCloseAsksWithoutLoggingAfter) {
    loadOnPty();
    ASSERT_TRUE(realPort.isOpen()) << (prompt.shown.empty() ? "" : prompt.shown[0].text);
    // A steady display, read on the port's own thread, which holds repeats.
    const DisplayState alert = KaAlert();
    ASSERT_TRUE(WaitFor([&] {
        write(alert);
        return realPort.readsOnThread() && QFile::exists(QString::fromStdString(workingLog()));
    }));
    ASSERT_TRUE(saveEnabled());
    // The link watchdog hands on whatever waits at each tick; without it
    // a held repeat stays held for the hour set above.
    child<QtTimer>("watchdogTimer")->stop();

    saveDialog.answer = dir.filePath(QStringLiteral("saved.txt")).toStdString();
    form->menus().saveAlertDataAction->trigger();
    ASSERT_TRUE(QFile::exists(QString::fromStdString(*saveDialog.answer)));
    ASSERT_FALSE(QFile::exists(QString::fromStdString(workingLog())));
    EXPECT_FALSE(saveEnabled());

    // The same display again: a repeat, yet the first line after the save.
    ASSERT_TRUE(write(alert));
    ASSERT_TRUE(write(alert));
    EXPECT_TRUE(WaitFor([&] {
        return saveEnabled() && QFile::exists(QString::fromStdString(workingLog()));
    })) << "the frame after the save was held back as a repeat";

    // The close asks; the answer is No. Meanwhile the display changes, and
    // the port has read the change but not handed it on when the port closes.
    prompt.answer = PromptAnswer::No;
    prompt.duringShow = [&] {
        const DisplayState dark;
        write(dark);
        write(dark);
        // A pty hands what the master wrote to the slave's queue a moment
        // later, on a kernel worker: an empty queue right after the write
        // proves nothing. The line counts as read once its queue has stayed
        // empty for a while.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        auto emptySince = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() < deadline) {
            const auto now = std::chrono::steady_clock::now();
            if (!lineDrained()) {
                emptySince = now;
            } else if (now - emptySince > std::chrono::milliseconds(200)) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    };
    form->close();
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.shown[0].text, kExitQuestion);
    EXPECT_TRUE(lineDrained());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(workingLog())))
        << "closing logged into a new working log after the question was answered";
    EXPECT_FALSE(realPort.isOpen());
}

// "Test" on the device the window reads listens through the window's own
// reading: a second reader would take half the detector's bytes.
TEST_F(SaveOnPty, ThePortTestOfTheWindowsOwnDeviceTakesNothingFromIt) {
    store.set("LogData", "False");
    loadOnPty();
    ASSERT_TRUE(realPort.isOpen());
    const auto frame = EncodeFrame(DisplayState{});
    int written = 0;
    QTimer detector;
    QObject::connect(&detector, &QTimer::timeout, [&] {
        if (pty.write(frame)) {
            ++written;
        }
    });
    detector.start(35);
    QString told;
    onDialog = [&](QDialog& d) {
        auto* dialog = qobject_cast<PortDialog*>(&d);
        if (dialog == nullptr) {
            return int(QDialog::Rejected);
        }
        dialog->findChild<QComboBox*>(QStringLiteral("deviceBox"))
            ->setEditText(QString::fromStdString(pty.path()));
        dialog->findChild<QPushButton*>(QStringLiteral("testButton"))->click();
        auto* label = dialog->findChild<QLabel*>(QStringLiteral("testResultLabel"));
        WaitFor([&] { return !label->text().startsWith(QStringLiteral("Listening")); });
        told = label->text();
        return int(QDialog::Rejected);
    };
    form->menus().portAction->trigger();
    detector.stop();
    EXPECT_TRUE(told.startsWith(QStringLiteral("Detector found: "))) << told.toStdString();
    EXPECT_TRUE(told.endsWith(QStringLiteral("(through the program's own link)")))
        << told.toStdString();
    // Every frame written reached the window (the last counts once the
    // next sync byte closes it).
    const auto own = form->drives().ownLink();
    ASSERT_TRUE(own);
    EXPECT_TRUE(WaitFor([&] { return own->received().frames + 1 == std::uint64_t(written); }))
        << own->received().frames << " of " << written << " frames reached the window";
}

}  // namespace
}  // namespace veltra::test

// The port dialog: which COM number the detector is on, and which device
// each COM number stands for.

#include <gtest/gtest.h>
#include <termios.h>

#include <QComboBox>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>

#include "link/frame_encoder.h"
#include "port/qt/port_dialog.h"
#include "port_pty.h"
#include "support/fakes.h"
#include "support/qt_wait.h"

namespace veltra {
namespace {

using test::MemorySettingsStore;

// Each open() builds a fresh dialog on the shared store and looks its widgets up by object name;
// combo, device, info and ok always point into the latest dialog, even while earlier ones are
// still held.
class PortDialogTest : public ::testing::Test {
protected:
    std::unique_ptr<PortDialog> open(QList<DetectedSerialPort> detected = {}) {
        auto dialog = std::make_unique<PortDialog>(store, std::move(detected));
        // No adapter of this machine may turn up in what the tests store.
        dialog->setByIdFolder(byId.path());
        // findChild gives nullptr for a name it does not find, and the tests use these pointers
        // unchecked, so the names must match the dialog's own.
        combo = dialog->findChild<QComboBox*>(QStringLiteral("portBox"));
        device = dialog->findChild<QComboBox*>(QStringLiteral("deviceBox"));
        info = dialog->findChild<QLabel*>(QStringLiteral("deviceInfoLabel"));
        ok = dialog->findChild<QPushButton*>(QStringLiteral("okButton"));
        return dialog;
    }
    // Select-all then Backspace clears the field as a keyboard user would, and the path is then
    // typed key by key; an empty path leaves the field empty.
    void typeDevice(const QString& path) {
        device->lineEdit()->selectAll();
        QTest::keyClick(device->lineEdit(), Qt::Key_Backspace);
        QTest::keyClicks(device->lineEdit(), path);
    }

    // Shared by every dialog a test opens, so what one OK writes, the next open() reads.
    MemorySettingsStore store;
    // A fresh folder per test, used as the by-id folder and, in the Test case, as the lock folder.
    QTemporaryDir byId;
    QComboBox* combo = nullptr;
    QComboBox* device = nullptr;
    QLabel* info = nullptr;
    QPushButton* ok = nullptr;
};

TEST_F(PortDialogTest, ListsTenPortsInAFixedPitchFontAndStartsOnTheStoredOne) {
    auto dialog = open();
    EXPECT_EQ(dialog->windowTitle(), "Com Port");
    ASSERT_EQ(combo->count(), 10);
    EXPECT_EQ(combo->itemText(0), "COM 1");
    EXPECT_EQ(combo->itemText(9), "COM 10");
    EXPECT_FALSE(combo->isEditable());
    // Fixed pitch: a narrow and a wide letter take the same room.
    const QFontMetrics metrics(combo->font());
    EXPECT_EQ(metrics.horizontalAdvance(QLatin1Char('i')),
              metrics.horizontalAdvance(QLatin1Char('W')));
    EXPECT_EQ(combo->font().pointSize(), 9);
    EXPECT_EQ(ok->text(), "&OK");
    // Nothing stored: port 1, on its default device.
    EXPECT_EQ(combo->currentText(), "COM 1");
    // Each COM number's default device is ttyS with the number less one: COM 1 is /dev/ttyS0, COM
    // 10 is /dev/ttyS9.
    EXPECT_EQ(device->currentText(), "/dev/ttyS0");

    // A stored "10" makes the next dialog start on COM 10.
    store.setValue("Settings", "CommPort", "10");
    auto second = open();
    EXPECT_EQ(combo->currentText(), "COM 10");
    EXPECT_EQ(device->currentText(), "/dev/ttyS9");

    // A hand edit that names no entry shows the port a connection would use.
    store.setValue("Settings", "CommPort", " 3");
    auto third = open();
    EXPECT_EQ(combo->currentText(), "COM 3");
}

TEST_F(PortDialogTest, OkStoresTheNumberAndTheDevicesTheUserChose) {
    store.setValue("Ports", "COM2", "/dev/ttyUSB0");
    auto dialog = open();
    // Index 1 is COM 2, so its stored /dev/ttyUSB0 shows.
    combo->setCurrentIndex(1);
    EXPECT_EQ(device->currentText(), "/dev/ttyUSB0");
    typeDevice("/dev/ttyACM0");
    // Switching ports keeps what was typed for each.
    combo->setCurrentIndex(9);
    typeDevice("/dev/serial/by-id/usb-detector");
    // Back on COM 2 the typed /dev/ttyACM0 remains, not the stored /dev/ttyUSB0.
    combo->setCurrentIndex(1);
    EXPECT_EQ(device->currentText(), "/dev/ttyACM0");
    QTest::mouseClick(ok, Qt::LeftButton);

    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // The number is stored bare, "2", not "COM 2".
    EXPECT_EQ(store.value("Settings", "CommPort"), "2");
    EXPECT_EQ(store.value("Ports", "COM2"), "/dev/ttyACM0");
    EXPECT_EQ(store.value("Ports", "COM10"), "/dev/serial/by-id/usb-detector");
    // Ports left at their default device are not written.
    EXPECT_FALSE(store.value("Ports", "COM1"));

    // The same dialog can be accepted again; index 9 stores "10".
    combo->setCurrentIndex(9);
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(store.value("Settings", "CommPort"), "10");
}

TEST_F(PortDialogTest, ClosingAnyOtherWayStoresNothing) {
    store.setValue("Settings", "CommPort", "4");
    auto dialog = open();
    // Index 6 is COM 7; after the reject neither it nor its typed device reaches the store.
    combo->setCurrentIndex(6);
    typeDevice("/dev/ttyUSB3");
    dialog->reject();
    EXPECT_EQ(store.value("Settings", "CommPort"), "4");
    EXPECT_FALSE(store.value("Ports", "COM7"));
}

TEST_F(PortDialogTest, OffersTheDetectedDevicesWithWhatTheyAre) {
    auto dialog =
        open({{"/dev/ttyUSB0", "USB-Serial Controller", "A12345", ""}, {"/dev/ttyS0", "", "", ""}});
    // Only the two detected paths are offered.
    ASSERT_EQ(device->count(), 2);
    EXPECT_EQ(device->itemText(0), "/dev/ttyUSB0");
    device->setCurrentIndex(0);
    EXPECT_EQ(device->currentText(), "/dev/ttyUSB0");
    // The chosen entry's second and third fields appear in the info label.
    EXPECT_NE(info->text().indexOf("USB-Serial Controller"), -1);
    EXPECT_NE(info->text().indexOf("A12345"), -1);
    typeDevice("/dev/ttyNOPE");
    EXPECT_EQ(info->text(), "Not among the serial devices detected now");
    // With the field empty, the label names the default device of the current port.
    typeDevice("");
    EXPECT_EQ(info->text(), "Empty: COM 1 uses /dev/ttyS0");
    // An emptied device falls back to the default, which is not stored.
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_FALSE(store.value("Ports", "COM1"));
}

TEST_F(PortDialogTest, AnAdapterIsShownByWhatItIsAndStoredByItsByIdLink) {
    test::Pty pty;
    const QString link =
        byId.filePath(QStringLiteral("usb-Veltra_Detector_Cable_A1B2C3-if00-port0"));
    // The link in the by-id folder leads to the pty, so typing the pty's path finds the link that
    // names it.
    std::filesystem::create_symlink(pty.path(), link.toStdString());
    const QString tty = QString::fromStdString(pty.path());

    auto dialog = open({{tty, "", "", ""}});
    typeDevice(tty);
    // With empty detected fields, the label is built from the link's name:
    // "usb-Veltra_Detector_Cable_A1B2C3-if00-port0" becomes "Veltra Detector Cable, serial number
    // A1B2C3".
    EXPECT_EQ(info->text(), "Veltra Detector Cable, serial number A1B2C3, now " + tty);
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(store.value("Ports", "COM1"), link.toStdString());

    // Opened again: the stored link, and the tty it leads to now.
    auto again = open({{tty, "Cable", "A1B2C3", "Veltra"}});
    EXPECT_EQ(device->currentText(), link);
    EXPECT_EQ(info->text(), "Veltra Cable, serial number A1B2C3, now " + tty);

    // Unplugged: still shown by its name, and said to be absent.
    std::filesystem::remove(link.toStdString());
    // The link now leads nowhere and nothing is detected; OK still stores the link, not a tty.
    std::filesystem::create_symlink("/dev/pts/no-such-pty", link.toStdString());
    auto unplugged = open();
    EXPECT_EQ(info->text(), "Veltra Detector Cable, serial number A1B2C3, not plugged in");
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(store.value("Ports", "COM1"), link.toStdString());
}

TEST_F(PortDialogTest, TestListensOnTheDeviceShownAndSaysWhatItHeard) {
    test::Pty pty;
    const QString tty = QString::fromStdString(pty.path());
    auto dialog = open();
    auto* test = dialog->findChild<QPushButton*>(QStringLiteral("testButton"));
    auto* result = dialog->findChild<QLabel*>(QStringLiteral("testResultLabel"));
    ASSERT_TRUE(test && result);
    ProbeOptions options;
    // 300 ms of listening keeps the test short, and a lock file in the temp folder can mark the
    // device as held.
    options.listen = std::chrono::milliseconds(300);
    options.lockFolders = {byId.path().toStdString()};
    dialog->setProbeOptions(options);
    typeDevice(tty);

    QTest::mouseClick(test, Qt::LeftButton);
    // The button stays disabled while listening, so waiting for it to be enabled again is waiting
    // for the result.
    EXPECT_FALSE(test->isEnabled());
    ASSERT_TRUE(test::WaitUntil([&] { return test->isEnabled(); }));
    EXPECT_EQ(result->text(), "Nothing received");

    // Held by a live program's lock file: refused, nothing opened.
    QFile lock(byId.filePath(QString::fromStdString(LockNames(pty.path()).front())));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write("         1\n");
    lock.close();
    QTest::mouseClick(test, Qt::LeftButton);
    ASSERT_TRUE(test::WaitUntil([&] { return test->isEnabled(); }));
    EXPECT_TRUE(result->text().startsWith("Not tested: " + tty + " is in use by another program"))
        << result->text().toStdString();

    // Nothing is stored by testing.
    dialog->reject();
    EXPECT_FALSE(store.value("Ports", "COM1"));
}

TEST_F(PortDialogTest, FindTestsTheDevicesInTurnAndPicksTheDetectors) {
    test::Pty silent, noisy, detector;
    for (test::Pty* pty : {&silent, &noisy, &detector}) {
        // Raw mode on each slave lets the written bytes reach the port unaltered by the terminal's
        // line handling.
        termios t{};
        tcgetattr(pty->slave(), &t);
        cfmakeraw(&t);
        tcsetattr(pty->slave(), TCSANOW, &t);
    }
    // What each sends waits in the line for the test to read.
    ASSERT_TRUE(noisy.write(std::vector<std::uint8_t>(300, 0x41)));
    std::vector<std::uint8_t> frames;
    // The detector sends 40 encoded frames of a default DisplayState.
    for (int i = 0; i < 40; ++i) {
        const auto frame = EncodeFrame(DisplayState{});
        frames.insert(frames.end(), frame.begin(), frame.end());
    }
    ASSERT_TRUE(detector.write(frames));

    auto path = [](const test::Pty& p) { return QString::fromStdString(p.path()); };
    auto dialog =
        open({{path(silent), "", "", ""}, {path(noisy), "", "", ""}, {path(detector), "", "", ""}});
    ProbeOptions options;
    options.listen = std::chrono::milliseconds(300);
    // No lock folders, so no lock check stands in the way.
    options.lockFolders = {};
    dialog->setProbeOptions(options);
    // A filter that accepts every path, so the ptys are tried.
    dialog->setFindFilter([](const std::string&) { return true; });
    auto* find = dialog->findChild<QPushButton*>(QStringLiteral("findButton"));
    auto* result = dialog->findChild<QLabel*>(QStringLiteral("testResultLabel"));
    ASSERT_TRUE(find && result);

    QTest::mouseClick(find, Qt::LeftButton);
    EXPECT_FALSE(find->isEnabled());
    ASSERT_TRUE(test::WaitUntil([&] { return find->isEnabled(); }));
    EXPECT_EQ(device->currentText(), path(detector));
    EXPECT_TRUE(result->text().startsWith("Detector found: "));
    EXPECT_TRUE(result->text().endsWith(" on " + path(detector))) << result->text().toStdString();

    // Only USB and Bluetooth serial devices are tried by default: ptys are
    // neither.
    dialog->setFindFilter(IsUsbOrBluetoothSerial);
    QTest::mouseClick(find, Qt::LeftButton);
    // No WaitUntil here: with nothing passing the filter the message is set before the click
    // returns.
    EXPECT_EQ(result->text(), "No USB or Bluetooth serial device to test");
}

// The dialog closed while "Find" listens: the test ends with it, and the
// window does not sit out every device's listening first.
TEST_F(PortDialogTest, ClosingDuringFindEndsTheListeningAtOnce) {
    test::Pty first, second;
    auto path = [](const test::Pty& p) { return QString::fromStdString(p.path()); };
    auto dialog = open({{path(first), "", "", ""}, {path(second), "", "", ""}});
    ProbeOptions options;
    // A minute of listening per device makes any wait for it plain in the timing below.
    options.listen = std::chrono::minutes(1);
    options.lockFolders = {};
    dialog->setProbeOptions(options);
    dialog->setFindFilter([](const std::string&) { return true; });
    auto* result = dialog->findChild<QLabel*>(QStringLiteral("testResultLabel"));
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("findButton")),
                      Qt::LeftButton);
    // Waits until a device is being listened to, so the close lands mid-listen.
    ASSERT_TRUE(test::WaitUntil([&] { return result->text().startsWith("Testing "); }));

    const auto closed = std::chrono::steady_clock::now();
    // Destroying the dialog must take less than one listening period.
    dialog.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - closed, options.listen)
        << "closing waited for the listening to end";
}

}  // namespace
}  // namespace veltra

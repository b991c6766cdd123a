#include "port/stable_name.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

namespace veltra {
namespace {

namespace fs = std::filesystem;

class StableNameTest : public ::testing::Test {
protected:
    StableNameTest() {
        char tmpl[] = "/tmp/veltra-byid-XXXXXX";
        root = mkdtemp(tmpl);
        byId = root / "by-id";
        fs::create_directories(byId);
        std::ofstream(root / "ttyUSB0") << "";
        std::ofstream(root / "ttyUSB1") << "";
    }
    ~StableNameTest() override { fs::remove_all(root); }

    fs::path root;
    fs::path byId;
};

TEST_F(StableNameTest, ADeviceWithALinkIsStoredByTheLinkAndOneWithoutAsItIs) {
    const fs::path a = byId / "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
    const fs::path b1 = byId / "usb-Prolific_PL2303_0002-if01-port0";
    const fs::path b0 = byId / "usb-Prolific_PL2303_0002-if00-port0";
    fs::create_symlink("../ttyUSB1", a);  // relative, as udev makes them
    fs::create_symlink(root / "ttyUSB0", b1);
    fs::create_symlink(root / "ttyUSB0", b0);
    std::ofstream(root / "ttyS0") << "";

    EXPECT_EQ(StableDeviceName((root / "ttyUSB1").string(), byId.string()), a.string());
    // Several links for one device: always the same one.
    EXPECT_EQ(StableDeviceName((root / "ttyUSB0").string(), byId.string()), b0.string());
    EXPECT_EQ(StableDeviceName((root / "ttyS0").string(), byId.string()),
              (root / "ttyS0").string());
    // A link already, a missing device, or no by-id folder at all.
    EXPECT_EQ(StableDeviceName(a.string(), byId.string()), a.string());
    EXPECT_EQ(StableDeviceName((root / "ttyACM9").string(), byId.string()),
              (root / "ttyACM9").string());
    EXPECT_EQ(StableDeviceName((root / "ttyUSB1").string(), (root / "none").string()),
              (root / "ttyUSB1").string());
}

TEST(ByIdName, SaysMakerProductAndSerialNumber) {
    auto ftdi = ParseByIdName("usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
    ASSERT_TRUE(ftdi);
    EXPECT_EQ(ftdi->maker, "FTDI");
    EXPECT_EQ(ftdi->product, "FT232R USB UART");
    EXPECT_EQ(ftdi->serial, "A50285BI");

    // Two words: no serial number to tell.
    auto bare = ParseByIdName("usb-1a86_USB2.0-Serial-if00-port0");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->maker, "1a86");
    EXPECT_EQ(bare->product, "USB2.0-Serial");
    EXPECT_EQ(bare->serial, "");

    // An adapter without a serial number has its product's last word last:
    // no digit in it, so no serial number.
    auto prolific = ParseByIdName("usb-Prolific_Technology_Inc._USB-Serial_Controller-if00-port0");
    ASSERT_TRUE(prolific);
    EXPECT_EQ(prolific->maker, "Prolific");
    EXPECT_EQ(prolific->product, "Technology Inc. USB-Serial Controller");
    EXPECT_EQ(prolific->serial, "");
    auto silabs =
        ParseByIdName("usb-Silicon_Labs_CP2102_USB_to_UART_Bridge_Controller_0001-if00-port0");
    ASSERT_TRUE(silabs);
    EXPECT_EQ(silabs->product, "Labs CP2102 USB to UART Bridge Controller");
    EXPECT_EQ(silabs->serial, "0001");

    EXPECT_FALSE(ParseByIdName("ttyUSB0"));
}

}  // namespace
}  // namespace veltra

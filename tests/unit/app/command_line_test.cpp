#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "window/display_choice.h"

namespace veltra {
namespace {

using Args = std::vector<std::string_view>;

TEST(CommandLine, HelpAndVersionAnswerWhicheverComesFirstAndDashDashEndsOptions) {
    EXPECT_EQ(ParseCommandLine(Args{}), CommandLineAction::Run);
    EXPECT_EQ(ParseCommandLine(Args{"--help"}), CommandLineAction::ShowHelp);
    EXPECT_EQ(ParseCommandLine(Args{"-h"}), CommandLineAction::ShowHelp);
    EXPECT_EQ(ParseCommandLine(Args{"--version"}), CommandLineAction::ShowVersion);
    EXPECT_EQ(ParseCommandLine(Args{"--version", "--help"}), CommandLineAction::ShowVersion);
    EXPECT_EQ(ParseCommandLine(Args{"-platform", "offscreen", "--help"}),
              CommandLineAction::ShowHelp);
    EXPECT_EQ(ParseCommandLine(Args{"--", "--help"}), CommandLineAction::Run);
    // Qt's options and their values are not ours to judge.
    EXPECT_EQ(ParseCommandLine(Args{"-style", "fusion"}), CommandLineAction::Run);
}

TEST(CommandLine, HelpTextListsEveryOptionTheProgramTakes) {
    const std::string help = ProgramHelpText();
    EXPECT_TRUE(help.starts_with("Usage: veltrascope [OPTION]... [RECORDING]\n"));
    EXPECT_NE(help.find("-h, --help"), std::string::npos);
    EXPECT_NE(help.find("--version"), std::string::npos);
}

DisplaySetting Read(Args args, const char* platform, const char* display,
                    const char* wayland = nullptr, const char* session = nullptr) {
    return ReadDisplaySetting(args, platform, display, wayland, session);
}

// What the probes of the display servers were asked, and what they answer.
struct Servers {
    bool x11 = false;
    bool wayland = false;
    mutable int asked = 0;
    DisplayPlan plan(const DisplaySetting& setting) const {
        return PlanDisplay(
            setting, [this] { return ++asked, x11; }, [this] { return ++asked, wayland; });
    }
};

TEST(DisplayChoice, WithoutWaylandTheProgramRunsOnX11OnlyWhenAnXServerAnswers) {
    const Servers none, x{true, false};
    // Nothing chosen, no Wayland: Qt goes for X11, with or without DISPLAY.
    EXPECT_TRUE(x.plan(Read({}, nullptr, ":0")).reachable);
    EXPECT_FALSE(none.plan(Read({}, nullptr, ":0")).reachable);
    EXPECT_FALSE(none.plan(Read({}, nullptr, nullptr)).reachable);
    EXPECT_FALSE(none.plan(Read({}, "", nullptr)).reachable);  // set but empty: no choice
    EXPECT_FALSE(none.plan(Read({}, nullptr, nullptr, "", "x11")).reachable);
    // Qt picks X11 there itself: nothing to hand it.
    EXPECT_EQ(x.plan(Read({}, nullptr, ":0")).platform, std::nullopt);
}

TEST(DisplayChoice, InAWaylandSessionXWaylandIsPreferredUnlessThePlatformWasChosen) {
    const Servers both{true, true}, waylandOnly{false, true}, xOnly{true, false}, none;
    const auto session = Read({}, nullptr, ":1", "wayland-0", "wayland");
    EXPECT_EQ(both.plan(session).platform, "xcb");
    EXPECT_EQ(both.plan(Read({}, nullptr, ":1", "wayland-0")).platform, "xcb");
    // No X server, or none that answers: natively.
    EXPECT_EQ(both.plan(Read({}, nullptr, nullptr, nullptr, "wayland")).platform, "wayland");
    EXPECT_EQ(waylandOnly.plan(session).platform, "wayland");
    EXPECT_TRUE(waylandOnly.plan(session).reachable);
    // Neither: the program's own message, not Qt's abort.
    EXPECT_FALSE(none.plan(session).reachable);
    EXPECT_FALSE(none.plan(Read({}, nullptr, nullptr, "wayland-9")).reachable);

    // A choice of the user's is left alone, and checked only for the
    // display servers it names.
    for (const auto& chosen : {Read({}, "wayland", ":1", "wayland-0"),
                               Read({"-platform", "wayland"}, nullptr, ":1", "wayland-0")}) {
        EXPECT_TRUE(both.plan(chosen).reachable);
        EXPECT_EQ(both.plan(chosen).platform, std::nullopt);
        EXPECT_FALSE(xOnly.plan(chosen).reachable);
    }
    EXPECT_TRUE(none.plan(Read({}, "offscreen", nullptr, "wayland-0")).reachable);
    EXPECT_TRUE(xOnly.plan(Read({}, "wayland;xcb", ":0")).reachable);
    EXPECT_FALSE(none.plan(Read({}, "wayland;xcb", ":0")).reachable);
    EXPECT_FALSE(
        none.plan(Read({"--platform", "xcb"}, "offscreen", nullptr, "wayland-0")).reachable);
}

TEST(DisplayChoice, NoDisplayServerIsAskedWhoseAnswerDoesNotMatter) {
    const Servers both{true, true};
    both.plan(Read({}, "offscreen", ":0", "wayland-0"));
    EXPECT_EQ(both.asked, 0);
    both.plan(Read({}, nullptr, ":0", "wayland-0"));  // XWayland answers: Wayland is not asked
    EXPECT_EQ(both.asked, 1);
}

TEST(DisplayChoice, TheDisplayNameComesFromTheCommandLineElseDisplay) {
    EXPECT_EQ(Read({}, nullptr, ":3").x11Display, ":3");
    EXPECT_EQ(Read({}, nullptr, "").x11Display, std::nullopt);
    EXPECT_EQ(Read({"-display", ":7"}, nullptr, ":3").x11Display, ":7");
    // An option without its value is no choice.
    EXPECT_EQ(Read({"-display"}, nullptr, ":3").x11Display, ":3");
}

}  // namespace
}  // namespace veltra

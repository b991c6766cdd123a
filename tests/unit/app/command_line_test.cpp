/*
 * Checks two pure start-up steps. ParseCommandLine turns the argument list into a CommandLine,
 * whose action, recording, speed and problem the tests read. ReadDisplaySetting gathers the
 * arguments and environment-style strings into a DisplaySetting, and PlanDisplay decides from it
 * whether a display server is reachable and which platform, if any, to hand on. PlanDisplay gets
 * its answers only through two probe callbacks, which the Servers fake supplies and counts, so the
 * tests can also check which probes were asked.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "window/display_choice.h"

namespace veltra {
namespace {

using Args = std::vector<std::string_view>;

// Keeps only the action, so the precedence tests need not look at the recording, speed or problem.
CommandLineAction Action(Args args) {
    return ParseCommandLine(args).action;
}

TEST(CommandLine, HelpAndVersionAnswerWhicheverComesFirstAndDashDashEndsOptions) {
    EXPECT_EQ(Action(Args{}), CommandLineAction::Run);
    EXPECT_EQ(Action(Args{"--help"}), CommandLineAction::ShowHelp);
    EXPECT_EQ(Action(Args{"-h"}), CommandLineAction::ShowHelp);
    EXPECT_EQ(Action(Args{"--version"}), CommandLineAction::ShowVersion);
    // Both are asked for, and the one given first wins, here --version.
    EXPECT_EQ(Action(Args{"--version", "--help"}), CommandLineAction::ShowVersion);
    // -platform takes the next word as its value, so the --help after it is still seen as our own
    // option.
    EXPECT_EQ(Action(Args{"-platform", "offscreen", "--help"}), CommandLineAction::ShowHelp);
    // After "--" nothing is an option, so --help becomes an operand and the program simply runs.
    EXPECT_EQ(Action(Args{"--", "--help"}), CommandLineAction::Run);
    // Qt's options and their values are not ours to judge.
    EXPECT_EQ(Action(Args{"-style", "fusion"}), CommandLineAction::Run);
    // Qt options pass whether they are written with one dash or two, with their value as the next
    // word or after "=", or with no value at all.
    EXPECT_EQ(Action(Args{"--platform", "xcb", "-style=fusion", "-reverse", "-display", ":1"}),
              CommandLineAction::Run);
}

TEST(CommandLine, TheRecordingComesAsAnOperandOrWithReplayAndItsPaceWithSpeed) {
    CommandLine c = ParseCommandLine(Args{"drive.vsdrive"});
    EXPECT_EQ(c.action, CommandLineAction::Run);
    EXPECT_EQ(c.recording, "drive.vsdrive");
    // With no --speed the pace is 1.
    EXPECT_EQ(c.speed, 1);
    // Options may come in any order around the recording they name.
    c = ParseCommandLine(Args{"--speed", "16", "--replay", "a.vsdrive"});
    EXPECT_EQ(c.recording, "a.vsdrive");
    EXPECT_EQ(c.speed, 16);
    c = ParseCommandLine(Args{"--replay=b.vsdrive", "--speed=64"});
    EXPECT_EQ(c.recording, "b.vsdrive");
    EXPECT_EQ(c.speed, 64);
    // After "--" a name that looks like an option is a file; Qt's option
    // takes its value, which is no operand.
    c = ParseCommandLine(Args{"-platform", "xcb", "--", "--odd name"});
    EXPECT_EQ(c.action, CommandLineAction::Run);
    EXPECT_EQ(c.recording, "--odd name");
    // Here xcb is the value of -platform, so no recording is set.
    EXPECT_EQ(ParseCommandLine(Args{"-platform", "xcb"}).recording, std::nullopt);
    // The last --replay counts, as with any option given twice.
    EXPECT_EQ(ParseCommandLine(Args{"--replay", "a", "--replay", "b"}).recording, "b");
}

TEST(CommandLine, MistakesAreRefusedWithWhatWasWrong) {
    // Each case pairs the arguments with the exact problem text. A single-letter option gets the
    // short "invalid option -- " form, while a longer word with one dash is treated as a long
    // option. --speed takes only the whole words 1, 4, 16 or 64, so '16x' and '' are refused. An
    // operand already given makes a later --replay value an extra operand, whereas two --replay
    // options just let the last one win.
    const std::pair<Args, std::string> cases[] = {
        {{"--bogus"}, "unrecognized option '--bogus'"},
        {{"--bogus=1"}, "unrecognized option '--bogus=1'"},
        {{"-x"}, "invalid option -- 'x'"},
        {{"-bogus"}, "unrecognized option '-bogus'"},
        {{"--speed", "3"}, "invalid argument '3' for '--speed' (valid: 1, 4, 16 or 64)"},
        {{"--speed", "abc"}, "invalid argument 'abc' for '--speed' (valid: 1, 4, 16 or 64)"},
        {{"--speed=16x"}, "invalid argument '16x' for '--speed' (valid: 1, 4, 16 or 64)"},
        {{"--speed", ""}, "invalid argument '' for '--speed' (valid: 1, 4, 16 or 64)"},
        {{"--speed"}, "option '--speed' requires an argument"},
        {{"--replay"}, "option '--replay' requires an argument"},
        {{"-platform"}, "option '-platform' requires an argument"},
        {{"--help=yes"}, "option '--help' doesn't allow an argument"},
        {{"a.vsdrive", "extra"}, "extra operand 'extra'"},
        {{"--replay", "a.vsdrive", "extra"}, "extra operand 'extra'"},
        {{"a.vsdrive", "--replay", "b.vsdrive"}, "extra operand 'b.vsdrive'"},
        {{"--replay="}, "the recording's name is empty"},
        // The first of a mistake, --help and --version decides.
        {{"--bogus", "--help"}, "unrecognized option '--bogus'"},
    };
    for (const auto& [args, problem] : cases) {
        const CommandLine c = ParseCommandLine(args);
        EXPECT_EQ(c.action, CommandLineAction::Refuse) << problem;
        EXPECT_EQ(c.problem, problem);
    }
    // This is the last case reversed: --help comes first, so it decides and --bogus is never
    // judged.
    EXPECT_EQ(Action(Args{"--help", "--bogus"}), CommandLineAction::ShowHelp);
    // The problem is prefixed with the program name and followed by a hint line, each ending in a
    // newline.
    EXPECT_EQ(UsageErrorText("extra operand 'x'"),
              "veltrascope: extra operand 'x'\nTry 'veltrascope --help' for more information.\n");
}

TEST(CommandLine, HelpTextListsEveryOptionTheProgramTakes) {
    const std::string help = ProgramHelpText();
    // Only the opening usage line is checked in full; the options are looked for anywhere in the
    // text.
    EXPECT_TRUE(help.starts_with("Usage: veltrascope [OPTION]... [RECORDING]\n"));
    EXPECT_NE(help.find("-h, --help"), std::string::npos);
    EXPECT_NE(help.find("--version"), std::string::npos);
    EXPECT_NE(help.find("--speed N      replay at N times the real pace: 1, 4, 16 or 64"),
              std::string::npos);
}

// Passes the arguments plus four values as read from the environment; nullptr stands for an unset
// value, which the tests treat apart from an empty one.
DisplaySetting Read(Args args, const char* platform, const char* display,
                    const char* wayland = nullptr, const char* session = nullptr) {
    return ReadDisplaySetting(args, platform, display, wayland, session);
}

// What the probes of the display servers were asked, and what they answer.
struct Servers {
    bool x11 = false;
    bool wayland = false;
    // Mutable so that the const plan can count each probe call.
    mutable int asked = 0;
    DisplayPlan plan(const DisplaySetting& setting) const {
        // Each probe lambda bumps the count and then returns its fixed answer, through the comma
        // operator.
        return PlanDisplay(
            setting, [this] { return ++asked, x11; }, [this] { return ++asked, wayland; });
    }
};

TEST(DisplayChoice, WithoutWaylandTheProgramRunsOnX11OnlyWhenAnXServerAnswers) {
    // none answers nothing; x has an X server and no Wayland.
    const Servers none, x{true, false};
    // Nothing chosen, no Wayland: Qt goes for X11, with or without DISPLAY.
    EXPECT_TRUE(x.plan(Read({}, nullptr, ":0")).reachable);
    // A display name alone is not enough: the X probe must also answer.
    EXPECT_FALSE(none.plan(Read({}, nullptr, ":0")).reachable);
    EXPECT_FALSE(none.plan(Read({}, nullptr, nullptr)).reachable);
    EXPECT_FALSE(none.plan(Read({}, "", nullptr)).reachable);  // set but empty: no choice
    EXPECT_FALSE(none.plan(Read({}, nullptr, nullptr, "", "x11")).reachable);
    // Qt picks X11 there itself: nothing to hand it.
    EXPECT_EQ(x.plan(Read({}, nullptr, ":0")).platform, std::nullopt);
}

TEST(DisplayChoice, InAWaylandSessionXWaylandIsPreferredUnlessThePlatformWasChosen) {
    const Servers both{true, true}, waylandOnly{false, true}, xOnly{true, false}, none;
    // A Wayland session with both an X display name and a Wayland display given.
    const auto session = Read({}, nullptr, ":1", "wayland-0", "wayland");
    // Both servers answer, so the X11 platform is chosen, to run under XWayland.
    EXPECT_EQ(both.plan(session).platform, "xcb");
    // A Wayland display name without the session type is handled the same way.
    EXPECT_EQ(both.plan(Read({}, nullptr, ":1", "wayland-0")).platform, "xcb");
    // No X server, or none that answers: natively.
    EXPECT_EQ(both.plan(Read({}, nullptr, nullptr, nullptr, "wayland")).platform, "wayland");
    // The X server does not answer, so the native Wayland platform is used and is reachable.
    EXPECT_EQ(waylandOnly.plan(session).platform, "wayland");
    EXPECT_TRUE(waylandOnly.plan(session).reachable);
    // Neither: the program's own message, not Qt's abort.
    EXPECT_FALSE(none.plan(session).reachable);
    // No session type and no answer from either server: unreachable.
    EXPECT_FALSE(none.plan(Read({}, nullptr, nullptr, "wayland-9")).reachable);

    // A choice of the user's is left alone, and checked only for the
    // display servers it names.
    for (const auto& chosen : {Read({}, "wayland", ":1", "wayland-0"),
                               Read({"-platform", "wayland"}, nullptr, ":1", "wayland-0")}) {
        // The user's Wayland choice, whether from the environment or from -platform, is never
        // replaced. Only the Wayland probe decides reachability, so xOnly fails.
        EXPECT_TRUE(both.plan(chosen).reachable);
        EXPECT_EQ(both.plan(chosen).platform, std::nullopt);
        EXPECT_FALSE(xOnly.plan(chosen).reachable);
    }
    // offscreen needs no display server, so even none is reachable.
    EXPECT_TRUE(none.plan(Read({}, "offscreen", nullptr, "wayland-0")).reachable);
    // A list separated by ';' is reachable if any one of its platforms answers.
    EXPECT_TRUE(xOnly.plan(Read({}, "wayland;xcb", ":0")).reachable);
    EXPECT_FALSE(none.plan(Read({}, "wayland;xcb", ":0")).reachable);
    // --platform on the command line overrides the environment's offscreen, and xcb must then
    // answer.
    EXPECT_FALSE(
        none.plan(Read({"--platform", "xcb"}, "offscreen", nullptr, "wayland-0")).reachable);
}

TEST(DisplayChoice, NoDisplayServerIsAskedWhoseAnswerDoesNotMatter) {
    const Servers both{true, true};
    // With offscreen, neither probe is called.
    both.plan(Read({}, "offscreen", ":0", "wayland-0"));
    EXPECT_EQ(both.asked, 0);
    both.plan(Read({}, nullptr, ":0", "wayland-0"));  // XWayland answers: Wayland is not asked
    // Only the X probe ran.
    EXPECT_EQ(both.asked, 1);
}

TEST(DisplayChoice, TheDisplayNameComesFromTheCommandLineElseDisplay) {
    EXPECT_EQ(Read({}, nullptr, ":3").x11Display, ":3");
    // An empty display name counts as none.
    EXPECT_EQ(Read({}, nullptr, "").x11Display, std::nullopt);
    // -display on the command line beats the environment value.
    EXPECT_EQ(Read({"-display", ":7"}, nullptr, ":3").x11Display, ":7");
    // An option without its value is no choice.
    EXPECT_EQ(Read({"-display"}, nullptr, ":3").x11Display, ":3");
}

}  // namespace
}  // namespace veltra

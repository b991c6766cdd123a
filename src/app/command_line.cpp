/*
 * Turns the program's words into a CommandLine: at most one recording, given alone or by --replay,
 * a replay speed, a help or version request, or a refusal with its message. Qt's options are
 * recognised and skipped, along with their values, so that they are not refused. Parser walks the
 * words once with an index that value() may move forward to take an option's argument; the walk
 * ends at the first word that sets any action other than Run. The usage error and help texts are
 * built here as well.
 */
#include "app/command_line.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <initializer_list>

#include "recorder/replay_speeds.h"

namespace veltra {

namespace {

// Qt's own options (QGuiApplication, QApplication, the X11 platform), in
// either spelling, "-name" or "--name". Those that take a value take the
// next word; "-style=NAME" carries it.
constexpr std::array<std::string_view, 16> kQtOptionsWithValue{"platform",
                                                               "platformpluginpath",
                                                               "platformtheme",
                                                               "plugin",
                                                               "qwindowgeometry",
                                                               "geometry",
                                                               "qwindowtitle",
                                                               "title",
                                                               "qwindowicon",
                                                               "icon",
                                                               "session",
                                                               "display",
                                                               "name",
                                                               "visual",
                                                               "style",
                                                               "stylesheet"};
// Qt options that take no value; a word that starts with "-" and is in neither list, nor one of
// the program's own options, is refused.
constexpr std::array<std::string_view, 9> kQtFlags{"reverse", "testability", "widgetcount",
                                                   "sync",    "nograb",      "dograb",
                                                   "qdevel",  "qdebug",      "qmljsdebugger"};

template <std::size_t N>
bool Among(const std::array<std::string_view, N>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Joined by appending: GCC 12 warns falsely (-Wrestrict) about a literal
// added to a temporary string.
std::string Join(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (const std::string_view p : parts) {
        out.append(p);
    }
    return out;
}

std::string Quoted(std::string_view s) {
    return Join({"'", s, "'"});
}

// The whole text must be a decimal int listed in kReplaySpeeds: "4x" fails because parsing stops
// at the 'x', "+4" fails because from_chars takes no plus sign, and a number too large for int
// fails with an out-of-range error.
std::optional<int> ReplaySpeed(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() ||
        std::find(recorder::kReplaySpeeds.begin(), recorder::kReplaySpeeds.end(), value) ==
            recorder::kReplaySpeeds.end()) {
        return std::nullopt;
    }
    return value;
}

// For speeds {1, 4, 16, 64} this gives "1, 4, 16 or 64"; two speeds give "1 or 4", and a single
// speed gives just its number.
std::string SpeedChoices() {
    std::string out;
    for (std::size_t i = 0; i < recorder::kReplaySpeeds.size(); ++i) {
        out += (i == 0                                    ? ""
                : i + 1 == recorder::kReplaySpeeds.size() ? " or "
                                                          : ", ") +
               std::to_string(recorder::kReplaySpeeds[i]);
    }
    return out;
}

class Parser {
public:
    explicit Parser(std::span<const std::string_view> args) : args_(args) {}

    // Words after the first refusal or help request are never read: "--help --bogus" shows the
    // help, while "--bogus --help" is refused.
    CommandLine run() {
        bool operandsOnly = false;
        for (i_ = 0; i_ < args_.size() && result_.action == CommandLineAction::Run; ++i_) {
            const std::string_view arg = args_[i_];
            // A lone "-" and every word after "--" count as operands, even one that starts with a
            // dash.
            if (operandsOnly || arg == "-" || !arg.starts_with('-')) {
                operand(arg);
            } else if (arg == "--") {
                operandsOnly = true;
            } else if (arg.starts_with("--")) {
                longOption(arg.substr(2));
            } else {
                shortOption(arg.substr(1));
            }
        }
        return result_;
    }

private:
    void refuse(std::string problem) {
        result_.action = CommandLineAction::Refuse;
        result_.problem = std::move(problem);
    }

    // One recording at most: the operand, or --replay's (the last of those).
    void operand(std::string_view arg) {
        // "x --replay y" and "--replay y x" are both refused; "--replay a --replay b" is accepted,
        // since only operand_ is checked there, and b wins.
        if (operand_ || result_.recording) {
            refuse("extra operand " + Quoted(arg));
            return;
        }
        operand_ = true;
        setRecording(arg);
    }

    void setRecording(std::string_view path) {
        // Catches "--replay=" and an empty word given as the operand.
        if (path.empty()) {
            refuse("the recording's name is empty");
        } else {
            result_.recording = std::string(path);
        }
    }

    // The value of an option that takes one: after "=", or the next word.
    std::optional<std::string_view> value(std::string_view option,
                                          std::optional<std::string_view> inline_) {
        // An inline value may be empty: "--speed=" yields "", which ReplaySpeed then refuses.
        if (inline_) {
            return inline_;
        }
        if (i_ + 1 >= args_.size()) {
            refuse("option " + Quoted(option) + " requires an argument");
            return std::nullopt;
        }
        // The next word is taken whatever it looks like, so "--replay --help" names a recording
        // called "--help".
        return args_[++i_];
    }

    void longOption(std::string_view body) {
        // With no "=", substr(0, npos) keeps the whole body as the name and inline_ stays empty.
        const auto eq = body.find('=');
        const std::string_view name = body.substr(0, eq);
        const std::optional<std::string_view> inline_ =
            eq == std::string_view::npos ? std::nullopt
                                         : std::optional<std::string_view>(body.substr(eq + 1));
        const std::string option = Join({"--", name});
        // "--help=x" and "--version=x" are refused rather than acted on.
        if (name == "help" || name == "version") {
            if (inline_) {
                refuse("option " + Quoted(option) + " doesn't allow an argument");
            } else {
                result_.action =
                    name == "help" ? CommandLineAction::ShowHelp : CommandLineAction::ShowVersion;
            }
        } else if (name == "replay") {
            if (const auto path = value(option, inline_)) {
                if (operand_) {
                    refuse("extra operand " + Quoted(*path));
                } else {
                    setRecording(*path);
                }
            }
        } else if (name == "speed") {
            // A later --speed overwrites an earlier one.
            if (const auto text = value(option, inline_)) {
                if (const auto speed = ReplaySpeed(*text)) {
                    result_.speed = *speed;
                } else {
                    refuse("invalid argument " + Quoted(*text) +
                           " for '--speed' (valid: " + SpeedChoices() + ")");
                }
            }
        } else if (!qtOption(name, inline_)) {
            // The message quotes the whole word, "=value" included.
            refuse("unrecognized option " + Quoted(Join({"--", body})));
        }
    }

    void shortOption(std::string_view body) {
        // Only an exact "-h" is help: "-hx" is refused as "unrecognized option '-hx'", while any
        // other single letter such as "-x" gives "invalid option -- 'x'".
        if (body == "h") {
            result_.action = CommandLineAction::ShowHelp;
            return;
        }
        const auto eq = body.find('=');
        const std::optional<std::string_view> inline_ =
            eq == std::string_view::npos ? std::nullopt
                                         : std::optional<std::string_view>(body.substr(eq + 1));
        // Qt's long names are accepted after a single dash too, as in "-platform offscreen".
        if (!qtOption(body.substr(0, eq), inline_)) {
            refuse(body.size() == 1 ? "invalid option -- " + Quoted(body)
                                    : "unrecognized option " + Quoted(Join({"-", body})));
        }
    }

    // Qt's option: its value (if it takes one) is skipped; Qt reads both.
    bool qtOption(std::string_view name, std::optional<std::string_view> inline_) {
        // A flag given with "=value", such as "-sync=1", is accepted and its value ignored.
        if (Among(kQtFlags, name)) {
            return true;
        }
        if (!Among(kQtOptionsWithValue, name)) {
            return false;
        }
        (void)value(Join({"-", name}), inline_);
        return true;
    }

    // A view of the caller's words; they must outlive the Parser, which holds for the call inside
    // ParseCommandLine.
    std::span<const std::string_view> args_;
    // A member rather than a loop local so that value() can step past an option's argument, which
    // the loop's increment then skips.
    std::size_t i_ = 0;
    CommandLine result_;
    // Set only by a plain operand, which lets several --replay options replace one another while
    // an operand alongside any of them is refused.
    bool operand_ = false;
};

}  // namespace

CommandLine ParseCommandLine(std::span<const std::string_view> args) {
    return Parser(args).run();
}

// Prefixes the program name and ends with a hint pointing at --help.
std::string UsageErrorText(const std::string& problem) {
    return "veltrascope: " + problem + "\nTry 'veltrascope --help' for more information.\n";
}

// The speeds listed in the text are written out by hand, not taken from kReplaySpeeds as
// SpeedChoices does, so a change to that list does not reach this text.
std::string ProgramHelpText() {
    return "Usage: veltrascope [OPTION]... [RECORDING]\n"
           "Shows the front-panel display of a radar and laser detector, read from its\n"
           "serial line, in a small window; mutes the detector during an alert, hides\n"
           "the window in the notification area after one, and can log every change\n"
           "of the display.\n"
           "\n"
           "      --replay FILE  replay a recorded drive (also: a RECORDING given\n"
           "                     alone, as a file manager passes it)\n"
           "      --speed N      replay at N times the real pace: 1, 4, 16 or 64\n"
           "  -h, --help         display this help and exit\n"
           "      --version      output version information and exit\n"
           "\n"
           "Qt's standard options, such as -platform NAME and -display DISPLAY, are\n"
           "passed on to Qt.\n"
           "\n"
           "The options are kept in ~/.config/Veltrascope/Veltrascope.ini. With\n"
           "Options > Log Alert Data on, display changes go to \"temp.log\" beside the\n"
           "program, or in ~/.local/share/Veltrascope/Veltrascope/ when that folder\n"
           "cannot be written. Every drive is recorded in\n"
           "~/.local/share/Veltrascope/drives/ unless \"Record drives\" is off in the\n"
           "settings.\n"
           "Help > ReadMe... explains every option.\n"
           "\n"
           "When Veltra Scope is running already, a second start brings its window\n"
           "to the front, hands it the RECORDING to replay, and exits.\n"
           "\n"
           "Exit status: 0 when the program ends normally or has handed its command\n"
           "line to the one running, 1 when the one running does not answer, 2 when\n"
           "the command line is wrong or no display can be reached.\n";
}

}  // namespace veltra

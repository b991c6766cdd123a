#pragma once
// The program's own command-line options, read by the GNU conventions:
// long options with their value as the next word or after "=", "--" ends
// the options, one operand at most. Qt's standard options (-platform,
// -display, -style...) are left for Qt, which takes them from argv.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace veltra {

enum class CommandLineAction { Run, ShowHelp, ShowVersion, Refuse };

struct CommandLine {
    // The first of --help, --version and a mistake decides.
    CommandLineAction action = CommandLineAction::Run;
    // With Refuse: what was wrong, without the program's name.
    std::string problem;
    // The drive to replay (--replay FILE, or the operand), and its pace.
    std::optional<std::string> recording;
    int speed = 1;
};

CommandLine ParseCommandLine(std::span<const std::string_view> args);

std::string ProgramHelpText();

// What a refused command line prints on standard error: the problem and
// where to read more.
std::string UsageErrorText(const std::string& problem);

}  // namespace veltra

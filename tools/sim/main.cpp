// veltrascope-sim: a stand-in for the detector at the other end of the line.

#include <cmath>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/version.h"
#include "capture_source.h"
#include "nmea_route.h"
#include "options.h"
#include "scenario.h"
#include "scenario_frames.h"
#include "streamer.h"

namespace {

using namespace veltra::sim;

// Any setup failure below exits with 2, including an unwritable GPS file, a bad source or an
// output that cannot be opened. Status 1 is used only when writing the stream fails.
constexpr int kBadUsage = 2;
constexpr int kWriteFailed = 1;

int Fail(int status, const std::string& message) {
    std::fprintf(stderr, "veltrascope-sim: %s\n", message.c_str());
    return status;
}

// Converts a byte count into seconds of stream at the line rate, with one decimal.
std::string StreamTime(std::uint64_t bytes) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f s", double(bytes) / kLineBytesPerSecond);
    return text;
}

// A capture file is used when one is given. Otherwise scenario frames are used, and their end
// depends on the options: repeat with --loop, hold when a duration is given so the byte limit ends
// the stream, or stop at the scenario's end.
std::unique_ptr<ChunkSource> MakeSource(const Options& o, std::string& error) {
    if (o.play) {
        return CaptureSource::Load(*o.play, o.loop, error);
    }
    const auto atEnd = o.loop      ? ScenarioFrames::AtEnd::kRepeat
                       : o.seconds ? ScenarioFrames::AtEnd::kHold
                                   : ScenarioFrames::AtEnd::kStop;
    return std::make_unique<ScenarioFrames>(*BuildScenario(o.scenario, o.seed), atEnd);
}

// The route's NMEA, its first fix at the present second.
bool WriteGpsOut(const Options& o) {
    Route route;
    route.points = o.route ? *ParseRoute(*o.route) : DefaultRoute();
    // Converts km/h into metres per second. The route length defaults to 600 s when no duration is
    // given.
    route.metresPerSecond = o.gpsSpeedKmh / 3.6;
    const std::string text =
        RouteNmea(route, o.seconds.value_or(600), static_cast<long long>(std::time(nullptr)));
    std::FILE* f = std::fopen(o.gpsOut->c_str(), "wb");
    const bool ok = f != nullptr && std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // True only if the file opened, every byte was written and fclose succeeded. The file is still
    // closed after a short write.
    return (f == nullptr || std::fclose(f) == 0) && ok;
}

int Run(const Options& o) {
    InstallStopSignals();
    std::string error;
    if (o.gpsOut && !WriteGpsOut(o)) {
        return Fail(kBadUsage, "cannot write '" + *o.gpsOut + "'");
    }
    auto source = MakeSource(o, error);
    if (!source) {
        return Fail(kBadUsage, error);
    }
    auto out = o.out ? Output::OpenPath(*o.out, error) : Output::CreatePty(error);
    if (!out) {
        return Fail(kBadUsage, error);
    }
    // The pty's name goes to standard output so a caller can open the device.
    if (out->isPty()) {
        std::printf("%s\n", out->name().c_str());
        std::fflush(stdout);
    }
    if (out->waitsForReader()) {
        std::fprintf(stderr, "veltrascope-sim: waiting for a reader on %s\n", out->name().c_str());
    }
    OutputStatus status = out->WaitForReader();
    StreamOutcome outcome;
    FaultInjector faults(o.seed);
    StreamPlan plan;
    plan.paced = !o.fast;
    plan.speed = o.speed;
    std::optional<std::uint64_t> limit;
    if (o.seconds) {
        // limit counts bytes over all passes. Each pass gets only the remainder, so a reconnecting
        // reader does not restart the count.
        limit = static_cast<std::uint64_t>(std::llround(*o.seconds * kLineBytesPerSecond));
    }
    // One pass per reader. With --keep-open, a reader that leaves is not the
    // end: the next one gets the stream from where it stopped, the way a
    // detector's line is there again when the program reconnects.
    while (status == OutputStatus::kOk) {
        if (limit) {
            plan.limitBytes = *limit - outcome.bytes;
        }
        const StreamOutcome pass = Stream(*source, o.faults ? &faults : nullptr, *out, plan);
        outcome.bytes += pass.bytes;
        status = pass.status;
        // The loop continues only when the reader left, --keep-open is set and the output can wait
        // for another reader.
        if (status != OutputStatus::kReaderGone || !o.keepOpen || !out->waitsForReader()) {
            break;
        }
        std::fprintf(stderr,
                     "veltrascope-sim: the reader closed %s after %s of stream; waiting for "
                     "the next reader\n",
                     out->name().c_str(), StreamTime(outcome.bytes).c_str());
        status = out->WaitForNextReader();
    }
    // A stop signal and a departed reader still exit with 0. Only kFailed returns 1, and only kOk
    // drains the output.
    switch (status) {
        case OutputStatus::kOk:
            out->Drain();
            return 0;
        case OutputStatus::kStopped:
            std::fprintf(stderr, "veltrascope-sim: stopped by %s after %s of stream\n",
                         StopSignalName(), StreamTime(outcome.bytes).c_str());
            return 0;
        case OutputStatus::kReaderGone:
            std::fprintf(stderr,
                         "veltrascope-sim: the reader closed %s after %s of stream; stopping\n",
                         out->name().c_str(), StreamTime(outcome.bytes).c_str());
            return 0;
        case OutputStatus::kFailed:
            return Fail(kWriteFailed, out->error() + "; stopped after " +
                                          StreamTime(outcome.bytes) + " of stream");
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string_view> args(argv + 1, argv + argc);
    const ParsedOptions parsed = ParseOptions(args);
    if (!parsed.error.empty()) {
        // A hint line pointing at --help is appended to the parse error.
        return Fail(kBadUsage, parsed.error + "\nTry 'veltrascope-sim --help'.");
    }
    if (parsed.options.help) {
        std::fputs(HelpText().c_str(), stdout);
        return 0;
    }
    if (parsed.options.version) {
        std::fputs(veltra::VersionBanner("veltrascope-sim").c_str(), stdout);
        return 0;
    }
    return Run(parsed.options);
}

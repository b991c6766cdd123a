#pragma once
// Writes the drive being recorded from a thread of its own. Reception hands
// bytes over with Append, which only copies them under a lock: a slow, full
// or vanished disk must never hold up the live display or the link watchdog,
// and no write may run inside a message box's nested event loop.

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "gps/fix.h"
#include "gps/track_file.h"
#include "recorder/drive_name.h"

namespace veltra::recorder {

class DriveWriter {
public:
    // Called from the writer thread, once per drive, with a message for the
    // user; the caller passes it to its own thread.
    using FailureHandler = std::function<void(const std::string& message)>;

    DriveWriter(std::filesystem::path dir, FailureHandler onFailure);
    // Writes what is pending and ends the thread.
    ~DriveWriter();
    DriveWriter(const DriveWriter&) = delete;
    DriveWriter& operator=(const DriveWriter&) = delete;

    // Starts a drive begun at `start` (ending the one before), keeping the
    // folder within `limitBytes` from then on.
    void Begin(const DriveStart& start, std::uint64_t limitBytes);
    void Append(std::span<const std::uint8_t> bytes);
    // A fix that arrives now, for the drive's track: kept with the drive
    // bytes handed over so far, at most about one a second.
    void AppendFix(const gps::Fix& fix);
    // The mark of the alert that began `alertAt` bytes into the drive (see
    // alert_marks.h), kept beside it at once: a mark is rare, and the
    // program may be killed before the next tick.
    void AppendMark(std::uint64_t alertAt, const std::string& mark);
    // Ends the drive; its pending bytes are still written.
    void End();
    // Writes the bytes handed over so far, soon and without waiting for it.
    // The program calls this from its whole-second tick: bytes wait for it,
    // so the thread wakes when the program is awake anyway, and never while
    // nothing comes in.
    void WriteSoon();
    bool recording() const;

    // Waits until everything handed over so far is on disk (or has failed).
    void Flush();

    // The file of the drive in progress (empty before the thread has named
    // it) and the bytes of it handed over so far.
    std::filesystem::path currentPath() const;
    std::uint64_t currentBytes() const;

    // Pending bytes beyond this are dropped and the drive is told failed: a
    // disk that takes none for hours must not fill the memory instead.
    // Two megabytes are three quarters of an hour of the detector's stream.
    static constexpr std::size_t kMaxPending = std::size_t{2} << 20;
    // Pending bytes that are written at once instead of with the next
    // tick's batch.
    static constexpr std::size_t kWriteAtOnce = std::size_t{64} << 10;
    // Rotation runs at each drive's start and after this many bytes.
    static constexpr std::uint64_t kRotateEvery = std::uint64_t{1} << 20;
    // Fixes kept for the track at least this far apart by their own time
    // (a little under a second, for receivers whose clocks wobble).
    static constexpr double kTrackEverySeconds = 0.95;

private:
    struct Command;
    void Run();
    void Fail(const std::string& message);
    void WriteBatch(const std::vector<std::uint8_t>& batch);
    void OpenDrive(const DriveStart& start);
    void WriteTrackPoint(const gps::TrackPoint& point);
    void WriteMark(const std::string& line);
    // Writes `bytes` to `path` in one open ("ab": appended, "wb": afresh,
    // "r+b": over its start);
    // false, and told, when the disk did not take them.
    bool WriteFile(const std::string& path, const char* mode,
                   const std::vector<std::uint8_t>& bytes);

    const std::filesystem::path dir_;
    FailureHandler onFailure_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable flushed_;
    // Under mutex_:
    std::vector<Command> commands_;
    bool stop_ = false;
    bool recording_ = false;
    std::uint64_t handedOver_ = 0;  // bytes, this drive
    std::uint64_t queued_ = 0;      // commands queued in total
    std::uint64_t done_ = 0;        // commands the thread has finished
    std::size_t pendingBytes_ = 0;
    bool flushWanted_ = false;
    bool writeWanted_ = false;
    std::filesystem::path current_;
    std::optional<double> lastTrackTime_;  // of the last fix kept

    // Writer thread only:
    std::string fileName_;
    std::uint64_t limit_ = 0;
    std::uint64_t sinceRotation_ = 0;
    std::optional<double> trackBase_;  // the header's time, once written
    bool marksStarted_ = false;        // this drive's marks file written to
    bool told_ = false;

    std::thread thread_;
};

}  // namespace veltra::recorder

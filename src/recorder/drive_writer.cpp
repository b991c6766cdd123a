#include "recorder/drive_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>

#include "gps/track_file.h"
#include "recorder/alert_marks.h"
#include "recorder/drive_rotation.h"

namespace veltra::recorder {

struct DriveWriter::Command {
    enum Kind { Begin, Bytes, End, Track, Mark } kind;
    DriveStart start;
    std::uint64_t limit = 0;
    std::vector<std::uint8_t> bytes;
    gps::TrackPoint point;
    std::string line = {};  // a mark's
};

DriveWriter::DriveWriter(std::filesystem::path dir, FailureHandler onFailure)
    : dir_(std::move(dir)), onFailure_(std::move(onFailure)), thread_([this] { Run(); }) {}

DriveWriter::~DriveWriter() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void DriveWriter::Begin(const DriveStart& start, std::uint64_t limitBytes) {
    {
        std::lock_guard lock(mutex_);
        commands_.push_back({Command::Begin, start, limitBytes, {}, {}});
        ++queued_;
        recording_ = true;
        handedOver_ = 0;
        lastTrackTime_.reset();
        current_.clear();
    }
    wake_.notify_one();
}

void DriveWriter::Append(std::span<const std::uint8_t> bytes) {
    std::lock_guard lock(mutex_);
    if (!recording_ || bytes.empty()) {
        return;
    }
    handedOver_ += bytes.size();
    if (pendingBytes_ + bytes.size() > kMaxPending) {
        // Told by the thread when it finds the gap; nothing waits here.
        commands_.push_back({Command::Bytes, {}, 0, {}, {}});
        ++queued_;
        return;
    }
    pendingBytes_ += bytes.size();
    // Consecutive arrivals share one buffer, so the thread writes once a
    // tick whatever came in between. A track point queued in between goes
    // to a file of its own, with its offset already taken: it does not
    // split the buffer.
    auto last = std::find_if(commands_.rbegin(), commands_.rend(),
                             [](const Command& c) { return c.kind != Command::Track; });
    if (last != commands_.rend() && last->kind == Command::Bytes && !last->bytes.empty()) {
        last->bytes.insert(last->bytes.end(), bytes.begin(), bytes.end());
    } else {
        commands_.push_back({Command::Bytes, {}, 0, {bytes.begin(), bytes.end()}, {}});
        ++queued_;
    }
    // A fast stream (a backlog, a flood of noise) is written as it comes
    // rather than held for the second: memory stays near one batch.
    if (pendingBytes_ >= kWriteAtOnce) {
        wake_.notify_one();
    }
}

void DriveWriter::AppendFix(const gps::Fix& fix) {
    std::lock_guard lock(mutex_);
    // One fix a second of the receiver's own clock: a 1 Hz receiver keeps
    // every fix however unevenly they arrive (thinning by arrival would drop
    // some and leave gaps near two seconds), a 10 Hz one gives one in ten.
    // A fix without a time, or one whose time went back, is kept.
    if (!recording_ || (lastTrackTime_ && fix.time > 0 && fix.time >= *lastTrackTime_ &&
                        fix.time - *lastTrackTime_ < kTrackEverySeconds)) {
        return;
    }
    lastTrackTime_ = fix.time;
    // The point is encoded on the thread, which knows the track's header.
    commands_.push_back({Command::Track, {}, 0, {}, {handedOver_, fix}});
    ++queued_;
}

void DriveWriter::AppendMark(std::uint64_t alertAt, const std::string& mark) {
    {
        std::lock_guard lock(mutex_);
        if (!recording_) {
            return;
        }
        commands_.push_back({Command::Mark, {}, 0, {}, {}, EncodeMarkLine({alertAt, mark})});
        ++queued_;
        writeWanted_ = true;
    }
    wake_.notify_one();
}

void DriveWriter::WriteSoon() {
    std::lock_guard lock(mutex_);
    if (commands_.empty()) {
        return;
    }
    writeWanted_ = true;
    wake_.notify_one();
}

void DriveWriter::End() {
    {
        std::lock_guard lock(mutex_);
        if (!recording_) {
            return;
        }
        recording_ = false;
        commands_.push_back({Command::End, {}, 0, {}, {}});
        ++queued_;
    }
    wake_.notify_one();
}

bool DriveWriter::recording() const {
    std::lock_guard lock(mutex_);
    return recording_;
}

void DriveWriter::Flush() {
    std::unique_lock lock(mutex_);
    const std::uint64_t target = queued_;
    flushWanted_ = true;
    wake_.notify_one();
    flushed_.wait(lock, [&] { return done_ >= target; });
}

std::filesystem::path DriveWriter::currentPath() const {
    std::lock_guard lock(mutex_);
    return recording_ ? current_ : std::filesystem::path();
}

std::uint64_t DriveWriter::currentBytes() const {
    std::lock_guard lock(mutex_);
    return recording_ ? handedOver_ : 0;
}

void DriveWriter::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        // Bytes wait to be written together until the program's tick asks
        // for them; commands and flush requests are taken at once.
        wake_.wait(lock, [&] {
            return stop_ || (!commands_.empty() && commands_.front().kind != Command::Bytes) ||
                   commands_.size() > 1 || pendingBytes_ >= kWriteAtOnce || flushWanted_ ||
                   writeWanted_;
        });
        flushWanted_ = false;
        writeWanted_ = false;
        std::vector<Command> batch;
        batch.swap(commands_);
        pendingBytes_ = 0;
        const bool stopping = stop_;
        lock.unlock();
        for (Command& c : batch) {
            switch (c.kind) {
                case Command::Begin:
                    limit_ = c.limit;
                    OpenDrive(c.start);
                    break;
                case Command::Bytes:
                    WriteBatch(c.bytes);
                    break;
                case Command::End:
                    fileName_.clear();
                    break;
                case Command::Track:
                    WriteTrackPoint(c.point);
                    break;
                case Command::Mark:
                    WriteMark(c.line);
                    break;
            }
        }
        lock.lock();
        done_ += batch.size();
        flushed_.notify_all();
        if (stopping && commands_.empty()) {
            return;
        }
    }
}

void DriveWriter::OpenDrive(const DriveStart& start) {
    told_ = false;
    sinceRotation_ = 0;
    trackBase_.reset();
    marksStarted_ = false;
    fileName_.clear();
    std::error_code ec;
    std::filesystem::create_directories(dir_, ec);
    if (ec) {
        Fail("cannot create the folder \"" + dir_.string() + "\": " + ec.message());
        return;
    }
    // Two connections within one second get serials; an existing file of
    // the same name is never appended to.
    DriveStart s = start;
    for (s.serial = 0; s.serial < 1000; ++s.serial) {
        const std::string name = DriveFileName(s);
        // "x" creates the file and fails when it exists.
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen((dir_ / name).c_str(), "wbx"),
                                                          &std::fclose);
        if (f) {
            fileName_ = name;
            break;
        }
        if (errno != EEXIST) {
            Fail("cannot create \"" + (dir_ / name).string() + "\": " + std::strerror(errno));
            return;
        }
    }
    if (fileName_.empty()) {
        Fail("no free file name for the drive in \"" + dir_.string() + "\"");
        return;
    }
    {
        std::lock_guard lock(mutex_);
        current_ = dir_ / fileName_;
    }
    if (auto r = RotateDrives(dir_, limit_, fileName_); r.error) {
        Fail(*r.error);
    }
}

void DriveWriter::WriteBatch(const std::vector<std::uint8_t>& batch) {
    if (fileName_.empty()) {
        return;  // the drive could not be created: already told
    }
    if (batch.empty()) {
        Fail("the disk did not keep up; part of the drive is missing");
        return;
    }
    // Opened and closed per batch, as every file of the program is: the
    // drive is complete on disk at every moment but the last second.
    if (!WriteFile((dir_ / fileName_).string(), "ab", batch)) {
        return;
    }
    sinceRotation_ += batch.size();
    if (sinceRotation_ >= kRotateEvery) {
        sinceRotation_ = 0;
        if (auto r = RotateDrives(dir_, limit_, fileName_); r.error) {
            Fail(*r.error);
        }
    }
}

void DriveWriter::WriteTrackPoint(const gps::TrackPoint& point) {
    if (fileName_.empty()) {
        return;
    }
    const std::string path = gps::TrackPathFor((dir_ / fileName_).string());
    if (trackBase_ && *trackBase_ <= 0 && point.fix.time > 0) {
        // The drive's first points came without a time (gpsd's first
        // reports of a session often do), and a header without one would
        // leave every later point without its own. The header takes this
        // point's time in place; the points before it hold none to shift.
        const auto header = gps::EncodeTrackHeader(point.fix.time);
        if (!WriteFile(path, "r+b", {header.begin(), header.end()})) {
            return;
        }
        trackBase_ = point.fix.time;
    }
    // Header and point (or the point alone) go out in one write, so the file
    // is whole up to its last complete point whenever the program dies.
    std::vector<std::uint8_t> out;
    // The drive's first point starts the file afresh: a track left behind
    // by a drive of the same name that is gone is no part of this one.
    const char* mode = trackBase_ ? "ab" : "wb";
    if (!trackBase_) {
        trackBase_ = point.fix.time;
        const auto header = gps::EncodeTrackHeader(*trackBase_);
        out.assign(header.begin(), header.end());
    }
    const auto record = gps::EncodeTrackPoint(point, *trackBase_);
    out.insert(out.end(), record.begin(), record.end());
    WriteFile(path, mode, out);
}

void DriveWriter::WriteMark(const std::string& line) {
    if (fileName_.empty()) {
        return;
    }
    // As the track: marks left by a drive of the same name that is gone are
    // no part of this one.
    const char* mode = marksStarted_ ? "ab" : "wb";
    marksStarted_ = true;
    WriteFile(MarksPathFor((dir_ / fileName_).string()), mode, {line.begin(), line.end()});
}

bool DriveWriter::WriteFile(const std::string& path, const char* mode,
                            const std::vector<std::uint8_t>& bytes) {
    // The C library holds a small write until the close, so a full disk may
    // show only there: the reason is the first failing call's.
    const auto reason = [] { return errno != 0 ? errno : EIO; };
    std::FILE* f = std::fopen(path.c_str(), mode);
    int error = f == nullptr ? reason() : 0;
    if (f != nullptr) {
        if (std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
            error = reason();
        }
        if (std::fclose(f) != 0 && error == 0) {
            error = reason();
        }
    }
    if (error != 0) {
        Fail("cannot write \"" + path + "\": " + std::strerror(error));
    }
    return error == 0;
}

void DriveWriter::Fail(const std::string& message) {
    if (told_) {
        return;
    }
    told_ = true;
    if (onFailure_) {
        onFailure_(message);
    }
}

}  // namespace veltra::recorder

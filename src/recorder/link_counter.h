#pragma once
// Counts what arrives on the link, for the link status window: bytes,
// frames of the right length and pieces of the wrong one, by the same rule
// the receiver applies (a piece runs from one sync byte to the next).

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace veltra::recorder {

class LinkCounter {
public:
    void Count(std::span<const std::uint8_t> bytes);

    std::uint64_t bytes() const { return bytes_; }
    std::uint64_t frames() const { return frames_; }
    std::uint64_t rejected() const { return rejected_; }
    // The byte count at which the last good frame was complete; 0 for none.
    std::uint64_t lastFrameAt() const { return lastFrameAt_; }

private:
    std::uint64_t bytes_ = 0;
    std::uint64_t frames_ = 0;
    std::uint64_t rejected_ = 0;
    std::uint64_t lastFrameAt_ = 0;
    // Bytes since the last sync byte; -1 before the first.
    std::int64_t piece_ = -1;
};

// What the link is doing, told apart for the user: a detector that talks,
// a line that carries bytes but no display frames (a wrong line speed, a bad
// cable, another device), or nothing at all (a quiet detector, or none).
enum class LinkActivity { Nothing, BytesWithoutFrames, Frames };

// The words for it in the link status window.
std::string_view ActivityText(LinkActivity activity);

// Watches a counter at each look and says what the link did lately. Bytes
// reach the counter in batches up to a second apart (a display that does not
// change wakes the program no more often), so "lately" spans a few seconds:
// a steady link never looks quiet between two batches.
class LinkActivityWatch {
public:
    static constexpr std::chrono::seconds kLately{3};

    LinkActivity Look(const LinkCounter& counter, std::chrono::nanoseconds now);

private:
    std::uint64_t bytes_ = 0;
    std::uint64_t frames_ = 0;
    std::optional<std::chrono::nanoseconds> bytesAt_;
    std::optional<std::chrono::nanoseconds> framesAt_;
};

}  // namespace veltra::recorder

#include "recorder/link_counter.h"

#include "link/frame_encoder.h"

namespace veltra::recorder {

void LinkCounter::Count(std::span<const std::uint8_t> bytes) {
    for (std::uint8_t b : bytes) {
        ++bytes_;
        if (b != kSyncByte) {
            if (piece_ >= 0) {
                ++piece_;
            }
            continue;
        }
        if (piece_ == static_cast<std::int64_t>(kFrameBytes)) {
            ++frames_;
            lastFrameAt_ = bytes_;
        } else if (piece_ >= 0) {
            ++rejected_;
        }
        piece_ = 1;
    }
}

std::string_view ActivityText(LinkActivity activity) {
    switch (activity) {
        case LinkActivity::Frames:
            return "display frames arrive";
        case LinkActivity::BytesWithoutFrames:
            return "bytes arrive, but no display frames";
        case LinkActivity::Nothing:
            break;
    }
    return "nothing arrives";
}

LinkActivity LinkActivityWatch::Look(const LinkCounter& counter, std::chrono::nanoseconds now) {
    // What the counter held before the first look counts as just come, as
    // the window's "Since the last good frame" takes it: nothing tells when
    // it came, and a link that has gone quiet shows so a few seconds later.
    if (counter.bytes() != bytes_) {
        bytesAt_ = now;
    }
    if (counter.frames() != frames_) {
        framesAt_ = now;
    }
    bytes_ = counter.bytes();
    frames_ = counter.frames();
    const auto lately = [&](const std::optional<std::chrono::nanoseconds>& at) {
        return at && now - *at < kLately;
    };
    if (lately(framesAt_)) {
        return LinkActivity::Frames;
    }
    return lately(bytesAt_) ? LinkActivity::BytesWithoutFrames : LinkActivity::Nothing;
}

}  // namespace veltra::recorder

#pragma once
// The track kept beside a drive: "NAME.vstrack" beside "NAME.vsdrive".
//
// A 16-byte header, "VSTRACK1" and the first point's UTC time (a
// little-endian IEEE double, seconds since 1970; 0 while the points have
// none, until the first point with one), then 24-byte points, each
// written with one append, so a program killed at any moment leaves every
// point but perhaps a torn last one, which the reader drops by its length
// and its check byte. All numbers little-endian:
//
//   0 u32  drive bytes received when the fix arrived (the drive's own clock)
//   4 u32  fix time, milliseconds after the header's time (0xFFFFFFFF: none)
//   8 i32  latitude, 1e-7 degree
//  12 i32  longitude, 1e-7 degree
//  16 u16  speed, cm/s (0xFFFF: none)
//  18 u16  track, 0.01 degree (0xFFFF: none)
//  20 u16  horizontal error, dm (0xFFFF: none)
//  22 u8   2 or 3: the fix's mode
//  23 u8   check: the sum of bytes 0..22, plus 0x5A, modulo 256
//
// One point a second makes 86 kB an hour.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gps/fix.h"

namespace veltra::gps {

inline constexpr std::string_view kTrackSuffix = ".vstrack";
inline constexpr std::size_t kTrackHeaderSize = 16;
inline constexpr std::size_t kTrackPointSize = 24;
// Drive bytes a second (7200 bit/s): the drive's own clock, by which a
// place is judged too old for a moment of it.
inline constexpr std::uint64_t kTrackBytesPerSecond = 720;

struct TrackPoint {
    std::uint64_t at = 0;  // drive bytes received when the fix arrived
    Fix fix;
    bool operator==(const TrackPoint&) const = default;
};

// "2024-05-01_14-03-22.vstrack" for "2024-05-01_14-03-22.vsdrive"; any
// other name gets the suffix added.
std::string TrackPathFor(const std::string& drivePath);

std::array<std::uint8_t, kTrackHeaderSize> EncodeTrackHeader(double baseTime);
std::array<std::uint8_t, kTrackPointSize> EncodeTrackPoint(const TrackPoint& point,
                                                           double baseTime);
// The points of a track file, up to its last complete, sound one; nothing
// for a file that is not a track.
std::vector<TrackPoint> DecodeTrack(std::span<const std::uint8_t> bytes);
std::vector<TrackPoint> ReadTrackFile(const std::string& path);

// The newest point that arrived at most two seconds (of drive bytes) before
// `at`: the place of whatever happened at byte `at` of the drive.
std::optional<Fix> PlaceAt(const std::vector<TrackPoint>& track, std::uint64_t at);

}  // namespace veltra::gps

/*
 * Encodes and decodes the track file: a header holding the magic and the base time as raw double
 * bits, then fixed-size points whose fields are scaled to integers, with all ones meaning none.
 * EncodeTrackPoint and DecodeTrack must agree on every offset, scale and sentinel; the header's
 * base time must be passed to both. ReadTrackFile loads a whole file into DecodeTrack, and PlaceAt
 * searches the decoded points by drive bytes.
 */
#include "gps/track_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace veltra::gps {

namespace {

// A file that does not start with these eight bytes decodes to no points at all.
constexpr char kMagic[8] = {'V', 'S', 'T', 'R', 'A', 'C', 'K', '1'};
// Scaled16 caps real values at 0xFFFE, so a real value never reads back as none.
constexpr std::uint16_t kNone16 = 0xFFFF;
constexpr std::uint32_t kNone32 = 0xFFFFFFFF;

// Little-endian whatever the host's order; a negative int32 converts modulo 2^64, so its low four
// bytes are its two's complement.
template <class T>
void Put(std::uint8_t* out, T value) {
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        out[i] = std::uint8_t(std::uint64_t(value) >> (8 * i));
    }
}

// T(v) keeps only the low bytes, so a stored negative latitude comes back negative.
template <class T>
T Get(const std::uint8_t* in) {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        v |= std::uint64_t(in[i]) << (8 * i);
    }
    return T(v);
}

// Sums bytes 0..22; the 0x5A start makes an all-zero record fail, since its check byte would have
// to be 0x5A rather than 0.
std::uint8_t Check(const std::uint8_t* p) {
    unsigned sum = 0x5A;
    for (std::size_t i = 0; i + 1 < kTrackPointSize; ++i) {
        sum += p[i];
    }
    return std::uint8_t(sum);
}

// At scale 100, 13.89 m/s becomes 1389; 700 m/s would be 70000 and is capped at 65534; a negative
// or unknown value is stored as none.
std::uint16_t Scaled16(const std::optional<double>& v, double scale) {
    if (!v || !std::isfinite(*v) || *v < 0) {
        return kNone16;
    }
    return std::uint16_t(std::min<long long>(std::llround(*v * scale), kNone16 - 1));
}

std::optional<double> Unscaled16(std::uint16_t v, double scale) {
    if (v == kNone16) {
        return std::nullopt;
    }
    // 1389 at scale 100 reads back as 13.89.
    return v / scale;
}

}  // namespace

std::string TrackPathFor(const std::string& drivePath) {
    constexpr std::string_view kDrive = ".vsdrive";
    // The strict length test makes a name that is only ".vsdrive" become ".vsdrive.vstrack".
    if (drivePath.size() > kDrive.size() && drivePath.ends_with(kDrive)) {
        return drivePath.substr(0, drivePath.size() - kDrive.size()) + std::string(kTrackSuffix);
    }
    return drivePath + std::string(kTrackSuffix);
}

std::array<std::uint8_t, kTrackHeaderSize> EncodeTrackHeader(double baseTime) {
    std::array<std::uint8_t, kTrackHeaderSize> out{};
    std::memcpy(out.data(), kMagic, sizeof kMagic);
    // The double's bits are copied out so Put can store them in little-endian order at bytes
    // 8..15.
    std::uint64_t bits;
    std::memcpy(&bits, &baseTime, sizeof bits);
    Put(out.data() + 8, bits);
    return out;
}

std::array<std::uint8_t, kTrackPointSize> EncodeTrackPoint(const TrackPoint& point,
                                                           double baseTime) {
    std::array<std::uint8_t, kTrackPointSize> out{};
    std::uint8_t* p = out.data();
    // A byte count past the u32 range is clamped to 0xFFFFFFFF.
    Put(p, std::uint32_t(std::min<std::uint64_t>(point.at, kNone32)));
    // A fix 1.2345 s after the base gives 1235 ms; an unknown time (0), a time before the base, or
    // one too far after it is stored as none.
    const double ms = std::round((point.fix.time - baseTime) * 1000);
    Put(p + 4, point.fix.time > 0 && ms >= 0 && ms < kNone32 ? std::uint32_t(ms) : kNone32);
    // 48.858370 degrees becomes 488583700.
    Put(p + 8, std::int32_t(std::llround(point.fix.latitude * 1e7)));
    Put(p + 12, std::int32_t(std::llround(point.fix.longitude * 1e7)));
    Put(p + 16, Scaled16(point.fix.speed, 100));
    Put(p + 18, Scaled16(point.fix.track, 100));
    Put(p + 20, Scaled16(point.fix.error, 10));
    // Any mode other than ThreeD is written as 2.
    p[22] = point.fix.mode == FixMode::ThreeD ? 3 : 2;
    p[23] = Check(p);
    return out;
}

std::vector<TrackPoint> DecodeTrack(std::span<const std::uint8_t> bytes) {
    std::vector<TrackPoint> points;
    if (bytes.size() < kTrackHeaderSize || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
        return points;
    }
    const std::uint64_t bits = Get<std::uint64_t>(bytes.data() + 8);
    double base;
    std::memcpy(&base, &bits, sizeof base);
    // The loop stops before a partial trailing point: 16 + 24 × 3 + 10 bytes yield three points.
    for (std::size_t at = kTrackHeaderSize; at + kTrackPointSize <= bytes.size();
         at += kTrackPointSize) {
        const std::uint8_t* p = bytes.data() + at;
        if (Check(p) != p[23] || (p[22] != 2 && p[22] != 3)) {
            break;  // a torn or foreign tail: what follows cannot be trusted
        }
        TrackPoint t;
        t.at = Get<std::uint32_t>(p);
        const auto ms = Get<std::uint32_t>(p + 4);
        // A time of 0 means none, as the encoder treats a time not above 0.
        t.fix.time = ms == kNone32 ? 0 : base + ms / 1000.0;
        t.fix.latitude = Get<std::int32_t>(p + 8) / 1e7;
        t.fix.longitude = Get<std::int32_t>(p + 12) / 1e7;
        t.fix.speed = Unscaled16(Get<std::uint16_t>(p + 16), 100);
        t.fix.track = Unscaled16(Get<std::uint16_t>(p + 18), 100);
        t.fix.error = Unscaled16(Get<std::uint16_t>(p + 20), 10);
        t.fix.mode = p[22] == 3 ? FixMode::ThreeD : FixMode::TwoD;
        points.push_back(t);
    }
    return points;
}

// A file that cannot be opened gives no bytes and so no points.
std::vector<TrackPoint> ReadTrackFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    return DecodeTrack(bytes);
}

// upper_bound needs the points sorted by `at`, as they are appended.
std::optional<Fix> PlaceAt(const std::vector<TrackPoint>& track, std::uint64_t at) {
    // Points are in arrival order: the last one not after `at`.
    auto it = std::upper_bound(track.begin(), track.end(), at,
                               [](std::uint64_t a, const TrackPoint& p) { return a < p.at; });
    // Every point arrived after `at`.
    if (it == track.begin()) {
        return std::nullopt;
    }
    const TrackPoint& p = *std::prev(it);
    // 2 × 720 is 1440 bytes: at 10000, a point at 8000 is 2000 bytes old and too old.
    if (at - p.at > 2 * kTrackBytesPerSecond) {
        return std::nullopt;
    }
    return p.fix;
}

}  // namespace veltra::gps

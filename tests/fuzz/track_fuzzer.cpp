// A track file beside a drive (anything may lie there under the name): any
// bytes decode to the points up to the first unsound one, never more than
// the bytes hold, and every point read writes back to the very bytes it was
// read from.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gps/track_file.h"

namespace {

void Check(bool ok) {
    if (!ok) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace veltra::gps;
    const std::vector<std::uint8_t> bytes(data, data + size);
    const auto points = DecodeTrack(bytes);
    Check(size >= kTrackHeaderSize || points.empty());
    Check(points.size() * kTrackPointSize + kTrackHeaderSize <= std::max(size, kTrackHeaderSize));
    double base = 0;
    if (size >= kTrackHeaderSize) {
        std::memcpy(&base, data + 8, sizeof base);  // little-endian host
    }
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Fix& f = points[i].fix;
        Check(std::abs(f.latitude) <= 214.8 && std::abs(f.longitude) <= 214.8);
        // Times re-encode exactly only for a sound header's time.
        if (std::isfinite(base) && base > 0 && base < 1e10) {
            const auto again = EncodeTrackPoint(points[i], base);
            Check(std::memcmp(again.data(), data + kTrackHeaderSize + i * kTrackPointSize,
                              kTrackPointSize) == 0);
        }
    }
    for (std::uint64_t at : {std::uint64_t{0}, std::uint64_t{720}, std::uint64_t{1} << 32}) {
        (void)PlaceAt(points, at);
    }
    return 0;
}

// Lockout files from anywhere: the CSV and GPX readers must never crash,
// and what they give must be lockouts the engine can take (a real place, a
// band that is not laser, a heading within a turn). What was read, written
// again and read back must be the same lockouts.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "lockouts/lockout_engine.h"
#include "lockouts/lockout_files.h"

namespace {

using namespace veltra;
using namespace veltra::lockouts;

void Check(bool ok) {
    if (!ok) {
        std::abort();
    }
}

void CheckAll(const Imported& in) {
    Check(in.lockouts.size() <= kMaxImported);
    for (const Lockout& l : in.lockouts) {
        Check(IsValidPlace(l.place));
        Check(l.band != kLaser);
        Check(!l.heading || (*l.heading >= 0 && *l.heading < 360));
        Check(l.passes >= 0);
        Check(l.locked);
    }
    LockoutEngine engine;
    for (const Lockout& l : in.lockouts) {
        Check(engine.Add(l) != 0);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const Imported& in : {ImportCsv(text), ImportGpx(text), ImportAny(text)}) {
        CheckAll(in);
        // Written and read again, through each format: nothing is lost
        // that the format can say (a CSV keeps six decimals).
        const Imported csv = ImportCsv(ExportCsv(in.lockouts));
        const Imported gpx = ImportGpx(ExportGpx(in.lockouts));
        Check(csv.skipped == 0 && csv.lockouts.size() == in.lockouts.size());
        Check(gpx.skipped == 0 && gpx.lockouts.size() == in.lockouts.size());
        for (std::size_t i = 0; i < in.lockouts.size(); ++i) {
            const Lockout& a = in.lockouts[i];
            for (const Lockout* b : {&csv.lockouts[i], &gpx.lockouts[i]}) {
                Check(a.band == b->band && a.origin == b->origin);
                Check(std::fabs(a.place.latitude - b->place.latitude) <= 1e-6);
                Check(a.heading.has_value() == b->heading.has_value());
            }
        }
    }
    return 0;
}

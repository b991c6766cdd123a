/*
 * Reads and writes the recorder's two settings in the settings store: whether drives are recorded,
 * and the drives folder's limit in megabytes.
 */
#include "recorder/drive_settings.h"

#include <string>

#include "settings/settings.h"

namespace veltra::recorder {

bool RecordDrivesOn(const SettingsStore& store) {
    const auto text = store.value(kSettingsSection, "RecordDrives");
    if (!text) {
        return true;
    }
    const auto n = settings::ParseNumber(*text);
    // Only text that parses as 0 turns recording off; text that does not parse as a number, such
    // as "no", leaves it on.
    return !(n && *n == 0);
}

int DrivesLimitMB(const SettingsStore& store) {
    const auto text = store.value(kSettingsSection, "DrivesLimitMB");
    const auto n = text ? settings::ParseNumber(*text) : std::nullopt;
    if (!n || *n < 1 || *n > kMaxDrivesLimitMB) {
        return kDefaultDrivesLimitMB;
    }
    return static_cast<int>(*n);
}

void WriteDriveSettings(SettingsStore& store, bool record, int limitMB) {
    store.setValue(kSettingsSection, "RecordDrives", record ? "1" : "0");
    store.setValue(kSettingsSection, "DrivesLimitMB", std::to_string(limitMB));
}

}  // namespace veltra::recorder

/*
 * Flips alert logging, stores the new state under "LogData", and returns that state.
 */
#include "alerts/log_toggle.h"

#include "settings/settings.h"

namespace veltra {

bool ToggleLogging(SettingsStore& store, bool logging) {
    const bool now = !logging;
    settings::WriteBooleanWord(store, "LogData", now);
    return now;
}

}  // namespace veltra

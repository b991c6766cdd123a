/*
 * Builds the dialog's form from the store and writes it back. Check-box keys go through
 * CheckStateFor, which shows a stored 0, 1 or 2 as it is and otherwise asks the reader at the
 * place where the option takes effect. Time keys are read as plain text with the dialog's
 * defaults.
 */
#include "settings/settings_form.h"

#include <array>
#include <stdexcept>
#include <string_view>

#include "settings/settings.h"

namespace veltra::settings_dialog {

namespace {

using settings::Use;

// Pairs a check-box key with the Use whose reader decides how the program itself interprets the
// stored text.
struct CheckKey {
    std::string_view key;
    // The place in the program where the option takes effect.
    Use actingUse;
};

// clang-format off
constexpr std::array kCheckKeys = {
    CheckKey{"AutoHide",        Use::EndAlert},
    CheckKey{"AutoMute",        Use::BeginAlert},
    CheckKey{"OnTop",           Use::Start},
    CheckKey{"AutoConnect",     Use::Start},
    CheckKey{"AutoMinimize",    Use::Start},
    CheckKey{"HideTitlebar",    Use::Start},
    CheckKey{"HideMute",        Use::Start},
    CheckKey{"KeepAspectRatio", Use::Start},
};
// clang-format on

Use ActingUse(std::string_view key) {
    for (const CheckKey& k : kCheckKeys) {
        if (k.key == key) {
            return k.actingUse;
        }
    }
    throw std::logic_error("not a check-box option: " + std::string(key));
}

std::string TimeText(const SettingsStore& store, std::string_view key) {
    return settings::ReadText(store, key, Use::SettingsDialog);
}

}  // namespace

int CheckStateFor(const SettingsStore& store, std::string_view key) {
    // This lookup comes first, so a key missing from kCheckKeys throws before the store is read.
    Use acting = ActingUse(key);
    auto text = store.value(kSettingsSection, key);
    if (!text) {
        // For an absent key, the dialog's Whole reader converts its default; for example, AutoMute
        // gives 1, which is checked.
        return settings::ReadInt(store, key, Use::SettingsDialog);
    }
    if (auto n = settings::ParseNumber(*text)) {
        // A whole number in 0..2 after rounding is shown as stored: "2" shows greyed, and "1.4"
        // rounds to 1.
        if (auto whole = settings::RoundWhole(*n);
            whole && *whole >= kUnchecked && *whole <= kGreyed) {
            return *whole;
        }
    }
    // Anything else shows what the acting reader makes of it. OnTop stored as "3" fails EqualsOne
    // and shows clear, while HideMute stored as "3" is true under Truth and shows checked.
    return settings::ReadBool(store, key, acting) ? kChecked : kUnchecked;
}

SettingsForm LoadSettingsForm(const SettingsStore& store) {
    SettingsForm f;
    f.autoHide = CheckStateFor(store, "AutoHide");
    // Time texts come back unchanged under Rule::Text with default "5", so the box can receive any
    // stored text.
    f.autoHideTime = TimeText(store, "AutoHideTime");
    f.autoMute = CheckStateFor(store, "AutoMute");
    f.autoMuteTime = TimeText(store, "AutoMuteTime");
    f.onTop = CheckStateFor(store, "OnTop");
    f.autoConnect = CheckStateFor(store, "AutoConnect");
    f.autoMinimize = CheckStateFor(store, "AutoMinimize");
    f.hideTitlebar = CheckStateFor(store, "HideTitlebar");
    f.hideMute = CheckStateFor(store, "HideMute");
    f.keepAspectRatio = CheckStateFor(store, "KeepAspectRatio");
    return f;
}

void SaveSettingsForm(SettingsStore& store, const SettingsForm& f) {
    settings::WriteDigit(store, "AutoHide", f.autoHide);
    settings::WriteText(store, "AutoHideTime", f.autoHideTime);
    settings::WriteDigit(store, "AutoMute", f.autoMute);
    settings::WriteText(store, "AutoMuteTime", f.autoMuteTime);
    settings::WriteDigit(store, "OnTop", f.onTop);
    settings::WriteDigit(store, "AutoConnect", f.autoConnect);
    settings::WriteDigit(store, "AutoMinimize", f.autoMinimize);
    settings::WriteDigit(store, "HideTitlebar", f.hideTitlebar);
    settings::WriteDigit(store, "HideMute", f.hideMute);
    settings::WriteDigit(store, "KeepAspectRatio", f.keepAspectRatio);
}

}  // namespace veltra::settings_dialog

#pragma once
// The two lockout options a driver changes, atop the Lockouts dialog:
// whether lockouts mute at all ("Lockouts") and the speed below which every
// alert but laser and Ka is muted at once ("MuteBelowSpeed", 0 off, in the
// user's speed unit). A change is stored at once, as everything else in
// that dialog acts at once; the rest of the figures stay in the settings
// file.

#include <QWidget>

#include "platform/settings_store.h"

class QCheckBox;
class QSpinBox;

namespace veltra::lockouts {

class LockoutOptions : public QWidget {
    Q_OBJECT
public:
    LockoutOptions(SettingsStore& store, bool imperialLocale, QWidget* parent = nullptr);

    QCheckBox* enabledCheck() const { return enabled_; }
    QSpinBox* slowSpeedBox() const { return slow_; }

private:
    SettingsStore& store_;
    QCheckBox* enabled_;
    QSpinBox* slow_;
};

}  // namespace veltra::lockouts

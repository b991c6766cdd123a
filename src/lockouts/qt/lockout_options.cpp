/*
 * Builds the row of two lockout switches placed above the Lockouts dialog's list. Their starting
 * values come from ReadRules. Each change is written straight to the settings store under
 * "Lockouts" or "MuteBelowSpeed", with the speed kept in the user's speed unit.
 */
#include "lockouts/qt/lockout_options.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <cmath>

#include "gps/qt/locale_unit.h"
#include "lockouts/lockout_rules.h"

namespace veltra::lockouts {

LockoutOptions::LockoutOptions(SettingsStore& store, bool imperialLocale, QWidget* parent)
    : QWidget(parent),
      store_(store),
      enabled_(new QCheckBox(QStringLiteral("&Mute alerts at lockouts"), this)),
      slow_(new QSpinBox(this)) {
    setObjectName(QStringLiteral("lockoutOptions"));
    enabled_->setObjectName(QStringLiteral("lockoutsEnabledCheck"));
    slow_->setObjectName(QStringLiteral("muteBelowSpeedBox"));
    const SpeedUnit unit = gps::ReadSpeedUnit(store, imperialLocale);
    auto* label = new QLabel(QStringLiteral("Mute every alert but laser and Ka &below"), this);
    label->setBuddy(slow_);
    // Zero shows as the special text "off", and speeds up to 1000 in the display unit are
    // accepted.
    slow_->setRange(0, 1000);
    // Stored once the number is typed, not at each digit of it.
    slow_->setKeyboardTracking(false);
    slow_->setSuffix(QStringLiteral(" ") + QString::fromLatin1(gps::SpeedUnitText(unit)));
    slow_->setSpecialValueText(QStringLiteral("off"));

    // Read as the rules read them, so a hand-edited value that the rules
    // refuse shows as the default they use instead.
    const Rules rules = ReadRules(store, imperialLocale);
    enabled_->setChecked(rules.enabled);
    // The rule holds metres per second; this converts to the display unit and rounds to the
    // nearest whole number, so about 8.94 m/s shown in miles an hour becomes 20.
    slow_->setValue(
        static_cast<int>(std::lround(gps::SpeedIn(rules.muteBelowMetresPerSecond, unit))));

    connect(enabled_, &QCheckBox::toggled, this,
            [this](bool on) { store_.setValue(kSettingsSection, "Lockouts", on ? "1" : "0"); });
    // Stored as the whole number in the displayed unit, not in metres per second. With keyboard
    // tracking off, this fires on arrow steps and once typing is finished.
    connect(slow_, &QSpinBox::valueChanged, this, [this](int speed) {
        store_.setValue(kSettingsSection, "MuteBelowSpeed", std::to_string(speed));
    });

    auto* row = new QHBoxLayout(this);
    // No margins, so the row lines up with the table below it when inserted into the dialog.
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(enabled_);
    row->addSpacing(24);
    row->addWidget(label);
    row->addWidget(slow_);
    row->addStretch();
}

}  // namespace veltra::lockouts

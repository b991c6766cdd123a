/*
 * Takes "SpeedUnit" from the settings, falling back to miles an hour whenever Qt's locale is not
 * metric.
 */
#include "gps/qt/locale_unit.h"

#include <QLocale>

namespace veltra::gps {

bool ImperialLocale() {
    return QLocale().measurementSystem() != QLocale::MetricSystem;
}

SpeedUnit LocaleSpeedUnit(const SettingsStore& store) {
    return ReadSpeedUnit(store, ImperialLocale());
}

}  // namespace veltra::gps

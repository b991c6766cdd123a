/*
 * Holds a checkbox, a spin box and a trailing label for the recorder's settings, created without
 * parents until placeOn hands them to a page. Loading and saving go through the recorder's own
 * settings functions, so the store's keys and defaults are kept there.
 */
#include "settings/qt/drive_settings_row.h"

#include <QCheckBox>
#include <QLabel>
#include <QSpinBox>

#include "recorder/drive_settings.h"
#include "settings/qt/tab_page.h"

namespace veltra::settings_dialog {

DriveSettingsRow::DriveSettingsRow(QObject* parent)
    : QObject(parent),
      record_(new QCheckBox(QStringLiteral("Record drives, keeping up to"))),
      keep_(new QLabel(QStringLiteral("MB"))),
      limit_(new QSpinBox) {
    record_->setObjectName(QStringLiteral("recordDrivesCheck"));
    keep_->setObjectName(QStringLiteral("drivesLimitLabel"));
    limit_->setObjectName(QStringLiteral("drivesLimitBox"));
    // The box refuses 0 and anything above the recorder's maximum, so save never writes a limit
    // outside that range.
    limit_->setRange(1, recorder::kMaxDrivesLimitMB);
}

void DriveSettingsRow::placeOn(TabPage& page, int top) {
    // Rectangles are in twips; the label sits 45 lower than the spin box to line its text up with
    // the box's.
    page.place(record_, QRect(225, top, 3120, 285), true);
    page.place(limit_, QRect(3375, top, 1100, 330));
    page.place(keep_, QRect(4550, top + 45, 690, 240), true);
}

void DriveSettingsRow::load(const SettingsStore& store) {
    record_->setChecked(recorder::RecordDrivesOn(store));
    limit_->setValue(recorder::DrivesLimitMB(store));
}

void DriveSettingsRow::save(SettingsStore& store) const {
    recorder::WriteDriveSettings(store, record_->isChecked(), limit_->value());
}

}  // namespace veltra::settings_dialog

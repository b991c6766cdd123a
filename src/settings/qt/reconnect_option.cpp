#include "settings/qt/reconnect_option.h"

#include <QCheckBox>

#include "port/reconnector.h"

namespace veltra {

ReconnectOption::ReconnectOption(QObject* parent)
    : QObject(parent), check_(new QCheckBox(QStringLiteral("Reconnect automatically"))) {
    check_->setObjectName(QStringLiteral("autoReconnectBox"));
}

ReconnectOption::~ReconnectOption() {
    // Placed on a page, the page owns it.
    if (check_ && check_->parent() == nullptr) {
        delete check_;
    }
}

void ReconnectOption::load(const SettingsStore& store) {
    check_->setChecked(AutoReconnectOn(store));
}

void ReconnectOption::save(SettingsStore& store) const {
    // Only a change is written: a store that never had the key keeps it
    // absent, and reads as off.
    if (check_->isChecked() != AutoReconnectOn(store)) {
        WriteAutoReconnect(store, check_->isChecked());
    }
}

}  // namespace veltra

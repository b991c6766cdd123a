#pragma once
// "Reconnect automatically" ("AutoReconnect") on the settings dialog's
// page: loaded with the dialog, written on OK. The dialog places it.

#include <QObject>
#include <QPointer>

#include <QCheckBox>

#include "platform/settings_store.h"

namespace veltra {

class ReconnectOption : public QObject {
    Q_OBJECT
public:
    explicit ReconnectOption(QObject* parent);
    ~ReconnectOption() override;

    // Unparented until the dialog places it on its page.
    QCheckBox* check() const { return check_; }
    void load(const SettingsStore& store);
    void save(SettingsStore& store) const;

private:
    QPointer<QCheckBox> check_;
};

}  // namespace veltra

#include "app/qt/tray.h"

#include <QMenu>
#include <QWidget>

namespace veltra {

Tray::Tray(QWidget* form, QMenu* menu, Hooks hooks)
    : QObject(form), form_(form), menu_(menu), hooks_(std::move(hooks)) {}

void Tray::AddTrayIcon(const QString& tip) {
    form_->show();
    form_->repaint();
    tip_ = tip;
    wanted_ = true;
    if (icon_ != nullptr) {
        icon_->setIcon(form_->windowIcon());
        icon_->setToolTip(tip_);
        icon_->show();
    } else if (const TrayKind kind = hooks_.host(); kind != TrayKind::None) {
        makeIcon(kind);
    }
}

void Tray::RemoveTrayIcon() {
    wanted_ = false;
    if (icon_ != nullptr) {
        icon_->hide();
    }
}

void Tray::onHostChanged(TrayKind kind) {
    if (kind == TrayKind::None || !wanted_) {
        return;
    }
    if (icon_ == nullptr) {
        makeIcon(kind);
        return;
    }
    // Shown again, the icon registers with the host that is there now.
    icon_->hide();
    icon_->show();
}

void Tray::makeIcon(TrayKind kind) {
    kind_ = kind;
    icon_ = new QSystemTrayIcon(this);
    icon_->setObjectName(QStringLiteral("TrayIcon"));
    icon_->setContextMenu(menu_);
    connect(icon_, &QSystemTrayIcon::activated, this, &Tray::TrayMouseEvent);
    icon_->setIcon(form_->windowIcon());
    icon_->setToolTip(tip_);
    icon_->show();
}

void Tray::TrayMouseEvent(QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
        case QSystemTrayIcon::DoubleClick:
            hooks_.restore();
            break;
        case QSystemTrayIcon::Trigger:
            // On an X11 tray a double click arrives as Trigger then
            // DoubleClick, and only the double click brings a hidden window
            // back; a StatusNotifier host's activation is the click itself.
            if (!hooks_.isMinimised() || kind_ == TrayKind::StatusNotifier) {
                hooks_.restore();
            }
            break;
        default:
            // The menu is the tray's to show (Context); a middle click does
            // nothing.
            break;
    }
}

}  // namespace veltra

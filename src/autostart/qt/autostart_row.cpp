/*
 * Ties the settings dialog's check box to the autostart entry. The row reads the entry's state
 * into the box with load() and, on save(), writes or removes the entry only when the box and the
 * file disagree. The box stays with the row until the dialog places it and takes ownership.
 */
#include "autostart/qt/autostart_row.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QMessageBox>
#include <cstdlib>

namespace veltra::autostart {

AutostartEntry EntryForThisProgram() {
    return AutostartEntry(EntryPath(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")),
                          QCoreApplication::applicationFilePath().toStdString());
}

// Delegates to the second constructor with the entry that the current environment and this
// executable's path give.
AutostartRow::AutostartRow(QObject* parent) : AutostartRow(EntryForThisProgram(), parent) {}

AutostartRow::AutostartRow(AutostartEntry entry, QObject* parent)
    : QObject(parent),
      entry_(std::move(entry)),
      check_(new QCheckBox(QStringLiteral("Start with the desktop session"))) {
    check_->setObjectName(QStringLiteral("autostartCheck"));
    if (entry_.path()) {
        check_->setToolTip(QString::fromStdString(entry_.path()->string()));
    }
}

// Once a parent owns the box, Qt deletes it with that parent and the QPointer turns null; the row
// deletes the box only while it was never placed.
AutostartRow::~AutostartRow() {
    if (check_ && check_->parent() == nullptr) {
        delete check_;
    }
}

QCheckBox* AutostartRow::check() const {
    return check_;
}

void AutostartRow::load() {
    check_->setChecked(entry_.on());
}

bool AutostartRow::save(QWidget* parent) {
    const bool wanted = check_->isChecked();
    // Re-reading the file here means an unchanged box writes nothing, even if the entry was edited
    // elsewhere since load().
    if (wanted == entry_.on()) {
        return true;
    }
    if (const auto error = entry_.set(wanted)) {
        // Reloading first puts the box back to what the file now says before the warning is shown.
        load();
        QMessageBox::warning(parent, QStringLiteral("Veltra Scope"),
                             QString::fromStdString(*error));
        return false;
    }
    return true;
}

}  // namespace veltra::autostart

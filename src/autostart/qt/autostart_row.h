#pragma once
// "Start with the desktop session" on the settings dialog: shows whether the
// desktop session starts the program (its autostart entry) and, on OK,
// writes or removes the entry. The entry is the only record of the choice.

#include <QObject>
#include <QPointer>

#include "autostart/autostart_entry.h"

class QCheckBox;
class QWidget;

namespace veltra::autostart {

class AutostartRow : public QObject {
    Q_OBJECT
public:
    // The entry where the environment puts it, starting this program.
    explicit AutostartRow(QObject* parent);
    AutostartRow(AutostartEntry entry, QObject* parent);
    ~AutostartRow() override;

    // The row's one control, for the dialog to place (and so to own).
    QCheckBox* check() const;
    // Shows what the entry says now.
    void load();
    // Writes or removes the entry when the box no longer says what the entry
    // does. A failure is shown over `parent`, and the box goes back to the
    // entry's state; false then.
    bool save(QWidget* parent);

private:
    AutostartEntry entry_;
    // Owned by whatever it is placed on; by the row until then.
    QPointer<QCheckBox> check_;
};

// The entry for this program under the current environment.
AutostartEntry EntryForThisProgram();

}  // namespace veltra::autostart

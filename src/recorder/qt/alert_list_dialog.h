#pragma once
// "Alerts...": every alert of the replayed drive, in a window of its own
// beside the main window. It is not modal: the replay plays on while it is
// open, and a double click seeks the replay to a second before the alert,
// where the face shows it. "Export..." saves the list as CSV, and the
// context menu locks out the place of an alert.

#include <QDialog>
#include <functional>
#include <vector>

#include "recorder/drive_alerts.h"

class QLabel;
class QTableWidget;

namespace veltra::recorder {

class AlertListDialog : public QDialog {
    Q_OBJECT
public:
    // `seek` moves the replay; `chooseFile` asks where to export (empty:
    // cancelled); `tell` shows a problem. `driveSize` is the drive's length
    // in bytes, which tells whether the list needs dates.
    AlertListDialog(const std::vector<DriveAlert>& alerts, const std::optional<DriveStart>& start,
                    std::uint64_t driveSize, std::function<void(std::uint64_t)> seek,
                    std::function<QString()> chooseFile, std::function<void(const QString&)> tell,
                    QWidget* parent = nullptr, gps::SpeedUnit unit = gps::SpeedUnit::Kmh);

    // Offers "Lock Out This Place" in the table's context menu, on an alert
    // with a place. `lockOut` makes the lockout and returns what it made,
    // for the line under the table; empty when nothing was made (it tells
    // why itself).
    void setLockOut(std::function<QString(const DriveAlert&)> lockOut);
    // What the context menu's item does for `row`.
    void lockOutRow(int row);

    // Writes the CSV to `path`, with ".csv" added to a name without a
    // suffix, and says where; false (and told) when it cannot.
    bool exportTo(QString path);

    // Moves the window next to `owner` (a window's frame) without covering
    // it, on whichever side `screen` has room; overlapping only when no side
    // has.
    void placeBeside(const QRect& owner, const QRect& screen);

private:
    std::vector<DriveAlert> alerts_;
    std::vector<AlertRow> rows_;
    gps::SpeedUnit unit_;
    std::function<void(std::uint64_t)> seek_;
    std::function<QString()> chooseFile_;
    std::function<void(const QString&)> tell_;
    std::function<QString(const DriveAlert&)> lockOut_;
    QTableWidget* table_;
    QLabel* exportNote_;  // under the table: what export or a lockout did
};

}  // namespace veltra::recorder

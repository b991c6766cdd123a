#pragma once
// "Lockouts...": every lockout and candidate, with its band, place, heading,
// passes, whether it was learned or set by the user, and when it was first
// and last seen. One or all can be deleted; "Import..." and "Export..."
// read and write CSV or GPX.

#include <QDialog>
#include <functional>

#include "lockouts/lockout_engine.h"

class QTableView;
class QPushButton;

namespace veltra::lockouts {

class LockoutsModel;

class LockoutsDialog : public QDialog {
    Q_OBJECT
public:
    // `chooseFile(saving)` asks for a file (empty: cancelled); `confirm`
    // asks a yes/no question; `tell` shows a message.
    struct Ask {
        std::function<QString(bool saving)> chooseFile;
        std::function<bool(const QString&)> confirm;
        std::function<void(const QString&)> tell;
    };
    LockoutsDialog(LockoutEngine& engine, Ask ask, QWidget* parent = nullptr);

    // Puts `options` (the program's lockout switches) above the list; the
    // dialog owns it.
    void setOptions(QWidget* options);

    void refresh();
    void deleteSelected();
    void deleteAll();
    // Reads `path` (CSV or GPX); false (and told) when nothing could be.
    bool importFrom(const QString& path);
    // Writes CSV, or GPX when `path` ends in ".gpx"; false (and told) on failure.
    bool exportTo(const QString& path);

private:
    LockoutEngine& engine_;
    Ask ask_;
    LockoutsModel* model_;
    QTableView* table_;
    QPushButton* deleteButton_;
};

}  // namespace veltra::lockouts

/*
 * Shows a drive's alerts in a non-modal table, one row per alert, from the rows DescribeAlerts
 * makes. Place columns are added only when some row has a place, and the mark column only when
 * some row has a mark. Double-clicking a row seeks the owner to just before that alert. Export
 * writes the rows as CSV to a file the chooseFile callback names, and tell reports a failure. A
 * context menu for locking out a place exists only after setLockOut, and placeBeside sets the
 * window beside its owner without covering it.
 */
#include "recorder/qt/alert_list_dialog.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace veltra::recorder {

// The table's row numbers index alerts_ directly, on double-click and in the context menu, so each
// row of rows_ must stand for the alert at the same index.
AlertListDialog::AlertListDialog(const std::vector<DriveAlert>& alerts,
                                 const std::optional<DriveStart>& start, std::uint64_t driveSize,
                                 std::function<void(std::uint64_t)> seek,
                                 std::function<QString()> chooseFile,
                                 std::function<void(const QString&)> tell, QWidget* parent,
                                 gps::SpeedUnit unit)
    : QDialog(parent),
      alerts_(alerts),
      rows_(DescribeAlerts(alerts, start, driveSize, unit)),
      unit_(unit),
      seek_(std::move(seek)),
      chooseFile_(std::move(chooseFile)),
      tell_(std::move(tell)),
      table_(new QTableWidget(this)),
      exportNote_(new QLabel(this)) {
    setObjectName(QStringLiteral("alertListDialog"));
    setWindowTitle(QStringLiteral("Alerts"));
    // The dialog is not modal, so the main window can go on seeking while the list stays open.
    setModal(false);
    table_->setObjectName(QStringLiteral("alertTable"));
    QStringList headers{QStringLiteral("Start"), QStringLiteral("Duration (s)"),
                        QStringLiteral("Bands"), QStringLiteral("Peak dots"),
                        QStringLiteral("Arrows")};
    // Once any row has a place, all rows get the four place cells, so each row's cell count stays
    // equal to the header count.
    const bool places = AnyPlace(rows_);
    if (places) {
        for (const std::string& h : PlaceHeaders(unit)) {
            headers << QString::fromStdString(h);
        }
    }
    const bool marks = AnyMark(rows_);
    if (marks) {
        headers << QString::fromLatin1(kMarkHeader);
    }
    table_->setColumnCount(int(headers.size()));
    table_->setHorizontalHeaderLabels(headers);
    table_->setRowCount(static_cast<int>(rows_.size()));
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->verticalHeader()->hide();
    for (int r = 0; r < static_cast<int>(rows_.size()); ++r) {
        const AlertRow& row = rows_[static_cast<std::size_t>(r)];
        QStringList cells{QString::fromStdString(row.start), QString::fromStdString(row.duration),
                          QString::fromStdString(row.bands), QString::number(row.peakDots),
                          QString::fromStdString(row.arrows)};
        if (places) {
            for (const std::string* s : {&row.place.latitude, &row.place.longitude,
                                         &row.place.speed, &row.place.heading}) {
                cells << QString::fromStdString(*s);
            }
        }
        if (marks) {
            cells << QString::fromStdString(row.mark);
        }
        // The cells follow the same places and marks flags as the headers, so column c of every
        // row lines up with header c.
        for (int c = 0; c < int(cells.size()); ++c) {
            table_->setItem(r, c, new QTableWidgetItem(cells[c]));
        }
    }
    table_->resizeColumnsToContents();
    table_->horizontalHeader()->setStretchLastSection(true);
    connect(table_, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { seek_(SeekBefore(alerts_[static_cast<std::size_t>(row)])); });

    exportNote_->setObjectName(QStringLiteral("exportNote"));
    // Plain text, so a path or message shown here is never read as markup.
    exportNote_->setTextFormat(Qt::PlainText);
    exportNote_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    exportNote_->setWordWrap(true);
    // The note stays hidden until an export or a lock-out has something to say.
    exportNote_->hide();

    auto* exportButton = new QPushButton(QStringLiteral("&Export..."), this);
    exportButton->setObjectName(QStringLiteral("exportButton"));
    // With autoDefault off, pressing Enter in the dialog does not trigger Export or Close.
    exportButton->setAutoDefault(false);
    connect(exportButton, &QPushButton::clicked, this, [this] {
        const QString path = chooseFile_();
        // An empty path from the chooser means no file was chosen, and nothing is written.
        if (!path.isEmpty()) {
            exportTo(path);
        }
    });
    auto* close = new QPushButton(QStringLiteral("&Close"), this);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QWidget::close);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(exportButton);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table_);
    layout->addWidget(exportNote_);
    layout->addLayout(buttons);
    // Wide enough for every column (a drive with places and marks has
    // ten), within reason; a narrower screen still scrolls.
    const QMargins margins = layout->contentsMargins();
    // For example, a 900-pixel header, a 1-pixel frame, a 17-pixel scroll bar and margins of 11
    // give 941; the clamp keeps the width between 520 and 1100.
    const int wanted = table_->horizontalHeader()->length() + 2 * table_->frameWidth() +
                       table_->verticalScrollBar()->sizeHint().width() + margins.left() +
                       margins.right();
    resize(std::clamp(wanted, 520, 1100), 300);
}

void AlertListDialog::setLockOut(std::function<QString(const DriveAlert&)> lockOut) {
    lockOut_ = std::move(lockOut);
    table_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(table_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // rowAt gives -1 below the last row, where there is no alert to lock out.
        const int row = table_->rowAt(at.y());
        if (row < 0) {
            return;
        }
        // The row under the pointer is selected, so it is clear which alert the menu acts on.
        table_->selectRow(row);
        const DriveAlert& alert = alerts_[static_cast<std::size_t>(row)];
        QMenu menu(this);
        QAction* lock = menu.addAction(QStringLiteral("Lock Out This Place"));
        lock->setObjectName(QStringLiteral("lockOutPlaceAction"));
        // Where the alert began is the place; without a fix there is none.
        lock->setEnabled(alert.startFix.has_value());
        connect(lock, &QAction::triggered, this, [this, row] { lockOutRow(row); });
        menu.exec(table_->viewport()->mapToGlobal(at));
    });
}

void AlertListDialog::lockOutRow(int row) {
    // This is reached from a menu action, so the callback and the row are checked again before
    // alerts_ is indexed.
    if (!lockOut_ || row < 0 || row >= static_cast<int>(alerts_.size())) {
        return;
    }
    const DriveAlert& alert = alerts_[static_cast<std::size_t>(row)];
    if (!alert.startFix) {
        return;
    }
    // The callback's text, if any, is shown in the note label; an empty string shows nothing.
    const QString made = lockOut_(alert);
    if (!made.isEmpty()) {
        exportNote_->setText(made);
        exportNote_->show();
    }
}

bool AlertListDialog::exportTo(QString path) {
    // As "Save Alert Data..." adds ".txt": a name typed without a suffix
    // still opens in a spreadsheet.
    if (!QFileInfo(path).fileName().contains(QLatin1Char('.'))) {
        path += QStringLiteral(".csv");
    }
    // A save file: a failed export leaves whatever was there untouched.
    QSaveFile file(path);
    const QByteArray csv = QByteArray::fromStdString(AlertCsv(rows_, unit_));
    // A short write counts as a failure, and commit replaces the target only when every step
    // succeeded.
    if (!file.open(QIODevice::WriteOnly) || file.write(csv) != csv.size() || !file.commit()) {
        tell_(QStringLiteral("The alert list cannot be saved as \"%1\": %2")
                  .arg(path, file.errorString()));
        return false;
    }
    // The absolute path is shown, so the user sees where a relative name went.
    exportNote_->setText(QStringLiteral("The alert list was saved to \"%1\".")
                             .arg(QFileInfo(path).absoluteFilePath()));
    exportNote_->show();
    return true;
}

void AlertListDialog::placeBeside(const QRect& owner, const QRect& screen) {
    // The frame the window manager adds is not known before the window
    // shows; room is left for a usual one (borders and a title bar).
    constexpr int kGap = 8;
    const QSize outer = size() + QSize(16, 40);
    // Tried in order: right, left, below, above.
    const QPoint candidates[] = {
        {owner.right() + 1 + kGap, owner.top()},              // right
        {owner.left() - kGap - outer.width(), owner.top()},   // left
        {owner.left(), owner.bottom() + 1 + kGap},            // below
        {owner.left(), owner.top() - kGap - outer.height()},  // above
    };
    for (const QPoint& at : candidates) {
        // Slid along the side it is on, to stay on the screen.
        QPoint slid = at;
        // The right and left candidates keep the owner's top, while below and above never do, so
        // this tells which axis to slide along.
        const bool beside = at.y() == owner.top();
        if (beside) {
            // The max keeps the clamp's upper bound no lower than its lower one when the window is
            // taller than the screen; for a screen from 0 to 1079 and a 340-pixel window, y is
            // kept within 0..740.
            slid.setY(std::clamp(at.y(), screen.top(),
                                 std::max(screen.top(), screen.bottom() + 1 - outer.height())));
        } else {
            slid.setX(std::clamp(at.x(), screen.left(),
                                 std::max(screen.left(), screen.right() + 1 - outer.width())));
        }
        // A candidate is taken only when its whole estimated frame lies on the screen; its other
        // coordinate is not slid, so a side that sticks out falls through to the next.
        if (screen.contains(QRect(slid, outer))) {
            move(slid);
            return;
        }
    }
    // Nowhere without covering: on the screen, as near the right as it goes.
    QPoint chosen = candidates[0];
    // The fallback may cover the owner, but it stays on the screen on both axes.
    chosen.setX(std::clamp(chosen.x(), screen.left(),
                           std::max(screen.left(), screen.right() + 1 - outer.width())));
    chosen.setY(std::clamp(chosen.y(), screen.top(),
                           std::max(screen.top(), screen.bottom() + 1 - outer.height())));
    move(chosen);
}

}  // namespace veltra::recorder

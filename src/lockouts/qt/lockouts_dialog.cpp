/*
 * Shows the engine's lockouts through LockoutsModel, which holds a copy of engine.All() taken at
 * each refresh. Delete, Delete All and Import change the engine and then refresh that copy; Export
 * writes the current list from the engine. Choosing files, questions and messages all go through
 * the Ask callbacks, so the dialog opens no boxes of its own.
 */
#include "lockouts/qt/lockouts_dialog.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSaveFile>
#include <QTableView>
#include <QVBoxLayout>

#include "lockouts/lockout_files.h"

namespace veltra::lockouts {

namespace {

// Seconds since the epoch in UTC, shown in local time as "yyyy-MM-dd hh:mm". Zero or less means
// not seen and gives an empty cell. For example, 1.5 becomes 1500 ms.
QString Seen(double utc) {
    if (utc <= 0) {
        return {};
    }
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(utc * 1000), Qt::UTC)
        .toLocalTime()
        .toString(QStringLiteral("yyyy-MM-dd hh:mm"));
}

QPushButton* Button(QHBoxLayout* row, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption);
    b->setObjectName(QString::fromLatin1(name));
    row->addWidget(b);
    return b;
}

// No file we read is bigger: a million lockouts of a long CSV line each.
constexpr qint64 kMaxFileBytes = 256LL * 1024 * 1024;

}  // namespace

// The list as the table shows it. A model rather than a cell per field:
// the list may hold a hundred thousand lockouts, and only the rows on screen
// are ever made into text.
class LockoutsModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Taken by value and moved in; begin/endResetModel around the swap makes the view drop every
    // old index and row.
    void reset(std::vector<Lockout> all) {
        beginResetModel();
        rows_ = std::move(all);
        endResetModel();
    }
    // at() throws for a row outside the copy.
    std::int64_t idAt(int row) const { return rows_.at(static_cast<std::size_t>(row)).id; }

    // A flat table: any valid parent has no children.
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        // Seven must match kHeads and the cases in Cell.
        return parent.isValid() ? 0 : 7;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        static const char* const kHeads[] = {"Band", "Place",      "Heading",  "Passes",
                                             "Kind", "First seen", "Last seen"};
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
            section >= 7) {
            return {};
        }
        return QString::fromLatin1(kHeads[section]);
    }
    QVariant data(const QModelIndex& index, int role) const override {
        // A row past the copy's end yields an empty value instead of reading out of range.
        if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount()) {
            return {};
        }
        return Cell(rows_[static_cast<std::size_t>(index.row())], index.column());
    }

private:
    static QString Cell(const Lockout& l, int column) {
        switch (column) {
            case 0:
                return QString::fromLatin1(BandName(l.band).data(),
                                           static_cast<qsizetype>(BandName(l.band).size()));
            case 1:
                return QStringLiteral("%1, %2")
                    .arg(l.place.latitude, 0, 'f', 6)
                    .arg(l.place.longitude, 0, 'f', 6);
            case 2:
                // Whole degrees; empty when the lockout has no heading.
                return l.heading ? QStringLiteral("%1°").arg(*l.heading, 0, 'f', 0) : QString();
            case 3:
                return QString::number(l.passes);
            case 4:
                // A user lockout always reads "set by the user", whatever `locked` holds; others
                // read learned or learning by `locked`.
                return l.origin == Origin::User
                           ? QStringLiteral("set by the user")
                           : (l.locked ? QStringLiteral("learned") : QStringLiteral("learning"));
            case 5:
                return Seen(l.firstSeen);
            case 6:
                return Seen(l.lastSeen);
            default:
                return {};
        }
    }

    std::vector<Lockout> rows_;
};

LockoutsDialog::LockoutsDialog(LockoutEngine& engine, Ask ask, QWidget* parent)
    : QDialog(parent), engine_(engine), ask_(std::move(ask)) {
    setObjectName(QStringLiteral("lockoutsDialog"));
    setWindowTitle(QStringLiteral("Lockouts"));
    model_ = new LockoutsModel(this);
    table_ = new QTableView(this);
    table_->setObjectName(QStringLiteral("lockoutsTable"));
    table_->setModel(model_);
    // Read-only, and whole rows are selected, so selectedRows gives each chosen lockout once.
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->verticalHeader()->hide();
    auto* buttons = new QHBoxLayout;
    deleteButton_ = Button(buttons, "deleteLockoutButton", QStringLiteral("&Delete"));
    QPushButton* all = Button(buttons, "deleteAllLockoutsButton", QStringLiteral("Delete &All"));
    QPushButton* import = Button(buttons, "importLockoutsButton", QStringLiteral("&Import..."));
    QPushButton* exp = Button(buttons, "exportLockoutsButton", QStringLiteral("&Export..."));
    buttons->addStretch();
    QPushButton* close = Button(buttons, "closeLockoutsButton", QStringLiteral("Close"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table_);
    layout->addLayout(buttons);
    connect(deleteButton_, &QPushButton::clicked, this, &LockoutsDialog::deleteSelected);
    connect(all, &QPushButton::clicked, this, &LockoutsDialog::deleteAll);
    connect(import, &QPushButton::clicked, this, [this] {
        // An empty path means the file box was cancelled.
        if (const QString path = ask_.chooseFile(false); !path.isEmpty()) {
            importFrom(path);
        }
    });
    connect(exp, &QPushButton::clicked, this, [this] {
        if (const QString path = ask_.chooseFile(true); !path.isEmpty()) {
            exportTo(path);
        }
    });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // The table owns its selection model only after setModel, so this connection has to come after
    // it.
    connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { deleteButton_->setEnabled(table_->selectionModel()->hasSelection()); });
    resize(760, 400);
    refresh();
}

void LockoutsDialog::setOptions(QWidget* options) {
    // Relies on layout() being the QVBoxLayout made in the constructor; index 0 puts `options`
    // above the table.
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, options);
}

void LockoutsDialog::refresh() {
    // A model reset clears the selection, so after any refresh the delete button usually starts
    // disabled.
    model_->reset(engine_.All());
    table_->resizeColumnsToContents();
    deleteButton_->setEnabled(table_->selectionModel()->hasSelection());
}

void LockoutsDialog::deleteSelected() {
    QList<qint64> ids;
    // Ids are read from the model's copy, which does not change until refresh, so each row still
    // matches its lockout while removals run.
    for (const QModelIndex& index : table_->selectionModel()->selectedRows()) {
        ids.append(model_->idAt(index.row()));
    }
    for (qint64 id : ids) {
        engine_.Remove(id);
    }
    refresh();
}

void LockoutsDialog::deleteAll() {
    // Nothing is asked when the list is empty; the question gives the count, for example "Delete
    // all 12 lockouts?".
    if (engine_.size() == 0 ||
        !ask_.confirm(QStringLiteral("Delete all %1 lockouts?").arg(engine_.size()))) {
        return;
    }
    engine_.RemoveAll();
    refresh();
}

bool LockoutsDialog::importFrom(const QString& path) {
    QFile file(path);
    // An open failure and an oversized file both end here; the message says which of the two it
    // was.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileBytes) {
        ask_.tell(QStringLiteral("Cannot read %1: %2")
                      .arg(path, file.size() > kMaxFileBytes ? QStringLiteral("the file is too big")
                                                             : file.errorString()));
        return false;
    }
    const QByteArray bytes = file.readAll();
    const Imported in = ImportAny(std::string_view(bytes.constData(), bytes.size()));
    if (!in.error.empty()) {
        ask_.tell(
            QStringLiteral("Cannot import %1: %2").arg(path, QString::fromStdString(in.error)));
        return false;
    }
    // With 7 taken, 3 already held and 2 skipped, the text reads "Imported 7 lockouts. 3 were in
    // the list already. 2 entries could not be read and were left out."
    const LockoutEngine::Added added = engine_.AddAll(in.lockouts);
    refresh();
    QString text = QStringLiteral("Imported %1 lockouts.").arg(added.taken);
    if (added.alreadyHeld > 0) {
        text += QStringLiteral(" %1 were in the list already.").arg(added.alreadyHeld);
    }
    if (in.skipped > 0) {
        text += QStringLiteral(" %1 entries could not be read and were left out.").arg(in.skipped);
    }
    ask_.tell(text);
    // True even when nothing new was taken, because the file itself was read.
    return true;
}

bool LockoutsDialog::exportTo(const QString& path) {
    // The suffix test ignores case, and any other name gets CSV.
    const bool gpx = path.endsWith(QStringLiteral(".gpx"), Qt::CaseInsensitive);
    const std::string text = gpx ? ExportGpx(engine_.All()) : ExportCsv(engine_.All());
    // QSaveFile replaces the target only on commit, so a failed write leaves an existing file as
    // it was.
    QSaveFile file(path);
    // A short write counts as a failure, just as a failed open or commit does.
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(text.data(), static_cast<qint64>(text.size())) !=
            static_cast<qint64>(text.size()) ||
        !file.commit()) {
        ask_.tell(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
        return false;
    }
    // Success is silent; only failures are told.
    return true;
}

}  // namespace veltra::lockouts

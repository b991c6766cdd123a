// "Lockouts..." offscreen: the list, deleting, import and export, the menu
// items, and a lockouts file that cannot be used.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QCheckBox>
#include <QFile>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>

#include "lockouts/lockout_rules.h"
#include "lockouts/qt/lockout_feature.h"
#include "lockouts/qt/lockout_options.h"
#include "lockouts/qt/lockouts_dialog.h"
#include "support/fakes.h"
#include "support/qt_wait.h"

namespace veltra::lockouts {
namespace {

// Every lockout made here is locked, has three passes, lies at longitude 8.5, heads 90 and spans
// one hour of sightings, so rows differ only by band, latitude and origin; 50.1 lists as
// "50.100000, 8.500000".
Lockout Made(Band band, double lat, Origin origin) {
    Lockout l;
    l.band = band;
    l.place = {lat, 8.5};
    l.heading = 90;
    l.origin = origin;
    l.passes = 3;
    l.locked = true;
    l.firstSeen = 1800000000;
    l.lastSeen = 1800003600;
    return l;
}

// Asked scripts the dialog's Ask callbacks: the file chooser returns `file` whatever its bool
// argument, the yes/no question is recorded and answered with `yes`, and messages are collected in
// `told`.
struct Asked {
    QString file;
    bool yes = true;
    QStringList told;
    QStringList questions;
    // The lambdas capture this, so an Asked must outlive every dialog given its ask(), and changes
    // to yes or file take effect on the dialog's next click.
    LockoutsDialog::Ask ask() {
        return {[this](bool) { return file; },
                [this](const QString& q) {
                    questions << q;
                    return yes;
                },
                [this](const QString& t) { told << t; }};
    }
};

QString Cell(QTableView* t, int row, int col) {
    return t->model()->index(row, col).data().toString();
}

// Expects a table named "lockoutsTable"; the result is dereferenced without a check.
int Rows(const QDialog& dialog) {
    return dialog.findChild<QTableView*>(QStringLiteral("lockoutsTable"))->model()->rowCount();
}

// Rows follow the order of Add; the unlocked one-pass candidate shows as "learning" in the Kind
// column.
TEST(LockoutsDialogTest, ListsEveryLockoutAndDeletesOneOrAll) {
    LockoutEngine engine;
    engine.Add(Made(kK, 50.1, Origin::Learned));
    engine.Add(Made(kX, 50.2, Origin::User));
    Lockout candidate = Made(kK, 50.3, Origin::Learned);
    candidate.locked = false;
    candidate.passes = 1;
    engine.Add(candidate);
    Asked asked;
    LockoutsDialog dialog(engine, asked.ask());
    auto* table = dialog.findChild<QTableView*>(QStringLiteral("lockoutsTable"));
    ASSERT_TRUE(table);
    ASSERT_EQ(Rows(dialog), 3);
    EXPECT_EQ(table->model()->headerData(4, Qt::Horizontal).toString(), "Kind");
    EXPECT_EQ(Cell(table, 0, 0), "K");
    EXPECT_EQ(Cell(table, 0, 1), "50.100000, 8.500000");
    EXPECT_EQ(Cell(table, 0, 2), QStringLiteral("90°"));
    EXPECT_EQ(Cell(table, 0, 3), "3");
    EXPECT_EQ(Cell(table, 0, 4), "learned");
    EXPECT_EQ(Cell(table, 1, 4), "set by the user");
    EXPECT_EQ(Cell(table, 2, 4), "learning");
    EXPECT_FALSE(Cell(table, 0, 5).isEmpty());

    // Delete is disabled until a row is selected; removing row 1, the user's X lockout, moves the
    // 50.3 candidate up to row 1.
    auto* del = dialog.findChild<QPushButton*>(QStringLiteral("deleteLockoutButton"));
    EXPECT_FALSE(del->isEnabled());
    table->selectRow(1);
    EXPECT_TRUE(del->isEnabled());
    del->click();
    ASSERT_EQ(engine.size(), 2u);
    EXPECT_EQ(Rows(dialog), 2);
    EXPECT_EQ(Cell(table, 1, 1), "50.300000, 8.500000");

    // Declining the question leaves both lockouts; only the second, accepted click clears the
    // list.
    asked.yes = false;
    dialog.findChild<QPushButton*>(QStringLiteral("deleteAllLockoutsButton"))->click();
    EXPECT_EQ(engine.size(), 2u) << "not confirmed";
    asked.yes = true;
    dialog.findChild<QPushButton*>(QStringLiteral("deleteAllLockoutsButton"))->click();
    EXPECT_EQ(engine.size(), 0u);
    EXPECT_EQ(Rows(dialog), 0);
    EXPECT_FALSE(del->isEnabled());
    // Both questions come from "delete all": deleting a single selected row asks nothing.
    EXPECT_EQ(asked.questions.size(), 2);
}

// Both a CSV name and an upper-case .GPX name must survive export and import unchanged.
TEST(LockoutsDialogTest, ExportedLockoutsImportIntoAnotherList) {
    QTemporaryDir dir;
    for (const char* name : {"out.csv", "out.GPX"}) {
        SCOPED_TRACE(name);
        LockoutEngine from;
        from.Add(Made(kK, 50.1, Origin::Learned));
        from.Add(Made(kKa, 50.2, Origin::User));
        Asked asked;
        asked.file = dir.filePath(QString::fromLatin1(name));
        // Export and import share one Asked, so both dialogs choose the same asked.file.
        LockoutsDialog out(from, asked.ask());
        out.findChild<QPushButton*>(QStringLiteral("exportLockoutsButton"))->click();
        ASSERT_TRUE(QFile::exists(asked.file));

        LockoutEngine to;
        LockoutsDialog in(to, asked.ask());
        in.findChild<QPushButton*>(QStringLiteral("importLockoutsButton"))->click();
        // The imported list must equal the exported one in every field, origin, passes and times
        // included.
        auto expected = from.All();
        EXPECT_EQ(to.All(), expected);
        EXPECT_EQ(Rows(in), 2);
        ASSERT_FALSE(asked.told.isEmpty());
        EXPECT_EQ(asked.told.back(), "Imported 2 lockouts.");

        // The same file again, or into the list it came from, adds nothing.
        in.findChild<QPushButton*>(QStringLiteral("importLockoutsButton"))->click();
        // Re-importing into the new list and importing into the original both find only
        // duplicates; told.back() checks just the last message, which comes from the second of
        // these.
        out.findChild<QPushButton*>(QStringLiteral("importLockoutsButton"))->click();
        EXPECT_EQ(to.All(), expected);
        EXPECT_EQ(from.All(), expected);
        EXPECT_EQ(asked.told.back(), "Imported 0 lockouts. 2 were in the list already.");
    }
}

// A missing file, a file of plain text and a path in a folder that does not exist each return
// false and give exactly one message, three in all, with nothing added.
TEST(LockoutsDialogTest, AFileThatCannotBeReadOrWrittenIsTold) {
    QTemporaryDir dir;
    LockoutEngine engine;
    Asked asked;
    LockoutsDialog dialog(engine, asked.ask());
    EXPECT_FALSE(dialog.importFrom(dir.filePath(QStringLiteral("absent.csv"))));
    QFile notes(dir.filePath(QStringLiteral("notes.csv")));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("shopping\nmilk\n");
    notes.close();
    EXPECT_FALSE(dialog.importFrom(notes.fileName()));
    EXPECT_FALSE(dialog.exportTo(dir.filePath(QStringLiteral("no/such/folder/x.csv"))));
    EXPECT_EQ(asked.told.size(), 3);
    EXPECT_EQ(engine.size(), 0u);
}

// The switch and the slow speed atop the dialog show what the rules use
// (a hand-edited value they refuse shows as the default) and store a
// change at once, in the user's unit.
TEST(LockoutOptionsTest, ShowWhatTheRulesUseAndStoreChangesAtOnce) {
    test::MemorySettingsStore store;
    store.set("Lockouts", "false");
    // ReadRules refuses -40, so the box shows 0, whose special text is "off"; showing it leaves
    // the stored string unchanged.
    store.set("MuteBelowSpeed", "-40");  // refused: the rules keep 0, off
    store.set("SpeedUnit", "mph");
    LockoutOptions options(store, false);
    QCheckBox* check = options.enabledCheck();
    QSpinBox* slow = options.slowSpeedBox();
    EXPECT_FALSE(check->isChecked());
    EXPECT_EQ(slow->value(), 0);
    EXPECT_EQ(slow->text(), "off");
    EXPECT_EQ(slow->suffix(), " mph");
    EXPECT_EQ(store.get("MuteBelowSpeed"), "-40") << "showing changes nothing";

    // Both changes are written at once: ReadRules then gives 12 mph as 12 × 0.44704 = 5.36448 m/s.
    check->click();
    slow->setValue(12);
    const Rules rules = ReadRules(store);
    EXPECT_TRUE(rules.enabled);
    EXPECT_NEAR(rules.muteBelowMetresPerSecond, 12 * 0.44704, 1e-9);

    // With km/h the stored 25 shows as 25 with a km/h suffix, as the speed is kept in the user's
    // unit.
    store.set("SpeedUnit", "km/h");
    store.set("MuteBelowSpeed", "25");
    LockoutOptions metric(store, true);
    EXPECT_EQ(metric.slowSpeedBox()->value(), 25);
    EXPECT_EQ(metric.slowSpeedBox()->suffix(), " km/h");
}

// Points XDG_DATA_HOME at a temporary folder, so the feature's default file is
// Veltrascope/lockouts.sqlite inside it, and restores the old value in TearDown; the Options menu
// already holds two items so the test can check that Lockouts is appended after them.
class LockoutFeatureTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", dir_.path().toLocal8Bit());
        path_ = dir_.filePath(QStringLiteral("Veltrascope/lockouts.sqlite")).toStdString();
        optionsMenu_ = window_.menuBar()->addMenu(QStringLiteral("&Options"));
        optionsMenu_->addAction(QStringLiteral("&Port..."));
        optionsMenu_->addAction(QStringLiteral("&Settings..."));
    }
    void TearDown() override { qputenv("XDG_DATA_HOME", saved_); }
    QTemporaryDir dir_;
    QByteArray saved_;
    std::string path_;
    QMainWindow window_;
    QMenu* optionsMenu_ = nullptr;
    QMenu popupOptions_;
    test::MemorySettingsStore store_;
    test::FakePrompt prompt_;
};

// The first feature adds its menu items, opens the file and adds one lockout, then is destroyed; a
// second one without menus reopens the same file, finds that lockout and asks nothing.
TEST_F(LockoutFeatureTest, LockoutsComeLastInBothOptionsMenusAndKeepTheirFile) {
    {
        LockoutFeature feature(window_, store_, prompt_, optionsMenu_, &popupOptions_);
        const auto items = optionsMenu_->actions();
        ASSERT_EQ(items.size(), 3);
        EXPECT_EQ(items[0]->text(), "&Port...");
        EXPECT_EQ(items[2]->text(), "Loc&kouts...");
        EXPECT_EQ(items[2]->objectName(), "lockoutsAction");
        EXPECT_EQ(popupOptions_.actions().back()->objectName(), "popupLockoutsAction");
        ASSERT_TRUE(feature.ensureOpen());
        EXPECT_EQ(feature.path().toStdString(), path_);
        feature.engine().Add(Made(kX, 51, Origin::User));
    }
    LockoutFeature again(window_, store_, prompt_, nullptr, nullptr);
    ASSERT_TRUE(again.ensureOpen());
    EXPECT_EQ(again.engine().size(), 1u);
    EXPECT_TRUE(again.live().available());
    EXPECT_TRUE(prompt_.shown.empty());
}

// A non-database file at the default path: answering No leaves lockouts unavailable and a second
// ensureOpen does not ask again; answering Yes starts lockouts-2.sqlite beside it, stores that
// path under "LockoutFile", and the old file keeps its exact bytes.
TEST_F(LockoutFeatureTest, AnUnusableFileIsToldOnceAndANewOneStartsBesideIt) {
    std::filesystem::create_directories(std::filesystem::path(path_).parent_path());
    std::ofstream(path_) << "not a database, and not ours to spoil";
    prompt_.answer = PromptAnswer::No;
    {
        LockoutFeature feature(window_, store_, prompt_, nullptr, nullptr);
        EXPECT_FALSE(feature.ensureOpen());
        EXPECT_FALSE(feature.ensureOpen());
        ASSERT_EQ(prompt_.shown.size(), 1u);
        EXPECT_NE(prompt_.shown[0].text.find("is damaged"), std::string::npos);
        EXPECT_EQ(prompt_.shown[0].buttons, PromptButtons::YesNo);
        EXPECT_FALSE(feature.live().available());
    }
    prompt_.shown.clear();
    prompt_.answer = PromptAnswer::Yes;
    LockoutFeature feature(window_, store_, prompt_, nullptr, nullptr);
    EXPECT_TRUE(feature.ensureOpen());
    EXPECT_EQ(prompt_.shown.size(), 1u);
    EXPECT_TRUE(feature.path().endsWith(QStringLiteral("lockouts-2.sqlite")));
    EXPECT_EQ(store_.get("LockoutFile"), feature.path().toStdString());
    EXPECT_TRUE(feature.live().available());
    std::ifstream in(path_);
    std::string kept((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(kept, "not a database, and not ours to spoil");
}

// A fix as a receiver gives it: fresh and precise, heading east.
class StoredFix : public CurrentFix {
public:
    // The fix is half a second old with an error of 5; tests raise ageSeconds or reset fix to
    // model a stale or missing fix.
    StoredFix() {
        Observation here;
        here.place = {50.0, 8.5};
        here.heading = 90;
        here.error = 5;
        here.fixTime = 1.8e9;
        here.ageSeconds = 0.5;
        fix = here;
    }
    std::optional<Observation> Now() const override { return fix; }
    std::optional<Observation> fix;
};

// The tray's "Lock Out Current Alert" is offered during an alert with a
// fresh fix only: a receiver gone quiet leaves its last fix behind.
TEST_F(LockoutFeatureTest, LockOutCurrentAlertIsOfferedOnlyWithAFreshFix) {
    QMenu popup;
    LockoutFeature feature(window_, store_, prompt_, nullptr, nullptr, &popup);
    StoredFix fix;
    feature.setFixSource(&fix);
    QAction* item = popup.findChild<QAction*>(QStringLiteral("lockOutCurrentAlertAction"));
    ASSERT_TRUE(item);
    auto offered = [&] {
        // Emitting aboutToShow lets the feature decide the item's visibility, as it would before a
        // real popup opens.
        emit popup.aboutToShow();
        return item->isVisible();
    };
    EXPECT_FALSE(offered()) << "no alert";
    DisplayState k;
    k.Band.at(kK) = true;
    feature.live().AlertBegan(k, true);
    // AlertBegan may learn a place, so later counts are compared with this size, not with zero.
    const std::size_t learned = feature.engine().size();
    EXPECT_TRUE(offered());
    // At 30 seconds old the item is hidden, and triggering it anyway must add no lockout.
    fix.fix->ageSeconds = 30;
    EXPECT_FALSE(offered()) << "the fix is half a minute old";
    item->trigger();
    EXPECT_EQ(feature.engine().size(), learned) << "nothing made where the car was";
    fix.fix.reset();
    EXPECT_FALSE(offered());
    // fix is declared after feature and is destroyed first, so the feature must drop its pointer
    // to it here.
    feature.setFixSource(nullptr);
}

// A write that fails while an alert begins (another program holds the
// file) switches lockouts off at once, but is told only after the alert's
// start has returned: a message box there would hold the pulse, and let
// the port's events run inside the alert's start.
TEST_F(LockoutFeatureTest, AFailedWriteIsToldAfterTheAlertsStartHasReturned) {
    LockoutFeature feature(window_, store_, prompt_, nullptr, nullptr);
    StoredFix fix;
    feature.setFixSource(&fix);
    ASSERT_TRUE(feature.live().available());
    sqlite3* other = nullptr;
    // BEGIN IMMEDIATE on a second connection takes SQLite's write lock, so the write AlertBegan
    // attempts fails.
    ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    DisplayState k;
    k.Band.at(kK) = true;
    feature.live().AlertBegan(k, true);  // learns a place: a write
    EXPECT_TRUE(prompt_.shown.empty()) << "told inside the alert's start";
    // Lockouts are switched off at once, but the message comes only when the event loop runs,
    // which WaitUntil provides.
    EXPECT_FALSE(feature.live().available());
    EXPECT_TRUE(test::WaitUntil([&] { return !prompt_.shown.empty(); }));
    ASSERT_EQ(prompt_.shown.size(), 1u);
    EXPECT_NE(prompt_.shown[0].text.find("could not be saved"), std::string::npos);
    // The alert is ended before the lock is released and the second connection closed; the fix
    // source is cleared because fix dies before feature.
    feature.live().AlertEnded();
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    feature.setFixSource(nullptr);
}

}  // namespace
}  // namespace veltra::lockouts

// The lockouts file: what is written comes back, the user's file is never
// spoilt, and a program killed mid-write loses at most that write.

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "lockouts/lockout_db.h"

namespace veltra::lockouts {
namespace {

namespace fs = std::filesystem;

// Reads the whole file as raw bytes, so a byte-for-byte comparison can show that a failed open
// left the file untouched.
std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Builds a lockout purely from its id, so a test can rebuild the exact expected value after a
// reopen. Every field varies with the id, so rows that come back mixed up show. For example, id 3
// gives band K (odd id), no heading (3 % 3 is 0), origin Learned, 3 passes and unlocked. Id 4
// gives X, heading 4 and locked.
Lockout Sample(std::int64_t id) {
    Lockout l;
    l.id = id;
    l.band = id % 2 ? kK : kX;
    l.place = {47.0 + id * 1e-4, 8.0 - id * 1e-4};
    if (id % 3) {
        l.heading = static_cast<double>(id % 360);
    }
    l.origin = id % 5 ? Origin::Learned : Origin::User;
    l.passes = static_cast<int>(id % 7);
    l.cleanPasses = 1;
    l.firstSeen = 1.8e9 + id;
    l.lastSeen = 1.8e9 + 2 * id;
    // A quarter second before lastSeen, so the stored value must keep fractions of a second to
    // compare equal.
    l.lastCounted = 1.8e9 + 2 * id - 0.25;
    l.locked = id % 4 == 0;
    return l;
}

// Gives each test its own database path under a private temporary folder, plus helpers to open it
// as this code does and as a foreign connection would.
class LockoutDbTest : public ::testing::Test {
protected:
    // The folder name carries the process id and the test name, so concurrent runs and separate
    // tests never share a file, and leftovers from an earlier run are removed first. The database
    // sits inside a subfolder that does not exist yet, so a successful Open also shows that it
    // creates that folder.
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("lockouts_db_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        path = (dir / "Veltrascope" / "lockouts.sqlite").string();
    }
    void TearDown() override { fs::remove_all(dir); }
    // The result and the reported problem must agree: a null database must come with a problem,
    // and a real one with DbProblem::None; detail is printed when they disagree.
    std::unique_ptr<LockoutDb> Open() {
        auto db = LockoutDb::Open(path, problem, detail);
        EXPECT_EQ(db != nullptr, problem == DbProblem::None) << detail;
        return db;
    }
    // Another program's connection to the same file.
    sqlite3* Other() {
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        return db;
    }
    fs::path dir;
    std::string path;
    DbProblem problem = DbProblem::None;
    std::string detail;
};

// Saves twelve samples, overwrites id 3 and removes id 7, then closes by leaving the scope. A
// fresh open must return ids 1 to 12 without 7, in id order, since the vectors are compared
// element by element. After RemovedAll, the next opening must find nothing.
TEST_F(LockoutDbTest, EveryChangeComesBackAfterReopening) {
    {
        auto db = Open();
        ASSERT_TRUE(db);
        LockoutEngine engine{db.get()};
        for (int id = 1; id <= 12; ++id) {
            Lockout l = Sample(id);
            engine.Load({l});
            db->Saved(l);
        }
        db->Saved(Sample(3));  // a change to one already there
        db->Removed(7);
    }
    auto db = Open();
    ASSERT_TRUE(db);
    std::vector<Lockout> expected;
    for (int id = 1; id <= 12; ++id) {
        if (id != 7) {
            expected.push_back(Sample(id));
        }
    }
    EXPECT_EQ(db->LoadAll(), expected);
    db->RemovedAll();
    EXPECT_TRUE(Open()->LoadAll().empty());
}

// Looks at the file through a separate connection, so the journal mode and version row are those
// actually on disk.
TEST_F(LockoutDbTest, TheFileIsInWalModeWithASchemaVersion) {
    ASSERT_TRUE(Open());
    sqlite3* other = Other();
    char** rows = nullptr;
    int n = 0;
    int cols = 0;
    ASSERT_EQ(sqlite3_get_table(other,
                                "SELECT (SELECT journal_mode FROM pragma_journal_mode),"
                                " (SELECT group_concat(version) FROM schema_version)",
                                &rows, &n, &cols, nullptr),
              SQLITE_OK);
    // sqlite3_get_table puts the column names first, so with two columns rows[2] and rows[3] are
    // the first data row. A version list of "1" means exactly one row, holding 1; two rows would
    // read "1,1".
    ASSERT_EQ(n, 1);
    EXPECT_STREQ(rows[2], "wal");
    EXPECT_STREQ(rows[3], "1");
    sqlite3_free_table(rows);
    sqlite3_close(other);
    // Opening an existing file must not insert the version again; in this single-column result,
    // rows[0] is the column name and rows[1] the count.
    ASSERT_TRUE(Open()) << "a second opening adds no second version row";
    other = Other();
    ASSERT_EQ(
        sqlite3_get_table(other, "SELECT count(*) FROM schema_version", &rows, &n, &cols, nullptr),
        SQLITE_OK);
    EXPECT_STREQ(rows[1], "1");
    sqlite3_free_table(rows);
    sqlite3_close(other);
}

TEST_F(LockoutDbTest, ADamagedOrNewerFileIsToldAndLeftAsItIs) {
    // Only the folder is made; the path itself then gets plain text that is not an SQLite file.
    fs::create_directories(fs::path(path).parent_path());
    {
        std::ofstream out(path, std::ios::binary);
        out << "these are my notes, not a database\n" << std::string(5000, 'x');
    }
    const std::string before = Slurp(path);
    EXPECT_EQ(LockoutDb::Open(path, problem, detail), nullptr);
    EXPECT_EQ(problem, DbProblem::Corrupt);
    // Besides the bytes staying the same, no write-ahead log may appear beside the file, which
    // would show that the open had begun writing to it.
    EXPECT_TRUE(Slurp(path) == before) << "the damaged file was changed";
    EXPECT_FALSE(fs::exists(path + "-wal"));

    // Second case: a valid SQLite file made by a plain connection, whose schema_version holds 2
    // rather than the 1 this code writes. Open must refuse it as Newer, leave its bytes alone, and
    // ProblemText must say so.
    fs::remove(path);
    sqlite3* other = Other();
    ASSERT_EQ(sqlite3_exec(other,
                           "CREATE TABLE schema_version(version INTEGER);"
                           "INSERT INTO schema_version VALUES(2);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(other);
    const std::string newer = Slurp(path);
    EXPECT_EQ(LockoutDb::Open(path, problem, detail), nullptr);
    EXPECT_EQ(problem, DbProblem::Newer);
    EXPECT_TRUE(Slurp(path) == newer) << "the newer file was changed";
    EXPECT_NE(ProblemText(problem, path, detail).find("newer version"), std::string::npos);
}

// In EXCLUSIVE locking mode SQLite keeps its lock after the commit until the connection closes, so
// Open meets a held file and must report Locked. Once the other connection closes, a fresh open
// succeeds.
TEST_F(LockoutDbTest, AFileAnotherProgramHoldsIsToldAsLocked) {
    ASSERT_TRUE(Open());
    sqlite3* other = Other();
    ASSERT_EQ(sqlite3_exec(other,
                           "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;"
                           " INSERT INTO schema_version VALUES(1); COMMIT;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    EXPECT_EQ(LockoutDb::Open(path, problem, detail), nullptr);
    EXPECT_EQ(problem, DbProblem::Locked) << detail;
    sqlite3_close(other);
    EXPECT_TRUE(Open());
}

// A plain file where the folder should be makes creating the folder fail, which must be reported
// as Unwritable rather than as a damaged file.
TEST_F(LockoutDbTest, AFolderThatCannotBeMadeIsUnwritable) {
    fs::create_directories(dir);
    std::ofstream(dir / "Veltrascope") << "a file where the folder should be";
    EXPECT_EQ(LockoutDb::Open(path, problem, detail), nullptr);
    EXPECT_EQ(problem, DbProblem::Unwritable);
}

// After one good save, another connection holds the write lock (BEGIN IMMEDIATE), so the next
// write fails. The three calls made while it is held must call onFailure only once, and failed()
// stays true. Even after the lock is released, the save of 4 is not written, and the removal of 1
// never happened: reopening finds sample 1 alone.
TEST_F(LockoutDbTest, AFailedWriteIsToldOnceAndNothingMoreIsWritten) {
    auto db = Open();
    ASSERT_TRUE(db);
    int told = 0;
    db->onFailure = [&](const std::string&) { ++told; };
    db->Saved(Sample(1));
    sqlite3* other = Other();
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    db->Saved(Sample(2));
    db->Saved(Sample(3));
    db->Removed(1);
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(db->failed());
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    db->Saved(Sample(4));
    db.reset();
    EXPECT_EQ(Open()->LoadAll(), std::vector<Lockout>{Sample(1)});
}

// SaveAll returns whether the whole batch committed. With the write lock held elsewhere, the
// second batch fails and neither 3 nor 4 is stored, while the first batch stays intact.
TEST_F(LockoutDbTest, AnImportIsAllOrNothing) {
    auto db = Open();
    ASSERT_TRUE(db);
    EXPECT_TRUE(db->SaveAll({Sample(1), Sample(2)}));
    sqlite3* other = Other();
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_FALSE(db->SaveAll({Sample(3), Sample(4)}));
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(db->LoadAll(), (std::vector<Lockout>{Sample(1), Sample(2)}));
}

// Of three lockouts, the laser one is refused, so taken is 2, and what reaches the file equals the
// engine's own list.
TEST_F(LockoutDbTest, AnImportThroughTheEngineIsOneTransaction) {
    auto db = Open();
    ASSERT_TRUE(db);
    LockoutEngine engine{db.get()};
    Lockout laser = Sample(9);
    laser.band = kLaser;
    EXPECT_EQ(engine.AddAll({Sample(1), laser, Sample(2)}).taken, 2u);
    const auto stored = db->LoadAll();
    EXPECT_EQ(stored, engine.All());
    EXPECT_EQ(stored.size(), 2u);
}

// A forked child saves samples 1, 2, 3 and so on without end, writing each id into a pipe only
// after Saved returned and failed() stayed false. The parent reads until at least 300 are
// acknowledged, kills the child with SIGKILL, and then drains what is left in the pipe. The
// reopened file must hold every acknowledged sample in order, and at most one more: the save under
// way at the kill.
TEST_F(LockoutDbTest, AKillAtAnyMomentLosesAtMostTheChangeInFlight) {
    ASSERT_TRUE(Open());
    int acks[2];
    ASSERT_EQ(::pipe(acks), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves with _exit, so the forked copy of the test runner runs no destructors or
    // exit handlers. Code 1 means a write failed and code 2 that Open failed; either is a normal
    // exit, which the WIFSIGNALED check then rejects.
    if (child == 0) {
        ::close(acks[0]);
        DbProblem p;
        std::string d;
        auto db = LockoutDb::Open(path, p, d);
        for (std::int64_t id = 1; db; ++id) {
            db->Saved(Sample(id));
            if (db->failed() || ::write(acks[1], &id, sizeof id) != sizeof id) {
                ::_exit(1);
            }
        }
        ::_exit(2);
    }
    ::close(acks[1]);
    std::int64_t acked = 0;
    // Read acknowledgements until well into the writes, kill, then take
    // those still in the pipe: each was committed before it was sent.
    while (acked < 300 && ::read(acks[0], &acked, sizeof acked) == sizeof acked) {
    }
    ::kill(child, SIGKILL);
    // With the child dead and the parent's write end already closed, read returns 0 after the last
    // buffered id, which ends this loop.
    for (std::int64_t id; ::read(acks[0], &id, sizeof id) == sizeof id;) {
        acked = id;
    }
    ::close(acks[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    // If the child stopped early, the first loop ended below 300 acknowledgements, and this check
    // catches it.
    ASSERT_GE(acked, 300);

    auto db = Open();
    ASSERT_TRUE(db) << detail;
    const auto all = db->LoadAll();
    // Samples are checked by position, which relies on LoadAll returning rows in id order.
    ASSERT_GE(static_cast<std::int64_t>(all.size()), acked);
    ASSERT_LE(static_cast<std::int64_t>(all.size()), acked + 1);
    for (std::int64_t id = 1; id <= acked; ++id) {
        ASSERT_EQ(all[static_cast<std::size_t>(id - 1)], Sample(id));
    }
}

// An absolute XDG_DATA_HOME is used as the base, while a relative one is ignored in favour of
// HOME/.local/share. Both variables are restored before the second part. With lockouts.sqlite and
// lockouts-2.sqlite both present, NewPathBeside skips the taken -2 and offers -3.
TEST(LockoutPathTest, TheFileLivesInTheUsersDataFolderAndANewOneBesideIt) {
    const char* saved = std::getenv("XDG_DATA_HOME");
    const std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::setenv("XDG_DATA_HOME", "/data/home", 1);
    EXPECT_EQ(DefaultLockoutPath(), "/data/home/Veltrascope/lockouts.sqlite");
    ::setenv("XDG_DATA_HOME", "relative", 1);
    ::setenv("HOME", "/home/driver", 1);
    EXPECT_EQ(DefaultLockoutPath(), "/home/driver/.local/share/Veltrascope/lockouts.sqlite");
    if (saved) {
        ::setenv("XDG_DATA_HOME", saved, 1);
    } else {
        ::unsetenv("XDG_DATA_HOME");
    }
    ::setenv("HOME", savedHome.c_str(), 1);
    const fs::path dir = fs::temp_directory_path() / ("beside_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "lockouts.sqlite") << "x";
    std::ofstream(dir / "lockouts-2.sqlite") << "x";
    EXPECT_EQ(NewPathBeside((dir / "lockouts.sqlite").string()),
              (dir / "lockouts-3.sqlite").string());
    fs::remove_all(dir);
}

// A name beside that cannot even be looked at (a folder the user may not
// read, or, as here, a name too long for the file system) is offered all the
// same: opening it then fails and says why, instead of the search going on.
TEST(LockoutPathTest, ANameThatCannotBeLookedAtIsOfferedAndThenToldAsUnwritable) {
    // A 300-character stem makes every name in this folder unusable. The first open fails;
    // NewPathBeside still returns the -2 name, and opening that reports Unwritable.
    const fs::path dir = fs::temp_directory_path() / ("beside_long_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string stem(300, 'n');
    const std::string path = (dir / (stem + ".sqlite")).string();
    DbProblem problem = DbProblem::None;
    std::string detail;
    EXPECT_EQ(LockoutDb::Open(path, problem, detail), nullptr);
    const std::string beside = NewPathBeside(path);
    EXPECT_EQ(beside, (dir / (stem + "-2.sqlite")).string());
    EXPECT_EQ(LockoutDb::Open(beside, problem, detail), nullptr);
    EXPECT_EQ(problem, DbProblem::Unwritable);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace veltra::lockouts

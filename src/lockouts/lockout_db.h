#pragma once
// The lockouts on disk: an SQLite file in WAL mode, every change in a
// transaction of its own, so a program killed at any moment loses at most
// the change it was writing. A table "schema_version" says which layout
// the file has, for later versions to migrate.
//
// The file is the user's: nothing here ever deletes or overwrites one that
// cannot be used (locked by another program, damaged, read-only, or from a
// newer version). The caller is told what is wrong, once, and goes on
// without lockouts; NewPathBeside names a fresh file to start instead.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "lockouts/lockout_engine.h"

struct sqlite3;

namespace veltra::lockouts {

enum class DbProblem { None, Locked, Corrupt, Unwritable, Newer };

class LockoutDb : public LockoutSink {
public:
    static constexpr int kSchemaVersion = 1;

    // Opens or creates the file (and its folder). On a problem, returns
    // nothing and says what in `problem` and `detail`.
    static std::unique_ptr<LockoutDb> Open(const std::string& path, DbProblem& problem,
                                           std::string& detail);
    ~LockoutDb() override;
    LockoutDb(const LockoutDb&) = delete;
    LockoutDb& operator=(const LockoutDb&) = delete;

    // Every lockout the file holds; rows that make no sense are skipped.
    std::vector<Lockout> LoadAll() const;

    void Saved(const Lockout& lockout) override;
    void Removed(std::int64_t id) override;
    void RemovedAll() override;
    void SavedAll(const std::vector<Lockout>& lockouts) override;
    // Many at once (an import): one transaction, all or nothing.
    bool SaveAll(const std::vector<Lockout>& lockouts);

    // A write failed (the disk is full, another program took the lock):
    // the first failure is told through onFailure; later changes are not
    // written, so the file keeps what it had.
    std::function<void(const std::string&)> onFailure;
    bool failed() const { return failed_; }

private:
    explicit LockoutDb(sqlite3* db) : db_(db) {}
    bool Exec(const char* sql);
    bool Write(const Lockout& lockout);
    void Fail();

    sqlite3* db_;
    bool failed_ = false;
};

// "$XDG_DATA_HOME/Veltrascope/lockouts.sqlite", with ~/.local/share when
// XDG_DATA_HOME is unset or not absolute.
std::string DefaultLockoutPath();
// A name beside `path` that no file has yet: "lockouts-2.sqlite", "-3" ...
// (or the first that cannot be looked at, for opening it to tell why).
std::string NewPathBeside(const std::string& path);
// "The lockouts file ... is ..." for people.
std::string ProblemText(DbProblem problem, const std::string& path, const std::string& detail);

}  // namespace veltra::lockouts

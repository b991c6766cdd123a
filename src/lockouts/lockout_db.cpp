/*
 * Keeps the engine's lockouts in an SQLite file. Open checks the file before changing it
 * (openable, writable, intact, schema version no newer), then sets WAL mode and creates the tables
 * in one transaction; only then is a LockoutDb returned. LoadAll reads the rows back for the
 * engine. Saved, Removed, RemovedAll and SavedAll write each change as the engine's sink. The
 * first failed write sets failed_, which stops all later writes. SaveAll writes an import in one
 * transaction.
 */
#include "lockouts/lockout_db.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace veltra::lockouts {

namespace {

// The heading column alone may be NULL, which means every direction. Band and origin are stored as
// text. IF NOT EXISTS lets a reopened file keep its rows.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS schema_version(version INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS lockouts("
    " id INTEGER PRIMARY KEY, band TEXT NOT NULL,"
    " latitude REAL NOT NULL, longitude REAL NOT NULL, heading REAL,"
    " origin TEXT NOT NULL, passes INTEGER NOT NULL, clean_passes INTEGER NOT NULL,"
    " first_seen REAL NOT NULL, last_seen REAL NOT NULL, last_counted REAL NOT NULL,"
    " locked INTEGER NOT NULL);";

// The mask reduces an extended result code to its primary one, because extended codes are switched
// on in Open. Any code not listed, such as SQLITE_READONLY or SQLITE_CANTOPEN, is reported as
// Unwritable.
DbProblem ProblemOf(int code) {
    switch (code & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return DbProblem::Locked;
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return DbProblem::Corrupt;
        default:
            return DbProblem::Unwritable;
    }
}

// One statement, stepped to its end; the first row's first column as text.
int Query(sqlite3* db, const char* sql, std::string* first = nullptr) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    // Steps until the statement gives something other than a row. A failed prepare skips the loop
    // and its code is returned. The caller must pass an empty string to receive the first row.
    while (rc == SQLITE_OK || rc == SQLITE_ROW) {
        rc = sqlite3_step(st);
        if (rc == SQLITE_ROW && first && first->empty()) {
            const auto* text = sqlite3_column_text(st, 0);
            *first = text ? reinterpret_cast<const char*>(text) : "";
        }
    }
    sqlite3_finalize(st);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

}  // namespace

std::unique_ptr<LockoutDb> LockoutDb::Open(const std::string& path, DbProblem& problem,
                                           std::string& detail) {
    // Both outputs are reset first, so a success leaves None and an empty detail.
    problem = DbProblem::None;
    detail.clear();
    std::error_code ec;
    // An error here is ignored. If the folder cannot be made, the open below fails and its message
    // says why.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    sqlite3* db = nullptr;
    int rc =
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // The handle is closed even when open failed, since it may still have been allocated. Its
    // message is preferred over the bare code text when it exists.
    auto fail = [&](int code) -> std::unique_ptr<LockoutDb> {
        problem = ProblemOf(code);
        detail = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
        sqlite3_close(db);
        return nullptr;
    };
    if (rc != SQLITE_OK) {
        return fail(rc);
    }
    sqlite3_extended_result_codes(db, 1);
    // Waits up to 250 ms for another connection's lock before giving up with SQLITE_BUSY.
    sqlite3_busy_timeout(db, 250);
    // A file that opened read-only, for example because of its permissions, is reported as
    // Unwritable.
    if (sqlite3_db_readonly(db, "main") == 1) {
        return fail(SQLITE_READONLY);
    }
    // Reading the header first: a file that is not a database (or is
    // damaged) is found before anything is written to it.
    std::string check;
    if ((rc = Query(db, "PRAGMA quick_check", &check)) != SQLITE_OK) {
        return fail(rc);
    }
    // An intact file gives the single row "ok". Otherwise the first problem quick_check names
    // becomes the detail.
    if (check != "ok") {
        problem = DbProblem::Corrupt;
        detail = check;
        sqlite3_close(db);
        return nullptr;
    }
    // A file from a newer version is left exactly as it is: its version
    // is read before anything (even the journal mode) is changed.
    std::string version;
    std::string known;
    rc = Query(db,
               "SELECT count(*) FROM sqlite_master"
               " WHERE type = 'table' AND name = 'schema_version'",
               &known);
    // The count comes back as text. "0" means there is no version table, so version stays empty
    // and the file is treated as new.
    if (rc == SQLITE_OK && known != "0") {
        rc = Query(db, "SELECT max(version) FROM schema_version", &version);
    }
    if (rc != SQLITE_OK) {
        return fail(rc);
    }
    // atoi of an empty version, including a NULL max from an empty table, is 0 and passes. A
    // stored "2" is greater than 1 and gives Newer.
    if (std::atoi(version.c_str()) > kSchemaVersion) {
        problem = DbProblem::Newer;
        detail = "schema version " + version;
        sqlite3_close(db);
        return nullptr;
    }
    std::string mode;
    if ((rc = Query(db, "PRAGMA journal_mode=WAL", &mode)) != SQLITE_OK) {
        return fail(rc);
    }
    if (mode != "wal") {
        return fail(SQLITE_CANTOPEN);
    }
    // In WAL mode NORMAL keeps every committed change through a crash of
    // the program (only a power cut may take the last ones back), without
    // a wait for the disk at every alert.
    if ((rc = Query(db, "PRAGMA synchronous=NORMAL")) != SQLITE_OK ||
        (rc = Query(db, "BEGIN IMMEDIATE")) != SQLITE_OK) {
        // BEGIN IMMEDIATE takes the write lock first, so the tables and the first version row are
        // committed together or not at all.
        return fail(rc);
    }
    rc = sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK && version.empty()) {
        rc = Query(db, "INSERT INTO schema_version(version) VALUES(1)");
    }
    if (rc != SQLITE_OK) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return fail(rc);
    }
    if ((rc = Query(db, "COMMIT")) != SQLITE_OK) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return fail(rc);
    }
    // The constructor is private, so a LockoutDb exists only after every check above has passed.
    return std::unique_ptr<LockoutDb>(new LockoutDb(db));
}

LockoutDb::~LockoutDb() {
    sqlite3_close(db_);
}

// A failed prepare, or a step that ends in an error, just ends the list. Rows come back in id
// order. A row with an unknown or laser band, an invalid place or a non-finite heading is read and
// then dropped.
std::vector<Lockout> LockoutDb::LoadAll() const {
    std::vector<Lockout> all;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_,
                           "SELECT id, band, latitude, longitude, heading, origin, passes,"
                           " clean_passes, first_seen, last_seen, last_counted, locked"
                           " FROM lockouts ORDER BY id",
                           -1, &st, nullptr) != SQLITE_OK) {
        return all;
    }
    while (sqlite3_step(st) == SQLITE_ROW) {
        Lockout l;
        l.id = sqlite3_column_int64(st, 0);
        const auto* band = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        const auto parsed = BandFromName(band ? band : "");
        l.place = {sqlite3_column_double(st, 2), sqlite3_column_double(st, 3)};
        if (sqlite3_column_type(st, 4) != SQLITE_NULL) {
            l.heading = sqlite3_column_double(st, 4);
        }
        const auto* origin = reinterpret_cast<const char*>(sqlite3_column_text(st, 5));
        // Only the exact text "user" gives User; anything else, NULL included, gives Learned.
        l.origin = origin && std::string_view(origin) == "user" ? Origin::User : Origin::Learned;
        l.passes = sqlite3_column_int(st, 6);
        l.cleanPasses = sqlite3_column_int(st, 7);
        l.firstSeen = sqlite3_column_double(st, 8);
        l.lastSeen = sqlite3_column_double(st, 9);
        l.lastCounted = sqlite3_column_double(st, 10);
        l.locked = sqlite3_column_int(st, 11) != 0;
        if (!parsed || *parsed == kLaser || !IsValidPlace(l.place) ||
            (l.heading && !std::isfinite(*l.heading))) {
            continue;
        }
        l.band = *parsed;
        all.push_back(l);
    }
    sqlite3_finalize(st);
    return all;
}

bool LockoutDb::Write(const Lockout& l) {
    sqlite3_stmt* st = nullptr;
    // INSERT OR REPLACE keys on id, so saving an existing id overwrites its row and one statement
    // serves both new and changed lockouts.
    int rc = sqlite3_prepare_v2(
        db_,
        "INSERT OR REPLACE INTO lockouts(id, band, latitude, longitude, heading, origin,"
        " passes, clean_passes, first_seen, last_seen, last_counted, locked)"
        " VALUES(?,?,?,?,?,?,?,?,?,?,?,?)",
        -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        const std::string band(BandName(l.band));
        sqlite3_bind_int64(st, 1, l.id);
        // The band text is copied because band is a local string. The origin text is a literal, so
        // it can be bound as static.
        sqlite3_bind_text(st, 2, band.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(st, 3, l.place.latitude);
        sqlite3_bind_double(st, 4, l.place.longitude);
        if (l.heading) {
            sqlite3_bind_double(st, 5, *l.heading);
        } else {
            sqlite3_bind_null(st, 5);
        }
        sqlite3_bind_text(st, 6, l.origin == Origin::User ? "user" : "learned", -1, SQLITE_STATIC);
        sqlite3_bind_int(st, 7, l.passes);
        sqlite3_bind_int(st, 8, l.cleanPasses);
        sqlite3_bind_double(st, 9, l.firstSeen);
        sqlite3_bind_double(st, 10, l.lastSeen);
        sqlite3_bind_double(st, 11, l.lastCounted);
        sqlite3_bind_int(st, 12, l.locked ? 1 : 0);
        rc = sqlite3_step(st);
    }
    sqlite3_finalize(st);
    // True only when the step finished. A failed prepare leaves its own code in rc, which is not
    // SQLITE_DONE.
    return rc == SQLITE_DONE;
}

// Reports only the first failure, with SQLite's message at that moment. failed_ then stops every
// later write.
void LockoutDb::Fail() {
    if (!failed_) {
        failed_ = true;
        if (onFailure) {
            onFailure(sqlite3_errmsg(db_));
        }
    }
}

bool LockoutDb::Exec(const char* sql) {
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

void LockoutDb::Saved(const Lockout& lockout) {
    if (!failed_ && !Write(lockout)) {
        Fail();
    }
}

// Deleting an id that has no row still finishes with SQLITE_DONE, so it is not treated as a
// failure.
void LockoutDb::Removed(std::int64_t id) {
    if (failed_) {
        return;
    }
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db_, "DELETE FROM lockouts WHERE id = ?", -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_bind_int64(st, 1, id);
        rc = sqlite3_step(st);
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) {
        Fail();
    }
}

void LockoutDb::RemovedAll() {
    if (!failed_ && !Exec("DELETE FROM lockouts")) {
        Fail();
    }
}

// Unlike SaveAll, this marks the database failed, so later writes stop too.
void LockoutDb::SavedAll(const std::vector<Lockout>& lockouts) {
    if (!failed_ && !SaveAll(lockouts)) {
        Fail();
    }
}

bool LockoutDb::SaveAll(const std::vector<Lockout>& lockouts) {
    // A failed SaveAll returns false without setting failed_. Grouping the writes under one BEGIN
    // means a failure in any of them rolls back every row written before it.
    if (failed_ || !Exec("BEGIN IMMEDIATE")) {
        return false;
    }
    for (const Lockout& l : lockouts) {
        if (!Write(l)) {
            Exec("ROLLBACK");
            return false;
        }
    }
    if (!Exec("COMMIT")) {
        Exec("ROLLBACK");
        return false;
    }
    return true;
}

std::string DefaultLockoutPath() {
    std::filesystem::path base;
    // A relative XDG_DATA_HOME is ignored. With HOME unset too, the path is relative to the
    // working folder: ./.local/share.
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && std::filesystem::path(data).is_absolute()) {
        base = data;
    } else {
        const char* home = std::getenv("HOME");
        base = std::filesystem::path(home ? home : ".") / ".local" / "share";
    }
    return (base / "Veltrascope" / "lockouts.sqlite").string();
}

std::string NewPathBeside(const std::string& path) {
    const std::filesystem::path p(path);
    const std::string stem = p.stem().string();
    const std::string ext = p.extension().string();
    // Numbering starts at 2, so /d/lockouts.sqlite gives /d/lockouts-2.sqlite, then -3 and so on.
    // exists() with an error code returns false on an error.
    for (int n = 2;; ++n) {
        std::string name = stem;
        name.append("-").append(std::to_string(n)).append(ext);
        auto candidate = p.parent_path() / name;
        // A name that cannot be looked at (a folder the user may not read,
        // a name too long) is offered too: opening it fails and says why,
        // where trying the next name would try for ever.
        std::error_code ec;
        if (!std::filesystem::exists(candidate, ec)) {
            return candidate.string();
        }
    }
}

// None gives an empty string. Any other problem gives one sentence, with the detail in parentheses
// when there is one.
std::string ProblemText(DbProblem problem, const std::string& path, const std::string& detail) {
    std::string what;
    switch (problem) {
        case DbProblem::None:
            return "";
        case DbProblem::Locked:
            what = "is in use by another program";
            break;
        case DbProblem::Corrupt:
            what = "is damaged";
            break;
        case DbProblem::Unwritable:
            what = "cannot be written";
            break;
        case DbProblem::Newer:
            what = "was written by a newer version of Veltra Scope";
            break;
    }
    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on a chain of +.
    std::string text = "The lockouts file ";
    text.append(path).append(" ").append(what);
    if (!detail.empty()) {
        text.append(" (").append(detail).append(")");
    }
    text.append(". Until this is mended, lockouts mute nothing and every alert sounds.");
    return text;
}

}  // namespace veltra::lockouts

/*
 * Wraps one SQLite connection and its prepared statements, turning error codes into StoreError. A
 * statement from Prepare is used as Reset, one Bind per parameter, then Step until it returns
 * false, with Text and Int reading the current row. The statement owns its sqlite3_stmt but only
 * points to its database, which must outlive it.
 */
#include "services/server/Sqlite.h"

#include <sqlite3.h>

namespace ta::services {

SqliteDatabase::SqliteDatabase(const std::string& path) {
    // NOMUTEX leaves out SQLite's own lock on the connection, hence the rule that the owner
    // serialises calls.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        // The message is copied before the close because its text belongs to the handle. A
        // constructor that throws gets no destructor call, so the handle is closed here.
        const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw StoreError("cannot open database " + path + ": " + message);
    }
    // Waits up to 5000 ms for another connection's lock before a call fails as busy.
    sqlite3_busy_timeout(db_, 5000);
}

SqliteDatabase::~SqliteDatabase() {
    sqlite3_close(db_);
}

void SqliteDatabase::Execute(const char* sql) {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) Fail("statement failed");
}

SqliteStatement SqliteDatabase::Prepare(const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) != SQLITE_OK) Fail("prepare failed");
    return SqliteStatement(*this, statement);
}

void SqliteDatabase::Fail(const char* what) const {
    throw StoreError(std::string("database ") + what + ": " + sqlite3_errmsg(db_));
}

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(statement_);
}

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : db_(other.db_), statement_(other.statement_) {
    // Finalizing null does nothing, so only the new owner frees the statement.
    other.statement_ = nullptr;
}

SqliteStatement& SqliteStatement::Reset() {
    // The result is ignored because it repeats the error of the last step, which Step has already
    // thrown.
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
    return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the view need not live until Step.
    if (sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) !=
        SQLITE_OK)
        db_->Fail("bind failed");
    return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, ByteView blob) {
    if (sqlite3_bind_blob(statement_, index, blob.data(), static_cast<int>(blob.size()), SQLITE_TRANSIENT) !=
        SQLITE_OK)
        db_->Fail("bind failed");
    return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, std::int64_t value) {
    if (sqlite3_bind_int64(statement_, index, value) != SQLITE_OK) db_->Fail("bind failed");
    return *this;
}

bool SqliteStatement::Step() {
    const int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    db_->Fail("step failed");
}

std::string SqliteStatement::Text(int column) const {
    // The text is fetched before its length, since the fetch may convert the value. A NULL column
    // gives an empty string.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column))) : "";
}

std::int64_t SqliteStatement::Int(int column) const {
    return sqlite3_column_int64(statement_, column);
}

}  // namespace ta::services

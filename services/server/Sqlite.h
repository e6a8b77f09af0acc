#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "services/protocol/Bytes.h"

struct sqlite3;
struct sqlite3_stmt;

namespace ta::services {

class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SqliteStatement;

// One connection. Not thread-safe by itself: its owner serialises the calls.
class SqliteDatabase {
public:
    explicit SqliteDatabase(const std::string& path);
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    // Only for fixed SQL text: values always go through SqliteStatement's Bind.
    void Execute(const char* sql);
    SqliteStatement Prepare(const char* sql);
    [[noreturn]] void Fail(const char* what) const;

private:
    sqlite3* db_ = nullptr;
};

class SqliteStatement {
public:
    SqliteStatement(SqliteDatabase& db, sqlite3_stmt* statement) : db_(&db), statement_(statement) {}
    ~SqliteStatement();
    SqliteStatement(SqliteStatement&& other) noexcept;
    SqliteStatement& operator=(SqliteStatement&&) = delete;

    // Clears earlier bindings and results; parameters count from 1.
    SqliteStatement& Reset();
    SqliteStatement& Bind(int index, std::string_view text);
    SqliteStatement& Bind(int index, ByteView blob);
    SqliteStatement& Bind(int index, std::int64_t value);
    // True while a row is there to read.
    bool Step();
    std::string Text(int column) const;
    std::int64_t Int(int column) const;

private:
    SqliteDatabase* db_;
    sqlite3_stmt* statement_;
};

}  // namespace ta::services

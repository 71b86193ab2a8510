// SQLite's authorizer of the data set's own connections, on its own: every statement the text
// check refuses is refused here too, and quoting a function's name gains nothing.
#include "kolvex/data/sqlauthorizer_p.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

namespace {

using vq::data::SqliteAuthorize;
using vq::data::TSqlAuthorization;

// Prepares statements on an in-memory SQLite database with the authorizer installed and compares
// the refusal it recorded with the expected text. SetUp creates and fills the tables before it
// installs the authorizer, which would refuse those same CREATE and INSERT statements afterwards.
// The authorizer writes into the fixture's one FState, so Prepare clears it first and no refusal
// carries over from an earlier statement. No statement is ever stepped: SQLite calls the
// authorizer while it compiles, so preparing is enough.
class SqliteAuthorizerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(sqlite3_open(":memory:", &FDb), SQLITE_OK);
        for (const char* sql : {"CREATE TABLE people (id INTEGER, name TEXT)",
                                "INSERT INTO people VALUES (1, 'a')", "CREATE TABLE log (x)"})
            ASSERT_EQ(sqlite3_exec(FDb, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
        sqlite3_set_authorizer(FDb, &SqliteAuthorize, &FState);
    }
    void TearDown() override { sqlite3_close(FDb); }

    // The refusal, or "" when the statement was prepared.
    std::string Prepare(const char* sql) {
        FState = {};
        sqlite3_stmt* stmt = nullptr;
        const int rc = sqlite3_prepare_v2(FDb, sql, -1, &stmt, nullptr);
        // After a failed prepare stmt is null, and finalizing null does nothing, so success and
        // failure share this call.
        sqlite3_finalize(stmt);
        // A refusal recorded for a statement that compiled, and a failure without a refusal, both
        // come back with a prefix of their own. Neither can equal an expected text, so a plain
        // syntax error does not pass for a refusal.
        if (rc == SQLITE_OK) return FState.Refusal.empty() ? "" : "prepared, yet " + FState.Refusal;
        return FState.Refusal.empty() ? std::string("failed otherwise: ") + sqlite3_errmsg(FDb)
                                      : FState.Refusal;
    }

    sqlite3* FDb = nullptr;
    TSqlAuthorization FState;
};

TEST_F(SqliteAuthorizerTest, RefusesWhatTheTextCheckRefusesAndWhatQuotingHides) {
    const std::string writes = "Only queries that read are allowed; SQLite refused ";
    const std::string pointer = "The function fts3_tokenizer() is not allowed";
    // Refusal names the first action that was denied. SQLite asks about the write to its schema
    // table first, hence INSERT for CREATE TABLE and DELETE for DROP TABLE.
    struct Row {
        const char* Sql;
        std::string Refusal;
    } rows[] = {
        {"INSERT INTO people (id) VALUES (9)", writes + "INSERT"},
        {"DELETE FROM people", writes + "DELETE"},
        {"update people set name = 'x'", writes + "UPDATE"},
        {"WITH t AS (SELECT 1) DELETE FROM people", writes + "DELETE"},
        {"PRAGMA user_version = 5", writes + "PRAGMA"},
        {"ATTACH 'other.sqlite' AS o", writes + "ATTACH"},
        {"CREATE TABLE copy AS SELECT * FROM people", writes + "INSERT"},
        {"DROP TABLE log", writes + "DELETE"},
        {"BEGIN", writes + "a transaction"},
        {"SELECT hex(fts3_tokenizer('simple'))", pointer},
        {"SELECT hex(\"fts3_tokenizer\"('simple'))", pointer},
        {"SELECT hex(`fts3_tokenizer`('simple'))", pointer},
        {"SELECT hex([fts3_tokenizer]('simple'))", pointer},
        {"SELECT hex(FTS3_Tokenizer('simple'))", pointer},
        {"SELECT load_extension('x')", "The function load_extension() is not allowed"},
        // Reads, functions off the list and recursive queries pass.
        {"SELECT id, upper(name) FROM people WHERE id = 1", ""},
        {"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3) "
         "SELECT i FROM n",
         ""},
        {"SELECT count(*) FROM (SELECT * FROM people)", ""},
    };
    for (const Row& r : rows)
        EXPECT_EQ(Prepare(r.Sql), r.Refusal) << r.Sql;
}

} // namespace

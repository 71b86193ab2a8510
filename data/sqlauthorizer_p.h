// SQLite's own check of what a statement may do, installed on every connection the SQL data set
// opens itself: the text check can be passed by quoting ("fts3_tokenizer"), views and triggers,
// SQLite's authorizer cannot.
#pragma once

#include <string>

namespace vq::data {

// What the authorizer refused first, in the words of the text check ("" while nothing was).
struct TSqlAuthorization {
    std::string Refusal;
};

// SQLite's authorizer callback (sqlite3_set_authorizer): reads, selects, recursive queries and
// functions off the deny list are allowed; everything that writes, attaches, begins a
// transaction or sets a pragma is denied. AState is a TSqlAuthorization.
int SqliteAuthorize(void* AState, int AAction, const char* AArg1, const char* AArg2,
                    const char* ADatabase, const char* ATrigger);

} // namespace vq::data

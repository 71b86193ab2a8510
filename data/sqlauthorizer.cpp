// The authorizer of the SQL data set's own SQLite connections.
#include "kolvex/data/sqlauthorizer_p.h"

#include "kolvex/platform/stringlist.h"

#include <array>
#include <string_view>

namespace vq::data {

namespace {

// The action codes of sqlite3_set_authorizer that a reading query needs.
constexpr int kSqliteRead = 20, kSqliteSelect = 21, kSqliteFunction = 31, kSqliteRecursive = 33;
constexpr int kSqliteOk = 0, kSqliteDeny = 1;

// Functions that reach outside the database or hand out native pointers.
constexpr std::array<std::string_view, 10> kDeniedFunctions = {
    "fts3_tokenizer", "load_extension", "readfile",         "writefile",     "edit",
    "fts5",           "zipfile",        "sqlar_uncompress", "sqlite_dbpage", "lsmode"};

// The statement word of the other action codes, for the message.
std::string_view ActionWord(int AAction) {
    switch (AAction) {
    case 9:
        return "DELETE";
    case 18:
        return "INSERT";
    case 23:
        return "UPDATE";
    case 19:
        return "PRAGMA";
    case 22:
        return "a transaction";
    case 24:
        return "ATTACH";
    case 25:
        return "DETACH";
    case 26:
        return "ALTER";
    case 32:
        return "SAVEPOINT";
    default:
        return AAction >= 1 && AAction <= 17 ? "CREATE or DROP" : "a change";
    }
}

} // namespace

int SqliteAuthorize(void* AState, int AAction, const char* /*AArg1*/, const char* AArg2,
                    const char* /*ADatabase*/, const char* /*ATrigger*/) {
    auto& state = *static_cast<TSqlAuthorization*>(AState);
    auto deny = [&](std::string why) {
        if (state.Refusal.empty()) state.Refusal = std::move(why);
        return kSqliteDeny;
    };
    switch (AAction) {
    case kSqliteRead:
    case kSqliteSelect:
    case kSqliteRecursive:
        return kSqliteOk;
    case kSqliteFunction: {
        const std::string_view name = AArg2 ? AArg2 : "";
        for (std::string_view denied : kDeniedFunctions)
            if (SameText(name, denied))
                return deny("The function " + LowerAscii(name) + "() is not allowed");
        return kSqliteOk;
    }
    default:
        return deny("Only queries that read are allowed; SQLite refused " +
                    std::string(ActionWord(AAction)));
    }
}

} // namespace vq::data

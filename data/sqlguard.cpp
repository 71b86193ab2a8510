// Scanner for parameters and writing statements in SQL text.
#include "kolvex/data/sqlguard_p.h"

#include "kolvex/platform/exception.h"

#include <algorithm>
#include <array>

namespace vq::data {
namespace {

bool IsWordStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}
bool IsWordChar(char c) {
    return IsWordStart(c) || (c >= '0' && c <= '9') || c == '$';
}

std::string Upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// Words that write data, change the schema, the connection or transactions.
constexpr std::array<std::string_view, 30> kWriting = {
    "INSERT", "UPDATE",   "DELETE", "REPLACE",  "MERGE",     "UPSERT", "CREATE",  "DROP",
    "ALTER",  "TRUNCATE", "ATTACH", "DETACH",   "PRAGMA",    "VACUUM", "REINDEX", "ANALYZE",
    "GRANT",  "REVOKE",   "CALL",   "EXEC",     "EXECUTE",   "COPY",   "LOCK",    "INTO",
    "SET",    "BEGIN",    "COMMIT", "ROLLBACK", "SAVEPOINT", "RELEASE"};

// Skips a quoted part starting at i (quote, bracket name or comment); false when none starts.
bool SkipQuoted(std::string_view s, size_t& i) {
    const char c = s[i];
    if (c == '\'' || c == '"' || c == '`') {
        // A doubled quote inside stays inside.
        for (size_t j = i + 1; j < s.size(); ++j) {
            if (s[j] == c) {
                if (j + 1 < s.size() && s[j + 1] == c) {
                    ++j;
                    continue;
                }
                i = j + 1;
                return true;
            }
        }
        i = s.size();
        return true;
    }
    if (c == '[') {
        const size_t end = s.find(']', i + 1);
        i = end == std::string_view::npos ? s.size() : end + 1;
        return true;
    }
    if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
        const size_t end = s.find('\n', i);
        i = end == std::string_view::npos ? s.size() : end + 1;
        return true;
    }
    if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
        const size_t end = s.find("*/", i + 2);
        i = end == std::string_view::npos ? s.size() : end + 2;
        return true;
    }
    return false;
}

} // namespace

TSqlScan ScanSql(std::string_view s) {
    TSqlScan scan;
    scan.End = s.size();
    bool ended = false;
    for (size_t i = 0; i < s.size();) {
        if (SkipQuoted(s, i)) continue;
        const char c = s[i];
        if (ended) {
            if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != ';')
                scan.MoreStatements = true;
            ++i;
            continue;
        }
        if (c == ';') {
            ended = true;
            scan.End = i;
            ++i;
            continue;
        }
        if (c == '?') {
            ++scan.Positional;
            ++i;
            continue;
        }
        if (c == ':') {
            if (i + 1 < s.size() && s[i + 1] == ':') { // a cast ("::int"), not a parameter
                i += 2;
                continue;
            }
            size_t j = i + 1;
            if (j < s.size() && IsWordStart(s[j])) {
                while (j < s.size() && IsWordChar(s[j]))
                    ++j;
                std::string name(s.substr(i + 1, j - i - 1));
                if (std::find(scan.Names.begin(), scan.Names.end(), name) == scan.Names.end())
                    scan.Names.push_back(name);
                i = j;
                continue;
            }
            ++i;
            continue;
        }
        if (IsWordStart(c)) {
            size_t j = i;
            while (j < s.size() && IsWordChar(s[j]))
                ++j;
            const std::string word = Upper(s.substr(i, j - i));
            if (scan.FirstWord.empty()) scan.FirstWord = word;
            size_t k = j;
            while (k < s.size() && (s[k] == ' ' || s[k] == '\t' || s[k] == '\r' || s[k] == '\n'))
                ++k;
            const bool call = k < s.size() && s[k] == '('; // replace(...) is a function
            if (!call && scan.WritingWord.empty() &&
                std::find(kWriting.begin(), kWriting.end(), word) != kWriting.end())
                scan.WritingWord = word;
            i = j;
            continue;
        }
        if (scan.FirstWord.empty() && c == '(') scan.FirstWord.assign(1, '(');
        ++i;
    }
    return scan;
}

void CheckReadOnlySql(const TSqlScan& scan, const std::string& sql) {
    auto refuse = [&sql](const std::string& why) {
        throw EDatabaseError(why + " (query: " + sql + ")");
    };
    if (scan.FirstWord.empty()) refuse("Empty query");
    if (scan.MoreStatements) refuse("Only one statement is allowed");
    if (scan.FirstWord != "SELECT" && scan.FirstWord != "WITH" && scan.FirstWord != "VALUES" &&
        scan.FirstWord != "(")
        refuse("Only queries that read are allowed, not " + scan.FirstWord);
    if (!scan.WritingWord.empty())
        refuse("Only queries that read are allowed; the query contains " + scan.WritingWord);
}

} // namespace vq::data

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

// Words that write data, change the schema, the connection or transactions: refused as the
// first word of a statement. Elsewhere they may be names ("copy", "set", "lock").
constexpr std::array<std::string_view, 29> kWriting = {
    "INSERT", "UPDATE",   "DELETE",   "REPLACE",   "MERGE",   "UPSERT", "CREATE",  "DROP",
    "ALTER",  "TRUNCATE", "ATTACH",   "DETACH",    "PRAGMA",  "VACUUM", "REINDEX", "ANALYZE",
    "GRANT",  "REVOKE",   "CALL",     "EXEC",      "EXECUTE", "COPY",   "LOCK",    "SET",
    "BEGIN",  "COMMIT",   "ROLLBACK", "SAVEPOINT", "RELEASE"};
// Statements that may stand inside parentheses (a writing common table expression) or after a
// WITH list; a parenthesis more often holds an expression, where other words may be names.
constexpr std::array<std::string_view, 6> kInnerWriting = {"INSERT",  "UPDATE", "DELETE",
                                                           "REPLACE", "MERGE",  "UPSERT"};
// Reserved in every dialect, so never a name: "SELECT ... INTO" creates a table or a file.
constexpr std::string_view kInto = "INTO";
// Functions refused wherever they are called.
constexpr std::array<std::string_view, 2> kRefusedFunctions = {"FTS3_TOKENIZER", "LOAD_EXTENSION"};

template <size_t N>
bool Contains(const std::array<std::string_view, N>& AList, std::string_view AWord) {
    return std::find(AList.begin(), AList.end(), AWord) != AList.end();
}

// "$$" or "$tag$": the opening of a dollar-quoted string; its length, 0 when none.
size_t DollarQuote(std::string_view s, size_t i) {
    size_t j = i + 1;
    if (j < s.size() && IsWordStart(s[j]))
        while (j < s.size() && IsWordChar(s[j]) && s[j] != '$')
            ++j;
    return j < s.size() && s[j] == '$' ? j + 1 - i : 0;
}

// Skips a quoted part starting at i (quote, bracket name, dollar quote or comment); false when
// none starts.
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
    if (c == '$') {
        const size_t n = DollarQuote(s, i);
        if (n == 0) return false;
        const size_t end = s.find(s.substr(i, n), i + n);
        i = end == std::string_view::npos ? s.size() : end + n;
        return true;
    }
    return false;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

TSqlScan ScanSql(std::string_view s, bool ASqliteSigns) {
    TSqlScan scan;
    scan.End = s.size();
    bool ended = false;
    // The next word would begin a statement; depth counts open parentheses.
    bool statementStart = true;
    bool innerStart = false;
    int depth = 0;
    size_t copied = 0; // s[copied, i) is still to be appended to scan.Statement
    for (size_t i = 0; i < s.size();) {
        if (SkipQuoted(s, i)) {
            statementStart = innerStart = false;
            continue;
        }
        const char c = s[i];
        if (ended) {
            if (!IsBlank(c) && c != ';') scan.MoreStatements = true;
            ++i;
            continue;
        }
        if (c == ';') {
            ended = true;
            scan.End = i;
            ++i;
            continue;
        }
        if (IsBlank(c)) {
            ++i;
            continue;
        }
        if (c == '?') {
            ++scan.Positional;
            statementStart = innerStart = false;
            ++i;
            continue;
        }
        const bool sign = c == ':' || (ASqliteSigns && (c == '@' || c == '$'));
        if (sign && i + 1 < s.size() && IsWordStart(s[i + 1])) {
            size_t j = i + 1;
            while (j < s.size() && IsWordChar(s[j]) && (c != '$' || s[j] != '$'))
                ++j;
            std::string name(s.substr(i + 1, j - i - 1));
            if (std::find(scan.Names.begin(), scan.Names.end(), name) == scan.Names.end())
                scan.Names.push_back(name);
            if (c != ':') {
                scan.Statement.append(s.substr(copied, i - copied)).append(1, ':');
                copied = i + 1;
            }
            statementStart = innerStart = false;
            i = j;
            continue;
        }
        if (c == ':' && i + 1 < s.size() && s[i + 1] == ':') { // a cast ("::int")
            statementStart = innerStart = false;
            i += 2;
            continue;
        }
        if (IsWordStart(c)) {
            size_t j = i;
            while (j < s.size() && IsWordChar(s[j]))
                ++j;
            const std::string word = Upper(s.substr(i, j - i));
            if (scan.FirstWord.empty()) scan.FirstWord = word;
            size_t k = j;
            while (k < s.size() && IsBlank(s[k]))
                ++k;
            const bool call = k < s.size() && s[k] == '('; // replace(...) is a function
            if (call && scan.RefusedFunction.empty() && Contains(kRefusedFunctions, word)) {
                scan.RefusedFunction = std::string(s.substr(i, j - i));
                for (char& ch : scan.RefusedFunction)
                    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
            }
            const bool writing = (statementStart && Contains(kWriting, word)) ||
                                 (innerStart && Contains(kInnerWriting, word)) || word == kInto;
            if (!call && scan.WritingWord.empty() && writing) scan.WritingWord = word;
            statementStart = innerStart = false;
            i = j;
            continue;
        }
        if (scan.FirstWord.empty() && c == '(') scan.FirstWord.assign(1, '(');
        statementStart = false;
        innerStart = false;
        if (c == '(') {
            ++depth;
            innerStart = true;
        } else if (c == ')') {
            // The statement that a WITH list leads to starts after its last ")".
            depth = depth > 0 ? depth - 1 : 0;
            innerStart = depth == 0 && scan.FirstWord == "WITH";
        }
        ++i;
    }
    scan.Statement.append(s.substr(copied, scan.End - std::min(copied, scan.End)));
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
    if (!scan.RefusedFunction.empty())
        refuse("The function " + scan.RefusedFunction + "() is not allowed");
}

} // namespace vq::data

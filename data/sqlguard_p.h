// A look at SQL text before it reaches a driver: the parameters it names and whether it only
// reads. Strings, quoted names and comments are skipped, so their content never counts.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vq::data {

struct TSqlScan {
    // Named parameters (":name", and for SQLite "@name" and "$name"), each once by name without
    // its sign, in order of first use.
    std::vector<std::string> Names;
    // Number of positional "?" parameters.
    int Positional = 0;
    // The first word, upper-cased ("SELECT", "WITH"...).
    std::string FirstWord;
    // A word that writes or changes state where a statement starts: the first word, the first
    // word of a parenthesis and the statement after a WITH list; INTO anywhere ("" when none).
    std::string WritingWord;
    // A function that must not be called (fts3_tokenizer shows a native pointer), lower-case.
    std::string RefusedFunction;
    // Text follows a ";" (a second statement).
    bool MoreStatements = false;
    // Length of the first statement: up to its ";" (the whole text when there is none).
    size_t End = 0;
    // The first statement as the driver gets it: every named parameter written ":name".
    std::string Statement;
};

// ASqliteSigns: "@name" and "$name" are parameters too, as SQLite reads them (elsewhere "@" is a
// user variable or an operator, and "$" opens a quoted string or a positional parameter).
TSqlScan ScanSql(std::string_view sql, bool ASqliteSigns = true);

// Raises EDatabaseError naming the query when the text is not a single statement that reads.
void CheckReadOnlySql(const TSqlScan& scan, const std::string& sql);

} // namespace vq::data

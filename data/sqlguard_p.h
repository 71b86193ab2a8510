// A look at SQL text before it reaches a driver: the parameters it names and whether it only
// reads. Strings, quoted names and comments are skipped, so their content never counts.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vq::data {

struct TSqlScan {
    // Named parameters (":name"), each once, in order of first use.
    std::vector<std::string> Names;
    // Number of positional "?" parameters.
    int Positional = 0;
    // The first word, upper-cased ("SELECT", "WITH"...).
    std::string FirstWord;
    // A word that writes or changes state, outside function calls ("" when none).
    std::string WritingWord;
    // Text follows a ";" (a second statement).
    bool MoreStatements = false;
    // Length of the first statement: up to its ";" (the whole text when there is none).
    size_t End = 0;
};

TSqlScan ScanSql(std::string_view sql);

// Raises EDatabaseError naming the query when the text is not a single statement that reads.
void CheckReadOnlySql(const TSqlScan& scan, const std::string& sql);

} // namespace vq::data

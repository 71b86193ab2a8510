// The page-selection text of the page loop ("1;3;5-12;4").
#include "kolvex/filters/filter.h"

#include "kolvex/platform/stringlist.h"

#include <charconv>
#include <string>
#include <string_view>
#include <utility>

namespace vq {

namespace {

// A trimmed decimal integer with an optional sign; anything else (also an overflow) is -1.
bool ConvertNumber(std::string_view text, int& AValue) {
    // std::from_chars skips no blanks and takes no plus sign, so both are removed beforehand.
    text = TrimBlanks(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end must be reached as well, or "5x" would pass as 5.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
        AValue = -1;
        return false;
    }
    AValue = value;
    return true;
}

} // namespace

// Reads the text afresh on each call and stops at the first item that holds the page. A blank
// selection takes every page, and malformed items raise no error here; PageSelectionError reports
// them.
bool TVQCustomFilter::PageInRange(int APage, const std::string& APageSelection) {
    const std::string_view selection = TrimBlanks(APageSelection);
    if (selection.empty()) return true;
    size_t start = 0;
    // With "<=" an empty item after a final ";" is still visited; its bounds stay -1, so it
    // matches no page from 0 up.
    while (start <= selection.size()) {
        size_t end = selection.find(';', start);
        if (end == std::string_view::npos) end = selection.size();
        const std::string_view item = selection.substr(start, end - start);
        int low = -1;
        int high = -1;
        if (const size_t dash = item.find('-'); dash == std::string_view::npos) {
            ConvertNumber(item, low);
            high = low;
        } else {
            const bool lowOk = ConvertNumber(item.substr(0, dash), low);
            const bool highOk = ConvertNumber(item.substr(dash + 1), high);
            // "5-3" means 3 to 5; a missing or bad bound stays -1 and is not turned round.
            if (lowOk && highOk && low > high) std::swap(low, high);
        }
        // A bound left at -1 decides the match: "5-" is 5 to -1 and holds nothing, while "-5" is
        // -1 to 5 and takes the pages up to 5.
        if (low <= APage && APage <= high) return true;
        start = end + 1;
    }
    return false;
}

// Stricter than PageInRange: returns an empty string for a well-formed or blank selection,
// otherwise the first error with its position counted from 1. "1;x" fails at character 3.
std::string TVQCustomFilter::PageSelectionError(const std::string& APageSelection) {
    const std::string& s = APageSelection;
    const auto at = [](size_t APos, const std::string& AWhat) {
        return "at character " + std::to_string(APos + 1) + ": " + AWhat;
    };
    const auto blank = [&](size_t i) { return i < s.size() && (s[i] == ' ' || s[i] == '\t'); };
    const auto digit = [&](size_t i) { return i < s.size() && s[i] >= '0' && s[i] <= '9'; };
    if (TrimBlanks(s).empty()) return {};
    size_t i = 0;
    // item = number ["-" number]; items separated by ";"
    for (;;) {
        // The second pass runs only after a "-". A further dash, as in "1-2-3", ends the item and
        // is reported below at character 4.
        for (int bound = 0; bound < 2; ++bound) {
            while (blank(i))
                ++i;
            if (i < s.size() && s[i] == '+') ++i;
            if (!digit(i)) return at(i, "expected a page number");
            const size_t start = i;
            while (digit(i))
                ++i;
            int value = 0;
            // Only digits are handed over, so a failure can only mean that the number overflows an
            // int.
            if (!ConvertNumber(std::string_view(s).substr(start, i - start), value))
                return at(start, "the page number is too large");
            while (blank(i))
                ++i;
            if (bound == 1 || i >= s.size() || s[i] != '-') break;
            ++i;
        }
        // The text may end only after a number. A final ";" leads round the loop again, so "3;"
        // fails at character 3.
        if (i >= s.size()) return {};
        if (s[i] != ';') return at(i, "expected \";\" or \"-\" between page numbers");
        ++i;
    }
}

} // namespace vq

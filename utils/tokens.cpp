// Delimited token lists ("a|b|c", fields numbered from 1) and file-dialog filter strings.
#include "kolvex/utils/tokens.h"

#include <algorithm>

namespace vq {

namespace {

// Start and end (exclusive) of field index, or false when the text has fewer fields.
// A delimiter at the very end starts no further field.
bool FindField(std::string_view text, int index, char delimiter, size_t& start, size_t& end) {
    if (index < 1 || text.empty()) return false;
    size_t pos = 0;
    for (int field = 1;; ++field) {
        const size_t found = text.find(delimiter, pos);
        if (field == index) {
            start = pos;
            end = found == std::string_view::npos ? text.size() : found;
            return true;
        }
        if (found == std::string_view::npos || found + 1 == text.size()) return false;
        pos = found + 1;
    }
}

int FieldCount(std::string_view text, char delimiter) {
    if (text.empty()) return 0;
    const auto delimiters = std::count(text.begin(), text.end(), delimiter);
    return static_cast<int>(delimiters + 1 - (text.back() == delimiter ? 1 : 0));
}

} // namespace

std::string Token(std::string_view text, int index, char delimiter) {
    size_t start = 0, end = 0;
    if (!FindField(text, index, delimiter, start, end)) return {};
    return std::string(text.substr(start, end - start));
}

std::string TokenListChanged(std::string_view text, int index, std::string_view value,
                             char delimiter) {
    std::string result(text);
    if (index < 1) return result;
    size_t start = 0, end = 0;
    if (FindField(text, index, delimiter, start, end)) {
        result.replace(start, end - start, value);
        return result;
    }
    // Close the last field, add the missing empty fields, then the value.
    if (!result.empty() && result.back() != delimiter) result += delimiter;
    result.append(static_cast<size_t>(index - FieldCount(text, delimiter) - 1), delimiter);
    result += value;
    return result;
}

std::string FormatFileExt(std::string_view ext) {
    std::string result;
    if (!ext.empty() && ext.front() != '.') result += '.';
    result += ext;
    return result;
}

std::string AddFileFilter(std::string_view filter, std::string_view description,
                          std::string_view ext) {
    const std::string formatted = FormatFileExt(ext);
    std::string result(filter);
    if (!result.empty()) result += '|';
    result += description;
    result += " (*";
    result += formatted;
    result += ")|*";
    result += formatted;
    return result;
}

std::string GetFileFilterExt(std::string_view filter, int index) {
    // Descriptions stand at odd positions, each followed by its pattern.
    int position = index < 1 ? 1 : index;
    if (position % 2 == 0) --position;
    std::string entry = Token(filter, position, '|');
    const size_t open = entry.find('(');
    if (open != std::string::npos) {
        const size_t close = entry.find(')', open + 1);
        if (close != std::string::npos) entry = entry.substr(open + 1, close - open - 1);
    }
    const size_t dot = entry.find('.');
    if (dot != std::string::npos) entry.erase(0, dot + 1);
    return FormatFileExt(entry);
}

} // namespace vq

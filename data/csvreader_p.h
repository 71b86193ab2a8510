// RFC 4180 reader: records of comma-separated fields, quoted fields with doubled quotes and
// line breaks inside, CRLF, LF or lone CR line ends.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vq::data {

struct TCsvField {
    std::string Text;
    bool Quoted = false; // "" is an empty text, an empty unquoted field is null
};

struct TCsvRecord {
    std::vector<TCsvField> Fields;
    int Line = 0; // line where the record starts, from 1
};

// The longest field read, in bytes: far beyond any value a report prints, and what keeps a
// damaged or hostile file from growing one text without end.
constexpr size_t kMaxCsvField = size_t{16} << 20;

// Blank lines are skipped; a UTF-8 byte-order mark at the start is dropped. Malformed input
// (a quote inside an unquoted field, text after a closing quote, an unclosed quote, a field of
// more than maxField bytes) raises EDatabaseError "<source>:<line>: <problem>", the line being
// where the field or record starts.
std::vector<TCsvRecord> ReadCsv(std::string_view text, const std::string& source,
                                size_t maxField = kMaxCsvField);

} // namespace vq::data

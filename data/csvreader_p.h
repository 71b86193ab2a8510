// RFC 4180 reader: records of comma-separated fields, quoted fields with doubled quotes and
// line breaks inside, CRLF or LF line ends.
#pragma once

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

// Blank lines are skipped; a UTF-8 byte-order mark at the start is dropped. Malformed input
// (a quote inside an unquoted field, text after a closing quote, an unclosed quote) raises
// EDatabaseError "<source>:<line>: <problem>".
std::vector<TCsvRecord> ReadCsv(std::string_view text, const std::string& source);

} // namespace vq::data

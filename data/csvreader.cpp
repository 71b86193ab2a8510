// The CSV record reader.
#include "kolvex/data/csvreader_p.h"

#include "kolvex/platform/exception.h"

namespace vq::data {
namespace {

// Splits CSV text into records in one forward pass, with the index i and the line counter moving
// together. Each turn of the outer loop skips a blank line or reads one record, and the inner loop
// reads one field per turn until no comma follows. LineEnd decides what ends a line, for the outer
// loop and for fields alike. Errors leave through Malformed, which never returns, so the parser
// has no recovery path and no partial result.
[[noreturn]] void Malformed(const std::string& source, int line, const std::string& problem) {
    throw EDatabaseError(source + ":" + std::to_string(line) + ": " + problem);
}

// Length of the line end at i: CRLF, LF or a lone CR; 0 when none starts there.
size_t LineEnd(std::string_view s, size_t i) {
    // An index at or past the end gives 0, so callers may ask without a check of their own.
    if (i >= s.size()) return 0;
    if (s[i] == '\n') return 1;
    if (s[i] == '\r') return i + 1 < s.size() && s[i + 1] == '\n' ? 2 : 1;
    return 0;
}

} // namespace

std::vector<TCsvRecord> ReadCsv(std::string_view s, const std::string& source, size_t maxField) {
    std::vector<TCsvRecord> records;
    // Dropped before parsing, or the mark would become part of the first field and hide an opening
    // quote there.
    if (s.substr(0, 3) == "\xEF\xBB\xBF") s.remove_prefix(3);
    size_t i = 0;
    int line = 1;
    while (i < s.size()) {
        // A blank line is no record.
        if (const size_t end = LineEnd(s, i)) {
            i += end;
            ++line;
            continue;
        }
        TCsvRecord record;
        record.Line = line;
        // Runs once more after a comma at the very end of the text, so "a," gives two fields, the
        // second empty and unquoted.
        for (;;) {
            TCsvField field;
            // A quoted field can span lines, so its start is kept for the messages about an
            // unclosed or overlong field.
            const int startLine = line;
            auto tooLong = [&]() {
                Malformed(source, startLine,
                          "field " + std::to_string(record.Fields.size() + 1) + " is longer than " +
                              std::to_string(maxField) + " bytes");
            };
            if (i < s.size() && s[i] == '"') {
                field.Quoted = true;
                ++i;
                for (;;) {
                    if (i >= s.size()) Malformed(source, startLine, "unclosed quoted field");
                    const char c = s[i];
                    if (c == '"') {
                        // A doubled quote stands for one: the content a""b is stored as a"b. It
                        // must be tested before the quote is taken as the closing one.
                        if (i + 1 < s.size() && s[i + 1] == '"') {
                            if (field.Text.size() >= maxField) tooLong();
                            field.Text += '"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    // Line ends inside quotes are text, and count as lines.
                    if (c == '\n' || (c == '\r' && LineEnd(s, i) == 1)) ++line;
                    if (field.Text.size() >= maxField) tooLong();
                    field.Text += c;
                    ++i;
                }
                // After the closing quote only a comma, a line end or the end of the text may
                // follow.
                if (i < s.size() && s[i] != ',' && LineEnd(s, i) == 0)
                    Malformed(source, line, "text after a closing quote");
            } else {
                const size_t start = i;
                while (i < s.size() && s[i] != ',' && LineEnd(s, i) == 0) {
                    if (s[i] == '"') Malformed(source, line, "quote inside an unquoted field");
                    ++i;
                }
                if (i - start > maxField) tooLong();
                field.Text.assign(s.substr(start, i - start));
            }
            record.Fields.push_back(std::move(field));
            if (i < s.size() && s[i] == ',') {
                ++i;
                continue;
            }
            break;
        }
        records.push_back(std::move(record));
        // Consumes the record's own line end, which the blank line test would otherwise skip. At
        // the end of the text there is none, so a last line without one still counts as a record.
        if (const size_t end = LineEnd(s, i)) {
            i += end;
            ++line;
        }
    }
    return records;
}

} // namespace vq::data

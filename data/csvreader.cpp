// The CSV record reader.
#include "kolvex/data/csvreader_p.h"

#include "kolvex/platform/exception.h"

namespace vq::data {
namespace {

[[noreturn]] void Malformed(const std::string& source, int line, const std::string& problem) {
    throw EDatabaseError(source + ":" + std::to_string(line) + ": " + problem);
}

} // namespace

std::vector<TCsvRecord> ReadCsv(std::string_view s, const std::string& source) {
    std::vector<TCsvRecord> records;
    if (s.substr(0, 3) == "\xEF\xBB\xBF") s.remove_prefix(3);
    size_t i = 0;
    int line = 1;
    while (i < s.size()) {
        // A blank line is no record.
        if (s[i] == '\n' || (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')) {
            i += s[i] == '\r' ? 2 : 1;
            ++line;
            continue;
        }
        TCsvRecord record;
        record.Line = line;
        for (;;) {
            TCsvField field;
            if (i < s.size() && s[i] == '"') {
                field.Quoted = true;
                const int startLine = line;
                ++i;
                for (;;) {
                    if (i >= s.size()) Malformed(source, startLine, "unclosed quoted field");
                    const char c = s[i];
                    if (c == '"') {
                        if (i + 1 < s.size() && s[i + 1] == '"') {
                            field.Text += '"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    if (c == '\n') ++line;
                    field.Text += c;
                    ++i;
                }
                if (i < s.size() && s[i] != ',' && s[i] != '\n' &&
                    !(s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') &&
                    !(s[i] == '\r' && i + 1 == s.size()))
                    Malformed(source, line, "text after a closing quote");
            } else {
                while (i < s.size() && s[i] != ',' && s[i] != '\n' &&
                       !(s[i] == '\r' && (i + 1 == s.size() || s[i + 1] == '\n'))) {
                    if (s[i] == '"') Malformed(source, line, "quote inside an unquoted field");
                    field.Text += s[i++];
                }
            }
            record.Fields.push_back(std::move(field));
            if (i < s.size() && s[i] == ',') {
                ++i;
                continue;
            }
            break;
        }
        records.push_back(std::move(record));
        if (i < s.size()) {
            i += s[i] == '\r' ? 2 : 1;
            ++line;
        }
    }
    return records;
}

} // namespace vq::data

// Fuzz target for the CSV reader: any bytes either read or fail with EDatabaseError naming the
// source and a line; records start on rising lines, and records written back as CSV read back to
// the same fields.
#include "kolvex/data/csvreader_p.h"
#include "kolvex/platform/exception.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::string Write(const std::vector<vq::data::TCsvRecord>& records) {
    std::string out;
    for (const auto& record : records) {
        for (size_t i = 0; i < record.Fields.size(); ++i) {
            if (i > 0) out += ',';
            const auto& field = record.Fields[i];
            if (!field.Quoted) {
                out += field.Text;
                continue;
            }
            out += '"';
            for (const char c : field.Text)
                out.append(c == '"' ? 2 : 1, c);
            out += '"';
        }
        out += '\n';
    }
    return out;
}

bool SameFields(const std::vector<vq::data::TCsvRecord>& a,
                const std::vector<vq::data::TCsvRecord>& b) {
    if (a.size() != b.size()) return false;
    for (size_t r = 0; r < a.size(); ++r) {
        if (a[r].Fields.size() != b[r].Fields.size()) return false;
        for (size_t f = 0; f < a[r].Fields.size(); ++f)
            if (a[r].Fields[f].Text != b[r].Fields[f].Text ||
                a[r].Fields[f].Quoted != b[r].Fields[f].Quoted)
                return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vq;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<data::TCsvRecord> records;
    try {
        records = data::ReadCsv(text, "fuzz.csv");
    } catch (const EDatabaseError& e) {
        if (std::string_view(e.what()).substr(0, 9) != "fuzz.csv:") std::abort();
        return 0;
    }
    int line = 0;
    bool writable = true;
    for (const auto& record : records) {
        if (record.Line <= line || record.Fields.empty()) std::abort();
        line = record.Line;
        // A lone empty unquoted field is written as a blank line, which reads as no record, and
        // a carriage return in an unquoted field may join the line end written after it.
        if (record.Fields.size() == 1 && !record.Fields[0].Quoted && record.Fields[0].Text.empty())
            writable = false;
        for (const auto& field : record.Fields)
            if (!field.Quoted && field.Text.find('\r') != std::string::npos) writable = false;
    }
    const std::string written = Write(records);
    // A byte-order mark at the start of the written text would be dropped.
    if (!writable || std::string_view(written).substr(0, 3) == "\xEF\xBB\xBF") return 0;
    if (!SameFields(data::ReadCsv(written, "written.csv"), records)) std::abort();
    return 0;
}

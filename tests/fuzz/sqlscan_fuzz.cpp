// Fuzz target for the SQL statement scanner: any text scans without reading past its end; the
// first statement ends within the text, parameter names are distinct and not empty, and the
// read-only check either passes or refuses with EDatabaseError.
#include "kolvex/data/sqlguard_p.h"
#include "kolvex/platform/exception.h"

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vq;
    // A copy of exactly the input's bytes, so that the sanitizer sees any read past its end.
    const std::string sql(reinterpret_cast<const char*>(data), size);
    const data::TSqlScan scan = data::ScanSql(std::string_view(sql.data(), sql.size()));
    if (scan.End > sql.size() || scan.Positional < 0) std::abort();
    if (scan.MoreStatements && scan.End >= sql.size()) std::abort();
    std::set<std::string> names;
    for (const auto& name : scan.Names)
        if (name.empty() || !names.insert(name).second) std::abort();
    // The first word is the first statement's: scanning that statement alone finds it too.
    if (data::ScanSql(std::string_view(sql.data(), scan.End)).FirstWord != scan.FirstWord)
        std::abort();
    try {
        data::CheckReadOnlySql(scan, sql);
    } catch (const EDatabaseError&) {
    }
    return 0;
}

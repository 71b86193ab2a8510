// kolvex papers: the table of paper formats, as text or JSON, and the format of a given size.
#include "kolvex/cli/command.h"
#include "kolvex/cli/json.h"
#include "kolvex/cli/output.h"
#include "kolvex/filters/types.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

namespace {

using vq::cli::Fail;

// Lists the paper formats or names the one that fits a given size. Without a size RunPapers leaves
// the work to PrintTable; with one it splits the text at the "x", has ParseMillimetres read both
// halves and looks the format up with PaperSizeBySize. Both ways collect their output in a stream
// and print it at the end, so an invalid size yields the error alone.
std::optional<double> ParseMillimetres(std::string_view text) {
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use, so the test of end turns down
    // "210mm". It also reads "inf" and "nan", which isfinite turns down; empty text sets ec.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value) || value < 0)
        return std::nullopt;
    return value;
}

int PrintTable(bool json) {
    std::ostringstream out;
    if (json) out << "[";
    for (int i = 0; i < vq::PaperSizeCount; ++i) {
        // The cast relies on the formats being numbered from 0 to PaperSizeCount - 1 without gaps.
        const auto size = static_cast<vq::TVQPaperSize>(i);
        const vq::TVQPaperInfo& info = vq::GetPaperInfo(size);
        // A code of 0 counts as none: null in JSON, and an empty column in the text table, so the
        // later columns keep their place.
        const bool hasCode = info.SystemCode != 0;
        if (json) {
            // The comma goes before each entry but the first, which leaves none after the last.
            out << (i == 0 ? "\n" : ",\n") << "  {\"index\":" << i
                << ",\"name\":" << vq::cli::JsonString(vq::PaperSizeName(size))
                << ",\"width\":" << vq::cli::JsonNumber(info.Width)
                << ",\"height\":" << vq::cli::JsonNumber(info.Height)
                << ",\"code\":" << (hasCode ? std::to_string(info.SystemCode) : "null")
                << ",\"emulated\":" << (info.Emulated ? "true" : "false")
                << ",\"description\":" << vq::cli::JsonString(info.Description) << "}";
        } else {
            out << i << '\t' << vq::PaperSizeName(size) << '\t' << vq::cli::JsonNumber(info.Width)
                << '\t' << vq::cli::JsonNumber(info.Height) << '\t'
                << (hasCode ? std::to_string(info.SystemCode) : "") << '\t'
                << (info.Emulated ? "emulated" : "system") << '\t' << info.Description << '\n';
        }
    }
    if (json) out << "\n]\n";
    vq::cli::Out(out.str());
    return 0;
}

int RunPapers(const vq::cli::TParsedArgs& AArgs) {
    const bool json = AArgs.Has("json");
    const std::optional<std::string> size = AArgs.Value("size");
    if (!size) return PrintTable(json);

    // "210x297" is split at position 3 into "210" and "297". A second "x" would stay in the height
    // part, where ParseMillimetres rejects it.
    const size_t x = size->find_first_of("xX");
    const auto width = x == std::string::npos
                           ? std::nullopt
                           : ParseMillimetres(std::string_view(*size).substr(0, x));
    const auto height = x == std::string::npos
                            ? std::nullopt
                            : ParseMillimetres(std::string_view(*size).substr(x + 1));
    // A missing "x" and an unreadable half end in the same message, as both leave a value unset.
    if (!width || !height)
        return Fail("invalid size \"" + *size +
                    "\": expected WIDTHxHEIGHT in millimetres, such "
                    "as 210x297");
    const vq::TVQPaperSize found = vq::PaperSizeBySize(*width, *height);
    std::ostringstream out;
    if (json)
        out << "{\"width\":" << vq::cli::JsonNumber(*width)
            << ",\"height\":" << vq::cli::JsonNumber(*height)
            << ",\"name\":" << vq::cli::JsonString(vq::PaperSizeName(found)) << "}\n";
    else
        out << vq::PaperSizeName(found) << '\n';
    vq::cli::Out(out.str());
    return 0;
}

const vq::cli::CommandRegistration reg{
    {{"papers",
      "",
      "the paper formats; the format of a size",
      {{"json", nullptr, "as JSON"},
       {"size", "WxH", "the format of a size in millimetres, such as 210x297"}},
      0,
      0},
     &RunPapers}};

} // namespace

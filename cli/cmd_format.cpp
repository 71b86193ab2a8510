// kolvex format: each value formatted with a number pattern, as a field's display text shows
// it in the user's locale.
#include "kolvex/cli/command.h"
#include "kolvex/cli/output.h"
#include "kolvex/data/memorydataset.h"
#include "kolvex/platform/formatnumber.h"

#include <cstdio>
#include <string>

namespace {

using vq::cli::Fail;

int RunFormat(const vq::cli::TParsedArgs& AArgs) {
    const std::vector<std::string>& args = AArgs.Arguments;
    const std::string& pattern = args[0];
    // Whole numbers go through an integer field (every digit kept), others through a float
    // field; values are read with "." or with the locale's decimal separator.
    vq::TVQMemoryDataSet ds;
    vq::TField& whole = ds.DefineField("Whole", vq::ftLargeint);
    vq::TField& real = ds.DefineField("Real", vq::ftFloat);
    whole.SetDisplayFormat(pattern);
    real.SetDisplayFormat(pattern);
    ds.Open();
    std::string out;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& text = args[i];
        std::int64_t n;
        double d;
        bool integer = vq::TryStrToInt64(text, n);
        if (!integer && !vq::TryStrToFloatInvariant(text, d) && !vq::TryStrToFloat(text, d))
            return Fail("'" + text + "' is not a valid number");
        ds.ClearRecords();
        ds.AppendRecord(integer ? std::vector<vq::Variant>{n} : std::vector<vq::Variant>{{}, d});
        out += (integer ? whole : real).GetDisplayText();
        out += '\n';
    }
    vq::cli::Out(out);
    return 0;
}

const vq::cli::CommandRegistration reg{
    {{"format",
      "PATTERN VALUE...",
      "values formatted with a number pattern, as a field shows them",
      {},
      2},
     &RunFormat}};

} // namespace

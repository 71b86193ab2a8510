// Guards for a command's output file.
#include "kolvex/cli/outputguard.h"

#include "kolvex/platform/atomicfile.h"

#include <sys/stat.h>

namespace vq::cli {

// Compares an existing output file with each input through stat, which follows links, and
// separately passes the --force choice on to the file-replacing code.
void RefuseOutputOverInputs(const std::string& AOutput, const std::vector<std::string>& AInputs) {
    struct stat out;
    if (::stat(AOutput.c_str(), &out) != 0) return; // a new file is no input
    for (const std::string& input : AInputs) {
        struct stat in;
        // An input that cannot be examined is skipped here; this check reports only a proven
        // match.
        if (input.empty() || ::stat(input.c_str(), &in) != 0) continue;
        if (in.st_dev == out.st_dev && in.st_ino == out.st_ino)
            throw EUsageError(AOutput + ": the output is the input " + input +
                              "; choose another output file");
    }
}

void ApplyForceOption(const TParsedArgs& AArgs) {
    SetReplaceReadOnlyFiles(AArgs.Has("force"));
}

} // namespace vq::cli

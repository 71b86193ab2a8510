// Which file a library error belongs to.
#include "kolvex/cli/fileerror.h"

#include "kolvex/cli/storefile.h"
#include "kolvex/metafile/surface.h"

namespace vq::cli {

// Sorts a library error by its dynamic type into an input or output failure, and prefixes the file
// name unless the error is a stream error that already carries its own.
EFileError FileErrorOf(const Exception& AError, const std::string& AInput,
                       const std::string& AOutput) {
    const std::string text = Printable(AError.what());
    const auto named = [&](const std::string& AFile) {
        std::string message = AFile;
        message += ": ";
        message += text;
        return message;
    };
    // Read errors are tested before the general EStreamError below, which would otherwise claim
    // them for the output.
    if (dynamic_cast<const EVQCorruptedFile*>(&AError) || dynamic_cast<const EReadError*>(&AError))
        return EFileError(TFileSide::Input, named(AInput));
    if (dynamic_cast<const EStreamError*>(&AError)) return EFileError(TFileSide::Output, text);
    return EFileError(TFileSide::Output, named(AOutput));
}

} // namespace vq::cli

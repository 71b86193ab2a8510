// Errors of commands that read one file and write another, saying which side failed, so that the
// one line of error names the right file.
#pragma once

#include "kolvex/platform/exception.h"

#include <string>

namespace vq::cli {

enum class TFileSide { Input, Output };

class EFileError : public Exception {
public:
    EFileError(TFileSide ASide, const std::string& AMessage) : Exception(AMessage), Side(ASide) {}
    TFileSide Side;
};

// The side of a library error met while AInput is read and AOutput written: a damaged or short
// input (EVQCorruptedFile, EReadError) is the input's, "AInput: text"; a file that cannot be
// created or written (the other stream errors) is the output's with its own text, which names
// the file; anything else the output's writer refused (a damaged picture, a file too large) is
// "AOutput: text". Texts of the file are made printable.
EFileError FileErrorOf(const Exception& AError, const std::string& AInput,
                       const std::string& AOutput);

// Runs AWork and raises what it raises as FileErrorOf; EAbort and EFileError pass unchanged.
template <class TWork>
void OnFiles(const std::string& AInput, const std::string& AOutput, TWork&& AWork) {
    try {
        AWork();
    } catch (const EAbort&) {
        throw;
    } catch (const EFileError&) {
        throw;
    } catch (const Exception& e) {
        throw FileErrorOf(e, AInput, AOutput);
    }
}

} // namespace vq::cli

// Standard output of the kolvex commands: every write and the final flush are checked, so a full
// disk or a closed pipe ends a command with one line of error instead of a silent success.
#pragma once

#include "kolvex/platform/exception.h"

#include <string>
#include <string_view>

namespace vq::cli {

// "cannot write the output: " and the system's reason.
class EOutputError : public Exception {
    using Exception::Exception;
};

// Writes to standard output (buffered); raises EOutputError when the system refuses the bytes.
void Out(std::string_view text);
// Hands the buffered output to the system; raises EOutputError when any write failed.
void FinishOutput();

} // namespace vq::cli

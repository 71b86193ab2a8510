// Checked writes to standard output.
#include "kolvex/cli/output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vq::cli {

namespace {

// The reason of the first failure: later calls may change errno before the end is checked.
int GFirstError = 0;

[[noreturn]] void Raise(int AError) {
    if (GFirstError == 0) GFirstError = AError != 0 ? AError : EIO;
    throw EOutputError(std::string("cannot write the output: ") + std::strerror(GFirstError));
}

} // namespace

void Out(std::string_view text) {
    if (text.empty()) return;
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) Raise(errno);
}

void FinishOutput() {
    errno = 0;
    if (std::fflush(stdout) != 0) Raise(errno);
    if (GFirstError != 0 || std::ferror(stdout)) Raise(GFirstError);
}

} // namespace vq::cli

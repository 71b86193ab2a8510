// Guards for a command's output file before anything is written.
#pragma once

#include "kolvex/cli/options.h"

#include <string>
#include <vector>

namespace vq::cli {

// Raises EUsageError when the output is one of the inputs (the same file by device and inode,
// so a link or another spelling of the name counts too): writing it would destroy the input.
void RefuseOutputOverInputs(const std::string& AOutput, const std::vector<std::string>& AInputs);

// The --force option of commands that write a file: replace it even when it is read-only.
inline constexpr TOption kForceOption{"force", nullptr,
                                      "replace the output file even when it is read-only"};
void ApplyForceOption(const TParsedArgs& AArgs);

} // namespace vq::cli

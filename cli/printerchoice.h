// Choosing the printer a command prints on.
#pragma once

#include <optional>
#include <string>

namespace vq::cli {

// Makes the named printer current (the wrapper also takes "Name|port" and "Name on port"), or
// the default one without a name. Answers an error text for the user, empty on success.
std::string ChoosePrinter(const std::optional<std::string>& AName);

} // namespace vq::cli

// The program's clock for reproducible output: SOURCE_DATE_EPOCH (seconds since 1970, UTC, the
// reproducible-builds convention) or --now fixes the report's date and time and the PDF's
// CreationDate, so the same inputs give the same bytes.
#pragma once

#include <optional>
#include <string>

namespace vq::cli {

// Fixes the platform's clock from ANow (an ISO date "2027-01-31" or date and time
// "2027-01-31T18:00[:00]", taken as written) or else from SOURCE_DATE_EPOCH (as UTC); does
// nothing when neither is given. Raises EUsageError for a malformed value.
void ApplyFixedClock(const std::optional<std::string>& ANow);

} // namespace vq::cli

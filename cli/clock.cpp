// The program's clock for reproducible output.
#include "kolvex/cli/clock.h"

#include "kolvex/cli/options.h"
#include "kolvex/platform/datetime.h"

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace vq::cli {

namespace {

// Turns a date and time given as text, or a count of seconds, into the TDateTime handed to
// SetFixedClock. ApplyFixedClock sends --now through ParseIsoDateTime, which cuts fixed columns
// out with ReadNumber, and looks at the environment only when --now is absent. Both paths check
// the whole text before they set the clock, so a refused value leaves it as it was.
bool ReadNumber(std::string_view AText, size_t AAt, size_t ADigits, int& AValue) {
    if (AAt + ADigits > AText.size()) return false;
    const char* first = AText.data() + AAt;
    const auto [end, error] = std::from_chars(first, first + ADigits, AValue);
    // All the digits asked for must be consumed: "1T" read as two digits stops at the T and fails.
    return error == std::errc() && end == first + ADigits;
}

// "YYYY-MM-DD", "YYYY-MM-DDTHH:MM" or "YYYY-MM-DDTHH:MM:SS" (a blank for the T too).
bool ParseIsoDateTime(std::string_view AText, TDateTime& AValue) {
    int y, mo, d, h = 0, mi = 0, s = 0;
    // The length test stands before the first index into the text, so short input is refused
    // without reading past its end.
    if (!ReadNumber(AText, 0, 4, y) || AText.size() < 10 || AText[4] != '-' ||
        !ReadNumber(AText, 5, 2, mo) || AText[7] != '-' || !ReadNumber(AText, 8, 2, d))
        return false;
    if (AText.size() > 10) {
        if ((AText[10] != 'T' && AText[10] != ' ') || !ReadNumber(AText, 11, 2, h) ||
            AText.size() < 16 || AText[13] != ':' || !ReadNumber(AText, 14, 2, mi))
            return false;
        // Seconds need exactly 19 characters, so a trailing "Z" or fraction is refused.
        if (AText.size() > 16 &&
            (AText.size() != 19 || AText[16] != ':' || !ReadNumber(AText, 17, 2, s)))
            return false;
    }
    TDateTime date, time;
    // Whether a day or hour exists is decided here; AValue is written only when both succeed.
    if (!TryEncodeDate(y, mo, d, date) || !TryEncodeTime(h, mi, s, 0, time)) return false;
    AValue = date + time;
    return true;
}

} // namespace

void ApplyFixedClock(const std::optional<std::string>& ANow) {
    if (ANow) {
        TDateTime value;
        if (!ParseIsoDateTime(*ANow, value))
            throw EUsageError("--now needs a date as 2027-01-31 or a date and time as "
                              "2027-01-31T18:00:00, not \"" +
                              *ANow + "\"");
        SetFixedClock(value);
        return;
    }
    const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
    if (!epoch) return;
    const std::string_view text(epoch);
    int64_t seconds = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    // Parsing stops at the first foreign character, so the end test refuses "12x". A variable that
    // is set but empty is refused as well.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || seconds < 0 ||
        seconds > 253402300799) // 9999-12-31T23:59:59
        throw EUsageError("SOURCE_DATE_EPOCH needs whole seconds since 1970-01-01 UTC, not \"" +
                          std::string(text) + "\"");
    // Days are the unit: 43200 seconds add 0.5.
    SetFixedClock(UnixDateDelta + static_cast<double>(seconds) / 86400.0);
}

} // namespace vq::cli

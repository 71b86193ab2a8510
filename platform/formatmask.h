// The edit-mask formatter: places a value's characters into the picture of an edit mask, as a
// masked edit control would show them.
#pragma once

#include "kolvex/platform/formatsettings.h"

#include <string>
#include <string_view>

namespace vq {

// An edit mask is "picture[;save[;blank]]". In the picture: 0 9 # (digits), L l (letters),
// A a (letters and digits), C c (any character) take the value's characters in order; > and <
// switch to upper and lower case, <> back to none; \ makes the next character literal; : and /
// are the locale's time and date separators; _ is a blank; ! fills from the right, so missing
// characters become leading blanks. Other characters are literal. When save is "0" the value
// holds only the data characters and the literals are inserted; otherwise (the default) a
// value character equal to the literal at its place is taken as that literal. Missing
// characters show as blanks. The formatter places characters, it does not validate them.
std::string FormatMaskText(std::string_view editMask, std::string_view value,
                           const TFormatSettings& fs = FormatSettings());

} // namespace vq

// The named printer commands of the draft filter: the built-in tables and the code syntax of a
// command's value ("27,'P',18": numbers, quoted characters and the parameter fields #, #l, #h, $).
#pragma once

#include "kolvex/filters/draft/drafttypes.h"
#include "kolvex/platform/exception.h"
#include "kolvex/platform/stringlist.h"

#include <string>

namespace vq {

// A command value that does not follow the code syntax; the text names the command and the field.
class EDraftCommandError : public EConvertError {
public:
    using EConvertError::EConvertError;
};

// Fills AList with the command table of AFamily (nothing for fmCustom).
void GetProgrammingCodes(TVQPrinterFamily AFamily, TStringList& AList);

// The bytes of the named command (looked up ignoring letter case; a missing name gives none)
// with the parameter AParam. Fields up to the first empty one: 'text' gives its characters,
// # one byte AParam, #l and #h its low and high byte, $ its decimal digits, anything else one
// byte of that value (decimal, or hexadecimal after "$"). A bad field raises EDraftCommandError.
std::string PrintCode(const TStringList& ACommands, const std::string& AName, int AParam = 0);

// Every command of the table checked, so that a job never stops at a bad field half-way; raises
// EDraftCommandError for the first bad one.
void CheckCommands(const TStringList& ACommands);

} // namespace vq

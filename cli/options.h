// The command line of every kolvex command, read against the command's table of options: the one
// place that knows "--name=value", "--name value", flags, repeated options and "--help".
#pragma once

#include "kolvex/platform/exception.h"

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vq::cli {

using Args = std::vector<std::string>;

struct TOption {
    const char* Name;            // "pages": given as --pages
    const char* Value = nullptr; // what the value is ("TEXT"); none for a flag
    const char* Help = "";       // one line for the command's --help
    bool Repeated = false;       // may be given more than once
    const char* Short = nullptr; // "o": also given as -o
    bool Required = false;
    // Already shown by the command's own synopsis ("(--db FILE SQL | --csv FILE)").
    bool InSynopsis = false;
};

struct TCommandLine {
    const char* Name;
    const char* Synopsis = ""; // the positional part of the usage ("IN.rpf OUT")
    const char* Summary = "";  // one line for kolvex --help
    std::vector<TOption> Options;
    size_t MinArguments = 0;
    size_t MaxArguments = static_cast<size_t>(-1);
};

// A wrong command line; the message says what is wrong, and the usage where it helps.
class EUsageError : public Exception {
public:
    using Exception::Exception;
};

class TParsedArgs {
public:
    std::vector<std::string> Arguments; // the positional arguments, in order
    bool Help = false;                  // --help was given

    bool Has(const std::string& AName) const { return FValues.count(AName) != 0; }
    // The value of an option given once; none when it was not given.
    std::optional<std::string> Value(const std::string& AName) const;
    // Every value of a repeated option, in order.
    std::vector<std::string> Values(const std::string& AName) const;
    // The value as a whole number; raises EUsageError ("--page needs a whole number, not ...").
    std::optional<int> Int(const std::string& AName) const;
    // Every value of a repeated NAME=VALUE option split at its first "="; raises EUsageError for
    // a value without a name ("--param needs NAME=VALUE") or a name given twice.
    std::vector<std::pair<std::string, std::string>> Assignments(const std::string& AName) const;

private:
    friend TParsedArgs ParseCommandLine(const TCommandLine&, const Args&);
    std::map<std::string, std::vector<std::string>> FValues;
    std::map<std::string, std::string> FValueNames;
};

// Reads AArgs against the table. "--" ends the options; "-" and a negative number are
// arguments. Raises EUsageError for an unknown option, a missing or unwanted value, an option
// given twice that is not repeated, a missing required option, or too few or too many arguments
// (not when --help was given).
TParsedArgs ParseCommandLine(const TCommandLine& ACommand, const Args& AArgs);

// "usage: kolvex NAME SYNOPSIS [--opt VALUE] [--flag] ..."
std::string UsageText(const TCommandLine& ACommand);
// The usage line, the summary and one line for each option.
std::string HelpText(const TCommandLine& ACommand);

} // namespace vq::cli

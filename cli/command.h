// Sub-commands of the kolvex program register themselves here with their command line (options.h);
// main.cpp looks them up by name, reads their arguments and answers their --help.
#pragma once

#include "kolvex/cli/options.h"

#include <string>
#include <vector>

namespace vq::cli {

struct Command {
    TCommandLine Line;
    int (*Run)(const TParsedArgs& AArgs);
    // More of the command's --help that only the running program knows (the output formats).
    std::string (*MoreHelp)() = nullptr;
};

std::vector<Command>& Commands();

struct CommandRegistration {
    explicit CommandRegistration(Command ACommand) { Commands().push_back(std::move(ACommand)); }
};

// Prints "kolvex: " and the message on standard error; returns the exit code for a failure.
int Fail(const std::string& AMessage);

// Qt's notes about the session (runtime folder, fonts, print system) would spoil a command's one
// line of error output; after this call only Qt's critical messages reach standard error.
void QuietQtMessages();

// The output formats of the table of save formats, one per line, for help texts.
std::string SaveFormatsHelp();

} // namespace vq::cli

// Sub-commands of the kolvex program register themselves here; main.cpp looks them up by name.
#pragma once

#include <string>
#include <vector>

namespace vq::cli {

using Args = std::vector<std::string>;

struct Command {
    const char* Name;
    const char* Usage; // one line, shown by "kolvex --help"
    int (*Run)(const Args& args);
};

std::vector<Command>& Commands();

struct CommandRegistration {
    explicit CommandRegistration(Command command) { Commands().push_back(command); }
};

// Prints "kolvex: " and the message on standard error; returns the exit code for a failure.
int Fail(const std::string& message);

// Qt's notes about the session (runtime folder, fonts, print system) would spoil a command's one
// line of error output; after this call only Qt's critical messages reach standard error.
void QuietQtMessages();

} // namespace vq::cli

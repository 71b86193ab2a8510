// The command-line reader: both spellings of a value, flags, repeated options, arguments that
// look like options, and the errors, against a small table of options.
#include "kolvex/cli/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vq::cli {
namespace {

// Checks the command-line reader against one small table with an option that takes a value, a
// repeatable one, a flag (its value name is null) and one with a short name. The closing 1 and 2
// are the least and greatest number of arguments. ParseCommandLine turns a list into a TParsedArgs
// or throws EUsageError. Some mistakes are refused there, others only when Assignments or Int
// reads the value, so a command has to expect the exception from both steps.
const TCommandLine kLine{"try",
                         "IN [OUT]",
                         "a command for the tests",
                         {{"pages", "TEXT", "which pages"},
                          {"param", "NAME=VALUE", "a parameter", true},
                          {"json", nullptr, "as JSON"},
                          {"output", "OUT", "the output", false, "o"}},
                         1,
                         2};

TEST(CommandLine, ReadsBothSpellingsFlagsRepeatsAndArguments) {
    // The lone "-" after -o is taken as its value, while "--" ends the options and is dropped, so
    // "--not-an-option" arrives as an argument.
    const TParsedArgs a =
        ParseCommandLine(kLine, {"in", "--pages=1;2", "--param", "a=1", "--param=b=x=y", "--json",
                                 "-o", "-", "--", "--not-an-option"});
    EXPECT_EQ(a.Arguments, (std::vector<std::string>{"in", "--not-an-option"}));
    EXPECT_EQ(a.Value("pages"), "1;2");
    EXPECT_EQ(a.Values("param"), (std::vector<std::string>{"a=1", "b=x=y"}));
    // An assignment is split at its first "=": "b=x=y" gives the name b and the value "x=y".
    EXPECT_EQ(a.Assignments("param"),
              (std::vector<std::pair<std::string, std::string>>{{"a", "1"}, {"b", "x=y"}}));
    EXPECT_TRUE(a.Has("json"));
    EXPECT_EQ(a.Value("output"), "-");
    EXPECT_FALSE(a.Help);
    // A value may be empty or start with "-"; negative numbers are arguments.
    const TParsedArgs b = ParseCommandLine(kLine, {"-5", "--pages", "-x", "--output="});
    // A dash followed by a digit is an argument; "-x" in the same place is refused as an unknown
    // option in the next test.
    EXPECT_EQ(b.Arguments, (std::vector<std::string>{"-5"}));
    EXPECT_EQ(b.Value("pages"), "-x");
    // An option given with an empty value differs from one not given: the first yields "", the
    // second std::nullopt.
    EXPECT_EQ(b.Value("output"), "");
    EXPECT_FALSE(b.Has("json"));
    EXPECT_EQ(b.Value("param"), std::nullopt);
    // --help is answered whatever else is wrong.
    EXPECT_TRUE(ParseCommandLine(kLine, {"--help"}).Help);
}

TEST(CommandLine, RefusesWhatTheTableDoesNotAllow) {
    // The usage line is derived from the table: optional entries stand in brackets, a repeatable
    // one gets "...", and an option with a short name is shown by that name.
    const std::string usage =
        "usage: kolvex try IN [OUT] [--pages TEXT] [--param NAME=VALUE ...] [--json] [-o OUT]";
    struct Row {
        std::vector<std::string> Args;
        std::string Error;
    } rows[] = {
        {{"in", "--colour", "2"}, "unknown option --colour; " + usage},
        {{"in", "-x"}, "unknown option -x; " + usage},
        {{"in", "--pages"}, "option --pages needs a value (TEXT); " + usage},
        {{"in", "--json=yes"}, "option --json takes no value; " + usage},
        {{"in", "--pages", "1", "--pages=2"}, "option --pages is given twice"},
        {{}, usage},
        {{"a", "b", "c"}, usage},
    };
    for (const Row& row : rows) {
        try {
            ParseCommandLine(kLine, row.Args);
            // Reached only when nothing was thrown. An exception of another type passes the catch
            // and fails the test as well.
            ADD_FAILURE() << "accepted: " << row.Error;
        } catch (const EUsageError& e) {
            EXPECT_EQ(e.what(), row.Error);
        }
    }
    // Parsing accepts both values, since it knows nothing of their meaning. "=1" has no name and
    // "x" is no number, which shows only when they are read.
    const TParsedArgs a = ParseCommandLine(kLine, {"in", "--param", "=1", "--pages", "x"});
    EXPECT_THROW(a.Assignments("param"), EUsageError);
    EXPECT_THROW(a.Int("pages"), EUsageError);
    // Repeating --param is allowed, but not repeating a name within it, so again the parser
    // accepts what Assignments refuses.
    const TParsedArgs twice = ParseCommandLine(kLine, {"in", "--param", "a=1", "--param", "a=2"});
    try {
        twice.Assignments("param");
        ADD_FAILURE() << "a name given twice was accepted";
    } catch (const EUsageError& e) {
        EXPECT_STREQ(e.what(), "--param a is given twice");
    }
}

TEST(CommandLine, RequiredOptionsAndHelpText) {
    // The last true makes the option required, so an empty command line throws although no
    // arguments are asked for.
    const TCommandLine line{"need", "", "", {{"output", "OUT", "where", false, "o", true}}};
    EXPECT_THROW(ParseCommandLine(line, {}), EUsageError);
    EXPECT_EQ(ParseCommandLine(line, {"-o", "x"}).Value("output"), "x");
    // A required option stands without brackets.
    EXPECT_EQ(UsageText(line), "usage: kolvex need -o OUT");
    // The descriptions line up 3 blanks after the longest entry: "  --param NAME=VALUE" is 20
    // characters, so they start after 23. The --help row is added without being in the table.
    EXPECT_EQ(HelpText(kLine), "usage: kolvex try IN [OUT] [--pages TEXT] [--param NAME=VALUE ...] "
                               "[--json] [-o OUT]\n"
                               "a command for the tests\n"
                               "options:\n"
                               "  --pages TEXT         which pages\n"
                               "  --param NAME=VALUE   a parameter\n"
                               "  --json               as JSON\n"
                               "  -o, --output OUT     the output\n"
                               "  --help               this text\n");
}

} // namespace
} // namespace vq::cli

// The program's one-line messages: control characters, and no exception class in a report's error.
#include "kolvex/cli/messageline.h"

#include <gtest/gtest.h>

namespace {

TEST(MessageLine, OneLineWithTheMessageAndNotTheExceptionClass) {
    struct Row {
        const char* Text;
        const char* Line;
    } rows[] = {
        {"Rep: Error while preparing report\rEVQParserError(Nesting too deep at 1000!)",
         "Rep: Error while preparing report: Nesting too deep at 1000!"},
        {"Rep: Error while preparing report\r\nException(Customers: no such column: x)",
         "Rep: Error while preparing report: Customers: no such column: x"},
        {"Rep: Error while preparing report\rbad_alloc(std::bad_alloc)",
         "Rep: Error while preparing report: out of memory"},
        {"std::bad_alloc", "out of memory"},
        // Only a whole "CLASS(...)" after the carriage return is taken apart.
        {"Rep: Error\rcount(x) is (wrong)", "Rep: Error: count(x) is (wrong)"},
        {"Rep: Error\rEVQParserError(unclosed", "Rep: Error: EVQParserError(unclosed"},
        {"two\nlines\tand a tab", "two lines?and a tab"},
        {"plain (text)", "plain (text)"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(vq::cli::MessageLine(r.Text), r.Line) << r.Text;
}

} // namespace

// Linked into test programs whose expected display texts use a decimal point and comma grouping:
// every test runs with the process-wide format settings of the C locale, so the suite's
// decimal-comma run checks what writes bytes, not these expectations.
#include "support/locale.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

class CFormatSettings : public ::testing::Environment {
public:
    void SetUp() override { FScope.emplace("C"); }
    void TearDown() override { FScope.reset(); }

private:
    std::optional<vq::test::ScopedFormatSettings> FScope;
};

[[maybe_unused]] const ::testing::Environment* const Registered =
    ::testing::AddGlobalTestEnvironment(new CFormatSettings);

} // namespace

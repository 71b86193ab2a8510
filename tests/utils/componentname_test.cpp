// Default component names: class name without "T" plus the next number among the owner's names.
#include "kolvex/platform/component.h"
#include "kolvex/utils/componentname.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// An owner gets children with chosen names, and NewComponentName is asked which name a further
// component should have; it returns the name and the tests do not expect it to be set. The two
// component classes here differ only in where their class name comes from, since that name
// supplies the prefix.
class TVQLabel : public vq::TComponent {
public:
    using TComponent::TComponent;
    std::string ClassName() const override { return "TVQLabel"; }
};

// Reports the class name it was given, so siblings can be of an unrelated class and odd prefixes
// need no class of their own.
class TNamed : public vq::TComponent {
public:
    TNamed(vq::TComponent* owner, std::string className)
        : TComponent(owner), FClassName(std::move(className)) {}
    std::string ClassName() const override { return FClassName; }

private:
    std::string FClassName;
};

struct NameCase {
    const char* name;
    std::vector<std::string> siblings;
    const char* expected;
};

TEST(NewComponentName, NextNumberAmongSiblings) {
    // Gaps are not filled: 1 and 7 give 8, not 2. The prefix must start the name and the whole
    // rest must be a number. 2147483647 still counts and yields 2147483648, so the sum needs more
    // than 32 signed bits, but 2147483648 itself counts as 0.
    const NameCase cases[] = {
        {"largest plus one", {"VQLabel1", "VQLabel7"}, "VQLabel8"},
        {"no siblings", {}, "VQLabel1"},
        {"letter case ignored", {"vqlabel3", "VQLABEL2"}, "VQLabel4"},
        {"other names ignored", {"VQBand9", "Label5", "XVQLabel6"}, "VQLabel1"},
        {"rest not a number counts 0", {"VQLabelBand5", "VQLabel", "VQLabel2x"}, "VQLabel1"},
        {"leading zeros", {"VQLabel007"}, "VQLabel8"},
        {"largest int32", {"VQLabel2147483647"}, "VQLabel2147483648"},
        {"beyond 32 bits is no number", {"VQLabel99999999999", "VQLabel4"}, "VQLabel5"},
        {"just beyond int32", {"VQLabel2147483648"}, "VQLabel1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the label, so the label is destroyed first.
        vq::TComponent owner;
        for (const auto& sibling : c.siblings)
            (new TNamed(&owner, "TOther"))->SetName(sibling);
        // Has no name yet, so only the siblings decide the number.
        TVQLabel label(&owner);
        EXPECT_EQ(vq::NewComponentName(label), c.expected);
    }
}

TEST(NewComponentName, OwnNameCounts) {
    vq::TComponent owner;
    auto* label = new TVQLabel(&owner);
    // The component asked about is among its owner's components, so its own 9 leads to 10. Without
    // an owner there is no list to search, and the 5 below has no effect.
    label->SetName("VQLabel9");
    EXPECT_EQ(vq::NewComponentName(*label), "VQLabel10");
    TVQLabel ownerless;
    ownerless.SetName("VQLabel5");
    EXPECT_EQ(vq::NewComponentName(ownerless), "VQLabel1");
}

TEST(NewComponentName, ClassNamePrefix) {
    // One leading T of either case is dropped and another first letter stays. "T" alone leaves an
    // empty prefix, so the name is just the number.
    const std::pair<const char*, const char*> cases[] = {
        {"TVQBand", "VQBand1"}, {"tWidget", "Widget1"}, {"XLabel", "XLabel1"}, {"T", "1"}};
    for (const auto& [className, expected] : cases) {
        TNamed component(nullptr, className);
        EXPECT_EQ(vq::NewComponentName(component), expected) << className;
    }
}

} // namespace

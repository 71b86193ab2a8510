// Names as dotted paths from the parser's owner: components, nested objects and links, published
// properties read and written through the property registry, and the report's callbacks.
#include "parser_test_util.h"

#include "kolvex/parser/parserclasses.h"
#include "kolvex/platform/dataset.h"
#include "kolvex/platform/graphics.h"
#include "kolvex/platform/properties.h"

#include "support/property_roundtrip.h"

#include <gtest/gtest.h>

namespace vq {
namespace {

using test::ParserErrorOf;

// The registry gets these names as separate string lists in RegisterEditSample, so the order of
// the enumerators here and of the strings there must stay the same: ecSecond has ordinal 1 and is
// read as the second string.
enum TEditChoice { ecFirst, ecSecond, ecThird };
enum TEditFlag { efA, efB, efC };
using TEditFlags = TSet<TEditFlag>;

// Carries one member for each kind of property that RegisterEditSample publishes. The tests
// compare results with the initial values below, so changing one of them changes what
// ReadsPublishedPropertiesByKind has to expect.
class TEditSample : public TComponent {
public:
    using TComponent::TComponent;
    // This text is the class name given to RegisterClass and also the one shown in brackets when a
    // path ends at the object, as in "[TParserEditSample]".
    std::string ClassName() const override { return "TParserEditSample"; }

    std::string Text = "hello";
    int32_t Count = 3;
    // 2^53 + 1 is 9007199254740993, the smallest positive integer that a double cannot hold. A
    // read that passed through a double would end in 992 and fail the comparison.
    int64_t Big = (int64_t(1) << 53) + 1;
    bool Flag = true;
    TEditChoice Choice = ecSecond;
    TEditFlags Flags{efA, efC};
    double Ratio = 1.5;
    // Published by address, not by value, so a path such as Edit1.Font.Size reaches this very
    // object and an assignment changes it in place.
    TFont Font;
    // A link, not ownership: the form owns the data source, and this pointer only lets a path
    // continue into it, as in Edit1.Source.Name.
    TDataSource* Source = nullptr;
    std::function<void()> OnThing;
    // Registered with a null setter, which makes it read-only: assigning to it raises
    // EPropertyError instead of creating a named value.
    int32_t Fixed = 9;
};

void RegisterEditSample() {
    const TEnumInfo& choice = RegisterEnum("TEditChoice", {"ecFirst", "ecSecond", "ecThird"});
    const TEnumInfo& flags = RegisterEnum("TEditFlag", {"efA", "efB", "efC"});
    using C = TEditSample;
    // The last argument of the simple kinds is the property's default. Apart from Fixed, those
    // members start with a value other than the default, for example Count is 3 against 0. Font,
    // Source and OnThing are registered without one.
    RegisterClass<C>("TParserEditSample", "TComponent")
        .String(
            "Text", [](const C& c) { return c.Text; },
            [](C& c, const std::string& v) { c.Text = v; })
        .Integer(
            "Count", [](const C& c) { return c.Count; }, [](C& c, int32_t v) { c.Count = v; }, 0)
        .Int64(
            "Big", [](const C& c) { return c.Big; }, [](C& c, int64_t v) { c.Big = v; }, 0)
        .Boolean(
            "Flag", [](const C& c) { return c.Flag; }, [](C& c, bool v) { c.Flag = v; }, false)
        .Enum(
            "Choice", choice, [](const C& c) { return c.Choice; },
            [](C& c, TEditChoice v) { c.Choice = v; }, ecFirst)
        .Set(
            "Flags", "TEditFlags", flags, [](const C& c) { return c.Flags; },
            [](C& c, TEditFlags v) { c.Flags = v; }, TEditFlags{})
        .Float(
            "Ratio", [](const C& c) { return c.Ratio; }, [](C& c, double v) { c.Ratio = v; }, 0)
        .Object("Font", "TFont", [](const C& c) { return &c.Font; })
        .Component(
            "Source", "TDataSource", [](const C& c) { return c.Source; },
            [](C& c, TDataSource* v) { c.Source = v; })
        .Event("OnThing", "TNotifyEvent", [](const C& c) { return static_cast<bool>(c.OnThing); })
        .Integer(
            "Fixed", [](const C& c) { return c.Fixed; }, nullptr, 9);
}

// The form owns the parser, the edit and the data source, so the raw pointers need no delete: they
// are freed with the form when the fixture goes.
class ParserProperties : public ::testing::Test {
protected:
    // The parser looks names up from its owner. With the form as owner, both "Form1.Edit1.Text",
    // which starts with the owner's own name, and "Edit1.Text", which starts with one of its
    // components, lead to the same property.
    void SetUp() override {
        EnsureRegistered(&RegisterEditSample);
        RegisterParserClasses();
        form.SetName("Form1");
        parser = new TVQExpressionParser(&form);
        parser->SetName("Parser1");
        edit = new TEditSample(&form);
        edit->SetName("Edit1");
        source = new TDataSource(&form);
        source->SetName("Source1");
        edit->Source = source;
    }
    // All calls in a test share one parser, so options, callbacks and named values left by one
    // call still count in the next.
    Variant Eval(const std::string& text) { return parser->Evaluate(text); }

    TComponent form;
    TVQExpressionParser* parser = nullptr;
    TEditSample* edit = nullptr;
    TDataSource* source = nullptr;
};

TEST_F(ParserProperties, ReadsPublishedPropertiesByKind) {
    struct TCase {
        const char* Text;
        Variant Expected;
    };
    // The expected values carry a type as well. Edit1.Count alone stays the integer 3, while
    // Edit1.Count * 2 is the double 6.0 because arithmetic yields a double. Flags, enumerations
    // and sets come back as text, and an event gives its type name even when no handler is
    // assigned.
    const TCase cases[] = {
        {"Form1.Edit1.Text", "hello"},
        {"edit1.TEXT", "hello"},
        {"Edit1.Count * 2", 6.0},
        {"Edit1.Count", 3},
        {"Edit1.Big", Variant((int64_t(1) << 53) + 1)},
        {"Edit1.Flag", "True"},
        {"Edit1.Choice", "ecSecond"},
        {"Edit1.Flags", "efA,efC"},
        {"Edit1.Ratio", 1.5},
        {"Edit1.Font.Name", "Arial"},
        {"Edit1.Font.Size", 10},
        {"Edit1.Source.Name", "Source1"},
        {"Edit1.OnThing", "TNotifyEvent"},
        {"Parser1.Options", "poScanComponents"},
        // A path that ends at an object names its class.
        {"Edit1", "[TParserEditSample]"},
        {"Form1.Edit1.Font", "[TFont]"},
        {"Form1", "[TComponent]"},
    };
    for (const TCase& c : cases) {
        const Variant v = Eval(c.Text);
        // The type is compared apart from the text, because the integer 3 and the string "3" would
        // look alike in the second check.
        EXPECT_EQ(v.Type(), c.Expected.Type()) << c.Text;
        EXPECT_EQ(VarToStr(v), VarToStr(c.Expected)) << c.Text;
    }
}

TEST_F(ParserProperties, MissingPartsAreUndefined) {
    // The paths break in different places: at an unknown object, at an unknown property, at an
    // empty part between two dots, past a plain string that has no members, and behind a component
    // link.
    const char* const paths[] = {"Edit1.Nothing.Text", "Edit1.Missing",     "Form1.Missing",
                                 "Edit1..Text",        "Edit1.Text.Length", "Edit1.Source.Missing"};
    // The message quotes the path exactly as written, not just the part that could not be found.
    for (const char* path : paths)
        EXPECT_EQ(ParserErrorOf([&] { Eval(path); }),
                  std::string("Undefined identifier \"") + path + "\"");
    // Without the option the owner is never searched.
    parser->SetOptions({});
    EXPECT_EQ(ParserErrorOf([&] { Eval("Edit1.Text"); }), "Undefined identifier \"Edit1.Text\"");
    // A parser without an owner finds nothing.
    TVQExpressionParser alone;
    // This parser keeps its default options, so it is the absent owner alone that makes the lookup
    // fail.
    EXPECT_EQ(ParserErrorOf([&] { alone.Evaluate("Form1.Edit1.Text"); }),
              "Undefined identifier \"Form1.Edit1.Text\"");
}

TEST_F(ParserProperties, AssignmentWritesProperties) {
    Eval("Edit1.Text := 'changed'");
    EXPECT_EQ(edit->Text, "changed");
    // A fraction written to an integer property is rounded, not cut off: 7.6 becomes 8.
    Eval("Edit1.Count := 7.6");
    EXPECT_EQ(edit->Count, 8);
    Eval("Edit1.Choice := 'ecThird'");
    EXPECT_EQ(edit->Choice, ecThird);
    Eval("Edit1.Flags := 'efB'");
    EXPECT_EQ(edit->Flags, TEditFlags{efB});
    Eval("Edit1.Flag := 1 > 2");
    EXPECT_FALSE(edit->Flag);
    // The right side is read before the write, so the initial size 10 plus 4 gives 14.
    Eval("Edit1.Font.Size := Edit1.Font.Size + 4");
    EXPECT_EQ(edit->Font.GetSize(), 14);
    // The parser changes its own Expression while it is evaluating another text. Evaluate()
    // without an argument then uses the stored text, so the running evaluation must leave the new
    // value in place.
    Eval("Parser1.Expression := '6 * 7'");
    EXPECT_EQ(parser->Evaluate().AsDouble(), 42);
    EXPECT_EQ(parser->GetValueList().Count(), 0); // properties, not named values
    // 64-bit properties keep every bit and refuse what does not fit.
    Eval("Edit1.Big := 2 ^ 62");
    // 2^62 is a power of two and therefore exact even as a double, so the comparison can ask for
    // every bit.
    EXPECT_EQ(edit->Big, int64_t(1) << 62);
    // 1e30 is far above the 64-bit limit of about 9.2e18. The write raises an error and the old
    // value stays, as the next line checks.
    EXPECT_THROW(Eval("Edit1.Big := 1e30"), EPropertyError);
    EXPECT_EQ(edit->Big, int64_t(1) << 62);
    EXPECT_THROW(Eval("Edit1.Count := 'many'"), EPropertyError);
    EXPECT_THROW(Eval("Edit1.Fixed := 1"), EPropertyError);
    // Objects and events take no value: the name becomes a named value.
    Eval("Edit1.Font := 5");
    ASSERT_NE(parser->GetValueList().ByName("Edit1.Font"), nullptr);
    // Without the option assignment never touches components.
    parser->SetOptions({});
    Eval("Edit1.Text := 'value'");
    // The property still holds the text from the first assignment, while reading the same path now
    // finds the named value.
    EXPECT_EQ(edit->Text, "changed");
    EXPECT_EQ(VarToStr(Eval("Edit1.Text")), "value");
}

TEST_F(ParserProperties, ReportCallbacksComeFirst) {
    std::vector<std::string> asked;
    // These callbacks hold the local list by reference, so nothing may be evaluated on this parser
    // once the test body has returned.
    parser->FindAgregateProc = [&](TVQExpressionParser&, TVQParserObject* owner,
                                   const std::string& name, TVQParserObject*& agregate) {
        asked.push_back("find " + owner->ClassName() + " " + name);
        // For other names the result is left as it came, which sends the parser on to its own
        // search. That is why Edit1 is still found below.
        if (name == "Alias") agregate = edit;
    };
    parser->GetAttributeProc = [&](TVQExpressionParser&, TVQParserObject* owner,
                                   const std::string& name, Variant& value) {
        asked.push_back("get " + owner->ClassName() + " " + name);
        if (name == "Computed") value = 99;
        if (name == "Text") value = "from the report";
    };
    // The handled flag decides what happens next: true ends the assignment, false lets the parser
    // store a named value.
    parser->SetAttributeProc = [&](TVQExpressionParser&, TVQParserObject*, const std::string& name,
                                   const Variant& value, bool& handled) {
        asked.push_back("set " + name + " " + VarToStr(value));
        handled = name == "Custom";
    };
    EXPECT_EQ(VarToStr(Eval("Alias.Count")), "3");
    // Alias is asked of the form and yields the edit. Count is then tried as an object, then as an
    // attribute, and only after both callbacks decline does the published property supply 3.
    EXPECT_EQ(asked,
              (std::vector<std::string>{"find TComponent Alias", "find TParserEditSample Count",
                                        "get TParserEditSample Count"}));
    EXPECT_EQ(Eval("Alias.Computed").AsInteger(), 99);
    // The attribute callback answers before the published property.
    EXPECT_EQ(VarToStr(Eval("Edit1.Text")), "from the report");
    asked.clear();
    EXPECT_EQ(VarToStr(Eval("Edit1.Font")), "[TFont]");
    // When a path ends at an object, the attribute callback is asked once more with an empty name.
    // As it sets nothing here, the class name in brackets is the result.
    EXPECT_EQ(asked.back(), "get TFont ");
    // Writing: the published property first, then the callback, then a named value.
    asked.clear();
    Eval("Edit1.Count := 4");
    EXPECT_EQ(edit->Count, 4);
    // Counts the entries that begin with "set". There are none, because the published Count took
    // the value before the callback's turn.
    EXPECT_EQ(std::count_if(asked.begin(), asked.end(),
                            [](const std::string& s) { return s.rfind("set", 0) == 0; }),
              0);
    Eval("Edit1.Custom := 5");
    EXPECT_EQ(asked.back(), "set Custom 5");
    EXPECT_EQ(parser->GetValueList().Count(), 0);
    Eval("Edit1.Other := 6");
    EXPECT_NE(parser->GetValueList().ByName("Edit1.Other"), nullptr);
}

// The parser's own published properties are stored and read back as a definition file does.
TEST_F(ParserProperties, ParserPropertiesRoundTrip) {
    TComponent owner, copyOwner;
    TComponent* original = CreateComponent("TVQExpressionParser", &owner);
    TComponent* copy = CreateComponent("TVQExpressionParser", &copyOwner);
    ASSERT_NE(dynamic_cast<TVQExpressionParser*>(copy), nullptr);
    // Run while the copy is still untouched, since Apply below changes it.
    test::ExpectOnlyAlwaysStored(*copy, test::Stored(*copy));
    test::ChangeEveryProperty(*original);
    // The default options include poScanComponents, so an empty set differs from the default and
    // has to be written out. Otherwise the copy would keep the option, which the Contains check
    // below would show.
    SetPropText(*original, "Options", "");
    // With a handler assigned, the absence of OnToken from the stored texts cannot be put down to
    // the event being empty.
    dynamic_cast<TVQExpressionParser*>(original)->OnToken = [](TVQExpressionParser&, std::string&,
                                                               TVQParserTokenKind&) {};
    const test::TStoredTexts written = test::Stored(*original);
    EXPECT_EQ(written.at("Expression"), "changed_text");
    EXPECT_EQ(written.at("Options"), "");
    EXPECT_EQ(written.count("OnToken"), 0u); // events are never stored
    test::Apply(*copy, written);
    EXPECT_EQ(test::Stored(*copy), written);
    EXPECT_FALSE(dynamic_cast<TVQExpressionParser*>(copy)->GetOptions().Contains(poScanComponents));
    EXPECT_EQ(GetPropText(*original, "OnToken"), "TVQParserOnTokenEvent");
}

} // namespace
} // namespace vq

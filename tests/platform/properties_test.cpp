// The registry of published properties: every kind by name in text and variant form, nested
// paths, storage rules, errors naming class and property, creation by class name, and the round
// trip of every registered class.
#include "kolvex/data/dataclasses.h"
#include "kolvex/data/memorydataset.h"
#include "kolvex/platform/bitmap.h"
#include "kolvex/platform/colornames.h"
#include "kolvex/platform/component.h"
#include "kolvex/platform/dataset.h"
#include "kolvex/platform/graphics.h"
#include "kolvex/platform/properties.h"

#include "support/locale.h"
#include "support/property_roundtrip.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace vq {
namespace {

// The values run from 0 to 2; the tests use 2 as the number of saThird and 3 as the first number
// out of range.
enum TSample { saFirst, saSecond, saThird };
// As a number, a set holds one bit per flag: three flags reach at most 1 + 2 + 4 = 7, so 8 is out
// of range.
enum TSampleFlag { sfA, sfB, sfC };
using TSampleFlags = TSet<TSampleFlag>;

// A component with one property of every kind.
class TSampleComponent : public TComponent {
public:
    using TComponent::TComponent;
    std::string ClassName() const override { return "TSampleComponent"; }

    // The initial values of these fields repeat the defaults given in RegisterSample. The two must
    // be changed together, or a fresh component would count as changed and be stored.
    int32_t Count = 3;
    int64_t Big = 0;
    char Letter = 'x';
    bool Flag = true;
    TSample Choice = saFirst;
    TSampleFlags Flags;
    TColor Colour = clBlack;
    double Ratio = 1.5;
    std::string Text;
    TStringList Lines;
    TStringList Params;
    TFont Font;
    // A link and not ownership: the tests point it at a data source that belongs to the form.
    TDataSource* Source = nullptr;
    TPicture Picture;
    std::function<void()> OnThing;
    int32_t ReadOnly = 7;
    // Read by the storage rule of Text, so a test can switch storing off without touching the text
    // itself.
    bool StoreText = true;
};

// Describes the sample class to the registry through plain getter and setter lambdas. The enums
// come first, because the Enum and Set properties refer to their name tables.
void RegisterSample() {
    // The names stand in the order of the enum values, so the position of a name is its number:
    // saThird is 2.
    const TEnumInfo& sample = RegisterEnum("TSample", {"saFirst", "saSecond", "saThird"});
    const TEnumInfo& flags = RegisterEnum("TSampleFlag", {"sfA", "sfB", "sfC"});
    using C = TSampleComponent;
    // Each call in the chain adds one property and hands the class on. Where a trailing value is
    // given it is the default that storing compares with. Stored applies to the property just
    // before it, Text, and a null setter makes ReadOnly read-only.
    RegisterClass<C>("TSampleComponent", "TComponent")
        .Creatable()
        .Integer(
            "Count", [](const C& c) { return c.Count; }, [](C& c, int32_t v) { c.Count = v; }, 3)
        .Int64(
            "Big", [](const C& c) { return c.Big; }, [](C& c, int64_t v) { c.Big = v; }, 0)
        .Char(
            "Letter", [](const C& c) { return c.Letter; }, [](C& c, char v) { c.Letter = v; }, 'x')
        .Boolean(
            "Flag", [](const C& c) { return c.Flag; }, [](C& c, bool v) { c.Flag = v; }, true)
        .Enum(
            "Choice", sample, [](const C& c) { return c.Choice; },
            [](C& c, TSample v) { c.Choice = v; }, saFirst)
        .Set(
            "Flags", "TSampleFlags", flags, [](const C& c) { return c.Flags; },
            [](C& c, TSampleFlags v) { c.Flags = v; }, TSampleFlags{})
        .Color(
            "Colour", [](const C& c) { return c.Colour; }, [](C& c, TColor v) { c.Colour = v; },
            clBlack)
        .Float(
            "Ratio", [](const C& c) { return c.Ratio; }, [](C& c, double v) { c.Ratio = v; }, 1.5)
        .String(
            "Text", [](const C& c) { return c.Text; },
            [](C& c, const std::string& v) { c.Text = v; })
        .Stored([](const C& c) { return c.StoreText && !c.Text.empty(); })
        .Strings(
            "Lines", [](const C& c) { return c.Lines; },
            [](C& c, const TStringList& v) { c.Lines = v; })
        .StringMap(
            "Params", [](const C& c) { return c.Params; },
            [](C& c, const TStringList& v) { c.Params = v; })
        .Object("Font", "TFont", [](const C& c) { return &c.Font; })
        .Component(
            "Source", "TDataSource", [](const C& c) { return c.Source; },
            [](C& c, TDataSource* v) { c.Source = v; })
        .Picture(
            "Picture", [](const C& c) -> const TPicture& { return c.Picture; },
            [](C& c, const TPicture& v) {
                // The graphic is cloned so that two components never share one. A source picture
                // without a graphic leaves the present one in place.
                if (v.GetGraphic()) c.Picture.SetGraphic(v.GetGraphic()->Clone());
            })
        .Event("OnThing", "TNotifyEvent", [](const C& c) { return static_cast<bool>(c.OnThing); })
        .Integer(
            "ReadOnly", [](const C& c) { return c.ReadOnly; }, nullptr, 7);
}

class PropertiesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // SetUp runs before each test while the registry lives as long as the process, so the
        // registration goes through EnsureRegistered instead of being called directly.
        EnsureRegistered(&RegisterSample);
        RegisterDataClasses();
        // The form owns the component and deletes it, so the fixture keeps a plain pointer.
        sample = new TSampleComponent(&form);
        sample->SetName("Sample1");
    }
    TComponent form;
    TSampleComponent* sample = nullptr;
};

TEST_F(PropertiesTest, TextFormOfEveryValueKind) {
    // The text read back is the canonical form, which often differs from the text that was set.
    struct Row {
        const char* path;
        const char* text;
        const char* readBack;
    };
    // The rows run in order on one component. 9007199254740993 is 2^53 + 1, which a double cannot
    // hold, so it shows that Big never passes through one. Enum names match in either case or by
    // number; sets come back in enum order without brackets; a colour comes back by name when it
    // has one, so #FF0000 gives clRed; each line of a list ends in CR LF, the last one too.
    const Row rows[] = {
        {"Count", "-42", "-42"},
        {"Count", "+7", "7"},
        {"Big", "9007199254740993", "9007199254740993"},
        {"Letter", "Q", "Q"},
        {"Flag", "false", "False"},
        {"Flag", "1", "True"},
        {"Choice", "SASECOND", "saSecond"},
        {"Choice", "2", "saThird"},
        {"Flags", "[sfA, sfC]", "sfA,sfC"},
        {"Flags", "", ""},
        {"Colour", "clRed", "clRed"},
        {"Colour", "#FF0000", "clRed"},
        {"Colour", "#123456", "#123456"},
        {"Colour", "clBtnFace", "clBtnFace"},
        {"Ratio", "0.1", "0.1"},
        {"Ratio", "1e300", "1e+300"},
        {"Text", "héllo", "héllo"},
        {"Lines", "one\ntwo", "one\r\ntwo\r\n"},
        {"Params", "a=1\r\nb=two", "a=1\r\nb=two\r\n"},
        {"Font.Name", "Courier New", "Courier New"},
        {"Font.Size", "12", "12"},
        {"Font.Style", "fsItalic,fsBold", "fsBold,fsItalic"},
        {"Font.Color", "#00FF00", "clLime"},
        {"OnThing", "", "TNotifyEvent"},
        {"Name", "Renamed", "Renamed"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path + std::string(" = ") + row.text);
        // An event has no text to set, and trying raises an error. Reading it gives the name of
        // its type, so this row is only read.
        if (std::string(row.path) != "OnThing") SetPropText(*sample, row.path, row.text);
        EXPECT_EQ(GetPropText(*sample, row.path), row.readBack);
    }
    // Looks at the objects as well: reading and writing by path could agree with each other
    // without ever reaching the font or the list.
    EXPECT_EQ(sample->Font.GetSize(), 12);
    EXPECT_EQ(sample->Params.GetValue("b"), "two");
}

TEST_F(PropertiesTest, VariantFormAsExpressionsUseIt) {
    sample->Choice = saThird;
    sample->Flags = {sfB, sfC};
    // Five thousand million needs more than 32 bits. The variant kind below follows the declared
    // property, Int64 for Big and Integer for Count.
    sample->Big = 5'000'000'000;
    EXPECT_EQ(GetPropValue(*sample, "Choice").AsString(), "saThird");
    EXPECT_EQ(GetPropValue(*sample, "Flags").AsString(), "sfB,sfC");
    EXPECT_EQ(GetPropValue(*sample, "Flag").AsString(), "True");
    EXPECT_EQ(GetPropValue(*sample, "Big").Type(), varInt64);
    EXPECT_EQ(GetPropValue(*sample, "Count").Type(), varInteger);
    EXPECT_EQ(GetPropValue(*sample, "OnThing").AsString(), "TNotifyEvent");
    // A nested object has no variant form of its own; its members are reached by a path such as
    // Font.Size.
    EXPECT_TRUE(GetPropValue(*sample, "Font").IsEmpty());

    SetPropValue(*sample, "Count", Variant(2.5)); // rounds to even
    EXPECT_EQ(sample->Count, 2);
    // A text is converted to the kind of the property, so "12" arrives as the number 12.
    SetPropValue(*sample, "Count", Variant("12"));
    EXPECT_EQ(sample->Count, 12);
    SetPropValue(*sample, "Choice", Variant("saSecond"));
    EXPECT_EQ(sample->Choice, saSecond);
    // An enum takes either the name or the number; 0 is saFirst.
    SetPropValue(*sample, "Choice", Variant(0));
    EXPECT_EQ(sample->Choice, saFirst);
    SetPropValue(*sample, "Flag", Variant(false));
    EXPECT_FALSE(sample->Flag);
    SetPropValue(*sample, "Flags", Variant("sfA"));
    EXPECT_EQ(sample->Flags, TSampleFlags{sfA});
    SetPropValue(*sample, "Colour", Variant("clBlue"));
    EXPECT_EQ(sample->Colour, clBlue);
    // A colour number holds red in its lowest byte, so 0x0000FF is red, whereas the text form
    // #0000FF puts blue last and is blue.
    SetPropValue(*sample, "Colour", Variant(0x0000FF));
    EXPECT_EQ(sample->Colour, clRed);
    SetPropValue(*sample, "Ratio", Variant(3));
    EXPECT_DOUBLE_EQ(sample->Ratio, 3.0);
    SetPropValue(*sample, "Text", Variant(42));
    EXPECT_EQ(sample->Text, "42");
    SetPropValue(*sample, "Font.Size", Variant(14));
    EXPECT_EQ(sample->Font.GetSize(), 14);
}

TEST_F(PropertiesTest, ErrorsNameTheClassAndTheProperty) {
    // Text is read with the process's separators: a point, not the machine's decimal comma.
    const test::ScopedFormatSettings c("C");
    // The message is searched for inside the error text, so a row may give only the part that
    // matters.
    struct Row {
        const char* path;
        Variant value;
        const char* message;
    };
    // Each row breaks one rule. A misspelt nested name is reported with its whole path and the
    // outer class. 5'000'000'000 does not fit the 32 bits of Count, 3 is one past saThird, and 8
    // is the bit after sfC. ReadOnly has no setter, and Font and OnThing are of kinds that take no
    // value.
    const Row rows[] = {
        {"Cuont", Variant(1), "Class TSampleComponent has no property \"Cuont\""},
        {"Font.Sise", Variant(1), "Class TSampleComponent has no property \"Font.Sise\""},
        {"Count", Variant("abc"),
         "Invalid value \"abc\" for property TSampleComponent.Count (Integer)"},
        {"Count", Variant::Null(), "Invalid value \"\" for property TSampleComponent.Count"},
        {"Count", Variant(5'000'000'000LL), "for property TSampleComponent.Count"},
        {"Choice", Variant("saFourth"),
         "Invalid value \"saFourth\" for property TSampleComponent.Choice (TSample)"},
        {"Choice", Variant(3), "out of range for property TSampleComponent.Choice"},
        {"Flags", Variant("sfA,sfZ"), "Invalid value \"sfA,sfZ\" for property"},
        {"Flags", Variant(8), "out of range for property TSampleComponent.Flags"},
        {"Colour", Variant("clRedish"), "Invalid value \"clRedish\" for property"},
        {"Ratio", Variant("1,5"), "Invalid value \"1,5\" for property TSampleComponent.Ratio"},
        {"Letter", Variant("ab"), "Invalid value \"ab\" for property TSampleComponent.Letter"},
        {"ReadOnly", Variant(1), "Property TSampleComponent.ReadOnly is read-only"},
        {"Font", Variant(1), "Property TSampleComponent.Font is of kind Class"},
        {"OnThing", Variant("x"), "Property TSampleComponent.OnThing is of kind Method"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        // Only EPropertyError is caught, so an error of another type leaves the loop and fails the
        // test.
        try {
            SetPropValue(*sample, row.path, row.value);
            ADD_FAILURE() << "no error";
        } catch (const EPropertyError& e) {
            EXPECT_NE(std::string(e.what()).find(row.message), std::string::npos) << e.what();
        }
    }
    // Failed assignments must leave the old values, so these are still the initial ones after all
    // the rows.
    EXPECT_EQ(sample->Count, 3);
    EXPECT_EQ(sample->Choice, saFirst);
    // Pictures have no text form, so asking for one raises instead of returning something empty.
    EXPECT_THROW(GetPropText(*sample, "Picture"), EPropertyError);
    // GetOrdProp reads only kinds that are numbers underneath, and Text is not one of them.
    EXPECT_THROW(GetOrdProp(*sample, GetPropInfo(*sample, "Text")), EPropertyError);
    // A property of one class used on an object of another.
    TDataSource source;
    // The getter of Count expects a TSampleComponent. The class of the object is checked first,
    // since calling it on a data source would read foreign memory.
    EXPECT_THROW(GetOrdProp(source, GetPropInfo(*sample, "Count")), EPropertyError);
}

TEST_F(PropertiesTest, ComponentLinksByNameAndClass) {
    auto* source = new TDataSource(&form);
    source->SetName("Source1");
    auto* data = new TVQMemoryDataSet(&form);
    data->SetName("Data1");
    // The link is given by name and found among the components of the form without regard to case.
    // Reading it back gives the name as the component spells it.
    SetPropText(*sample, "Source", "source1");
    EXPECT_EQ(sample->Source, source);
    EXPECT_EQ(GetPropText(*sample, "Source"), "Source1");
    const TPropInfo& prop = GetPropInfo(*sample, "Source");
    // A dataset is not a TDataSource. The class is checked here at run time, because the call
    // takes any component.
    EXPECT_THROW(SetComponentProp(*sample, prop, data), EPropertyError);
    EXPECT_THROW(SetPropText(*sample, "Source", "Nowhere"), EPropertyError);
    // Neither the wrong class nor the unknown name has disturbed the link made before.
    EXPECT_EQ(sample->Source, source);
    SetPropText(*sample, "Source", "");
    EXPECT_EQ(sample->Source, nullptr);
    // The same lookup by name works between the library's own classes, not only for the sample.
    SetPropText(*source, "DataSet", "Data1");
    EXPECT_EQ(source->GetDataSet(), data);
}

TEST_F(PropertiesTest, StoredOnlyWhenDifferentFromTheDefault) {
    auto stored = [&](const char* name) {
        return IsStoredProp(*sample, GetPropInfo(*sample, name));
    };
    // Nothing has been touched yet, so each of these still equals its default: the number 3 for
    // Count, an empty list for Lines, no graphic for Picture.
    for (const char* name : {"Count", "Big", "Letter", "Flag", "Choice", "Flags", "Colour", "Ratio",
                             "Lines", "Params", "Source", "Picture", "OnThing", "ReadOnly"})
        EXPECT_FALSE(stored(name)) << name;
    EXPECT_TRUE(stored("Font")); // nested objects are always entered
    // Except for fonts: a stored font is read back over the parent's font, so each member is
    // written even when it equals a fresh font's; Height is Size again and never written.
    for (const char* name : {"Name", "Size", "Color", "Style", "Pitch", "Charset"})
        EXPECT_TRUE(IsStoredProp(sample->Font, GetPropInfo(sample->Font, name))) << name;
    EXPECT_FALSE(IsStoredProp(sample->Font, GetPropInfo(sample->Font, "Height")));
    sample->Count = 4;
    sample->Flags = {sfA};
    // 1.25 has an exact binary form, so the comparison with the default 1.5 involves no rounding.
    sample->Ratio = 1.25;
    sample->Lines.Add("x");
    sample->OnThing = [] {};
    // A picture counts as changed once it holds a graphic; the size of the bitmap does not matter.
    sample->Picture.SetGraphic(std::make_unique<TBitmap>(2, 2));
    for (const char* name : {"Count", "Flags", "Ratio", "Lines", "Picture"})
        EXPECT_TRUE(stored(name)) << name;
    // A function cannot be written as text, so an event is never stored, even when assigned.
    // IsEventAssigned is the way to ask about it.
    EXPECT_FALSE(stored("OnThing"));
    EXPECT_TRUE(IsEventAssigned(*sample, GetPropInfo(*sample, "OnThing")));
    // The property's own rule decides over the default.
    sample->Text = "changed";
    EXPECT_TRUE(stored("Text"));
    sample->StoreText = false;
    EXPECT_FALSE(stored("Text"));
}

TEST_F(PropertiesTest, CreatesComponentsByClassName) {
    // Class names match without regard to case, and the owner passed in takes the new component.
    TComponent* created = CreateComponent("tvqmemorydataset", &form);
    ASSERT_NE(dynamic_cast<TVQMemoryDataSet*>(created), nullptr);
    EXPECT_EQ(created->GetOwner(), &form);
    // Without an owner nobody else deletes the component, so the caller has to hold it.
    const std::unique_ptr<TComponent> ownerless(CreateComponent("TDataSource", nullptr));
    EXPECT_EQ(ownerless->GetOwner(), nullptr);
    EXPECT_THROW(CreateComponent("TNoSuchClass", &form), EPropertyError);
    EXPECT_THROW(CreateComponent("TDataSet", &form), EPropertyError); // abstract
    EXPECT_THROW(CreateComponent("TFont", &form), EPropertyError);    // not a component
    // The class description knows its whole chain of ancestors. TDataSource is a component too but
    // no ancestor of the dataset, which shows that the chain is really followed.
    const TClassInfo* sql = FindClassInfo("TVQSqlDataSet");
    ASSERT_NE(sql, nullptr);
    EXPECT_TRUE(sql->InheritsFrom("TComponent"));
    EXPECT_FALSE(sql->InheritsFrom("TDataSource"));
    EXPECT_EQ(sql->Properties().front()->Name, "Name"); // inherited first
}

TEST_F(PropertiesTest, EveryRegisteredClassRoundTrips) {
    int tested = 0;
    for (const TClassInfo* info : RegisteredClasses()) {
        // Abstract classes and classes such as TFont that are not components are registered as
        // well, but no object can be made of them here.
        if (!info->CanCreate()) continue;
        SCOPED_TRACE(info->Name());
        // The copy receives every stored text of the original, so it gets an owner of its own and
        // does not stand beside the original under the same one.
        TComponent owner, copyOwner;
        TComponent* fresh = CreateComponent(info->Name(), &owner);
        // Only what differs from the default is kept, but a font that is kept is kept whole
        // (it is read back over the parent's font, not over a fresh one).
        const test::TStoredTexts freshTexts = test::Stored(*fresh);
        // A fresh component equals its defaults, so only the properties that are stored regardless
        // of their value may appear.
        test::ExpectOnlyAlwaysStored(*fresh, freshTexts);
        // Not every class has a font, so its members are asked for only when the name of the font
        // is there.
        if (freshTexts.contains("Font.Name")) {
            for (const char* member : {"Font.Size", "Font.Color", "Font.Style", "Font.Pitch"})
                EXPECT_TRUE(freshTexts.contains(member)) << member;
        }

        TComponent* original = CreateComponent(info->Name(), &owner);
        test::ChangeEveryProperty(*original);
        const test::TStoredTexts written = test::Stored(*original);
        // Guards the comparison below: two empty results would be equal without proving anything.
        EXPECT_FALSE(written.empty());

        TComponent* copy = CreateComponent(info->Name(), &copyOwner);
        test::Apply(*copy, written);
        // Compares the stored texts and not the objects, so it works for any class. A property
        // lost on the way, or read back differently, shows up as a different entry.
        EXPECT_EQ(test::Stored(*copy), written);
        ++tested;
    }
    // Keeps the test from passing when the registry is empty or every class was skipped.
    EXPECT_GE(tested, 4); // TDataSource, TVQMemoryDataSet, TVQSqlDataSet, the sample
}

TEST(ColorNamesTest, NamesAndHexForms) {
    struct Row {
        const char* text;
        bool ok;
        TColor color;
        const char* back;
    };
    // The # form is red, green, blue, while the $ form is the colour number with blue first:
    // $00123456 has red 0x56, green 0x34 and blue 0x12 and comes back as #563412. $80000021 has no
    // name here and is no plain mix of red, green and blue, so it keeps its $ form. A decimal
    // number works too: 255 is red.
    const Row rows[] = {
        {"clWhite", true, clWhite, "clWhite"},
        {"CLWINDOW", true, clWindow, "clWindow"},
        {"clNone", true, clNone, "clNone"},
        {"#0000FF", true, clBlue, "clBlue"},
        {"#abcdef", true, RGB(0xAB, 0xCD, 0xEF), "#ABCDEF"},
        {"$00123456", true, 0x123456, "#563412"},
        {"$80000021", true, static_cast<TColor>(0x80000021), "$80000021"},
        {"255", true, clRed, "clRed"},
        {"#12345", false, 0, ""},
        {"#GG0000", false, 0, ""},
        {"red", false, 0, ""},
        {"", false, 0, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        // A value that no row expects, so a failed conversion can be seen to leave the output
        // alone.
        TColor color = 77;
        ASSERT_EQ(StringToColor(row.text, color), row.ok);
        if (!row.ok) {
            EXPECT_EQ(color, 77);
            continue;
        }
        EXPECT_EQ(color, row.color);
        EXPECT_EQ(ColorToString(color), row.back);
    }
}

} // namespace
} // namespace vq

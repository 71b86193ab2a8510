// Published properties of report elements and settings objects: storage rules and the round
// trip through the property registry of every registered report class.
#include "elements_test_util.h"

#include "kolvex/platform/properties.h"
#include "kolvex/report/control.h"

#include "support/property_roundtrip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vq::test {
namespace {

// A published element as later element classes are: its own class name, only publishing.
class TTestElement : public TVQCustomDBControl {
public:
    using TVQCustomDBControl::TVQCustomDBControl;
    // Must equal the name given to RegisterClass below, as properties are looked up by class name
    // and error messages quote it.
    std::string ClassName() const override { return "TTestElement"; }
};

// The report classes go first, since the new entry names TVQCustomDBControl as its parent and
// takes over its published properties. Creatable lets CreateComponent build the class by name,
// which also brings it into the round trip over all registered classes.
void RegisterTestElement() {
    RegisterReportClasses();
    RegisterClass<TTestElement>("TTestElement", "TVQCustomDBControl").Creatable();
}

class ReportClassesTest : public ::testing::Test {
protected:
    // SetUp runs before every test while the registry is shared by all of them, so registration
    // goes through EnsureRegistered instead of a direct call.
    void SetUp() override { EnsureRegistered(&RegisterTestElement); }
};

TEST_F(ReportClassesTest, SettingsObjectsStoreOnlyWhatDiffers) {
    TVQMargins margins;
    // Margins are compared with the defaults set here, not with zero: four values of 10 store
    // nothing, and a left margin of 12 stores that one alone.
    margins.SetDefaults(10, 10, 10, 10);
    EXPECT_TRUE(Stored(margins).empty());
    margins.SetLeftMargin(12);
    EXPECT_EQ(Stored(margins), (TStoredTexts{{"LeftMargin", "12"}}));

    TVQBorders borders;
    borders.SetSides(sdAll);
    // A named choice of sides implies the four draw flags, so only Sides is written. Turning one
    // side off makes it sdCustom, and then the flags that are on must be written too; DrawTop is
    // False, its default, and stays out.
    EXPECT_EQ(Stored(borders), (TStoredTexts{{"Sides", "sdAll"}}));
    borders.SetDrawTop(false);
    EXPECT_EQ(Stored(borders), (TStoredTexts{{"Sides", "sdCustom"},
                                             {"DrawLeft", "True"},
                                             {"DrawRight", "True"},
                                             {"DrawBottom", "True"}}));

    TVQPageSetup setup;
    // A named paper size implies its measures, so they are not stored. With fpCustom both are,
    // including the height of 210 that was left by A5 and never set here.
    setup.SetPaperSize(fpA5);
    EXPECT_EQ(Stored(setup), (TStoredTexts{{"PaperSize", "fpA5"}}));
    SetPropText(setup, "PaperSize", "fpCustom");
    SetPropText(setup, "PaperWidth", "100.5");
    EXPECT_EQ(
        Stored(setup),
        (TStoredTexts{{"PaperSize", "fpCustom"}, {"PaperWidth", "100.5"}, {"PaperHeight", "210"}}));

    TVQPreviewOptions options;
    EXPECT_TRUE(Stored(options).empty());
    options.SetCaption("Sales");
    // The brackets around a set are accepted on input but are not part of the stored text.
    SetPropText(options, "BorderIcons", "[biSystemMenu]");
    EXPECT_EQ(Stored(options),
              (TStoredTexts{{"Caption", "Sales"}, {"BorderIcons", "biSystemMenu"}}));

    TVQRealBounds bounds; // always stored
    EXPECT_EQ(Stored(bounds).size(), 5u);
}

TEST_F(ReportClassesTest, ElementCaptionAndFriendlyNameRules) {
    TComponent form;
    auto* element = dynamic_cast<TTestElement*>(CreateComponent("TTestElement", &form));
    ASSERT_NE(element, nullptr);
    // The name comes first because the caption and friendly name rules below compare against it.
    element->SetName("Text1");
    element->SetDesigning(true);
    TStoredTexts texts = Stored(*element);
    EXPECT_EQ(texts.count("Caption"), 0u);
    EXPECT_EQ(texts.count("FriendlyName"), 0u);
    EXPECT_EQ(texts.count("Color"), 0u); // follows the parent
    EXPECT_EQ(texts.at("Name"), "Text1");
    SetPropText(*element, "FriendlyName", "Text1"); // the own name: empty, not stored
    SetPropText(*element, "Caption", "Text1");      // the default caption: not stored
    // Setting a property to its default text must leave no trace, otherwise a later change of the
    // name would leave the old text behind in a stored form.
    EXPECT_EQ(Stored(*element).count("FriendlyName"), 0u);
    EXPECT_EQ(Stored(*element).count("Caption"), 0u);
    SetPropText(*element, "FriendlyName", "Amount");
    SetPropText(*element, "Caption", "Total");
    // A dotted path reaches into the settings object, and the same path is the key under which the
    // value is stored.
    SetPropText(*element, "Borders.Width", "3");
    // An own colour also ends following the parent and being transparent, so this one assignment
    // makes three properties stored, as checked below.
    SetPropText(*element, "Color", "#102030");
    texts = Stored(*element);
    EXPECT_EQ(texts.at("FriendlyName"), "Amount");
    EXPECT_EQ(texts.at("Caption"), "Total");
    EXPECT_EQ(texts.at("Borders.Width"), "3");
    EXPECT_EQ(texts.at("Color"), "#102030");
    EXPECT_EQ(texts.at("ParentColor"), "False");
    EXPECT_EQ(texts.at("Transparent"), "False");
    // An event property reads back as the name of its event type, even with no handler assigned.
    EXPECT_EQ(GetPropValue(*element, "BeforePrint").AsString(), "TVQBeforePrintEvent");

    // The misspelling is deliberate. The message must quote the whole path and the class of the
    // element, not that of the nested borders object; ADD_FAILURE catches the case where nothing
    // is thrown.
    try {
        SetPropText(*element, "Borders.Widht", "3");
        ADD_FAILURE();
    } catch (const EPropertyError& e) {
        EXPECT_STREQ(e.what(), "Class TTestElement has no property \"Borders.Widht\"");
    }
    EXPECT_THROW(SetPropText(*element, "Align", "faSideways"), EPropertyError);
    // The text names a real property but holds a space, so the refusal comes from the value; the
    // test asks only for the general Exception here.
    EXPECT_THROW(SetPropText(*element, "FriendlyName", "not valid"), Exception);
}

TEST_F(ReportClassesTest, LinksToHoldersAndDataSources) {
    TComponent form;
    auto* a = dynamic_cast<TTestElement*>(CreateComponent("TTestElement", &form));
    auto* b = dynamic_cast<TTestElement*>(CreateComponent("TTestElement", &form));
    auto* source = dynamic_cast<TDataSource*>(CreateComponent("TDataSource", &form));
    // Links are given as component names, so all three components share one owner and are named
    // before any link is set.
    a->SetName("A");
    b->SetName("B");
    source->SetName("Source1");
    SetPropText(*b, "Holder", "A");
    SetPropText(*b, "DataSource", "Source1");
    EXPECT_EQ(b->GetHolder(), a);
    EXPECT_EQ(b->GetDataSource(), source);
    EXPECT_THROW(SetPropText(*b, "DataSource", "A"), EPropertyError); // not a data source
    EXPECT_THROW(SetPropText(*b, "Holder", "Source1"), EPropertyError);
    // Read after the two refused assignments, so this also shows that a link of the wrong class
    // leaves the earlier one in place.
    const TStoredTexts texts = Stored(*b);
    EXPECT_EQ(texts.at("Holder"), "A");
    EXPECT_EQ(texts.at("DataSource"), "Source1");
}

TEST_F(ReportClassesTest, EveryReportClassRoundTrips) {
    // Settings objects on their own.
    auto roundTrip = [](auto& original, auto& copy) {
        // The copy is still untouched here, so whatever it stores must be a property that is
        // stored regardless of its value.
        ExpectOnlyAlwaysStored(copy, Stored(copy));
        ChangeEveryProperty(original);
        const TStoredTexts written = Stored(original);
        // Without this, two empty results would compare equal and the round trip would prove
        // nothing.
        EXPECT_FALSE(written.empty());
        Apply(copy, written);
        EXPECT_EQ(Stored(copy), written);
    };
    {
        TVQBorders a, b;
        roundTrip(a, b);
    }
    {
        TVQMargins a, b;
        roundTrip(a, b);
    }
    {
        TVQPageSetup a, b;
        roundTrip(a, b);
    }
    {
        TVQRealBounds a, b;
        roundTrip(a, b);
    }
    {
        TVQBackground a, b;
        roundTrip(a, b);
    }
    {
        TVQDegradeEffect a, b;
        roundTrip(a, b);
    }
    {
        TVQPreviewOptions a, b;
        roundTrip(a, b);
    }
    {
        TVQCompositeOptions a, b;
        roundTrip(a, b);
    }

    // Every creatable class registered so far, loaded as a definition file loads it.
    for (const char* name :
         {"TVQPanel", "TVQBand", "TVQDetailGrid", "TVQGroup", "TVQSubDetail", "TVQReport"}) {
        // The loop further down covers only what it finds in the registry, so a class that was
        // never registered would be passed over silently; these are therefore asked for by name.
        const TClassInfo* info = FindClassInfo(name);
        ASSERT_NE(info, nullptr) << name;
        EXPECT_TRUE(info->CanCreate()) << name;
    }
    int elements = 0;
    std::vector<std::string> names;
    for (const TClassInfo* info : RegisteredClasses()) {
        // Base classes that cannot be created have no instance to test; their properties are
        // covered through the creatable classes that inherit them.
        if (!info->CanCreate()) continue;
        names.push_back(info->Name());
        SCOPED_TRACE(info->Name());
        // The copy takes over every stored text of the original, its name included, so each has an
        // owner of its own and the names cannot clash.
        TComponent owner, copyOwner;
        TComponent* original = CreateComponent(info->Name(), &owner);
        ChangeEveryProperty(*original);
        const TStoredTexts written = Stored(*original);
        TComponent* copy = CreateComponent(info->Name(), &copyOwner);
        // The loading state must be set before the texts are applied, and Loaded must follow them,
        // because properties then arrive one by one in stored order. The comparison is made only
        // after that, on the finished component.
        copy->IncludeState(csLoading);
        Apply(*copy, written);
        copy->Loaded();
        EXPECT_EQ(Stored(*copy), written);
        if (info->InheritsFrom("TVQCustomControl")) ++elements;
    }
    // Keeps the loop from passing when the registry holds no report element at all.
    EXPECT_GE(elements, 1);
    for (const char* name : {"TVQDBText", "TVQDBResult"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
}

} // namespace
} // namespace vq::test

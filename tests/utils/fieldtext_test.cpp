// Field texts as reports print them: memo content instead of the display text's type name.
#include "kolvex/platform/dataset.h"
#include "kolvex/utils/fieldtext.h"

#include <gtest/gtest.h>

namespace {

// One record: a memo, a string, a picture and a memo left null.
class TOneRow : public vq::TDataSet {
protected:
    void InternalOpen() override {
        SetFields({{"Notes", vq::ftMemo},
                   {"Name", vq::ftString, 20},
                   {"Photo", vq::ftGraphic},
                   {"Empty", vq::ftMemo}});
    }
    bool InternalFirst() override { return true; }
    bool InternalNext() override { return false; }
    int InternalRecordCount() override { return 1; }
    void InternalGetFieldValue(int index, vq::Variant& value) override {
        switch (index) {
        case 0:
            value = vq::Variant("Line one\r\nLine two");
            break;
        case 1:
            value = vq::Variant("Smith");
            break;
        case 2:
            value = vq::Variant(std::string("\x89PNG", 4));
            break;
        default:
            value = vq::Variant::Null();
            break;
        }
    }
};

TEST(SmartGetFieldDisplayText, MemoContentOrDisplayText) {
    TOneRow data;
    data.Open();
    vq::TField& notes = data.FieldByName("Notes");
    vq::TField& name = data.FieldByName("Name");
    // The display text of a memo only names its kind.
    ASSERT_NE(notes.GetDisplayText(), "Line one\r\nLine two");
    EXPECT_EQ(vq::SmartGetFieldDisplayText(notes), "Line one\r\nLine two");
    EXPECT_EQ(vq::SmartGetFieldDisplayText(name), "Smith");
    EXPECT_EQ(vq::SmartGetFieldDisplayText(data.FieldByName("Photo")), std::string("\x89PNG", 4));
    EXPECT_EQ(vq::SmartGetFieldDisplayText(data.FieldByName("Empty")), "");

    // A text handler takes precedence, also for a memo.
    notes.OnGetText = [](vq::TField&, std::string& text, bool display) {
        text = display ? "shown" : "edited";
    };
    EXPECT_EQ(vq::SmartGetFieldDisplayText(notes), "shown");
    name.OnGetText = [](vq::TField&, std::string& text, bool) { text = "Mr Smith"; };
    EXPECT_EQ(vq::SmartGetFieldDisplayText(name), "Mr Smith");
}

} // namespace

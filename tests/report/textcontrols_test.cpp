// Text controls printed into a band of a stand-in report: the recorded texts with their font,
// position, clip, alignment and flags, word-wrapped and justified lines, rotated captions,
// captions made from data fields, expressions and report facts, and the page-count macros.
#include "elements_test_util.h"
#include "pager_fixture.h"

#include "kolvex/data/memorydataset.h"
#include "kolvex/metafile/graphicobjects.h"
#include "kolvex/metafile/metavcl.h"
#include "kolvex/metafile/storage.h"
#include "kolvex/platform/ansi.h"
#include "kolvex/platform/bitmap.h"
#include "kolvex/platform/canvas.h"
#include "kolvex/platform/field.h"
#include "kolvex/platform/formatsettings.h"
#include "kolvex/platform/properties.h"
#include "kolvex/report/band.h"
#include "kolvex/report/textcontrols.h"
#include "kolvex/utils/auxbitmap.h"
#include "kolvex/utils/geometry.h"

#include "../support/property_roundtrip.h"

#include <gtest/gtest.h>

namespace vq::test {
namespace {

// A report that answers the facts system information prints and evaluates formulas through
// a hook of the test's own.
class TFactsReport : public TTestReport {
public:
    using TTestReport::TTestReport;
    int32_t GetPageNumber() const override { return Page; }
    int32_t CompositeIndex() const override { return Index; }
    std::string GetReportTitle() const override { return Title; }
    TDateTime GetReportDateTime() const override { return Stamp; }
    int32_t GetDetailCount() const override { return Details; }
    int32_t GetRecNo() const override { return RecNo; }
    int32_t GetCopyNo() const override { return CopyNo; }
    // Stands in for a formula engine: it evaluates nothing, notes the expression and the sender,
    // and returns the preset Result. Tests read Parsed to see how often a control asked for a
    // value as well as what it asked.
    Variant Parse(TPersistent* sender, const std::string& expression) override {
        Parsed.push_back(expression);
        Sender = sender;
        return Result;
    }
    // These defaults reappear in the expected texts of the system information test ("Page 3", "No.
    // 7", copy "2"), so a change here has to be made there too.
    int32_t Page = 3, Index = 0, Details = 0, RecNo = 7, CopyNo = 2;
    std::string Title = "Sales";
    // The stamp has a time part so that the date, hour and date-with-time kinds of information
    // print different texts: 2024-03-15, 13:45:30 and both together.
    TDateTime Stamp = EncodeDate(2024, 3, 15) + EncodeTime(13, 45, 30, 0);
    Variant Result;
    std::vector<std::string> Parsed;
    TPersistent* Sender = nullptr;
};

// A band whose carbon copy index the test sets by hand. The index counts from zero while the
// printed copy number counts from one, so Carbon = 1 prints as "2".
class TCopyBand : public TTestBand {
public:
    using TTestBand::TTestBand;
    int32_t GetCarbonIndex() const override { return Carbon; }
    int32_t Carbon = 0;
};

// A report that is neither pager nor skipper, so the lookups for those find nothing.
class TBareReport : public TTestSite, public TVQReportFacts {
public:
    // The site is marked as a report by its kind. It overrides nothing but the facts lookup and
    // the state, so the facts printed from it are those the base interface gives by itself.
    explicit TBareReport(TComponent* owner = nullptr) : TTestSite(owner) {
        SetKind(ekReport, true);
    }
    // The lookup is const but hands out a mutable interface, hence the cast; the object is its own
    // provider of facts.
    TVQReportFacts* GetReportFacts() const override { return const_cast<TBareReport*>(this); }
    TVQReportState GetReportState() const override { return rsWriting; }
};

// Holds one report with one band on it. Report, band and the controls made by Add are created with
// form as their owner, so the fixture keeps plain pointers and form releases what a test has not
// deleted itself.
class TextControls : public ::testing::Test {
protected:
    void SetUp() override {
        // Format settings are global to the process. They are saved here and put back in TearDown,
        // so the fixed date patterns below make the expected dates independent of the machine's
        // locale and do not leak into other tests.
        saved = FormatSettings();
        TFormatSettings fs;
        fs.ShortDateFormat = "yyyy-mm-dd";
        fs.LongDateFormat = "d mmmm yyyy";
        SetFormatSettings(fs);
        report = new TFactsReport(&form);
        report->SetBounds(0, 0, 600, 800);
        band = new TCopyBand(&form);
        band->SetParent(report);
        band->SetBounds(0, 0, 600, 300);
    }
    void TearDown() override { SetFormatSettings(saved); }

    // Creates a control on the band. The name is set first because some controls show it as their
    // design caption; the default bounds are 100 wide and 17 high at (10, 20).
    template <class T> T* Add(const std::string& name, TRect bounds = Rect(10, 20, 110, 37)) {
        auto* e = new T(&form);
        e->SetName(name);
        e->SetParent(band);
        e->SetBoundsRect(bounds);
        return e;
    }
    // Prints the band's statics as a band does while its report writes.
    void PrintBand() {
        // Controls take their print text only while the report is writing, so the state is raised
        // for the print and dropped to rsReady afterwards. A test that needs another state during
        // a print, such as rsClosing, has to run these steps itself.
        report->State = rsWriting;
        // Without clearing, the texts of the previous print would still be counted by Texts().
        band->Surface.Clear();
        band->PrepareStatics();
        band->PrintStatics();
        report->State = rsReady;
    }
    // Returns the text objects in the order they were recorded and skips other objects such as
    // images. The pointers refer to objects on the band's surface, so fetch them again after each
    // PrintBand, which clears it.
    std::vector<const TVQTextObject*> Texts() const {
        std::vector<const TVQTextObject*> texts;
        for (int i = 0; i < band->Surface.GetObjectCount(); ++i)
            if (auto* t = dynamic_cast<const TVQTextObject*>(band->Surface.GetObjects(i)))
                texts.push_back(t);
        return texts;
    }
    // Prints once and returns the single recorded text. With any other number of texts it returns
    // the count in angle brackets, for example "<0>" when the print was suppressed, so a failed
    // comparison shows what happened.
    std::string PrintedText() {
        PrintBand();
        const auto texts = Texts();
        return texts.size() == 1 ? texts[0]->GetText() : "<" + std::to_string(texts.size()) + ">";
    }
    // Measures on the shared auxiliary bitmap. The font is assigned on each call because an
    // earlier user of that canvas may have left another one there.
    static int32_t Measure(const TFont& font, const std::string& text) {
        TCanvas& canvas = NeedAuxBitmap().Canvas();
        canvas.Font().Assign(font);
        return canvas.TextWidth(text);
    }
    // The height of one line, taken from a single letter; the expected label and memo heights are
    // built from it.
    static int32_t LineHeight(const TFont& font) {
        TCanvas& canvas = NeedAuxBitmap().Canvas();
        canvas.Font().Assign(font);
        return canvas.TextHeight("A");
    }

    TFormatSettings saved;
    TComponent form;
    TFactsReport* report = nullptr;
    TCopyBand* band = nullptr;
};

TEST_F(TextControls, LabelPlacesItsTextByAlignmentAndLayout) {
    // One way of placing the caption together with the codes expected in the recorded object. The
    // metafile has its own alignment and layout codes, so both mappings are checked as well as the
    // position.
    struct Row {
        TVQTextAlignment alignment;
        TVQTextLayout layout;
        bool autoSize;
        uint8_t alignmentCode, layoutCode;
    };
    const Row rows[] = {
        {taLeftJustify, tlTop, true, mtaLeft, mtlTop},
        {taRightJustify, tlBottom, false, mtaRight, mtlBottom},
        {taCenter, tlCenter, false, mtaCenter, mtlCenter},
        {taJustify, tlJustify, true, mtaJustify,
         mtlTop}, // the canvas bridge has no justified layout
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.alignment));
        band->Surface.Clear();
        auto* label = Add<TVQLabel>("Label" + std::to_string(row.alignment));
        label->GetFont().SetName("Courier New");
        label->GetFont().SetSize(12);
        label->GetBorders().SetSides(sdAll);
        label->GetBorders().SetWidth(2);
        label->SetAutoSize(row.autoSize);
        label->SetAlignment(row.alignment);
        label->SetLayout(row.layout);
        label->SetCaption("Total é");
        // A label that sizes itself leaves no room to move the text in. The fixed rows get 200 by
        // 40 pixels so that right, bottom and centre give origins different from left and top.
        if (!row.autoSize) label->SetBoundsRect(Rect(10, 20, 210, 60));

        PrintBand();
        const auto texts = Texts();
        ASSERT_EQ(texts.size(), 1u);
        const TVQTextObject& t = *texts[0];
        EXPECT_EQ(t.GetText(), "Total é");
        EXPECT_EQ(t.GetFont().GetName(), "Courier New");
        EXPECT_EQ(t.GetAlignment(), row.alignmentCode);
        EXPECT_EQ(t.GetLayout(), row.layoutCode);
        // The flags differ in the lowest bit alone: 5 for a label that sizes itself, 4 for one of
        // fixed size.
        EXPECT_EQ(t.GetTextFlags(), row.autoSize ? 5 : 4);
        EXPECT_EQ(t.GetBrush().GetStyle(), ToMetaBrushStyle(bsClear));

        // A label measures its caption with one blank added, so the width used for sizing and
        // aligning is that of "Total é " and not of the text recorded.
        const int32_t w = Measure(label->GetFont(), "Total é "), h = LineHeight(label->GetFont());
        // Half of that extra blank is put in front of the text and the other half stays behind it,
        // which is why d is added to the origin for every alignment.
        const int32_t d = Measure(label->GetFont(), " ") / 2;
        // The client rectangle: the bounds less the border width on each side.
        const TRect r = Rect(label->GetLeft() + 2, label->GetTop() + 2,
                             label->GetLeft() + label->GetWidth() - 2,
                             label->GetTop() + label->GetHeight() - 2);
        EXPECT_EQ(t.GetBoundsRect(), ToMetaRect(r));
        if (row.autoSize) { // each border's width + 1
            // With a border width of 2, each side takes 2 + 1 pixels, so both sides together add
            // 6.
            EXPECT_EQ(label->GetWidth(), w + 6);
            EXPECT_EQ(label->GetHeight(), h + 6);
        }
        TPoint at;
        switch (row.alignment) {
        case taRightJustify:
            // The text with its blank ends at the right edge. After the shift by d the visible
            // letters end about half a blank before it.
            at.X = d + r.Right - w;
            break;
        case taCenter:
            at.X = d + (r.Left + r.Right - w) / 2;
            break;
        // Left and justified captions both start at the left edge.
        default:
            at.X = d + r.Left;
        }
        // Top and justified layout share the last branch, in line with the codes in the rows
        // above.
        at.Y = row.layout == tlBottom   ? r.Bottom - h
               : row.layout == tlCenter ? (r.Top + r.Bottom - h) / 2
                                        : r.Top;
        EXPECT_EQ(t.GetOrigin().X, at.X);
        EXPECT_EQ(t.GetOrigin().Y, at.Y);
        // The label has to go before the next row, or the next print would record two texts and
        // the size check would fail.
        delete label;
    }
}

TEST_F(TextControls, LabelFollowsACaptionOrFontChangeBetweenPrints) {
    auto* label = Add<TVQLabel>("Label1");
    label->SetCaption("abc");
    PrintBand();
    // Kept to show below that the larger font really widened the label between two prints.
    const int32_t small = label->GetWidth();
    EXPECT_EQ(small, Measure(label->GetFont(), "abc "));
    label->GetFont().SetSize(20);
    PrintBand();
    EXPECT_EQ(label->GetWidth(), Measure(label->GetFont(), "abc "));
    EXPECT_GT(label->GetWidth(), small);
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_EQ(Texts()[0]->GetFont().GetSize(), 20);

    // The text event sees the caption and may change it; the report's filter follows. Each
    // print starts from the caption again, not from what the event made of it last time.
    label->BeforeText = [](TVQCustomControl*, std::string& text, bool&) { text += "!"; };
    EXPECT_EQ(PrintedText(), "abc!");
    EXPECT_EQ(PrintedText(), "abc!");
    EXPECT_EQ(label->GetWidth(), Measure(label->GetFont(), "abc! "));
    // A filler print is blank, and the next one has its caption back.
    report->Completing = true;
    EXPECT_EQ(PrintedText(), "!");
    report->Completing = false;
    EXPECT_EQ(PrintedText(), "abc!");
    // A caption the host sets while the report writes is the one printed.
    report->State = rsWriting;
    label->SetCaption("xyz");
    EXPECT_EQ(PrintedText(), "xyz!");
    EXPECT_EQ(PrintedText(), "xyz!");
    // The filter is compared with the text as the event left it, so it has to name "xyz!" and not
    // "xyz". A match records no text object at all, which PrintedText reports as "<0>".
    report->FilterOut = "xyz!";
    EXPECT_EQ(PrintedText(), "<0>");
    report->State = rsReady;
    EXPECT_EQ(label->GetCaption(), "abc"); // the design caption stays

    // Captions of one length but other widths, set between prints and back again: the size
    // and the printed text follow each, however often the same caption is measured.
    label->BeforeText = nullptr;
    report->FilterOut.clear();
    // Makes sure the two captions differ in width in this font; otherwise the width checks in the
    // loop could not tell a stale size from a fresh one.
    EXPECT_NE(Measure(label->GetFont(), "WWW "), Measure(label->GetFont(), "iii "));
    // The order matters: "iii" twice measures an unchanged caption again, and the return to "WWW"
    // would show a size remembered for the wrong text of the same length.
    for (const char* caption : {"WWW", "iii", "iii", "WWW"}) {
        SCOPED_TRACE(caption);
        report->State = rsWriting;
        label->SetCaption(caption);
        EXPECT_EQ(PrintedText(), caption);
        EXPECT_EQ(label->GetWidth(), Measure(label->GetFont(), std::string(caption) + " "));
    }
}

// Preparing the statics sizes a caption once where that gives what setting it and sizing it
// again gives (the order an element sees when CanPrint is called on its own); a fixed size, a
// holder or an alignment that changes the bounds asked for is sized twice, as that moves them.
TEST_F(TextControls, StaticsAreSizedAsWhenTheCaptionIsSetAndSizedAgain) {
    // Each case is laid out twice from the same starting bounds, once by PrepareStatics and once
    // by CanPrint followed by AdjustBounds, and the two sets of rectangles must agree.
    struct Case {
        const char* name;
        TVQTextAlignment alignment;
        bool fixed;
        bool held;
        TVQControlAlign align;
    } cases[] = {
        {"left", taLeftJustify, false, false, faNone},
        {"right", taRightJustify, false, false, faNone},
        {"centred", taCenter, false, false, faNone},
        {"fixed right", taRightJustify, true, false, faNone},
        {"fixed centred", taCenter, true, false, faNone},
        {"held right", taRightJustify, false, true, faNone},
        {"top aligned", taRightJustify, false, false, faTop},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Builds the same controls in the same order for both passes, so rectangles can be
        // compared by index. The holder comes first and is part of the comparison, since sizing it
        // can move the label it holds.
        auto build = [&] {
            std::vector<TVQLabel*> made;
            TVQLabel* holder = nullptr;
            if (c.held) {
                holder = Add<TVQLabel>("Holder", Rect(200, 40, 290, 57));
                holder->SetCaption("Heading over the column");
                made.push_back(holder);
            }
            auto* label = Add<TVQLabel>("Label1", Rect(300, 20, 333, 37));
            label->SetCaption("abc");
            label->SetAlignment(c.alignment);
            if (c.fixed) label->SetFixedSize(60, 17);
            if (holder) label->SetHolder(holder);
            if (c.align != faNone) label->SetAlign(c.align);
            // Lengthens the text at print time, so the size fitted to "abc" at design time is no
            // longer right and preparing has to resize the label.
            label->BeforeText = [](TVQCustomControl*, std::string& text, bool&) {
                text += " and a longer tail";
            };
            made.push_back(label);
            return made;
        };
        // PrepareStatics and CanPrint are called directly here, so the writing state is set by
        // hand and reset after both passes.
        report->State = rsWriting;
        std::vector<TRect> prepared, setAndSized;
        build();
        band->PrepareStatics();
        for (int i = 0; i < band->ControlCount(); ++i)
            prepared.push_back(band->GetControl(i)->GetBoundsRect());
        // Deleting a control takes it off the band and shifts the rest down, so index 0 is always
        // the next one. The band has to be empty before the second set is built.
        while (band->ControlCount() > 0)
            delete band->GetControl(0);
        for (TVQLabel* e : build()) {
            // CanPrint puts the print text into the label by running the event, so AdjustBounds
            // has to come after it to size the longer text.
            ASSERT_TRUE(e->CanPrint());
            e->AdjustBounds();
        }
        for (int i = 0; i < band->ControlCount(); ++i)
            setAndSized.push_back(band->GetControl(i)->GetBoundsRect());
        while (band->ControlCount() > 0)
            delete band->GetControl(0);
        report->State = rsReady;
        // Stops the test on unequal counts, as the loop below uses one index for both lists.
        ASSERT_EQ(prepared.size(), setAndSized.size());
        for (size_t i = 0; i < prepared.size(); ++i) {
            EXPECT_EQ(prepared[i].Left, setAndSized[i].Left) << i;
            EXPECT_EQ(prepared[i].Top, setAndSized[i].Top) << i;
            EXPECT_EQ(prepared[i].Width(), setAndSized[i].Width()) << i;
            EXPECT_EQ(prepared[i].Height(), setAndSized[i].Height()) << i;
        }
    }
}

TEST_F(TextControls, AngleLabelRecordsItsCaptionAsATurnedBitmap) {
    auto* label = Add<TVQAngleLabel>("Angle1");
    label->SetCaption("Up");
    label->SetAngle(90);
    // Like the plain label, the angle label adds a blank to its caption before it is measured; the
    // bounds are those of the turned text.
    const TPoint size = TextBounds("Up ", label->GetFont(), 90);
    EXPECT_EQ(label->GetWidth(), size.X);
    EXPECT_EQ(label->GetHeight(), size.Y);
    // Sizing itself would shrink the label to the text. A fixed box of 100 by 100 leaves room to
    // see the alignment and layout take effect.
    label->SetAutoSize(false);
    label->SetBoundsRect(Rect(10, 20, 110, 120));
    label->SetAlignment(taRightJustify);
    label->SetLayout(tlBottom);
    label->SetColor(clYellow);
    PrintBand();
    // A turned caption is recorded as an image and not as a text object, so the surface is
    // searched for the image and Texts() has to be empty.
    const TVQImageObject* image = nullptr;
    for (int i = 0; i < band->Surface.GetObjectCount(); ++i)
        if (auto* o = dynamic_cast<const TVQImageObject*>(band->Surface.GetObjects(i))) image = o;
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(Texts().empty());
    const int32_t w = Measure(label->GetFont(), "Up "), h = LineHeight(label->GetFont());
    // A quarter turn swaps the sides; the image sits in the bottom right corner.
    const TVQMetaRect b = image->GetBoundsRect();
    // At 90 degrees the line height becomes the image's width, and the width of "Up " becomes its
    // height.
    EXPECT_EQ(b.Right - b.Left, h);
    EXPECT_EQ(b.Bottom - b.Top, w);
    EXPECT_EQ(b.Right, 110);
    EXPECT_EQ(b.Bottom, 120);
    EXPECT_EQ(image->GetData().substr(0, 3), "BMP");
}

TEST_F(TextControls, DataTextCaptionsFromFieldsFormulasAndTemplates) {
    // The data set has a single record, Qty = 12 and Name = "Ada", so one call of Next is enough
    // to reach the end later on.
    auto* data = new TVQMemoryDataSet(&form);
    data->DefineField("Qty", ftInteger);
    data->DefineField("Name", ftString, 20).SetDisplayLabel("Customer");
    data->AppendRecord({Variant(12), Variant("Ada")});
    auto* source = new TDataSource(&form);
    source->SetDataSet(data);
    auto* text = Add<TVQDBText>("DBText1");
    text->SetDataSource(source);

    // Design captions (not preparing).
    text->SetDesigning(true);
    EXPECT_EQ(text->GetCaption(), "DBText1");
    text->SetDataField("Nope");
    EXPECT_EQ(text->GetCaption(), "Nope"); // no such field: its name
    text->SetDataField("Name");
    EXPECT_EQ(text->GetCaption(), "Customer");
    data->Open();
    // Setting a formula clears the data field, so a control has one source at a time. The design
    // caption puts the formula in parentheses.
    text->SetDataFormula("Qty * 2");
    EXPECT_EQ(text->GetDataField(), "");
    EXPECT_EQ(text->GetCaption(), "(Qty * 2)");
    // A friendly name takes precedence over the field and the formula when the caption is made
    // again.
    text->SetFriendlyName("Amount");
    text->MakeCaption();
    EXPECT_EQ(text->GetCaption(), "Amount");
    text->SetDesigning(false);

    struct Row {
        const char* field;
        const char* formula;
        const char* templ;
        const char* expected;
    };
    // The template's "#" is the place for the value. A template without one gets the value at its
    // end, and an empty template prints the value alone. Field names are matched without regard to
    // case.
    const Row rows[] = {
        {"Qty", "", "Total: #.", "Total: 12."},
        {"Qty", "", "Total: ", "Total: 12"},
        {"qty", "", "", "12"},
        {"Nope", "", "", ""},             // a missing field prints nothing, and fails nothing
        {"", "Qty+1", "# pcs", "13 pcs"}, // the formula's value from the report
    };
    report->Result = Variant(13);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.expected);
        // The formula is set before the field. The last row relies on an empty field name leaving
        // the formula just set in place.
        text->SetDataFormula(row.formula);
        text->SetDataField(row.field);
        text->SetText(row.templ);
        EXPECT_EQ(PrintedText(), row.expected);
    }
    // Five prints led to a single call of Parse: the rows with a field, the missing one included,
    // never ask the report for a formula.
    EXPECT_EQ(report->Parsed, std::vector<std::string>{"Qty+1"});
    EXPECT_EQ(report->Sender, text);

    // Past the last record the value is empty but the template still prints, so "# pcs" becomes "
    // pcs". A closed data set gives the same.
    data->Next(); // at the end
    EXPECT_EQ(PrintedText(), " pcs");
    data->Close();
    EXPECT_EQ(PrintedText(), " pcs");
    // The count is still one, so the formula is not evaluated when there is no current record.
    EXPECT_EQ(report->Parsed.size(), 1u);

    // Deleting the data source has to clear the control's pointer to it, or the control would keep
    // a dangling one.
    delete source;
    EXPECT_EQ(text->GetDataSource(), nullptr);
}

TEST_F(TextControls, DisplayMasksFormatFormulaResults) {
    auto* data = new TVQMemoryDataSet(&form);
    data->DefineField("Amount", ftFloat);
    data->DefineField("Price", ftCurrency);
    data->AppendRecord({Variant(1.0), Variant(2.0)});
    data->Open();
    auto* source = new TDataSource(&form);
    source->SetDataSet(data);
    auto* text = Add<TVQDBText>("DBText1");
    text->SetDataSource(source);
    text->SetDataFormula("Value");

    struct Row {
        const char* name;
        Variant value;
        const char* mask;
        const char* expected;
    };
    // The mask is applied according to the type of the value: numeric pattern, date pattern or
    // edit mask. Currency holds ten-thousandths, so 12345 is 1.2345 and prints as "1.23" with two
    // decimals. Null and empty values print nothing, not "0.00".
    const Row rows[] = {
        {"double", Variant(1234.5), "#,##0.00", "1,234.50"},
        {"32-bit", Variant(42), "000000", "000042"},
        {"64-bit", Variant(static_cast<long long>(5000000000LL)), "#,##0", "5,000,000,000"},
        {"currency", Variant(Currency{12345}), "0.00", "1.23"},
        // A date pattern, not an edit mask that would print the pattern's letters.
        {"date", Variant::FromDateTime(EncodeDate(2024, 3, 15)), "dd.mm.yyyy", "15.03.2024"},
        {"text", Variant("5551234567"), "(000) 000-0000;0", "(555) 123-4567"},
        {"null", Variant::Null(), "0.00", ""},
        {"empty", Variant(), "0.00", ""},
        {"no mask", Variant(2.5), "", "2.5"},
        {"boolean", Variant(true), "", "True"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        report->Result = row.value;
        text->SetDisplayMask(row.mask);
        EXPECT_EQ(PrintedText(), row.expected);
    }

    // Without a mask a numeric field's own formats shape the value (as totals use it).
    TField& amount = *data->FindField("Amount");
    text->SetDataField("Amount");
    text->SetDisplayMask("");
    // The three steps show the order of precedence for 3.14159: three significant digits give
    // "3.14", an edit format overrides that with "3.1", and a display format overrides both with
    // "3.142".
    amount.SetPrecision(3);
    EXPECT_EQ(text->FormatDisplayValue(Variant(3.14159)), "3.14");
    amount.SetEditFormat("0.0");
    EXPECT_EQ(text->FormatDisplayValue(Variant(3.14159)), "3.1");
    amount.SetDisplayFormat("0.000");
    EXPECT_EQ(text->FormatDisplayValue(Variant(3.14159)), "3.142");
    // Text that is not a number passes through unchanged, even though the field has a numeric
    // format.
    EXPECT_EQ(text->FormatDisplayValue(Variant("n/a")), "n/a");
    text->SetDataField("Price");
    // Starts from the current settings so that only the currency sign changes; TearDown puts the
    // saved settings back.
    TFormatSettings fs = FormatSettings();
    fs.CurrencyString = "$";
    SetFormatSettings(fs);
    EXPECT_EQ(text->FormatDisplayValue(Variant(2.5)), "$2.50");
}

TEST_F(TextControls, SystemInformationPrintsTheReportsFacts) {
    auto* info = Add<TVQSystemInfo>("Info1");
    // The second copy, so that the carbon copy row expects "2" and cannot be mistaken for the
    // default.
    band->Carbon = 1;
    struct Row {
        TVQInfoType type;
        const char* text;
        const char* expected;
    };
    // The last page number is not known while a page is written, so a macro in braces is printed
    // in its place. The page preview fills the first "#" with the page and the second with that
    // macro; whatever finds no "#" is appended, hence "Page 3{LastPageNumber}".
    const Row rows[] = {
        {itCarbonCopy, "", "2"},
        {itDate, "", "2024-03-15"},
        {itDetailCount, "Details: ", "Details: 0"},
        {itFullDate, "", "15 March 2024"},
        {itHour, "", "13:45:30"},
        {itNow, "", "2024-03-15 13:45:30"},
        {itPageNumber, "Page #", "Page 3"},
        {itLastPageNumber, "of #", "of {LastPageNumber}"},
        {itPagePreview, "Page # of #", "Page 3 of {LastPageNumber}"},
        {itPagePreview, "Page #", "Page 3{LastPageNumber}"},
        {itPagePreview, "", "3{LastPageNumber}"},
        {itTitle, "#: report", "Sales: report"},
        {itRecNo, "No. #", "No. 7"},
        {itCopyNo, "", "2"},
        // Continuation notes: nothing before the first detail, the mend text after it.
        {itMend, "", ""},
        {itJunction, "", "Continues..."},
        {itJunction, "Page #|See next page;The end", "Page See next page"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.expected);
        info->SetInfo(row.type);
        info->SetText(row.text);
        EXPECT_EQ(PrintedText(), row.expected);
    }
    // Continuation notes depend on the detail count. With details already printed and no text of
    // its own, the control prints the default word.
    info->SetInfo(itMend);
    report->Details = 4;
    info->SetText("");
    EXPECT_EQ(PrintedText(), "Continuation");
    // The part before the first "|" is the template and the next part is the text put in its "#";
    // a further part is not used.
    info->SetText("(#)|More...|ignored");
    EXPECT_EQ(PrintedText(), "(More...)");
    // A note that starts with ^CLEAR blanks the whole result, the parentheses of the template
    // included.
    info->SetText("(#)|^CLEAR here");
    EXPECT_EQ(PrintedText(), "");
    // With no detail printed yet, the text after the ";" is used. Without such a part the note
    // would be empty, as in the itMend row above.
    report->Details = 0;
    info->SetText("(#)|More;Nothing yet");
    EXPECT_EQ(PrintedText(), "(Nothing yet)");
    // The last report of the chain is closing: the end text.
    info->SetInfo(itJunction);
    info->SetText("Page #|See next page;The end");
    // PrintBand would set the state back to rsWriting, so the closing state is set here and the
    // print steps are repeated by hand.
    report->State = rsClosing;
    band->Surface.Clear();
    band->PrepareStatics();
    band->PrintStatics();
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_EQ(Texts()[0]->GetText(), "Page The end");
    // In a composite chain the junction asks the last report, and dates come from the master.
    TFactsReport last(&form), master(&form);
    last.State = rsClosing;
    master.Stamp = EncodeDate(2023, 1, 2);
    // PrintBand has this report writing while the last one is closing. The end text shows that the
    // state of the last report decides.
    report->Next = &last;
    EXPECT_EQ(PrintedText(), "Page The end");
    last.State = rsWriting;
    EXPECT_EQ(PrintedText(), "Page See next page");
    report->Next = nullptr;
    // With a prior report linked, the date printed is the master's 2023-01-02 and not this
    // report's own stamp.
    report->Prior = &master;
    info->SetInfo(itDate);
    info->SetText("");
    EXPECT_EQ(PrintedText(), "2023-01-02");
    report->Prior = nullptr;
    // A part that holds "#" is not taken for a place.
    info->SetInfo(itTitle);
    info->SetText("# / #");
    // The title itself contains "#". It fills the first place once and is not searched again, and
    // the second "#" stays as it is because a title has just one part to give.
    report->Title = "No. #1";
    EXPECT_EQ(PrintedText(), "No. #1 / #");
    // The second report of a chain refers to its own macro.
    report->Index = 1;
    info->SetInfo(itLastPageNumber);
    info->SetText("");
    EXPECT_EQ(PrintedText(), "{LastPageNumber_1}");

    // Design captions.
    report->State = rsReady;
    info->SetInfo(itPagePreview);
    info->SetText("# of #");
    // At design time the places are filled with the names of the facts in parentheses rather than
    // with values.
    EXPECT_EQ(info->GetCaption(), "(PageNumber) of (LastPageNumber)");
    info->SetInfo(itRecNo);
    info->SetText("");
    EXPECT_EQ(info->GetCaption(), "(RecNo)");
    info->SetFriendlyName("Counter");
    info->MakeCaption();
    EXPECT_EQ(info->GetCaption(), "Counter");
}

TEST_F(TextControls, SystemInformationWithoutBandPagerOrSkipper) {
    TComponent owner;
    // Everything in this test belongs to the local owner; the fixture's report and band take no
    // part in it.
    auto* bare = new TBareReport(&owner);
    // A plain site is no band: the carbon copy is the first and only one.
    auto* plain = new TTestSite(&owner);
    plain->SetParent(bare);
    auto* info = new TVQSystemInfo(&owner);
    info->SetParent(plain);
    // Facts that would come from a pager or skipper fall back to 0, and the carbon copy falls back
    // to 1, the number of the first copy.
    const std::pair<TVQInfoType, std::string> rows[] = {{itCarbonCopy, "1"}, {itDetailCount, "0"},
                                                        {itRecNo, "0"},      {itCopyNo, "0"},
                                                        {itMend, ""},        {itPageNumber, "0"}};
    for (const auto& [type, expected] : rows) {
        SCOPED_TRACE(expected);
        info->SetInfo(type);
        // PrintBand works on the fixture's band, so the same steps are done here on the plain
        // site. This site's report is always in the writing state.
        plain->Surface.Clear();
        plain->PrepareStatics();
        plain->PrintStatics();
        std::string printed;
        for (int i = 0; i < plain->Surface.GetObjectCount(); ++i)
            if (auto* t = dynamic_cast<const TVQTextObject*>(plain->Surface.GetObjects(i)))
                printed = t->GetText();
        EXPECT_EQ(printed, expected);
    }
}

TEST_F(TextControls, PageCountsReachTheTextThroughTheStoresMacros) {
    auto* info = Add<TVQSystemInfo>("Info1");
    info->SetInfo(itPagePreview);
    info->SetText("Page # of #");
    auto* chained = Add<TVQSystemInfo>("Info2", Rect(10, 60, 110, 77));
    chained->SetInfo(itLastPageNumber);
    chained->SetText("Part total: #");
    // One control is visible in each of the two prints, so each report index contributes exactly
    // one text to the page.
    chained->SetVisible(false);
    PrintBand();
    auto page = std::make_shared<TVQGraphicSurface>();
    // The band's drawing is taken over to the page before the next PrintBand clears the band's
    // surface.
    page->MoveDraw(0, 0, band->Surface);
    // The same control in the second report of a chain names that report's macro.
    report->Index = 1;
    info->SetVisible(false);
    chained->SetVisible(true);
    PrintBand();
    page->MoveDraw(0, 0, band->Surface);
    ASSERT_EQ(page->GetObjectCount(), 2);

    auto* store = new TVQGraphicStorage();
    page->GetMacros().SetValue("PageNo", "3");
    store->Add(page);
    // The totals are set after the page was stored. The recorded texts still hold the macro names,
    // and GetDisplayText looks up the values when it is asked, which is how a count known only at
    // the end reaches earlier pages.
    store->GetMacros().SetValue("LastPageNumber", "12");
    store->GetMacros().SetValue("LastPageNumber_1", "5");
    std::vector<std::string> shown;
    const auto stored = store->GetPages(0);
    for (int i = 0; i < stored->GetObjectCount(); ++i)
        if (auto* t = dynamic_cast<const TVQTextObject*>(stored->GetObjects(i)))
            shown.push_back(t->GetDisplayText());
    EXPECT_EQ(shown, (std::vector<std::string>{"Page 3 of 12", "Part total: 5"}));
    store->Unlink(nullptr);
}

// Adds memo helpers that state widths in columns. This works because the font has a fixed pitch,
// so a width of n letters is n * c pixels.
class MemoLayout : public TextControls {
protected:
    // The font has to be chosen before c and lh are measured, and the width is derived from c. The
    // width is set before the lines so that they wrap at the width asked for.
    TVQMemo* NewMemo(const std::string& text, int32_t columns) {
        auto* memo = Add<TVQMemo>("Memo1");
        memo->GetFont().SetName("Courier New");
        c = Measure(memo->GetFont(), "a");
        lh = LineHeight(memo->GetFont());
        memo->SetWidth(columns * c);
        TStringList lines;
        lines.SetText(text);
        memo->SetLines(lines);
        return memo;
    }
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        for (const TVQTextObject* t : Texts())
            lines.push_back(t->GetText());
        return lines;
    }
    int32_t c = 0, lh = 0;
};

TEST_F(MemoLayout, WrapsAtTheWidthAndGrowsItsHeight) {
    struct Row {
        const char* name;
        const char* text;
        int32_t columns;
        std::vector<std::string> expected;
    };
    // Worked widths: "aaa bbb " fills 8 columns, so "ccc" starts a new line. A tab counts as 8, so
    // "a\tb" is 1 + 8 + 1 = 10 and fits in 10, while "a\tbc" needs 11 and wraps. One blank after a
    // full line stays on that line even beyond the width, as in "aaa " at 3 columns.
    const Row rows[] = {
        {"fits exactly", "aaa bbb", 7, {"aaa bbb"}},
        {"wraps before the word, keeping the blank", "aaa bbb ccc", 8, {"aaa bbb ", "ccc"}},
        {"blanks after a full line are skipped", "aaa    bbb", 3, {"aaa ", "bbb"}},
        {"a word wider than the line is never split", "abcdefghij xy", 4, {"abcdefghij", "xy"}},
        {"one long word overflows on one line", "abcdefghijkl", 4, {"abcdefghijkl"}},
        {"each line is a paragraph", "aa\nbb", 10, {"aa", "bb"}},
        {"empty lines count", "aa\n\nbb", 10, {"aa", "", "bb"}},
        {"a tab is eight blanks", "a\tb", 10, {"a\tb"}},
        {"a tab past the width wraps", "a\tbc", 10, {"a\t", "bc"}},
        // UTF-8: a letter of two bytes is one column, a combining mark none.
        {"greek letters are one column each",
         "\xCE\xB1\xCE\xB2\xCE\xB3 \xCE\xB4\xCE\xB5\xCE\xB6 \xCE\xB7",
         8,
         {"\xCE\xB1\xCE\xB2\xCE\xB3 \xCE\xB4\xCE\xB5\xCE\xB6 ", "\xCE\xB7"}},
        {"marks stay with their letters",
         "e\xCC\x81"
         "e\xCC\x81"
         "e\xCC\x81"
         " bbb cc",
         7,
         {"e\xCC\x81"
          "e\xCC\x81"
          "e\xCC\x81"
          " bbb ",
          "cc"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        band->Surface.Clear();
        TVQMemo* memo = NewMemo(row.text, row.columns);
        PrintBand();
        EXPECT_EQ(Lines(), row.expected);
        // The memo sizes its height to the lines it wrapped, with no extra space between or around
        // them.
        EXPECT_EQ(memo->GetHeight(), static_cast<int32_t>(row.expected.size()) * lh);
        const auto texts = Texts();
        for (size_t i = 0; i < texts.size(); ++i) {
            const TVQTextObject& t = *texts[i];
            const int32_t top = memo->GetTop() + static_cast<int32_t>(i) * lh;
            // Each line is recorded as a text object of its own, with a rectangle one line high
            // and as wide as the memo, even where an unbreakable word runs past the right edge.
            EXPECT_EQ(
                t.GetBoundsRect(),
                (TVQMetaRect{memo->GetLeft(), top, memo->GetLeft() + row.columns * c, top + lh}));
            EXPECT_EQ(t.GetOrigin().Y, top);
            EXPECT_EQ(t.GetTextFlags(), 5);
            EXPECT_EQ(t.GetLayout(), mtlTop);
        }
        // Removed so that the next row's print records the lines of its own memo alone.
        delete memo;
    }
}

TEST_F(MemoLayout, JustifiedRightAndCentredLines) {
    // Two paragraphs at 8 columns: the first wraps into three lines and the second has one, so the
    // list holds both wrapped lines and last lines of paragraphs.
    TVQMemo* memo = NewMemo("aaa bbb ccc ddd eee\nfff", 8);
    memo->SetAlignment(taJustify);
    PrintBand();
    EXPECT_EQ(Lines(), (std::vector<std::string>{"aaa bbb ", "ccc ddd ", "eee", "fff"}));
    std::vector<int> codes;
    for (const TVQTextObject* t : Texts())
        codes.push_back(t->GetAlignment());
    // Wrapped lines justified; the last line of each paragraph left-aligned.
    EXPECT_EQ(codes, (std::vector<int>{mtaJustify, mtaJustify, mtaLeft, mtaLeft}));

    memo->SetAlignment(taRightJustify);
    PrintBand();
    const int32_t right = memo->GetLeft() + 8 * c;
    // The third line is "eee", three columns wide. Unlike a label, a memo adds no blank and no
    // half-blank shift, so the line ends exactly at the right edge.
    EXPECT_EQ(Texts()[2]->GetOrigin().X, right - 3 * c);
    EXPECT_EQ(Texts()[2]->GetAlignment(), mtaRight);
    memo->SetAlignment(taCenter);
    PrintBand();
    EXPECT_EQ(Texts()[2]->GetOrigin().X, (memo->GetLeft() + right - 3 * c) / 2);
}

TEST_F(MemoLayout, WithoutWordWrapLinesStayWholeButTheHeightStillWraps) {
    TVQMemo* memo = NewMemo("aaa bbb ccc\nddd", 4);
    memo->SetWordWrap(false);
    PrintBand();
    EXPECT_EQ(Lines(), (std::vector<std::string>{"aaa bbb ccc", "ddd"}));
    // Two lines are printed, but the height is that of the wrapped text at 4 columns: "aaa",
    // "bbb", "ccc" and "ddd".
    EXPECT_EQ(memo->GetHeight(), 4 * lh);
    // The text rectangle stays the control's, so alignment keeps to it.
    EXPECT_EQ(Texts()[0]->GetBoundsRect().Right, memo->GetLeft() + 4 * c);
}

TEST_F(MemoLayout, AFixedHeightDrawsOnlyTheLinesThatStartInside) {
    // At one column each letter takes a line of its own, so five lines compete for the fixed
    // height set below.
    TVQMemo* memo = NewMemo("a b c d e", 1);
    memo->SetAutoSize(false);
    // One pixel more than two lines: the third line starts at 2 * lh, just inside the memo, so it
    // is drawn and cut off after that pixel.
    memo->SetHeight(2 * lh + 1);
    PrintBand();
    EXPECT_EQ(Lines(), (std::vector<std::string>{"a ", "b ", "c "}));
    EXPECT_EQ(Texts()[2]->GetBoundsRect().Bottom, memo->GetTop() + 2 * lh + 1); // clipped
    memo->SetHeight(2 * lh); // a line starting on the bottom edge is left out
    PrintBand();
    EXPECT_EQ(Lines(), (std::vector<std::string>{"a ", "b "}));

    // An empty memo is one line high; borders add their width and one pixel.
    memo->SetLines(TStringList());
    memo->SetAutoSize(true);
    EXPECT_EQ(memo->GetHeight(), lh);
    memo->GetBorders().SetSides(sdAll);
    memo->GetBorders().SetWidth(2);
    memo->GetBorders().SetFixedTop(true);
    memo->GetBorders().SetFixedBottom(true);
    memo->AdjustBounds();
    EXPECT_EQ(memo->GetHeight(), lh + 6);
    // At design time an empty memo shows its name.
    report->State = rsReady;
    memo->SetDesigning(true);
    memo->MakeCaption();
    EXPECT_EQ(memo->GetCaption(), "Memo1");
}

TEST_F(TextControls, DataMemoPrintsFieldsAndFormulasAndNamesAMissingField) {
    auto* data = new TVQMemoryDataSet(&form);
    data->DefineField("Notes", ftMemo);
    // The line break inside the field value splits it into two printed lines; the width of 400 set
    // below keeps either from wrapping.
    data->AppendRecord({Variant("first line\r\nsecond line")});
    data->Open();
    auto* source = new TDataSource(&form);
    source->SetDataSet(data);
    auto* memo = Add<TVQDBMemo>("DBMemo1");
    memo->SetWidth(400);
    memo->SetDataSource(source);
    memo->SetDataField("Notes");
    PrintBand();
    ASSERT_EQ(Texts().size(), 2u);
    EXPECT_EQ(Texts()[0]->GetText(), "first line");
    EXPECT_EQ(Texts()[1]->GetText(), "second line");

    // As with the data text, a formula clears the field. The value printed comes from the report's
    // Result, so 3.0 appears as "3".
    memo->SetDataFormula("1.5 * 2");
    EXPECT_EQ(memo->GetDataField(), "");
    report->Result = Variant(3.0);
    PrintBand();
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_EQ(Texts()[0]->GetText(), "3");

    memo->SetDataField("Nope");
    // Set by hand because PrepareStatics is called directly, the exception being expected from
    // that step.
    report->State = rsWriting;
    try {
        band->PrepareStatics();
        ADD_FAILURE();
    } catch (const Exception& e) {
        // A missing field stops the data memo with an error, whereas the data text prints nothing
        // for it. The message names the control, the property and the field.
        EXPECT_STREQ(e.what(), "Not found: DBMemo1.DataField \"Nope\"");
    }
}

// Text controls in the bands of a real pager, printed page by page through a stand-in report.
class InBands : public ::testing::Test {
protected:
    void SetUp() override {
        data = new TVQMemoryDataSet(&form);
        data->DefineField("n", ftInteger);
        source = new TDataSource(&form);
        source->SetDataSet(data);
        report = new TFixtureReport(&form);
        // The report is given the same source as the controls, so the record it has moved to is
        // the one the data texts print.
        report->Source = source;
    }
    // Makes a band 20 high, enough for the 17-high controls that In() places on it. Tests pass
    // larger tops for bands that belong further down.
    TVQBand* Band(TVQBandType type, int top) {
        auto* band = new TVQBand(&form);
        band->SetBandType(type);
        band->SetParent(report);
        band->SetHeight(20);
        band->SetTop(top);
        return band;
    }
    template <class T> T* In(TVQBand* band, int32_t left) {
        auto* e = new T(&form);
        e->SetParent(band);
        e->SetBounds(left, 0, 60, 17);
        return e;
    }
    // Reads the texts of a finished page from the report's store, in the order they were recorded.
    std::vector<std::string> PageTexts(int page) {
        std::vector<std::string> texts;
        auto surface = report->Store.GetPages(page);
        for (int i = 0; i < surface->GetObjectCount(); ++i)
            if (auto* t = dynamic_cast<TVQTextObject*>(surface->ObjectAt(i)))
                texts.push_back(t->GetText());
        return texts;
    }
    TComponent form;
    TVQMemoryDataSet* data = nullptr;
    TDataSource* source = nullptr;
    TFixtureReport* report = nullptr;
};

TEST_F(InBands, CarbonCopiesAndFieldsPrintPerRecord) {
    for (int i = 1; i <= 2; ++i)
        data->AppendRecord({i * 10});
    data->Open();
    TVQBand* detail = Band(btDetail, 0);
    // Each record prints its detail band three times in a row. Two records give six bands of two
    // texts each, and the summary brings the total to 13.
    detail->SetCarbonCopies(3);
    auto* value = In<TVQDBText>(detail, 0);
    value->SetDataSource(source);
    value->SetDataField("n");
    value->SetText("#.");
    In<TVQSystemInfo>(detail, 100)->SetInfo(itCarbonCopy);
    auto* count = In<TVQSystemInfo>(Band(btSummary, 1000), 0);
    // The summary expects "2 details", so the count follows the records and not the carbon copies.
    count->SetInfo(itDetailCount);
    count->SetText("# details");
    report->Run();
    ASSERT_EQ(report->Store.GetPageCount(), 1);
    EXPECT_EQ(PageTexts(0), (std::vector<std::string>{"10.", "1", "10.", "2", "10.", "3", "20.",
                                                      "1", "20.", "2", "20.", "3", "2 details"}));
}

TEST_F(InBands, ContinuationNotesOnEveryPageButTheFirst) {
    // Twenty details of height 20 are more than one page of the fixture's report holds, which
    // gives the second page whose header is checked.
    for (int i = 1; i <= 20; ++i)
        data->AppendRecord({i});
    data->Open();
    auto* mend = In<TVQSystemInfo>(Band(btHeader, 0), 0);
    mend->SetInfo(itMend);
    auto* value = In<TVQDBText>(Band(btDetail, 100), 0);
    value->SetDataSource(source);
    value->SetDataField("n");
    report->Run();
    ASSERT_EQ(report->Store.GetPageCount(), 2);
    const auto first = PageTexts(0), second = PageTexts(1);
    // The header's note is recorded even when it is empty, so it takes index 0 on the first page
    // and the first detail value follows at index 1.
    EXPECT_EQ(first.front(), ""); // nothing before the first detail
    EXPECT_EQ(first[1], "1");
    EXPECT_EQ(second.front(), "Continuation");
    EXPECT_EQ(second.back(), "20");
}

TEST(TextControlsRegistry, PublishedClassesAndTheirDefaults) {
    // CreateComponent finds classes by name, so they have to be registered before the first one is
    // created.
    RegisterReportClasses();
    struct Row {
        const char* name;
        int32_t width, height;
        bool caption; // publishes Caption (the others make theirs)
        std::vector<const char*> own;
    };
    const Row rows[] = {
        {"TVQLabel", 65, 17, true, {}},
        {"TVQAngleLabel", 65, 17, true, {"Angle"}},
        {"TVQDBText",
         65,
         17,
         false,
         {"Text", "DataField", "DataFormula", "DataSource", "DisplayMask"}},
        {"TVQSystemInfo", 65, 17, false, {"Info", "Text"}},
        {"TVQMemo", 185, 89, false, {"WordWrap", "Lines"}},
        {"TVQDBMemo", 185, 89, false, {"WordWrap", "DataField", "DataFormula", "DataSource"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TComponent form;
        // The name is turned into an object at run time, and the cast to the common base also
        // checks that a text control was created. The row's local form owns it.
        auto* e = dynamic_cast<TVQCustomControl*>(CreateComponent(row.name, &form));
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->ClassName(), row.name);
        EXPECT_EQ(e->GetWidth(), row.width);
        EXPECT_EQ(e->GetHeight(), row.height);
        EXPECT_TRUE(e->GetAutoSize());
        const TClassInfo& info = *GetClassInfo(*e);
        for (const char* prop : row.own)
            EXPECT_NE(info.FindProperty(prop), nullptr) << prop;
        EXPECT_EQ(info.FindProperty("Caption") != nullptr, row.caption);
        // The event is published as BeforePrint although the member is called BeforeText; the type
        // name is what tells this event property apart.
        EXPECT_EQ(info.FindProperty("BeforePrint")->TypeName, "TVQBeforeTextEvent");
        e->BeforeText = [](TVQCustomControl*, std::string&, bool&) {};
        // Reading an assigned event as a property gives the name of its type, so a handler has to
        // be set before this check.
        EXPECT_EQ(GetPropValue(*e, "BeforePrint").AsString(), "TVQBeforeTextEvent");
        EXPECT_TRUE(IsEventAssigned(*e, *info.FindProperty("BeforePrint")));
        // A fresh control stores only what is always stored: its defaults are the class's own.
        TStoredTexts stored = Stored(*e);
        stored.erase("Name");
        ExpectOnlyAlwaysStored(*e, stored);
    }
    TComponent form;
    auto* info = dynamic_cast<TVQSystemInfo*>(CreateComponent("TVQSystemInfo", &form));
    // Properties are set from text, and the caption is expected to be made again after each change
    // without a call to MakeCaption.
    SetPropText(*info, "Info", "itPagePreview");
    SetPropText(*info, "Text", "Page # of #");
    EXPECT_EQ(info->GetCaption(), "Page (PageNumber) of (LastPageNumber)");
    auto* memo = dynamic_cast<TVQMemo*>(CreateComponent("TVQMemo", &form));
    EXPECT_TRUE(memo->GetBehavior().Contains(beSiteExpander));
    SetPropText(*memo, "Lines", "one\r\ntwo");
    // The caption joins the lines with a line break after each one, the last included, so it is
    // longer than the text that was set.
    EXPECT_EQ(memo->GetCaption(), "one\r\ntwo\r\n");
}

// Pixels in r that are not the background.
int Inked(TCanvas& canvas, const TRect& r, TColor background) {
    int inked = 0;
    // The right and bottom edges are not part of the rectangle, so a region can end at a bitmap's
    // width or height without reading past it.
    for (int32_t y = r.Top; y < r.Bottom; ++y)
        for (int32_t x = r.Left; x < r.Right; ++x)
            if (canvas.GetPixel(x, y) != background) ++inked;
    return inked;
}

TEST(TextControlsPainting, DesignCanvasShowsCaptionsLinesAndTurnedText) {
    TComponent form;
    auto* label = new TVQLabel(&form);
    // Designing has to be on before the name is set, because only then does the empty caption fall
    // back to the name and size the label.
    label->SetDesigning(true);
    label->SetName("Label1"); // an empty caption shows the name, and sizes the label
    label->SetColor(clWhite);
    EXPECT_EQ(label->GetWidth(), TextBounds("Label1 ", label->GetFont(), 0).X);
    TBitmap canvasBitmap(label->GetWidth(), label->GetHeight());
    label->Paint(canvasBitmap.Canvas());
    TCanvas& c = canvasBitmap.Canvas();
    // The 6-pixel margin keeps the design marks in the corners out of the count, and the low limit
    // of 10 asks only that some text was drawn, whatever the font renders.
    EXPECT_GT(Inked(c, Rect(6, 6, label->GetWidth() - 6, label->GetHeight() - 6), clWhite), 10);

    auto* memo = new TVQMemo(&form);
    memo->SetDesigning(true);
    memo->SetColor(clWhite);
    memo->GetFont().SetName("Courier New");
    TStringList lines;
    lines.SetText("WWWW\nWWWW");
    memo->SetLines(lines);
    // The memo sized itself to two lines and has no borders, so half its height is one line.
    const int32_t lh = memo->GetHeight() / 2;
    TBitmap memoBitmap(memo->GetWidth(), memo->GetHeight());
    memo->Paint(memoBitmap.Canvas());
    TCanvas& m = memoBitmap.Canvas();
    // Both lines are drawn, each in its own band of the line height, clear of the corner marks.
    EXPECT_GT(Inked(m, Rect(6, 2, 40, lh - 2), clWhite), 10);
    EXPECT_GT(Inked(m, Rect(6, lh + 2, 40, 2 * lh - 2), clWhite), 10);
    // The four letters end well before x = 60, so the rest of the memo has to stay background; ink
    // here would mean text drawn in the wrong place.
    EXPECT_EQ(Inked(m, Rect(60, 6, 180, 2 * lh - 2), clWhite), 0);

    auto* angle = new TVQAngleLabel(&form);
    angle->SetDesigning(true);
    angle->SetColor(clWhite);
    angle->SetCaption("WWW");
    angle->SetAngle(90);
    // Unturned, "WWW" is wider than it is high, so a label higher than it is wide shows that the
    // angle reached the automatic size.
    EXPECT_GT(angle->GetHeight(), angle->GetWidth());
    TBitmap angleBitmap(angle->GetWidth(), angle->GetHeight());
    angle->Paint(angleBitmap.Canvas());
    EXPECT_GT(Inked(angleBitmap.Canvas(), Rect(2, 6, angle->GetWidth() - 2, angle->GetHeight() - 6),
                    clWhite),
              10);
}

} // namespace
} // namespace vq::test

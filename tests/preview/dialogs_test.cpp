// The print, save and find dialogs: filled, typed into and confirmed, with the parameters they
// give back, the fields they refuse, and their captions in the six languages.
#include "kolvex/preview/finddialog.h"
#include "kolvex/preview/printdialog.h"
#include "kolvex/preview/savedialog.h"

#include "kolvex/filters/filter.h"
#include "kolvex/filters/pdf/pdffilter.h"
#include "kolvex/filters/printers.h"
#include "kolvex/filters/saveformats.h"
#include "kolvex/utils/consts.h"
#include "preview_test_util.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace vq {
namespace {

// A print filter with options, as the dot-matrix filter has.
class TOptionsFilter : public TVQCustomPrintFilter {
public:
    // This name becomes the filter's label in the print dialog's filter box, which the listing
    // test compares literally.
    TOptionsFilter() { SetDisplayName("Draft printer"); }
    std::string GetOptionsLabel() const override { return "Quality"; }
    std::vector<std::string> GetOptions() const override { return {"Draft", "Letter"}; }
    int GetOptionIndex() const override { return FIndex; }
    void SetOptionIndex(int AIndex) override { FIndex = AIndex; }
    // Only records the call, so a test can tell that the dialog handed its orientation to the
    // filter.
    void SetOrientation(TVQPageOrientation AOrientation) override { Oriented = AOrientation; }
    int FIndex = 0;
    // Stays at -1 until SetOrientation is called.
    int Oriented = -1;

protected:
    // The tests choose this filter but print nothing through it, so the document hooks have empty
    // bodies.
    void InternalBeginDoc() override {}
    void InternalEndDoc() override {}
    void InternalNewPage() override {}
    void InternalDrawPage(TVQGraphicSurface&) override {}
};

// The dialogs write to state that outlives them: SelectedFilter and the shared printer's copies
// and odd/even setting. The fixture puts these back before each test, so no test depends on what
// the one before it confirmed.
class Dialogs : public ::testing::Test {
protected:
    void SetUp() override {
        // Empties the message log, so that tests which count messages start from zero.
        test::StartWindowTests().Clear();
        SelectedFilter = nullptr;
        VQPrinter().SetOddEven(odAllPages);
        VQPrinter().SetCopies(1);
    }
    // Tests point SelectedFilter at filters on their own stack. Those are gone once the test body
    // ends, so the pointer is dropped here before anything else can follow it.
    void TearDown() override { SelectedFilter = nullptr; }
    // Sends real key presses after clearing the box, so the dialog reacts as it does to a user.
    // That matters for the page boxes, where typing also switches the page range.
    static void Type(QLineEdit* AEdit, const QString& AText) {
        AEdit->clear();
        QTest::keyClicks(AEdit, AText);
    }
};

TEST_F(Dialogs, PrintDialogPageBoxesFollowMaxPage) {
    TVQPrintDialog a;
    // The maximum is set before Fill, which copies it into the box. Dialog a has no last page of
    // its own and shows 12; dialog b was given 5 first, and the later SetMaxPage(12) must not
    // overwrite it.
    a.SetMaxPage(12);
    a.Fill();
    EXPECT_EQ(a.Controls().EditToPage->text(), "12");
    TVQPrintDialog b;
    b.SetToPage(5);
    b.SetMaxPage(12);
    b.Fill();
    EXPECT_EQ(b.Controls().EditToPage->text(), "5");
    EXPECT_EQ(b.GetToPage(), 5);
}

TEST_F(Dialogs, PrintDialogGivesBackWhatWasEntered) {
    // Whether a printer is installed depends on the machine, so the test takes either path and
    // adjusts its expectations.
    const bool printer = VQPrinter().AnyPrinter();
    // A living filter is enough to be listed: nothing else registers it, yet the dialogs below
    // find it as entry 1, after the default entry.
    TOptionsFilter draft;
    struct Case {
        const char* Name;
        const char* From; // typed into the from box (nullptr: not typed)
        const char* To;
        const char* Selection; // typed into the selection box
        const char* Copies;
        // As the cases show, index 0 stands for odd pages, 1 for even pages and 2 for all pages.
        int Parity; // odd/even box index
        TVQPrintRange Range;
        int FromPage, ToPage;
        std::string PageRanges;
        TVQPrintOddEvenPages OddEven;
    };
    // Pages that are not typed come back as the whole report, 1 to 40, even when a selection is
    // given. In the last case the selection text travels separately through GetPageRanges, just as
    // it was typed.
    const Case cases[] = {
        {"all pages", nullptr, nullptr, nullptr, "2", 2, rprAllPages, 1, 40, "", odAllPages},
        {"typed interval", "3", "12", nullptr, "1", 0, rprPageNums, 3, 12, "", odOddPagesOnly},
        {"typed selection", nullptr, nullptr, "1;3;5-12", "3", 1, rprSelection, 1, 40, "1;3;5-12",
         odEvenPagesOnly},
    };
    for (const Case& c : cases) {
        TVQPrintDialog dialog;
        dialog.SetMaxPage(40);
        dialog.Fill();
        const auto& w = dialog.Controls();
        // With a printer the printer takes the pages, without one the options filter does.
        w.ComboBoxFilters->setCurrentIndex(printer ? 0 : 1);
        // No radio button is touched here: typing into a page box or the selection box must pick
        // the matching range by itself. That is why fields with nullptr are left alone rather than
        // cleared.
        if (c.From) Type(w.EditFromPage, c.From);
        if (c.To) Type(w.EditToPage, c.To);
        if (c.Selection) Type(w.EditPageSelection, c.Selection);
        Type(w.EditCopies, c.Copies);
        w.ComboBoxOddPages->setCurrentIndex(c.Parity);
        // The getters below are only worth reading after a successful Accept, so a refusal ends
        // the test.
        ASSERT_TRUE(dialog.Accept()) << c.Name;
        EXPECT_EQ(dialog.GetPrintRange(), c.Range) << c.Name;
        EXPECT_EQ(dialog.GetFromPage(), c.FromPage) << c.Name;
        EXPECT_EQ(dialog.GetToPage(), c.ToPage) << c.Name;
        EXPECT_EQ(dialog.GetPageRanges(), c.PageRanges) << c.Name;
        EXPECT_EQ(dialog.GetCopies(), std::atoi(c.Copies)) << c.Name;
        EXPECT_EQ(VQPrinter().GetCopies(), std::atoi(c.Copies)) << c.Name;
        EXPECT_EQ(VQPrinter().GetOddEven(), c.OddEven) << c.Name;
        // The default entry stands for the printer and leaves no filter selected. Without a
        // printer, the filter of entry 1 must be selected.
        EXPECT_EQ(SelectedFilter, printer ? nullptr : &draft) << c.Name;
    }
}

// Fields that are no numbers, or out of range, would print nothing and report it done.
TEST_F(Dialogs, PrintDialogRefusesFieldsThatWouldPrintNothing) {
    TOptionsFilter draft; // so that the check does not stop at a missing printer
    struct Case {
        const char* Name;
        const char* From;
        const char* To;
        const char* Selection;
        const char* Copies;
        // Index into the wrong array in the loop below, so the two must keep the same order.
        int Wrong; // 0 from, 1 to, 2 selection, 3 copies
    };
    // With 40 pages, 41 is refused at the to box. For 9 to 4 the to box is blamed as well, not the
    // from box. A single space still counts as typing a selection, so it is refused instead of
    // falling back to all pages.
    const Case cases[] = {
        {"copies not a number", nullptr, nullptr, nullptr, "two", 3},
        {"no copies", nullptr, nullptr, nullptr, "0", 3},
        {"from not a number", "x", "4", nullptr, "1", 0},
        {"from below the first page", "0", "4", nullptr, "1", 0},
        {"to beyond the last page", "2", "41", nullptr, "1", 1},
        {"to before from", "9", "4", nullptr, "1", 1},
        {"selection that does not parse", nullptr, nullptr, "1;x-", "1", 2},
        {"blank selection", nullptr, nullptr, " ", "1", 2},
    };
    for (const Case& c : cases) {
        TVQPrintDialog dialog;
        dialog.SetMaxPage(40);
        dialog.Fill();
        const auto& w = dialog.Controls();
        w.ComboBoxFilters->setCurrentIndex(1);
        if (c.From) Type(w.EditFromPage, c.From);
        if (c.To) Type(w.EditToPage, c.To);
        if (c.Selection) Type(w.EditPageSelection, c.Selection);
        Type(w.EditCopies, c.Copies);
        QWidget* wrong[] = {w.EditFromPage, w.EditToPage, w.EditPageSelection, w.EditCopies};
        EXPECT_FALSE(dialog.Accept()) << c.Name;
        EXPECT_EQ(dialog.WrongField(), wrong[c.Wrong]) << c.Name;
        // A refused Accept must not store part of the input. The check bites in the first two
        // cases, where the copies box holds something other than 1.
        EXPECT_EQ(dialog.GetCopies(), 1) << c.Name << ": nothing stored";
        // Put right, the field is accepted.
        Type(w.EditCopies, "1");
        // Both page boxes are retyped whichever was wrong, giving 2 to 4, which is ordered and
        // inside 1 to 40.
        if (c.Wrong < 2) {
            Type(w.EditFromPage, "2");
            Type(w.EditToPage, "4");
        }
        if (c.Wrong == 2) Type(w.EditPageSelection, "2");
        EXPECT_TRUE(dialog.Accept()) << c.Name;
        // A successful Accept also clears the field remembered from the refusal before it on the
        // same dialog.
        EXPECT_EQ(dialog.WrongField(), nullptr) << c.Name;
    }
}

TEST_F(Dialogs, PrintDialogListsPrintFiltersAndTheirOptions) {
    {
        // This block closes before the filters below are created, so the box can hold nothing but
        // the default entry and is disabled for want of a choice.
        TVQPrintDialog dialog;
        dialog.Fill();
        const auto& w = dialog.Controls();
        EXPECT_EQ(w.ComboBoxFilters->count(), 1) << "the default entry only";
        EXPECT_FALSE(w.ComboBoxFilters->isEnabled());
        EXPECT_EQ(w.ComboBoxFilters->itemText(0).toStdString(), LocaleStrings.LS_DefaultStr);
        EXPECT_EQ(w.ButtonPrinterSetup->text().toStdString(), LocaleStrings.LS_SetupStr);
        EXPECT_EQ(w.ButtonPrinterSetup->isEnabled(), VQPrinter().AnyPrinter());
        if (!VQPrinter().AnyPrinter()) {
            EXPECT_EQ(w.ComboBoxPrinterNames->currentIndex(), -1);
            EXPECT_FALSE(dialog.Accept()) << "no printer and no other filter";
            EXPECT_EQ(dialog.WrongField(), w.ComboBoxPrinterNames);
        }
    }
    TOptionsFilter draft;
    // Set before Fill, so the option box has to read it from the filter: index 1 is "Letter".
    draft.FIndex = 1;
    TVQPDFFilter pdf; // a save filter: not a print filter
    // Fill preselects the entry of the filter chosen last, here entry 1.
    SelectedFilter = &draft;
    TVQPrintDialog dialog;
    dialog.SetOrientation(poLandscape);
    dialog.Fill();
    const auto& w = dialog.Controls();
    ASSERT_EQ(w.ComboBoxFilters->count(), 2);
    EXPECT_EQ(w.ComboBoxFilters->currentIndex(), 1);
    EXPECT_EQ(w.ComboBoxFilters->itemText(1), "Draft printer");
    // The dialog is never shown in this test, so isVisible would be false for every child.
    // isHidden tells whether the widget itself was hidden.
    EXPECT_FALSE(w.LabelOptions->isHidden());
    // The dialog adds the colon; the filter's label is plain "Quality".
    EXPECT_EQ(w.LabelOptions->text(), "Quality:");
    EXPECT_EQ(w.ComboBoxOptions->count(), 2);
    EXPECT_EQ(w.ComboBoxOptions->currentIndex(), 1);
    EXPECT_EQ(draft.Oriented, poLandscape);
    // Moving to the default entry must hide the option row, since that entry has no options.
    // Moving back lets the test pick option 0, which has to reach the filter and replace its index
    // 1.
    w.ComboBoxFilters->setCurrentIndex(0);
    EXPECT_TRUE(w.LabelOptions->isHidden());
    EXPECT_TRUE(w.ComboBoxOptions->isHidden());
    w.ComboBoxFilters->setCurrentIndex(1);
    w.ComboBoxOptions->setCurrentIndex(0);
    ASSERT_TRUE(dialog.Accept());
    EXPECT_EQ(SelectedFilter, &draft);
    EXPECT_EQ(draft.FIndex, 0);
}

// Execute shows the dialog modally; the user's OK is played by a timer inside its loop.
TEST_F(Dialogs, ExecuteAnswersOkAndCancel) {
    // Gives OK something to accept on a machine without a printer.
    TOptionsFilter draft;
    for (const bool ok : {true, false}) {
        // The OK round leaves 4 copies in the shared printer, so the Cancel round would otherwise
        // not start from 1.
        VQPrinter().SetCopies(1);
        TVQPrintDialog dialog;
        // The timer can only fire once an event loop runs, which happens inside Execute. Entry 1
        // must exist by then although the test never calls Fill, so Execute has to fill the dialog
        // itself.
        QTimer::singleShot(0, [&] {
            dialog.Controls().ComboBoxFilters->setCurrentIndex(1);
            Type(dialog.Controls().EditCopies, "4");
            (ok ? dialog.Controls().ButtonOk : dialog.Controls().ButtonCancel)->click();
        });
        // Should a click not close it, the test fails instead of waiting.
        QTimer::singleShot(10000, dialog.Controls().Form, [&] { dialog.Controls().Form->done(9); });
        // The same 4 is typed in both rounds, but after Cancel it must be discarded and the copies
        // stay at 1.
        EXPECT_EQ(dialog.Execute(), ok);
        EXPECT_EQ(dialog.GetCopies(), ok ? 4 : 1);
    }
}

TEST_F(Dialogs, SaveDialogListsTheRegisteredFormats) {
    TVQSaveDialog dialog;
    dialog.Fill();
    const auto& entries = dialog.Entries();
    // Entry 0 is the report's own format; after it comes one entry per registered format in the
    // same order, so format i is entry i + 1.
    ASSERT_EQ(entries.size(), 1 + SaveFormats().size());
    EXPECT_EQ(entries[0].Label, LocaleStrings.LS_DefaultStr);
    EXPECT_EQ(entries[0].Extension, ".rpf");
    for (size_t i = 0; i < SaveFormats().size(); ++i) {
        EXPECT_EQ(entries[i + 1].FormatName, SaveFormats()[i].Name);
        EXPECT_EQ(entries[i + 1].Label, SaveFormats()[i].Description);
        EXPECT_EQ(entries[i + 1].Extension, SaveFormats()[i].Extensions.front());
    }
    EXPECT_EQ(dialog.Controls().ComboBoxFilters->count(), static_cast<int>(entries.size()));
    ASSERT_NE(SaveFormatByName("pdf"), nullptr);

    // A live filter of a format stands for it and becomes the selected filter.
    TVQPDFFilter pdf;
    pdf.SetDisplayName("Our PDF");
    // Filling again picks up the filter created since the first Fill, along with its display name.
    dialog.Fill();
    int pdfEntry = -1;
    for (size_t i = 0; i < dialog.Entries().size(); ++i)
        if (dialog.Entries()[i].FormatName == "pdf") pdfEntry = static_cast<int>(i);
    // Rejects both -1, when no entry matched, and 0, the default entry.
    ASSERT_GT(pdfEntry, 0);
    EXPECT_EQ(dialog.Entries()[static_cast<size_t>(pdfEntry)].Filter, &pdf);
    EXPECT_EQ(dialog.Entries()[static_cast<size_t>(pdfEntry)].Label, "Our PDF");
    dialog.Controls().ComboBoxFilters->setCurrentIndex(pdfEntry);
    // The text joins the entry's label and its extension pattern.
    EXPECT_EQ(dialog.LookupFilter(), "Our PDF (*.pdf)");
    Type(dialog.Controls().EditFileName, "/tmp/sales");
    Type(dialog.Controls().EditFromPage, "2");
    Type(dialog.Controls().EditToPage, "3");
    ASSERT_TRUE(dialog.Accept());
    // Accept hands the name back as typed, without an extension; adding one is the work of
    // ApplyExt.
    EXPECT_EQ(dialog.GetFileName(), "/tmp/sales");
    EXPECT_EQ(dialog.GetSaveRange(), rprPageNums);
    EXPECT_EQ(dialog.GetFromPage(), 2);
    EXPECT_EQ(dialog.GetToPage(), 3);
    EXPECT_EQ(SelectedFilter, &pdf);
    // Once chosen, it is chosen again next time.
    TVQSaveDialog again;
    again.Fill();
    // The choice survives through SelectedFilter, which still points to pdf, and not through the
    // first dialog.
    EXPECT_EQ(again.Controls().ComboBoxFilters->currentIndex(), pdfEntry);
}

TEST_F(Dialogs, SaveDialogAppendsTheChosenExtension) {
    TVQSaveDialog dialog;
    dialog.Fill();
    int pdfEntry = -1;
    for (size_t i = 0; i < dialog.Entries().size(); ++i)
        if (dialog.Entries()[i].FormatName == "pdf") pdfEntry = static_cast<int>(i);
    ASSERT_GT(pdfEntry, 0);
    struct Case {
        bool Pdf;
        const char* Name;
        const char* Expected;
    };
    // An extension is kept if it fits the chosen entry, whatever its case. The default entry also
    // keeps report.pdf, but treats .v2 as part of the name and appends .rpf. With PDF chosen,
    // report.rpf becomes report.rpf.pdf. The dot in dir.d belongs to the folder and does not count
    // as an extension.
    const Case cases[] = {
        {false, "report", "report.rpf"},        {false, "report.rpf", "report.rpf"},
        {false, "report.pdf", "report.pdf"},    {false, "report.v2", "report.v2.rpf"},
        {true, "report", "report.pdf"},         {true, "REPORT.PDF", "REPORT.PDF"},
        {true, "report.rpf", "report.rpf.pdf"}, {true, "dir.d/sales", "dir.d/sales.pdf"},
    };
    for (const Case& c : cases) {
        dialog.Controls().ComboBoxFilters->setCurrentIndex(c.Pdf ? pdfEntry : 0);
        // ApplyExt changes the string in place, so each case works on a copy.
        std::string name = c.Name;
        dialog.ApplyExt(name);
        EXPECT_EQ(name, c.Expected) << c.Name << (c.Pdf ? " as PDF" : "");
    }
    dialog.Controls().ComboBoxFilters->setCurrentIndex(0);
    // The label is written out here instead of being read from LocaleStrings, so this check needs
    // the default strings in place.
    EXPECT_EQ(dialog.LookupFilter(), "KolvexReport (Open Source) (*.rpf)");
    EXPECT_EQ(dialog.LookupDefaultExt(), ".rpf");
}

TEST_F(Dialogs, SaveDialogRefusesABlankNameAndBadPages) {
    TVQSaveDialog dialog;
    dialog.SetMaxPage(10);
    dialog.Fill();
    const auto& w = dialog.Controls();
    EXPECT_FALSE(w.RadioButtonPagesSelect->isEnabled());
    EXPECT_EQ(w.EditToPage->text(), "10");
    // Blanks alone count as no name.
    Type(w.EditFileName, "   ");
    EXPECT_FALSE(dialog.Accept());
    EXPECT_EQ(dialog.WrongField(), w.EditFileName);
    // With the name put right, the next refusal can only come from the pages: 11 lies past the
    // last page, 10.
    Type(w.EditFileName, "out");
    Type(w.EditFromPage, "11");
    EXPECT_TRUE(w.RadioButtonPagesInterval->isChecked());
    EXPECT_FALSE(dialog.Accept());
    EXPECT_EQ(dialog.WrongField(), w.EditFromPage);
    // Choosing all pages makes Accept ignore the 11 still standing in the from box and give back 1
    // to 10.
    w.RadioButtonPagesAll->setChecked(true);
    ASSERT_TRUE(dialog.Accept());
    EXPECT_EQ(dialog.GetFromPage(), 1);
    EXPECT_EQ(dialog.GetToPage(), 10);
    EXPECT_EQ(SelectedFilter, nullptr);

    // Page Down in the filter box opens its list.
    w.Form->show();
    QTest::keyClick(w.ComboBoxFilters, Qt::Key_PageDown);
    EXPECT_TRUE(w.ComboBoxFilters->view()->isVisible());
    // An open popup takes the input, so it is closed before the test ends.
    w.ComboBoxFilters->hidePopup();
}

TEST(SaveFileName, TitlesBecomeUsableNamesOrNone) {
    // Forbidden and control characters are dropped, not replaced, so "2024/Q1" becomes "2024Q1".
    // Windows device names give an empty result in any case and with blanks around them, while
    // COM10 and CONSOLE merely begin like one and pass. The literal with \x01 is split because a
    // hex escape swallows the hex digits after it: "\x01b" would be one character.
    const std::pair<const char*, const char*> cases[] = {
        {"Sales: 2024/Q1", "Sales 2024Q1"},
        {"  Orders <May>  ", "Orders May"},
        {"a\x01"
         "b\x7f"
         "c",
         "abc"},
        {"Total?*|\"\\", "Total"},
        {"...", ""},
        {"", ""},
        {"CON", ""},
        {"nul", ""},
        {" Com1 ", ""},
        {"LPT9", ""},
        {"COM10", "COM10"},
        {"CONSOLE", "CONSOLE"},
        {"Relatório", "Relatório"},
    };
    for (const auto& [title, name] : cases)
        EXPECT_EQ(SaveFileNameFromTitle(title), name) << title;
}

TEST_F(Dialogs, FindDialogReportsNothingFoundAndClosesWhenLeft) {
    TfrmVQFindDialog dialog;
    EXPECT_TRUE(dialog.EditTextToFind->text().isEmpty());
    EXPECT_TRUE(dialog.RadioButtonDown->isChecked());
    // Setting options must also clear those not named, here whole words. The search direction has
    // no check box: foFindBackward shows as the Up button.
    dialog.SetOptions({foMatchCase, foFindBackward});
    EXPECT_TRUE(dialog.CheckBoxMatchCase->isChecked());
    EXPECT_FALSE(dialog.CheckBoxWholeWords->isChecked());
    EXPECT_TRUE(dialog.RadioButtonUp->isChecked());
    dialog.CheckBoxWholeWords->setChecked(true);
    // Choosing Down unchecks Up, so foFindBackward drops out of the options while match case
    // stays.
    dialog.RadioButtonDown->setChecked(true);
    EXPECT_EQ(dialog.GetOptions(), TVQFindOptions({foWholeWords, foMatchCase}));

    // This is the log that SetUp emptied, so the counts below are totals for this test.
    auto& messages = test::StartWindowTests();
    dialog.BitBtnFindNext->click();
    ASSERT_EQ(messages.Messages().size(), 1u) << "no handler: nothing found";
    std::vector<std::pair<std::string, TVQFindOptions>> asked;
    // The handler answers through Found. Only "here" counts as found, and the dialog shows its
    // message when Found stays false.
    dialog.OnFind = [&](TfrmVQFindDialog* Sender, const std::string& Text, TVQFindOptions Options,
                        bool& Found) {
        EXPECT_EQ(Sender, &dialog);
        asked.emplace_back(Text, Options);
        Found = Text == "here";
    };
    QTest::keyClicks(dialog.EditTextToFind, "here");
    dialog.BitBtnFindNext->click();
    // A successful search adds no message, so the count is still the one from the click without a
    // handler.
    EXPECT_EQ(messages.Messages().size(), 1u);
    dialog.SetText("absent");
    dialog.BitBtnFindNext->click();
    ASSERT_EQ(messages.Messages().size(), 2u);
    EXPECT_EQ(messages.Messages().back().Text, LocaleStrings.LS_NotFoundStr);
    // Three clicks but two questions, because OnFind was not yet set at the first.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].first, "here");
    EXPECT_EQ(asked[0].second, TVQFindOptions({foWholeWords, foMatchCase}));

    // Another window taking the focus closes it.
    dialog.show();
    dialog.activateWindow();
    QApplication::setActiveWindow(&dialog);
    // Activation arrives asynchronously, and the dialog must really have been active before it can
    // lose the focus to the other window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QWidget other;
    other.show();
    other.activateWindow();
    QApplication::setActiveWindow(&other);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    // Losing the focus hides the dialog without destroying it, so it can be shown again below.
    EXPECT_FALSE(dialog.isVisible());
    // Cancel closes it too.
    dialog.show();
    dialog.BitBtnCancel->click();
    EXPECT_FALSE(dialog.isVisible());
}

// In every language every caption has the room it asks for; the screenshots go to the build tree.
TEST_F(Dialogs, CaptionsFitInEveryLanguage) {
    // The strings are global, so a copy is kept to put back for the tests that follow.
    const TVQLocaleStrings saved = LocaleStrings;
    const std::pair<const char*, int> languages[] = {{"en", LANG_ENGLISH},    {"es", LANG_SPANISH},
                                                     {"fr", LANG_FRENCH},     {"it", LANG_ITALIAN},
                                                     {"pt", LANG_PORTUGUESE}, {"de", LANG_SWEDISH}};
    TOptionsFilter draft; // shows the option row too
    SelectedFilter = &draft;
    for (const auto& [code, language] : languages) {
        // The strings are switched before the dialogs are built, so every caption comes from this
        // table.
        LocaleStrings = LocaleTable(language);
        TVQPrintDialog print;
        print.Fill();
        TVQSaveDialog save;
        save.Fill();
        TfrmVQFindDialog find;
        const std::pair<const char*, QWidget*> dialogs[] = {
            {"print", print.Controls().Form}, {"save", save.Controls().Form}, {"find", &find}};
        for (const auto& [name, form] : dialogs) {
            // Sizes are final only after the window has been shown and its pending layout events
            // have run.
            form->show();
            QCoreApplication::processEvents();
            const std::string where = std::string(name) + " dialog, " + code;
            EXPECT_FALSE(form->windowTitle().isEmpty()) << where;
            int checked = 0;
            for (QWidget* w : form->findChildren<QWidget*>()) {
                // A hidden widget is given no room by the layout, so its size says nothing.
                if (!w->isVisible()) continue;
                const bool caption = qobject_cast<QLabel*>(w) ||
                                     qobject_cast<QAbstractButton*>(w) ||
                                     qobject_cast<QGroupBox*>(w);
                if (!caption) continue;
                ++checked;
                const auto* label = qobject_cast<QLabel*>(w);
                // A wrapping label may be narrower than its hint as long as it is tall enough for
                // the lines it breaks into, so the height is checked for its actual width.
                if (label != nullptr && label->wordWrap()) {
                    EXPECT_GE(w->height(), label->heightForWidth(w->width()))
                        << where << ": " << label->text().toStdString();
                    continue;
                }
                // For the other captions the size hint is the room the text needs in the current
                // font and style; anything smaller would cut it off.
                const QSize hint = w->sizeHint();
                EXPECT_GE(w->width(), hint.width())
                    << where << ": " << w->metaObject()->className() << " "
                    << (label ? label->text().toStdString() : std::string());
                EXPECT_GE(w->height(), hint.height()) << where;
            }
            // Keeps the loop from passing without having looked at any captions.
            EXPECT_GT(checked, 5) << where;
            // The file name joins dialog and language code, for example print_dialog_en.png.
            form->grab().save(QString::fromStdString(
                test::ScreenshotPath(std::string(name) + "_dialog_" + code + ".png")));
            form->hide();
        }
        EXPECT_EQ(print.Controls().ButtonPrinterSetup->text().toStdString(),
                  LocaleStrings.LS_SetupStr);
    }
    // The loop uses only EXPECT checks, which do not leave the test, so this line is reached even
    // after a caption fails.
    LocaleStrings = saved;
}

} // namespace
} // namespace vq

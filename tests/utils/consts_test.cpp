// The locale tables and their choice from the environment, the job-title pattern, the version
// message rules and the message service that keeps them from blocking a headless run.
#include "kolvex/platform/application.h"
#include "kolvex/platform/component.h"
#include "kolvex/platform/dialogs.h"
#include "kolvex/platform/dialogs_p.h"
#include "kolvex/utils/consts.h"
#include "support/locale.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace vq;

// Pins the texts shown to users and the rules for choosing and showing them. The English table is
// compared with a literal copy by index, while the translations are checked against rules they
// share. Locale tests change the environment, call DetectLocale and read LocaleStrings; version
// and message tests install a recording service and look at what it was asked to show.
// LocaleStrings, the message service, the service mode and the cursor are shared by the whole
// process, so a test that changes them must leave them fit for the next.
struct TFieldText {
    const char* Field;
    const char* Text;
};

// The English table, field by field.
const TFieldText kEnglish[] = {
    {"LS_PrintingInProgressStr", "Printing in progress..."},
    {"LS_FilterInProgressStr", "Saving report..."},
    {"LS_PreparingReportStr", "Preparing report..."},
    {"LS_PrinterNotFoundStr", "Printer not found"},
    {"LS_NoPathToPrinterStr", "Invalid printer path"},
    {"LS_LoadDefaultConfigStr", "Load default configuration"},
    {"LS_PrinterDriverErrorStr", "Printer driver error"},
    {"LS_PageStr", "Page"},
    {"LS_PrepareErrorStr", "Error while preparing report"},
    {"LS_PageBreakStr", "Continues..."},
    {"LS_PageMendStr", "Continuation"},
    {"LS_ReportEndStr", "End"},
    {"LS_FileNotFoundStr", "File not found"},
    {"LS_FileNameStr", "File Name"},
    {"LS_AllFileTypesStr", "All files"},
    {"LS_LoadReportStr", "Load report"},
    {"LS_NotFoundStr", "Not found"},
    {"LS_WaitStr", "Wait..."},
    {"LS_FinishedStr", "Finished"},
    {"LS_CancelStr", "Cancel"},
    {"LS_CloseStr", "Close"},
    {"LS_SaveStr", "Save"},
    {"LS_SendStr", "Send"},
    {"LS_PrintStr", "Print"},
    {"LS_AboutTheStr", "About"},
    {"LS_PreviewStr", "Preview"},
    {"LS_OfStr", "of"},
    {"LS_ZoomStr", "Zoom"},
    {"LS_FirstPageStr", "First page"},
    {"LS_PriorPageStr", "Prior page"},
    {"LS_NextPageStr", "Next page"},
    {"LS_LastPageStr", "Last page"},
    {"LS_EntirePageStr", "Entire page"},
    {"LS_EntireWidthStr", "Entire width"},
    {"LS_MultiplePagesStr", "Multiple pages"},
    {"LS_ConfigPrinterStr", "Configure printer"},
    {"LS_SaveToFileStr", "Save to file"},
    {"LS_SendToStr", "Send to"},
    {"LS_PrinterStr", "Printer"},
    {"LS_NameStr", "Name"},
    {"LS_PrintToFileStr", "Print to file"},
    {"LS_PrintInBackgroundStr", "Print in background"},
    {"LS_OptionsStr", "Options"},
    {"LS_SaveInBackground", "Save in background"},
    {"LS_PageRangeStr", "Page range"},
    {"LS_CopyAsImageStr", "Copy as image"},
    {"LS_RangeFromStr", "from"},
    {"LS_RangeToStr", "to"},
    {"LS_AllStr", "All"},
    {"LS_PagesStr", "Pages"},
    {"LS_SelectionStr", "Selection"},
    {"LS_CopiesStr", "Copies"},
    {"LS_NumberOfCopiesStr", "Number of copies"},
    {"LS_OkStr", "Ok"},
    {"LS_DivideScreenStr", "Divide the screen"},
    {"LS_InvalidNameStr", "Invalid name"},
    {"LS_DuplicateNameStr", "Name already in use"},
    {"LS_UseFilterStr", "Use filter"},
    {"LS_WebPageStr", "Web page"},
    {"LS_RichFormatStr", "RichText Format"},
    {"LS_PDFFormatStr", "PDF Document"},
    {"LS_XLSFormatStr", "Excel spreadsheet"},
    {"LS_AtStr", "at"},
    {"LS_FormStr", "Form"},
    {"LS_DefaultStr", "Default"},
    {"LS_ZoomInStr", "Increase zoom"},
    {"LS_ZoomOutStr", "Decrease zoom"},
    {"LS_CopyStr", "Copy"},
    {"LS_EditStr", "Edit"},
    {"LS_FindCaptionStr", "Find"},
    {"LS_TextToFindStr", "Te&xt"},
    {"LS_FindNextStr", "Find &Next"},
    {"LS_WholeWordsStr", "&Whole words only"},
    {"LS_MatchCaseStr", "&Match Case"},
    {"LS_DirectionUpStr", "&Up"},
    {"LS_DirectionDownStr", "&Down"},
    {"LS_DirectionCaptionStr", "Direction"},
    {"LS_ColumnsStr", "Columns"},
    {"LS_SetupStr", "Setup..."},
    {"LS_FontSizeError", "Font size error"},
    {"LS_OddPages", "Odd"},
    {"LS_EvenPages", "Even"},
    {"LS_OddPagesOnly", "Odd pages only"},
    {"LS_EvenPagesOnly", "Even pages only"},
    {"LS_AllOddAndEven", "All"},
    {"LS_PrintDialogError", "Problems with print dialog"},
    {"LS_PageSelectionHint",
     "Separate page numbers or page intervals with \";\". i.e.: 1;3;5-12;4"},
    {"LS_DefaultJobTitle", "Report \"%s\""},
    {"LS_LastFooMsg", ""},
};

TEST(LocaleTables, EnglishTableHoldsEveryFieldInOrder) {
    // Must stop the test on failure, because the loop indexes kEnglish up to LocaleStringCount and
    // would run past a shorter array.
    ASSERT_EQ(std::size(kEnglish), static_cast<size_t>(LocaleStringCount));
    const TVQLocaleStrings& english = LocaleTable(LANG_ENGLISH);
    for (int i = 0; i < LocaleStringCount; ++i) {
        SCOPED_TRACE(kEnglish[i].Field);
        EXPECT_STREQ(LocaleStringFieldName(i), kEnglish[i].Field);
        EXPECT_EQ(LocaleStringField(english, i), kEnglish[i].Text);
    }
    // Reads two fields by member name, which ties the index-based access above to the members that
    // other code uses.
    EXPECT_EQ(english.LS_PrintStr, "Print");
    EXPECT_EQ(english.LS_DefaultJobTitle, "Report \"%s\"");
}

// What is expected of one table: the language number that selects it, its job-title pattern and
// whether its find-dialog texts have accelerators.
struct TTableRow {
    const char* Name;
    int Language;
    const char* JobTitle;
    bool Accelerators; // the find-dialog texts keep their "&"
};

// The German texts answer to LANG_SWEDISH, while LANG_GERMAN gets the English table. Italian is
// the one table here without accelerators.
const TTableRow kTables[] = {
    {"English", LANG_ENGLISH, "Report \"%s\"", true},
    {"Spanish", LANG_SPANISH, "Impresión \"%s\"", true},
    {"French", LANG_FRENCH, "Rapport \"%s\"", true},
    {"Italian", LANG_ITALIAN, "Rapporto \"%s\"", false},
    {"Portuguese", LANG_PORTUGUESE, "Relatório \"%s\"", true},
    {"German (language 29)", LANG_SWEDISH, "Das Drucken \"%s\"", true},
};

// The search moves on by one character after each hit, so overlapping hits count: "aa" occurs
// twice in "aaa". The callers here look for single characters.
int CountOf(const std::string& text, const std::string& part) {
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST(LocaleTables, EveryTableKeepsTheFixedParts) {
    // Zero-based positions in the field order of kEnglish. A field inserted before them shifts
    // both numbers. The neighbours, LS_FindCaptionStr at 69 and LS_DirectionCaptionStr at 76,
    // carry no accelerator.
    const int firstFind = 70; // LS_TextToFindStr .. LS_DirectionDownStr carry an accelerator
    const int lastFind = 75;
    for (const TTableRow& row : kTables) {
        SCOPED_TRACE(row.Name);
        const TVQLocaleStrings& table = LocaleTable(row.Language);
        EXPECT_EQ(table.LS_LastFooMsg, "");
        EXPECT_EQ(table.LS_DefaultJobTitle, row.JobTitle);
        // DefaultJobTitle fills in one placeholder, so a second percent sign in a pattern would
        // reach the user as it stands.
        EXPECT_EQ(CountOf(table.LS_DefaultJobTitle, "%"), 1);
        // The example shows the syntax to type, so it has to be the same in every language.
        EXPECT_NE(table.LS_PageSelectionHint.find("1;3;5-12;4"), std::string::npos);
        for (int i = 0; i < LocaleStringCount; ++i) {
            SCOPED_TRACE(LocaleStringFieldName(i));
            const std::string& text = LocaleStringField(table, i);
            // The last field, LS_LastFooMsg, is empty in every table; an empty text elsewhere
            // would be a gap in a translation.
            if (i != LocaleStringCount - 1) {
                EXPECT_FALSE(text.empty());
            }
            const bool findText = i >= firstFind && i <= lastFind;
            // The condition groups as (findText && Accelerators) ? 1 : 0. A doubled "&" fails as
            // well as a missing one, and so does an "&" outside the find-dialog range.
            EXPECT_EQ(CountOf(text, "&"), findText && row.Accelerators ? 1 : 0) << text;
        }
    }
}

TEST(LocaleTables, TranslationsFallBackForTheOddEvenTexts) {
    const TVQLocaleStrings& english = LocaleTable(LANG_ENGLISH);
    const TVQLocaleStrings& portuguese = LocaleTable(LANG_PORTUGUESE);
    // Pointers to members let one loop read the same field from several tables.
    const std::vector<std::string TVQLocaleStrings::*> fields = {
        &TVQLocaleStrings::LS_FontSizeError,    &TVQLocaleStrings::LS_OddPages,
        &TVQLocaleStrings::LS_EvenPages,        &TVQLocaleStrings::LS_OddPagesOnly,
        &TVQLocaleStrings::LS_EvenPagesOnly,    &TVQLocaleStrings::LS_AllOddAndEven,
        &TVQLocaleStrings::LS_PageSelectionHint};
    for (auto field : fields) {
        // French, Italian and the German texts under LANG_SWEDISH hold the English wording for
        // these fields, whereas Spanish holds the Portuguese wording.
        for (int language : {LANG_FRENCH, LANG_ITALIAN, LANG_SWEDISH})
            EXPECT_EQ(LocaleTable(language).*field, english.*field) << language;
        EXPECT_EQ(LocaleTable(LANG_SPANISH).*field, portuguese.*field);
    }
    // The Portuguese texts themselves are translated.
    EXPECT_NE(portuguese.LS_OddPagesOnly, english.LS_OddPagesOnly);
    // If the Portuguese table were itself English, the comparison with Spanish above would prove
    // nothing about which table was borrowed from.
    EXPECT_NE(portuguese.LS_PrintStr, english.LS_PrintStr);
}

TEST(LocaleTables, EveryOtherLanguageGetsEnglish) {
    // A number without a table of its own gives English instead of an error, and that includes a
    // negative one.
    for (int language :
         {LANG_NEUTRAL, LANG_GERMAN, 0x19 /* Russian */, 0x11 /* Japanese */, 0x3FF, -1})
        EXPECT_EQ(LocaleTable(language).LS_PrintStr, "Print") << language;
    // The contrast to LANG_GERMAN in the list above: this number is the one that leads to the
    // German texts.
    EXPECT_EQ(LocaleTable(LANG_SWEDISH).LS_PrintStr, "Drucken");
}

TEST(LocaleNames, PrimaryLanguageOfPosixNames) {
    // The part before the underscore decides, whatever its letter case; territory, codeset and
    // modifier do not change the result. Codes may have three letters, as in "fil". The code has
    // to match whole: "p" is not taken for "pt", and an unknown code gives LANG_NEUTRAL.
    const struct {
        const char* Name;
        int Primary;
    } rows[] = {
        {"pt_BR.UTF-8", LANG_PORTUGUESE},
        {"pt_PT", LANG_PORTUGUESE},
        {"PT_br", LANG_PORTUGUESE},
        {"sv_SE", LANG_SWEDISH},
        {"sv_FI.UTF-8@euro", LANG_SWEDISH},
        {"de_DE.UTF-8", LANG_GERMAN},
        {"en_GB.ISO-8859-1", LANG_ENGLISH},
        {"es", LANG_SPANISH},
        {"fr_CA", LANG_FRENCH},
        {"it_IT@euro", LANG_ITALIAN},
        {"nb_NO", 0x14},
        {"sr_RS@latin", 0x1A},
        {"fil_PH", 0x64},
        {"C", LANG_NEUTRAL},
        {"C.UTF-8", LANG_NEUTRAL},
        {"POSIX", LANG_NEUTRAL},
        {"", LANG_NEUTRAL},
        {"xx_YY", LANG_NEUTRAL},
        {"p", LANG_NEUTRAL},
    };
    for (const auto& row : rows)
        EXPECT_EQ(PrimaryLanguageOfLocale(row.Name), row.Primary) << row.Name;
}

// Sets the locale variables for one test and puts the old values back.
class LocaleEnvironment : public ::testing::Test {
protected:
    // Held in an optional so that TearDown can choose the moment when the old variables return.
    void SetUp() override { FEnvironment.emplace(); }
    void TearDown() override {
        // The variables must be back before DetectLocale reads them. In the other order
        // LocaleStrings would keep the language of the last case for the tests that follow.
        FEnvironment.reset();
        DetectLocale();
    }
    // nullptr unsets the variable.
    void Set(const char* all, const char* messages, const char* lang) {
        // All three are given on each call, so no value is left over from the row before.
        FEnvironment->Set("LC_ALL", all);
        FEnvironment->Set("LC_MESSAGES", messages);
        FEnvironment->Set("LANG", lang);
    }

private:
    std::optional<test::ScopedLocaleEnvironment> FEnvironment;
};

TEST_F(LocaleEnvironment, DetectLocaleTakesLcAllThenLcMessagesThenLang) {
    // A variable that is set but empty is passed over, so LC_ALL="" lets it_IT through. "C" does
    // count as set: it stops the search and gives English although LANG says fr_FR. The Swedish
    // row ends in the German texts and the German row in English, as the tables have it.
    const struct {
        const char* Case;
        const char* All;
        const char* Messages;
        const char* Lang;
        const char* JobTitle;
    } rows[] = {
        {"Brazilian", "pt_BR.UTF-8", nullptr, nullptr, "Relatório \"%s\""},
        {"Swedish", nullptr, nullptr, "sv_SE", "Das Drucken \"%s\""},
        {"German", nullptr, nullptr, "de_DE.UTF-8", "Report \"%s\""},
        {"English", nullptr, nullptr, "en_US.UTF-8", "Report \"%s\""},
        {"nothing set", nullptr, nullptr, nullptr, "Report \"%s\""},
        {"C locale", "C", nullptr, "fr_FR", "Report \"%s\""},
        {"LC_ALL wins", "fr_FR", "it_IT", "pt_BR", "Rapport \"%s\""},
        {"empty LC_ALL is unset", "", "it_IT", "pt_BR", "Rapporto \"%s\""},
        {"LC_MESSAGES before LANG", nullptr, "es_MX", "pt_BR", "Impresión \"%s\""},
        {"LANG last", nullptr, "", "es_ES", "Impresión \"%s\""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Case);
        Set(row.All, row.Messages, row.Lang);
        // A change in the environment takes effect only through this call, so it has to follow
        // Set.
        DetectLocale();
        EXPECT_EQ(LocaleStrings.LS_DefaultJobTitle, row.JobTitle);
    }
}

TEST_F(LocaleEnvironment, DetectLocaleCopiesTheTableOverHostChanges) {
    Set(nullptr, nullptr, "it_IT.UTF-8");
    DetectLocale();
    // Stands for a host program that puts in its own wording. LocaleStrings is a copy, so the
    // Italian table keeps "Stampa", and the next DetectLocale overwrites the host's text with it.
    LocaleStrings.LS_PrintStr = "Stampa adesso";
    EXPECT_EQ(LocaleTable(LANG_ITALIAN).LS_PrintStr, "Stampa");
    DetectLocale();
    EXPECT_EQ(LocaleStrings.LS_PrintStr, "Stampa");
}

TEST(JobTitle, ReplacesOnlyTheFirstPlaceholder) {
    // There is no fixture here to restore the shared pattern, so it is saved by hand. The loop
    // uses EXPECT, which goes on after a failure and so reaches the restoring line.
    const std::string saved = LocaleStrings.LS_DefaultJobTitle;
    // The pattern is not treated as a printf format: %d, %n and %x stay as they are. The title
    // goes in literally and is not searched again, so "100%s %d" keeps its own signs. A pattern
    // without %s leaves the title out.
    const struct {
        const char* Pattern;
        const char* Title;
        const char* Expected;
    } rows[] = {
        {"Report \"%s\"", "Sales", "Report \"Sales\""},
        {"%s and %s", "A", "A and %s"},
        {"%d pages of %s %n %x", "B", "%d pages of B %n %x"},
        {"No placeholder", "C", "No placeholder"},
        {"Report \"%s\"", "100%s %d", "Report \"100%s %d\""},
        {"", "D", ""},
        {"%s", "", ""},
    };
    for (const auto& row : rows) {
        LocaleStrings.LS_DefaultJobTitle = row.Pattern;
        EXPECT_EQ(DefaultJobTitle(row.Title), row.Expected) << row.Pattern;
    }
    LocaleStrings.LS_DefaultJobTitle = saved;
}

// Installs a recording message service for one test.
class VersionCheck : public ::testing::Test {
protected:
    void SetUp() override {
        auto service = std::make_unique<TRecordingMessageService>();
        // The pointer is taken before the move, because ownership passes to SetMessageService on
        // the next line. It stays valid until TearDown installs another service.
        Messages = service.get();
        SetMessageService(std::move(service));
        ReportServiceMode = false;
    }
    void TearDown() override {
        ReportServiceMode = false;
        // Null brings back the built-in service. The returned recorder is not kept and is
        // destroyed here, so Messages must not be used afterwards.
        SetMessageService(nullptr);
    }
    size_t Shown() const { return Messages->Messages().size(); }

    TRecordingMessageService* Messages = nullptr;
};

TEST_F(VersionCheck, TheLibraryVersionIs371B) {
    // Made of major 3, minor 71 and suffix B, the same values that count as a match in the next
    // test.
    EXPECT_EQ(VQVersionText(), "3.71B");
    EXPECT_EQ(VersionMismatchMessage(),
              "Sistema não está de acordo com a versão do KolvexReport.\r\r"
              "Versão atual 3.71B");
    // The message box breaks the line at each carriage return.
    EXPECT_EQ(MessageBoxText(VersionMismatchMessage()),
              "Sistema não está de acordo com a versão do KolvexReport.\n\n"
              "Versão atual 3.71B");
}

TEST_F(VersionCheck, DeclaredVersionDecidesTheMessage) {
    // Number and suffix must match exactly: "b" and "B " with a trailing blank both differ from
    // "B". Declaring 0, 0 and an empty suffix is a mismatch like the others. Service mode silences
    // every mismatch.
    const struct {
        const char* Case;
        int Major;
        int Minor;
        const char* Release;
        bool ServiceMode;
        size_t Messages;
    } rows[] = {
        {"the same version", 3, 71, "B", false, 0},
        {"suffix compared with case", 3, 71, "b", false, 1},
        {"another major", 4, 71, "B", false, 1},
        {"another minor", 3, 70, "B", false, 1},
        {"no suffix", 3, 71, "", false, 1},
        {"suffix with a blank", 3, 71, "B ", false, 1},
        {"never declared", 0, 0, "", false, 1},
        {"service mode", 3, 71, "b", true, 0},
        {"service mode, nothing declared", 0, 0, "", true, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Case);
        // SetVersion itself runs the check and may show the message, so the old records are
        // cleared and the mode is set before it.
        Messages->Clear();
        ReportServiceMode = row.ServiceMode;
        SetVersion(row.Major, row.Minor, row.Release);
        // Stops on a wrong count, since the lines below read the first message.
        ASSERT_EQ(Shown(), row.Messages);
        if (row.Messages > 0) {
            EXPECT_EQ(Messages->Messages()[0].Text, VersionMismatchMessage());
            EXPECT_EQ(Messages->Messages()[0].Type, mtWarning);
            EXPECT_EQ(Messages->Messages()[0].Buttons, TMsgDlgButtons{mbOK});
        }
    }
}

TEST_F(VersionCheck, AWrongVersionShowsAtEveryConstructionOutsideTheDesigner) {
    // Declaring the version shows the first message. The two checks for a running component add
    // one each, giving 3, so the warning is not limited to once per run.
    SetVersion(3, 71, "b");
    ASSERT_EQ(Shown(), 1u);
    TComponent running;
    CheckVersion(&running);
    CheckVersion(&running);
    EXPECT_EQ(Shown(), 3u);

    TComponent designed;
    // A component in design mode adds nothing, although the declared version is still the wrong
    // one.
    designed.SetDesigning(true);
    CheckVersion(&designed);
    EXPECT_EQ(Shown(), 3u);

    // With the matching version declared, neither this call nor the checks after it add a message,
    // with or without a component. The count stays at 3.
    SetVersion(3, 71, "B");
    CheckVersion(&running);
    CheckVersion();
    EXPECT_EQ(Shown(), 3u);
}

TEST(MessageService, DefaultButtons) {
    // Yes or OK is the default where offered. Abort, Retry and Ignore give Retry, and No comes
    // before Cancel. An empty set is answered as if it held OK, so a caller still gets a usable
    // result.
    const struct {
        TMsgDlgButtons Buttons;
        TMsgDlgBtn Default;
        TModalResult Result;
    } rows[] = {
        {{mbOK}, mbOK, mrOk},
        {{mbOK, mbCancel}, mbOK, mrOk},
        {{mbYes, mbNo}, mbYes, mrYes},
        {{mbYes, mbNo, mbCancel}, mbYes, mrYes},
        {{mbAbort, mbRetry, mbIgnore}, mbRetry, mrRetry},
        {{mbNo, mbCancel}, mbNo, mrNo},
        {{mbClose}, mbClose, mrClose},
        {{}, mbOK, mrOk},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(DefaultButtonOf(row.Buttons), row.Default) << row.Buttons.Bits();
        TRecordingMessageService service;
        // No answer was set on this new service, so it replies with the default button's result.
        EXPECT_EQ(service.MessageDlg({"question", mtConfirmation, row.Buttons}), row.Result);
    }
}

TEST(MessageService, BuiltInServiceNeverBlocksHeadless) {
    // The application has to exist before CanShowWindows is asked. The check on the next line must
    // stop the test, because with real windows the dialog below would wait for a click.
    EnsureApplication(); // offscreen in the tests
    ASSERT_FALSE(CanShowWindows());
    SetMessageService(nullptr);
    EXPECT_EQ(MessageDlg("Replace the file?", mtConfirmation, {mbYes, mbNo, mbCancel}), mrYes);
    ShowMessage("Done");
    // A cast to a reference throws std::bad_cast if the built-in service is of another kind, so a
    // wrong type fails the test at this line.
    auto& recorded = dynamic_cast<TRecordingMessageService&>(MessageService());
    // At least two, not exactly two, so the test does not depend on the service starting out
    // empty.
    ASSERT_GE(recorded.Messages().size(), 2u);
    EXPECT_EQ(recorded.Messages().back().Text, "Done");

    // A long unattended run keeps only the latest messages.
    for (size_t i = 0; i < 3 * BuiltInMessagesKept; ++i)
        ShowMessage("message " + std::to_string(i));
    // Of the messages numbered 0 to 3N-1 the last N remain. With N at 10 those would be 20 to 29,
    // which is why the front is expected at 2N and the back at 3N-1.
    EXPECT_EQ(recorded.Messages().size(), BuiltInMessagesKept);
    EXPECT_EQ(recorded.Messages().front().Text,
              "message " + std::to_string(2 * BuiltInMessagesKept));
    EXPECT_EQ(recorded.Messages().back().Text,
              "message " + std::to_string(3 * BuiltInMessagesKept - 1));
}

TEST(MessageService, MessageBoxBreaksLinesAtEveryLineEnd) {
    // "\r\n" is one line end, and so is a lone "\r" or "\n". The reverse order "\n\r" is two,
    // because the "\r" does not belong to the "\n" before it.
    const struct {
        const char* Text;
        const char* Shown;
    } rows[] = {
        {"one line", "one line"}, {"a\r\rb", "a\n\nb"}, {"a\r\nb", "a\nb"},   {"a\n\rb", "a\n\nb"},
        {"a\nb", "a\nb"},         {"\r", "\n"},         {"end\r\n", "end\n"}, {"", ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(MessageBoxText(row.Text), row.Shown) << row.Text;
}

TEST(MessageService, ReplacedServiceTakesTheCallsAndGivesThemBack) {
    auto first = std::make_unique<TRecordingMessageService>();
    // Yes would be the default for these buttons, so getting No shows that the call reached this
    // service and used its answer.
    first->SetAnswer(mrNo);
    TRecordingMessageService* firstPtr = first.get();
    // The call hands back the service that was installed before, and null stands for the built-in
    // one. This holds only if earlier tests have put the built-in service back.
    EXPECT_TRUE(SetMessageService(std::move(first)) == nullptr);
    EXPECT_EQ(MessageDlg("Save?", mtConfirmation, {mbYes, mbNo}), mrNo);
    ASSERT_EQ(firstPtr->Messages().size(), 1u);
    EXPECT_EQ(firstPtr->Messages()[0].Text, "Save?");

    // Keeping the returned owner keeps the recorder alive, so its address can still be compared
    // below.
    std::unique_ptr<TMessageService> previous = SetMessageService(nullptr);
    EXPECT_EQ(previous.get(), firstPtr);
    EXPECT_NE(&MessageService(), firstPtr);
}

TEST(MessageService, HourGlassRestoresTheCursorAlsoOnErrors) {
    auto service = std::make_unique<TRecordingMessageService>();
    TRecordingMessageService* recorded = service.get();
    SetMessageService(std::move(service));
    // Gives a known cursor to return to. The call is recorded too, which is why the expected list
    // begins with crArrow.
    SetScreenCursor(crArrow);
    try {
        // The throw leaves this scope, so the destructor of busy puts the cursor back before the
        // handler is entered.
        THourGlass busy;
        EXPECT_EQ(GetScreenCursor(), crHourGlass);
        throw std::runtime_error("failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(GetScreenCursor(), crArrow);
    EXPECT_EQ(recorded->CursorChanges(), (std::vector<TCursor>{crArrow, crHourGlass, crArrow}));
    // Destroys the recorder, so this comes after the last use of recorded.
    SetMessageService(nullptr);
}

} // namespace

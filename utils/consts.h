// VQConsts: every user-visible text of the library in one record with six built-in language
// tables, the library's version and the check that the host declared the same version.
#pragma once

#include <string>
#include <string_view>

namespace vq {

class TComponent;

// The texts, in this order. The host may overwrite any field of LocaleStrings at run time.
struct TVQLocaleStrings {
    std::string LS_PrintingInProgressStr;
    std::string LS_FilterInProgressStr;
    std::string LS_PreparingReportStr;
    std::string LS_PrinterNotFoundStr;
    std::string LS_NoPathToPrinterStr;
    std::string LS_LoadDefaultConfigStr;
    std::string LS_PrinterDriverErrorStr;
    std::string LS_PageStr;
    std::string LS_PrepareErrorStr;
    std::string LS_PageBreakStr;
    std::string LS_PageMendStr;
    std::string LS_ReportEndStr;
    std::string LS_FileNotFoundStr;
    std::string LS_FileNameStr;
    std::string LS_AllFileTypesStr;
    std::string LS_LoadReportStr;
    std::string LS_NotFoundStr;
    std::string LS_WaitStr;
    std::string LS_FinishedStr;
    std::string LS_CancelStr;
    std::string LS_CloseStr;
    std::string LS_SaveStr;
    std::string LS_SendStr;
    std::string LS_PrintStr;
    std::string LS_AboutTheStr;
    std::string LS_PreviewStr;
    std::string LS_OfStr;
    std::string LS_ZoomStr;
    std::string LS_FirstPageStr;
    std::string LS_PriorPageStr;
    std::string LS_NextPageStr;
    std::string LS_LastPageStr;
    std::string LS_EntirePageStr;
    std::string LS_EntireWidthStr;
    std::string LS_MultiplePagesStr;
    std::string LS_ConfigPrinterStr;
    std::string LS_SaveToFileStr;
    std::string LS_SendToStr;
    std::string LS_PrinterStr;
    std::string LS_NameStr;
    std::string LS_PrintToFileStr;
    std::string LS_PrintInBackgroundStr;
    std::string LS_OptionsStr;
    std::string LS_SaveInBackground;
    std::string LS_PageRangeStr;
    std::string LS_CopyAsImageStr;
    std::string LS_RangeFromStr;
    std::string LS_RangeToStr;
    std::string LS_AllStr;
    std::string LS_PagesStr;
    std::string LS_SelectionStr;
    std::string LS_CopiesStr;
    std::string LS_NumberOfCopiesStr;
    std::string LS_OkStr;
    std::string LS_DivideScreenStr;
    std::string LS_InvalidNameStr;
    std::string LS_DuplicateNameStr;
    std::string LS_UseFilterStr;
    std::string LS_WebPageStr;
    std::string LS_RichFormatStr;
    std::string LS_PDFFormatStr;
    std::string LS_XLSFormatStr;
    std::string LS_AtStr;
    std::string LS_FormStr;
    std::string LS_DefaultStr;
    std::string LS_ZoomInStr;
    std::string LS_ZoomOutStr;
    std::string LS_CopyStr;
    std::string LS_EditStr;
    std::string LS_FindCaptionStr;
    std::string LS_TextToFindStr;
    std::string LS_FindNextStr;
    std::string LS_WholeWordsStr;
    std::string LS_MatchCaseStr;
    std::string LS_DirectionUpStr;
    std::string LS_DirectionDownStr;
    std::string LS_DirectionCaptionStr;
    std::string LS_ColumnsStr;
    std::string LS_SetupStr;
    std::string LS_FontSizeError;
    std::string LS_OddPages;
    std::string LS_EvenPages;
    std::string LS_OddPagesOnly;
    std::string LS_EvenPagesOnly;
    std::string LS_AllOddAndEven;
    std::string LS_PrintDialogError;
    std::string LS_PageSelectionHint;
    std::string LS_DefaultJobTitle; // holds one "%s": the report's title
    std::string LS_LastFooMsg;
};

constexpr int LocaleStringCount = 89;

// The fields by position (0-based, record order) and their names, for tools and tests.
std::string& LocaleStringField(TVQLocaleStrings& strings, int index);
const std::string& LocaleStringField(const TVQLocaleStrings& strings, int index);
const char* LocaleStringFieldName(int index);

// Primary language ids of the Windows language identifiers (low ten bits) that pick a table.
constexpr int LANG_NEUTRAL = 0x00, LANG_GERMAN = 0x07, LANG_ENGLISH = 0x09, LANG_SPANISH = 0x0A,
              LANG_FRENCH = 0x0C, LANG_ITALIAN = 0x10, LANG_PORTUGUESE = 0x16, LANG_SWEDISH = 0x1D;

// The built-in table for a primary language: Spanish, French, Italian, Portuguese, the table
// with German texts for language 29, English for every other id.
const TVQLocaleStrings& LocaleTable(int primaryLanguage);

// The primary language id of a POSIX locale name ("pt_BR.UTF-8" -> 22, "sv_SE" -> 29);
// LANG_NEUTRAL for "C", "POSIX", an empty or an unknown name.
int PrimaryLanguageOfLocale(std::string_view localeName);
// The locale that names the language of messages: the first set of LC_ALL, LC_MESSAGES, LANG.
std::string UserLocaleName();
int UserPrimaryLanguage();

// The current texts: a copy of one table, filled by DetectLocale when the library loads.
extern TVQLocaleStrings LocaleStrings;
// Set by hosts that run reports unattended: no version message, preparation errors go to the log.
extern bool ReportServiceMode;

// Copies the table of the user's language into LocaleStrings, replacing earlier changes.
void DetectLocale();

// The report's title in place of the first "%s" of LocaleStrings.LS_DefaultJobTitle. The
// pattern is host-editable text, so it is never used as a format string.
std::string DefaultJobTitle(const std::string& reportTitle);

// The library's own version: 3.71 with release suffix "B".
constexpr int VQVersionMajor = 3;
constexpr int VQVersionMinor = 71;
inline constexpr std::string_view VQVersionRelease = "B";
// "3.71B"
std::string VQVersionText();

// The host declares the version it was built against; the check then runs once.
void SetVersion(int major, int minor, const std::string& release);
// Shows the version message (through the message service) unless the component is being edited
// in the host's form designer, the declared version is 3.71 "B" or ReportServiceMode is on.
// Called with no component by SetVersion, and with itself at the end of every report's and
// filter's construction.
void CheckVersion(const TComponent* component = nullptr);
// The text of the version message.
std::string VersionMismatchMessage();

} // namespace vq

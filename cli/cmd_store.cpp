// The kolvex commands that look into prepared reports: info (a summary), dump (every page and
// object as JSON) and convert (to another file version, one page to a PNG image, or the pages
// to any format a save filter writes).
#include "kolvex/cli/command.h"
#include "kolvex/cli/json.h"
#include "kolvex/cli/output.h"
#include "kolvex/filters/filter.h"
#include "kolvex/filters/pdf/pdffilter.h"
#include "kolvex/metafile/graphicobjects.h"
#include "kolvex/metafile/pagerender.h"
#include "kolvex/metafile/storage.h"
#include "kolvex/metafile/surface.h"
#include "kolvex/platform/ansi.h"
#include "kolvex/platform/bitmap.h"
#include "kolvex/platform/exception.h"
#include "kolvex/utils/rounding_p.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>

namespace {

using vq::cli::Args;
using vq::cli::Fail;

// Texts of a file go to a terminal: control bytes become '?', malformed bytes their Latin-1
// characters.
std::string Printable(std::string_view AText) {
    // The text is made valid UTF-8 before the loop goes over its bytes. Bytes of multibyte
    // characters are 0x80 or above and stay as they are; the cast to unsigned char matters because
    // with a signed char they would be negative and count as below 0x20. "a", tab, "b" becomes
    // "a?b".
    std::string s = vq::ValidUtf8(AText);
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return s;
}

// The whole text must be one int: "12" gives 12 and "-3" gives -3, while an empty text, "12a",
// "+5" and "99999999999" give nullopt. Ranges are left to the callers.
std::optional<int> ParseInt(std::string_view AText) {
    int v = 0;
    const auto [end, ec] = std::from_chars(AText.data(), AText.data() + AText.size(), v);
    if (ec != std::errc() || end != AText.data() + AText.size()) return std::nullopt;
    return v;
}

// Filled by ParseArgs for the commands of this file. An unset optional means the option was not
// given, which RunConvert needs to refuse an option that does not suit the output.
struct TOptions {
    // In the order given; convert takes the first as its input and the second as its output.
    std::vector<std::string> Files;
    // As typed, counted from 1. PageIndex checks it and turns it into an index.
    std::optional<int> Page;
    std::optional<int> Version;
    std::optional<int> Dpi;
    // A selection in text form, passed on to the save filter as it is.
    std::optional<std::string> Pages;
};

// Positional file names and the options each command accepts ("--page N" or "--page=N").
bool ParseArgs(const Args& AArgs, std::initializer_list<std::string_view> AAllowed,
               TOptions& AOptions, std::string& AError) {
    // The index also moves inside the body, where an option takes the next argument as its value.
    for (size_t i = 0; i < AArgs.size(); ++i) {
        const std::string& a = AArgs[i];
        // Whatever does not start with two dashes is a file name, so "-" and "-x" land in Files.
        if (a.size() < 2 || a[0] != '-' || a[1] != '-') {
            AOptions.Files.push_back(a);
            continue;
        }
        std::string name = a.substr(2);
        std::string value;
        // Split at the first equals sign: "--page=3" gives "page" and "3", and a value may itself
        // contain further equals signs. "--page=" gives an empty value, which a number option then
        // refuses.
        if (const auto eq = name.find('='); eq != std::string::npos) {
            // The value has to be copied before name is cut short, since it is taken from the same
            // string.
            value = name.substr(eq + 1);
            name.resize(eq);
        } else if (i + 1 < AArgs.size()) {
            // The next argument is taken whatever it looks like: in "--page --dpi" the value of
            // page is "--dpi", which then fails as a number.
            value = AArgs[++i];
        } else {
            AError = "option --" + name + " needs a value";
            return false;
        }
        // Checked after the value is taken, so an unknown option standing last without a value is
        // reported as lacking one.
        if (std::find(AAllowed.begin(), AAllowed.end(), name) == AAllowed.end()) {
            AError = "unknown option --" + name;
            return false;
        }
        // The one option whose value is kept as text; it must leave before the number check, which
        // "1;3" would fail.
        if (name == "pages") {
            AOptions.Pages = value;
            continue;
        }
        // A repeated option overwrites the earlier value, so the last one counts.
        const auto number = ParseInt(value);
        if (!number) {
            AError = "option --" + name + " needs a whole number, not \"" + value + "\"";
            return false;
        }
        if (name == "page")
            AOptions.Page = *number;
        else if (name == "version")
            AOptions.Version = *number;
        else if (name == "dpi")
            AOptions.Dpi = *number;
    }
    return true;
}

// 1 and 2 are the two known values; any other number from the file is shown as "unknown" instead
// of failing the command.
const char* OrientationName(int AOrientation) {
    return AOrientation == 1 ? "portrait" : AOrientation == 2 ? "landscape" : "unknown";
}

// A colour becomes an array in the order red, green, blue. The caller writes the key first,
// because the same array serves pixels, pens, brushes and fonts.
void WriteColor(vq::cli::TJsonWriter& w, const vq::TVQMetaColor& c) {
    w.BeginArray();
    w.Int(c.Red);
    w.Int(c.Green);
    w.Int(c.Blue);
    w.EndArray();
}

// A point becomes [x, y]. It is used under different keys and as an element of a list, so it
// writes no key of its own.
void WritePoint(vq::cli::TJsonWriter& w, const vq::TVQMetaPoint& p) {
    w.BeginArray();
    w.Int(p.X);
    w.Int(p.Y);
    w.EndArray();
}

// Unlike WritePoint this writes its own key, so it must be called with an object open. No points
// give an empty array.
void WritePoints(vq::cli::TJsonWriter& w, const vq::TVQMetaPointArray& points) {
    w.Key("points");
    w.BeginArray();
    for (const auto& p : points)
        WritePoint(w, p);
    w.EndArray();
}

// Writes the key and the object together, so it has to be called inside an open object. Mode and
// style go out as the stored numbers, without names.
void WritePen(vq::cli::TJsonWriter& w, const vq::TVQMetaPen& pen) {
    w.Key("pen");
    w.BeginObject();
    w.Key("color");
    WriteColor(w, pen.GetColor());
    w.Key("mode");
    w.Int(pen.GetMode());
    w.Key("style");
    w.Int(pen.GetStyle());
    w.Key("width");
    w.Int(pen.GetWidth());
    w.EndObject();
}

void WriteBrush(vq::cli::TJsonWriter& w, const vq::TVQMetaBrush& brush) {
    w.Key("brush");
    w.BeginObject();
    w.Key("color");
    WriteColor(w, brush.GetColor());
    w.Key("style");
    w.Int(brush.GetStyle());
    w.EndObject();
}

// The name comes from the file and may hold malformed bytes, so it passes through ValidUtf8 before
// it reaches the JSON. The other members are numbers as stored, apart from the colour array.
void WriteFont(vq::cli::TJsonWriter& w, const vq::TVQMetaFont& font) {
    w.Key("font");
    w.BeginObject();
    w.Key("name");
    w.String(vq::ValidUtf8(font.GetName()));
    w.Key("size");
    w.Int(font.GetSize());
    w.Key("height");
    w.Int(font.GetHeight());
    w.Key("style");
    w.Int(font.GetStyle());
    w.Key("pitch");
    w.Int(font.GetPitch());
    w.Key("charset");
    w.Int(font.GetCharset());
    w.Key("color");
    WriteColor(w, font.GetColor());
    w.Key("pixelsPerInch");
    w.Int(font.GetPixelsPerInch());
    w.EndObject();
}

// Every object gets its kind, bounds and ids first, then the members of its kind. Kind() selects
// the static_cast, so the two must agree: a new kind needs a case that casts to its own class.
void WriteObject(vq::cli::TJsonWriter& w, const vq::TVQGraphicObject& object) {
    using namespace vq;
    w.BeginObject();
    w.Key("kind");
    w.Int(object.Kind());
    const TVQMetaRect& r = object.GetBoundsRect();
    w.Key("boundsRect");
    w.BeginArray();
    w.Int(r.Left);
    w.Int(r.Top);
    w.Int(r.Right);
    w.Int(r.Bottom);
    w.EndArray();
    w.Key("groupId");
    w.Int(object.GetGroupId());
    w.Key("generatorId");
    w.Int(object.GetGeneratorId());
    switch (object.Kind()) {
    case gkPixel:
        w.Key("color");
        WriteColor(w, static_cast<const TVQPixelObject&>(object).GetColor());
        break;
    case gkLine: {
        const auto& o = static_cast<const TVQLineObject&>(object);
        w.Key("fromPoint");
        WritePoint(w, o.GetFromPoint());
        w.Key("toPoint");
        WritePoint(w, o.GetToPoint());
        WritePen(w, o.GetPen());
        WriteBrush(w, o.GetBrush());
        break;
    }
    // Both shapes carry the same members here; the kind number written above tells them apart.
    case gkRectangle:
    case gkEllipse: {
        const auto& o = static_cast<const TVQShapeObject&>(object);
        WritePen(w, o.GetPen());
        WriteBrush(w, o.GetBrush());
        break;
    }
    // The stored text and the display text are both written, so a reader can compare them.
    case gkText: {
        const auto& o = static_cast<const TVQTextObject&>(object);
        w.Key("text");
        w.String(vq::ValidUtf8(o.GetText()));
        w.Key("displayText");
        w.String(vq::ValidUtf8(o.GetDisplayText()));
        w.Key("origin");
        WritePoint(w, o.GetOrigin());
        w.Key("alignment");
        w.Int(o.GetAlignment());
        w.Key("layout");
        w.Int(o.GetLayout());
        w.Key("textFlags");
        w.Int(o.GetTextFlags());
        WriteBrush(w, o.GetBrush());
        WriteFont(w, o.GetFont());
        break;
    }
    case gkFillRect:
        WriteBrush(w, static_cast<const TVQFillRectObject&>(object).GetBrush());
        break;
    case gkPolygon: {
        const auto& o = static_cast<const TVQPolygonObject&>(object);
        WritePen(w, o.GetPen());
        WriteBrush(w, o.GetBrush());
        WritePoints(w, o.GetPoints());
        break;
    }
    case gkPolyline: {
        const auto& o = static_cast<const TVQPolylineObject&>(object);
        WritePen(w, o.GetPen());
        WritePoints(w, o.GetPoints());
        break;
    }
    // The picture itself is not dumped, just its first three bytes as a tag and its length. With
    // shorter data substr returns what there is, and empty data gives an empty tag.
    case gkImage: {
        const auto& o = static_cast<const TVQImageObject&>(object);
        w.Key("data");
        w.BeginObject();
        w.Key("tag");
        w.Ansi(o.GetData().substr(0, 3));
        w.Key("length");
        w.Int(static_cast<int64_t>(o.GetData().size()));
        w.EndObject();
        w.Key("parity");
        w.Bool(o.GetParity());
        break;
    }
    // An object of a kind without a case keeps its common members and the JSON stays well formed.
    default:
        break;
    }
    w.EndObject();
}

// Writes an array without a key, used for the macros of the report and the macros and fonts of a
// page. Each line is made valid UTF-8, as it comes from the file.
void WriteLines(vq::cli::TJsonWriter& w, const vq::TStringList& lines) {
    w.BeginArray();
    for (const std::string& line : lines)
        w.String(vq::ValidUtf8(line));
    w.EndArray();
}

// Empties the caller's own string after writing it. Given w.Buffer(), this lets the JSON writer
// carry on in the same buffer without repeating what has gone out.
void Flush(std::string& ABuffer) {
    vq::cli::Out(ABuffer);
    ABuffer.clear();
}

// A page number given by the user (1-based) as a page index, or an error.
bool PageIndex(const vq::TVQGraphicStorage& AStorage, int ANumber, int& AIndex,
               std::string& AError) {
    // With 5 pages, 1 to 5 give the indexes 0 to 4 and anything else is an error; in a store
    // without pages every number fails. AIndex is left untouched on failure.
    if (ANumber < 1 || ANumber > AStorage.GetPageCount()) {
        AError = "page " + std::to_string(ANumber) + " does not exist (the file has " +
                 std::to_string(AStorage.GetPageCount()) + " pages)";
        return false;
    }
    AIndex = ANumber - 1;
    return true;
}

// A page of the file, or its error as "FILE: page N: ...".
std::shared_ptr<vq::TVQGraphicSurface> Page(vq::TVQGraphicStorage& AStorage, int AIndex,
                                            const std::string& AFileName) {
    try {
        return AStorage.GetPages(AIndex);
    } catch (const vq::Exception& e) {
        // Thrown as the plain base type, whatever was caught, so the handlers in RunConvert for
        // corrupted files and read errors do not match it and the file name is not put in front
        // twice.
        throw vq::Exception(AFileName + ": page " + std::to_string(AIndex + 1) + ": " +
                            Printable(e.what()));
    }
}

// Reads pages first to last before any output, so that a damaged page fails the command
// before a byte of it reaches standard output.
void CheckPages(vq::TVQGraphicStorage& AStorage, int AFirst, int ALast,
                const std::string& AFileName) {
    // The pages are fetched for their errors and then dropped. For a store without pages the
    // callers pass 0 to -1, and the loop does not run.
    for (int i = AFirst; i <= ALast; ++i)
        Page(AStorage, i, AFileName);
}

// Returns 0 once the store is loaded and otherwise the exit code from Fail, its message already
// given. Callers therefore return any nonzero result directly.
int LoadStore(const std::string& AFileName, vq::TVQGraphicStorage& AStorage) {
    // A folder opens and reads as nothing, a pipe cannot be read twice: neither is a report.
    struct stat st;
    // A path that stat cannot read is let through, so that LoadFromFile reports the reason. stat
    // follows symbolic links, so a link to a regular file is accepted.
    if (::stat(AFileName.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return Fail(AFileName + ": not a regular file");
    try {
        AStorage.LoadFromFile(AFileName);
    } catch (const vq::Exception& e) {
        return Fail(AFileName + ": " + Printable(e.what()));
    }
    return 0;
}

// ---- Commands

int RunInfo(const Args& AArgs) {
    TOptions options;
    std::string error;
    // The list of allowed options is empty, so any option is refused.
    if (!ParseArgs(AArgs, {}, options, error)) return Fail(error);
    if (options.Files.size() != 1) return Fail("usage: kolvex info FILE.rpf");
    vq::TVQGraphicStorage storage;
    const std::string& file = options.Files[0];
    if (int rc = LoadStore(file, storage)) return rc;
    // Reads the whole file once for errors; the loop further down fetches each page a second time
    // to describe it.
    CheckPages(storage, 0, storage.GetPageCount() - 1, file);
    std::string out;
    out += "file: " + options.Files[0] + "\n";
    out += "version: " + std::to_string(storage.GetFileVersion()) + "\n";
    out += "pages: " + std::to_string(storage.GetPageCount()) + "\n";
    out += "macros: " + std::to_string(storage.GetMacros().Count()) + "\n";
    for (const std::string& line : storage.GetMacros())
        out += "  " + Printable(line) + "\n";
    for (int i = 0; i < storage.GetPageCount(); ++i) {
        const auto page = Page(storage, i, file);
        out += "page " + std::to_string(i + 1) + ": " + std::to_string(page->GetWidth()) + " x " +
               std::to_string(page->GetHeight()) + " px, " +
               OrientationName(page->GetOrientation()) + ", paper " +
               vq::FloatToPtStr(page->GetPaperWidth()) + " x " +
               vq::FloatToPtStr(page->GetPaperHeight()) + " mm, " +
               std::to_string(page->GetObjectCount()) + " objects\n";
        // Written out whenever the text passes 65536 bytes, so a report with very many pages does
        // not gather it all in memory.
        if (out.size() > (1 << 16)) Flush(out);
    }
    Flush(out);
    return 0;
}

// Writes one JSON object with the file version, the macros and the chosen pages. The range first
// to last covers the whole report or the single page of --page.
int RunDump(const Args& AArgs) {
    TOptions options;
    std::string error;
    if (!ParseArgs(AArgs, {"page"}, options, error)) return Fail(error);
    if (options.Files.size() != 1) return Fail("usage: kolvex dump FILE.rpf [--page N]");
    vq::TVQGraphicStorage storage;
    const std::string& file = options.Files[0];
    if (int rc = LoadStore(file, storage)) return rc;
    int first = 0;
    // -1 for a store without pages: the page loop does not run and "pages" comes out as an empty
    // array.
    int last = storage.GetPageCount() - 1;
    if (options.Page) {
        // Sets first to the index of the requested page; last then follows it, so that check and
        // output cover this page alone.
        if (!PageIndex(storage, *options.Page, first, error)) return Fail(error);
        last = first;
    }
    CheckPages(storage, first, last, file);
    vq::cli::TJsonWriter w;
    w.BeginObject();
    w.Key("version");
    w.Int(storage.GetFileVersion());
    w.Key("macros");
    WriteLines(w, storage.GetMacros());
    w.Key("pages");
    w.BeginArray();
    for (int i = first; i <= last; ++i) {
        const auto page = Page(storage, i, file);
        w.BeginObject();
        w.Key("index");
        // Counted from 0, unlike the option: --page 3 writes index 2.
        w.Int(i);
        w.Key("width");
        w.Int(page->GetWidth());
        w.Key("height");
        w.Int(page->GetHeight());
        w.Key("macros");
        WriteLines(w, page->GetMacros());
        w.Key("fonts");
        WriteLines(w, page->GetFonts());
        w.Key("objects");
        w.BeginArray();
        for (int j = 0; j < page->GetObjectCount(); ++j)
            WriteObject(w, *page->GetObjects(j));
        w.EndArray();
        w.EndObject();
        // Pages go out one by one, so a long report is never held as text in memory.
        Flush(w.Buffer());
    }
    w.EndArray();
    w.EndObject();
    // Appended to the writer's buffer directly, as the line break stands after the JSON value and
    // belongs to no element.
    w.Buffer() += '\n';
    Flush(w.Buffer());
    return 0;
}

// Compares the tail without regard to case, so "PAGE.PNG" is a PNG output. A text shorter than the
// suffix is settled by the size test before substr could fail.
bool EndsWithNoCase(std::string_view AText, std::string_view ASuffix) {
    return AText.size() >= ASuffix.size() &&
           vq::SameText(AText.substr(AText.size() - ASuffix.size()), ASuffix);
}

// Every save filter the program offers, alive while a conversion looks one up.
struct TSaveFilters {
    vq::TVQPDFFilter Pdf;
    // Switches off the filter's progress display for every conversion that uses it.
    TSaveFilters() { Pdf.SetShowProgress(false); }
};

// The output's extension selects one of three ways: a PNG of one page, a prepared report, or a
// save filter. Options that do not suit the chosen way are refused before the input is loaded.
int RunConvert(const Args& AArgs) {
    TOptions options;
    std::string error;
    if (!ParseArgs(AArgs, {"page", "version", "dpi", "pages"}, options, error)) return Fail(error);
    if (options.Files.size() != 2)
        return Fail("usage: kolvex convert IN.rpf OUT.rpf [--version 1|2|3|4] | "
                    "kolvex convert IN.rpf OUT.png [--page N] [--dpi D] | "
                    "kolvex convert IN.rpf OUT.pdf [--pages TEXT]");
    const std::string& input = options.Files[0];
    const std::string& output = options.Files[1];
    const bool png = EndsWithNoCase(output, ".png");
    const bool rpf = EndsWithNoCase(output, ".rpf");
    // Must stay in scope to the end of the function, because filter points at a member of it.
    TSaveFilters filters;
    // Null on purpose for PNG and prepared reports. For any other extension null means that no
    // filter writes it, which the next check reports.
    vq::TVQCustomSaveFilter* filter = png || rpf ? nullptr : vq::SaveFilterByFileName(output);
    if (!png && !rpf && filter == nullptr)
        return Fail(output + ": no output format for this file extension (.rpf, .png, .pdf)");
    if (!rpf && options.Version) return Fail("--version applies to a prepared-report output");
    if (!png && (options.Page || options.Dpi))
        return Fail("--page and --dpi apply to a PNG output");
    // The null filter covers PNG and prepared reports together, as unknown extensions have already
    // been refused.
    if (filter == nullptr && options.Pages)
        return Fail("--pages applies to an output written by a save filter, such as a PDF");
    if (options.Version && (*options.Version < 1 || *options.Version > 4))
        return Fail("--version must be 1, 2, 3 or 4");
    // Page sizes are scaled by dpi / 96 below, so the default of 96 gives one PNG pixel for each
    // page pixel.
    const int dpi = options.Dpi.value_or(96);
    if (dpi < 1 || dpi > 2400) return Fail("--dpi must lie between 1 and 2400");

    // Created with new because its end comes through Unlink and not through leaving the scope.
    auto* storage = new vq::TVQGraphicStorage();
    // The filter links itself to the store while it runs; the creator's hold goes last.
    struct THold {
        vq::TVQGraphicStorage* Store;
        // Runs on every return below, failed loads included, as well as when an exception leaves
        // the function.
        ~THold() { Store->Unlink(nullptr); }
    } hold{storage};
    if (int rc = LoadStore(input, *storage)) return rc;
    // Errors of writing name the output file themselves; the rest concern the input.
    try {
        if (png) {
            int index = 0;
            // A PNG holds one page, the first unless --page names another.
            if (!PageIndex(*storage, options.Page.value_or(1), index, error)) return Fail(error);
            const auto page = Page(*storage, index, input);
            // A PNG is bounded as any picture is: a few bytes may declare an enormous page.
            const int64_t w = std::max(1, vq::RoundToInt32(page->GetWidth() * dpi / 96.0));
            // A page 1123 pixels high at 192 dpi gives 2246. The lower bound of 1 keeps a tiny
            // page from vanishing: 10 pixels at 1 dpi come to about 0.1, which rounds to 0.
            const int64_t h = std::max(1, vq::RoundToInt32(page->GetHeight() * dpi / 96.0));
            // Both sides are 64-bit values that came from 32-bit ones, so the product cannot
            // overflow. The test comes before SavePagePng, so the oversized picture is not begun.
            if (static_cast<uint64_t>(w * h) > vq::kMaxPicturePixels)
                return Fail(input + ": page " + std::to_string(index + 1) + " at " +
                            std::to_string(dpi) + " dpi would be a PNG of " + std::to_string(w) +
                            " x " + std::to_string(h) + " pixels, more than " +
                            std::to_string(vq::kMaxPicturePixels) + "; choose a lower --dpi");
            try {
                vq::SavePagePng(*page, output, dpi);
            } catch (const vq::EStreamError&) {
                // Left to the outer handler, which prints the message without the input's name;
                // the handler below would blame the input page for a failed write.
                throw;
            } catch (const vq::Exception& e) {
                return Fail(input + ": page " + std::to_string(index + 1) + ": " +
                            Printable(e.what()));
            }
        } else if (rpf) {
            // Without a version, 3 unless the pages hold text beyond Windows-1252.
            storage->SetFileVersion(options.Version.value_or(0));
            storage->SaveToFile(output);
            // Replaced characters are a warning on standard error and do not change the exit code:
            // the file has been written. One gives "1 character", three give "3 characters".
            if (const size_t n = storage->GetReplacedCharacters())
                std::fprintf(stderr, "%s: %zu character%s outside Windows-1252 written as \"?\"\n",
                             output.c_str(), n, n == 1 ? "" : "s");
        } else {
            // The filter was looked up by this name but has to be told it as well, before it
            // writes.
            filter->SetFileName(output);
            try {
                filter->FilterPages(storage, 1, -1, options.Pages.value_or(""), vq::FilterAllPages);
            } catch (const vq::EVQCorruptedFile&) {
                // Damage in the input goes to the outer handler, which names the input; the
                // general handler below would put the output's name in front.
                throw;
            } catch (const vq::EStreamError&) {
                // Stream errors go to the outer handlers too, which tell reading from writing.
                throw;
            } catch (const vq::Exception& e) {
                // What the filter cannot write (a damaged picture, a file too large).
                return Fail(output + ": " + Printable(e.what()));
            }
        }
    } catch (const vq::EVQCorruptedFile& e) {
        return Fail(input + ": " + Printable(e.what()));
    } catch (const vq::EReadError& e) {
        // Read errors concern the input and get its name, so they are handled ahead of
        // EStreamError, whose message goes out without a prefix.
        return Fail(input + ": " + Printable(e.what()));
    } catch (const vq::EStreamError& e) {
        return Fail(Printable(e.what()));
    }
    return 0;
}

// The commands of this file register a usage text without option or argument tables. Their
// functions receive the raw arguments, so each one runs ParseArgs and counts its files itself.
vq::cli::CommandRegistration regInfo{
    {"info", "info FILE.rpf                      version, macros and pages of a prepared report",
     &RunInfo}};
vq::cli::CommandRegistration regDump{
    {"dump", "dump FILE.rpf [--page N]           pages and objects as JSON", &RunDump}};
// The usage text repeats the three forms that RunConvert distinguishes by extension; a new output
// form has to be added here and in RunConvert's own usage message.
vq::cli::CommandRegistration regConvert{
    {"convert",
     "convert IN.rpf OUT.rpf [--version V] | OUT.png [--page N] [--dpi D] | OUT.pdf [--pages T]",
     &RunConvert}};

} // namespace

// kolvex barcode TYPE TEXT: one barcode encoded and drawn by the barcode control, for checking
// settings; prints the bar data and whether the data was valid, and writes a PNG when asked.
#include "kolvex/barcode/barcode.h"
#include "kolvex/cli/command.h"
#include "kolvex/cli/options.h"
#include "kolvex/cli/output.h"
#include "kolvex/platform/bitmap.h"
#include "kolvex/platform/canvas.h"
#include "kolvex/platform/stringlist.h"
#include "kolvex/utils/atomicfile.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>

namespace vq::cli {
namespace {

// The quiet zone left on both ends of the bars, in modules: the 10 to 11 that Code 128 and
// EAN/UPC readers need, and more than the other symbologies ask for.
constexpr int kQuietModules = 12;

// "bcEAN13", "EAN13" or "ean13".
std::optional<TVQBarcodeType> TypeByName(std::string_view name) {
    // Both spellings are compared without regard to case, the short one being the full name
    // without its first two characters. A type added to the enumeration is found here as soon as
    // kBarcodeTypeCount covers it.
    for (int t = 0; t < kBarcodeTypeCount; ++t) {
        const std::string_view full = BarcodeTypeName(static_cast<TVQBarcodeType>(t));
        if (SameText(name, full) || SameText(name, full.substr(2)))
            return static_cast<TVQBarcodeType>(t);
    }
    return std::nullopt;
}

// Feeds both the error for an unknown type and the command's help, so the two lists cannot differ.
std::string TypeNames() {
    std::string names;
    for (int t = 0; t < kBarcodeTypeCount; ++t) {
        if (t) names += ", ";
        names += std::string_view(BarcodeTypeName(static_cast<TVQBarcodeType>(t))).substr(2);
    }
    return names;
}

// These values hold when an option is not given. The help texts in the registration below state
// the same defaults for module, ratio and text, so change them together.
struct TBarcodeOptions {
    TVQBarcodeType Type = bcCode128B;
    std::string Text;
    std::string Output;
    int32_t Module = 1;
    double Ratio = 2.0;
    bool CheckSum = false;
    TVQBarcodeTextOption ShowText = boNone;
    bool Vertical = false;
};

TBarcodeOptions ReadOptions(const TParsedArgs& args) {
    TBarcodeOptions o;
    // Both arguments are indexed directly, which relies on the counts 2 and 2 in the registration.
    const std::optional<TVQBarcodeType> type = TypeByName(args.Arguments[0]);
    if (!type)
        throw EUsageError("unknown barcode type \"" + args.Arguments[0] + "\" (" + TypeNames() +
                          ")");
    o.Type = *type;
    o.Text = args.Arguments[1];
    o.Output = args.Value("output").value_or("");
    o.CheckSum = args.Has("checksum");
    o.Vertical = args.Has("vertical");
    if (const std::optional<int> module = args.Int("module")) {
        if (*module < 1 || *module > 49)
            throw EUsageError("--module needs a whole number from 1 to 49, not " +
                              std::to_string(*module));
        o.Module = *module;
    }
    if (const std::optional<std::string> v = args.Value("ratio")) {
        // The number goes straight into o.Ratio, and a throw discards the whole struct. The end
        // test refuses "2.5x"; writing !(o.Ratio > 0) also catches "nan", which compares false
        // with everything, and isfinite catches "inf".
        const auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), o.Ratio);
        if (ec != std::errc() || end != v->data() + v->size() || !(o.Ratio > 0) ||
            !std::isfinite(o.Ratio))
            throw EUsageError("--ratio needs a positive number, not \"" + *v + "\"");
    }
    if (const std::optional<std::string> v = args.Value("text")) {
        // The position in this list becomes the enumeration value, "both" giving 3, so the order
        // must follow TVQBarcodeTextOption.
        static constexpr const char* Names[] = {"none", "code", "type", "both"};
        const auto* name = std::find(std::begin(Names), std::end(Names), *v);
        if (name == std::end(Names))
            throw EUsageError("--text is none, code, type or both, not \"" + *v + "\"");
        o.ShowText = static_cast<TVQBarcodeTextOption>(name - std::begin(Names));
    }
    return o;
}

int RunBarcode(const TParsedArgs& args) {
    const TBarcodeOptions o = ReadOptions(args);
    QuietQtMessages();

    TVQBarcode barcode;
    barcode.SetColor(clWhite);
    barcode.SetBarcodeType(o.Type);
    barcode.SetModule(o.Module);
    barcode.SetRatio(o.Ratio);
    barcode.SetCheckSum(o.CheckSum);
    barcode.SetShowText(o.ShowText);
    if (o.Vertical) barcode.SetOrientation(boBottomToTop);
    // Modules are pixels at 96 to the inch while margins are in millimetres: module 1 gives 12 *
    // 25.4 / 96 = 3.175 mm, module 2 gives 6.35 mm.
    const double quietMm = kQuietModules * o.Module * 25.4 / 96;
    TVQMargins& margins = barcode.GetMargins();
    // The quiet zone belongs at the two ends of the row of bars, which are top and bottom once the
    // symbol is turned. The sides are then set to 0, as they no longer border the ends.
    if (o.Vertical) {
        margins.SetTopMargin(quietMm);
        margins.SetBottomMargin(quietMm);
        margins.SetLeftMargin(0);
        margins.SetRightMargin(0);
    } else {
        margins.SetLeftMargin(quietMm);
        margins.SetRightMargin(quietMm);
    }
    // Bars a third as tall as the symbol is long, and never shorter than the default control.
    barcode.SetCaption(o.Text);
    // Read only after type, ratio, check character and caption are set, since the bar data and the
    // width computed from it depend on them.
    const std::string bars = barcode.GetBarData();
    // A symbol 300 pixels long gets bars of 100; one of 90 would get 30 and is raised to 34.
    const int32_t length = std::max(34, barcode.GetImageWidth(bars) / 3);
    // Only the side along the bars is replaced, the width when vertical and the height otherwise;
    // the other keeps the size the control reports.
    if (o.Vertical)
        barcode.SetBounds(0, 0, length, barcode.GetHeight());
    else
        barcode.SetBounds(0, 0, barcode.GetWidth(), length);

    if (!o.Output.empty()) {
        TBitmap page(barcode.GetWidth(), barcode.GetHeight());
        page.Canvas().Brush().SetColor(clWhite);
        page.Canvas().FillRect(Rect(0, 0, page.GetWidth(), page.GetHeight()));
        const TVQCustomBarcode::TPlacedBitmap placed =
            barcode.CreatePlacedBitmap(Rect(0, 0, page.GetWidth(), page.GetHeight()));
        // Without a bitmap the page stays white and is still written, at the control's size.
        if (placed.Bitmap) page.Canvas().Draw(placed.At.X, placed.At.Y, *placed.Bitmap);
        // The PNG is encoded in memory first, so a failed encoding returns before the output file
        // is touched.
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!page.Image().save(&buffer, "PNG")) return Fail("cannot encode " + o.Output);
        WriteFileAtomically(o.Output, std::string_view(png.constData(), png.size()));
    }
    // Reached only once any requested picture is written. Invalid data is an answer and not an
    // error here: it prints "valid: no" and the command still returns 0.
    Out("bars: " + bars + "\n");
    Out(std::string("valid: ") + (barcode.GetInvalid() ? "no" : "yes") + "\n");
    if (!o.Output.empty())
        Out(o.Output + ": " + std::to_string(barcode.GetWidth()) + " x " +
            std::to_string(barcode.GetHeight()) + " pixels\n");
    return 0;
}

// The last member is a function, so the type names are put together when it is called and not
// while this static object is constructed.
const CommandRegistration registration{
    {{"barcode",
      "TYPE TEXT",
      "one barcode's bar data and whether its data is valid, and its picture with quiet zones",
      {{"output", "OUT.png", "the picture to write", false, "o"},
       {"module", "N", "the narrowest element in pixels, 1 to 49 (default 1)"},
       {"ratio", "R", "the wide-to-narrow ratio (default 2.0; held to the symbology's limits)"},
       {"checksum", nullptr, "add the optional check character"},
       {"text", "none|code|type|both", "the human-readable lines (default none)"},
       {"vertical", nullptr, "bars running bottom to top"}},
      2,
      2},
     &RunBarcode,
     [] { return "types: " + TypeNames() + "\n"; }}};

} // namespace
} // namespace vq::cli

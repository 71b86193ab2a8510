// kolvex barcode TYPE TEXT: one barcode encoded and drawn by the barcode control, for checking
// settings; prints the bar data and whether the data was valid, and writes a PNG when asked.
#include "kolvex/barcode/barcode.h"
#include "kolvex/cli/command.h"
#include "kolvex/cli/output.h"
#include "kolvex/platform/bitmap.h"
#include "kolvex/platform/canvas.h"
#include "kolvex/platform/stringlist.h"
#include "kolvex/utils/atomicfile.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <charconv>
#include <cmath>
#include <optional>
#include <string>

namespace vq::cli {
namespace {

constexpr const char* Usage =
    "usage: kolvex barcode TYPE TEXT [-o OUT.png] [--module N] [--ratio R] [--checksum] "
    "[--text none|code|type|both] [--vertical]";

// The quiet zone left on both ends of the bars, in modules: the 10 to 11 that Code 128 and
// EAN/UPC readers need, and more than the other symbologies ask for.
constexpr int kQuietModules = 12;

// "bcEAN13", "EAN13" or "ean13".
std::optional<TVQBarcodeType> TypeByName(std::string_view name) {
    for (int t = 0; t < kBarcodeTypeCount; ++t) {
        const std::string_view full = BarcodeTypeName(static_cast<TVQBarcodeType>(t));
        if (SameText(name, full) || SameText(name, full.substr(2)))
            return static_cast<TVQBarcodeType>(t);
    }
    return std::nullopt;
}

std::string TypeNames() {
    std::string names;
    for (int t = 0; t < kBarcodeTypeCount; ++t) {
        if (t) names += ", ";
        names += std::string_view(BarcodeTypeName(static_cast<TVQBarcodeType>(t))).substr(2);
    }
    return names;
}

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

bool ParseBarcodeArgs(const Args& args, TBarcodeOptions& o, std::string& error) {
    std::vector<std::string> positional;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--checksum") {
            o.CheckSum = true;
        } else if (a == "--vertical") {
            o.Vertical = true;
        } else if (a == "-o" && hasValue) {
            o.Output = args[++i];
        } else if (a == "--module" && hasValue) {
            const std::string& v = args[++i];
            const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), o.Module);
            if (ec != std::errc() || end != v.data() + v.size() || o.Module < 1 || o.Module > 49) {
                error = "--module needs a whole number from 1 to 49, not \"" + v + "\"";
                return false;
            }
        } else if (a == "--ratio" && hasValue) {
            const std::string& v = args[++i];
            const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), o.Ratio);
            if (ec != std::errc() || end != v.data() + v.size() || !(o.Ratio > 0) ||
                !std::isfinite(o.Ratio)) {
                error = "--ratio needs a positive number, not \"" + v + "\"";
                return false;
            }
        } else if (a == "--text" && hasValue) {
            const std::string& v = args[++i];
            static constexpr const char* Names[] = {"none", "code", "type", "both"};
            bool found = false;
            for (int t = 0; t < 4; ++t)
                if (v == Names[t]) {
                    o.ShowText = static_cast<TVQBarcodeTextOption>(t);
                    found = true;
                }
            if (!found) {
                error = "--text is none, code, type or both, not \"" + v + "\"";
                return false;
            }
        } else if (a.size() > 1 && a[0] == '-') {
            error = "unknown or incomplete option \"" + a + "\" (" + Usage + ")";
            return false;
        } else {
            positional.push_back(a);
        }
    }
    if (positional.size() != 2) {
        error = Usage;
        return false;
    }
    const std::optional<TVQBarcodeType> type = TypeByName(positional[0]);
    if (!type) {
        error = "unknown barcode type \"" + positional[0] + "\" (" + TypeNames() + ")";
        return false;
    }
    o.Type = *type;
    o.Text = positional[1];
    return true;
}

int RunBarcode(const Args& args) {
    TBarcodeOptions o;
    std::string error;
    if (!ParseBarcodeArgs(args, o, error)) return Fail(error);
    QuietQtMessages();

    TVQBarcode barcode;
    barcode.SetColor(clWhite);
    barcode.SetBarcodeType(o.Type);
    barcode.SetModule(o.Module);
    barcode.SetRatio(o.Ratio);
    barcode.SetCheckSum(o.CheckSum);
    barcode.SetShowText(o.ShowText);
    if (o.Vertical) barcode.SetOrientation(boBottomToTop);
    const double quietMm = kQuietModules * o.Module * 25.4 / 96;
    TVQMargins& margins = barcode.GetMargins();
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
    const std::string bars = barcode.GetBarData();
    const int32_t length = std::max(34, barcode.GetImageWidth(bars) / 3);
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
        if (placed.Bitmap) page.Canvas().Draw(placed.At.X, placed.At.Y, *placed.Bitmap);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!page.Image().save(&buffer, "PNG")) return Fail("cannot encode " + o.Output);
        WriteFileAtomically(o.Output, std::string_view(png.constData(), png.size()));
    }
    Out("bars: " + bars + "\n");
    Out(std::string("valid: ") + (barcode.GetInvalid() ? "no" : "yes") + "\n");
    if (!o.Output.empty())
        Out(o.Output + ": " + std::to_string(barcode.GetWidth()) + " x " +
            std::to_string(barcode.GetHeight()) + " pixels\n");
    return 0;
}

const CommandRegistration registration{
    {"barcode",
     "barcode TYPE TEXT [-o OUT.png] [--module N] [--ratio R] [--checksum] "
     "[--text none|code|type|both] [--vertical]   one barcode's bar data, and its picture with "
     "quiet zones",
     RunBarcode}};

} // namespace
} // namespace vq::cli

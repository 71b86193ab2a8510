// Helpers for the page-store tests: a temporary directory of its own per test (set as TempDir),
// sample pages and field-by-field page descriptions.
#pragma once

#include "kolvex/metafile/graphicobjects.h"
#include "kolvex/metafile/storage.h"
#include "kolvex/metafile/surface.h"
#include "kolvex/platform/stream.h"
#include "kolvex/utils/tempfiles.h"
#include "support/bytes.h"
#include "support/scratch_dir.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace vq::storetest {

// A fresh directory that is TempDir while the scope lives; removed afterwards.
class TempDirScope : public test::ScratchDir {
public:
    TempDirScope() : FSaved(TempDir) { TempDir = Path(); }
    ~TempDirScope() { TempDir = FSaved; }

private:
    std::string FSaved;
};

using Bytes = test::ByteString;

// A 120-byte old-format object record.
struct OldRecord {
    std::string b = std::string(120, '\0');
    OldRecord& u8(int at, uint8_t v) {
        b[static_cast<size_t>(at)] = static_cast<char>(v);
        return *this;
    }
    OldRecord& i32(int at, int32_t v) {
        const auto u = static_cast<uint32_t>(v);
        for (int i = 0; i < 4; ++i)
            b[static_cast<size_t>(at + i)] = static_cast<char>((u >> (8 * i)) & 0xFF);
        return *this;
    }
    OldRecord& rect(int32_t l, int32_t t, int32_t r, int32_t bt) {
        return i32(0, l).i32(4, t).i32(8, r).i32(12, bt);
    }
};

// The store's swap file as the process reaches it through its handle (it has no name in the
// folder while the store is open), once everything queued is written; empty when there is none.
inline std::string SwapFileThroughHandle(TVQGraphicStorage& store) {
    if (store.GetSwapFileName().empty()) return {};
    store.GetSwapFileSize(); // waits for the background writer
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        const std::string target = std::filesystem::read_symlink(e.path(), ec).string();
        if (!ec && target == store.GetSwapFileName() + " (deleted)") return e.path().string();
    }
    return {};
}

inline TMemoryStream StreamOf(const std::string& bytes) {
    return TMemoryStream(std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

inline std::string PageStreamBytes(const TVQGraphicSurface& page) {
    TMemoryStream m;
    page.SaveToStream(m);
    return m.AsString();
}

inline std::string FileBytes(const std::string& fileName) {
    return test::ScratchDir::Read(fileName);
}

// A 2 x 1 24-bit Windows bitmap file: a blue and a red pixel.
inline std::string TinyBmp() {
    Bytes b;
    b.raw("BM").i32(62).i32(0).i32(54);
    b.i32(40).i32(2).i32(1).u16(1).u16(24).i32(0).i32(8).i32(2835).i32(2835).i32(0).i32(0);
    b.u8(0xFF).u8(0).u8(0).u8(0).u8(0).u8(0xFF).u8(0).u8(0);
    return b.b;
}

// A page with one object of every kind, each holding only what all three file versions keep:
// bounds of a line at its end points, reset-clip bounds at the enclosing clip, text with layout
// top and whole-line flags, fonts at 96 pixels per inch whose size follows their height.
inline std::unique_ptr<TVQGraphicSurface> SamplePage(int number) {
    auto page = std::make_unique<TVQGraphicSurface>();
    page->SetWidth(794);
    page->SetHeight(1123);
    page->SetOrientation(1);
    page->SetPaperWidth(210);
    page->SetPaperHeight(297);

    auto* pixel = page->NewObject<TVQPixelObject>();
    pixel->SetBoundsRect(MetaRect(5, 6, 6, 7));
    pixel->SetColor(MetaColor(1, 2, static_cast<uint8_t>(number)));

    auto* line = page->NewObject<TVQLineObject>();
    line->SetFromPoint(MetaPoint(10, 40));
    line->SetToPoint(MetaPoint(30, 20));
    line->SetBoundsRect(MetaRect(10, 20, 30, 40));
    line->GetPen().SetColor(MetaColor(200, 0, 0));
    line->GetPen().SetStyle(mpsDash);
    line->GetPen().SetMode(mpmXor);
    line->GetPen().SetWidth(3);

    auto* rect = page->NewObject<TVQRectangleObject>();
    rect->SetBoundsRect(MetaRect(50, 60, 150, 160));
    rect->GetPen().SetWidth(1);
    rect->GetBrush().SetColor(MetaColor(0, 255, 0));
    rect->GetBrush().SetStyle(mbsCross);

    auto* clip = page->NewObject<TVQSetClipRectObject>();
    clip->SetBoundsRect(MetaRect(40, 40, 700, 500));

    auto* text = page->NewObject<TVQTextObject>();
    text->SetBoundsRect(MetaRect(100, 200, 300, 220));
    text->SetText("Page {PageNo} of {LastPageNumber} \xC3\xA9t\xC3\xA9 \"q\"\\");
    text->SetOrigin(MetaPoint(102, 201));
    text->SetAlignment(gtaRight);
    text->SetLayout(gtlTop);
    text->SetTextFlags(gtfWholeLine);
    text->GetBrush().SetStyle(mbsClear);
    TVQMetaFont& font = text->GetFont();
    font.SetName("Arial");
    font.SetPixelsPerInch(96);
    font.SetHeight(-16);
    font.SetSize(12);
    font.SetStyle(mfsBold | mfsUnderline);
    font.SetCharset(0);
    font.SetPitch(mfpVariable);
    font.SetColor(MetaColor(0, 0, 128));

    auto* text2 = page->NewObject<TVQTextObject>();
    text2->SetBoundsRect(MetaRect(100, 230, 300, 250));
    text2->SetText("Second " + std::to_string(number));
    text2->SetOrigin(MetaPoint(100, 230));
    text2->SetTextFlags(gtfWholeLine | gtfUnclipped);
    text2->GetFont().SetName("arial"); // shares the first font's entry
    text2->GetFont().SetPixelsPerInch(96);
    text2->GetFont().SetHeight(-12);
    text2->GetFont().SetSize(9);

    auto* reset = page->NewObject<TVQResetClipRectObject>();
    reset->SetBoundsRect(MetaRect(0, 0, 794, 1123));

    auto* fill = page->NewObject<TVQFillRectObject>();
    fill->SetBoundsRect(MetaRect(0, 1000, 794, 1010));
    fill->GetBrush().SetColor(MetaColor(9, 8, 7));

    auto* ellipse = page->NewObject<TVQEllipseObject>();
    ellipse->SetBoundsRect(MetaRect(400, 400, 500, 450));
    ellipse->GetPen().SetStyle(mpsDot);

    auto* polygon = page->NewObject<TVQPolygonObject>();
    polygon->SetPoints({{10, 10}, {60, 10}, {35, -5}});
    polygon->SetBoundsRect(MetaRect(9, -6, 61, 11));
    polygon->GetBrush().SetStyle(mbsDiagCross);

    auto* polyline = page->NewObject<TVQPolylineObject>();
    polyline->SetPoints({{1, 2}, {3, 4}, {5, 6}, {7, 8}});
    polyline->SetBoundsRect(MetaRect(0, 1, 8, 9));
    polyline->GetPen().SetWidth(2);

    auto* image = page->NewObject<TVQImageObject>();
    image->SetBoundsRect(MetaRect(600, 600, 610, 605));
    image->SetData("BMP" + TinyBmp());

    auto* none = page->NewObject<TVQImageObject>();
    none->SetBoundsRect(MetaRect(600, 700, 610, 705));
    none->SetData("NIL");
    // As a recorded page is when the report hands it over.
    page->SetModified(true);
    return page;
}

// Every field an object keeps in all three file versions (group and generator ids excepted),
// as text, so that differing pages show what differs.
inline std::string Describe(const TVQGraphicObject& o) {
    // Appends instead of "literal" + string: g++ 12 warns falsely (-Wrestrict) on the latter.
    auto join = [](const char* first, std::initializer_list<int64_t> values, const char* sep,
                   const char* last) {
        std::string s = first;
        bool more = false;
        for (int64_t v : values) {
            if (more) s += sep;
            s += std::to_string(v);
            more = true;
        }
        return s += last;
    };
    auto rect = [&](const TVQMetaRect& r) {
        return join("(", {r.Left, r.Top, r.Right, r.Bottom}, ",", ")");
    };
    auto point = [&](const TVQMetaPoint& p) { return join("(", {p.X, p.Y}, ",", ")"); };
    auto color = [&](const TVQMetaColor& c) {
        return join("#", {c.Red, c.Green, c.Blue}, ".", "");
    };
    auto pen = [&](const TVQMetaPen& p) {
        return " pen " + color(p.GetColor()) + " m" + std::to_string(p.GetMode()) + " s" +
               std::to_string(p.GetStyle()) + " w" + std::to_string(p.GetWidth());
    };
    auto brush = [&](const TVQMetaBrush& b) {
        return " brush " + color(b.GetColor()) + " s" + std::to_string(b.GetStyle());
    };
    auto points = [&](const TVQMetaPointArray& ps) {
        std::string s = " points";
        for (const auto& p : ps) {
            s += ' ';
            s += point(p);
        }
        return s;
    };
    std::string s = "kind " + std::to_string(o.Kind()) + " " + rect(o.GetBoundsRect());
    switch (o.Kind()) {
    case gkPixel:
        s += " " + color(static_cast<const TVQPixelObject&>(o).GetColor());
        break;
    case gkLine: {
        const auto& l = static_cast<const TVQLineObject&>(o);
        s += " " + point(l.GetFromPoint()) + "-" + point(l.GetToPoint()) + pen(l.GetPen()) +
             brush(l.GetBrush());
        break;
    }
    case gkRectangle:
    case gkEllipse: {
        const auto& r = static_cast<const TVQShapeObject&>(o);
        s += pen(r.GetPen()) + brush(r.GetBrush());
        break;
    }
    case gkText: {
        const auto& t = static_cast<const TVQTextObject&>(o);
        const TVQMetaFont& f = t.GetFont();
        s += " '" + t.GetText() + "' at " + point(t.GetOrigin()) + " a" +
             std::to_string(t.GetAlignment()) + " l" + std::to_string(t.GetLayout()) + " f" +
             std::to_string(t.GetTextFlags()) + brush(t.GetBrush()) + " font '" + f.GetName() +
             "' ppi" + std::to_string(f.GetPixelsPerInch()) + " cs" +
             std::to_string(f.GetCharset()) + " " + color(f.GetColor()) + " h" +
             std::to_string(f.GetHeight()) + " p" + std::to_string(f.GetPitch()) + " sz" +
             std::to_string(f.GetSize()) + " st" + std::to_string(f.GetStyle());
        break;
    }
    case gkFillRect:
        s += brush(static_cast<const TVQFillRectObject&>(o).GetBrush());
        break;
    case gkPolygon: {
        const auto& p = static_cast<const TVQPolygonObject&>(o);
        s += pen(p.GetPen()) + brush(p.GetBrush()) + points(p.GetPoints());
        break;
    }
    case gkPolyline: {
        const auto& p = static_cast<const TVQPolylineObject&>(o);
        s += pen(p.GetPen()) + points(p.GetPoints());
        break;
    }
    case gkImage: {
        const auto& i = static_cast<const TVQImageObject&>(o);
        s += " data '" + i.GetData() + "' parity " + std::to_string(i.GetParity());
        break;
    }
    default:
        break;
    }
    return s;
}

inline std::vector<std::string> DescribePage(const TVQGraphicSurface& page) {
    std::vector<std::string> lines{"size " + std::to_string(page.GetWidth()) + "x" +
                                   std::to_string(page.GetHeight())};
    for (int i = 0; i < page.GetObjectCount(); ++i)
        lines.push_back(Describe(*page.GetObjects(i)));
    return lines;
}

} // namespace vq::storetest

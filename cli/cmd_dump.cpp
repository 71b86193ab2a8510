// kolvex dump: every page and object of a prepared report as JSON.
#include "kolvex/cli/command.h"
#include "kolvex/cli/json.h"
#include "kolvex/cli/output.h"
#include "kolvex/cli/storefile.h"
#include "kolvex/metafile/graphicobjects.h"
#include "kolvex/metafile/storage.h"
#include "kolvex/metafile/surface.h"
#include "kolvex/platform/ansi.h"

#include <string>

namespace {

using namespace vq::cli;

// Writes a prepared report as one JSON object. RunDump loads the store, settles the range of pages
// and opens the outer object; the Write functions then add to the same TJsonWriter, some a bare
// value for which the caller writes the key, others a key together with its value. Each Begin call
// needs its End in the same function, since the nesting lives in the writer. The text leaves in
// pieces, one page at a time, so output has already been sent while later pages are still being
// read.
void WriteColor(vq::cli::TJsonWriter& w, const vq::TVQMetaColor& c) {
    w.BeginArray();
    w.Int(c.Red);
    w.Int(c.Green);
    w.Int(c.Blue);
    w.EndArray();
}

void WritePoint(vq::cli::TJsonWriter& w, const vq::TVQMetaPoint& p) {
    w.BeginArray();
    w.Int(p.X);
    w.Int(p.Y);
    w.EndArray();
}

// Writes its own key and so belongs inside an open object, unlike WritePoint, which writes just
// the value.
void WritePoints(vq::cli::TJsonWriter& w, const vq::TVQMetaPointArray& points) {
    w.Key("points");
    w.BeginArray();
    for (const auto& p : points)
        WritePoint(w, p);
    w.EndArray();
}

// Adds a complete "pen" member to the object that is open. Mode and style go out as the stored
// numbers, without names.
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

void WriteFont(vq::cli::TJsonWriter& w, const vq::TVQMetaFont& font) {
    w.Key("font");
    w.BeginObject();
    w.Key("name");
    // JSON text has to be valid UTF-8, so the font name is passed through ValidUtf8, as are the
    // texts and string lists further down.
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

// Writes the members shared by all kinds first, then those that belong to the kind. The casts are
// static, with no check at run time, so each case has to name a class that really goes with its
// kind.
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
    // Both kinds are read through TVQShapeObject, as pen and brush are all they add here; the
    // "kind" number tells them apart.
    case gkRectangle:
    case gkEllipse: {
        const auto& o = static_cast<const TVQShapeObject&>(object);
        WritePen(w, o.GetPen());
        WriteBrush(w, o.GetBrush());
        break;
    }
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
    case gkImage: {
        const auto& o = static_cast<const TVQImageObject&>(object);
        w.Key("data");
        w.BeginObject();
        w.Key("tag");
        // The image data itself is left out: its first three characters and its length stand for
        // it, which keeps the dump small.
        w.Ansi(o.GetData().substr(0, 3));
        w.Key("length");
        w.Int(static_cast<int64_t>(o.GetData().size()));
        w.EndObject();
        w.Key("parity");
        w.Bool(o.GetParity());
        break;
    }
    // A kind without a case still gives a complete object with its kind, bounds and ids.
    default:
        break;
    }
    w.EndObject();
}

// Writes just the array, so the caller has to write the key before it. An empty list gives an
// empty array.
void WriteLines(vq::cli::TJsonWriter& w, const vq::TStringList& lines) {
    w.BeginArray();
    for (const std::string& line : lines)
        w.String(vq::ValidUtf8(line));
    w.EndArray();
}

// Takes the writer's own buffer by reference: clearing it lets the writer go on with the next
// piece without sending the same text twice.
void Flush(std::string& ABuffer) {
    Out(ABuffer);
    ABuffer.clear();
}

int RunDump(const TParsedArgs& AArgs) {
    TStoreHold storage;
    const std::string& file = AArgs.Arguments[0];
    LoadStore(file, *storage);
    int first = 0;
    // first and last are indexes from 0, both included. A store without pages gives last = -1, an
    // empty range.
    int last = storage->GetPageCount() - 1;
    // The option counts pages from 1 while the loop counts from 0, so "--page 3" narrows the range
    // to index 2.
    if (const auto page = AArgs.Int("page")) first = last = PageIndex(*storage, *page);
    // Runs before the first Flush, while no part of the JSON has been sent.
    CheckPages(*storage, first, last, file);
    TJsonWriter w;
    w.BeginObject();
    w.Key("version");
    w.Int(storage->GetFileVersion());
    w.Key("macros");
    WriteLines(w, storage->GetMacros());
    w.Key("pages");
    w.BeginArray();
    for (int i = first; i <= last; ++i) {
        const auto page = Page(*storage, i, file);
        w.BeginObject();
        w.Key("index");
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
    w.Buffer() += '\n';
    // The closing brackets were added after the flush of the last page and need one of their own.
    // With an empty range this also sends the version and macros.
    Flush(w.Buffer());
    return 0;
}

// The limits of 1 and 1 guarantee the single argument that RunDump reads without a check.
const CommandRegistration reg{{{"dump",
                                "FILE.rpf",
                                "pages and objects of a prepared report as JSON",
                                {{"page", "N", "only page N (from 1)"}},
                                1,
                                1},
                               &RunDump}};

} // namespace

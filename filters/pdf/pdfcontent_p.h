// Page content of the PDF writer: the operators for every recorded object kind and for clipping,
// composed from one page into a buffer of its own, so that pages can be composed on worker
// threads and written in page order. Font and image numbers depend on the pages before, so the
// content holds places for them that the document fills in when it writes the page.
#pragma once

#include "kolvex/filters/pdf/pdfbuffer_p.h"
#include "kolvex/filters/pdf/pdfdeflate_p.h"
#include "kolvex/filters/pdf/pdffilter.h"
#include "kolvex/metafile/metarecords.h"
#include "kolvex/platform/types.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace vq {

class TStringList;
class TVQGraphicSurface;
class TVQImageObject;
class TVQTextObject;

class TFaceGlyphs;

// The text measures the writer places text with: those of the canvas that plays pages back
// (per-font advance tables at 96 pixels per inch, and the platform's face for texts beyond
// Windows-1252).
struct TVQPDFTextFace {
    std::array<double, 256> Advances{};
    int32_t LineHeight = 0;
    int32_t Baseline = 0; // from the top of the text cell
    // The platform face's glyph choices, safe from any thread and kept while this face lives.
    std::shared_ptr<const TFaceGlyphs> Glyphs;
    // Widths of Windows-1252 text.
    int32_t Width(std::string_view AText) const;
    // Unrounded, for telling whether a blank widens the text at all.
    double ExactWidth(std::string_view AText) const;
    // The width of the text followed by one blank, as the canvas measures it.
    int32_t WidthWithBlank(std::string_view AText) const;
    // The same for UTF-8 text.
    int32_t WidthUtf8(std::string_view AText) const;
    int32_t WidthWithBlankUtf8(std::string_view AText) const;
};

// Faces shared by the threads that compose pages. The platform's fonts belong to the thread
// that made the cache: a face another thread needs is made there, when that thread serves the
// requests (it does while it waits for composed pages), and each face is copied out once.
class TVQPDFFaceCache {
public:
    TVQPDFFaceCache();
    // Name as recorded, size in points, style bits (bold 1, italic 2), fixed pitch.
    const TVQPDFTextFace& Face(const std::string& AName, int32_t ASize, uint8_t AStyle,
                               bool AFixed);

    // For the owning thread: whether other threads wait for faces, and making them.
    bool Pending() const { return FPending.load(); }
    void Serve();
    // Called when a request arrives, to wake the owning thread.
    std::function<void()> OnRequest;
    // Releases waiting threads with EAbort (the document is being abandoned).
    void Stop();

private:
    struct TRequest {
        std::string Key, Name;
        int32_t Size;
        uint8_t Style;
        bool Fixed;
    };
    const TVQPDFTextFace& Make(const TRequest& ARequest);

    std::thread::id FOwner;
    std::mutex FLock;
    std::condition_variable FMade;
    std::vector<TRequest> FRequests;
    std::atomic<bool> FPending{false};
    bool FStopped = false;
    std::unordered_map<std::string, std::unique_ptr<TVQPDFTextFace>> FFaces;
};

// One image XObject's payload: RGB samples as hexadecimal text (with the end marker) or a JPEG
// file.
struct TVQPDFImageData {
    bool Jpeg = false;
    int32_t Width = 0;
    int32_t Height = 0;
    std::string Stream;
};

// A page's content with the places of the font and image numbers still open.
struct TVQPDFComposedPage {
    struct TRef {
        size_t Offset;  // where the number goes in Content
        uint32_t Index; // into Fonts or Images
        bool Image;
    };
    struct TFontUse {
        std::string Name;       // as recorded; for a composite font the face's file
        uint8_t Style;          // style bits of the recorded font
        bool Composite = false; // a face's glyphs by number (text beyond Windows-1252)
    };
    // A glyph a composite font shows: its width in thousandths of the em and the text it
    // stands for (UTF-8), for the font's widths and its ToUnicode map.
    struct TGlyphUse {
        uint32_t Font; // into Fonts
        uint32_t Glyph;
        double Width;
        std::string Text;
    };
    int32_t Width = 0;
    int32_t Height = 0;
    // The page's paper in points when the page (or its store) names one of about the page's
    // size; 0 otherwise, and the MediaBox is the pixel size.
    double PaperWidth = 0;
    double PaperHeight = 0;
    std::string Content;
    std::vector<TRef> Refs;
    // With compression: the content already compressed (a zlib stream, as FlateDecode reads it),
    // its fonts and images numbered by their places in Fonts and Images (the page has resources of
    // its own then), so the composing thread does the whole work.
    std::string Packed;
    std::vector<TFontUse> Fonts;
    std::vector<TGlyphUse> Glyphs;
    std::vector<TVQPDFImageData> Images;
    void Clear();
};

// The paper of a page in points: its paper size in millimetres (from the page's macros, else the
// store's), turned to the page's orientation, when it lies within a pixel of the page's own
// size; {0, 0} when the page names no paper or one that does not fit it.
std::pair<double, double> PDF_PaperPoints(const TVQGraphicSurface& APage,
                                          const TStringList* AStoreMacros);

struct TVQPDFComposeOptions {
    TVQPDFFilterImageFormat ImageFormat = ifJPeg;
    // Compress the content where it is composed (CompressContent).
    bool Compress = false;
};

// Composes pages; one composer per thread.
class TVQPDFPageComposer {
public:
    TVQPDFPageComposer(TVQPDFFaceCache& AFaces, TVQPDFComposeOptions AOptions)
        : FFaces(AFaces), FOptions(AOptions) {}
    // The content of APage, flipped against the page's own height. AStoreMacros are the
    // report-wide macros for texts (may be nullptr).
    void Compose(const TVQGraphicSurface& APage, const TStringList* AStoreMacros,
                 TVQPDFComposedPage& AOut);

private:
    // Packed: the content numbered within the page and compressed.
    void Pack(TVQPDFComposedPage& APage);
    std::string FPacking;
    TVQPDFDeflater FDeflater;
    // A font of the page being composed as texts use it: its face, its place in the page's
    // font list and the widths every text needs.
    struct TTextFont {
        int32_t NameId;
        int32_t Size;
        uint8_t Style, Pitch;
        const TVQPDFTextFace* Face;
        uint32_t Index; // into TVQPDFComposedPage::Fonts
        int32_t Blank, One;
    };
    // What the content has set so far that texts may leave as it is: the fill colour and the
    // text font (kept across texts, as each text's own q/Q restores them).
    struct TTextState {
        bool FillSet = false;
        TVQMetaColor Fill;
        int64_t Font = -1; // font index and size, packed
    };

    const TTextFont& TextFont(const TVQTextObject& AText, int32_t ASize);
    const TVQPDFTextFace& FaceOf(const std::string& AName, const TVQMetaFont& AFont, int32_t ASize);
    void DrawText(const TVQTextObject& AText, const TStringList* AStoreMacros);
    void DrawImage(const TVQImageObject& AImage);
    uint32_t FontIndex(const std::string& AName, uint8_t AStyle, bool AComposite = false);
    // The text of a text object beyond Windows-1252: runs of glyphs per face, each in the
    // composite font of its face.
    void WideGlyphs(std::string_view AText, const TVQPDFTextFace& AFace, int32_t ASize);
    void FillColor(const TVQMetaColor& AColor);
    void Point(int32_t AX, int32_t AY);
    void Bounds(double ALeft, double ATop, double ARight, double ABottom);

    TVQPDFFaceCache& FFaces;
    TVQPDFComposeOptions FOptions;
    TVQPDFComposedPage* FPage = nullptr;
    TVQPDFBuffer FOut;
    int32_t FHeight = 0;
    std::string FKey;
    std::unordered_map<std::string, const TVQPDFTextFace*> FLocalFaces;
    std::vector<TTextFont> FTextFonts; // of the page being composed
    size_t FLastFont = 0;
    TTextState FState;
    std::vector<TTextState> FSaved;           // at each open clip's q
    std::unordered_set<uint64_t> FSeenGlyphs; // font index and glyph, of the page
    std::string FAnsi;                        // a text in Windows-1252, reused
};

// The image XObject payload of recorded image data; false when the data hold no picture (or a
// picture of zero size). A damaged picture raises the picture reader's error.
bool MakePDFImage(const AnsiString& AData, TVQPDFFilterImageFormat AFormat, TVQPDFImageData& AOut);
// RGB samples of 32-bit pixels (blue, green, red, alpha rows) as the hexadecimal stream data.
void WriteBitmapData(const uint8_t* APixels, int32_t AWidth, int32_t AHeight, int64_t AStride,
                     std::string& AOut);

} // namespace vq

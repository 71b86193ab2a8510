// One PDF document: header, information and catalog, page objects from composed page content,
// fonts (standard Type 1 by name, TrueType with widths and descriptors from the font metrics,
// optionally with the font program embedded), image XObjects, the shared resource dictionary,
// the page tree, the cross-reference table and the trailer.
#pragma once

#include "kolvex/filters/pdf/pdfcontent_p.h"
#include "kolvex/filters/pdf/pdfobjects_p.h"
#include "kolvex/metafile/metarecords.h"
#include "kolvex/platform/graphics.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace vq {

// Texts of the information dictionary (host text, UTF-8).
struct TVQPDFDocumentInfoTexts {
    std::string Title, Subject, Author, KeyWords, Creator, Producer;
};

// The font program of a face as a TrueType file, for embedding: the subset of its Windows-1252
// characters (ASubset set), or the face rebuilt whole from its tables; empty when there is none.
std::string PDFFontProgram(const std::string& AFontName, uint8_t AStyle, bool* ASubset = nullptr);

class TVQPDFDocument {
public:
    explicit TVQPDFDocument(TVQPDFObjectWriter::TSink ASink);

    // Options off by default: embedding the TrueType programs of the fonts used, and compressing
    // page content streams (FlateDecode).
    bool EmbedFonts = false;
    bool CompressContent = false;
    // Where TrueType widths and descriptors come from.
    std::function<void(const std::string&, TFontStyles, TVQMetaFontMetrics&)> FontMetrics;

    // Header, information and catalog. APrintWidth/Height (pixels) give the page tree's box.
    void BeginDoc(const TVQPDFDocumentInfoTexts& AInfo, int32_t APrintWidth, int32_t APrintHeight);
    // The page's images, its page object and its content, font and image numbers filled in.
    void WritePage(const TVQPDFComposedPage& APage);
    // Fonts, resources, page tree, cross-reference table, trailer; flushes the sink.
    void EndDoc();

    // The 1-based number of a font by name (letter case ignored) and style byte, appended
    // with a reserved object number when new.
    int32_t GetFontId(const std::string& AName, uint8_t AStyle);
    // The same for the composite font of a face's file (text beyond Windows-1252).
    int32_t GetCompositeFontId(const std::string& AFile);
    // The number of a font a composed page uses, simple or composite.
    int32_t FontIdOf(const TVQPDFComposedPage::TFontUse& AFont);
    int32_t PageCount() const { return static_cast<int32_t>(FPages.size()); }
    TVQPDFObjectWriter& Writer() { return FWriter; }

private:
    struct TGlyph {
        double Width; // thousandths of the em
        std::string Text;
    };
    struct TFontEntry {
        std::string Name;   // as recorded; a composite font's face file
        AnsiString PDFName; // single-byte, at most 127 characters
        uint8_t Style;
        int32_t FontObjAt;
        bool Composite = false;
        std::map<uint32_t, TGlyph> Glyphs; // of a composite font, by glyph number
    };
    void WriteImage(const TVQPDFImageData& AImage);
    void WriteFonts();
    void WriteStandardFont(int32_t AIndex, const TFontEntry& AFont, const AnsiString& ABaseName);
    void WriteTrueTypeFont(int32_t AIndex, const TFontEntry& AFont, const AnsiString& ABaseName);
    void WriteCompositeFont(int32_t AIndex, const TFontEntry& AFont);
    void WriteFontFile(int32_t AObject, const std::string& AProgram, bool ATrueType);

    TVQPDFObjectWriter FWriter;
    int32_t FPrintWidth = 0, FPrintHeight = 0;
    int32_t FInfoObjAt = 0, FCatalogObjAt = 0, FPageTreeObjAt = 0, FResourcesObjAt = 0;
    std::vector<int32_t> FPages;
    std::vector<int32_t> FImages;
    std::vector<TFontEntry> FFonts;
    std::unordered_map<std::string, int32_t> FFontIndex;
    std::vector<int32_t> FImageNumbers; // of the page being written
    std::string FScratch, FPacked;
    TVQPDFDeflater FDeflater;
};

// A PDF name object's characters: delimiters, blanks and bytes outside printable ASCII as #xx.
std::string PDFNameChars(std::string_view AName);

} // namespace vq

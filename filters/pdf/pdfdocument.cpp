// The document level of the PDF writer: numbering, fonts, images, resources, page tree.
#include "kolvex/filters/pdf/pdfdocument_p.h"

#include "kolvex/filters/pdf/pdfsubset_p.h"
#include "kolvex/metafile/metavcl.h"
#include "kolvex/platform/ansi.h"
#include "kolvex/platform/graphics.h"
#include "kolvex/platform/internal/fontface.h"
#include "kolvex/platform/stringlist.h"

#include <QByteArray>
#include <QFile>
#include <QRawFont>

#include <algorithm>
#include <array>
#include <charconv>

namespace vq {

namespace {

// The order carries meaning: within Courier, Helvetica and Times-Roman the faces stand as plain,
// bold, italic, bold italic, so the two style bits can be added to the family's index. Symbol at 8
// and ZapfDingbats at 13 have one face each. Moving an entry breaks StandardVariant and the index
// 4 that WriteTrueTypeFont passes for Helvetica.
constexpr std::array<const char*, 14> kStandardFonts = {
    "Courier",          "Courier-Bold",   "Courier-Oblique",   "Courier-BoldOblique",
    "Helvetica",        "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique",
    "Symbol",           "Times-Roman",    "Times-Bold",        "Times-Italic",
    "Times-BoldItalic", "ZapfDingbats"};

// The comparison ignores case, so a font recorded as "helvetica" still gets index 4. -1 sends the
// font to WriteTrueTypeFont.
int StandardFontIndex(std::string_view AName) {
    for (size_t i = 0; i < kStandardFonts.size(); ++i)
        if (SameText(AName, kStandardFonts[i])) return static_cast<int>(i);
    return -1;
}

// The standard variant of a plain family for bold and italic: Courier, Helvetica and
// Times-Roman have four faces each, at indexes 0, 4 and 9.
AnsiString StandardVariant(int AIndex, const AnsiString& AName, uint8_t AStyle) {
    const int style = AStyle & 3; // bold 1, italic 2
    // A name that already says its variant, such as "Helvetica-Bold" at index 5, is kept as it is,
    // whatever the style bits say.
    if (style == 0 || (AIndex != 0 && AIndex != 4 && AIndex != 9)) return AName;
    // Helvetica (4) with bold and italic (3) gives index 7, "Helvetica-BoldOblique"; Times-Roman
    // (9) with italic (2) gives 11, "Times-Italic".
    return kStandardFonts[static_cast<size_t>(AIndex + style)];
}

// The key under which GetFontId finds a simple font again. Only ASCII letters are folded, so
// "Arial" and "ARIAL" share one font, while other letters must match exactly. The style follows a
// zero byte, which keeps it apart from the last character of the name.
std::string LowerKey(const std::string& AName, uint8_t AStyle) {
    std::string k = AName;
    for (char& c : k)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    k += '\0';
    k += static_cast<char>(AStyle);
    return k;
}

// Bits outside the known styles are masked off before the set is built.
TFontStyles Styles(uint8_t AStyle) {
    return TFontStyles::FromBits(AStyle & mfsAllStyles);
}

// A TrueType file built from the face's own tables (Apple TrueType Reference Manual, "The font
// directory"), for faces whose file cannot be embedded as it is.
std::string FontFileFromTables(const QRawFont& ARaw) {
    // The font directory must list its tables in ascending order of their tags, and they are
    // written in the order of this list: capitals sort before small letters, so "OS/2" comes
    // first. Tags are four bytes long, hence the blank in "cvt ".
    static constexpr const char* kTags[] = {"OS/2", "cmap", "cvt ", "fpgm", "glyf", "head", "hhea",
                                            "hmtx", "loca", "maxp", "name", "post", "prep"};
    struct Table {
        const char* Tag;
        QByteArray Data;
    };
    std::vector<Table> tables;
    for (const char* tag : kTags) {
        // Tables the face lacks come back empty and are left out, so the count in the header is
        // that of the tables found.
        QByteArray data = ARaw.fontTable(tag);
        if (!data.isEmpty()) tables.push_back({tag, std::move(data)});
    }
    auto has = [&](const char* tag) {
        return std::any_of(tables.begin(), tables.end(),
                           [&](const Table& t) { return std::string_view(t.Tag) == tag; });
    };
    // Without these five tables no TrueType glyph can be drawn. The empty result makes the caller
    // leave the font file out; a face with CFF outlines ends here, as it has no 'glyf'.
    if (!has("glyf") || !has("loca") || !has("head") || !has("hmtx") || !has("maxp")) return {};
    std::string out;
    // The format is big-endian, so bytes are put out high byte first whatever the machine's own
    // order.
    auto u16 = [&](uint32_t v) {
        out.push_back(static_cast<char>(v >> 8));
        out.push_back(static_cast<char>(v));
    };
    auto u32 = [&](uint32_t v) {
        u16(v >> 16);
        u16(v & 0xFFFF);
    };
    // The directory's binary search fields come from the largest power of two not above the table
    // count. With all 13 tables: power 8 and log2 3, so the fields are 128, 3 and 13 * 16 - 128 =
    // 80.
    const uint32_t n = static_cast<uint32_t>(tables.size());
    uint32_t power = 1, log2 = 0;
    while (power * 2 <= n) {
        power *= 2;
        ++log2;
    }
    u32(0x00010000);
    u16(n);
    u16(power * 16);
    u16(log2);
    u16(n * 16 - power * 16);
    // The first table follows the 12 byte header and one 16 byte record per table: with 13 tables,
    // at offset 220.
    uint32_t offset = 12 + 16 * n;
    for (const Table& t : tables) {
        const auto* p = reinterpret_cast<const uint8_t*>(t.Data.constData());
        const uint32_t len = static_cast<uint32_t>(t.Data.size());
        // The checksum adds the table up as big-endian 32-bit words, wrapping on overflow. A last
        // word that is cut short counts as if filled with zeros, in line with the padding written
        // below.
        uint32_t sum = 0;
        for (uint32_t i = 0; i < len; i += 4) {
            uint32_t word = 0;
            for (uint32_t k = 0; k < 4; ++k)
                word = (word << 8) | (i + k < len ? p[i + k] : 0);
            sum += word;
        }
        out.append(t.Tag, 4);
        u32(sum);
        u32(offset);
        u32(len);
        // Tables start on multiples of four, but the record keeps the true length: a table of 5
        // bytes advances the offset by 8. The padding in the next loop must follow the same rule,
        // or the offsets point to the wrong bytes.
        offset += (len + 3) & ~3u;
    }
    for (const Table& t : tables) {
        out.append(t.Data.constData(), static_cast<size_t>(t.Data.size()));
        // The outer remainder makes the padding 0 instead of 4 when the size is already a multiple
        // of four.
        out.append(static_cast<size_t>((4 - t.Data.size() % 4) % 4), '\0');
    }
    return out;
}

// A subset's tag: six capital letters that differ with the glyphs it holds (PDF 1.7, 9.6.4).
std::string SubsetTag(const std::string& AName, const std::vector<uint32_t>& AGlyphs) {
    // A hash in the FNV-1a manner, taking whole values instead of bytes for the glyph numbers. It
    // has no random part, so the same name and glyphs give the same tag on every run.
    uint64_t h = 1469598103934665603ull;
    auto mix = [&](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
    for (unsigned char c : AName)
        mix(c);
    for (const uint32_t g : AGlyphs)
        mix(g);
    std::string tag;
    // Six base 26 digits of the hash, the lowest first, each shown as a letter from A to Z.
    for (int i = 0; i < 6; ++i, h /= 26)
        tag.push_back(static_cast<char>('A' + h % 26));
    return tag;
}

} // namespace

// Returns the bytes for a FontFile2 stream, or an empty string when the face cannot be embedded.
// ASubset becomes true only when the program is a subset, because the caller then has to put a tag
// before the font's name.
std::string PDFFontProgram(const std::string& AFontName, uint8_t AStyle, bool* ASubset) {
    if (ASubset != nullptr) *ASubset = false;
    TFont font;
    font.SetName(AFontName);
    // At 96 pixels per inch, 750 points are 1000 pixels.
    font.SetSize(750);
    font.SetStyle(Styles(AStyle & (mfsBold | mfsItalic)));
    const TFontFace& face = FontFace(font, 96);
    if (!face.RawFont().isValid()) return {};
    // A subset of the file the face was loaded from, with the Windows-1252 characters the
    // simple font can show; a face without a file is rebuilt whole from its tables (or not
    // embedded without 'glyf').
    if (!face.FileName().empty()) {
        std::vector<uint32_t> characters;
        // The simple font's codes are Windows-1252 bytes, but the subset is asked for by Unicode
        // character: code 128 stands for the euro sign, U+20AC.
        for (int c = 32; c < 256; ++c)
            characters.push_back(AnsiCharToUnicode(static_cast<unsigned char>(c)));
        TVQPDFFontSubset subset;
        // A subset with other than TrueType outlines is passed over, as WriteTrueTypeFont embeds
        // the result as FontFile2. The table route below then returns nothing for a face without
        // 'glyf'.
        if (PDFSubsetCharacters(face.FileName(), characters, subset) && subset.TrueType) {
            if (ASubset != nullptr) *ASubset = true;
            return subset.Program;
        }
    }
    return FontFileFromTables(face.RawFont());
}

// Escapes a name for use after a slash: blanks, control characters, bytes above 126, delimiters
// and '#' itself become '#' and two hexadecimal digits. "My Font" turns into "My#20Font", while
// the comma in "Arial,Bold" stays.
std::string PDFNameChars(std::string_view AName) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    // The bytes must be unsigned here: a negative char would give a wrong index into the digit
    // table.
    for (unsigned char c : AName) {
        const bool delimiter = c == '(' || c == ')' || c == '<' || c == '>' || c == '[' ||
                               c == ']' || c == '{' || c == '}' || c == '/' || c == '%' || c == '#';
        if (c < 33 || c > 126 || delimiter) {
            out.push_back('#');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

// WriteTrueTypeFont asks for metrics through FontMetrics, which starts out as FontGetMetrics.
TVQPDFDocument::TVQPDFDocument(TVQPDFObjectWriter::TSink ASink)
    : FontMetrics(FontGetMetrics), FWriter(std::move(ASink)) {}

// Starts a document: clears what the last one collected, then writes the info and catalog objects.
// It must come before WritePage, which refers to the page tree and the shared resources reserved
// here. EndDoc writes both, when the pages, fonts and images are known. The print size becomes the
// MediaBox of the page tree.
void TVQPDFDocument::BeginDoc(const TVQPDFDocumentInfoTexts& AInfo, int32_t APrintWidth,
                              int32_t APrintHeight) {
    FWriter.Reset();
    FPages.clear();
    FImages.clear();
    FFonts.clear();
    FFontIndex.clear();
    FPrintWidth = APrintWidth;
    FPrintHeight = APrintHeight;
    TVQPDFObjectWriter& w = FWriter;
    w.Writeln("%PDF-1.2");

    FInfoObjAt = w.BeginObj(0);
    w.Write("/CreationDate(");
    w.Write(PDF_CurrentDateTimeStr());
    w.Writeln(")");
    // Each key opens the parenthesis of its string and the loop closes it. An empty text leaves
    // its entry out altogether.
    const std::pair<const char*, const std::string*> fields[] = {
        {"/Title(", &AInfo.Title},     {"/Subject(", &AInfo.Subject},
        {"/Author(", &AInfo.Author},   {"/Keywords(", &AInfo.KeyWords},
        {"/Creator(", &AInfo.Creator}, {"/Producer(", &AInfo.Producer}};
    for (const auto& [key, value] : fields)
        if (!value->empty()) {
            w.Write(key);
            w.Write(PDF_EncodeInfoText(*value));
            w.Writeln(")");
        }
    w.EndObj();

    FCatalogObjAt = w.BeginObj(0);
    w.Writeln("/Type/Catalog");
    // Reserving only assigns an object number, so it can be done while the catalog object is still
    // open.
    FPageTreeObjAt = w.ReservObj();
    w.Writeln("/Pages ", PDF_IndirectObjStr(FPageTreeObjAt));
    w.EndObj();
    FResourcesObjAt = w.ReservObj();
}

// Finds or registers the composite font of a face's file. The leading byte 1 keeps its key apart
// from those of recorded font names. Ids are positions in FFonts plus one; the object number is
// reserved at once so that pages can refer to the font, while the font itself waits until all its
// glyphs are collected.
int32_t TVQPDFDocument::GetCompositeFontId(const std::string& AFile) {
    std::string key = "\x01" + AFile;
    auto it = FFontIndex.find(key);
    if (it != FFontIndex.end()) return it->second;
    TFontEntry entry{AFile, {}, 0, FWriter.ReservObj()};
    entry.Composite = true;
    FFonts.push_back(std::move(entry));
    const int32_t id = static_cast<int32_t>(FFonts.size());
    FFontIndex.emplace(std::move(key), id);
    return id;
}

int32_t TVQPDFDocument::FontIdOf(const TVQPDFComposedPage::TFontUse& AFont) {
    return AFont.Composite ? GetCompositeFontId(AFont.Name) : GetFontId(AFont.Name, AFont.Style);
}

// Finds or registers a simple font by name and style, with ids from the same sequence as the
// composite fonts. The entry keeps the spelling of the first use; later uses that differ only in
// ASCII case get the same id.
int32_t TVQPDFDocument::GetFontId(const std::string& AName, uint8_t AStyle) {
    std::string key = LowerKey(AName, AStyle);
    auto it = FFontIndex.find(key);
    if (it != FFontIndex.end()) return it->second;
    AnsiString pdfName = Utf8ToAnsi(AName);
    // 127 bytes is the limit for a name in PDF. The key and the entry's Name keep the full text,
    // so two long names with the same beginning remain two fonts.
    if (pdfName.size() > 127) pdfName.resize(127);
    FFonts.push_back({AName, std::move(pdfName), AStyle, FWriter.ReservObj()});
    const int32_t id = static_cast<int32_t>(FFonts.size());
    FFontIndex.emplace(std::move(key), id);
    return id;
}

// Writes one image as an object of its own. Its place in FImages plus one is the N of /ImageN in
// the shared resources, so the push order must not change.
void TVQPDFDocument::WriteImage(const TVQPDFImageData& AImage) {
    TVQPDFObjectWriter& w = FWriter;
    TVQPDFBuffer& b = w.Buffer();
    // The length stands in an object of its own, reserved first and written after the stream,
    // because the dictionary goes out before the data are measured.
    const int32_t length = w.ReservObj();
    FImages.push_back(w.BeginObj(0));
    if (AImage.Jpeg) {
        w.Writeln("/Type/XObject/Subtype/Image");
    } else {
        w.Writeln("/Type/XObject");
        w.Writeln("/Subtype/Image");
    }
    w.Write("/Width ");
    b.AppendInt(AImage.Width);
    b.EndLine();
    w.Write("/Height ");
    b.AppendInt(AImage.Height);
    b.EndLine();
    w.Writeln("/ColorSpace/DeviceRGB");
    w.Writeln("/BitsPerComponent 8");
    w.Writeln("/Length ", PDF_IndirectObjStr(length));
    w.Writeln(AImage.Jpeg ? "/Filter/DCTDecode" : "/Filter [/ASCIIHexDecode]");
    const int64_t s = w.BeginStream();
    w.Write(AImage.Stream);
    const int64_t e = w.EndStream();
    w.WriteLengthObj(length, e - s);
}

// Writes the page's images, the page object and its content stream, in that order, so no other
// page may be written in between. The content goes out in one of three ways: compressed already by
// the composer, compressed here, or plain. Pages appear in the document in the order of these
// calls.
void TVQPDFDocument::WritePage(const TVQPDFComposedPage& APage) {
    TVQPDFObjectWriter& w = FWriter;
    TVQPDFBuffer& b = w.Buffer();
    // Maps the page's image places to document numbers: if three images came before, the page's
    // first image gets number 4.
    FImageNumbers.clear();
    for (const TVQPDFImageData& image : APage.Images) {
        WriteImage(image);
        FImageNumbers.push_back(static_cast<int32_t>(FImages.size()));
    }

    // The glyphs the page shows in composite fonts, for their widths and ToUnicode maps.
    for (const TVQPDFComposedPage::TGlyphUse& g : APage.Glyphs) {
        // FontIdOf may register the font and so let FFonts grow; the reference is taken only after
        // it has returned. Ids start at 1, hence the subtraction.
        TFontEntry& font = FFonts[static_cast<size_t>(FontIdOf(APage.Fonts[g.Font]) - 1)];
        // A glyph already known from an earlier page or text keeps its first width and text.
        font.Glyphs.try_emplace(g.Glyph, TGlyph{g.Width, g.Text});
    }

    // A page without packed content is still compressed below when CompressContent is set.
    const bool packed = CompressContent && !APage.Packed.empty();
    FPages.push_back(w.BeginObj(0));
    w.Writeln("/Type/Page");
    w.Writeln("/Parent ", PDF_IndirectObjStr(FPageTreeObjAt));
    if (packed) {
        // Compressed where it was composed, the content names fonts and images by their places
        // in the page's lists: the page maps those names to the document's objects.
        w.Writeln("/Resources << /ProcSet [ /PDF/Text/ImageB ]");
        w.Write("/Font <<");
        for (size_t i = 0; i < APage.Fonts.size(); ++i) {
            // The name in the page is local: a font at place 0 with document id 5 is written as
            // /F1 and points to the object of FFonts[4].
            const int32_t id = FontIdOf(APage.Fonts[i]);
            w.Write(" /F");
            b.AppendInt(static_cast<int64_t>(i) + 1);
            w.Write(" ");
            w.Write(PDF_IndirectObjStr(FFonts[static_cast<size_t>(id) - 1].FontObjAt));
        }
        w.Writeln(" >>");
        w.Write("/XObject <<");
        for (size_t i = 0; i < APage.Images.size(); ++i) {
            w.Write(" /Image");
            b.AppendInt(static_cast<int64_t>(i) + 1);
            w.Write(" ");
            w.Write(PDF_IndirectObjStr(FImages[static_cast<size_t>(FImageNumbers[i]) - 1]));
        }
        w.Writeln(" >> >>");
    } else {
        w.Writeln("/Resources ", PDF_IndirectObjStr(FResourcesObjAt));
    }
    w.Write("/MediaBox [ 0 0 ");
    // The paper size is already in points and goes out as it is; the page's width and height are
    // in pixels and go through AppendPoints.
    if (APage.PaperWidth > 0) {
        b.AppendFloat(APage.PaperWidth);
        b.Append(' ');
        b.AppendFloat(APage.PaperHeight);
    } else {
        b.AppendPoints(APage.Width);
        b.Append(' ');
        b.AppendPoints(APage.Height);
    }
    w.Writeln(" ]");
    const int32_t contents = w.ReservObj();
    w.Writeln("/Contents ", PDF_IndirectObjStr(contents));
    w.EndObj();
    const int32_t length = w.ReservObj();
    w.BeginObj(contents);
    w.Writeln("/Length ", PDF_IndirectObjStr(length));
    if (CompressContent) w.Writeln("/Filter/FlateDecode");

    // The end position is taken right after the data, before the line end that sets off
    // "endstream", so that line end does not count towards the length.
    if (packed) {
        w.BeginStream();
        const int64_t s = w.WritePos();
        w.Write(APage.Packed);
        const int64_t e = w.WritePos();
        w.Writeln("");
        w.Writeln("endstream");
        w.Writeln("endobj");
        w.WriteLengthObj(length, e - s);
        w.Flush();
        return;
    }
    // The content with its font and image numbers, into the file or, to be compressed, aside.
    std::string* target = &b.Data();
    if (CompressContent) {
        FScratch.clear();
        target = &FScratch;
    } else {
        w.BeginStream();
    }
    const int64_t start = w.WritePos();
    // Copies the content piece by piece and puts a number at each place. With "/F 12 Tf", a place
    // at offset 2 and font id 3, it appends "/F", then "3", then " 12 Tf". The places must be in
    // ascending order: an offset below the last one would make the unsigned length wrap.
    size_t from = 0;
    // A 32-bit number takes at most 11 characters, so to_chars has room enough.
    char digits[16];
    for (const TVQPDFComposedPage::TRef& ref : APage.Refs) {
        target->append(APage.Content, from, ref.Offset - from);
        from = ref.Offset;
        const TVQPDFComposedPage::TFontUse* font = ref.Image ? nullptr : &APage.Fonts[ref.Index];
        const int32_t n = ref.Image ? FImageNumbers[ref.Index] : FontIdOf(*font);
        const auto r = std::to_chars(digits, digits + sizeof digits, n);
        target->append(digits, r.ptr);
    }
    // The rest after the last place, or the whole content when the page has neither fonts nor
    // images.
    target->append(APage.Content, from, std::string::npos);

    int64_t end;
    if (CompressContent) {
        // Compression needs the finished content with its numbers, so the stream is opened only
        // afterwards.
        FDeflater.Compress(FScratch, FPacked);
        w.BeginStream();
        const int64_t s = w.WritePos();
        w.Write(FPacked);
        end = w.WritePos();
        w.Writeln("");
        w.Writeln("endstream");
        w.Writeln("endobj");
        w.WriteLengthObj(length, end - s);
    } else {
        end = w.EndStream();
        w.WriteLengthObj(length, end - start);
    }
    w.Flush();
}

// Writes a font that the reader supplies itself: neither widths, descriptor nor font file are
// given. AIndex is the font's document id, and the object goes to the number reserved when the
// font was first used.
void TVQPDFDocument::WriteStandardFont(int32_t AIndex, const TFontEntry& AFont,
                                       const AnsiString& ABaseName) {
    TVQPDFObjectWriter& w = FWriter;
    TVQPDFBuffer& b = w.Buffer();
    w.BeginObj(AFont.FontObjAt);
    w.Write("/Type/Font/Subtype/Type1/Name/F");
    b.AppendInt(AIndex);
    w.Write("/BaseFont/");
    w.Write(PDFNameChars(ABaseName));
    // The symbol fonts have their own built-in encodings.
    if (!SameText(ABaseName, "Symbol") && !SameText(ABaseName, "ZapfDingbats"))
        w.Write("/Encoding/WinAnsiEncoding");
    b.EndLine();
    w.EndObj();
}

// Writes a simple font as up to three objects: the font with its widths, its descriptor and, if
// there is a program to embed, the font file. They refer to each other through numbers reserved
// beforehand.
void TVQPDFDocument::WriteTrueTypeFont(int32_t AIndex, const TFontEntry& AFont,
                                       const AnsiString& ABaseName) {
    // The metrics are read before anything is reserved or written, so the fallback can still use
    // the font's object number. A bold face that fails here is shown in Helvetica-Bold.
    TVQMetaFontMetrics metrics;
    try {
        FontMetrics(AFont.Name, Styles(AFont.Style), metrics);
    } catch (const Exception&) {
        // A face without readable outline metrics is shown in the standard font of its style.
        WriteStandardFont(AIndex, AFont, StandardVariant(4, "Helvetica", AFont.Style));
        return;
    }
    std::string program;
    bool subset = false;
    if (EmbedFonts) program = PDFFontProgram(AFont.Name, AFont.Style, &subset);

    // The style goes into the name after a comma, as in "Arial,BoldItalic". The tag of a subset is
    // made from this name without a glyph list, as each simple font asks for the same characters.
    AnsiString base = ABaseName;
    const bool bold = (AFont.Style & mfsBold) != 0, italic = (AFont.Style & mfsItalic) != 0;
    if (bold && italic)
        base += ",BoldItalic";
    else if (bold)
        base += ",Bold";
    else if (italic)
        base += ",Italic";
    // An embedded subset's name carries its tag (PDF 1.7, 9.6.4).
    if (subset) base = SubsetTag(base, {}) + "+" + base;
    // Used for both BaseFont and FontName, which have to agree.
    const std::string name = PDFNameChars(base);

    TVQPDFObjectWriter& w = FWriter;
    TVQPDFBuffer& b = w.Buffer();
    const int32_t descriptor = w.ReservObj();
    w.BeginObj(AFont.FontObjAt);
    w.Write("/Type/Font/Subtype/TrueType/Name/F");
    b.AppendInt(AIndex);
    w.Writeln("/BaseFont/", name);
    w.Write("/FirstChar ");
    b.AppendInt(metrics.FirstChar);
    b.EndLine();
    w.Write("/LastChar ");
    b.AppendInt(metrics.LastChar);
    b.EndLine();
    w.Writeln("/Widths [");
    // Widths is indexed by character code, not by distance from FirstChar; k only counts entries
    // for the line breaks. Codes 32 to 255 would give 224 widths: twelve lines of 18 and one of 8.
    for (int32_t c = metrics.FirstChar, k = 0; c <= metrics.LastChar; ++c, ++k) {
        if (k > 0 && k % 18 == 0) b.EndLine();
        b.AppendInt(metrics.Widths[static_cast<size_t>(c)]);
        b.Append(' ');
    }
    b.EndLine();
    w.Writeln("]");
    w.Writeln("/FontDescriptor ", PDF_IndirectObjStr(descriptor));
    w.Write("/Encoding/WinAnsiEncoding");
    b.EndLine();
    w.EndObj();

    const TVQMetaFontDescriptor& d = metrics.FontDescriptor;
    // 0 means that no font file is written; both the FontFile2 entry and the call at the end
    // depend on it.
    const int32_t file = program.empty() ? 0 : w.ReservObj();
    w.BeginObj(descriptor);
    w.Writeln("/Type/FontDescriptor");
    w.Writeln("/FontName/", name);
    w.Write("/Flags ");
    b.AppendInt(d.Flags);
    b.EndLine();
    w.Write("/FontBBox [ ");
    // A PDF rectangle names its lower left corner first, then the upper right one.
    for (int32_t v : {d.FontBBox.Left, d.FontBBox.Bottom, d.FontBBox.Right, d.FontBBox.Top}) {
        b.AppendInt(v);
        b.Append(' ');
    }
    w.Writeln("]");
    w.Writeln("/MissingWidth 0");
    w.Writeln("/StemV 73");
    w.Writeln("/StemH 73");
    w.Write("/ItalicAngle ");
    b.AppendFloat(d.ItalicAngle / 10.0); // recorded in tenths of a degree
    b.EndLine();
    // PDF wants the descent below the baseline as a negative number, so a recorded 210 becomes
    // -210 and a value that is negative already stays.
    const std::pair<const char*, int32_t> values[] = {
        {"/CapHeight ", d.CapHeight}, {"/XHeight ", d.XHeight},
        {"/Ascent ", d.Ascent},       {"/Descent ", d.Descent > 0 ? -d.Descent : d.Descent},
        {"/Leading ", d.Leading},     {"/MaxWidth ", d.MaxWidth},
        {"/AvgWidth ", d.AvgWidth}};
    for (const auto& [key, value] : values) {
        w.Write(key);
        b.AppendInt(value);
        b.EndLine();
    }
    if (file != 0) w.Writeln("/FontFile2 ", PDF_IndirectObjStr(file));
    w.EndObj();

    if (file != 0) WriteFontFile(file, program, true);
}

// Writes a font program into an object reserved by the caller, whose descriptor names it as
// FontFile2 when ATrueType is true and as FontFile3 otherwise. The size is known beforehand, so
// the length stands in the dictionary itself and needs no object of its own.
void TVQPDFDocument::WriteFontFile(int32_t AObject, const std::string& AProgram, bool ATrueType) {
    TVQPDFObjectWriter& w = FWriter;
    TVQPDFBuffer& b = w.Buffer();
    w.BeginObj(AObject);
    w.Write("/Length ");
    b.AppendInt(static_cast<int64_t>(AProgram.size()));
    b.EndLine();
    if (ATrueType) {
        // Length1 is the size of the program once decoded, which equals Length because no filter
        // is applied.
        w.Write("/Length1 ");
        b.AppendInt(static_cast<int64_t>(AProgram.size()));
        b.EndLine();
    } else {
        w.Writeln("/Subtype/OpenType");
    }
    w.BeginStream();
    w.Write(AProgram);
    w.Writeln("");
    w.Writeln("endstream");
    w.Writeln("endobj");
}

namespace {

// Four digits, highest first, as the two-byte codes of the map need them: 0x41 becomes "0041".
// Bits above the lowest 16 are dropped.
void AppendHex16(TVQPDFBuffer& AOut, uint32_t AValue) {
    static const char hex[] = "0123456789ABCDEF";
    for (int shift = 12; shift >= 0; shift -= 4)
        AOut.Append(hex[(AValue >> shift) & 15]);
}

// The ToUnicode map of a composite font: each glyph number to the characters it shows, in
// UTF-16 (PDF 1.7, 9.10.3).
std::string ToUnicodeCMap(const std::map<uint32_t, std::string>& AGlyphs) {
    TVQPDFBuffer b;
    b.Line("/CIDInit /ProcSet findresource begin");
    b.Line("12 dict begin");
    b.Line("begincmap");
    b.Line("/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def");
    b.Line("/CMapName /Adobe-Identity-UCS def");
    b.Line("/CMapType 2 def");
    b.Line("1 begincodespacerange");
    b.Line("<0000> <FFFF>");
    b.Line("endcodespacerange");
    auto it = AGlyphs.begin();
    while (it != AGlyphs.end()) {
        // At most 100 entries to a block.
        const size_t n =
            std::min<size_t>(100, static_cast<size_t>(std::distance(it, AGlyphs.end())));
        // The count has to stand before the block's entries, so it is worked out ahead: 250 glyphs
        // give blocks of 100, 100 and 50. An empty map gives no block.
        b.AppendInt(static_cast<int64_t>(n));
        b.Line(" beginbfchar");
        for (size_t k = 0; k < n; ++k, ++it) {
            b.Append('<');
            AppendHex16(b, it->first);
            b.Append("> <");
            const std::string& text = it->second;
            // NextCodePoint moves i on, which is why the loop has no step. One glyph may stand for
            // several characters: a ligature for "fi" is written as <00660069>.
            for (size_t i = 0; i < text.size();) {
                const char32_t cp = NextCodePoint(text, i);
                // Characters beyond the 16-bit range become a surrogate pair. U+1F600 less 0x10000
                // is 0xF600; its upper bits 0x3D give D83D and its lower ten bits 0x200 give DE00.
                if (cp >= 0x10000) {
                    AppendHex16(b, 0xD800 + ((cp - 0x10000) >> 10));
                    AppendHex16(b, 0xDC00 + ((cp - 0x10000) & 0x3FF));
                } else {
                    AppendHex16(b, cp);
                }
            }
            b.Line(">");
        }
        b.Line("endbfchar");
    }
    b.Line("endcmap");
    b.Line("CMapName currentdict /CMap defineresource pop");
    b.Line("end");
    b.Line("end");
    return b.Data();
}

} // namespace

// A Type 0 font over the glyphs of one face (Identity-H: the content shows glyph numbers),
// with the face's subset embedded and a ToUnicode map, so the text can be copied and found.
void TVQPDFDocument::WriteCompositeFont(int32_t AIndex, const TFontEntry& AFont) {
    std::vector<uint32_t> glyphs;
    std::map<uint32_t, std::string> texts;
    for (const auto& [glyph, use] : AFont.Glyphs) {
        glyphs.push_back(glyph);
        // The missing glyph stands for nothing.
        if (glyph != 0) texts.emplace(glyph, use.Text);
    }
    TVQPDFFontSubset subset;
    // If no subset can be made, the font is still written, with its widths and its ToUnicode map
    // but without a font file.
    const bool embedded = PDFSubsetGlyphs(AFont.Name, glyphs, subset);
    std::string name = subset.PostScriptName;
    if (name.empty()) {
        // The name then comes from the file: the part after the last slash, up to its first dot,
        // so "fonts/Sample.ttf" gives "Sample".
        const size_t slash = AFont.Name.find_last_of('/');
        name = AFont.Name.substr(slash == std::string::npos ? 0 : slash + 1);
        name = name.substr(0, name.find('.'));
    }
    const std::string base = PDFNameChars(SubsetTag(name, glyphs) + "+" + name);

    TVQPDFObjectWriter& w = FWriter;
    TVQPDFBuffer& b = w.Buffer();
    // All parts are reserved first, because the Type 0 font written next names its descendant and
    // its map, and the descendant names the descriptor.
    const int32_t descendant = w.ReservObj();
    const int32_t toUnicode = w.ReservObj();
    const int32_t descriptor = w.ReservObj();
    const int32_t file = embedded ? w.ReservObj() : 0;
    w.BeginObj(AFont.FontObjAt);
    w.Write("/Type/Font/Subtype/Type0/Name/F");
    b.AppendInt(AIndex);
    w.Writeln("/BaseFont/", base);
    w.Writeln("/Encoding/Identity-H");
    w.Writeln("/DescendantFonts [ ", PDF_IndirectObjStr(descendant) + " ]");
    w.Writeln("/ToUnicode ", PDF_IndirectObjStr(toUnicode));
    w.EndObj();

    // The outline kind decides three things that must agree: the descendant's subtype, the glyph
    // map and the key for the font file. A font that is not embedded is written as the TrueType
    // kind.
    const bool trueType = !embedded || subset.TrueType;
    w.BeginObj(descendant);
    w.Writeln(trueType ? "/Type/Font/Subtype/CIDFontType2" : "/Type/Font/Subtype/CIDFontType0");
    w.Writeln("/BaseFont/", base);
    w.Writeln("/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>");
    w.Writeln("/FontDescriptor ", PDF_IndirectObjStr(descriptor));
    if (trueType) w.Writeln("/CIDToGIDMap/Identity");
    w.Writeln("/W [");
    // Runs of consecutive glyph numbers share one array.
    for (auto it = AFont.Glyphs.begin(); it != AFont.Glyphs.end();) {
        // Glyphs 3, 4 and 7 give "3 [ w3 w4 ]" and "7 [ w7 ]". The inner loop takes at least one
        // glyph, so the outer one always moves on; the runs depend on Glyphs being in ascending
        // order.
        b.AppendInt(it->first);
        w.Write(" [");
        uint32_t next = it->first;
        while (it != AFont.Glyphs.end() && it->first == next) {
            b.Append(' ');
            b.AppendFloat(it->second.Width);
            ++it;
            ++next;
        }
        w.Writeln(" ]");
    }
    w.Writeln("]");
    w.EndObj();

    w.BeginObj(descriptor);
    w.Writeln("/Type/FontDescriptor");
    w.Writeln("/FontName/", base);
    // 4 marks the font as symbolic, and 64 is added when it is italic.
    w.Writeln(subset.ItalicAngle != 0 ? "/Flags 68" : "/Flags 4");
    w.Write("/FontBBox [ ");
    for (const int32_t v : subset.BBox) {
        b.AppendInt(v);
        b.Append(' ');
    }
    w.Writeln("]");
    w.Write("/ItalicAngle ");
    // This angle is written as it comes, whereas the simple font's metrics hold tenths of a
    // degree.
    b.AppendFloat(subset.ItalicAngle);
    b.EndLine();
    const std::pair<const char*, int32_t> values[] = {
        {"/Ascent ", subset.Ascent},
        {"/Descent ", subset.Descent > 0 ? -subset.Descent : subset.Descent},
        {"/CapHeight ", subset.CapHeight},
        {"/XHeight ", subset.XHeight}};
    for (const auto& [key, value] : values) {
        w.Write(key);
        b.AppendInt(value);
        b.EndLine();
    }
    w.Writeln("/StemV 80");
    if (file != 0) w.Writeln(trueType ? "/FontFile2 " : "/FontFile3 ", PDF_IndirectObjStr(file));
    w.EndObj();
    if (file != 0) WriteFontFile(file, subset.Program, trueType);

    const std::string cmap = ToUnicodeCMap(texts);
    const int32_t length = w.ReservObj();
    w.BeginObj(toUnicode);
    w.Writeln("/Length ", PDF_IndirectObjStr(length));
    const int64_t s = w.BeginStream();
    w.Write(cmap);
    const int64_t e = w.EndStream();
    w.WriteLengthObj(length, e - s);
}

// Runs after the last page, when the glyph lists of the composite fonts are complete. The number
// passed on is the place in FFonts plus one, the same id the pages use.
void TVQPDFDocument::WriteFonts() {
    for (size_t i = 0; i < FFonts.size(); ++i) {
        const TFontEntry& font = FFonts[i];
        if (font.Composite) {
            WriteCompositeFont(static_cast<int32_t>(i + 1), font);
            FWriter.Flush();
            continue;
        }
        AnsiString n;
        // PDFName loses its blanks before the lookup, so "Courier New" becomes "CourierNew",
        // matches no standard font and is written as a TrueType font.
        for (char c : font.PDFName)
            if (c != ' ') n.push_back(c);
        const int index = StandardFontIndex(n);
        if (index >= 0)
            WriteStandardFont(static_cast<int32_t>(i + 1), font,
                              StandardVariant(index, n, font.Style));
        else
            WriteTrueTypeFont(static_cast<int32_t>(i + 1), font, n);
        FWriter.Flush();
    }
}

// Finishes the document after the last WritePage: the fonts, then the shared resources and the
// page tree under the numbers reserved in BeginDoc, and finally the cross-reference table.
void TVQPDFDocument::EndDoc() {
    WriteFonts();
    TVQPDFObjectWriter& w = FWriter;
    TVQPDFBuffer& b = w.Buffer();
    w.BeginObj(FResourcesObjAt);
    w.Writeln("/ProcSet [ /PDF/Text/ImageB ]");
    w.Writeln("/Font <<");
    // All fonts and images of the document are listed, under the numbers that WritePage put into
    // content it did not receive packed.
    for (size_t i = 0; i < FFonts.size(); ++i) {
        w.Write("/F");
        b.AppendInt(static_cast<int64_t>(i) + 1);
        w.Writeln(" ", PDF_IndirectObjStr(FFonts[i].FontObjAt));
    }
    w.Writeln(">>");
    w.Writeln("/XObject <<");
    for (size_t i = 0; i < FImages.size(); ++i) {
        w.Write("/Image");
        b.AppendInt(static_cast<int64_t>(i) + 1);
        w.Writeln(" ", PDF_IndirectObjStr(FImages[i]));
    }
    w.Writeln(">>");
    w.EndObj();

    w.BeginObj(FPageTreeObjAt);
    w.Writeln("/Type/Pages");
    w.Write("/Count ");
    b.AppendInt(static_cast<int64_t>(FPages.size()));
    b.EndLine();
    // A default that pages inherit; WritePage gives each page a MediaBox of its own, which takes
    // precedence.
    w.Write("/MediaBox [ 0 0 ");
    b.AppendPoints(FPrintWidth);
    b.Append(' ');
    b.AppendPoints(FPrintHeight);
    w.Writeln(" ]");
    w.Write("/Kids [ ");
    for (int32_t page : FPages) {
        b.AppendInt(page);
        w.Write(" 0 R ");
        // Flushing after each entry keeps the list of a long document from piling up in the
        // buffer.
        w.Flush();
    }
    w.Writeln("]");
    w.EndObj();
    // This has to come last, since the table records where each object was written.
    w.WriteXRefAndTrailer(FCatalogObjAt, FInfoObjAt);
}

} // namespace vq

// Font subsets through HarfBuzz's subsetter; descriptor metrics from the face's tables.
#include "kolvex/filters/pdf/pdfsubset_p.h"

#include <hb-ot.h>
#include <hb-subset.h>
#include <hb.h>

#include <cmath>

namespace vq {

namespace {

// Both public calls run through Subset, which loads the font file, keeps the asked glyphs or
// characters and fills AOut with the new font's bytes, its outline kind and the metrics.
// ReadMetrics measures the full face rather than the subset, and PerEm brings font units to
// thousandths of the em: 1434 units at 2048 per em give 700. AOut is touched only once the
// subsetter has delivered bytes, so after a false answer it still holds what the caller passed in.
int32_t PerEm(double AUnits, double AUpem) {
    return static_cast<int32_t>(std::lround(AUnits * 1000.0 / AUpem));
}

void ReadMetrics(hb_face_t* AFace, TVQPDFFontSubset& AOut) {
    hb_font_t* font = hb_font_create(AFace);
    // The fallback of 1000 keeps PerEm from dividing by zero.
    const double upem = hb_face_get_upem(AFace) > 0 ? hb_face_get_upem(AFace) : 1000;
    auto metric = [&](hb_ot_metrics_tag_t ATag) {
        hb_position_t v = 0;
        hb_ot_metrics_get_position(font, ATag, &v);
        return PerEm(v, upem);
    };
    AOut.Ascent = metric(HB_OT_METRICS_TAG_HORIZONTAL_ASCENDER);
    AOut.Descent = metric(HB_OT_METRICS_TAG_HORIZONTAL_DESCENDER);
    AOut.CapHeight = metric(HB_OT_METRICS_TAG_CAP_HEIGHT);
    AOut.XHeight = metric(HB_OT_METRICS_TAG_X_HEIGHT);
    AOut.ItalicAngle = hb_style_get_value(font, HB_STYLE_TAG_SLANT_ANGLE);
    // The font box of 'head' (OpenType, "head" table: xMin, yMin, xMax, yMax at byte 36).
    hb_blob_t* head = hb_face_reference_table(AFace, HB_TAG('h', 'e', 'a', 'd'));
    unsigned length = 0;
    const char* d = hb_blob_get_data(head, &length);
    // Four 16-bit values from byte 36 end at byte 43, hence the 44. With a shorter table BBox
    // keeps the values it came with.
    if (d != nullptr && length >= 44)
        for (int i = 0; i < 4; ++i) {
            // Font tables are big-endian and signed: bytes FF 38 make 0xFF38, which is -200. The
            // casts to uint8_t stop a negative char from spreading its sign over the high byte.
            const auto v = static_cast<int16_t>(static_cast<uint8_t>(d[36 + 2 * i]) << 8 |
                                                static_cast<uint8_t>(d[37 + 2 * i]));
            AOut.BBox[i] = PerEm(v, upem);
        }
    hb_blob_destroy(head);
    char name[128];
    unsigned size = sizeof name;
    if (hb_ot_name_get_utf8(AFace, HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID, &size,
                            name) > 0)
        AOut.PostScriptName = name;
    hb_font_destroy(font);
}

bool Subset(const std::string& AFile, const std::vector<uint32_t>& AItems, bool AGlyphs,
            TVQPDFFontSubset& AOut) {
    hb_blob_t* blob = hb_blob_create_from_file_or_fail(AFile.c_str());
    if (blob == nullptr) return false;
    hb_face_t* face = hb_face_create(blob, 0);
    // The face holds its own reference to the blob, so this one can go at once.
    hb_blob_destroy(blob);
    hb_subset_input_t* input = hb_subset_input_create_or_fail();
    bool ok = false;
    if (input != nullptr) {
        // The set belongs to the input and is released with it; it must not be destroyed here.
        hb_set_t* set =
            AGlyphs ? hb_subset_input_glyph_set(input) : hb_subset_input_unicode_set(input);
        for (const uint32_t item : AItems)
            hb_set_add(set, item);
        // Glyph numbers stay, so page content written before the subset still refers to them;
        // hinting is dropped, as text is drawn without it.
        hb_subset_input_set_flags(input, (AGlyphs ? HB_SUBSET_FLAGS_RETAIN_GIDS : 0) |
                                             HB_SUBSET_FLAGS_NO_HINTING);
        hb_face_t* subset = hb_subset_or_fail(face, input);
        if (subset != nullptr) {
            hb_blob_t* bytes = hb_face_reference_blob(subset);
            unsigned length = 0;
            const char* data = hb_blob_get_data(bytes, &length);
            if (data != nullptr && length > 0) {
                AOut.Program.assign(data, length);
                // A font with PostScript outlines has no 'glyf' table; the reference is then an
                // empty blob of length 0, which leaves TrueType false.
                hb_blob_t* glyf = hb_face_reference_table(subset, HB_TAG('g', 'l', 'y', 'f'));
                AOut.TrueType = hb_blob_get_length(glyf) > 0;
                hb_blob_destroy(glyf);
                ReadMetrics(face, AOut);
                ok = true;
            }
            hb_blob_destroy(bytes);
            hb_face_destroy(subset);
        }
        hb_subset_input_destroy(input);
    }
    hb_face_destroy(face);
    return ok;
}

} // namespace

bool PDFSubsetGlyphs(const std::string& AFile, const std::vector<uint32_t>& AGlyphs,
                     TVQPDFFontSubset& AOut) {
    return Subset(AFile, AGlyphs, true, AOut);
}

bool PDFSubsetCharacters(const std::string& AFile, const std::vector<uint32_t>& ACodePoints,
                         TVQPDFFontSubset& AOut) {
    return Subset(AFile, ACodePoints, false, AOut);
}

} // namespace vq

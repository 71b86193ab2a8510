// Per-font tables of design advances for the Windows-1252 range, cached by the font's attributes,
// and outline metrics read from the font tables.
#include "kolvex/platform/internal/fontface.h"

#include "kolvex/platform/ansi.h"
#include "kolvex/platform/application.h"
#include "kolvex/platform/textmeasure_p.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QPointF>
#include <QRawFont>
#include <QString>

#include <fontconfig/fontconfig.h>
#include <hb.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <unordered_map>
#include <vector>

namespace vq {

// A font file as HarfBuzz reads it: glyphs and advances for any character, from any thread.
struct TFallbackSource {
    std::string File;
    QByteArray Data; // kept while HarfBuzz reads it
    hb_blob_t* Blob = nullptr;
    hb_face_t* Face = nullptr;
    hb_font_t* Font = nullptr;
    double Upem = 1000;

    TFallbackSource(std::string AFile, QByteArray AData)
        : File(std::move(AFile)), Data(std::move(AData)) {
        Blob = hb_blob_create(Data.constData(), static_cast<unsigned>(Data.size()),
                              HB_MEMORY_MODE_READONLY, nullptr, nullptr);
        Face = hb_face_create(Blob, 0);
        Font = hb_font_create(Face);
        const unsigned upem = hb_face_get_upem(Face);
        Upem = upem > 0 ? upem : 1000;
        hb_font_make_immutable(Font);
    }
    ~TFallbackSource() {
        hb_font_destroy(Font);
        hb_face_destroy(Face);
        hb_blob_destroy(Blob);
    }
    TFallbackSource(const TFallbackSource&) = delete;
    TFallbackSource& operator=(const TFallbackSource&) = delete;

    bool Glyph(char32_t ACodePoint, uint32_t& AGlyph) const {
        hb_codepoint_t g = 0;
        if (!hb_font_get_nominal_glyph(Font, ACodePoint, &g) || g == 0) return false;
        AGlyph = g;
        return true;
    }
    double Advance(uint32_t AGlyph, double APixelSize) const {
        return hb_font_get_glyph_h_advance(Font, AGlyph) * APixelSize / Upem;
    }
};

namespace {

std::string Lower(const std::string& s) {
    std::string r = s;
    for (char& c : r)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return r;
}

struct FaceSource {
    QString Family;
    std::string File;
    QByteArray Data; // the file's bytes, shared by the faces of every size
};

struct FaceKey {
    std::string Name;
    double PixelSize;
    uint8_t Style; // bold 1, italic 2, fixed pitch 4
    bool operator==(const FaceKey&) const = default;
};

struct FaceKeyHash {
    size_t operator()(const FaceKey& k) const {
        size_t h = std::hash<std::string>()(k.Name);
        h ^= std::hash<double>()(k.PixelSize) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
        return h ^ (static_cast<size_t>(k.Style) << 1);
    }
};

// Everything measured so far. The faces hold font engines, which must go before the application
// object does: the caches are emptied when it is destroyed.
struct Caches {
    std::unordered_map<std::string, FaceSource> Sources;
    // Font files' bytes by path: names that resolve to one file (every unknown name resolves to
    // the fallback's) share its bytes instead of each holding a copy.
    std::unordered_map<std::string, QByteArray> Files;
    std::unordered_map<std::string, double> EmRatios;
    std::unordered_map<FaceKey, std::unique_ptr<TFontFace>, FaceKeyHash> Faces;
    // The faces of the last full cache: a reference handed out just before it was emptied stays
    // good until it is emptied once more.
    std::vector<std::unique_ptr<TFontFace>> Retired;
    // The few faces in use right now, replaced in turn: a band alternates between a handful of
    // fonts, and comparing them beats hashing the name.
    struct RecentFace {
        const TFontFace* Face = nullptr;
        FaceKey Key;
    };
    std::array<RecentFace, 4> Recent;
    size_t Next = 0;
    bool CleanupRegistered = false;
};

// About 7 KB each; a report uses a few dozen.
constexpr size_t kMaxCachedFaces = 1024;

// The font files read for characters beyond the tables, by path, and the fallback chosen for a
// family, style and character. Looked up from any thread, so they have a lock of their own.
struct WideSources {
    std::mutex Lock;
    std::unordered_map<std::string, std::unique_ptr<TFallbackSource>> Files;
    std::unordered_map<std::string, const TFallbackSource*> Choices;
    // The installed faces in fontconfig's order of preference for a family and style, asked
    // for once: each character then costs one pass over it at most, whatever a page holds.
    struct Sorted {
        FcFontSet* Set = nullptr;
        ~Sorted() {
            if (Set != nullptr) FcFontSetDestroy(Set);
        }
    };
    std::unordered_map<std::string, std::unique_ptr<Sorted>> Preferences;
};

WideSources& TheWideSources() {
    static WideSources& sources = *new WideSources;
    return sources;
}

// Under the lock: the source of a file, read on first use; nullptr when it cannot be read.
const TFallbackSource* SourceFile(WideSources& AAll, const std::string& APath,
                                  const QByteArray* AData) {
    auto it = AAll.Files.find(APath);
    if (it != AAll.Files.end()) return it->second.get();
    QByteArray data;
    if (AData != nullptr) {
        data = *AData;
    } else {
        QFile f(QString::fromStdString(APath));
        if (f.open(QIODevice::ReadOnly)) data = f.readAll();
    }
    std::unique_ptr<TFallbackSource> source;
    if (!data.isEmpty()) source = std::make_unique<TFallbackSource>(APath, std::move(data));
    return AAll.Files.emplace(APath, std::move(source)).first->second.get();
}

// The face fontconfig offers for a character the family lacks: the best match for the family
// and style among the faces that have the character.
const TFallbackSource* FallbackFor(const std::string& AFamily, uint8_t AStyle,
                                   char32_t ACodePoint) {
    WideSources& all = TheWideSources();
    std::lock_guard hold(all.Lock);
    std::string family = AFamily;
    family += static_cast<char>('0' + AStyle);
    std::string key = family + std::to_string(static_cast<uint32_t>(ACodePoint));
    auto known = all.Choices.find(key);
    if (known != all.Choices.end()) return known->second;

    std::unique_ptr<WideSources::Sorted>& sorted = all.Preferences[family];
    if (!sorted) {
        sorted = std::make_unique<WideSources::Sorted>();
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(AFamily.c_str()));
        FcPatternAddInteger(pattern, FC_WEIGHT, (AStyle & 1) ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pattern, FC_SLANT, (AStyle & 2) ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        sorted->Set = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
        FcPatternDestroy(pattern);
    }
    FcFontSet* set = sorted->Set;
    const TFallbackSource* chosen = nullptr;
    for (int i = 0; set != nullptr && i < set->nfont && chosen == nullptr; ++i) {
        FcPattern* font = set->fonts[i];
        FcCharSet* has = nullptr;
        FcChar8* file = nullptr;
        int index = 0;
        if (FcPatternGetCharSet(font, FC_CHARSET, 0, &has) != FcResultMatch ||
            !FcCharSetHasChar(has, ACodePoint))
            continue;
        if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) continue;
        FcPatternGetInteger(font, FC_INDEX, 0, &index);
        if (index != 0) continue;
        const TFallbackSource* source =
            SourceFile(all, reinterpret_cast<const char*>(file), nullptr);
        uint32_t glyph;
        if (source != nullptr && source->Glyph(ACodePoint, glyph)) chosen = source;
    }
    all.Choices.emplace(std::move(key), chosen);
    return chosen;
}

Caches* gCaches = nullptr; // while the caches exist
uint32_t gGeneration = 1;  // counts the times the caches were emptied

void ReleaseCaches() {
    if (gCaches == nullptr) return;
    Caches& c = *gCaches;
    c.Recent = {};
    c.Next = 0;
    c.Faces.clear();
    c.Retired.clear();
    c.EmRatios.clear();
    c.Sources.clear();
    c.Files.clear();
    c.CleanupRegistered = false;
    {
        WideSources& wide = TheWideSources();
        std::lock_guard hold(wide.Lock);
        wide.Choices.clear();
        wide.Preferences.clear();
        wide.Files.clear();
    }
    ++gGeneration;
}

// Made after the application object and, like ours, kept for the whole process: font engines
// loaded from a file's bytes cannot be freed once Qt's own statics are gone at exit. A host's
// application empties the caches through the post routine before it goes.
Caches& TheCaches() {
    EnsureApplication();
    static Caches& caches = *new Caches;
    gCaches = &caches;
    if (!caches.CleanupRegistered) {
        qAddPostRoutine(ReleaseCaches);
        caches.CleanupRegistered = true;
    }
    return caches;
}

// The installed family for a font name: the alias target, matched against the families the
// font database knows, so Qt never silently substitutes a machine-dependent face. Names that
// are not installed fall back to Liberation Sans (Liberation Mono for fixed pitch), so a layout
// comes out the same on every machine.
QString InstalledFamily(const std::string& name, bool fixedPitch) {
    const QStringList families = QFontDatabase::families();
    auto find = [&](const QString& wanted) -> QString {
        for (const QString& f : families)
            if (f.compare(wanted, Qt::CaseInsensitive) == 0) return f;
        return {};
    };
    QString family = find(QString::fromStdString(ResolveFontFamily(name)));
    if (family.isEmpty())
        family = find(fixedPitch ? QStringLiteral("Liberation Mono")
                                 : QStringLiteral("Liberation Sans"));
    if (family.isEmpty()) family = QString::fromStdString(ResolveFontFamily(name));
    return family;
}

bool IsLiberation(const QString& family) {
    return family.compare(QLatin1String("Liberation Sans"), Qt::CaseInsensitive) == 0 ||
           family.compare(QLatin1String("Liberation Serif"), Qt::CaseInsensitive) == 0 ||
           family.compare(QLatin1String("Liberation Mono"), Qt::CaseInsensitive) == 0;
}

bool IsMono(const std::string& family) {
    return QString::fromStdString(family).compare(QLatin1String("Liberation Mono"),
                                                  Qt::CaseInsensitive) == 0;
}

// Versions as fontconfig gives them: the font's revision in 16.16 fixed point.
constexpr int kLiberation2 = 0x20000;

struct FileChoice {
    QString Path;
    int Version = 0;
};

// The font file of family in the given style, chosen through fontconfig: the face nearest in
// slant and weight, and of equally near faces the highest version, so that one family installed
// twice (Liberation 1 beside Liberation 2) always gives the same file. Only single-face files
// qualify, since faces are loaded from the file's bytes.
FileChoice ListedFile(const QString& family, bool bold, bool italic) {
    FileChoice best;
    FcPattern* pattern = FcPatternCreate();
    const QByteArray name = family.toUtf8();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.constData()));
    FcObjectSet* objects =
        FcObjectSetBuild(FC_FILE, FC_INDEX, FC_WEIGHT, FC_SLANT, FC_FONTVERSION, nullptr);
    FcFontSet* set = FcFontList(nullptr, pattern, objects);
    int bestScore = INT_MAX;
    for (int i = 0; set != nullptr && i < set->nfont; ++i) {
        FcPattern* font = set->fonts[i];
        FcChar8* file = nullptr;
        int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN, version = 0;
        if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) continue;
        FcPatternGetInteger(font, FC_INDEX, 0, &index);
        FcPatternGetInteger(font, FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(font, FC_SLANT, 0, &slant);
        FcPatternGetInteger(font, FC_FONTVERSION, 0, &version);
        if (index != 0) continue;
        const int score = std::abs(weight - (bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR)) +
                          ((slant != FC_SLANT_ROMAN) != italic ? 1000 : 0);
        if (score < bestScore || (score == bestScore && version > best.Version)) {
            bestScore = score;
            best = FileChoice{QString::fromUtf8(reinterpret_cast<const char*>(file)), version};
        }
    }
    if (set != nullptr) FcFontSetDestroy(set);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return best;
}

// The nearest face fontconfig offers for a name that has no family of its own here.
QString MatchedFile(const std::string& name, bool bold, bool italic, bool fixedPitch) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    if (fixedPitch) FcPatternAddInteger(pattern, FC_SPACING, FC_MONO);
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    QString path;
    FcChar8* file = nullptr;
    int index = 0;
    if (match != nullptr && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
        (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch || index == 0))
        path = QString::fromUtf8(reinterpret_cast<const char*>(file));
    if (match != nullptr) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return path;
}

bool gWarnedLiberation = false; // the warning about missing Liberation 2 faces is given once

// Where the face of a name in a style comes from: the installed family and the file it is
// loaded from (empty when Qt's own matching has to do). The common names are bound to the
// Liberation 2 files, whatever else is installed; without those the nearest face is used.
const FaceSource& SourceOf(const std::string& name, uint8_t style) {
    auto& cache = TheCaches().Sources;
    const std::string key = Lower(name) + static_cast<char>('0' + style);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    const bool bold = (style & 1) != 0, italic = (style & 2) != 0;
    FaceSource source;
    source.Family = InstalledFamily(name, (style & 4) != 0);
    FileChoice file = ListedFile(source.Family, bold, italic);
    if (IsLiberation(source.Family) ||
        IsLiberation(QString::fromStdString(ResolveFontFamily(name)))) {
        if (file.Path.isEmpty())
            file.Path = MatchedFile(ResolveFontFamily(name), bold, italic,
                                    (style & 4) != 0 || IsMono(ResolveFontFamily(name)));
        if (file.Version < kLiberation2 && !gWarnedLiberation) {
            gWarnedLiberation = true;
            qWarning("kolvex: the Liberation 2 fonts are not installed; \"%s\" is drawn with %s, "
                     "so text may measure differently",
                     name.c_str(),
                     file.Path.isEmpty() ? "a substitute face" : qPrintable(file.Path));
        }
    }
    if (!file.Path.isEmpty()) {
        const std::string path = file.Path.toStdString();
        auto& files = TheCaches().Files;
        auto known = files.find(path);
        if (known == files.end()) {
            QFile f(file.Path);
            if (f.open(QIODevice::ReadOnly)) known = files.emplace(path, f.readAll()).first;
        }
        if (known != files.end()) {
            source.Data = known->second;
            source.File = path;
        }
    }
    return cache.emplace(key, std::move(source)).first->second;
}

// Qt's font engines fail on enormous pixel sizes; such faces are loaded (and drawn) at this size,
// while their advances stay scaled to the size asked for.
constexpr double kMaxRawPixelSize = 16384.0;

QRawFont LoadRaw(const FaceSource& source, double pixelSize, bool bold, bool italic) {
    pixelSize = std::min(pixelSize, kMaxRawPixelSize);
    QFont f(source.Family);
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(pixelSize))));
    f.setBold(bold);
    f.setItalic(italic);
    f.setKerning(false);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::StyleStrategy(QFont::PreferOutline | QFont::NoFontMerging));
    QRawFont matched = QRawFont::fromFont(f);
    QRawFont raw;
    if (!source.Data.isEmpty())
        raw.loadFromData(source.Data, std::max(1.0, pixelSize), QFont::PreferNoHinting);
    // Where Qt's own face of the family is the chosen file, that face is drawn: only a face Qt
    // opened from its file is embedded as text in PDF print jobs (one loaded from bytes becomes
    // outlines there, and the job's text can no longer be searched or read back).
    if (!raw.isValid() || (matched.isValid() && matched.fontTable("head") == raw.fontTable("head")))
        raw = matched;
    if (raw.isValid() && pixelSize > 0) raw.setPixelSize(pixelSize);
    return raw;
}

uint8_t StyleBits(const TFont& font) {
    const TFontStyles s = font.GetStyle();
    return static_cast<uint8_t>((s.Contains(fsBold) ? 1 : 0) | (s.Contains(fsItalic) ? 2 : 0) |
                                (font.GetPitch() == fpFixed ? 4 : 0));
}

// The face's character height in pixels at deviceDpi.
double DevicePixelSize(const TFont& font, double deviceDpi) {
    const double ppi = font.GetPixelsPerInch() > 0 ? font.GetPixelsPerInch() : 96.0;
    double px = font.PixelHeight() * deviceDpi / ppi;
    if (!(px >= 0)) px = 0; // NaN from a zero or absurd resolution
    px = std::min(px, 1.0e7);
    // Sizes are kept on a fine grid so that nearly equal fonts share one face.
    return std::round(px * 1024.0) / 1024.0;
}

uint32_t BigEndian16(const QByteArray& d, qsizetype o) {
    return (static_cast<uint32_t>(static_cast<uint8_t>(d[o])) << 8) |
           static_cast<uint8_t>(d[o + 1]);
}

// Advances of the glyphs from 'hmtx' (advance widths in font units; glyphs beyond the table's
// long metrics share the last one), scaled to pixelSize. False when the tables are missing.
bool DesignAdvances(const QRawFont& raw, const std::array<uint32_t, 256>& glyphs, double pixelSize,
                    std::array<double, 256>& advances) {
    const QByteArray head = raw.fontTable("head");
    const QByteArray hhea = raw.fontTable("hhea");
    const QByteArray hmtx = raw.fontTable("hmtx");
    if (head.size() < 54 || hhea.size() < 36) return false;
    const uint32_t upem = BigEndian16(head, 18);
    const uint32_t longMetrics = BigEndian16(hhea, 34);
    if (upem == 0 || longMetrics == 0 || hmtx.size() < static_cast<qsizetype>(4 * longMetrics))
        return false;
    const double scale = pixelSize / upem;
    for (size_t c = 0; c < 256; ++c) {
        const uint32_t g = std::min(glyphs[c], longMetrics - 1);
        advances[c] = BigEndian16(hmtx, 4 * static_cast<qsizetype>(g)) * scale;
    }
    return true;
}

} // namespace

TFontFace::~TFontFace() = default;

TFaceGlyphs::TFaceGlyphs(const std::array<double, 256>& AAdvances,
                         const std::array<uint32_t, 256>& AGlyphs, double APixelSize,
                         std::string AFamily, uint8_t AStyle, std::string AFile,
                         const TFallbackSource* ASource)
    : FAdvances(AAdvances), FGlyphs(AGlyphs), FPixelSize(APixelSize), FFamily(std::move(AFamily)),
      FStyle(AStyle), FFile(std::move(AFile)), FSource(ASource) {}

TGlyphChoice TFaceGlyphs::Choose(std::string_view text, size_t& AIndex) const {
    return Choose(NextCodePoint(text, AIndex));
}

TGlyphChoice TFaceGlyphs::Choose(char32_t ACodePoint) const {
    if (ACodePoint < 0x80) return {FGlyphs[ACodePoint], FAdvances[ACodePoint], 0};
    if (ACodePoint < kBlockedLimit) {
        const TGlyphBlock* block = FBlocks[ACodePoint >> 8].load(std::memory_order_acquire);
        if (block == nullptr) block = &FillBlock(ACodePoint >> 8);
        const TGlyphChoice& g = block->Glyphs[ACodePoint & 255];
        if (g.Face != kNotInBlock) return g;
    }
    std::lock_guard hold(FLock);
    auto it = FWide.find(ACodePoint);
    if (it == FWide.end()) it = FWide.emplace(ACodePoint, Lookup(ACodePoint)).first;
    return it->second;
}

const TFaceGlyphs::TGlyphBlock& TFaceGlyphs::FillBlock(size_t ABlock) const {
    std::lock_guard hold(FLock);
    if (const TGlyphBlock* done = FBlocks[ABlock].load(std::memory_order_relaxed)) return *done;
    auto block = std::make_unique<TGlyphBlock>();
    for (char32_t i = 0; i < 256; ++i) {
        const char32_t cp = static_cast<char32_t>(ABlock << 8) + i;
        TGlyphChoice& g = block->Glyphs[i];
        const int b = UnicodeToAnsiChar(cp);
        if (b >= 0) {
            g = {FGlyphs[static_cast<size_t>(b)], FAdvances[static_cast<size_t>(b)], 0};
        } else if (FSource != nullptr && FSource->Glyph(cp, g.Glyph)) {
            g.Advance = FSource->Advance(g.Glyph, FPixelSize);
            g.Face = 0;
        } else {
            g.Face = kNotInBlock;
        }
    }
    const TGlyphBlock& result = *block;
    FBlockStore.push_back(std::move(block));
    FBlocks[ABlock].store(&result, std::memory_order_release);
    return result;
}

// Under FLock: the face itself, the fallbacks found so far, then a new fallback.
TGlyphChoice TFaceGlyphs::Lookup(char32_t ACodePoint) const {
    TGlyphChoice c;
    auto from = [&](const TFallbackSource* ASource, size_t ASlot) {
        if (ASource == nullptr || !ASource->Glyph(ACodePoint, c.Glyph)) return false;
        c.Advance = ASource->Advance(c.Glyph, FPixelSize);
        c.Face = static_cast<uint16_t>(ASlot);
        return true;
    };
    if (from(FSource, 0)) return c;
    for (size_t i = 0; i < FFallbacks.size(); ++i)
        if (from(FFallbacks[i], i + 1)) return c;
    const TFallbackSource* more = FallbackFor(FFamily, FStyle, ACodePoint);
    if (more != nullptr && more != FSource && FFallbacks.size() < 0xFFFE) {
        FFallbacks.push_back(more);
        if (from(more, FFallbacks.size())) return c;
    }
    // No installed face has it: the face's missing glyph takes its room, and nothing is drawn.
    c = TGlyphChoice{};
    if (FSource != nullptr) c.Advance = FSource->Advance(0, FPixelSize);
    return c;
}

std::string TFaceGlyphs::FaceFile(uint16_t AFace) const {
    if (AFace == 0) return FFile;
    const TFallbackSource* f = Fallback(AFace);
    return f != nullptr ? f->File : std::string();
}

const TFallbackSource* TFaceGlyphs::Fallback(uint16_t AFace) const {
    std::lock_guard hold(FLock);
    return AFace >= 1 && AFace <= FFallbacks.size() ? FFallbacks[AFace - 1u] : nullptr;
}

const QRawFont& TFontFace::FallbackRawFont(uint16_t AFace) const {
    const TFallbackSource* source = FChoices->Fallback(AFace);
    if (source == nullptr) return *FRaw;
    if (FFallbackRaw.size() < AFace) FFallbackRaw.resize(AFace);
    std::unique_ptr<QRawFont>& raw = FFallbackRaw[AFace - 1u];
    if (!raw) {
        raw = std::make_unique<QRawFont>();
        raw->loadFromData(source->Data, std::clamp(FPixelSize, 1.0, kMaxRawPixelSize),
                          QFont::PreferNoHinting);
        if (raw->isValid() && FPixelSize > 0) raw->setPixelSize(FPixelSize);
    }
    return *raw;
}

namespace detail {

uint32_t FaceGeneration() {
    return gGeneration;
}

double EmPerCellHeight(const TFont& font) {
    auto& cache = TheCaches().EmRatios;
    const uint8_t style = StyleBits(font);
    const std::string key = Lower(font.GetName()) + static_cast<char>('0' + style);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    const QRawFont raw =
        LoadRaw(SourceOf(font.GetName(), style), 1000.0, (style & 1) != 0, (style & 2) != 0);
    double ratio = 1.0;
    if (raw.isValid() && raw.ascent() + raw.descent() > 0)
        ratio = 1000.0 / (raw.ascent() + raw.descent());
    return cache.emplace(key, ratio).first->second;
}

} // namespace detail

const TFontFace& FontFace(const TFont& font, double deviceDpi) {
    Caches& caches = TheCaches();
    auto& cache = caches.Faces;
    auto& recent = caches.Recent;
    size_t& next = caches.Next;

    const double pixelSize = DevicePixelSize(font, deviceDpi);
    const uint8_t style = StyleBits(font);
    for (size_t i = 0; i < recent.size() && recent[i].Face != nullptr; ++i) {
        const FaceKey& k = recent[i].Key;
        if (k.PixelSize == pixelSize && k.Style == style && k.Name == font.GetName())
            return *recent[i].Face;
    }
    FaceKey key{font.GetName(), pixelSize, style};
    auto it = cache.find(key);
    if (it == cache.end() && cache.size() >= kMaxCachedFaces) {
        // Every size of every font would otherwise stay for the life of the process (a page
        // from a file may ask for thousands); holders notice through the generation.
        caches.Retired.clear();
        for (auto& [k, face] : cache)
            caches.Retired.push_back(std::move(face));
        cache.clear();
        recent = {};
        next = 0;
        ++gGeneration;
    }
    if (it == cache.end()) {
        std::unique_ptr<TFontFace> face(new TFontFace());
        const FaceSource& source = SourceOf(font.GetName(), key.Style);
        face->FRaw = std::make_unique<QRawFont>(
            LoadRaw(source, key.PixelSize, (key.Style & 1) != 0, (key.Style & 2) != 0));
        face->FPixelSize = key.PixelSize;
        const QRawFont& raw = *face->FRaw;
        const TFallbackSource* own = nullptr;
        if (raw.isValid()) {
            face->FFamily = raw.familyName().toStdString();
            face->FFile = source.File;
            if (!source.File.empty()) {
                WideSources& wide = TheWideSources();
                std::lock_guard hold(wide.Lock);
                own = SourceFile(wide, source.File, &source.Data);
            }
            QString chars(256, QChar(0));
            for (int c = 0; c < 256; ++c)
                chars[c] = QChar(static_cast<char16_t>(AnsiCharToUnicode(static_cast<uint8_t>(c))));
            const QList<quint32> glyphs = raw.glyphIndexesForString(chars);
            if (glyphs.size() == 256) {
                for (int c = 0; c < 256; ++c)
                    face->FGlyphs[c] = glyphs[c];
                // Advances straight from the font's metrics table keep full precision, so widths
                // scale exactly with the resolution (the font engine rounds them to 1/64 pixel).
                if (!DesignAdvances(raw, face->FGlyphs, face->FPixelSize, face->FAdvances)) {
                    QPointF advances[256];
                    raw.advancesForGlyphIndexes(glyphs.constData(), advances, 256,
                                                QRawFont::LayoutFlags(QRawFont::SeparateAdvances |
                                                                      QRawFont::UseDesignMetrics));
                    for (int c = 0; c < 256; ++c)
                        face->FAdvances[c] = advances[c].x();
                }
            }
            face->FAscent = raw.ascent();
            face->FDescent = raw.descent();
        }
        face->FChoices =
            std::make_shared<TFaceGlyphs>(face->FAdvances, face->FGlyphs, face->FPixelSize,
                                          face->FFamily, key.Style & 3, face->FFile, own);
        face->FBaseline = static_cast<int32_t>(std::lround(face->FAscent));
        // The descent is rounded up so that descenders stay inside the text cell.
        face->FLineHeight =
            face->FBaseline + static_cast<int32_t>(std::ceil(face->FDescent - 1.0 / 64));
        it = cache.emplace(key, std::move(face)).first;
    }
    Caches::RecentFace& slot = recent[next];
    next = (next + 1) % recent.size();
    slot = Caches::RecentFace{it->second.get(), std::move(key)};
    return *slot.Face;
}

namespace {

struct Table {
    QByteArray Data;
    bool Has(int offset, int size) const { return offset >= 0 && offset + size <= Data.size(); }
    int32_t U16(int o) const {
        return (static_cast<uint8_t>(Data[o]) << 8) | static_cast<uint8_t>(Data[o + 1]);
    }
    int32_t S16(int o) const { return static_cast<int16_t>(U16(o)); }
    int32_t S32(int o) const {
        return static_cast<int32_t>((static_cast<uint32_t>(U16(o)) << 16) |
                                    static_cast<uint32_t>(U16(o + 2)));
    }
};

} // namespace

TOutlineMetrics GetOutlineMetrics(const TFont& font, double dpi) {
    TOutlineMetrics m;
    const TFontFace& face = FontFace(font, dpi);
    const QRawFont& raw = face.RawFont();
    if (!raw.isValid()) return m;
    const Table head{raw.fontTable("head")};
    const Table hhea{raw.fontTable("hhea")};
    const Table os2{raw.fontTable("OS/2")};
    const Table post{raw.fontTable("post")};
    if (!head.Has(0, 54) || head.U16(18) == 0) return m;
    const double upem = head.U16(18);
    const double scale = face.PixelSize() / upem;
    auto px = [&](int32_t units) { return static_cast<int32_t>(std::lround(units * scale)); };

    m.FamilyName = face.FamilyName();
    m.FileName = face.FileName();
    m.TrueType = !raw.fontTable("glyf").isEmpty();
    m.BBox = TRect{px(head.S16(36)), px(head.S16(42)), px(head.S16(40)), px(head.S16(38))};

    int32_t ascent = 0, descent = 0;
    if (hhea.Has(0, 12)) {
        ascent = hhea.S16(4);
        descent = -hhea.S16(6);
        m.MaxWidth = px(hhea.U16(10));
    }
    if (os2.Has(0, 78)) {
        m.AvgWidth = px(os2.S16(2));
        m.FirstChar = os2.U16(64);
        m.LastChar = os2.U16(66);
        ascent = os2.U16(74);
        descent = os2.U16(76);
    }
    m.Ascent = px(ascent);
    m.Descent = px(descent);
    m.InternalLeading = px(ascent + descent - static_cast<int32_t>(upem));

    auto glyphHeight = [&](char16_t c) {
        const QList<quint32> g = raw.glyphIndexesForString(QString(QChar(c)));
        if (g.isEmpty() || g[0] == 0) return 0;
        return static_cast<int32_t>(std::lround(-raw.boundingRect(g[0]).top()));
    };
    if (os2.Has(0, 90) && os2.U16(0) >= 2) {
        m.XHeight = px(os2.S16(86));
        m.CapHeight = px(os2.S16(88));
    } else {
        m.XHeight = glyphHeight(u'x');
        m.CapHeight = glyphHeight(u'H');
    }
    if (m.AvgWidth == 0) m.AvgWidth = static_cast<int32_t>(std::lround(face.Advances()['x']));
    if (post.Has(0, 8))
        m.ItalicAngle = static_cast<int32_t>(std::lround(post.S32(4) / 65536.0 * 10.0));
    m.Valid = true;
    return m;
}

} // namespace vq

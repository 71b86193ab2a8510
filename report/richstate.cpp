// The font and colour tables of a rich-text document, the formats of its open groups, and
// reading the two tables.
#include "kolvex/report/richstate_p.h"

namespace vq {

namespace {

// Font names are cut here; no installed face has a longer one.
constexpr size_t MaxRichFontName = 255;

std::string Trimmed(const std::string& s) {
    const size_t first = s.find_first_not_of(' ');
    if (first == std::string::npos) return std::string();
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

} // namespace

const TRichFont* TRichFontTable::Find(int32_t n) const {
    const auto it = FFonts.find(n);
    return it == FFonts.end() ? nullptr : &it->second;
}

TRichFont* TRichFontTable::Add(int32_t n, const TRichFont& defaults) {
    auto it = FFonts.find(n);
    if (it != FFonts.end()) {
        it->second = defaults;
        return &it->second;
    }
    if (FFonts.size() >= MaxRichTableEntries) return nullptr;
    return &FFonts.emplace(n, defaults).first->second;
}

const TRichRGB* TRichColorTable::Find(int32_t n) const {
    if (n < 0 || static_cast<size_t>(n) >= FColors.size()) return nullptr;
    return &FColors[static_cast<size_t>(n)];
}

void TRichColorTable::Add(const TRichRGB& color) {
    if (FColors.size() < MaxRichTableEntries) FColors.push_back(color);
}

TRichFormat TRichFormat::FromFont(const TFont& font) {
    TRichFormat f;
    f.Name = font.GetName();
    f.Charset = font.GetCharset();
    f.Size = font.GetSize();
    f.Color = font.GetColor();
    f.Style = font.GetStyle();
    return f;
}

void TRichFormat::ApplyTo(TFont& font) const {
    font.SetName(Name);
    font.SetCharset(Charset);
    // A font given by its pixel height keeps it while the size in points stays.
    if (font.GetSize() != Size) font.SetSize(Size);
    font.SetColor(Color);
    font.SetStyle(Style);
}

TRichGroups::TRichGroups(const TRichFormat& base) : FBase(base) {
    FLevels[0].Format = base;
}

void TRichGroups::Open() {
    const TLevel& outer = FLevels[static_cast<size_t>(FDepth)];
    FLevels[static_cast<size_t>(++FDepth)] = outer;
}

bool TRichGroups::Close() {
    if (FDepth == 0) return false;
    --FDepth;
    return true;
}

void SkipRichGroup(TRichTokenizer& tokens) {
    for (int open = 1; open > 0;) {
        const TRichToken t = tokens.Next();
        if (t.Kind == rtEnd) return;
        if (t.Kind == rtGroupOpen) ++open;
        if (t.Kind == rtGroupClose) --open;
    }
}

void ReadRichFontTable(TRichTokenizer& tokens, TRichFontTable& table, const TRichFont& defaults) {
    table.Clear();
    bool inEntryGroup = false;
    TRichFont* entry = nullptr;
    bool named = false;
    auto finish = [&] {
        if (entry) entry->Name = Trimmed(entry->Name);
        entry = nullptr;
    };
    for (;;) {
        TRichToken t = tokens.Next();
        switch (t.Kind) {
        case rtEnd:
            finish();
            return;
        case rtGroupOpen:
            // An entry's own group; a group inside an entry (an alternative name, a panose
            // number) is no part of the name.
            if (inEntryGroup)
                SkipRichGroup(tokens);
            else
                inEntryGroup = true;
            break;
        case rtGroupClose:
            finish();
            if (!inEntryGroup) return;
            inEntryGroup = false;
            break;
        case rtSeparator:
            finish();
            break;
        case rtControlWord:
            if (t.Text == "f") {
                finish();
                entry = table.Add(t.Number, defaults);
                named = false;
            } else if (t.Text == "fcharset" && entry) {
                entry->Charset = static_cast<TFontCharset>(t.Number & 0xFF);
            }
            break;
        case rtText:
            if (!entry) break;
            if (!named) entry->Name.clear();
            named = true;
            if (entry->Name.size() < MaxRichFontName)
                entry->Name += t.Text.substr(0, MaxRichFontName - entry->Name.size());
            break;
        case rtOther:
            break;
        }
    }
}

void ReadRichColorTable(TRichTokenizer& tokens, TRichColorTable& table,
                        const TRichRGB& defaultColor) {
    table.Clear();
    TRichRGB entry = defaultColor;
    for (;;) {
        const TRichToken t = tokens.Next();
        switch (t.Kind) {
        case rtEnd:
        case rtGroupClose:
            return;
        case rtGroupOpen:
            SkipRichGroup(tokens);
            break;
        case rtSeparator:
            table.Add(entry);
            entry = defaultColor;
            break;
        case rtControlWord: {
            const auto low = static_cast<uint8_t>(t.Number & 0xFF);
            if (t.Text == "red")
                entry.Red = low;
            else if (t.Text == "green")
                entry.Green = low;
            else if (t.Text == "blue")
                entry.Blue = low;
            break;
        }
        case rtText:
        case rtOther:
            break;
        }
    }
}

} // namespace vq

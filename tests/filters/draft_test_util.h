// A reader of dot-matrix printer bytes for the tests: it plays the ESC/P codes the draft filter
// uses (line spacing ESC A / ESC + / ESC 2, CR, LF, FF, BS, pitch ESC P / ESC M with DC2 / SI,
// double width ESC W, styles, ESC @, ESC x, ESC t, ESC ( t, bit images ESC L) onto a grid and
// answers which characters stand where.
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>

namespace vq::drafttest {

struct TCell {
    char Char = ' ';
    int Width = 12; // pins the character takes
};

class TDraftGrid {
public:
    explicit TDraftGrid(const std::string& ABytes) { Play(ABytes); }

    int Pages() const { return FPage + 1; }
    // The characters printed on the line AY (in 1/360 inch) of page APage from pin AX on, as
    // long as characters follow each other.
    std::string TextAt(int APage, int AY, int AX) const {
        const auto line = FCells.find({APage, AY});
        if (line == FCells.end()) return {};
        std::string out;
        for (auto at = line->second.find(AX); at != line->second.end();
             at = line->second.find(AX)) {
            out += at->second.Char;
            AX += at->second.Width;
        }
        return out;
    }
    // The text printed from the character cell that holds pin AX on (the last cell of its pitch
    // that does not pass AX).
    std::string TextFrom(int APage, int AY, int AX) const {
        const auto line = FCells.find({APage, AY});
        if (line == FCells.end()) return {};
        auto at = line->second.upper_bound(AX);
        if (at == line->second.begin()) return {};
        --at;
        if (AX - at->first >= at->second.Width) return {};
        return TextAt(APage, AY, at->first);
    }
    // Every line of a page: its characters in order, a blank for each empty cell between them.
    std::map<int, std::string> Lines(int APage) const {
        std::map<int, std::string> out;
        for (const auto& [key, cells] : FCells) {
            if (key.first != APage) continue;
            std::string& text = out[key.second];
            int end = 0;
            for (const auto& [x, cell] : cells) {
                if (x >= end + cell.Width)
                    text.append(static_cast<size_t>((x - end) / cell.Width), ' ');
                text += cell.Char;
                end = x + cell.Width;
            }
        }
        return out;
    }
    int BitImageColumns() const { return FImageColumns; }

private:
    void Play(const std::string& b) {
        size_t i = 0;
        auto next = [&]() -> uint8_t {
            if (i >= b.size()) throw std::runtime_error("printer bytes end inside a command");
            return static_cast<uint8_t>(b[i++]);
        };
        while (i < b.size()) {
            const uint8_t c = next();
            switch (c) {
            case 13:
                FX = 0;
                break;
            case 10:
                FY += FSpacing;
                break;
            case 12:
                ++FPage, FY = 0, FX = 0;
                break;
            case 8:
                FX -= Width();
                break;
            case 27:
                Escape(next, b, i);
                break;
            default:
                if (c < 32) throw std::runtime_error("stray control byte " + std::to_string(c));
                // A blank prints nothing over what stands there.
                if (c != ' ')
                    FCells[{FPage, FY}][FX] = {static_cast<char>(c), Width()};
                else
                    FCells[{FPage, FY}].emplace(FX, TCell{' ', Width()});
                FX += Width();
            }
        }
    }
    template <class Next> void Escape(Next& next, const std::string& b, size_t& i) {
        const uint8_t c = next();
        switch (c) {
        case '@':
            FSpacing = 60, FBase = 10, FCondensed = false, FDouble = false;
            break;
        case 'x':
        case 't':
        case '-':
        case 'W':
            if (c == 'W')
                FDouble = next() == 1;
            else
                next();
            break;
        case 'A':
            FSpacing = next() * 5;
            break;
        case '+':
            FSpacing = next();
            break;
        case '2':
            FSpacing = 60;
            break;
        case 'P':
        case 'M':
            FBase = c == 'P' ? 10 : 12;
            FCondensed = next() == 15;
            break;
        case 'G':
        case 'H':
        case '4':
        case '5':
            break;
        case '(': {
            next(); // 't'
            const int n = next() + 256 * next();
            for (int k = 0; k < n; ++k)
                next();
            break;
        }
        case 'L': {
            const int n = next() + 256 * next();
            if (i + static_cast<size_t>(n) > b.size()) throw std::runtime_error("short image");
            i += static_cast<size_t>(n);
            FImageColumns += n;
            FX += n;
            break;
        }
        default:
            throw std::runtime_error("unknown command ESC " + std::to_string(c));
        }
    }
    int Width() const {
        const int cpi = FCondensed ? (FBase == 10 ? 17 : 20) : FBase;
        const int pins = cpi == 17 ? 7 : 120 / cpi;
        return FDouble ? 2 * pins : pins;
    }

    std::map<std::pair<int, int>, std::map<int, TCell>> FCells;
    int FPage = 0, FX = 0, FY = 0; // FY in 1/360 inch
    int FSpacing = 60;
    int FBase = 10;
    bool FCondensed = false, FDouble = false;
    int FImageColumns = 0;
};

} // namespace vq::drafttest

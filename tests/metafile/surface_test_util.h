// Helpers for the graphic-object and surface tests: hand-built little-endian byte strings and
// page images.
#pragma once

#include "kolvex/platform/stream.h"

#include <QImage>

#include <cstdint>
#include <string>
#include <vector>

namespace vq::test {

// Expected bytes written field by field, little-endian.
struct Bytes {
    std::vector<uint8_t> b;
    Bytes& u8(uint8_t v) {
        b.push_back(v);
        return *this;
    }
    Bytes& u16(uint16_t v) { return u8(v & 0xFF).u8(v >> 8); }
    Bytes& i32(int32_t v) {
        const auto u = static_cast<uint32_t>(v);
        return u8(u & 0xFF).u8((u >> 8) & 0xFF).u8((u >> 16) & 0xFF).u8(u >> 24);
    }
    Bytes& raw(const std::string& s) {
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    // A 32-bit length and the bytes.
    Bytes& str(const std::string& s) { return i32(static_cast<int32_t>(s.size())).raw(s); }
    Bytes& add(const Bytes& o) {
        b.insert(b.end(), o.b.begin(), o.b.end());
        return *this;
    }
    size_t size() const { return b.size(); }
};

inline Bytes Header(int32_t l, int32_t t, int32_t r, int32_t bt, int32_t group, int32_t gen) {
    return Bytes().i32(l).i32(t).i32(r).i32(bt).i32(group).i32(gen);
}

inline std::vector<uint8_t> StreamBytes(TMemoryStream& m) {
    return m.Bytes();
}

// Counts pixels of one colour (RGB) inside [x0, x1) x [y0, y1).
inline int CountColor(const QImage& img, QRgb rgb, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) == (rgb & 0xFFFFFF)) ++n;
    return n;
}

} // namespace vq::test

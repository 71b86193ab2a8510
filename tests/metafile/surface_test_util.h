// Helpers for the graphic-object and surface tests: record headers and page images.
#pragma once

#include "kolvex/platform/stream.h"
#include "support/bytes.h"

#include <QImage>

#include <cstdint>
#include <string>
#include <vector>

namespace vq::test {

using Bytes = ByteVector;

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

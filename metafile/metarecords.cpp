// Byte forms of the attribute objects, the group counter, point bounds, the point-decimal
// number form and graphic clipping.
#include "kolvex/metafile/metarecords.h"

#include "kolvex/metafile/pagestream_p.h"
#include "kolvex/platform/bitmap.h"
#include "kolvex/platform/canvas.h"
#include "kolvex/platform/stream.h"
#include "kolvex/utils/internal/rounding.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <system_error>

namespace vq {

namespace {

// Advanced on the user-interface thread only; atomic because pages read on other threads take
// its value for the objects they create. Starts at 0 and is never reset.
std::atomic<int32_t> GroupCounter{0};

} // namespace

// The record is first built complete in a memory buffer by WriteMetaPen, and AStream is touched
// only by the final WriteBufferTo. The brush and font savers below work the same way.
void TVQMetaPen::SaveToStream(TStream& AStream) const {
    TPageBuffer out;
    WriteMetaPen(out, *this);
    WriteBufferTo(AStream, out);
}

void TVQMetaPen::LoadFromStream(TStream& AStream) {
    ReadMetaPen(AStream, *this);
}

// FUser is not copied: this pen stays with its own object and takes over only the other pen's
// look.
void TVQMetaPen::Assign(const TVQMetaPen& AObject) {
    FColor = AObject.FColor;
    FMode = AObject.FMode;
    FStyle = AObject.FStyle;
    FWidth = AObject.FWidth;
}

void TVQMetaPen::Inflate(double AFactor) {
    // The zero test has to come first, because the lower bound of 1 would otherwise turn a zero
    // width into 1. A width of 3 with a factor of 0.1 gives 0.3, which rounds to 0 and is raised
    // to 1.
    if (FWidth != 0) FWidth = std::max<int32_t>(1, RoundToInt32(FWidth * AFactor));
}

void TVQMetaBrush::SaveToStream(TStream& AStream) const {
    TPageBuffer out;
    WriteMetaBrush(out, *this);
    WriteBufferTo(AStream, out);
}

void TVQMetaBrush::LoadFromStream(TStream& AStream) {
    ReadMetaBrush(AStream, *this);
}

void TVQMetaBrush::Assign(const TVQMetaBrush& AObject) {
    FColor = AObject.FColor;
    FStyle = AObject.FStyle;
}

void TVQMetaFont::SaveToStream(TStream& AStream) const {
    TPageBuffer out;
    WriteMetaFont(out, *this);
    WriteBufferTo(AStream, out);
}

// The stream holds the name id and not the name, so GetName gives the right font only when the
// surface's font list matches the one in use when the record was saved.
void TVQMetaFont::LoadFromStream(TStream& AStream) {
    ReadMetaFont(AStream, *this);
}

void TVQMetaFont::Assign(const TVQMetaFont& AObject) {
    FPixelsPerInch = AObject.FPixelsPerInch;
    FCharset = AObject.FCharset;
    FColor = AObject.FColor;
    FHeight = AObject.FHeight;
    // FNameId cannot simply be copied, since the same name may sit at index 2 in one surface's
    // list and at 5 in another's. Both fonts therefore need a user on a surface; without one
    // EInvalidOperation is thrown, with the four fields above already copied.
    SetName(AObject.GetName());
    FPitch = AObject.FPitch;
    FSize = AObject.FSize;
    FStyle = AObject.FStyle;
}

TVQMetaRect GetPointsBounds(const TVQMetaPointArray& APoints) {
    if (APoints.empty()) return {-1, -1, 1, 1};
    // 64-bit bounds leave room for the margin: a point at X = 2147483647 makes r + 1 exceed
    // int32_t before it is clamped. Points (2, 5) and (7, 3) give {1, 2, 8, 6}.
    int64_t l = APoints[0].X, t = APoints[0].Y, r = l, b = t;
    for (const TVQMetaPoint& p : APoints) {
        l = std::min<int64_t>(l, p.X);
        t = std::min<int64_t>(t, p.Y);
        r = std::max<int64_t>(r, p.X);
        b = std::max<int64_t>(b, p.Y);
    }
    return {ClampToInt32(l - 1), ClampToInt32(t - 1), ClampToInt32(r + 1), ClampToInt32(b + 1)};
}

int32_t NewGroupId() {
    // Wraps instead of overflowing after 2^31 elements.
    const int32_t next = static_cast<int32_t>(
        static_cast<uint32_t>(GroupCounter.load(std::memory_order_relaxed)) + 1u);
    // A separate load and store is enough only while one thread advances the counter; with two
    // writers an increment could be lost and two elements would share an id.
    GroupCounter.store(next, std::memory_order_relaxed);
    return next;
}

int32_t CurrentGroupId() {
    return GroupCounter.load(std::memory_order_relaxed);
}

AnsiString FloatToPtStr(double AValue) {
    // Large enough for the longest fixed form of a double (309 digits, sign, point, decimals).
    char buf[400];
    const auto res = std::to_chars(buf, buf + sizeof buf, AValue, std::chars_format::fixed, 4);
    AnsiString s(buf, res.ptr);
    // A negative value that rounds to zero is written without its minus.
    if (s.size() > 1 && s[0] == '-' && s.find_first_not_of("0.", 1) == AnsiString::npos)
        s.erase(0, 1);
    return s;
}

// The text is checked by hand before from_chars sees it, because from_chars alone would also take
// forms such as "inf", ".5" or "5.". The whole text must match, so a leading or trailing blank
// gives ADefault too.
double PtStrToFloat(const AnsiString& AText, double ADefault) {
    const char* const begin = AText.data();
    const char* const end = begin + AText.size();
    const char* p = begin;
    const auto digits = [&] {
        const char* start = p;
        while (p != end && *p >= '0' && *p <= '9')
            ++p;
        return p != start;
    };
    // from_chars takes no plus sign, so the number starts after one.
    if (p != end && (*p == '+' || *p == '-')) ++p;
    const char* number = (begin != end && *begin == '+') ? begin + 1 : begin;
    if (!digits()) return ADefault;
    if (p != end && *p == '.') {
        ++p;
        if (!digits()) return ADefault;
    }
    if (p != end && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p != end && (*p == '+' || *p == '-')) ++p;
        if (!digits()) return ADefault;
    }
    if (p != end) return ADefault;
    double value = 0;
    const auto res = std::from_chars(number, end, value, std::chars_format::general);
    // Well-formed text can still fail here: "1e999" passes the scan but is out of range for a
    // double.
    if (res.ec != std::errc() || res.ptr != end || !std::isfinite(value)) return ADefault;
    return value;
}

std::unique_ptr<TBitmap> ClipGraphic(const TGraphic& AGraphic, TRect& ARect, bool ACenter) {
    const int64_t gw = AGraphic.GetWidth(), gh = AGraphic.GetHeight();
    int64_t left = ARect.Left, top = ARect.Top;
    if (ACenter) {
        // Integer division truncating toward zero.
        left += (static_cast<int64_t>(ARect.Right) - ARect.Left - gw) / 2;
        top += (static_cast<int64_t>(ARect.Bottom) - ARect.Top - gh) / 2;
    }
    // With ARect (10, 10, 110, 60) and a centred 200 x 20 graphic, left is 10 + (100 - 200) / 2 =
    // -40 and top is 10 + (50 - 20) / 2 = 25. The placed rectangle (-40, 25, 160, 45) is then cut
    // to (10, 25, 110, 45).
    const TRect placed{ClampToInt32(left), ClampToInt32(top), ClampToInt32(left + gw),
                       ClampToInt32(top + gh)};
    TRect clipped;
    if (!IntersectRect(clipped, ARect, placed)) {
        ARect = TRect{};
        return nullptr;
    }
    ARect = clipped;
    auto bitmap = std::make_unique<TBitmap>(ARect.Width(), ARect.Height());
    bitmap->SetPixelFormat(pf32bit);
    // ARect is already narrowed here, so the offset is zero or negative and shifts the cut-off
    // part outside the bitmap; in the example above the graphic is drawn at (-50, 0).
    bitmap->Canvas().Draw(placed.Left - ARect.Left, placed.Top - ARect.Top, AGraphic);
    return bitmap;
}

} // namespace vq

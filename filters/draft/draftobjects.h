// A draft page's printable pieces on the printer grid (pins across, vertical units down), kept in
// the order the head meets them.
#pragma once

#include "kolvex/platform/types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vq {

class TBitmap;

class TDraftObj {
public:
    virtual ~TDraftObj() = default;
    virtual bool IsText() const { return false; }
    TRect PinBounds{};
};

class TDraftText : public TDraftObj {
public:
    bool IsText() const override { return true; }
    int32_t CPP = 10;
    // Font style bits: 1 bold, 2 italic, 4 underline.
    uint8_t Style = 0;
    // The characters, decoded from the recorded text.
    std::u32string Text;
};

// One strip of at most eight rows of black and white pixels.
class TDraftImage : public TDraftObj {
public:
    TDraftImage();
    ~TDraftImage() override;
    std::unique_ptr<TBitmap> Bitmap;
};

using TDraftObjList = std::vector<std::unique_ptr<TDraftObj>>;

// Inserts AObj before the first piece it must precede (a higher top; at the same top a text
// before a non-text, and a piece further left before another unless texts of other pitch or
// style); equal keys keep their order of arrival.
void AddObj(std::unique_ptr<TDraftObj> AObj, TDraftObjList& AList);

} // namespace vq

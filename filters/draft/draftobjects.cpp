// The order of a page's pieces.
#include "kolvex/filters/draft/draftobjects.h"

#include "kolvex/platform/bitmap.h"

namespace vq {

// Keeps a draft page's pieces in printing order by placing each new piece into an already ordered
// list, and defines the image's constructor and destructor where TBitmap's header is included.
TDraftImage::TDraftImage() = default;
TDraftImage::~TDraftImage() = default;

namespace {

bool Precedes(const TDraftObj& P, const TDraftObj& Q) {
    if (P.PinBounds.Top != Q.PinBounds.Top) return P.PinBounds.Top < Q.PinBounds.Top;
    if (P.IsText() && !Q.IsText()) return true;
    if (P.PinBounds.Left >= Q.PinBounds.Left) return false;
    if (!P.IsText()) return true;
    if (!Q.IsText()) return false;
    const auto& p = static_cast<const TDraftText&>(P);
    const auto& q = static_cast<const TDraftText&>(Q);
    // Neither of two texts of different pitch or style precedes the other, so arrival order
    // stands.
    return p.CPP == q.CPP && p.Style == q.Style;
}

} // namespace

void AddObj(std::unique_ptr<TDraftObj> AObj, TDraftObjList& AList) {
    auto at = AList.begin();
    while (at != AList.end() && !Precedes(*AObj, **at))
        ++at;
    AList.insert(at, std::move(AObj));
}

} // namespace vq

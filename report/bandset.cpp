// Band sets: the enclosing band set and how often a band set opened inside it.
#include "kolvex/report/bandset.h"

#include <algorithm>

namespace vq {

TVQCustomBandSet::TVQCustomBandSet(TComponent* owner) : TVQCustomSite(owner) {}

TVQCustomBandSet* TVQCustomBandSet::FindParentBandSet() const {
    const uint64_t generation = StructureGeneration();
    // The stored answer, a null one included, holds while StructureGeneration returns the same
    // number; any change makes the parents be walked again.
    if (FBandSetGeneration == generation) return FBandSet;
    FBandSet = nullptr;
    for (TControl* p = GetParent(); p && !FBandSet; p = p->GetParent())
        FBandSet = dynamic_cast<TVQCustomBandSet*>(p);
    FBandSetGeneration = generation;
    return FBandSet;
}

TVQCustomControl* TVQCustomBandSet::GetEnclosingPager() const {
    return FindParentPager();
}

TVQCustomControl* TVQCustomBandSet::GetEnclosingReport() const {
    return FindParentReport();
}

int TVQCustomBandSet::BandSetCount() const {
    const TVQCustomBandSet* parent = FindParentBandSet();
    if (!parent) return 0;
    // Each opening adds one entry to the parent's list, so the number of entries for this band set
    // is its count.
    return static_cast<int>(std::count(parent->FBandSets.begin(), parent->FBandSets.end(), this));
}

void TVQCustomBandSet::SurfaceOpened() {
    // Clearing its own list restarts the counts of the band sets inside it; its own count lives in
    // the parent's list and goes up by one.
    FBandSets.clear();
    if (TVQCustomBandSet* parent = FindParentBandSet()) parent->FBandSets.push_back(this);
}

void TVQCustomBandSet::SurfaceClosed() {
    FBandSets.clear();
}

void TVQCustomBandSet::SurfaceBeginDraw() {
    PrepareStatics();
    PrintStatics();
}

} // namespace vq

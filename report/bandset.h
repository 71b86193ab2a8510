// Band sets: the common base of bands and pagers (how often a band set opened inside the one
// that encloses it, the enclosing band set, pager and report), and the options of bands.
#pragma once

#include "kolvex/report/site.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vq {

enum TVQPageBreaking { pbNone, pbBeforePrint, pbAfterPrint };
enum TVQCompletionType { ctNone, ctFullPage, ctMaxBands, ctMinBands };
enum TVQBandOption { boOptimisticPageBreak };
using TVQBandOptions = TSet<TVQBandOption>;
enum TVQDetailGridOrganization { goInRows, goInColumns };

// The common base of bands and pagers.
class TVQCustomBandSet : public TVQCustomSite {
public:
    explicit TVQCustomBandSet(TComponent* owner = nullptr);
    std::string ClassName() const override { return "TVQCustomBandSet"; }

    // How many times this band set opened inside its enclosing band set since that one last
    // opened (0 without one); offered to the host.
    int BandSetCount() const;
    bool IsFirstBandSet() const { return BandSetCount() == 1; }

    bool GetIntegralHeight() const { return FIntegralHeight; }
    void SetIntegralHeight(bool value) { FIntegralHeight = value; }

    // The nearest enclosing band set (kept until a parent or an owner changes anywhere: bands
    // ask for it many times a print), pager and report (a report is its own).
    TVQCustomBandSet* FindParentBandSet() const;
    TVQCustomControl* GetEnclosingPager() const;
    TVQCustomControl* GetEnclosingReport() const;

protected:
    void SurfaceOpened() override;
    void SurfaceClosed() override;
    // The children are asked and sized before the first prints, so they can grow the band.
    void SurfaceBeginDraw() override;

    std::vector<TVQCustomBandSet*> FBandSets;
    bool FIntegralHeight = false;

private:
    mutable TVQCustomBandSet* FBandSet = nullptr;
    mutable uint64_t FBandSetGeneration = UINT64_MAX;
};

} // namespace vq

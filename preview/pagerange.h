// The page range both the print and the save dialog carry: the document's first and last page
// and the range chosen within them.
#pragma once

namespace vq {

class TVQPageRangeSettings {
public:
    int GetMinPage() const { return FMinPage; }
    void SetMinPage(int AValue) { FMinPage = AValue; }
    // Moves ToPage along when it still equals the old maximum.
    int GetMaxPage() const { return FMaxPage; }
    void SetMaxPage(int AValue) {
        if (FToPage == FMaxPage) FToPage = AValue;
        FMaxPage = AValue;
    }
    int GetFromPage() const { return FFromPage; }
    void SetFromPage(int AValue) { FFromPage = AValue; }
    int GetToPage() const { return FToPage; }
    void SetToPage(int AValue) { FToPage = AValue; }

protected:
    int FMinPage = 1;
    int FMaxPage = 9999;
    int FFromPage = 1;
    int FToPage = 9999;
};

} // namespace vq

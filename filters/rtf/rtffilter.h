// VQRichFilter: the save filter that writes the recorded pages as one Rich Text Format document,
// every object placed absolutely on its page (texts and pictures as frames, shapes as drawing
// objects).
#pragma once

#include "kolvex/filters/filter.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace vq {

class TVQGraphicObject;
class TVQImageObject;
class TVQTextObject;
struct TVQMetaRect;

class TVQRichFilter : public TVQCustomSaveFilter {
public:
    explicit TVQRichFilter(TComponent* AOwner = nullptr);
    ~TVQRichFilter() override;
    std::string ClassName() const override { return "TVQRichFilter"; }

    // The language of the document as a Windows language identifier; 0 (the default): the
    // language of the user's locale.
    int GetLanguage() const { return FLanguage; }
    void SetLanguage(int AValue) { FLanguage = AValue; }

protected:
    void InternalBeginDoc() override;
    void InternalNewPage() override;
    void InternalDrawPage(TVQGraphicSurface& APage) override;
    void InternalEndDoc() override;
    void InternalAbortDoc() noexcept override;

private:
    void Write(const std::string& AText);
    void Text(const TVQTextObject& AText, const TVQMetaRect& AClip, std::string& AOut);
    void Image(const TVQImageObject& AImage, const TVQMetaRect& AClip, std::string& AOut) const;
    int FontNumber(const std::string& AName);
    void CloseBody() noexcept;

    // The body, kept aside while the pages arrive: the header needs every font of the report.
    std::FILE* FBody = nullptr;
    std::vector<std::string> FFontNames;
    int32_t FPageNo = 0;
    int32_t FPrintWidth = 0, FPrintHeight = 0;
    bool FLandscape = false;
    int FLanguage = 0;
};

} // namespace vq

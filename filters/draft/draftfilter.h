// VQDraftFilter: the print filter for dot-matrix printers in their text mode. Each recorded page
// becomes pieces on the printer's grid (texts at 5, 10, 12, 17 or 20 characters per inch, outlines
// and fills as line characters, images as eight-dot bit-image strips) sent as plain bytes between
// the codes of a table of named commands, to the spooler as a raw job, to the printer's port, to
// a file or to a program.
#pragma once

#include "kolvex/filters/draft/draftobjects.h"
#include "kolvex/filters/draft/drafttypes.h"
#include "kolvex/filters/filter.h"
#include "kolvex/platform/stringlist.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vq {

class TDraftDevice;
class TVQGraphicObject;
class TVQRectangleObject;
class TVQTextObject;
class TVQFillRectObject;
class TVQImageObject;

// Horizontal pins per inch: 12 × 10.
constexpr int DraftPinsPerInchDiv10 = 12;
// Vertical units in one sixth of an inch: 12 (1/72 inch) or, for the ESC/P 2 family, 60
// (1/360 inch). Set at every document start; shared by all draft filters.
extern int DraftVerticalUnits;

class TVQDraftFilter : public TVQCustomPrintFilter {
public:
    explicit TVQDraftFilter(TComponent* AOwner = nullptr);
    ~TVQDraftFilter() override;
    std::string ClassName() const override { return "TVQDraftFilter"; }

    const TStringList& GetCommands() const { return FCommands; }
    void SetCommands(const TStringList& AValue) { FCommands.Assign(AValue); }
    bool IsCommandsStored() const { return FPrinterFamily == fmCustom; }
    const std::string& GetDriverName() const { return FDriverName; }
    void SetDriverName(const std::string& AValue) { FDriverName = AValue; }
    TVQDeviceKind GetDeviceKind() const { return FDeviceKind; }
    void SetDeviceKind(TVQDeviceKind AValue) { FDeviceKind = AValue; }
    const std::string& GetDevicePath() const { return FDevicePath; }
    void SetDevicePath(const std::string& AValue) { FDevicePath = AValue; }
    TVQDraftAccentMethod GetAccentMethod() const { return FAccentMethod; }
    void SetAccentMethod(TVQDraftAccentMethod AValue) { FAccentMethod = AValue; }
    TVQDraftEjectMethod GetEjectMethod() const { return FEjectMethod; }
    void SetEjectMethod(TVQDraftEjectMethod AValue) { FEjectMethod = AValue; }
    TVQPrinterFamily GetPrinterFamily() const { return FPrinterFamily; }
    // A new family replaces the commands with its table (fmCustom keeps them).
    void SetPrinterFamily(TVQPrinterFamily AValue);
    TVQDitheringMethod GetDitheringMethod() const { return FDitheringMethod; }
    void SetDitheringMethod(TVQDitheringMethod AValue) { FDitheringMethod = AValue; }
    TVQLineDrawMethod GetLineDrawMethod() const { return FLineDrawMethod; }
    void SetLineDrawMethod(TVQLineDrawMethod AValue) { FLineDrawMethod = AValue; }
    TVQFillArtMethod GetFillArtMethod() const { return FFillArtMethod; }
    void SetFillArtMethod(TVQFillArtMethod AValue) { FFillArtMethod = AValue; }
    TVQFormSelection GetFormSelection() const { return FFormSelection; }
    void SetFormSelection(TVQFormSelection AValue);
    TVQStretchCharWidth GetStretchCharWidth() const { return FStretchCharWidth; }
    void SetStretchCharWidth(TVQStretchCharWidth AValue) { FStretchCharWidth = AValue; }
    TVQDraftTextDecoration GetTextDecoration() const { return FTextDecoration; }
    void SetTextDecoration(TVQDraftTextDecoration AValue);
    TVQDraftTextStyles GetTextStyles() const { return FTextStyles; }
    void SetTextStyles(TVQDraftTextStyles AValue);
    bool IsTextStylesStored() const { return FTextDecoration == ddCustomized; }
    TVQCPPSelection GetCPPSelection() const { return FCPPSelection; }
    void SetCPPSelection(TVQCPPSelection AValue) { FCPPSelection = AValue; }
    TVQDraftCodePage GetCodePage() const { return FCodePage; }
    void SetCodePage(TVQDraftCodePage AValue) { FCodePage = AValue; }

    // Form options of the print dialog: the default form, 80 columns, 132 columns.
    std::string GetOptionsLabel() const override;
    std::vector<std::string> GetOptions() const override;
    int GetOptionIndex() const override { return FOptionIndex; }
    void SetOptionIndex(int AIndex) override { FOptionIndex = AIndex; }
    void SetOrientation(TVQPageOrientation AOrientation) override;

    // Clears Commands and fills it for PrinterFamily; nothing at all for fmCustom.
    void DefaultCommands();
    // The bytes of a command of Commands.
    std::string PrintCode(const std::string& AName, int AParam = 0) const;

    // Page pixels to printer units.
    double FormFactorX() const;
    int32_t PixelToPinX(int32_t AX) const;
    int32_t PixelToPinY(int32_t AY) const;
    int SelectFontCPP(const std::string& AFontName, int32_t ASize);
    int32_t StretchFontSize(int32_t ASize) const;
    // Measured once per font name and size.
    int FontSizeToCPP(const std::string& AFontName, int32_t ASize);
    int CPPSelectionToCPP(TVQCPPSelection ASelection) const;

    // A page's pieces in printing order.
    void GetObjList(const TVQGraphicSurface& ASurface, TDraftObjList& AList);

    // The id of the last run's raw job (dkPrinter and a port that goes through the spooler).
    const std::string& GetJobId() const { return FJobId; }

protected:
    void InternalBeginDoc() override;
    void InternalEndDoc() override;
    void InternalNewPage() override;
    void InternalDrawPage(TVQGraphicSurface& APage) override;
    void InternalAbortDoc() noexcept override;

private:
    void DeviceWrite(const std::string& ABytes);
    void SendCode(const std::string& AName, int AParam = 0) {
        DeviceWrite(PrintCode(AName, AParam));
    }
    void SetPrintPos(int32_t AY, int32_t AX);
    void SetPrintCompression(int ACPP, bool AForce);
    void SetPrintStyle(uint8_t AStyle);
    void ResetPage() { FCurrentPrintPos = {}; }
    void OpenDevice();
    void PrintText(const TDraftText& AText, int32_t AY);
    void PrintImage(const TDraftImage& AImage, int32_t AY);

    void AddText(const TVQTextObject& AText, TDraftObjList& AList);
    void AddRectangle(const TVQRectangleObject& ARect, TDraftObjList& AList);
    void AddFillRect(const TVQFillRectObject& AFill, TDraftObjList& AList);
    void AddImage(const TVQImageObject& AImage, TDraftObjList& AList);
    void AddSimpleText(std::u32string AText, int ACPP, uint8_t AStyle, int32_t ALeft, int32_t ATop,
                       TDraftObjList& AList);

    std::unique_ptr<TDraftDevice> FDevice;
    bool FSendFirstReset = false;
    TPoint FPrintCut{};
    TPoint FPrintSize{};
    TPoint FCurrentPrintPos{};
    int32_t FCurrentCharWidth = 12;
    int32_t FCurrentCharHeight = 12;
    int32_t FCurrentLPP = 6;
    int32_t FCurrentCPP = 10;
    bool FCurrentBoldState = false;
    bool FCurrentItalicState = false;
    bool FCurrentUnderlineState = false;
    std::string FDriverName;
    TStringList FCommands;
    TVQDeviceKind FDeviceKind = dkPrinterPort;
    std::string FDevicePath = "prn";
    TVQDraftAccentMethod FAccentMethod = amOverwrite;
    TVQDraftEjectMethod FEjectMethod = ejCompletePage;
    TVQPrinterFamily FPrinterFamily = fmEpsonLike;
    TVQDitheringMethod FDitheringMethod = dmColorTable;
    TVQLineDrawMethod FLineDrawMethod = ldMinusAndPipe;
    TVQFillArtMethod FFillArtMethod = TVQFillArtMethod::fmNone;
    TVQFormSelection FFormSelection = fsAccordingToOrientation;
    TVQStretchCharWidth FStretchCharWidth = scShrinksOnly;
    TVQPageOrientation FOrientation = poPortrait;
    int FOptionIndex = 0;
    TVQDraftTextDecoration FTextDecoration = ddIncludeAll;
    TVQDraftTextStyles FTextStyles{tsItalic, tsBold, tsUnderline};
    TVQCPPSelection FCPPSelection = csAutomatic;
    TVQDraftCodePage FCodePage = TVQDraftCodePage::cpSystem;
    std::map<std::pair<std::string, int32_t>, int> FMeasuredCPP;
    std::string FJobId;
};

} // namespace vq

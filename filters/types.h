// VQTypes: page geometry shared by the report and the filters: the 141 paper formats with
// their sizes and system paper codes, the page orientation and the printer metrics.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace vq {

enum TVQPageOrientation { poPortrait, poLandscape };

// Callers translate it for the page loop (odd only to 1, even only to 2, all to 0).
enum TVQPrintOddEvenPages { odOddPagesOnly, odEvenPagesOnly, odAllPages };

// Device pixels. PhysicalWidth = MarginLeft + ClientWidth + MarginRight, the same down the page.
struct TVQPrinterMetrics {
    int32_t PPIX = 0; // pixels per inch across
    int32_t PPIY = 0; // pixels per inch down
    int32_t PhysicalWidth = 0;
    int32_t PhysicalHeight = 0;
    int32_t MarginLeft = 0; // unprintable borders
    int32_t MarginTop = 0;
    int32_t MarginRight = 0;
    int32_t MarginBottom = 0;
    int32_t ClientWidth = 0; // printable area
    int32_t ClientHeight = 0;
    friend bool operator==(const TVQPrinterMetrics&, const TVQPrinterMetrics&) = default;
};

// The system paper code of a user-defined size (the Windows DEVMODE code space).
constexpr int32_t DMPAPER_USER = 256;

struct TVQPaperInfo {
    double Width;  // millimetres
    double Height; // millimetres
    std::string_view Description;
    bool Emulated; // no system paper code: printed as a custom size
    int32_t SystemCode;
};

enum TVQPaperSize {
    fpA0,
    fpA1,
    fpA2,
    fpA3,
    fpA4,
    fpA5,
    fpA6,
    fpA7,
    fpA8,
    fpA9,
    fpA10,
    fpB0,
    fpB1,
    fpB2,
    fpB3,
    fpB4,
    fpB5,
    fpB6,
    fpB7,
    fpB8,
    fpB9,
    fpB10,
    fpSRA0,
    fpSRA1,
    fpSRA2,
    fpSRA3,
    fpSRA4,
    fpRA0,
    fpRA1,
    fpRA2,
    fpRA3,
    fpRA4,
    fp2A,
    fp2B,
    fp4A,
    fp4B,
    fp9x11,
    fp10x11,
    fp10x14,
    fp11x17,
    fp12x11,
    fp15x11,
    fpA3_Extra,
    fpA3_Extra_Transverse,
    fpA3_Transverse,
    fpA4_Small,
    fpA4_Extra,
    fpA4_Plus,
    fpA4_Transverse,
    fpA5_Extra,
    fpA5_Transverse,
    fpA_Plus,
    fpB4_JIS,
    fpB5_Extra,
    fpB5_Transverse,
    fpB6_JIS,
    fpB_Plus,
    fpEnv_9,
    fpEnv_10,
    fpEnv_11,
    fpEnv_12,
    fpEnv_14,
    fpEnv_B4,
    fpEnv_B5,
    fpEnv_B6,
    fpEnv_C0,
    fpEnv_C1,
    fpEnv_C2,
    fpEnv_C3,
    fpEnv_C4,
    fpEnv_C5,
    fpEnv_C5E,
    fpEnv_C6,
    fpEnv_C65,
    fpEnv_C7,
    fpEnv_C8,
    fpEnv_C9,
    fpEnv_C10,
    fpEnv_DL,
    fpEnv_Invite,
    fpEnv_Italy,
    fpEnv_Monarch,
    fpEnv_Personal,
    fpLetter,
    fpLegal,
    fpLedger,
    fpTabloid,
    fpExecutive,
    fpFanfold_US,
    fpComm10E,
    fpDLE,
    fpFolio,
    fpNote,
    fpPostcard,
    fpQuarto,
    fpStatement,
    fpLegal_Extra,
    fpLegal3,
    fpLetter_Small,
    fpLetter_Extra,
    fpLetter_Extra_Transverse,
    fpLetter_Plus,
    fpLetter_Transverse,
    fpP16K,
    fpP32K,
    fpP32KBig,
    fpPEnv_1,
    fpPEnv_2,
    fpPEnv_3,
    fpPEnv_4,
    fpPEnv_5,
    fpPEnv_6,
    fpPEnv_7,
    fpPEnv_8,
    fpPEnv_9,
    fpPEnv_10,
    fpTabloid_Extra,
    fpGerman_Legal_Fanfold,
    fpGerman_Std_Fanfold,
    fpJap_DblPostcard,
    fpJap_Postcard,
    fpEng_Foolscap,
    fpEng_DoubleFoolscap,
    fpEng_QuadFoolscap,
    fpEng_Crown,
    fpEng_DoubleCrown,
    fpEng_QuadCrown,
    fpEng_DoubleQuad,
    fpEng_Post,
    fpEng_DoublePost,
    fpEng_DoubleLarge,
    fpEng_Demy,
    fpEng_DoubleDemy,
    fpEng_QuadDemy,
    fpEng_MusicDemy,
    fpEng_Medium,
    fpEng_Royal,
    fpEng_SuperRoyal,
    fpEng_Elephant,
    fpEng_Imperial,
    fpCustom,
};

constexpr int PaperSizeCount = fpCustom + 1;

// Portrait sizes except where a format is itself wider than tall.
extern const std::array<TVQPaperInfo, PaperSizeCount> PaperInfo;

inline const TVQPaperInfo& GetPaperInfo(TVQPaperSize size) {
    return PaperInfo[static_cast<size_t>(size)];
}

// The value's name ("fpA4"), and the value of a name (case ignored); false for an unknown name.
std::string_view PaperSizeName(TVQPaperSize size);
bool PaperSizeByName(std::string_view name, TVQPaperSize& size);

// The system format whose size (millimetres, not turned) is nearest, within 0.01 mm in the sum
// of both differences; fpCustom when there is none.
TVQPaperSize PaperSizeBySize(double width, double height);

// What a paper request asks of the print system.
struct TVQPaperRequest {
    int32_t PaperCode;   // system paper code; DMPAPER_USER for a user size
    double Width;        // millimetres
    double Height;       // millimetres
    int32_t Orientation; // 1 portrait, 2 landscape
};

// The format's code and size when PaperSizeBySize finds one, else the user code with the given
// size. The force-emulation flag is accepted and has no effect yet.
TVQPaperRequest DetectPaperSize(double width, double height, bool landscape, bool forceEmulation);

} // namespace vq

// VQTypes: the paper table and the search of a format by its size.
#include "kolvex/filters/types.h"

#include <cctype>
#include <cmath>

namespace vq {

// Width, height, description, emulated, system code.
constexpr std::array<TVQPaperInfo, PaperSizeCount> PaperInfo = {{
    {841.0, 1189.0, "A0 841 x 1189 mm", true, 0},                   // fpA0
    {594.0, 841.0, "A1 594 x 841 mm", true, 0},                     // fpA1
    {420.0, 594.0, "A2 420 x 594 mm", false, 66},                   // fpA2
    {297.0, 420.0, "A3 297 x 420 mm", false, 8},                    // fpA3
    {210.0, 297.0, "A4 210 x 297 mm", false, 9},                    // fpA4
    {148.0, 210.0, "A5 148 x 210 mm", false, 11},                   // fpA5
    {105.0, 148.0, "A6 105 x 148 mm", false, 70},                   // fpA6
    {74.0, 105.0, "A7 74 x 105 mm", true, 0},                       // fpA7
    {52.0, 74.0, "A8 52 x 74 mm", true, 0},                         // fpA8
    {37.0, 52.0, "A9 37 x 52 mm", true, 0},                         // fpA9
    {26.0, 37.0, "A10 26 x 37 mm", true, 0},                        // fpA10
    {1000.0, 1414.0, "B0 1000 x 1414 mm", true, 0},                 // fpB0
    {707.0, 1000.0, "B1 707 x 1000 mm", true, 0},                   // fpB1
    {500.0, 707.0, "B2 500 x 707 mm", true, 0},                     // fpB2
    {353.0, 500.0, "B3 353 x 500 mm", true, 0},                     // fpB3
    {250.0, 353.0, "B4 250 x 353 mm", false, 12},                   // fpB4
    {176.0, 250.0, "B5 176 x 250 mm", false, 13},                   // fpB5
    {125.0, 176.0, "B6 125 x 176 mm", false, 88},                   // fpB6
    {88.0, 125.0, "B7 88 x 125 mm", true, 0},                       // fpB7
    {62.0, 88.0, "B8 62 x 88 mm", true, 0},                         // fpB8
    {44.0, 62.0, "B9 44 x 62 mm", true, 0},                         // fpB9
    {31.0, 44.0, "B10 31 x 44 mm", true, 0},                        // fpB10
    {900.0, 1280.0, "SRA0 900 x 1280 mm", true, 0},                 // fpSRA0
    {640.0, 900.0, "SRA1 640 x 900 mm", true, 0},                   // fpSRA1
    {450.0, 640.0, "SRA2 450 x 640 mm", true, 0},                   // fpSRA2
    {320.0, 450.0, "SRA3 320 x 450 mm", true, 0},                   // fpSRA3
    {225.0, 320.0, "SRA4 225 x 320 mm", true, 0},                   // fpSRA4
    {860.0, 1220.0, "RA0 860 x 1220 mm", true, 0},                  // fpRA0
    {610.0, 860.0, "RA1 610 x 860 mm", true, 0},                    // fpRA1
    {430.0, 610.0, "RA2 430 x 610 mm", true, 0},                    // fpRA2
    {305.0, 430.0, "RA3 305 x 430 mm", true, 0},                    // fpRA3
    {215.0, 305.0, "RA4 215 x 305 mm", true, 0},                    // fpRA4
    {1189.0, 1682.0, "2A 1189 x 1682 mm", true, 0},                 // fp2A
    {1414.0, 2000.0, "2B 1414 x 2000 mm", true, 0},                 // fp2B
    {1682.0, 2378.0, "4A 1682 x 2378 mm", true, 0},                 // fp4A
    {2000.0, 2828.0, "4B 2000 x 2828 mm", true, 0},                 // fp4B
    {228.6, 279.4, "9x11 228.6 x 279.4 mm", false, 44},             // fp9x11
    {254.0, 279.4, "10x11 254 x 279.4 mm", false, 45},              // fp10x11
    {254.0, 355.6, "10x14 254 x 355.6 mm", false, 16},              // fp10x14
    {279.4, 431.8, "11x17 279.4 x 431.8 mm", false, 17},            // fp11x17
    {304.8, 279.4, "12x11 304.8 x 279.4 mm", false, 90},            // fp12x11
    {381.0, 279.4, "15x11 381 x 279.4 mm", false, 46},              // fp15x11
    {322.44, 445.2, "A3 Extra 322.44 x 445.2 mm", false, 63},       // fpA3_Extra
    {322.0, 445.0, "A3 Extra Transverse 322 x 445 mm", false, 68},  // fpA3_Extra_Transverse
    {297.0, 420.0, "A3 Transverse 297 x 420 mm", false, 67},        // fpA3_Transverse
    {210.0, 297.0, "A4 Small 210 x 297 mm", false, 10},             // fpA4_Small
    {235.3, 322.44, "A4 Extra 235.3 x 322.44 mm", false, 53},       // fpA4_Extra
    {210.0, 330.0, "A4 Plus 210 x 330 mm", false, 60},              // fpA4_Plus
    {210.0, 297.0, "A4 Transverse 210 x 297 mm", false, 55},        // fpA4_Transverse
    {174.0, 235.0, "A5 Extra 174 x 235 mm", false, 64},             // fpA5_Extra
    {148.0, 210.0, "A5 Transverse 148 x 210 mm", false, 61},        // fpA5_Transverse
    {227.0, 356.0, "SuperA/SuperA/A4 227 x 356 mm", false, 57},     // fpA_Plus
    {250.0, 354.0, "B4 (JIS) 250 x 354", true, 0},                  // fpB4_JIS
    {201.0, 276.0, "B5 (ISO) Extra 201 x 276 mm", false, 65},       // fpB5_Extra
    {182.0, 257.0, "B5 (JIS) Transverse 182 x 257 mm", false, 62},  // fpB5_Transverse
    {128.0, 182.0, "B6 (JIS) 128 x 182 mm", false, 88},             // fpB6_JIS
    {305.0, 487.0, "SuperB/SuperB/A3 305 x 487 mm", false, 58},     // fpB_Plus
    {76.2, 203.2, "Envelope #9 76.2 x 203.2 mm", false, 19},        // fpEnv_9
    {101.6, 228.6, "Envelope #10 101.6 x 228.6 mm", false, 20},     // fpEnv_10
    {101.6, 254.0, "Envelope #11 101.6 x 254 mm", false, 21},       // fpEnv_11
    {101.6, 279.4, "Envelope #12 101.6 x 279.4 mm", false, 22},     // fpEnv_12
    {127.0, 279.4, "Envelope #14 127 x 279.4 mm", false, 23},       // fpEnv_14
    {250.0, 353.0, "Envelope B4 250 x 353 mm", false, 33},          // fpEnv_B4
    {176.0, 250.0, "Envelope B5 176 x 250 mm", false, 34},          // fpEnv_B5
    {176.0, 125.0, "Envelope B6 176 x 125 mm", false, 35},          // fpEnv_B6
    {917.0, 1297.0, "Envelope C0 917 x 1297 mm", true, 0},          // fpEnv_C0
    {648.0, 917.0, "Envelope C1 648 x 917 mm", true, 0},            // fpEnv_C1
    {458.0, 648.0, "Envelope C2 458 x 648 mm", true, 0},            // fpEnv_C2
    {324.0, 458.0, "Envelope C3 324 x 458 mm", false, 29},          // fpEnv_C3
    {229.0, 324.0, "Envelope C4 229 x 324 mm", false, 30},          // fpEnv_C4
    {162.0, 229.0, "Envelope C5 162 x 229 mm", false, 28},          // fpEnv_C5
    {163.0, 229.0, "Envelope C5E 163 x 229 mm", true, 0},           // fpEnv_C5E
    {114.0, 162.0, "Envelope C6 114 x 162 mm", false, 31},          // fpEnv_C6
    {114.0, 229.0, "Envelope C65 114 x 229 mm", false, 32},         // fpEnv_C65
    {81.0, 114.0, "Envelope C7 81 x 114 mm", true, 0},              // fpEnv_C7
    {57.0, 81.0, "Envelope C8 57 x 81 mm", true, 0},                // fpEnv_C8
    {40.0, 57.0, "Envelope C9 40 x 57 mm", true, 0},                // fpEnv_C9
    {28.0, 40.0, "Envelope C10 28 x 40 mm", true, 0},               // fpEnv_C10
    {110.0, 220.0, "Envelope DL 110 x 220 mm", false, 27},          // fpEnv_DL
    {220.0, 220.0, "Envelope Invite 220 x 220 mm", false, 47},      // fpEnv_Invite
    {110.0, 230.0, "Envelope 110 x 230 mm", false, 36},             // fpEnv_Italy
    {98.43, 190.5, "Envelope Monarch 98.43 x 190.5 mm", false, 37}, // fpEnv_Monarch
    {76.2, 152.4, "Envelope 76.2 x 152.4 mm", false, 38},           // fpEnv_Personal
    {215.9, 279.4, "Letter 215.9 x 279.4 mm", false, 1},            // fpLetter
    {215.9, 355.6, "Legal 215.9 x 355.6 mm", false, 5},             // fpLegal
    {431.8, 279.0, "Ledger 431.8 x 279 mm", false, 4},              // fpLedger
    {279.0, 431.8, "Tabloid 279 x 431.8 mm", false, 3},             // fpTabloid
    {190.5, 254.0, "Executive 190.5 x 254 mm", false, 7},           // fpExecutive
    {355.6, 279.4, "US Std Fanfold 355.6 x 279.4 mm", false, 39},   // fpFanfold_US
    {105.0, 241.0, "Comm10E 105 x 241 mm", true, 0},                // fpComm10E
    {110.0, 220.0, "DLE 110 x 220 mm", true, 0},                    // fpDLE
    {215.9, 330.2, "Folio 215.9 x 330.2 mm", false, 14},            // fpFolio
    {304.8, 279.4, "Note 8 304.8 x 279.4 mm", false, 18},           // fpNote
    {100.0, 148.0, "Postcard 100 x 148 mm", true, 0},               // fpPostcard
    {215.0, 275.0, "Quarto 215 x 275 mm", false, 15},               // fpQuarto
    {139.7, 215.9, "Statement 139.7 x 215.9 mm", false, 6},         // fpStatement
    {241.3, 381.0, "Legal Extra 241.3 x 381 mm", false, 51},        // fpLegal_Extra
    {215.9, 330.2, "Legal 3 215.9 x 330.2 mm", true, 0},            // fpLegal3
    {304.8, 279.4, "Letter Small 8 304.8 x 279.4 mm", false, 2},    // fpLetter_Small
    {241.3, 304.8, "Letter Extra 241.3 x 304.8 mm", false, 50},     // fpLetter_Extra
    {241.3, 304.8, "Letter Extra Transverse 241.3 x 304.8 mm", false,
     56},                                                               // fpLetter_Extra_Transverse
    {215.9, 322.33, "Letter Plus 215.9 x 322.33 mm", false, 59},        // fpLetter_Plus
    {215.9, 279.4, "Letter Transverse 215.9 x 279.4 mm", false, 54},    // fpLetter_Transverse
    {146.0, 215.0, "PRC 16K 146 x 215 mm", false, 93},                  // fpP16K
    {97.0, 151.0, "PRC 32K 97 x 151 mm", false, 94},                    // fpP32K
    {97.0, 151.0, "PRC 32K(Big) 97 x 151 mm", false, 95},               // fpP32KBig
    {102.0, 165.0, "PRC Envelope #1 102 x 165 mm", false, 96},          // fpPEnv_1
    {102.0, 176.0, "PRC Envelope #2 102 x 176 mm", false, 97},          // fpPEnv_2
    {125.0, 176.0, "PRC Envelope #3 125 x 176 mm", false, 98},          // fpPEnv_3
    {110.0, 208.0, "PRC Envelope #4 110 x 208 mm", false, 99},          // fpPEnv_4
    {110.0, 220.0, "PRC Envelope #5 110 x 220 mm", false, 100},         // fpPEnv_5
    {120.0, 230.0, "PRC Envelope #6 120 x 230 mm", false, 101},         // fpPEnv_6
    {160.0, 230.0, "PRC Envelope #7 160 x 230 mm", false, 102},         // fpPEnv_7
    {120.0, 309.0, "PRC Envelope #8 120 x 309 mm", false, 103},         // fpPEnv_8
    {229.0, 324.0, "PRC Envelope #9 229 x 324 mm", false, 104},         // fpPEnv_9
    {324.0, 458.0, "PRC Envelope #10 324 x 458 mm", false, 105},        // fpPEnv_10
    {296.93, 457.2, "Tabloid Extra 296.93 x 457.2 mm", false, 52},      // fpTabloid_Extra
    {203.2, 330.2, "German Legal Fanfold 203.2 x 330.2 mm", false, 41}, // fpGerman_Legal_Fanfold
    {203.2, 304.8, "German Std Fanfold 203.2 x 304.8 mm", false, 40},   // fpGerman_Std_Fanfold
    {200.0, 148.0, "Japanese Double Postcard 200 x 148 mm", false, 69}, // fpJap_DblPostcard
    {100.0, 148.0, "Japanese Postcard 100 x 148 mm", false, 43},        // fpJap_Postcard
    {419.0, 336.0, "Foolscap 419 x 336 mm", true, 0},                   // fpEng_Foolscap
    {685.8, 431.8, "Double Foolscap 685.8 x 431.8 mm", true, 0},        // fpEng_DoubleFoolscap
    {863.6, 685.8, "Quad Foolscap 863.6 x 685.8 mm", true, 0},          // fpEng_QuadFoolscap
    {508.0, 381.0, "Crown 508 x 381 mm", true, 0},                      // fpEng_Crown
    {762.0, 508.0, "Double Crown 762 x 508 mm", true, 0},               // fpEng_DoubleCrown
    {1016.0, 762.0, "Quad Crown 1016 x 762 mm", true, 0},               // fpEng_QuadCrown
    {1524.0, 1016.0, "Double Quad Crown 1524 x 1016 mm", true, 0},      // fpEng_DoubleQuad
    {488.95, 393.7, "Post 488.95 x 393.7 mm", true, 0},                 // fpEng_Post
    {800.1, 495.3, "Double Post 800.1 x 495.3 mm", true, 0},            // fpEng_DoublePost
    {838.2, 533.4, "Double Large Post 838.2 x 533.4 mm", true, 0},      // fpEng_DoubleLarge
    {571.5, 444.5, "Demy 571.5 x 444.5 mm", true, 0},                   // fpEng_Demy
    {889.0, 571.5, "Double Demy 889 x 571.5 mm", true, 0},              // fpEng_DoubleDemy
    {1143.0, 889.0, "Quad Demy 1143 x 889 mm", true, 0},                // fpEng_QuadDemy
    {508.0, 393.7, "Music Demy 508 x 393.7 mm", true, 0},               // fpEng_MusicDemy
    {584.2, 457.2, "Medium 584.2 x 457.2 mm", true, 0},                 // fpEng_Medium
    {634.0, 507.0, "Royal 634 x 507 mm", true, 0},                      // fpEng_Royal
    {698.5, 520.7, "Super Royal 698.5 x 520.7 mm", true, 0},            // fpEng_SuperRoyal
    {711.2, 584.2, "Elephant 711.2 x 584.2 mm", true, 0},               // fpEng_Elephant
    {761.0, 559.0, "Imperial 761 x 559 mm", true, 0},                   // fpEng_Imperial
    {0.0, 0.0, "User Defined", false, 256},                             // fpCustom
}};

namespace {

// Indexed by the numeric value of TVQPaperSize, exactly like PaperInfo, so both tables must follow
// the order of the enumeration. The compiler rejects too many entries but accepts too few: a name
// left out in the middle moves all later names down by one and leaves an empty one at the end. A
// new format therefore needs its enumerator, its PaperInfo row and its name at the same position.
constexpr std::array<std::string_view, PaperSizeCount> kNames = {
    "fpA0",
    "fpA1",
    "fpA2",
    "fpA3",
    "fpA4",
    "fpA5",
    "fpA6",
    "fpA7",
    "fpA8",
    "fpA9",
    "fpA10",
    "fpB0",
    "fpB1",
    "fpB2",
    "fpB3",
    "fpB4",
    "fpB5",
    "fpB6",
    "fpB7",
    "fpB8",
    "fpB9",
    "fpB10",
    "fpSRA0",
    "fpSRA1",
    "fpSRA2",
    "fpSRA3",
    "fpSRA4",
    "fpRA0",
    "fpRA1",
    "fpRA2",
    "fpRA3",
    "fpRA4",
    "fp2A",
    "fp2B",
    "fp4A",
    "fp4B",
    "fp9x11",
    "fp10x11",
    "fp10x14",
    "fp11x17",
    "fp12x11",
    "fp15x11",
    "fpA3_Extra",
    "fpA3_Extra_Transverse",
    "fpA3_Transverse",
    "fpA4_Small",
    "fpA4_Extra",
    "fpA4_Plus",
    "fpA4_Transverse",
    "fpA5_Extra",
    "fpA5_Transverse",
    "fpA_Plus",
    "fpB4_JIS",
    "fpB5_Extra",
    "fpB5_Transverse",
    "fpB6_JIS",
    "fpB_Plus",
    "fpEnv_9",
    "fpEnv_10",
    "fpEnv_11",
    "fpEnv_12",
    "fpEnv_14",
    "fpEnv_B4",
    "fpEnv_B5",
    "fpEnv_B6",
    "fpEnv_C0",
    "fpEnv_C1",
    "fpEnv_C2",
    "fpEnv_C3",
    "fpEnv_C4",
    "fpEnv_C5",
    "fpEnv_C5E",
    "fpEnv_C6",
    "fpEnv_C65",
    "fpEnv_C7",
    "fpEnv_C8",
    "fpEnv_C9",
    "fpEnv_C10",
    "fpEnv_DL",
    "fpEnv_Invite",
    "fpEnv_Italy",
    "fpEnv_Monarch",
    "fpEnv_Personal",
    "fpLetter",
    "fpLegal",
    "fpLedger",
    "fpTabloid",
    "fpExecutive",
    "fpFanfold_US",
    "fpComm10E",
    "fpDLE",
    "fpFolio",
    "fpNote",
    "fpPostcard",
    "fpQuarto",
    "fpStatement",
    "fpLegal_Extra",
    "fpLegal3",
    "fpLetter_Small",
    "fpLetter_Extra",
    "fpLetter_Extra_Transverse",
    "fpLetter_Plus",
    "fpLetter_Transverse",
    "fpP16K",
    "fpP32K",
    "fpP32KBig",
    "fpPEnv_1",
    "fpPEnv_2",
    "fpPEnv_3",
    "fpPEnv_4",
    "fpPEnv_5",
    "fpPEnv_6",
    "fpPEnv_7",
    "fpPEnv_8",
    "fpPEnv_9",
    "fpPEnv_10",
    "fpTabloid_Extra",
    "fpGerman_Legal_Fanfold",
    "fpGerman_Std_Fanfold",
    "fpJap_DblPostcard",
    "fpJap_Postcard",
    "fpEng_Foolscap",
    "fpEng_DoubleFoolscap",
    "fpEng_QuadFoolscap",
    "fpEng_Crown",
    "fpEng_DoubleCrown",
    "fpEng_QuadCrown",
    "fpEng_DoubleQuad",
    "fpEng_Post",
    "fpEng_DoublePost",
    "fpEng_DoubleLarge",
    "fpEng_Demy",
    "fpEng_DoubleDemy",
    "fpEng_QuadDemy",
    "fpEng_MusicDemy",
    "fpEng_Medium",
    "fpEng_Royal",
    "fpEng_SuperRoyal",
    "fpEng_Elephant",
    "fpEng_Imperial",
    "fpCustom",
};

// Compares byte by byte through std::tolower, so folding follows the current C locale and does not
// cover letters encoded in several bytes. That is enough for the names above, which are plain
// ASCII. Nothing is trimmed: a leading or trailing blank makes the names differ.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
    // Besides being a quick way out, this keeps b[i] in range below, since the loop is bounded by
    // the length of a alone.
    if (a.size() != b.size()) return false;
    // The casts to unsigned char are required: std::tolower is undefined for negative values other
    // than EOF, which a plain char above 127 can become where char is signed.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    // Also reached without a single comparison when both views are empty, so two empty names count
    // as equal.
    return true;
}

} // namespace

// The inverse of PaperSizeByName: fpA4 has index 4 and gives "fpA4", the identifier and not the
// description kept in PaperInfo. The view refers to a string literal, so it stays valid for the
// whole run and the caller has nothing to copy or free.
std::string_view PaperSizeName(TVQPaperSize size) {
    // at() checks the index, so a number outside the table that was cast to TVQPaperSize ends in
    // std::out_of_range. A negative value is covered too, because the conversion to size_t turns
    // it into a huge index.
    return kNames.at(static_cast<size_t>(size));
}

// Looks for the full identifier with letter case ignored: "fpa4" finds fpA4, but "A4" finds
// nothing because the prefix is part of the name. When the answer is false, size keeps the value
// it had, so a caller can preset a default and rely on it after a failed lookup.
bool PaperSizeByName(std::string_view name, TVQPaperSize& size) {
    // Runs over the whole table including "fpCustom", unlike the search by size, so a custom paper
    // can be found by its name.
    for (int i = 0; i < PaperSizeCount; ++i)
        if (SameIgnoringCase(kNames[static_cast<size_t>(i)], name)) {
            // Turning the index back into the enumerator relies on the enumeration starting at 0
            // and having no gaps, the same rule that PaperSizeName depends on.
            size = static_cast<TVQPaperSize>(i);
            return true;
        }
    return false;
}

// Finds the printable format whose width and height, in millimetres, lie closest to the given
// ones, with the two deviations added together. The sum must stay below 0.01: 210.005 x 297 is off
// by 0.005 and is A4, while 210.006 x 297.006 is off by 0.012 and is custom, although each side
// alone would pass. Sides are not swapped, so 297 x 210 is 174 away from A4 and gives fpCustom.
// Callers pass the portrait size and carry the orientation separately.
TVQPaperSize PaperSizeBySize(double width, double height) {
    // Serves both as the answer for an unknown size and as the mark that nothing has matched yet.
    // NaN input also ends here, since every comparison with it is false.
    TVQPaperSize found = fpCustom;
    // The starting value is never compared: while found is still fpCustom, the first distance
    // inside the tolerance is accepted without looking at best.
    double best = 0;
    // Stopping before fpCustom keeps its 0 x 0 placeholder row out of the search. It also means
    // that fpCustom has to remain the last enumerator, because a format placed after it would
    // never be found by size.
    for (int i = 0; i < fpCustom; ++i) {
        const TVQPaperInfo& info = PaperInfo[static_cast<size_t>(i)];
        // Emulated rows carry system code 0, so a match on one would give DetectPaperSize no code
        // to ask the printer for. Hence 841 x 1189 gives fpCustom despite the A0 row, and 100 x
        // 148 passes over fpPostcard and ends at fpJap_Postcard, which has code 43.
        if (info.Emulated) continue;
        // Adding the absolute deviations keeps an error in one side from being cancelled by the
        // opposite error in the other.
        const double distance = std::fabs(width - info.Width) + std::fabs(height - info.Height);
        // 210.01 - 210 is 0.00999... in binary; a distance written as 0.01 must not qualify.
        if (distance < 0.01 - 1e-9 && (found == fpCustom || distance < best)) {
            // Later rows must be strictly closer to replace this one, so among equal sizes the
            // first in the table wins. For 210 x 297 that is fpA4: fpA4_Small and fpA4_Transverse
            // also have distance 0, but 0 is not less than 0. Reordering rows of equal size would
            // change which system code is requested.
            found = static_cast<TVQPaperSize>(i);
            best = distance;
        }
    }
    return found;
}

// Turns a measured paper into the request for the printer: a system code with the nominal size
// when the table knows the format, otherwise the user-defined code with the size as given. For
// 210.005 x 297 in landscape the result is code 9, 210 x 297, orientation 2. Width and height
// remain those of the portrait sheet in both orientations; only the orientation field tells them
// apart.
TVQPaperRequest DetectPaperSize(double width, double height, bool landscape,
                                bool /*forceEmulation*/) {
    // Filled in completely as a custom paper first, so an unmatched size needs no further work:
    // 841 x 1189 in portrait leaves with DMPAPER_USER, its own measures and orientation 1.
    TVQPaperRequest request{DMPAPER_USER, width, height, landscape ? 2 : 1};
    const TVQPaperSize size = PaperSizeBySize(width, height);
    // Without this test the fpCustom row would be copied as well, and its 0 x 0 would overwrite
    // the real measures of the page.
    if (size != fpCustom) {
        const TVQPaperInfo& info = GetPaperInfo(size);
        // Not 0 here, because PaperSizeBySize passes over the emulated rows and each remaining
        // format before fpCustom has a code of its own.
        request.PaperCode = info.SystemCode;
        // The nominal measures replace the given ones, so that a small rounding difference in the
        // page size does not travel on with the code: 210.005 becomes 210. The orientation set
        // above is left alone, as the match does not depend on it.
        request.Width = info.Width;
        request.Height = info.Height;
    }
    return request;
}

} // namespace vq

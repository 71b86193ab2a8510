// The paper table, the search of a format by its size, the paper request, and the kolvex papers
// command.
#include "kolvex/filters/types.h"
#include "print_test_util.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace {

using namespace vq;

// Zero works as the marker because the codes given in the table start at 1. A row with this value
// is expected to be reported as emulated by the library, to have an empty code column in the text
// listing and a null code in the JSON listing.
constexpr int kNone = 0; // no system code: emulated

// One expected format. The same rows check both the library table and the JSON listing, so a
// changed format has to be changed here once for both. Width and Height are in millimetres and in
// the stored order, which is not always portrait: fpLedger is 431.8 x 279.
struct TPaperRow {
    // Used in two ways: cast to TVQPaperSize to ask the library, and as the position in the JSON
    // array. The rows must therefore carry the enum's own numbers.
    int Index;
    const char* Name;
    double Width;
    double Height;
    // Not a key: two rows can share a code, as fpB6 and fpB6_JIS do with 88, so a row cannot be
    // looked up by it.
    int Code;
    // Compared character for character. It cannot be built from the name and the size: fpEnv_Italy
    // reads "Envelope 110 x 230 mm", and fpB4_JIS has no "mm" at its end.
    const char* Description;
};

// The table as published, row by row.
const TPaperRow kPapers[] = {
    {0, "fpA0", 841, 1189, kNone, "A0 841 x 1189 mm"},
    {1, "fpA1", 594, 841, kNone, "A1 594 x 841 mm"},
    {2, "fpA2", 420, 594, 66, "A2 420 x 594 mm"},
    {3, "fpA3", 297, 420, 8, "A3 297 x 420 mm"},
    {4, "fpA4", 210, 297, 9, "A4 210 x 297 mm"},
    {5, "fpA5", 148, 210, 11, "A5 148 x 210 mm"},
    {6, "fpA6", 105, 148, 70, "A6 105 x 148 mm"},
    {7, "fpA7", 74, 105, kNone, "A7 74 x 105 mm"},
    {8, "fpA8", 52, 74, kNone, "A8 52 x 74 mm"},
    {9, "fpA9", 37, 52, kNone, "A9 37 x 52 mm"},
    {10, "fpA10", 26, 37, kNone, "A10 26 x 37 mm"},
    {11, "fpB0", 1000, 1414, kNone, "B0 1000 x 1414 mm"},
    {12, "fpB1", 707, 1000, kNone, "B1 707 x 1000 mm"},
    {13, "fpB2", 500, 707, kNone, "B2 500 x 707 mm"},
    {14, "fpB3", 353, 500, kNone, "B3 353 x 500 mm"},
    {15, "fpB4", 250, 353, 12, "B4 250 x 353 mm"},
    {16, "fpB5", 176, 250, 13, "B5 176 x 250 mm"},
    {17, "fpB6", 125, 176, 88, "B6 125 x 176 mm"},
    {18, "fpB7", 88, 125, kNone, "B7 88 x 125 mm"},
    {19, "fpB8", 62, 88, kNone, "B8 62 x 88 mm"},
    {20, "fpB9", 44, 62, kNone, "B9 44 x 62 mm"},
    {21, "fpB10", 31, 44, kNone, "B10 31 x 44 mm"},
    {22, "fpSRA0", 900, 1280, kNone, "SRA0 900 x 1280 mm"},
    {23, "fpSRA1", 640, 900, kNone, "SRA1 640 x 900 mm"},
    {24, "fpSRA2", 450, 640, kNone, "SRA2 450 x 640 mm"},
    {25, "fpSRA3", 320, 450, kNone, "SRA3 320 x 450 mm"},
    {26, "fpSRA4", 225, 320, kNone, "SRA4 225 x 320 mm"},
    {27, "fpRA0", 860, 1220, kNone, "RA0 860 x 1220 mm"},
    {28, "fpRA1", 610, 860, kNone, "RA1 610 x 860 mm"},
    {29, "fpRA2", 430, 610, kNone, "RA2 430 x 610 mm"},
    {30, "fpRA3", 305, 430, kNone, "RA3 305 x 430 mm"},
    {31, "fpRA4", 215, 305, kNone, "RA4 215 x 305 mm"},
    {32, "fp2A", 1189, 1682, kNone, "2A 1189 x 1682 mm"},
    {33, "fp2B", 1414, 2000, kNone, "2B 1414 x 2000 mm"},
    {34, "fp4A", 1682, 2378, kNone, "4A 1682 x 2378 mm"},
    {35, "fp4B", 2000, 2828, kNone, "4B 2000 x 2828 mm"},
    {36, "fp9x11", 228.6, 279.4, 44, "9x11 228.6 x 279.4 mm"},
    {37, "fp10x11", 254, 279.4, 45, "10x11 254 x 279.4 mm"},
    {38, "fp10x14", 254, 355.6, 16, "10x14 254 x 355.6 mm"},
    {39, "fp11x17", 279.4, 431.8, 17, "11x17 279.4 x 431.8 mm"},
    {40, "fp12x11", 304.8, 279.4, 90, "12x11 304.8 x 279.4 mm"},
    {41, "fp15x11", 381, 279.4, 46, "15x11 381 x 279.4 mm"},
    {42, "fpA3_Extra", 322.44, 445.2, 63, "A3 Extra 322.44 x 445.2 mm"},
    {43, "fpA3_Extra_Transverse", 322, 445, 68, "A3 Extra Transverse 322 x 445 mm"},
    {44, "fpA3_Transverse", 297, 420, 67, "A3 Transverse 297 x 420 mm"},
    {45, "fpA4_Small", 210, 297, 10, "A4 Small 210 x 297 mm"},
    {46, "fpA4_Extra", 235.3, 322.44, 53, "A4 Extra 235.3 x 322.44 mm"},
    {47, "fpA4_Plus", 210, 330, 60, "A4 Plus 210 x 330 mm"},
    {48, "fpA4_Transverse", 210, 297, 55, "A4 Transverse 210 x 297 mm"},
    {49, "fpA5_Extra", 174, 235, 64, "A5 Extra 174 x 235 mm"},
    {50, "fpA5_Transverse", 148, 210, 61, "A5 Transverse 148 x 210 mm"},
    {51, "fpA_Plus", 227, 356, 57, "SuperA/SuperA/A4 227 x 356 mm"},
    {52, "fpB4_JIS", 250, 354, kNone, "B4 (JIS) 250 x 354"},
    {53, "fpB5_Extra", 201, 276, 65, "B5 (ISO) Extra 201 x 276 mm"},
    {54, "fpB5_Transverse", 182, 257, 62, "B5 (JIS) Transverse 182 x 257 mm"},
    {55, "fpB6_JIS", 128, 182, 88, "B6 (JIS) 128 x 182 mm"},
    {56, "fpB_Plus", 305, 487, 58, "SuperB/SuperB/A3 305 x 487 mm"},
    {57, "fpEnv_9", 76.2, 203.2, 19, "Envelope #9 76.2 x 203.2 mm"},
    {58, "fpEnv_10", 101.6, 228.6, 20, "Envelope #10 101.6 x 228.6 mm"},
    {59, "fpEnv_11", 101.6, 254, 21, "Envelope #11 101.6 x 254 mm"},
    {60, "fpEnv_12", 101.6, 279.4, 22, "Envelope #12 101.6 x 279.4 mm"},
    {61, "fpEnv_14", 127, 279.4, 23, "Envelope #14 127 x 279.4 mm"},
    {62, "fpEnv_B4", 250, 353, 33, "Envelope B4 250 x 353 mm"},
    {63, "fpEnv_B5", 176, 250, 34, "Envelope B5 176 x 250 mm"},
    {64, "fpEnv_B6", 176, 125, 35, "Envelope B6 176 x 125 mm"},
    {65, "fpEnv_C0", 917, 1297, kNone, "Envelope C0 917 x 1297 mm"},
    {66, "fpEnv_C1", 648, 917, kNone, "Envelope C1 648 x 917 mm"},
    {67, "fpEnv_C2", 458, 648, kNone, "Envelope C2 458 x 648 mm"},
    {68, "fpEnv_C3", 324, 458, 29, "Envelope C3 324 x 458 mm"},
    {69, "fpEnv_C4", 229, 324, 30, "Envelope C4 229 x 324 mm"},
    {70, "fpEnv_C5", 162, 229, 28, "Envelope C5 162 x 229 mm"},
    {71, "fpEnv_C5E", 163, 229, kNone, "Envelope C5E 163 x 229 mm"},
    {72, "fpEnv_C6", 114, 162, 31, "Envelope C6 114 x 162 mm"},
    {73, "fpEnv_C65", 114, 229, 32, "Envelope C65 114 x 229 mm"},
    {74, "fpEnv_C7", 81, 114, kNone, "Envelope C7 81 x 114 mm"},
    {75, "fpEnv_C8", 57, 81, kNone, "Envelope C8 57 x 81 mm"},
    {76, "fpEnv_C9", 40, 57, kNone, "Envelope C9 40 x 57 mm"},
    {77, "fpEnv_C10", 28, 40, kNone, "Envelope C10 28 x 40 mm"},
    {78, "fpEnv_DL", 110, 220, 27, "Envelope DL 110 x 220 mm"},
    {79, "fpEnv_Invite", 220, 220, 47, "Envelope Invite 220 x 220 mm"},
    {80, "fpEnv_Italy", 110, 230, 36, "Envelope 110 x 230 mm"},
    {81, "fpEnv_Monarch", 98.43, 190.5, 37, "Envelope Monarch 98.43 x 190.5 mm"},
    {82, "fpEnv_Personal", 76.2, 152.4, 38, "Envelope 76.2 x 152.4 mm"},
    {83, "fpLetter", 215.9, 279.4, 1, "Letter 215.9 x 279.4 mm"},
    {84, "fpLegal", 215.9, 355.6, 5, "Legal 215.9 x 355.6 mm"},
    {85, "fpLedger", 431.8, 279, 4, "Ledger 431.8 x 279 mm"},
    {86, "fpTabloid", 279, 431.8, 3, "Tabloid 279 x 431.8 mm"},
    {87, "fpExecutive", 190.5, 254, 7, "Executive 190.5 x 254 mm"},
    {88, "fpFanfold_US", 355.6, 279.4, 39, "US Std Fanfold 355.6 x 279.4 mm"},
    {89, "fpComm10E", 105, 241, kNone, "Comm10E 105 x 241 mm"},
    {90, "fpDLE", 110, 220, kNone, "DLE 110 x 220 mm"},
    {91, "fpFolio", 215.9, 330.2, 14, "Folio 215.9 x 330.2 mm"},
    {92, "fpNote", 304.8, 279.4, 18, "Note 8 304.8 x 279.4 mm"},
    {93, "fpPostcard", 100, 148, kNone, "Postcard 100 x 148 mm"},
    {94, "fpQuarto", 215, 275, 15, "Quarto 215 x 275 mm"},
    {95, "fpStatement", 139.7, 215.9, 6, "Statement 139.7 x 215.9 mm"},
    {96, "fpLegal_Extra", 241.3, 381, 51, "Legal Extra 241.3 x 381 mm"},
    {97, "fpLegal3", 215.9, 330.2, kNone, "Legal 3 215.9 x 330.2 mm"},
    {98, "fpLetter_Small", 304.8, 279.4, 2, "Letter Small 8 304.8 x 279.4 mm"},
    {99, "fpLetter_Extra", 241.3, 304.8, 50, "Letter Extra 241.3 x 304.8 mm"},
    {100, "fpLetter_Extra_Transverse", 241.3, 304.8, 56,
     "Letter Extra Transverse 241.3 x 304.8 mm"},
    {101, "fpLetter_Plus", 215.9, 322.33, 59, "Letter Plus 215.9 x 322.33 mm"},
    {102, "fpLetter_Transverse", 215.9, 279.4, 54, "Letter Transverse 215.9 x 279.4 mm"},
    {103, "fpP16K", 146, 215, 93, "PRC 16K 146 x 215 mm"},
    {104, "fpP32K", 97, 151, 94, "PRC 32K 97 x 151 mm"},
    {105, "fpP32KBig", 97, 151, 95, "PRC 32K(Big) 97 x 151 mm"},
    {106, "fpPEnv_1", 102, 165, 96, "PRC Envelope #1 102 x 165 mm"},
    {107, "fpPEnv_2", 102, 176, 97, "PRC Envelope #2 102 x 176 mm"},
    {108, "fpPEnv_3", 125, 176, 98, "PRC Envelope #3 125 x 176 mm"},
    {109, "fpPEnv_4", 110, 208, 99, "PRC Envelope #4 110 x 208 mm"},
    {110, "fpPEnv_5", 110, 220, 100, "PRC Envelope #5 110 x 220 mm"},
    {111, "fpPEnv_6", 120, 230, 101, "PRC Envelope #6 120 x 230 mm"},
    {112, "fpPEnv_7", 160, 230, 102, "PRC Envelope #7 160 x 230 mm"},
    {113, "fpPEnv_8", 120, 309, 103, "PRC Envelope #8 120 x 309 mm"},
    {114, "fpPEnv_9", 229, 324, 104, "PRC Envelope #9 229 x 324 mm"},
    {115, "fpPEnv_10", 324, 458, 105, "PRC Envelope #10 324 x 458 mm"},
    {116, "fpTabloid_Extra", 296.93, 457.2, 52, "Tabloid Extra 296.93 x 457.2 mm"},
    {117, "fpGerman_Legal_Fanfold", 203.2, 330.2, 41, "German Legal Fanfold 203.2 x 330.2 mm"},
    {118, "fpGerman_Std_Fanfold", 203.2, 304.8, 40, "German Std Fanfold 203.2 x 304.8 mm"},
    {119, "fpJap_DblPostcard", 200, 148, 69, "Japanese Double Postcard 200 x 148 mm"},
    {120, "fpJap_Postcard", 100, 148, 43, "Japanese Postcard 100 x 148 mm"},
    {121, "fpEng_Foolscap", 419, 336, kNone, "Foolscap 419 x 336 mm"},
    {122, "fpEng_DoubleFoolscap", 685.8, 431.8, kNone, "Double Foolscap 685.8 x 431.8 mm"},
    {123, "fpEng_QuadFoolscap", 863.6, 685.8, kNone, "Quad Foolscap 863.6 x 685.8 mm"},
    {124, "fpEng_Crown", 508, 381, kNone, "Crown 508 x 381 mm"},
    {125, "fpEng_DoubleCrown", 762, 508, kNone, "Double Crown 762 x 508 mm"},
    {126, "fpEng_QuadCrown", 1016, 762, kNone, "Quad Crown 1016 x 762 mm"},
    {127, "fpEng_DoubleQuad", 1524, 1016, kNone, "Double Quad Crown 1524 x 1016 mm"},
    {128, "fpEng_Post", 488.95, 393.7, kNone, "Post 488.95 x 393.7 mm"},
    {129, "fpEng_DoublePost", 800.1, 495.3, kNone, "Double Post 800.1 x 495.3 mm"},
    {130, "fpEng_DoubleLarge", 838.2, 533.4, kNone, "Double Large Post 838.2 x 533.4 mm"},
    {131, "fpEng_Demy", 571.5, 444.5, kNone, "Demy 571.5 x 444.5 mm"},
    {132, "fpEng_DoubleDemy", 889, 571.5, kNone, "Double Demy 889 x 571.5 mm"},
    {133, "fpEng_QuadDemy", 1143, 889, kNone, "Quad Demy 1143 x 889 mm"},
    {134, "fpEng_MusicDemy", 508, 393.7, kNone, "Music Demy 508 x 393.7 mm"},
    {135, "fpEng_Medium", 584.2, 457.2, kNone, "Medium 584.2 x 457.2 mm"},
    {136, "fpEng_Royal", 634, 507, kNone, "Royal 634 x 507 mm"},
    {137, "fpEng_SuperRoyal", 698.5, 520.7, kNone, "Super Royal 698.5 x 520.7 mm"},
    {138, "fpEng_Elephant", 711.2, 584.2, kNone, "Elephant 711.2 x 584.2 mm"},
    {139, "fpEng_Imperial", 761, 559, kNone, "Imperial 761 x 559 mm"},
    {140, "fpCustom", 0, 0, 256, "User Defined"},
};

// Walks the expected rows and asks the library for each one by its number. The loop sees only
// formats that have a row here, so the two size checks come first: the enum must have 141 values,
// 0 to 140, and the table as many rows. Without them a format added to the library alone would go
// unnoticed.
TEST(PaperTable, EveryRowAsPublished) {
    static_assert(PaperSizeCount == 141);
    ASSERT_EQ(std::size(kPapers), static_cast<size_t>(PaperSizeCount));
    for (const TPaperRow& row : kPapers) {
        // Adds the format's name to a failure message; otherwise a failed comparison in the loop
        // would not say which of the rows it came from.
        SCOPED_TRACE(row.Name);
        const auto size = static_cast<TVQPaperSize>(row.Index);
        const TVQPaperInfo& info = GetPaperInfo(size);
        EXPECT_EQ(PaperSizeName(size), row.Name);
        EXPECT_DOUBLE_EQ(info.Width, row.Width);
        EXPECT_DOUBLE_EQ(info.Height, row.Height);
        EXPECT_EQ(info.Description, row.Description);
        EXPECT_EQ(info.SystemCode, row.Code);
        // Emulated has to agree with the code in both directions. fpCustom has code 256 and so
        // counts as not emulated, although it has no size of its own.
        EXPECT_EQ(info.Emulated, row.Code == kNone);
    }
    // The loop reaches formats by casting numbers and does not use the enumerators, so a shifted
    // enumerator would pass it. These three tie names to numbers near the start, in the middle and
    // at the end of the enum.
    EXPECT_EQ(fpA4, 4);
    EXPECT_EQ(fpLetter, 83);
    EXPECT_EQ(fpCustom, 140);
}

// Goes from number to name and back to the number for every format. The way back gives one
// definite answer only if no name occurs twice, which is why uniqueness is checked in the same
// loop.
TEST(PaperTable, NamesAreUniqueAndFoundAgainIgnoringCase) {
    std::set<std::string> seen;
    for (int i = 0; i < PaperSizeCount; ++i) {
        const auto size = static_cast<TVQPaperSize>(i);
        const std::string name(PaperSizeName(size));
        // The second member of insert's result is false when the set already holds the name, so a
        // duplicate is reported at its second occurrence.
        EXPECT_TRUE(seen.insert(name).second) << name;
        // Set anew in each round so that a result left from the round before cannot pass for a new
        // one. For fpCustom itself the start value already equals the answer, and there only the
        // returned true shows that the name was found.
        TVQPaperSize found = fpCustom;
        ASSERT_TRUE(PaperSizeByName(name, found));
        EXPECT_EQ(found, size);
    }
    TVQPaperSize found = fpCustom;
    EXPECT_TRUE(PaperSizeByName("FPa4", found));
    EXPECT_EQ(found, fpA4);
    // The whole name has to match apart from case. The prefix is required, so "A4" fails; a
    // trailing space is not trimmed; and neither a beginning such as "fp" nor a longer name such
    // as "fpA44" is accepted.
    for (const char* unknown : {"A4", "fp", "", "fpA4 ", "fpA44"})
        EXPECT_FALSE(PaperSizeByName(unknown, found)) << unknown;
}

// Fixes the rules of the search: emulated formats are passed over, width and height are not
// exchanged, and among formats of equal size the lowest index wins. For 210 x 297 the candidates
// are 4, 45 and 48, so fpA4 is expected. The distance is the two differences added: 210.004 x
// 297.004 is 0.004 + 0.004 = 0.008 away from A4, which is below the limit of 0.01.
TEST(PaperSizeBySize, FindsTheFirstNearestSystemFormat) {
    const struct {
        const char* Case;
        double Width;
        double Height;
        // fpCustom stands for "no format found" here; the search reports a miss through this
        // value, not through an error.
        TVQPaperSize Expected;
    } rows[] = {
        {"A4, before A4 Small and A4 Transverse", 210, 297, fpA4},
        {"distance 0.008", 210.004, 297.004, fpA4},
        {"distance 0.01 is not below 0.01", 210.01, 297, fpCustom},
        {"distance 0.01 in the height", 210, 296.99, fpCustom},
        {"turned A4 matches nothing", 297, 210, fpCustom},
        {"Letter", 215.9, 279.4, fpLetter},
        {"12x11, before Note and Letter Small", 304.8, 279.4, fp12x11},
        {"Envelope DL, before the emulated DLE", 110, 220, fpEnv_DL},
        {"A0 is emulated", 841, 1189, fpCustom},
        {"stored wider than tall", 431.8, 279, fpLedger},
        {"Envelope B6 is stored landscape", 176, 125, fpEnv_B6},
        {"emulated Postcard gives the Japanese one", 100, 148, fpJap_Postcard},
        {"B4 before Envelope B4", 250, 353, fpB4},
        {"PRC 32K before PRC 32K(Big)", 97, 151, fpP32K},
        {"fpCustom's own 0 x 0 is skipped", 0, 0, fpCustom},
        {"negative", -210, -297, fpCustom},
        {"user size", 100, 150, fpCustom},
    };
    for (const auto& row : rows)
        EXPECT_EQ(PaperSizeBySize(row.Width, row.Height), row.Expected) << row.Case;
}

// Feeds the table's own sizes back into the search. The bound leaves out fpCustom, whose 0 x 0 is
// no size to be found.
TEST(PaperSizeBySize, EverySystemFormatFindsAFormatOfItsSize) {
    for (int i = 0; i < fpCustom; ++i) {
        const auto size = static_cast<TVQPaperSize>(i);
        const TVQPaperInfo& info = GetPaperInfo(size);
        const TVQPaperSize found = PaperSizeBySize(info.Width, info.Height);
        // An emulated format may find nothing, as fpA0 does, or a system format of the same size:
        // fpPostcard (93) gives fpJap_Postcard (120). That index can be higher than its own, so
        // the order check further down must not be applied to it.
        if (info.Emulated) {
            if (found != fpCustom) {
                EXPECT_FALSE(GetPaperInfo(found).Emulated) << PaperSizeName(size);
            }
            continue;
        }
        ASSERT_NE(found, fpCustom) << PaperSizeName(size);
        // The format itself is a candidate at distance 0, so the answer is either the format or an
        // earlier one of the same size: fpA4_Transverse (48) gives fpA4 (4). A later index would
        // mean that the first match does not win.
        EXPECT_LE(found, size) << PaperSizeName(size);
        // The search tolerates small differences, so finding something is not enough. These two
        // lines demand the same size and not merely a near one.
        EXPECT_DOUBLE_EQ(GetPaperInfo(found).Width, info.Width);
        EXPECT_DOUBLE_EQ(GetPaperInfo(found).Height, info.Height);
    }
}

// Checks how a size becomes a request. A size that matches a system format gets that format's code
// and its size from the table, so 210.004 x 297.004 becomes code 9 with 210 x 297. Other sizes get
// 256, the code of fpCustom, and keep the size as passed in; this includes emulated formats such
// as A0.
TEST(DetectPaperSize, SystemCodeOrUserSize) {
    const struct {
        const char* Case;
        double Width;
        double Height;
        bool Landscape;
        // The values stand in the order code, width, height, orientation. Orientation is 1 for
        // Landscape false and 2 for true. The flag does not exchange the sides: A4 landscape stays
        // 210 x 297 with orientation 2, while 297 x 210 matches no format and is passed on as a
        // user size.
        TVQPaperRequest Expected;
    } rows[] = {
        {"user size", 100, 150, false, {256, 100, 150, 1}},
        {"A4", 210, 297, false, {9, 210, 297, 1}},
        {"A4 landscape keeps the portrait size", 210, 297, true, {9, 210, 297, 2}},
        {"near A4 takes the table's size", 210.004, 297.004, false, {9, 210, 297, 1}},
        {"turned A4 is a user size", 297, 210, true, {256, 297, 210, 2}},
        {"emulated A0 is a user size", 841, 1189, false, {256, 841, 1189, 1}},
        {"Letter", 215.9, 279.4, false, {1, 215.9, 279.4, 1}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Case);
        // For these sizes the last argument must make no difference, so each row is run with both
        // values against the same expected request.
        for (bool force : {false, true}) {
            const TVQPaperRequest got =
                DetectPaperSize(row.Width, row.Height, row.Landscape, force);
            EXPECT_EQ(got.PaperCode, row.Expected.PaperCode);
            EXPECT_DOUBLE_EQ(got.Width, row.Expected.Width);
            EXPECT_DOUBLE_EQ(got.Height, row.Expected.Height);
            EXPECT_EQ(got.Orientation, row.Expected.Orientation);
        }
    }
}

// Runs the real program twice. The text form is checked by samples and by its number of lines, the
// JSON form in full against the expected rows.
TEST(PapersCommand, ListsTheTableAsTextAndJson) {
    using namespace vq::test;
    const TRun text = RunProgram(KolvexProgram(), {"papers"});
    ASSERT_EQ(text.ExitCode, 0) << text.Err;
    // The columns are separated by tabs: index, name, width, height, code, "system" or "emulated",
    // description. Whole numbers are printed without decimals, and the closing newline shows that
    // the description is the last column.
    EXPECT_NE(text.Out.find("4\tfpA4\t210\t297\t9\tsystem\tA4 210 x 297 mm\n"), std::string::npos);
    // Searching backwards from position 0 can match only at the very start, so the listing has to
    // begin with this row and no heading. The two tabs after 1189 enclose the empty code column of
    // an emulated format.
    EXPECT_EQ(text.Out.rfind("0\tfpA0\t841\t1189\t\temulated\tA0 841 x 1189 mm\n", 0), 0u);
    // A fractional size keeps its decimals, with a point as the separator.
    EXPECT_NE(text.Out.find("36\tfp9x11\t228.6\t279.4\t44\tsystem\t"), std::string::npos);
    // One newline for each format, fpCustom included: there is no heading, no closing line, and
    // the last row is terminated too.
    EXPECT_EQ(std::count(text.Out.begin(), text.Out.end(), '\n'), PaperSizeCount);

    const TRun json = RunProgram(KolvexProgram(), {"papers", "--json"});
    ASSERT_EQ(json.ExitCode, 0) << json.Err;
    QJsonParseError error;
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromStdString(json.Out), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    // A document that is not an array yields an empty array here, so the size check that follows
    // catches this case as well. It has to stop the test, because the loop reads by position.
    const QJsonArray papers = document.array();
    ASSERT_EQ(papers.size(), PaperSizeCount);
    for (const TPaperRow& row : kPapers) {
        SCOPED_TRACE(row.Name);
        const QJsonObject paper = papers.at(row.Index).toObject();
        EXPECT_EQ(paper["index"].toInt(), row.Index);
        EXPECT_EQ(paper["name"].toString().toStdString(), row.Name);
        EXPECT_DOUBLE_EQ(paper["width"].toDouble(), row.Width);
        EXPECT_DOUBLE_EQ(paper["height"].toDouble(), row.Height);
        if (row.Code == kNone) {
            // The key must be present with the value null. A missing key would give an undefined
            // value, for which isNull is false, so leaving the key out fails here.
            EXPECT_TRUE(paper["code"].isNull());
        } else {
            EXPECT_EQ(paper["code"].toInt(), row.Code);
        }
        EXPECT_EQ(paper["emulated"].toBool(), row.Code == kNone);
        EXPECT_EQ(paper["description"].toString().toStdString(), row.Description);
    }
}

// Checks the search through the command line. A well-formed size without a matching format is
// still a success: the program prints fpCustom and exits with 0. Exit code 1 is kept for text that
// is not a size.
TEST(PapersCommand, FindsTheFormatOfASize) {
    using namespace vq::test;
    const struct {
        // Width and height are joined by "x" or "X", and both are required. Decimals need a point,
        // so "210,5x297" is refused, and so is a negative number. Sides are not exchanged:
        // "297x210" is valid input but gives fpCustom.
        const char* Size;
        int ExitCode;
        const char* Out;
    } rows[] = {
        {"210x297", 0, "fpA4\n"},
        {"215.9X279.4", 0, "fpLetter\n"},
        {"297x210", 0, "fpCustom\n"},
        {"210.01x297", 0, "fpCustom\n"},
        {"210", 1, ""},
        {"210x", 1, ""},
        {"ax297", 1, ""},
        {"210,5x297", 1, ""},
        {"-1x297", 1, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Size);
        const TRun run = RunProgram(KolvexProgram(), {"papers", "--size", row.Size});
        EXPECT_EQ(run.ExitCode, row.ExitCode);
        // Compares the complete output, so a refused size must leave standard output empty and a
        // found one must print the name and a newline, nothing else.
        EXPECT_EQ(run.Out, row.Out);
        if (row.ExitCode != 0) {
            // A refusal is a single line on the error output. Exactly one newline is allowed, so a
            // usage text after the message would fail the test.
            EXPECT_EQ(std::count(run.Err.begin(), run.Err.end(), '\n'), 1) << run.Err;
            EXPECT_NE(run.Err.find("invalid size"), std::string::npos) << run.Err;
        }
    }
    // An unknown option is refused with a message of its own. Only a non-zero exit code is
    // required here, whereas the rows above demand exactly 1 for a bad size.
    const TRun bad = RunProgram(KolvexProgram(), {"papers", "--wide"});
    EXPECT_NE(bad.ExitCode, 0);
    EXPECT_NE(bad.Err.find("unknown option"), std::string::npos);
}

} // namespace

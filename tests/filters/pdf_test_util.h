// Helpers of the PDF tests: pages with every kind of object, exporting a store, and a reader of
// the cross-reference table that checks every offset.
#pragma once

#include "kolvex/filters/pdf/pdffilter.h"
#include "kolvex/metafile/storage.h"
#include "kolvex/metafile/surface.h"
#include "kolvex/platform/bitmap.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <regex>
#include <string>

namespace vq::pdftest {

inline std::shared_ptr<TVQGraphicSurface> NewPage(int32_t AWidth, int32_t AHeight) {
    auto page = std::make_shared<TVQGraphicSurface>();
    page->SetWidth(AWidth);
    page->SetHeight(AHeight);
    page->SetOrientation(AWidth > AHeight ? 2 : 1);
    return page;
}

// A checkerboard of four colours, so that flips and stretches show.
inline std::unique_ptr<TBitmap> Checker(int32_t ASize) {
    auto b = std::make_unique<TBitmap>(ASize, ASize);
    for (int32_t y = 0; y < ASize; ++y) {
        uint8_t* row = b->ScanLine(y);
        for (int32_t x = 0; x < ASize; ++x) {
            const bool left = x < ASize / 2, top = y < ASize / 2;
            row[4 * x + 0] = left ? 0 : 255;         // blue
            row[4 * x + 1] = top ? 200 : 40;         // green
            row[4 * x + 2] = left == top ? 220 : 30; // red
            row[4 * x + 3] = 255;
        }
    }
    return b;
}

// One page holding every kind of object, texts in a standard and a TrueType font, clipping.
inline void DrawEveryKind(TVQGraphicSurface& s, const std::string& ATitle) {
    s.GetFont().SetName("Arial");
    s.GetFont().SetSize(14);
    s.TextOut(60, 40, ATitle);
    s.GetPen().SetWidth(2);
    s.GetPen().SetColor(clBlue);
    s.GetBrush().SetColor(TColor(0x00C0FFC0));
    s.Rectangle(60, 100, 300, 220);
    s.GetBrush().SetStyle(bsClear);
    s.Rectangle(340, 100, 560, 220);
    s.GetBrush().SetStyle(bsSolid);
    s.GetBrush().SetColor(TColor(0x00FFC0C0));
    s.Ellipse(60, 260, 300, 380);
    s.Polygon({{340, 380}, {450, 260}, {560, 380}});
    s.GetPen().SetColor(clRed);
    s.Polyline({{60, 420}, {180, 480}, {300, 420}});
    s.MoveTo(340, 450);
    s.LineTo(560, 450);
    s.GetBrush().SetColor(TColor(0x00404040));
    s.FillRect(Rect(60, 520, 300, 560));
    s.SetPixels(400, 540, clBlack);
    const auto checker = Checker(40);
    s.StretchDraw(Rect(340, 500, 420, 580), checker.get());
    s.GetFont().SetName("Helvetica");
    s.GetFont().SetSize(12);
    s.GetBrush().SetStyle(bsClear);
    s.TextRectEx(Rect(60, 600, 300, 630), 60, 600, "Left text", mtaLeft, mtlTop, mtfWholeLine);
    s.TextRectEx(Rect(60, 640, 300, 670), 60, 640, "Right side", mtaRight, mtlTop, mtfWholeLine);
    s.TextRectEx(Rect(60, 680, 300, 710), 60, 680, "Centred", mtaCenter, mtlCenter, mtfWholeLine);
    s.SetClipRect(Rect(340, 600, 420, 700));
    s.GetBrush().SetStyle(bsSolid);
    s.GetBrush().SetColor(clGreen);
    s.FillRect(Rect(300, 580, 500, 720));
    s.ResetClipRect();
}

// The file the filter writes for AStore; fails the test when the export raises.
inline std::string Export(TVQGraphicStorage& AStore, const std::string& AFileName,
                          void (*ASetUp)(TVQPDFFilter&) = nullptr) {
    TVQPDFFilter filter;
    filter.SetShowProgress(false);
    filter.SetFileName(AFileName);
    if (ASetUp) ASetUp(filter);
    filter.FilterPages(&AStore);
    std::FILE* f = std::fopen(AFileName.c_str(), "rb");
    std::string bytes;
    if (!f) return bytes;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        bytes.append(buf, n);
    std::fclose(f);
    return bytes;
}

// The file's bytes with the creation date blanked (same length, so offsets stay).
inline std::string MaskDate(std::string AFile) {
    const size_t at = AFile.find("/CreationDate(D:");
    if (at != std::string::npos)
        for (size_t i = at + 16; i < AFile.size() && AFile[i] != ')'; ++i)
            AFile[i] = '0';
    return AFile;
}

// Checks the cross-reference table: 20-byte entries, each offset at its object's header line,
// every number from 1 on present once, startxref at the "xref" line.
inline void ExpectValidXRef(const std::string& AFile) {
    const size_t startxref = AFile.rfind("startxref\r\n");
    ASSERT_NE(startxref, std::string::npos);
    const long long xref = std::stoll(AFile.substr(startxref + 11));
    ASSERT_EQ(AFile.compare(static_cast<size_t>(xref), 6, "xref\r\n"), 0);
    size_t p = static_cast<size_t>(xref) + 6;
    ASSERT_EQ(AFile.compare(p, 2, "0 "), 0);
    const int count = std::stoi(AFile.substr(p + 2));
    p = AFile.find("\r\n", p) + 2;
    ASSERT_EQ(AFile.substr(p, 20), "0000000000 65535 f\r\n");
    p += 20;
    for (int n = 1; n < count; ++n, p += 20) {
        const std::string entry = AFile.substr(p, 20);
        ASSERT_EQ(entry.substr(10), " 00000 n\r\n") << "entry " << n;
        const size_t offset = std::stoull(entry.substr(0, 10));
        const std::string header = std::to_string(n) + " 0 obj";
        EXPECT_EQ(AFile.compare(offset, header.size(), header), 0) << "object " << n;
        size_t occurrences = 0;
        for (size_t at = AFile.find("\n" + header); at != std::string::npos;
             at = AFile.find("\n" + header, at + 1))
            ++occurrences;
        EXPECT_EQ(occurrences, 1u) << "object " << n;
    }
    EXPECT_EQ(AFile.compare(p, 7, "trailer"), 0);
}

// Runs a shell command; its standard output, and its exit code in ACode.
inline std::string RunTool(const std::string& ACommand, int& ACode) {
    std::string out;
    std::FILE* p = ::popen((ACommand + " 2>&1").c_str(), "r");
    if (!p) {
        ACode = -1;
        return out;
    }
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    const int status = ::pclose(p);
    ACode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

inline bool HaveTool(const char* AName) {
    int code = 0;
    RunTool(std::string("command -v ") + AName + " >/dev/null", code);
    return code == 0;
}

} // namespace vq::pdftest

// The settings of the draft printer filter: where the bytes go, which command table, how accents,
// images, outlines, fills, forms, pitches, styles and characters are printed.
#pragma once

#include "kolvex/platform/types.h"

namespace vq {

enum TVQDeviceKind { dkPrinter, dkPrinterPort, dkProgram, dkFileName };
enum TVQPrinterFamily { fmCustom, fmEpsonLike, fmESCP2 };
enum TVQDraftAccentMethod { amOverwrite, amTakeOut, amSustain };
enum TVQDraftEjectMethod { ejCompletePage, ejForceWithCode, ejLeavePage };
enum TVQDitheringMethod { dmNone, dmColorTable, dmErrorDiffusion };
enum TVQLineDrawMethod { ldNone, ldMinusAndPipe, ldGraphicCharset };
// Scoped: its fmNone would clash with the footer measuring's fmNone of the report pager.
enum class TVQFillArtMethod { fmNone, fmLetterX, fmGraphicCharset };
enum TVQFormSelection { fsNone, fsAccordingToOrientation, fs80Cols, fs132Cols };
enum TVQStretchCharWidth { scNone, scEnlargementsOnly, scShrinksOnly, scAlways };
enum TVQDraftTextDecoration { ddIncludeNone, ddIncludeAll, ddCustomized };
enum TVQDraftTextStyle { tsItalic, tsBold, tsUnderline };
using TVQDraftTextStyles = TSet<TVQDraftTextStyle>;
enum TVQCPPSelection {
    csAutomatic,
    csFixed5CPP,
    csFixed10CPP,
    csFixed12CPP,
    csFixed17CPP,
    csFixed20CPP
};
// The printer's character table for page text. cpSystem sends the recorded 8-bit text as it is
// (Windows-1252); the others map each character to the IBM PC code page and select that table
// at the start of the document.
enum class TVQDraftCodePage { cpSystem, cpPC437, cpPC850, cpPC858 };

} // namespace vq

// VQUtils: the small shared services of the library: the scratch bitmap for text measuring, the
// log file, hexadecimal image data, temporary files, token lists, file-dialog filters, point and
// rectangle geometry with rotation and scaling, and text justification by inserted blanks.
#pragma once

#include "platform/bitmap.h"
#include "platform/graphics.h"
#include "platform/types.h"

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace vq {

class TComponent;
class TField;
class TStream;

// Module globals. Both may be changed by the host at any time. Only the user-interface thread
// uses them, and no static initialiser of another module may read them.
// The directory for temporary files: the system's temporary directory after module start.
extern std::string TempDir;
// The log file, initially "vqib.log" in the process's current directory.
extern std::string LogFileName;

// ---- Bitmaps

// A new 32-bit bitmap owned by the caller (1 x 1 without arguments).
std::unique_ptr<TBitmap> NewBitmap();
std::unique_ptr<TBitmap> NewBitmap(int32_t width, int32_t height);
// The shared scratch bitmap, created 1 x 1 on first use and freed at module end. Callers set its
// size, font or canvas as they need and never free it.
TVQBitmap& NeedAuxBitmap();

// ---- Log file

// Appends "<short time>: <text>" and a line break to LogFileName, creating the file when needed.
// Best effort: it is called on failure paths, so it never throws.
void Log(const std::string& text) noexcept;
// Deletes LogFileName when it exists (at module start, so every run starts a fresh log).
void LogClear() noexcept;

// ---- Hexadecimal data

// Two upper-case hexadecimal digits, high nibble first.
std::string ByteToHex(uint8_t value);
// A byte from the first two characters (upper-cased); a character that is no hexadecimal digit
// (or is missing) counts as digit -1, and the result is taken modulo 256.
uint8_t HexToByte(std::string_view text);
// Bytes of a text read pair by pair; an odd last character is ignored.
std::string HexToBytes(std::string_view hex);
// Loads the shared scratch bitmap from hexadecimal bitmap data (a 32-bit byte count followed by a
// BMP file) and returns it; the caller copies it and must not free it. Damaged data raise
// EInvalidGraphic.
TVQBitmap& HexToBitmap(std::string_view hex);
// A graphic from hexadecimal data: a length byte n, a class name of n bytes ("TBitmap" or
// "TIcon", letter case ignored), then the graphic's stored data. Another class name, or a name
// longer than the data, gives none; damaged picture data raise the reader's error.
std::unique_ptr<TGraphic> HexToGraphic(std::string_view hex);

// ---- Releasing

// Frees the object (when there is one) and clears the reference.
template <typename T> void FreeObj(std::unique_ptr<T>& object) {
    object.reset();
}
template <typename T> void FreeObj(T*& object) {
    delete object;
    object = nullptr;
}
// Frees a memory block from std::malloc (when there is one) and clears the reference.
template <typename T> void FreePtr(T*& block) {
    std::free(block);
    block = nullptr;
}
template <typename T> void FreePtr(std::unique_ptr<T[]>& block) {
    block.reset();
}

// ---- Component names

// The class name without a leading "T" or "t", followed by 1 + the largest number that ends a
// name of the same start among the owner's components (letter case ignored).
std::string NewComponentName(const TComponent& component);

// ---- Temporary files

// Creates a new empty file TempDir/~qz<number>.tmp (exclusive create, so an existing file is
// never reused) and returns its name. Raises EFCreateError when the directory is not writable.
std::string GetTempFileName();
// The registry of temporary files that module end (and program exit) deletes.
void RegisterTempFile(const std::string& fileName);
// Removes the first entry equal to fileName, letter case ignored.
void UnregisterTempFile(const std::string& fileName);
// Deletes every registered file (failures ignored) and empties the registry.
void ClearTempFiles();

// ---- Token lists (fields separated by one delimiter, numbered from 1)

// Field index; empty when the text has fewer fields. A delimiter at the very end starts no field.
std::string Token(std::string_view text, int index, char delimiter = '|');
// The text with field index replaced by value; missing fields are appended empty.
std::string TokenListChanged(std::string_view text, int index, std::string_view value,
                             char delimiter = '|');

// ---- Work on the user-interface thread

// A self-freeing worker whose whole work runs on the user-interface thread: while FLoop is set
// and it has not been asked to stop, it calls FProc and then FMethod. Each round is one event of
// the application's event loop, so the interface stays responsive between rounds.
class TInternalThread : public std::enable_shared_from_this<TInternalThread> {
public:
    TInternalThread(std::function<void()> method, std::function<void()> proc, bool loop);
    // Asks the thread to stop after the current round.
    void Terminate() { FTerminated = true; }
    bool GetTerminated() const { return FTerminated; }
    void Start();

private:
    void Round();
    void Finish();

    std::function<void()> FMethod;
    std::function<void()> FProc;
    bool FLoop;
    bool FTerminated = false;
};

// Starts a self-freeing TInternalThread; the handle lets the host stop it and expires when the
// thread has ended. With loop false nothing is called (the loop condition is tested first).
std::weak_ptr<TInternalThread> ThreadIt(std::function<void()> method, bool loop);

// ---- File-dialog filters

// A non-empty extension without a leading "." gets one.
std::string FormatFileExt(std::string_view ext);
// filter + "|" (when filter is not empty) + "description (*.ext)|*.ext".
std::string AddFileFilter(std::string_view filter, std::string_view description,
                          std::string_view ext);
// The extension of the filter entry chosen by a dialog's 1-based filter index.
std::string GetFileFilterExt(std::string_view filter, int index);

// ---- Rectangles (right and bottom exclusive; margins are given as a rectangle of four widths)

inline int32_t RectWidth(const TRect& r) {
    return r.Right - r.Left;
}
inline int32_t RectHeight(const TRect& r) {
    return r.Bottom - r.Top;
}
// The rectangle moved so that its top-left corner is at.
TRect MoveRect(const TRect& r, TPoint at);
TRect ReduceRect(const TRect& r, const TRect& margins);
TRect DiffRect(const TRect& r, const TRect& margins);
TRect IncreaseRect(const TRect& r, const TRect& margins);
// The largest rectangle with the proportions of source inside target, at target's top-left
// corner or centred. An empty source gives an empty rectangle at target's top-left corner.
TRect ScaleRect(const TRect& source, const TRect& target, bool center);

// ---- Point arrays

// Smallest and largest coordinates (right and bottom are the largest coordinates themselves).
TRect PointsRect(const TPointArray& points);
// Width and height of PointsRect as X and Y.
TPoint PointsSize(const TPointArray& points);
// Turns the points about their rounded mean by angle degrees (counter-clockwise on screen).
void RotatePoints(TPointArray& points, double angle);
// Scales the points into rect keeping proportions, at rect's top-left corner.
void ScalePoints(TPointArray& points, const TRect& rect);
// Scales each axis on its own into rect.
void StretchPoints(TPointArray& points, const TRect& rect);
// Centres the points' bounds in rect.
void CenterPoints(TPointArray& points, const TRect& rect);

// ---- Rotated images and text

// Fills every pixel of dest (32 bits) with the source pixel that the rotation by angle degrees
// about the centres of both bitmaps brings there; outside the source, the source's top-left
// pixel is used. At multiples of 90 degrees this is an exact permutation of the source pixels.
void RotateBitmap(const TBitmap& source, TBitmap& dest, double angle);
// A new 32-bit bitmap holding source turned counter-clockwise by angle degrees, sized to the
// turned corner pixels, with the source's transparency settings. The caller owns it.
std::unique_ptr<TBitmap> RotatedBitmap(const TBitmap& source, double angle);
// Width and height (X, Y) of text in font on the scratch bitmap, of its bounds when turned.
TPoint TextBounds(const AnsiString& text, const TFont& font, double angle);

// ---- Justification

// Widens text by one space in the gap left of the word at the 1-based position, moving right to
// left and starting over at the end; the position is left at the widened gap's word end.
// False when no inner gap exists, the text is empty or the position is outside the text.
bool IterateJustification(AnsiString& text, int& position);

// Widens text with IterateJustification while text + " " measures no more than room. Stops when
// no blank can be added and when a widening does not increase the width (a blank of width 0).
// measure(const AnsiString&) answers a width in any unit.
template <typename Measure> void JustifyText(AnsiString& text, double room, Measure&& measure) {
    int position = static_cast<int>(text.size());
    double width = measure(text + ' ');
    while (width <= room) {
        if (!IterateJustification(text, position)) break;
        const double widened = measure(text + ' ');
        if (!(widened > width)) break;
        width = widened;
    }
}

// ---- Streams

// Writes the bytes of text (nothing for an empty text); ...Ln adds CR LF.
void StreamWrite(TStream& stream, const AnsiString& text);
void StreamWriteLn(TStream& stream, const AnsiString& text);

// ---- Data fields

// A memo or other large-object field without a text event handler gives its value as text; any
// other field its display text.
std::string SmartGetFieldDisplayText(TField& field);

} // namespace vq

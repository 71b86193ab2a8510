// BIFF8 records: the record identifiers the workbook writer uses, and the buffer that frames
// records (identifier, length, data) as the BIFF8 record format defines them. Knows nothing of
// the compound file that holds the stream.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vq {

namespace biff8 {

// Record identifiers, with their payloads (all integers little-endian).
constexpr uint16_t BOF = 0x0809;          // vers, dt, rupBuild, rupYear (16 each); bfh, sfo (32)
constexpr uint16_t EOF_ = 0x000A;         // empty
constexpr uint16_t INTERFACEHDR = 0x00E1; // code page (16)
constexpr uint16_t MMS = 0x00C1;          // two zero bytes
constexpr uint16_t INTERFACEEND = 0x00E2; // empty
constexpr uint16_t WRITEACCESS = 0x005C;  // user name as a counted string, padded to 112 bytes
constexpr uint16_t CODEPAGE = 0x0042;     // code page (16)
constexpr uint16_t DSF = 0x0161;          // 0 (16)
constexpr uint16_t EXCEL9FILE = 0x01C0;   // empty
constexpr uint16_t TABID = 0x013D;        // one sheet id (16) per sheet
constexpr uint16_t FNGROUPCOUNT = 0x009C; // function groups (16)
constexpr uint16_t WINDOWPROTECT = 0x0019, PROTECT = 0x0012, PASSWORD = 0x0013, PROT4REV = 0x01AF,
                   PROT4REVPASS = 0x01BC; // each a 16-bit flag or hash
constexpr uint16_t WINDOW1 = 0x003D;      // xWn, yWn, dxWn, dyWn, grbit, itabCur, itabFirst,
                                          // ctabSel, wTabRatio (16 each)
constexpr uint16_t BACKUP = 0x0040, HIDEOBJ = 0x008D, DATEMODE = 0x0022, PRECISION = 0x000E,
                   REFRESHALL = 0x01B7, BOOKBOOL = 0x00DA; // each 16 bits
constexpr uint16_t FONT = 0x0031;    // dyHeight, grbit, icv, bls, sss (16); uls, bFamily, bCharSet,
                                     // reserved (8); name: cch (8), option (8), characters
constexpr uint16_t FORMAT = 0x041E;  // ifmt (16); cch (16), option (8), characters
constexpr uint16_t XF = 0x00E0;      // 20 bytes: font, format, type, alignment, borders, colours
constexpr uint16_t PALETTE = 0x0092; // ccv (16); ccv x (red, green, blue, 0)
constexpr uint16_t STYLE = 0x0293;   // ixfe with the built-in flag (16); istyBuiltIn, iLevel (8)
constexpr uint16_t USESELFS = 0x0160;   // 16-bit flag
constexpr uint16_t BOUNDSHEET = 0x0085; // lbPlyPos (32); grbit (16); cch (8), option (8), title
constexpr uint16_t COUNTRY = 0x008C;    // iCountryDef, iCountryWinIni (16)
constexpr uint16_t SST = 0x00FC;        // cstTotal, cstUnique (32); strings
constexpr uint16_t CONTINUE = 0x003C;   // the rest of the record before it
constexpr uint16_t EXTSST = 0x00FF;     // Dsst (16); per bucket ib (32), cb (16), reserved (16)
constexpr uint16_t INDEX = 0x020B;      // reserved, rwMic, rwMac, reserved (32); DBCELL offsets
constexpr uint16_t CALCMODE = 0x000D, CALCCOUNT = 0x000C, REFMODE = 0x000F,
                   ITERATION = 0x0011; // each 16 bits
constexpr uint16_t DELTA = 0x0010;     // a double
constexpr uint16_t SAVERECALC = 0x005F, PRINTHEADERS = 0x002A, PRINTGRIDLINES = 0x002B,
                   GRIDSET = 0x0082;                   // each 16 bits
constexpr uint16_t GUTS = 0x0080;                      // eight zero bytes
constexpr uint16_t DEFAULTROWHEIGHT = 0x0225;          // grbit, miyRw (16)
constexpr uint16_t WSBOOL = 0x0081;                    // 16-bit flags
constexpr uint16_t HEADER = 0x0014, FOOTER = 0x0015;   // cch (16), option (8), characters
constexpr uint16_t HCENTER = 0x0083, VCENTER = 0x0084; // 16-bit flag
constexpr uint16_t LEFTMARGIN = 0x0026, RIGHTMARGIN = 0x0027, TOPMARGIN = 0x0028,
                   BOTTOMMARGIN = 0x0029; // inches as a double
constexpr uint16_t SETUP = 0x00A1;        // iPaperSize, iScale, iPageStart, iFitWidth, iFitHeight,
                                   // grbit, iRes, iVRes (16); numHdr, numFtr (double); iCopies
constexpr uint16_t DEFCOLWIDTH = 0x0055; // characters (16)
constexpr uint16_t COLINFO = 0x007D;     // colFirst, colLast, coldx, ixfe, grbit, reserved (16)
constexpr uint16_t DIMENSIONS = 0x0200;  // rwMic, rwMac (32); colMic, colMac, reserved (16)
constexpr uint16_t ROW = 0x0208;         // rw, colMic, colMac, miyRw, irwMac, reserved, grbit, ixfe
constexpr uint16_t NUMBER = 0x0203;      // rw, col, ixfe (16); the value (double)
constexpr uint16_t LABELSST = 0x00FD;    // rw, col, ixfe (16); isst (32)
constexpr uint16_t BLANK = 0x0201;       // rw, col, ixfe (16)
constexpr uint16_t MULBLANK = 0x00BE;    // rw, colFirst (16); ixfe (16) per column; colLast (16)
constexpr uint16_t DBCELL = 0x00D7;      // dbRtrw (32); one offset (16) per ROW of the block
constexpr uint16_t WINDOW2 = 0x023E;     // grbit, rwTop, colLeft (16); icvHdr (32); wScaleSLV,
                                         // wScaleNormal (16); reserved (32)
constexpr uint16_t SELECTION = 0x001D;   // pnn (8); rwAct, colAct, irefAct, cref (16); refs
constexpr uint16_t MERGE = 0x00E5;       // cmcs (16); rwFirst, rwLast, colFirst, colLast (16) each

// The most data bytes one record carries; what does not fit goes on in CONTINUE records.
constexpr size_t MaxRecordData = 8224;
// Areas one MERGE record carries.
constexpr size_t MaxMergeAreas = 1026;

} // namespace biff8

// A BIFF8 stream being built: records appended with their headers, fields patched in place.
class TVQBIFF8Buffer {
public:
    // Starts a record; its length is set by EndRecord.
    void BeginRecord(uint16_t AId);
    // Sets the open record's length; a record past biff8::MaxRecordData raises EXLSError.
    void EndRecord();
    // Bytes written into the open record so far.
    size_t RecordSize() const { return FBytes.size() - FRecordStart - 4; }
    // The open record's start (its header) in the stream.
    size_t RecordStart() const { return FRecordStart; }
    // A whole record of a 16-bit value.
    void Record16(uint16_t AId, uint16_t AValue);

    void U8(uint8_t v) { FBytes.push_back(static_cast<char>(v)); }
    void U16(uint16_t v);
    void U32(uint32_t v);
    void F64(double v);
    void Zeros(size_t n) { FBytes.append(n, '\0'); }
    void Units(std::u16string_view AUnits);
    void Append(std::string_view ABytes) { FBytes.append(ABytes); }
    void PatchU32(size_t AOffset, uint32_t v);

    size_t Size() const { return FBytes.size(); }
    const std::string& Bytes() const { return FBytes; }
    std::string& Bytes() { return FBytes; }

private:
    std::string FBytes;
    size_t FRecordStart = 0;
};

} // namespace vq

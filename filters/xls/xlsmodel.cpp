// The workbook model: ranges, sheets, columns, rows, and how new ranges settle against old ones.
#include "kolvex/filters/xls/xlsmodel.h"

#include "kolvex/platform/atomicfile.h"
#include "kolvex/platform/stringlist.h"
#include "kolvex/utils/consts.h"

#include <algorithm>
#include <cmath>

namespace vq {

namespace {

// Holds the workbook's contents between layout and writing: a workbook owns sheets, and a sheet
// owns columns, rows and ranges. Ranges point to fonts and formats interned in the workbook, or to
// the two constants here, so equal ones are shared and must outlive the ranges. A range is made by
// NewRange, filled in, passed through SolveConflicts and then stored by AddRange. FRowRanges lists
// the range numbers in each row, which lets conflicts be found without scanning the whole sheet.
const TVQXLSFont DefaultFont;
const std::string NoFormat;

// Keeps the first AMax characters of a UTF-8 text, never cutting a character.
std::string FirstCharacters(std::string_view AText, size_t AMax) {
    size_t count = 0, i = 0;
    for (; i < AText.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a character and are not counted. With AMax 1, a
        // two-byte character followed by "a" stops at the "a" and keeps both bytes.
        if ((static_cast<unsigned char>(AText[i]) & 0xC0) == 0x80) continue;
        if (count == AMax) break;
        ++count;
    }
    return std::string(AText.substr(0, i));
}

} // namespace

TVQXLSFont XLSFontFromMeta(const TVQMetaFont& AFont) {
    TVQXLSFont font;
    font.Name = AFont.GetName();
    const double ppi = AFont.GetPixelsPerInch() != 0 ? AFont.GetPixelsPerInch() : 96;
    // Scales the size from the font's own resolution to 96 pixels per inch: size 10 at 120 gives
    // 12.5, which lround takes to 13. A result of zero or less falls back to 10.
    font.Size = static_cast<int32_t>(std::lround(AFont.GetSize() * ppi / 96.0));
    if (font.Size <= 0) font.Size = 10;
    font.Color = AFont.GetColor();
    font.Style = AFont.GetStyle() & mfsAllStyles;
    font.Charset = AFont.GetCharset();
    font.Pitch = AFont.GetPitch() == mfpFixed ? 1 : AFont.GetPitch() == mfpVariable ? 2 : 0;
    return font;
}

// Empty sections leave out their code: left "Report" and right "2" give "&LReport&R2", and three
// empty texts give an empty string. The texts go in unchanged, so codes inside them pass through.
static std::string HeaderFooter(const std::string& L, const std::string& C, const std::string& R) {
    std::string text;
    if (!L.empty()) text += "&L" + L;
    if (!C.empty()) text += "&C" + C;
    if (!R.empty()) text += "&R" + R;
    return text;
}

std::string TVQXLSPageSetup::HeaderText() const {
    return HeaderFooter(LeftHeader, CenterHeader, RightHeader);
}

std::string TVQXLSPageSetup::FooterText() const {
    return HeaderFooter(LeftFooter, CenterFooter, RightFooter);
}

// Range

TVQXLSRange::TVQXLSRange(TVQXLSWorksheet* AWorksheet)
    : FWorksheet(AWorksheet), FFormat(&NoFormat), FFont(&DefaultFont) {}

// Stores the text, then derives type, number and format from it. Everything is reset first because
// SolveConflicts calls this again on a filled range. A format set earlier is lost, so SetFormat
// belongs after SetValue.
void TVQXLSRange::SetValue(const AnsiString& AText) {
    FValue.clear();
    FValue.reserve(AText.size());
    for (size_t i = 0; i < AText.size(); ++i) {
        // Drops the carriage return of a CR LF pair, leaving the line feed; a lone one stays.
        if (AText[i] == '\r' && i + 1 < AText.size() && AText[i + 1] == '\n') continue;
        FValue.push_back(AText[i]);
    }
    FDataType = ctString;
    FNumber = 0;
    TVQXLSWorkbook* book = FWorksheet->GetWorkbook();
    FFormat = &NoFormat;
    if (!book->GetFindValueCells()) return;
    TVQXLSDate date;
    // The number test comes first, so a text that passes both tests is stored as a number.
    if (XLSIsValue(FValue, book->GetValueSyntax(), FNumber)) {
        FDataType = ctNumber;
    } else if (XLSIsDate(FValue, book->GetValueSyntax(), date)) {
        FDataType = ctDate;
        // A date is kept as its serial number; the interned date format is what marks it as a date
        // for display.
        FNumber = date.Serial;
        FFormat = book->InternFormat(XLSDateFormat(book->GetValueSyntax()));
    }
}

void TVQXLSRange::SetFormat(const std::string& AFormat) {
    FFormat = AFormat.empty() ? &NoFormat : FWorksheet->GetWorkbook()->InternFormat(AFormat);
}

void TVQXLSRange::SetFont(const TVQXLSFont& AFont) {
    FFont = FWorksheet->GetWorkbook()->InternFont(AFont);
}

// Reading a range without decoration returns a shared plain one and allocates nothing. The
// non-const Decoration creates the range's own on first use, so call that one only to change
// something.
const TVQXLSCellDecoration& TVQXLSRange::GetDecoration() const {
    static const TVQXLSCellDecoration plain;
    return FDecoration ? *FDecoration : plain;
}

TVQXLSCellDecoration& TVQXLSRange::Decoration() {
    if (!FDecoration) FDecoration = std::make_unique<TVQXLSCellDecoration>();
    return *FDecoration;
}

// Worksheet

TVQXLSWorksheet::TVQXLSWorksheet(TVQXLSWorkbook* AWorkbook) : FWorkbook(AWorkbook) {}

void TVQXLSWorksheet::SetTitle(const std::string& AValue) {
    // Cuts first and trims second, so a blank left at the cut goes too.
    FTitle = std::string(TrimBlanks(FirstCharacters(AValue, XLSMaxTitleLength)));
}

int TVQXLSWorksheet::GetIndex() const {
    return FWorkbook->IndexOf(this);
}

// A negative bound means "not given": {-1, 5, -1, 5} extends the rows to include 5 and leaves the
// columns alone. A negative field is likewise unset and takes the first bound offered.
void TVQXLSWorksheet::Widen(const TVQXLSCellArea& AArea) {
    auto low = [](int32_t& field, int32_t v) {
        if (v >= 0 && (field < 0 || v < field)) field = v;
    };
    auto high = [](int32_t& field, int32_t v) {
        if (v >= 0 && v > field) field = v;
    };
    low(FCellArea.X0, AArea.X0);
    low(FCellArea.Y0, AArea.Y0);
    high(FCellArea.X1, AArea.X1);
    high(FCellArea.Y1, AArea.Y1);
}

// Finds an entry by index in a list sorted by FIndex, or inserts one at its sorted place. The new
// entry's start is the sum of the sizes before it, worked out once. Create entries in ascending
// order and set each size before creating the next.
template <class T>
static T* FindIndexed(std::vector<std::unique_ptr<T>>& AList, int32_t AIndex, bool ACreate,
                      int32_t T::*AStart, int32_t T::*ASize) {
    auto it =
        std::lower_bound(AList.begin(), AList.end(), AIndex,
                         [](const std::unique_ptr<T>& e, int32_t i) { return e->FIndex < i; });
    if (it != AList.end() && (*it)->FIndex == AIndex) return it->get();
    if (!ACreate) return nullptr;
    auto entry = std::make_unique<T>();
    entry->FIndex = AIndex;
    int32_t before = 0;
    for (auto e = AList.begin(); e != it; ++e)
        before += (*e).get()->*ASize;
    entry.get()->*AStart = before;
    // Entries are held through unique_ptr, so the returned pointer stays valid when later
    // insertions move the vector's elements.
    return AList.insert(it, std::move(entry))->get();
}

TVQXLSCol* TVQXLSWorksheet::FindCol(int32_t AIndex, bool ACreate) {
    // A first search without creation tells whether the column existed, so the used area is
    // widened just for a new one.
    const bool known = FindIndexed(FCols, AIndex, false, &TVQXLSCol::FX, &TVQXLSCol::FWidth);
    TVQXLSCol* col = FindIndexed(FCols, AIndex, ACreate, &TVQXLSCol::FX, &TVQXLSCol::FWidth);
    if (col && !known) Widen({AIndex, -1, AIndex, -1});
    return col;
}

TVQXLSRow* TVQXLSWorksheet::FindRow(int32_t AIndex, bool ACreate) {
    // Rows come in order; the last one is the usual answer.
    if (!FRows.empty() && FRows.back()->FIndex == AIndex) return FRows.back().get();
    // A row past the last one is appended directly, its top taken from the last row's top and
    // height. This avoids adding up all earlier heights for each new row. Rows in between go
    // through FindIndexed below.
    const bool append = ACreate && (FRows.empty() || FRows.back()->FIndex < AIndex);
    if (append) {
        auto row = std::make_unique<TVQXLSRow>();
        row->FIndex = AIndex;
        row->FY = FRows.empty() ? 0 : FRows.back()->FY + FRows.back()->FHeight;
        FRows.push_back(std::move(row));
        Widen({-1, AIndex, -1, AIndex});
        return FRows.back().get();
    }
    const bool known = FindIndexed(FRows, AIndex, false, &TVQXLSRow::FY, &TVQXLSRow::FHeight);
    TVQXLSRow* row = FindIndexed(FRows, AIndex, ACreate, &TVQXLSRow::FY, &TVQXLSRow::FHeight);
    if (row && !known) Widen({-1, AIndex, -1, AIndex});
    return row;
}

const TVQXLSRow* TVQXLSWorksheet::FindRow(int32_t AIndex) const {
    auto it = std::lower_bound(FRows.begin(), FRows.end(), AIndex,
                               [](const auto& e, int32_t i) { return e->FIndex < i; });
    return it != FRows.end() && (*it)->FIndex == AIndex ? it->get() : nullptr;
}

// The range knows its sheet but is not part of it until AddRange. Both corners are inclusive.
std::unique_ptr<TVQXLSRange> TVQXLSWorksheet::NewRange(int32_t X0, int32_t Y0, int32_t X1,
                                                       int32_t Y1) {
    auto range = std::make_unique<TVQXLSRange>(this);
    range->CellArea() = {X0, Y0, X1, Y1};
    return range;
}

TVQXLSRange& TVQXLSWorksheet::AddRange(std::unique_ptr<TVQXLSRange> ARange) {
    const TVQXLSCellArea& area = ARange->CellArea();
    Widen(area);
    // Ranges are known by their position in FRanges, so removing or reordering them would break
    // the row lists. Numbers are added in rising order, which keeps each row's list sorted.
    const auto index = static_cast<int32_t>(FRanges.size());
    // A range without rows is stored but not listed, so it never becomes a candidate in
    // SolveConflicts.
    if (area.Y0 >= 0) {
        if (FRowRanges.size() <= static_cast<size_t>(area.Y1)) FRowRanges.resize(area.Y1 + 1);
        for (int32_t r = area.Y0; r <= area.Y1; ++r)
            FRowRanges[static_cast<size_t>(r)].push_back(index);
    }
    // Moves the contents out of ARange; the area reference above must not be used after this.
    FRanges.push_back(std::move(*ARange));
    return FRanges.back();
}

const std::vector<int32_t>& TVQXLSWorksheet::RangesInRow(int32_t ARow) const {
    static const std::vector<int32_t> none;
    // Rows outside the lists give a shared empty vector, so callers need no range check.
    if (ARow < 0 || static_cast<size_t>(ARow) >= FRowRanges.size()) return none;
    return FRowRanges[static_cast<size_t>(ARow)];
}

// Shares the columns of two overlapping ranges out between them, each keeping only columns it
// had: the older one the left part and the newer the right, as near the middle of both as they
// allow; when the older one lies wholly at or right of the newer one's end, the other way round.
void TVQXLSWorksheet::Split(TVQXLSRange& AOlder, TVQXLSRange& ANewer) {
    TVQXLSCellArea& a = AOlder.CellArea();
    TVQXLSCellArea& b = ANewer.CellArea();
    const int32_t low = std::min(a.X0, b.X0), high = std::max(a.X1, b.X1);
    // For an older range 0 to 4 and a newer one 2 to 6, the cut is 6 / 2 - 1 = 2: the older keeps
    // 0 to 2 and the newer 3 to 6.
    const int32_t cut = std::max((low + high) / 2 - 1, low);
    TVQXLSCellArea& left = a.X0 < b.X1 ? a : b;
    TVQXLSCellArea& right = a.X0 < b.X1 ? b : a;
    // These limits leave both ranges at least one column and no gap between them. Two single cells
    // in the same column have no such cut; SolveConflicts joins them before it gets here.
    const int32_t from = std::max(left.X0, right.X0 - 1);
    const int32_t to = std::min(left.X1, right.X1 - 1);
    left.X1 = std::clamp(cut, from, to);
    right.X0 = left.X1 + 1;
}

// Settles a new range against the stored ones sharing its rows, newest first. Either side may lose
// columns, but rows do not change, so the row lists stay valid. Returns false when the text went
// into an older cell. Call it before AddRange, or the range would meet itself.
bool TVQXLSWorksheet::SolveConflicts(TVQXLSRange& ARange) {
    TVQXLSCellArea& n = ARange.CellArea();
    if (n.Y0 < 0) return true;
    std::vector<int32_t>& candidates = FCandidates;
    candidates.clear();
    for (int32_t r = n.Y0; r <= n.Y1; ++r) {
        const auto& inRow = RangesInRow(r);
        candidates.insert(candidates.end(), inRow.begin(), inRow.end());
    }
    // A range spanning several rows is collected once per row; a single row's list is already
    // sorted and free of repeats.
    if (n.Y0 != n.Y1) {
        std::sort(candidates.begin(), candidates.end());
        candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    }
    for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
        TVQXLSRange& old = FRanges[static_cast<size_t>(*it)];
        TVQXLSCellArea& e = old.CellArea();
        // Compares with the new range's current columns, which an earlier turn may have narrowed.
        if (e.X1 < n.X0 || e.X0 > n.X1) continue;
        // Neither can give up a column, so the texts are joined: "Total" and "42" become "Total
        // 42". The older cell keeps its font and rows, and SetValue works out its type afresh.
        if (e.X0 == e.X1 && n.X0 == n.X1) {
            AnsiString joined = old.GetValue();
            joined += ' ';
            joined += ARange.GetValue();
            old.SetValue(joined);
            if (ARange.FHorizontalAlignment == haRight) old.FHorizontalAlignment = haRight;
            return false;
        }
        const bool eLeft = old.FHorizontalAlignment == haLeft;
        const bool eRight = old.FHorizontalAlignment == haRight;
        const bool nLeft = ARange.FHorizontalAlignment == haLeft;
        const bool nRight = ARange.FHorizontalAlignment == haRight;
        // Equal starts cannot both be kept and fall through to Split.
        if (eLeft && nLeft && n.X0 != e.X0) {
            // Left-aligned texts keep their starts: the one starting first ends before the other.
            if (n.X0 > e.X0)
                e.X1 = n.X0 - 1;
            else
                n.X1 = e.X0 - 1;
        } else if (eRight && nRight && n.X1 < e.X1 && e.X0 > n.X0) {
            // The range lying further left gives up the shared columns: a new 0 to 4 against an
            // old 3 to 6 becomes 0 to 2. When one contains the other, Split decides.
            n.X1 = e.X0 - 1;
        } else if (eRight && nRight && n.X1 > e.X1 && n.X0 > e.X0) {
            e.X1 = n.X0 - 1;
        } else {
            Split(old, ARange);
        }
    }
    return true;
}

// Workbook

TVQXLSWorkbook::TVQXLSWorkbook() {
    SetUserName("KolvexReport (Open Source)");
}

TVQXLSWorkbook::~TVQXLSWorkbook() = default;

void TVQXLSWorkbook::SetUserName(const std::string& AValue) {
    // Trims before cutting, so the 66 characters are not spent on leading blanks.
    FUserName = FirstCharacters(TrimBlanks(AValue), 66);
}

TVQXLSWorksheet& TVQXLSWorkbook::NewSheet() {
    auto sheet = std::make_unique<TVQXLSWorksheet>(this);
    // The title is chosen before the sheet joins the list, so the first sheet gets number 1.
    sheet->SetTitle(NewSheetTitle());
    FSheets.push_back(std::move(sheet));
    return *FSheets.back();
}

int TVQXLSWorkbook::IndexOf(const TVQXLSWorksheet* ASheet) const {
    for (size_t i = 0; i < FSheets.size(); ++i)
        if (FSheets[i].get() == ASheet) return static_cast<int>(i);
    return -1;
}

void TVQXLSWorkbook::Clear() {
    // Sheets go first, as their ranges hold plain pointers into the font and format lists.
    FSheets.clear();
    // No range is left to point at them.
    FFonts.clear();
    FFormats.clear();
}

std::string TVQXLSWorkbook::NewSheetTitle() const {
    // Starts at the number the new sheet will have and counts up past titles in use. With three
    // sheets, one of them already titled with 4, the new one gets 5.
    for (size_t n = FSheets.size() + 1;; ++n) {
        const std::string title = LocaleStrings.LS_PageStr + std::to_string(n);
        const bool taken = std::any_of(FSheets.begin(), FSheets.end(), [&](const auto& s) {
            return SameText(s->GetTitle(), title);
        });
        if (!taken) return title;
    }
}

// Returns the stored font equal to AFont, adding it if there is none. Ranges keep the pointer, so
// the list must not move its elements as it grows, and a stored font must not be changed. The
// search runs from the newest, which is quick when neighbouring texts share a font.
const TVQXLSFont* TVQXLSWorkbook::InternFont(const TVQXLSFont& AFont) {
    for (auto it = FFonts.rbegin(); it != FFonts.rend(); ++it)
        if (*it == AFont) return &*it;
    FFonts.push_back(AFont);
    return &FFonts.back();
}

const std::string* TVQXLSWorkbook::InternFormat(const std::string& AFormat) {
    for (const std::string& f : FFormats)
        if (f == AFormat) return &f;
    FFormats.push_back(AFormat);
    return &FFormats.back();
}

void TVQXLSWorkbook::SaveToFile(const std::string& AFileName) const {
    TAtomicFileWriter out(AFileName);
    SaveToStream(out.Stream());
    // Reached only when SaveToStream has returned without throwing.
    out.Commit();
}

} // namespace vq

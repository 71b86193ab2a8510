// Ordered texts with name=value access.
#include "kolvex/platform/stringlist.h"

#include "kolvex/platform/exception.h"

namespace vq {

namespace {
// Works on plain ASCII ranges, so the result does not depend on the locale; 'A' (65) becomes 'a'
// (97), and bytes from 0x80 up pass through.
char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

// Gives the whole line when it has no "=", so callers that need a real name=value line must test
// for the "=" themselves.
std::string_view NameOf(std::string_view line) {
    auto eq = line.find('=');
    return eq == std::string_view::npos ? line : line.substr(0, eq);
}
} // namespace

bool SameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

std::string LowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = Lower(c);
    return out;
}

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

const std::string& TStringList::operator[](int index) const {
    if (index < 0 || index >= Count()) RaiseListIndexError(index);
    return FItems[static_cast<size_t>(index)];
}

void TStringList::Put(int index, const std::string& s) {
    // Counted before the index check, so a call that raises also advances the counter.
    ++FChangeCount;
    if (index < 0 || index >= Count()) RaiseListIndexError(index);
    FItems[static_cast<size_t>(index)] = s;
}

void TStringList::Insert(int index, const std::string& s) {
    ++FChangeCount;
    // An index equal to Count() is accepted here, unlike in Put and Delete, and appends.
    if (index < 0 || index > Count()) RaiseListIndexError(index);
    FItems.insert(FItems.begin() + index, s);
}

void TStringList::Delete(int index) {
    ++FChangeCount;
    if (index < 0 || index >= Count()) RaiseListIndexError(index);
    FItems.erase(FItems.begin() + index);
}

void TStringList::AddStrings(const TStringList& other) {
    ++FChangeCount;
    FItems.insert(FItems.end(), other.FItems.begin(), other.FItems.end());
}

int TStringList::IndexOf(std::string_view s) const {
    for (int i = 0; i < Count(); ++i)
        if (SameText(FItems[static_cast<size_t>(i)], s)) return i;
    return -1;
}

// A line without "=" has no name and gives an empty text, as does a line that starts with "=". The
// index check comes from operator[].
std::string TStringList::Names(int index) const {
    const std::string& line = (*this)[index];
    auto eq = line.find('=');
    return eq == std::string::npos ? std::string() : line.substr(0, eq);
}

std::string TStringList::ValueFromIndex(int index) const {
    const std::string& line = (*this)[index];
    auto eq = line.find('=');
    // Only the first "=" splits, so "a=b=c" gives "b=c".
    return eq == std::string::npos ? std::string() : line.substr(eq + 1);
}

int TStringList::IndexOfName(std::string_view name) const {
    for (int i = 0; i < Count(); ++i) {
        const std::string& line = FItems[static_cast<size_t>(i)];
        // Without the test for "=", a bare line "debug" would match the name "debug", because
        // NameOf returns such a line whole.
        if (line.find('=') != std::string::npos && SameText(NameOf(line), name)) return i;
    }
    return -1;
}

std::string TStringList::GetValue(std::string_view name) const {
    int i = IndexOfName(name);
    // An empty result can mean either a missing name or a line "name=" with nothing after it;
    // IndexOfName tells them apart.
    return i < 0 ? std::string() : ValueFromIndex(i);
}

void TStringList::SetValue(std::string_view name, std::string_view value) {
    ++FChangeCount;
    if (value.empty()) {
        // Runs from the end so that erasing an entry does not shift the ones still to be visited.
        for (int i = Count() - 1; i >= 0; --i) {
            const std::string& line = FItems[static_cast<size_t>(i)];
            if (line.find('=') != std::string::npos && SameText(NameOf(line), name))
                FItems.erase(FItems.begin() + i);
        }
        return;
    }
    std::string line;
    line.reserve(name.size() + 1 + value.size());
    line.append(name).append("=").append(value);
    int i = IndexOfName(name);
    if (i < 0)
        FItems.push_back(std::move(line));
    else
        FItems[static_cast<size_t>(i)] = std::move(line);
}

std::string TStringList::GetText() const {
    std::string text;
    for (const auto& line : FItems)
        text.append(line).append("\r\n");
    return text;
}

void TStringList::SetText(std::string_view text) {
    ++FChangeCount;
    FItems.clear();
    size_t start = 0;
    // The loop ends once start reaches the end of the text, so a final line break adds no empty
    // entry and the output of GetText splits back into the same lines, provided no entry contains
    // a break itself.
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            FItems.emplace_back(text.substr(start));
            break;
        }
        FItems.emplace_back(text.substr(start, end - start));
        // CR LF is skipped as one break. In "a\r\n\r\nb" start goes from 0 to 3 to 5, giving "a",
        // an empty entry and "b".
        start =
            end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
    }
}

} // namespace vq

// An ordered list of texts with name=value access, as macro lists and option lists use it.
// Name look-ups ignore ASCII letter case.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vq {

bool SameText(std::string_view a, std::string_view b);
// The text with ASCII letters lower-cased (other bytes unchanged), as look-up keys use it.
std::string LowerAscii(std::string_view s);
// The text without leading and trailing blanks and tabs.
std::string_view TrimBlanks(std::string_view s);

class TStringList {
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    bool Empty() const { return FItems.empty(); }
    // Index errors raise EListError.
    const std::string& operator[](int index) const;
    void Put(int index, const std::string& s);
    void Add(const std::string& s) {
        FItems.push_back(s);
        ++FChangeCount;
    }
    void Insert(int index, const std::string& s);
    void Delete(int index);
    void Clear() {
        FItems.clear();
        ++FChangeCount;
    }
    void Assign(const TStringList& other) {
        FItems = other.FItems;
        ++FChangeCount;
    }
    void AddStrings(const TStringList& other);
    // Index of the first entry equal to s (letter case ignored), or -1.
    int IndexOf(std::string_view s) const;

    // name=value lines: the name is what stands before the first "=".
    std::string Names(int index) const;
    std::string ValueFromIndex(int index) const;
    int IndexOfName(std::string_view name) const;
    // The value of the first line with that name, or empty.
    std::string GetValue(std::string_view name) const;
    // Replaces the first line with that name, or appends name=value; an empty value removes
    // every line with that name.
    void SetValue(std::string_view name, std::string_view value);

    // The lines, each followed by CR LF; SetText splits on CR LF, LF or CR.
    std::string GetText() const;
    void SetText(std::string_view text);

    const std::vector<std::string>& Items() const { return FItems; }
    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }
    friend bool operator==(const TStringList& a, const TStringList& b) {
        return a.FItems == b.FItems;
    }
    // Advances on every change, so a user of an index into the list can tell it still holds.
    uint32_t ChangeCount() const { return FChangeCount; }

private:
    std::vector<std::string> FItems;
    uint32_t FChangeCount = 0;
};

} // namespace vq

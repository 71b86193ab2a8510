// Command tables and the code syntax of their values.
#include "kolvex/filters/draft/draftcommands.h"

#include "kolvex/utils/tokens.h"

#include <charconv>

namespace vq {

// Holds the built-in printer commands as NAME=CODES text and turns such codes into the bytes a
// printer receives. PrintCode finds a command by name and passes its value to Codes, which works
// through the comma-separated fields and appends the bytes of each. CheckCommands runs the same
// translation over a whole table and drops the result, so both accept exactly the same syntax. A
// field that cannot be read ends in BadField, which throws.
void GetProgrammingCodes(TVQPrinterFamily AFamily, TStringList& AList) {
    if (AFamily == fmCustom) return;
    // The ESC/P codes shared by the 9-pin and the 24-pin printers.
    static const char* const kEpson[] = {
        "CR=13",
        "LF=10",
        "BS=8",
        "FF=12",
        "Reset=27,'@',27,'x0'",
        "MicroOn=27,'A',#",
        "MicroOff=27,'2'",
        "Space=32",
        "CPP10=27,'P',18",
        "CPP12=27,'M',18",
        "CPP17=27,'P',15",
        "CPP20=27,'M',15",
        "ExpandOn=27,'W',1",
        "ExpandOff=27,'W',0",
        "BoldOn=27,'G'",
        "BoldOff=27,'H'",
        "ItalicOn=27,'4'",
        "ItalicOff=27,'5'",
        "UnderlineOn=27,'-1'",
        "UnderlineOff=27,'-0'",
        "RAW=27,'L',#l,#h",
        // ESC ( t assigns a code page to character table 1, ESC t 1 selects that table.
        "CodePage437=27,'(','t',3,0,1,1,0,27,'t',1",
        "CodePage850=27,'(','t',3,0,1,3,0,27,'t',1",
        "CodePage858=27,'(','t',3,0,1,13,0,27,'t',1",
    };
    // The ESC/P 2 replacement below looks up MicroOn by name, so it has to come after this loop
    // has added the entry.
    for (const char* line : kEpson)
        AList.Add(line);
    // ESC/P 2 feeds in 1/360 inch (ESC +) where ESC/P feeds in 1/72 inch (ESC A).
    if (AFamily == fmESCP2) AList.Put(AList.IndexOfName("MicroOn"), "MicroOn=27,'+',#");
}

namespace {

[[noreturn]] void BadField(const std::string& AName, const std::string& AField) {
    throw EDraftCommandError("printer command \"" + AName + "\": \"" + AField +
                             "\" is not a code (a number from 0 to 255, 'text', #, #l, #h or $)");
}

// One byte's value: decimal, or hexadecimal after "$".
bool ByteValue(const std::string& AField, int& AValue) {
    // "$1B" and "27" both give 27. A lone "$" has no digits and fails here, but Codes takes it as
    // the parameter field before it gets this far. The end test refuses trailing characters as in
    // "12x", and the range test refuses 256 and negative numbers.
    const bool hex = !AField.empty() && AField[0] == '$';
    const char* first = AField.data() + (hex ? 1 : 0);
    const char* last = AField.data() + AField.size();
    if (first == last) return false;
    const auto [end, ec] = std::from_chars(first, last, AValue, hex ? 16 : 10);
    return ec == std::errc() && end == last && AValue >= 0 && AValue <= 255;
}

std::string Codes(const std::string& AName, const std::string& AValue, int AParam) {
    std::string out;
    for (int i = 1;; ++i) {
        const std::string field = Token(AValue, i, ',');
        if (field.empty()) break;
        if (field.size() >= 2 && field.front() == '\'' && field.back() == '\'') {
            out += field.substr(1, field.size() - 2);
        } else if (field == "#") {
            out += static_cast<char>(AParam & 0xFF);
        } else if (field == "#l" || field == "#L") {
            // With a parameter of 600, #l gives 88 and #h gives 2, since 2 * 256 + 88 = 600. The
            // "RAW" command sends its count this way, low byte first.
            out += static_cast<char>(AParam % 256);
        } else if (field == "#h" || field == "#H") {
            out += static_cast<char>((AParam / 256) & 0xFF);
        } else if (field == "$") {
            out += std::to_string(AParam);
        } else {
            int value = 0;
            if (!ByteValue(field, value)) BadField(AName, field);
            out += static_cast<char>(value);
        }
    }
    return out;
}

} // namespace

std::string PrintCode(const TStringList& ACommands, const std::string& AName, int AParam) {
    const int index = ACommands.IndexOfName(AName);
    if (index < 0) return {};
    return Codes(AName, ACommands.ValueFromIndex(index), AParam);
}

void CheckCommands(const TStringList& ACommands) {
    // Lines without "=" are no commands and are passed over. The parameter 0 is enough for the
    // check, because the parameter fields accept any number and only the other fields can be
    // wrong.
    for (int i = 0; i < ACommands.Count(); ++i) {
        if (ACommands[i].find('=') == std::string::npos) continue;
        Codes(ACommands.Names(i), ACommands.ValueFromIndex(i), 0);
    }
}

} // namespace vq

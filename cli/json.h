// JSON output of the kolvex commands: strings escaped with their UTF-8 checked, numbers written
// without the user's locale, and a small writer that places the commas.
#pragma once

#include "kolvex/utils/jsontext.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vq::cli {

// Quoted JSON strings, as definition files write them too (utils/jsontext.h).
using vq::AppendJsonString;
using vq::JsonString;
// Text for a terminal, unquoted: tab and line breaks as \t, \n, \r, every other control
// character (C0, DEL, C1) as \u00XX like a JSON string, bytes that are no valid UTF-8 as U+FFFD.
void AppendTerminalText(std::string& out, std::string_view utf8);
// Shortest round-trip form (std::to_chars).
std::string JsonNumber(double value);
std::string JsonInt(int64_t value);

class TJsonWriter {
public:
    void BeginObject() { Open('{'); }
    void EndObject() { Close('}'); }
    void BeginArray() { Open('['); }
    void EndArray() { Close(']'); }
    void Key(std::string_view name);
    void String(std::string_view utf8);
    // Windows-1252 bytes (such as the tag of image data), made UTF-8.
    void Ansi(std::string_view ansi);
    void Int(int64_t value);
    void Bool(bool value);
    void Null();
    std::string& Buffer() { return FOut; }

private:
    void Open(char c);
    void Close(char c);
    void Separate();

    std::string FOut;
    std::vector<bool> FFirst;
    bool FAfterKey = false;
};

} // namespace vq::cli

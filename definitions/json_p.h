// A small JSON reader and writer for definition files (RFC 8259). Unlike a general document
// model it keeps members in the order written, refuses a member name given twice and keeps
// each number's own text, so that integers keep every digit and errors point at a line and
// column.
#pragma once

#include "kolvex/platform/exception.h"
#include "kolvex/utils/jsontext.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vq::definitions {

class EJsonError : public Exception {
public:
    EJsonError(int line, int column, const std::string& message)
        : Exception(message), Line(line), Column(column) {}
    int Line;
    int Column;
};

enum TJsonKind { jkNull, jkBoolean, jkNumber, jkString, jkArray, jkObject };

struct TJsonMember;

struct TJsonValue {
    TJsonKind Kind = jkNull;
    bool Boolean = false;
    // A string's content (UTF-8), or a number's text as written.
    std::string Text;
    std::vector<TJsonValue> Items;
    std::vector<TJsonMember> Members;
    // Where the value starts, 1-based.
    int Line = 0;
    int Column = 0;

    // The member of that name (exact), or none.
    const TJsonValue* Find(std::string_view name) const;
    // A number without fraction or exponent.
    bool IsInteger() const;
};

// A member of an object: its name and value.
struct TJsonMember {
    TJsonMember(std::string name, TJsonValue value)
        : first(std::move(name)), second(std::move(value)) {}
    std::string first;
    TJsonValue second;
};

// "an object", "a string", ... for messages.
const char* JsonKindName(TJsonKind kind);

// Parses one JSON text; EJsonError with the position of the fault. Nesting deeper than 256
// levels is refused rather than exhausting the stack.
TJsonValue ParseJson(std::string_view text);

// Writing: objects and arrays are laid out with two-blank indents; an object or array of
// scalars that fits a short line stays on one line.
class TJsonWriter {
public:
    static TJsonValue Object() { return Make(jkObject); }
    static TJsonValue Array() { return Make(jkArray); }
    static TJsonValue String(std::string text);
    static TJsonValue Number(std::string text);
    static TJsonValue Boolean(bool value);
    static std::string Write(const TJsonValue& value);

private:
    static TJsonValue Make(TJsonKind kind) {
        TJsonValue v;
        v.Kind = kind;
        return v;
    }
};

// Quoted JSON strings, as the commands write them too (utils/jsontext.h).
using vq::AppendJsonString;

} // namespace vq::definitions

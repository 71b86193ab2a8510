// The JSON reader and writer of definition files.
#include "kolvex/definitions/json_p.h"
#include "kolvex/platform/ansi.h"

#include <cstdint>
#include <tuple>

namespace vq::definitions {

namespace {

// Turns JSON text into a tree of TJsonValue and such a tree back into laid-out text. ParseJson
// runs a recursive descent parser over the text: Value reads one value and calls itself for items
// and members, while a shared position and line start let each value and error carry its line and
// column. Writing goes the other way through WriteValue, which tries WriteInline first and breaks
// an object or array over several lines when that declines. Numbers stay text in both directions,
// so nothing is rounded.
constexpr int kMaxDepth = 256;

// Good for one pass: the position only moves forward over a whole document, and a failure leaves
// by exception. The parser holds a view, so the text must outlive it.
class TParser {
public:
    explicit TParser(std::string_view text) : FText(text) {}

    // Blanks are skipped on both sides of the single top-level value, so a trailing newline is
    // accepted but a second value is an error.
    TJsonValue Document() {
        SkipBlanks();
        TJsonValue v = Value(0);
        SkipBlanks();
        if (FPos < FText.size()) Fail("unexpected text after the end of the document");
        return v;
    }

private:
    [[noreturn]] void Fail(const std::string& message) const { Fail(FLine, Column(), message); }
    [[noreturn]] static void Fail(int line, int column, const std::string& message) {
        throw EJsonError(line, column, message);
    }
    // Counts bytes from the start of the line, 1-based, so a character of two UTF-8 bytes moves
    // the column by two.
    int Column() const { return static_cast<int>(FPos - FLineStart) + 1; }
    bool AtEnd() const { return FPos >= FText.size(); }
    // Must not be called at the end of the text; callers test AtEnd first or already know that a
    // character is there.
    char Peek() const { return FText[FPos]; }

    // The one place that advances the line count. A carriage return is an ordinary blank, so CR LF
    // counts as one line break.
    void SkipBlanks() {
        while (!AtEnd()) {
            const char c = Peek();
            if (c == '\n') {
                ++FPos;
                ++FLine;
                FLineStart = FPos;
            } else if (c == ' ' || c == '\t' || c == '\r') {
                ++FPos;
            } else {
                break;
            }
        }
    }

    // What stands at the current position, for messages.
    std::string Found() const {
        if (AtEnd()) return "the end of the text";
        const unsigned char c = static_cast<unsigned char>(Peek());
        // Bytes outside printable ASCII are named by number, since a single byte of a UTF-8
        // sequence would garble the message.
        if (c < 0x20 || c >= 0x7F) return "a character of code " + std::to_string(c);
        return std::string("'") + static_cast<char>(c) + "'";
    }

    // Expects blanks to be skipped already, so that the recorded position is that of the value
    // itself, and stops right behind the value. What follows is checked by the caller.
    TJsonValue Value(int depth) {
        // The document is at depth 0 and each item or member value is one deeper, so a value at
        // depth 256 is still read and one at 257 is refused.
        if (depth > kMaxDepth) Fail("nesting deeper than " + std::to_string(kMaxDepth) + " levels");
        TJsonValue v;
        v.Line = FLine;
        v.Column = Column();
        if (AtEnd()) Fail("expected a value, found the end of the text");
        const char c = Peek();
        if (c == '{') {
            v.Kind = jkObject;
            ++FPos;
            SkipBlanks();
            // The empty object is handled before the loop because the loop insists on a member
            // name. For the same reason a comma before the closing brace is an error.
            if (!AtEnd() && Peek() == '}') {
                ++FPos;
                return v;
            }
            for (;;) {
                SkipBlanks();
                if (AtEnd() || Peek() != '"')
                    Fail("expected a member name in quotes, found " + Found());
                // Kept from before the name is read, so that a duplicate is reported where the
                // name starts and not behind it.
                const int line = FLine, column = Column();
                std::string name = StringBody();
                for (const auto& m : v.Members)
                    if (m.first == name) Fail(line, column, "member \"" + name + "\" given twice");
                SkipBlanks();
                if (AtEnd() || Peek() != ':')
                    Fail("expected ':' after a member name, found " + Found());
                ++FPos;
                SkipBlanks();
                // The recursive call finishes before the member is added, so v.Members holds
                // complete members only.
                v.Members.emplace_back(std::move(name), Value(depth + 1));
                SkipBlanks();
                if (!AtEnd() && Peek() == ',') {
                    ++FPos;
                    continue;
                }
                if (!AtEnd() && Peek() == '}') {
                    ++FPos;
                    return v;
                }
                Fail("expected ',' or '}' after a member, found " + Found());
            }
        }
        if (c == '[') {
            v.Kind = jkArray;
            ++FPos;
            SkipBlanks();
            if (!AtEnd() && Peek() == ']') {
                ++FPos;
                return v;
            }
            for (;;) {
                SkipBlanks();
                // After a comma a value must follow: in [1,] this call meets the bracket and
                // fails.
                v.Items.push_back(Value(depth + 1));
                SkipBlanks();
                if (!AtEnd() && Peek() == ',') {
                    ++FPos;
                    continue;
                }
                if (!AtEnd() && Peek() == ']') {
                    ++FPos;
                    return v;
                }
                Fail("expected ',' or ']' after an array item, found " + Found());
            }
        }
        if (c == '"') {
            v.Kind = jkString;
            v.Text = StringBody();
            return v;
        }
        if (c == '-' || (c >= '0' && c <= '9')) {
            v.Kind = jkNumber;
            v.Text = NumberText();
            return v;
        }
        // Only the word itself is matched. In "truex" the value true is read and the caller then
        // rejects the x, as it is neither a separator nor a closing bracket.
        for (const auto& [word, kind, value] :
             {std::tuple{"true", jkBoolean, true}, std::tuple{"false", jkBoolean, false},
              std::tuple{"null", jkNull, false}}) {
            if (FText.substr(FPos, std::string_view(word).size()) == word) {
                FPos += std::string_view(word).size();
                v.Kind = kind;
                v.Boolean = value;
                return v;
            }
        }
        Fail("expected a value, found " + Found());
    }

    // Checks the form of the number and returns its characters unconverted, so neither size nor
    // precision is limited here.
    std::string NumberText() {
        const size_t start = FPos;
        // Returns how many digits it passed; zero tells the callers below that a required digit is
        // missing.
        auto digits = [&] {
            const size_t from = FPos;
            while (!AtEnd() && Peek() >= '0' && Peek() <= '9')
                ++FPos;
            return FPos - from;
        };
        if (Peek() == '-') ++FPos;
        const size_t intStart = FPos;
        const size_t n = digits();
        if (n == 0) Fail("expected digits in a number, found " + Found());
        // 0 and 0.5 pass because their integer part is one digit long; 01 is refused. In -01 the
        // column is that of the 0, not of the sign.
        if (n > 1 && FText[intStart] == '0')
            Fail(FLine, static_cast<int>(intStart - FLineStart) + 1,
                 "a number must not start with 0");
        if (!AtEnd() && Peek() == '.') {
            ++FPos;
            if (digits() == 0) Fail("expected digits after the decimal point, found " + Found());
        }
        if (!AtEnd() && (Peek() == 'e' || Peek() == 'E')) {
            ++FPos;
            if (!AtEnd() && (Peek() == '+' || Peek() == '-')) ++FPos;
            if (digits() == 0) Fail("expected digits in the exponent, found " + Found());
        }
        return std::string(FText.substr(start, FPos - start));
    }

    uint32_t Hex4() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            if (AtEnd()) Fail("expected four hexadecimal digits after \\u");
            const char c = Peek();
            int d;
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
            else
                Fail("expected four hexadecimal digits after \\u, found " + Found());
            v = v * 16 + static_cast<uint32_t>(d);
            ++FPos;
        }
        return v;
    }

    // The content of the string starting at the opening quote.
    std::string StringBody() {
        // An unclosed string is reported at its opening quote, since the end of the text would say
        // little about where it began.
        const int line = FLine, column = Column();
        ++FPos;
        std::string out;
        for (;;) {
            if (AtEnd()) Fail(line, column, "string not closed");
            const char c = Peek();
            if (c == '"') {
                ++FPos;
                return out;
            }
            // This also refuses a raw line break, so a string never spans lines and the line count
            // needs no care here. Without the cast, UTF-8 bytes would be negative where char is
            // signed and would be taken for control characters.
            if (static_cast<unsigned char>(c) < 0x20)
                Fail("a control character inside a string must be written as an escape");
            if (c != '\\') {
                out += c;
                ++FPos;
                continue;
            }
            ++FPos;
            if (AtEnd()) Fail(line, column, "string not closed");
            const char e = Peek();
            ++FPos;
            switch (e) {
            case '"':
            case '\\':
            case '/':
                out += e;
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                uint32_t cp = Hex4();
                if (cp >= 0xD800 && cp < 0xDC00) {
                    // At the end of the text substr gives a shorter view, so a cut-off pair fails
                    // here without reading past the end.
                    if (FText.substr(FPos, 2) != "\\u")
                        Fail("a high surrogate must be followed by a low one");
                    FPos += 2;
                    const uint32_t low = Hex4();
                    if (low < 0xDC00 || low >= 0xE000)
                        Fail("a high surrogate must be followed by a low one");
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                } else if (cp >= 0xDC00 && cp < 0xE000) {
                    Fail("a low surrogate without a high one");
                }
                AppendUtf8(out, cp);
                break;
            }
            default:
                // Steps back to the backslash so that the column points at the escape.
                FPos -= 2;
                Fail("unknown escape \\" + std::string(1, e));
            }
        }
    }

    std::string_view FText;
    size_t FPos = 0;
    int FLine = 1;
    size_t FLineStart = 0;
};

bool IsScalar(const TJsonValue& v) {
    return v.Kind != jkArray && v.Kind != jkObject;
}

// A scalar or an array of scalars ("Style": ["fsBold"]) may stand inside a one-line object.
bool IsFlat(const TJsonValue& v) {
    if (v.Kind == jkObject) return false;
    for (const TJsonValue& item : v.Items)
        if (!IsScalar(item)) return false;
    return true;
}

// Declared ahead because WriteInline and WriteValue call each other.
void WriteValue(std::string& out, const TJsonValue& v, int indent);

// An object or array of scalars that fits in a line is written on it.
bool WriteInline(std::string& out, const TJsonValue& v, int indent) {
    // Built apart from out, so that returning false leaves out untouched and WriteValue can start
    // over in the long form.
    std::string line;
    if (v.Kind == jkObject) {
        line += '{';
        for (size_t i = 0; i < v.Members.size(); ++i) {
            // An object inside an object forces the long form, however short it is.
            if (!IsFlat(v.Members[i].second)) return false;
            if (i) line += ", ";
            AppendJsonString(line, v.Members[i].first);
            line += ": ";
            const TJsonValue& member = v.Members[i].second;
            if (IsScalar(member))
                WriteValue(line, member, 0);
            else if (!WriteInline(line, member, 0))
                return false;
        }
        line += '}';
    } else {
        line += '[';
        for (size_t i = 0; i < v.Items.size(); ++i) {
            // Likewise an array that holds arrays or objects gets a line for each item.
            if (!IsScalar(v.Items[i])) return false;
            if (i) line += ", ";
            WriteValue(line, v.Items[i], 0);
        }
        line += ']';
    }
    // At indent 4 a text of 96 bytes still fits and one of 97 does not.
    if (indent + line.size() > 100) return false;
    out += line;
    return true;
}

// The text before the value, be it padding or a member name, is already in out. indent is that of
// the line the value starts on; the closing bracket returns to it and the contents stand two
// further in.
void WriteValue(std::string& out, const TJsonValue& v, int indent) {
    switch (v.Kind) {
    case jkNull:
        out += "null";
        return;
    case jkBoolean:
        out += v.Boolean ? "true" : "false";
        return;
    case jkNumber:
        // Written as stored, so a parsed 1.50 comes out as 1.50 again.
        out += v.Text;
        return;
    case jkString:
        AppendJsonString(out, v.Text);
        return;
    case jkArray:
    case jkObject:
        break;
    }
    const bool object = v.Kind == jkObject;
    const size_t count = object ? v.Members.size() : v.Items.size();
    if (count == 0) {
        out += object ? "{}" : "[]";
        return;
    }
    if (WriteInline(out, v, indent)) return;
    out += object ? '{' : '[';
    const std::string pad(static_cast<size_t>(indent + 2), ' ');
    for (size_t i = 0; i < count; ++i) {
        // The comma goes before each entry but the first, which leaves none behind the last.
        out += i ? ",\n" : "\n";
        out += pad;
        if (object) {
            AppendJsonString(out, v.Members[i].first);
            out += ": ";
            WriteValue(out, v.Members[i].second, indent + 2);
        } else {
            WriteValue(out, v.Items[i], indent + 2);
        }
    }
    out += '\n';
    out.append(static_cast<size_t>(indent), ' ');
    out += object ? '}' : ']';
}

} // namespace

// Anything but an object has no members and gives nullptr. The pointer leads into Members, so it
// holds only while that vector is unchanged.
const TJsonValue* TJsonValue::Find(std::string_view name) const {
    for (const auto& m : Members)
        if (m.first == name) return &m.second;
    return nullptr;
}

// Judges the spelling, not the value: -3 is an integer, 1.0 and 1e3 are not. The range is not
// checked, so converting the text can still overflow.
bool TJsonValue::IsInteger() const {
    return Kind == jkNumber && Text.find_first_of(".eE") == std::string::npos;
}

const char* JsonKindName(TJsonKind kind) {
    switch (kind) {
    case jkNull:
        return "null";
    case jkBoolean:
        return "a Boolean";
    case jkNumber:
        return "a number";
    case jkString:
        return "a string";
    case jkArray:
        return "an array";
    case jkObject:
        return "an object";
    }
    // Reached only by a value outside the enumeration; the switch has no default.
    return "a value";
}

// The result owns its strings, so the text is needed only during the call. Columns on the first
// line count from behind the mark.
TJsonValue ParseJson(std::string_view text) {
    // A byte order mark some editors write is not part of the text.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    return TParser(text).Document();
}

TJsonValue TJsonWriter::String(std::string text) {
    TJsonValue v = Make(jkString);
    v.Text = std::move(text);
    return v;
}

// The text is written without quotes or checks, so it must already be a valid JSON number. Values
// made by this class keep Line and Column at 0.
TJsonValue TJsonWriter::Number(std::string text) {
    TJsonValue v = Make(jkNumber);
    v.Text = std::move(text);
    return v;
}

TJsonValue TJsonWriter::Boolean(bool value) {
    TJsonValue v = Make(jkBoolean);
    v.Boolean = value;
    return v;
}

// Starts at indent 0 and ends the text with a line break.
std::string TJsonWriter::Write(const TJsonValue& value) {
    std::string out;
    WriteValue(out, value, 0);
    out += '\n';
    return out;
}

} // namespace vq::definitions

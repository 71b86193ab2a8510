// The table-driven reader of command lines.
#include "kolvex/cli/options.h"

#include <algorithm>
#include <charconv>

namespace vq::cli {

namespace {

// Reads a command line against the command's option table and builds the usage and help texts from
// that same table. ParseCommandLine sorts each argument into positionals or options, files option
// values under the long name, and checks required options and argument counts only after the loop.
// The TParsedArgs getters then convert the stored text on request, so a malformed number or
// assignment is reported when the command asks for it, not while parsing. A found option is a
// pointer into the table, valid as long as the table is.
const TOption* FindOption(const TCommandLine& ACommand, const std::string& AName, bool AShort) {
    for (const TOption& o : ACommand.Options)
        if (AShort ? (o.Short != nullptr && AName == o.Short) : AName == o.Name) return &o;
    return nullptr;
}

// How the user writes an option in messages: its long name.
std::string Spelled(const TOption& AOption) {
    return std::string("--") + AOption.Name;
}

// Prefers the short spelling and brackets what may be left out: an optional, repeated "param"
// taking NAME=VALUE reads "[--param NAME=VALUE ...]".
std::string Form(const TOption& AOption) {
    std::string text = AOption.Short ? std::string("-") + AOption.Short : Spelled(AOption);
    if (AOption.Value) text += std::string(" ") + AOption.Value;
    if (AOption.Repeated) text += " ...";
    return AOption.Required ? text : "[" + text + "]";
}

// "-" alone and "-5", "-.5" are values, not options.
bool IsOption(const std::string& AArg) {
    // "--" counts as an option here; the parser handles it before any table lookup.
    if (AArg.size() < 2 || AArg[0] != '-') return false;
    const char c = AArg[1];
    return !(c >= '0' && c <= '9') && c != '.';
}

} // namespace

// Takes the last value when a repeated option has several; a flag yields an empty string, not
// nullopt.
std::optional<std::string> TParsedArgs::Value(const std::string& AName) const {
    const auto it = FValues.find(AName);
    if (it == FValues.end() || it->second.empty()) return std::nullopt;
    return it->second.back();
}

std::vector<std::string> TParsedArgs::Values(const std::string& AName) const {
    const auto it = FValues.find(AName);
    return it == FValues.end() ? std::vector<std::string>{} : it->second;
}

std::optional<int> TParsedArgs::Int(const std::string& AName) const {
    const auto text = Value(AName);
    if (!text) return std::nullopt;
    int v = 0;
    // from_chars skips no blanks and accepts no plus sign, and the end check rejects trailing
    // text: "12x" stops at the x. Empty text and numbers outside int fail through ec.
    const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), v);
    if (ec != std::errc() || end != text->data() + text->size())
        throw EUsageError("--" + AName + " needs a whole number, not \"" + *text + "\"");
    return v;
}

std::vector<std::pair<std::string, std::string>>
TParsedArgs::Assignments(const std::string& AName) const {
    std::vector<std::pair<std::string, std::string>> list;
    const auto valueName = FValueNames.find(AName);
    // The table's own value name is known only for options that were given, hence the general
    // fallback.
    const std::string form = valueName != FValueNames.end() ? valueName->second : "NAME=VALUE";
    for (const std::string& text : Values(AName)) {
        const size_t eq = text.find('=');
        if (eq == std::string::npos || eq == 0)
            throw EUsageError("--" + AName + " needs " + form + ", not \"" + text + "\"");
        // Only the first "=" splits, so "a=b=c" gives the name "a" and the value "b=c"; an empty
        // value is accepted.
        std::string name = text.substr(0, eq);
        // A second value would silently replace the first.
        for (const auto& kv : list)
            if (kv.first == name) throw EUsageError("--" + AName + " " + name + " is given twice");
        list.emplace_back(std::move(name), text.substr(eq + 1));
    }
    return list;
}

TParsedArgs ParseCommandLine(const TCommandLine& ACommand, const Args& AArgs) {
    TParsedArgs parsed;
    const auto wrong = [&](const std::string& AMessage) {
        return EUsageError(AMessage + "; " + UsageText(ACommand));
    };
    bool optionsEnded = false;
    for (size_t i = 0; i < AArgs.size(); ++i) {
        const std::string& a = AArgs[i];
        if (optionsEnded || !IsOption(a)) {
            parsed.Arguments.push_back(a);
            continue;
        }
        if (a == "--") {
            optionsEnded = true;
            continue;
        }
        if (a == "--help" || a == "-h") {
            // Parsing goes on, so a wrong option after --help still raises an error.
            parsed.Help = true;
            continue;
        }
        const bool isShort = a[1] != '-';
        std::string name = a.substr(isShort ? 1 : 2);
        std::optional<std::string> value;
        // Only long options split at "="; a short one is looked up with its whole text.
        if (const auto eq = name.find('='); !isShort && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name.resize(eq);
        }
        const TOption* option = FindOption(ACommand, name, isShort);
        if (option == nullptr) throw wrong("unknown option " + a);
        if (option->Value == nullptr) {
            if (value) throw wrong("option " + Spelled(*option) + " takes no value");
            // A flag stores an empty value so that Has finds it and the check for a second use
            // counts it.
            value = "";
        } else if (!value) {
            if (i + 1 >= AArgs.size())
                throw wrong("option " + Spelled(*option) + " needs a value (" + option->Value +
                            ")");
            // The next argument is taken as it stands, even if it starts with a dash, and the loop
            // then skips it.
            value = AArgs[++i];
        }
        // Keyed by the long name, so the short and long spellings share one list and count as the
        // same option.
        auto& values = parsed.FValues[option->Name];
        if (!values.empty() && !option->Repeated)
            throw EUsageError("option " + Spelled(*option) + " is given twice");
        values.push_back(*value);
        if (option->Value) parsed.FValueNames[option->Name] = option->Value;
    }
    // Help must work without the required options and arguments, so it leaves before those checks.
    if (parsed.Help) return parsed;
    for (const TOption& o : ACommand.Options)
        if (o.Required && !parsed.Has(o.Name)) throw EUsageError(UsageText(ACommand));
    if (parsed.Arguments.size() < ACommand.MinArguments ||
        parsed.Arguments.size() > ACommand.MaxArguments)
        throw EUsageError(UsageText(ACommand));
    return parsed;
}

std::string UsageText(const TCommandLine& ACommand) {
    std::string text = std::string("usage: kolvex ") + ACommand.Name;
    if (*ACommand.Synopsis) text += std::string(" ") + ACommand.Synopsis;
    // Appended in two steps: GCC 12 misreads " " + a temporary as an overlapping copy.
    for (const TOption& o : ACommand.Options)
        if (!o.InSynopsis) {
            text += ' ';
            text += Form(o);
        }
    return text;
}

std::string HelpText(const TCommandLine& ACommand) {
    std::string text = UsageText(ACommand) + "\n";
    if (*ACommand.Summary) text += std::string(ACommand.Summary) + "\n";
    std::vector<std::pair<std::string, std::string>> lines;
    for (const TOption& o : ACommand.Options) {
        std::string form = o.Short ? std::string("-") + o.Short + ", " : std::string();
        form += Spelled(o);
        if (o.Value) form += std::string(" ") + o.Value;
        lines.emplace_back(form, o.Help);
    }
    // Added by hand because the parser handles --help itself, outside the table.
    lines.emplace_back("--help", "this text");
    size_t width = 0;
    for (const auto& line : lines)
        width = std::max(width, line.first.size());
    text += "options:\n";
    // Pads to the longest form plus three blanks, so the help column lines up; width is the
    // maximum, so the subtraction cannot wrap.
    for (const auto& [form, help] : lines)
        text += "  " + form + std::string(width - form.size() + 3, ' ') + help + "\n";
    return text;
}

} // namespace vq::cli

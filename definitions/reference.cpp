// The definition format's reference, schema and page, walked from the property registry.
#include "kolvex/definitions/reference.h"

#include "kolvex/definitions/classes_p.h"
#include "kolvex/definitions/definition.h"
#include "kolvex/definitions/json_p.h"
#include "kolvex/filters/saveformats.h"
#include "kolvex/platform/colornames.h"
#include "kolvex/platform/component.h"
#include "kolvex/platform/properties.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <memory>
#include <set>

namespace vq {

namespace {

using definitions::TJsonValue;
using definitions::TJsonWriter;

// What a definition may write: every stored kind, and nested objects even when read-only
// (their members are set, not the object).
bool IsWritten(const TPropInfo& prop) {
    // Both walks over Properties() below, in CollectSettings and DescribeDefinitionClass, filter
    // through this test, so a nested class that is collected is also one that a described property
    // refers to. PropertySchema's empty tkMethod case relies on methods being dropped here.
    return prop.Kind != tkMethod && (prop.Kind == tkClass || !prop.IsReadOnly());
}

std::string Quoted(std::string_view text) {
    std::string out;
    definitions::AppendJsonString(out, text);
    return out;
}

// Without a precision, std::to_chars writes the shortest text that reads back as the same double,
// so 0.1 gives "0.1" and not a long tail of digits. That form takes at most 24 characters for a
// double, so 32 bytes are enough and the error code needs no test. It also ignores the locale,
// which keeps the decimal point a point.
std::string FloatText(double d) {
    char buffer[32];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, d);
    return std::string(buffer, r.ptr);
}

// The default as a definition writes the value.
std::string DefaultText(const TPropInfo& prop) {
    const Variant& d = prop.Default;
    switch (prop.Kind) {
    case tkInteger:
    case tkInt64:
        return std::to_string(d.AsInt64());
    case tkChar: {
        const auto code = static_cast<int>(d.AsInt64());
        // Only printable ASCII is shown as a character: 65 gives a quoted A, while 9 gives "code
        // 9", because a control character would be unreadable in the page and in the descriptions.
        if (code >= 0x20 && code < 0x7F) return Quoted(std::string(1, static_cast<char>(code)));
        return "code " + std::to_string(code);
    }
    case tkBoolean:
        return d.AsInt64() != 0 ? "true" : "false";
    case tkEnumeration:
        return Quoted(prop.Enum->NameOf(d.AsInt64()));
    // A set is stored as a bit mask in which bit i stands for Values[i]. With the members a, b and
    // c, the mask 5 (binary 101) gives ["a", "c"]. The size test is true once something follows
    // the opening bracket, which is when a comma is due.
    case tkSet: {
        std::string out = "[";
        const int64_t bits = d.AsInt64();
        for (size_t i = 0; i < prop.Enum->Values.size(); ++i)
            if (bits & (int64_t{1} << i))
                out += (out.size() > 1 ? ", " : "") + Quoted(prop.Enum->Values[i]);
        return out + "]";
    }
    case tkColor:
        return Quoted(ColorToString(static_cast<TColor>(d.AsInt64())));
    case tkFloat:
        return FloatText(d.AsDouble());
    case tkString:
        return Quoted(d.StringRef());
    default:
        return {};
    }
}

// Kinds whose value is an object, a reference, a list or a method have no one-value default to
// print. For the others an empty Default means that none was declared. DefaultText is called only
// after this returned true, so its own default branch is not reached by the kinds listed here.
bool HasScalarDefault(const TPropInfo& prop) {
    switch (prop.Kind) {
    case tkClass:
    case tkComponent:
    case tkPicture:
    case tkStrings:
    case tkStringMap:
    case tkMethod:
        return false;
    default:
        return !prop.Default.IsEmpty();
    }
}

const TClassInfo& ClassOrFail(std::string_view name) {
    const TClassInfo* info = FindClassInfo(name);
    if (!info) throw EDefinitionError("no class " + std::string(name));
    return *info;
}

// Both conditions count: the registry must be able to make an instance, and the class must descend
// from TComponent, since InstanceFacts makes it with CreateComponent and DefinitionClassNames
// offers it for "class".
bool IsCreatable(const TClassInfo& info) {
    return info.CanCreate() && info.InheritsFrom("TComponent");
}

// The facts only an instance knows (whether it holds controls), from a scratch one.
struct TInstanceFacts {
    bool HoldsChildren = false;
    bool HasFields = false;
};

TInstanceFacts InstanceFacts(const TClassInfo& info) {
    TInstanceFacts facts;
    if (!IsCreatable(info)) return facts;
    // The scratch component is passed as the owner of the new one and lives on the stack, so the
    // instance goes away with it on return and must not be deleted here. Classes that are not
    // creatable left above with both facts false.
    TComponent scratch;
    TComponent* c = CreateComponent(info.Name(), &scratch);
    facts.HoldsChildren = HoldsControls(*c);
    facts.HasFields = IsDataSet(*c);
    return facts;
}

// Walks nested classes depth first. The set is both the result and the record of visited classes:
// insert().second is true only the first time a name is seen, so classes that refer to each other
// cannot make this recurse without end. The starting class itself is not added; a caller who wants
// it in the result puts it in first.
void CollectSettings(const TClassInfo& info, std::set<std::string>& out) {
    for (const TPropInfo* p : info.Properties()) {
        if (p->Kind != tkClass || !IsWritten(*p)) continue;
        const TClassInfo* nested = p->ClassType();
        if (nested && out.insert(nested->Name()).second) CollectSettings(*nested, out);
    }
}

// The output formats a definition's "outputs" may set, with their filter's class.
std::vector<std::pair<std::string, std::string>> OutputClasses() {
    std::vector<std::pair<std::string, std::string>> out;
    for (const TVQSaveFormat& format : SaveFormats()) {
        // The registry knows a filter's class from an object, not from its format entry, so one
        // filter is made per format just to ask for its class and is freed at the end of the turn.
        // A filter without class information leaves its format out of the schema and the page.
        const std::unique_ptr<TVQCustomSaveFilter> filter = format.Factory();
        if (const TClassInfo* info = GetClassInfo(*filter))
            out.emplace_back(format.Name, info->Name());
    }
    return out;
}

// --- the schema -------------------------------------------------------------------------

TJsonValue Str(std::string text) {
    return TJsonWriter::String(std::move(text));
}
TJsonValue Num(int64_t n) {
    return TJsonWriter::Number(std::to_string(n));
}
// Appends without looking for an existing key, so the caller has to keep keys unique within an
// object. Members keep the order in which they are put, which is the order they have in the
// schema.
void Put(TJsonValue& object, std::string key, TJsonValue value) {
    object.Members.emplace_back(std::move(key), std::move(value));
}
TJsonValue Typed(const char* type) {
    TJsonValue v = TJsonWriter::Object();
    Put(v, "type", Str(type));
    return v;
}
// Points into the "definitions" object at the root of the schema. A reference resolves only if
// DefinitionSchema puts an entry under exactly this name, so a new target needs its entry there
// too.
TJsonValue Ref(const std::string& name) {
    TJsonValue v = TJsonWriter::Object();
    Put(v, "$ref", Str("#/definitions/" + name));
    return v;
}
TJsonValue Enumeration(const std::vector<std::string>& values) {
    TJsonValue v = TJsonWriter::Object();
    TJsonValue items = TJsonWriter::Array();
    for (const std::string& value : values)
        items.Items.push_back(Str(value));
    Put(v, "enum", std::move(items));
    return v;
}

// Joins what the schema's types cannot say into one line, such as "Integer; default 5". The type
// name is added in brackets only where it differs from the kind name, which avoids "Integer
// (Integer)".
std::string Description(const TPropertyReference& p) {
    std::string text = p.Kind;
    if (!p.Type.empty() && p.Type != p.Kind) text += " (" + p.Type + ")";
    if (p.HasDefault) text += "; default " + p.Default;
    return text;
}

// Maps a property's kind to the JSON type a definition uses for it. Most cases fill v and fall out
// to the shared description at the end; component links return early with a text of their own, and
// nested classes are wrapped. p.Info must be set, as DescribeDefinitionClass does.
TJsonValue PropertySchema(const TPropertyReference& p) {
    const TPropInfo& prop = *p.Info;
    TJsonValue v;
    switch (prop.Kind) {
    case tkInteger:
        v = Typed("integer");
        // A tkInteger is held to 32 bits, from -2147483648 to 2147483647, so an editor can flag an
        // overflowing number. The 64-bit kind below is given no bounds.
        Put(v, "minimum", Num(INT32_MIN));
        Put(v, "maximum", Num(INT32_MAX));
        break;
    case tkInt64:
        v = Typed("integer");
        break;
    case tkChar:
        v = Typed("string");
        Put(v, "minLength", Num(1));
        Put(v, "maxLength", Num(1));
        break;
    case tkBoolean:
        v = Typed("boolean");
        break;
    case tkEnumeration:
        v = Enumeration(p.Values);
        break;
    case tkSet:
        v = Typed("array");
        Put(v, "items", Enumeration(p.Values));
        Put(v, "uniqueItems", TJsonWriter::Boolean(true));
        break;
    // A colour is either six hexadecimal digits after "#", such as "#FF8000", or one of the known
    // names. The pattern is anchored at both ends because JSON Schema patterns otherwise match
    // anywhere in the text.
    case tkColor: {
        v = TJsonWriter::Object();
        TJsonValue hex = Typed("string");
        Put(hex, "pattern", Str("^#[0-9A-Fa-f]{6}$"));
        TJsonValue any = TJsonWriter::Array();
        any.Items.push_back(std::move(hex));
        any.Items.push_back(Enumeration(ColorIdents()));
        Put(v, "anyOf", std::move(any));
        break;
    }
    case tkFloat:
        v = Typed("number");
        break;
    case tkString:
        v = Typed("string");
        break;
    case tkClass:
        v = Ref(prop.TypeName);
        break;
    // The schema can only ask for a string here: whether a component of that name and class exists
    // depends on the rest of the file or on the host, which JSON Schema cannot check. The
    // description says so instead of the usual kind and default.
    case tkComponent:
        v = Typed("string");
        Put(v, "description",
            Str("the name of a " + prop.TypeName + " of the file (or one the host supplies)"));
        return v;
    case tkPicture:
        v = Ref("picture");
        break;
    case tkStrings:
        v = Typed("array");
        Put(v, "items", Typed("string"));
        break;
    case tkStringMap: {
        v = Typed("object");
        TJsonValue value = TJsonWriter::Object();
        TJsonValue types = TJsonWriter::Array();
        types.Items.push_back(Str("string"));
        types.Items.push_back(Str("number"));
        // "type" may be an array in JSON Schema, meaning any one of the listed types, so each
        // value of the map can be a string or a number under a freely chosen key.
        Put(value, "type", std::move(types));
        Put(v, "additionalProperties", std::move(value));
        break;
    }
    case tkMethod:
        break;
    }
    if (prop.Kind == tkClass) {
        // A $ref stands alone in draft-07: the description goes beside it through allOf.
        TJsonValue wrapped = TJsonWriter::Object();
        TJsonValue all = TJsonWriter::Array();
        all.Items.push_back(std::move(v));
        Put(wrapped, "allOf", std::move(all));
        Put(wrapped, "description", Str(Description(p)));
        return wrapped;
    }
    Put(v, "description", Str(Description(p)));
    return v;
}

// Builds the closed schema of one class. With component true it is an entry of the "components"
// tree and gets "class" and "Name"; with false it is a settings or output object, which has
// neither. Because unknown members are refused at the end, whatever a definition may write for
// this class has to be put into props first.
TJsonValue ClassSchema(const TClassReference& c, bool component) {
    TJsonValue v = Typed("object");
    Put(v, "description", Str(c.Name + (c.Parent.empty() ? "" : ", a " + c.Parent)));
    TJsonValue props = TJsonWriter::Object();
    if (component) {
        // ComponentSchema has already matched "class" when it refers here, but the member must be
        // declared again, or additionalProperties false would reject it.
        TJsonValue cls = TJsonWriter::Object();
        Put(cls, "const", Str(c.Name));
        Put(props, "class", std::move(cls));
        TJsonValue name = Typed("string");
        Put(name, "description", Str("the component's name, unique in the file"));
        Put(props, "Name", std::move(name));
    }
    // A component's Name was put in above with its own description, so the registry's Name
    // property is skipped to keep the key from appearing twice. For settings objects no such entry
    // exists and a property called Name stays.
    for (const TPropertyReference& p : c.Properties)
        if (!(component && p.Name == "Name")) Put(props, p.Name, PropertySchema(p));
    if (c.HasFields) {
        TJsonValue fields = Typed("object");
        Put(fields, "description", Str("display settings per field name"));
        Put(fields, "additionalProperties", Ref("TFieldSettings"));
        Put(props, "Fields", std::move(fields));
    }
    // The children refer back to the general "component" entry, which makes the schema recursive:
    // components may be nested to any depth, and each level picks its class anew.
    if (c.HoldsChildren) {
        TJsonValue children = Typed("array");
        Put(children, "items", Ref("component"));
        Put(props, "children", std::move(children));
    }
    Put(v, "properties", std::move(props));
    if (component) {
        TJsonValue required = TJsonWriter::Array();
        required.Items.push_back(Str("class"));
        Put(v, "required", std::move(required));
    }
    Put(v, "additionalProperties", TJsonWriter::Boolean(false));
    return v;
}

// Each alternative demands its own key and refuses other members. So {"file": "a.png"} matches
// only the first, while an empty object, or one with both keys, matches neither and fails the
// oneOf.
TJsonValue PictureSchema() {
    TJsonValue any = TJsonWriter::Array();
    for (const char* key : {"file", "data"}) {
        TJsonValue one = Typed("object");
        TJsonValue props = TJsonWriter::Object();
        Put(props, key, Typed("string"));
        Put(one, "properties", std::move(props));
        TJsonValue required = TJsonWriter::Array();
        required.Items.push_back(Str(key));
        Put(one, "required", std::move(required));
        Put(one, "additionalProperties", TJsonWriter::Boolean(false));
        any.Items.push_back(std::move(one));
    }
    TJsonValue v = TJsonWriter::Object();
    Put(v, "description",
        Str("a picture: {\"file\": NAME} (relative to the definition) or "
            "{\"data\": BASE64}"));
    Put(v, "oneOf", std::move(any));
    return v;
}

// A component: its "class" chooses which class's schema applies.
TJsonValue ComponentSchema(const std::vector<std::string>& classes) {
    TJsonValue v = Typed("object");
    TJsonValue props = TJsonWriter::Object();
    Put(props, "class", Enumeration(classes));
    Put(v, "properties", std::move(props));
    TJsonValue required = TJsonWriter::Array();
    required.Items.push_back(Str("class"));
    Put(v, "required", std::move(required));
    // One if/then rule per class: when "class" equals the name, that class's schema must hold too.
    // An "if" that does not match adds no demand, so of all the rules only one bites for a given
    // component. This object must not set additionalProperties to false itself, since draft-07
    // would then see only "class" here and refuse the members that the chosen class allows.
    TJsonValue all = TJsonWriter::Array();
    for (const std::string& name : classes) {
        TJsonValue rule = TJsonWriter::Object();
        TJsonValue when = TJsonWriter::Object();
        TJsonValue whenProps = TJsonWriter::Object();
        TJsonValue cls = TJsonWriter::Object();
        Put(cls, "const", Str(name));
        Put(whenProps, "class", std::move(cls));
        Put(when, "properties", std::move(whenProps));
        Put(rule, "if", std::move(when));
        Put(rule, "then", Ref(name));
        all.Items.push_back(std::move(rule));
    }
    Put(v, "allOf", std::move(all));
    return v;
}

// --- the page ---------------------------------------------------------------------------

std::string Cell(std::string text) {
    std::string out;
    for (char ch : text)
        out += ch == '|' ? std::string("\\|") : std::string(1, ch);
    return out;
}

std::string ValueColumn(const TPropertyReference& p) {
    // Named members win over the kind, so enumerations and sets are listed here and never reach
    // the switch. Kinds that the switch does not name get an empty cell, as their kind column says
    // enough.
    if (!p.Values.empty()) {
        std::string out;
        for (const std::string& v : p.Values)
            out += (out.empty() ? "" : ", ") + v;
        return p.Info->Kind == tkSet ? "array of: " + out : out;
    }
    switch (p.Info->Kind) {
    case tkColor:
        return "\"#RRGGBB\" or a colour name";
    case tkComponent:
        return "name of a " + p.Type;
    // The link goes to the heading that ClassSection writes for that class, so "### " followed by
    // the bare class name there and this anchor belong together.
    case tkClass:
        return "object: [" + p.Type + "](#" + p.Type + ")";
    case tkPicture:
        return "{\"file\": NAME} or {\"data\": BASE64}";
    case tkStrings:
        return "array of strings";
    case tkStringMap:
        return "object of names and values";
    default:
        return {};
    }
}

// Appends one class to the page: heading, a sentence about it, then a table with a row per
// property. It only formats what DescribeDefinitionClass found and does not ask the registry
// itself.
void ClassSection(std::string& out, const TClassReference& c) {
    out += "### " + c.Name + "\n\n";
    std::string about;
    if (!c.Parent.empty()) about += "A " + c.Parent + ".";
    if (c.Creatable) about += c.HoldsChildren ? " Holds `children`." : " Holds no children.";
    if (c.HasFields) about += " Takes `\"Fields\"`: display settings per field (TFieldSettings).";
    out += about + "\n\n| property | kind | default | values |\n|---|---|---|---|\n";
    for (const TPropertyReference& p : c.Properties) {
        if (c.Creatable && p.Name == "Name") continue;
        // The type name joins the kind only for properties with listed members. For a nested class
        // or a component link the type is already named in the values column, so it is left out
        // here.
        const std::string kind =
            p.Type.empty() || p.Type == p.Kind || p.Values.empty() ? p.Kind : p.Kind + " " + p.Type;
        out += "| " + p.Name + " | " + kind + " | " +
               Cell(p.HasDefault ? "`" + p.Default + "`" : "") + " | " + Cell(ValueColumn(p)) +
               " |\n";
    }
    out += "\n";
}

} // namespace

// Registration comes first, since RegisteredClasses can only list what has been registered. The
// other public functions register directly or through this one, so a caller has no setup to do.
std::vector<std::string> DefinitionClassNames() {
    RegisterDefinitionClasses();
    std::vector<std::string> names;
    for (const TClassInfo* c : RegisteredClasses())
        if (IsCreatable(*c)) names.push_back(c->Name());
    return names;
}

std::vector<std::string> DefinitionSettingsClassNames() {
    RegisterDefinitionClasses();
    // TFieldSettings is put in by hand because it is reached through the "Fields" member, which
    // ClassSchema adds, and not through a nested property that CollectSettings could follow. Its
    // own nested classes are collected next, then those of the creatable classes; the set drops
    // duplicates and returns the names sorted.
    std::set<std::string> names{"TFieldSettings"};
    CollectSettings(ClassOrFail("TFieldSettings"), names);
    for (const std::string& name : DefinitionClassNames())
        CollectSettings(ClassOrFail(name), names);
    return {names.begin(), names.end()};
}

TClassReference DescribeDefinitionClass(std::string_view className) {
    RegisterDefinitionClasses();
    const std::vector<std::string> classes = DefinitionClassNames();
    const std::vector<std::string> settings = DefinitionSettingsClassNames();
    auto known = [&](const std::vector<std::string>& names) {
        return std::find(names.begin(), names.end(), className) != names.end();
    };
    // Output filter classes are accepted as a third group, since the schema and the page describe
    // them with this same function. The comparison is exact, so letter case matters.
    bool output = false;
    for (const auto& [format, cls] : OutputClasses())
        output = output || cls == className;
    if (!known(classes) && !known(settings) && !output) {
        std::string list;
        for (const std::string& n : classes)
            list += (list.empty() ? "" : ", ") + n;
        throw EDefinitionError("unknown class \"" + std::string(className) +
                               "\"; a definition may create " + list);
    }
    const TClassInfo& info = ClassOrFail(className);
    TClassReference c;
    c.Name = info.Name();
    if (info.Parent()) c.Parent = info.Parent()->Name();
    c.Creatable = IsCreatable(info);
    // For a creatable class this makes a real instance, so describing a class runs its
    // constructor. Settings and output classes that are not creatable keep both facts false.
    const TInstanceFacts facts = InstanceFacts(info);
    c.HoldsChildren = facts.HoldsChildren;
    c.HasFields = facts.HasFields;
    for (const TPropInfo* prop : info.Properties()) {
        if (!IsWritten(*prop)) continue;
        TPropertyReference p;
        p.Name = prop->Name;
        p.Kind = TypeKindName(prop->Kind);
        p.Type = prop->TypeName;
        p.HasDefault = HasScalarDefault(*prop);
        if (p.HasDefault) p.Default = DefaultText(*prop);
        // A boolean may carry an enumeration in the registry, but a definition writes it as JSON
        // true or false, so its member names are not offered as values.
        if (prop->Enum && prop->Kind != tkBoolean) p.Values = prop->Enum->Values;
        // Points at the registry's own entry, which is not copied. PropertySchema and ValueColumn
        // read the kind through it later.
        p.Info = prop;
        c.Properties.push_back(std::move(p));
    }
    return c;
}

// Assembles the schema in two halves: the shape of the file itself, then the "definitions" that
// its references point to. The root refuses unknown members, so a new top-level member of the
// format has to be added to props here.
std::string DefinitionSchema() {
    const std::vector<std::string> classes = DefinitionClassNames();
    TJsonValue doc = TJsonWriter::Object();
    Put(doc, "$schema", Str("http://json-schema.org/draft-07/schema#"));
    Put(doc, "$id", Str("kolvex.schema.json"));
    Put(doc, "title", Str("KolvexReport definition file"));
    Put(doc, "type", Str("object"));
    TJsonValue props = TJsonWriter::Object();
    // Editors find the schema through a "$schema" member in the definition itself; it is declared
    // so that the closed root does not reject it.
    TJsonValue schemaMember = Typed("string");
    Put(schemaMember, "description", Str("this schema's file name or URL, for editors"));
    Put(props, "$schema", std::move(schemaMember));
    TJsonValue version = TJsonWriter::Object();
    Put(version, "const", Num(1));
    Put(props, "kolvex", std::move(version));
    TJsonValue components = Typed("array");
    Put(components, "items", Ref("component"));
    Put(props, "components", std::move(components));
    TJsonValue outputs = Typed("object");
    Put(outputs, "description", Str("settings of the output formats, by format name"));
    TJsonValue formats = TJsonWriter::Object();
    for (const auto& [format, cls] : OutputClasses())
        Put(formats, format, Ref(cls));
    Put(outputs, "properties", std::move(formats));
    Put(outputs, "additionalProperties", TJsonWriter::Boolean(false));
    Put(props, "outputs", std::move(outputs));
    Put(doc, "properties", std::move(props));
    TJsonValue required = TJsonWriter::Array();
    required.Items.push_back(Str("kolvex"));
    required.Items.push_back(Str("components"));
    Put(doc, "required", std::move(required));
    Put(doc, "additionalProperties", TJsonWriter::Boolean(false));

    // These entries have to cover each name handed to Ref: the two fixed ones, the creatable
    // classes, the settings objects and the output filters. Only the creatable classes are built
    // as components.
    TJsonValue defs = TJsonWriter::Object();
    Put(defs, "component", ComponentSchema(classes));
    Put(defs, "picture", PictureSchema());
    for (const std::string& name : classes)
        Put(defs, name, ClassSchema(DescribeDefinitionClass(name), true));
    for (const std::string& name : DefinitionSettingsClassNames())
        Put(defs, name, ClassSchema(DescribeDefinitionClass(name), false));
    for (const auto& [format, cls] : OutputClasses())
        Put(defs, cls, ClassSchema(DescribeDefinitionClass(cls), false));
    Put(doc, "definitions", std::move(defs));
    return TJsonWriter::Write(doc) + "\n";
}

std::string DefinitionReferencePage(std::string_view guide) {
    std::string out(guide);
    // Ends the guide's last line if needed, so that the blank line before the first heading comes
    // out whether or not the guide ended in a newline. An empty guide is left alone.
    if (!out.empty() && out.back() != '\n') out += '\n';
    out += "\n## Classes a definition may create\n\n";
    for (const std::string& name : DefinitionClassNames())
        ClassSection(out, DescribeDefinitionClass(name));
    out += "## Settings objects\n\nWritten as nested objects of the properties that hold them.\n\n";
    for (const std::string& name : DefinitionSettingsClassNames())
        ClassSection(out, DescribeDefinitionClass(name));
    out += "## Output settings\n\nThe members of `\"outputs\"`, by format, with the settings of "
           "its filter: `\"outputs\": {\"pdf\": {\"EmbedFonts\": true}}`. `kolvex render --set` "
           "sets them over the file's.\n\n";
    const auto outputs = OutputClasses();
    for (const auto& [format, cls] : outputs)
        out += "- `" + format + "`: " + cls + "\n";
    out += "\n";
    for (const auto& [format, cls] : outputs)
        ClassSection(out, DescribeDefinitionClass(cls));
    // Each section ends with a blank line, which would leave the page with one at its end.
    // Newlines are dropped while the last two characters are both newlines, so "x\n\n\n" becomes
    // "x\n".
    while (out.size() > 1 && out[out.size() - 2] == '\n' && out.back() == '\n')
        out.pop_back();
    return out;
}

} // namespace vq

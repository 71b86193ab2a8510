// Loading and saving report definition files over the property registry.
#include "kolvex/definitions/definition.h"

#include "kolvex/barcode/barcode.h"
#include "kolvex/definitions/classes_p.h"
#include "kolvex/definitions/json_p.h"
#include "kolvex/filters/saveformats.h"
#include "kolvex/parser/parserclasses.h"
#include "kolvex/platform/bitmap.h"
#include "kolvex/platform/colornames.h"
#include "kolvex/platform/component.h"
#include "kolvex/platform/control.h"
#include "kolvex/platform/dataset.h"
#include "kolvex/platform/filecheck.h"
#include "kolvex/platform/properties.h"
#include "kolvex/platform/stream.h"
#include "kolvex/report/control.h"
#include "kolvex/utils/atomicfile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <charconv>
#include <cmath>
#include <optional>

namespace vq {

namespace {

using definitions::EJsonError;
using definitions::jkArray;
using definitions::jkBoolean;
using definitions::jkNull;
using definitions::jkNumber;
using definitions::jkObject;
using definitions::jkString;
using definitions::JsonKindName;
using definitions::TJsonValue;
using definitions::TJsonWriter;

// Properties that name files: relative names are taken from the definition's folder, and a
// file that is not there is refused when loading, before anything opens it.
struct TFileProperty {
    // Matched through inheritance in FindFileProperty, so a class derived from the named one has
    // its file names resolved and checked too.
    const char* Class;
    const char* Property;
    // Goes into the refusal after "the", as in: the CSV file "a.csv" followed by the problem
    // found.
    const char* What;
    uint64_t MaxBytes; // of a file read whole; SQLite reads its pages as needed
};
constexpr TFileProperty kFileProperties[] = {
    {"TVQSqlDataSet", "DatabaseFile", "database file", UINT64_MAX},
    {"TVQMemoryDataSet", "FileName", "CSV file", kMaxCsvFileBytes},
};

// Both directions ask this: the loader to resolve and check a name, the saver to make it relative.
// Null means an ordinary string, which is stored as written; an object whose class is not
// registered also gets null.
const TFileProperty* FindFileProperty(const TPersistent& object, const TPropInfo& prop) {
    const TClassInfo* info = GetClassInfo(object);
    if (!info) return nullptr;
    for (const TFileProperty& f : kFileProperties)
        if (prop.Name == f.Property && info->InheritsFrom(f.Class)) return &f;
    return nullptr;
}

std::string Join(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) {
        if (!out.empty()) out += ", ";
        out += n;
    }
    return out;
}

// Escapes the text as a JSON string, so a quote or control character from the file cannot blur
// where the quoted value ends in a message.
std::string Quote(std::string_view text) {
    std::string out;
    definitions::AppendJsonString(out, text);
    return out;
}

// A member's path: ".Name" for identifiers, ["odd name"] otherwise.
std::string MemberPath(const std::string& path, const std::string& key) {
    // With path "$.outputs", the key "Width" gives $.outputs.Width, while "odd name" gives
    // $.outputs["odd name"]. Quoting keeps a key that contains a dot or bracket from reading as a
    // deeper path.
    return IsValidIdentifier(key) ? path + "." + key : path + "[" + Quote(key) + "]";
}

std::string IndexPath(const std::string& path, size_t index) {
    return path + "[" + std::to_string(index) + "]";
}

// Describes the value actually met, for the second half of an "expected ..., found ..." message.
// Scalars are shown with their content; null, arrays and objects by the name of their kind, since
// their content could be long.
std::string Found(const TJsonValue& v) {
    switch (v.Kind) {
    case jkString:
        return "the string " + Quote(v.Text);
    case jkNumber:
        return "the number " + v.Text;
    case jkBoolean:
        return v.Boolean ? "true" : "false";
    default:
        return JsonKindName(v.Kind);
    }
}

// Uses the same two registry conditions as the class check in Create, so the names offered in its
// message are ones that check accepts.
std::vector<std::string> CreatableClasses() {
    std::vector<std::string> names;
    for (const TClassInfo* c : RegisteredClasses())
        if (c->CanCreate() && c->InheritsFrom("TComponent")) names.push_back(c->Name());
    return names;
}

// An 8-bit character property holds a code of 0 to 255, written as the character of that code
// point (so the file stays UTF-8) and read back from it.
std::string CharText(int code) {
    // Codes from 0x80 need two UTF-8 bytes. For 0xE9: 0xC0 | 3 is 0xC3 and 0x80 | 0x29 is 0xA9.
    // The code must lie in 0 to 255, which is why the saver converts to unsigned char before
    // calling.
    if (code < 0x80) return std::string(1, static_cast<char>(code));
    return {static_cast<char>(0xC0 | (code >> 6)), static_cast<char>(0x80 | (code & 0x3F))};
}

// Inverse of CharText, with -1 for text that is not exactly one character of code 0 to 255, the
// empty string included.
int CharCode(std::string_view text) {
    if (text.size() == 1 && static_cast<unsigned char>(text[0]) < 0x80)
        return static_cast<unsigned char>(text[0]);
    if (text.size() == 2) {
        const auto a = static_cast<unsigned char>(text[0]), b = static_cast<unsigned char>(text[1]);
        // Lead bytes 0xC2 and 0xC3 cover exactly the codes 0x80 to 0xFF; 0xC4 would already start
        // at 256. The bytes 0xC3 0xA9 give (3 << 6) | 0x29, which is 0xE9 again.
        if ((a == 0xC2 || a == 0xC3) && (b & 0xC0) == 0x80) return ((a & 0x1F) << 6) | (b & 0x3F);
    }
    return -1;
}

// Builds the component tree of one definition in passes over the parsed JSON: create, set values,
// call Loaded, open data sets, read outputs. It serves a single Load, because the lists it fills
// are not cleared and its entries point into a document that ends with that call.
class TLoader {
public:
    TLoader(std::string source, const std::string& baseDir, TComponent& owner,
            const TDefinitionLoadOptions& options)
        : FSource(std::move(source)),
          FBaseDir(baseDir.empty() ? QDir::currentPath() : QString::fromStdString(baseDir)),
          FOwner(owner), FOptions(options) {}

    // Returns the created components in file order, a parent before its children, or throws after
    // deleting what it created. Parsing and the root check come before the try block because no
    // component exists until they have passed.
    std::vector<TComponent*> Load(std::string_view text) {
        RegisterDefinitionClasses();
        TJsonValue doc;
        try {
            doc = definitions::ParseJson(text);
        } catch (const EJsonError& e) {
            throw EDefinitionError(FSource + ": line " + std::to_string(e.Line) + ", column " +
                                   std::to_string(e.Column) + ": bad JSON: " + e.what());
        }
        const TJsonValue* components = CheckRoot(doc);
        // Creation finishes for the whole tree before the first property is set, so a link may
        // name a component that stands later in the file. Create relies on this order too: it does
        // no more than name and parent a component, and leaves the values to the next loop.
        try {
            for (size_t i = 0; i < components->Items.size(); ++i)
                Create(components->Items[i], IndexPath("$.components", i), nullptr);
            for (const TEntry& e : FEntries)
                ApplyMembers(*e.Component, *GetClassInfo(*e.Component), *e.Json, e.Path, true);
            // Runs when the values of the whole tree are set, so a component's Loaded can look at
            // the components it links to and find their stored values in place.
            for (const TEntry& e : FEntries)
                Guard(e.Path, [&] { e.Component->Loaded(); });
            // Opening waits until after Loaded, when file names, links and field settings are set.
            // A failure to open is reported at the path of the Active member that asked for it.
            for (const auto& activate : FActivate)
                Guard(activate.second, [&] { activate.first->Open(); });
            // Outputs and Paths are handed to the caller last. A definition refused in an earlier
            // pass therefore leaves both as they were, and Paths does not receive pointers to
            // components that the handler below deletes.
            if (const TJsonValue* outputs = doc.Find("outputs")) LoadOutputs(*outputs);
            if (FOptions.Paths)
                for (const TEntry& e : FEntries)
                    (*FOptions.Paths)[e.Component] = e.Path;
        } catch (...) {
            // Reverse order of creation: children were created after the control that holds them,
            // so they are deleted before it. The exception then goes on to the caller unchanged.
            for (auto it = FCreated.rbegin(); it != FCreated.rend(); ++it)
                delete *it;
            throw;
        }
        return FCreated;
    }

private:
    struct TEntry {
        TComponent* Component;
        // Points into the document held by Load, which must neither change nor go away while
        // entries are in use.
        const TJsonValue* Json;
        std::string Path;
    };

    // Gives the common form of a refusal: source name, JSON path, message, as in "orders.json:
    // $.components[3].Width: expected an integer, found true".
    [[noreturn]] void Fail(const std::string& path, const std::string& message) const {
        throw EDefinitionError(FSource + ": " + path + ": " + message);
    }
    [[noreturn]] void Expect(const std::string& path, const std::string& what,
                             const TJsonValue& v) const {
        Fail(path, "expected " + what + ", found " + Found(v));
    }
    // Runs an action and gives any error but our own the path of the value it came from.
    template <class F> void Guard(const std::string& path, F&& action) const {
        // Guards nest, for instance when a nested object's member is set inside the guard of the
        // outer property. Our own error already carries the innermost path and passes through
        // untouched; wrapping it again would put a second source and path in front.
        try {
            action();
        } catch (const EDefinitionError&) {
            throw;
        } catch (const std::exception& e) {
            Fail(path, e.what());
        }
    }

    // Checks the root members in file order and returns the components array. The result points
    // into doc, so doc must outlive its use. Missing members are looked for after the loop, which
    // means an unknown or mistyped member is reported first.
    const TJsonValue* CheckRoot(const TJsonValue& doc) const {
        if (doc.Kind != jkObject)
            Expect("$", "an object {\"kolvex\": 1, \"components\": [...]}", doc);
        for (const auto& [key, value] : doc.Members) {
            if (key == "kolvex") {
                // The version is compared by its text, so 1.0 is refused just like 2. A wrong
                // number is shown bare, anything else through Found, as in: unsupported format the
                // string "1".
                if (!value.IsInteger() || value.Text != "1")
                    Fail("$.kolvex", "unsupported format " +
                                         (value.Kind == jkNumber ? value.Text : Found(value)) +
                                         "; expected 1");
            } else if (key == "components") {
                if (value.Kind != jkArray) Expect("$.components", "an array of components", value);
            } else if (key == "outputs") {
                if (value.Kind != jkObject)
                    Expect("$.outputs", "an object of settings by output format", value);
            } else if (key == "$schema") {
                // For editors that complete and check the file; the loader ignores it.
                if (value.Kind != jkString)
                    Expect("$[\"$schema\"]", "the schema's file name or URL", value);
            } else {
                Fail(MemberPath("$", key),
                     "unknown member; expected kolvex, components, outputs, $schema");
            }
        }
        if (!doc.Find("kolvex")) Fail("$", "missing member \"kolvex\" (the format version, 1)");
        const TJsonValue* components = doc.Find("components");
        if (!components) Fail("$", "missing member \"components\"");
        return components;
    }

    // Creates one component, then its children by recursion, with parent null at the top level.
    // Properties are not checked here, so a bad class, name or nesting anywhere in the file is
    // reported before a wrong property value.
    void Create(const TJsonValue& json, const std::string& path, TControl* parent) {
        if (json.Kind != jkObject) Expect(path, "a component object", json);
        const TJsonValue* cls = json.Find("class");
        if (!cls) Fail(path, "missing member \"class\"");
        if (cls->Kind != jkString) Expect(path + ".class", "a class name", *cls);
        const TClassInfo* info = FindClassInfo(cls->Text);
        // The last condition demands the registered spelling, in case the lookup accepts a name in
        // another letter case. Abstract classes and registered classes that are not components are
        // refused with the same message, which lists the usable ones.
        if (!info || !info->CanCreate() || !info->InheritsFrom("TComponent") ||
            info->Name() != cls->Text)
            Fail(path + ".class", "unknown class " + Quote(cls->Text) + "; expected one of " +
                                      Join(CreatableClasses()));
        const TJsonValue* name = json.Find("Name");
        if (name && name->Kind != jkString) Expect(path + ".Name", "a component name", *name);

        TComponent* component = nullptr;
        Guard(path, [&] { component = CreateComponent(info->Name(), &FOwner); });
        // Recorded straight after creation, so that a failure in any later step, such as a taken
        // name, still has the component deleted by Load.
        FCreated.push_back(component);
        // Set before the name, the parent or a property is, so that code reacting to those changes
        // can tell that loading is under way.
        component->IncludeState(csLoading);
        // An absent or empty Name leaves the component unnamed. Several may be unnamed, but
        // nothing in the file can then link to them.
        if (name && !name->Text.empty()) {
            // The owner may have held components before this load. A clash with one from this file
            // is reported with the path of the earlier component; a clash with one that was there
            // before has no path to give and gets the second message.
            if (const TComponent* other = FOwner.FindComponent(name->Text)) {
                for (const TEntry& e : FEntries)
                    if (e.Component == other)
                        Fail(path + ".Name", "duplicate name " + Quote(name->Text) + " (also at " +
                                                 e.Path +
                                                 "); names are unique, letter case ignored");
                Fail(path + ".Name", "the name " + Quote(name->Text) +
                                         " is already taken by a component of the owner");
            }
            Guard(path + ".Name", [&] { component->SetName(name->Text); });
        }
        if (parent) {
            // A child needs a TControl to take a parent. A data set under "children" ends here,
            // with the advice to move it to the top level.
            auto* control = dynamic_cast<TControl*>(component);
            if (!control)
                Fail(path + ".class", "a " + info->Name() +
                                          " is not a control and cannot be a child; place it "
                                          "in $.components");
            Guard(path, [&] { control->SetParent(parent); });
        }
        // Added before the children are created, so that entries stay in file order and a parent's
        // values are applied before those of its children.
        FEntries.push_back({component, &json, path});

        const TJsonValue* children = json.Find("children");
        if (!children) return;
        const std::string childrenPath = path + ".children";
        if (children->Kind != jkArray) Expect(childrenPath, "an array of components", *children);
        // An empty array is accepted for every class. With items, HoldsControls being true implies
        // that the component is a TControl, so self below is not null when the loop runs.
        if (!children->Items.empty() && !HoldsControls(*component))
            Fail(childrenPath, "a " + info->Name() + " does not hold controls");
        auto* self = dynamic_cast<TControl*>(component);
        for (size_t i = 0; i < children->Items.size(); ++i)
            Create(children->Items[i], IndexPath(childrenPath, i), self);
    }

    // Lists the names a message may offer. Nested objects stay in the list even when read-only,
    // since their members can be set without replacing the object; events and other read-only
    // properties are left out because ApplyMembers refuses them. The object is examined only when
    // component is true, which lets ApplyFields pass the data set with the class info of its field
    // settings.
    std::vector<std::string> PropertyNames(const TPersistent& object, const TClassInfo& info,
                                           bool component) const {
        std::vector<std::string> names;
        if (component) names.push_back("class");
        for (const TPropInfo* p : info.Properties())
            if (p->Kind != tkMethod && (p->Kind == tkClass || !p->IsReadOnly()))
                names.push_back(p->Name);
        if (component && IsDataSet(object)) names.push_back("Fields");
        if (component && HoldsControls(static_cast<const TComponent&>(object)))
            names.push_back("children");
        return names;
    }

    // Shared by components, nested objects, save filters and field settings. The component flag
    // says whether class, Name, children and Fields have their special meaning; elsewhere such a
    // key is looked up as an ordinary property.
    void ApplyMembers(TPersistent& object, const TClassInfo& info, const TJsonValue& json,
                      const std::string& path, bool component) {
        // Every member is checked first, so that the first wrong one is the one reported;
        // then the values are set in the class's order, whatever the order in the file (a
        // paper size before the paper's width, a picture before its box).
        for (const auto& [key, value] : json.Members) {
            // Create has already dealt with these three.
            if (component && (key == "class" || key == "Name" || key == "children")) continue;
            if (component && key == "Fields" && IsDataSet(object)) continue;
            const std::string memberPath = MemberPath(path, key);
            const TPropInfo* prop = info.FindProperty(key);
            // The exact key "Name" was skipped above, so the second condition catches it in
            // another letter case, such as "name", and refuses it as unknown instead of ignoring
            // it.
            if (!prop || (component && prop->Name == "Name"))
                Fail(memberPath, "unknown property of " + info.Name() + "; expected one of " +
                                     Join(PropertyNames(object, info, component)));
            // The second loop finds values by the published name. A key in another letter case
            // that got past this check would be dropped there without a message.
            if (prop->Name != key)
                Fail(memberPath, "property names are written as published: " + prop->Name);
            if (prop->Kind == tkMethod)
                Fail(memberPath, "events are not stored in definitions; attach a handler to " +
                                     prop->Name + " in code after loading");
            // A read-only nested object is let through: ApplyValue sets the members of the object
            // that is there and does not assign a new one.
            if (prop->Kind != tkClass && prop->IsReadOnly())
                Fail(memberPath, "read-only property of " + info.Name());
        }
        for (const TPropInfo* prop : info.Properties()) {
            if (component && prop->Name == "Name") continue;
            const TJsonValue* value = json.Find(prop->Name);
            if (!value) continue;
            const std::string memberPath = path + "." + prop->Name;
            auto* dataSet = dynamic_cast<TDataSet*>(&object);
            // Only true has an effect, and it is put off: the data set goes on FActivate with its
            // path. False sets nothing, but a value of another kind is still refused.
            if (dataSet && prop->Name == "Active") {
                // A data set stored open opens once the whole tree is loaded.
                if (value->Kind != jkBoolean) Expect(memberPath, "true or false", *value);
                if (value->Boolean) FActivate.emplace_back(dataSet, memberPath);
                continue;
            }
            ApplyValue(object, *prop, *value, memberPath);
        }
        // Field settings come after the data set's own properties and, since opening is put off,
        // before it opens.
        if (component && IsDataSet(object))
            if (const TJsonValue* fields = json.Find("Fields"))
                ApplyFields(static_cast<TDataSet&>(object), *fields, path + ".Fields");
    }

    // Each format's settings are set on a filter of that format, as a settings object's are.
    void LoadOutputs(const TJsonValue& json) {
        // Collected locally and handed over after the last format has passed, so a wrong setting
        // leaves the caller's map untouched. The section is checked in full even when the caller
        // did not ask for outputs.
        TDefinitionOutputs outputs;
        for (const auto& [name, settings] : json.Members) {
            const std::string path = MemberPath("$.outputs", name);
            const TVQSaveFormat* format = SaveFormatByName(name);
            // The name must match the registered one exactly, because it also becomes the key in
            // the resulting map; two spellings of one format would otherwise be two entries.
            if (!format || format->Name != name) {
                std::vector<std::string> names;
                for (const TVQSaveFormat& f : SaveFormats())
                    names.push_back(f.Name);
                Fail(path, "unknown output format; expected one of " + Join(names));
            }
            std::unique_ptr<TVQCustomSaveFilter> filter = format->Factory();
            const TClassInfo* info = GetClassInfo(*filter);
            if (!info) Fail(path, "the " + name + " format publishes no settings");
            if (settings.Kind != jkObject)
                Expect(path,
                       "an object of settings (" + Join(PropertyNames(*filter, *info, false)) + ")",
                       settings);
            ApplyMembers(*filter, *info, settings, path, false);
            outputs[name] = std::move(filter);
        }
        if (FOptions.Outputs) *FOptions.Outputs = std::move(outputs);
    }

    // Field names are not compared with the data set's fields, since the data set has not been
    // opened by this load yet. The settings themselves are checked like any other members, under
    // paths such as $.components[0].Fields.Price.
    void ApplyFields(TDataSet& dataSet, const TJsonValue& json, const std::string& path) {
        if (json.Kind != jkObject) Expect(path, "an object of field settings by field name", json);
        // The result is dereferenced at once, so TFieldSettings must be registered before a
        // definition with Fields is read.
        const TClassInfo& info = *FindClassInfo("TFieldSettings");
        for (const auto& [field, settings] : json.Members) {
            const std::string fieldPath = MemberPath(path, field);
            if (settings.Kind != jkObject)
                Expect(fieldPath,
                       "an object of field settings (" + Join(PropertyNames(dataSet, info, false)) +
                           ")",
                       settings);
            ApplyMembers(dataSet.FieldSettings(field), info, settings, fieldPath, false);
        }
    }

    int64_t Integer(const TJsonValue& v, const std::string& path) const {
        if (!v.IsInteger()) Expect(path, "an integer", v);
        int64_t n = 0;
        // Parsed from the text as int64_t, without a detour through double that would round large
        // values. 9223372036854775807 is accepted, one more is out of range; the end pointer check
        // refuses text that was read only in part.
        const auto r = std::from_chars(v.Text.data(), v.Text.data() + v.Text.size(), n);
        if (r.ec != std::errc() || r.ptr != v.Text.data() + v.Text.size())
            Fail(path, "the integer " + v.Text + " is out of range");
        return n;
    }

    // Turns a value's name into its ordinal; ApplyValue also calls it for the items of a set. The
    // message lists the accepted names, so adding a value to the enumeration updates it as well.
    int64_t EnumValue(const TPropInfo& prop, const TJsonValue& v, const std::string& path) const {
        if (v.Kind != jkString) Expect(path, "one of " + Join(prop.Enum->Values), v);
        const int ordinal = prop.Enum->ValueOf(v.Text);
        if (ordinal < 0)
            Fail(path,
                 "unknown value " + Quote(v.Text) + "; expected one of " + Join(prop.Enum->Values));
        return ordinal;
    }

    void ApplyValue(TPersistent& object, const TPropInfo& prop, const TJsonValue& v,
                    const std::string& path) {
        // One guard around the whole switch gives a path to whatever the property setters throw.
        // Cases that set a value return; a case that breaks out falls to the refusal at the end.
        Guard(path, [&] {
            switch (prop.Kind) {
            case tkInteger:
            case tkInt64:
                SetOrdProp(object, prop, Integer(v, path));
                return;
            case tkChar: {
                const int code = v.Kind == jkString ? CharCode(v.Text) : -1;
                if (code < 0) Expect(path, "a string of one character", v);
                SetOrdProp(object, prop, code);
                return;
            }
            case tkBoolean:
                if (v.Kind != jkBoolean) Expect(path, "true or false", v);
                SetOrdProp(object, prop, v.Boolean ? 1 : 0);
                return;
            case tkEnumeration:
                SetOrdProp(object, prop, EnumValue(prop, v, path));
                return;
            case tkSet: {
                if (v.Kind != jkArray) Expect(path, "an array of " + Join(prop.Enum->Values), v);
                int64_t bits = 0;
                // Each name sets the bit of its ordinal: ordinals 0 and 2 give 1 | 4, which is 5.
                // A repeated name changes nothing, an empty array clears the set, and ordinals
                // must stay below 64 to fit the mask.
                for (size_t i = 0; i < v.Items.size(); ++i)
                    bits |= int64_t{1} << EnumValue(prop, v.Items[i], IndexPath(path, i));
                SetOrdProp(object, prop, bits);
                return;
            }
            case tkColor: {
                // Text starting with # must be exactly seven characters, so "#FF0000" passes and
                // "#F00" is refused before StringToColor sees it. Other text has to be a known
                // colour name.
                TColor color = clBlack;
                const bool ok =
                    v.Kind == jkString &&
                    (v.Text.starts_with('#') ? v.Text.size() == 7 && StringToColor(v.Text, color)
                                             : IdentToColor(v.Text, color));
                if (!ok)
                    Expect(path,
                           "a colour as \"#RRGGBB\" or a colour name (clBlack, clWindow, ...)", v);
                SetOrdProp(object, prop, color);
                return;
            }
            case tkFloat: {
                if (v.Kind != jkNumber) Expect(path, "a number", v);
                double d = 0;
                const auto r = std::from_chars(v.Text.data(), v.Text.data() + v.Text.size(), d);
                // A number JSON allows may still not fit a double: 1e999 is refused here and does
                // not reach the property as infinity.
                if (r.ec != std::errc()) Fail(path, "the number " + v.Text + " is out of range");
                SetFloatProp(object, prop, d);
                return;
            }
            case tkString:
                if (v.Kind != jkString) Expect(path, "a string", v);
                // A file property receives the resolved name, not the one written, so that later
                // use does not depend on the process's current folder.
                if (const TFileProperty* file = FindFileProperty(object, prop))
                    SetStrProp(object, prop, CheckedFile(*file, v.Text, path));
                else
                    SetStrProp(object, prop, v.Text);
                return;
            case tkClass: {
                if (v.Kind != jkObject) Expect(path, "an object of " + prop.TypeName, v);
                // The object that is already there is changed in place, so members the file does
                // not mention keep their present values. A getter that returns null, or an object
                // of an unregistered class, is refused.
                TPersistent* nested = GetObjectProp(object, prop);
                const TClassInfo* info = nested ? GetClassInfo(*nested) : nullptr;
                if (!info) Fail(path, "there is no " + prop.TypeName + " to set");
                ApplyMembers(*nested, *info, v, path, false);
                return;
            }
            case tkComponent:
                // Link can search by name because the first pass has already created and named the
                // whole tree.
                SetComponentProp(object, prop, Link(prop, v, path));
                return;
            case tkPicture:
                ApplyPicture(object, prop, v, path);
                return;
            case tkStrings: {
                if (v.Kind != jkArray) Expect(path, "an array of strings", v);
                // The list is filled completely before it is assigned, so a wrong item leaves the
                // property as it was.
                TStringList lines;
                for (size_t i = 0; i < v.Items.size(); ++i) {
                    if (v.Items[i].Kind != jkString)
                        Expect(IndexPath(path, i), "a string", v.Items[i]);
                    lines.Add(v.Items[i].Text);
                }
                SetStringsProp(object, prop, lines);
                return;
            }
            case tkStringMap: {
                if (v.Kind != jkObject) Expect(path, "an object of names and values", v);
                TStringList lines;
                for (const auto& [name, value] : v.Members) {
                    const std::string itemPath = MemberPath(path, name);
                    // Entries are kept as name=value lines. The name "a=b" with the value "c"
                    // would give "a=b=c", the same line as the name "a" with the value "b=c", so
                    // the name may not contain the sign while the value may.
                    if (name.empty() || name.find('=') != std::string::npos)
                        Fail(itemPath, "a name must not be empty or contain \"=\"");
                    if (value.Kind != jkString && value.Kind != jkNumber)
                        Expect(itemPath, "a string or a number", value);
                    // A line break would make one entry look like two once the list is handled as
                    // lines of text.
                    if (value.Text.find_first_of("\r\n") != std::string::npos)
                        Fail(itemPath, "a value must not contain a line break");
                    lines.Add(name + "=" + value.Text);
                }
                SetStringsProp(object, prop, lines);
                return;
            }
            case tkMethod:
                break;
            }
            // Reached by the tkMethod case, which ApplyMembers refuses earlier with a clearer
            // message, and by a kind that is added without a case here.
            Fail(path, "cannot be stored");
        });
    }

    std::string Resolve(const std::string& file) const {
        // Absolute names stay as they are; relative ones are taken from the base folder, and "."
        // and ".." parts are folded away. With the base /reports, "data/../a.csv" becomes
        // /reports/a.csv.
        return QDir::cleanPath(FBaseDir.isEmpty()
                                   ? QString::fromStdString(file)
                                   : QDir(FBaseDir).absoluteFilePath(QString::fromStdString(file)))
            .toStdString();
    }

    // Returns the absolute name to store in the property, or refuses a file that cannot be read.
    // An empty name stands for no file and is returned without a check, even when a replacement
    // database is given.
    std::string CheckedFile(const TFileProperty& file, const std::string& name,
                            const std::string& path) const {
        if (name.empty()) return name;
        // The replacement stands in for every non-empty DatabaseFile of the definition. The name
        // in the file is then not looked for at all, so a definition loads where its own database
        // is absent. A relative replacement is taken from the process's current folder, not from
        // the definition's.
        if (std::string_view(file.Property) == "DatabaseFile" && !FOptions.DatabaseFile.empty()) {
            const std::string replaced = QFileInfo(QString::fromStdString(FOptions.DatabaseFile))
                                             .absoluteFilePath()
                                             .toStdString();
            const std::string problem = FileReadProblem(replaced, file.MaxBytes, "a database file");
            if (!problem.empty())
                Fail(path, "the database file " + Quote(FOptions.DatabaseFile) +
                               " given in place of " + Quote(name) + " " + problem);
            return replaced;
        }
        const std::string resolved = Resolve(name);
        const std::string problem = FileReadProblem(resolved, file.MaxBytes, "a CSV file");
        // The resolved name is added when it differs from the written one, to show which folder a
        // relative name was taken from.
        if (!problem.empty())
            Fail(path, "the " + std::string(file.What) + " " + Quote(name) + " " + problem +
                           (resolved != name ? " (looked for " + resolved + ")" : ""));
        return resolved;
    }

    // Finds the target of a link by name. Null and the empty string both mean no link. The search
    // covers the whole owner, so a definition may also link to components that were there before
    // it was loaded.
    TComponent* Link(const TPropInfo& prop, const TJsonValue& v, const std::string& path) const {
        if (v.Kind == jkNull || (v.Kind == jkString && v.Text.empty())) return nullptr;
        // The candidates are listed only for a message: a large tree looks up each link once.
        auto expected = [&] {
            std::vector<std::string> candidates;
            for (int i = 0; i < FOwner.ComponentCount(); ++i) {
                const TComponent* c = FOwner.GetComponent(i);
                const TClassInfo* info = GetClassInfo(*c);
                if (!c->GetName().empty() && info && info->InheritsFrom(prop.TypeName))
                    candidates.push_back(c->GetName());
            }
            return "expected the name of a " + prop.TypeName +
                   (candidates.empty() ? " (there is none)" : ": one of " + Join(candidates));
        };
        if (v.Kind != jkString) Fail(path, "found " + Found(v) + "; " + expected());
        TComponent* target = FOwner.FindComponent(v.Text);
        if (!target) Fail(path, "unknown component " + Quote(v.Text) + "; " + expected());
        // The target must be of the property's type or derive from it. This has to be settled
        // here, since the setter is handed a plain TComponent pointer.
        const TClassInfo* info = GetClassInfo(*target);
        if (!info || !info->InheritsFrom(prop.TypeName))
            Fail(path, Quote(v.Text) + " is a " + target->ClassName() + "; " + expected());
        return target;
    }

    // Takes a picture from a file beside the definition or from bytes inside it. Exactly one
    // member is required, so giving both "file" and "data" is refused and neither wins silently.
    void ApplyPicture(TPersistent& object, const TPropInfo& prop, const TJsonValue& v,
                      const std::string& path) const {
        const char* const form = "{\"file\": NAME} or {\"data\": BASE64}";
        if (v.Kind != jkObject || v.Members.size() != 1) Expect(path, form, v);
        const auto& [key, value] = v.Members[0];
        const std::string itemPath = MemberPath(path, key);
        if (value.Kind != jkString) Expect(itemPath, "a string", value);
        TPicture picture;
        if (key == "file") {
            // Relative to the definition's folder like other file names, and held to a size limit
            // before the picture is opened.
            const std::string resolved = Resolve(value.Text);
            const std::string problem =
                FileReadProblem(resolved, kMaxPictureFileBytes, "a picture file");
            if (!problem.empty())
                Fail(itemPath, "the picture file " + Quote(value.Text) + " " + problem +
                                   " (looked for " + resolved + ")");
            Guard(itemPath, [&] { picture.LoadFromFile(resolved); });
        } else if (key == "data") {
            // The abort option turns a stray character into a refusal; Qt's default would skip it
            // and decode the rest into different bytes. fromRawData does not copy, which is fine
            // because the JSON value outlives this statement.
            const auto decoded = QByteArray::fromBase64Encoding(
                QByteArray::fromRawData(value.Text.data(),
                                        static_cast<qsizetype>(value.Text.size())),
                QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded) Fail(itemPath, "expected picture bytes in base64");
            const QByteArray& bytes = decoded.decoded;
            TMemoryStream stream(std::vector<uint8_t>(bytes.begin(), bytes.end()));
            // Decoding the picture format can fail even when the base64 was good; the guard
            // reports that at the member's path.
            Guard(itemPath, [&] { picture.LoadFromStream(stream); });
        } else {
            Fail(itemPath, std::string("unknown member; expected ") + form);
        }
        SetPictureProp(object, prop, picture);
    }

    std::string FSource;
    QString FBaseDir;
    TComponent& FOwner;
    // A reference, so the options must live as long as the loader. LoadReportDefinitionFromText
    // keeps both within one statement.
    const TDefinitionLoadOptions& FOptions;
    // Children included, in order of creation. It is both the result of Load and the list of what
    // to delete on failure.
    std::vector<TComponent*> FCreated;
    std::vector<TEntry> FEntries;
    // Data sets stored open, with the path of their Active member, in the order in which they will
    // be opened.
    std::vector<std::pair<TDataSet*, std::string>> FActivate;
};

// Writes the owner's components as a definition by walking the same property registry the loader
// reads. It does not change the components; what cannot be written so that it loads again, such as
// a link to an unnamed component, throws instead of being left out.
class TSaver {
public:
    // An empty base folder stays empty here and leaves file names as they are, whereas the loader
    // replaces it with the current folder.
    TSaver(const TComponent& owner, const std::string& baseDir,
           const TDefinitionSaveOptions& options)
        : FOwner(owner), FBaseDir(QString::fromStdString(baseDir)), FOptions(options) {}

    std::string Save() {
        RegisterDefinitionClasses();
        TJsonValue doc = TJsonWriter::Object();
        doc.Members.emplace_back("kolvex", TJsonWriter::Number("1"));
        TJsonValue components = TJsonWriter::Array();
        for (int i = 0; i < FOwner.ComponentCount(); ++i) {
            const TComponent& c = *FOwner.GetComponent(i);
            // Include is asked about top-level components only. A control that is written brings
            // its children along without asking again, and one that is left out takes them with
            // it.
            if (IsTopLevel(c) && (!FOptions.Include || FOptions.Include(c)))
                components.Items.push_back(Component(c));
        }
        doc.Members.emplace_back("components", std::move(components));
        return TJsonWriter::Write(doc);
    }

private:
    [[noreturn]] static void Fail(const std::string& message) { throw EDefinitionError(message); }

    // A control counts as top-level when it has no parent or its parent is not one of the owner's
    // components, as when the owner itself is the parent. Other controls are reached through their
    // parent's children; listing them here as well would write them twice.
    bool IsTopLevel(const TComponent& c) const {
        const auto* control = dynamic_cast<const TControl*>(&c);
        return !control || !control->GetParent() || control->GetParent()->GetOwner() != &FOwner;
    }

    // Writes one component and, by recursion, its children. The class must be registered and
    // creatable, the same demand Create makes when the file is read back.
    TJsonValue Component(const TComponent& c) {
        const TClassInfo* info = GetClassInfo(c);
        if (!info || !info->CanCreate())
            Fail("cannot store " +
                 (c.GetName().empty() ? std::string("a component") : c.GetName()) + ": its class " +
                 c.ClassName() + " is not a registered class that can be created");
        TJsonValue out = TJsonWriter::Object();
        out.Members.emplace_back("class", TJsonWriter::String(info->Name()));
        if (!c.GetName().empty())
            out.Members.emplace_back("Name", TJsonWriter::String(c.GetName()));
        // The cast is needed because the property getters take a non-const object and may return
        // nested ones; saving itself only reads.
        Members(const_cast<TComponent&>(c), *info, out, true);
        if (const auto* dataSet = dynamic_cast<const TDataSet*>(&c)) {
            TJsonValue fields = TJsonWriter::Object();
            const TClassInfo& settingsInfo = *FindClassInfo("TFieldSettings");
            for (const auto& [name, settings] : dataSet->GetFieldSettings()) {
                TJsonValue one = TJsonWriter::Object();
                Members(*settings, settingsInfo, one, false);
                // A field whose settings have nothing to store is left out, and so is the whole
                // Fields member when no field has any.
                if (!one.Members.empty()) fields.Members.emplace_back(name, std::move(one));
            }
            if (!fields.Members.empty()) out.Members.emplace_back("Fields", std::move(fields));
        }
        if (const auto* control = dynamic_cast<const TControl*>(&c);
            control && control->ControlCount()) {
            TJsonValue children = TJsonWriter::Array();
            for (const TControl* child : control->Controls())
                children.Items.push_back(Component(*child));
            out.Members.emplace_back("children", std::move(children));
        }
        return out;
    }

    // Adds the stored properties in the class's order. Name is skipped for components because
    // Component has already written it right after the class.
    void Members(TPersistent& object, const TClassInfo& info, TJsonValue& out, bool component) {
        for (const TPropInfo* prop : info.Properties()) {
            if (component && prop->Name == "Name") continue;
            // Keeps properties that need not be stored out of the file. The link and picture cases
            // of Value dereference what they get, so one that is empty has to be stopped here.
            if (!IsStoredProp(object, *prop)) continue;
            if (auto value = Value(object, *prop))
                out.Members.emplace_back(prop->Name, std::move(*value));
        }
    }

    // Counterpart of ApplyValue: each kind is written in the form that method reads. No value
    // means that the member is left out, as for events and for nested objects without stored
    // members.
    std::optional<TJsonValue> Value(TPersistent& object, const TPropInfo& prop) {
        switch (prop.Kind) {
        case tkInteger:
        case tkInt64:
            return TJsonWriter::Number(std::to_string(GetOrdProp(object, prop)));
        case tkChar:
            // A getter of a signed char answers codes above 127 as negative numbers.
            return TJsonWriter::String(
                CharText(static_cast<unsigned char>(GetOrdProp(object, prop))));
        case tkBoolean:
            return TJsonWriter::Boolean(GetOrdProp(object, prop) != 0);
        case tkEnumeration:
            return TJsonWriter::String(prop.Enum->NameOf(GetOrdProp(object, prop)));
        case tkSet: {
            TJsonValue names = TJsonWriter::Array();
            const int64_t bits = GetOrdProp(object, prop);
            // Walks the ordinals upwards, so names come out in the order of the enumeration
            // whatever order they were loaded in: 5 writes the values of ordinals 0 and 2.
            for (size_t i = 0; i < prop.Enum->Values.size(); ++i)
                if (bits & (int64_t{1} << i))
                    names.Items.push_back(TJsonWriter::String(prop.Enum->Values[i]));
            return names;
        }
        case tkColor:
            return TJsonWriter::String(
                ColorToString(static_cast<TColor>(GetOrdProp(object, prop))));
        case tkFloat: {
            const double d = GetFloatProp(object, prop);
            // JSON has no notation for infinity or NaN; to_chars would write "inf" or "nan" and
            // the file could not be parsed again.
            if (!std::isfinite(d))
                Fail("cannot store " + prop.Owner->Name() + "." + prop.Name +
                     ": not a finite number");
            char buffer[32];
            // Without a precision, to_chars gives the shortest text that reads back as the same
            // double, so 0.1 is written as 0.1. That takes at most 24 characters, and the 32 bytes
            // are enough.
            const auto r = std::to_chars(buffer, buffer + sizeof buffer, d);
            return TJsonWriter::Number(std::string(buffer, r.ptr));
        }
        case tkString: {
            std::string text = GetStrProp(object, prop);
            // Undoes the loader's resolving, so that a definition and its data files can be moved
            // together.
            if (FindFileProperty(object, prop)) text = Relative(text);
            return TJsonWriter::String(std::move(text));
        }
        case tkClass: {
            TPersistent* nested = GetObjectProp(object, prop);
            const TClassInfo* info = nested ? GetClassInfo(*nested) : nullptr;
            if (!info) return std::nullopt;
            TJsonValue members = TJsonWriter::Object();
            Members(*nested, *info, members, false);
            if (members.Members.empty()) return std::nullopt;
            return members;
        }
        case tkComponent: {
            const TComponent* target = GetComponentProp(object, prop);
            // Links are stored by name, and an unnamed target could not be found again when
            // loading.
            if (target->GetName().empty())
                Fail("cannot store " + prop.Owner->Name() + "." + prop.Name +
                     ": it links to a component without a name");
            return TJsonWriter::String(target->GetName());
        }
        case tkPicture: {
            // The picture's bytes go into the file itself, also when it was loaded through "file",
            // so a saved definition no longer depends on the picture file.
            const TGraphic* graphic = GetPictureProp(object, prop)->GetGraphic();
            TMemoryStream stream;
            graphic->SaveToStream(stream);
            // Shares the stream's memory without copying it, so the stream must stay alive and
            // unchanged until toBase64 has run.
            const QByteArray bytes =
                QByteArray::fromRawData(reinterpret_cast<const char*>(stream.Memory()),
                                        static_cast<qsizetype>(stream.GetSize()));
            TJsonValue picture = TJsonWriter::Object();
            picture.Members.emplace_back("data",
                                         TJsonWriter::String(bytes.toBase64().toStdString()));
            return picture;
        }
        case tkStrings: {
            TJsonValue lines = TJsonWriter::Array();
            for (const std::string& line : GetStringsProp(object, prop))
                lines.Items.push_back(TJsonWriter::String(line));
            return lines;
        }
        case tkStringMap: {
            const TStringList lines = GetStringsProp(object, prop);
            TJsonValue map = TJsonWriter::Object();
            // Values are written as strings, including those that were loaded from JSON numbers;
            // the loader accepts both and stores the same text.
            for (int i = 0; i < lines.Count(); ++i)
                map.Members.emplace_back(lines.Names(i),
                                         TJsonWriter::String(lines.ValueFromIndex(i)));
            return map;
        }
        case tkMethod:
            break;
        }
        return std::nullopt;
    }

    // With the base /reports, /reports/data/a.csv becomes data/a.csv. A name that is still
    // relative is first made absolute from the current folder, since it was not taken from the
    // base folder. An empty name stays empty and does not turn into the path of a folder.
    std::string Relative(const std::string& file) const {
        if (FBaseDir.isEmpty() || file.empty()) return file;
        const QString absolute = QFileInfo(QString::fromStdString(file)).absoluteFilePath();
        return QDir(FBaseDir).relativeFilePath(absolute).toStdString();
    }

    const TComponent& FOwner;
    QString FBaseDir;
    const TDefinitionSaveOptions& FOptions;
};

} // namespace

// Load and Save both call this on each run, so the registrations must tolerate being repeated.
void RegisterDefinitionClasses() {
    RegisterReportClasses();
    RegisterBarcodeClasses();
    RegisterParserClasses();
}

bool IsDataSet(const TPersistent& object) {
    return dynamic_cast<const TDataSet*>(&object) != nullptr;
}

// Decides both whether Create accepts children and whether "children" is offered among the
// expected names. A true result implies that the component is a TControl, which Create relies on
// when it passes the component on as parent.
bool HoldsControls(const TComponent& component) {
    const auto* control = dynamic_cast<const TControl*>(&component);
    if (!control) return false;
    const auto* element = dynamic_cast<const TVQCustomControl*>(control);
    return !element || element->IsSite();
}

// Loads from memory. The source name serves for messages only and need not be a file; relative
// names in the text are taken from baseDir, or from the current folder when it is empty.
std::vector<TComponent*> LoadReportDefinitionFromText(std::string_view text,
                                                      const std::string& sourceName,
                                                      const std::string& baseDir, TComponent& owner,
                                                      const TDefinitionLoadOptions& options) {
    return TLoader(sourceName, baseDir, owner, options).Load(text);
}

std::vector<TComponent*> LoadReportDefinition(const std::string& fileName, TComponent& owner,
                                              const TDefinitionLoadOptions& options) {
    // Existence and size are checked before the file is opened, since readAll below takes the
    // whole of it into memory.
    const std::string problem = FileReadProblem(fileName, kMaxDefinitionFileBytes, "a definition");
    if (!problem.empty())
        throw EDefinitionError(fileName + ": cannot read the definition: " + problem);
    QFile file(QString::fromStdString(fileName));
    if (!file.open(QIODevice::ReadOnly))
        throw EDefinitionError(fileName +
                               ": cannot read the definition: " + file.errorString().toStdString());
    const QByteArray bytes = file.readAll();
    // Made absolute here, so that a definition opened by a relative name still finds its data and
    // pictures beside itself.
    const std::string baseDir = QFileInfo(file).absolutePath().toStdString();
    return LoadReportDefinitionFromText(
        std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), fileName, baseDir,
        owner, options);
}

std::string SaveReportDefinitionToText(const TComponent& owner, const std::string& baseDir,
                                       const TDefinitionSaveOptions& options) {
    return TSaver(owner, baseDir, options).Save();
}

void SaveReportDefinition(const TComponent& owner, const std::string& fileName,
                          const TDefinitionSaveOptions& options) {
    // The folder of the file being written is the base, so the relative names in it resolve to the
    // same files when it is loaded from there.
    const std::string baseDir =
        QFileInfo(QString::fromStdString(fileName)).absolutePath().toStdString();
    // The whole text is made before the file is touched, so a component that cannot be
    // stored leaves the old file as it was.
    WriteFileAtomically(fileName, SaveReportDefinitionToText(owner, baseDir, options));
}

} // namespace vq

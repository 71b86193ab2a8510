// The registry of published properties and their text and variant forms.
#include "kolvex/platform/properties.h"

#include "kolvex/platform/bitmap.h"
#include "kolvex/platform/colornames.h"
#include "kolvex/platform/component.h"
#include "kolvex/platform/dataset.h"
#include "kolvex/platform/graphics.h"

#include <charconv>
#include <cmath>
#include <map>
#include <mutex>
#include <set>

namespace vq {

namespace {

// Reads and writes the published properties of objects by name, using accessor functions kept in a
// process-wide registry of classes and enumerations. A name or dotted path is resolved through the
// object's ClassName() to a TPropInfo; the typed getters and setters then check the object, the
// kind and the setter before they call the accessor. The text and variant forms convert their
// value and go on through those typed functions. The registry is filled at the first class lookup
// or registration, and a parent must be complete before a child is registered, because the child
// copies its property list.
struct TRegistry {
    std::map<std::string, std::unique_ptr<TClassInfo>> Classes; // by lower-cased name
    std::map<std::string, std::unique_ptr<TEnumInfo>> Enums;
};

TRegistry& Registry() {
    static TRegistry registry;
    return registry;
}

std::string Qualified(const TPersistent& object, const TPropInfo& prop) {
    return object.ClassName() + "." + prop.Name;
}

[[noreturn]] void KindError(const TPersistent& object, const TPropInfo& prop, const char* what) {
    throw EPropertyError("Property " + Qualified(object, prop) + " is of kind " +
                         TypeKindName(prop.Kind) + " and cannot " + what);
}

[[noreturn]] void ValueError(const TPersistent& object, const TPropInfo& prop,
                             std::string_view text) {
    throw EPropertyError("Invalid value \"" + std::string(text) + "\" for property " +
                         Qualified(object, prop) + " (" + prop.TypeName + ")");
}

// Refuses an object the property was not declared for, so that an accessor is not run on a foreign
// class. A property without an Accepts test lets every object pass.
void CheckObject(const TPersistent& object, const TPropInfo& prop) {
    if (prop.Access.Accepts && !prop.Access.Accepts(object))
        throw EPropertyError("Property " + prop.Owner->Name() + "." + prop.Name +
                             " does not belong to an object of class " + object.ClassName());
}

// These kinds share the GetOrd and SetOrd accessors and travel as int64_t, whatever type the
// property itself has.
bool IsOrdinal(TTypeKind kind) {
    return kind == tkInteger || kind == tkInt64 || kind == tkChar || kind == tkBoolean ||
           kind == tkEnumeration || kind == tkSet || kind == tkColor;
}

// The object is tested before the setter, so a property used on the wrong class is reported as
// such and not as read-only. Callers test the kind even earlier, because a property of another
// kind has no setter of the wanted form and would look read-only.
template <class F>
void CheckSetter(const TPersistent& object, const TPropInfo& prop, const F& setter) {
    CheckObject(object, prop);
    if (!setter) throw EPropertyError("Property " + Qualified(object, prop) + " is read-only");
}

// Accepts a number only when it fills the whole text: " +12 " gives 12, while "12x", an empty text
// and a number too large for int64_t fail. The plus sign is removed by hand because
// std::from_chars does not accept one.
bool ParseInt64(std::string_view text, int64_t& value) {
    text = TrimBlanks(text);
    if (!text.empty() && text[0] == '+') text.remove_prefix(1);
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

// Follows the same whole-text rule as ParseInt64. std::from_chars ignores the locale, so the
// decimal separator is a point everywhere and matches what FloatText writes.
bool ParseDouble(std::string_view text, double& value) {
    text = TrimBlanks(text);
    if (!text.empty() && text[0] == '+') text.remove_prefix(1);
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

// Without a precision std::to_chars writes the shortest text that reads back as the same double,
// so 0.1 becomes "0.1" and a value survives the trip through ParseDouble.
std::string FloatText(double value) {
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

// Bit i stands for the value at index i. With the TFontStyle names, bits 5 (binary 101) give
// "fsBold,fsUnderline"; 0 gives an empty text, and bits that have no name are left out.
std::string SetText(const TEnumInfo& info, int64_t bits) {
    std::string text;
    for (size_t i = 0; i < info.Values.size() && i < 32; ++i)
        if ((bits >> i) & 1) {
            if (!text.empty()) text += ',';
            text += info.Values[i];
        }
    return text;
}

// The inverse of SetText, with optional brackets and blanks: "[fsBold, fsUnderline]" sets bits 0
// and 2 and gives 5. An empty text and "[]" both give the empty set, and a member named twice
// counts once.
bool ParseSet(const TEnumInfo& info, std::string_view text, int64_t& bits) {
    text = TrimBlanks(text);
    if (!text.empty() && text.front() == '[') {
        // A lone "[" fails here, since its last character is not "]". The text therefore has at
        // least two characters when the brackets are cut off below.
        if (text.back() != ']') return false;
        text = TrimBlanks(text.substr(1, text.size() - 2));
    }
    bits = 0;
    while (!text.empty()) {
        const size_t comma = text.find(',');
        const std::string_view member = TrimBlanks(text.substr(0, comma));
        const int ordinal = info.ValueOf(member);
        if (ordinal < 0 || ordinal >= 32) return false;
        bits |= int64_t(1) << ordinal;
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
        // A comma must be followed by another member. Without this test "fsBold," would end the
        // loop as if the comma were not there.
        if (TrimBlanks(text).empty()) return false;
    }
    return true;
}

// The ordinal of an enumeration or Boolean from its value name or its number.
bool ParseEnum(const TEnumInfo& info, std::string_view text, int64_t& value) {
    text = TrimBlanks(text);
    const int ordinal = info.ValueOf(text);
    if (ordinal >= 0) {
        value = ordinal;
        return true;
    }
    // Names are tried first, then numbers within the list: for the three values of TFontPitch "2"
    // is accepted, while "3" and "-1" are refused.
    return ParseInt64(text, value) && value >= 0 &&
           value < static_cast<int64_t>(info.Values.size());
}

// Turns the false of ResolvePropPath into an exception for the path overloads below. The object
// handed back may be a sub-object of root, and the property must be used with that object.
const TPropInfo& CheckedProp(TPersistent& root, std::string_view path, TPersistent*& object) {
    const TPropInfo* prop = nullptr;
    if (!ResolvePropPath(root, path, object, prop))
        throw EPropertyError("Class " + root.ClassName() + " has no property \"" +
                             std::string(path) + "\"");
    return *prop;
}

// Registers the platform classes on first use, so no start-up call is needed.
// RegisterPlatformClasses comes back here through RegisterClassInfo; EnsureRegistered has noted it
// as done by then, so the inner call returns at once.
void EnsurePlatform() {
    EnsureRegistered(&RegisterPlatformClasses);
}

} // namespace

const char* TypeKindName(TTypeKind kind) {
    switch (kind) {
    case tkInteger:
        return "Integer";
    case tkInt64:
        return "Int64";
    case tkChar:
        return "Char";
    case tkBoolean:
        return "Boolean";
    case tkEnumeration:
        return "Enumeration";
    case tkSet:
        return "Set";
    case tkColor:
        return "Color";
    case tkFloat:
        return "Float";
    case tkString:
        return "String";
    case tkClass:
        return "Class";
    case tkComponent:
        return "Component";
    case tkPicture:
        return "Picture";
    case tkStrings:
        return "Strings";
    case tkStringMap:
        return "StringMap";
    case tkMethod:
        return "Method";
    }
    return "Unknown";
}

// The index in Values is the ordinal, so the list must keep the order of the C++ enumerators.
// Answers -1 for an unknown name, which the parsers use to tell a name from a number.
int TEnumInfo::ValueOf(std::string_view name) const {
    for (size_t i = 0; i < Values.size(); ++i)
        if (SameText(Values[i], name)) return static_cast<int>(i);
    return -1;
}

const std::string& TEnumInfo::NameOf(int64_t ordinal) const {
    if (ordinal < 0 || ordinal >= static_cast<int64_t>(Values.size()))
        throw EPropertyError("Value " + std::to_string(ordinal) + " out of range for " + Name);
    return Values[static_cast<size_t>(ordinal)];
}

const TEnumInfo& RegisterEnum(const std::string& name, std::vector<std::string> values) {
    auto& enums = Registry().Enums;
    auto& slot = enums[LowerAscii(name)];
    // The first registration of a name wins: a later one gets the existing entry and its values
    // are dropped. The entry is held by pointer, so references to it stay valid while the map
    // grows.
    if (!slot) slot.reset(new TEnumInfo{name, std::move(values)});
    return *slot;
}

const TEnumInfo* FindEnum(std::string_view name) {
    EnsurePlatform();
    const auto& enums = Registry().Enums;
    const auto it = enums.find(LowerAscii(name));
    return it == enums.end() ? nullptr : it->second.get();
}

// A property is read-only when the setter for its kind is missing. A tkClass property always
// counts as read-only because the sub-object cannot be replaced, though its own members may well
// be writable; IsStoredProp makes an exception for it for that reason.
bool TPropInfo::IsReadOnly() const {
    switch (Kind) {
    case tkFloat:
        return !Access.SetFloat;
    case tkString:
        return !Access.SetStr;
    case tkClass:
        return true;
    case tkComponent:
        return !Access.SetComponent;
    case tkPicture:
        return !Access.SetPicture;
    case tkStrings:
    case tkStringMap:
        return !Access.SetStrings;
    case tkMethod:
        return true;
    default:
        return !Access.SetOrd;
    }
}

const TClassInfo* TPropInfo::ClassType() const {
    return Kind == tkClass || Kind == tkComponent ? FindClassInfo(TypeName) : nullptr;
}

// The walk starts at the class itself, so a class inherits from itself. SetComponentProp relies on
// this to accept a component of exactly the declared type.
bool TClassInfo::InheritsFrom(std::string_view className) const {
    for (const TClassInfo* c = this; c; c = c->FParent)
        if (SameText(c->FName, className)) return true;
    return false;
}

const TPropInfo* TClassInfo::FindProperty(std::string_view name) const {
    for (const TPropInfo* p : FProperties)
        if (SameText(p->Name, name)) return p;
    return nullptr;
}

// The name must be new among the inherited properties too; Redeclare is the way to change one of
// those. FOwn owns the entry by pointer, so the returned reference and the pointer in FProperties
// stay valid as more properties are added.
TPropInfo& TClassInfo::Declare(std::string name) {
    if (FindProperty(name))
        throw EPropertyError("Class " + FName + " already has a property " + name);
    FOwn.push_back(std::make_unique<TPropInfo>());
    TPropInfo& p = *FOwn.back();
    p.Name = std::move(name);
    p.Owner = this;
    FProperties.push_back(&p);
    return p;
}

TPropInfo& TClassInfo::Redeclare(std::string_view name) {
    for (auto& slot : FProperties)
        if (SameText(slot->Name, name)) {
            // An entry this class already owns is changed in place. FProperties only holds it as
            // const; the object was made non-const by Declare or an earlier Redeclare, so the cast
            // is sound.
            if (slot->Owner == this) return const_cast<TPropInfo&>(*slot);
            // An inherited entry belongs to the parent, so a copy is made and changes stay out of
            // the parent and its other descendants. The copy takes over the same slot, which keeps
            // the property's place in the order.
            FOwn.push_back(std::make_unique<TPropInfo>(*slot));
            FOwn.back()->Owner = this;
            slot = FOwn.back().get();
            return *FOwn.back();
        }
    throw EPropertyError("Class " + FName + " inherits no property " + std::string(name));
}

// Takes the property out of this class's list only. The parent keeps its own list and the entry
// itself is not freed, so pointers to it remain valid. Classes registered later from this one do
// not get the property either.
void TClassInfo::Hide(std::string_view name) {
    for (auto it = FProperties.begin(); it != FProperties.end(); ++it)
        if (SameText((*it)->Name, name)) {
            FProperties.erase(it);
            return;
        }
    throw EPropertyError("Class " + FName + " inherits no property " + std::string(name));
}

TClassInfo& RegisterClassInfo(const std::string& name, const std::string& parent) {
    EnsurePlatform();
    auto& classes = Registry().Classes;
    const TClassInfo* parentInfo = nullptr;
    if (!parent.empty()) {
        // The parent is looked up before operator[] makes a slot for the new class, so an unknown
        // parent leaves no empty entry behind in the map.
        const auto it = classes.find(LowerAscii(parent));
        if (it == classes.end())
            throw EPropertyError("Class " + name + ": parent class " + parent +
                                 " is not registered");
        parentInfo = it->second.get();
    }
    auto& slot = classes[LowerAscii(name)];
    if (slot) throw EPropertyError("Class " + name + " is already registered");
    slot = std::make_unique<TClassInfo>();
    slot->FName = name;
    slot->FParent = parentInfo;
    // The list is copied once, at this moment. Properties declared, redeclared or hidden in the
    // parent afterwards do not reach this class, so finish the parent first.
    if (parentInfo) slot->FProperties = parentInfo->FProperties;
    return *slot;
}

const TClassInfo* FindClassInfo(std::string_view className) {
    EnsurePlatform();
    const auto& classes = Registry().Classes;
    const auto it = classes.find(LowerAscii(className));
    return it == classes.end() ? nullptr : it->second.get();
}

// The order is that of the map, by lower-cased class name, and not the order of registration.
std::vector<const TClassInfo*> RegisteredClasses() {
    EnsurePlatform();
    std::vector<const TClassInfo*> list;
    for (const auto& [key, info] : Registry().Classes)
        list.push_back(info.get());
    return list;
}

// Only the object's own class name is looked up. An object of an unregistered class gets nullptr
// even when its base class is registered.
const TClassInfo* GetClassInfo(const TPersistent& object) {
    return FindClassInfo(object.ClassName());
}

void EnsureRegistered(void (*registrar)()) {
    // Registration happens on the user-interface thread; the lock only keeps a stray second
    // thread from seeing a half-filled class.
    static std::recursive_mutex mutex;
    static std::set<void (*)()> done;
    std::lock_guard lock(mutex);
    // The registrar is noted as done before it runs. A call it makes back into this function for
    // itself then returns here instead of recursing without end; the recursive mutex lets the same
    // thread in.
    if (!done.insert(registrar).second) return;
    try {
        registrar();
    } catch (...) {
        // A registrar that throws is forgotten again, so the next call runs it anew and does not
        // take the registration for complete.
        done.erase(registrar);
        throw;
    }
}

// Looks the class up by name and leaves the creation to its factory, which receives the owner. An
// unknown class and a known one that cannot be created raise different errors.
TComponent* CreateComponent(std::string_view className, TComponent* owner) {
    const TClassInfo* info = FindClassInfo(className);
    if (!info) throw EPropertyError("Class " + std::string(className) + " not found");
    if (!info->CanCreate()) throw EPropertyError("Class " + info->Name() + " cannot be created");
    return info->FFactory(owner);
}

const TPropInfo* FindPropInfo(const TPersistent& object, std::string_view name) {
    const TClassInfo* info = GetClassInfo(object);
    return info ? info->FindProperty(name) : nullptr;
}

const TPropInfo& GetPropInfo(const TPersistent& object, std::string_view name) {
    const TPropInfo* prop = FindPropInfo(object, name);
    if (!prop)
        throw EPropertyError("Class " + object.ClassName() + " has no property \"" +
                             std::string(name) + "\"");
    return *prop;
}

// Walks a dotted path one part at a time. For "Font.Size" the first pass finds Font, which must be
// of kind tkClass, and moves to its object; the second finds Size there and answers that object
// with the property. An empty part, as in "Font." or an empty path, gives false. On false the two
// out parameters are left untouched.
bool ResolvePropPath(TPersistent& root, std::string_view path, TPersistent*& object,
                     const TPropInfo*& prop) {
    TPersistent* current = &root;
    while (true) {
        const size_t dot = path.find('.');
        const std::string_view part = path.substr(0, dot);
        if (part.empty()) return false;
        const TPropInfo* p = FindPropInfo(*current, part);
        if (!p) return false;
        if (dot == std::string_view::npos) {
            object = current;
            prop = p;
            return true;
        }
        // Only owned sub-objects can be walked through. A component property refers to another
        // component, so a path stops there.
        if (p->Kind != tkClass) return false;
        current = GetObjectProp(*current, *p);
        // A sub-object may be absent at run time; the path then counts as not found, though the
        // property itself exists.
        if (!current) return false;
        path.remove_prefix(dot + 1);
    }
}

int64_t GetOrdProp(const TPersistent& object, const TPropInfo& prop) {
    CheckObject(object, prop);
    if (!IsOrdinal(prop.Kind)) KindError(object, prop, "be read as an ordinal");
    return prop.Access.GetOrd(object);
}

// The value goes to the accessor as it is. A setter that has a narrower range must test it itself
// and can report through RaisePropertyRangeError, as Charset does below.
void SetOrdProp(TPersistent& object, const TPropInfo& prop, int64_t value) {
    if (!IsOrdinal(prop.Kind)) KindError(object, prop, "be set to an ordinal");
    CheckSetter(object, prop, prop.Access.SetOrd);
    prop.Access.SetOrd(object, value);
}

void RaisePropertyRangeError(const TPropInfo& prop, int64_t value) {
    throw EPropertyError("Value " + std::to_string(value) + " out of range for property " +
                         prop.Owner->Name() + "." + prop.Name + " (" + prop.TypeName + ")");
}

double GetFloatProp(const TPersistent& object, const TPropInfo& prop) {
    CheckObject(object, prop);
    if (prop.Kind != tkFloat) KindError(object, prop, "be read as a float");
    return prop.Access.GetFloat(object);
}

void SetFloatProp(TPersistent& object, const TPropInfo& prop, double value) {
    if (prop.Kind != tkFloat) KindError(object, prop, "be set to a float");
    CheckSetter(object, prop, prop.Access.SetFloat);
    prop.Access.SetFloat(object, value);
}

std::string GetStrProp(const TPersistent& object, const TPropInfo& prop) {
    CheckObject(object, prop);
    if (prop.Kind != tkString) KindError(object, prop, "be read as a string");
    return prop.Access.GetStr(object);
}

void SetStrProp(TPersistent& object, const TPropInfo& prop, const std::string& value) {
    if (prop.Kind != tkString) KindError(object, prop, "be set to a string");
    CheckSetter(object, prop, prop.Access.SetStr);
    prop.Access.SetStr(object, value);
}

TPersistent* GetObjectProp(const TPersistent& object, const TPropInfo& prop) {
    CheckObject(object, prop);
    if (prop.Kind != tkClass) KindError(object, prop, "be read as an object");
    return prop.Access.GetObject(object);
}

TComponent* GetComponentProp(const TPersistent& object, const TPropInfo& prop) {
    CheckObject(object, prop);
    if (prop.Kind != tkComponent) KindError(object, prop, "be read as a component");
    return prop.Access.GetComponent(object);
}

void SetComponentProp(TPersistent& object, const TPropInfo& prop, TComponent* value) {
    if (prop.Kind != tkComponent) KindError(object, prop, "be set to a component");
    CheckSetter(object, prop, prop.Access.SetComponent);
    // nullptr clears the reference and needs no class test. Any other value must be of the
    // declared class or a descendant, judged by the registry, so a component whose class is not
    // registered is refused.
    if (value) {
        const TClassInfo* info = GetClassInfo(*value);
        if (!info || !info->InheritsFrom(prop.TypeName))
            throw EPropertyError("Property " + Qualified(object, prop) + " needs a " +
                                 prop.TypeName + ", not " + value->ClassName() + " " +
                                 value->GetName());
    }
    prop.Access.SetComponent(object, value);
}

TPicture* GetPictureProp(const TPersistent& object, const TPropInfo& prop) {
    CheckObject(object, prop);
    if (prop.Kind != tkPicture) KindError(object, prop, "be read as a picture");
    return prop.Access.GetPicture(object);
}

void SetPictureProp(TPersistent& object, const TPropInfo& prop, const TPicture& value) {
    if (prop.Kind != tkPicture) KindError(object, prop, "be set to a picture");
    CheckSetter(object, prop, prop.Access.SetPicture);
    prop.Access.SetPicture(object, value);
}

TStringList GetStringsProp(const TPersistent& object, const TPropInfo& prop) {
    CheckObject(object, prop);
    if (prop.Kind != tkStrings && prop.Kind != tkStringMap)
        KindError(object, prop, "be read as a string list");
    return prop.Access.GetStrings(object);
}

void SetStringsProp(TPersistent& object, const TPropInfo& prop, const TStringList& value) {
    if (prop.Kind != tkStrings && prop.Kind != tkStringMap)
        KindError(object, prop, "be set to a string list");
    CheckSetter(object, prop, prop.Access.SetStrings);
    prop.Access.SetStrings(object, value);
}

bool IsEventAssigned(const TPersistent& object, const TPropInfo& prop) {
    CheckObject(object, prop);
    if (prop.Kind != tkMethod) KindError(object, prop, "be read as an event");
    return prop.Access.GetAssigned(object);
}

// Produces the text that SetPropText reads back for the kinds both support. An event yields its
// type name whether or not a handler is assigned; use IsEventAssigned for that. Sub-objects and
// pictures have no text form and raise an error.
std::string GetPropText(const TPersistent& object, const TPropInfo& prop) {
    switch (prop.Kind) {
    case tkInteger:
    case tkInt64:
        return std::to_string(GetOrdProp(object, prop));
    case tkChar:
        return std::string(1, static_cast<char>(GetOrdProp(object, prop)));
    case tkBoolean:
    case tkEnumeration:
        return prop.Enum->NameOf(GetOrdProp(object, prop));
    case tkSet:
        return SetText(*prop.Enum, GetOrdProp(object, prop));
    case tkColor:
        return ColorToString(static_cast<TColor>(GetOrdProp(object, prop)));
    case tkFloat:
        return FloatText(GetFloatProp(object, prop));
    case tkString:
        return GetStrProp(object, prop);
    case tkStrings:
    case tkStringMap:
        return GetStringsProp(object, prop).GetText();
    case tkComponent: {
        const TComponent* c = GetComponentProp(object, prop);
        // An unset reference becomes an empty text, which SetPropText reads as a request to clear
        // it. A component without a name gives the same text.
        return c ? c->GetName() : std::string();
    }
    case tkMethod:
        CheckObject(object, prop);
        return prop.TypeName;
    case tkClass:
    case tkPicture:
        break;
    }
    KindError(object, prop, "be read as text");
}

// Parses first and sets afterwards, so a malformed text raises an error before the object is
// touched. The typed setters then make the remaining checks.
void SetPropText(TPersistent& object, const TPropInfo& prop, std::string_view text) {
    int64_t ordinal = 0;
    switch (prop.Kind) {
    case tkInteger:
    case tkInt64:
        if (!ParseInt64(text, ordinal)) ValueError(object, prop, text);
        SetOrdProp(object, prop, ordinal);
        return;
    case tkChar:
        // The text is not trimmed here, so a single blank is a valid character. The cast through
        // unsigned char keeps codes above 127 positive: the byte 0xE9 becomes 233.
        if (text.size() != 1) ValueError(object, prop, text);
        SetOrdProp(object, prop, static_cast<unsigned char>(text[0]));
        return;
    case tkBoolean:
    case tkEnumeration:
        if (!ParseEnum(*prop.Enum, text, ordinal)) ValueError(object, prop, text);
        SetOrdProp(object, prop, ordinal);
        return;
    case tkSet:
        if (!ParseSet(*prop.Enum, text, ordinal)) ValueError(object, prop, text);
        SetOrdProp(object, prop, ordinal);
        return;
    case tkColor: {
        TColor color = 0;
        if (!StringToColor(text, color)) ValueError(object, prop, text);
        SetOrdProp(object, prop, color);
        return;
    }
    case tkFloat: {
        double value = 0;
        if (!ParseDouble(text, value)) ValueError(object, prop, text);
        SetFloatProp(object, prop, value);
        return;
    }
    case tkString:
        SetStrProp(object, prop, std::string(text));
        return;
    case tkStrings:
    case tkStringMap: {
        TStringList list;
        list.SetText(text);
        SetStringsProp(object, prop, list);
        return;
    }
    case tkComponent: {
        TComponent* value = nullptr;
        const std::string_view name = TrimBlanks(text);
        if (!name.empty()) {
            // The name is looked up in the object's owner, so both components must live under the
            // same one. An object that is not a component, or has no owner, can only have the
            // reference cleared.
            const auto* self = dynamic_cast<const TComponent*>(&object);
            const TComponent* root = self ? self->GetOwner() : nullptr;
            value = root ? root->FindComponent(name) : nullptr;
            if (!value)
                throw EPropertyError("Property " + Qualified(object, prop) + ": component \"" +
                                     std::string(name) + "\" not found");
        }
        SetComponentProp(object, prop, value);
        return;
    }
    case tkClass:
    case tkPicture:
    case tkMethod:
        break;
    }
    KindError(object, prop, "be set from text");
}

// Numbers keep a numeric variant, but Boolean, enumeration and set values come out as their names,
// so a Boolean is not a Boolean variant. Sub-objects, components and pictures give an empty
// variant, after the object has been checked.
Variant GetPropValue(const TPersistent& object, const TPropInfo& prop) {
    switch (prop.Kind) {
    case tkInteger:
    case tkChar:
    case tkColor:
        return static_cast<int>(GetOrdProp(object, prop));
    case tkInt64:
        return static_cast<long long>(GetOrdProp(object, prop));
    case tkBoolean:
    case tkEnumeration:
    case tkSet:
    case tkString:
    case tkStrings:
    case tkStringMap:
    case tkMethod:
        return GetPropText(object, prop);
    case tkFloat:
        return GetFloatProp(object, prop);
    case tkClass:
    case tkComponent:
    case tkPicture:
        CheckObject(object, prop);
        return Variant();
    }
    return Variant();
}

// A break means that the value takes the text route at the end; the other cases return or throw.
// So the string "2" for an Integer is parsed by SetPropText, while the number 2 goes straight to
// SetOrdProp. A number for an enumeration skips the range test of ParseEnum and leaves it to the
// setter.
void SetPropValue(TPersistent& object, const TPropInfo& prop, const Variant& value) {
    try {
        switch (prop.Kind) {
        case tkInteger:
        case tkChar:
            if (value.Type() == varString) break;
            SetOrdProp(object, prop, value.AsInteger());
            return;
        case tkInt64:
            if (value.Type() == varString) break;
            SetOrdProp(object, prop, value.AsInt64());
            return;
        case tkColor:
        case tkBoolean:
        case tkEnumeration:
        case tkSet:
            if (value.Type() == varString) break;
            SetOrdProp(object, prop, value.AsInt64());
            return;
        case tkFloat:
            SetFloatProp(object, prop, value.AsDouble());
            return;
        case tkString:
            SetStrProp(object, prop, VarToStr(value));
            return;
        case tkStrings:
        case tkStringMap:
            break;
        case tkClass:
        case tkComponent:
        case tkPicture:
        case tkMethod:
            KindError(object, prop, "be set to a variant");
        }
    } catch (const EVariantError&) {
        // A variant that does not convert is reported as an invalid value of this property, so
        // callers see an EPropertyError that names the property and the value.
        ValueError(object, prop, VarToStr(value));
    } catch (const EConvertError&) {
        ValueError(object, prop, VarToStr(value));
    }
    SetPropText(object, prop, VarToStr(value));
}

Variant GetPropValue(TPersistent& root, std::string_view path) {
    TPersistent* object = nullptr;
    const TPropInfo& prop = CheckedProp(root, path, object);
    return GetPropValue(*object, prop);
}

void SetPropValue(TPersistent& root, std::string_view path, const Variant& value) {
    TPersistent* object = nullptr;
    const TPropInfo& prop = CheckedProp(root, path, object);
    SetPropValue(*object, prop, value);
}

std::string GetPropText(TPersistent& root, std::string_view path) {
    TPersistent* object = nullptr;
    const TPropInfo& prop = CheckedProp(root, path, object);
    return GetPropText(*object, prop);
}

void SetPropText(TPersistent& root, std::string_view path, std::string_view text) {
    TPersistent* object = nullptr;
    const TPropInfo& prop = CheckedProp(root, path, object);
    SetPropText(*object, prop, text);
}

// Tells whether a writer must save the property. The order of the tests matters: events and
// read-only values are out first, then a Stored rule decides alone, and only without one is the
// value compared with its default. Without a default, numbers and strings are always stored. A
// TPen with Width 1 does not store it, as 1 is the default; Width 3 is stored.
bool IsStoredProp(const TPersistent& object, const TPropInfo& prop) {
    CheckObject(object, prop);
    if (prop.Kind == tkMethod) return false;
    if (prop.Kind != tkClass && prop.IsReadOnly()) return false;
    if (prop.Access.Stored) return prop.Access.Stored(object);
    switch (prop.Kind) {
    case tkFloat:
        return prop.Default.IsEmpty() || GetFloatProp(object, prop) != prop.Default.AsDouble();
    case tkString:
        return prop.Default.IsEmpty() || GetStrProp(object, prop) != prop.Default.StringRef();
    case tkClass:
        // A sub-object counts as stored whenever it exists; its members are not examined here.
        return GetObjectProp(object, prop) != nullptr;
    case tkComponent:
        return GetComponentProp(object, prop) != nullptr;
    case tkPicture: {
        const TPicture* picture = GetPictureProp(object, prop);
        return picture && picture->GetGraphic() && !picture->GetGraphic()->Empty();
    }
    case tkStrings:
    case tkStringMap:
        return !GetStringsProp(object, prop).Empty();
    default:
        return prop.Default.IsEmpty() || GetOrdProp(object, prop) != prop.Default.AsInt64();
    }
}

// The order of the calls matters: TComponent must precede TDataSet and TDataSource, which name it
// as parent, and each enumeration must precede the class that uses it. In every value list the
// position is the ordinal, so fsUnderline, the third name, stands for 2. Insert or move a name
// only together with the C++ enumerator.
void RegisterPlatformClasses() {
    RegisterClassInfo("TPersistent", "");
    RegisterClass<TComponent>("TComponent")
        .String("Name", &TComponent::GetName, &TComponent::SetName);

    const TEnumInfo& fontStyle =
        RegisterEnum("TFontStyle", {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"});
    const TEnumInfo& fontPitch = RegisterEnum("TFontPitch", {"fpDefault", "fpVariable", "fpFixed"});
    // A font is stored or not as a whole, by its owner's rule (a control's when it does not
    // take its parent's font). A stored font writes every member: whoever reads it back starts
    // from the parent's font, not from a fresh one, so a member left out because it equals a
    // fresh font's value would come back as the parent's.
    RegisterClass<TFont>("TFont")
        .String("Name", &TFont::GetName, &TFont::SetName, "Arial")
        .NoDefault()
        .Integer("Size", &TFont::GetSize, &TFont::SetSize, 10)
        .NoDefault()
        // Height is the other view of Size; storing both would fight, and Size keeps the
        // exact point size.
        .Integer("Height", &TFont::GetHeight, &TFont::SetHeight, -13)
        .Stored([](const TFont&) { return false; })
        .Color("Color", &TFont::GetColor, &TFont::SetColor, clBlack)
        .NoDefault()
        .Set("Style", "TFontStyles", fontStyle, &TFont::GetStyle, &TFont::SetStyle, TFontStyles{})
        .NoDefault()
        .Enum("Pitch", fontPitch, &TFont::GetPitch, &TFont::SetPitch, fpDefault)
        .NoDefault()
        .Integer(
            "Charset", &TFont::GetCharset,
            [](TFont& f, int32_t v) {
                // The test comes before the cast, while the full number is still there to be
                // reported: 256 raises the range error and leaves the font unchanged.
                if (v < 0 || v > 255)
                    RaisePropertyRangeError(*GetClassInfo(f)->FindProperty("Charset"), v);
                f.SetCharset(static_cast<TFontCharset>(v));
            },
            DEFAULT_CHARSET)
        .NoDefault();

    const TEnumInfo& penMode = RegisterEnum(
        "TPenMode", {"pmBlack", "pmWhite", "pmNop", "pmNot", "pmCopy", "pmNotCopy", "pmMergePenNot",
                     "pmMaskPenNot", "pmMergeNotPen", "pmMaskNotPen", "pmMerge", "pmNotMerge",
                     "pmMask", "pmNotMask", "pmXor", "pmNotXor"});
    const TEnumInfo& penStyle =
        RegisterEnum("TPenStyle", {"psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot",
                                   "psClear", "psInsideFrame"});
    RegisterClass<TPen>("TPen")
        .Color("Color", &TPen::GetColor, &TPen::SetColor, clBlack)
        .Enum("Mode", penMode, &TPen::GetMode, &TPen::SetMode, pmCopy)
        .Enum("Style", penStyle, &TPen::GetStyle, &TPen::SetStyle, psSolid)
        .Integer("Width", &TPen::GetWidth, &TPen::SetWidth, 1);

    const TEnumInfo& brushStyle =
        RegisterEnum("TBrushStyle", {"bsSolid", "bsClear", "bsHorizontal", "bsVertical",
                                     "bsFDiagonal", "bsBDiagonal", "bsCross", "bsDiagCross"});
    RegisterClass<TBrush>("TBrush")
        .Color("Color", &TBrush::GetColor, &TBrush::SetColor, clWhite)
        .Enum("Style", brushStyle, &TBrush::GetStyle, &TBrush::SetStyle, bsSolid);

    RegisterClass<TDataSet>("TDataSet", "TComponent")
        .Boolean("Active", &TDataSet::GetActive, &TDataSet::SetActive, false);
    // The string "TDataSet" is the class SetComponentProp tests against, so descendants of
    // TDataSet are accepted if they are registered with it as an ancestor.
    RegisterClass<TDataSource>("TDataSource", "TComponent")
        .Creatable()
        .Component("DataSet", "TDataSet", &TDataSource::GetDataSet, &TDataSource::SetDataSet)
        .Boolean("Enabled", &TDataSource::GetEnabled, &TDataSource::SetEnabled, true);
}

} // namespace vq

// The registry of published properties: for every published class, its properties with kind,
// default and storage rule, read and written by name. The expression parser reads and writes
// properties through it, report definition files store what differs from the default, and
// components are created from their class names.
#pragma once

#include "kolvex/platform/exception.h"
#include "kolvex/platform/persistent.h"
#include "kolvex/platform/stringlist.h"
#include "kolvex/platform/types.h"
#include "kolvex/platform/variant.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace vq {

class TComponent;
class TPicture;

enum TTypeKind {
    tkInteger,     // 32-bit signed
    tkInt64,       // 64-bit signed
    tkChar,        // one 8-bit character, read and written as its code
    tkBoolean,     // an enumeration of False and True
    tkEnumeration, // by value names (Enum)
    tkSet,         // of the values of Enum, as bits
    tkColor,       // TColor; text "clRed" or "#RRGGBB"
    tkFloat,       // double
    tkString,      // UTF-8 text
    tkClass,       // a nested object with published properties of its own (Borders, Font)
    tkComponent,   // a link to another component, or none
    tkPicture,     // an owned picture
    tkStrings,     // lines of text (Lines)
    tkStringMap,   // name=value lines (Params)
    tkMethod       // an event: read as its type name, never stored
};

// "Integer", "Enumeration", ... for messages.
const char* TypeKindName(TTypeKind kind);

// Unknown classes or properties and values of the wrong kind.
class EPropertyError : public Exception {
    using Exception::Exception;
};

// An enumeration's value names, by ordinal.
struct TEnumInfo {
    std::string Name;
    std::vector<std::string> Values;
    // The ordinal of a value name (case ignored), or -1.
    int ValueOf(std::string_view name) const;
    // EPropertyError for an ordinal out of range.
    const std::string& NameOf(int64_t ordinal) const;
};

// Registers an enumeration once (a second call with the same name returns the first) and keeps
// it for the program's run.
const TEnumInfo& RegisterEnum(const std::string& name, std::vector<std::string> values);
const TEnumInfo* FindEnum(std::string_view name);

class TClassInfo;

// One published property. The accessors are filled by TClassBuilder; callers use the free
// functions below, which check the kind and the object's class.
class TPropInfo {
public:
    std::string Name;
    TTypeKind Kind = tkInteger;
    // "Integer", the enumeration's or set's type, the class of a nested object or a link
    // ("TVQBorders", "TDataSource"), or the event's type ("TVQBeforePrintEvent").
    std::string TypeName;
    const TEnumInfo* Enum = nullptr; // tkBoolean, tkEnumeration, tkSet
    // The default of ordinal, float and string kinds (ordinal kinds as an integer, sets as
    // their bits); unassigned when the property has none and is always stored.
    Variant Default;
    // The class whose registration declared (or redeclared) the property.
    const TClassInfo* Owner = nullptr;

    bool IsReadOnly() const;
    // The registered class of tkClass and tkComponent properties (none when not registered).
    const TClassInfo* ClassType() const;

    struct TAccess {
        std::function<int64_t(const TPersistent&)> GetOrd;
        std::function<void(TPersistent&, int64_t)> SetOrd;
        std::function<double(const TPersistent&)> GetFloat;
        std::function<void(TPersistent&, double)> SetFloat;
        std::function<std::string(const TPersistent&)> GetStr;
        std::function<void(TPersistent&, const std::string&)> SetStr;
        std::function<TPersistent*(const TPersistent&)> GetObject;
        std::function<TComponent*(const TPersistent&)> GetComponent;
        std::function<void(TPersistent&, TComponent*)> SetComponent;
        std::function<TPicture*(const TPersistent&)> GetPicture;
        std::function<void(TPersistent&, const TPicture&)> SetPicture;
        std::function<TStringList(const TPersistent&)> GetStrings;
        std::function<void(TPersistent&, const TStringList&)> SetStrings;
        std::function<bool(const TPersistent&)> GetAssigned;
        // The "stored when" rule; none: stored when the value differs from Default.
        std::function<bool(const TPersistent&)> Stored;
        // Checks that an object is of the declaring class (dynamic_cast).
        std::function<bool(const TPersistent&)> Accepts;
    } Access;
};

// A published class: its name, its parent and its properties.
class TClassInfo {
public:
    const std::string& Name() const { return FName; }
    const TClassInfo* Parent() const { return FParent; }
    bool InheritsFrom(std::string_view className) const;
    // All published properties, inherited first in the ancestors' order; a redeclared
    // property stands in its ancestor's place, a hidden one is left out.
    const std::vector<const TPropInfo*>& Properties() const { return FProperties; }
    // By name, case ignored; none when the class has no such property.
    const TPropInfo* FindProperty(std::string_view name) const;
    // Components with a factory can be created by class name.
    bool CanCreate() const { return static_cast<bool>(FFactory); }

private:
    friend TClassInfo& RegisterClassInfo(const std::string& name, const std::string& parent);
    friend TComponent* CreateComponent(std::string_view className, TComponent* owner);
    template <class T> friend class TClassBuilder;
    TPropInfo& Declare(std::string name);
    TPropInfo& Redeclare(std::string_view name);
    void Hide(std::string_view name);

    std::string FName;
    const TClassInfo* FParent = nullptr;
    std::vector<std::unique_ptr<TPropInfo>> FOwn;
    std::vector<const TPropInfo*> FProperties;
    std::function<TComponent*(TComponent*)> FFactory;
};

// Registers a class under a name with its parent (registered before; empty for a root) and
// answers the info that a TClassBuilder fills. Registering a name twice raises EPropertyError.
TClassInfo& RegisterClassInfo(const std::string& name, const std::string& parent);
const TClassInfo* FindClassInfo(std::string_view className);
// Every registered class, by name.
std::vector<const TClassInfo*> RegisteredClasses();
// The class info of an object, by its ClassName(); none when that class is not registered.
const TClassInfo* GetClassInfo(const TPersistent& object);
// Runs a registration routine once (modules register their classes through this, so that a
// second call, from a constructor or a loader, costs only a look-up).
void EnsureRegistered(void (*registrar)());

// Creates a component of a registered class, owned by owner. EPropertyError for an unknown
// class or one that cannot be created (abstract, or not a component).
TComponent* CreateComponent(std::string_view className, TComponent* owner);

// Property look-up on an object (case ignored). GetPropInfo raises EPropertyError naming the
// class and the property when there is none.
const TPropInfo* FindPropInfo(const TPersistent& object, std::string_view name);
const TPropInfo& GetPropInfo(const TPersistent& object, std::string_view name);
// A dotted path ("Borders.Width", "PageSetup.PaperSize") through nested objects to the object
// that has the last name as a property. False (object and prop untouched) when a part is
// missing or a nested object is none.
bool ResolvePropPath(TPersistent& root, std::string_view path, TPersistent*& object,
                     const TPropInfo*& prop);

// Typed access. Each raises EPropertyError naming the class and the property when the kind
// does not match, the property is read-only or the value is out of range.
// Ordinal kinds: integers, 64-bit integers, characters, Booleans (0, 1), enumerations
// (ordinal), sets (bits) and colours.
int64_t GetOrdProp(const TPersistent& object, const TPropInfo& prop);
void SetOrdProp(TPersistent& object, const TPropInfo& prop, int64_t value);
double GetFloatProp(const TPersistent& object, const TPropInfo& prop);
void SetFloatProp(TPersistent& object, const TPropInfo& prop, double value);
std::string GetStrProp(const TPersistent& object, const TPropInfo& prop);
void SetStrProp(TPersistent& object, const TPropInfo& prop, const std::string& value);
// The nested object of a tkClass property (may be none).
TPersistent* GetObjectProp(const TPersistent& object, const TPropInfo& prop);
// A tkComponent link; the value must be of the property's class (or none).
TComponent* GetComponentProp(const TPersistent& object, const TPropInfo& prop);
void SetComponentProp(TPersistent& object, const TPropInfo& prop, TComponent* value);
// The owned picture (never none); setting copies the given one.
TPicture* GetPictureProp(const TPersistent& object, const TPropInfo& prop);
void SetPictureProp(TPersistent& object, const TPropInfo& prop, const TPicture& value);
// tkStrings and tkStringMap.
TStringList GetStringsProp(const TPersistent& object, const TPropInfo& prop);
void SetStringsProp(TPersistent& object, const TPropInfo& prop, const TStringList& value);
// tkMethod: whether a handler is assigned.
bool IsEventAssigned(const TPersistent& object, const TPropInfo& prop);

// The text form, as definition files store it: integers in decimal, characters as themselves,
// "False"/"True", enumerations by value name, sets as member names separated by commas
// ("fsBold,fsItalic"; brackets and blanks are accepted when reading), colours by constant name
// or "#RRGGBB", floats in the shortest form that reads back exactly with a point, strings and
// string lists as their text (lines ended by CR LF), a component link by the component's name,
// events by their type name. Nested objects and pictures have no text form (EPropertyError).
// Setting a component link by name looks the name up among the components of the object's
// owner (the object itself must be a component); an empty name sets none.
std::string GetPropText(const TPersistent& object, const TPropInfo& prop);
void SetPropText(TPersistent& object, const TPropInfo& prop, std::string_view text);

// The variant form, as expressions read and write properties: integers, characters and
// colours as integers, 64-bit integers as 64-bit integers, Booleans and enumerations as the
// value's name, sets as member names separated by commas, floats as doubles, strings and
// string lists as text, events as their type name; nested objects, links and pictures read
// unassigned. Setting converts the value to the property's kind (enumerations and sets from
// names, or an ordinal from a number; colours from a number or a name) and raises
// EPropertyError naming the class and the property when it cannot.
Variant GetPropValue(const TPersistent& object, const TPropInfo& prop);
void SetPropValue(TPersistent& object, const TPropInfo& prop, const Variant& value);

// By name or dotted path; EPropertyError naming the class and the property when the path does
// not lead to a property.
Variant GetPropValue(TPersistent& root, std::string_view path);
void SetPropValue(TPersistent& root, std::string_view path, const Variant& value);
std::string GetPropText(TPersistent& root, std::string_view path);
void SetPropText(TPersistent& root, std::string_view path, std::string_view text);

// Whether a definition file stores the property: never for events and read-only properties;
// the property's own rule when it has one; otherwise ordinal, float and string kinds when
// they differ from the default (always without a default), lists when not empty, pictures
// when not empty, links when set, nested objects always (their own properties decide again).
// A font's members have no default: a stored font is written whole.
bool IsStoredProp(const TPersistent& object, const TPropInfo& prop);

// Declares the published properties of class T. Getters are member functions or callables
// taking const T&, setters member functions or callables taking T& and the value; nullptr as
// setter makes a property read-only. Modifiers (NoDefault, Stored) apply to the property
// declared last.
template <class T> class TClassBuilder {
public:
    TClassBuilder(TClassInfo& info) : FInfo(info) {}

    // A creatable component class: new T(owner).
    TClassBuilder& Creatable() {
        FInfo.FFactory = [](TComponent* owner) -> TComponent* { return new T(owner); };
        return *this;
    }

    template <class G, class S>
    TClassBuilder& Integer(std::string name, G get, S set, int32_t def) {
        Ordinal(std::move(name), tkInteger, "Integer", nullptr, get, set, def, INT32_MIN,
                INT32_MAX);
        return *this;
    }
    template <class G, class S> TClassBuilder& Int64(std::string name, G get, S set, int64_t def) {
        Ordinal(std::move(name), tkInt64, "Int64", nullptr, get, set, def, INT64_MIN, INT64_MAX);
        return *this;
    }
    template <class G, class S> TClassBuilder& Char(std::string name, G get, S set, char def) {
        // The code 0 to 255, also where char is signed, so that what is read can be set again.
        auto code = [get](const T& o) { return static_cast<unsigned char>(std::invoke(get, o)); };
        Ordinal(std::move(name), tkChar, "Char", nullptr, code, set,
                static_cast<unsigned char>(def), 0, 255);
        return *this;
    }
    template <class G, class S> TClassBuilder& Boolean(std::string name, G get, S set, bool def) {
        Ordinal(std::move(name), tkBoolean, "Boolean", &BooleanEnum(), get, set, def ? 1 : 0, 0, 1);
        return *this;
    }
    // Getter returning the enumeration (or an integer ordinal), setter taking it.
    template <class G, class S, class E>
    TClassBuilder& Enum(std::string name, const TEnumInfo& info, G get, S set, E def) {
        Ordinal(std::move(name), tkEnumeration, info.Name, &info, get, set,
                static_cast<int64_t>(def), 0, static_cast<int64_t>(info.Values.size()) - 1);
        return *this;
    }
    // Getter returning a TSet<E>, setter taking one.
    template <class G, class S, class E>
    TClassBuilder& Set(std::string name, const std::string& typeName, const TEnumInfo& members,
                       G get, S set, TSet<E> def) {
        TPropInfo& p = Add(std::move(name), tkSet, typeName);
        p.Enum = &members;
        p.Default = static_cast<int64_t>(def.Bits());
        const uint32_t mask =
            members.Values.size() >= 32 ? 0xFFFFFFFFu : (1u << members.Values.size()) - 1;
        p.Access.GetOrd = [get](const TPersistent& o) -> int64_t {
            return std::invoke(get, Self(o)).Bits();
        };
        if constexpr (!std::is_null_pointer_v<S>)
            p.Access.SetOrd = [set, mask, &p](TPersistent& o, int64_t v) {
                if (v < 0 || (static_cast<uint64_t>(v) & ~static_cast<uint64_t>(mask)) != 0)
                    RangeError(p, v);
                std::invoke(set, Self(o), TSet<E>::FromBits(static_cast<uint32_t>(v)));
            };
        return *this;
    }
    template <class G, class S> TClassBuilder& Color(std::string name, G get, S set, TColor def) {
        Ordinal(std::move(name), tkColor, "TColor", nullptr, get, set, def, INT32_MIN, INT32_MAX);
        return *this;
    }
    template <class G, class S> TClassBuilder& Float(std::string name, G get, S set, double def) {
        TPropInfo& p = Add(std::move(name), tkFloat, "Double");
        p.Default = def;
        p.Access.GetFloat = [get](const TPersistent& o) -> double {
            return static_cast<double>(std::invoke(get, Self(o)));
        };
        if constexpr (!std::is_null_pointer_v<S>)
            p.Access.SetFloat = [set](TPersistent& o, double v) { std::invoke(set, Self(o), v); };
        return *this;
    }
    template <class G, class S>
    TClassBuilder& String(std::string name, G get, S set, std::string def = {}) {
        TPropInfo& p = Add(std::move(name), tkString, "String");
        p.Default = std::move(def);
        p.Access.GetStr = [get](const TPersistent& o) -> std::string {
            return std::string(std::invoke(get, Self(o)));
        };
        if constexpr (!std::is_null_pointer_v<S>)
            p.Access.SetStr = [set](TPersistent& o, const std::string& v) {
                std::invoke(set, Self(o), v);
            };
        return *this;
    }
    // A nested object (getter answering a pointer or reference to it).
    template <class G>
    TClassBuilder& Object(std::string name, const std::string& className, G get) {
        TPropInfo& p = Add(std::move(name), tkClass, className);
        p.Access.GetObject = [get](const TPersistent& o) -> TPersistent* {
            return Address(std::invoke(get, Self(o)));
        };
        return *this;
    }
    template <class G, class S>
    TClassBuilder& Component(std::string name, const std::string& className, G get, S set) {
        TPropInfo& p = Add(std::move(name), tkComponent, className);
        p.Access.GetComponent = [get](const TPersistent& o) -> TComponent* {
            return std::invoke(get, Self(o));
        };
        if constexpr (!std::is_null_pointer_v<S>)
            p.Access.SetComponent = [set](TPersistent& o, TComponent* v) {
                SetLink(set, Self(o), v);
            };
        return *this;
    }
    template <class G, class S> TClassBuilder& Picture(std::string name, G get, S set) {
        TPropInfo& p = Add(std::move(name), tkPicture, "TPicture");
        p.Access.GetPicture = [get](const TPersistent& o) -> TPicture* {
            return Address(std::invoke(get, Self(o)));
        };
        if constexpr (!std::is_null_pointer_v<S>)
            p.Access.SetPicture = [set](TPersistent& o, const TPicture& v) {
                std::invoke(set, Self(o), v);
            };
        return *this;
    }
    template <class G, class S> TClassBuilder& Strings(std::string name, G get, S set) {
        StringsProp(std::move(name), tkStrings, get, set);
        return *this;
    }
    template <class G, class S> TClassBuilder& StringMap(std::string name, G get, S set) {
        StringsProp(std::move(name), tkStringMap, get, set);
        return *this;
    }
    // An event of a type; assigned answers whether a handler is set.
    template <class G>
    TClassBuilder& Event(std::string name, const std::string& typeName, G assigned) {
        TPropInfo& p = Add(std::move(name), tkMethod, typeName);
        p.Access.GetAssigned = [assigned](const TPersistent& o) -> bool {
            return static_cast<bool>(std::invoke(assigned, Self(o)));
        };
        return *this;
    }

    // The last property has no default: it is stored whatever its value.
    TClassBuilder& NoDefault() {
        Last().Default = Variant();
        return *this;
    }
    // The last property's "stored when" rule.
    template <class P> TClassBuilder& Stored(P stored) {
        Last().Access.Stored = [stored](const TPersistent& o) -> bool {
            return std::invoke(stored, Self(o));
        };
        return *this;
    }
    // An inherited property with another default in this class.
    TClassBuilder& Default(std::string_view name, Variant def) {
        FLast = &FInfo.Redeclare(name);
        FLast->Default = std::move(def);
        return *this;
    }
    // Leaves an inherited property unpublished in this class.
    TClassBuilder& Hide(std::string_view name) {
        FInfo.Hide(name);
        FLast = nullptr;
        return *this;
    }

private:
    static const T& Self(const TPersistent& o) { return static_cast<const T&>(o); }
    static T& Self(TPersistent& o) { return static_cast<T&>(o); }
    template <class V> static auto* Address(V&& v) {
        if constexpr (std::is_pointer_v<std::remove_cvref_t<V>>)
            return const_cast<std::remove_const_t<std::remove_pointer_t<std::remove_cvref_t<V>>>*>(
                v);
        else
            return const_cast<std::remove_cvref_t<V>*>(&v);
    }
    // Setters of links may take the exact class: the registry has checked it already.
    template <class S> static void SetLink(S set, T& o, TComponent* v) {
        if constexpr (std::is_invocable_v<S, T&, TComponent*>)
            std::invoke(set, o, v);
        else if constexpr (std::is_member_function_pointer_v<S>)
            LinkMember(set, o, v);
        else
            LinkCallable(set, o, v, &S::operator());
    }
    template <class C, class R, class A>
    static void LinkMember(R (C::*set)(A), T& o, TComponent* v) {
        (o.*set)(dynamic_cast<A>(v));
    }
    template <class S, class C, class R, class A>
    static void LinkCallable(S set, T& o, TComponent* v, R (C::*)(T&, A) const) {
        std::invoke(set, o, dynamic_cast<A>(v));
    }
    [[noreturn]] static void RangeError(const TPropInfo& p, int64_t v);

    TPropInfo& Add(std::string name, TTypeKind kind, std::string typeName) {
        TPropInfo& p = FInfo.Declare(std::move(name));
        p.Kind = kind;
        p.TypeName = std::move(typeName);
        p.Access.Accepts = [](const TPersistent& o) {
            return dynamic_cast<const T*>(&o) != nullptr;
        };
        FLast = &p;
        return p;
    }
    TPropInfo& Last() {
        if (!FLast) throw EPropertyError(FInfo.Name() + ": no property to modify");
        return *FLast;
    }
    template <class G, class S>
    void Ordinal(std::string name, TTypeKind kind, const std::string& typeName,
                 const TEnumInfo* info, G get, S set, int64_t def, int64_t low, int64_t high) {
        TPropInfo& p = Add(std::move(name), kind, typeName);
        p.Enum = info;
        p.Default = def;
        p.Access.GetOrd = [get](const TPersistent& o) -> int64_t {
            return static_cast<int64_t>(std::invoke(get, Self(o)));
        };
        if constexpr (!std::is_null_pointer_v<S>)
            p.Access.SetOrd = [set, low, high, &p](TPersistent& o, int64_t v) {
                if (v < low || v > high) RangeError(p, v);
                Assign(set, Self(o), v);
            };
    }
    // Calls a setter with the ordinal converted to the setter's parameter type.
    template <class S> static void Assign(S set, T& o, int64_t v) {
        if constexpr (std::is_member_function_pointer_v<S>)
            AssignMember(set, o, v);
        else
            AssignCallable(set, o, v, &S::operator());
    }
    template <class C, class R, class A> static void AssignMember(R (C::*set)(A), T& o, int64_t v) {
        (o.*set)(static_cast<std::remove_cvref_t<A>>(v));
    }
    template <class S, class C, class R, class A>
    static void AssignCallable(S set, T& o, int64_t v, R (C::*)(T&, A) const) {
        std::invoke(set, o, static_cast<std::remove_cvref_t<A>>(v));
    }
    template <class G, class S> void StringsProp(std::string name, TTypeKind kind, G get, S set) {
        TPropInfo& p = Add(std::move(name), kind, "TStrings");
        p.Access.GetStrings = [get](const TPersistent& o) -> TStringList {
            return TStringList(std::invoke(get, Self(o)));
        };
        if constexpr (!std::is_null_pointer_v<S>)
            p.Access.SetStrings = [set](TPersistent& o, const TStringList& v) {
                std::invoke(set, Self(o), v);
            };
    }

    TClassInfo& FInfo;
    TPropInfo* FLast = nullptr;

    static const TEnumInfo& BooleanEnum() { return RegisterEnum("Boolean", {"False", "True"}); }
};

[[noreturn]] void RaisePropertyRangeError(const TPropInfo& prop, int64_t value);

template <class T> void TClassBuilder<T>::RangeError(const TPropInfo& p, int64_t v) {
    RaisePropertyRangeError(p, v);
}

// Registers a class and answers the builder for its properties.
template <class T>
TClassBuilder<T> RegisterClass(const std::string& name, const std::string& parent = "TPersistent") {
    return TClassBuilder<T>(RegisterClassInfo(name, parent));
}

// The classes of the platform layer: TPersistent, TComponent, TFont, TPen, TBrush, TDataSet and
// TDataSource. The registry runs this itself before its first look-up.
void RegisterPlatformClasses();

} // namespace vq

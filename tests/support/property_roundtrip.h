// Storing and reading back published properties as a definition file does: the texts of every
// stored property with nested objects entered, a change of every property that has a text
// form, and applying stored texts to a fresh object.
#pragma once

#include "kolvex/platform/properties.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

namespace vq::test {

using TStoredTexts = std::map<std::string, std::string>;

// Texts of the stored properties by path ("Borders.Width"); pictures have no text form.
inline void CollectStored(TPersistent& object, const std::string& prefix, TStoredTexts& out) {
    const TClassInfo* info = GetClassInfo(object);
    ASSERT_NE(info, nullptr) << object.ClassName();
    for (const TPropInfo* prop : info->Properties()) {
        if (!IsStoredProp(object, *prop)) continue;
        if (prop->Kind == tkClass) {
            if (TPersistent* nested = GetObjectProp(object, *prop))
                CollectStored(*nested, prefix + prop->Name + ".", out);
        } else if (prop->Kind != tkPicture) {
            out[prefix + prop->Name] = GetPropText(object, *prop);
        }
    }
}

inline TStoredTexts Stored(TPersistent& object) {
    TStoredTexts texts;
    CollectStored(object, "", texts);
    return texts;
}

// The paths a fresh object stores although nothing was changed: only properties that have no
// default and no rule of their own ("always stored") may appear.
inline void ExpectOnlyAlwaysStored(TPersistent& object, const TStoredTexts& texts) {
    for (const auto& [path, text] : texts) {
        TPersistent* owner = nullptr;
        const TPropInfo* prop = nullptr;
        ASSERT_TRUE(ResolvePropPath(object, path, owner, prop)) << path;
        EXPECT_TRUE(prop->Default.IsEmpty() && !prop->Access.Stored)
            << path << " = " << text << " is stored though it was never changed";
    }
}

// A value other than the current one, or nothing for kinds without a text form.
inline std::optional<std::string> OtherValue(const TPersistent& object, const TPropInfo& prop) {
    switch (prop.Kind) {
    case tkInteger:
    case tkInt64:
        return std::to_string(GetOrdProp(object, prop) + 1);
    case tkBoolean:
        return GetOrdProp(object, prop) ? "False" : "True";
    case tkEnumeration:
        return prop.Enum
            ->Values[static_cast<size_t>(GetOrdProp(object, prop) + 1) % prop.Enum->Values.size()];
    case tkSet:
        return prop.Enum->Values.back();
    case tkColor:
        return GetOrdProp(object, prop) == 0x808000 ? "clNavy" : "clTeal";
    case tkFloat:
        return std::to_string(GetFloatProp(object, prop) + 2.25);
    case tkString:
        return prop.Name == "Name" ? "Changed1" : "changed_text";
    case tkStrings:
        return "line one\r\nline two";
    case tkStringMap:
        return "k=v\r\nother=2";
    default:
        return std::nullopt;
    }
}

// Changes every writable property with a text form, nested objects included. Setters may
// refuse a state (opening a data set without a query); such a property keeps its value and
// still has to read back.
inline void ChangeEveryProperty(TPersistent& object) {
    for (const TPropInfo* prop : GetClassInfo(object)->Properties()) {
        if (prop->Kind == tkClass) {
            if (TPersistent* nested = GetObjectProp(object, *prop)) ChangeEveryProperty(*nested);
            continue;
        }
        if (prop->IsReadOnly()) continue;
        const auto value = OtherValue(object, *prop);
        if (!value) continue;
        try {
            SetPropText(object, *prop, *value);
        } catch (const Exception&) {
        }
    }
}

inline void Apply(TPersistent& object, const TStoredTexts& texts) {
    for (const auto& [path, text] : texts)
        SetPropText(object, path, text);
}

} // namespace vq::test

// The reference of the definition format, made from the property registry: the classes a
// definition may create, their properties, a JSON Schema of the file and a reference page.
// Classes registered later (new report elements) appear here without further work.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vq {

class TClassInfo;
class TPropInfo;

// One property as a definition writes it.
struct TPropertyReference {
    std::string Name;
    std::string Kind;    // "Integer", "Enumeration", ... (the registry's kind name)
    std::string Type;    // the enumeration's, set's, nested class's or linked class's name
    std::string Default; // as a definition writes it; empty when there is none (always stored)
    bool HasDefault = false;
    std::vector<std::string> Values; // enumeration and set members
    const TPropInfo* Info = nullptr;
};

struct TClassReference {
    std::string Name;
    std::string Parent;
    bool Creatable = false;     // may be named by "class"
    bool HoldsChildren = false; // may have "children"
    bool HasFields = false;     // a data set: may have "Fields"
    std::vector<TPropertyReference> Properties;
};

// The classes a definition may create, by name.
std::vector<std::string> DefinitionClassNames();
// The settings objects reached through nested properties (fonts, borders, page setup, the
// field settings of "Fields"), by name.
std::vector<std::string> DefinitionSettingsClassNames();
// A creatable class or a settings object; EDefinitionError naming the known classes otherwise.
TClassReference DescribeDefinitionClass(std::string_view className);

// The JSON Schema (draft-07) of definition files, as text.
std::string DefinitionSchema();
// The reference page in Markdown: guide, then a section per class and settings object.
std::string DefinitionReferencePage(std::string_view guide);

} // namespace vq

// kolvex classes, schema and reference: the definition format as the property registry
// describes it, for authors and their editors.
#include "kolvex/cli/command.h"
#include "kolvex/cli/json.h"
#include "kolvex/cli/output.h"
#include "kolvex/definitions/reference.h"

#include <QFile>

#include <exception>
#include <string>

namespace {

using namespace vq::cli;

// Prints what the registry knows about definition classes, as text or JSON, along with the schema
// and the reference page. RunClasses chooses among four forms by two questions, whether a class
// was named and whether --json was given: a plain list of names, ClassesJson, ClassText or
// ClassJson. Each form is built whole in memory and passed to Out in one call, so a lookup that
// throws halfway leaves no partial output. The registrations at the end connect the command names
// to their functions, which share no state.
void ClassesJson(const std::vector<std::string>& AClasses) {
    vq::cli::TJsonWriter w;
    w.BeginArray();
    for (const std::string& name : AClasses) {
        const vq::TClassReference c = vq::DescribeDefinitionClass(name);
        w.BeginObject();
        w.Key("class");
        w.String(c.Name);
        w.Key("parent");
        w.String(c.Parent);
        w.Key("children");
        w.Bool(c.HoldsChildren);
        w.EndObject();
    }
    w.EndArray();
    Out(w.Buffer() + "\n");
}

// Writes a single object whose keys come in a fixed order. Every Key must be followed by exactly
// one value, or a Begin and End pair, before the next Key.
void ClassJson(const vq::TClassReference& AClass) {
    vq::cli::TJsonWriter w;
    w.BeginObject();
    w.Key("class");
    w.String(AClass.Name);
    w.Key("parent");
    w.String(AClass.Parent);
    w.Key("creatable");
    w.Bool(AClass.Creatable);
    w.Key("children");
    w.Bool(AClass.HoldsChildren);
    w.Key("fields");
    w.Bool(AClass.HasFields);
    w.Key("properties");
    w.BeginArray();
    for (const vq::TPropertyReference& p : AClass.Properties) {
        w.BeginObject();
        w.Key("name");
        w.String(p.Name);
        w.Key("kind");
        w.String(p.Kind);
        w.Key("type");
        w.String(p.Type);
        w.Key("default");
        // Null means that no default is known, which differs from a default that is an empty
        // string.
        if (p.HasDefault)
            w.String(p.Default);
        else
            w.Null();
        // The one key that may be missing: a property without listed values has no "values" at
        // all, not an empty array.
        if (!p.Values.empty()) {
            w.Key("values");
            w.BeginArray();
            for (const std::string& v : p.Values)
                w.String(v);
            w.EndArray();
        }
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    Out(w.Buffer() + "\n");
}

// Gives one heading line for the class, then one indented line per property, leaving out whatever
// is empty or does not apply.
void ClassText(const vq::TClassReference& AClass) {
    std::string out = AClass.Name;
    if (!AClass.Parent.empty()) out += " (" + AClass.Parent + ")";
    // Children are mentioned only for a class that can be created; the JSON form states both facts
    // separately.
    if (AClass.Creatable) out += AClass.HoldsChildren ? ", holds children" : ", holds no children";
    if (AClass.HasFields) out += ", takes \"Fields\"";
    out += "\n";
    for (const vq::TPropertyReference& p : AClass.Properties) {
        out += "  " + p.Name + "  " + p.Kind;
        // A type equal to the kind is not repeated, so kind and type "string" print the word once.
        if (!p.Type.empty() && p.Type != p.Kind) out += " " + p.Type;
        if (p.HasDefault) out += "  default " + p.Default;
        if (!p.Values.empty()) {
            out += "  values ";
            for (size_t i = 0; i < p.Values.size(); ++i)
                out += (i ? ", " : "") + p.Values[i];
        }
        out += "\n";
    }
    Out(out);
}

int RunClasses(const TParsedArgs& AArgs) {
    // An empty name stands for no name, so an empty argument lists all classes too.
    const std::string className = AArgs.Arguments.empty() ? "" : AArgs.Arguments[0];
    const bool json = AArgs.Has("json");
    try {
        if (className.empty()) {
            const std::vector<std::string> classes = vq::DefinitionClassNames();
            if (json) {
                ClassesJson(classes);
            } else {
                std::string out;
                for (const std::string& name : classes)
                    out += name + "\n";
                Out(out);
            }
        } else {
            const vq::TClassReference c = vq::DescribeDefinitionClass(className);
            if (json)
                ClassJson(c);
            else
                ClassText(c);
        }
    } catch (const EOutputError&) {
        // Handlers are tried in order, so this one has to precede the general one; otherwise a
        // failed write would be reported as a failed lookup.
        throw;
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
    return 0;
}

int RunSchema(const TParsedArgs&) {
    Out(vq::DefinitionSchema());
    return 0;
}

int RunReference(const TParsedArgs& AArgs) {
    // Stays empty without an argument, and the page is then made from the empty guide.
    std::string guide;
    if (!AArgs.Arguments.empty()) {
        const std::string& name = AArgs.Arguments[0];
        QFile file(QString::fromStdString(name));
        // Returns before anything is printed, so a guide that cannot be opened yields no page.
        if (!file.open(QIODevice::ReadOnly))
            return Fail(name + ": cannot read the guide: " + file.errorString().toStdString());
        // The file is opened without text mode and copied as bytes, so its line ends and encoding
        // reach the page builder unchanged.
        guide = file.readAll().toStdString();
    }
    Out(vq::DefinitionReferencePage(guide));
    return 0;
}

// The counts 0 and 1 make the class name optional, which is why RunClasses tests for an empty
// argument list before it indexes.
const CommandRegistration classesReg{
    {{"classes",
      "[CLASS]",
      "the classes a definition may create, or one class's properties",
      {{"json", nullptr, "as JSON"}},
      0,
      1},
     &RunClasses}};
const CommandRegistration schemaReg{
    {{"schema",
      "",
      "the JSON Schema of definition files (kolvex schema > kolvex.schema.json)",
      {},
      0,
      0},
     &RunSchema}};
const CommandRegistration referenceReg{{{"reference",
                                         "[GUIDE.md]",
                                         "the reference page of the definition format, in Markdown",
                                         {},
                                         0,
                                         1},
                                        &RunReference}};

} // namespace

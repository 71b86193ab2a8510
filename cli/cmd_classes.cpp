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

using vq::cli::Args;
using vq::cli::Fail;
using vq::cli::Out;

constexpr const char* kClassesUsage = "usage: kolvex classes [CLASS] [--json]";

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
        if (p.HasDefault)
            w.String(p.Default);
        else
            w.Null();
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

void ClassText(const vq::TClassReference& AClass) {
    std::string out = AClass.Name;
    if (!AClass.Parent.empty()) out += " (" + AClass.Parent + ")";
    if (AClass.Creatable) out += AClass.HoldsChildren ? ", holds children" : ", holds no children";
    if (AClass.HasFields) out += ", takes \"Fields\"";
    out += "\n";
    for (const vq::TPropertyReference& p : AClass.Properties) {
        out += "  " + p.Name + "  " + p.Kind;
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

int RunClasses(const Args& AArgs) {
    std::string className;
    bool json = false;
    for (const std::string& a : AArgs) {
        if (a == "--json")
            json = true;
        else if (a.starts_with("-"))
            return Fail("unknown option " + a + "; " + kClassesUsage);
        else if (!className.empty())
            return Fail(std::string("more than one class; ") + kClassesUsage);
        else
            className = a;
    }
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
    } catch (const vq::cli::EOutputError&) {
        throw;
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
    return 0;
}

int RunSchema(const Args& AArgs) {
    if (!AArgs.empty()) return Fail("usage: kolvex schema");
    Out(vq::DefinitionSchema());
    return 0;
}

int RunReference(const Args& AArgs) {
    if (AArgs.size() > 1 || (AArgs.size() == 1 && AArgs[0].starts_with("-")))
        return Fail("usage: kolvex reference [GUIDE.md]");
    std::string guide;
    if (!AArgs.empty()) {
        QFile file(QString::fromStdString(AArgs[0]));
        if (!file.open(QIODevice::ReadOnly))
            return Fail(AArgs[0] + ": cannot read the guide: " + file.errorString().toStdString());
        guide = file.readAll().toStdString();
    }
    Out(vq::DefinitionReferencePage(guide));
    return 0;
}

vq::cli::CommandRegistration classesReg{
    {"classes",
     "classes [CLASS] [--json]   the classes a definition may create, or one class's properties",
     &RunClasses}};
vq::cli::CommandRegistration schemaReg{
    {"schema", "schema   the JSON Schema of definition files (kolvex schema > kolvex.schema.json)",
     &RunSchema}};
vq::cli::CommandRegistration referenceReg{
    {"reference", "reference [GUIDE.md]   the reference page of the definition format (Markdown)",
     &RunReference}};

} // namespace

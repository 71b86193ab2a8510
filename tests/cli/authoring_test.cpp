// The commands a report author uses beside render: the reference made from the registry
// (classes, schema, the reference page), check with its warnings, and info of a definition.
#include "support/run.h"
#include "support/scratch_dir.h"
#include "support/text_files.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vq::test {
namespace {

// These strings are initialised from top to bottom and build on one another, so their order must
// stay. Definitions under kSource are the committed ones; kExamples is the build's copy, which has
// the database beside it.
const std::string kSource = KOLVEX_SOURCE_DIR;
const std::string kExamples = std::string(KOLVEX_BINARY_DIR) + "/examples";
const std::string kShop = kExamples + "/shop.sqlite";
const std::string kTraps = kSource + "/tests/fixtures/definitions/traps.json";
// Every example definition, by name without ".json".
std::vector<std::string> ExampleNames() {
    std::vector<std::string> names;
    // A directory is walked in no fixed order, hence the sort below, which keeps runs and failure
    // messages comparable.
    for (const auto& e : std::filesystem::directory_iterator(kSource + "/examples"))
        if (e.path().extension() == ".json") names.push_back(e.path().stem().string());
    std::sort(names.begin(), names.end());
    // Tests loop over this list, and an empty one would let them pass without checking anything.
    EXPECT_GE(names.size(), 5u);
    return names;
}

// A final line break adds no empty line: "a\nb\n" gives two entries and an empty text gives none.
// The tests that count output lines rely on this.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// A parse error is recorded as a failure but does not stop the caller, which goes on with an empty
// document.
QJsonDocument Json(const std::string& text) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text;
    return doc;
}

TEST(Reference, CommittedPageAndSchemaAreWhatTheRegistryMakes) {
    const char* const regenerate =
        "\nThe registry changed: regenerate with `bash scripts/update_reference.sh` (after a "
        "build) and commit docs/definitions.md and docs/kolvex.schema.json.";
    TRun run = RunKolvex({"schema"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    // Comparing inside EXPECT_TRUE keeps a failure down to the message below; EXPECT_EQ would
    // print both documents in full.
    EXPECT_TRUE(run.Out == ReadText(kSource + "/docs/kolvex.schema.json"))
        << "docs/kolvex.schema.json is stale." << regenerate;
    run = RunKolvex({"reference", kSource + "/docs/definitions_guide.md"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_TRUE(run.Out == ReadText(kSource + "/docs/definitions.md"))
        << "docs/definitions.md is stale." << regenerate;
    // The page has the guide on top and a section per class.
    ExpectContains(run.Out, "## The file's shape");
    for (const char* cls : {"### TVQDBText", "### TVQGroup", "### TVQSqlDataSet", "### TFont"})
        ExpectContains(run.Out, cls);
}

// One Python process validates a deliberately broken file and all the good ones, and prints one
// line per file in the order of its arguments. The results are therefore matched by position.
TEST(Reference, EveryDefinitionValidatesAgainstTheSchema) {
    if (QStandardPaths::findExecutable("python3").isEmpty()) GTEST_SKIP() << "python3 missing";
    // Python alone is not enough, so the import is tried in a process of its own; a missing module
    // skips the test and does not fail it.
    if (RunProgram("python3", {"-c", "import jsonschema"}).ExitCode != 0)
        GTEST_SKIP() << "python3-jsonschema missing";
    ScratchDir dir;
    // A misspelt property and a wrong value must fail, so the schema is known to check.
    std::string bad = ReadText(kSource + "/examples/customers.json");
    bad = Replaced(bad, "\"Height\"", "\"Hieght\"");
    bad = Replaced(bad, "\"faTop\"", "\"faTopp\"");
    WriteText(dir.File("bad.json"), bad);

    std::vector<std::string> good;
    for (const std::string& name : ExampleNames())
        good.push_back(kSource + "/examples/" + name + ".json");
    good.push_back(kSource + "/bench/render_customer_list.json");
    // Each file in the fixture directory is taken as a definition that must validate, so a
    // deliberately invalid one cannot be kept there.
    for (const auto& e :
         std::filesystem::directory_iterator(kSource + "/tests/fixtures/definitions"))
        good.push_back(e.path().string());
    // check_schema raises an exception if the schema itself is not valid Draft 7, which ends the
    // script with a non-zero exit code. The errors of a file are sorted and joined into its single
    // line.
    const char* const script = R"(
import json, sys, jsonschema
schema = json.load(open(sys.argv[1]))
jsonschema.Draft7Validator.check_schema(schema)
validator = jsonschema.Draft7Validator(schema)
for name in sys.argv[2:]:
    errors = sorted(e.message for e in validator.iter_errors(json.load(open(name, encoding='utf-8'))))
    print(name + ": " + (" | ".join(errors) if errors else "valid"))
)";
    // The broken file comes first after the schema, so it is lines[0] and good[i] is found at
    // lines[i + 1].
    std::vector<std::string> args{"-c", script, kSource + "/docs/kolvex.schema.json",
                                  dir.File("bad.json")};
    args.insert(args.end(), good.begin(), good.end());
    const TRun run = RunProgram("python3", args);
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    const std::vector<std::string> lines = Lines(run.Out);
    // The count is asserted before the lines are indexed.
    ASSERT_EQ(lines.size(), good.size() + 1) << run.Out;
    ExpectContains(lines[0], "'Hieght' was unexpected");
    ExpectContains(lines[0], "'faTopp' is not one of");
    for (size_t i = 0; i < good.size(); ++i)
        EXPECT_EQ(lines[i + 1], good[i] + ": valid");
}

TEST(ClassesCommand, ListsTheClassesAndOneClassesProperties) {
    TRun run = RunKolvex({"classes"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    const std::vector<std::string> classes = Lines(run.Out);
    for (const char* cls : {"TVQReport", "TVQBand", "TVQDBText", "TVQSqlDataSet", "TDataSource"})
        EXPECT_NE(std::find(classes.begin(), classes.end(), cls), classes.end()) << cls;
    // Abstract bases and settings objects cannot be created by "class".
    EXPECT_EQ(std::find(classes.begin(), classes.end(), "TVQCustomBand"), classes.end());

    run = RunKolvex({"classes", "--json"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    // Both flags start with the opposite of the expected value, so a class missing from the list
    // fails the test instead of passing unnoticed.
    bool bandHolds = false, textHolds = true;
    for (const QJsonValue v : Json(run.Out).array()) {
        if (v["class"] == "TVQBand") bandHolds = v["children"].toBool();
        if (v["class"] == "TVQDBText") textHolds = v["children"].toBool();
    }
    EXPECT_TRUE(bandHolds);
    EXPECT_FALSE(textHolds);

    run = RunKolvex({"classes", "TVQDBText", "--json"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    const QJsonObject text = Json(run.Out).object();
    EXPECT_EQ(text["parent"], "TVQCustomDBText");
    // A property that is not found leaves its object empty, and the checks of kind and type below
    // then fail.
    QJsonObject align, field, font;
    for (const QJsonValue p : text["properties"].toArray()) {
        if (p["name"] == "Align") align = p.toObject();
        if (p["name"] == "DataField") field = p.toObject();
        if (p["name"] == "Font") font = p.toObject();
    }
    EXPECT_EQ(align["kind"], "Enumeration");
    // The default is given as JSON text, so a string value carries its own quotes inside the
    // string.
    EXPECT_EQ(align["default"], "\"faNone\"");
    EXPECT_TRUE(align["values"].toArray().contains("faTop"));
    EXPECT_EQ(field["kind"], "String");
    EXPECT_EQ(font["type"], "TFont");
    // An empty object would give null here as well; the check of the type just above shows that
    // the property was really found.
    EXPECT_TRUE(font["default"].isNull());

    // A misspelt class is an error with exit code 1, and the message goes on to say what a
    // definition may create.
    run = RunKolvex({"classes", "TVQDBTxet"});
    EXPECT_EQ(run.ExitCode, 1);
    ExpectContains(run.Err, "kolvex: unknown class \"TVQDBTxet\"; a definition may create ");
}

// Each trap of the fixture, by the component it is found at.
struct TTrap {
    // Where is the path and component name that must follow the file name in the warning; Says is
    // a piece that must occur somewhere in the same line.
    const char* Where;
    const char* Says;
};
// ExpectTraps compares by index, so the rows must stand in the order in which the warnings are
// printed. The paths count positions in traps.json: a component inserted there shifts them.
const TTrap kTrapWarnings[] = {
    {"$.components[4].children[0].children[0] (OrderNo)",
     "DisplayMask applies to formulas only and is ignored for the field \"order_id\"; set the "
     "field's display format in the \"Fields\" of Orders"},
    {"$.components[4].children[2] (Poster)",
     "the band is 5000 pixels tall, taller than the printable page of Traps"},
    {"$.components[4].children[3].children[0] (Customers)",
     "a sum over the text field \"customer\" of Orders"},
    {"$.components[4].children[3].children[1] (AllQuantities)",
     "which the sub-detail OrderLines walks: outside it the total sees only the last record"},
};

void ExpectTraps(const TRun& run) {
    const std::vector<std::string> lines = Lines(run.Err);
    // The count must match exactly, so an additional line on the error output fails too. The
    // assertion leaves only this helper, and the calling test continues.
    ASSERT_EQ(lines.size(), std::size(kTrapWarnings)) << run.Err;
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(kTrapWarnings[i].Where);
        // Searching backwards from position 0 can only match at the very start, so this tests the
        // prefix.
        EXPECT_EQ(
            lines[i].rfind("kolvex: warning: " + kTraps + ": " + kTrapWarnings[i].Where + ": ", 0),
            0u)
            << lines[i];
        ExpectContains(lines[i], kTrapWarnings[i].Says);
    }
}

TEST(CheckCommand, WarnsOfEachTrapAndRenderGoesOn) {
    ScratchDir dir;
    TRun run = RunKolvex({"check", kTraps, "--db", kShop});
    // Exit code 3 means warnings only. A definition without any gives 0, and one that is refused
    // gives 1, as the tests below show.
    EXPECT_EQ(run.ExitCode, 3);
    EXPECT_EQ(run.Out, "");
    ExpectTraps(run);
    EXPECT_TRUE(dir.Files().empty());

    run = RunKolvex({"render", kTraps, "--db", kShop, "-o", dir.File("traps.pdf")});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    // Rendering must print the same warnings as check, yet succeed and write its file.
    ExpectTraps(run);
    EXPECT_TRUE(std::filesystem::exists(dir.File("traps.pdf")));

    // The examples have nothing to warn about.
    for (const std::string& name : ExampleNames()) {
        SCOPED_TRACE(name);
        // No --db is given, so each example has to find its database by itself.
        run = RunKolvex({"check", kExamples + "/" + name + ".json"});
        EXPECT_EQ(run.ExitCode, 0) << run.Err;
        // Joining the two outputs checks in one step that both are empty.
        EXPECT_EQ(run.Err + run.Out, "");
    }
}

// Three copies of a working definition each get one mistake, so the single message can be compared
// word for word. Both commands must refuse a copy with the same text.
TEST(CheckCommand, RefusalsNameFilePathComponentAndProperty) {
    ScratchDir dir;
    const std::string orders = ReadText(kExamples + "/orders_by_customer.json");
    const std::string formula = dir.File("formula.json");
    // This opens a bracket that is never closed. The formula customer + (', ' + city is 23
    // characters long, so the expected position 23 is its end, where the closing bracket is
    // missed.
    WriteText(formula, Replaced(orders, "customer + ', ' + city", "customer + (', ' + city"));
    const std::string key = dir.File("key.json");
    WriteText(key,
              Replaced(orders, "\"DataFields\": \"customer_id\"", "\"DataFields\": \"countri\""));
    const std::string field = dir.File("field.json");
    WriteText(field, Replaced(orders, "\"DataField\": \"status\"", "\"DataField\": \"state\""));
    // The paths in the messages are positions in orders_by_customer.json, so adding or moving a
    // component in that example changes the strings expected here.
    struct Row {
        const char* Name;
        std::string File;
        std::string Message;
    } rows[] = {
        {"formula", formula,
         formula + ": $.components[3].children[1].children[0].children[0] (Customer).DataFormula: "
                   "Brackets expected at 23"},
        {"group key", key,
         key + ": $.components[3].children[1] (ByCustomer).DataFields: \"countri\" is not a field "
               "of Orders"},
        {"field", field,
         field + ": $.components[3].children[1].children[1].children[2] (Status).DataField: "
                 "\"state\" is not a field of Orders"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Name);
        // The same arguments go to both commands. check must refuse -o before anything else, so
        // its real answer to the broken file is tested separately after this loop.
        for (const char* command : {"check", "render"}) {
            const TRun run = RunKolvex({command, r.File, "--db", kShop, "-o", dir.File("x.pdf")});
            if (std::string(command) == "check") {
                // check takes no output: the usage is the refusal.
                EXPECT_EQ(run.ExitCode, 1);
                ExpectContains(run.Err, "unknown option -o");
                continue;
            }
            EXPECT_EQ(run.ExitCode, 1);
            EXPECT_EQ(run.Err, "kolvex: " + r.Message + "\n");
        }
        const TRun run = RunKolvex({"check", r.File, "--db", kShop});
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_EQ(run.Err, "kolvex: " + r.Message + "\n");
    }
    // Only the three broken copies may be in the directory; an x.pdf left behind by a refused
    // render would be a fourth file.
    EXPECT_EQ(dir.Files().size(), 3u) << "an output was written";
}

TEST(RenderCommand, FormulasWorkWithoutAParserInTheFile) {
    if (QStandardPaths::findExecutable("pdftotext").isEmpty()) GTEST_SKIP() << "poppler missing";
    ScratchDir dir;
    std::string orders = ReadText(kExamples + "/orders_by_customer.json");
    // Both the parser component and the report's link to it are taken out. Removing only the
    // component would leave a reference to a name that no longer exists.
    orders = Replaced(orders, "{\"class\": \"TVQExpressionParser\", \"Name\": \"Formulas\"},", "");
    orders = Replaced(orders, "\"ExpressionParser\": \"Formulas\",", "");
    const std::string file = dir.File("orders.json");
    WriteText(file, orders);
    TRun run = RunKolvex({"render", file, "--db", kShop, "-o", dir.File("orders.pdf")});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    // Falling back to the default parser is normal, so it must not cause a warning either.
    EXPECT_EQ(run.Err, "");
    // The group header's formula "customer + ', ' + city" printed.
    run = RunProgram("pdftotext", {dir.File("orders.pdf"), "-"});
    ExpectContains(run.Out, "Alder & Sons, Uppsala");

    // info has to describe the same fallback that the render above has just used.
    run = RunKolvex({"info", file, "--db", kShop});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    ExpectContains(run.Out, "expression parser the default (its formulas need one, so render "
                            "links it)");
}

// Denmark's 47 rows fill the first page, so its summary moves to a page of its own; that
// page's repeated country header and the summary belong to Denmark, not to Norway, whose
// first record the walk already stands on. Norway's summary, at the end of the data, still
// reads Norway.
TEST(RenderCommand, ClosingBandsOfAGroupKeepItsLastRecord) {
    if (QStandardPaths::findExecutable("pdftotext").isEmpty()) GTEST_SKIP() << "poppler missing";
    ScratchDir dir;
    const TRun run =
        RunKolvex({"render", kSource + "/tests/fixtures/definitions/country_groups.json", "--db",
                   kShop, "-o", dir.File("countries.pdf")});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    // Reads a single page by giving it as both first and last. Empty lines, the form feed
    // pdftotext puts at the end of a page and the "row " lines are dropped, so only headers and
    // summaries are left to compare.
    auto page = [&](int n) {
        const std::string p = std::to_string(n);
        std::string text;
        for (const std::string& line :
             Lines(RunProgram("pdftotext", {"-f", p, "-l", p, dir.File("countries.pdf"), "-"}).Out))
            if (!line.empty() && line != "\f" && !line.starts_with("row ")) text += line + "\n";
        return text;
    };
    // Whole pages are compared, so this also shows that Denmark's totals are not printed on the
    // first page.
    EXPECT_EQ(page(1), "Country: Denmark\nCity: Aarhus\nend of Aarhus\n");
    EXPECT_EQ(page(2), "Country: Denmark\nTotals of Denmark\n47 rows\n");
    EXPECT_EQ(page(3), "Country: Norway\nCity: Oslo\nend of Oslo\nTotals of Norway\n1 rows\n");
}

// Over every invoice and customer of the example database, each printed total is the sum of
// the printed lines (in decimal arithmetic), net plus VAT is the total due, and counts agree
// with their noun.
TEST(Examples, PrintedTotalsAreTheSumsOfThePrintedLines) {
    if (QStandardPaths::findExecutable("pdftotext").isEmpty()) GTEST_SKIP() << "poppler missing";
    if (QStandardPaths::findExecutable("python3").isEmpty()) GTEST_SKIP() << "python3 missing";
    ScratchDir dir;
    // The position in this list names the files: 0 holds the invoices, 1 all orders and 2 the
    // orders of December. The script below treats the first text differently from the other two.
    const std::vector<std::vector<std::string>> renders = {
        {kExamples + "/invoices.json", "--param", "first=1", "--param", "last=300"},
        {kExamples + "/orders_by_customer.json"},
        // December alone: customers with one order.
        {kExamples + "/orders_by_customer.json", "--param", "since=2024-12-01"}};
    std::vector<std::string> texts;
    for (size_t i = 0; i < renders.size(); ++i) {
        const std::string pdf = dir.File(std::to_string(i) + ".pdf");
        std::vector<std::string> args{"render"};
        // The definition and its parameters follow the command, and the output option comes last.
        args.insert(args.end(), renders[i].begin(), renders[i].end());
        args.insert(args.end(), {"-o", pdf});
        const TRun run = RunKolvex(args);
        ASSERT_EQ(run.ExitCode, 0) << run.Err;
        texts.push_back(dir.File(std::to_string(i) + ".txt"));
        // -layout keeps what is printed side by side on one text line. The script's patterns need
        // that, as they match an item and its amount together.
        ASSERT_EQ(RunProgram("pdftotext", {"-layout", pdf, texts.back()}).ExitCode, 0);
    }
    // Amounts are collected until a Net or customer total line, compared with it and cleared for
    // the next group. Decimal keeps the sums exact: 0.10 + 0.20 equals 0.30, which binary floating
    // point misses. The counts are printed along with the verdict because patterns that match
    // nothing would also find no mismatch.
    const char* const script = R"(
import re, sys
from decimal import Decimal
def num(s): return Decimal(s.replace(',', ''))
out = []
lines, net, vat, invoices = [], None, None, 0
for l in open(sys.argv[1], encoding='utf-8').read().splitlines():
    l = l.strip()
    m = re.match(r'^\d+\s+[A-Z]+-[A-Z0-9]+\s.*\s(-?[\d,]+\.\d\d)$', l)
    if m: lines.append(num(m.group(1)))
    m = re.match(r'^Net (-?[\d,]+\.\d\d)$', l)
    if m:
        net = num(m.group(1))
        if sum(lines) != net: out.append('invoice %d: lines %s, net %s' % (invoices + 1, sum(lines), net))
        lines = []
    m = re.match(r'^VAT 19% (-?[\d,]+\.\d\d)$', l)
    if m: vat = num(m.group(1))
    m = re.match(r'^Total due (-?[\d,]+\.\d\d)$', l)
    if m:
        invoices += 1
        if net + vat != num(m.group(1)): out.append('invoice %d: %s + %s != %s' % (invoices, net, vat, m.group(1)))
print('invoices', invoices)
for name in sys.argv[2:]:
    amounts, totals, customers, singles = [], [], 0, 0
    for l in open(name, encoding='utf-8').read().splitlines():
        l = l.strip()
        m = re.match(r'^\d+\s+\d+ \w+ \d{4}\s+\w+\s+\d+\s+([\d,]+\.\d\d)$', l)
        if m: amounts.append(num(m.group(1)))
        m = re.match(r'^(\d+) (orders?)\s+\d+\s+average [\d,.]+\s+([\d,]+\.\d\d)$', l)
        if m:
            customers += 1
            if (m.group(1) == '1') != (m.group(2) == 'order'): out.append('count: ' + l)
            singles += m.group(1) == '1'
            if sum(amounts) != num(m.group(3)): out.append('customer %d: lines %s, total %s' % (customers, sum(amounts), m.group(3)))
            totals.append(num(m.group(3)))
            amounts = []
        m = re.match(r'^Grand total: \d+ orders\s+\d+\s+([\d,]+\.\d\d)$', l)
        if m and sum(totals) != num(m.group(1)): out.append('grand total %s, customers %s' % (m.group(1), sum(totals)))
    print('customers', customers, 'singles', singles)
print('\n'.join(out) if out else 'all equal')
)";
    const TRun run = RunProgram("python3", {"-c", script, texts[0], texts[1], texts[2]});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    const std::vector<std::string> lines = Lines(run.Out);
    // One line for the invoices, one for each of the two order texts and one for the verdict. A
    // single mismatch still makes four lines and is caught by the last check; several make more
    // and fail here, with the output shown.
    ASSERT_EQ(lines.size(), 4u) << run.Out;
    EXPECT_EQ(lines[0], "invoices 300");
    EXPECT_EQ(lines[1], "customers 55 singles 0");
    // The December run must contain customers with exactly one order. Without them the singular "1
    // order" would never be compared with its count.
    EXPECT_TRUE(lines[2].starts_with("customers ") && lines[2] != "customers 0 singles 0" &&
                lines[2].find(" singles 0") == std::string::npos)
        << lines[2];
    EXPECT_EQ(lines[3], "all equal") << run.Out;
}

TEST(InfoCommand, DescribesReportsChainsQueriesParametersAndFields) {
    ScratchDir dir;
    // Only first is given, so the expected text shows 5 for it and, for last, the 12 that applies
    // when no parameter is passed. The command runs inside the scratch directory, where a file it
    // wrote by accident would be found at the end.
    TRun run = RunKolvex({"info", kExamples + "/invoices.json", "--param", "first=5"},
                         TRunOptions().In(dir.Path()));
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    // The pieces include line breaks and indentation, so they also fix the layout. The detail
    // query has no value of its own for order_id, which is why the text names the master record
    // there.
    for (const char* piece :
         {"reports:\n  Invoices (render prepares it by default): data source OrdersSource, "
          "expression parser Formulas\n",
          "  Orders (TVQSqlDataSet)\n", "WHERE o.id BETWEEN :first AND :last ORDER BY o.id\n",
          "    parameters: first = 5, last = 12\n",
          "    fields: order_id (ftInteger), order_date (ftDate), status (ftString)",
          "  Lines (TVQSqlDataSet), detail of OrdersSource\n",
          "    parameters: order_id = (from the master record)\n",
          "    fields: line (ftInteger), code (ftString)"})
        ExpectContains(run.Out, piece);
    run = RunKolvex({"info", kExamples + "/composite.json"}, TRunOptions().In(dir.Path()));
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    ExpectContains(run.Out, "chains:\n  PriceList -> CountryOverview\n");
    // Errors are the definition's own, and nothing is written.
    run = RunKolvex({"info", kExamples + "/invoices.json", "--param", "nosuch=1"});
    EXPECT_EQ(run.ExitCode, 1);
    ExpectContains(run.Err, "--param nosuch: no query of");
    EXPECT_TRUE(dir.Files().empty());
}

} // namespace
} // namespace vq::test

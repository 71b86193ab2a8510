// Evaluation: every operator and priority, literal forms, built-ins, assignment and blocks,
// evaluation errors and OnException, user functions and the order of name resolution.
#include "parser_test_util.h"

#include <gtest/gtest.h>

#include <map>

namespace vq {
namespace {

using test::ParserErrorOf;

void ExpectSame(const Variant& actual, const Variant& expected, const std::string& context) {
    EXPECT_EQ(VarTypeName(actual.Type()), std::string(VarTypeName(expected.Type()))) << context;
    if (actual.Type() == varDouble && expected.Type() == varDouble) {
        EXPECT_DOUBLE_EQ(actual.AsDouble(), expected.AsDouble()) << context;
    } else if (actual.Type() == expected.Type()) {
        EXPECT_TRUE(VarEquals(actual, expected))
            << context << ": " << VarToStr(actual) << " against " << VarToStr(expected);
    }
}

struct TCase {
    const char* Text;
    Variant Expected;
};

TEST(ParserEvaluate, ExpressionsAndTheirValues) {
    const TCase cases[] = {
        // Arithmetic; numbers are reals.
        {"1 + 2 * 3", 7.0},
        {"(1 + 2) * 3", 9.0},
        {"7 / 2", 3.5},
        {"7 div 2", 3.5},
        {"2 ^ 10", 1024.0},
        {"16 \\ 2", 4.0},
        {"16 \\ 4", 2.0},
        {"- 3", -3.0},
        {"+ 3", 3.0},
        {"1 - -2", 3.0},
        // Grouping: left to right within a level, "^" to the right.
        {"10 - 3 - 2", 5.0},
        {"16 / 4 / 2", 2.0},
        {"10 - 2 * 3 - 1", 3.0},
        {"2 - 3 + 4", 3.0},
        {"8 / 2 * 4", 16.0},
        {"49 * 1 / 49", 1.0},
        {"2 ^ 3 ^ 2", 512.0},
        {"-2 ^ 2", 4.0},
        {"2 ^ -1", 0.5},
        {"2 ^ 1 + 1", 3.0},
        // Comparisons give Booleans.
        {"3 > 2", true},
        {"3 < 2", false},
        {"2 = 2", true},
        {"2 <> 2", false},
        {"2 # 3", true},
        {"2 >= 2", true},
        {"3 <= 2", false},
        {"'abc' < 'abd'", true},
        {"'10' = 10", true},
        // Logic on Booleans, bits on numbers; both sides are evaluated.
        {"not true", false},
        {"! false", true},
        {"not 0", -1},
        {"true or false", true},
        {"true and false", false},
        {"6 and 3", 2},
        {"6 | 3", 7},
        {"(1 = 1) and (2 = 2)", true},
        {"1 = 1 & 1", true},
        // Literal forms.
        {"'a' + \"b\"", "ab"},
        {"'It''s'", "It's"},
        {".5 + .5", 1.0},
        {"1e5-1", 99999.0},
        {"2e-3-1", -0.998},
        {"1.25E2", 125.0},
        // Built-ins, in any case.
        {"pi", 3.1415926535897932385},
        {"TRUE", true},
        {"False", false},
        {"minor(3, 1, 2)", 1.0},
        {"major(3, 1, 2)", 3.0},
        {"minor('b', 'a', 'c')", "a"},
        {"major(7)", 7.0},
        {"if(1 > 2, x, 5)", 5.0},
        {"IF(true, 'y', undefined_name)", "y"},
        {"if(0, 1, 2)", 2.0},
        // Blocks and statements.
        {"{1; 2; 3}", 3.0},
        {"begin x := 2; x * 3 end", 6.0},
        {"{3} - 1", 2.0},
        {"x := 1; y := 2; x + y", 3.0},
        {"a := b := 4; a + b", 8.0},
        {"{}", Variant()},
        {"", Variant()},
    };
    for (const TCase& c : cases) {
        TVQExpressionParser parser;
        parser.SetOptions({});
        try {
            ExpectSame(parser.Evaluate(c.Text), c.Expected, c.Text);
        } catch (const Exception& e) {
            ADD_FAILURE() << c.Text << ": " << e.Message();
        }
    }
}

struct TErrorCase {
    const char* Text;
    const char* Message;
};

TEST(ParserEvaluate, ErrorsAndTheirTexts) {
    const TErrorCase cases[] = {
        {"1 / 0", "Division by zero"},
        {"0 / 0", "Division by zero"},
        {"16 \\ 0", "Division by zero"},
        {"0 ^ -1", "Division by zero"},
        {"-8 \\ 3", "Invalid floating point operation"},
        {"(-8) ^ 0.5", "Invalid floating point operation"},
        {"10 ^ 400", "Floating point overflow"},
        {"1e300 * 1e300", "Floating point overflow"},
        {"1e308 + 1e308", "Floating point overflow"},
        {"if(1, 2)", "Wrong number of arguments"},
        {"if(1, 2, 3, 4)", "Wrong number of arguments"},
        {"if", "Wrong number of arguments"},
        {"1 := 2", "Left side cannot be Assigned"},
        {"(a) := 2", "no error"},
        {"'x' := 2", "Left side cannot be Assigned"},
        {"nothing", "Undefined identifier \"nothing\""},
        {"1 + Some.Name", "Undefined identifier \"Some.Name\""},
    };
    for (const TErrorCase& c : cases) {
        TVQExpressionParser parser;
        parser.SetOptions({});
        EXPECT_EQ(ParserErrorOf([&] { parser.Evaluate(c.Text); }), c.Message) << c.Text;
    }
    // Failures of the variant rules keep their own type.
    TVQExpressionParser parser;
    EXPECT_THROW(parser.Evaluate("'a' - 1"), EVariantError);
    EXPECT_THROW(parser.Evaluate("minor"), EVariantError);
}

TEST(ParserEvaluate, OnExceptionTakesEvaluationErrors) {
    TVQExpressionParser parser;
    parser.SetOptions({});
    std::vector<std::string> seen;
    bool parserError = false;
    parser.OnException = [&](TVQExpressionParser&, Exception& e, Variant& result) {
        seen.push_back(e.Message());
        parserError = dynamic_cast<EVQParserError*>(&e) != nullptr;
        result = "fallback";
    };
    EXPECT_EQ(VarToStr(parser.Evaluate("nothing + 1")), "fallback");
    EXPECT_TRUE(parserError);
    EXPECT_EQ(VarToStr(parser.Evaluate("1 / 0")), "fallback");
    EXPECT_EQ(VarToStr(parser.Evaluate("'a' - 1")), "fallback");
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], "Undefined identifier \"nothing\"");
    EXPECT_EQ(seen[1], "Division by zero");
    // Compile errors always reach the caller.
    EXPECT_EQ(ParserErrorOf([&] { parser.Evaluate("(1"); }), "Brackets expected at 2!");
    EXPECT_EQ(seen.size(), 3u);
    // A handler that sets nothing gives the empty result.
    parser.OnException = [](TVQExpressionParser&, Exception&, Variant&) {};
    EXPECT_TRUE(parser.Evaluate("nothing").IsEmpty());
}

TEST(ParserEvaluate, CachedExpression) {
    TVQExpressionParser parser;
    parser.SetOptions({});
    int compiled = 0;
    parser.OnToken = [&](TVQExpressionParser&, std::string&, TVQParserTokenKind&) { ++compiled; };
    parser.SetExpression("n := n + 1");
    parser.CreateValue("n", 0);
    EXPECT_EQ(parser.Evaluate().AsDouble(), 1);
    const int tokens = compiled;
    EXPECT_EQ(parser.Evaluate().AsDouble(), 2);
    EXPECT_EQ(compiled, tokens); // evaluating again does not scan the text again
    parser.Invalidate();
    EXPECT_EQ(parser.Evaluate().AsDouble(), 3);
    EXPECT_EQ(compiled, 2 * tokens);
    parser.SetExpression("n * 10");
    EXPECT_EQ(parser.Evaluate().AsDouble(), 30);
    parser.SetExpression("");
    EXPECT_TRUE(parser.Evaluate().IsEmpty());
    // Named values persist across evaluations until replaced or cleared.
    EXPECT_EQ(parser.GetValueList().Count(), 1);
    EXPECT_EQ(parser.Evaluate("N").AsDouble(), 3);
    parser.Clear();
    EXPECT_EQ(parser.GetValueList().Count(), 0);
}

TEST(ParserEvaluate, AssignmentCreatesNamedValues) {
    TVQExpressionParser parser;
    parser.SetOptions({});
    EXPECT_EQ(parser.Evaluate("a := 5").AsDouble(), 5);
    EXPECT_EQ(parser.Evaluate("a * 2").AsDouble(), 10);
    parser.Evaluate("A := 'text'");
    ASSERT_EQ(parser.GetValueList().Count(), 1);
    EXPECT_EQ(parser.GetValueList().ByName("a")->GetName(), "A");
    EXPECT_EQ(VarToStr(parser.Evaluate("a")), "text");
    parser.Evaluate("a := a + '!'");
    EXPECT_EQ(VarToStr(parser.Evaluate("a")), "text!");
    // A value holding null is a valid result, not an undefined name.
    parser.CreateValue("n", Variant::Null());
    EXPECT_TRUE(parser.Evaluate("n").IsNull());
    EXPECT_TRUE(parser.Evaluate("n = n").AsBoolean());
}

// ---- User functions -------------------------------------------------------------------------

TEST(ParserFunctions, CallsWithArguments) {
    TVQExpressionParser parser;
    parser.SetOptions({});
    TVQParserFunction* f = parser.CreateFunction("f(x, y)", "x + y");
    ASSERT_EQ(f->GetParams().Count(), 2);
    EXPECT_EQ(f->GetParams().ByIndex(1)->GetName(), "y");
    EXPECT_EQ(parser.Evaluate("f(1, 2)").AsDouble(), 3);
    // A missing argument is an empty parameter, which counts as nothing in a sum.
    EXPECT_EQ(parser.Evaluate("F(1)").AsDouble(), 1);
    EXPECT_EQ(f->Evaluate(std::vector<Variant>{4, 5}).AsInteger(), 9);
    EXPECT_EQ(f->Evaluate(Variant::Array({10, 20, 30})).AsInteger(), 30);
    EXPECT_EQ(f->Evaluate(Variant(7)).AsInteger(), 7);
    // Without arguments both parameters are empty, and empty + empty is 0.
    const Variant none = f->Evaluate();
    EXPECT_EQ(none.Type(), varInteger);
    EXPECT_EQ(none.AsInteger(), 0);

    // Recursion keeps each call's arguments.
    parser.CreateFunction("sumTo(n)", "if(n < 1, 0, sumTo(n - 1) + n)");
    EXPECT_EQ(parser.Evaluate("sumTo(3)").AsDouble(), 6);
    EXPECT_EQ(parser.Evaluate("sumTo(100)").AsDouble(), 5050);
    parser.CreateFunction("fib(n)", "if(n < 2, n, fib(n - 1) + fib(n - 2))");
    EXPECT_EQ(parser.Evaluate("fib(15)").AsDouble(), 610);
    // Nested calls with the same parameter name.
    parser.CreateFunction("twice(n)", "n * 2");
    parser.CreateFunction("wrap(n)", "twice(n + 1) + n");
    EXPECT_EQ(parser.Evaluate("wrap(5)").AsDouble(), 17);

    // A declaration of an existing name replaces that function.
    parser.CreateFunction("F(a)", "a * 100");
    EXPECT_EQ(parser.GetFunctionList().ByName("f")->GetParams().Count(), 1);
    EXPECT_EQ(parser.Evaluate("f(2)").AsDouble(), 200);
    // A new body takes effect at once.
    parser.GetFunctionList().ByName("f")->SetExpression("a - 1");
    EXPECT_EQ(parser.Evaluate("f(2)").AsDouble(), 1);
    delete parser.GetFunctionList().ByName("f");
    EXPECT_EQ(ParserErrorOf([&] { parser.Evaluate("f(2)"); }), "Undefined identifier \"f\"");
}

TEST(ParserFunctions, ArgumentsComeBackAfterAFailedCall) {
    TVQExpressionParser parser;
    parser.SetOptions({});
    TVQParserFunction* g = parser.CreateFunction("g(x)", "x / 0");
    g->GetParams().ByIndex(0)->SetValue("kept");
    EXPECT_EQ(ParserErrorOf([&] { g->Evaluate(Variant(1)); }), "Division by zero");
    EXPECT_EQ(VarToStr(g->GetParams().ByIndex(0)->GetValue()), "kept");
    // The active parameter list is restored too: outside a function, x is no parameter.
    EXPECT_EQ(ParserErrorOf([&] { parser.Evaluate("g(1)"); }), "Division by zero");
    EXPECT_EQ(ParserErrorOf([&] { parser.Evaluate("x"); }), "Undefined identifier \"x\"");
    // With OnException, the failed body gives the handler's result and the caller goes on.
    parser.OnException = [](TVQExpressionParser&, Exception&, Variant& result) { result = 0; };
    EXPECT_EQ(parser.Evaluate("g(1) + 5").AsInteger(), 5);
}

TEST(ParserFunctions, RecursionIsBounded) {
    TVQExpressionParser parser;
    parser.SetOptions({});
    parser.CreateFunction("loop(n)", "loop(n + 1)");
    EXPECT_EQ(ParserErrorOf([&] { parser.Evaluate("loop(0)"); }), "Evaluation nested too deeply");
    parser.CreateFunction("down(n)", "if(n < 1, 0, down(n - 1) + 1)");
    EXPECT_EQ(parser.Evaluate("down(200)").AsDouble(), 200);
    // A handler that swallows the error at every level still ends.
    int calls = 0;
    parser.OnException = [&](TVQExpressionParser&, Exception&, Variant& result) {
        ++calls;
        result = 1;
    };
    EXPECT_EQ(parser.Evaluate("loop(0)").AsInteger(), 1);
    EXPECT_GT(calls, 0);
}

TEST(ParserFunctions, ParameterLists) {
    TVQExpressionParser parser;
    TVQParserFunction* f = parser.CreateFunction("f(a, b, c)", "a");
    TVQParserParamList& params = f->GetParams();
    params.Assign(Variant::Array({1, 2, 3, 4}));
    EXPECT_EQ(VarToStr(params.ByIndex(2)->GetValue()), "3");
    params.Assign(Variant::Array({9}));
    EXPECT_EQ(VarToStr(params.ByIndex(0)->GetValue()), "9");
    EXPECT_TRUE(params.ByIndex(1)->GetValue().IsEmpty());
    params.Assign(Variant("one"));
    EXPECT_EQ(VarToStr(params.ByIndex(0)->GetValue()), "one");
    params.Assign(std::vector<Variant>{5, 6});
    EXPECT_EQ(VarToStr(params.ByIndex(1)->GetValue()), "6");
    EXPECT_TRUE(params.ByIndex(2)->GetValue().IsEmpty());
    params.Reset();
    EXPECT_TRUE(params.ByIndex(0)->GetValue().IsEmpty());
    EXPECT_EQ(params.ByName("B"), params.ByIndex(1));
    EXPECT_THROW(params.ByIndex(3), EListError);
    delete params.ByIndex(0);
    EXPECT_EQ(params.Count(), 2);
    EXPECT_EQ(params.ByIndex(0)->GetName(), "b");
}

struct TDeclarationCase {
    const char* Declaration;
    const char* Result; // name:param,param or the error text
};

TEST(ParserFunctions, Declarations) {
    const TDeclarationCase cases[] = {
        {"f(x, y)", "f:x,y"},
        {" \tg ", "g:"},
        {"h()", "h:"},
        {"Area.Of ( w , h ) ignored", "Area.Of:w,h"},
        {"k(a,", "k:a"},
        {"m(a, )", "m:a"},
        {"n(", "n:"},
        {"", "Identifier name expected!"},
        {"   ", "Identifier name expected!"},
        {"1f", "Identifier expected!"},
        {"f(1)", "Identifier expected!"},
        {"f x", "Brackets expected!"},
        {"f(a", "Unclosed brackets!"},
        {"f(a ", "Unclosed brackets!"},
        {"f(a b)", "Sintax error!"},
        {"f(a; b)", "Sintax error!"},
    };
    for (const TDeclarationCase& c : cases) {
        TVQExpressionParser parser;
        // Declaration errors reach the caller whatever OnException does.
        parser.OnException = [](TVQExpressionParser&, Exception&, Variant&) {};
        std::string result;
        try {
            TVQParserFunction* f = parser.CreateFunction(c.Declaration, "1");
            result = f->GetName() + ":";
            for (int i = 0; i < f->GetParams().Count(); ++i)
                result += (i ? "," : "") + f->GetParams().ByIndex(i)->GetName();
        } catch (const EVQParserError& e) {
            result = e.Message();
        }
        EXPECT_EQ(result, c.Result) << c.Declaration;
    }
}

// ---- Name resolution ------------------------------------------------------------------------

// Each step of the resolution answers when the ones before it do not, in the documented order.
TEST(ParserResolution, StepsInOrder) {
    TVQExpressionParser parser;
    parser.SetOptions({});
    std::vector<std::string> asked;
    std::map<std::string, Variant> host, resources, unknown;
    parser.OnIdentifier = [&](TVQExpressionParser&, const std::string& name, const Variant&,
                              Variant& result) {
        asked.push_back("host:" + name);
        if (host.count(name)) result = host[name];
    };
    parser.ResourceProc = [&](TVQExpressionParser&, const std::string& name, const Variant&,
                              Variant& result) {
        asked.push_back("resource:" + name);
        if (resources.count(name)) result = resources[name];
    };
    parser.OnUnknown = [&](TVQExpressionParser&, const std::string& name, const Variant&,
                           Variant& result) {
        asked.push_back("unknown:" + name);
        if (unknown.count(name)) result = unknown[name];
    };
    parser.CreateFunction("v(x)", "x + 1");
    parser.CreateFunction("shadow(pi)", "pi");
    parser.CreateValue("v", 100);
    parser.CreateValue("w", 200);

    // The host event first; a non-empty answer ends the search.
    host["v"] = "host";
    EXPECT_EQ(VarToStr(parser.Evaluate("v(1)")), "host");
    host.erase("v");
    // User functions before named values, both before the built-ins.
    EXPECT_EQ(parser.Evaluate("v(1)").AsDouble(), 2);
    EXPECT_EQ(parser.Evaluate("w").AsInteger(), 200);
    parser.CreateValue("PI", 3);
    EXPECT_EQ(parser.Evaluate("pi").AsInteger(), 3);
    delete parser.GetValueList().ByName("pi");
    // A parameter hides everything else inside the body.
    EXPECT_EQ(parser.Evaluate("shadow(42)").AsDouble(), 42);
    // Built-ins are never offered to the report's resolver.
    resources["true"] = "resource";
    asked.clear();
    EXPECT_TRUE(parser.Evaluate("true").AsBoolean());
    EXPECT_EQ(asked, std::vector<std::string>{"host:true"});
    // The report's resolver, then OnUnknown, then the error.
    resources["field"] = 7;
    unknown["late"] = 8;
    EXPECT_EQ(parser.Evaluate("field").AsInteger(), 7);
    asked.clear();
    EXPECT_EQ(parser.Evaluate("late").AsInteger(), 8);
    EXPECT_EQ(asked, (std::vector<std::string>{"host:late", "resource:late", "unknown:late"}));
    EXPECT_EQ(ParserErrorOf([&] { parser.Evaluate("missing"); }),
              "Undefined identifier \"missing\"");
}

TEST(ParserResolution, ArgumentsReachTheCallbacks) {
    TVQExpressionParser parser;
    Variant params;
    int calls = 0;
    parser.ResourceProc = [&](TVQExpressionParser&, const std::string&, const Variant& p,
                              Variant& result) {
        ++calls;
        params = p;
        result = 1;
    };
    parser.Evaluate("r('a', 2 + 3, r)");
    ASSERT_TRUE(params.IsArray());
    EXPECT_EQ(VarToStr(params), "a,5,1");
    parser.Evaluate("r");
    EXPECT_TRUE(params.IsEmpty());
    EXPECT_EQ(calls, 3);
}

// Two calls of the same function in one formula keep separate running states, as the totals
// of a report need: the state is keyed by the call place the parser publishes.
TEST(ParserResolution, CallPlacesKeepSeparateStates) {
    TVQExpressionParser parser;
    std::map<int, double> sums;
    std::map<std::string, double> record;
    std::vector<int> seenIds;
    parser.ResourceProc = [&](TVQExpressionParser& sender, const std::string& name,
                              const Variant& p, Variant& result) {
        if (SameText(name, "sum")) {
            seenIds.push_back(sender.GetIdentifierId());
            result = sums[sender.GetIdentifierId()] += p[0].AsDouble();
        } else if (record.count(name)) {
            result = record[name];
        }
    };
    parser.SetExpression("Price * sum(Qty) + sum(Tax) * Rate");
    const double rows[][4] = {{2, 1, 10, 3}, {2, 2, 20, 3}, {2, 3, 30, 3}};
    Variant last;
    for (const auto& row : rows) {
        record = {{"Price", row[0]}, {"Qty", row[1]}, {"Tax", row[2]}, {"Rate", row[3]}};
        last = parser.Evaluate();
    }
    // sum(Qty) = 6, sum(Tax) = 60: 2 * 6 + 60 * 3.
    EXPECT_EQ(last.AsDouble(), 192);
    EXPECT_EQ(sums.size(), 2u);
    EXPECT_EQ(parser.GetIdentifierId(), 0);
    // Compiling the text again (as a report does for every record) keeps the places.
    sums.clear();
    seenIds.clear();
    parser.Evaluate("Price * sum(Qty) + sum(Tax) * Rate");
    parser.Evaluate("Price * sum(Qty) + sum(Tax) * Rate");
    ASSERT_EQ(seenIds.size(), 4u);
    EXPECT_EQ(seenIds[0], seenIds[2]);
    EXPECT_EQ(seenIds[1], seenIds[3]);
    EXPECT_NE(seenIds[0], seenIds[1]);
    // A call inside a user function's body has a place of its own.
    parser.CreateFunction("avgQty()", "sum(Qty)");
    seenIds.clear();
    parser.Evaluate("sum(Qty) + avgQty()");
    ASSERT_EQ(seenIds.size(), 2u);
    EXPECT_NE(seenIds[0], seenIds[1]);
}

// A callback that evaluates through the same parser gets its state back on return.
TEST(ParserResolution, NestedEvaluationRestoresState) {
    TVQExpressionParser parser;
    parser.SetOptions({});
    parser.CreateFunction("f(x)", "x + inner");
    std::vector<int> ids;
    parser.ResourceProc = [&](TVQExpressionParser& sender, const std::string& name, const Variant&,
                              Variant& result) {
        if (name != "inner") return;
        ids.push_back(sender.GetIdentifierId());
        result = sender.Evaluate("1 + probe");
        ids.push_back(sender.GetIdentifierId());
    };
    parser.OnUnknown = [&](TVQExpressionParser& sender, const std::string& name, const Variant&,
                           Variant& result) {
        // Inside the nested evaluation the caller's parameter x is still visible.
        if (name == "probe") result = sender.Evaluate("x * 10");
    };
    EXPECT_EQ(parser.Evaluate("f(2)").AsDouble(), 23);
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(ids[0], ids[1]);
    EXPECT_EQ(parser.GetIdentifierId(), 0);
}

} // namespace
} // namespace vq

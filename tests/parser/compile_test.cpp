// Scanner, tokens and tree building: shapes, literal forms, compile errors with positions, deep
// nesting, token hooks and the numbering of call places.
#include "parser_test_util.h"

#include <gtest/gtest.h>

#include <set>

namespace vq {
namespace {

using test::ParserErrorOf;
using test::Shape;

std::string ShapeOf(const std::string& text) {
    TVQExpressionParser parser;
    return Shape(parser.Compile(text).get());
}

struct TShapeCase {
    const char* Text;
    const char* Shape;
};

TEST(ParserCompile, TreeShapes) {
    const TShapeCase cases[] = {
        {"1 + 2 * 3", "+(1,*(2,3))"},
        {"(1 + 2) * 3", "*(+(1,2),3)"},
        // Binary operators of one level group to the left, "^" and ":=" to the right.
        {"a - b + c", "+(-(a,b),c)"},
        {"a + b - c", "-(+(a,b),c)"},
        {"10 - 3 - 2", "-(-(10,3),2)"},
        {"16 / 4 / 2", "/(/(16,4),2)"},
        {"8 / 2 * 4", "*(/(8,2),4)"},
        {"a - b * c - d", "-(-(a,*(b,c)),d)"},
        {"2 ^ 3 ^ 2", "^(2,^(3,2))"},
        {"a := b := 1", ":=(a,:=(b,1))"},
        {"a = b = c", "=(=(a,b),c)"},
        // "and" and "or" bind tighter than the comparisons.
        {"a = 1 and b = 2", "=(=(a,&(1,b)),2)"},
        {"a < b or c", "<(a,|(b,c))"},
        // Prefix operators bind tightest and start a new operand wherever they stand.
        {"-2 ^ 2", "^(-(2),2)"},
        {"2 ^ -1", "^(2,-(1))"},
        {"not -x", "!(-(x))"},
        {"- - 2", "-(-(2))"},
        {"1 - -2", "-(1,-(2))"},
        {"f(1, 2) + 3", "+(f(1,2),3)"},
        {"f()", "f"},
        {"f(g(1), (2))", "f(g(1),2)"},
        // Keywords in any case.
        {"NOT x", "!(x)"},
        {"x AND y Or z", "|(&(x,y),z)"},
        {"x DIV y", "/(x,y)"},
        {"BEGIN a END", "{}(a)"},
        {"x # y", "<>(x,y)"},
        {"x < > y", "<>(x,y)"},
        {"x > = y", ">=(x,y)"},
        {"x <= y", "<=(x,y)"},
        // Blocks: statements in order, a closed block is an operand, a block as an argument.
        {"{a := 1; a + 1}", "{}(:=(a,1),+(a,1))"},
        {"{x} - 1", "-({}(x),1)"},
        {"f{1; 2}", "f({}(1,2))"},
        {"{}", "{}"},
        // A top-level ";" separates statements as inside a block.
        {"x := 1; y := 2", "{}(:=(x,1),:=(y,2))"},
        {"1 + 2) * 3", "+(1,2)"},
        // Dotted names are one identifier; an operand after an operand becomes its child.
        {"Customers.Name", "Customers.Name"},
        {"a b", "a(b)"},
        {"x @ 1", "x(1)"},
        {"x ! y", "x(null(y))"},
        {"", "none"},
        {" \t\r\n", "none"},
    };
    for (const TShapeCase& c : cases) {
        std::string shape;
        try {
            shape = ShapeOf(c.Text);
        } catch (const Exception& e) {
            shape = "error: " + e.Message();
        }
        EXPECT_EQ(shape, c.Shape) << c.Text;
    }
}

struct TValueCase {
    const char* Text;
    TVQParserOperation Operation;
    Variant Value;
};

TEST(ParserCompile, LiteralForms) {
    const TValueCase cases[] = {
        {"42", opValue, 42.0},
        {"1.5", opValue, 1.5},
        {"2e-3", opValue, 0.002},
        {"2E+3", opValue, 2000.0},
        {"1e5", opValue, 100000.0},
        {".5", opValue, 0.5},
        {"3.", opValue, 3.0},
        {"'It''s'", opLiteral, "It's"},
        {"\"a\" \"b\"", opLiteral, "a\"b"},
        {"'say \"hi\"'", opLiteral, "say \"hi\""},
        {"'open end", opLiteral, "open end"},
        {"''", opLiteral, ""},
        {"name_1.x", opIdentifier, "name_1.x"},
    };
    for (const TValueCase& c : cases) {
        TVQExpressionParser parser;
        const auto root = parser.Compile(c.Text);
        ASSERT_TRUE(root) << c.Text;
        EXPECT_EQ(root->GetOperation(), c.Operation) << c.Text;
        EXPECT_EQ(root->GetValue().Type(), c.Value.Type()) << c.Text;
        EXPECT_TRUE(VarEquals(root->GetValue(), c.Value)) << c.Text;
        EXPECT_EQ(root->GetPriority(), 255);
        EXPECT_TRUE(root->GetIsolated());
    }
    // A sign follows a number only right after its exponent mark.
    EXPECT_EQ(ShapeOf("1e5-1"), "-(100000,1)");
    EXPECT_EQ(ShapeOf("2e-3-1"), "-(0.002,1)");
    EXPECT_EQ(ShapeOf("1-2"), "-(1,2)");
    EXPECT_EQ(ShapeOf("1+2"), "+(1,2)");
}

struct TErrorCase {
    const char* Text;
    const char* Message;
};

TEST(ParserCompile, ErrorsNameTheirPosition) {
    const TErrorCase cases[] = {
        {"(1, 2)", "Parameter list not suported at 3!"},
        {"(1 + 2", "Brackets expected at 6!"},
        {"f(1; 2)", "Brackets expected at 4!"},
        {"1.5.2", "Incorrect number format at 4!"},
        {"1e5.1", "Incorrect number format at 4!"},
        {"1e2e3", "Incorrect number format at 4!"},
        {"1E", "Incorrect number format at 2!"},
        {"2e+ 1", "Incorrect number format at 4!"},
        {"1e999", "Incorrect number format at 5!"},
        {"{a; b", "Inline expected at 5!"},
        {"{a)", "Inline expected at 3!"},
        // "()" after anything but a name stands for nothing.
        {"1 + ()", "Brackets expected at 6!"},
        {"()", "Brackets expected at 2!"},
        {"()()", "Brackets expected at 2!"},
        // Operators left without operands fail before anything is evaluated.
        {"1 +", "List index out of bounds (1)"},
        {"not", "List index out of bounds (0)"},
        {"a =", "List index out of bounds (1)"},
        {"* 2", "List index out of bounds (1)"},
        {"1 + * 2", "List index out of bounds (1)"},
        {"x := ; 1", "List index out of bounds (1)"},
        {"f(1 -)", "List index out of bounds (1)"},
    };
    for (const TErrorCase& c : cases) {
        TVQExpressionParser parser;
        EXPECT_EQ(ParserErrorOf([&] { parser.Compile(c.Text); }), c.Message) << c.Text;
    }
}

TEST(ParserCompile, ErrorsAreSilentAbortsOfTheirOwnType) {
    TVQExpressionParser parser;
    try {
        parser.Compile("(1");
        FAIL() << "no error";
    } catch (const EAbort& e) {
        EXPECT_NE(dynamic_cast<const EVQParserError*>(&e), nullptr);
    }
}

// Deep input ends in an error, never in a stack overflow; the limit leaves room for real use.
TEST(ParserCompile, DeepNestingIsBounded) {
    TVQExpressionParser parser;
    const std::string brackets(100000, '(');
    EXPECT_EQ(ParserErrorOf([&] { parser.Compile(brackets); }).rfind("Nesting too deep at ", 0),
              0u);
    std::string blocks;
    for (int i = 0; i < 100000; ++i)
        blocks += "{";
    EXPECT_EQ(ParserErrorOf([&] { parser.Compile(blocks); }).rfind("Nesting too deep at ", 0), 0u);

    std::string prefixes(100000, '-');
    prefixes += '1';
    EXPECT_EQ(ParserErrorOf([&] { parser.Compile(prefixes); }).rfind("Nesting too deep at ", 0),
              0u);
    std::string chain = "1";
    for (int i = 0; i < 100000; ++i)
        chain += "+1";
    EXPECT_EQ(ParserErrorOf([&] { parser.Compile(chain); }).rfind("Nesting too deep at ", 0), 0u);
    std::string powers = "1";
    for (int i = 0; i < 100000; ++i)
        powers += "^1";
    EXPECT_EQ(ParserErrorOf([&] { parser.Compile(powers); }).rfind("Nesting too deep at ", 0), 0u);

    std::string nested = std::string(500, '(') + "1" + std::string(500, ')');
    EXPECT_EQ(VarToStr(parser.Evaluate(nested)), "1");
    std::string sum = "0";
    for (int i = 0; i < 900; ++i)
        sum += "+1";
    EXPECT_EQ(VarToStr(parser.Evaluate(sum)), "900");
    // A long flat text is no problem at all.
    std::string wide = "f(0";
    for (int i = 0; i < 100000; ++i)
        wide += ",1";
    wide += ")";
    EXPECT_EQ(parser.Compile(wide)->GetChildCount(), 100001);
}

TEST(ParserCompile, TokensAndTheirKinds) {
    TVQExpressionParser parser;
    std::vector<std::pair<std::string, TVQParserTokenKind>> seen;
    parser.OnToken = [&](TVQExpressionParser&, std::string& token, TVQParserTokenKind& kind) {
        seen.emplace_back(token, kind);
    };
    EXPECT_EQ(Shape(parser.Compile("f(a.b, 1.5 >= 'x', {1; 2} : ?) begin y end").get()),
              "f(a.b,>=(1.5,'x'),{}(1,2),{}(y))");
    const std::vector<std::pair<std::string, TVQParserTokenKind>> expected = {
        {"f", tkIdentifier}, {"a.b", tkIdentifier}, {"1.5", tkValue}, {">=", tkOperator},
        {"x", tkLiteral},    {"1", tkValue},        {"2", tkValue},   {":", tkUnknown},
        {"?", tkUnknown},    {"y", tkIdentifier},   {"}", tkCodeExit}};
    // Brackets and block symbols reach no hook; the keywords begin and end do, already mapped.
    std::vector<std::pair<std::string, TVQParserTokenKind>> hooked;
    for (const auto& t : seen)
        if (t.second != tkCodeEnter) hooked.push_back(t);
    EXPECT_EQ(hooked, expected);
    EXPECT_EQ(seen.size(), expected.size() + 1);
}

// TokenProc runs before OnToken, and either may change the token.
TEST(ParserCompile, TokenHooksMayRewrite) {
    TVQExpressionParser parser;
    std::string order;
    parser.TokenProc = [&](TVQExpressionParser&, std::string& token, TVQParserTokenKind& kind) {
        order += "proc ";
        if (token == "plus") {
            token = "+";
            kind = tkOperator;
        }
    };
    parser.OnToken = [&](TVQExpressionParser&, std::string& token, TVQParserTokenKind&) {
        order += "event ";
        if (token == "+") token = "*";
    };
    EXPECT_EQ(Shape(parser.Compile("2 plus 3").get()), "*(2,3)");
    EXPECT_EQ(order, "proc event proc event proc event ");

    // A hook may split a token: the one it hands back comes next.
    TVQExpressionParser splitter;
    splitter.OnToken = [](TVQExpressionParser& sender, std::string& token,
                          TVQParserTokenKind& kind) {
        if (token != "twice") return;
        token = "*";
        kind = tkOperator;
        sender.RefuseToken("2", tkValue);
    };
    EXPECT_EQ(Shape(splitter.Compile("x twice + 1").get()), "+(*(x,2),1)");
}

// A hook that compiles through the same parser gets a fresh scanner and gives the outer compile
// its own back, pushed-back character included.
TEST(ParserCompile, NestedCompileKeepsTheScannerState) {
    TVQExpressionParser parser;
    std::string inner;
    parser.OnToken = [&](TVQExpressionParser& sender, std::string& token, TVQParserTokenKind&) {
        if (token == "x") inner = Shape(sender.Compile("7 - 1").get());
    };
    EXPECT_EQ(Shape(parser.Compile("x+2").get()), "+(x,2)");
    EXPECT_EQ(inner, "-(7,1)");
    // An error in one compile leaves nothing behind for the next.
    EXPECT_EQ(ParserErrorOf([&] { parser.Compile("'a' + (1"); }), "Brackets expected at 8!");
    EXPECT_EQ(Shape(parser.Compile("5").get()), "5");
}

TEST(ParserCompile, NodesOwnTheirChildren) {
    TVQExpressionParser parser;
    auto root = parser.Compile("1 + 2 * 3");
    TVQParserNode* product = root->GetChildren(1);
    EXPECT_EQ(product->GetParentNode(), root.get());
    delete product; // leaves its parent's list
    EXPECT_EQ(Shape(root.get()), "+(1)");
    // Evaluating the edited tree fails on the children list instead of reading past it.
    EXPECT_THROW(root->Eval(), EListError);
    auto* n = new TVQParserNode(&parser, opValue, 9.0);
    root->AddChild(n);
    EXPECT_EQ(Shape(root.get()), "+(1,9)");
    auto* minus = new TVQParserNode(&parser, opMinus);
    n->InsertBefore(minus);
    EXPECT_EQ(Shape(root.get()), "+(1,-(9))");
    EXPECT_EQ(minus->Eval().AsDouble(), -9);
    EXPECT_THROW(root->GetChildren(2), EListError);
    EXPECT_EQ(OperationPriority(opSet), 0);
    EXPECT_EQ(OperationPriority(opNot), 17);
    EXPECT_EQ(OperationPriority(opIdentifier), 255);
}

// Every place has its own number, the root 0, the same again when the text is compiled again.
TEST(ParserCompile, PlaceIdsAreUniqueAndStable) {
    TVQExpressionParser parser;
    const std::string text = "Price * sum(Qty) + sum(Tax) * Rate";
    auto first = parser.Compile(text), second = parser.Compile(text);
    std::vector<int> a, b;
    std::function<void(const TVQParserNode*, std::vector<int>&)> walk = [&](const TVQParserNode* n,
                                                                            std::vector<int>& ids) {
        ids.push_back(n->GetPlaceId());
        for (const TVQParserNode* c : n->Children())
            walk(c, ids);
    };
    walk(first.get(), a);
    walk(second.get(), b);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.front(), 0);
    EXPECT_EQ(std::set<int>(a.begin(), a.end()).size(), a.size());
    // The two sums, which share a root distance, differ.
    const TVQParserNode* sumQty = first->GetChildren(0)->GetChildren(1);
    const TVQParserNode* sumTax = first->GetChildren(1)->GetChildren(0);
    EXPECT_EQ(Shape(sumQty), "sum(Qty)");
    EXPECT_EQ(Shape(sumTax), "sum(Tax)");
    EXPECT_NE(sumQty->GetPlaceId(), sumTax->GetPlaceId());
}

} // namespace
} // namespace vq

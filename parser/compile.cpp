// The character scanner, the tokens and the tree builder of the expression parser.
#include "kolvex/parser/parser.h"
#include "kolvex/utils/scopeguard.h"

#include <charconv>
#include <climits>
#include <cmath>

namespace vq {

namespace {

// The ranges are spelled out, so only ASCII letters and the underscore count, whatever the locale.
// A byte outside them that no other scanner test accepts ends up as tkUnknown, which CompileNode
// skips.
bool IsLetter(char ch) {
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || ch == '_';
}
bool IsDigit(char ch) {
    return ch >= '0' && ch <= '9';
}
bool IsBlank(char ch) {
    return ch == 9 || ch == 10 || ch == 13 || ch == ' ';
}
// The colon is left out on purpose: it is an operator only as the first half of ":=", and
// NextToken handles that pair in a branch of its own.
bool IsOperatorChar(char ch) {
    switch (ch) {
    case '!':
    case '#':
    case '&':
    case '*':
    case '+':
    case '-':
    case '/':
    case '<':
    case '=':
    case '>':
    case '\\':
    case '^':
    case '|':
        return true;
    default:
        return false;
    }
}

bool IsPrefix(TVQParserOperation op) {
    return op == opPlus || op == opMinus || op == opNot;
}

// Gives the least number of children FinishTree demands. Both range tests lean on the order in
// which the operations are declared, so a new operation placed inside a range is taken as binary.
// Operations outside the ranges, such as identifiers and blocks, need no children and answer 0.
int OperandCount(TVQParserOperation op) {
    if (IsPrefix(op)) return 1;
    if (op >= opSum && op <= opRoot) return 2;
    if (op >= opGreater && op <= opSet) return 2;
    return 0;
}

// Binary operators of one level (additive, multiplicative, each comparison, ...) group to the
// left; "^" and ":=" group to the right. "+" and "-" keep their own priorities in the nodes but
// climb as one level, as do "*" and "/", so 10 - 3 + 2 and 8 / 2 * 4 read left to right.
int ClimbLevel(std::uint8_t priority) {
    if (priority == OperationPriority(opSubtract)) return OperationPriority(opSum);
    if (priority == OperationPriority(opDivide)) return OperationPriority(opMultiply);
    return priority;
}

bool RightAssociative(TVQParserOperation op) {
    return op == opPower || op == opSet;
}

// Whether the new operator takes the place above node while climbing.
bool ClimbsOver(const TVQParserNode& node, const TVQParserNode& op) {
    // The larger level binds tighter. A finished sub-tree carries 255, so in (1 + 2) * 3 the "*"
    // goes above the whole bracket, although "+" alone would have kept it below.
    const int a = ClimbLevel(node.GetPriority()), b = ClimbLevel(op.GetPriority());
    if (a != b) return a > b;
    // On equal levels a left-grouping operator climbs and a right-grouping one stays below, so 2 ^
    // 3 ^ 2 becomes 2 ^ (3 ^ 2). An operator whose own priority is 255 does not climb over a node
    // of the same level.
    return op.GetPriority() != 255 && !RightAssociative(op.GetOperation());
}

} // namespace

// ---- Characters -----------------------------------------------------------------------------

bool TVQExpressionParser::NextCh(char& ch) {
    // There is one slot for a character given back, and 0 marks it as empty. Pos is not moved back
    // when a character is refused, so it counts the characters taken from the text, including one
    // that waits in the slot.
    if (FScan.PushedCh != 0) {
        ch = FScan.PushedCh;
        FScan.PushedCh = 0;
        return true;
    }
    if (FScan.Pos < FScan.Text.size()) {
        ch = FScan.Text[FScan.Pos++];
        return true;
    }
    // The zero at the end of the text lets callers compare ch, or hand it to RefuseCh, without
    // testing the result first.
    ch = 0;
    return false;
}

// Gives back one character for the next NextCh. A second call before that would overwrite the
// first, so no reader may look ahead by more than one character. The zero that stands for the end
// of the text is dropped.
void TVQExpressionParser::RefuseCh(char ch) {
    if (ch != 0) FScan.PushedCh = ch;
}

// The blanks passed over are gone for good: a caller that refuses the character found here gets it
// back without the blanks before it.
bool TVQExpressionParser::NextValidCh(char& ch) {
    while (NextCh(ch))
        if (!IsBlank(ch)) return true;
    return false;
}

// Holds one token for the next NextToken, which hands it out as it stands, without a second pass
// through ResolveToken and its hooks.
void TVQExpressionParser::RefuseToken(const std::string& token, TVQParserTokenKind kind) {
    FScan.HasPushedToken = true;
    FScan.PushedToken = token;
    FScan.PushedKind = kind;
}

// Ends the message with the scan position: for "1.2.3" the second point is the fourth character
// read, which gives "Incorrect number format at 4!". It always throws, and callers count on not
// coming back.
void TVQExpressionParser::CompileError(const char* what) const {
    std::string message(what);
    message += std::to_string(FScan.Pos);
    message += '!';
    throw EVQParserError(message);
}

// ---- Tokens ---------------------------------------------------------------------------------

// A sign belongs to a number only right after its exponent mark, so 1e5-1 is a subtraction.
void TVQExpressionParser::ReadNumber(char first, std::string& token) {
    // A number that starts with its point has used it up, so ".5.1" is refused just like "0.5.1".
    bool point = first == '.', exponent = false;
    token.assign(1, first);
    char ch;
    while (NextCh(ch)) {
        // The last character kept decides whether a sign still belongs to the number. In 2e-3 it
        // is "e" and the sign is taken; in 2e3-1 it is "3" and the sign ends the number.
        const char prev = token.back();
        if (IsDigit(ch)) {
            token += ch;
        } else if (ch == '.') {
            if (point || exponent) CompileError("Incorrect number format at ");
            point = true;
            token += ch;
        } else if (ch == 'E' || ch == 'e') {
            if (exponent) CompileError("Incorrect number format at ");
            exponent = true;
            token += ch;
        } else if ((ch == '+' || ch == '-') && (prev == 'E' || prev == 'e')) {
            token += ch;
        } else {
            // The character that ended the number belongs to the next token.
            RefuseCh(ch);
            break;
        }
    }
    // An exponent mark without digits ("1E", "2e+") is no number.
    if (!IsDigit(token.back()) && token.back() != '.') CompileError("Incorrect number format at ");
}

// Expects the opening quote to be consumed and the token to be empty. The other kind of quote is
// plain text inside, so "it's" in double quotes needs no doubling.
void TVQExpressionParser::ReadLiteral(char quote, std::string& token) {
    char ch;
    while (NextCh(ch)) {
        if (ch != quote) {
            token += ch;
            continue;
        }
        // A doubled quote, blanks allowed between the two, stands for one quote.
        char next;
        // The look past the closing quote skips blanks, and what it finds is either the second
        // half of a doubled quote or the start of the next token, which is given back below.
        if (NextValidCh(next) && next == quote) {
            token += quote;
            continue;
        }
        RefuseCh(next);
        return;
    }
}

bool TVQExpressionParser::NextToken(std::string& token, TVQParserTokenKind& kind) {
    // LastToken and LastKind are set on this path too, because CompileNode's callers read LastKind
    // to learn what ended a sub-expression.
    if (FScan.HasPushedToken) {
        FScan.HasPushedToken = false;
        token = std::move(FScan.PushedToken);
        kind = FScan.PushedKind;
        FScan.LastToken = token;
        FScan.LastKind = kind;
        return kind != tkNull;
    }
    token.clear();
    char ch;
    if (!NextValidCh(ch)) {
        kind = tkNull;
    } else if (IsLetter(ch)) {
        kind = tkIdentifier;
        token += ch;
        while (NextCh(ch)) {
            // Points are part of a name, so Data.Field arrives as one identifier and is looked up
            // as a whole.
            if (!IsLetter(ch) && !IsDigit(ch) && ch != '.') {
                RefuseCh(ch);
                break;
            }
            token += ch;
        }
    } else if (IsDigit(ch)) {
        kind = tkValue;
        ReadNumber(ch, token);
    } else if (ch == '.') {
        // ".5" is a number; a point before anything else is an unknown character.
        char next;
        // The look ahead uses NextCh, so a blank after the point rules a number out. The digit is
        // given back before ReadNumber starts, which then reads it as the first character after
        // the point.
        const bool digit = NextCh(next) && IsDigit(next);
        RefuseCh(next);
        if (digit) {
            kind = tkValue;
            ReadNumber(ch, token);
        } else {
            kind = tkUnknown;
            token.assign(1, '.');
        }
    } else if (ch == '"' || ch == '\'') {
        kind = tkLiteral;
        ReadLiteral(ch, token);
    } else if (IsOperatorChar(ch)) {
        kind = tkOperator;
        token += ch;
        if (ch == '<' || ch == '>') {
            char next;
            // Blanks may stand inside the pair, so "< =" reads as "<=". At the end of the text
            // next is 0, matches nothing and is ignored by RefuseCh.
            NextValidCh(next);
            if (next == '=' || (ch == '<' && next == '>'))
                token += next;
            else
                RefuseCh(next);
        }
    } else if (ch == ':') {
        char next;
        NextValidCh(next);
        if (next == '=') {
            kind = tkOperator;
            token.assign(1, ':');
            token += '=';
        } else {
            RefuseCh(next);
            kind = tkUnknown;
            token.assign(1, ':');
        }
    } else {
        token += ch;
        switch (ch) {
        case '(':
            kind = tkEnterBrackets;
            break;
        case ')':
            kind = tkExitBrackets;
            break;
        case ',':
            kind = tkBracketsBreak;
            break;
        case '{':
            kind = tkCodeEnter;
            break;
        case ';':
            kind = tkCodeBreak;
            break;
        case '}':
            kind = tkCodeExit;
            break;
        default:
            kind = tkUnknown;
            break;
        }
    }
    // The test goes by the order in which the token kinds are declared. Moving a kind into or out
    // of this range changes whether it passes the keyword table and the hooks.
    if (kind >= tkUnknown && kind <= tkOperator) ResolveToken(token, kind);
    FScan.LastToken = token;
    FScan.LastKind = kind;
    return kind != tkNull;
}

// Turns keywords into the symbols the scanner yields itself, so the tree builder knows a single
// spelling of each operator and block mark. The hooks run afterwards and therefore meet "&" where
// the text says "and". A quoted word has the kind tkLiteral and is never taken for a keyword.
void TVQExpressionParser::ResolveToken(std::string& token, TVQParserTokenKind& kind) {
    struct TKeyword {
        const char* Word;
        char Symbol;
        TVQParserTokenKind Kind;
    };
    static constexpr TKeyword keywords[] = {{"not", '!', tkOperator},    {"and", '&', tkOperator},
                                            {"or", '|', tkOperator},     {"div", '/', tkOperator},
                                            {"begin", '{', tkCodeEnter}, {"end", '}', tkCodeExit}};
    if (kind == tkIdentifier)
        for (const TKeyword& k : keywords)
            if (SameText(token, k.Word)) {
                token.assign(1, k.Symbol);
                kind = k.Kind;
                break;
            }
    if (TokenProc) TokenProc(*this, token, kind);
    if (OnToken) OnToken(*this, token, kind);
}

// ---- Tree -----------------------------------------------------------------------------------

TVQParserOperation TVQExpressionParser::OperatorOperation(const std::string& token,
                                                          const TVQParserNode* current) {
    if (token.empty()) return opNull;
    const char c = token[0];
    if (c == '+' || c == '-' || c == '!') {
        // A sign is a prefix when no operand stands before it. Names, values, literals and
        // isolated nodes (closed brackets and blocks) are operands; any other current node is an
        // operator still waiting for one. In 2 - -3 the first "-" follows a value and subtracts,
        // while the second follows the subtraction and negates.
        const bool prefix =
            !current ||
            (current->GetOperation() != opIdentifier && current->GetOperation() != opValue &&
             current->GetOperation() != opLiteral && !current->GetIsolated());
        if (token.size() == 1) {
            if (c == '+') return prefix ? opPlus : opSum;
            if (c == '-') return prefix ? opMinus : opSubtract;
            return prefix ? opNot : opNull;
        }
        return opNull;
    }
    if (token == "*") return opMultiply;
    if (token == "/") return opDivide;
    if (token == "^") return opPower;
    if (token == "\\") return opRoot;
    if (token == ">") return opGreater;
    if (token == "<") return opLess;
    if (token == "=") return opEqual;
    if (token == "<>" || token == "#") return opInequal;
    if (token == ">=") return opNotLess;
    if (token == "<=") return opNotGreater;
    if (token == "|") return opOr;
    if (token == "&") return opAnd;
    if (token == ":=") return opSet;
    return opNull;
}

// Places a new operator node by climbing from the current node; root and current follow.
void TVQExpressionParser::PlaceOperator(std::unique_ptr<TVQParserNode> node, TVQParserNode*& root,
                                        TVQParserNode*& current) {
    // From here the tree must take the node over: each path below either makes it the root or
    // links it into the existing tree.
    TVQParserNode* op = node.release();
    if (!current) {
        root = current = op;
        return;
    }
    // A prefix operator starts a new operand of the current operator.
    if (IsPrefix(op->GetOperation())) {
        current->AddChild(op);
        current = op;
        return;
    }
    // In 1 + 2 * 3 the "*" climbs over 2, stops at "+" and takes the place of 2, which becomes its
    // left operand. In 10 - 3 + 2 the "+" climbs over 3 and then over "-", which is the root, so
    // it becomes the new root above 10 - 3.
    TVQParserNode* reached = current;
    TVQParserNode* remembered = nullptr;
    while (ClimbsOver(*reached, *op) && reached->GetParentNode()) {
        remembered = reached;
        reached = reached->GetParentNode();
    }
    if (ClimbsOver(*reached, *op)) {
        reached->InsertBefore(op); // reached is the root
        root = op;
    } else if (remembered) {
        remembered->InsertBefore(op);
    } else {
        reached->AddChild(op);
    }
    // The next operand is attached below the new operator, as its right side.
    current = op;
}

// Builds one sub-expression and stops at the end of the text, a separator or a closing token. That
// token is consumed, and the caller must look at FScan.LastKind to see which it was and whether it
// fits. The answer is null when nothing stood before it, as between the brackets of f().
std::unique_ptr<TVQParserNode> TVQExpressionParser::CompileNode() {
    ++FNesting;
    const auto guard = OnScopeExit([this] { --FNesting; });
    // Every bracket and block level is a recursive call, so this limit bounds the stack used while
    // compiling. The guard above lowers the count also when this throws.
    if (FNesting > MaxNesting) CompileError("Nesting too deep at ");

    // The root owns everything built so far, so an error frees it all.
    std::unique_ptr<TVQParserNode> owner;
    TVQParserNode* root = nullptr;
    TVQParserNode* current = nullptr;
    // The first node becomes the root and goes to owner; later ones become children of current.
    // The caller decides whether current moves to the new node.
    auto attach = [&](std::unique_ptr<TVQParserNode> node) {
        TVQParserNode* raw = node.get();
        if (current)
            current->AddChild(node.release());
        else {
            owner = std::move(node);
            root = raw;
        }
        return raw;
    };

    std::string token;
    TVQParserTokenKind kind;
    while (NextToken(token, kind)) {
        switch (kind) {
        case tkIdentifier:
            current = attach(std::make_unique<TVQParserNode>(this, opIdentifier, Variant(token)));
            break;
        case tkValue: {
            double value = 0;
            const char* end = token.data() + token.size();
            // from_chars ignores the locale, so the decimal mark is always a point. A number too
            // large for a double, such as 1e400, comes back with a range error and is refused.
            const auto r = std::from_chars(token.data(), end, value);
            if (r.ec != std::errc() || r.ptr != end || !std::isfinite(value))
                CompileError("Incorrect number format at ");
            current = attach(std::make_unique<TVQParserNode>(this, opValue, Variant(value)));
            break;
        }
        case tkLiteral:
            current = attach(std::make_unique<TVQParserNode>(this, opLiteral, Variant(token)));
            break;
        case tkOperator: {
            TVQParserNode* oldRoot = root;
            auto node =
                std::make_unique<TVQParserNode>(this, OperatorOperation(token, current), Variant());
            // An operator at the very start goes through attach, so that owner takes it over;
            // PlaceOperator sets only the raw pointers.
            if (!current) {
                current = attach(std::move(node));
                break;
            }
            PlaceOperator(std::move(node), root, current);
            if (root != oldRoot) {
                (void)owner.release(); // the old root now hangs below the new one
                owner.reset(root);
            }
            break;
        }
        case tkEnterBrackets: {
            // Each round compiles one sub-expression. After a name they all become its children,
            // so f(1, 2) gives f two children, and current stays on f so that a following operator
            // applies to the whole call. Without a name only one sub-expression is allowed, and it
            // becomes the current operand.
            TVQParserNode* last = nullptr;
            for (;;) {
                auto sub = CompileNode();
                if (sub) last = attach(std::move(sub));
                if (FScan.LastKind == tkBracketsBreak) {
                    if (!current || current->GetOperation() != opIdentifier)
                        CompileError("Parameter list not suported at ");
                    continue;
                }
                if (FScan.LastKind != tkExitBrackets) CompileError("Brackets expected at ");
                break;
            }
            if (!current || current->GetOperation() != opIdentifier) {
                // "()" after anything but a name has nothing to stand for.
                if (!last) CompileError("Brackets expected at ");
                current = last;
            }
            break;
        }
        case tkCodeEnter: {
            // A block right after a name is an argument of that name, which stays current.
            // Otherwise the block itself is the operand that later operators build on.
            const bool argument = current && current->GetOperation() == opIdentifier;
            TVQParserNode* block = attach(std::make_unique<TVQParserNode>(this, opInline));
            if (!argument) current = block;
            for (;;) {
                auto statement = CompileNode();
                // Empty statements, as in "{a;;b}", yield null and leave no child.
                if (statement) block->AddChild(statement.release());
                if (FScan.LastKind == tkCodeBreak) continue;
                if (FScan.LastKind != tkCodeExit) CompileError("Inline expected at ");
                break;
            }
            // A closed block is an operand: "{x} - 1" subtracts.
            block->SetIsolated(true);
            break;
        }
        case tkExitBrackets:
        case tkBracketsBreak:
        case tkCodeBreak:
        case tkCodeExit:
            goto done;
        default:
            break; // unknown characters are skipped
        }
    }
done:
    if (root) {
        // To the enclosing level the finished sub-tree is one operand: the top priority keeps
        // operators from reaching inside it, and the isolated mark makes a sign after it binary,
        // as in (a) - 1.
        root->SetPriority(255);
        root->SetIsolated(true);
    }
    return owner;
}

std::unique_ptr<TVQParserNode> TVQExpressionParser::Compile(const std::string& text) {
    return CompileTree(text, 0);
}

std::unique_ptr<TVQParserNode> TVQExpressionParser::CompileTree(const std::string& text,
                                                                int placeBase) {
    // The scan state is put aside and put back even on an error, so a hook or a function call may
    // start another compilation in the middle of one. FNesting is not reset, so nested
    // compilations share one limit.
    auto guard =
        OnScopeExit([this, saved = std::move(FScan)]() mutable { FScan = std::move(saved); });
    FScan = TScanState{};
    FScan.Text = text;

    std::unique_ptr<TVQParserNode> root = CompileNode();
    if (FScan.LastKind == tkCodeBreak) {
        // Statements separated by ";" run in order, as in a block.
        auto block = std::make_unique<TVQParserNode>(this, opInline);
        if (root) block->AddChild(root.release());
        // CompileNode leaves the token that stopped it in LastKind, so the loop goes on as long as
        // that is a ";". For "a := 1; a + 2" the block gets two children.
        while (FScan.LastKind == tkCodeBreak) {
            auto statement = CompileNode();
            if (statement) block->AddChild(statement.release());
        }
        block->SetPriority(255);
        block->SetIsolated(true);
        root = std::move(block);
    }
    if (root) {
        const int count = FinishTree(*root, placeBase);
        // Each function body numbers its places below the previous one's, apart from formulas.
        if (placeBase < 0) FFunctionBase = placeBase - count < INT_MIN / 2 ? -1 : placeBase - count;
    }
    return root;
}

// Checks operands and depth and numbers the places, without recursion; answers the node count.
int TVQExpressionParser::FinishTree(TVQParserNode& root, int placeBase) {
    struct TItem {
        TVQParserNode* Node;
        int Depth;
    };
    // The explicit stack replaces recursion because a long chain such as 1 + 1 + 1 + ... gets one
    // level deeper with each operator, without a bracket that CompileNode could count. The depth
    // test below refuses such chains before EvalNode has to recurse through them.
    std::vector<TItem> stack{{&root, 1}};
    int index = 0;
    while (!stack.empty()) {
        const TItem item = stack.back();
        stack.pop_back();
        if (item.Depth > MaxNesting) CompileError("Nesting too deep at ");
        TVQParserNode& node = *item.Node;
        const int need = OperandCount(node.GetOperation());
        if (node.GetChildCount() < need) {
            // The children list's own error, raised before evaluation could read the operand.
            try {
                // The index passed is that of the first missing child: "2 *" has one child, so
                // index 1 is reported.
                RaiseListIndexError(node.GetChildCount());
            } catch (const EListError& e) {
                throw EVQParserError(e.Message());
            }
        }
        // Formulas count up and function bodies count down. With base 0 the three nodes of 1 + 2
        // get 0, 1 and 2; with base -1 they get -1, -2 and -3, and the next function starts at -4.
        node.SetPlaceId(placeBase >= 0 ? placeBase + index : placeBase - index);
        if (index < INT_MAX) ++index;
        const auto& children = node.Children();
        // Children are pushed last to first, so the first is popped first and places follow the
        // order of the operands.
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back({*it, item.Depth + 1});
    }
    return index;
}

} // namespace vq

/*
 * Turns expression source into a flat tree of nodes by Pratt parsing. A Parser holds one token of
 * lookahead from a Scanner; expression() looks up the current token's Rule to pick a prefix
 * handler, then keeps applying infix handlers while their precedence is at least the minimum it
 * was given. Every handler builds a Node and appends it through add(), which tracks depth and
 * refuses trees deeper than kMaxDepth; because children are built by the recursive calls first,
 * they always sit earlier in the node vector than their parent. The first error, from the scanner
 * or the grammar, is written to the caller's SyntaxError and unwinds through an Abort exception
 * that run() catches.
 */
#include "expr/parser.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "expr/functions.h"
#include "platform/runtime/text.h"

namespace mp::expr {
namespace {

// Ordered loosest to tightest, so comparing enumerators decides binding. Because kNot lies between
// kAnd and kComparison, "!a = b" negates the whole comparison, while ".NOT. a .AND. b" stops
// before .AND..
enum Precedence {
    kNone, kAssign, kOr, kAnd, kNot, kComparison, kTerm, kFactor, kUnary, kPostfix, kPrimary
};

// Digits with an optional point, read without regard to the C locale.
double numberLiteral(std::string_view digits) {
    // On any result other than out-of-range, n is returned as parsed.
    double n = 0;
    auto result = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (result.ec != std::errc::result_out_of_range) return n;
    // Too large, or too small to tell from zero.
    std::string_view whole = digits.substr(0, digits.find('.'));
    // The integer part decides the out-of-range case: 400 nines give HUGE_VAL, which literal()
    // rejects as too large, while "0." followed by 400 zeros and a 1 has an all-zero integer part
    // and becomes 0. ".0001" style input has an empty integer part and is treated the same way.
    return whole.find_first_not_of('0') == std::string_view::npos ? 0.0 : HUGE_VAL;
}

// Thrown inside the parser to unwind to parse() with the first error.
struct Abort {};

class Parser;
using PrefixFn = NodeIndex (Parser::*)(const Token&);
using InfixFn = NodeIndex (Parser::*)(const Token&, NodeIndex left);

// prefix handles a token that begins an operand, infix handles a token that follows a finished
// left operand, and precedence matters only for infix. op is the Op that binary() stores for
// arithmetic and comparison tokens.
struct Rule {
    PrefixFn prefix;
    InfixFn infix;
    Precedence precedence;
    Op op;
};

// m_current is the token not yet consumed. m_nesting counts active expression() calls, so it
// limits recursion even where no node has been built yet.
class Parser {
public:
    Parser(std::string_view source, Tree& tree, SyntaxError& error)
        : m_scanner(source), m_tree(tree), m_error(error) {}

    // advance() loads the first token before expression() reads m_current. If the expression ends
    // before the input does, "1 2" fails at position 2. On false, only the SyntaxError is
    // meaningful.
    bool run() {
        try {
            advance();
            m_tree.root = expression(kAssign);
            if (m_current.type != TokenType::End) fail(m_current, "unexpected text after the expression");
            return true;
        } catch (const Abort&) {
            return false;
        }
    }

    // A prefix handler receives the token already consumed, with m_current at the token after it;
    // an infix handler receives the operator token and the index of its left operand.
    NodeIndex grouping(const Token& t);
    NodeIndex unary(const Token& t);
    NodeIndex notOp(const Token& t);
    NodeIndex literal(const Token& t);
    NodeIndex name(const Token& t);
    NodeIndex binary(const Token& t, NodeIndex left);
    NodeIndex logical(const Token& t, NodeIndex left);
    NodeIndex subscript(const Token& t, NodeIndex left);
    NodeIndex assign(const Token& t, NodeIndex left);

private:
    static const Rule& rule(TokenType type);
    NodeIndex expression(Precedence minimum);
    NodeIndex call(const Token& nameToken);
    NodeIndex field(const Token& aliasToken);
    void advance();
    void consume(TokenType type, const char* message);
    [[noreturn]] void fail(const Token& at, const std::string& message, bool tooComplex = false);
    NodeIndex add(Node node);

    Scanner m_scanner;
    Tree& m_tree;
    SyntaxError& m_error;
    Token m_current;
    int m_nesting = 0;
};

// Found by a linear search. Any token not listed, such as ')', ',', '->' or End, gets kNoRule: the
// infix loop stops at it, and expression() fails if it starts an operand.
const Rule& Parser::rule(TokenType type) {
    using P = Parser;
    static const Rule kNoRule{nullptr, nullptr, kNone, Op::None};
    // One row per token that can begin or continue an expression.
    static const struct { TokenType type; Rule rule; } kRules[] = {
        {TokenType::LeftParen, {&P::grouping, nullptr, kNone, Op::None}},
        {TokenType::LeftBracket, {nullptr, &P::subscript, kPostfix, Op::None}},
        {TokenType::Minus, {&P::unary, &P::binary, kTerm, Op::Subtract}},
        {TokenType::Plus, {&P::unary, &P::binary, kTerm, Op::Add}},
        {TokenType::Star, {nullptr, &P::binary, kFactor, Op::Multiply}},
        {TokenType::Slash, {nullptr, &P::binary, kFactor, Op::Divide}},
        {TokenType::Equal, {nullptr, &P::binary, kComparison, Op::Equal}},
        {TokenType::EqualEqual, {nullptr, &P::binary, kComparison, Op::ExactEqual}},
        {TokenType::NotEqual, {nullptr, &P::binary, kComparison, Op::NotEqual}},
        {TokenType::Less, {nullptr, &P::binary, kComparison, Op::Less}},
        {TokenType::LessEqual, {nullptr, &P::binary, kComparison, Op::LessEqual}},
        {TokenType::Greater, {nullptr, &P::binary, kComparison, Op::Greater}},
        {TokenType::GreaterEqual, {nullptr, &P::binary, kComparison, Op::GreaterEqual}},
        {TokenType::Dollar, {nullptr, &P::binary, kComparison, Op::Contains}},
        {TokenType::Not, {&P::notOp, nullptr, kNone, Op::None}},
        {TokenType::And, {nullptr, &P::logical, kAnd, Op::None}},
        {TokenType::Or, {nullptr, &P::logical, kOr, Op::None}},
        {TokenType::Assign, {nullptr, &P::assign, kAssign, Op::None}},
        {TokenType::Text, {&P::literal, nullptr, kNone, Op::None}},
        {TokenType::Number, {&P::literal, nullptr, kNone, Op::None}},
        {TokenType::True, {&P::literal, nullptr, kNone, Op::None}},
        {TokenType::False, {&P::literal, nullptr, kNone, Op::None}},
        {TokenType::Name, {&P::name, nullptr, kNone, Op::None}},
    };
    for (const auto& r : kRules)
        if (r.type == type) return r.rule;
    return kNoRule;
}

// Scanner errors become parse errors at once, so no handler ever sees an Error token; the reported
// position is the start of the bad token.
void Parser::advance() {
    m_current = m_scanner.next();
    if (m_current.type == TokenType::Error) fail(m_current, m_current.message);
}

void Parser::consume(TokenType type, const char* message) {
    if (m_current.type != type) fail(m_current, message);
    advance();
}

// tooComplex separates depth refusals from ordinary syntax errors.
void Parser::fail(const Token& at, const std::string& message, bool tooComplex) {
    m_error.position = at.position;
    m_error.message = message;
    m_error.tooComplex = tooComplex;
    throw Abort{};
}

// A node's depth is raised to one more than its deepest child. Children marked kNoNode, such as
// omitted call arguments, are skipped. The new node's index is its place in the vector.
NodeIndex Parser::add(Node node) {
    for (NodeIndex child : {node.a, node.b, node.c})
        if (child != kNoNode) node.depth = std::max(node.depth, m_tree.nodes[child].depth + 1);
    for (NodeIndex child : node.args)
        if (child != kNoNode) node.depth = std::max(node.depth, m_tree.nodes[child].depth + 1);
    // The position reported is the node's own position, not that of the current token.
    if (node.depth > kMaxDepth) {
        Token at;
        at.position = node.position;
        fail(at, "expression too complex", true);
    }
    m_tree.nodes.push_back(std::move(node));
    return static_cast<NodeIndex>(m_tree.nodes.size() - 1);
}

// Pratt's loop: a prefix part, then every infix operator that binds at least
// as strongly as `minimum`, left to right.
NodeIndex Parser::expression(Precedence minimum) {
    if (++m_nesting > kMaxDepth) fail(m_current, "expression too complex", true);
    Token token = m_current;
    PrefixFn prefix = rule(token.type).prefix;
    if (!prefix) fail(token, token.type == TokenType::End ? "expression expected" : "unexpected text");
    advance();
    NodeIndex left = (this->*prefix)(token);
    // Trace "1-2-3": the literal 1 is read, then '-' (kTerm) is accepted, and binary() reads its
    // right side at kFactor. That call stops at the second '-' because kTerm is lower than
    // kFactor, so this loop then takes it, giving ((1-2)-3).
    while (rule(m_current.type).infix && rule(m_current.type).precedence >= minimum) {
        token = m_current;
        advance();
        left = (this->*rule(token.type).infix)(token, left);
    }
    --m_nesting;
    return left;
}

// No node is made, so parentheses only steer grouping. The inner node is returned as it is, so
// "(a)" is still a Name for a later ':='.
NodeIndex Parser::grouping(const Token&) {
    NodeIndex inner = expression(kAssign);
    consume(TokenType::RightParen, "')' expected");
    return inner;
}

NodeIndex Parser::unary(const Token& t) {
    Node n;
    n.kind = NodeKind::Unary;
    n.op = t.type == TokenType::Minus ? Op::Negate : Op::Identity;
    n.position = t.position;
    // At kUnary the operand binds tighter than '*' but looser than '[': "-2*3" gives ((-2)*3), and
    // "-a[1]" negates the element.
    n.a = expression(kUnary);
    return add(std::move(n));
}

NodeIndex Parser::notOp(const Token& t) {
    Node n;
    n.kind = NodeKind::Not;
    n.position = t.position;
    // The kNot operand takes in comparisons and arithmetic but stops at .AND. and .OR..
    n.a = expression(kNot);
    return add(std::move(n));
}

NodeIndex Parser::literal(const Token& t) {
    Node n;
    n.position = t.position;
    switch (t.type) {
        case TokenType::Text: n.literal = Value(std::string(t.text)); break;
        // Text token text is the body without quotes. A number that does not fit fails at the
        // literal's start, while an underflowing number becomes 0.
        case TokenType::Number:
            n.literal = Value(numberLiteral(t.text));
            if (!std::isfinite(n.literal.number())) fail(t, "number too large");
            break;
        case TokenType::True: n.literal = Value(true); break;
        // Only False reaches here, since Text, Number and True are handled above and they are the
        // only other tokens whose rule names literal().
        default: n.literal = Value(false); break;
    }
    return add(std::move(n));
}

// The token after the name decides the kind: '(' makes a call and '->' makes a field reference.
// Since '->' has no rule, it is valid only here, so "->b" fails.
NodeIndex Parser::name(const Token& t) {
    if (m_current.type == TokenType::LeftParen) return call(t);
    if (m_current.type == TokenType::Arrow) return field(t);
    Node n;
    n.kind = NodeKind::Name;
    n.position = t.position;
    n.name = upper(t.text);
    return add(std::move(n));
}

NodeIndex Parser::field(const Token& aliasToken) {
    advance();  // the arrow
    Token fieldToken = m_current;
    // "a->1" fails at position 3, the offending token.
    if (fieldToken.type != TokenType::Name) fail(fieldToken, "field name expected after '->'");
    advance();
    Node n;
    n.position = aliasToken.position;
    n.alias = upper(aliasToken.text);
    n.name = upper(fieldToken.text);
    // The kind is taken from the alias before FIELD is cleared, so FIELD->QTY is a Field node with
    // an empty alias, M and MEMVAR keep their alias as Memvar nodes, and every other alias makes a
    // Field node that keeps it.
    n.kind = (n.alias == "M" || n.alias == "MEMVAR") ? NodeKind::Memvar : NodeKind::Field;
    if (n.alias == "FIELD") n.alias.clear();
    return add(std::move(n));
}

// Arguments separated by commas; an empty place stands for an argument left out.
NodeIndex Parser::call(const Token& nameToken) {
    advance();  // the opening parenthesis
    Node n;
    n.kind = NodeKind::Call;
    n.position = nameToken.position;
    n.name = upper(nameToken.text);
    // "f()" has no arguments, but "f(,)" has two kNoNode entries, and "str(n,,2)" gives N,
    // kNoNode, 2.
    if (m_current.type != TokenType::RightParen) {
        for (;;) {
            bool empty = m_current.type == TokenType::Comma || m_current.type == TokenType::RightParen;
            n.args.push_back(empty ? kNoNode : expression(kAssign));
            if (m_current.type != TokenType::Comma) break;
            advance();
        }
    }
    consume(TokenType::RightParen, "')' or ',' expected in the argument list");
    if (n.name == "IIF" || n.name == "IF") {
        // Only the first argument must be present, so "if(a, 1, )" is accepted with an empty third
        // branch. A wrong argument count fails at the name's position.
        if (n.args.size() != 3 || n.args[0] == kNoNode)
            fail(nameToken, "IIF needs a condition and two values");
        n.kind = NodeKind::Iif;
        n.a = n.args[0];
        n.b = n.args[1];
        n.c = n.args[2];
        n.args.clear();
    } else {
        // Other names are looked up here, at parse time.
        n.function = findFunction(n.name);
    }
    return add(std::move(n));
}

NodeIndex Parser::binary(const Token& t, NodeIndex left) {
    const Rule& r = rule(t.type);
    Node n;
    n.kind = NodeKind::Binary;
    n.op = r.op;
    n.position = t.position;
    n.a = left;
    // Parsing the right side one level tighter makes equal levels group left: "a = b == c" gives
    // ((A=B)==C).
    n.b = expression(static_cast<Precedence>(r.precedence + 1));  // left to right
    return add(std::move(n));
}

NodeIndex Parser::logical(const Token& t, NodeIndex left) {
    Node n;
    n.kind = t.type == TokenType::And ? NodeKind::And : NodeKind::Or;
    n.position = t.position;
    n.a = left;
    // Because kAnd is above kOr, "a .OR. b .AND. c" gives (A OR (B AND C)).
    n.b = expression(static_cast<Precedence>(rule(t.type).precedence + 1));
    return add(std::move(n));
}

NodeIndex Parser::subscript(const Token& t, NodeIndex left) {
    NodeKind k = m_tree.nodes[left].kind;
    // Element is allowed so that "a[1][2]" chains. A literal or field cannot take a subscript, so
    // "'x'[1]" fails at the '[' in position 3.
    if (k != NodeKind::Name && k != NodeKind::Memvar && k != NodeKind::Element && k != NodeKind::Call)
        fail(t, "only a name can take a subscript");
    Node n;
    n.kind = NodeKind::Element;
    n.position = t.position;
    n.a = left;
    n.b = expression(kAssign);
    consume(TokenType::RightBracket, "']' expected");
    return add(std::move(n));
}

// Right to left: A := B := 1 sets both.
NodeIndex Parser::assign(const Token& t, NodeIndex left) {
    NodeKind k = m_tree.nodes[left].kind;
    // A Call is not a target, so "f() := 1" fails at 4. In "a+b := 2", the '+' stops its right
    // side before ':=', which then meets a Binary left operand and fails at 4.
    if (k != NodeKind::Name && k != NodeKind::Memvar && k != NodeKind::Field && k != NodeKind::Element)
        fail(t, "only a name can be assigned");
    Node n;
    n.kind = NodeKind::Assign;
    n.position = t.position;
    n.a = left;
    // Parsing the right side at kAssign lets another ':=' nest inside it, so the chain groups to
    // the right.
    n.b = expression(kAssign);
    return add(std::move(n));
}

}  // namespace

// Negate and Identity print like Subtract and Add, and NotEqual always prints as "<>", whichever
// of its three spellings was written. None gives an empty string.
const char* opText(Op op) {
    switch (op) {
        case Op::Negate: return "-";
        case Op::Identity: return "+";
        case Op::Add: return "+";
        case Op::Subtract: return "-";
        case Op::Multiply: return "*";
        case Op::Divide: return "/";
        case Op::Equal: return "=";
        case Op::ExactEqual: return "==";
        case Op::NotEqual: return "<>";
        case Op::Less: return "<";
        case Op::LessEqual: return "<=";
        case Op::Greater: return ">";
        case Op::GreaterEqual: return ">=";
        case Op::Contains: return "$";
        case Op::None: break;
    }
    return "";
}

bool parse(std::string_view source, Tree& tree, SyntaxError& error) {
    // Clearing first keeps nodes from an earlier parse out of this tree.
    tree.nodes.clear();
    tree.root = kNoNode;
    return Parser(source, tree, error).run();
}

}  // namespace mp::expr

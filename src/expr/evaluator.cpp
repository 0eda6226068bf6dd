/*
 * Evaluates compiled expression trees against the current tables and process-wide values. An
 * Evaluation walks the tree from the root, and each non-literal node runs inside guarded. guarded
 * catches a Fault, hands its record to raiseError and applies the answer: a substitute value
 * becomes that node's result, a retry runs the node again, and anything else throws GiveUp. GiveUp
 * is not a Fault, so the guards of enclosing nodes let it pass up to tryEvaluate, which turns it
 * into nullopt. A thread-local counter limits how deeply tryEvaluate may nest through functions
 * that evaluate expressions themselves.
 */
#include "expr/evaluator.h"

#include <cmath>
#include <cstring>
#include <exception>

#include "expr/functions.h"
#include "platform/runtime/error.h"
#include "platform/runtime/field_resolver.h"
#include "platform/runtime/publics.h"

namespace mp::expr {
namespace {

// How often one operation is evaluated again on the handler's "retry" before
// it is given up, so that a handler that always retries cannot hang a print.
constexpr int kMaxRetries = 100;
// How deeply evaluations may nest through functions that evaluate expressions.
constexpr int kMaxEvaluationNesting = 32;
// Counts the tryEvaluate calls in progress on this thread. Only NestingGuard changes it.
thread_local int t_nesting = 0;
// How much of a faulty expression's text an error record shows.
constexpr size_t kShownSource = 80;

// A fault of one operation, on its way to the operation's guard.
struct Fault {
    // The complete record that guarded passes to raiseError.
    ErrorRecord record;
};
// The handler gave the expression up.
struct GiveUp {};

// The subcode is stored only when it is nonzero, so a 0 from operatorSubCode leaves the optional
// empty. Every record starts out retryable and defaultable; zero divide, too complex and syntax
// records clear canRetry afterwards.
ErrorRecord baseRecord(int genCode, int subCode, std::string description, std::string operation) {
    ErrorRecord r;
    r.genCode = genCode;
    r.subsystem = "BASE";
    if (subCode != 0) r.subCode = subCode;
    r.description = std::move(description);
    r.operation = std::move(operation);
    r.canRetry = true;
    r.canDefault = true;
    return r;
}

// Never returns: the Fault unwinds to the guarded call of the innermost node being evaluated.
[[noreturn]] void fault(int genCode, int subCode, std::string description, std::string operation,
                        std::optional<std::vector<Value>> args = std::nullopt) {
    ErrorRecord r = baseRecord(genCode, subCode, std::move(description), std::move(operation));
    r.args = std::move(args);
    throw Fault{std::move(r)};
}

[[noreturn]] void noVariable(const std::string& name) {
    fault(gen::kNoVariable, subcode::kNoVariable, "Variable does not exist", name);
}

// The classic subcodes of argument errors, by operator.
int operatorSubCode(Op op) {
    // The Identity case shares Add's subcode, so "+'A'" is reported with 1081, as the tests
    // expect. Any other operator gets 0, which leaves the record without a subcode.
    switch (op) {
        case Op::ExactEqual: return 1070;
        case Op::Equal: return 1071;
        case Op::NotEqual: return 1072;
        case Op::Less: return 1073;
        case Op::LessEqual: return 1074;
        case Op::Greater: return 1075;
        case Op::GreaterEqual: return 1076;
        case Op::Negate: return 1080;
        case Op::Identity:
        case Op::Add: return 1081;
        case Op::Subtract: return 1082;
        case Op::Multiply: return 1083;
        case Op::Divide: return 1084;
        case Op::Contains: return 1109;
        default: return 0;
    }
}

[[noreturn]] void operandError(Op op, std::vector<Value> operands) {
    fault(gen::kArgument, operatorSubCode(op), "Argument error", opText(op), std::move(operands));
}

// The combined length is checked before concatenating, so no text longer than kMaxText is ever
// built. The record carries both operands.
std::string joined(const std::string& a, const std::string& b) {
    if (a.size() + b.size() > kMaxText)
        fault(gen::kStringOverflow, subcode::kStringOverflow, "String overflow", "+", std::vector<Value>{a, b});
    return a + b;
}

// The ordering of texts: byte by byte over the shorter length; when that part
// is equal, the left text is the smaller only when it is the shorter one, so
// "ABC" against "AB" counts as equal, as "=" has it.
int compareText(const std::string& l, const std::string& r) {
    // Example: "ABC" against "AB" compares only "AB" and "AB", so c is 0. Because r is not longer
    // than l, the result is 0. With the operands swapped it is -1.
    size_t n = std::min(l.size(), r.size());
    int c = n ? std::memcmp(l.data(), r.data(), n) : 0;
    // memcmp compares the bytes as unsigned char, so CHR(161) orders above 'z'.
    if (c != 0) return c < 0 ? -1 : 1;
    return r.size() <= l.size() ? 0 : -1;
}

template <class T>
int compareOrdered(const T& l, const T& r) {
    // Needs only operator<; values that are neither less nor greater count as 0.
    return l < r ? -1 : (r < l ? 1 : 0);
}

// -1, 0 or 1 for operands of one kind; nullopt when they cannot be compared.
std::optional<int> ordering(const Value& l, const Value& r) {
    // Operands of different types never compare, and neither do types outside the four listed,
    // such as Nil. The caller turns nullopt into an argument error.
    if (l.type() != r.type()) return std::nullopt;
    switch (l.type()) {
        case Value::Type::Text: return compareText(l.text(), r.text());
        case Value::Type::Number: return compareOrdered(l.number(), r.number());
        case Value::Type::Date: return compareOrdered(l.date().dayNumber(), r.date().dayNumber());
        case Value::Type::Logical: return compareOrdered(l.logical(), r.logical());
        default: return std::nullopt;
    }
}

bool equalValues(Op op, const Value& l, const Value& r) {
    // Nil equals only Nil and raises no error against another type, so "=" and "!=" never fault on
    // a blank operand.
    if (l.isNil() || r.isNil()) return l.isNil() && r.isNil();
    // "==" on two texts is full equality, whereas "=" goes through compareText, where "ABC"="AB"
    // holds.
    if (op == Op::ExactEqual && l.isText() && r.isText()) return l.text() == r.text();
    std::optional<int> c = ordering(l, r);
    if (!c) operandError(op, {l, r});
    return *c == 0;
}

Value compareValues(Op op, const Value& l, const Value& r) {
    switch (op) {
        case Op::Equal:
        case Op::ExactEqual: return equalValues(op, l, r);
        case Op::NotEqual: return !equalValues(op, l, r);
        default: break;
    }
    // Ordering operators reach this point. Operands that cannot be ordered raise an argument error
    // with the operator's own subcode.
    std::optional<int> c = ordering(l, r);
    if (!c) operandError(op, {l, r});
    switch (op) {
        case Op::Less: return *c < 0;
        case Op::LessEqual: return *c <= 0;
        case Op::Greater: return *c > 0;
        // Only GreaterEqual reaches this default, because arithmetic sends nothing else here.
        default: return *c >= 0;
    }
}

Value contains(const Value& l, const Value& r) {
    if (!l.isText() || !r.isText()) operandError(Op::Contains, {l, r});
    // An empty left text is never contained. Otherwise the test is whether l occurs anywhere
    // inside r.
    return !l.text().empty() && r.text().find(l.text()) != std::string::npos;
}

Value add(const Value& l, const Value& r) {
    if (l.isText() && r.isText()) return joined(l.text(), r.text());
    if (l.isNumber() && r.isNumber()) return l.number() + r.number();
    // The day count goes through wholeNumber; the tests expect 2 Jan 2026 + 1.9 to give 3 Jan, so
    // the fraction is dropped.
    if (l.isDate() && r.isNumber()) return l.date().addDays(wholeNumber(r.number()));
    if (l.isNumber() && r.isDate()) return r.date().addDays(wholeNumber(l.number()));
    operandError(Op::Add, {l, r});
}

Value subtract(const Value& l, const Value& r) {
    if (l.isNumber() && r.isNumber()) return l.number() - r.number();
    // Date minus date is the difference in days, as a number. Number minus date has no case and
    // falls through to the argument error.
    if (l.isDate() && r.isDate()) return static_cast<double>(l.date() - r.date());
    if (l.isDate() && r.isNumber()) return l.date().addDays(-wholeNumber(r.number()));
    operandError(Op::Subtract, {l, r});
}

// A number beyond the largest never goes on to a comparison, a function or
// a text: the operation that made it raises a numeric overflow.
Value finite(Value v, Op op, const Value& l, const Value& r) {
    // Infinity and NaN both fail isfinite. Texts, dates and logicals pass through unchanged.
    if (v.isNumber() && !std::isfinite(v.number()))
        fault(gen::kNumericOverflow, operatorSubCode(op), "Numeric overflow", opText(op), std::vector<Value>{l, r});
    return v;
}

// Add and Subtract check their own operand types. Multiply and Divide share the numeric check
// below. Every other operator, including the comparisons, goes to compareValues.
Value arithmetic(Op op, const Value& l, const Value& r) {
    switch (op) {
        case Op::Add: return finite(add(l, r), op, l, r);
        case Op::Subtract: return finite(subtract(l, r), op, l, r);
        case Op::Contains: return contains(l, r);
        case Op::Multiply:
        case Op::Divide: break;
        default: return compareValues(op, l, r);
    }
    if (!l.isNumber() || !r.isNumber()) operandError(op, {l, r});
    if (op == Op::Multiply) return finite(l.number() * r.number(), op, l, r);
    // canRetry is cleared because evaluating the same operands again would divide by zero again. A
    // retry answer therefore gives the expression up instead of looping.
    if (r.number() == 0) {
        ErrorRecord rec = baseRecord(gen::kZeroDivide, subcode::kZeroDivide, "Zero divide", "/");
        rec.args = std::vector<Value>{l, r};
        rec.canRetry = false;
        throw Fault{std::move(rec)};
    }
    return finite(l.number() / r.number(), op, l, r);
}

// One evaluation of a tree: walks it from the root; each operation that can
// fail is guarded, so a fault reaches the handler once and its answer is
// applied where the fault arose.
class Evaluation {
public:
    // Holds only a reference, so the Tree must outlive the Evaluation. tryEvaluate keeps it alive
    // through the shared_ptr for the whole call.
    explicit Evaluation(const Tree& tree) : m_tree(tree) {}
    Value eval(NodeIndex i);

private:
    template <class F>
    Value guarded(F&& operation);
    Value evalNode(const Node& n);
    Value name(const Node& n);
    Value memvar(const Node& n);
    Value field(const Node& n);
    Value element(const Node& n);
    Value unary(const Node& n);
    Value logical(const Node& n);
    Value iif(const Node& n);
    Value call(const Node& n);
    Value assign(const Node& n);
    Value assignElement(const Node& target, const Value& v);
    size_t subscript(const Value& s, size_t size, int subCode);
    static const Value& logicalOperand(const Value& v, const char* op);

    const Tree& m_tree;
};

template <class F>
Value Evaluation::guarded(F&& operation) {
    // A retry calls operation again, and evalNode evaluates the operands again. The first try is
    // tries 0 and retries continue while tries is below 100, so the handler sees at most 101
    // records for one operation.
    for (int tries = 0;; ++tries) {
        try {
            return operation();
        } catch (Fault& f) {
            ErrorAnswer a = raiseError(f.record);
            // The substitute replaces only this node's result; the enclosing operations carry on
            // with it.
            if (a.kind == ErrorAnswer::Kind::Substitute) return a.value;
            if (a.kind == ErrorAnswer::Kind::Retry && f.record.canRetry && tries < kMaxRetries) continue;
            // Reached on default, quit, a refused retry or an exhausted retry count. Enclosing
            // guards catch only Fault, so no further record is raised.
            throw GiveUp{};
        }
    }
}

Value Evaluation::eval(NodeIndex i) {
    // An absent child evaluates to Nil.
    if (i == kNoNode) return Value();
    const Node& n = m_tree.nodes[static_cast<size_t>(i)];
    // A literal cannot fault, so it skips the guard.
    if (n.kind == NodeKind::Literal) return n.literal;
    return guarded([&] { return evalNode(n); });
}

Value Evaluation::evalNode(const Node& n) {
    switch (n.kind) {
        case NodeKind::Literal: return n.literal;
        case NodeKind::Name: return name(n);
        case NodeKind::Memvar: return memvar(n);
        case NodeKind::Field: return field(n);
        case NodeKind::Element: return element(n);
        case NodeKind::Unary:
        case NodeKind::Not: return unary(n);
        case NodeKind::And:
        case NodeKind::Or: return logical(n);
        case NodeKind::Iif: return iif(n);
        case NodeKind::Call: return call(n);
        case NodeKind::Assign: return assign(n);
        // Every other kind returns from the switch; only Binary continues below.
        case NodeKind::Binary: break;
    }
    // Both operands are always evaluated, left first. Each has its own guard, so a fault in an
    // operand is answered there, not at this operator.
    Value l = eval(n.a);
    Value r = eval(n.b);
    return arithmetic(n.op, l, r);
}

// A bare name is a field of the current table when it has one, else a
// process-wide value.
Value Evaluation::name(const Node& n) {
    // An empty alias asks for the current table. A field found there hides a process-wide value of
    // the same name.
    if (FieldResolver* fields = fieldResolver())
        if (std::optional<Value> v = fields->field("", n.name)) return *v;
    if (std::optional<Value> v = Publics::instance().get(n.name)) return *v;
    noVariable(n.name);
}

Value Evaluation::memvar(const Node& n) {
    // Reached through the m-> form, so the tables are not consulted.
    if (std::optional<Value> v = Publics::instance().get(n.name)) return *v;
    noVariable(n.name);
}

Value Evaluation::field(const Node& n) {
    FieldResolver* fields = fieldResolver();
    if (fields) {
        // A failed lookup does not say whether the alias or the field is missing. The check below
        // decides which error to raise: "NOALIAS->X" raises a missing alias, while
        // "WDATA->NOFIELD" raises a missing variable named "WDATA->NOFIELD".
        if (std::optional<Value> v = fields->field(n.alias, n.name)) return *v;
    }
    if (!n.alias.empty() && (!fields || !fields->hasAlias(n.alias)))
        fault(gen::kNoAlias, subcode::kNoAlias, "Alias does not exist", n.alias);
    noVariable(n.alias.empty() ? n.name : n.alias + "->" + n.name);
}

size_t Evaluation::subscript(const Value& s, size_t size, int subCode) {
    // A non-numeric subscript counts as 0, so it always fails the bound check.
    long long k = s.isNumber() ? wholeNumber(s.number()) : 0;
    // Subscripts start at 1. With size 0 every subscript fails, which is how callers raise a bound
    // error on purpose. Example: PSUM[4] against 3 elements raises with args {4}.
    if (k < 1 || static_cast<unsigned long long>(k) > size)
        fault(gen::kBound, subCode, "Bound error", subCode == subcode::kArrayAccess ? "array access" : "array assign",
              std::vector<Value>{s});
    return static_cast<size_t>(k);
}

Value Evaluation::element(const Node& n) {
    // The subscript is evaluated before the array. A named array is read from the process-wide
    // values element by element, without evaluating the whole array.
    const Node& target = m_tree.nodes[static_cast<size_t>(n.a)];
    Value s = eval(n.b);
    if (target.kind == NodeKind::Name || target.kind == NodeKind::Memvar) {
        Publics& publics = Publics::instance();
        if (!publics.exists(target.name)) noVariable(target.name);
        // A subscript below 1 skips the lookup and goes straight to the bound error.
        long long k = s.isNumber() ? wholeNumber(s.number()) : 0;
        if (k >= 1)
            if (std::optional<Value> v = publics.getElement(target.name, static_cast<size_t>(k))) return *v;
        subscript(s, 0, subcode::kArrayAccess);  // raises
    }
    // For any other target the whole value is evaluated. A value that is not an array is a bound
    // error, not an argument error.
    Value array = eval(n.a);
    if (!array.isArray()) subscript(s, 0, subcode::kArrayAccess);
    return array.elements()[subscript(s, array.elements().size(), subcode::kArrayAccess) - 1];
}

Value Evaluation::unary(const Node& n) {
    Value v = eval(n.a);
    // .NOT. has a subcode of its own, outside operatorSubCode.
    if (n.kind == NodeKind::Not) {
        if (!v.isLogical()) fault(gen::kArgument, 1077, "Argument error", ".NOT.", std::vector<Value>{v});
        return !v.logical();
    }
    if (!v.isNumber()) operandError(n.op, {v});
    // Identity returns the number unchanged; it exists only to reject non-numbers.
    return n.op == Op::Negate ? -v.number() : v.number();
}

const Value& Evaluation::logicalOperand(const Value& v, const char* op) {
    // op[0] is '.' for both ".AND." and ".OR.", so op[1] tells them apart. The record carries only
    // the offending operand.
    if (!v.isLogical()) fault(gen::kArgument, op[1] == 'A' ? 1078 : 1079, "Argument error", op, std::vector<Value>{v});
    return v;
}

// .AND. looks at its right operand only when the left is true, .OR. only when it is false.
Value Evaluation::logical(const Node& n) {
    bool isAnd = n.kind == NodeKind::And;
    const char* op = isAnd ? ".AND." : ".OR.";
    bool left = logicalOperand(eval(n.a), op).logical();
    // For .AND. a false left ends the evaluation with false; for .OR. a true left ends it with
    // true. Otherwise the right operand decides the result.
    if (left != isAnd) return left;
    return logicalOperand(eval(n.b), op).logical();
}

Value Evaluation::iif(const Node& n) {
    Value c = eval(n.a);
    if (!c.isLogical()) fault(gen::kArgument, subcode::kConditional, "Argument error", "IIF", std::vector<Value>{c});
    // Only the chosen branch is evaluated, so faults in the other branch are never raised.
    return eval(c.logical() ? n.b : n.c);
}

// The called function is a level of the error log's "Stack Calls" while its
// arguments are worked out and while it runs.
Value Evaluation::call(const Node& n) {
    MP_CALL_LEVEL(n.name.c_str());
    // When the parser has not already bound the function, it is looked up by name on every call. A
    // function registered after compile is therefore still found.
    const FunctionEntry* f = n.function ? n.function : findFunction(n.name);
    if (!f) fault(gen::kNoFunction, subcode::kUndefinedFunction, "Undefined function", n.name);
    Arguments args;
    args.reserve(n.args.size());
    // Arguments are evaluated before the arity check, each under its own guard.
    for (NodeIndex a : n.args) args.push_back(eval(a));
    int count = static_cast<int>(args.size());
    try {
        // The arity check and the overflow check sit inside the try, so what argumentError and
        // numericOverflow throw is turned into a record below, like the function's own failures.
        if (count < f->minArgs || count > f->maxArgs) argumentError();
        Value v = f->function(args);
        if (v.isNumber() && !std::isfinite(v.number())) numericOverflow();
        return v;
    } catch (const CallFault& cf) {
        // A CallFault without a subcode takes the function's own subcode. The operation is the
        // function name, and the evaluated arguments are attached.
        fault(cf.genCode, cf.subCode ? cf.subCode : f->subCode, cf.description, f->name, std::move(args));
    } catch (const std::exception&) {
        // Any other standard exception from the function is reported as an argument error with the
        // function's subcode.
        fault(gen::kArgument, f->subCode, "Argument error", f->name, std::move(args));
    }
}

Value Evaluation::assignElement(const Node& target, const Value& v) {
    // As in element, the subscript is evaluated first. The assigned value was already evaluated by
    // assign.
    Value s = eval(target.b);
    const Node& array = m_tree.nodes[static_cast<size_t>(target.a)];
    if (array.kind == NodeKind::Name || array.kind == NodeKind::Memvar) {
        long long k = s.isNumber() ? wholeNumber(s.number()) : 0;
        // A subscript below 1 is treated as BadSubscript without asking Publics.
        Publics::Result r = k < 1 ? Publics::Result::BadSubscript
                                  : Publics::instance().assignElement(array.name, static_cast<size_t>(k), v);
        if (r == Publics::Result::Ok) return v;
        if (r == Publics::Result::NoSuchName) noVariable(array.name);
        if (r == Publics::Result::WrongKind)
            fault(gen::kArgument, subcode::kAssignKind, "Argument error", ":=", std::vector<Value>{v});
        // Both BadSubscript and a subscript below 1 end here as a bound error with the
        // array-assign subcode.
        subscript(s, 0, subcode::kArrayAssign);  // raises
    }
    Value a = eval(target.a);
    if (!a.isArray()) subscript(s, 0, subcode::kArrayAssign);
    a.elements()[subscript(s, a.elements().size(), subcode::kArrayAssign) - 1] = v;
    return v;
}

// := sets an existing process-wide value (or, for a name that is none, a
// field of the current table) and yields the value.
Value Evaluation::assign(const Node& n) {
    // The value is evaluated before the target is examined. In "NBATTOT := LEXIT := .T." LEXIT is
    // therefore set even though NBATTOT then refuses the logical value.
    Value v = eval(n.b);
    const Node& target = m_tree.nodes[static_cast<size_t>(n.a)];
    if (target.kind == NodeKind::Element) return assignElement(target, v);
    if (target.kind != NodeKind::Field) {
        Publics::Result r = Publics::instance().assign(target.name, v);
        if (r == Publics::Result::Ok) return v;
        // A process-wide value that exists but refuses the value raises an argument error. A name
        // that does not exist falls through: a memvar to a missing-variable error, a bare name to
        // the field lookup.
        if (r == Publics::Result::WrongKind || r == Publics::Result::BadSubscript)
            fault(gen::kArgument, subcode::kAssignKind, "Argument error", ":=", std::vector<Value>{v});
        if (target.kind == NodeKind::Memvar) noVariable(target.name);
    }
    FieldResolver* fields = fieldResolver();
    // The field must already exist; assignment never creates one. Alias and missing-field errors
    // are chosen the same way as in field().
    if (!fields || !fields->field(target.alias, target.name)) {
        if (!target.alias.empty() && (!fields || !fields->hasAlias(target.alias)))
            fault(gen::kNoAlias, subcode::kNoAlias, "Alias does not exist", target.alias);
        noVariable(target.name);
    }
    // A refused field (no lock, a wrong kind, too wide) has been reported by
    // the table itself, with its file and why: the expression is given up
    // without a second record.
    if (!fields->assignField(target.alias, target.name, v)) throw GiveUp{};
    return v;
}

// Counts the evaluations in progress on this thread.
class NestingGuard {
public:
    // The destructor runs on every exit from tryEvaluate, including early returns and exceptions,
    // so the count stays balanced.
    NestingGuard() { ++t_nesting; }
    ~NestingGuard() { --t_nesting; }
    // The count includes the current call, so the 33rd nested evaluation is the first one refused.
    bool tooDeep() const { return t_nesting > kMaxEvaluationNesting; }
};

}  // namespace

std::optional<Value> Compiled::tryEvaluate() const {
    // An invalid expression yields the handler's substitute from compile time, or nullopt. Nothing
    // is raised again.
    if (!m_tree) return m_substitute;
    NestingGuard nesting;
    if (nesting.tooDeep()) {
        // This record carries the first 80 characters of the source, without the "..." that
        // compile appends.
        ErrorRecord r = baseRecord(gen::kComplexity, subcode::kTooComplex, "Expression too complex",
                                   m_source.substr(0, kShownSource));
        r.canRetry = false;
        ErrorAnswer a = raiseError(r);
        if (a.kind == ErrorAnswer::Kind::Substitute) return a.value;
        return std::nullopt;
    }
    try {
        // The root goes through eval, so a root fault is guarded like any other. Only GiveUp can
        // reach this catch.
        return Evaluation(*m_tree).eval(m_tree->root);
    } catch (const GiveUp&) {
        return std::nullopt;
    }
}

Value Compiled::evaluate() const {
    std::optional<Value> v = tryEvaluate();
    // A given-up expression becomes Nil, the same value a successful evaluation could produce, so
    // callers that must tell them apart use tryEvaluate.
    return v ? std::move(*v) : Value();
}

Compiled compile(std::string_view source, bool raise) {
    Compiled c;
    c.m_source = std::string(source);
    auto tree = std::make_shared<Tree>();
    // The tree is built fresh and shared only when parsing succeeds; copies of the Compiled then
    // share it.
    if (parse(source, *tree, c.m_error)) {
        c.m_tree = std::move(tree);
        return c;
    }
    // With raise false, an invalid expression is returned without any record.
    if (!raise) return c;
    const SyntaxError& e = c.m_error;
    std::string shown = c.m_source.size() > kShownSource ? c.m_source.substr(0, kShownSource) + "..." : c.m_source;
    ErrorRecord r = e.tooComplex
        ? baseRecord(gen::kComplexity, subcode::kTooComplex, "Expression too complex", shown)
        : baseRecord(gen::kSyntax, subcode::kSyntax,
                     "Syntax error at " + std::to_string(e.position + 1) + ": " + e.message, shown);
    // The record carries the full source, not the truncated text used as the operation.
    r.args = std::vector<Value>{Value(c.m_source), Value(static_cast<double>(e.position + 1))};
    r.canRetry = false;
    ErrorAnswer a = raiseError(r);
    // The substitute is stored so that every later evaluation of this invalid expression returns
    // it.
    if (a.kind == ErrorAnswer::Kind::Substitute) c.m_substitute = a.value;
    return c;
}

// Compiles on every call, so a syntax error in source is raised again each time.
std::optional<Value> tryEvaluate(std::string_view source) {
    return compile(source).tryEvaluate();
}

Value evaluate(std::string_view source) {
    return compile(source).evaluate();
}

}  // namespace mp::expr

/*
 * Implements the process-wide name registry. Each bind overload wraps a reference to typed C++
 * state in a Binding subclass, and add files it under the upper-cased name in a per-name stack. It
 * returns a Registration that removes that exact entry by id when it ends. Lookups go through
 * find, which takes the newest entry on the name's stack, so get, assign and the element calls act
 * on the latest registration. Whole-value assignment goes to Binding::set and subscripted access
 * to getAt and setAt; a binding that refuses a value leaves its state unchanged.
 */
#include "platform/runtime/publics.h"
#include "platform/runtime/text.h"

namespace mp {

namespace {

// Takes a Value into a C++ variable of type T; false when the kind differs.
bool take(const Value& v, std::string& out) { return v.isText() ? (out = v.text(), true) : false; }
// Each overload writes `out` only when the kind matches, so a refused value leaves the caller's
// state as it was; the comma expression assigns, then yields true.
bool take(const Value& v, double& out) { return v.isNumber() ? (out = v.number(), true) : false; }
bool take(const Value& v, bool& out) { return v.isLogical() ? (out = v.logical(), true) : false; }
bool take(const Value& v, Date& out) { return v.isDate() ? (out = v.date(), true) : false; }

template <class T>
class ScalarBinding : public Binding {
public:
    explicit ScalarBinding(T& state) : m_state(state) {}
    Value get() const override { return Value(m_state); }
    bool set(const Value& v) override { return take(v, m_state); }

private:
    T& m_state;
};

// A name that holds any value; an array in it is reached by subscript too.
class ValueBinding : public Binding {
public:
    explicit ValueBinding(Value& state) : m_state(state) {}
    Value get() const override { return m_state; }
    // Takes a value of any kind, array or not, so this binding never refuses a whole assignment.
    bool set(const Value& v) override {
        m_state = v;
        return true;
    }
    bool isArray() const override { return m_state.isArray(); }
    size_t size() const override { return m_state.elements().size(); }
    std::optional<Value> getAt(size_t i) const override {
        // Subscripts run from 1: subscript 1 is element 0, and both 0 and size()+1 give nothing.
        if (!isArray() || i < 1 || i > size()) return std::nullopt;
        return m_state.elements()[i - 1];
    }
    bool setAt(size_t i, const Value& v) override {
        if (!isArray() || i < 1 || i > size()) return false;
        m_state.elements()[i - 1] = v;
        return true;
    }

private:
    Value& m_state;
};

// A vector of one kind, seen as an array with subscripts from 1. Assigning a
// whole array requires every element to be of the vector's kind.
template <class T>
class VectorBinding : public Binding {
public:
    explicit VectorBinding(std::vector<T>& state) : m_state(state) {}
    Value get() const override {
        Value::Array a;
        a.reserve(m_state.size());
        // The cast turns std::vector<bool>'s proxy reference into a plain bool before a Value is
        // made from it; for the other kinds it is a plain copy.
        for (size_t i = 0; i < m_state.size(); ++i) a.emplace_back(static_cast<T>(m_state[i]));
        return Value::array(std::move(a));
    }
    bool set(const Value& v) override {
        if (!v.isArray()) return false;
        // The new contents are built apart and moved in only after every element has passed take,
        // so an array like {4, "5"} leaves the vector whole; an empty array empties it.
        std::vector<T> next;
        for (const Value& e : v.elements()) {
            T item{};
            if (!take(e, item)) return false;
            next.push_back(item);
        }
        m_state = std::move(next);
        return true;
    }
    bool isArray() const override { return true; }
    size_t size() const override { return m_state.size(); }
    std::optional<Value> getAt(size_t i) const override {
        if (i < 1 || i > m_state.size()) return std::nullopt;
        return Value(static_cast<T>(m_state[i - 1]));
    }
    bool setAt(size_t i, const Value& v) override {
        T item{};
        // The kind is checked before the state is touched, and the vector never grows: only
        // subscripts 1..size() are taken.
        if (i < 1 || i > m_state.size() || !take(v, item)) return false;
        m_state[i - 1] = item;
        return true;
    }

private:
    std::vector<T>& m_state;
};

// A value computed on reading. Elements of an array it yields are assigned
// by handing the changed array to the setter.
class FunctionBinding : public Binding {
public:
    FunctionBinding(std::function<Value()> getter, std::function<bool(const Value&)> setter)
        : m_getter(std::move(getter)), m_setter(std::move(setter)) {}
    Value get() const override { return m_getter ? m_getter() : Value(); }
    bool set(const Value& v) override { return m_setter ? m_setter(v) : false; }
    // Each array query calls the getter afresh, so isArray, size and elements reflect whatever the
    // getter yields at that moment.
    bool isArray() const override { return get().isArray(); }
    size_t size() const override { return get().elements().size(); }
    std::optional<Value> getAt(size_t i) const override {
        Value v = get();
        if (!v.isArray() || i < 1 || i > v.elements().size()) return std::nullopt;
        return v.elements()[i - 1];
    }
    bool setAt(size_t i, const Value& v) override {
        // The element is changed in a copy of the whole array, and the setter decides whether the
        // changed array is taken; with no setter the name is read-only and every element
        // assignment is refused.
        Value whole = get();
        if (!m_setter || !whole.isArray() || i < 1 || i > whole.elements().size()) return false;
        Value::Array copy = whole.elements();
        copy[i - 1] = v;
        return m_setter(Value::array(std::move(copy)));
    }

private:
    std::function<Value()> m_getter;
    std::function<bool(const Value&)> m_setter;
};

}  // namespace

Publics::Registration::Registration(Publics* owner, std::string key, uint64_t id)
    : m_owner(owner), m_key(std::move(key)), m_id(id) {}

Publics::Registration::Registration(Registration&& o) noexcept
    : m_owner(o.m_owner), m_key(std::move(o.m_key)), m_id(o.m_id) {
    // The source is emptied so its destructor and release end nothing; only this object now ends
    // the binding.
    o.m_owner = nullptr;
    o.m_id = 0;
}

Publics::Registration& Publics::Registration::operator=(Registration&& o) noexcept {
    if (this != &o) {
        // The binding this registration held ends first, so assigning a new registration over an
        // old one never leaves both registered through it.
        release();
        m_owner = o.m_owner;
        m_key = std::move(o.m_key);
        m_id = o.m_id;
        o.m_owner = nullptr;
        o.m_id = 0;
    }
    return *this;
}

Publics::Registration::~Registration() { release(); }

void Publics::Registration::release() {
    // An empty or moved-from registration has no owner, so a second release, or the destructor
    // after release, does nothing.
    if (m_owner) m_owner->remove(m_key, m_id);
    m_owner = nullptr;
    m_id = 0;
}

// The registry lives for the whole process and is never destroyed, so a
// registration held by a static object may end after main() safely.
Publics& Publics::instance() {
    static Publics* registry = new Publics;
    return *registry;
}

Publics::Registration Publics::add(std::string_view name, std::unique_ptr<Binding> binding) {
    // An empty name or a missing binding yields an empty registration that ends nothing, and no
    // name is registered.
    if (name.empty() || !binding) return Registration();
    std::string key = upper(name);
    // Ids start at 1 and only grow, so 0 never names an entry and the entries of one stack are
    // told apart even when the same state is bound twice.
    uint64_t id = m_nextId++;
    // The newest entry goes to the back of the name's stack, which is where find looks.
    m_names[key].push_back(Entry{id, std::move(binding)});
    return Registration(this, key, id);
}

Publics::Registration Publics::bind(std::string_view name, std::string& text) {
    return add(name, std::make_unique<ScalarBinding<std::string>>(text));
}
Publics::Registration Publics::bind(std::string_view name, double& number) {
    return add(name, std::make_unique<ScalarBinding<double>>(number));
}
Publics::Registration Publics::bind(std::string_view name, bool& logical) {
    return add(name, std::make_unique<ScalarBinding<bool>>(logical));
}
Publics::Registration Publics::bind(std::string_view name, int& whole) {
    // The int limits are exact as doubles, so WholeBinding's range check matches int's full range.
    return add(name, std::make_unique<WholeBinding<int>>(whole, std::numeric_limits<int>::min(),
                                                          std::numeric_limits<int>::max()));
}
Publics::Registration Publics::bind(std::string_view name, long& whole) {
    // Whole numbers beyond 2^53 are not held exactly by a number value.
    return add(name, std::make_unique<WholeBinding<long>>(whole, -9007199254740992.0, 9007199254740992.0));
}
Publics::Registration Publics::bind(std::string_view name, Date& date) {
    return add(name, std::make_unique<ScalarBinding<Date>>(date));
}
Publics::Registration Publics::bind(std::string_view name, Value& anyValue) {
    return add(name, std::make_unique<ValueBinding>(anyValue));
}
Publics::Registration Publics::bind(std::string_view name, std::vector<std::string>& texts) {
    return add(name, std::make_unique<VectorBinding<std::string>>(texts));
}
Publics::Registration Publics::bind(std::string_view name, std::vector<double>& numbers) {
    return add(name, std::make_unique<VectorBinding<double>>(numbers));
}
Publics::Registration Publics::bind(std::string_view name, std::vector<bool>& logicals) {
    return add(name, std::make_unique<VectorBinding<bool>>(logicals));
}
Publics::Registration Publics::bindFunctions(std::string_view name, std::function<Value()> getter,
                                             std::function<bool(const Value&)> setter) {
    // Without a getter there is nothing to read, so no name is registered.
    if (!getter) return Registration();
    return add(name, std::make_unique<FunctionBinding>(std::move(getter), std::move(setter)));
}

Binding* Publics::find(std::string_view name) const {
    auto it = m_names.find(upper(name));
    if (it == m_names.end() || it->second.empty()) return nullptr;
    return it->second.back().binding.get();
}

// Ends one registration wherever it stands in its name's stack, so
// registrations may end in any order.
void Publics::remove(const std::string& key, uint64_t id) {
    auto it = m_names.find(key);
    if (it == m_names.end()) return;
    auto& stack = it->second;
    for (auto e = stack.begin(); e != stack.end(); ++e) {
        if (e->id == id) {
            stack.erase(e);
            break;
        }
    }
    // A stack left empty is erased, so exists, find and names no longer see the name.
    if (stack.empty()) m_names.erase(it);
}

bool Publics::exists(std::string_view name) const { return find(name) != nullptr; }

std::optional<Value> Publics::get(std::string_view name) const {
    Binding* b = find(name);
    if (!b) return std::nullopt;
    return b->get();
}

Publics::Result Publics::assign(std::string_view name, const Value& v) {
    Binding* b = find(name);
    if (!b) return Result::NoSuchName;
    // A refusal by the binding, for whatever reason, is reported as WrongKind.
    return b->set(v) ? Result::Ok : Result::WrongKind;
}

std::optional<Value> Publics::getElement(std::string_view name, size_t subscript) const {
    Binding* b = find(name);
    // A missing name and a scalar both give nothing.
    if (!b || !b->isArray()) return std::nullopt;
    return b->getAt(subscript);
}

Publics::Result Publics::assignElement(std::string_view name, size_t subscript, const Value& v) {
    Binding* b = find(name);
    if (!b) return Result::NoSuchName;
    if (!b->isArray()) return Result::WrongKind;
    // The subscript is checked against the binding's size here, so an out-of-range subscript
    // reports BadSubscript, and a later refusal by setAt means the element's kind did not fit.
    if (subscript < 1 || subscript > b->size()) return Result::BadSubscript;
    return b->setAt(subscript, v) ? Result::Ok : Result::WrongKind;
}

std::vector<std::string> Publics::names() const {
    std::vector<std::string> out;
    out.reserve(m_names.size());
    // std::map keeps its keys sorted and add stores them upper-cased, so the list comes out upper
    // case and sorted.
    for (const auto& [key, stack] : m_names)
        if (!stack.empty()) out.push_back(key);
    return out;
}

}  // namespace mp

/*
 * Turns index key expressions into functions the xbase engine calls for each record: each call
 * puts a RecordFields resolver in front of the current one for that record, evaluates the compiled
 * expression, and turns the result into key text. Key candidates are built from the day clock's
 * date and time plus three 16-bit random draws, which come from an installed RandomSource or, when
 * none is installed, from a seeded generator. INDENT and INDENT2 keep drawing until a candidate is
 * not yet in the DETAIL or BATCHING index, then leave a fixed work area selected. searchTable
 * moves the current table to its top or bottom, or on to the next record whose expression text
 * contains the one searched for.
 */
#include "data/keys.h"

#include <chrono>
#include <cstdio>
#include <random>
#include <unistd.h>

#include "data/catalogue.h"
#include "data/table_access.h"
#include "expr/evaluator.h"
#include "expr/functions.h"
#include "platform/runtime/cp874.h"
#include "platform/runtime/dayclock.h"
#include "platform/runtime/error.h"
#include "platform/runtime/field_resolver.h"
#include "platform/runtime/operator.h"
#include "platform/runtime/text.h"

namespace mp {
namespace {

// While a key is computed, bare names (and the table's own alias) are the
// fields of the record the engine hands over; other aliases go on to the
// resolver in force before.
class RecordFields : public FieldResolver {
public:
    RecordFields(const xbase::Record& r, const std::string& alias, FieldResolver* outer)
        : m_record(r), m_alias(alias), m_outer(outer) {}
    // A name that is bare or carries the table's own alias is read from the record first; when the
    // record has no such field, an explicit alias stops there, while a bare name falls through to
    // the outer resolver.
    std::optional<Value> field(std::string_view alias, std::string_view name) const override {
        if (own(alias)) {
            Value v = m_record.value(name);
            if (!v.isNil()) return v;
            if (!alias.empty()) return std::nullopt;
        }
        return m_outer ? m_outer->field(alias, name) : std::nullopt;
    }
    bool hasAlias(std::string_view alias) const override {
        return own(alias) || (m_outer && m_outer->hasAlias(alias));
    }

private:
    bool own(std::string_view alias) const { return alias.empty() || sameName(alias, m_alias); }
    const xbase::Record& m_record;
    // Refers to the alias captured by keyFunction's lambda, which lives at least as long as each
    // evaluation that uses it.
    const std::string& m_alias;
    FieldResolver* m_outer;
};

// Dates become their dtos text, numbers the default STR formatting, logicals "T" or "F", and every
// other type, nil included, the empty text.
std::string keyText(const Value& v) {
    switch (v.type()) {
        case Value::Type::Text: return v.text();
        case Value::Type::Date: return v.date().dtos();
        case Value::Type::Number: return expr::formatStrDefault(v.number());
        case Value::Type::Logical: return v.logical() ? "T" : "F";
        default: return "";
    }
}

// Empty until setRandomSource installs a source, and randomDraw uses the default generator while
// it stays empty.
RandomSource& installedSource() {
    static RandomSource source;
    return source;
}

uint16_t defaultDraw() {
    // Seeded only once, from random_device, the steady clock and the process id, so that processes
    // started at the same moment draw different keys.
    static std::mt19937 engine([] {
        std::random_device device;
        auto now = std::chrono::steady_clock::now().time_since_epoch().count();
        std::seed_seq seq{device(), static_cast<unsigned>(now), static_cast<unsigned>(getpid())};
        return std::mt19937(seq);
    }());
    return static_cast<uint16_t>(engine() & 0xFFFF);
}

constexpr int kMaxKeyTries = 1000;

// Seeks candidates in `table` until one (after `prefix`) is not there; the
// table's position is kept.
std::string uniqueCandidate(const char* alias, const std::string& prefix) {
    xbase::Table* t = workAreas().table(alias);
    // Without the table or without an index there is nothing to check against, so the first
    // candidate is used as it comes.
    if (!t || t->indexCount() == 0) return keyCandidate();
    const bool wasEnd = t->eof();
    const uint32_t noted = t->recNo();
    // Bounded: an index whose every lookup answers "taken" (a wrong key
    // width, damage) must not hold the program in this loop.
    std::string candidate;
    int tries = 0;
    // `tries` counts only candidates found to be taken; the loop ends at the first seek that
    // misses, or after 1000 taken candidates.
    do {
        candidate = keyCandidate();
    } while (t->seek(prefix + candidate) && ++tries < kMaxKeyTries);
    if (tries >= kMaxKeyTries) {
        ErrorRecord e;
        e.genCode = gen::kLimit;
        e.subsystem = "DBFNTX";
        // The subcode is the general code plus 1000, and canDefault marks the error as one that
        // can be defaulted.
        e.subCode = 1000 + gen::kLimit;
        e.description = "no free key after " + std::to_string(kMaxKeyTries) + " tries; re-index the table";
        e.fileName = t->path();
        e.operation = "key";
        e.canDefault = true;
        raiseError(e);
    }
    // The noted record and end-of-file state are restored, since the seeks have moved the table.
    t->goPlace({noted, wasEnd});
    return candidate;
}

}  // namespace

xbase::KeyFunction keyFunction(const std::string& expression, const std::string& alias) {
    expr::Compiled compiled = expr::compile(expression);
    // An expression that does not compile gives an empty KeyFunction.
    if (!compiled.valid()) return {};
    return [compiled, alias](const xbase::Record& r) {
        RecordFields fields(r, alias, fieldResolver());
        FieldResolver* outer = setFieldResolver(&fields);
        std::string key = keyText(compiled.evaluate());
        setFieldResolver(outer);
        return key;
    };
}

// The previous source is returned so that a caller can put it back; installing an empty source
// brings back the default generator.
RandomSource setRandomSource(RandomSource source) {
    RandomSource previous = std::move(installedSource());
    installedSource() = std::move(source);
    return previous;
}

uint16_t randomDraw() { return installedSource() ? installedSource()() : defaultDraw(); }

std::string keyCandidate() {
    DayClock& clock = dayClock();
    const long secs = static_cast<long>(clock.seconds());
    char time[8];
    std::snprintf(time, sizeof time, "%02ld%02ld%02ld", secs / 3600 % 24, secs / 60 % 60, secs % 60);
    // Each draw is below 65536, so the product stays below 2^48, about 2.8e14, and fits in 64
    // bits.
    uint64_t product = uint64_t{randomDraw()} * randomDraw() * randomDraw();
    // The first ten digits are kept and blanks fill the rest: draws of 2, 3 and 4 give "24"
    // followed by eight blanks, so the text after the date and HHMMSS time always has the same
    // width.
    std::string tail = std::to_string(product).substr(0, 10);
    tail.resize(10, ' ');
    return clock.today().dtos() + time + tail;
}

std::string INDENT() {
    std::string key = uniqueCandidate("DETAIL", "");
    workAreas().select("WDATA");
    return key;
}

std::string INDENT2(const std::string& orderKey) {
    std::string order = orderKey;
    // The order key is padded or cut to kIndentWidth so that the candidate lines up after it in
    // the BATCHING key.
    order.resize(kIndentWidth, ' ');
    std::string key = uniqueCandidate("BATCHING", order);
    workAreas().select("DETAIL");
    return key;
}

bool searchTable(int action, const std::string& text, const std::string& expression) {
    xbase::Table* t = currentTable();
    if (!t) return false;
    // Action 1 goes to the top and 2 to the bottom; any action other than 1, 2 or 3 returns true
    // without moving.
    if (action == 1) return t->goTop(), true;
    if (action == 2) return t->goBottom(), true;
    if (action != 3) return true;
    const std::string wanted = upper(trim(text));
    expr::Compiled compiled = expr::compile(expression);
    const bool wasEnd = t->eof();
    const uint32_t noted = t->recNo();
    if (!wanted.empty() && compiled.valid()) {
        // The search starts at the record after the current one and matches by case-insensitive
        // containment; a match leaves the table on that record.
        while (t->skip(1) && !t->eof()) {
            Value v = compiled.evaluate();
            std::string hay = upper(v.isText() ? v.text() : v.toDisplay());
            if (hay.find(wanted) != std::string::npos) return true;
        }
    }
    // An empty search text, an expression that does not compile, or no match all restore the noted
    // position, show the not-found message, and return false.
    t->goPlace({noted, wasEnd});
    operatorUi().message(T("ไม่พบข้อความที่ระบุ"), T("  ส่วนค้นหาข้อมูล"));
    return false;
}

}  // namespace mp

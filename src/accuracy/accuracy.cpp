/*
 * Reads tolerances from an INI section, gathers weighings from the batch table, and turns them
 * into accuracy figures and CSV. collect walks BATCHING in index order, either from the start or
 * from an order's key prefix. It loads the matching DETAIL line only when the line key changes and
 * reads WDATA's order numbers into a cache on the first miss. takeBatch turns each qualifying slot
 * into a Weighing. summarise groups the weighings by material and by formula and slot through
 * Sums, whose finish derives the means, the sample deviation and the within share.
 */
#include "accuracy/accuracy.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "batching/orders.h"
#include "batching/production_records.h"
#include "platform/runtime/ini.h"

namespace mp::accuracy {

namespace {

constexpr int kSlots = 8;

// Trims and upper-cases, so " m1 " and "M1" meet as the same key both in percentByMaterial and in
// the formula filter of collect.
std::string codeKey(std::string_view code) { return upper(trim(code)); }

// A non-negative number, or nothing when the text holds anything else.
bool parsePercent(const std::string& text, double& out) {
    const std::string t = trim(text);
    if (t.empty()) return false;
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    // strtod must use the whole text: "2.5" gives 2.5, but "2%" stops at '%' and is refused.
    // Infinities, NaN and negative values are refused as well.
    if (end == t.c_str() || *end != '\0' || !std::isfinite(v) || v < 0) return false;
    out = v;
    return true;
}

// An absent or empty key leaves `value` as it was. A bad value also leaves it and is only named
// when a problem list is given.
void readKey(const IniFile& ini, const std::string& key, double& value, std::vector<std::string>* problems) {
    const std::string text = ini.get("Tolerance", key, "");
    if (text.empty()) return;
    double v = 0;
    if (parsePercent(text, v)) value = v;
    else if (problems) problems->push_back("Tolerance " + key + "=" + text + " is not a number of 0 or more");
}

// What a batch's line says about its slots: formula and material codes.
struct LineInfo {
    std::string key;  // INDENT + INDENT2
    std::string formula;
    std::string material[kSlots];
};

// The line is reset and its key is set even when the seek fails. collect then sees the same key on
// the line's later batches and does not seek again, and lineKnown stays false for all of them.
bool loadLine(xbase::Table* detail, const std::string& key, LineInfo& line) {
    line = LineInfo{};
    line.key = key;
    if (!detail->seek(key) || detail->eof()) return false;
    line.formula = codeKey(production::text(detail, "FORMULA"));
    for (int s = 1; s <= kSlots; ++s) line.material[s - 1] = codeKey(production::text(detail, production::slotField("AGG", s)));
    return true;
}

// Both bounds are inclusive, and an empty bound is open. Once a bound is set, a batch with no date
// falls outside it.
bool inRange(const Query& q, Date d) {
    if (!q.from.isEmpty() && (d.isEmpty() || d - q.from < 0)) return false;
    if (!q.to.isEmpty() && (d.isEmpty() || d - q.to > 0)) return false;
    return true;
}

// The BATCHING fields a weighing reads, found once by name.
struct BatchFields {
    int indent, indent2, item, date, time, stat, target[kSlots], actual[kSlots];
    // A field missing from the table gets a negative index, which complete() detects. It must pass
    // before text() or value() read any of them.
    explicit BatchFields(const xbase::Table* b)
        : indent(b->fieldIndex("INDENT")), indent2(b->fieldIndex("INDENT2")), item(b->fieldIndex("ITEM")),
          date(b->fieldIndex("DATE")), time(b->fieldIndex("TIME")), stat(b->fieldIndex("STAT")) {
        for (int s = 1; s <= kSlots; ++s) {
            target[s - 1] = b->fieldIndex(production::slotField("TARGET", s));
            actual[s - 1] = b->fieldIndex(production::slotField("ACTUAL", s));
        }
    }
    bool complete() const {
        for (int s = 0; s < kSlots; ++s)
            if (target[s] < 0 || actual[s] < 0) return false;
        return indent >= 0 && indent2 >= 0 && item >= 0 && date >= 0 && time >= 0 && stat >= 0;
    }
    // The field's stored text as raw() gives it, with no trimming here, so STAT must be exactly
    // "2" and ITEM and TIME keep their padding.
    std::string text(const xbase::Table* b, int i) const { return std::string(b->record().raw(i)); }
};

// The slots of the current batch that count as weighings.
void takeBatch(xbase::Table* b, const BatchFields& f, const LineInfo& line, const std::string& orderNumber,
               std::vector<Weighing>& out) {
    const bool weighed = f.text(b, f.stat) == "2";
    for (int s = 1; s <= kSlots; ++s) {
        const double target = b->value(f.target[s - 1]).number();
        const double actual = b->value(f.actual[s - 1]).number();
        // For example, STAT "0" with target 150 and actual 0 is skipped as not yet weighed, while
        // STAT "2" with actual 0 is kept with an error of -150. `!(target > 0)` also skips a NaN
        // target.
        if (!(target > 0) || (!weighed && actual == 0)) continue;
        Weighing w;
        w.date = b->value(f.date).date();
        w.time = f.text(b, f.time);
        w.orderNumber = orderNumber;
        w.lineKey = line.key;
        w.item = f.text(b, f.item);
        w.formula = line.formula;
        w.material = line.material[s - 1];
        w.slot = s;
        w.target = target;
        w.actual = actual;
        out.push_back(std::move(w));
    }
}

// The order number of an order key, through WDATA (its index is by date, so
// the numbers are remembered once read).
class OrderNumbers {
public:
    explicit OrderNumbers(xbase::Table* wdata) : m_wdata(wdata) {}
    // A key missing even after the one full load is stored as an empty number by operator[]. The
    // returned reference stays valid because std::map never moves its elements.
    const std::string& numberOf(const std::string& key) {
        auto it = m_numbers.find(key);
        if (it != m_numbers.end()) return it->second;
        if (!m_loaded) load();
        return m_numbers[key];
    }

private:
    void load() {
        m_loaded = true;
        if (!m_wdata) return;
        // Reads every record by record number, since the index is by date. A later record with the
        // same INDENT overwrites an earlier one, and a failed goTo ends the scan early.
        for (uint32_t r = 1; r <= m_wdata->recordCount(); ++r) {
            if (!m_wdata->goTo(r)) break;
            m_numbers[production::text(m_wdata, "INDENT")] = trim(production::text(m_wdata, "NUMBER"));
        }
    }
    xbase::Table* m_wdata;
    bool m_loaded = false;
    std::map<std::string, std::string> m_numbers;
};

}  // namespace

double Tolerances::percentFor(const std::string& material) const {
    auto it = percentByMaterial.find(codeKey(material));
    return it == percentByMaterial.end() ? defaultPercent : it->second;
}

// For example, a target of 150 kg at 2 % allows 3 kg, but a target of 20 kg gives 0.4 kg and is
// raised to minKg, 0.5.
double Tolerances::allowanceKg(const std::string& material, double target) const {
    return std::max(std::fabs(target) * percentFor(material) / 100.0, minKg);
}

// Default and MinKg are read before the material keys, so a material whose value is bad falls back
// to the file's own default, not to the built-in 2.
Tolerances readTolerances(const std::string& iniPath, std::vector<std::string>* problems) {
    Tolerances t;
    const IniFile ini(iniPath);
    readKey(ini, "Default", t.defaultPercent, problems);
    readKey(ini, "MinKg", t.minKg, problems);
    for (const std::string& key : ini.keys("Tolerance")) {
        const std::string code = codeKey(key);
        // The two general keys are matched in any case, so "default" is not taken for a material
        // code.
        if (code == "DEFAULT" || code == "MINKG" || code.empty()) continue;
        double v = t.defaultPercent;
        readKey(ini, key, v, problems);
        t.percentByMaterial[code] = v;
    }
    return t;
}

bool within(const Weighing& w, const Tolerances& tolerances) {
    // A hundredth of a gram of slack: the weights are stored with two decimals.
    return std::fabs(w.error()) <= tolerances.allowanceKg(w.material, w.target) + 1e-9;
}

Outcome collect(const Query& q, std::vector<Weighing>& out) {
    xbase::Table* batches = production::table("BATCHING");
    xbase::Table* lines = production::table("DETAIL");
    xbase::Table* orders = production::table("WDATA");
    // WDATA needs no index, because OrderNumbers reads it by record number.
    if (!batches || !lines || !orders || batches->indexCount() == 0 || lines->indexCount() == 0) return Outcome::NoTables;
    std::string prefix;
    if (!q.order.empty()) {
        if (findOrder(q.order) != OrderLookup::Found) return Outcome::OrderNotFound;
        // The order's key serves both as the seek start and as the stop condition in the loop.
        prefix = currentOrderKey();
    }
    const std::string formula = codeKey(q.formula);
    OrderNumbers numbers(orders);
    LineInfo line;
    bool lineKnown = false;
    // A failed goTop or seek is damage only when it leaves the table short of eof. An empty table,
    // or no batch under the prefix, ends at eof and returns Done with no weighings.
    if (prefix.empty() ? !batches->goTop() && !batches->eof() : !batches->seek(prefix) && !batches->eof()) return Outcome::Damaged;
    const BatchFields f(batches);
    if (!f.complete()) return Outcome::NoTables;
    while (!batches->eof()) {
        // The first 24 characters of this key are passed to numberOf as the order key.
        const std::string key = f.text(batches, f.indent) + f.text(batches, f.indent2);
        // Index order keeps an order's batches together, so the first key outside the prefix ends
        // the walk.
        if (!prefix.empty() && key.compare(0, prefix.size(), prefix) != 0) break;
        if (!batches->deleted() && inRange(q, batches->value(f.date).date())) {
            // The line is loaded only on a change of key, which relies on the index keeping each
            // line's batches next to each other.
            if (key != line.key) lineKnown = loadLine(lines, key, line);
            if (lineKnown && (formula.empty() || line.formula == formula))
                takeBatch(batches, f, line, numbers.numberOf(key.substr(0, 24)), out);
        }
        // A skip that fails short of the end is a damaged index: stop rather
        // than report figures over part of the production.
        if (!batches->skip(1) && !batches->eof()) return Outcome::Damaged;
    }
    return Outcome::Done;
}

namespace {

// Running sums for one group of weighings.
struct Sums {
    Figures f;
    double sumPct = 0;
    std::vector<double> errors;
    long within = 0;
    // maxErrorKg keeps the sign of the largest error by size. On a tie the earlier weighing stays.
    void add(const Weighing& w, bool ok) {
        ++f.weighings;
        f.targetKg += w.target;
        f.actualKg += w.actual;
        sumPct += w.error() / w.target * 100.0;
        errors.push_back(w.error());
        if (std::fabs(w.error()) > std::fabs(f.maxErrorKg)) f.maxErrorKg = w.error();
        within += ok;
    }
    // For example, errors of +1 and -3 give a mean of -1, squares of 4 + 4 = 8, and a deviation of
    // sqrt(8 / 1), about 2.83. One of the two within tolerance gives 50.
    Figures finish() {
        const double n = static_cast<double>(f.weighings);
        if (n == 0) return f;
        f.meanErrorKg = (f.actualKg - f.targetKg) / n;
        f.meanErrorPercent = sumPct / n;
        double squares = 0;
        for (double e : errors) squares += (e - f.meanErrorKg) * (e - f.meanErrorKg);
        f.sdKg = n > 1 ? std::sqrt(squares / (n - 1)) : 0;
        f.withinPercent = within * 100.0 / n;
        return f;
    }
};

}  // namespace

// The std::map keys order the output: byMaterial by code, and bySlot by formula, then slot number.
// A slot row's material is the one of the last weighing added to it.
Result summarise(std::vector<Weighing> weighings, const Tolerances& tolerances) {
    std::map<std::string, Sums> materials;
    std::map<std::pair<std::string, int>, Sums> slots;
    for (const Weighing& w : weighings) {
        const bool ok = within(w, tolerances);
        Sums& m = materials[w.material];
        m.f.material = w.material;
        m.add(w, ok);
        Sums& s = slots[{w.formula, w.slot}];
        s.f.material = w.material;
        s.f.formula = w.formula;
        s.f.slot = w.slot;
        s.add(w, ok);
    }
    Result r;
    for (auto& [code, sums] : materials) r.byMaterial.push_back(sums.finish());
    for (auto& [key, sums] : slots) r.bySlot.push_back(sums.finish());
    r.weighings = std::move(weighings);
    return r;
}

namespace {

// A value that would round to zero is printed as zero, so -0.004 at two decimals becomes "0.00"
// rather than "-0.00".
std::string fixed(double v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, std::fabs(v) < 0.5 * std::pow(10.0, -decimals) ? 0.0 : v);
    return buf;
}

// A code as a CSV field: quoted when it holds a comma, a quote or a line end.
std::string csvField(const std::string& s) {
    // Quotes inside the field are doubled: a"b becomes "a""b".
    if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
    std::string q = "\"";
    for (char c : s) {
        if (c == '"') q += '"';
        q += c;
    }
    return q + "\"";
}

}  // namespace

// Only the material code is written as the row's name, and each row ends in CR LF.
std::string csv(const std::vector<Figures>& rows) {
    std::string out =
        "material,weighings,target_kg,actual_kg,mean_error_kg,mean_error_pct,sd_kg,max_error_kg,within_pct\r\n";
    for (const Figures& f : rows) {
        out += csvField(f.material) + "," + std::to_string(f.weighings) + "," + fixed(f.targetKg, 2) + "," +
               fixed(f.actualKg, 2) + "," + fixed(f.meanErrorKg, 3) + "," + fixed(f.meanErrorPercent, 3) + "," +
               fixed(f.sdKg, 3) + "," + fixed(f.maxErrorKg, 2) + "," + fixed(f.withinPercent, 1) + "\r\n";
    }
    return out;
}

}  // namespace mp::accuracy

/*
 * Implements the order operations over WDATA, DETAIL and BATCHING. An order's lines and a line's
 * batches are found by seeking their key prefix and collecting record numbers while the leading
 * key fields still match, which moves the table. Lookups that fail (findOrder, findLine) and
 * companyName put the table back where it stood. The display's upkeep walks every line through an
 * Upkeep object that writes only differing values and reports the first failure once. Marking
 * walks the lines and their batches, marking the order last and restoring it first.
 */
#include "batching/orders.h"

#include <cctype>
#include <cmath>
#include <cstdio>

#include "settings/settings.h"
#include "batching/production_records.h"
#include "data/catalogue.h"
#include "data/helpers.h"
#include "data/keys.h"
#include "data/table_access.h"
#include "platform/runtime/cp874.h"
#include "platform/runtime/error.h"
#include "platform/runtime/numtext.h"
#include "platform/runtime/operator.h"

namespace mp {
namespace {

using production::number;
using production::slotField;
using production::table;
using production::text;

// Opened in this order; the first failure closes every table opened so far.
constexpr const char* kOpenOrder[] = {"COMPANY", "RAWMAT", "FORMULA", "UNIT", "BATCHING", "DETAIL", "WDATA"};

bool allDigits(const std::string& s) {
    // An empty string is not taken as digits, so it never matches as a number or as a line place.
    if (s.empty()) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// A trimmed text match wins first. Otherwise, a digits-only wanted value of at most kNumberWidth
// characters is compared with its zero-padded form, so leading zeros may be left off. Any other
// input matches only by text.
bool sameNumber(const std::string& stored, const std::string& wanted) {
    if (trim(stored) == trim(wanted)) return true;
    return allDigits(wanted) && wanted.size() <= kNumberWidth && stored == ZERO(numberOf(wanted), kNumberWidth);
}

// The records of `t` whose key begins with `prefix` and whose leading fields
// (read by `keyOf`) still equal it, in key order. The table's position is lost.
template <class KeyOf>
std::vector<uint32_t> groupRecords(xbase::Table* t, const std::string& prefix, KeyOf keyOf) {
    std::vector<uint32_t> recs;
    // An empty prefix returns nothing instead of seeking; the keyOf check ends the walk at the
    // first record outside the group.
    if (!t || prefix.empty()) return recs;
    for (t->seek(prefix); !t->eof() && keyOf(t) == prefix; t->skip()) recs.push_back(t->recNo());
    return recs;
}

// Sums are kept as integer hundredths so that adding many batch weights and comparing with the
// stored value are exact to 0.01; for example, 12.5 kg becomes 1250.
long long hundredths(double kg) { return std::llround(kg * 100); }

// The display's writes, each made only where the stored value differs. The
// first that cannot be made is reported once: a failed lock or write by the
// engine, after which nothing more is written in this display; a sum too
// wide for its field here, after which the other fields are still kept.
class Upkeep {
public:
    void keepDate(xbase::Table* t, const char* field, Date wanted) {
        if (production::date(t, field) != wanted) write(t, {{field, wanted}});
    }
    // Because the comparison is in hundredths, a stored value that rounds to the same hundredth is
    // left alone. A sum too wide for its field is reported only if nothing was reported before,
    // and the other sums still go on.
    void keepSum(xbase::Table* detail, const std::string& field, long long sum) {
        if (hundredths(number(detail, field)) == sum) return;
        const double kg = static_cast<double>(sum) / 100;
        if (production::fits(detail, field, kg)) return write(detail, {{field, kg}});
        if (!m_reported) reportTooWide(detail, field, kg);
    }
    bool reported() const { return m_reported; }

private:
    void write(xbase::Table* t, const FieldValues& values) {
        // After the first failed engine write, every later write through this object is skipped,
        // dates included.
        if (m_stopped) return;
        if (!production::writeCurrent(t, values)) m_stopped = m_reported = true;
    }
    void reportTooWide(const xbase::Table* detail, const std::string& field, double kg) {
        m_reported = true;
        ErrorRecord e;
        e.genCode = gen::kDataWidth;
        e.subsystem = "DBFNTX";
        char sum[64];
        // Two decimals in the message, e.g. a sum of 123456 hundredths shows as 1234.56.
        std::snprintf(sum, sizeof sum, "%.2f", kg);
        e.description = "sum of the batches too wide for field " + field + ": " + sum;
        e.fileName = detail->path();
        e.operation = "replace";
        e.canDefault = true;
        raiseError(e);
    }

    bool m_reported = false, m_stopped = false;
};

// Step 1.2 to 1.4 of the display for the current DETAIL line.
void upkeepLine(Upkeep& upkeep, xbase::Table* detail, xbase::Table* batching, Date orderDate) {
    upkeep.keepDate(detail, "DOC_DATE", orderDate);
    // INDENT+INDENT2 is the key lineBatches matches against BATCHING.
    const std::string lineKey = text(detail, "INDENT") + text(detail, "INDENT2");
    long long sums[kSlots] = {};
    for (uint32_t rec : lineBatches(lineKey)) {
        batching->goTo(rec);
        upkeep.keepDate(batching, "DOC_DATE", orderDate);
        // Marked batches still get their DOC_DATE, but their ACTUAL values stay out of the sums.
        if (batching->deleted()) continue;
        for (int n = 1; n <= kSlots; ++n) sums[n - 1] += hundredths(number(batching, slotField("ACTUAL", n)));
    }
    // A line without batches has all its slots kept at 0.
    for (int n = 1; n <= kSlots; ++n) upkeep.keepSum(detail, slotField("ACTUAL", n), sums[n - 1]);
}

// BATCHING is left on the line's last batch.
void markBatches(const std::string& lineKey, bool deleted) {
    xbase::Table* batching = table("BATCHING");
    for (uint32_t rec : lineBatches(lineKey)) {
        batching->goTo(rec);
        production::setMark(batching, deleted);
    }
}

}  // namespace

bool openProductionTables() {
    xbase::WorkAreas& areas = workAreas();
    areas.closeAll();
    for (const char* alias : kOpenOrder) {
        if (!openTable(*findTable(alias))) {
            areas.closeAll();
            return false;
        }
    }
    // Relations are set only once every table is open; WDATA ends on its last record so the screen
    // starts on the last order.
    for (const RelationDef& r : screenRelations()) areas.setRelation(r.parent, r.child, keyFunction(r.key, r.parent), r.key);
    areas.select("WDATA");
    table("WDATA")->goBottom();
    return true;
}

void closeProductionTables() { workAreas().closeAll(); }

std::string currentOrderKey() {
    const xbase::Table* w = table("WDATA");
    return w && !w->eof() ? text(w, "INDENT") : "";
}

std::string currentLineKey() {
    const xbase::Table* d = table("DETAIL");
    return d && !d->eof() ? text(d, "INDENT") + text(d, "INDENT2") : "";
}

// Inputs longer than kNumberWidth are order keys, padded to kIndentWidth and compared exactly;
// shorter ones are compared as numbers. Every record is scanned from the top so that duplicates
// can be counted, and the first hit in the walk order is the one kept. A miss restores both the
// record and the past-the-end state.
OrderLookup findOrder(const std::string& numberOrKey) {
    xbase::Table* w = table("WDATA");
    if (!w) return OrderLookup::NotFound;
    const bool byKey = numberOrKey.size() > kNumberWidth;
    const std::string key = fixedWidth(numberOrKey, kIndentWidth);
    const uint32_t before = w->recNo();
    const bool wasEnd = w->eof();
    std::vector<uint32_t> hits;
    for (w->goTop(); !w->eof(); w->skip()) {
        const bool hit = byKey ? text(w, "INDENT") == key : sameNumber(text(w, "NUMBER"), numberOrKey);
        if (hit) hits.push_back(w->recNo());
    }
    if (hits.empty()) {
        w->goPlace({before, wasEnd});
        return OrderLookup::NotFound;
    }
    w->goTo(hits.front());
    return hits.size() == 1 ? OrderLookup::Found : OrderLookup::Ambiguous;
}

std::vector<uint32_t> orderLines() {
    const std::string order = currentOrderKey();
    // A blank key (no order, or an all-blank INDENT) yields no lines.
    if (trim(order).empty()) return {};
    return groupRecords(table("DETAIL"), order, [](xbase::Table* t) { return text(t, "INDENT"); });
}

std::vector<uint32_t> lineBatches(const std::string& lineKey) {
    if (trim(lineKey).empty()) return {};
    return groupRecords(table("BATCHING"), lineKey,
                        [](xbase::Table* t) { return text(t, "INDENT") + text(t, "INDENT2"); });
}

// Up to four digits are taken as a place: "3" picks the third of orderLines, while "0" or a place
// beyond the count finds nothing. A longer text is taken as an order key followed by an INDENT2
// and is dropped unless its order part is the current order. All lines are checked and the last
// match is kept. A blank key never matches.
bool findLine(const std::string& placeOrKey) {
    xbase::Table* detail = table("DETAIL");
    if (!detail) return false;
    const uint32_t before = detail->recNo();
    const bool wasEnd = detail->eof();
    const std::vector<uint32_t> lines = orderLines();
    uint32_t wanted = 0;
    if (allDigits(placeOrKey) && placeOrKey.size() <= 4) {
        const size_t place = static_cast<size_t>(numberOf(placeOrKey));
        if (place >= 1 && place <= lines.size()) wanted = lines[place - 1];
    } else {
        const std::string order = currentOrderKey();
        std::string key = placeOrKey.size() > kIndentWidth ? placeOrKey.substr(kIndentWidth) : placeOrKey;
        if (placeOrKey.size() > kIndentWidth && placeOrKey.substr(0, kIndentWidth) != order) key.clear();
        key = fixedWidth(key, kIndentWidth);
        for (uint32_t rec : lines) {
            detail->goTo(rec);
            if (!trim(key).empty() && text(detail, "INDENT2") == key) wanted = rec;
        }
    }
    // 0 serves as "none", since record numbers start at 1.
    if (wanted) return detail->goTo(wanted), true;
    detail->goPlace({before, wasEnd});
    return false;
}

int upkeepOrderLines(bool* reported) {
    xbase::Table* wdata = table("WDATA");
    xbase::Table* detail = table("DETAIL");
    xbase::Table* batching = table("BATCHING");
    // Cleared before anything else, so an early return with a missing table reports false.
    if (reported) *reported = false;
    if (!wdata || !detail || !batching) return 0;
    const Date orderDate = production::date(wdata, "DATE");
    // The record numbers are collected before the walk because upkeepLine moves BATCHING, and each
    // line is reached again with goTo.
    const std::vector<uint32_t> lines = orderLines();
    Upkeep upkeep;
    for (uint32_t rec : lines) {
        detail->goTo(rec);
        upkeepLine(upkeep, detail, batching, orderDate);
    }
    if (reported) *reported = upkeep.reported();
    if (!lines.empty()) detail->goTo(lines.front());
    else if (!currentOrderKey().empty()) detail->seek(currentOrderKey());
    return static_cast<int>(lines.size());
}

std::string orderStatusText(bool orderMarked, int lineCount) {
    return orderMarked ? T("สั่งลบ") : std::to_string(lineCount) + T(" รายการ");
}

// The place is found by walking from the top in key order to the current record (e.g. "3 / 10"),
// after which WDATA is put back on that record.
std::string orderPositionText() {
    xbase::Table* w = table("WDATA");
    if (!w || w->eof()) return T("เพิ่มข้อมูลใหม่");
    const uint32_t here = w->recNo();
    long place = 0;
    for (w->goTop(); !w->eof(); w->skip()) {
        ++place;
        if (w->recNo() == here) break;
    }
    w->goTo(here);
    return std::to_string(place) + " / " + std::to_string(w->recordCount());
}

void moveOrder(int mode) {
    xbase::Table* w = table("WDATA");
    if (!w) return;
    workAreas().select("WDATA");
    switch (mode) {
        case 1:
            // When the step forward ends past the last record, one step back puts WDATA on the
            // last order again.
            if (!w->skip(1) && w->eof()) w->skip(-1);
            break;
        case 2: {
            // From past the end, previous goes to the last order.
            if (w->eof()) {
                w->skip(-1);
                break;
            }
            const uint32_t here = w->recNo();
            w->skip(-1);
            // Hitting the start puts WDATA back on the order it was on, so the first order stays
            // shown.
            if (w->bof()) w->goTo(here);
            break;
        }
        case 3: w->goBottom(); break;
        case 4: w->goTop(); break;
        default: break;
    }
}

const char* orderSearchExpression() {
    return "wdata->Number+dtoc(wdata->Date)+wdata->Time+wdata->company+company->name";
}

bool searchOrders(const std::string& text) {
    workAreas().select("WDATA");
    return searchTable(3, text, orderSearchExpression());
}

// numberHandedOut stays false for a header read from a record.
OrderHeader readOrderHeader() {
    const xbase::Table* w = table("WDATA");
    OrderHeader h;
    h.number = text(w, "NUMBER");
    h.date = production::date(w, "DATE");
    h.time = text(w, "TIME");
    h.company = text(w, "COMPANY");
    h.remark1 = text(w, "REMARK1");
    h.remark2 = text(w, "REMARK2");
    h.remark3 = text(w, "REMARK3");
    return h;
}

std::string companyName(const std::string& code) {
    xbase::Table* c = table("COMPANY");
    if (!c) return "";
    const uint32_t before = c->recNo();
    const bool wasEnd = c->eof();
    // The code is padded to kNumberWidth for the seek; the position is restored whether or not it
    // was found.
    const std::string name = c->seek(fixedWidth(code, kNumberWidth)) ? text(c, "NAME") : "";
    c->goPlace({before, wasEnd});
    return name;
}

SaveOrderResult saveOrderHeader(bool isNew, const OrderHeader& h) {
    // A time made only of blanks and colons, such as "  :  :  ", counts as empty. All checks come
    // before any table access, so Incomplete writes nothing.
    const std::string blankTime = trim(h.time);
    if (trim(h.number).empty() || trim(h.company).empty() || h.date.isEmpty() ||
        blankTime.find_first_not_of(": ") == std::string::npos) {
        operatorUi().message(T("บันทึกข้อมูลไม่ครบถ้วน"), T("  ส่วนบันทึกข้อมูลการทำงาน"));
        return SaveOrderResult::Incomplete;
    }
    xbase::Table* w = table("WDATA");
    if (!w || !table("DETAIL")) return SaveOrderResult::Refused;
    const FieldValues header = {{"NUMBER", h.number},   {"COMPANY", h.company}, {"DATE", h.date},
                                {"TIME", h.time},       {"REMARK1", h.remark1}, {"REMARK2", h.remark2},
                                {"REMARK3", h.remark3}};
    // A new order first gets its record with NUMBER, STAFF and INDENT; the header fields are then
    // written to that appended record below.
    if (isNew) {
        FieldValues created = {{"NUMBER", h.number}, {"STAFF", settings().CUSER}, {"INDENT", INDENT()}};
        if (!production::appendRecord(w, created)) return SaveOrderResult::Refused;
        if (!h.numberHandedOut) CONSEC("W", numberOf(h.number));
    } else if (w->eof()) {
        return SaveOrderResult::Refused;
    }
    workAreas().select("WDATA");
    return production::writeCurrent(w, header) ? SaveOrderResult::Saved : SaveOrderResult::Refused;
}

bool markLineWithBatches(bool deleted) {
    xbase::Table* detail = table("DETAIL");
    if (!detail || detail->eof()) return false;
    const uint32_t line = detail->recNo();
    // The key is read before marking, and DETAIL is returned to the line after its batches are
    // marked.
    const std::string lineKey = currentLineKey();
    production::setMark(detail, deleted);
    markBatches(lineKey, deleted);
    detail->goTo(line);
    return true;
}

bool markOrder(bool deleted) {
    xbase::Table* w = table("WDATA");
    xbase::Table* detail = table("DETAIL");
    if (!w || !detail || w->eof()) return false;
    // A restore unmarks the order before its lines; a mark marks it only after all its lines and
    // batches.
    if (!deleted) production::setMark(w, false);
    for (uint32_t rec : orderLines()) {
        detail->goTo(rec);
        markLineWithBatches(deleted);
    }
    if (deleted) production::setMark(w, true);
    workAreas().select("WDATA");
    return true;
}

bool PDELETE() {
    xbase::Table* w = table("WDATA");
    if (!w || w->eof()) return false;
    // The question follows the current mark; answering No changes nothing and returns false.
    const bool marked = w->deleted();
    const std::string question = marked ? T("ยกเลิกการสั่งลบข้อมูลนี้") : T("สั่งทำเครื่องหมายลบข้อมูลนี้");
    if (!operatorUi().yesNo(question, T("  กรุณายืนยันการทำงาน"))) return false;
    return markOrder(!marked);
}

MarkOutcome markOrderAsAsked(bool mark) { return markAsAsked(table("WDATA"), mark, PDELETE); }

}  // namespace mp

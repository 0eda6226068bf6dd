/*
 * Reads and writes fields of the production tables by name. The readers return "", 0 or the empty
 * date when the table is null or stands on no record. The three writers find the work area that
 * holds the table and select it for the duration of the call. They lock, or append for a new
 * record, assign the values, commit and release the table's locks, then restore the earlier
 * selection. fits and fitsText tell whether a value would fit a field before it is written.
 */
#include "batching/production_records.h"

#include <cctype>
#include <cstdio>

#include "data/table_access.h"
#include "platform/runtime/dayclock.h"
#include "platform/runtime/text.h"

namespace mp::production {
namespace {

// Runs `step` with `t` selected, then gives the selection back.
template <class Step>
bool withSelected(xbase::Table* t, Step step) {
    xbase::WorkAreas& areas = workAreas();
    // The selection is restored after the step so callers keep whatever area they had selected.
    const int before = areas.selected();
    int area = 0;
    // Areas are scanned from 1 and the first area holding `t` wins. A table open in no area makes
    // the call false without running the step.
    for (int a = 1; a <= xbase::WorkAreas::kMaxAreas && !area; ++a)
        if (areas.aliasOf(a).size() && areas.table(areas.aliasOf(a)) == t) area = a;
    if (!area) return false;
    areas.select(area);
    const bool ok = step();
    areas.select(before);
    return ok;
}

bool assign(xbase::Table* t, const FieldValues& values) {
    // Stops at the first refused value. Values set before it stay on the record, but the callers
    // then skip the commit through `&&`.
    for (const auto& [name, value] : values)
        if (!t->setValue(name, value)) return false;
    return true;
}

}  // namespace

xbase::Table* table(std::string_view alias) { return workAreas().table(alias); }

std::string text(const xbase::Table* t, std::string_view field) {
    if (!t || t->eof()) return "";
    Value v = t->value(field);
    // A field that is not text reads as "".
    return v.isText() ? v.text() : "";
}

std::string trimmedText(const xbase::Table* t, std::string_view field) { return trim(text(t, field)); }

double number(const xbase::Table* t, std::string_view field) {
    if (!t || t->eof()) return 0;
    return t->value(field).number();
}

Date date(const xbase::Table* t, std::string_view field) {
    if (!t || t->eof()) return Date();
    return t->value(field).date();
}

std::string slotField(std::string_view name, int slot) { return std::string(name) + std::to_string(slot); }

std::string clockTime() {
    const long secs = static_cast<long>(dayClock().seconds());
    char buf[16];
    // Seconds are wrapped to a day, so 30605 s gives 08:30:05.
    std::snprintf(buf, sizeof buf, "%02ld:%02ld:%02ld", secs / 3600 % 24, secs / 60 % 60, secs % 60);
    return buf;
}

bool writeCurrent(xbase::Table* t, const FieldValues& values) {
    if (!t || t->eof()) return false;
    return withSelected(t, [&] {
        if (!REC_LOCK(0)) return false;
        const bool ok = assign(t, values) && t->commit();
        // The locks are released whether or not the assign or the commit succeeded.
        t->unlockAll();
        return ok;
    });
}

bool appendRecord(xbase::Table* t, const FieldValues& values) {
    if (!t) return false;
    return withSelected(t, [&] {
        if (!ADD_REC(0)) return false;
        const bool ok = assign(t, values) && t->commit();
        t->unlockAll();
        return ok;
    });
}

bool setMark(xbase::Table* t, bool deleted) {
    if (!t || t->eof()) return false;
    return withSelected(t, [&] {
        if (!REC_LOCK(0)) return false;
        const bool ok = t->setDeleted(deleted) && t->commit();
        t->unlockAll();
        return ok;
    });
}

}  // namespace mp::production

namespace mp::production {

bool fits(const xbase::Table* t, std::string_view field, double n) {
    if (!t) return false;
    const int i = t->fieldIndex(field);
    if (i < 0) return false;
    const xbase::FieldDef& f = t->fields()[i];
    if (f.type != 'N') return true;
    char buf[64];
    // The value is formatted with the field's decimals and its length compared with the width. For
    // example, 1234.5 with 2 decimals is "1234.50", 7 characters, which does not fit a width of 6;
    // fields of any type other than N always fit.
    std::snprintf(buf, sizeof buf, "%.*f", f.decimals, n);
    return static_cast<int>(std::string(buf).size()) <= f.width;
}

bool fitsText(const xbase::Table* t, std::string_view field, std::string_view text) {
    if (!t) return false;
    const int i = t->fieldIndex(field);
    if (i < 0) return false;
    const xbase::FieldDef& f = t->fields()[i];
    // Only C fields have their length checked; any other type accepts the text.
    return f.type != 'C' || static_cast<int>(text.size()) <= f.width;
}

}  // namespace mp::production

/*
 * Holds the code tables' logic behind their dialogs: finding an open code table by number, picking
 * a typed code, the duplicate test, the record editor, marking and restoring, and helpers for the
 * lists. CodeEditor::start copies the edited fields into m_values and remembers the record number
 * and the old code. set() checks each value and records the field as given. write() repeats the
 * checks, goes back to the remembered record, appends or locks, writes and commits.
 * anotherFullUser, CODCHK and rowsAbove move the table and put it back, so callers keep their
 * position.
 */
#include "masterdata/codes.h"

#include <algorithm>

#include <cstdio>

#include "settings/settings.h"
#include "app/users/users.h"
#include "data/catalogue.h"
#include "data/table_access.h"
#include "expr/functions.h"
#include "masterdata/code_text.h"
#include "platform/runtime/cp874.h"
#include "platform/runtime/operator.h"
#include "platform/runtime/text.h"

namespace mp {

// editedFields appends 1..kSlots to each stem. With eight slots that gives 7 × 8 = 56 names, plus
// six fixed fields, making the 62 values of a formula.
const char* const kFormulaSlotFields[kFormulaSlotFieldCount] = {"AGG", "QTY", "BIG", "FAST", "SLOW", "ADJUST", "FEED"};

namespace {

// The number codeTable gives USERLIST; CDELETE compares its alias with the selected work area.
constexpr int kUserTable = 4;

// Neither opens nor selects the table; null when codeTable does not know the number.
xbase::Table* codeTableOpen(int table) {
    const TableDef* def = codeTable(table);
    return def ? workAreas().table(def->alias) : nullptr;
}

// Null when the table is null or has no such field.
const xbase::FieldDef* fieldOf(const xbase::Table* t, const std::string& name) {
    const int i = t ? t->fieldIndex(name) : -1;
    return i < 0 ? nullptr : &t->fields()[i];
}

// Formats with the field's decimals and compares the length with its width. For a field of width 5
// with 1 decimal, 2.5 gives "2.5" and fits; 12345.0 gives "12345.0" (7 characters) and is refused.
// The minus sign counts.
bool numberFits(const xbase::FieldDef& f, double n) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", f.decimals, n);
    return static_cast<int>(std::string(buf).size()) <= f.width;
}


// levelIn reads, from the TRUSTEE text, the level of the rights area of the user codes. In the
// tests "000006" holds full rights and "000005" does not.
bool holdsFullUserRights(const xbase::Table* t) {
    const Requirement full = rights::kUserPasswordAndRights;
    return meets(levelIn(t->value("TRUSTEE").text(), full.area), full);
}

// Whether another unmarked user than the current record holds level 6 of the
// user codes. Walks USERLIST (a few dozen records) and comes back.
bool anotherFullUser(xbase::Table* t) {
    // The current record is excluded by its number, so a user never counts as the other full user.
    const uint32_t here = t->recNo();
    bool found = false;
    for (t->goTop(); !t->eof() && !found; t->skip())
        found = t->recNo() != here && !t->deleted() && holdsFullUserRights(t);
    t->goTo(here);
    return found;
}

}  // namespace

// For a CODE width of 10, "c1" becomes "C1" followed by 8 blanks. Without a CODE field the
// upper-cased code comes back unpadded.
std::string codeKey(const xbase::Table* t, const std::string& code) {
    const xbase::FieldDef* f = fieldOf(t, "CODE");
    std::string key = upper(code).substr(0, f ? f->width : code.size());
    if (f) key.resize(f->width, ' ');
    return key;
}

// Trailing blanks are ignored: "AB  " fits width 2 because its last non-blank is at 1. An empty or
// all-blank code fits, and a table without CODE fits nothing.
bool codeFits(const xbase::Table* t, const std::string& code) {
    const xbase::FieldDef* f = fieldOf(t, "CODE");
    const size_t end = code.find_last_not_of(' ');
    return f && (end == std::string::npos || static_cast<int>(end) < f->width);
}

bool openCodeTable(int table) {
    const TableDef* def = codeTable(table);
    return def && openTable(*def);
}

// kActions is indexed by the enum, so its order must stay Add, Edit, Delete.
bool codeButtonEnabled(CodeButton b, int level, bool editingAllowed) {
    if (!editingAllowed) return false;
    static constexpr rights::CodeAction kActions[] = {rights::CodeAction::Add, rights::CodeAction::Edit,
                                                       rights::CodeAction::Delete};
    // The levels are the same for every code table.
    return meets(level, rights::codeTable(1, kActions[static_cast<int>(b)]));
}

// The seek also finds marked records, so they are reported as Marked rather than NotFound. The
// stored, blank-filled code replaces the typed one.
PickResult pickCode(int table, std::string& code) {
    xbase::Table* t = codeTableOpen(table);
    if (!t) return PickResult::NotFound;
    if (!t->seek(codeKey(t, code))) return PickResult::NotFound;
    if (t->deleted()) {
        operatorUi().alert(T("ข้อมูลถูกทำเครื่องหมายลบ !"), T("  ส่วนตารางรหัส"));
        return PickResult::Marked;
    }
    code = t->value("CODE").text();
    return PickResult::Taken;
}

// Equal keys return at once, so a record may keep its own code. eof is saved so that goPlace can
// also restore a past-the-end position. The seek finds marked records too.
bool CODCHK(const std::string& oldCode, const std::string& newCode) {
    xbase::Table* t = currentTable();
    if (!t) return false;
    const std::string wanted = codeKey(t, newCode);
    if (wanted == codeKey(t, oldCode)) return true;
    const uint32_t here = t->recNo();
    const bool wasEnd = t->eof();
    const bool taken = t->seek(wanted);
    t->goPlace({here, wasEnd});
    if (!taken) return true;
    operatorUi().alert(T("รหัสนี้มีในตารางข้อมูลแล้ว !"), T("คำเตือน"));
    return false;
}

std::vector<std::string> editedFields(int table) {
    switch (table) {
        case 1: return {"CODE", "NAME", "ADDR1", "ADDR2", "PLACE1", "PLACE2", "REMARKS"};
        case 2: return {"CODE", "NAME", "COST", "REMARKS"};
        case 3: {
            std::vector<std::string> f = {"CODE", "NAME", "CAPACITY", "TIME", "DISCHARGE", "REMARKS"};
            for (int n = 1; n <= kSlots; ++n)
                for (const char* name : kFormulaSlotFields) f.push_back(name + std::to_string(n));
            return f;
        }
        case 4:
        case 5: return {"CODE", "NAME"};
        case 6: return {"CODE", "NAME", "QTY"};
        default: return {};
    }
}

CodeEditor::CodeEditor(int table, bool isNew) : m_table(table), m_new(isNew) {}

xbase::Table* CodeEditor::openTable() const {
    xbase::Table* t = codeTableOpen(m_table);
    if (t) workAreas().select(codeTable(m_table)->alias);
    return t;
}

// A new editor may start past the end (m_recNo 0). Nil values become 0 or blanks of the field's
// width. Fields the table lacks are left out, so get and set refuse them.
bool CodeEditor::start() {
    xbase::Table* t = codeTableOpen(m_table);
    if (!t || (!m_new && (t->eof() || t->deleted()))) {
        operatorUi().alert(T("ไม่สามารถแก้ไขข้อมูลนี้ได้"), T("ส่วนทำการแก้ไขรหัสข้อมูล"));
        return false;
    }
    workAreas().select(codeTable(m_table)->alias);
    m_recNo = t->eof() ? 0 : t->recNo();
    m_values.clear();
    for (const std::string& name : editedFields(m_table)) {
        const xbase::FieldDef* f = fieldOf(t, name);
        if (!f) continue;
        Value v = m_new ? Value() : t->value(name);
        if (v.isNil()) v = f->type == 'N' ? Value(0.0) : Value(std::string(f->width, ' '));
        m_values.push_back({name, v});
    }
    m_oldCode = m_new ? "" : t->value("CODE").text();
    return true;
}

// Linear search with the name upper-cased, so "code" finds CODE.
Value CodeEditor::get(const std::string& field) const {
    for (const auto& [name, v] : m_values)
        if (name == upper(field)) return v;
    return Value();
}

// Only names already in m_values are accepted. A refused value leaves the old one and m_given
// unchanged.
bool CodeEditor::set(const std::string& field, const Value& v) {
    const std::string name = upper(field);
    const xbase::FieldDef* f = fieldOf(codeTableOpen(m_table), name);
    if (!f) return false;
    for (auto& [n, value] : m_values) {
        if (n != name) continue;
        if (f->type == 'N') {
            if (!v.isNumber() || !numberFits(*f, v.number())) return false;
            value = v;
        } else {
            if (!v.isText()) return false;
            std::string text = name == "CODE" ? upper(v.text()) : v.text();
            text.resize(f->width, ' ');
            value = Value(text);
        }
        if (std::find(m_given.begin(), m_given.end(), name) == m_given.end()) m_given.push_back(name);
        return true;
    }
    return false;
}

// Trimmed before CODCHK, which runs on the current table and alerts on a duplicate.
bool CodeEditor::codeAccepted() const {
    const std::string code = trim(get("CODE").text());
    if (code.empty()) return false;
    return CODCHK(m_oldCode, code);
}

bool CodeEditor::nameAccepted() const { return !trim(get("NAME").text()).empty(); }

bool CodeEditor::standOnRecord() {
    xbase::Table* t = openTable();
    if (!t || m_recNo == 0) return false;
    return t->goTo(m_recNo) && !t->eof();
}

void CodeEditor::cancel() {
    xbase::Table* t = openTable();
    if (!t) return;
    // m_recNo 0 puts the table past its end.
    t->goPlace({m_recNo, m_recNo == 0});
}

bool CodeEditor::save() { return write(false); }

bool CodeEditor::saveGiven() { return write(true); }

// The checks come before any move. standOnRecord comes before REC_LOCK(0) so the remembered record
// is the one locked. onlyGiven is ignored for a new record, which gets every value. Locks are
// released even when writing fails. After a save m_new is false and m_recNo is the written record,
// so a second save rewrites it instead of appending.
bool CodeEditor::write(bool onlyGiven) {
    xbase::Table* t = openTable();
    if (!t || !codeAccepted() || !nameAccepted()) return false;
    if (!m_new && !standOnRecord()) return false;
    if (m_new ? !ADD_REC(0) : !REC_LOCK(0)) return false;
    bool ok = true;
    for (const auto& [name, v] : m_values) {
        const bool given = std::find(m_given.begin(), m_given.end(), name) != m_given.end();
        if (m_new || !onlyGiven || given) ok = ok && t->setValue(name, v);
    }
    ok = ok && t->commit();
    t->unlockAll();
    m_oldCode = t->value("CODE").text();
    m_recNo = t->recNo();
    m_new = false;
    return ok;
}

// Non-numbers are skipped; the sum is formatted by formulaTotalText.
std::string CodeEditor::formulaTotal() const {
    double sum = 0;
    for (int n = 1; n <= kSlots; ++n) {
        const Value v = get("QTY" + std::to_string(n));
        if (v.isNumber()) sum += v.number();
    }
    return formulaTotalText(sum);
}

std::string formulaTotalText(double sum) {
    return T("รวม = ") + trim(expr::transformNumber(sum, "9999.99"));
}

// The stored code and CUSER are both trimmed, and CUSER is upper-cased, so a login typed as
// "clerk" matches CLERK.
std::string userMarkRefusal() {
    xbase::Table* t = currentTable();
    if (!t || t->eof() || t->deleted()) return "";
    if (trim(t->value("CODE").text()) == trim(upper(settings().CUSER)))
        return T("ไม่สามารถทำเครื่องหมายลบรหัสผู้ใช้โปรแกรมที่กำลังใช้งานอยู่ได้");
    if (holdsFullUserRights(t) && !anotherFullUser(t))
        return T("ไม่สามารถทำเครื่องหมายลบผู้ใช้โปรแกรมคนสุดท้ายที่มีอำนาจเต็มที่ในตารางรหัสผู้ใช้ได้");
    return "";
}

// Counts skip(-1) steps until bof or rows - 1. With records A..E on E, rows 3 gives 2; rows 1
// gives 0 without moving.
int rowsAbove(int rows) {
    xbase::Table* t = currentTable();
    if (!t || t->eof() || rows <= 1) return 0;
    const uint32_t here = t->recNo();
    int count = 0;
    while (count < rows - 1 && t->skip(-1) && !t->bof()) ++count;
    t->goTo(here);
    return count;
}

// Refusals apply only to marking, and only when USERLIST is the selected area. The question comes
// before the lock, and the mark is flipped and committed under it.
bool CDELETE() {
    xbase::Table* t = currentTable();
    if (!t || t->eof()) return false;
    const bool marked = t->deleted();
    if (!marked && workAreas().aliasOf(workAreas().selected()) == codeTable(kUserTable)->alias) {
        const std::string why = userMarkRefusal();
        if (!why.empty()) {
            operatorUi().alert(why, T("  ส่วนตารางรหัส"));
            return false;
        }
    }
    if (!operatorUi().yesNo(marked ? T("ยกเลิกเครื่องหมายลบ") : T("สั่งทำเครื่องหมายลบ"), T("กรุณายืนยันการทำงาน")))
        return false;
    if (!REC_LOCK(0)) return false;
    const bool ok = t->setDeleted(!marked) && t->commit();
    t->unlockAll();
    return ok;
}

MarkOutcome markCodeAsAsked(bool mark) { return markAsAsked(currentTable(), mark, CDELETE); }

// Walks from the top in the table's order, marked records included, and leaves the table past its
// end.
std::vector<CodeRow> codeRows(int table) {
    std::vector<CodeRow> rows;
    xbase::Table* t = codeTableOpen(table);
    if (!t) return rows;
    for (t->goTop(); !t->eof(); t->skip())
        rows.push_back({t->deleted(), t->value("CODE").text(), t->value("NAME").text()});
    return rows;
}

}  // namespace mp

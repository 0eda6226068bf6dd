/*
 * Holds the code picker's logic apart from its dialog. start() opens and selects the code table,
 * then either takes an exact code or places the table for the dialog. filter(), search(),
 * select(), first() and last() move or act on the current record. finish() writes back the choice
 * or places the table, then selects the caller's work area again. The two search texts are always
 * kept kSearchTextWidth characters wide.
 */
#include "masterdata/picker.h"

#include "settings/close_tables.h"
#include "app/users/users.h"
#include "data/catalogue.h"
#include "data/table_access.h"
#include "expr/functions.h"
#include "masterdata/code_text.h"
#include "platform/runtime/cp874.h"
#include "platform/runtime/operator.h"
#include "platform/runtime/text.h"

namespace mp {
namespace {


// compare returns 0 when text starts with prefix, and an empty prefix always matches, so an empty
// code text bounds search() only by the table's end.
bool beginsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

CodeListHeaders codeListHeaders(int table) {
    static const char* const kHeaders[][2] = {
        {"   รหัสบริษัท", "   ชื่อบริษัท"},           {"   รหัสวัตถุดิบ", "   ชื่อวัตถุดิบ"},
        {"   รหัสสูตรผสม", "   ชื่อสูตรผสม"},         {"  รหัสผู้ใช้โปรแกรม", "  ชื่อผู้ใช้โปรแกรม"},
        {"  รหัสรายงาน", "  ชื่อรายงาน"},            {"  รหัสหน่วยนับ", "  ชื่อหน่วยนับ"},
    };
    // Any other table number gets empty headers; otherwise row table-1 is used, so table 4 gives
    // the user headers.
    if (table < 1 || table > 6) return {};
    return {T(kHeaders[table - 1][0]), T(kHeaders[table - 1][1])};
}

std::string recordCountText(unsigned long count) {
    // The 12-digit mask adds separators and pads on the left, which trim removes: 1234567 gives
    // "Record = 1,234,567".
    return "Record = " + trim(expr::transformNumber(static_cast<double>(count), "999,999,999,999"));
}

CodePicker::CodePicker(PickerMode mode, int table, bool editingAllowed)
    : m_mode(mode), m_table(table), m_editingAllowed(editingAllowed),
      m_codeText(kSearchTextWidth, ' '), m_freeText(kSearchTextWidth, ' ') {
    const TableDef* def = codeTable(table);
    // An unknown table leaves the alias empty, so selectTable() returns null and every action
    // fails quietly.
    m_alias = def ? def->alias : "";
    // The rights level is read once here; buttonEnabled() and select() use this stored value.
    m_level = userLevel(rights::codeTableArea(table));
}

std::string CodePicker::title() const { return codeTableTitle(m_table); }

xbase::Table* CodePicker::selectTable() const {
    if (m_alias.empty() || !workAreas().select(m_alias)) return nullptr;
    return currentTable();
}

bool CodePicker::seekExact(xbase::Table* t, const std::string& value) const {
    // codeFits is tested first, so a value wider than the code, such as "C1ABCDEFGHIJK", is never
    // sought and falls to the prefix branch.
    return codeFits(t, value) && t->seek(codeKey(t, value));
}

PickerStart CodePicker::start(std::string& value) {
    xbase::Table* t = selectTable();
    if (!t) {
        if (!openCodeTable(m_table)) {
            // A failed open in management mode closes every table, as finish() does in that mode.
            if (m_mode == PickerMode::Manage) closeAllTables();
            return PickerStart::Failed;
        }
        t = selectTable();
    }
    if (!t) return PickerStart::Failed;
    if (seekExact(t, value)) {
        if (m_mode == PickerMode::Pick && !t->deleted()) {
            value = t->value("CODE").text();
            return PickerStart::Taken;
        }
        if (m_mode == PickerMode::Pick)
            operatorUi().alert(T("ข้อมูลถูกทำเครื่องหมายลบ !"), T("  ส่วนตารางรหัส"));
        // Pick mode trims the value before upper-casing; management mode keeps its blanks. The
        // table stays on the matched record, marked or not.
        m_codeText = fixedWidth(upper(m_mode == PickerMode::Pick ? trim(value) : value), kSearchTextWidth);
        return PickerStart::Dialog;
    }
    const std::string prefix = upper(trim(value));
    // For "C" the seek lands on C1; for "C1X" nothing begins with it, so the table goes to its
    // first record.
    if (!prefix.empty() && t->seek(prefix)) {
        m_codeText = fixedWidth(prefix, kSearchTextWidth);
    } else {
        t->goTop();
        m_codeText = fixedWidth("", kSearchTextWidth);
    }
    return PickerStart::Dialog;
}

void CodePicker::setCodeText(const std::string& text) { m_codeText = fixedWidth(text, kSearchTextWidth); }
void CodePicker::setFreeText(const std::string& text) { m_freeText = fixedWidth(text, kSearchTextWidth); }

bool CodePicker::filter() {
    m_codeText = upper(m_codeText);
    xbase::Table* t = selectTable();
    if (!t) return false;
    const std::string key = trim(m_codeText);
    if (key.empty()) {
        t->goTop();
        return true;
    }
    // The record number and end flag are saved together so a miss puts the table back exactly,
    // even when it stood past the end.
    const uint32_t here = t->recNo();
    const bool wasEnd = t->eof();
    if (t->seek(key)) return true;
    t->goPlace({here, wasEnd});
    operatorUi().alert(T("ไม่พบรหัสที่ระบุ"), T("ตารางรหัส"));
    return false;
}

bool CodePicker::search() {
    const std::string wanted = upper(trim(m_freeText));
    xbase::Table* t = selectTable();
    if (wanted.empty() || !t) return false;
    const std::string block = upper(trim(m_codeText));
    const uint32_t here = t->recNo();
    const bool wasEnd = t->eof();
    auto inBlock = [&] { return beginsWith(t->value("CODE").text(), block); };
    auto holds = [&] {
        return upper(t->value("CODE").text() + t->value("NAME").text()).find(wanted) != std::string::npos;
    };
    // Stepping before the first test makes repeated calls move on to the next match; the walk
    // stops at the table's end or at the first code outside the prefix block.
    t->skip(1);
    while (!t->eof() && inBlock() && !holds()) t->skip(1);
    if (!t->eof() && inBlock()) return true;
    operatorUi().alert(T("ไม่พบข้อมูลที่ระบุ !"), T("  ส่วนทำการค้นหา"));
    t->goPlace({here, wasEnd});
    return false;
}

SelectOutcome CodePicker::select() {
    xbase::Table* t = selectTable();
    // Past the end, management mode still answers Edit and leaves the refusal to the editor.
    if (!t || t->eof()) return m_mode == PickerMode::Manage ? SelectOutcome::Edit : SelectOutcome::Nothing;
    if (t->deleted()) {
        operatorUi().alert(T("ข้อมูลถูกทำเครื่องหมายลบ !"), T("  ส่วนตารางรหัส"));
        return SelectOutcome::Refused;
    }
    if (m_mode == PickerMode::Pick) {
        m_accepted = true;
        return SelectOutcome::Accepted;
    }
    // Select opens the editor as the Edit button does, so it asks the same level.
    if (!buttonEnabled(CodeButton::Edit)) return SelectOutcome::Nothing;
    return SelectOutcome::Edit;
}

bool CodePicker::markOrRestore() {
    if (!selectTable()) return false;
    return CDELETE();
}

void CodePicker::first() {
    if (xbase::Table* t = selectTable()) t->goTop();
}

void CodePicker::last() {
    if (xbase::Table* t = selectTable()) t->goBottom();
}

bool CodePicker::buttonEnabled(CodeButton b) const { return codeButtonEnabled(b, m_level, m_editingAllowed); }

std::string CodePicker::recordCountText() const {
    // table() looks the alias up without selecting it, so the selection is unchanged; a closed
    // table counts 0 records.
    xbase::Table* t = m_alias.empty() ? nullptr : workAreas().table(m_alias);
    return mp::recordCountText(t ? t->recordCount() : 0);
}

bool CodePicker::onRecord() const {
    xbase::Table* t = m_alias.empty() ? nullptr : workAreas().table(m_alias);
    return t && !t->eof();
}

bool CodePicker::finish(std::string& value, const std::string& callerAlias) {
    if (m_mode == PickerMode::Manage) {
        closeAllTables();
        return false;
    }
    xbase::Table* t = selectTable();
    bool taken = false;
    if (t && m_accepted && !t->eof()) {
        value = t->value("CODE").text();
        taken = true;
    } else if (t && !seekExact(t, value)) {
        t->goPastEnd();
    }
    // An empty alias leaves the picker's table selected.
    if (!callerAlias.empty()) workAreas().select(callerAlias);
    return taken;
}

}  // namespace mp

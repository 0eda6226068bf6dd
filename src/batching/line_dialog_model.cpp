/*
 * Models the line dialog and the batch dialog. LineDialogModel loads a line's entry, binds its
 * fields as process-wide names through m_publics, and before saving or planning moves DETAIL back
 * to the record it was opened on. BatchDialogModel copies one BATCHING record's weights together
 * with the line's formula and materials, and on save finds that record again by number and key
 * before writing. Closing a line dialog selects WDATA; a batch save selects DETAIL.
 */
#include "batching/line_dialog_model.h"

#include "batching/orders.h"
#include "batching/production_records.h"
#include "data/table_access.h"
#include "platform/runtime/cp874.h"
#include "platform/runtime/error.h"
#include "platform/runtime/operator.h"

namespace mp {
namespace {

using production::number;
using production::slotField;
using production::table;
using production::text;

// The batch's full index key, compared on save to confirm that the record number still holds the
// same batch.
std::string batchKeyOf(const xbase::Table* b) { return text(b, "INDENT") + text(b, "INDENT2") + text(b, "ITEM"); }

}  // namespace

LineDialogModel::LineDialogModel(bool isNew) : m_new(isNew) {
    MP_CALL_LEVEL("DETEDIT");
    m_entry = loadLine(isNew);
    const xbase::Table* detail = table("DETAIL");
    // Only an existing line on a record gets a record number and a key; a new line keeps 0 and an
    // empty key, so its batch list is empty.
    if (!isNew && detail && !detail->eof()) {
        m_lineRec = detail->recNo();
        m_batchKey = currentLineKey();
    }
    // The names are copied at opening, so the list headers do not follow later edits of the entry.
    for (int n = 0; n < kSlots; ++n) m_openNames[n] = trim(m_entry.perSlot[n].name);
    registerNames();
}

void LineDialogModel::registerNames() {
    // The bindings point into m_entry: assigning CDACT3 changes perSlot[2].actual directly.
    m_publics.bind("CDFORMULA", m_entry.formula);
    m_publics.bind("CDFORNAME", m_entry.formulaName);
    m_publics.bind("CDQTY", m_entry.qty);
    m_publics.bind("CDUNIT", m_entry.unit);
    m_publics.bind("CDQUANTITY", m_entry.quantity);
    m_publics.bind("LDBATCH", m_entry.hadBatches);
    for (int n = 1; n <= kSlots; ++n) {
        SlotEntry& s = m_entry.perSlot[n - 1];
        m_publics.bind(slotField("CDAGG", n), s.agg);
        m_publics.bind(slotField("CDNAM", n), s.name);
        m_publics.bind(slotField("CDCST", n), s.cost);
        m_publics.bind(slotField("CDTAR", n), s.target);
        m_publics.bind(slotField("CDACT", n), s.actual);
    }
}

bool LineDialogModel::editable(LineField f) const {
    switch (f) {
        case LineField::Formula:
        case LineField::Qty:
        case LineField::Unit:
        // The four fields the plan was made from are locked once the line has batches.
        case LineField::Quantity: return !m_entry.hadBatches;
        default: return true;
    }
}

void LineDialogModel::formulaLeft() { CHGFOR(m_entry); }

void LineDialogModel::amountOrUnitLeft() { CHGUNIT(m_entry); }

// The line the dialog was opened on is the one saved and planned, wherever
// DETAIL has been moved meanwhile; a new line stands past the end until saved.
void LineDialogModel::standOnLine() const {
    xbase::Table* detail = table("DETAIL");
    if (!detail) return;
    workAreas().select("DETAIL");
    detail->goPlace({m_lineRec, m_lineRec == 0});
}

bool LineDialogModel::save(bool* saved) {
    standOnLine();
    // The dialog closes whether FORSAVE wrote the line or not.
    const bool ok = FORSAVE(m_new, m_entry);
    if (saved) *saved = ok;
    // After a refused new line DETAIL still stands past its end, so the plan
    // finds no line and asks nothing.
    BATCHK(false);
    return true;
}

PlanOutcome LineDialogModel::plan() {
    standOnLine();
    const PlanOutcome outcome = planBatches(false);
    // What the save would refuse from now on is no longer offered for entry.
    if (m_lineRec && !lineBatches(m_batchKey).empty()) m_entry.hadBatches = true;
    return outcome;
}

void LineDialogModel::close() { workAreas().select("WDATA"); }

// Uses the key fixed at opening, so moving DETAIL does not change the list.
std::vector<uint32_t> LineDialogModel::batches() const { return lineBatches(m_batchKey); }

std::vector<std::string> LineDialogModel::batchHeaders() const {
    std::vector<std::string> headers;
    for (int n = 0; n < kSlots; ++n) {
        headers.push_back(m_openNames[n]);
        // Sixteen headers: for each slot the trimmed name, then the weight label.
        headers.push_back(T("น้ำหนัก "));
    }
    return headers;
}

BatchDialogModel::BatchDialogModel(const LineDialogModel& line) {
    MP_CALL_LEVEL("BATEDIT");
    xbase::Table* batching = table("BATCHING");
    xbase::Table* detail = table("DETAIL");
    // An early return leaves m_rec at 0, so valid() is false and save() writes nothing.
    if (!batching || batching->eof() || !detail) return;
    m_rec = batching->recNo();
    m_key = batchKeyOf(batching);
    m_item = text(batching, "ITEM");
    for (int n = 1; n <= kSlots; ++n) {
        m_targets[n - 1] = number(batching, slotField("TARGET", n));
        m_actuals[n - 1] = number(batching, slotField("ACTUAL", n));
        m_materialNames[n - 1] = line.entry().perSlot[n - 1].name;
    }
    {
        KeptPlace keep(detail);
        // For a new line (record 0) the current DETAIL record is read; KeptPlace restores DETAIL's
        // position afterwards.
        if (line.lineRecord()) detail->goTo(line.lineRecord());
        m_formula = text(detail, "FORMULA");
        for (int n = 1; n <= kSlots; ++n) m_materials[n - 1] = text(detail, slotField("AGG", n));
    }
    xbase::Table* formula = table("FORMULA");
    KeptPlace keep(formula);
    // With no matching formula the name stays empty and the capacity 0.
    if (formula && formula->seek(m_formula)) {
        m_formulaName = text(formula, "NAME");
        m_capacity = number(formula, "CAPACITY");
    }
}

bool BatchDialogModel::save() {
    xbase::Table* batching = table("BATCHING");
    bool ok = false;
    // Without an open BATCHING or a recorded batch nothing is written and no message is shown.
    if (batching && m_rec) {
        for (int n = 1; n <= kSlots; ++n) {
            // All widths are checked before the record is found, so a refusal leaves BATCHING
            // where it stands.
            if (!production::fits(batching, slotField("TARGET", n), m_targets[n - 1]) ||
                !production::fits(batching, slotField("ACTUAL", n), m_actuals[n - 1])) {
                operatorUi().message(T("ตัวเลขเกินขนาดของช่องข้อมูล") + "\r\n" + T("ไม่สามารถบันทึกได้ !"),
                                     T("  รายการบันทึกรายละเอียดการผสม"));
                workAreas().select("DETAIL");
                return false;
            }
        }
        // The batch opened, found again by its record and checked by its key:
        // re-indexing on another computer may have renumbered the records.
        if (batching->goTo(m_rec) && batchKeyOf(batching) == m_key) {
            ok = saveBatch(m_targets, m_actuals);
        } else {
            operatorUi().message(T("ไม่พบข้อมูลนี้แล้ว") + "\r\n" + T("ไม่สามารถบันทึกได้ !"),
                                 T("  รายการบันทึกรายละเอียดการผสม"));
        }
    }
    // DETAIL is selected on every path out of save.
    workAreas().select("DETAIL");
    return ok;
}

}  // namespace mp

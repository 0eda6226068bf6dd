#pragma once

// The line dialog (DETEDIT) and the batch dialog (BATEDIT) without their
// widgets. The line dialog's model holds the CD* values and LDBATCH, the
// line it was opened on and the key range of its batch list (both fixed
// when it opens), and runs its buttons: save (FORSAVE, then the plan
// question, then close), plan, and the field exits CHGFOR and CHGUNIT. The
// batch dialog's model holds one batch and writes that batch on save,
// wherever the BATCHING table stands by then.
//
// While a line dialog lives its values are process-wide names for the
// forms: CDFORMULA, CDFORNAME, CDQTY, CDUNIT, CDQUANTITY, LDBATCH and
// CDAGG1..8, CDNAM1..8, CDCST1..8, CDTAR1..8, CDACT1..8.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "batching/batch_plan.h"
#include "batching/lines.h"
#include "platform/runtime/publics.h"

namespace mp {

// The entries of the line dialog.
enum class LineField { Formula, Qty, Unit, Quantity, Cost, Target, Actual };

class LineDialogModel {
public:
    // DETEDIT's opening: a new line of the current WDATA order (`isNew`), or
    // the current DETAIL line. The production tables must be open.
    explicit LineDialogModel(bool isNew);
    LineDialogModel(const LineDialogModel&) = delete;
    LineDialogModel& operator=(const LineDialogModel&) = delete;

    bool isNew() const { return m_new; }
    LineEntry& entry() { return m_entry; }
    const LineEntry& entry() const { return m_entry; }
    // LDBATCH: the line had batches when the dialog opened (or the plan
    // button has planned some since): formula, amount, unit and total weight
    // are read-only then.
    bool hadBatches() const { return m_entry.hadBatches; }
    bool editable(LineField f) const;

    // Leaving the formula field, after its picker has left FORMULA on the
    // chosen record (or on none): CHGFOR.
    void formulaLeft();
    // Leaving the amount or the unit field (the unit after its picker): CHGUNIT.
    void amountOrUnitLeft();

    // The save button: FORSAVE, then the plan question on the stored line,
    // then the dialog closes (true in every case, also after a refusal).
    // `saved` tells whether FORSAVE wrote the line.
    bool save(bool* saved = nullptr);
    // The plan button: the plan question on the stored line (nothing for a
    // line not yet saved).
    PlanOutcome plan();
    // Closing, however it happens: WDATA selected again. The orders screen
    // redisplays afterwards.
    void close();

    // The batch list: the key range (the line's INDENT+INDENT2 as it stood
    // when the dialog opened; blank for a new line), its batches in ITEM
    // order (marked ones included) and the sixteen column headers: per slot
    // the material name as loaded at opening, trimmed, then "น้ำหนัก ".
    const std::string& batchKey() const { return m_batchKey; }
    std::vector<uint32_t> batches() const;
    std::vector<std::string> batchHeaders() const;
    // The DETAIL record the dialog was opened on (0 for a new line).
    uint32_t lineRecord() const { return m_lineRec; }

private:
    void standOnLine() const;
    void registerNames();

    bool m_new;
    uint32_t m_lineRec = 0;
    std::string m_batchKey;
    std::array<std::string, kSlots> m_openNames;
    LineEntry m_entry;
    PublicsScope m_publics;
};

// The batch dialog on the current BATCHING record, opened from a line
// dialog (whose material names it shows). The caller has passed the batch
// editor's rights check.
class BatchDialogModel {
public:
    explicit BatchDialogModel(const LineDialogModel& line);

    bool valid() const { return m_rec != 0; }
    const std::string& formula() const { return m_formula; }
    const std::string& formulaName() const { return m_formulaName; }
    double capacity() const { return m_capacity; }
    const std::string& item() const { return m_item; }
    const std::string& material(int slot) const { return m_materials[slot - 1]; }
    const std::string& materialName(int slot) const { return m_materialNames[slot - 1]; }
    SlotWeights& targets() { return m_targets; }
    SlotWeights& actuals() { return m_actuals; }
    uint32_t record() const { return m_rec; }

    // The save button: the batch the dialog was opened on gets these targets
    // and actual weights under its lock, whatever record BATCHING stands on
    // meanwhile. False (told, nothing written) for a weight too wide for its
    // field or a batch that is gone. DETAIL is selected afterwards.
    bool save();

private:
    uint32_t m_rec = 0;
    std::string m_key;  // INDENT+INDENT2+ITEM of the batch opened
    std::string m_formula, m_formulaName, m_item;
    double m_capacity = 0;
    std::array<std::string, kSlots> m_materials, m_materialNames;
    SlotWeights m_targets{}, m_actuals{};
};

}  // namespace mp

#pragma once

// The line dialog (DETEDIT) and the batch dialog (BATEDIT). Each shows what
// its model in the core holds and hands it every field exit and button: the
// formula and unit fields pick through the code picker (editing off), the
// amount and unit recompute the weight and targets, the save button saves,
// asks the plan question and closes, the plan button plans the stored line,
// a double click on a batch opens the batch dialog after its rights check.

#include <QFont>
#include <array>

#include "batching/line_dialog_model.h"
#include "platform/qtkit/dialog.h"

class QLabel;

namespace mp {

class PictureEdit;
class TableBrowse;
class TableBrowseModel;

class LineDialog : public KitDialog {
    Q_OBJECT
public:
    LineDialog(QWidget* parent, const QFont& font, LineDialogModel& model);

    LineDialogModel& model() { return m_model; }
    PictureEdit* field(LineField f, int slot = 0) const;
    QLabel* formulaName() const { return m_formulaName; }
    QLabel* material(int slot) const { return m_codes[slot - 1]; }
    QLabel* materialName(int slot) const { return m_names[slot - 1]; }
    TableBrowse* batches() const { return m_batches; }

    void save();
    void plan();
    void openBatch();

private:
    void build();
    void buildSlots();
    void buildBatches();
    void showModel();
    void showEditable();
    void pull();
    bool formulaLeft();
    bool amountLeft();
    bool unitLeft();

    LineDialogModel& m_model;
    QFont m_small;
    PictureEdit* m_formula = nullptr;
    PictureEdit* m_qty = nullptr;
    PictureEdit* m_unit = nullptr;
    PictureEdit* m_quantity = nullptr;
    QLabel* m_formulaName = nullptr;
    std::array<QLabel*, kSlots> m_codes{}, m_names{};
    std::array<PictureEdit*, kSlots> m_costs{}, m_targets{}, m_actuals{};
    TableBrowseModel* m_batchModel = nullptr;
    TableBrowse* m_batches = nullptr;
};

class BatchDialog : public KitDialog {
    Q_OBJECT
public:
    BatchDialog(QWidget* parent, const QFont& font, BatchDialogModel& model);

    PictureEdit* target(int slot) const { return m_targets[slot - 1]; }
    PictureEdit* actual(int slot) const { return m_actuals[slot - 1]; }
    void save();

private:
    BatchDialogModel& m_model;
    std::array<PictureEdit*, kSlots> m_targets{}, m_actuals{};
};

// DETEDIT(new): the line dialog on a new line of the current order or on
// the current DETAIL line, run modally. Afterwards WDATA is selected; the
// orders screen redisplays.
void runLineDialog(QWidget* parent, const QFont& font, bool isNew);
// BATEDIT on the current BATCHING record, after the batch editor's rights
// check; true when a batch was saved.
bool runBatchDialog(QWidget* parent, const QFont& font, const LineDialogModel& line);

}  // namespace mp

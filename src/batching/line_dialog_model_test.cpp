#include "batching/line_dialog_model.h"

#include <gtest/gtest.h>

#include <functional>

#include "batching/order_screen_model.h"
#include "batching/production_fixture.h"
#include "platform/runtime/cp874.h"

namespace mp {
namespace {

using production::number;
using production::table;
using production::text;

class LineDialogTest : public testing::ProductionTest {
protected:
    void SetUp() override {
        ProductionTest::SetUp();
        addFormula("T500", 500, 200, 300);
        addFormula("MORTAR", 1000, 100);
        addUnit("BAG", 50);
        addOrder();
    }
    // A line of 1600 kg of T500 on the current order, planned (4 batches) when asked.
    std::string t500Line(bool planned) {
        const std::string line = addLine("T500", 1600);
        if (planned) planBatches(true);
        return line;
    }
    // DETAIL on the line `key` of the current order.
    void standOn(const std::string& key) {
        ASSERT_TRUE(table("DETAIL")->seek(key));
        workAreas().select("DETAIL");
    }
    double stored(const char* field) { return number(table("DETAIL"), field); }
    int batchCount(const std::string& line) { return static_cast<int>(lineBatches(line).size()); }
};

// The dialog's values as it opens, and the read-only fields of a line that
// had batches.
TEST_F(LineDialogTest, OpensOnTheLineWithItsValuesAndTheBatchRangeFixed) {
    const std::string planned = t500Line(true);
    const std::string bare = t500Line(false);
    struct Case {
        const std::string* line;
        bool hadBatches;
        int batches;
    };
    for (const Case& c : {Case{&planned, true, 4}, Case{&bare, false, 0}}) {
        standOn(*c.line);
        LineDialogModel m(false);
        EXPECT_EQ(m.hadBatches(), c.hadBatches);
        EXPECT_EQ(Publics::instance().get("LDBATCH")->logical(), c.hadBatches);
        EXPECT_EQ(trim(m.entry().formula), "T500");
        EXPECT_EQ(m.entry().formulaName, fixedWidth("Formula T500", m.entry().formulaName.size()));
        EXPECT_DOUBLE_EQ(m.entry().quantity, 1600);
        EXPECT_DOUBLE_EQ(m.entry().perSlot[0].target, 640);
        EXPECT_EQ(m.batchKey(), *c.line);
        EXPECT_EQ(static_cast<int>(m.batches().size()), c.batches);
        for (LineField f : {LineField::Formula, LineField::Qty, LineField::Unit, LineField::Quantity})
            EXPECT_EQ(m.editable(f), !c.hadBatches);
        for (LineField f : {LineField::Cost, LineField::Target, LineField::Actual}) EXPECT_TRUE(m.editable(f));
        // The list keeps its range when DETAIL moves on to another line.
        standOn(*c.line == planned ? bare : planned);
        EXPECT_EQ(static_cast<int>(m.batches().size()), c.batches);
    }
    LineDialogModel fresh(true);
    EXPECT_FALSE(fresh.hadBatches());
    EXPECT_TRUE(fresh.batches().empty());
    EXPECT_EQ(fresh.batchKey(), "");
}

TEST_F(LineDialogTest, TheValuesAreProcessWideNamesWhileTheDialogIsOpen) {
    standOn(t500Line(false));
    {
        LineDialogModel m(false);
        EXPECT_EQ(trim(Publics::instance().get("CDFORMULA")->text()), "T500");
        EXPECT_DOUBLE_EQ(Publics::instance().get("CDTAR2")->number(), 960);
        ASSERT_EQ(Publics::instance().assign("CDACT3", Value(12.5)), Publics::Result::Ok);
        EXPECT_DOUBLE_EQ(m.entry().perSlot[2].actual, 12.5);
    }
    EXPECT_FALSE(Publics::instance().exists("CDFORMULA"));
}

// Target computation on leaving the fields (formula QTY 200 in slot 1).
TEST_F(LineDialogTest, TargetsFollowFormulaAmountAndUnit) {
    struct Case {
        const char* name;
        const char* formula;
        double qty;
        const char* unit;
        double quantity, target1;
    };
    const Case cases[] = {
        {"three bags of 500 kg", "T500", 3, "HALF", 1500, 600},
        {"1600 kg", "T500", 1600, "KG", 1600, 640},
        {"two tons", "T500", 2, "TON", 2000, 800},
        {"a unit not in UNIT gives no weight", "T500", 5, "NOPE", 0, 0},
        {"capacity 0 gives no targets", "ZERO", 100, "KG", 100, 0},
        {"a formula not in FORMULA gives no targets", "NOPE", 100, "KG", 100, 0},
    };
    addUnit("HALF", 500);
    addFormula("ZERO", 0, 200);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineDialogModel m(true);
        table("FORMULA")->seek(fixedWidth(c.formula, 10));
        if (!table("FORMULA")->found()) {
            table("FORMULA")->goBottom();
            table("FORMULA")->skip(1);
        }
        m.entry().formula = c.formula;
        m.formulaLeft();
        EXPECT_DOUBLE_EQ(m.entry().perSlot[0].target, 0);  // formula before amount: no weight yet
        m.entry().qty = c.qty;
        m.entry().unit = c.unit;
        m.amountOrUnitLeft();
        EXPECT_DOUBLE_EQ(m.entry().quantity, c.quantity);
        EXPECT_DOUBLE_EQ(m.entry().perSlot[0].target, c.target1);
        // A weight typed by hand changes neither the amount nor the targets.
        m.entry().quantity = 7;
        EXPECT_DOUBLE_EQ(m.entry().perSlot[0].target, c.target1);
        EXPECT_DOUBLE_EQ(m.entry().qty, c.qty);
    }
}

// Save, then the plan question, then close: the answer decides whether the
// next opening finds the fields read-only.
TEST_F(LineDialogTest, SaveAsksThePlanQuestionAndTheAnswerDecidesTheNextOpening) {
    for (bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "yes" : "no");
        LineDialogModel m(true);
        table("FORMULA")->seek(fixedWidth("T500", 10));
        m.entry().formula = "T500";
        m.formulaLeft();
        m.entry().qty = 1600;
        m.entry().unit = "KG";
        m.amountOrUnitLeft();
        m_operator.calls.clear();
        m_operator.answers = {yes};
        bool saved = false;
        EXPECT_TRUE(m.save(&saved));  // the dialog closes
        m.close();
        EXPECT_TRUE(saved);
        ASSERT_EQ(calls("yesNo"), 1);
        const std::string line = currentLineKey();
        EXPECT_EQ(batchCount(line), yes ? 4 : 0);
        EXPECT_EQ(workAreas().aliasOf(workAreas().selected()), "WDATA");
        standOn(line);
        LineDialogModel again(false);
        EXPECT_EQ(again.hadBatches(), yes);
        EXPECT_EQ(again.editable(LineField::Formula), !yes);
    }
}

TEST_F(LineDialogTest, AnIncompleteEntryWritesNothingAndTheDialogStillCloses) {
    const uint32_t before = table("DETAIL")->recordCount();
    LineDialogModel m(true);
    m.entry().formula = "T500";  // no amount, no unit
    bool saved = true;
    m_operator.answers = {true};
    EXPECT_TRUE(m.save(&saved));
    EXPECT_FALSE(saved);
    EXPECT_EQ(table("DETAIL")->recordCount(), before);
    EXPECT_EQ(calls("message"), 1);
    EXPECT_EQ(calls("yesNo"), 0);  // no stored line to plan
}

// A planned line keeps formula, amount, unit and weight: the save refuses any
// change of them with the system's message and writes nothing, while costs,
// targets and actuals are saved. A line without batches takes every change.
TEST_F(LineDialogTest, APlannedLineKeepsWhatItsBatchesWerePlannedFrom) {
    struct Case {
        const char* name;
        bool planned;
        std::function<void(LineEntry&)> change;
        bool saved;
    };
    const Case cases[] = {
        {"formula", true, [](LineEntry& e) { e.formula = "MORTAR"; }, false},
        {"amount", true, [](LineEntry& e) { e.qty = 1; }, false},
        {"unit", true, [](LineEntry& e) { e.unit = "TON"; }, false},
        {"weight", true, [](LineEntry& e) { e.quantity = 1; }, false},
        {"cost, target and actual", true,
         [](LineEntry& e) {
             e.perSlot[0].cost = 2.5;
             e.perSlot[0].target = 650;
             e.perSlot[1].actual = 3;
         },
         true},
        {"formula of a line without batches", false,
         [](LineEntry& e) {
             e.formula = "MORTAR";
             e.quantity = 1;
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string line = t500Line(c.planned);
        standOn(line);
        LineDialogModel m(false);
        c.change(m.entry());
        m_operator.calls.clear();
        bool saved = !c.saved;
        m.save(&saved);
        EXPECT_EQ(saved, c.saved);
        standOn(line);
        const std::string formula = production::trimmedText(table("DETAIL"), "FORMULA");
        if (c.saved) {
            EXPECT_EQ(formula, trim(m.entry().formula));
            EXPECT_DOUBLE_EQ(stored("QUANTITY"), m.entry().quantity);
            EXPECT_DOUBLE_EQ(stored("COST1"), m.entry().perSlot[0].cost);
            EXPECT_DOUBLE_EQ(stored("TARGET1"), m.entry().perSlot[0].target);
        } else {
            EXPECT_EQ(formula, "T500");
            EXPECT_DOUBLE_EQ(stored("QUANTITY"), 1600);
            EXPECT_DOUBLE_EQ(stored("QTY"), 1600);
            ASSERT_FALSE(m_operator.calls.empty());
            EXPECT_EQ(m_operator.calls[0].text, T("รายการนี้แบ่งการผสมแล้ว") + "\r\n" +
                                                    T("ไม่สามารถแก้ไขสูตรผสม จำนวนสั่ง หน่วยนับ หรือน้ำหนักรวมได้ !"));
            EXPECT_EQ(m_operator.calls[0].title, T("  ส่วนบันทึกรายการสั่งผสม"));
        }
        EXPECT_EQ(batchCount(line), c.planned ? 4 : 0);
    }
}

// The plan button plans the stored line; what the save would then refuse is
// no longer open for entry. The batches keep their targets when the line's
// target changes afterwards.
TEST_F(LineDialogTest, ThePlanButtonPlansTheStoredLineAndLocksItsPlannedFields) {
    const std::string line = t500Line(false);
    standOn(line);
    LineDialogModel m(false);
    EXPECT_TRUE(m.editable(LineField::Qty));
    m_operator.answers = {true};
    const PlanOutcome plan = m.plan();
    EXPECT_EQ(plan.result, PlanResult::Planned);
    EXPECT_EQ(plan.appended, 4);
    EXPECT_FALSE(m.editable(LineField::Qty));
    EXPECT_EQ(m.batches().size(), 4u);
    m.entry().perSlot[0].target = 1;
    bool saved = false;
    m.save(&saved);
    EXPECT_TRUE(saved);
    table("BATCHING")->seek(line + "0001");
    EXPECT_DOUBLE_EQ(number(table("BATCHING"), "TARGET1"), 200);
}

TEST_F(LineDialogTest, TheBatchListIsHeadedByTheMaterialNamesAsLoaded) {
    ASSERT_TRUE(appendRecord("RAWMAT", {{"CODE", "SAND"}, {"NAME", "Washed sand"}, {"COST", 1.0}}));
    standOn(t500Line(true));
    LineDialogModel m(false);
    const std::vector<std::string> headers = m.batchHeaders();
    ASSERT_EQ(headers.size(), 16u);
    EXPECT_EQ(headers[0], "Washed sand");
    EXPECT_EQ(headers[1], T("น้ำหนัก "));
    EXPECT_EQ(headers[2], "");  // STONE is not in RAWMAT
    m.entry().perSlot[0].name = "changed";
    EXPECT_EQ(m.batchHeaders()[0], "Washed sand");
}

// The batch dialog writes the batch it was opened on, whatever BATCHING
// stands on when it saves, and the correction reaches the line's sums at
// the next display.
TEST_F(LineDialogTest, TheBatchDialogWritesTheBatchItWasOpenedOn) {
    const std::string line = t500Line(true);
    standOn(line);
    LineDialogModel m(false);
    ASSERT_TRUE(table("BATCHING")->seek(line + "0002"));
    BatchDialogModel b(m);
    ASSERT_TRUE(b.valid());
    EXPECT_EQ(b.item(), "0002");
    EXPECT_EQ(trim(b.formula()), "T500");
    EXPECT_DOUBLE_EQ(b.capacity(), 500);
    EXPECT_EQ(trim(b.material(1)), "SAND");
    EXPECT_DOUBLE_EQ(b.targets()[0], 200);
    b.actuals()[0] = 199.5;
    b.targets()[1] = 301;
    table("BATCHING")->seek(line + "0004");  // the list moved on meanwhile
    ASSERT_TRUE(b.save());
    EXPECT_EQ(workAreas().aliasOf(workAreas().selected()), "DETAIL");
    struct Row {
        const char* item;
        double target2, actual1;
    };
    for (const Row& r : {Row{"0002", 301, 199.5}, Row{"0004", 60, 0}}) {
        ASSERT_TRUE(table("BATCHING")->seek(line + r.item));
        EXPECT_DOUBLE_EQ(number(table("BATCHING"), "TARGET2"), r.target2) << r.item;
        EXPECT_DOUBLE_EQ(number(table("BATCHING"), "ACTUAL1"), r.actual1) << r.item;
        EXPECT_EQ(text(table("BATCHING"), "STAT"), "0");
    }
    m.close();
    OrderScreenModel screen(5);
    screen.display();
    standOn(line);
    EXPECT_DOUBLE_EQ(stored("ACTUAL1"), 199.5);
}

TEST_F(LineDialogTest, TheBatchDialogRefusesAWeightTooWideAndWritesNothing) {
    const std::string line = t500Line(true);
    standOn(line);
    LineDialogModel m(false);
    ASSERT_TRUE(table("BATCHING")->seek(line + "0001"));
    BatchDialogModel b(m);
    b.actuals()[0] = 5;
    b.targets()[7] = 1e9;
    EXPECT_FALSE(b.save());
    EXPECT_EQ(calls("message"), 1);
    ASSERT_TRUE(table("BATCHING")->seek(line + "0001"));
    EXPECT_DOUBLE_EQ(number(table("BATCHING"), "ACTUAL1"), 0);
}

// The display cannot fail halfway: a sum too wide for its field is reported
// once, the other lines are still kept, and the texts and buttons are set.
TEST_F(LineDialogTest, TheDisplayReportsASumTooWideOnceAndFinishes) {
    const std::string wide = t500Line(true);
    const std::string plain = t500Line(true);
    for (const char* item : {"0001", "0002", "0003"}) {
        ASSERT_TRUE(table("BATCHING")->seek(wide + item));
        ASSERT_TRUE(production::writeCurrent(table("BATCHING"), {{"ACTUAL1", 9000000.0}, {"ACTUAL2", 9000000.0}}));
    }
    ASSERT_TRUE(table("BATCHING")->seek(plain + "0001"));
    ASSERT_TRUE(production::writeCurrent(table("BATCHING"), {{"ACTUAL1", 42.0}}));
    m_handler.errors.clear();
    OrderScreenModel screen(5);
    screen.display();
    EXPECT_TRUE(screen.displayReported());
    ASSERT_EQ(m_handler.errors.size(), 1u);
    EXPECT_EQ(m_handler.errors[0].genCode, gen::kDataWidth);
    EXPECT_EQ(screen.statusText(), T("2 รายการ"));
    EXPECT_EQ(screen.positionText(), "1 / 1");
    EXPECT_TRUE(screen.enabled(OrderButton::Mix));
    standOn(plain);
    EXPECT_DOUBLE_EQ(stored("ACTUAL1"), 42);
    screen.display();
    EXPECT_EQ(m_handler.errors.size(), 2u);  // once per display
}

}  // namespace
}  // namespace mp

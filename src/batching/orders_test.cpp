/*
 * Exercises the orders screen model and the order and line functions against the scratch site that
 * ProductionTest prepares. Each test puts formulas, orders, lines and batches in place with
 * fixture helpers. It then drives OrderScreenModel or the free functions (FORSAVE, DETDEL,
 * PDELETE, the mark and lookup calls) and checks WDATA, DETAIL, BATCHING and the CONSEC counter
 * directly. m_operator records every message and question with its kind, text and title, and
 * replies from the answers the test queues. The cursors are shared: findLine, moveOrder and seek
 * leave the current record that the next write or check acts on, so the order of calls inside a
 * test matters.
 */
#include "batching/orders.h"

#include <gtest/gtest.h>

#include <functional>

#include "batching/batch_plan.h"
#include "batching/order_screen_model.h"
#include "batching/production_fixture.h"
#include "platform/runtime/cp874.h"

namespace mp {
namespace {

using production::number;
using production::table;
using production::text;
using B = OrderButton;

class OrdersTest : public testing::ProductionTest {
protected:
    // Reads CSNO from the first record of CONSEC, opened on its own from its file rather than
    // taken from the work areas.
    double counter() {
        xbase::Table* t = xbase::Table::open(pathOf("CONSEC")).release();
        // `own` takes ownership, so the table is destroyed when the helper returns; `t` is only a
        // raw alias used below.
        std::unique_ptr<xbase::Table> own(t);
        t->goTo(1);
        return t->value("CSNO").number();
    }
    // A planned line of 1000 kg (two batches of 500) on the current order.
    std::string plannedLine() {
        const std::string line = addLine("F1", 1000);
        // With F1's capacity of 500, the 1000 kg line is planned into the two batches whose keys
        // end in 0001 and 0002, which setBatchActual seeks.
        planBatches(true);
        return line;
    }
    void setBatchActual(const std::string& line, const char* item, double kg) {
        // A batch key is the line key followed by the four-character batch item. An ASSERT failing
        // inside this void helper returns only from the helper, so the calling test goes on.
        table("BATCHING")->seek(line + item);
        ASSERT_TRUE(production::writeCurrent(table("BATCHING"), {{"ACTUAL1", kg}}));
    }
};

TEST_F(OrdersTest, ButtonsByStateAndRightsLevel) {
    // One case is a rights level, whether an order exists and whether it is marked, together with
    // the subset of the five state-dependent buttons expected on.
    struct Case {
        int level;
        bool orderExists, marked;
        std::vector<B> on;  // of New, Edit, Delete, Mix, Print
    };
    // Rights grow with the level. Level 2 gives only Mix and Print, level 4 adds Edit, level 5
    // adds Delete. A marked order leaves only New, plus Delete at level 5.
    const Case cases[] = {
        {3, false, false, {B::New}},
        {6, false, false, {B::New}},
        {0, true, false, {}},
        {1, true, false, {}},
        {2, true, false, {B::Mix, B::Print}},
        {3, true, false, {B::New, B::Mix, B::Print}},
        {4, true, false, {B::New, B::Edit, B::Mix, B::Print}},
        {5, true, false, {B::New, B::Edit, B::Delete, B::Mix, B::Print}},
        {5, true, true, {B::New, B::Delete}},
        {4, true, true, {B::New}},
    };
    addFormula("F1", 500, 200);
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + (c.orderExists ? " order" : " empty") +
                     (c.marked ? " marked" : ""));
        ASSERT_TRUE(openProductionTables());
        // The order is added once, by the first case that needs one, and the later cases reuse it.
        if (c.orderExists && table("WDATA")->recordCount() == 0) addOrder();
        if (c.orderExists) {
            moveOrder(3);
            // markOrder is called for every case with an order, also with false, so a mark left by
            // an earlier case never leaks into the next one.
            markOrder(c.marked);
        }
        OrderScreenModel model(c.level);
        ASSERT_TRUE(model.open());
        for (B b : {B::New, B::Edit, B::Delete, B::Mix, B::Print}) {
            // Every one of the five buttons is checked both ways, so a button that is wrongly on
            // fails as well as one that is wrongly off.
            const bool expected = std::find(c.on.begin(), c.on.end(), b) != c.on.end();
            EXPECT_EQ(model.enabled(b), expected) << "button " << static_cast<int>(b);
        }
        // Navigation, search, exit and the line buttons are on in every case, whatever the level
        // or state.
        for (B b : {B::First, B::Previous, B::Next, B::Last, B::Search, B::Exit, B::AddLine, B::DeleteLine, B::Zero})
            EXPECT_TRUE(model.enabled(b));
        // Save and Cancel stay off while no entry is in progress.
        EXPECT_FALSE(model.enabled(B::Save));
        EXPECT_FALSE(model.enabled(B::Cancel));
        if (!c.orderExists) {
            EXPECT_EQ(model.positionText(), T("เพิ่มข้อมูลใหม่"));
            EXPECT_EQ(model.statusText(), T("0 รายการ"));
        } else if (c.marked) {
            EXPECT_EQ(model.statusText(), T("สั่งลบ"));
        }
    }
}

TEST_F(OrdersTest, NewOrderAdvancesTheCounterCancelDoesNot) {
    OrderScreenModel model(6);
    ASSERT_TRUE(model.open());
    // On an empty counter, beginNew proposes 0000000001 and enters step 1. In that step Company is
    // editable and Number is not, Save is on, New is off and the screen refuses to close.
    model.beginNew();
    EXPECT_EQ(model.step(), 1);
    EXPECT_EQ(model.entry().number, "0000000001");
    EXPECT_TRUE(model.enabled(OrderField::Company));
    EXPECT_FALSE(model.enabled(OrderField::Number));
    EXPECT_TRUE(model.enabled(B::Save));
    EXPECT_FALSE(model.enabled(B::New));
    EXPECT_FALSE(model.canClose());
    model.cancel();
    EXPECT_EQ(model.step(), 0);
    // Cancelling leaves the counter at 1 and writes no order.
    EXPECT_EQ(counter(), 1);
    EXPECT_EQ(table("WDATA")->recordCount(), 0u);

    model.beginNew();
    EXPECT_FALSE(model.save());  // no company: incomplete, nothing written, still entering
    EXPECT_EQ(model.step(), 1);
    // The refusal reaches the operator as exactly one message.
    EXPECT_EQ(calls("message"), 1);
    EXPECT_EQ(table("WDATA")->recordCount(), 0u);
    model.entry().company = "c1";
    model.entry().number = "0000000041";  // typed over the proposal
    ASSERT_TRUE(model.save());
    // Saving the typed 41 sets the counter to 42, one past the number actually saved rather than
    // past the proposal.
    EXPECT_EQ(counter(), 42);
    EXPECT_EQ(model.step(), 0);
    // The company is stored upper-cased and padded to a width of ten. STAFF holds the user ADMIN
    // set by the fixture, padded to six.
    EXPECT_EQ(text(table("WDATA"), "COMPANY"), "C1        ");
    EXPECT_EQ(text(table("WDATA"), "STAFF"), "ADMIN ");
    EXPECT_EQ(model.positionText(), "1 / 1");
    // Editing keeps the counter and the key.
    const std::string key = currentOrderKey();
    ASSERT_TRUE(model.beginEdit());
    // Unlike a new entry, an edit makes Number editable.
    EXPECT_TRUE(model.enabled(OrderField::Number));
    model.entry().remark1 = "R";
    ASSERT_TRUE(model.save());
    EXPECT_EQ(counter(), 42);
    EXPECT_EQ(currentOrderKey(), key);
}

TEST_F(OrdersTest, CancellingANewOrderReturnsToTheOrderShownBefore) {
    addOrder("0000000001", Date::fromYmd(2026, 3, 1));
    addOrder("0000000002", Date::fromYmd(2026, 3, 2));
    OrderScreenModel model(6);
    ASSERT_TRUE(model.open());
    model.move(4);
    ASSERT_EQ(model.entry().number, "0000000001");
    // Two saved orders make the proposal 0000000003.
    model.beginNew();
    EXPECT_EQ(model.positionText(), T("เพิ่มข้อมูลใหม่"));
    EXPECT_EQ(model.entry().number, "0000000003");
    // Cancel goes back to the order shown before the entry (0000000001 at 1 / 2), not to the
    // latest.
    model.cancel();
    EXPECT_EQ(model.entry().number, "0000000001");
    EXPECT_EQ(model.positionText(), "1 / 2");
    EXPECT_EQ(counter(), 3);  // read when entry began, never advanced
}

// Each refusal and each question of the orders and their lines, in the
// system's own words and titles. The operator answers every question no, so
// nothing changes.
TEST_F(OrdersTest, TheOperatorIsToldInTheSystemsOwnWords) {
    addFormula("F1", 500, 200);
    addOrder();
    addLine("F1", 1000);
    OrderScreenModel model(6);
    ASSERT_TRUE(model.open());
    // Expected prompts are compared byte for byte, so the leading blanks of titles and the CRLF
    // inside the line refusal are part of what must match.
    const std::string confirm = T("  กรุณายืนยันการทำงาน");
    const std::string orderTitle = T("  ส่วนบันทึกข้อมูลการทำงาน");
    const std::string lineIncomplete = T("ข้อมูลไม่ครบถ้วน") + "\r\n" + T("ไม่สามารถบันทึกได้ !");
    const std::string lineTitle = T("  ส่วนบันทึกรายการสั่งผสม");
    // Builds a complete new line (F1, 2 KG, weight 2), lets `spoil` clear one required field, and
    // expects FORSAVE to refuse it.
    auto incompleteLine = [](void (*spoil)(LineEntry&)) {
        LineEntry e = loadLine(true);
        e.formula = "F1";
        e.qty = 2;
        e.unit = "KG";
        e.quantity = 2;
        spoil(e);
        EXPECT_FALSE(FORSAVE(true, e));
    };
    struct Case {
        const char* what;
        std::function<void()> act;
        const char* kind;
        std::string text, title;
    };
    // Each case is an action and the single operator call it must cause: its kind (message or
    // yesNo), text and title. The cases run in this order and share the order and its line.
    const Case cases[] = {
        {"new order without a company",
         [&] {
             model.beginNew();
             EXPECT_FALSE(model.save());
             model.cancel();
         },
         "message", T("บันทึกข้อมูลไม่ครบถ้วน"), orderTitle},
        {"marking the order", [&] { EXPECT_FALSE(model.deleteOrRestore()); }, "yesNo",
         T("สั่งทำเครื่องหมายลบข้อมูลนี้"), confirm},
        {"restoring a marked order",
         [&] {
             // The order is marked directly and redisplayed; calls are cleared again so only the
             // question from deleteOrRestore is counted.
             ASSERT_TRUE(markOrder(true));
             model.display();
             m_operator.calls.clear();
             EXPECT_FALSE(model.deleteOrRestore());
         },
         "yesNo", T("ยกเลิกการสั่งลบข้อมูลนี้"), confirm},
        {"editing a marked order", [&] { EXPECT_FALSE(model.beginEdit()); }, "message", T("ข้อมูลนี้ถูกสั่งลบ"), ""},
        {"restoring a marked line",
         [&] {
             // The order marked in the previous case is still marked because every question is
             // answered no, and this case expects DETDEL to ask to restore the line.
             ASSERT_TRUE(findLine("1"));
             EXPECT_FALSE(DETDEL());
         },
         "yesNo", T("คุณต้องการยกเลิกการลบรายการนี้ ?"), orderTitle},
        {"marking a line",
         [&] {
             // The order mark is cleared first; this case then expects DETDEL to ask to mark the
             // line.
             ASSERT_TRUE(markOrder(false));
             ASSERT_TRUE(findLine("1"));
             m_operator.calls.clear();
             EXPECT_FALSE(DETDEL());
         },
         "yesNo", T("คุณต้องการสั่งลบรายการนี้ ?"), orderTitle},
        {"line without a formula", [&] { incompleteLine([](LineEntry& e) { e.formula = "  "; }); }, "message",
         lineIncomplete, lineTitle},
        {"line without an amount", [&] { incompleteLine([](LineEntry& e) { e.qty = 0; }); }, "message",
         lineIncomplete, lineTitle},
        {"line without a unit", [&] { incompleteLine([](LineEntry& e) { e.unit.clear(); }); }, "message",
         lineIncomplete, lineTitle},
        {"line without a weight", [&] { incompleteLine([](LineEntry& e) { e.quantity = 0; }); }, "message",
         lineIncomplete, lineTitle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_operator.calls.clear();
        // With no queued answers, every question in these cases is answered no.
        m_operator.answers.clear();
        c.act();
        // Exactly one call per action: a second prompt or a silent refusal both fail here.
        ASSERT_EQ(m_operator.calls.size(), 1u);
        EXPECT_EQ(m_operator.calls[0].kind, c.kind);
        // On failure, the stored bytes are also printed converted from cp874 to UTF-8 so they can
        // be read.
        EXPECT_EQ(m_operator.calls[0].text, c.text) << cp874ToUtf8(m_operator.calls[0].text);
        EXPECT_EQ(m_operator.calls[0].title, c.title) << cp874ToUtf8(m_operator.calls[0].title);
    }
    // After every refusal and every no, the one order and its one line are still all there is.
    EXPECT_EQ(table("WDATA")->recordCount(), 1u);
    EXPECT_EQ(table("DETAIL")->recordCount(), 1u);
}

TEST_F(OrdersTest, NavigationStopsAtBothEnds) {
    addOrder("0000000001", Date::fromYmd(2026, 3, 1));
    addOrder("0000000002", Date::fromYmd(2026, 3, 2));
    OrderScreenModel model(6);
    ASSERT_TRUE(model.open());
    EXPECT_EQ(model.entry().number, "0000000002");  // opens on the latest
    model.move(1);
    EXPECT_EQ(model.entry().number, "0000000002");
    model.move(4);
    model.move(2);
    EXPECT_EQ(model.entry().number, "0000000001");
    EXPECT_EQ(model.positionText(), "1 / 2");
    // A successful search makes the found order current; a failed one leaves the current order
    // shown.
    EXPECT_TRUE(model.search("0000000002"));
    EXPECT_EQ(model.entry().number, "0000000002");
    EXPECT_FALSE(model.search("no such text"));
    EXPECT_EQ(model.entry().number, "0000000002");
}

TEST_F(OrdersTest, UpkeepOfDatesAndActualSums) {
    addFormula("F1", 500, 200);
    addOrder();
    const std::string planned = plannedLine();
    const std::string bare = addLine("F1", 300);
    setBatchActual(planned, "0001", 199.5);
    setBatchActual(planned, "0002", 201.25);
    // A stored actual on a line without batches is replaced by 0.
    ASSERT_TRUE(findLine("2"));
    ASSERT_TRUE(production::writeCurrent(table("DETAIL"), {{"ACTUAL1", 55.0}}));
    // A marked batch no longer counts.
    table("BATCHING")->seek(planned + "0002");
    production::setMark(table("BATCHING"), true);
    // The order's date changes.
    moveOrder(3);
    OrderHeader h = readOrderHeader();
    h.date = Date::fromYmd(2026, 4, 1);
    // The header is saved as an existing order (false), so its new date is what upkeep must carry
    // to lines and batches.
    ASSERT_EQ(saveOrderHeader(false, h), SaveOrderResult::Saved);

    // Upkeep reports 2 here, the order's two lines.
    EXPECT_EQ(upkeepOrderLines(), 2);
    struct Expect {
        const char* place;
        double actual1;
    };
    for (const Expect& e : {Expect{"1", 199.5}, Expect{"2", 0}}) {
        ASSERT_TRUE(findLine(e.place));
        EXPECT_DOUBLE_EQ(number(table("DETAIL"), "ACTUAL1"), e.actual1) << "line " << e.place;
        EXPECT_EQ(production::date(table("DETAIL"), "DOC_DATE"), h.date);
    }
    // lineBatches also yields the marked batch 0002, so the date check covers marked batches too.
    for (uint32_t rec : lineBatches(planned)) {
        table("BATCHING")->goTo(rec);
        EXPECT_EQ(production::date(table("BATCHING"), "DOC_DATE"), h.date);
    }
    (void)bare;
}

TEST_F(OrdersTest, MarkAndRestoreAnOrderWithLinesMarkedOneByOne) {
    addFormula("F1", 500, 200);
    addOrder();
    const std::string first = plannedLine();
    const std::string second = plannedLine();
    ASSERT_TRUE(findLine("1"));
    m_operator.answers = {true};
    ASSERT_TRUE(DETDEL());  // the first line alone, with its batches
    ASSERT_TRUE(findLine("1"));
    EXPECT_TRUE(table("DETAIL")->deleted());
    moveOrder(3);
    // Two yeses: one for the mark and one for the restore.
    m_operator.answers = {true, true};
    ASSERT_TRUE(PDELETE());
    EXPECT_TRUE(table("WDATA")->deleted());
    ASSERT_TRUE(PDELETE());  // restore
    EXPECT_FALSE(table("WDATA")->deleted());
    // Restoring the order brings back both lines and all their batches, including the first line
    // that had been marked on its own.
    for (const std::string& line : {first, second}) {
        table("DETAIL")->seek(line);
        EXPECT_FALSE(table("DETAIL")->deleted());
        for (uint32_t rec : lineBatches(line)) {
            table("BATCHING")->goTo(rec);
            EXPECT_FALSE(table("BATCHING")->deleted());
        }
    }
    // A no leaves the order unmarked and PDELETE reports false.
    m_operator.answers = {false};
    EXPECT_FALSE(PDELETE());
    EXPECT_FALSE(table("WDATA")->deleted());
}

// A mark or a restore asked by name never toggles the other way: asking to
// mark a marked order (or line) must leave it marked, without a question.
TEST_F(OrdersTest, MarkOrRestoreAskedByNameIsRefusedWhenAlreadySo) {
    addFormula("F1", 500, 200);
    addOrder();
    plannedLine();
    struct Case {
        const char* what;
        bool line;
        bool mark;
        MarkOutcome outcome;
        bool markedAfter;
    };
    // Cases run in sequence on the same line and order; each one expects the state the previous
    // case left.
    const Case cases[] = {
        {"restore a line that is not marked", true, false, MarkOutcome::NotMarked, false},
        {"mark the line", true, true, MarkOutcome::Changed, true},
        {"mark the marked line", true, true, MarkOutcome::AlreadyMarked, true},
        {"restore the line", true, false, MarkOutcome::Changed, false},
        {"restore an order that is not marked", false, false, MarkOutcome::NotMarked, false},
        {"mark the order", false, true, MarkOutcome::Changed, true},
        {"mark the marked order", false, true, MarkOutcome::AlreadyMarked, true},
        {"restore the order", false, false, MarkOutcome::Changed, false},
    };
    for (const Case& c : cases) {
        moveOrder(3);
        if (c.line) ASSERT_TRUE(findLine("1")) << c.what;
        m_operator.calls.clear();
        m_operator.answers = {true};
        // A yes is queued for each case, but only a Changed outcome may use it; the other outcomes
        // must leave the calls empty.
        EXPECT_EQ(c.line ? markLineAsAsked(c.mark) : markOrderAsAsked(c.mark), c.outcome) << c.what;
        EXPECT_EQ(table(c.line ? "DETAIL" : "WDATA")->deleted(), c.markedAfter) << c.what;
        if (c.outcome != MarkOutcome::Changed) EXPECT_TRUE(m_operator.calls.empty()) << c.what;
    }
}

TEST_F(OrdersTest, FindsOrdersByNumberOrKey) {
    // `a` keeps the full stored key of order 7. Two orders share number 8.
    const std::string a = addOrder("0000000007");
    addOrder("0000000008");
    addOrder("0000000008");
    struct Case {
        std::string arg;
        OrderLookup expected;
    };
    // A number may be given without its leading zeros: "7" and "0000000007" both find order 7. "8"
    // matches two orders and "9" matches none. The key itself, padded or trimmed, also finds order
    // 7.
    const Case cases[] = {{"7", OrderLookup::Found},          {"0000000007", OrderLookup::Found},
                          {"8", OrderLookup::Ambiguous},      {"9", OrderLookup::NotFound},
                          {trim(a), OrderLookup::Found}, {a, OrderLookup::Found}};
    for (const Case& c : cases) {
        EXPECT_EQ(findOrder(c.arg), c.expected) << c.arg;
        if (c.expected == OrderLookup::Found) {
            // After each Found lookup, the current order must be order 7.
            EXPECT_EQ(currentOrderKey(), a) << c.arg;
        }
    }
}

TEST_F(OrdersTest, LineTargetsFromFormulaAmountAndUnit) {
    struct Case {
        double capacity, qty1, amount;
        const char* unit;
        double quantity, target1;
    };
    // With a 500 kg capacity and 200 kg in slot 1, 3 HALF of 500 kg gives a weight of 1500 and a
    // target of 1500 / 500 × 200 = 600. A capacity of 0 leaves the target at 0, and the unknown
    // unit NONE gives weight 0 and target 0.
    const Case cases[] = {
        {500, 200, 3, "HALF", 1500, 600},
        {0, 200, 3, "HALF", 1500, 0},
        {500, 200, 3, "NONE", 0, 0},
    };
    addUnit("HALF", 500);
    int n = 0;
    for (const Case& c : cases) {
        // Codes X1, X2 and X3 keep each case's formula separate.
        const std::string code = "X" + std::to_string(++n);
        addFormula(code, c.capacity, c.qty1);
        // CHGFOR takes the formula the FORMULA table stands on, so the table is first positioned
        // on the code padded to ten characters.
        ASSERT_TRUE(table("FORMULA")->seek(fixedWidth(code, 10)));
        LineEntry e;
        CHGFOR(e);
        e.qty = c.amount;
        e.unit = c.unit;
        // CHGUNIT derives the weight and the slot targets from the amount and the unit.
        CHGUNIT(e);
        EXPECT_DOUBLE_EQ(e.quantity, c.quantity);
        EXPECT_DOUBLE_EQ(e.perSlot[0].target, c.target1);
    }
}

TEST_F(OrdersTest, IncompleteLineIsRefusedAndWritesNothing) {
    addFormula("F1", 500, 200);
    addOrder();
    LineEntry e = loadLine(true);
    e.formula = "F1";
    e.unit = "KG";
    // An amount of 0 is the one missing field here.
    e.qty = 0;
    EXPECT_FALSE(FORSAVE(true, e));
    EXPECT_EQ(table("DETAIL")->recordCount(), 0u);
    ASSERT_EQ(calls("message"), 1);
    EXPECT_EQ(m_operator.calls.back().title, T("  ส่วนบันทึกรายการสั่งผสม"));
}

// A planned line: a changed target reaches no batch; marking the line marks
// its batches, and restoring it brings back every batch, also one that had
// been marked on its own before.
TEST_F(OrdersTest, PlannedLineChangedMarkedAndRestored) {
    addFormula("F1", 500, 200);
    addOrder();
    const std::string line = plannedLine();
    ASSERT_TRUE(findLine("1"));
    LineEntry e = loadLine(false);
    e.perSlot[0].target = 999;
    // The changed target is saved on the line only.
    ASSERT_TRUE(FORSAVE(false, e));
    EXPECT_DOUBLE_EQ(number(table("DETAIL"), "TARGET1"), 999);
    // Lists TARGET1 and the mark of every batch of the line, marked ones included.
    auto batchStates = [&] {
        std::vector<std::pair<double, bool>> out;  // TARGET1, marked
        for (uint32_t rec : lineBatches(line)) {
            table("BATCHING")->goTo(rec);
            out.emplace_back(number(table("BATCHING"), "TARGET1"), table("BATCHING")->deleted());
        }
        return out;
    };
    using States = std::vector<std::pair<double, bool>>;
    // The batches keep the 200 kg set at planning; the line's 999 does not reach them.
    EXPECT_EQ(batchStates(), (States{{200, false}, {200, false}}));

    table("BATCHING")->seek(line + "0002");
    // Batch 0002 is marked on its own before the line is marked.
    ASSERT_TRUE(production::setMark(table("BATCHING"), true));
    // Two yeses: one for marking the line and one for restoring it.
    m_operator.answers = {true, true};
    ASSERT_TRUE(findLine("1"));
    ASSERT_TRUE(DETDEL());  // mark the line
    ASSERT_TRUE(findLine("1"));
    EXPECT_TRUE(table("DETAIL")->deleted());
    EXPECT_EQ(batchStates(), (States{{200, true}, {200, true}}));
    ASSERT_TRUE(findLine("1"));
    ASSERT_TRUE(DETDEL());  // restore it
    ASSERT_TRUE(findLine("1"));
    EXPECT_FALSE(table("DETAIL")->deleted());
    // Restoring the line clears every batch mark, including the one set on its own before.
    EXPECT_EQ(batchStates(), (States{{200, false}, {200, false}}));
}

TEST_F(OrdersTest, LineWithBatchesIsReadOnlyWhenOpenedAgain) {
    addFormula("F1", 500, 200);
    addOrder();
    addLine("F1", 1000);
    // A line is seen as having had batches only after batches are planned for it.
    EXPECT_FALSE(loadLine(false).hadBatches);
    planBatches(true);
    ASSERT_TRUE(findLine("1"));
    EXPECT_TRUE(loadLine(false).hadBatches);
}

}  // namespace
}  // namespace mp

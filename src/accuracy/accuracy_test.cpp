// Weighing accuracy on a scratch site with known weighings: which slots
// count, the figures per material and per slot, tolerances with and without
// their kilogram minimum, and the filters by date, formula and order.

#include "accuracy/accuracy.h"

#include <gmock/gmock.h>

#include "batching/batch_plan.h"
#include "batching/production_fixture.h"
#include "platform/runtime/files.h"

namespace mp::testing {
namespace {

using accuracy::Figures;
using accuracy::Weighing;

class AccuracyTest : public ProductionTest {
protected:
    // A batch of `line` with the given targets and actuals of slots 1 and 2,
    // weighed on `day` of March 2026 unless `stat` says it is only planned.
    void addBatch(const std::string& line, const std::string& item, double t1, double a1, double t2, double a2,
                  int day = 14, const char* stat = "2", bool deleted = false) {
        ASSERT_TRUE(appendRecord("BATCHING", {{"INDENT", line.substr(0, 24)},
                                              {"INDENT2", line.substr(24)},
                                              {"ITEM", item},
                                              {"DATE", Date::fromYmd(2026, 3, day)},
                                              {"TIME", "09:00:00"},
                                              {"STAT", stat},
                                              {"TARGET1", t1},
                                              {"ACTUAL1", a1},
                                              {"TARGET2", t2},
                                              {"ACTUAL2", a2}}));
        if (deleted) {
            ASSERT_TRUE(production::setMark(production::table("BATCHING"), true));
        }
    }
    // One order with a line of formula F1 (SAND, STONE) and one of F2.
    void SetUp() override {
        ProductionTest::SetUp();
        addFormula("F1", 1000, 600, 400);
        addFormula("F2", 1000, 500, 500);
        addOrder("0000000001");
        m_line1 = addLine("F1", 1000);
        m_line2 = addLine("F2", 1000);
        addOrder("0000000002", Date::fromYmd(2026, 3, 15));
        m_line3 = addLine("F1", 1000);
    }
    std::vector<Weighing> collect(const accuracy::Query& q = {}) {
        std::vector<Weighing> w;
        EXPECT_EQ(accuracy::collect(q, w), accuracy::Outcome::Done);
        return w;
    }
    static const Figures* material(const accuracy::Result& r, const std::string& code) {
        for (const Figures& f : r.byMaterial)
            if (f.material == code) return &f;
        return nullptr;
    }
    std::string m_line1, m_line2, m_line3;
};

TEST_F(AccuracyTest, OnlyWeighedSlotsOfLiveBatchesWithATargetCount) {
    addBatch(m_line1, "0001", 600, 606, 400, 396);                 // both slots
    addBatch(m_line1, "0002", 600, 0, 400, 0, 14, "0");            // planned only: nothing
    addBatch(m_line1, "0003", 600, 0, 400, 401, 14, "0");          // slot 2 recorded before the status
    addBatch(m_line1, "0004", 600, 610, 400, 390, 14, "2", true);  // marked deleted
    addBatch(m_line1, "0005", 0, 3, 400, 0, 14, "2");              // slot 1 without a target; slot 2 weighed to 0
    std::vector<std::string> seen;
    for (const Weighing& x : collect()) seen.push_back(x.item + "/" + std::to_string(x.slot) + "/" + x.material);
    EXPECT_THAT(seen, ::testing::ElementsAre("0001/1/SAND", "0001/2/STONE", "0003/2/STONE", "0005/2/STONE"));
}

TEST_F(AccuracyTest, FiguresPerMaterialAndPerSlot) {
    // SAND: errors +6 (F1), -4 (F1), +10 (F2); STONE: -4, +2 (F1), -10 (F2).
    addBatch(m_line1, "0001", 600, 606, 400, 396);
    addBatch(m_line1, "0002", 600, 596, 400, 402);
    addBatch(m_line2, "0001", 500, 510, 500, 490);
    const accuracy::Result r = accuracy::summarise(collect(), accuracy::Tolerances{});
    const Figures* sand = material(r, "SAND");
    ASSERT_NE(sand, nullptr);
    EXPECT_EQ(sand->weighings, 3);
    EXPECT_DOUBLE_EQ(sand->targetKg, 1700);
    EXPECT_DOUBLE_EQ(sand->actualKg, 1712);
    EXPECT_DOUBLE_EQ(sand->meanErrorKg, 4);
    EXPECT_NEAR(sand->meanErrorPercent, (1.0 - 4.0 / 6 + 2.0) / 3, 1e-9);
    EXPECT_NEAR(sand->sdKg, std::sqrt((4.0 + 64 + 36) / 2), 1e-9);
    EXPECT_DOUBLE_EQ(sand->maxErrorKg, 10);
    // 2 % of 600 is 12, of 500 is 10: all three within.
    EXPECT_DOUBLE_EQ(sand->withinPercent, 100);
    const Figures* stone = material(r, "STONE");
    ASSERT_NE(stone, nullptr);
    EXPECT_DOUBLE_EQ(stone->maxErrorKg, -10);  // the largest size keeps its sign
    // 2 % of 400 is 8 and of 500 is 10: every STONE weighing is within.
    EXPECT_DOUBLE_EQ(stone->withinPercent, 100);
    ASSERT_EQ(r.bySlot.size(), 4u);  // F1/1, F1/2, F2/1, F2/2
    EXPECT_EQ(r.bySlot[0].formula, "F1");
    EXPECT_EQ(r.bySlot[0].slot, 1);
    EXPECT_EQ(r.bySlot[0].weighings, 2);
    EXPECT_DOUBLE_EQ(r.bySlot[0].meanErrorKg, 1);
    EXPECT_EQ(r.bySlot[3].formula, "F2");
    EXPECT_DOUBLE_EQ(r.bySlot[3].maxErrorKg, -10);
}

TEST(AccuracyTolerance, PercentWithItsKilogramMinimum) {
    accuracy::Tolerances t;
    t.defaultPercent = 2;
    t.minKg = 0.5;
    t.percentByMaterial["CEMENT"] = 1;
    struct Case {
        const char* material;
        double target, actual;
        bool within;
    } cases[] = {
        {"SAND", 1000, 1020, true},     // 2 % of 1000 is 20
        {"SAND", 1000, 979.9, false},
        {"CEMENT", 300, 303, true},     // its own 1 %
        {"CEMENT", 300, 303.5, false},
        {"cement ", 300, 303.5, false}, // codes match trimmed and case-blind
        {"ADMIX", 2, 2.5, true},        // 2 % of 2 kg would be 0.04 kg: the minimum 0.5 holds
        {"ADMIX", 2, 2.51, false},
        {"ADMIX", 2, 1.5, true},
    };
    for (const Case& c : cases) {
        Weighing w;
        w.material = c.material;
        w.target = c.target;
        w.actual = c.actual;
        EXPECT_EQ(accuracy::within(w, t), c.within) << c.material << " " << c.target << " -> " << c.actual;
    }
    t.minKg = 0;
    Weighing small;
    small.material = "ADMIX";
    small.target = 2;
    small.actual = 2.1;
    EXPECT_FALSE(accuracy::within(small, t)) << "without the minimum 2 % of 2 kg is 0.04 kg";
}

TEST_F(AccuracyTest, FiltersByDateFormulaAndOrder) {
    addBatch(m_line1, "0001", 600, 606, 400, 396, 14);
    addBatch(m_line1, "0002", 600, 606, 400, 396, 20);
    addBatch(m_line2, "0001", 500, 510, 500, 490, 16);
    addBatch(m_line3, "0001", 600, 601, 400, 399, 18);
    struct Case {
        const char* what;
        accuracy::Query q;
        size_t weighings;
    } cases[] = {
        {"everything", {}, 8},
        {"from the 15th", {Date::fromYmd(2026, 3, 15), {}, "", ""}, 6},
        {"up to the 16th", {{}, Date::fromYmd(2026, 3, 16), "", ""}, 4},
        {"the 16th to the 18th", {Date::fromYmd(2026, 3, 16), Date::fromYmd(2026, 3, 18), "", ""}, 4},
        {"formula f1 in lower case", {{}, {}, "f1", ""}, 6},
        {"order 2", {{}, {}, "", "2"}, 2},
        {"order 1 and formula F2", {{}, {}, "F2", "0000000001"}, 2},
    };
    for (const Case& c : cases) EXPECT_EQ(collect(c.q).size(), c.weighings) << c.what;
    std::vector<Weighing> none;
    EXPECT_EQ(accuracy::collect({{}, {}, "", "99"}, none), accuracy::Outcome::OrderNotFound);
    for (const Weighing& w : collect({{}, {}, "", "2"})) EXPECT_EQ(w.orderNumber, "0000000002");
}

TEST(AccuracyCsv, HeaderAndRows) {
    Figures f;
    f.material = "SA,ND";
    f.weighings = 3;
    f.targetKg = 1700;
    f.actualKg = 1712;
    f.meanErrorKg = 4;
    f.meanErrorPercent = 0.7777777;
    f.sdKg = 7.2111;
    f.maxErrorKg = -10;
    f.withinPercent = 66.66666;
    EXPECT_EQ(accuracy::csv({f}),
              "material,weighings,target_kg,actual_kg,mean_error_kg,mean_error_pct,sd_kg,max_error_kg,within_pct\r\n"
              "\"SA,ND\",3,1700.00,1712.00,4.000,0.778,7.211,-10.00,66.7\r\n");
}

TEST(AccuracyIni, ToleranceSectionWithDefaultsAndBadValues) {
    xbase::testing::ScratchDir dir;
    const std::string ini = dir.dir() + "/MAIN.INI";
    ASSERT_TRUE(writeFile(ini, "[Misc]\r\nTimer=100\r\n[Tolerance]\r\nDefault=3\r\ncement=1\r\nWATER=abc\r\nMinKg=-1\r\n"));
    std::vector<std::string> problems;
    const accuracy::Tolerances t = accuracy::readTolerances(ini, &problems);
    EXPECT_DOUBLE_EQ(t.defaultPercent, 3);
    EXPECT_DOUBLE_EQ(t.minKg, 0.5);  // a negative minimum keeps the default
    EXPECT_DOUBLE_EQ(t.percentFor("CEMENT"), 1);
    EXPECT_DOUBLE_EQ(t.percentFor("WATER"), 3);
    EXPECT_DOUBLE_EQ(t.percentFor("SAND"), 3);
    EXPECT_EQ(problems.size(), 2u);
    const accuracy::Tolerances none = accuracy::readTolerances(dir.dir() + "/NOFILE.INI");
    EXPECT_DOUBLE_EQ(none.defaultPercent, 2);
    EXPECT_DOUBLE_EQ(none.minKg, 0.5);
}

}  // namespace
}  // namespace mp::testing

#include "masterdata/picker.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "settings/settings.h"
#include "data/site_setup.h"
#include "data/table_access.h"
#include "data/test_site.h"
#include "masterdata/code_text.h"
#include "platform/runtime/cp874.h"

namespace mp {
namespace {

std::string trimmed(const std::string& s) {
    const size_t e = s.find_last_not_of(' ');
    return e == std::string::npos ? "" : s.substr(0, e + 1);
}

// Companies in code order, one of them marked, and a work table of orders
// standing in for the caller's table.
class PickerTest : public testing::SiteTest {
protected:
    void SetUp() override {
        SiteTest::SetUp();
        settings().CTRUSTEE = std::string(42, '6');
        ASSERT_TRUE(openTable(*findTable("WDATA")));
        ASSERT_TRUE(openCodeTable(1));
        const char* const rows[][2] = {
            {"A01", "Sand Fine Ltd"}, {"A02", "Stone Works"}, {"A03", "Big Sand Co"},
            {"B01", "Sandhill"},      {"C1", "Cement One"},   {"C10", "Cement Ten"},
            {"C2", "Cement Two"},     {"D1", "Dead Company"},
        };
        for (const auto& r : rows)
            ASSERT_TRUE(appendRecord("COMPANY", {{"CODE", Value(std::string(r[0]))}, {"NAME", Value(std::string(r[1]))}}));
        ASSERT_TRUE(workAreas().select("COMPANY"));
        ASSERT_TRUE(companies()->seek(pad("D1")));
        ASSERT_TRUE(REC_LOCK(0));
        companies()->setDeleted(true);
        companies()->commit();
        companies()->unlockAll();
        workAreas().select("WDATA");
        m_operator.calls.clear();
    }
    xbase::Table* companies() { return workAreas().table("COMPANY"); }
    std::string pad(const std::string& code) {
        std::string s = code;
        s.resize(companies()->fields()[companies()->fieldIndex("CODE")].width, ' ');
        return s;
    }
    std::string here() { return companies()->eof() ? "<end>" : trimmed(companies()->value("CODE").text()); }
    std::string lastAlert() {
        for (auto it = m_operator.calls.rbegin(); it != m_operator.calls.rend(); ++it)
            if (it->kind == "alert") return it->text + "|" + it->title;
        return "";
    }
};

TEST_F(PickerTest, StartTakesAnExactCodeOrOpensOnThePrefix) {
    struct Case {
        const char* value;
        PickerStart outcome;
        const char* valueAfter;  // trimmed
        const char* codeText;    // trimmed
        const char* current;
        bool markedMessage;
    };
    const Case cases[] = {
        {"c1", PickerStart::Taken, "C1", "", "C1", false},        // lower case, replaced by the stored code
        {"C10       ", PickerStart::Taken, "C10", "", "C10", false},  // blank-filled as a field holds it
        {"C", PickerStart::Dialog, "C", "C", "C1", false},          // a prefix: the first that begins with it
        {"  a0 ", PickerStart::Dialog, "  a0", "A0", "A01", false},  // trimmed for the prefix, text kept
        {"C1X", PickerStart::Dialog, "C1X", "", "A01", false},      // nothing begins with it: first record
        {"", PickerStart::Dialog, "", "", "A01", false},
        {"d1", PickerStart::Dialog, "d1", "D1", "D1", true},        // marked: not taken, opens on it
        {"C1ABCDEFGHIJK", PickerStart::Dialog, "C1ABCDEFGHIJK", "", "A01", false},  // wider than a code
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        m_operator.calls.clear();
        CodePicker p(PickerMode::Pick, 1);
        std::string value = c.value;
        EXPECT_EQ(p.start(value), c.outcome);
        EXPECT_EQ(trimmed(value), c.valueAfter);
        EXPECT_EQ(trimmed(p.codeText()), c.codeText);
        EXPECT_EQ(p.codeText().size(), 20u);
        EXPECT_EQ(p.freeText(), std::string(20, ' '));
        EXPECT_EQ(here(), c.current);
        EXPECT_EQ(lastAlert(), c.markedMessage ? T("ข้อมูลถูกทำเครื่องหมายลบ !") + "|" + T("  ส่วนตารางรหัส") : "");
    }
}

TEST_F(PickerTest, ManagementModeOpensOnTheFirstRecordAndClosesEveryTable) {
    workAreas().close("COMPANY");
    CodePicker p(PickerMode::Manage, 1);
    std::string value;
    ASSERT_EQ(p.start(value), PickerStart::Dialog);  // opened it itself
    EXPECT_EQ(here(), "A01");
    EXPECT_EQ(p.title(), T("  ส่วนจัดการตารางรหัสบริษัท"));
    EXPECT_EQ(p.recordCountText(), "Record = 8");
    EXPECT_FALSE(p.finish(value, ""));
    EXPECT_EQ(workAreas().table("COMPANY"), nullptr);
    EXPECT_EQ(workAreas().table("WDATA"), nullptr);
}

TEST_F(PickerTest, LeavingWithoutAChoiceKeepsTheTextAndPlacesTheTable) {
    struct Case {
        const char* typed;     // the field's text when the picker is left
        const char* current;   // where the company table is left
    };
    const Case cases[] = {{"C", "<end>"}, {"c2", "C2"}, {"D1", "D1"}, {"", "<end>"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        CodePicker p(PickerMode::Pick, 1);
        std::string value = "C";
        ASSERT_EQ(p.start(value), PickerStart::Dialog);
        value = c.typed;
        EXPECT_FALSE(p.finish(value, "WDATA"));
        EXPECT_EQ(value, c.typed);
        EXPECT_FALSE(p.accepted());
        EXPECT_EQ(here(), c.current);
        EXPECT_EQ(workAreas().aliasOf(workAreas().selected()), "WDATA");
    }
}

TEST_F(PickerTest, AChoiceIsWrittenBackAndTheCallerTableSelected) {
    CodePicker p(PickerMode::Pick, 1);
    std::string value = "C";
    ASSERT_EQ(p.start(value), PickerStart::Dialog);
    ASSERT_TRUE(p.filter());
    p.last();  // D1, marked: refused
    EXPECT_EQ(p.select(), SelectOutcome::Refused);
    EXPECT_FALSE(p.accepted());
    p.setCodeText("C2");
    ASSERT_TRUE(p.filter());
    EXPECT_EQ(p.select(), SelectOutcome::Accepted);
    EXPECT_TRUE(p.finish(value, "WDATA"));
    EXPECT_EQ(trimmed(value), "C2");
    EXPECT_EQ(here(), "C2");
    EXPECT_EQ(workAreas().aliasOf(workAreas().selected()), "WDATA");
}

TEST_F(PickerTest, CodeFilterPlacesTheListOrSaysNotFound) {
    struct Case {
        const char* from;      // where the table stands
        const char* codeText;
        bool found;
        const char* current;
        const char* shown;     // the code text afterwards, trimmed
    };
    const Case cases[] = {
        {"A02", "c1", true, "C1", "C1"},      // upper-cased and shown so
        {"A02", "C1", true, "C1", "C1"},
        {"A02", "", true, "A01", ""},         // empty: the first record
        {"A02", "Q", false, "A02", "Q"},      // back to where it stood
        {"C2", "b", true, "B01", "B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codeText);
        CodePicker p(PickerMode::Manage, 1);
        std::string value;
        ASSERT_EQ(p.start(value), PickerStart::Dialog);
        ASSERT_TRUE(companies()->seek(pad(c.from)));
        m_operator.calls.clear();
        p.setCodeText(c.codeText);
        EXPECT_EQ(p.filter(), c.found);
        EXPECT_EQ(here(), c.current);
        EXPECT_EQ(trimmed(p.codeText()), c.shown);
        EXPECT_EQ(lastAlert(), c.found ? "" : T("ไม่พบรหัสที่ระบุ") + "|" + T("ตารางรหัส"));
    }
}

// The search steps through matches in turn and never leaves the block of
// codes that begin with the code text.
TEST_F(PickerTest, SearchFindsTheNextMatchWithinTheBlock) {
    struct Step {
        const char* codeText;
        const char* freeText;
        bool found;
        const char* current;
    };
    const Step steps[] = {
        {"A", "sand", true, "A03"},   // from A01: A02 has no "SAND"; upper-cased name of A03 has it
        {"A", "sand", false, "A03"},  // B01 holds it too but lies outside the block: warned, stays
        {"", "sand", true, "B01"},    // without a code text the whole table is searched
        {"", "  ", false, "B01"},     // an empty free text does nothing, says nothing
        {"", "c2", true, "C2"},       // the code is searched too
        {"", "zzz", false, "C2"},
    };
    CodePicker p(PickerMode::Pick, 1);
    std::string value = "A";
    ASSERT_EQ(p.start(value), PickerStart::Dialog);
    ASSERT_TRUE(p.filter());
    ASSERT_EQ(here(), "A01");
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.codeText) + "/" + s.freeText);
        m_operator.calls.clear();
        p.setCodeText(s.codeText);
        p.setFreeText(s.freeText);
        EXPECT_EQ(p.search(), s.found);
        EXPECT_EQ(here(), s.current);
        const bool empty = std::string(s.freeText).find_first_not_of(' ') == std::string::npos;
        EXPECT_EQ(lastAlert(), s.found || empty ? "" : T("ไม่พบข้อมูลที่ระบุ !") + "|" + T("  ส่วนทำการค้นหา"));
    }
    // Past the last record the walk ends at the end of the table: warned, back.
    p.last();
    p.setCodeText("");
    p.setFreeText("Cement");
    EXPECT_FALSE(p.search());
    EXPECT_EQ(here(), "D1");
}

TEST_F(PickerTest, SelectByModeAndRecord) {
    struct Case {
        PickerMode mode;
        const char* rights;  // CTRUSTEE
        const char* at;      // "" : past the end
        SelectOutcome outcome;
    };
    const Case cases[] = {
        {PickerMode::Pick, "000", "A01", SelectOutcome::Accepted},    // picking asks no level
        {PickerMode::Pick, "006", "D1", SelectOutcome::Refused},      // marked
        {PickerMode::Pick, "006", "", SelectOutcome::Nothing},        // no record
        {PickerMode::Manage, "004", "A01", SelectOutcome::Edit},
        {PickerMode::Manage, "003", "A01", SelectOutcome::Nothing},   // below the Edit button's level
        {PickerMode::Manage, "006", "D1", SelectOutcome::Refused},
        {PickerMode::Manage, "006", "", SelectOutcome::Edit},         // the editor refuses it with its message
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.rights) + " " + c.at);
        settings().CTRUSTEE = c.rights;
        CodePicker p(c.mode, 1);
        std::string value;
        ASSERT_EQ(p.start(value), PickerStart::Dialog);
        if (*c.at)
            ASSERT_TRUE(companies()->seek(pad(c.at)));
        else
            p.last(), companies()->skip(1);
        EXPECT_EQ(p.select(), c.outcome);
        EXPECT_EQ(p.accepted(), c.outcome == SelectOutcome::Accepted);
    }
}

TEST_F(PickerTest, ButtonsByEditingFlagThenTableLevel) {
    struct Case {
        char level;  // digit 3 of CTRUSTEE: the company codes
        bool editing;
        bool add, edit, del;
    };
    const Case cases[] = {
        {'2', true, false, false, false}, {'3', true, true, false, false}, {'4', true, true, true, false},
        {'5', true, true, true, true},    {'6', true, true, true, true},   {'6', false, false, false, false},
        {'9', true, false, false, false},  // not a level: counts as 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.level) + (c.editing ? " editing" : " not editing"));
        settings().CTRUSTEE = std::string("66") + c.level + "000";
        CodePicker p(PickerMode::Manage, 1, c.editing);
        EXPECT_EQ(p.buttonEnabled(CodeButton::Add), c.add);
        EXPECT_EQ(p.buttonEnabled(CodeButton::Edit), c.edit);
        EXPECT_EQ(p.buttonEnabled(CodeButton::Delete), c.del);
    }
}

TEST(PickerRecordCount, ThousandsSeparated) {
    struct Case {
        unsigned long count;
        const char* text;
    };
    const Case cases[] = {{0, "Record = 0"}, {999, "Record = 999"}, {1234, "Record = 1,234"},
                          {100000, "Record = 100,000"}, {1234567, "Record = 1,234,567"}};
    for (const Case& c : cases) EXPECT_EQ(recordCountText(c.count), c.text);
}

// A formula picker in management mode with a material picker of its own
// (as the formula editor opens one): each keeps its texts and its flag, and
// the inner one gives the formula table back.
TEST_F(PickerTest, NestedPickersKeepTheirOwnState) {
    ASSERT_TRUE(openCodeTable(2));
    ASSERT_TRUE(openCodeTable(3));
    for (const char* code : {"CEMENT", "SAND", "STONE"})
        ASSERT_TRUE(appendRecord("RAWMAT", {{"CODE", Value(std::string(code))}, {"NAME", Value(std::string("m"))}}));
    for (const char* code : {"F1", "F2"})
        ASSERT_TRUE(appendRecord("FORMULA", {{"CODE", Value(std::string(code))}, {"NAME", Value(std::string("f"))}}));
    CodePicker formulas(PickerMode::Manage, 3);
    std::string none;
    ASSERT_EQ(formulas.start(none), PickerStart::Dialog);
    formulas.setCodeText("F2");
    ASSERT_TRUE(formulas.filter());

    CodePicker materials(PickerMode::Pick, 2, false);
    std::string typed = "S";
    ASSERT_EQ(materials.start(typed), PickerStart::Dialog);
    EXPECT_FALSE(materials.buttonEnabled(CodeButton::Add));
    materials.setFreeText("STONE");
    ASSERT_TRUE(materials.search());
    ASSERT_EQ(materials.select(), SelectOutcome::Accepted);
    ASSERT_TRUE(materials.finish(typed, "FORMULA"));
    EXPECT_EQ(trimmed(typed), "STONE");
    EXPECT_EQ(workAreas().aliasOf(workAreas().selected()), "FORMULA");

    EXPECT_EQ(trimmed(formulas.codeText()), "F2");
    EXPECT_EQ(formulas.freeText(), std::string(20, ' '));
    EXPECT_FALSE(formulas.accepted());
    EXPECT_EQ(trimmed(workAreas().table("FORMULA")->value("CODE").text()), "F2");
    workAreas().select("RAWMAT");  // another table selected: the outer picker still acts on its own
    formulas.first();
    EXPECT_EQ(trimmed(currentTable()->value("CODE").text()), "F1");
}

TEST_F(PickerTest, ATableThatCannotBeOpenedEndsThePickWithTheCallerIntact) {
    workAreas().close("COMPANY");
    for (const auto& f : std::filesystem::directory_iterator(settings().CDRV1))
        if (upper(f.path().filename().string()) == "COMPANY.DBF") std::filesystem::remove(f.path());
    CodePicker p(PickerMode::Pick, 1);
    std::string value = "C1";
    EXPECT_EQ(p.start(value), PickerStart::Failed);
    EXPECT_EQ(value, "C1");
    EXPECT_NE(workAreas().table("WDATA"), nullptr);
    EXPECT_FALSE(p.finish(value, "WDATA"));
    EXPECT_EQ(workAreas().aliasOf(workAreas().selected()), "WDATA");
}

}  // namespace
}  // namespace mp

/*
 * Runs whole reports through loadReportByCode, openRanges and REPCREA against the production
 * fixture and compares the printed texts. SetUp adds formulas, customers, REPLIST rows and two
 * forms. site() lays out orders, lines and batches, and run() follows the start button, joining
 * each printed text with "|". The cases check production rows under each range, the work table's
 * fields, the load steps' messages, and code and order listings.
 */
#include "reports/report_data.h"

#include <gtest/gtest.h>

#include "batching/production_fixture.h"
#include "platform/runtime/cp874.h"
#include "platform/runtime/files.h"
#include "reports/recording_job.h"

namespace mp {
namespace {

using production::table;

// Settings of a production report; the D line prints one row's number, item and status.
const std::vector<std::string> kDetForm = {
    "I,FILES FORMULA", "I,FORMS 2", "I,INDEX NUMBER+INDENT2+ITEM", "I,GROUP NUMBER", "I,BLOCK NUMBER",
    "D NF SAYR1   100 RIGHT(DETAIL->NUMBER, 1)+\"/\"+TRIM(DETAIL->ITEM)+\"/\"+TRIM(DETAIL->STAT)+\"/\"+"
    "TRIM(DETAIL->FORMULA)+\"/\"+LTRIM(STR(DETAIL->ACTUAL1, 6, 0))",
};

class ReportDataTest : public testing::ProductionTest {
protected:
    // REPLIST is opened through openReportList so the rows land where the runs read them. It is
    // closed after, since loadReportByCode opens it itself. NOFORM gets no form file, and HALF's
    // form has no BLOCK line.
    void SetUp() override {
        ProductionTest::SetUp();
        addFormula("F1", 500, 200);
        addFormula("F2", 500, 200);
        ASSERT_TRUE(appendRecord("COMPANY", {{"CODE", "C1"}, {"NAME", "First"}}));
        ASSERT_TRUE(appendRecord("COMPANY", {{"CODE", "C2"}, {"NAME", "Second"}}));
        ASSERT_TRUE(appendRecord("RAWMAT", {{"CODE", "SAND"}, {"NAME", "Sand"}}));
        ASSERT_TRUE(openReportList());
        for (const char* code : {"DET01", "CODRAW", "ORD01", "NOFORM", "HALF"})
            ASSERT_TRUE(appendRecord("REPLIST", {{"CODE", code}, {"NAME", std::string("Report ") + code}}));
        workAreas().close("REPLIST");
        // CODRAW and ORD01 get their forms in the test that uses them.
        writeForm("DET01", kDetForm);
        writeForm("HALF", {"I,FILES FORMULA", "I,FORMS 2", "I,INDEX NUMBER", "I,GROUP NUMBER"});
    }
    // Lines end in CR LF. The file goes to CDRV1, where loadReport looks for the code followed by
    // ".txt".
    void writeForm(const std::string& code, const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& l : lines) text += l + "\r\n";
        ASSERT_TRUE(writeFile(settings().CDRV1 + code + ".txt", text));
    }
    // The line key is split as the fixture builds it: the first 24 characters are INDENT, the rest
    // INDENT2. A batch to be marked is written first, then marked, so it exists but makes no row.
    void batch(const std::string& lineKey, const char* item, double actual, bool deleted = false) {
        ASSERT_TRUE(appendRecord("BATCHING", {{"INDENT", lineKey.substr(0, 24)},
                                              {"INDENT2", lineKey.substr(24)},
                                              {"ITEM", item},
                                              {"STAT", "2"},
                                              {"TARGET1", 200.0},
                                              {"ACTUAL1", actual}}));
        if (deleted) ASSERT_TRUE(production::setMark(table("BATCHING"), true));
    }
    // The site of the cases: order 1 with a line of three batches (one
    // more marked) and a line without batches; order 2 whose only line is
    // on F2; order 3 marked; order 4 of customer C2 on the next day;
    // order 5 with a marked line only.
    void site() {
        addOrder("0000000001");
        const std::string a = addLine("F1", 600);
        batch(a, "0001", 199);
        batch(a, "0002", 201);
        batch(a, "0003", 200);
        batch(a, "0004", 150, true);
        addLine("F1", 100);
        addOrder("0000000002");
        addLine("F2", 100);
        addOrder("0000000003");
        // setMark marks the current WDATA record, which is the order just added.
        ASSERT_TRUE(production::setMark(table("WDATA"), true));
        addOrder("0000000004", Date::fromYmd(2026, 3, 15));
        // Gives the current order, order 4, to customer C2.
        ASSERT_TRUE(production::writeCurrent(table("WDATA"), {{"COMPANY", "C2"}}));
        addOrder("0000000005");
        addLine("F1", 100);
        // Marks order 5's only line, so that order prints as an order without lines.
        ASSERT_TRUE(production::setMark(table("DETAIL"), true));
        // Closed so each run opens its own tables.
        workAreas().closeAll();
    }
    // Runs the report as the start button does, ranges from their defaults
    // changed by `ranges`.
    std::string run(const std::string& code, const std::function<void(ReportRun&)>& ranges = {}) {
        ReportRun r;
        if (loadReportByCode(r, code) != ReportStep::Ready) return "not loaded";
        int dialog = 0;
        if (openRanges(r, dialog) != ReportStep::Ready) return "no ranges";
        if (ranges) ranges(r);
        RecordingJob job(PageGeometry::a4Portrait(100));
        REPCREA(job, r);
        std::string s;
        for (const PrintCall& c : job.calls())
            if (c.kind == PrintCall::Kind::Text) s += (s.empty() ? "" : "|") + cp874ToUtf8(c.text);
        return s;
    }
};

// Each row prints the number's last digit, item, status, formula and ACTUAL1. With the defaults,
// order 1 gives three batch rows (its marked fourth is left out) and "1/0000/0/F1/0" for its line
// without batches. Order 2 gives one such row, and order 3 is marked. Order 4 lies on the next
// day, and order 5 gives the order-only row "5////0".
TEST_F(ReportDataTest, ProductionRowsAndRanges) {
    site();
    struct Case {
        const char* what;
        std::function<void(ReportRun&)> ranges;
        const char* rows;
    };
    // Sets both day bounds within the month of the fixture's orders.
    auto days = [](int from, int to) {
        return [=](ReportRun& r) {
            r.CDAYBEG = Date::fromYmd(2026, 3, from);
            r.CDAYEND = Date::fromYmd(2026, 3, to);
        };
    };
    const Case cases[] = {
        {"today: a row per batch, one for a line without batches, one for an order without lines that pass",
         {},
         "1/0001//F1/199|1/0002//F1/201|1/0003//F1/200|1/0000/0/F1/0|2/0000/0/F2/0|5////0"},
        {"two days", days(14, 15),
         "1/0001//F1/199|1/0002//F1/201|1/0003//F1/200|1/0000/0/F1/0|2/0000/0/F2/0|4////0|5////0"},
        {"the next day only", days(15, 15), "4////0"},
        {"a day without orders", days(16, 20), ""},
        {"the customer range", [&](ReportRun& r) { days(14, 15)(r); r.CCOMBEG = r.CCOMEND = "C2"; }, "4////0"},
        {"the number range",
         [&](ReportRun& r) {
             days(14, 15)(r);
             r.CCODBEG = "0000000002";
             r.CCODEND = "0000000004";
         },
         "2/0000/0/F2/0|4////0"},
        {"the formula range: lines outside it leave their order's row",
         [](ReportRun& r) { r.CFORBEG = r.CFOREND = "F2"; },
         "1////0|2/0000/0/F2/0|5////0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(run("DET01", c.ranges), c.rows);
    }
}

// The first run builds D_ADMIN, which is then opened directly. The fourteen fixed fields plus the
// first slot make the 18 names checked.
TEST_F(ReportDataTest, TheWorkTableHasItsFieldsInOrder) {
    site();
    EXPECT_EQ(run("DET01").substr(0, 7), "1/0001/");
    auto t = xbase::Table::open(settings().CDRV4 + "D_ADMIN");
    ASSERT_TRUE(t);
    const xbase::FieldList& f = t->fields();
    std::string names;
    for (size_t i = 0; i < 18 && i < f.size(); ++i) names += f[i].name + " ";
    EXPECT_EQ(names,
              "NUMBER INDENT INDENT2 ITEM DATE TIME COMPANY FORMULA QTY UNIT QUANTITY STAFF WORKDATE WORKTIME "
              "AGG1 TARGET1 ACTUAL1 COST1 ");
    EXPECT_EQ(f.size(), 14u + 32u + 1u);
    EXPECT_EQ(f.back().name, "STAT");
    // The index file createIndex wrote beside the table.
    EXPECT_TRUE(fileExists(settings().CDRV4 + "D_ADMIN.NTX"));
}

// Only NoForm and Incomplete show a message; an unknown code returns NoReport without one.
TEST_F(ReportDataTest, FormsAndTheirMessages) {
    struct Case {
        const char* code;
        ReportStep step;
        const char* message;  // UTF-8; "" for none
    };
    const Case cases[] = {
        {"DET01", ReportStep::Ready, ""},
        {"NOFORM", ReportStep::NoForm, "ไม่พบรูปแบบรายงาน NOFORM"},
        {"HALF", ReportStep::Incomplete, "รูปแบบรายงานระบุเงื่อนไขไม่ครบ"},
        {"NOSUCH", ReportStep::NoReport, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Cleared per case so calls("message") counts only this case's messages.
        m_operator.calls.clear();
        ReportRun r;
        EXPECT_EQ(loadReportByCode(r, c.code), c.step);
        if (*c.message) {
            ASSERT_EQ(calls("message"), 1);
            EXPECT_EQ(m_operator.calls.back().text, T(c.message));
            EXPECT_EQ(m_operator.calls.back().title, T("  ส่วนจัดทำรายงาน"));
        } else {
            EXPECT_EQ(calls("message"), 0);
        }
        // loadReport may leave the form table open, so everything is closed before the next case.
        workAreas().closeAll();
    }
}

// Four more materials are added, and the last one, C1, is then marked.
TEST_F(ReportDataTest, CodeListingsAndOrderLists) {
    for (const char* c : {"A1", "B1", "B2", "C1"})
        ASSERT_TRUE(appendRecord("RAWMAT", {{"CODE", c}, {"NAME", std::string("Material ") + c}}));
    ASSERT_TRUE(production::setMark(table("RAWMAT"), true));  // C1
    writeForm("CODRAW", {"I,FILES rawmat", "I,FORMS 1", "I,INDEX code", "I,GROUP \"\"", "I,BLOCK \"\"",
                         "D NF SAYR1   100 TRIM(DETAIL->CODE)"});
    // ORD01's condition compares order dates with the dialog's days, which openRanges sets to
    // today. Order 4 appears only when CDAYEND reaches the next day, and last, because the
    // COMPANY+NUMBER index puts C2 after C1.
    writeForm("ORD01", {"I,FILES WDATA", "I,FORMS 3", "I,INDEX COMPANY+NUMBER", "I,GROUP COMPANY",
                        "I,BLOCK COMPANY", "I,CONDI DETAIL->DATE >= CDAYBEG .AND. DETAIL->DATE <= CDAYEND",
                        "D NF SAYR1   100 RIGHT(DETAIL->NUMBER, 1)+\" \"+TRIM(COMPANY->NAME)"});
    site();
    struct Case {
        const char* what;
        const char* code;
        std::function<void(ReportRun&)> ranges;
        const char* printed;
    };
    // CODRAW's defaults are the first and last codes, so every unmarked material prints. The
    // bounds B to B2 keep B1 and B2.
    const Case cases[] = {
        {"every code but the marked one", "CODRAW", {}, "A1|B1|B2|SAND"},
        {"a code range", "CODRAW", [](ReportRun& r) { r.CCODBEG = "B"; r.CCODEND = "B2"; }, "B1|B2"},
        {"an order list by customer, the condition on the dialog's dates", "ORD01", {},
         "1 First|2 First|5 First"},
        {"an order list over two days", "ORD01",
         [](ReportRun& r) { r.CDAYEND = Date::fromYmd(2026, 3, 15); }, "1 First|2 First|5 First|4 Second"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(run(c.code, c.ranges), c.printed);
    }
}

}  // namespace
}  // namespace mp

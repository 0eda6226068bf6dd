/*
 * Tests REPSTART and readReportSettings on small tables written by hand. data() writes rows into
 * RDATA opened as "detail", and form() writes one print line per record into R_ADMIN opened as
 * RepPrn. Each test reduces the recording job's calls to a string of page texts or to coordinates.
 * The cases cover section order around blocks and groups, line placement, page feet and group
 * ejects, and sum lines. They also cover counters, drawing, the record filter, an empty report,
 * printer and orientation, errors sent to the handler, and settings lines.
 */
#include "reports/report.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "data/test_site.h"
#include "platform/runtime/cp874.h"
#include "reports/recording_job.h"

namespace mp {
namespace {

// A print line: section, type, command, A (hundredths), then the expression
// (from position 18, as LF, NF, SM and NA read it).
std::string item(char section, const char* type, const char* command, int a, const std::string& expression) {
    char head[32];
    // The head is 17 characters, so the expression starts at position 18. item('D', "NF", "SAYR1",
    // 100, "x") gives "D NF SAYR1   100 x".
    std::snprintf(head, sizeof head, "%c %-2s %-5s %5d ", section, type, command, a);
    return head + expression;
}
// A drawing line: A, B and C in hundredths.
std::string draw(char section, const char* type, const char* command, int a, int b, int c = 0) {
    char head[48];
    // Three right-aligned numbers and no expression; C is 0 unless given.
    std::snprintf(head, sizeof head, "%c %-2s %-5s %5d %5d %5d", section, type, command, a, b, c);
    return head;
}

// One data row of the test table.
struct Row {
    const char* code;
    const char* group;
    const char* block;
    double n = 0;
    // When true, the row is written first and then marked.
    bool deleted = false;
};

// A page 65 inches high at 100 dots per inch: 6500 device units.
PageGeometry tallPage(bool landscape = false) { return {100, 100, 8, 65, landscape}; }

class ReportTest : public testing::SiteTest {
protected:
    // 60 lines plus 5 of bottom margin make 65 lines, so the 6500-unit page gives 100 units a
    // line. CFORM "2" turns off the code range, which only form 1 applies. The group is the raw
    // GRP and the block the trimmed BLK.
    void SetUp() override {
        SiteTest::SetUp();
        settings().CUSER = "ADMIN";
        settings().CPAGEL = "60";
        settings().CPLENGHT = "5";
        m_run.CFORM = "2";
        m_run.CFGROUP = "DETAIL->GRP";
        m_run.CFBLOCK = "TRIM(DETAIL->BLK)";
        m_run.CREPCODE = "ORDERS";
    }
    // Each call closes the area and creates RDATA anew, so no rows of a former case remain. Every
    // row is committed and unlocked as it is written.
    void data(const std::vector<Row>& rows) {
        workAreas().close("detail");
        const std::string path = settings().CDRV4 + "RDATA";
        ASSERT_TRUE(xbase::Table::create(path, {{"CODE", 'C', 10, 0}, {"GRP", 'C', 4, 0}, {"BLK", 'C', 6, 0},
                                                {"N", 'N', 10, 2}}));
        ASSERT_TRUE(workAreas().open(path, "detail"));
        xbase::Table* t = currentTable();
        for (const Row& r : rows) {
            ASSERT_TRUE(t->append());
            ASSERT_TRUE(t->setValue("CODE", Value(r.code)));
            ASSERT_TRUE(t->setValue("GRP", Value(r.group)));
            ASSERT_TRUE(t->setValue("BLK", Value(r.block)));
            ASSERT_TRUE(t->setValue("N", Value(r.n)));
            if (r.deleted) {
                ASSERT_TRUE(t->setDeleted(true));
            }
            ASSERT_TRUE(t->commit());
            t->unlockAll();
        }
    }
    // Like data(), the form table is created anew each time, one CODE value per form line.
    void form(const std::vector<std::string>& lines) {
        const std::string path = settings().CDRV4 + "R_ADMIN";
        workAreas().close("RepPrn");
        ASSERT_TRUE(xbase::Table::create(path, formTableFields()));
        ASSERT_TRUE(workAreas().open(path, "RepPrn"));
        xbase::Table* t = currentTable();
        for (const std::string& l : lines) {
            ASSERT_TRUE(t->append());
            ASSERT_TRUE(t->setValue("CODE", Value(l)));
            ASSERT_TRUE(t->commit());
            t->unlockAll();
        }
    }
    // Runs REPSTART on the tables already open, without the REPCREA steps.
    ReportOutcome print(RecordingJob& job) { return REPSTART(job, m_run); }
    // "[" begins a page, "]" ends it, the texts between blank-separated.
    static std::string pages(const RecordingJob& job) {
        std::string s;
        for (const PrintCall& c : job.calls()) {
            if (c.kind == PrintCall::Kind::Page) s += "[";
            if (c.kind == PrintCall::Kind::EndPage) s += "]";
            if (c.kind == PrintCall::Kind::Text) s += (s.back() == '[' ? "" : " ") + cp874ToUtf8(c.text);
        }
        return s;
    }
    // Keeps the calls of one kind, in the order they were made.
    static std::vector<PrintCall> of(const RecordingJob& job, PrintCall::Kind kind) {
        std::vector<PrintCall> out;
        for (const PrintCall& c : job.calls())
            if (c.kind == kind) out.push_back(c);
        return out;
    }

    ReportRun m_run;
};

// Every section prints its letter on the current line; D its code too.
std::vector<std::string> lettersForm() {
    std::vector<std::string> f;
    for (char s : std::string("HGBESTF")) f.push_back(item(s, "NF", "SAYR1", 100, std::string("\"") + s + "\""));
    f.push_back(item('D', "NF", "SAYR1", 100, "\"D\" + TRIM(DETAIL->CODE)"));
    return f;
}

// The last case shows that a block value which is the start of the previous one, "G1" after
// "G1B1", begins no new block. With empty blocks neither G nor B prints, even when the group
// changes.
TEST_F(ReportTest, SectionsFollowTheBlocksAndGroups) {
    struct Case {
        const char* what;
        std::vector<Row> rows;
        const char* pages;
    };
    const Case cases[] = {
        {"the same block: only D", {{"1", "G1", "G1B1"}, {"2", "G1", "G1B1"}}, "[H G B D1 D2 E S T]"},
        {"only the block changes: E then B",
         {{"1", "G1", "G1B1"}, {"2", "G1", "G1B2"}},
         "[H G B D1 E B D2 E S T]"},
        {"the group changes too: E, S, G, B",
         {{"1", "G1", "G1B1"}, {"2", "G2", "G2B1"}},
         "[H G B D1 E S G B D2 E S T]"},
        {"an empty block never changes; E, S and T still print",
         {{"1", "G1", ""}, {"2", "G2", ""}},
         "[H D1 D2 E S T]"},
        {"a block that begins like the one before is the same block",
         {{"1", "G1", "G1B1"}, {"2", "G1", "G1"}},
         "[H G B D1 D2 E S T]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        data(c.rows);
        form(lettersForm());
        RecordingJob job(tallPage());
        const ReportOutcome o = print(job);
        EXPECT_EQ(pages(job), c.pages);
        // printed counts the records that printed, here every row.
        EXPECT_EQ(o.printed, static_cast<long>(c.rows.size()));
    }
}

TEST_F(ReportTest, LinesRowsAndPages) {
    // 60 lines and 5 of bottom margin on 6500 device units: 100 to a line.
    data({{"1", "G", "B"}, {"2", "G", "B"}});
    form({item('D', "LF", "SAYR1", 100, "\"x\""), item('D', "LF", "SAYL2", 250, "REPLINE(2) + \"y\"")});
    RecordingJob job(tallPage());
    print(job);
    std::vector<int> rows, columns;
    for (const PrintCall& c : of(job, PrintCall::Kind::Text)) {
        rows.push_back(c.row);
        columns.push_back(c.column);
    }
    // The REPLINE(2) line prints three lines below the one before it, and
    // what follows moves down with it.
    EXPECT_EQ(rows, (std::vector<int>{100, 400, 500, 800}));
    // A is read in hundredths of an inch, giving columns 100 and 250 at 100 dots per inch.
    EXPECT_EQ(columns, (std::vector<int>{100, 250, 100, 250}));
    // The SAYL2 text is recorded with Ends alignment.
    EXPECT_EQ(of(job, PrintCall::Kind::Text)[1].align, TextAlign::Ends);
}

// With no bottom margin, CPAGEL alone sets the lines per page, and each LF detail line takes one.
// F prints on each page that fills before the last record, while S and T end the report.
TEST_F(ReportTest, FootOnEveryPageButTheLastAndTheGroupEject) {
    struct Case {
        const char* what;
        const char* lines;   // CPAGEL
        const char* eject;   // CEJECT
        std::vector<Row> rows;
        const char* pages;
    };
    const std::vector<Row> five = {{"1", "G", "B"}, {"2", "G", "B"}, {"3", "G", "B"}, {"4", "G", "B"}, {"5", "G", "B"}};
    const Case cases[] = {
        {"two lines to a page", "2", "N", five, "[H D1 D2 F][H D3 D4 F][H D5 S T]"},
        {"one page", "60", "N", five, "[H D1 D2 D3 D4 D5 S T]"},
        {"a page filled by the last record gets no foot", "2", "N", {five[0], five[1]}, "[H D1 D2 S T]"},
        {"records that do not print begin no page", "2", "N",
         {five[0], five[1], {"3", "G", "B", 0, true}}, "[H D1 D2 S T]"},
        {"eject: a new group on a new page, without a foot", "60", "Y",
         {{"1", "G1", "G1B"}, {"2", "G2", "G2B"}}, "[H D1 S][H D2 S T]"},
        {"no eject", "60", "N", {{"1", "G1", "G1B"}, {"2", "G2", "G2B"}}, "[H D1 S D2 S T]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        settings().CPAGEL = c.lines;
        settings().CPLENGHT = "0";
        // With CEJECT "Y", a new group begins a new page; the page left behind gets its S but no
        // F.
        m_run.CEJECT = c.eject;
        data(c.rows);
        form({item('H', "NF", "SAYR1", 100, "\"H\""), item('D', "LF", "SAYR1", 100, "\"D\" + TRIM(DETAIL->CODE)"),
              item('S', "NF", "SAYR1", 100, "\"S\""), item('T', "NF", "SAYR1", 100, "\"T\""),
              item('F', "NF", "SAYR1", 100, "\"F\"")});
        RecordingJob job(tallPage());
        print(job);
        EXPECT_EQ(pages(job), c.pages);
    }
}

// A picks the element of CSUB, CSUM and CTOT by whole hundreds: 500 gives element 5, 199 element 1
// and 3000 element 30. With 0 and 3100, none of the printed elements changes. With A 500, CTOT[5]
// is 4+1+2 = 7. CSUB[5] and CSUM[5] end with the last block and group, both G2, holding 1+2 = 3.
TEST_F(ReportTest, SumLinesAddOnlyToTheirElement) {
    struct Case {
        int a;
        const char* total;  // CSUB[5], CSUM[5], CTOT[5], CTOT[1], CTOT[30] at the end
    };
    const Case cases[] = {
        {0, "0 0 0 0 0"},
        {3100, "0 0 0 0 0"},
        {500, "3 3 7 0 0"},
        {3000, "0 0 0 0 7"},
        {199, "0 0 0 7 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a);
        data({{"1", "G1", "G1B1", 4}, {"2", "G2", "G2B1", 1}, {"3", "G2", "G2B1", 2}});
        form({item('D', "SM", "", c.a, "DETAIL->N"),
              item('T', "NF", "SAYR1", 100,
                   "LTRIM(STR(CSUB[5])) + \" \" + LTRIM(STR(CSUM[5])) + \" \" + LTRIM(STR(CTOT[5])) + \" \" + "
                   "LTRIM(STR(CTOT[1])) + \" \" + LTRIM(STR(CTOT[30]))")});
        RecordingJob job(tallPage());
        print(job);
        EXPECT_EQ(pages(job), std::string("[") + c.total + "]");
    }
}

// NSUB counts the block's records, NSUM the group's so far and NITEM the report's. G1B2 prints
// 1/2/2 because its one record is the second of G1 and of the report. NPGNO gives p1 on the single
// page.
TEST_F(ReportTest, TheValuesOfBlocksGroupsAndNames) {
    data({{"1", "G1", "G1B1", 4}, {"2", "G1", "G1B2", 1}, {"3", "G2", "G2B1", 2}});
    form({item('D', "NA", "", 300, "DETAIL->N"),
          item('E', "LF", "SAYR1", 100,
               "TRIM(CBLOCK) + \":\" + LTRIM(STR(NSUB)) + \"/\" + LTRIM(STR(NSUM)) + \"/\" + LTRIM(STR(NITEM))"),
          item('S', "LF", "SAYR1", 100, "TRIM(CGROUP) + \" p\" + LTRIM(STR(NPGNO)) + \" n\" + STR(CDNAME[3], 1)")});
    RecordingJob job(tallPage());
    print(job);
    EXPECT_EQ(pages(job), "[G1B1:1/1/1 G1B2:1/2/2 G1 p1 n1 G2B1:1/1/3 G2 p1 n2]");
}

TEST_F(ReportTest, DrawingItems) {
    // As the cases' last numbers show, LINE1, LINE2 and LINE3 draw with pens 1, 4 and 9.
    settings().CPEN1 = "1";
    settings().CPEN2 = "4";
    settings().CPEN3 = "9";
    m_run.COFFSET = 50;  // half an inch: 50 device units at 100 dots per inch
    data({{"1", "G", "B"}});
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        const char* drawn;  // row1 col1 row2 col2 pen, ';' between lines
    };
    const Case cases[] = {
        {"LH advances and draws at the middle of its line", {draw('D', "LH", "LINE2", 100, 300)},
         "150 150 150 350 4"},
        {"LV joins the grid from NH to the last LH",
         {draw('D', "NH", "", 0, 0), draw('D', "LH", "LINE1", 100, 300), draw('D', "LH", "LINE1", 100, 300),
          draw('D', "LV", "LINE3", 200, 0)},
         "150 150 150 350 1;250 150 250 350 1;50 250 250 250 9"},
        {"LV without a grid draws nothing", {draw('D', "LV", "LINE1", 200, 0)}, ""},
        {"LX from the middle of line B to that of line C", {draw('D', "LX", "LINE1", 100, 200, 500)},
         "250 150 550 150 1"},
        {"LY does not advance", {draw('D', "LY", "LINE1", 100, 200), draw('D', "LY", "LINE1", 100, 200)},
         "50 150 50 250 1;50 150 50 250 1"},
        {"a command that is no pen draws nothing but advances",
         {draw('D', "LH", "SAYR1", 100, 300), draw('D', "LY", "LINE1", 100, 200)}, "150 150 150 250 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        data({{"1", "G", "B"}});
        form(c.lines);
        m_run.COFFSET = 50;
        RecordingJob job(tallPage());
        print(job);
        std::string drawn;
        for (const PrintCall& l : of(job, PrintCall::Kind::Line)) {
            if (!drawn.empty()) drawn += ";";
            char buf[80];
            std::snprintf(buf, sizeof buf, "%d %d %d %d %d", l.row, l.column, l.row2, l.column2, l.pen);
            drawn += buf;
        }
        EXPECT_EQ(drawn, c.drawn);
    }
}

// With form 1, a bound matches every code that starts with it, so "A1" to "B" keeps B2; B1 is
// marked and never prints. The condition DETAIL->CODE <> "B" drops B2 as well.
TEST_F(ReportTest, TheRecordFilter) {
    const std::vector<Row> rows = {{"A1", "G", "B"}, {"B1", "G", "B", 0, true}, {"B2", "G", "B"}, {"C1", "G", "B"}};
    struct Case {
        const char* what;
        const char* form;
        const char* from;
        const char* to;
        const char* condition;
        const char* pages;
    };
    const Case cases[] = {
        {"marked records are left out", "2", "", "", "", "[DA1 DB2 DC1]"},
        {"a code range for dialog form 1", "1", "B", "B2", "", "[DB2]"},
        {"a code range that begins with the start", "1", "A1", "B", "", "[DA1 DB2]"},
        {"the record condition", "2", "", "", "DETAIL->CODE <> \"B\"", "[DA1 DC1]"},
        {"the code range is only for dialog form 1", "3", "X", "Y", "", "[DA1 DB2 DC1]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        data(rows);
        form({item('D', "NF", "SAYR1", 100, "\"D\" + TRIM(DETAIL->CODE)")});
        m_run.CFORM = c.form;
        m_run.CCODBEG = c.from;
        m_run.CCODEND = c.to;
        m_run.CFCOND = c.condition;
        RecordingJob job(tallPage());
        print(job);
        EXPECT_EQ(pages(job), c.pages);
    }
}

// The job is still started, and its recording holds its begin and end lines. No page prints; the
// message is shown instead, and RepPrn is closed afterwards.
TEST_F(ReportTest, AnEmptyReportSaysSoAndPrintsNoPage) {
    data({{"1", "G", "B", 0, true}});
    form(lettersForm());
    RecordingJob job(tallPage());
    const ReportOutcome o = print(job);
    EXPECT_TRUE(o.started);
    EXPECT_EQ(o.pages, 0);
    EXPECT_EQ(pages(job), "");
    ASSERT_EQ(calls("message"), 1);
    EXPECT_EQ(m_operator.calls.back().text, T("ไม่มีข้อมูลตามเงื่อนไขที่ระบุ"));
    EXPECT_EQ(m_operator.calls.back().title, T("  ส่วนจัดทำรายงาน"));
    EXPECT_EQ(job.lines().front().substr(0, 6), "begin\t");
    EXPECT_EQ(job.lines().back(), "end");
    EXPECT_FALSE(workAreas().table("RepPrn"));
}

// tallPage is 8 by 65 inches at 100 dots, so layout 1 gives 800 by 6500 and layout 2 swaps them.
// CPRNNAME reaches the first call as its file, with preview on.
TEST_F(ReportTest, TheJobAsksForTheFormsPrinterAndOrientation) {
    struct Case {
        double layout;
        int width, height;
    };
    for (const Case& c : {Case{1, 800, 6500}, Case{2, 6500, 800}}) {
        data({{"1", "G", "B"}});
        form({item('D', "NF", "SAYR1", 100, "LTRIM(STR(NHORZ)) + \"x\" + LTRIM(STR(NVERT))")});
        m_run.CLAYOUT = c.layout;
        m_run.CPRNNAME = "LASER";
        RecordingJob job(tallPage());
        print(job);
        EXPECT_EQ(job.pageWidth(), c.width);
        EXPECT_EQ(job.pageHeight(), c.height);
        EXPECT_EQ(job.calls().front().file, "LASER");
        EXPECT_TRUE(job.calls().front().preview);
        EXPECT_EQ(pages(job), "[" + std::to_string(c.width) + "x" + std::to_string(c.height) + "]");
    }
}

// Every case must reach the handler at least once, yet both records still print.
TEST_F(ReportTest, ErrorsOfTheFormReachTheHandler) {
    struct Case {
        const char* what;
        std::string line;
        const char* group;
    };
    const Case cases[] = {
        {"an expression that fails", item('D', "LF", "SAYR1", 100, "\"a\" + 1"), "DETAIL->GRP"},
        {"a text line whose value is no text", item('D', "LF", "SAYR1", 100, "1"), "DETAIL->GRP"},
        {"a group value that is no text", item('D', "LF", "SAYR1", 100, "\"a\""), "DETAIL->N"},
        {"a sum of a text", item('D', "SM", "", 100, "\"a\""), "DETAIL->GRP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_handler.errors.clear();
        data({{"1", "G1", "B1"}, {"2", "G1", "B2"}});
        form({c.line});
        m_run.CFGROUP = c.group;
        RecordingJob job(tallPage());
        const ReportOutcome o = print(job);
        EXPECT_GE(m_handler.errors.size(), 1u);
        EXPECT_EQ(o.printed, 2);  // the report still runs to its end
    }
}

// Values are upper-cased and trimmed, so "  code  " becomes "CODE". STYLE sets CLAYOUT and PRINT
// the printer; without them they stay 1 and "REPORT". The result is complete only when FILES,
// FORMS, INDEX, GROUP and BLOCK are all given and not empty.
TEST_F(ReportTest, SettingsLines) {
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        bool complete;
        const char* group;
        double layout;
        const char* printer;
    };
    const std::vector<std::string> all = {"I,FILES RAWMAT", "I,FORMS 1", "I,INDEX code", "I,GROUP left(code,1)",
                                          "I,BLOCK code"};
    auto with = [&](std::vector<std::string> extra) {
        std::vector<std::string> l = all;
        l.insert(l.end(), extra.begin(), extra.end());
        return l;
    };
    const Case cases[] = {
        {"all given, defaults for the rest", all, true, "LEFT(CODE,1)", 1, "REPORT"},
        {"lower case lines count", {"i,files x", "i,forms 2", "i,index y", "i,group z", "i,block w"}, true, "Z", 1,
         "REPORT"},
        {"a later line replaces an earlier one", with({"I,GROUP  code  ", "I,STYLE 2", "I,PRINT laser"}), true,
         "CODE", 2, "LASER"},
        {"a missing block", {all[0], all[1], all[2], all[3]}, false, "LEFT(CODE,1)", 1, "REPORT"},
        {"an empty value is missing", with({"I,FILES    "}), false, "LEFT(CODE,1)", 1, "REPORT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        form(c.lines);
        EXPECT_EQ(readReportSettings(m_run), c.complete);
        EXPECT_EQ(m_run.CFGROUP, c.group);
        EXPECT_EQ(m_run.CLAYOUT, c.layout);
        EXPECT_EQ(m_run.CPRNNAME, c.printer);
    }
    // Only a known key makes a settings line: CONDI is one, FILE is not.
    EXPECT_TRUE(isSettingsLine("i,condi x"));
    EXPECT_FALSE(isSettingsLine("I,FILE x"));
}

}  // namespace
}  // namespace mp

// Runs the real mixplant-cli print docket on a fresh demo site: the recording
// of the demo docket, the PDF, the counter whichever output is chosen, the
// rights of the print button, and the refusals.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/cli_test_support.h"

namespace {

using mp::clitest::Outcome;
using mp::clitest::slurp;
using mp::clitest::split;

class PrintCli : public mp::clitest::CliFixture {
protected:
    void SetUp() override {
        CliFixture::SetUp();
        makeDemoSite();
        Outcome o = cli("order new --company SIAMBUILD --remark1 x");
        ASSERT_EQ(o.status, 0) << o.err;
        m_order = split(o.out, '\t').at(0);
        for (const char* formula : {"C240", "MORTAR"}) {
            Outcome l = cli(std::string("line add ") + m_order + " --formula " + formula + " --qty 2 --unit M3");
            ASSERT_EQ(l.status, 0) << l.err;
        }
    }
    Outcome cli(const std::string& args) const { return run("--ini MAIN.INI --user ADMIN --password ADMIN " + args); }
    // The order's print counter, from the dump of WDATA (a blank number is 0).
    int counter() const {
        Outcome o = cli("tables dump WDATA");
        std::vector<std::string> rows = split(o.out, '\n');
        std::vector<std::string> header = split(rows.at(0), '\t');
        std::vector<std::string> cells = split(rows.at(1), '\t');
        for (size_t c = 0; c < header.size(); ++c)
            if (header[c] == "PRINT") return c < cells.size() ? std::atoi(cells[c].c_str()) : 0;
        return -1;
    }
    std::string m_order;
};

TEST_F(PrintCli, RecordingOfTheDemoDocketAtTheAskedResolution) {
    struct Case {
        const char* dpi;
        const char* begin;  // the begin line after the document name
        const char* title;  // the plant's name, font 3 at the top left
    };
    const Case cases[] = {
        {"", "\tTICKET\tY\t300\t300\t2331\t1599", "text\t0\t0\tbegins\tEucrosiaUPC\t24\t80\t"},
        {"--dpi 600", "\tTICKET\tY\t600\t600\t4662\t3198", "text\t0\t0\tbegins\tEucrosiaUPC\t24\t80\t"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        Outcome o = cli("print docket " + m_order + " --calls calls.txt " + c.dpi);
        ASSERT_EQ(o.status, 0) << o.err;
        std::vector<std::string> lines = split(slurp(path("calls.txt")), '\n');
        ASSERT_GT(lines.size(), 3u);
        EXPECT_EQ(lines[0], std::string("begin\t  ส่วนการพิมพ์เอกสาร") + c.begin);
        EXPECT_EQ(lines[1], "page");
        EXPECT_EQ(lines[2].rfind(c.title, 0), 0u) << lines[2];
        EXPECT_EQ(lines[lines.size() - 2], "endpage");
        EXPECT_EQ(lines.back(), "end");
        int rows = 0;  // one row per order line: its formula code at its place
        for (const std::string& l : lines) rows += l.find("\tC240") != std::string::npos || l.find("\tMORTAR") != std::string::npos;
        EXPECT_EQ(rows, 2);
    }
    // The Thai texts reach the drawing exactly as the form and the tables hold
    // them, with their alignment (at 600 dots per inch, the last run).
    std::vector<std::string> lines = split(slurp(path("calls.txt")), '\n');
    for (const char* expected : {
             "text\t0\t4662\tends\tEucrosiaUPC\t24\t80\tใบส่งสินค้า",
             "text\t540\t540\tbegins\tEucrosiaUPC\t16\t50\tบริษัท สยามบิลด์ จำกัด  (SIAMBUILD)",
             "text\t2748\t750\tcentred\tEucrosiaUPC\t16\t50\tผู้ส่งสินค้า",
             "text\t2748\t3930\tcentred\tEucrosiaUPC\t16\t50\tผู้รับสินค้า",
         }) {
        EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << expected;
    }
    EXPECT_EQ(counter(), 2);
}

TEST_F(PrintCli, PdfAndRecordingTogetherRaiseTheCounterOnce) {
    Outcome o = cli("print docket " + m_order + " --pdf docket.pdf --calls calls.txt");
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(slurp(path("docket.pdf")).rfind("%PDF", 0), 0u);
    EXPECT_FALSE(slurp(path("calls.txt")).empty());
    EXPECT_EQ(counter(), 1);
}

TEST_F(PrintCli, RefusalsAndUsage) {
    struct Case {
        std::string args;
        int status;
        const char* says;
    };
    const Case cases[] = {
        {"print docket 42 --calls c.txt", 1, "42"},
        {"print report " + m_order, 2, "usage"},
        {"print docket " + m_order + " --dpi 0", 2, "--dpi"},
        {"print docket " + m_order + " --dpi many", 2, "--dpi"},
        {"print docket " + m_order + " --printer NO-SUCH-QUEUE-HERE", 1, "no printer named NO-SUCH-QUEUE-HERE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        Outcome o = cli(c.args);
        EXPECT_EQ(o.status, c.status);
        EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
    }
    EXPECT_EQ(counter(), 0);
}

TEST_F(PrintCli, TheRightsOfThePrintButton) {
    // OPER1 has level 4 of production; a user of level 1 may look but not print.
    ASSERT_EQ(cli("user rights OPER1 --set 11111111000000").status, 0);
    Outcome o = run("--ini MAIN.INI --user OPER1 --password 1234 print docket " + m_order + " --calls c.txt");
    EXPECT_EQ(o.status, 1);
    EXPECT_TRUE(slurp(path("c.txt")).empty());
    ASSERT_EQ(cli("user rights OPER1 --set 21111111000000").status, 0);
    o = run("--ini MAIN.INI --user OPER1 --password 1234 print docket " + m_order + " --calls c.txt");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(counter(), 1);
}

TEST_F(PrintCli, AMissingFormIsToldWithItsPath) {
    ASSERT_EQ(std::remove(path("Ticket.txt").c_str()), 0);
    Outcome o = cli("print docket " + m_order + " --calls c.txt");
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("ไม่พบฟอร์ม .\\Ticket.txt"), std::string::npos) << o.err;
}

}  // namespace

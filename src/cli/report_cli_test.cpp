// Runs the real mixplant-cli report on a fresh demo site: the demo's code
// listing and production report through the recording and as PDF, the
// ranges of the options, the rights of the reports entry and the refusals.

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli_test_support.h"

namespace {

using mp::clitest::Outcome;
using mp::clitest::slurp;
using mp::clitest::split;

// SetUp builds the demo site, then adds one order for SIAMBUILD, one MORTAR line of 1000 KG with
// --plan, and one batch whose actuals are 101, 319 and 80 in slots 1 to 3. The DETDAILY cases look
// for the 101.0 and 319.0 of this batch, and the company and date cases rely on this single order.
class ReportCli : public mp::clitest::CliFixture {
protected:
    void SetUp() override {
        CliFixture::SetUp();
        makeDemoSite();
        Outcome o = cli("order new --company SIAMBUILD --remark1 x");
        ASSERT_EQ(o.status, 0) << o.err;
        // The new order's number is the first tab-separated field of what order new prints; the
        // line and batch commands name the order by it.
        const std::string order = split(o.out, '\t').at(0);
        Outcome l = cli("line add " + order + " --formula MORTAR --qty 1000 --unit KG --plan");
        ASSERT_EQ(l.status, 0) << l.err;
        Outcome b = cli("batch set " + order + " 1 0001 --actual 1=101 --actual 2=319 --actual 3=80");
        ASSERT_EQ(b.status, 0) << b.err;
    }
    // Every call goes through MAIN.INI with the ADMIN login. Only the rights check below calls run
    // directly, to log in as OPER1.
    Outcome cli(const std::string& args) const { return run("--ini MAIN.INI --user ADMIN --password ADMIN " + args); }
    // The texts of a recording, in order.
    std::vector<std::string> texts() const {
        // Reads the file written by --calls. A line counts only when its first tab field is
        // "text", and its last field is kept. Lines of other kinds, such as "begin", are left out.
        std::vector<std::string> out;
        for (const std::string& l : split(slurp(path("calls.txt")), '\n')) {
            std::vector<std::string> f = split(l, '\t');
            if (!f.empty() && f[0] == "text") out.push_back(f.back());
        }
        return out;
    }
    // Matches a whole recorded text, not a part of one. "101.0" is found only when it was printed
    // as a text of its own.
    bool printed(const std::string& text) const {
        std::vector<std::string> t = texts();
        return std::find(t.begin(), t.end(), text) != t.end();
    }
};

TEST_F(ReportCli, DemoReportsAndTheirRanges) {
    struct Case {
        const char* args;
        std::vector<const char*> shown;
        std::vector<const char*> notShown;
        const char* begin;  // the begin line's printer, preview and page
    };
    // Each case gives texts that must be printed, texts that must not be, and an optional tail for
    // the recording's first line. With --codes FLYASH:SAND, CEMENT and WATER drop out. C180:C320
    // leaves out MORTAR. A 2020 date range leaves out this run's batch. ":NAKHONTECH" gives a
    // range with no start that leaves out SIAMBUILD. CODRAW's begin line carries 2331 and 3357 in
    // the reverse order from DETDAILY and DETFORM.
    const Case cases[] = {
        {"report CODRAW", {"CEMENT", "WATER", "รายการวัตถุดิบ"}, {}, "\tREPORT\tY\t300\t300\t2331\t3357"},
        {"report CODRAW --codes FLYASH:SAND", {"FLYASH", "SAND"}, {"CEMENT", "WATER"}, nullptr},
        {"report DETDAILY", {"MORTAR  ปูนทรายสำหรับงานฉาบ", "101.0", "319.0"}, {}, "\tREPORT\tY\t300\t300\t3357\t2331"},
        {"report DETFORM", {"CEMENT", "FSAND", "WATER"}, {"C240"}, "\tREPORT\tY\t300\t300\t3357\t2331"},
        {"report DETDAILY --formulas C180:C320", {}, {"MORTAR  ปูนทรายสำหรับงานฉาบ"}, nullptr},
        {"report DETDAILY --from 01/01/2020 --to 31/12/2020", {}, {"101.0"}, nullptr},
        {"report ORDLIST --companies :NAKHONTECH", {}, {"SIAMBUILD  บริษัท สยามบิลด์ จำกัด"}, nullptr},
        {"report ORDLIST", {"SIAMBUILD  บริษัท สยามบิลด์ จำกัด"}, {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        Outcome o = cli(std::string(c.args) + " --calls calls.txt");
        ASSERT_EQ(o.status, 0) << o.err;
        for (const char* t : c.shown) EXPECT_TRUE(printed(t)) << t;
        for (const char* t : c.notShown) EXPECT_FALSE(printed(t)) << t;
        // The expected first line is "begin\tReport" followed by the case's tail. It is checked
        // only when the case gives one.
        if (c.begin) EXPECT_EQ(split(slurp(path("calls.txt")), '\n').at(0), std::string("begin\tReport") + c.begin);
    }
}

TEST_F(ReportCli, RefusalsAndRights) {
    struct Case {
        const char* args;
        int status;
        const char* says;
    };
    // Status 1 is expected for an unknown report, and status 2 for a badly formed command. Those
    // are a single code where "A:B" is wanted, an impossible 31/02 date, and a missing report
    // code.
    const Case cases[] = {
        {"report NOSUCH --calls calls.txt", 1, "no such report"},
        {"report CODRAW --codes FLYASH --calls calls.txt", 2, "A:B"},
        {"report CODRAW --from 31/02/2026 --calls calls.txt", 2, "DD/MM/YYYY"},
        {"report", 2, "CODE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        Outcome o = cli(c.args);
        EXPECT_EQ(o.status, c.status);
        EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
    }
    // A user without the reports right is refused before anything is read.
    ASSERT_EQ(cli("user rights OPER1 --set 40000000000000").status, 0);
    Outcome o = run("--ini MAIN.INI --user OPER1 --password 1234 report CODRAW --calls calls.txt");
    EXPECT_EQ(o.status, 1);
    // A form that is missing.
    std::remove(path("CODRAW.txt").c_str());
    o = cli("report CODRAW --calls calls.txt");
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("ไม่พบรูปแบบรายงาน CODRAW"), std::string::npos) << o.err;
}

}  // namespace

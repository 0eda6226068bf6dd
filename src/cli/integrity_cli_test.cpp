// The real mixplant-cli on a demo site whose files a test damaged or that
// several processes change at once: a damaged index never makes the planner
// or the line dialog write, a table without an expected field or an index of
// another key is a clear error, and two changes of different fields of one
// record both stick.

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "cli/cli_test_support.h"
#include "platform/runtime/error.h"
#include "platform/runtime/files.h"
#include "platform/xbase/byte_order.h"
#include "platform/xbase/table.h"

namespace {

using mp::clitest::Outcome;
using mp::clitest::split;

class IntegrityCli : public mp::clitest::CliFixture {
protected:
    void SetUp() override {
        CliFixture::SetUp();
        makeDemoSite();
    }
    std::string base() const { return mp::clitest::cliCommand() + "--ini MAIN.INI --user ADMIN --password ADMIN "; }
    Outcome cli(const std::string& args) const { return run("--ini MAIN.INI --user ADMIN --password ADMIN " + args); }
    size_t rows(const std::string& table) const { return split(cli("tables dump " + table).out).size(); }
    // An order with one planned line of several batches; its line key.
    std::string plannedLine() const {
        EXPECT_EQ(cli("order new --company SIAMBUILD").status, 0);
        return split(cli("line add 1 --formula MORTAR --qty 3000 --unit KG --plan").out).at(0);
    }
    std::string bytes(const std::string& name) const { return mp::clitest::slurp(path(name)); }
    void put(const std::string& name, const std::string& b) const { ASSERT_TRUE(mp::writeFile(path(name), b)); }
    // Runs `script` (shell) in the site's folder.
    int shell(const std::string& script) const { return std::system(("cd '" + m_dir + "' && " + script).c_str()); }
};

// The planner with a damaged index of BATCHING reports it, exits 3 and
// appends nothing; before, a failed lookup counted as a missing batch.
TEST_F(IntegrityCli, ThePlannerWithADamagedIndexWritesNothing) {
    plannedLine();
    const size_t before = rows("BATCHING");
    std::string b = bytes("BATCHING.NTX");
    const uint32_t root = mp::xbase::getU32(&b[4]);
    const uint16_t first = mp::xbase::getU16(&b[root + 2]);
    mp::xbase::putU32(&b[root + first], 0x7FFFFC00);  // a child pointer outside the file
    put("BATCHING.NTX", b);
    const Outcome o = cli("plan 1 1");
    EXPECT_EQ(o.status, 3) << o.out << o.err;
    EXPECT_NE(o.err.find("BATCHING.NTX"), std::string::npos) << o.err;
    ASSERT_EQ(cli("maintain reindex BATCHING").status, 0);
    EXPECT_EQ(rows("BATCHING"), before);
}

// A UNIT record whose code changed while its index entry kept the old one:
// the line takes nothing from it.
TEST_F(IntegrityCli, AStaleIndexEntryIsReportedNotUsed) {
    ASSERT_EQ(cli("order new --company SIAMBUILD").status, 0);
    std::string b = bytes("UNIT.DBF");
    const size_t at = b.find("KG        ");
    ASSERT_NE(at, std::string::npos);
    b.replace(at, 10, "TON       ");
    put("UNIT.DBF", b);
    const size_t lines = rows("DETAIL");
    const Outcome o = cli("line add 1 --formula MORTAR --qty 1700 --unit KG");
    EXPECT_EQ(o.status, 3) << o.out << o.err;
    EXPECT_NE(o.err.find("UNIT.NTX"), std::string::npos) << o.err;
    EXPECT_EQ(rows("DETAIL"), lines);
}

// A report list with only a CODE field, and an order index of another key
// width: clear errors naming the file, exit 3, no endless loop.
TEST_F(IntegrityCli, ATableOrIndexOfAnotherShapeIsAClearError) {
    mp::RecordingErrorHandler quiet;
    mp::ScopedErrorHandler guard(&quiet);
    ASSERT_TRUE(mp::xbase::Table::create(path("Replist.DBF"), {{"CODE", 'C', 10, 0}}));
    {
        auto t = mp::xbase::Table::open(path("WDATA.DBF"), {true, false});
        ASSERT_TRUE(t);
        ASSERT_TRUE(t->createIndex(path("WDATA.NTX"), "INDENT", [](const mp::xbase::Record& r) {
            return r.value("INDENT").text().substr(0, 20);
        }));
    }
    struct Case {
        const char* args;
        const char* named;
    } cases[] = {
        {"code list report", "field NAME"},
        {"order new --company SIAMBUILD", "WDATA.NTX"},
    };
    for (const Case& c : cases) {
        const Outcome o = cli(c.args);
        EXPECT_EQ(o.status, 3) << c.args << o.out << o.err;
        EXPECT_NE(o.err.find(c.named), std::string::npos) << c.args << o.err;
    }
    ASSERT_EQ(cli("maintain reindex WDATA").status, 0);
    EXPECT_EQ(rows("WDATA"), 1u);  // the header only: nothing was appended
}

// Two processes change different slots of one batch at once, round after
// round: both weights stay. Before, each wrote all sixteen weights it had
// read before locking.
TEST_F(IntegrityCli, ConcurrentChangesOfDifferentFieldsBothStick) {
    const std::string line = plannedLine();
    for (int round = 1; round <= 8; ++round) {
        const std::string w = std::to_string(round * 10);
        ASSERT_EQ(shell("(" + base() + "batch set 1 1 1 --actual 1=" + w + ".1 >/dev/null 2>&1 & " + base() +
                        "batch set 1 1 1 --actual 2=" + w + ".2 >/dev/null 2>&1 & " + base() +
                        "code edit unit KG --name 'KILO " + w + "' >/dev/null 2>&1 & " + base() +
                        "code edit unit KG --qty " + w + " >/dev/null 2>&1 & wait)"),
                  0);
        const std::string batch = split(cli("tables dump BATCHING").out).at(1);
        EXPECT_NE(batch.find("\t" + w + ".10\t" + w + ".20\t"), std::string::npos) << round << ": " << batch;
        const std::string units = cli("code list unit").out;
        EXPECT_NE(units.find("KG\tKILO " + w + "\t" + w + ".00"), std::string::npos) << round << ": " << units;
    }
}

}  // namespace

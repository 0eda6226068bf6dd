// Runs the real mixplant-cli accuracy on a fresh demo site: the demo's
// tolerances in MAIN.INI, the CSV a spreadsheet reads, the refusals and the
// rights of the reports entry.

#include <string>

#include "cli/cli_test_support.h"

namespace {

using mp::clitest::Outcome;
using mp::clitest::slurp;
using mp::clitest::split;

// Each test starts from a demo site that makeDemoSite writes into the fixture's folder, so the
// tolerances, formulas, companies and users below are the demo's own.
class AccuracyCli : public mp::clitest::CliFixture {
protected:
    void SetUp() override {
        CliFixture::SetUp();
        makeDemoSite();
    }
    // cli() adds the ini and the demo administrator's login to every command; the rights test
    // calls run() directly when it has to act as another user.
    Outcome cli(const std::string& args) const { return run("--ini MAIN.INI --user ADMIN --password ADMIN " + args); }
};

TEST_F(AccuracyCli, CorrectedWeightsBecomeRowsOfTheCsv) {
    // The Tolerance section must appear exactly as written, with CRLF line ends: a default
    // percent, a floor in kg and separate figures for CEMENT and WATER.
    EXPECT_NE(slurp(path("MAIN.INI")).find("[Tolerance]\r\nDefault=2\r\nMinKg=0.5\r\nCEMENT=1\r\nWATER=1\r\n"),
              std::string::npos);
    ASSERT_EQ(cli("order new --company SIAMBUILD").status, 0);
    const Outcome line = cli("line add 1 --formula MORTAR --qty 1000 --unit KG --plan");
    ASSERT_EQ(line.status, 0) << line.err;
    // The first line that line add prints is the line's key, and batch set needs it to find the
    // batch.
    const std::string key = split(line.out, '\n').at(0);
    // MORTAR: CEMENT, FSAND, WATER. Batch 1 of 500 kg: 100, 320, 80 kg.
    ASSERT_EQ(cli("batch set 1 " + key + " 1 --actual 1=101.5 --actual 2=318 --actual 3=80.5").status, 0);
    const Outcome o = cli("accuracy --csv out.csv");
    ASSERT_EQ(o.status, 0) << o.err;
    // Worked through: CEMENT 101.5 against 100 is +1.5 kg and 1.5 %, beyond its own 1 % (1 kg), so
    // within is 0.0. FSAND 318 against 320 is -2 kg and -0.625 %, inside 2 % of 320 (6.4 kg).
    // WATER 80.5 against 80 is +0.5 kg, inside 0.8 kg. With one weighing each, sd is 0.
    EXPECT_EQ(slurp(path("out.csv")),
              "material,weighings,target_kg,actual_kg,mean_error_kg,mean_error_pct,sd_kg,max_error_kg,within_pct\r\n"
              "CEMENT,1,100.00,101.50,1.500,1.500,0.000,1.50,0.0\r\n"
              "FSAND,1,320.00,318.00,-2.000,-0.625,0.000,-2.00,100.0\r\n"
              "WATER,1,80.00,80.50,0.500,0.625,0.000,0.50,100.0\r\n");
    // Without --csv the same figures print as a table, and the closing line counts the three
    // weighings of the one batch.
    const Outcome table = cli("accuracy --formula MORTAR --from 01/01/2000");
    ASSERT_EQ(table.status, 0) << table.err;
    EXPECT_NE(table.out.find("3 weighings"), std::string::npos) << table.out;
}

TEST_F(AccuracyCli, RefusalsAndRights) {
    struct Case {
        const char* args;
        int status;
    } cases[] = {
        {"accuracy --from 31/02/2026", 2},
        {"accuracy --from 10/03/2026 --to 09/03/2026", 2},
        {"accuracy extra", 2},
        {"accuracy --order 42", 1},
        {"accuracy --csv /no/such/folder/out.csv", 1},
        {"accuracy", 0},
    };
    // Status 2 marks usage errors: an impossible date, --to before --from, or a stray word. Status
    // 1 marks failures met while running: no such order, or a CSV path that cannot be written.
    for (const Case& c : cases) EXPECT_EQ(cli(c.args).status, c.status) << c.args;
    // The first rights string makes the reports entry refuse OPER1 with the message on stderr; the
    // second lets the same command through.
    ASSERT_EQ(cli("user rights OPER1 --set 40111111000000").status, 0);
    const Outcome refused = run("--ini MAIN.INI --user OPER1 --password 1234 accuracy");
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("คุณไม่มีอำนาจที่จะใช้คำสั่งนี้"), std::string::npos) << refused.err;
    ASSERT_EQ(cli("user rights OPER1 --set 41000000000000").status, 0);
    EXPECT_EQ(run("--ini MAIN.INI --user OPER1 --password 1234 accuracy").status, 0);
}

}  // namespace

// Runs the real mixplant-cli maintain and settings commands on a fresh demo
// site: a backup, purge and restore round trip, the questions' default No,
// the settings dialog's checks, and the rights of the menu entries.

#include <string>

#include "cli/cli_test_support.h"

namespace {

using mp::clitest::Outcome;
using mp::clitest::slurp;
using mp::clitest::split;

class MaintainCli : public mp::clitest::CliFixture {
protected:
    void SetUp() override {
        CliFixture::SetUp();
        makeDemoSite();
        ASSERT_EQ(cli("settings set CDRV3=.\\\\BACKUP\\\\").status, 0);
        ASSERT_EQ(run("--ini MAIN.INI settings").status, 0);
        ASSERT_EQ(system(("mkdir -p " + path("BACKUP")).c_str()), 0);
    }
    Outcome cli(const std::string& args) const { return run("--ini MAIN.INI --user ADMIN --password ADMIN " + args); }
    size_t orders() const { return split(cli("order list").out, '\n').size() - 1; }
};

TEST_F(MaintainCli, BackupPurgeAndRestoreRoundTrip) {
    for (const char* date : {"10/03/2026", "20/03/2026"}) {
        const Outcome made = cli("order new --company SIAMBUILD");
        ASSERT_EQ(made.status, 0);
        ASSERT_EQ(cli("order edit " + made.out.substr(0, 10) + " --date " + date).status, 0);
    }
    ASSERT_EQ(orders(), 2u);
    ASSERT_EQ(cli("maintain backup production MAR --from 01/03/2026 --to 31/03/2026").status, 0);
    // Without --yes the purge's first question is answered No: nothing goes.
    EXPECT_EQ(cli("maintain purge --from 01/03/2026 --to 15/03/2026").status, 0);
    EXPECT_EQ(orders(), 2u);
    EXPECT_EQ(cli("--yes maintain purge --from 01/03/2026 --to 15/03/2026").status, 0);
    EXPECT_EQ(orders(), 1u);
    EXPECT_EQ(cli("maintain restore production MAR").status, 0);
    EXPECT_EQ(orders(), 2u);
    EXPECT_EQ(cli("maintain restore production MAR").status, 0);
    EXPECT_EQ(orders(), 2u);  // nothing added the second time
    EXPECT_EQ(cli("maintain reindex WDATA unit").status, 0);
    EXPECT_EQ(cli("tables check").status, 0);
}

TEST_F(MaintainCli, RefusalsAndRights) {
    struct Case {
        const char* args;
        int status;
    } cases[] = {
        {"maintain", 2},
        {"maintain reindex NOTABLE", 2},
        {"maintain backup production A.B --from 01/03/2026 --to 02/03/2026", 2},
        {"maintain backup production TOOLONGNAME --from 01/03/2026 --to 02/03/2026", 2},
        {"maintain backup production X --from 01/03/2026", 2},
        {"maintain restore production NOSUCH", 1},  // its three files are missing
        {"settings set CDRV1=.\\\\DATA", 1},           // a path ends with a backslash
        {"settings set CCPORT=1:19200,N,8,1", 1},     // five baud digits cannot be entered
        {"settings set CPREVIEW=maybe", 1},
        {"settings set CWLIMIT=1000", 1},
        {"settings set NOSUCH=1", 1},
        {"settings running-number -5", 2},
        {"settings running-number 700", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(cli(c.args).status, c.status) << c.args;
    EXPECT_EQ(cli("order new --company SIAMBUILD").out.substr(0, 10), "0000000700");
    // OPER1 with re-indexing (area 9) but no backups (area 10) nor settings (14).
    ASSERT_EQ(cli("user rights OPER1 --set 11111111120000").status, 0);
    const std::string oper = "--ini MAIN.INI --user OPER1 --password 1234 ";
    EXPECT_EQ(run(oper + "maintain reindex UNIT").status, 0);
    EXPECT_EQ(run(oper + "maintain backup codes").status, 1);
    EXPECT_EQ(run(oper + "settings running-number 5").status, 1);
    EXPECT_NE(slurp(path("MAIN.INI")).find("BackUp=.\\BACKUP\\"), std::string::npos);
}

}  // namespace

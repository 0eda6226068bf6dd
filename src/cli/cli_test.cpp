// Runs the real mixplant-cli in a fresh folder, as the plant or a script would.

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "cli/cli_test_support.h"

namespace {

namespace fs = std::filesystem;
using mp::clitest::Outcome;
using mp::clitest::slurp;

class CliTest : public mp::clitest::CliFixture {
protected:
    // Splits each line at its first '=' into key and value, so a value may itself contain '='.
    // Lines without '=' are skipped, and a repeated key keeps its last value.
    static std::map<std::string, std::string> values(const std::string& out) {
        std::map<std::string, std::string> v;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);) {
            const auto eq = line.find('=');
            if (eq != std::string::npos) v[line.substr(0, eq)] = line.substr(eq + 1);
        }
        return v;
    }
};

TEST_F(CliTest, SettingsOnAFirstStartCreatesMainIni) {
    const Outcome r = run("settings");
    ASSERT_EQ(r.status, 0) << r.err;
    // When MAIN.INI is missing, the settings command creates it. Lines that hold '=' count its
    // keys: 47 are written, while 67 values are printed.
    const std::string ini = slurp(path("MAIN.INI"));
    size_t keys = 0;
    std::istringstream in(ini);
    for (std::string line; std::getline(in, line);) keys += line.find('=') != std::string::npos;
    EXPECT_EQ(keys, 47u);

    const auto v = values(r.out);
    EXPECT_EQ(v.size(), 67u);  // 63 settings and VARFILE, CCOLOR, CUSER, CTRUSTEE
    EXPECT_EQ(v.at("CHLINE"), "บริษัท ทาริโน จำกัด");  // printed in UTF-8
    EXPECT_EQ(v.at("CRNAME1"), "หมายเหตุ");
    EXPECT_EQ(v.at("CWLIMIT"), "20");
    EXPECT_EQ(v.at("NFONTRATIO"), "1");
    EXPECT_EQ(v.at("CDRV4"), ".\\WORK\\");
    EXPECT_EQ(v.at("CCOLOR"), "16775930");
    EXPECT_EQ(v.at("VARFILE"), ".\\MAIN.INI");
    EXPECT_EQ(v.at("CUSER"), "");
    EXPECT_EQ(v.at("CTIMER"), "100");
    EXPECT_EQ(v.at("CDECCOR"), "N");  // read only: the plant adds DecCor by hand
}

TEST_F(CliTest, SettingsReadsTheNamedFile) {
    fs::create_directory(fs::path(m_dir) / "site");
    // A hand-made ini with a padded limit and a negative font ratio; the printout reads them as
    // 15.5 and 3.
    std::ofstream(fs::path(m_dir) / "site" / "plant.ini", std::ios::binary)
        << "[Misc]\r\nW.Limit=  15.5\r\nColor_R=300\r\n[Font]\r\nRatio=-3\r\n";
    const Outcome r = run("--ini site/plant.ini --yes settings");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto v = values(r.out);
    EXPECT_EQ(v.at("CWLIMIT"), "15.5");
    EXPECT_EQ(v.at("NFONTRATIO"), "3");
    // The colour is R + 256*G + 65536*B. Color_R 300 is used as it stands, while the file sets
    // neither G nor B, which take 250 and 255: 300 + 64000 + 16711680.
    EXPECT_EQ(v.at("CCOLOR"), std::to_string(300 + 256 * 250 + 65536 * 255));
    EXPECT_EQ(v.at("VARFILE"), "site/plant.ini");
    // --ini names the file that is read, so no MAIN.INI is created in the folder.
    EXPECT_FALSE(fs::exists(fs::path(m_dir) / "MAIN.INI"));
}

TEST_F(CliTest, UsageErrorsExitWithTwo) {
    // An empty command line, an unknown command, --ini without its value, an unknown option and an
    // extra word each give status 2, the usage on stderr and nothing on stdout.
    const char* cases[] = {"", "nosuchcommand", "--ini", "--bogus settings", "settings extra"};
    for (const char* args : cases) {
        const Outcome r = run(args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_NE(r.err.find("usage: mixplant-cli"), std::string::npos) << args << ": " << r.err;
        EXPECT_TRUE(r.out.empty()) << args;
    }
    // --help prints the usage on stdout and exits with 0.
    const Outcome help = run("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("settings"), std::string::npos);
}

}  // namespace

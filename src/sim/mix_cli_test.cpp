// A whole mixing run end to end: mixplant-cli mix on a demo site against
// mixplant-sim on a pseudo-terminal at a high speed factor. The test makes
// the site with init-site --demo, adds an order with one line of the demo
// formula MORTAR (three batches, planned by the run itself), runs it and
// reads the recorded weights back from the tables.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "settings/settings.h"
#include "data/site_setup.h"
#include "data/table_access.h"
#include "platform/runtime/error.h"
#include "sim/plant_config.h"
#include "sim/sim_process.h"

namespace mp::sim {
namespace {

const char* kOrderKey = "20260314080000000000E2E1";
const char* kLineKey = "20260314080100000000E2E1";
const double kTargets[3] = {300, 960, 240};  // 1500 kg of MORTAR (100, 320, 80 per 500 kg)

class MixCliTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sim.ready());
        ASSERT_EQ(getcwd(m_cwd, sizeof m_cwd), m_cwd);
        ASSERT_EQ(chdir(sim.folder().c_str()), 0);  // the site's folders are relative to it
        int status = -1;
        runCommand({MIXPLANT_CLI, "--ini", "MAIN.INI", "init-site", "--demo"}, status);
        ASSERT_EQ(status, 0);
    }
    void TearDown() override {
        workAreas().closeAll();
        sim.stop();
        if (chdir(m_cwd) == 0) std::filesystem::remove_all(sim.folder());
    }

    // Short mixing and discharge times for the test; the stored compensation
    // cleared; `slow` the final distance of every slot.
    void prepareSite(const std::string& autoComp, double slow) {
        std::ofstream(sim.iniPath(), std::ios::app) << "[Misc]\r\nAutoComp=" << autoComp << "\r\n";
        readSettings(settings(), sim.iniPath());
        installTableLayer();
        for (const char* alias : {"FORMULA", "WDATA", "DETAIL"}) ASSERT_TRUE(openTable(*findTable(alias)));
        xbase::Table* f = workAreas().table("FORMULA");
        ASSERT_TRUE(f->seek("MORTAR"));
        ASSERT_TRUE(f->lockRecord());
        f->setValue("TIME", 2.0);
        f->setValue("DISCHARGE", 1.0);
        for (int n = 1; n <= 3; ++n) {
            f->setValue("ADJUST" + std::to_string(n), 0.0);
            f->setValue("SLOW" + std::to_string(n), slow);
        }
        ASSERT_TRUE(f->commit());
        f->unlockAll();
        ASSERT_TRUE(appendRecord("WDATA", {{"NUMBER", "0000000077"}, {"DATE", Date::fromYmd(2026, 3, 14)},
                                           {"TIME", "08:00:00"}, {"INDENT", kOrderKey}}));
        FieldValues line = {{"INDENT", kOrderKey},   {"INDENT2", kLineKey}, {"DOC_DATE", Date::fromYmd(2026, 3, 14)},
                            {"FORMULA", "MORTAR"},   {"QTY", 1500.0},       {"QUANTITY", 1500.0},
                            {"AGG1", "CEMENT"},      {"AGG2", "FSAND"},     {"AGG3", "WATER"},
                            {"STAT", " "}};
        for (int n = 1; n <= 3; ++n) line.emplace_back("TARGET" + std::to_string(n), kTargets[n - 1]);
        ASSERT_TRUE(appendRecord("DETAIL", line));
        workAreas().closeAll();
    }

    std::string mix(const std::vector<std::string>& extra, int& status) {
        std::vector<std::string> argv{MIXPLANT_CLI, "--ini", "MAIN.INI", "--user", "ADMIN",
                                      "--password", "ADMIN", "mix", "77", "1"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        return runCommand(argv, status);
    }

    struct Batch {
        std::string stat;
        double target[3], actual[3];
    };
    std::vector<Batch> batches() {
        std::vector<Batch> out;
        EXPECT_TRUE(openTable(*findTable("BATCHING")));
        xbase::Table* t = workAreas().table("BATCHING");
        for (t->seek(std::string(kOrderKey) + kLineKey, true);
             !t->eof() && t->value("INDENT2").text() == kLineKey; t->skip()) {
            Batch b{t->value("STAT").text(), {}, {}};
            for (int n = 1; n <= 3; ++n) {
                b.target[n - 1] = t->value("TARGET" + std::to_string(n)).number();
                b.actual[n - 1] = t->value("ACTUAL" + std::to_string(n)).number();
            }
            out.push_back(b);
        }
        workAreas().close("BATCHING");
        return out;
    }
    std::string lineStat() {
        EXPECT_TRUE(openTable(*findTable("DETAIL")));
        xbase::Table* t = workAreas().table("DETAIL");
        t->seek(std::string(kOrderKey) + kLineKey);
        std::string stat = t->value("STAT").text();
        workAreas().close("DETAIL");
        return stat;
    }
    // How far from its target a slot's record lies without compensation: the
    // final distance (2 kg here) less what the simulator's final stage has in
    // the air when it closes, the same again when the weight is taken before
    // that has landed (no settling time), and a little for the counts.
    static double inFlightError() {
        IndicatorConfig i;
        const double air = i.smallRate * i.inFlight;
        return std::fabs(2 - air) + air + 0.2;
    }

    SimProcess sim{MIXPLANT_SIM, {"--speed", "40"}};
    RecordingErrorHandler m_errors;
    ScopedErrorHandler m_handler{&m_errors};
    char m_cwd[4096] = {};
};

TEST_F(MixCliTest, StoppedAfterOneBatchThenResumedToTheEnd) {
    prepareSite("N", 2);
    int status = -1;
    std::string out = mix({"--stop-after-batches", "1"}, status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("run stopped"), std::string::npos) << out;
    std::vector<Batch> b = batches();
    ASSERT_EQ(b.size(), 3u);  // the run planned the line
    // The first batch is mixed; the slots weigh the next one meanwhile and
    // may have recorded it, but not the last.
    EXPECT_EQ(b[0].stat, "2");
    EXPECT_EQ(b[2].stat, "0");
    EXPECT_EQ(b[2].actual[0] + b[2].actual[1] + b[2].actual[2], 0);
    EXPECT_EQ(lineStat(), " ");
    // The run resumes after the last batch every slot has delivered.
    const bool secondDone = b[1].actual[0] > 0 && b[1].actual[1] > 0 && b[1].actual[2] > 0;
    const std::string resumeAfter = secondDone ? "2" : "1";

    out = mix({}, status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("resuming after batch " + resumeAfter), std::string::npos) << out;
    EXPECT_NE(out.find("MORTAR:"), std::string::npos);
    EXPECT_NE(out.find("Batch#3/3"), std::string::npos);
    EXPECT_NE(out.find("run finished"), std::string::npos) << out;
    b = batches();
    ASSERT_EQ(b.size(), 3u);
    for (size_t k = 0; k < b.size(); ++k) {
        EXPECT_EQ(b[k].stat, "2") << "batch " << k + 1;
        for (int n = 0; n < 3; ++n) {
            EXPECT_EQ(b[k].target[n], kTargets[n] / 3) << "batch " << k + 1 << " slot " << n + 1;
            EXPECT_NEAR(b[k].actual[n], b[k].target[n], inFlightError()) << "batch " << k + 1 << " slot " << n + 1;
        }
    }
    EXPECT_EQ(lineStat(), "2");
    // A finished line is refused.
    out = mix({}, status);
    EXPECT_EQ(status, 1);
}

// Asked to go on for more batches than the line has left, the run ends by
// itself once the last batch is mixed, and the line is finished.
TEST_F(MixCliTest, StopAfterMoreBatchesThanLeftFinishesTheLine) {
    prepareSite("N", 2);
    int status = -1;
    for (const char* n : {"3", "7"}) {
        SCOPED_TRACE(n);
        std::string out = mix({"--stop-after-batches", n}, status);
        if (std::string(n) == "7") {  // the first run left nothing to do
            EXPECT_EQ(status, 1) << out;
            continue;
        }
        EXPECT_EQ(status, 0) << out;
        EXPECT_NE(out.find("run finished"), std::string::npos) << out;
        EXPECT_EQ(out.find("run stopped"), std::string::npos) << out;
    }
    std::vector<Batch> b = batches();
    ASSERT_EQ(b.size(), 3u);
    for (size_t k = 0; k < b.size(); ++k) EXPECT_EQ(b[k].stat, "2") << "batch " << k + 1;
    EXPECT_EQ(lineStat(), "2");
}

// The demo formula C320 (seven materials) on the demo site's default I/O
// setting: every slot it uses has an indicator, and one batch of 2000 kg runs
// end to end with every material recorded.
TEST_F(MixCliTest, DemoFormulaC320RunsEndToEnd) {
    prepareSite("N", 2);
    ASSERT_TRUE(openTable(*findTable("FORMULA")));
    xbase::Table* f = workAreas().table("FORMULA");
    ASSERT_TRUE(f->seek("C320"));
    ASSERT_TRUE(f->lockRecord());
    ASSERT_TRUE(f->setValue("TIME", 2.0) && f->setValue("DISCHARGE", 1.0));  // seconds on the real clock
    ASSERT_TRUE(f->commit());
    f->unlockAll();
    workAreas().closeAll();
    int status = -1;
    std::string out = runCommand({MIXPLANT_CLI, "--ini", "MAIN.INI", "--user", "ADMIN", "--password", "ADMIN", "line",
                                  "add", "77", "--formula", "C320", "--qty", "2000", "--unit", "KG", "--plan"},
                                 status);
    ASSERT_EQ(status, 0) << out;
    out = runCommand({MIXPLANT_CLI, "--ini", "MAIN.INI", "--user", "ADMIN", "--password", "ADMIN", "mix", "77", "2"},
                     status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_NE(out.find("run finished"), std::string::npos) << out;
    const double targets[] = {290, 60, 610, 520, 360, 152, 8};
    for (int n = 1; n <= 7; ++n) {
        const std::string recorded = "batch 1 slot " + std::to_string(n) + ": recorded ";
        const size_t at = out.find(recorded);
        ASSERT_NE(at, std::string::npos) << out;
        const double kg = std::atof(out.c_str() + at + recorded.size());
        EXPECT_NEAR(kg, targets[n - 1], 8) << "slot " << n;
    }
}

TEST_F(MixCliTest, CompensationShrinksTheFinalStageErrorBatchToBatch) {
    prepareSite("Y", 8);  // final distance 8 kg where 2 kg are in flight: the first batches fall short
    int status = -1;
    std::string out = mix({}, status);
    ASSERT_EQ(status, 0) << out;
    std::vector<Batch> b = batches();
    ASSERT_EQ(b.size(), 3u);
    for (int n = 0; n < 3; ++n)
        for (size_t k = 1; k < b.size(); ++k)
            EXPECT_LT(std::fabs(b[k].target[n] - b[k].actual[n]), std::fabs(b[k - 1].target[n] - b[k - 1].actual[n]))
                << "slot " << n + 1 << " batch " << k + 1;
    EXPECT_EQ(lineStat(), "2");
}

}  // namespace
}  // namespace mp::sim

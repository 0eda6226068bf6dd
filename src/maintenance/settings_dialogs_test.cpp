// The settings dialogs' decisions: path fields, the running number and
// MAIN.INI written however the variables dialog closes, CONSEC held by
// another computer, the date and time fields against a fake clock, and the
// font ratio.

#include "maintenance/settings_dialogs.h"

#include <gmock/gmock.h>

#include "settings/settings.h"
#include "data/catalogue.h"
#include "data/test_site.h"
#include "platform/runtime/ini.h"
#include "platform/xbase/table.h"

namespace mp::testing {
namespace {

// Each test gets its own MAIN.INI: VARFILE is pointed into the test folder and filled from the
// current settings. saveVariables and applyFont then write there, and ini() reads their results
// back.
class SettingsDialogsTest : public SiteTest {
protected:
    void SetUp() override {
        SiteTest::SetUp();
        settings().VARFILE = m_dir.dir() + "/MAIN.INI";
        saveIni(settings(), settings().VARFILE);
    }
    std::string ini(const char* section, const char* key) const {
        return IniFile(settings().VARFILE).get(section, key, "<none>");
    }
};

TEST(PathField, OnlyATrailingBackslashLetsTheFieldBeLeft) {
    struct Case {
        const char* text;
        bool valid;
    } cases[] = {
        {".\\", true},        {"  C:\\DATA\\   ", true}, {"C:\\DATA", false},
        {"C:/DATA/", false},  {"", false},             {"      ", false},
    };
    // The brackets make leading and trailing blanks visible in a failure message.
    for (const Case& c : cases) EXPECT_EQ(maintenance::validPathField(c.text), c.valid) << "[" << c.text << "]";
}

// From loadVariables: paths are padded to 60 characters and the ports to 12 and 9. A new CONSEC
// starts at 1. On saving, the leading blanks of CDRV3 are trimmed.
TEST_F(SettingsDialogsTest, EditedValuesStandAndAreWrittenWithTheRunningNumber) {
    maintenance::VariableValues v;
    ASSERT_TRUE(maintenance::loadVariables(v));
    EXPECT_EQ(v.CDRV1.size(), 60u);
    EXPECT_EQ(v.CCPORT.size(), 12u);
    EXPECT_EQ(v.CMPORT.size(), 9u);
    EXPECT_DOUBLE_EQ(v.runningNumber, 1);
    v.CDRV3 = "  .\\COPIES\\";
    v.CPREVIEW = "N";
    v.CWLIMIT = 35.5;
    v.runningNumber = 4711;
    // The close box and OK both end in the same save.
    ASSERT_TRUE(maintenance::saveVariables(v));
    EXPECT_EQ(settings().CDRV3, ".\\COPIES\\");
    EXPECT_EQ(settings().CCPORT.size(), 12u);  // the ports keep their padded widths
    EXPECT_EQ(ini("Path", "BackUp"), ".\\COPIES\\");
    // Tracing the three calls: "R" reads 4711 without moving it, "W" hands out 4711 and advances,
    // so the next "R" shows 4712. The numbers are zero-padded to ten digits.
    EXPECT_EQ(CONSEC("R"), "0000004711");  // the number the next new order receives
    EXPECT_EQ(CONSEC("W"), "0000004711");
    EXPECT_EQ(CONSEC("R"), "0000004712");
    // Reading MAIN.INI back proves the values were written, not only held in memory.
    readSettings(settings(), settings().VARFILE);
    EXPECT_EQ(settings().CDRV3, ".\\COPIES\\");
    EXPECT_EQ(settings().CPREVIEW, "N");
    EXPECT_DOUBLE_EQ(settings().CWLIMIT, 35.5);
}

// The holder keeps CONSEC open, so the exclusive open fails. Each blocked open may wait the full
// 10 seconds.
TEST_F(SettingsDialogsTest, ACounterHeldElsewhereIsAVariableDeadLock) {
    auto holder = xbase::Table::open(tableBase(*findTable("CONSEC")));  // another computer's shared open
    ASSERT_TRUE(holder);
    maintenance::VariableValues v;
    EXPECT_FALSE(maintenance::loadVariables(v));
    // m_operator records the message boxes shown. Exactly one is expected: the dead-lock notice.
    ASSERT_EQ(m_operator.calls.size(), 1u);
    EXPECT_EQ(m_operator.calls[0].text, "Variable dead lock !");
    EXPECT_EQ(m_operator.calls[0].title, "Access file error");
    // Held only after the dialog: the settings hold in memory, nothing is written.
    holder.reset();
    // Freed, so loading succeeds. The holder takes CONSEC again before the save, so only the save
    // meets the lock.
    ASSERT_TRUE(maintenance::loadVariables(v));
    holder = xbase::Table::open(tableBase(*findTable("CONSEC")));
    v.CPREVIEW = "N";
    v.runningNumber = 99;
    EXPECT_FALSE(maintenance::saveVariables(v));
    EXPECT_EQ(settings().CPREVIEW, "N");
    // MAIN.INI still holds the value written in SetUp, not the edited "N".
    EXPECT_NE(IniFile(settings().VARFILE).get("Misc", "Preview", "?"), "N");
    holder.reset();
    // The failed save left the counter at 1; the edited 99 was not written.
    EXPECT_EQ(CONSEC("R"), "0000000001");
}

// Each request is recorded as text with unpadded numbers, so "08:30:00" appears as "time 8:30:0".
// The allowed flag decides the clock's answer.
class FakeClock : public maintenance::SystemClock {
public:
    bool setDate(int d, int m, int y) override {
        calls.push_back("date " + std::to_string(d) + "/" + std::to_string(m) + "/" + std::to_string(y));
        return allowed;
    }
    bool setTime(int h, int m, int s) override {
        calls.push_back("time " + std::to_string(h) + ":" + std::to_string(m) + ":" + std::to_string(s));
        return allowed;
    }
    bool allowed = true;
    std::vector<std::string> calls;
};

TEST(DateTimeFields, LeavingHandsTheValueToTheClockWhichMayRefuse) {
    FakeClock clock;
    struct Case {
        const char* text;
        bool date;
        bool allowed;
        bool leaves;
        const char* call;  // what the clock was asked, "" for nothing
    } cases[] = {
        {"14/03/2026", true, true, true, "date 14/3/2026"},
        {"31/02/2026", true, true, false, ""},  // no such day: the clock is not asked
        {"14/03/2026", true, false, false, "date 14/3/2026"},  // no right to set the clock
        {"  /  /    ", true, true, false, ""},
        {"23:59:58", false, true, true, "time 23:59:58"},
        {"24:00:00", false, true, false, ""},
        {"08:30:00", false, false, false, "time 8:30:0"},
    };
    for (const Case& c : cases) {
        clock.calls.clear();
        clock.allowed = c.allowed;
        const bool left = c.date ? maintenance::leaveDateField(c.text, clock) : maintenance::leaveTimeField(c.text, clock);
        EXPECT_EQ(left, c.leaves) << c.text;
        // Only the first request is compared. No request compares as "".
        EXPECT_EQ(clock.calls.empty() ? "" : clock.calls.front(), c.call) << c.text;
    }
}

// With a ratio of 2 the preset height is -20 / 2 = -10. Applying -12 stores -(12 x 2) = -24, and a
// width of -6 is stored as 6.
TEST_F(SettingsDialogsTest, FontRatioBetweenTheDialogAndThePrinter) {
    settings().NFONTRATIO = 2;
    settings().CHEIGHT[3] = "-20";
    settings().CWIDTH[3] = "7";
    settings().CFONT[3] = "Angsana New";
    const maintenance::FontChoice preset = maintenance::fontPreset(3);
    EXPECT_EQ(preset.height, -10);
    EXPECT_EQ(preset.width, 7);
    EXPECT_EQ(preset.face, "Angsana New");
    ASSERT_TRUE(maintenance::applyFont(3, maintenance::FontChoice{"Cordia New", -12, -6}));
    EXPECT_EQ(settings().CHEIGHT[3], "-24");
    EXPECT_EQ(settings().CWIDTH[3], "6");
    EXPECT_EQ(ini("Font", "Height3"), "-24");
    EXPECT_EQ(ini("Font", "Font3"), "Cordia New");
    // A positive height is stored negative too.
    ASSERT_TRUE(maintenance::applyFont(3, maintenance::FontChoice{"Cordia New", 12, 6}));
    EXPECT_EQ(settings().CHEIGHT[3], "-24");
}

// All 18 keys are first made "stale". After a cancelled applyFont each key matches the in-memory
// settings, so every key was rewritten without a choice.
TEST_F(SettingsDialogsTest, CancellingTheFontDialogStillWritesTheEighteenKeys) {
    IniFile f(settings().VARFILE);
    for (int i = 1; i <= 6; ++i) {
        for (const char* k : {"Font", "Width", "Height"}) f.set("Font", k + std::to_string(i), "stale");
    }
    ASSERT_TRUE(f.save());
    ASSERT_TRUE(maintenance::applyFont(2, std::nullopt));
    const IniFile after(settings().VARFILE);
    for (int i = 1; i <= 6; ++i) {
        EXPECT_EQ(after.get("Font", "Font" + std::to_string(i), "?"), settings().CFONT[i]);
        EXPECT_EQ(after.get("Font", "Width" + std::to_string(i), "?"), settings().CWIDTH[i]);
        EXPECT_EQ(after.get("Font", "Height" + std::to_string(i), "?"), settings().CHEIGHT[i]);
    }
}

}  // namespace
}  // namespace mp::testing

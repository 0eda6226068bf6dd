/*
 * Checks levelIn on short, empty and malformed rights strings, then checks every named requirement
 * against the position it reads and the lowest level that meets it. Guard builds a string with 6
 * in every other position, so only the tested position can make the check fail, and it tries both
 * the lowest level and one below it. The last tests cover unguarded entries, table numbers outside
 * 1 to 6, and the order of allAreas.
 */
#include "settings/rights.h"

#include <gtest/gtest.h>

#include <string>

namespace mp {
namespace {

struct LevelCase {
    const char* name;
    const char* rights;
    Area area;
    int level;
};

// "31" gives Production 3 and Reports 1. NoArea has digits, but Area None reads position 0 and so
// gets 0.
const LevelCase kLevelCases[] = {
    {"FirstPosition", "31", Area::Production, 3},
    {"SecondPosition", "31", Area::Reports, 1},
    {"LastUsedPosition", "00000000000006", Area::SystemSettings, 6},
    {"MissingPosition", "6", Area::Reports, 0},
    {"EmptyString", "", Area::Production, 0},
    {"AboveSix", "9", Area::Production, 0},
    {"Letter", "A", Area::Production, 0},
    {"Blank", " ", Area::Production, 0},
    {"NoArea", "666", Area::None, 0},
};

class LevelInRights : public ::testing::TestWithParam<LevelCase> {};

TEST_P(LevelInRights, IsTheDigitAtTheAreasPosition) {
    const LevelCase& c = GetParam();
    EXPECT_EQ(levelIn(c.rights, c.area), c.level);
}

INSTANTIATE_TEST_SUITE_P(Cases, LevelInRights, ::testing::ValuesIn(kLevelCases),
                         [](const ::testing::TestParamInfo<LevelCase>& info) { return info.param.name; });

// Each guarded entry against the rights editor's table: the position of the
// rights string it reads and the lowest level that opens it.
struct GuardCase {
    const char* name;
    Requirement need;
    int position;
    int lowest;
};

const GuardCase kGuards[] = {
    {"ProductionScreen", rights::kProductionScreen, 1, 1},
    {"AddLine", rights::kAddLine, 1, 3},
    {"EditBatch", rights::kEditBatch, 1, 4},
    {"DeleteLine", rights::kDeleteLine, 1, 5},
    {"NewOrder", rights::kNewOrder, 1, 3},
    {"EditOrder", rights::kEditOrder, 1, 4},
    {"DeleteOrder", rights::kDeleteOrder, 1, 5},
    {"Mix", rights::kMix, 1, 2},
    {"PrintDocket", rights::kPrintDocket, 1, 2},
    {"ZeroScales", rights::kZeroScales, 1, 1},
    {"Reports", rights::kReports, 2, 1},
    {"OpenCompanies", rights::codeTable(1, rights::CodeAction::Open), 3, 1},
    {"AddRawMaterial", rights::codeTable(2, rights::CodeAction::Add), 4, 3},
    {"EditFormula", rights::codeTable(3, rights::CodeAction::Edit), 5, 4},
    {"DeleteUser", rights::codeTable(4, rights::CodeAction::Delete), 6, 5},
    {"OpenReportCodes", rights::codeTable(5, rights::CodeAction::Open), 7, 1},
    {"DeleteUnit", rights::codeTable(6, rights::CodeAction::Delete), 8, 5},
    {"UserPasswordAndRights", rights::kUserPasswordAndRights, 6, 6},
    {"Reindex", rights::kReindex, 9, 1},
    {"Backup", rights::kBackup, 10, 3},
    {"Purge", rights::kPurge, 11, 3},
    {"Restore", rights::kRestore, 12, 3},
    {"DateTime", rights::kDateTime, 13, 1},
    {"Settings", rights::kSettings, 14, 1},
    {"Fonts", rights::kFonts, 14, 1},
};

class Guard : public ::testing::TestWithParam<GuardCase> {};

// A rights string holding `level` at `position` and 6 everywhere else.
std::string rightsWith(int position, int level) {
    // Fourteen '6' digits. A level of 0 writes '0', so when the lowest level is 1 the short string
    // holds '0' at the tested position.
    std::string r(kAreaCount, '6');
    r[static_cast<size_t>(position) - 1] = static_cast<char>('0' + level);
    return r;
}

TEST_P(Guard, OpensFromItsLevelInItsPositionOnly) {
    const GuardCase& c = GetParam();
    const std::string enough = rightsWith(c.position, c.lowest);
    // For UserPasswordAndRights (lowest 6) the short string holds '5' at position 6 and 6
    // everywhere else, so only that digit decides.
    const std::string short_ = rightsWith(c.position, c.lowest - 1);
    EXPECT_TRUE(meets(levelIn(enough, c.need.area), c.need));
    EXPECT_FALSE(meets(levelIn(short_, c.need.area), c.need));
}

INSTANTIATE_TEST_SUITE_P(Cases, Guard, ::testing::ValuesIn(kGuards),
                         [](const ::testing::TestParamInfo<GuardCase>& info) { return info.param.name; });

TEST(Rights, UnguardedEntriesAndUnknownCodeTables) {
    EXPECT_TRUE(meets(0, rights::kNone));
    EXPECT_EQ(rights::codeTableArea(0), Area::None);
    EXPECT_EQ(rights::codeTableArea(7), Area::None);
    // An unknown table is never opened: no rights string reaches it.
    const Requirement unknown = rights::codeTable(7, rights::CodeAction::Open);
    // codeTable(7) asks for View in Area None. levelIn reads 0 for None, so even a string of all
    // 6s fails.
    EXPECT_FALSE(meets(levelIn("66666666666666", unknown.area), unknown));
}

TEST(Rights, AllAreasAreTheFourteenPositionsInOrder) {
    int position = 1;
    for (Area a : allAreas()) EXPECT_EQ(areaPosition(a), position++);
    // After fourteen areas the counter reaches 15, which shows the array holds exactly kAreaCount
    // areas, in order.
    EXPECT_EQ(position, kAreaCount + 1);
}

}  // namespace
}  // namespace mp

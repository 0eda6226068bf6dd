#pragma once

// The rights table: the fourteen function areas of a user's rights string,
// the levels, and one named requirement (area, level) for every guarded menu
// entry, button and command. Menus, screen models and mixplant-cli ask for
// these names; no area or level number is written anywhere else.

#include <array>
#include <string_view>

namespace mp {

// The function areas, by their position in the rights string (from 1).
// None stands for an entry that is not guarded.
enum class Area {
    None = 0,
    Production,
    Reports,
    CompanyCodes,
    RawMaterialCodes,
    FormulaCodes,
    UserCodes,
    ReportCodes,
    UnitCodes,
    FileMaintenance,
    Backup,
    PurgeProduction,
    Restore,
    DateTime,
    SystemSettings,
};
constexpr int kAreaCount = 14;

// The position of `area` in the rights string (1 to 14; 0 for None).
constexpr int areaPosition(Area area) { return static_cast<int>(area); }
// The fourteen areas in the order of the rights string.
const std::array<Area, kAreaCount>& allAreas();

// The levels as the rights editor's legend names them. A level admits
// everything a lower level admits.
enum class Level {
    None = 0,  // no rights
    View,      // look up and search
    Print,     // ... and print
    Record,    // ... and record new data
    Change,    // ... and change it
    Delete,    // ... and delete it
    Full,      // full rights
};
constexpr int levelValue(Level level) { return static_cast<int>(level); }

// What a guarded entry needs: at least `level` in `area`.
struct Requirement {
    Area area;
    Level level;
};

// True when a user holding `held` in the requirement's area meets it.
// Level None is always met.
constexpr bool meets(int held, Requirement need) { return held >= levelValue(need.level); }

// The level of `area` in a rights string: the digit at its position, 0 for a
// missing position and for any character that is not "0" to "6".
int levelIn(std::string_view rights, Area area);

namespace rights {

inline constexpr Requirement kNone{Area::None, Level::None};

// The main window's entries.
inline constexpr Requirement kProductionScreen{Area::Production, Level::View};
inline constexpr Requirement kReports{Area::Reports, Level::View};
inline constexpr Requirement kReindex{Area::FileMaintenance, Level::View};
inline constexpr Requirement kBackup{Area::Backup, Level::Record};
inline constexpr Requirement kPurge{Area::PurgeProduction, Level::Record};
inline constexpr Requirement kRestore{Area::Restore, Level::Record};
inline constexpr Requirement kDateTime{Area::DateTime, Level::View};
inline constexpr Requirement kSettings{Area::SystemSettings, Level::View};
inline constexpr Requirement kFonts{Area::SystemSettings, Level::View};

// The orders screen: its buttons follow the user's level of production.
inline constexpr Requirement kNewOrder{Area::Production, Level::Record};
inline constexpr Requirement kEditOrder{Area::Production, Level::Change};
inline constexpr Requirement kDeleteOrder{Area::Production, Level::Delete};
inline constexpr Requirement kMix{Area::Production, Level::Print};
inline constexpr Requirement kPrintDocket{Area::Production, Level::Print};
// Its line buttons and the batch editor check on their own.
inline constexpr Requirement kAddLine{Area::Production, Level::Record};
inline constexpr Requirement kDeleteLine{Area::Production, Level::Delete};
inline constexpr Requirement kEditBatch{Area::Production, Level::Change};
// The zero button stands on the orders screen and needs only that screen.
inline constexpr Requirement kZeroScales = kProductionScreen;

// The user editor shows the password and rights buttons from full rights
// over the user codes.
inline constexpr Requirement kUserPasswordAndRights{Area::UserCodes, Level::Full};

// The code tables 1 to 6 (companies, raw materials, formulas, users, reports,
// units): what opening a table from the menu and each picker button needs.
enum class CodeAction { Open, Add, Edit, Delete };
// Area None for a table number outside 1 to 6.
Area codeTableArea(int table);
Requirement codeTable(int table, CodeAction action);

}  // namespace rights

}  // namespace mp

/*
 * Maps function areas and code tables onto positions of the rights string and onto the levels
 * declared in the header.
 */
#include "settings/rights.h"

namespace mp {

const std::array<Area, kAreaCount>& allAreas() {
    static const std::array<Area, kAreaCount> areas = {
        Area::Production,      Area::Reports,     Area::CompanyCodes,    Area::RawMaterialCodes, Area::FormulaCodes,
        Area::UserCodes,       Area::ReportCodes, Area::UnitCodes,       Area::FileMaintenance,  Area::Backup,
        Area::PurgeProduction, Area::Restore,     Area::DateTime,        Area::SystemSettings,
    };
    return areas;
}

int levelIn(std::string_view rights, Area area) {
    const int position = areaPosition(area);
    // Position 0 (Area None) and any position past the end read as 0. For example, "6" read for
    // Reports at position 2 gives 0.
    if (position < 1 || static_cast<size_t>(position) > rights.size()) return 0;
    const char c = rights[static_cast<size_t>(position) - 1];
    return c >= '0' && c <= '6' ? c - '0' : 0;
}

namespace rights {

Area codeTableArea(int table) {
    static constexpr Area kAreas[] = {Area::CompanyCodes, Area::RawMaterialCodes, Area::FormulaCodes,
                                      Area::UserCodes,    Area::ReportCodes,      Area::UnitCodes};
    return table >= 1 && table <= 6 ? kAreas[table - 1] : Area::None;
}

Requirement codeTable(int table, CodeAction action) {
    static constexpr Level kLevels[] = {Level::View, Level::Record, Level::Change, Level::Delete};
    // Indexed by CodeAction, so Open, Add, Edit and Delete need View, Record, Change and Delete.
    // Table 7 gives Area None with View, which no rights string meets.
    return {codeTableArea(table), kLevels[static_cast<int>(action)]};
}

}  // namespace rights

}  // namespace mp

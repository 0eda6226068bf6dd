#include "data/site_setup.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "data/test_site.h"
#include "platform/runtime/files.h"

namespace mp {
namespace {

using testing::SiteTest;

class SiteCheck : public SiteTest {};

TEST_F(SiteCheck, AFreshSiteHasNoProblems) {
    for (const TableDef& def : permanentTables()) {
        long records = -1;
        EXPECT_TRUE(checkSiteTable(def, records).empty()) << def.alias;
        EXPECT_EQ(records, def.alias == "CONSEC" ? 1 : 0) << def.alias;
    }
}

// What is wrong with one table, and the problem the check names for it.
TEST_F(SiteCheck, NamesWhatIsWrongWithATable) {
    struct Case {
        const char* name;
        const char* alias;
        std::function<void(const TableDef&)> spoil;
        const char* problemStart;
    };
    const Case cases[] = {
        {"TableFileGone", "UNIT", [](const TableDef& d) { std::remove((tableBase(d) + ".DBF").c_str()); },
         "table "},
        {"IndexFileGone", "COMPANY",
         [](const TableDef& d) { std::remove(findFile(folderSetting(d.folder) + d.indexName + ".NTX").c_str()); },
         "index "},
        {"FieldOfAnotherType", "RAWMAT",
         [](const TableDef& d) {
             TableDef other = d;
             other.fields[1].type = 'N';
             other.fields[1].width = 10;
             createTable(other);  // its open may already refuse the mistyped field
         },
         "field "},
        {"IndexOnAnotherKey", "FORMULA",
         [](const TableDef& d) {
             TableDef other = d;
             other.keyExpression = "name";
             // The engine compares an index's key with the catalogue when it opens it, so
             // making the table may already refuse the index it built on the other key.
             createTable(other);
         },
         "index "},
    };
    for (const Case& c : cases) {
        const TableDef& def = *findTable(c.alias);
        c.spoil(def);
        long records = 0;
        const std::vector<std::string> problems = checkSiteTable(def, records);
        ASSERT_FALSE(problems.empty()) << c.name;
        EXPECT_EQ(problems.front().rfind(c.problemStart, 0), 0u) << c.name << ": " << problems.front();
    }
}

}  // namespace
}  // namespace mp

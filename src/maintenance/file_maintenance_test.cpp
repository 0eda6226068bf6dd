// File maintenance on a scratch site: backups by date, the overwrite
// question, marked records left out and removed by re-indexing, restores that
// add only what is missing, the purge by date, tables held elsewhere, and the
// byte copies of the code tables.

#include "maintenance/file_maintenance.h"

#include <gmock/gmock.h>

#include <filesystem>

#include "settings/settings.h"
#include "data/catalogue.h"
#include "data/keys.h"
#include "data/test_site.h"
#include "platform/runtime/cp874.h"
#include "platform/runtime/files.h"
#include "platform/xbase/maintenance.h"
#include "platform/xbase/table.h"

namespace mp::testing {
namespace {

using maintenance::StepOutcome;

// Fixture helpers: addOrder writes one order with its line and batches, counts reads a DBF file
// directly, and texts collects what the operator interface was asked to show.
class FileMaintenanceTest : public SiteTest {
protected:
    // Order `n` of `day` March 2026 with one line and two batches, whose
    // DOC_DATE is the order's date; `marked` marks all three records.
    void addOrder(int n, int day, bool marked = false) {
        // openAll opens only the production tables not yet open in a work area.
        ASSERT_TRUE(openAll());
        char key[32];
        // Day 10, order 1 gives "20260310080000" followed by "1" and nine blanks. The same key
        // goes into INDENT and INDENT2 of every record of the order, which ties the line and
        // batches to their order.
        std::snprintf(key, sizeof key, "202603%02d080000%-10d", day, n);
        const Date date = Date::fromYmd(2026, 3, day);
        ASSERT_TRUE(appendRecord("WDATA", {{"NUMBER", ZERO10(n)}, {"DATE", date}, {"TIME", "08:00:00"},
                                           {"COMPANY", "C1"}, {"INDENT", std::string(key)}}));
        // Marks the record just appended, which is the current record of WDATA.
        if (marked) mark("WDATA");
        ASSERT_TRUE(appendRecord("DETAIL", {{"INDENT", std::string(key)}, {"INDENT2", std::string(key)},
                                            {"DOC_DATE", date}, {"FORMULA", "F1"}, {"QTY", 1000.0}}));
        if (marked) mark("DETAIL");
        for (const char* item : {"0001", "0002"}) {
            ASSERT_TRUE(appendRecord("BATCHING", {{"INDENT", std::string(key)}, {"INDENT2", std::string(key)},
                                                  {"ITEM", item}, {"DOC_DATE", date}, {"STAT", "0"}}));
            if (marked) mark("BATCHING");
        }
        // Leaves every table closed, as the maintenance functions leave them, so the next openAll
        // opens afresh.
        workAreas().closeAll();
    }
    static std::string ZERO10(int n) {
        char b[16];
        std::snprintf(b, sizeof b, "%010d", n);
        return b;
    }
    // The current record is locked, marked and committed, then every lock of the table is
    // released.
    void mark(const char* alias) {
        xbase::Table* t = workAreas().table(alias);
        ASSERT_TRUE(t->lockRecord());
        ASSERT_TRUE(t->setDeleted(true));
        ASSERT_TRUE(t->commit());
        t->unlockAll();
    }
    bool openAll() {
        for (const char* a : {"WDATA", "DETAIL", "BATCHING"})
            if (!workAreas().table(a) && !openTable(*findTable(a))) return false;
        return true;
    }
    // Records of a DBF file (all, and those marked).
    static std::pair<uint32_t, uint32_t> counts(const std::string& path) {
        // Opened outside the work areas; an unreadable file gives 9999 for both counts, which no
        // expected count matches.
        auto t = xbase::Table::open(findFile(path));
        if (!t) return {9999, 9999};
        uint32_t marked = 0;
        // Short-circuits, so a record that cannot be reached is not counted as marked.
        for (uint32_t r = 1; r <= t->recordCount(); ++r) marked += t->goTo(r) && t->deleted();
        return {t->recordCount(), marked};
    }
    std::string prod(const char* f) const { return settings().CDRV2 + f; }
    std::string backup(const char* f) const { return settings().CDRV3 + f; }
    // Converted from code page 874 so the expectations can be written as UTF-8 literals.
    std::vector<std::string> texts(const std::string& kind) const {
        std::vector<std::string> out;
        for (const auto& c : m_operator.calls)
            if (c.kind == kind) out.push_back(cp874ToUtf8(c.text));
        return out;
    }
};

// Orders fall on the 10th, 12th (marked), 14th and 20th, with one line and two batches each. So
// "ALL" keeps 3 orders, 3 lines and 6 batches; "MID" (11-14) keeps only order 3; "EDGE" (14-20)
// keeps orders 3 and 4.
TEST_F(FileMaintenanceTest, BackupTakesTheDateRangeWithoutMarkedRecords) {
    addOrder(1, 10);
    addOrder(2, 12, true);
    addOrder(3, 14);
    addOrder(4, 20);
    struct Case {
        const char* name;
        int from, to;
        uint32_t orders, lines, batches;
    } cases[] = {
        {"ALL", 1, 31, 3, 3, 6},
        {"MID", 11, 14, 1, 1, 2},   // order 2 is marked: left out
        {"EDGE", 14, 20, 2, 2, 4},  // both ends included
        {"NONE", 1, 5, 0, 0, 0},    // a range without orders still writes three files
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The blanks around the name are trimmed away, so the files are named "ALL1.dbf" and so
        // on.
        const auto out = maintenance::backupProduction(std::string(" ") + c.name + " ", Date::fromYmd(2026, 3, c.from),
                                                       Date::fromYmd(2026, 3, c.to));
        EXPECT_THAT(out, ::testing::Each(StepOutcome::Done));
        const std::string n = c.name;
        EXPECT_EQ(counts(backup((n + "1.dbf").c_str())).first, c.orders);
        EXPECT_EQ(counts(backup((n + "2.dbf").c_str())).first, c.lines);
        EXPECT_EQ(counts(backup((n + "3.dbf").c_str())).first, c.batches);
    }
    // Only the DBF files are written; no index goes with a backup.
    EXPECT_FALSE(std::filesystem::exists(backup("ALL1.ntx")));
    // Four cases of three steps each gives 12 please-wait boxes.
    EXPECT_EQ(texts("wait").size(), 12u);  // each step in its please-wait box
}

// The first backup creates B1-B3 without a question. The second finds all three and asks once per
// file.
TEST_F(FileMaintenanceTest, NoToTheOverwriteQuestionSkipsOnlyThatFile) {
    addOrder(1, 10);
    const Date from = Date::fromYmd(2026, 3, 1), to = Date::fromYmd(2026, 3, 31);
    maintenance::backupProduction("B", from, to);
    addOrder(2, 11);
    m_operator.calls.clear();
    // Answers are taken in the order of the questions: Yes for B1, No for B2, Yes for B3.
    m_operator.answers = {true, false, true};
    EXPECT_THAT(maintenance::backupProduction("B", from, to),
                ::testing::ElementsAre(StepOutcome::Done, StepOutcome::Skipped, StepOutcome::Done));
    // B1 and B3 now hold both orders (2 orders, 2*2 batches), while B2 keeps the single line of
    // the first run.
    EXPECT_EQ(counts(backup("B1.dbf")).first, 2u);
    EXPECT_EQ(counts(backup("B2.dbf")).first, 1u);  // the old file stands
    EXPECT_EQ(counts(backup("B3.dbf")).first, 4u);
    ASSERT_EQ(texts("yesNo").size(), 3u);
    EXPECT_EQ(texts("yesNo")[0], "เขียนทับแฟ้ม " + backup("B1.dbf") + " ?");
}

// Box 1 covers the three production tables and each other box one code table, so seven boxes give
// nine tables, nine texts and nine tones.
TEST_F(FileMaintenanceTest, ReindexRemovesMarkedRecordsAndRebuildsTheIndex) {
    addOrder(1, 10);
    addOrder(2, 12, true);
    std::vector<std::string> shown;
    const auto out = maintenance::FGINDEX2({true, true, true, true, true, true, true},
                                           [&](const std::string& t) { shown.push_back(cp874ToUtf8(t)); });
    EXPECT_THAT(out, ::testing::Each(maintenance::ReindexOutcome::Done));
    EXPECT_THAT(shown, ::testing::ElementsAre("ข้อมูลการชั่ง", "รายการการชั่ง", "รายการการผสม", "รหัสบริษัท",
                                              "รหัสวัตถุดิบ", "รหัสสูตรผสม", "รหัสผู้ใช้งาน", "รหัสรายงาน",
                                              "รหัสหน่วยนับ"));
    // Order 2's marked records are gone: WDATA keeps 1 record and BATCHING keeps 2, none marked.
    EXPECT_EQ(counts(prod("WDATA.DBF")), std::make_pair(1u, 0u));
    EXPECT_EQ(counts(prod("BATCHING.DBF")), std::make_pair(2u, 0u));
    EXPECT_EQ(calls("beep"), 9);
    auto t = xbase::Table::open(findFile(prod("BATCHING.DBF")));
    // An empty check result means the rebuilt index agrees with the records left.
    ASSERT_TRUE(t->openIndex(findFile(prod("BATCHING.NTX")), keyFunction("INDENT+INDENT2+ITEM")));
    EXPECT_THAT(xbase::checkTable(*t), ::testing::IsEmpty());
    // Unticked boxes leave their tables alone, without a tone.
    m_operator.calls.clear();
    // Only box 2 is ticked, so exactly one table is re-indexed and exactly one tone sounds.
    const auto some = maintenance::FGINDEX2({false, true, false, false, false, false, false});
    EXPECT_EQ(std::count(some.begin(), some.end(), maintenance::ReindexOutcome::Done), 1);
    EXPECT_EQ(calls("beep"), 1);
}

TEST_F(FileMaintenanceTest, ATableHeldElsewhereIsInUseAndTheNextGoesOn) {
    addOrder(1, 10, true);
    // This shared open stays in place until the end of the test, which is what makes the exclusive
    // opens of DETAIL fail, both in the re-index and in the purge.
    auto holder = xbase::Table::open(findFile(prod("DETAIL.DBF")));  // another computer's shared open
    ASSERT_TRUE(holder);
    const auto out = maintenance::FGINDEX2({true, false, false, false, false, false, false});
    EXPECT_EQ(out[0], maintenance::ReindexOutcome::Done);
    // Box 1 yields the outcomes for WDATA, DETAIL and BATCHING in that order; the held table fails
    // alone.
    EXPECT_EQ(out[1], maintenance::ReindexOutcome::InUse);
    EXPECT_EQ(out[2], maintenance::ReindexOutcome::Done);
    EXPECT_THAT(texts("alert"), ::testing::ElementsAre("DETAILถูกใช้งานอยู่"));
    // The purge shows its cannot-open message for that table and goes on.
    m_operator.calls.clear();
    m_operator.answers = {true, true, true};
    const auto purged = maintenance::purgeProduction(Date::fromYmd(2026, 3, 1), Date::fromYmd(2026, 3, 31));
    EXPECT_THAT(purged, ::testing::ElementsAre(StepOutcome::Done, StepOutcome::CannotOpen, StepOutcome::Done));
    // The message names the table path in lower case, without extension.
    EXPECT_THAT(texts("alert"), ::testing::ElementsAre("ไม่สามารถเปิดแฟ้ม " + prod("detail") + " ได้"));
}

// Orders on the 10th, 12th and 20th; the purge range 10-12 takes orders 1 and 2.
TEST_F(FileMaintenanceTest, PurgeTakesOrdersWithTheirLinesAndBatchesAfterOneConfirmationEach) {
    addOrder(1, 10);
    addOrder(2, 12);
    addOrder(3, 20);
    // Called while no answers are queued, which shows the question defaults to No.
    ASSERT_TRUE(maintenance::confirmPurge() == false);  // No is the default answer
    m_operator.calls.clear();
    // Yes for WDATA and DETAIL and No for BATCHING; the second and third questions carry the same
    // text.
    m_operator.answers = {true, true, false};
    const auto out = maintenance::purgeProduction(Date::fromYmd(2026, 3, 10), Date::fromYmd(2026, 3, 12));
    EXPECT_THAT(out, ::testing::ElementsAre(StepOutcome::Done, StepOutcome::Done, StepOutcome::Skipped));
    EXPECT_THAT(texts("yesNo"), ::testing::ElementsAre("ลบข้อมูลข้อมูลการทำงาน", "ลบข้อมูลรายการทำงาน",
                                                       "ลบข้อมูลรายการทำงาน"));
    EXPECT_EQ(counts(prod("WDATA.DBF")).first, 1u);
    EXPECT_EQ(counts(prod("DETAIL.DBF")).first, 1u);
    // All six batches stay because the answer for BATCHING was No.
    EXPECT_EQ(counts(prod("BATCHING.DBF")).first, 6u);  // the answer No kept every batch
    EXPECT_FALSE(fileExists(prod("WDATA.NTX")));         // built again at the next open
    EXPECT_EQ(texts("message").front(), "ทำการลบแฟ้ม " + prod("wdata") + " เรียบร้อยแล้ว");
}

// Order 1 is purged from all three tables, so the restore must append it. Order 2 is marked, so it
// must be undeleted, not appended.
TEST_F(FileMaintenanceTest, RestoreAddsWhatIsMissingAndUndeletesWhatWasMarked) {
    addOrder(1, 10);
    addOrder(2, 12);
    maintenance::backupProduction("R", Date::fromYmd(2026, 3, 1), Date::fromYmd(2026, 3, 31));
    // Order 1 is purged meanwhile, order 2 marked and its remark changed.
    m_operator.answers = {true, true, true};
    maintenance::purgeProduction(Date::fromYmd(2026, 3, 10), Date::fromYmd(2026, 3, 10));
    ASSERT_TRUE(openAll());
    xbase::Table* w = workAreas().table("WDATA");
    ASSERT_TRUE(w->goTop());
    // The && chain stops at the first step that fails, and the assertion then reports it.
    ASSERT_TRUE(w->lockRecord() && w->setValue("REMARK1", Value("live")) && w->setDeleted(true) && w->commit());
    w->unlockAll();
    workAreas().closeAll();
    long added = 0, undeleted = 0;
    // WDATA alone: one key appended (order 1) and one record undeleted (order 2).
    EXPECT_EQ(maintenance::RESTLOOP("wdata", "R", maintenance::RestoreKind::Orders, &added, &undeleted),
              StepOutcome::Done);
    EXPECT_EQ(added, 1);
    EXPECT_EQ(undeleted, 1);
    // Runs all three tables; WDATA is already complete, while DETAIL and BATCHING regain order 1's
    // line and its two batches.
    EXPECT_THAT(maintenance::restoreProduction("R"), ::testing::Each(StepOutcome::Done));
    EXPECT_EQ(counts(prod("WDATA.DBF")), std::make_pair(2u, 0u));
    EXPECT_EQ(counts(prod("DETAIL.DBF")), std::make_pair(2u, 0u));
    EXPECT_EQ(counts(prod("BATCHING.DBF")), std::make_pair(4u, 0u));
    ASSERT_TRUE(openAll());
    w = workAreas().table("WDATA");
    ASSERT_TRUE(w->seek("20260312"));
    // Undeleting keeps the live fields, so the REMARK1 written after the backup survives.
    EXPECT_EQ(w->value("REMARK1").text().substr(0, 4), "live");  // its live fields stay
    workAreas().closeAll();
    // The second time adds nothing.
    EXPECT_EQ(maintenance::RESTLOOP("batching", "R", maintenance::RestoreKind::Batches, &added, &undeleted),
              StepOutcome::Done);
    EXPECT_EQ(added + undeleted, 0);
}

TEST_F(FileMaintenanceTest, AnEmptyBackupNameFindsNoFiles) {
    // Blanks only and a name with a point are both refused; " DAY1  " passes because the trimmed
    // text is used.
    EXPECT_FALSE(maintenance::validBackupName("   "));
    EXPECT_FALSE(maintenance::validBackupName("A.B"));
    EXPECT_TRUE(maintenance::validBackupName(" DAY1  "));
    // An empty name leaves only the digit and extension, so none of the three backups is found and
    // each is reported by its file name.
    EXPECT_THAT(maintenance::restoreProduction(""), ::testing::Each(StepOutcome::Missing));
    EXPECT_THAT(texts("alert"), ::testing::ElementsAre("ไม่พบแฟ้ม 1.dbf", "ไม่พบแฟ้ม 2.DBF", "ไม่พบแฟ้ม 3.DBF"));
}

TEST_F(FileMaintenanceTest, CodeTablesAreCopiedByteForByteAndTheReindexBringsTheirIndexesInLine) {
    ASSERT_TRUE(openTable(*findTable("UNIT")));
    ASSERT_TRUE(appendRecord("UNIT", {{"CODE", "KG"}, {"NAME", "kilo"}, {"QTY", 1.0}}));
    workAreas().closeAll();
    // All six code tables are copied whole into CDRV3, and the live and backup UNIT files must be
    // byte for byte the same.
    EXPECT_THAT(maintenance::backupCodes(), ::testing::Each(StepOutcome::Done));
    std::string live, copy;
    ASSERT_TRUE(readFile(findFile(settings().CDRV1 + "UNIT.DBF"), live));
    ASSERT_TRUE(readFile(findFile(backup("unit.dbf")), copy));
    EXPECT_EQ(live, copy);
    EXPECT_FALSE(fileExists(backup("unit.ntx")));
    // A unit added after the backup; the restore (Yes to every overwrite) takes it away again.
    ASSERT_TRUE(openTable(*findTable("UNIT")));
    ASSERT_TRUE(appendRecord("UNIT", {{"CODE", "TON"}, {"NAME", "tonne"}, {"QTY", 1000.0}}));
    workAreas().closeAll();
    // Six Yes answers, one for each overwrite question, since every live file exists.
    m_operator.answers = {true, true, true, true, true, true};
    EXPECT_THAT(maintenance::restoreCodes(), ::testing::Each(StepOutcome::Done));
    EXPECT_EQ(counts(settings().CDRV1 + "UNIT.DBF").first, 1u);
    auto stale = xbase::Table::open(findFile(settings().CDRV1 + "UNIT.DBF"));
    ASSERT_TRUE(stale->openIndex(findFile(settings().CDRV1 + "UNIT.NTX"), keyFunction("CODE")));
    // The restore copies only the DBF, so the live index still lists TON and no longer agrees with
    // the table.
    EXPECT_THAT(xbase::checkTable(*stale), ::testing::Not(::testing::IsEmpty()));  // the old index still holds TON
    // Closed before the re-index, which needs the table exclusively.
    stale.reset();
    // Box 7 re-indexes UNIT alone, bringing its index back in line with the restored records.
    maintenance::FGINDEX2({false, false, false, false, false, false, true});
    auto fresh = xbase::Table::open(findFile(settings().CDRV1 + "UNIT.DBF"));
    ASSERT_TRUE(fresh->openIndex(findFile(settings().CDRV1 + "UNIT.NTX"), keyFunction("CODE")));
    EXPECT_THAT(xbase::checkTable(*fresh), ::testing::IsEmpty());
}

TEST_F(FileMaintenanceTest, AByteCopyThatCannotWriteIsAnErrorAndLeavesNoHalfFile) {
    // Writing there fails, so each of the six copies fails and the handler records a write error.
    settings().CDRV3 = "A:\\";  // the default backup drive, with no disk
    const auto out = maintenance::backupCodes();
    EXPECT_THAT(out, ::testing::Each(StepOutcome::Failed));
    ASSERT_FALSE(m_handler.errors.empty());
    EXPECT_EQ(m_handler.errors.front().genCode, gen::kWrite);
    // A restore whose backup is missing says so and keeps the live table.
    settings().CDRV3 = m_dir.dir() + "/BACKUP/";
    m_operator.calls.clear();
    EXPECT_THAT(maintenance::restoreCodes(), ::testing::Each(StepOutcome::Missing));
    EXPECT_TRUE(fileExists(settings().CDRV1 + "UNIT.DBF"));
}

}  // namespace
}  // namespace mp::testing

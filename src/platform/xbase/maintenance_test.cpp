/*
 * Tests the table maintenance routines against real files in a scratch directory: damaged tables
 * and indexes must fail to open or to read, and must be reported as corruption rather than
 * followed. It also checks recovery of a record left beyond the stored count, and the pack, copy
 * and text-fill operations. The fixture builds CODES.DBF with an index on CODE and reads or
 * rewrites raw file bytes. Errors raised during each test are collected in `handler`, which is
 * installed by `guard` for the fixture's lifetime.
 */
#include "platform/xbase/maintenance.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/runtime/files.h"
#include "platform/xbase/byte_order.h"
#include "platform/xbase/test_support.h"

namespace mp::xbase {
namespace {

using testing::BusyHandler;
using testing::ScratchDir;

// The same key function is passed to both createIndex and openIndex, so keys read back match the
// keys built.
KeyFunction codeKey = [](const Record& r) { return r.value("CODE").text(); };

class MaintenanceTest : public ::testing::Test {
protected:
    ScratchDir dir;
    BusyHandler handler;
    ScopedErrorHandler guard{&handler};

    // CODES.DBF with `n` records "K0001".. and CODES.NTX on CODE.
    void make(int n) {
        ASSERT_TRUE(Table::create(dir.path("CODES"), {{"CODE", 'C', 8, 0}, {"N", 'N', 5, 0}}));
        auto t = Table::open(dir.path("CODES"), {true, false});
        for (int i = 1; i <= n; ++i) {
            char buf[16];
            // 37 and 1000 share no factor, so codes stay distinct for up to 1000 records and are
            // out of record order: i=27 gives K0999, i=28 gives K0036.
            snprintf(buf, sizeof buf, "K%04d", (i * 37) % 1000);
            ASSERT_TRUE(t->append());
            t->setValue("CODE", Value(buf));
            t->setValue("N", Value(i));
        }
        ASSERT_TRUE(t->createIndex(dir.path("CODES"), "CODE", codeKey));
    }
    std::string bytes(const char* name) {
        std::string b;
        readFile(dir.path(name), b);
        return b;
    }
    void put(const char* name, const std::string& b) { ASSERT_TRUE(writeFile(dir.path(name), b)); }
    // Matches on a substring, so the directory prefix of the reported path does not matter.
    bool corruptionReported(const std::string& file) {
        for (const ErrorRecord& e : handler.errors)
            if (e.genCode == gen::kCorruption && e.fileName.find(file) != std::string::npos) return true;
        return false;
    }
};

TEST_F(MaintenanceTest, DamagedTablesAreReportedNotRead) {
    struct Case {
        const char* what;
        std::function<void(std::string&)> damage;
    } cases[] = {
        {"truncated mid-record", [](std::string& b) { b.resize(b.size() - 20); }},
        {"truncated into the header", [](std::string& b) { b.resize(40); }},
        {"count above the records", [](std::string& b) { putU32(&b[4], 5000); }},
        {"field of unknown type", [](std::string& b) { b[32 + 11] = 'X'; }},
        {"field of width zero", [](std::string& b) { b[32 + 16] = 0; }},
        {"header length past the file", [](std::string& b) { putU16(&b[8], 60000); }},
        {"record length against the fields", [](std::string& b) { putU16(&b[10], 7); }},
    };
    make(50);
    const std::string good = bytes("CODES.DBF");
    // Each case starts from the undamaged bytes, so damage never accumulates, and errors are
    // cleared so each report belongs to its own case.
    for (const Case& c : cases) {
        std::string b = good;
        c.damage(b);
        put("CODES.DBF", b);
        handler.errors.clear();
        EXPECT_FALSE(Table::open(dir.path("CODES"))) << c.what;
        EXPECT_TRUE(corruptionReported("CODES.DBF")) << c.what;
    }
}

TEST_F(MaintenanceTest, RecordWrittenBeforeTheHeaderIsRecoveredOnOpen) {
    make(10);
    std::string b = bytes("CODES.DBF");
    // What a crash between writing record 11 and updating the count leaves.
    std::string rec = " K9999      11";
    // Inserted before the file's final byte, so the record sits where the next record belongs.
    b.insert(b.size() - 1, rec);
    b += "partial";  // and half of a twelfth
    put("CODES.DBF", b);
    // Opening by the lower-case name is expected to find CODES.DBF.
    auto t = Table::open(dir.path("codes"));
    ASSERT_TRUE(t);
    EXPECT_TRUE(handler.errors.empty());
    EXPECT_EQ(t->recordCount(), 11u);
    t->goBottom();
    EXPECT_EQ(t->value("CODE").text(), "K9999   ");
    ASSERT_TRUE(t->openIndex(dir.path("codes"), codeKey));
    // The index was built before record 11 existed, so exactly one problem is expected.
    auto problems = checkTable(*t);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("record 11 missing from the index"), std::string::npos);
}

TEST_F(MaintenanceTest, DamagedIndexIsReportedNotFollowed) {
    struct Case {
        const char* what;
        std::function<void(std::string&)> damage;
    } cases[] = {
        {"root outside the file", [](std::string& b) { putU32(&b[4], 1u << 30); }},
        {"child outside the file", [](std::string& b) {
             uint32_t root = getU32(&b[4]);
             uint16_t item = getU16(&b[root + 2]);
             putU32(&b[root + item], 999 * 1024);
         }},
        {"pages loop", [](std::string& b) {
             uint32_t root = getU32(&b[4]);
             uint16_t item = getU16(&b[root + 2]);
             putU32(&b[root + item], root);
         }},
        {"page count too high", [](std::string& b) { putU16(&b[getU32(&b[4])], 500); }},
        {"file cut short", [](std::string& b) { b.resize(b.size() - 100); }},
    };
    make(400);
    const std::string good = bytes("CODES.NTX");
    for (const Case& c : cases) {
        std::string b = good;
        c.damage(b);
        put("CODES.NTX", b);
        handler.errors.clear();
        auto t = Table::open(dir.path("CODES"));
        ASSERT_TRUE(t);
        // openIndex may refuse the damaged file outright; either way a corruption report is
        // required.
        if (t->openIndex(dir.path("CODES"), codeKey)) {
            t->goTop();
            t->seek("K0500");
            // The 500-step bound keeps a looping tree from hanging the test.
            for (int i = 0; i < 500 && !t->eof(); ++i) t->skip();
            EXPECT_FALSE(checkTable(*t).empty()) << c.what;
        }
        EXPECT_TRUE(corruptionReported("CODES.NTX")) << c.what;
    }
}

TEST_F(MaintenanceTest, PackRemovesMarkedRecordsAndRebuildsTheIndex) {
    make(30);
    auto t = Table::open(dir.path("CODES"), {true, false});
    ASSERT_TRUE(t->openIndex(dir.path("CODES"), codeKey));
    // Marks records 1, 4, …, 28, which are ten records whose N % 3 == 1, so 20 remain.
    for (uint32_t n = 1; n <= 30; n += 3) {
        t->goTo(n);
        t->setDeleted(true);
    }
    ASSERT_TRUE(pack(*t));
    EXPECT_EQ(t->recordCount(), 20u);
    EXPECT_TRUE(checkTable(*t).empty());
    std::string survivors;
    for (t->setOrder(0), t->goTop(); !t->eof(); t->skip()) {
        EXPECT_FALSE(t->deleted());
        EXPECT_NE(static_cast<int>(t->value("N").number()) % 3, 1);
    }
    // The packed table is written beside the old one and takes its name only once complete.
    EXPECT_FALSE(fileExists(dir.path("CODES.DBF.pak")));
    // Fails while `t` holds the table exclusively.
    auto shared = Table::open(dir.path("CODES"), {});
    EXPECT_FALSE(shared);  // exclusive use elsewhere, on the packed file too
    // The open goes on with the packed file: a record added now is there for the next open.
    ASSERT_TRUE(t->append() && t->setValue("N", Value(99)) && t->commit());
    t.reset();
    EXPECT_EQ(Table::open(dir.path("CODES"), {})->recordCount(), 21u);
    shared = Table::open(dir.path("CODES"), {});
    // Pack on a shared open is refused and raises exactly one kShared error.
    EXPECT_FALSE(pack(*shared));
    EXPECT_EQ(handler.count(gen::kShared), 1);
}

TEST_F(MaintenanceTest, CopyKeepsTheStructureAndTheFilteredRecords) {
    make(20);
    auto t = Table::open(dir.path("CODES"));
    t->goTo(5);
    ASSERT_TRUE(copyTable(*t, dir.path("EVEN.DBF"),
                          [](const Record& r) { return static_cast<int>(r.value("N").number()) % 2 == 0; }));
    // The copy leaves the source's record position as it was.
    EXPECT_EQ(t->recNo(), 5u);
    auto copy = Table::open(dir.path("even"));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->fields(), t->fields());
    EXPECT_EQ(copy->recordCount(), 10u);
    copy->goTo(3);
    // The kept N values are 2, 4, 6, …, so the third record holds 6.
    EXPECT_EQ(copy->value("N").number(), 6);
    EXPECT_TRUE(checkTable(*copy).empty());
}

TEST_F(MaintenanceTest, FillFromTextTakesTheFirstBytesOfEachLine) {
    ASSERT_TRUE(Table::create(dir.path("P_SUP"), {{"CODE", 'C', 5, 0}}));
    // CRLF and bare LF both end lines. "\n\r\n" yields an empty line, and "last" counts despite
    // having no line end.
    put("Ticket.txt", "first line\r\nab\n\r\nlast");
    auto t = Table::open(dir.path("P_SUP"), {true, false});
    // Four lines give four records, each cut or blank-padded to the 5-byte field. The lookup uses
    // a different letter case from the written name.
    EXPECT_EQ(fillFromText(*t, dir.path("TICKET.TXT")), 4);
    const char* expected[] = {"first", "ab   ", "     ", "last "};
    for (uint32_t n = 1; n <= 4; ++n) {
        t->goTo(n);
        EXPECT_EQ(t->value("CODE").text(), expected[n - 1]);
    }
    EXPECT_EQ(fillFromText(*t, dir.path("nothing.txt")), -1);

    // A form saved by an old editor ends with the end-of-file byte.
    put("Form.txt", std::string("one\r\ntwo\r\n\x1A", 11) + "junk\r\n");
    const uint32_t before = t->recordCount();
    EXPECT_EQ(fillFromText(*t, dir.path("form.txt")), 2);
    EXPECT_EQ(t->recordCount(), before + 2);
    t->goBottom();
    EXPECT_EQ(t->value("CODE").text(), "two  ");
}

}  // namespace
}  // namespace mp::xbase

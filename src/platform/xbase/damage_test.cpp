// A damaged index never passes for a miss: the seek says it failed, the
// damage is reported naming the index, and the open writes nothing more, so
// a writer that appends what a lookup did not find cannot double a record.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "platform/runtime/files.h"
#include "platform/xbase/byte_order.h"
#include "platform/xbase/ntx_format.h"
#include "platform/xbase/test_support.h"

namespace mp::xbase {
namespace {

// The index key is the text of the CODE field.
KeyFunction codeKey = [](const Record& r) { return r.value("CODE").text(); };

// For example, codeOf(150) is "K00150", which fills six of the eight places in the CODE field.
std::string codeOf(int i) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "K%05d", i);
    return buf;
}

class DamageTest : public ::testing::Test {
public:
    testing::ScratchDir dir;
    testing::BusyHandler handler;
    // guard is declared after handler, so it is built after it and destroyed before it.
    ScopedErrorHandler guard{&handler};

    // 300 records K00001.. (a tree of two levels) and their index.
    void make() {
        ASSERT_TRUE(Table::create(dir.path("CODES"), {{"CODE", 'C', 8, 0}, {"N", 'N', 5, 0}}));
        auto t = Table::open(dir.path("CODES"), {true, false});
        for (int i = 1; i <= 300; ++i) {
            ASSERT_TRUE(t->append());
            t->setValue("CODE", Value(codeOf(i)));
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
    // The file is matched as a substring of the reported name. So "CODES" matches a report naming
    // either CODES.DBF or CODES.NTX.
    bool reported(int genCode, const std::string& file) const {
        for (const ErrorRecord& e : handler.errors)
            if (e.genCode == genCode && e.fileName.find(file) != std::string::npos) return true;
        return false;
    }
};

TEST_F(DamageTest, ADamagedLookupIsAFailureAndStopsEveryWrite) {
    struct Case {
        const char* what;
        std::function<void(DamageTest&)> damage;
        std::string sought;
    } cases[] = {
        {"a child pointer outside the file",
         [](DamageTest& d) {
             std::string b = d.bytes("CODES.NTX");
             // Takes the root page offset from byte 4 of the index file, then the 16-bit value at
             // the root page's byte 2, used here as the offset of its first entry. The entry's
             // first four bytes, its child pointer as the case's name says, are pointed far past
             // the end of the file.
             const uint32_t root = getU32(&b[4]);
             const uint16_t first = getU16(&b[root + 2]);
             putU32(&b[root + first], 0x7FFFFC00);
             d.put("CODES.NTX", b);
         },
         codeOf(1)},
        {"a stale entry: the record's code changed, the index kept the old one",
         [](DamageTest& d) {
             std::string b = d.bytes("CODES.DBF");
             // The header length and record length come from bytes 8 and 10 of the table file.
             // Record 150 starts at headerLength + 149 × recordLength. The +1 skips the record's
             // first byte, which is the deletion flag in the dBase layout, so the six characters
             // "K00150" of CODE are overwritten.
             const uint16_t headerLength = getU16(&b[8]), recordLength = getU16(&b[10]);
             b.replace(headerLength + 149 * recordLength + 1, 6, "ZZZZZZ");  // record 150
             d.put("CODES.DBF", b);
         },
         codeOf(150)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        handler.errors.clear();
        // Each case builds the files again, so the damage from one case does not carry into the
        // next.
        make();
        c.damage(*this);
        auto t = Table::open(dir.path("CODES"));
        ASSERT_TRUE(t);
        ASSERT_TRUE(t->openIndex(dir.path("CODES"), codeKey));
        // The open finds nothing wrong: the damage only shows up when the lookup reaches it.
        EXPECT_FALSE(t->failed());
        EXPECT_FALSE(t->seek(c.sought));
        EXPECT_TRUE(t->failed());
        EXPECT_TRUE(reported(gen::kCorruption, "CODES.NTX"));
        // The record count is taken after the failed seek, so the check below shows that the
        // refused append added nothing.
        const uint32_t count = t->recordCount();
        handler.errors.clear();
        EXPECT_FALSE(t->append());
        EXPECT_TRUE(reported(gen::kCorruption, "CODES"));
        EXPECT_EQ(t->recordCount(), count);
        t->goTo(1);
        // With &&, a refused lock skips the setValue call. The expectation holds if either step
        // fails.
        EXPECT_FALSE(t->lockRecord() && t->setValue("N", Value(9)));
    }
}

// An index of another key width or key expression than the table's is not
// opened; a loop over its keys could otherwise never end.
TEST_F(DamageTest, AnIndexOfAnotherKeyIsRefusedAtOpen) {
    make();
    {
        // The block ends this table's life before the table is opened again below.
        auto t = Table::open(dir.path("CODES"), {true, false});
        KeyFunction shortKey = [](const Record& r) { return r.value("CODE").text().substr(0, 4); };
        ASSERT_TRUE(t->createIndex(dir.path("SHORT"), "LEFT(CODE,4)", shortKey));
    }
    struct Case {
        const char* index;
        std::string expression;
        bool opens;
    } cases[] = {
        {"CODES", "", true},       {"CODES", "code", true},     {"CODES", " Code ", true},
        {"CODES", "NAME", false},  {"SHORT", "", false},        {"SHORT", "LEFT(CODE,4)", false},
    };
    auto t = Table::open(dir.path("CODES"));
    for (const auto& c : cases) {
        handler.errors.clear();
        // Each case opens its index on its own, with no index left over from the case before.
        t->closeIndexes();
        EXPECT_EQ(t->openIndex(dir.path(c.index), codeKey, c.expression), c.opens) << c.index << c.expression;
        // Each refusal, and only a refusal, reports corruption naming that index.
        EXPECT_EQ(reported(gen::kCorruption, c.index), !c.opens) << c.index << c.expression;
    }
}

}  // namespace
}  // namespace mp::xbase

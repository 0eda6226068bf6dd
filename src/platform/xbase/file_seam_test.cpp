// Failures of the file system at chosen moments: a failed write, a failed
// sync and a full disk during an append, a commit, an index page split and a
// pack. Each is reported to the error handler, the operation says it failed,
// and every record committed before it is still there, readable and found
// through the index.

#include "platform/xbase/fake_file_system.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/xbase/maintenance.h"
#include "platform/xbase/test_support.h"

namespace mp::xbase {
namespace {

using testing::FakeFileSystem;
using testing::Fault;
using testing::FileCall;
using Storage = FakeFileSystem::Storage;

KeyFunction codeKey = [](const Record& r) { return r.value("CODE").text(); };

std::string codeOf(int i) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "K%05d", i);
    return buf;
}

enum class Operation { Append, Change, Split, Pack };

struct Case {
    const char* name;
    Operation operation;
    Fault fault;              // armed when `space` is negative
    long space = -1;          // else: a disk with this many bytes free
    const char* spaceOn = ""; // growth of files whose path holds this is limited
};

const Case kCases[] = {
    {"append: the new record's write fails", Operation::Append, {FileCall::Write, ".DBF", 1, EIO}},
    {"append: the header's count write fails", Operation::Append, {FileCall::Write, ".DBF", 2, EIO}},
    {"append: the disk is full", Operation::Append, {}, 10, ".DBF"},
    {"append: the index insert's write fails", Operation::Append, {FileCall::Write, ".NTX", 1, EIO}},
    {"commit: the record's write fails", Operation::Change, {FileCall::Write, ".DBF", 1, EIO}},
    {"commit: the table's sync fails", Operation::Change, {FileCall::Sync, ".DBF", 1, EIO}},
    {"commit: the index's sync fails", Operation::Change, {FileCall::Sync, ".NTX", 1, EIO}},
    {"page split: the new page's write fails", Operation::Split, {FileCall::Write, ".NTX", 1, EIO, false, true}},
    {"page split: the disk is full", Operation::Split, {}, 0, ".NTX"},
    {"pack: the new file cannot be made", Operation::Pack, {FileCall::Open, ".pak", 1, EACCES}},
    {"pack: the records' write fails", Operation::Pack, {FileCall::Write, ".pak", 1, EIO}},
    {"pack: the disk is full", Operation::Pack, {}, 100, ".pak"},
    {"pack: the sync fails", Operation::Pack, {FileCall::Sync, ".pak", 1, EIO}},
    {"pack: the rename fails", Operation::Pack, {FileCall::Rename, ".pak", 1, EIO}},
    {"pack: the rebuilt index's write fails", Operation::Pack, {FileCall::Write, ".NTX", 1, EIO}},
};

class FileSeamTest : public ::testing::TestWithParam<Storage> {
protected:
    testing::ScratchDir dir;
    testing::BusyHandler handler;
    ScopedErrorHandler guard{&handler};
    FakeFileSystem fs{GetParam()};
    ScopedFileSystem useFake{fs};
    std::map<std::string, long> committed;  // code -> N of every committed record

    std::string table() const { return dir.path("CODES.DBF"); }
    std::string index() const { return dir.path("CODES.NTX"); }

    // 40 committed records, every fifth marked deleted.
    void make() {
        ASSERT_TRUE(Table::create(table(), {{"CODE", 'C', 8, 0}, {"N", 'N', 7, 0}}));
        auto t = Table::open(table());
        ASSERT_TRUE(t);
        ASSERT_TRUE(t->createIndex(index(), "CODE", codeKey));
        for (int i = 1; i <= 40; ++i) {
            ASSERT_TRUE(add(*t, i));
            if (i % 5 == 0) {
                ASSERT_TRUE(t->setDeleted(true));
                ASSERT_TRUE(t->commit());
            }
            t->unlockAll();
        }
        handler.errors.clear();
    }
    bool add(Table& t, int i) {
        if (!t.append() || !t.setValue("CODE", Value(codeOf(i))) || !t.setValue("N", Value(i)) || !t.commit())
            return false;
        committed[codeOf(i)] = i;
        return true;
    }

    bool run(Operation op) {
        auto t = Table::open(table(), {op == Operation::Pack, false});
        if (!t || !t->openIndex(index(), codeKey)) return false;
        switch (op) {
        case Operation::Append: return add(*t, 41);
        case Operation::Change: {
            if (!t->seek(codeOf(7)) || !t->lockRecord() || !t->setValue("N", Value(777))) return false;
            bool ok = t->commit();
            if (ok) committed[codeOf(7)] = 777;
            return ok;
        }
        case Operation::Split:  // appends until the first failure, at the first page split
            for (int i = 41; i <= 400; ++i) {
                bool ok = add(*t, i);
                t->unlockAll();
                if (!ok) return false;
            }
            return true;
        case Operation::Pack:  // the marked records may go, even when the pack fails
            for (int i = 5; i <= 40; i += 5) committed.erase(codeOf(i));
            return pack(*t);
        }
        return false;
    }

    // Every committed record is in the table and, once the index is rebuilt
    // where the failure left it stale, found through it.
    void expectCommittedSurvive(bool packed) {
        auto t = Table::open(table(), {packed, false});
        ASSERT_TRUE(t);
        std::map<std::string, int> seen;
        for (t->goTop(); !t->eof(); t->skip()) ++seen[t->value("CODE").text().substr(0, 6)];
        EXPECT_EQ(seen.count("      "), 0u) << "a failed append left a blank record";
        if (packed) ASSERT_TRUE(t->createIndex(index(), "CODE", codeKey));
        else ASSERT_TRUE(t->openIndex(index(), codeKey));
        for (const auto& [code, n] : committed) {
            SCOPED_TRACE(code);
            // A pack that fails leaves the old table whole: no record twice, none lost.
            EXPECT_EQ(seen[code], 1);
            ASSERT_TRUE(t->seek(code));
            if (code == codeOf(7)) EXPECT_TRUE(t->value("N").number() == 7 || t->value("N").number() == 777);
            else EXPECT_EQ(t->value("N").number(), n);
        }
    }
};

TEST_P(FileSeamTest, AFailureIsReportedAndLosesNoCommittedRecord) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        committed.clear();
        fs.clearFaults();
        fs.unlimitSpace();
        make();
        if (c.space >= 0) fs.limitSpace(static_cast<uint64_t>(c.space), c.spaceOn);
        else fs.failAt(c.fault);
        EXPECT_FALSE(run(c.operation));
        EXPECT_GT(fs.failures(), 0);
        ASSERT_FALSE(handler.errors.empty());
        const ErrorRecord& e = handler.errors.front();
        EXPECT_TRUE(e.genCode == gen::kWrite || e.genCode == gen::kCreate) << e.genCode;
        EXPECT_EQ(e.subsystem.value_or(""), "DBFNTX");
        EXPECT_EQ(e.subCode.value_or(0), 1000 + e.genCode);
        EXPECT_NE(e.osCode, 0);
        fs.clearFaults();
        fs.unlimitSpace();
        handler.errors.clear();
        expectCommittedSurvive(c.operation == Operation::Pack);
        for (const ErrorRecord& r : handler.errors) ADD_FAILURE() << "after recovery: " << *r.description;
    }
}

// An append whose write fails once and is answered Retry writes the record.
TEST_P(FileSeamTest, ARetriedAppendIsRepeated) {
    make();
    fs.failAt({FileCall::Write, ".DBF", 1, ENOSPC});
    handler.answers = {ErrorAnswer::retry()};
    EXPECT_TRUE(run(Operation::Append));
    ASSERT_EQ(handler.errors.size(), 1u);
    EXPECT_TRUE(handler.errors[0].canRetry);
    EXPECT_EQ(handler.errors[0].osCode, 112);
    handler.errors.clear();
    expectCommittedSurvive(false);
    EXPECT_EQ(committed.count(codeOf(41)), 1u);
}

INSTANTIATE_TEST_SUITE_P(Storage, FileSeamTest, ::testing::Values(Storage::Disk, Storage::Memory),
                         [](const auto& info) { return info.param == Storage::Disk ? "Disk" : "Memory"; });

// A FIFO, a device or a folder where a table or an index belongs is refused
// at once with a clear error, never waited on.
TEST(OnlyRegularFiles, OtherKindsOfFileAreRefusedAtOnce) {
    testing::ScratchDir dir;
    testing::BusyHandler handler;
    ScopedErrorHandler guard{&handler};
    ASSERT_EQ(mkfifo(dir.path("FIFO.DBF").c_str(), 0644), 0);
    ASSERT_EQ(mkfifo(dir.path("FIFO.NTX").c_str(), 0644), 0);
    ASSERT_EQ(symlink("/dev/zero", dir.path("ZERO.DBF").c_str()), 0);
    ASSERT_EQ(mkdir(dir.path("DIR.DBF").c_str(), 0755), 0);
    ASSERT_TRUE(Table::create(dir.path("CODES"), {{"CODE", 'C', 8, 0}}));
    for (const char* name : {"FIFO", "ZERO", "DIR"}) {
        handler.errors.clear();
        for (bool readOnly : {false, true}) EXPECT_FALSE(Table::open(dir.path(name), {false, readOnly})) << name;
        ASSERT_FALSE(handler.errors.empty()) << name;
        EXPECT_EQ(handler.errors[0].genCode, gen::kOpen);
        EXPECT_NE(handler.errors[0].description->find("not a regular file"), std::string::npos);
    }
    auto t = Table::open(dir.path("CODES"));
    ASSERT_TRUE(t);
    handler.errors.clear();
    EXPECT_FALSE(t->openIndex(dir.path("FIFO"), codeKey));
    ASSERT_EQ(handler.errors.size(), 1u);
    EXPECT_EQ(handler.errors[0].genCode, gen::kOpen);
}

// The DOS codes the handler reads, and distinct codes for the rest.
TEST(DosCode, SystemErrorsMapToTheirDosCodeOrStayDistinct) {
    struct Row {
        int err;
        int dos;
    } rows[] = {{ENOENT, 2}, {EACCES, 5},  {EPERM, 5},
                {ENOSPC, 112}, {EROFS, 19}, {EIO, kNoDosCodeBase + EIO}, {EPIPE, kNoDosCodeBase + EPIPE},
                {EAGAIN, kNoDosCodeBase + EAGAIN}};
    for (const Row& r : rows) EXPECT_EQ(dosCodeOf(r.err), r.dos) << r.err;
}

}  // namespace
}  // namespace mp::xbase

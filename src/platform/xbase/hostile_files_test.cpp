// Damaged table and index files must end in error records and check
// findings, never in a crash, a hang or a read out of bounds. A sound pair
// built by the engine is damaged in the ways a disk, a copy or a hostile
// hand damages files; the inputs the fuzzer (bench/run-fuzz-xbase) found are
// kept in fuzz_cases/ and replayed, as are its seeds.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "platform/xbase/hostile_files.h"
#include "platform/xbase/test_support.h"

namespace mp::xbase {
namespace {

using testing::ScratchDir;

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string rawKey(const Record& r) {
    std::string key;
    for (int i = 0; i < static_cast<int>(r.fields().size()); ++i) key += r.raw(i);
    return key;
}

// A table of `records` codes with an index on every field's bytes, as the
// fuzz input lays them out (choices byte, table length, table, index).
std::string soundInput(int records) {
    ScratchDir dir;
    const std::string dbf = dir.path("SOUND.DBF"), ntx = dir.path("SOUND.NTX");
    RecordingErrorHandler handler;
    ScopedErrorHandler scoped(&handler);
    EXPECT_TRUE(Table::create(dbf, {{"CODE", 'C', 4, 0}, {"QTY", 'N', 6, 1}}));
    {
        auto t = Table::open(dbf, {true, false});
        for (int i = 0; i < records; ++i) {
            EXPECT_TRUE(t->append());
            t->setValue("CODE", Value(std::to_string(7919 * i % 10000)));
            t->setValue("QTY", Value(i * 1.5));
        }
        EXPECT_TRUE(t->createIndex(ntx, "CODE+STR(QTY,6,1)", rawKey));
        t->commit();
    }
    EXPECT_TRUE(handler.errors.empty());
    const std::string table = readAll(dbf), index = readAll(ntx);
    return std::string(1, '\0') + char(table.size() & 0xFF) + char(table.size() >> 8) + table + index;
}

// The check's findings plus the error records raised: how loudly the damage
// was noticed.
size_t exercise(const std::string& input) {
    ScratchDir dir;
    RecordingErrorHandler handler;
    ScopedErrorHandler scoped(&handler);
    const size_t findings =
        exerciseHostileFiles(dir.dir(), reinterpret_cast<const uint8_t*>(input.data()), input.size());
    return findings + handler.errors.size();
}

void put32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = char(v >> (8 * i));
}

uint32_t get32(const std::string& s, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | uint8_t(s[at + i]);
    return v;
}

// The root page's first item: its left page becomes the root itself.
void selfLoop(std::string& s, size_t index) {
    const uint32_t root = get32(s, index + 4);
    const size_t firstItem = uint8_t(s[index + root + 2]) | uint8_t(s[index + root + 3]) << 8;
    put32(s, index + root + firstItem, root);
}

TEST(HostileFiles, ASoundPairRaisesNothing) {
    EXPECT_EQ(exercise(soundInput(3)), 0u);
    EXPECT_EQ(exercise(soundInput(150)), 0u);  // an index of several pages
}

TEST(HostileFiles, DamageEndsInFindingsOrErrorsNeverACrash) {
    const std::string sound = soundInput(150);
    const size_t table = 3, index = 3 + (uint8_t(sound[1]) | uint8_t(sound[2]) << 8);
    struct Case {
        const char* what;
        std::function<void(std::string&)> damage;
    };
    const Case cases[] = {
        {"record count beyond the file", [&](std::string& s) { put32(s, table + 4, 100000); }},
        {"record count of 2^32-1", [&](std::string& s) { put32(s, table + 4, 0xFFFFFFFFu); }},
        {"bad deleted flag", [&](std::string& s) { s[table + 97 + 11 * 7] = 'X'; }},
        {"table cut in a record", [&](std::string& s) { s.erase(table + 500, index - table - 500); s[1] = char(497 & 0xFF); s[2] = char(497 >> 8); }},
        {"header length past the end", [&](std::string& s) { s[table + 8] = char(0xFF); s[table + 9] = char(0xFF); }},
        {"record length zero", [&](std::string& s) { s[table + 10] = 0; s[table + 11] = 0; }},
        {"field of width zero", [&](std::string& s) { s[table + 32 + 16] = 0; }},
        {"no field terminator", [&](std::string& s) { s[table + 96] = 'Z'; }},
        {"index root past the end", [&](std::string& s) { put32(s, index + 4, 0x7FFFFFF0u); }},
        {"index root on the header", [&](std::string& s) { put32(s, index + 4, 0); }},
        {"index key size zero", [&](std::string& s) { s[index + 14] = 0; s[index + 15] = 0; }},
        {"index key size huge", [&](std::string& s) { s[index + 14] = char(0xFF); s[index + 15] = 0x7F; }},
        {"index page count huge", [&](std::string& s) { s[index + 1024] = char(0xFF); s[index + 1025] = char(0xFF); }},
        {"index entry offset wild", [&](std::string& s) { s[index + 1024 + 2] = char(0xFF); s[index + 1024 + 3] = char(0xFF); }},
        {"root page's first child is the root", [&](std::string& s) { selfLoop(s, index); }},
        {"index cut to its header", [&](std::string& s) { s.resize(index + 1024); }},
        {"index of one byte", [&](std::string& s) { s.resize(index + 1); }},
    };
    for (const Case& c : cases) {
        std::string input = sound;
        c.damage(input);
        EXPECT_GT(exercise(input), 0u) << c.what;  // never passed over in silence
        // The same damage met while changing a record and appending one.
        input[0] = 4;
        exercise(input);
    }
}

void replayFolder(const std::filesystem::path& folder) {
    if (!std::filesystem::exists(folder)) return;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        SCOPED_TRACE(entry.path().string());
        exercise(readAll(entry.path().string()));
    }
}

TEST(HostileFiles, InputsTheFuzzerFoundAndItsSeeds) {
    const std::filesystem::path root(MIXPLANT_SOURCE_DIR);
    replayFolder(root / "src/platform/xbase/fuzz_cases");
    replayFolder(root / "bench/fuzz/xbase-seeds");
}

}  // namespace
}  // namespace mp::xbase

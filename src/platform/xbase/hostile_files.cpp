/*
 * Turns raw input bytes into a table file and an index file, then drives the engine over them in a
 * fixed order: open, walk, position by record number, then walk and seek through the index if it
 * opens, and optionally change a record. The input's first byte picks the open mode and whether
 * the change runs. Every walk is bounded, so damaged files end in check findings rather than
 * endless loops.
 */
#include "platform/xbase/hostile_files.h"

#include <cstdio>

#include "platform/xbase/maintenance.h"
#include "platform/xbase/table.h"

namespace mp::xbase {
namespace {

// Bounds every walk, so a damaged index that loops back on itself shows up
// as findings of the check rather than as an endless walk.
constexpr int kMaxSteps = 2000;

// Fails when the file cannot be opened, the write falls short, or closing fails; closing is
// attempted even after a short write.
bool writeFile(const std::string& path, const uint8_t* data, size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

// Every field's stored bytes in turn: a key of whatever the record holds.
std::string rawKey(const Record& r) {
    std::string key;
    for (int i = 0; i < static_cast<int>(r.fields().size()); ++i) key += r.raw(i);
    return key;
}

// Walks forward to the end, back to the top, then skips past the top and forward again.
void walk(Table& t) {
    t.goTop();
    for (int n = 0; n < kMaxSteps && !t.eof(); ++n) t.skip(1);
    t.goBottom();
    for (int n = 0; n < kMaxSteps && !t.bof(); ++n) t.skip(-1);
    t.skip(-3);
    t.skip(5);
}

// Seeks the first record's key, the last record's key, half of the first key, two bytes of 0xFF
// and the empty key.
void seekAround(Table& t) {
    t.goTop();
    const std::string first = t.keyOf(1);
    t.goBottom();
    const std::string last = t.keyOf(1);
    t.seek(first);
    t.seek(last, true);
    t.seek(first.substr(0, first.size() / 2), true);
    t.seek("\xff\xff", true);
    t.seek("");
}

void changeFirst(Table& t) {
    t.goTop();
    if (t.eof() || t.fields().empty() || !t.lockRecord()) return;
    // Writing the field back unchanged marks the record changed, so the commit rewrites it.
    t.setValue(0, t.value(0));
    t.setDeleted(!t.deleted());
    t.commit();
    t.unlockAll();
    if (t.append()) {
        t.setValue(0, t.value(0));
        t.commit();
        t.unlockAll();
    }
}

}  // namespace

size_t exerciseHostileFiles(const std::string& folder, const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const uint8_t choices = data[0];
    // The length is little-endian and capped by the bytes present: bytes 0x10, 0x02 give 528, or
    // fewer when less data follows.
    const size_t dbfLength = std::min<size_t>(data[1] | (data[2] << 8), size - 3);
    const std::string dbf = folder + "/HOSTILE.DBF", ntx = folder + "/HOSTILE.NTX";
    // Removes any index left by an earlier input, since this input may carry none.
    std::remove(ntx.c_str());
    if (!writeFile(dbf, data + 3, dbfLength)) return 0;
    const size_t ntxLength = size - 3 - dbfLength;
    if (ntxLength > 0 && !writeFile(ntx, data + 3 + dbfLength, ntxLength)) return 0;

    OpenOptions options;
    options.exclusive = choices & 1;
    options.readOnly = choices & 2;
    std::unique_ptr<Table> t = Table::open(dbf, options);
    if (!t) return 0;
    walk(*t);
    t->goTo(1);
    t->goTo(0xFFFFFFFFu);
    if (ntxLength > 0 && t->openIndex(ntx, rawKey)) {
        walk(*t);
        seekAround(*t);
    }
    if (choices & 4) changeFirst(*t);
    // Returns the check's finding count; a crash or hang is the real failure.
    return checkTable(*t).size();
}

}  // namespace mp::xbase

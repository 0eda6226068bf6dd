/*
 * Helpers for the engine's tests. ScratchDir gives each instance its own folder. BusyHandler
 * records errors and sets the busy indication on sharing conflicts. writeCodeTable writes a code
 * table and its index directly to disk, readCalls reads the process's count of read calls, and the
 * BATCHING helpers give that table's fields, key and appends.
 */
#include "platform/xbase/test_support.h"

#include <cstdio>
#include <filesystem>
#include <random>
#include <unistd.h>

namespace mp::xbase::testing {

ScratchDir::ScratchDir() {
    // The process id plus a counter makes each folder distinct within a run and across processes.
    // Anything left from an earlier run is removed first.
    static int serial = 0;
    m_dir = std::string(MIXPLANT_BINARY_DIR) + "/xbase-scratch-" + std::to_string(getpid()) + "-" +
            std::to_string(++serial);
    std::filesystem::remove_all(m_dir);
    std::filesystem::create_directories(m_dir);
}

ScratchDir::~ScratchDir() {
    std::error_code ec;
    // The error_code form keeps the destructor from throwing when removal fails.
    std::filesystem::remove_all(m_dir, ec);
}

ErrorAnswer BusyHandler::handle(const ErrorRecord& e) {
    // A sharing violation on open, or a failed append lock, sets busy. The error is still recorded
    // by the base handler either way.
    if ((e.genCode == gen::kOpen && e.osCode == oscode::kSharingViolation) || e.genCode == gen::kAppendLock)
        setBusy();
    return RecordingErrorHandler::handle(e);
}

int BusyHandler::count(int genCode) const {
    int n = 0;
    for (const ErrorRecord& e : errors) n += e.genCode == genCode;
    return n;
}

std::string codeOfRecord(uint32_t recNo, uint32_t count) {
    char buf[16];
    // Worked in 64 bits before the modulo. With count 10, record 1 gives "00000000" and record 2
    // gives 7919 % 10 = 9, that is "00000009".
    std::snprintf(buf, sizeof buf, "%08u", static_cast<unsigned>((uint64_t(recNo - 1) * 7919) % count));
    return buf;
}

bool writeCodeTable(const std::string& base, uint32_t count) {
    const FieldList fields = {{"CODE", 'C', 8, 0}, {"NAME", 'C', 20, 0}};
    DbfHeader h;
    h.year = 2024, h.month = 1, h.day = 1;
    h.recordCount = count;
    h.languageDriver = kLanguageDriverThai874;
    std::string bytes = encodeHeaderBlock(h, fields);
    // The key buffer is sized up front, so the pointers stored in entries stay valid while it
    // fills.
    std::vector<char> keys(size_t(count) * 8);
    std::vector<BuildEntry> entries;
    entries.reserve(count);
    char name[32];
    for (uint32_t n = 1; n <= count; ++n) {
        const std::string code = codeOfRecord(n, count);
        std::snprintf(name, sizeof name, "%-20.20s", ("Company " + code).c_str());
        // Each record is a blank deletion flag, the 8-byte code and the name padded or cut to 20
        // characters.
        bytes += ' ' + code + name;
        std::copy(code.begin(), code.end(), keys.begin() + size_t(n - 1) * 8);
        entries.push_back({keys.data() + size_t(n - 1) * 8, n});
    }
    bytes += kEndOfFile;
    FILE* f = std::fopen((base + ".DBF").c_str(), "wb");
    if (!f) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // A failed close counts as a failed write.
    if (std::fclose(f) != 0 || !written) return false;
    return NtxIndex::build(base + ".NTX", "CODE", 8, entries, false) != nullptr;
}

long readCalls() {
    FILE* f = std::fopen("/proc/self/io", "r");
    // -1 when the file cannot be opened or has no syscr line.
    if (!f) return -1;
    char line[128];
    long calls = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "syscr: %ld", &calls) == 1) break;
    std::fclose(f);
    return calls;
}

FieldList batchingFields() {
    FieldList f = {{"INDENT", 'C', 24, 0}, {"INDENT2", 'C', 24, 0}, {"ITEM", 'C', 4, 0},
                   {"DOC_DATE", 'D', 8, 0}, {"DATE", 'D', 8, 0},    {"TIME", 'C', 8, 0},
                   {"STAFF", 'C', 6, 0},    {"STAT", 'C', 1, 0}};
    for (int i = 1; i <= 8; ++i) f.push_back({"TARGET" + std::to_string(i), 'N', 10, 2});
    for (int i = 1; i <= 8; ++i) f.push_back({"ACTUAL" + std::to_string(i), 'N', 10, 2});
    return f;
}

std::string batchingKey(const Record& r) {
    return r.value("INDENT").text() + r.value("INDENT2").text() + r.value("ITEM").text();
}

bool appendBatch(Table& t, const std::string& indent, const std::string& indent2, int item) {
    if (!t.append()) return false;
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04d", item);
    // The assignments stop at the first failure. The appended record stays even when the result is
    // false. Item 7 is stored as "0007".
    bool ok = t.setValue("INDENT", Value(indent)) && t.setValue("INDENT2", Value(indent2)) &&
              t.setValue("ITEM", Value(std::string(buf))) && t.setValue("STAT", Value("0"));
    return ok;
}

}  // namespace mp::xbase::testing

/*
 * Implements the record buffer and the write side of a DBF table: resolving paths, creating and
 * opening the file, reading records, assigning fields, writing changes through to the file and its
 * open indexes, locks and append. Changes collect in the current record's bytes and set m_dirty.
 * ensureKeys captures each index's key before the first change. flush writes the record, then
 * updates each index whose key now differs. commit adds a sync of the table and its indexes. The
 * header's record count is re-read under the append lock before an append, and mended at open when
 * the file holds more whole records than the header says.
 */
#include "platform/xbase/table.h"

#include <cctype>
#include <cstring>
#include <ctime>

#include "platform/runtime/error.h"
#include "platform/runtime/files.h"
#include "platform/xbase/byte_order.h"
#include "platform/xbase/field_codec.h"
#include "platform/runtime/text.h"

namespace mp::xbase {
namespace {

// localtime_r is the reentrant form, so concurrent callers do not share the C library's static tm
// buffer.
void today(int& y, int& m, int& d) {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    y = tm.tm_year + 1900;
    m = tm.tm_mon + 1;
    d = tm.tm_mday;
}

}  // namespace

// The extension is added only when the last dot lies in the file name itself: "data/x" becomes
// "data/x.DBF", "a.b/x" becomes "a.b/x.DBF" (the dot is in a directory name), and "x.dbf" is kept.
std::string tablePath(const std::string& path, const char* extension) {
    std::string native = nativePath(path);
    size_t slash = native.find_last_of('/');
    size_t dot = native.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) native += extension;
    return findFile(native);
}

// ---- Record ---------------------------------------------------------------

int Record::fieldIndex(std::string_view name) const {
    // Linear scan that returns the first match by sameName; -1 for no match, which raw() and
    // value() treat as out of range.
    for (size_t i = 0; i < m_fields->size(); ++i)
        if (sameName((*m_fields)[i].name, name)) return static_cast<int>(i);
    return -1;
}

std::string_view Record::raw(int i) const {
    // An index out of range gives an empty view; otherwise the field's bytes are sliced from the
    // record at its layout offset.
    if (i < 0 || i >= static_cast<int>(m_fields->size())) return {};
    return std::string_view(m_bytes).substr((*m_offsets)[i], (*m_fields)[i].width);
}

Value Record::value(int i) const {
    // An unknown index gives the default Value, so value(name) for a missing name yields it
    // through fieldIndex's -1.
    if (i < 0 || i >= static_cast<int>(m_fields->size())) return Value();
    return decodeField((*m_fields)[i], raw(i));
}

Value Record::value(std::string_view name) const { return value(fieldIndex(name)); }

// ---- create / open --------------------------------------------------------

bool Table::create(const std::string& path, const FieldList& fields, CreateOptions options) {
    // The field list is checked before any file is touched, and names are upper-cased in a copy.
    // The new file is the header block, then the end-of-file mark, with zero records.
    std::string native = tablePath(path, ".DBF");
    if (auto why = checkFieldList(fields)) {
        raiseUsage(native, gen::kCreate, "create", *why);
        return false;
    }
    FieldList upper = fields;
    for (FieldDef& f : upper)
        for (char& c : f.name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    DbfHeader h;
    today(h.year, h.month, h.day);
    h.languageDriver = options.languageDriver;
    std::string bytes = encodeHeaderBlock(h, upper) + kEndOfFile;
    // Each attempt reopens the file with CreateTruncate and writes from offset 0, so a retry
    // chosen by the handler rewrites the whole file.
    IoStatus s = retryIo(native, gen::kCreate, "create", [&] {
        IoStatus r;
        auto file = openFile(native, OpenFlags::CreateTruncate, r);
        if (file && (r = file->write(0, bytes)).ok()) r = file->sync();
        return r;
    });
    return s.ok();
}

// m_locks is built from m_file.get(), which works because m_file is declared before m_locks in the
// class. m_record points into m_layout, which lives as long as the table.
Table::Table(std::unique_ptr<RandomFile> file, DbfLayout layout, bool exclusive, bool readOnly)
    : m_file(std::move(file)), m_locks(m_file.get()), m_layout(std::move(layout)),
      m_exclusive(exclusive), m_readOnly(readOnly) {
    m_record.m_fields = &m_layout.fields;
    m_record.m_offsets = &m_layout.offsets;
    m_count = m_layout.header.recordCount;
}

Table::~Table() {
    // Flushing before releasing the locks writes a pending change while its record lock is still
    // held.
    flush();
    m_locks.releaseAll();
}

std::unique_ptr<Table> Table::open(const std::string& path, OpenOptions options) {
    resetBusy();
    std::string native = tablePath(path, ".DBF");
    IoStatus s;
    std::unique_ptr<RandomFile> file;
    // The open is repeated as long as raiseIoError's answer asks for another try.
    for (;;) {
        file = openFile(native, options.readOnly ? OpenFlags::ReadOnly : OpenFlags::ReadWrite, s);
        if (file || !raiseIoError(native, s, gen::kOpen, "open", true)) break;
    }
    if (!file) return nullptr;
    TableLocks use(file.get());
    // The use lock is taken before the header is read, so a refused exclusive open reads nothing.
    if (!use.takeUse(options.exclusive)) {
        raiseHeldElsewhere(native, gen::kOpen, "open");
        return nullptr;
    }
    std::string head;
    uint64_t size = 0;
    if (!(s = file->read(0, 65536 + kDbfHeaderSize, head)).ok() || !(s = file->size(size)).ok()) {
        raiseIoError(native, s, gen::kRead, "open");
        return nullptr;
    }
    std::string why;
    auto layout = decodeHeaderBlock(head, why);
    if (!layout) {
        raiseCorruption(native, "open", why);
        return nullptr;
    }
    std::unique_ptr<Table> t(new Table(std::move(file), std::move(*layout), options.exclusive, options.readOnly));
    // The count is mended before doGoTop, so the first move already sees it.
    if (!t->recoverCount(size)) return nullptr;
    t->doGoTop();
    return t;
}

// The header's count against the file size: fewer records in the header than
// in the file is what a crash between writing a record and updating the
// header leaves, and is mended; more is damage.
bool Table::recoverCount(uint64_t fileSize) {
    const uint64_t hl = m_layout.header.headerLength, rl = m_layout.header.recordLength;
    // whole counts the complete records past the header. With hl 130, rl 50 and a size of 331, it
    // is (331-130)/50 = 4; the end-of-file byte and any partial record are left out.
    uint64_t whole = fileSize < hl ? 0 : (fileSize - hl) / rl;
    if (fileSize < hl || m_count > whole) {
        raiseCorruption(path(), "open",
                        "header counts " + std::to_string(m_count) + " records, the file holds " +
                            std::to_string(whole));
        return false;
    }
    if (whole == m_count || m_readOnly) return true;
    // When the append lock is busy, the header's count is kept, since another process's append may
    // explain the extra bytes.
    if (!m_exclusive && !m_locks.lockAppend()) return true;  // an append is under way elsewhere
    uint32_t count = 0;
    // The count is re-read under the append lock because another process may have raised it since
    // the header was read.
    refreshCount();
    std::string flag;
    // Only slots whose flag byte is live or deleted are taken. With a header count of 3, whole 5,
    // and a bad flag in slot 5, count stops at 4.
    for (count = m_count; count < whole; ++count) {
        if (!m_file->read(hl + count * rl, 1, flag).ok() || flag.empty() ||
            (flag[0] != kLiveMark && flag[0] != kDeletedMark))
            break;
    }
    // The header is written only when the scan found more records than it holds.
    bool ok = count == m_count || writeHeaderCount(count);
    m_locks.releaseAppend();
    return ok;
}

bool Table::refreshCount() {
    std::string b;
    // The count is the 4 bytes at header offset 4; a short read is reported as EIO.
    IoStatus s = m_file->read(4, 4, b);
    if (!s.ok() || b.size() != 4) {
        raiseIoError(path(), s.ok() ? IoStatus{EIO, "read"} : s, gen::kRead, "count");
        return false;
    }
    m_count = getU32(b.data());
    return true;
}

uint32_t Table::recordCount() {
    refreshCount();
    return m_count;
}

bool Table::writeHeaderCount(uint32_t count) {
    // The 7 bytes at offset 1 are the last-update day (year since 1900, month, day) followed by
    // the count, which lands at offset 1+3 = 4, where refreshCount reads it.
    char b[7];
    int y, m, d;
    today(y, m, d);
    b[0] = static_cast<char>(y - 1900);
    b[1] = static_cast<char>(m);
    b[2] = static_cast<char>(d);
    putU32(b + 3, count);
    IoStatus s = retryIo(path(), gen::kWrite, "append", [&] { return m_file->write(1, std::string_view(b, 7)); });
    if (!s.ok()) return false;
    m_count = count;
    m_layout.header.recordCount = count;
    return true;
}

// ---- records ---------------------------------------------------------------

std::string Table::blankRecord() const { return std::string(m_layout.header.recordLength, ' '); }

bool Table::readRaw(uint32_t recNo, std::string& out) {
    const uint64_t rl = m_layout.header.recordLength;
    // Record n starts at headerLength + (n-1)*recordLength; with hl 130 and rl 50, record 3 is at
    // 230. A short read means the file ends inside the record and is reported as damage.
    IoStatus s = retryIo(path(), gen::kRead, "read",
                         [&] { return m_file->read(m_layout.header.headerLength + (recNo - 1) * rl, rl, out); });
    if (!s.ok()) return false;
    if (out.size() != rl) {
        raiseCorruption(path(), "read", "record " + std::to_string(recNo) + " cut short: file truncated");
        return false;
    }
    return true;
}

void Table::loadScratch(uint32_t recNo, std::string_view bytes) {
    // No flags or dirty state change; the key snapshot is invalidated so the next ensureKeys
    // computes keys from these bytes.
    m_record.m_bytes.assign(bytes);
    m_record.m_recNo = recNo;
    m_keysValid = false;
}

bool Table::load(uint32_t recNo) {
    std::string bytes;
    if (!readRaw(recNo, bytes)) {
        // A failed read leaves the table at its end on the blank record.
        setEof();
        return false;
    }
    m_record.m_bytes = std::move(bytes);
    m_record.m_recNo = recNo;
    m_keysValid = false;
    m_bof = m_eof = false;
    return true;
}

void Table::adoptFile(std::unique_ptr<RandomFile> packed, uint32_t count) {
    // Locks on the old file are released before rebinding. A pending change is discarded
    // unwritten, since the adopted file is already complete.
    m_locks.releaseAll();
    m_locks.rebind(packed.get());
    m_file = std::move(packed);
    m_layout.header.recordCount = count;
    m_count = count;
    m_dirty = false;
    m_unindexed = false;
    m_needSync = false;
    setEof();
}

void Table::setEof() {
    // The blank record is numbered count+1, the slot the next append fills.
    m_record.m_bytes = blankRecord();
    m_record.m_recNo = m_count + 1;
    m_eof = true;
    m_keysValid = false;
}

std::string Table::computeKey(const OpenIndex& ix) const {
    return ix.index->padKey(ix.key(m_record));
}

std::string Table::keyOf(int n) const {
    if (n < 1 || n > indexCount()) return {};
    return computeKey(m_indexes[n - 1]);
}

void Table::ensureKeys() {
    // Must run before a record's bytes first change. The keys it captures are what the indexes
    // hold, and flush compares them with the new keys. Later changes keep that first snapshot
    // because m_keysValid stays true.
    if (m_keysValid) return;
    for (OpenIndex& ix : m_indexes) ix.currentKey = computeKey(ix);
    m_keysValid = true;
}

// After a failed lookup a miss may have been damage: nothing more is written.
bool Table::refuseWhenFailed(const char* operation) {
    // m_failed is never cleared in this file, so once set, every later write is refused.
    if (!m_failed) return false;
    raiseCorruption(path(), operation, "an index of the table is damaged or unreadable; nothing written, "
                                       "re-index the table");
    return true;
}

bool Table::canWrite(const char* operation) {
    if (refuseWhenFailed(operation)) return false;
    if (m_readOnly) {
        raiseUsage(path(), gen::kReadOnly, operation, "table opened for reading only");
        return false;
    }
    if (m_eof) {
        raiseUsage(path(), gen::kUnlocked, operation, "no current record (end of table)");
        return false;
    }
    // Exclusive opens skip the lock check; otherwise the current record itself must be held.
    if (!m_exclusive && !m_locks.holdsRecord(recNo())) {
        raiseUsage(path(), gen::kUnlocked, operation, "record " + std::to_string(recNo()) + " not locked");
        return false;
    }
    return true;
}

bool Table::setValue(int i, const Value& v) {
    // The field number in the message is 1-based (i+1).
    if (i < 0 || i >= static_cast<int>(fields().size())) {
        raiseUsage(path(), gen::kArgument, "replace", "no field number " + std::to_string(i + 1));
        return false;
    }
    if (!canWrite("replace")) return false;
    ensureKeys();
    const FieldDef& f = fields()[i];
    EncodeResult r = encodeField(f, v, &m_record.m_bytes[m_layout.offsets[i]]);
    if (r != EncodeResult::Ok) {
        bool type = r == EncodeResult::WrongType;
        raiseUsage(path(), type ? gen::kDataType : gen::kDataWidth, "replace",
                   (type ? "value of the wrong type for field " : "number too wide for field ") + f.name);
        return false;
    }
    // m_dirty is set only after a successful encode.
    m_dirty = true;
    return true;
}

bool Table::setValue(std::string_view name, const Value& v) {
    int i = fieldIndex(name);
    if (i < 0) {
        raiseUsage(path(), gen::kNoVariable, "replace", "no field " + std::string(name));
        return false;
    }
    return setValue(i, v);
}

bool Table::setDeleted(bool deleted) {
    if (!canWrite(deleted ? "delete" : "recall")) return false;
    ensureKeys();
    // Byte 0 of the record is the deletion flag.
    m_record.m_bytes[0] = deleted ? kDeletedMark : kLiveMark;
    m_dirty = true;
    return true;
}

// Record to the file first, then every index whose key changed: a crash in
// between leaves a readable record and an index the check reports.
bool Table::flush() {
    if (!m_dirty) return true;
    // Cleared before the write, so a failed write is not tried again by the destructor or
    // unlockAll.
    m_dirty = false;
    const uint64_t rl = m_layout.header.recordLength;
    IoStatus s = retryIo(path(), gen::kWrite, "write", [&] {
        return m_file->write(m_layout.header.headerLength + (recNo() - 1) * rl, m_record.m_bytes);
    });
    if (!s.ok()) return false;  // the change is given up, as the handler chose
    m_needSync = true;
    bool ok = true;
    // An appended record has each key inserted; otherwise only changed keys are replaced.
    // currentKey takes the new key even when the index change failed.
    for (OpenIndex& ix : m_indexes) {
        std::string key = computeKey(ix);
        // Writing ok last keeps every index updated after one fails.
        if (m_unindexed) ok = ix.index->insert(key, recNo()) && ok;
        else if (key != ix.currentKey) ok = ix.index->replace(ix.currentKey, key, recNo()) && ok;
        if (!ix.index->ok()) m_failed = true;
        ix.currentKey = key;
    }
    m_unindexed = false;
    return ok;
}

bool Table::commit() {
    bool ok = flush();
    // The sync runs only when a write happened since the last commit.
    if (!m_needSync) return ok;
    if (!retryIo(path(), gen::kWrite, "commit", [&] { return m_file->sync(); }).ok()) ok = false;
    for (OpenIndex& ix : m_indexes) ok = ix.index->sync() && ok;
    m_needSync = false;
    return ok;
}

// ---- locks and append --------------------------------------------------------

bool Table::lockRecord() {
    if (m_eof) return false;
    return lockRecord(recNo());
}

bool Table::lockRecord(uint32_t n) {
    if (m_exclusive) return true;
    bool had = m_locks.holdsRecord(n);
    if (!m_locks.lockRecord(n)) return false;
    // The record is re-read only for a newly taken lock on the current record with no unwritten
    // change, so a pending change is never overwritten.
    if (!had && n == recNo() && !m_eof && !m_dirty) load(n);  // see the last committed version
    return true;
}

bool Table::lockFile() {
    if (m_exclusive) return true;
    if (!m_locks.lockFile()) return false;
    if (!m_eof && !m_dirty) load(recNo());
    return true;
}

void Table::unlockAll() {
    flush();
    m_locks.releaseAll();
}

bool Table::isLocked(uint32_t n) const { return m_exclusive || m_locks.holdsRecord(n); }

bool Table::append() {
    resetBusy();
    if (m_readOnly) {
        raiseUsage(path(), gen::kReadOnly, "append", "table opened for reading only");
        return false;
    }
    // A pending change is written first because the record buffer is about to be replaced.
    if (!flush() || refuseWhenFailed("append")) return false;
    if (!m_exclusive && !m_locks.lockAppend()) {
        raiseHeldElsewhere(path(), gen::kAppendLock, "append");
        return false;
    }
    // The count is re-read under the append lock, so n is the next slot for every process. With a
    // count of 10, n is 11 at hl+10*rl.
    bool ok = refreshCount();
    uint32_t n = m_count + 1;
    if (ok && n > kMaxRecords) {
        raiseUsage(path(), gen::kLimit, "append", "table full");
        ok = false;
    }
    if (ok && !m_exclusive && !m_locks.lockRecord(n)) {  // the file lock is held elsewhere
        m_locks.releaseAppend();
        raiseHeldElsewhere(path(), gen::kAppendLock, "append");
        return false;
    }
    // The blank record and a fresh end-of-file mark go where the old mark stood.
    std::string bytes = blankRecord() + kEndOfFile;
    const uint64_t rl = m_layout.header.recordLength;
    const uint64_t at = m_layout.header.headerLength + (n - 1) * rl;
    // tried records whether a write was attempted, so cleanup runs only when the file may have
    // been touched, including when only the header update failed.
    const bool tried = ok;
    ok = ok && retryIo(path(), gen::kWrite, "append", [&] { return m_file->write(at, bytes); }).ok();
    ok = ok && writeHeaderCount(n);
    if (tried && !ok) {
        // What a failed or partial write left past the last record goes, so
        // no blank record appears at the next open (failures already raised).
        m_file->truncate(at);
        m_file->write(at, std::string(1, kEndOfFile));
        m_locks.releaseRecord(n);
    }
    m_locks.releaseAppend();
    if (!ok) return false;
    m_needSync = true;
    // The buffer takes the first rl bytes, without the end-of-file mark.
    loadScratch(n, std::string_view(bytes).substr(0, rl));
    m_bof = m_eof = m_found = false;
    ensureKeys();
    // The keys go into the indexes when the record is written (assignments
    // done, or the cursor leaves it), so a new record costs one index change.
    m_unindexed = m_dirty = !m_indexes.empty();
    return moved(ok);
}

}  // namespace mp::xbase

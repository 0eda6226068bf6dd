/*
 * Runs the test FileSystem. Each open returns a FaultyFile that passes every counted call through
 * check(), and sends growth through takeSpace, before it reaches the inner file. The inner file is
 * either a real file from posixFileSystem or a MemoryFile. All opens of one path share one
 * MemoryData, so they see the same bytes, and locks taken by different opens conflict as locks
 * taken by separate processes would. Each FaultyFile holds a reference to its FakeFileSystem, so
 * the file system must outlive every file it opened.
 */
#include "platform/xbase/fake_file_system.h"

#include <algorithm>

namespace mp::xbase::testing {

// Indexes the names in enum order, so this list must follow FileCall's order entry for entry.
const char* fileCallName(FileCall c) {
    static const char* const names[] = {"open", "read", "write", "size", "truncate", "sync", "lock", "rename", "remove"};
    return names[static_cast<int>(c)];
}

// A file kept in memory, with the byte-range locks of every open of it.
struct FakeFileSystem::MemoryData {
    struct Range {
        // The MemoryFile that took the lock, which tells one open's ranges from another's.
        const void* owner;
        LockKind kind;
        uint64_t offset, length;
    };
    std::string bytes;
    std::vector<Range> locks;
};

namespace {

// Tests half-open ranges [a, a+al) and [b, b+bl). For example, [0,10) and [10,15) do not overlap.
bool overlap(uint64_t a, uint64_t al, uint64_t b, uint64_t bl) { return a < b + bl && b < a + al; }

class MemoryFile final : public RandomFile {
public:
    MemoryFile(std::shared_ptr<FakeFileSystem::MemoryData> data, std::string path)
        : m_data(std::move(data)), m_path(std::move(path)) {}
    // Closing an open releases every lock it holds, as closing a file releases its OFD locks.
    ~MemoryFile() override { unlock(0, UINT64_MAX); }

    IoStatus read(uint64_t offset, size_t length, std::string& out) override {
        const std::string& b = m_data->bytes;
        // A read at or past the end gives an empty string. A read that runs past the end stops at
        // the end.
        out = offset >= b.size() ? std::string() : b.substr(offset, length);
        return IoStatus::success();
    }
    IoStatus write(uint64_t offset, std::string_view bytes) override {
        std::string& b = m_data->bytes;
        // A write past the end fills the gap with zero bytes.
        if (b.size() < offset + bytes.size()) b.resize(offset + bytes.size(), '\0');
        b.replace(offset, bytes.size(), bytes);
        return IoStatus::success();
    }
    IoStatus size(uint64_t& out) override {
        out = m_data->bytes.size();
        return IoStatus::success();
    }
    IoStatus truncate(uint64_t length) override {
        m_data->bytes.resize(length, '\0');
        return IoStatus::success();
    }
    IoStatus sync() override { return IoStatus::success(); }
    // One process holds every open: a conflicting lock is never worth waiting for.
    LockResult lock(LockKind kind, uint64_t offset, uint64_t length, bool) override {
        for (const auto& r : m_data->locks)
            if (r.owner != this && overlap(r.offset, r.length, offset, length) &&
                (kind == LockKind::Exclusive || r.kind == LockKind::Exclusive))
                return LockResult::Busy;
        unlock(offset, length);
        m_data->locks.push_back({this, kind, offset, length});
        return LockResult::Granted;
    }
    // Cuts [offset, offset + length) out of this open's ranges.
    void unlock(uint64_t offset, uint64_t length) override {
        // The end is clamped so that unlock(0, UINT64_MAX) from the destructor does not wrap
        // round.
        const uint64_t end = length > UINT64_MAX - offset ? UINT64_MAX : offset + length;
        std::vector<FakeFileSystem::MemoryData::Range> kept;
        for (const auto& r : m_data->locks) {
            const uint64_t rEnd = r.offset + r.length;
            if (r.owner != this || rEnd <= offset || r.offset >= end) {
                kept.push_back(r);
                continue;
            }
            // Example: a held range [0,100) unlocked over [40,60) keeps [0,40) and [60,100).
            if (r.offset < offset) kept.push_back({r.owner, r.kind, r.offset, offset - r.offset});
            if (rEnd > end) kept.push_back({r.owner, r.kind, end, rEnd - end});
        }
        m_data->locks.swap(kept);
    }
    const std::string& path() const override { return m_path; }
    bool unlockedReadsCurrent() const override { return true; }

private:
    std::shared_ptr<FakeFileSystem::MemoryData> m_data;
    std::string m_path;
};

// Every call goes through the file system's check before it reaches the file.
class FaultyFile final : public RandomFile {
public:
    FaultyFile(FakeFileSystem& fs, std::unique_ptr<RandomFile> file) : m_fs(fs), m_file(std::move(file)) {}

    IoStatus read(uint64_t offset, size_t length, std::string& out) override {
        IoStatus s = m_fs.check(FileCall::Read, path(), "read");
        return s.ok() ? m_file->read(offset, length, out) : s;
    }
    IoStatus write(uint64_t offset, std::string_view bytes) override {
        uint64_t size = 0;
        // The size is read from the inner file without going through check(), so a write counts as
        // one Write call only. The size also tells whether this write grows the file, for faults
        // set to count only growing writes.
        IoStatus s = m_file->size(size);
        if (!s.ok()) return s;
        const uint64_t end = offset + bytes.size();
        if (!(s = m_fs.check(FileCall::Write, path(), "write", end > size)).ok()) return s;
        const uint64_t growth = end > size ? end - size : 0;
        const uint64_t granted = m_fs.takeSpace(path(), growth);
        // Example: the file holds 100 bytes and 20 bytes are written at offset 90, so the end is
        // 110 and the growth is 10. If only 4 bytes of space are granted, fits = 20 − 6 = 14,
        // bytes 90 to 103 are written, and the call fails with ENOSPC.
        if (granted == growth) return m_file->write(offset, bytes);
        // A full disk: what fits is written, then the write fails.
        const uint64_t fits = bytes.size() - (growth - granted);
        if (fits > 0) m_file->write(offset, bytes.substr(0, fits));
        return IoStatus{ENOSPC, "write"};
    }
    IoStatus size(uint64_t& out) override {
        IoStatus s = m_fs.check(FileCall::Size, path(), "stat");
        return s.ok() ? m_file->size(out) : s;
    }
    IoStatus truncate(uint64_t length) override {
        IoStatus s = m_fs.check(FileCall::Truncate, path(), "truncate");
        if (!s.ok()) return s;
        uint64_t size = 0;
        if (!(s = m_file->size(size)).ok()) return s;
        // Growth through truncate fails with ENOSPC, leaving the file as it was, unless the whole
        // growth is granted. Shrinking gives the space back only once the truncate has succeeded.
        if (length > size && m_fs.takeSpace(path(), length - size) != length - size) return IoStatus{ENOSPC, "truncate"};
        s = m_file->truncate(length);
        if (s.ok() && length < size) m_fs.giveSpace(path(), size - length);
        return s;
    }
    IoStatus sync() override {
        IoStatus s = m_fs.check(FileCall::Sync, path(), "sync");
        return s.ok() ? m_file->sync() : s;
    }
    LockResult lock(LockKind kind, uint64_t offset, uint64_t length, bool wait) override {
        // An armed fault on a lock call comes back as Failed, not Busy.
        if (!m_fs.check(FileCall::Lock, path(), "lock").ok()) return LockResult::Failed;
        return m_file->lock(kind, offset, length, wait);
    }
    // Unlock is neither counted nor checked, so no armed fault can make it fail.
    void unlock(uint64_t offset, uint64_t length) override { m_file->unlock(offset, length); }
    const std::string& path() const override { return m_file->path(); }
    bool unlockedReadsCurrent() const override { return m_file->unlockedReadsCurrent(); }

private:
    FakeFileSystem& m_fs;
    std::unique_ptr<RandomFile> m_file;
};

}  // namespace

FakeFileSystem::FakeFileSystem(Storage storage) : m_storage(storage) {}
FakeFileSystem::~FakeFileSystem() = default;

// Each armed fault counts its own matching calls, starting from when it was armed.
void FakeFileSystem::failAt(const Fault& fault) { m_faults.push_back(Armed{fault}); }
void FakeFileSystem::clearFaults() { m_faults.clear(); }

// A new limit replaces the old one. An empty pathPart matches every path, since find("") is 0.
void FakeFileSystem::limitSpace(uint64_t bytes, const std::string& pathPart) {
    m_limited = true;
    m_space = bytes;
    m_spacePath = pathPart;
}

void FakeFileSystem::unlimitSpace() { m_limited = false; }

// Paths outside the limit get all they ask for. Example: with 10 bytes left and 25 wanted, 10 are
// granted, none are left, and the shortfall counts as a failure.
uint64_t FakeFileSystem::takeSpace(const std::string& path, uint64_t wanted) {
    if (!m_limited || path.find(m_spacePath) == std::string::npos) return wanted;
    const uint64_t granted = std::min(wanted, m_space);
    m_space -= granted;
    if (granted < wanted) ++m_failures;
    return granted;
}

void FakeFileSystem::giveSpace(const std::string& path, uint64_t bytes) {
    if (m_limited && path.find(m_spacePath) != std::string::npos) m_space += bytes;
}

// Adds up the counts of every path that holds pathPart.
int FakeFileSystem::calls(FileCall call, const std::string& pathPart) const {
    int n = 0;
    for (const auto& [key, count] : m_counts)
        if (key.first == call && key.second.find(pathPart) != std::string::npos) n += count;
    return n;
}

IoStatus FakeFileSystem::check(FileCall call, const std::string& path, const char* operation, bool growing) {
    // The call is counted before any fault is looked at, so failed calls count too.
    ++m_counts[{call, path}];
    IoStatus result = IoStatus::success();
    // Every matching fault is checked and marked spent, but only the first one, in arming order,
    // decides the error. Example with nth 2 and not sticky: the first match counts seen to 1 and
    // passes, the second fails, and later matches are skipped. A sticky fault keeps failing once
    // it is spent. A fault that counts only growing writes ignores writes that do not grow the
    // file and never counts them.
    for (Armed& a : m_faults) {
        if (a.fault.call != call || path.find(a.fault.pathPart) == std::string::npos) continue;
        if (a.fault.growing && !growing) continue;
        if (a.spent && !a.fault.sticky) continue;
        if (!a.spent && ++a.seen < a.fault.nth) continue;
        a.spent = true;
        if (result.ok()) result = IoStatus{a.fault.error, operation};
    }
    if (!result.ok()) ++m_failures;
    return result;
}

std::unique_ptr<RandomFile> FakeFileSystem::open(const std::string& path, OpenFlags flags, IoStatus& status) {
    status = check(FileCall::Open, path, "open");
    if (!status.ok()) return nullptr;
    std::unique_ptr<RandomFile> file;
    if (m_storage == Storage::Disk) {
        file = posixFileSystem().open(path, flags, status);
        if (!file) return nullptr;
    } else {
        auto it = m_files.find(path);
        if (it == m_files.end()) {
            // In memory, any open of an unknown path fails with ENOENT unless it asks to create.
            if (flags != OpenFlags::CreateTruncate) {
                status = IoStatus{ENOENT, "open"};
                return nullptr;
            }
            it = m_files.emplace(path, std::make_shared<MemoryData>()).first;
        } else if (flags == OpenFlags::CreateTruncate) {
            // Creating over an existing file empties the shared data, and every other open of that
            // path sees the file empty. Its bytes count as free space again.
            giveSpace(path, it->second->bytes.size());
            it->second->bytes.clear();
        }
        file = std::make_unique<MemoryFile>(it->second, path);
    }
    return std::make_unique<FaultyFile>(*this, std::move(file));
}

IoStatus FakeFileSystem::rename(const std::string& from, const std::string& to) {
    // Only the source path is checked against armed faults. In memory, an existing target is
    // replaced, and opens of the old name keep the data they already share.
    IoStatus s = check(FileCall::Rename, from, "rename");
    if (!s.ok()) return s;
    if (m_storage == Storage::Disk) return posixFileSystem().rename(from, to);
    auto it = m_files.find(from);
    if (it == m_files.end()) return IoStatus{ENOENT, "rename"};
    auto data = it->second;
    m_files.erase(it);
    m_files[to] = std::move(data);
    return IoStatus::success();
}

IoStatus FakeFileSystem::remove(const std::string& path) {
    IoStatus s = check(FileCall::Remove, path, "remove");
    if (!s.ok()) return s;
    if (m_storage == Storage::Disk) return posixFileSystem().remove(path);
    // Opens of a removed memory file keep the data through their shared pointer, much as an
    // unlinked POSIX file stays readable through its open descriptors.
    if (m_files.erase(path) == 0) return IoStatus{ENOENT, "remove"};
    return IoStatus::success();
}

}  // namespace mp::xbase::testing

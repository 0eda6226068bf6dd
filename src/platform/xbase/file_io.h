#pragma once

// Files and byte-range locks as the engine uses them. The engine reaches
// every file through a FileSystem: the POSIX one in the program, a fake in
// tests that fails any call on demand or keeps the files in memory. Every
// operating-system failure becomes an IoStatus here and is handed to the
// error handler in one place (raiseIoError), so no other file of the engine
// looks at errno.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace mp::xbase {

// The outcome of one file operation: ok, or the errno and what was attempted.
struct IoStatus {
    int error = 0;          // errno, 0 when it worked
    const char* operation = "";
    const char* detail = nullptr;  // said instead of the system's text for the errno
    bool ok() const { return error == 0; }
    static IoStatus success() { return {}; }
};

enum class LockKind { Shared, Exclusive };
enum class LockResult { Granted, Busy, Failed };

// A file read and written at byte offsets, with byte-range locks that belong
// to this open file (an open-file description): closing another descriptor of
// the same file never drops them, and two RandomFile objects on one file
// conflict with each other just as two computers do.
class RandomFile {
public:
    virtual ~RandomFile() = default;
    // Reads up to `length` bytes at `offset` into `out`; a short result means end of file.
    virtual IoStatus read(uint64_t offset, size_t length, std::string& out) = 0;
    virtual IoStatus write(uint64_t offset, std::string_view bytes) = 0;
    virtual IoStatus size(uint64_t& out) = 0;
    virtual IoStatus truncate(uint64_t length) = 0;
    virtual IoStatus sync() = 0;  // data on the disk before it returns
    // Never waits unless `wait`; a conflicting lock of another open gives Busy.
    virtual LockResult lock(LockKind kind, uint64_t offset, uint64_t length, bool wait) = 0;
    virtual void unlock(uint64_t offset, uint64_t length) = 0;
    virtual const std::string& path() const = 0;
    // True when a read without any lock sees every write another process has
    // finished: a local disk file system, where all processes share one page
    // cache. False on network file systems (and anything unknown), where only
    // taking a lock makes this computer fetch other computers' changes.
    virtual bool unlockedReadsCurrent() const { return false; }
};

enum class OpenFlags { ReadOnly, ReadWrite, CreateTruncate };

// The files the engine reaches: open, rename and remove by path (already
// resolved with findFile). Only regular files open; a folder, a device or a
// FIFO where a table belongs is refused without waiting on it.
class FileSystem {
public:
    virtual ~FileSystem() = default;
    // nullptr with `status` set on failure.
    virtual std::unique_ptr<RandomFile> open(const std::string& path, OpenFlags flags, IoStatus& status) = 0;
    // Replaces `to` by `from` in one step: a reader sees the old file or the new one.
    virtual IoStatus rename(const std::string& from, const std::string& to) = 0;
    virtual IoStatus remove(const std::string& path) = 0;
};

FileSystem& posixFileSystem();
// The file system the engine uses now: the POSIX one unless a test put another in place.
FileSystem& fileSystem();
// Puts `fs` in place (nullptr: the POSIX one); returns the one it replaces.
FileSystem* useFileSystem(FileSystem* fs);

// A file system in use for the lifetime of the guard.
class ScopedFileSystem {
public:
    explicit ScopedFileSystem(FileSystem& fs) : m_prev(useFileSystem(&fs)) {}
    ~ScopedFileSystem() { useFileSystem(m_prev); }
    ScopedFileSystem(const ScopedFileSystem&) = delete;
    ScopedFileSystem& operator=(const ScopedFileSystem&) = delete;

private:
    FileSystem* m_prev;
};

// Opens `path` through fileSystem().
std::unique_ptr<RandomFile> openFile(const std::string& path, OpenFlags flags, IoStatus& status);

// The DOS code the error handler reads for an errno: the DOS number where
// one means the same thing, else kNoDosCodeBase + errno, so a system error
// never passes for a different DOS one (EIO is 5 and EPIPE 32 on Linux, the
// DOS numbers of "access denied" and "sharing violation").
int dosCodeOf(int err);
constexpr int kNoDosCodeBase = 10000;

// Hands a failed file operation to the error handler as an error record with
// the DOS code of the failure and the engine's subcode for `genCode`. With
// `canRetry` the caller repeats the operation when the handler answers Retry
// (see retryIo); the result is that answer.
bool raiseIoError(const std::string& path, const IoStatus& s, int genCode, const std::string& operation,
                  bool canRetry = false);

// Runs `attempt` until it works or the handler declines to retry it. Every
// failure is raised with "can retry" set, as the handler may answer Retry.
template <typename Attempt>
IoStatus retryIo(const std::string& path, int genCode, const std::string& operation, Attempt attempt) {
    for (;;) {
        IoStatus s = attempt();
        if (s.ok() || !raiseIoError(path, s, genCode, operation, true)) return s;
    }
}
// Subcodes of the engine's error records (subsystem "DBFNTX"): 1000 + the
// general code; a table or append lock held elsewhere 1100 + the general code.
constexpr int subCodeOf(int genCode) { return 1000 + genCode; }
constexpr int kHeldElsewhereSubCode = 1100;

// Reports a lock conflict: the table held elsewhere (general code open) or the
// append lock taken (general code append lock), DOS code 32, can default: the
// handler sets the busy indication. The one error with DOS code 32.
void raiseHeldElsewhere(const std::string& path, int genCode, const std::string& operation);
// Reports a damaged file: general code "corruption", the file name and why.
void raiseCorruption(const std::string& path, const std::string& operation, const std::string& why);
// Reports misuse by the caller (writing without a lock, a wrong type, ...).
void raiseUsage(const std::string& path, int genCode, const std::string& operation, const std::string& why);

}  // namespace mp::xbase

/*
 * Implements RandomFile and FileSystem over POSIX calls and offers one FileSystem for the whole
 * process, which openFile uses. useFileSystem can swap that file system out, for instance for a
 * test fake. Locks are Linux open-file-description locks, so they belong to each open rather than
 * to the process, and two opens in one process conflict. The raise functions turn an IoStatus or a
 * detected problem into an ErrorRecord with subsystem DBFNTX and pass it to raiseError.
 * raiseIoError maps the errno to a DOS-style code on the way.
 */
#include "platform/xbase/file_io.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include "platform/runtime/error.h"

namespace mp::xbase {
namespace {

// errno can be 0, for instance after pwrite returns 0. In that case the error becomes EIO, so a
// failure never reads as success.
IoStatus failed(const char* op) { return IoStatus{errno ? errno : EIO, op}; }

// Local disk file systems: every process of this computer reads and writes
// the file through one page cache. Anything else (NFS, SMB, FUSE, unknown)
// counts as shared over a network; so does overlayfs, where a reader opened
// before a copy-up keeps reading the lower file.
bool onLocalDisk(int fd) {
    struct statfs fs;
    // If fstatfs fails, the file is treated as shared over a network.
    if (::fstatfs(fd, &fs) != 0) return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case 0xEF53:      // ext2, ext3, ext4
    case 0x58465342:  // xfs
    case 0x9123683E:  // btrfs
    case 0x01021994:  // tmpfs
    case 0xF2F52010:  // f2fs
    case 0x2FC12FC1:  // zfs
        return true;
    default:
        return false;
    }
}

class PosixFile final : public RandomFile {
public:
    // Whether the file is on a local disk is decided once, when it is opened.
    PosixFile(int fd, std::string path) : m_fd(fd), m_path(std::move(path)), m_local(onLocalDisk(fd)) {}
    ~PosixFile() override { ::close(m_fd); }
    PosixFile(const PosixFile&) = delete;
    PosixFile& operator=(const PosixFile&) = delete;

    IoStatus read(uint64_t offset, size_t length, std::string& out) override {
        out.resize(length);
        size_t done = 0;
        while (done < length) {
            // Keeps reading after short reads and retries on EINTR. It stops at end of file, so
            // out shrinks to the bytes actually read, and a read past the end succeeds with
            // nothing.
            ssize_t n = ::pread(m_fd, &out[done], length - done, static_cast<off_t>(offset + done));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return failed("read");
            if (n == 0) break;
            done += static_cast<size_t>(n);
        }
        out.resize(done);
        return IoStatus::success();
    }
    IoStatus write(uint64_t offset, std::string_view bytes) override {
        size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = ::pwrite(m_fd, bytes.data() + done, bytes.size() - done,
                                 static_cast<off_t>(offset + done));
            if (n < 0 && errno == EINTR) continue;
            // A pwrite that returns 0 is treated as a failure. Retrying it would loop forever.
            if (n <= 0) return failed("write");
            done += static_cast<size_t>(n);
        }
        return IoStatus::success();
    }
    IoStatus size(uint64_t& out) override {
        struct stat st;
        if (::fstat(m_fd, &st) != 0) return failed("stat");
        out = static_cast<uint64_t>(st.st_size);
        return IoStatus::success();
    }
    IoStatus truncate(uint64_t length) override {
        if (::ftruncate(m_fd, static_cast<off_t>(length)) != 0) return failed("truncate");
        return IoStatus::success();
    }
    IoStatus sync() override {
        // fdatasync flushes the file's data, plus only the metadata needed to read that data back.
        if (::fdatasync(m_fd) != 0) return failed("sync");
        return IoStatus::success();
    }
    LockResult lock(LockKind kind, uint64_t offset, uint64_t length, bool wait) override {
        struct flock fl;
        std::memset(&fl, 0, sizeof fl);
        fl.l_type = kind == LockKind::Shared ? F_RDLCK : F_WRLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = static_cast<off_t>(offset);
        // In fcntl, a length of 0 locks up to the end of the file, however far it grows.
        fl.l_len = static_cast<off_t>(length);
        for (;;) {
            // F_OFD_SETLKW blocks until the lock is granted. F_OFD_SETLK returns at once with
            // EAGAIN or EACCES when another open holds conflicting bytes, which is reported here
            // as Busy.
            if (::fcntl(m_fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) == 0) return LockResult::Granted;
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EACCES) return LockResult::Busy;
            return LockResult::Failed;
        }
    }
    void unlock(uint64_t offset, uint64_t length) override {
        struct flock fl;
        std::memset(&fl, 0, sizeof fl);
        fl.l_type = F_UNLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = static_cast<off_t>(offset);
        fl.l_len = static_cast<off_t>(length);
        // Only EINTR is retried. Any other unlock error is ignored.
        while (::fcntl(m_fd, F_OFD_SETLK, &fl) != 0 && errno == EINTR) {
        }
    }
    const std::string& path() const override { return m_path; }
    bool unlockedReadsCurrent() const override { return m_local; }

private:
    int m_fd;
    std::string m_path;
    bool m_local;
};

class PosixFileSystem final : public FileSystem {
public:
    std::unique_ptr<RandomFile> open(const std::string& path, OpenFlags flags, IoStatus& status) override;
    IoStatus rename(const std::string& from, const std::string& to) override {
        if (::rename(from.c_str(), to.c_str()) != 0) return failed("rename");
        return IoStatus::success();
    }
    IoStatus remove(const std::string& path) override {
        if (::unlink(path.c_str()) != 0) return failed("remove");
        return IoStatus::success();
    }
};

// Opens without waiting (a FIFO would block an open for reading until a
// writer came) and keeps only regular files.
std::unique_ptr<RandomFile> PosixFileSystem::open(const std::string& path, OpenFlags flags, IoStatus& status) {
    int mode = O_RDWR;
    if (flags == OpenFlags::ReadOnly) mode = O_RDONLY;
    // Create opens without O_TRUNC, so the truncation waits until the path is known to be a
    // regular file. Any flag value other than ReadOnly and CreateTruncate opens for reading and
    // writing.
    if (flags == OpenFlags::CreateTruncate) mode = O_RDWR | O_CREAT;
    // O_NONBLOCK keeps a FIFO from blocking the open. O_NOCTTY keeps a terminal from becoming the
    // controlling terminal. O_CLOEXEC keeps the descriptor out of exec'd programs. The mode 0666
    // is further limited by the umask.
    int fd = ::open(path.c_str(), mode | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
    if (fd < 0) {
        // Opening a directory for writing fails with EISDIR, which is reported as not a regular
        // file.
        status = errno == EISDIR ? IoStatus{EISDIR, "open", "not a regular file"} : failed("open");
        return nullptr;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        status = IoStatus{EINVAL, "open", "not a regular file"};
        ::close(fd);
        return nullptr;
    }
    // Truncated only once known to be a regular file.
    if ((flags == OpenFlags::CreateTruncate && ::ftruncate(fd, 0) != 0) ||
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        status = failed("open");
        ::close(fd);
        return nullptr;
    }
    status = IoStatus::success();
    return std::make_unique<PosixFile>(fd, path);
}

// A null pointer means the POSIX file system is in use.
FileSystem* g_fileSystem = nullptr;

}  // namespace

FileSystem& posixFileSystem() {
    static PosixFileSystem fs;
    return fs;
}

FileSystem& fileSystem() { return g_fileSystem ? *g_fileSystem : posixFileSystem(); }

// Returns the file system that was in use before, so a caller can put it back later. Passing
// nullptr brings back the POSIX one.
FileSystem* useFileSystem(FileSystem* fs) {
    FileSystem* prev = g_fileSystem;
    g_fileSystem = fs;
    return prev;
}

std::unique_ptr<RandomFile> openFile(const std::string& path, OpenFlags flags, IoStatus& status) {
    return fileSystem().open(path, flags, status);
}

int dosCodeOf(int err) {
    switch (err) {
    case 0: return 0;
    case ENOENT: return oscode::kFileNotFound;
    case ENOTDIR: return 3;            // path not found
    case EMFILE:
    case ENFILE: return 4;             // too many open files
    case EACCES:
    case EPERM: return oscode::kAccessDenied;
    case EBADF: return 6;              // invalid handle
    case ENOMEM: return 8;             // not enough memory
    case EROFS: return 19;             // write-protected
    case ENOLCK:
    case EDEADLK: return 33;           // lock violation
    case EEXIST: return 80;            // file exists
    case EINVAL: return 87;            // invalid parameter
    case ENOSPC: return 112;           // disk full
    case ENAMETOOLONG: return 206;     // file name too long
    // An errno with no DOS code comes back offset, so EIO, for example, gives kNoDosCodeBase +
    // EIO.
    default: return kNoDosCodeBase + err;
    }
}

bool raiseIoError(const std::string& path, const IoStatus& s, int genCode, const std::string& operation,
                  bool canRetry) {
    ErrorRecord e;
    e.genCode = genCode;
    e.osCode = dosCodeOf(s.error);
    e.subsystem = "DBFNTX";
    e.subCode = subCodeOf(genCode);
    // The detail text, when there is one, takes the place of strerror. An example description is
    // "open: not a regular file".
    e.description = std::string(s.operation) + ": " + (s.detail ? s.detail : std::strerror(s.error));
    e.fileName = path;
    e.operation = operation;
    e.canRetry = canRetry;
    e.canDefault = true;
    // Returns true only when the handler answers Retry.
    return raiseError(e).kind == ErrorAnswer::Kind::Retry;
}

void raiseCorruption(const std::string& path, const std::string& operation, const std::string& why) {
    ErrorRecord e;
    // No errno is involved here, so osCode keeps its default value, and a retry is not offered.
    e.genCode = gen::kCorruption;
    e.subsystem = "DBFNTX";
    e.subCode = subCodeOf(gen::kCorruption);
    e.description = "damaged file: " + why;
    e.fileName = path;
    e.operation = operation;
    e.canDefault = true;
    raiseError(e);
}

void raiseHeldElsewhere(const std::string& path, int genCode, const std::string& operation) {
    ErrorRecord e;
    e.genCode = genCode;
    e.osCode = oscode::kSharingViolation;
    e.subsystem = "DBFNTX";
    // The sub-code differs for each genCode, so a held table and a held append lock can be told
    // apart.
    e.subCode = kHeldElsewhereSubCode + genCode;
    e.description = genCode == gen::kOpen ? "table in use elsewhere" : "append lock held elsewhere";
    e.fileName = path;
    e.operation = operation;
    e.canDefault = true;
    raiseError(e);
}

// Reports a misuse, with no errno, under the given genCode and the caller's own wording.
void raiseUsage(const std::string& path, int genCode, const std::string& operation, const std::string& why) {
    ErrorRecord e;
    e.genCode = genCode;
    e.subsystem = "DBFNTX";
    e.subCode = subCodeOf(genCode);
    e.description = why;
    e.fileName = path;
    e.operation = operation;
    e.canDefault = true;
    raiseError(e);
}

}  // namespace mp::xbase

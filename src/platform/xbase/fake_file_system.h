#pragma once

// A file system for tests of the engine: it passes every call to real files
// (Storage::Disk) or keeps the files in memory (Storage::Memory), counts the
// calls, and fails the ones a test arms: a given call, on files whose path
// holds a given text, at its nth occurrence (or from then on), with a given
// errno. A space limit makes a full disk: a write that would grow the files
// by more than is left writes what fits and fails with ENOSPC.

#include <cerrno>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/xbase/file_io.h"

namespace mp::xbase::testing {

enum class FileCall { Open, Read, Write, Size, Truncate, Sync, Lock, Rename, Remove };
const char* fileCallName(FileCall c);

struct Fault {
    FileCall call = FileCall::Write;
    std::string pathPart;  // only files whose path holds this text; empty: every file
    int nth = 1;           // the nth matching call after the fault is armed fails
    int error = EIO;
    bool sticky = false;   // and so does every matching call after it
    bool growing = false;  // writes only: count only those that make the file longer
};

class FakeFileSystem final : public FileSystem {
public:
    enum class Storage { Disk, Memory };
    explicit FakeFileSystem(Storage storage = Storage::Disk);
    ~FakeFileSystem() override;

    void failAt(const Fault& fault);
    void clearFaults();
    // Growth of the files whose path holds `pathPart` (all files when empty)
    // is limited to `bytes` more, together, from now on.
    void limitSpace(uint64_t bytes, const std::string& pathPart = "");
    void unlimitSpace();
    // Matching calls counted since the file system was made.
    int calls(FileCall call, const std::string& pathPart = "") const;
    int failures() const { return m_failures; }

    std::unique_ptr<RandomFile> open(const std::string& path, OpenFlags flags, IoStatus& status) override;
    IoStatus rename(const std::string& from, const std::string& to) override;
    IoStatus remove(const std::string& path) override;

    // For the files: counts the call and gives the armed failure, if any.
    IoStatus check(FileCall call, const std::string& path, const char* operation, bool growing = false);
    // For the files: how many of `wanted` bytes of growth the disk still takes.
    uint64_t takeSpace(const std::string& path, uint64_t wanted);
    void giveSpace(const std::string& path, uint64_t bytes);

    struct MemoryData;

private:
    struct Armed {
        Fault fault;
        int seen = 0;
        bool spent = false;
    };
    Storage m_storage;
    std::vector<Armed> m_faults;
    std::map<std::pair<FileCall, std::string>, int> m_counts;
    int m_failures = 0;
    bool m_limited = false;
    uint64_t m_space = 0;
    std::string m_spacePath;
    std::map<std::string, std::shared_ptr<MemoryData>> m_files;  // Storage::Memory
};

}  // namespace mp::xbase::testing

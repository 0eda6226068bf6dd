// libFuzzer target over the table engine: a table file and its index file,
// damaged in any way, opened, walked in both orders, searched, changed and
// checked (see platform/xbase/hostile_files.h for the input's layout). Every
// error goes to a handler that gives the operation up, as the program's
// handler does for a damaged file. Built only with -DMIXPLANT_FUZZ=ON and
// clang; run by bench/run-fuzz-xbase.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "platform/runtime/error.h"
#include "platform/xbase/hostile_files.h"

namespace {

class GivingUpHandler : public mp::ErrorHandler {
public:
    mp::ErrorAnswer handle(const mp::ErrorRecord&) override { return mp::ErrorAnswer::giveUp(); }
};

// A folder of this process's own under the temporary folder (MIXPLANT_FUZZ_DIR
// may name a faster one, such as one in /dev/shm).
std::string scratchFolder() {
    const char* base = std::getenv("MIXPLANT_FUZZ_DIR");
    std::filesystem::path dir = base ? base : std::filesystem::temp_directory_path().string();
    dir /= "mixplant-fuzz-xbase-" + std::to_string(getpid());
    std::filesystem::create_directories(dir);
    return dir.string();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static GivingUpHandler handler;
    static const std::string folder = scratchFolder();
    mp::installErrorHandler(&handler);
    mp::xbase::exerciseHostileFiles(folder, data, size);
    return 0;
}

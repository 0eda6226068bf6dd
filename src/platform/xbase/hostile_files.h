#pragma once

// Puts the table engine through a table file and an index file that may be
// damaged in any way: opens them, walks the table in physical and in index
// order, seeks, changes one record when asked, and runs the check. Shared by
// the engine's fuzz target (bench/fuzz_xbase.cpp) and the regression cases of
// hostile_files_test.cpp, so an input the fuzzer found is replayed exactly.
//
// Input: the first byte holds the choices (bit 0 exclusive, bit 1 read only,
// bit 2 change the first record), the next two bytes the length of the table
// file (little-endian), then the table file, then the index file (none when
// no bytes remain).

#include <cstddef>
#include <cstdint>
#include <string>

namespace mp::xbase {

// Writes the two files into `folder` (an existing folder the caller owns) as
// HOSTILE.DBF and HOSTILE.NTX and exercises them. Requires an error handler
// that never ends the process. Returns the number of check findings (for the
// caller's curiosity; any value is fine, a crash or a hang is not).
size_t exerciseHostileFiles(const std::string& folder, const uint8_t* data, size_t size);

}  // namespace mp::xbase

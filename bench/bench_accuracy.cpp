// The weighing accuracy table over a year of production: a scratch site with
// 20,000 lines of three batches each (60,000 batches, three materials a
// batch), then the weighings read in index order and summed per material and
// per slot, as `mixplant-cli accuracy` does.
//
//   bench_accuracy [lines] [folder]     (default 20000 lines in /tmp)

#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "accuracy/accuracy.h"
#include "settings/settings.h"
#include "batching/orders.h"
#include "data/catalogue.h"
#include "data/site_setup.h"
#include "data/table_access.h"
#include "platform/runtime/error.h"
#include "platform/xbase/table.h"

using namespace mp;

namespace {

// Wall time on the steady clock, so a change to the system clock during a run does not bend the
// figures.
double secondsSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// std::clock counts the processor time of the whole process, so printing it beside the wall time
// separates computing from the time spent off the processor.
double cpuSince(std::clock_t c0) { return static_cast<double>(std::clock() - c0) / CLOCKS_PER_SEC; }

// A thin wrapper so every field assignment can sit in one || chain that gives up at the first
// false.
bool set(xbase::Table& t, const char* field, const Value& v) { return t.setValue(field, v); }

// Fills DETAIL and BATCHING of the site directly (exclusive, one commit at
// the end); the indexes are built when the tables are opened.
bool fill(size_t lines) {
    // Both tables must open, or fill returns false before anything is appended.
    auto detail = xbase::Table::open(tableBase(*findTable("DETAIL")), {true, false});
    auto batching = xbase::Table::open(tableBase(*findTable("BATCHING")), {true, false});
    if (!detail || !batching) return false;
    // A fixed seed makes every run write the same actual weights, so timings of different runs
    // compare like for like.
    std::mt19937 rng(7);
    std::normal_distribution<double> error(0, 1.5);
    const char* materials[] = {"CEMENT", "FSAND", "WATER"};
    const double targets[] = {100, 320, 80};
    char buf[64];
    for (size_t l = 0; l < lines; ++l) {
        const Date day = Date::fromYmd(2025, 1, 1).addDays(static_cast<int64_t>(l * 365 / lines));
        // The key is the day's text, then l % 240000 zero-padded to six digits, then l
        // left-justified in ten columns; e.g. l = 42 gives "000042" followed by "42" and eight
        // spaces.
        std::snprintf(buf, sizeof buf, "%s%06zu%-10zu", day.dtos().c_str(), l % 240000, l);
        const std::string indent = buf, indent2 = buf;
        if (!detail->append() || !set(*detail, "INDENT", indent) || !set(*detail, "INDENT2", indent2) ||
            !set(*detail, "FORMULA", "MORTAR") || !set(*detail, "DOC_DATE", day))
            return false;
        // Slot s of every line names materials[s-1], so the summary finds exactly three materials.
        for (int s = 1; s <= 3; ++s)
            if (!set(*detail, ("AGG" + std::to_string(s)).c_str(), materials[s - 1])) return false;
        // Three batches a line, ITEM "0001" to "0003", each carrying its line's two keys so it
        // sorts under that line.
        for (int item = 1; item <= 3; ++item) {
            std::snprintf(buf, sizeof buf, "%04d", item);
            if (!batching->append() || !set(*batching, "INDENT", indent) || !set(*batching, "INDENT2", indent2) ||
                !set(*batching, "ITEM", std::string(buf)) || !set(*batching, "DATE", day) ||
                !set(*batching, "STAT", "2"))
                return false;
            for (int s = 1; s <= 3; ++s) {
                // The actual is the target plus the error, truncated to two decimals: 100 + 1.2345
                // gives 10123.45, then 10123 as a long, then 101.23.
                if (!set(*batching, ("TARGET" + std::to_string(s)).c_str(), targets[s - 1]) ||
                    !set(*batching, ("ACTUAL" + std::to_string(s)).c_str(),
                         static_cast<double>(static_cast<long>((targets[s - 1] + error(rng)) * 100)) / 100))
                    return false;
            }
        }
    }
    if (!detail->commit() || !batching->commit()) return false;
    // The indexes made with the empty tables no longer fit: the open builds them anew.
    for (const char* alias : {"DETAIL", "BATCHING"}) std::filesystem::remove(tableBase(*findTable(alias)) + ".NTX");
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // A non-numeric argument makes strtoul return 0; fill then appends nothing, and the day
    // formula is never reached, so there is no division by zero.
    const size_t lines = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 20000;
    const std::string dir = (argc > 2 ? std::string(argv[2]) : std::string("/tmp")) + "/bench-accuracy";
    // Clears any scratch site an earlier run left, so the tables are created empty.
    std::filesystem::remove_all(dir);
    RecordingErrorHandler handler;
    ScopedErrorHandler guard(&handler);
    installTableLayer();
    defaultSettings(settings());
    // The four drive settings are assigned after defaultSettings, which would otherwise overwrite
    // them, and all point inside the scratch folder.
    settings().CDRV1 = dir + "/";
    settings().CDRV2 = dir + "/PROD/";
    settings().CDRV3 = dir + "/BACKUP/";
    settings().CDRV4 = dir + "/WORK/";
    std::string why;
    // The order matters: fill opens tables that createPermanentTables makes in folders that
    // createSiteFolders makes; only the first of these fills why.
    if (!createSiteFolders(why) || !createPermanentTables() || !fill(lines)) {
        std::fprintf(stderr, "bench_accuracy: cannot make the site in %s %s\n", dir.c_str(), why.c_str());
        return 1;
    }
    // The clock starts after the site is built, so writing the data is not counted, while opening
    // the tables includes rebuilding the indexes fill removed.
    auto t0 = std::chrono::steady_clock::now();
    if (!openProductionTables()) return 1;
    const double open = secondsSince(t0);
    t0 = std::chrono::steady_clock::now();
    std::clock_t c0 = std::clock();
    std::vector<accuracy::Weighing> weighings;
    // Any outcome other than Done ends the program with status 1, before anything is printed.
    if (accuracy::collect({}, weighings) != accuracy::Outcome::Done) return 1;
    const double read = secondsSince(t0);
    const double readCpu = cpuSince(c0);
    c0 = std::clock();
    t0 = std::chrono::steady_clock::now();
    // The weighings are moved into summarise; the vector is not read again.
    const accuracy::Result r = accuracy::summarise(std::move(weighings), accuracy::Tolerances{});
    const double sum = secondsSince(t0);
    const double sumCpu = cpuSince(c0);
    // The batch count printed is lines x 3 as written by fill; the weighing and material counts
    // come from the result.
    std::printf("lines %zu, batches %zu, weighings %zu, materials %zu\n", lines, lines * 3, r.weighings.size(),
                r.byMaterial.size());
    std::printf("open tables and build missing indexes: %.3f s\n", open);
    std::printf("read weighings in index order:        %.3f s (processor %.3f s)\n", read, readCpu);
    std::printf("figures per material and per slot:    %.3f s (processor %.3f s)\n", sum, sumCpu);
    std::printf("accuracy table (read + figures):      %.3f s (processor %.3f s)\n", read + sum, readCpu + sumCpu);
    // The scratch site is removed only on this success path; the early returns leave it for
    // inspection.
    std::filesystem::remove_all(dir);
    return 0;
}

// Re-indexing BATCHING of a year and more of production: a table of
// 1,000,000 batches, one in ten marked deleted, packed and its index built
// anew as the maintenance's re-index does it. Prints the time of each part.
//
//   bench_reindex [records] [folder]          make the table, then re-index it
//   bench_reindex --fill RECORDS SITEFOLDER   only add the batches to the BATCHING
//                                             of an existing site (for bench/kill-reindex)
//   bench_reindex --keys SITEFOLDER           print the key of every record not marked,
//                                             read in physical order without any index

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "data/catalogue.h"
#include "data/keys.h"
#include "data/site_setup.h"
#include "data/table_access.h"
#include "maintenance/file_maintenance.h"
#include "platform/runtime/error.h"
#include "platform/runtime/files.h"
#include "platform/xbase/table.h"
#include "settings/settings.h"

using namespace mp;

namespace {

double secondsSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Appends `n` batches, one in ten marked, keys in a mixed order (orders of
// many days, three lines each, four batches a line). One commit at the end.
bool fill(const std::string& base, long n) {
    auto t = xbase::Table::open(findFile(base), {true, false});
    if (!t) return false;
    char key[32];
    for (long i = 0; i < n; ++i) {
        const long order = (i * 7919) % (n / 12 + 1), line = (i / 4) % 3, item = i % 4 + 1;
        std::snprintf(key, sizeof key, "2025%04ld080000%-10ld", order % 1231, order);
        const std::string indent = key;
        std::snprintf(key, sizeof key, "2025%04ld0900%02ld%-10ld", order % 1231, line, order * 3 + line);
        const std::string indent2 = key;
        std::snprintf(key, sizeof key, "%04ld", item + 4 * (i / 12 % 1000));
        if (!t->append() || !t->setValue("INDENT", Value(indent)) || !t->setValue("INDENT2", Value(indent2)) ||
            !t->setValue("ITEM", Value(std::string(key))) || !t->setValue("STAT", Value("2")) ||
            !t->setValue("TARGET1", Value(100.0)) || !t->setValue("ACTUAL1", Value(100.5)))
            return false;
        if (i % 10 == 9 && !t->setDeleted(true)) return false;
    }
    return t->commit();
}

void useSite(const std::string& dir) {
    defaultSettings(settings());
    settings().CDRV1 = dir + "/";
    settings().CDRV2 = dir + "/";
    settings().CDRV3 = dir + "/BACKUP/";
    settings().CDRV4 = dir + "/WORK/";
}

}  // namespace

int main(int argc, char** argv) {
    RecordingErrorHandler handler;
    ScopedErrorHandler guard(&handler);
    installTableLayer();
    if (argc == 3 && std::strcmp(argv[1], "--keys") == 0) {
        useSite(argv[2]);
        auto t = xbase::Table::open(findFile(tableBase(*findTable("BATCHING"))));
        if (!t) return 1;
        for (uint32_t r = 1; r <= t->recordCount(); ++r) {
            if (!t->goTo(r)) return 1;
            if (!t->deleted())
                std::printf("%s|%s|%s\n", t->value("INDENT").text().c_str(), t->value("INDENT2").text().c_str(),
                            t->value("ITEM").text().c_str());
        }
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "--fill") == 0) {
        useSite(argv[3]);
        const bool ok = fill(tableBase(*findTable("BATCHING")), std::strtol(argv[2], nullptr, 10));
        std::printf("%s\n", ok ? "filled" : "fill failed");
        return ok ? 0 : 1;
    }
    const long n = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 1000000;
    const std::string dir = (argc > 2 ? std::string(argv[2]) : std::string("/tmp")) + "/bench-reindex";
    std::filesystem::remove_all(dir);
    useSite(dir);
    std::string why;
    if (!createSiteFolders(why) || !createPermanentTables()) return 1;
    const std::string base = tableBase(*findTable("BATCHING"));
    auto t0 = std::chrono::steady_clock::now();
    if (!fill(base, n)) return 1;
    const double filling = secondsSince(t0);
    std::clock_t c0 = std::clock();
    t0 = std::chrono::steady_clock::now();
    const maintenance::ReindexOutcome outcome =
        maintenance::FINDEX(true, settings().CDRV2, "BATCHING", "BATCHING", "batching", "INDENT+INDENT2+ITEM");
    const double reindex = secondsSince(t0);
    const double cpu = static_cast<double>(std::clock() - c0) / CLOCKS_PER_SEC;
    auto table = xbase::Table::open(findFile(base));
    std::printf("records %ld (%ld marked), file %.0f MB, made in %.2f s\n", n, n / 10,
                std::filesystem::file_size(findFile(base + ".DBF")) / 1e6, filling);
    std::printf("re-index (pack and index build): %.2f s, processor %.2f s; %u records kept; %s\n", reindex, cpu,
                table ? table->recordCount() : 0, outcome == maintenance::ReindexOutcome::Done ? "done" : "FAILED");
    table.reset();
    std::filesystem::remove_all(dir);
    return outcome == maintenance::ReindexOutcome::Done ? 0 : 1;
}

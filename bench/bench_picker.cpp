// The code picker over a large company table: a scratch site with 100,000
// companies (codes C000001..), then the picker's steps timed and the table
// moves each makes counted (a move reads at most a record and the index pages
// on its way): opening in pick mode on a prefix, the code filter, a search
// within the block of a prefix, first and last. With the screens built, the
// list of the picker dialog over the same table: opening, paging, the last
// page, and placed by a filter.
//
//   bench_picker [companies] [folder]     (default 100000 in /tmp)

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "settings/settings.h"
#include "data/catalogue.h"
#include "data/site_setup.h"
#include "data/table_access.h"
#include "masterdata/picker.h"
#include "platform/runtime/error.h"
#include "platform/xbase/table.h"

#ifdef MIXPLANT_BENCH_SCREENS
#include <QApplication>

#include "platform/qtkit/browse.h"
#endif

using namespace mp;

namespace {

long g_moves = 0;

// Fills COMPANY directly (exclusive, one commit at the end); the index is
// built when the table is opened.
bool fill(size_t companies) {
    auto t = xbase::Table::open(tableBase(*findTable("COMPANY")), {true, false});
    if (!t) return false;
    char code[16], name[40];
    for (size_t i = 1; i <= companies; ++i) {
        std::snprintf(code, sizeof code, "C%06zu", i);
        std::snprintf(name, sizeof name, "Company number %zu", i);
        if (!t->append() || !t->setValue("CODE", Value(std::string(code))) ||
            !t->setValue("NAME", Value(std::string(name))))
            return false;
    }
    if (!t->commit()) return false;
    std::filesystem::remove(tableBase(*findTable("COMPANY")) + ".NTX");
    return true;
}

// Runs `step`, prints its time and the moves it made.
void measure(const char* what, const std::function<void()>& step) {
    g_moves = 0;
    const auto t0 = std::chrono::steady_clock::now();
    step();
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("%-46s %9.3f ms  %8ld moves\n", what, s * 1000, g_moves);
}

bool makeSite(const std::string& dir, size_t companies) {
    std::filesystem::remove_all(dir);
    defaultSettings(settings());
    settings().CDRV1 = dir + "/";
    settings().CDRV2 = dir + "/PROD/";
    settings().CDRV3 = dir + "/BACKUP/";
    settings().CDRV4 = dir + "/WORK/";
    settings().CTRUSTEE = std::string(42, '6');
    std::string why;
    return createSiteFolders(why) && createPermanentTables() && fill(companies);
}

}  // namespace

int main(int argc, char** argv) {
    const size_t companies = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 100000;
    const std::string dir = (argc > 2 ? std::string(argv[2]) : std::string("/tmp")) + "/bench-picker";
    RecordingErrorHandler handler;
    ScopedErrorHandler guard(&handler);
    installTableLayer();
    if (!makeSite(dir, companies)) {
        std::fprintf(stderr, "bench_picker: cannot make the site in %s\n", dir.c_str());
        return 1;
    }
    std::printf("companies %zu\n", companies);
    measure("open COMPANY, build its index", [] { openCodeTable(1); });
    workAreas().table("COMPANY")->setMoveListener([] { ++g_moves; });
    CodePicker picker(PickerMode::Pick, 1);
    std::string typed = "C0500";
    measure("pick mode start on prefix \"C0500\"", [&] { picker.start(typed); });
    measure("code filter \"C0999\"", [&] {
        picker.setCodeText("C0999");
        picker.filter();
    });
    measure("code filter \"C0999\" again (pages cached)", [&] { picker.filter(); });
    measure("search \"NUMBER 99950\" within block C0999", [&] {
        picker.setFreeText("NUMBER 99950");
        picker.search();
    });
    measure("search \"NOWHERE\" within block C0999", [&] {
        picker.setFreeText("NOWHERE");
        picker.search();
    });
    measure("first record", [&] { picker.first(); });
    measure("last record", [&] { picker.last(); });
    measure("record count text", [&] { picker.recordCountText(); });
#ifdef MIXPLANT_BENCH_SCREENS
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qargc = 1;
    char name[] = "bench_picker";
    char* qargv[] = {name, nullptr};
    QApplication app(qargc, qargv);
    TableBrowseModel model(workAreas(), "COMPANY");
    model.addColumn({"CODE", [] { return workAreas().table("COMPANY")->value("CODE"); }, 200});
    model.addColumn({"NAME", [] { return workAreas().table("COMPANY")->value("NAME"); }, 400});
    model.setWindowRows(25);  // the picker's list shows about 24 rows
    measure("picker list opens on its first rows", [&] { model.reload(); });
    measure("ten pages down", [&] {
        for (int i = 0; i < 10; ++i) model.scroll(24);
    });
    measure("list to the last page", [&] { model.showBottom(); });
    measure("filter \"C0500\" and the list on it", [&] {
        picker.setCodeText("C0500");
        picker.filter();
        model.showRecord(workAreas().table("COMPANY")->recNo(), 0);
    });
#endif
    workAreas().closeAll();
    std::filesystem::remove_all(dir);
    return 0;
}

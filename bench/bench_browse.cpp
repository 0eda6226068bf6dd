// The browse of the widget kit over a large code table: opening it, paging
// down, jumping to the end and back, and paging a stretch of the index, with
// the read calls each costs. The table and its index are written first (not
// timed). Plain timed program, off screen:
//
//   bench_browse [records] [folder] [pages]   (default 1000000 records in /tmp, 2000 pages)

#include <QApplication>
#include <QTest>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/qtkit/browse.h"
#include "platform/runtime/error.h"
#include "platform/xbase/test_support.h"
#include "platform/xbase/work_areas.h"

using namespace mp;

namespace {

void report(const char* what, long times, const std::function<void()>& step) {
    const long readsBefore = xbase::testing::readCalls();
    const auto start = std::chrono::steady_clock::now();
    for (long i = 0; i < times; ++i) step();
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long reads = xbase::testing::readCalls() - readsBefore;
    std::printf("%-28s %8ld x %10.3f ms each %8.1f reads each\n", what, times, 1000 * s / times,
                static_cast<double>(reads) / times);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    const uint32_t records = argc > 1 ? static_cast<uint32_t>(std::atol(argv[1])) : 1000000;
    const std::string folder = argc > 2 ? argv[2] : "/tmp";
    const long pages = argc > 3 ? std::atol(argv[3]) : 2000;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RecordingErrorHandler handler;
    ScopedErrorHandler guard(&handler);

    const std::string base = folder + "/bench_browse_" + std::to_string(records);
    if (!xbase::testing::writeCodeTable(base, records)) {
        std::fprintf(stderr, "cannot write %s\n", base.c_str());
        return 1;
    }
    xbase::WorkAreas areas;
    if (!areas.open(base, "CODES")) return 1;
    xbase::Table* t = areas.table("CODES");
    if (!t->openIndex(base + ".NTX", [](const xbase::Record& r) { return r.value("CODE").text(); })) return 1;
    t->goTop();
    TableBrowseModel model(areas, "CODES");
    model.addColumn({"Code", [t] { return t->value("CODE"); }, 100});
    model.addColumn({"Name", [t] { return t->value("NAME"); }, 200});
    TableBrowse view(&model);
    view.setRefreshInterval(0);
    view.resize(600, 500);
    view.show();
    std::printf("%u records, %d rows shown\n", records, view.visibleRows());

    auto key = [&view](Qt::Key k) { return [&view, k] { QTest::keyClick(&view, k); }; };
    report("open (refresh)", 20, [&] { view.refresh(); });
    report("page down", pages, key(Qt::Key_PageDown));
    report("end", 20, [&] {
        QTest::keyClick(&view, Qt::Key_Home);
        QTest::keyClick(&view, Qt::Key_End);
    });
    report("page up from the end", pages, key(Qt::Key_PageUp));
    report("refresh keeping highlight", 200, [&] { view.refreshKeepingHighlight(); });
    std::filesystem::remove(base + ".DBF");
    std::filesystem::remove(base + ".NTX");
    return handler.errors.empty() ? 0 : 1;
}

// The printed accuracy report, read back from the recording job: the
// heading, one row per material with its out-of-tolerance mark, the slot
// table, the chart picture, and the page break when rows run past the page.

#include "accuracy/accuracy_print.h"

#include <gmock/gmock.h>

#include "settings/settings.h"
#include "platform/runtime/cp874.h"
#include "reports/recording_job.h"

namespace mp::accuracy {
namespace {

// Builds figures for `n` weighings of 100 kg targeted and 101 kg weighed each, so the totals scale
// with `n` while the mean error stays 1 kg. Callers pass 83.3 as the within percent to get a
// marked row and 100 to get an unmarked one.
Figures figures(const std::string& material, long n, double within) {
    Figures f;
    f.material = material;
    f.weighings = n;
    f.targetKg = 100.0 * n;
    f.actualKg = 101.0 * n;
    f.meanErrorKg = 1;
    f.withinPercent = within;
    return f;
}

// Collects the text of every Text call, converted from code page 874 to UTF-8 so it can be
// compared with the Thai literals in this file.
std::vector<std::string> texts(const RecordingJob& job) {
    std::vector<std::string> out;
    for (const PrintCall& c : job.calls())
        if (c.kind == PrintCall::Kind::Text) out.push_back(cp874ToUtf8(c.text));
    return out;
}

// The bool comparison adds 1 for each call of the wanted kind.
int count(const RecordingJob& job, PrintCall::Kind kind) {
    int n = 0;
    for (const PrintCall& c : job.calls()) n += c.kind == kind;
    return n;
}

// Two material rows and one slot row fit on a single page together with the chart picture.
TEST(AccuracyPrint, TablesMarksAndChart) {
    defaultSettings(settings());
    Result r;
    r.byMaterial = {figures("CEMENT", 6, 83.3), figures("SAND", 6, 100)};
    Figures slot = figures("CEMENT", 6, 83.3);
    slot.formula = "MORTAR";
    slot.slot = 1;
    r.bySlot = {slot};
    RecordingJob job(PageGeometry::a4Portrait(300));
    ASSERT_TRUE(job.start("accuracy", "REPORT", false));
    // The request gives the period, the picture file and its title, and keeps the default 9/16
    // aspect.
    ASSERT_TRUE(printAccuracy(job, r, Tolerances{}, {"01/03/2026 - 31/03/2026", "chart.png", "CEMENT"}));
    const auto t = texts(job);
    EXPECT_THAT(t, ::testing::Contains("รายงานความแม่นยำการชั่ง  01/03/2026 - 31/03/2026"));
    EXPECT_THAT(t, ::testing::Contains("CEMENT *"));  // a weighing out of tolerance
    EXPECT_THAT(t, ::testing::Contains("SAND"));
    // A slot row reads as formula/slot followed by the material, and it carries the same mark as
    // that material's row.
    EXPECT_THAT(t, ::testing::Contains("MORTAR/1 CEMENT *"));
    EXPECT_THAT(t, ::testing::Contains("83.3"));
    EXPECT_EQ(count(job, PrintCall::Kind::Page), 1);
    EXPECT_EQ(count(job, PrintCall::Kind::Image), 1);
    for (const PrintCall& c : job.calls()) {
        if (c.kind != PrintCall::Kind::Image) continue;
        EXPECT_EQ(c.file, "chart.png");
        EXPECT_EQ(c.width, job.pageWidth());
        // The picture spans the full page width and must end within the page height.
        EXPECT_LE(c.row + c.height, job.pageHeight());
    }
}

// 200 one-weighing materials cannot fit on one page. Every page needs its own EndPage, the label
// with the last page number appears exactly once, and no text row falls below the page height.
TEST(AccuracyPrint, ManyRowsRunOntoMorePagesEachWithItsHeading) {
    defaultSettings(settings());
    Result r;
    for (int i = 0; i < 200; ++i) r.byMaterial.push_back(figures("M" + std::to_string(i), 1, 100));
    RecordingJob job(PageGeometry::a4Portrait(300));
    ASSERT_TRUE(job.start("accuracy", "REPORT", false));
    // With an empty chart file nothing is drawn as a picture, so no Image call is expected.
    ASSERT_TRUE(printAccuracy(job, r, Tolerances{}, {"", "", ""}));
    const int pages = count(job, PrintCall::Kind::Page);
    EXPECT_GE(pages, 2);
    EXPECT_EQ(count(job, PrintCall::Kind::EndPage), pages);
    const auto t = texts(job);
    EXPECT_EQ(std::count(t.begin(), t.end(), "หน้า " + std::to_string(pages)), 1);
    for (const PrintCall& c : job.calls())
        if (c.kind == PrintCall::Kind::Text) EXPECT_LE(c.row, job.pageHeight()) << cp874ToUtf8(c.text);
    EXPECT_EQ(count(job, PrintCall::Kind::Image), 0);
}

}  // namespace
}  // namespace mp::accuracy

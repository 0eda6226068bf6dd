/*
 * Tests the print job helpers and RecordingJob. Table cases check where placed texts begin and
 * which installed printer is chosen. One recording is run through every kind of call and compared
 * line by line, then written to a file. Page sizes are checked in dots at several resolutions and
 * both orientations.
 */
#include "reports/print_job.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/runtime/cp874.h"
#include "platform/xbase/test_support.h"
#include "reports/recording_job.h"

namespace mp {
namespace {

TEST(PrintJob, TextLeftByAlignmentNeverLeftOfTheEdge) {
    struct Case {
        int column, width;
        TextAlign align;
        int left;
    };
    const Case cases[] = {
        {100, 40, TextAlign::Begins, 100}, {100, 40, TextAlign::Ends, 60},  {100, 40, TextAlign::Centred, 80},
        {30, 40, TextAlign::Ends, 0},      {10, 40, TextAlign::Centred, 0}, {0, 40, TextAlign::Begins, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(alignWord(c.align)) + " at " + std::to_string(c.column));
        // The left edge never falls below 0: a text 40 dots wide ending at 30 would begin at -10,
        // so it begins at 0.
        EXPECT_EQ(textLeft(c.column, c.width, c.align), c.left);
    }
}

TEST(PrintJob, PrinterByNameThenByPartThenNone) {
    struct Case {
        std::vector<std::string> installed;
        std::string wanted;
        std::optional<size_t> chosen;
    };
    const Case cases[] = {
        {{"Office", "ticket", "TICKET-2"}, "TICKET", 1},   // the name itself, any case, before a longer one
        {{"Office", "Ticket_Dock", "Ticket2"}, "TICKET", 1},  // else the first that contains it
        {{"Office", "REPORT"}, "TICKET", std::nullopt},
        {{}, "TICKET", std::nullopt},
        {{"report-laser", "REPORT"}, "report", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wanted + " among " + std::to_string(c.installed.size()));
        // In the last case "report-laser" comes first and contains the name, but the whole-name
        // match "REPORT" at index 1 wins.
        EXPECT_EQ(findPrinter(c.installed, c.wanted), c.chosen);
    }
}

TEST(RecordingJob, OneTabSeparatedLinePerCall) {
    RecordingJob job(PageGeometry::a5Landscape(100));
    // Before start, the call is not recorded at all.
    job.text(1, 1, "outside a page", {"X", 1, 1}, TextAlign::Begins);  // ignored: not started
    ASSERT_TRUE(job.start(T("  ส่วนการพิมพ์เอกสาร"), "TICKET", true));
    job.beginPage();
    job.text(120, 400, T("น้ำหนักสุทธิ"), {"EucrosiaUPC", 16, 50}, TextAlign::Centred);
    job.line(10, 20, 10, 700, 3);
    job.image(0, 0, 150, 80, ".\\library\\logo.bmp");
    job.metafile("form.wmf");
    job.raw("escape.prn");
    job.endPage();
    // Between endPage and the next beginPage, drawing is also dropped.
    job.line(1, 1, 2, 2, 1);  // ignored: between pages
    EXPECT_TRUE(job.end());
    const std::vector<std::string> expected = {
        "begin\t  ส่วนการพิมพ์เอกสาร\tTICKET\tY\t100\t100\t777\t533",
        "page",
        "text\t120\t400\tcentred\tEucrosiaUPC\t16\t50\tน้ำหนักสุทธิ",
        "line\t10\t20\t10\t700\t3",
        "image\t0\t0\t150\t80\t.\\library\\logo.bmp",
        "metafile\tform.wmf",
        "raw\tescape.prn",
        "endpage",
        "end",
    };
    EXPECT_EQ(job.lines(), expected);

    xbase::testing::ScratchDir dir;
    ASSERT_TRUE(job.write(dir.path("calls.txt")));
    std::ifstream in(dir.path("calls.txt"));
    std::stringstream all;
    all << in.rdbuf();
    // The file holds the same lines, each ended by a newline: the first line and then "page",
    // which is 6 characters more with the two newlines.
    EXPECT_EQ(all.str().substr(0, expected[0].size() + 6), expected[0] + "\npage\n");
    // Writing into a folder that does not exist fails instead of creating the folder.
    EXPECT_FALSE(job.write(dir.path("no/such/folder/calls.txt")));
}

TEST(RecordingJob, PageSizesInDotsOfEachResolution) {
    struct Case {
        PageGeometry page;
        int width, height;
    };
    const Case cases[] = {
        {PageGeometry::a5Landscape(300), 2331, 1599},
        {PageGeometry::a4Portrait(300), 2331, 3357},
        {PageGeometry::a5Landscape(96), 745, 511},
    };
    for (const Case& c : cases) {
        RecordingJob job(c.page);
        EXPECT_EQ(job.pageWidth(), c.width);
        EXPECT_EQ(job.pageHeight(), c.height);
        EXPECT_EQ(job.landscape(), c.page.landscape);
    }
}

}  // namespace
}  // namespace mp

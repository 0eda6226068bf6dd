/*
 * Tests PROPRN by printing dockets onto a RecordingJob and reading back the recorded calls. Each
 * test writes Ticket.txt into CDRV1 with the say and draw helpers, builds an order through the
 * production fixture with orderWithLines, which leaves WDATA current, and then prints. The helpers
 * reduce a recording to a bracketed page string or to its text calls, and they read and write the
 * order's PRINT counter. Operator messages and beeps come from m_operator, and run-time errors
 * come from m_handler, both kept by the fixture. The last test checks parseFormLine on its own,
 * position by position.
 */
#include "reports/docket.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "batching/production_fixture.h"
#include "platform/runtime/cp874.h"
#include "platform/runtime/files.h"
#include "reports/recording_job.h"

namespace mp {
namespace {

// A form line that prints: section, command, row, column, expression.
std::string say(char section, const char* command, int row, int column, const std::string& expression) {
    // The 20 header characters fit with room to spare; row and column must stay within five
    // digits, or the wider field shifts every later position.
    char head[32];
    // Lays the header out at the form's positions: the section at 1, the command left-justified at
    // 3-7, the row at 9-13, the column at 15-19, and a blank at 20, so the expression starts at
    // 21. For example, say('D', "SAYR1", 100, 10, ...) gives "D SAYR1   100    10 ".
    std::snprintf(head, sizeof head, "%c %-5s %5d %5d ", section, command, row, column);
    return head + expression;
}
// A form line that draws: second row and column (or height and width), file.
std::string draw(char section, const char* command, int row, int column, int row2, int column2,
                 const std::string& file = {}) {
    char head[48];
    // Adds the second row at 21-25 and the second column at 27-31, so a picture or play file given
    // after them starts at position 33.
    std::snprintf(head, sizeof head, "%c %-5s %5d %5d %5d %5d ", section, command, row, column, row2, column2);
    return head + file;
}

// The smallest form that shows the pages: each section prints its letter,
// an order line its running number.
const std::vector<std::string> kPagesForm = {
    say('H', "SAYR1", 10, 10, "\"H\""),
    say('S', "SAYR1", 10, 10, "\"S\""),
    say('D', "SAYR1", 100, 10, "\"D\" + LTRIM(STR(NI))"),
    say('F', "SAYR1", 300, 10, "\"F\""),
};

// Every test starts from the fixture's production tables with formula F1 added and the preview
// turned off.
class DocketTest : public testing::ProductionTest {
protected:
    void SetUp() override {
        ProductionTest::SetUp();
        // orderWithLines adds every line with formula F1, so F1 must exist first.
        addFormula("F1", 500, 200);
        // With "N" the job is not asked to preview, which is why the recorded begin lines carry N.
        settings().CPREVIEW = "N";
    }
    void writeForm(const std::vector<std::string>& lines) {
        std::string text;
        // Each form line ends in CR LF, one form line per text line.
        for (const std::string& l : lines) text += l + "\r\n";
        ASSERT_TRUE(writeFile(settings().CDRV1 + "Ticket.txt", text));
    }
    // An order with `count` lines; those whose place (from 1) is in `deleted` are marked.
    void orderWithLines(int count, std::vector<int> deleted = {}) {
        // Each call adds a new order, so the cases of a test can share one form and still print
        // separate dockets.
        addOrder();
        for (int n = 1; n <= count; ++n) {
            addLine("F1", 100 * n);
            if (std::find(deleted.begin(), deleted.end(), n) != deleted.end()) {
                // The mark goes onto the line just added, so it is set before the next addLine.
                ASSERT_TRUE(markLineWithBatches(true));
            }
        }
        // PROPRN prints the order WDATA stands on.
        workAreas().select("WDATA");
    }
    DocketResult print(RecordingJob& job) { return PROPRN(job); }
    // The pages of a recording: "[" for a page, "]" for its end, each text
    // between, blank-separated.
    static std::string pages(const RecordingJob& job) {
        std::string s;
        for (const PrintCall& c : job.calls()) {
            if (c.kind == PrintCall::Kind::Page) s += "[";
            if (c.kind == PrintCall::Kind::EndPage) s += "]";
            // Texts are recorded only inside a page, so a "[" always comes before the first text;
            // a text right after "[" gets no blank, which gives "[H D1 ...".
            if (c.kind == PrintCall::Kind::Text) s += (s.back() == '[' ? "" : " ") + cp874ToUtf8(c.text);
        }
        return s;
    }
    static std::vector<PrintCall> texts(const RecordingJob& job) {
        std::vector<PrintCall> out;
        for (const PrintCall& c : job.calls())
            if (c.kind == PrintCall::Kind::Text) out.push_back(c);
        return out;
    }
    double printCounter() {
        // PROPRN may leave another table current in the tests that fail, so WDATA is selected
        // before PRINT is read.
        workAreas().select("WDATA");
        return currentTable()->value("PRINT").number();
    }
    void setPrintCounter(double n) {
        workAreas().select("WDATA");
        ASSERT_TRUE(production::writeCurrent(currentTable(), {{"PRINT", n}}));
    }
    int messages(const std::string& utf8) const {
        int n = 0;
        // Counts only message calls whose text equals the expected one as the program holds it
        // (through T), so beeps and other messages do not count.
        for (const auto& c : m_operator.calls) n += c.kind == "message" && c.text == T(utf8);
        return n;
    }
};

TEST_F(DocketTest, PagesByLinesAndDeletedLines) {
    struct Case {
        const char* what;
        int lines;
        std::vector<int> deleted;
        const char* pages;
    };
    const Case cases[] = {
        {"no lines: head and foot on one page", 0, {}, "[H F]"},
        {"eight lines fill one page", 8, {}, "[H D1 D2 D3 D4 D5 D6 D7 D8 F]"},
        {"a ninth goes to page 2 after S", 9, {}, "[H D1 D2 D3 D4 D5 D6 D7 D8][S D9 F]"},
        {"deleted lines take no place", 10, {2, 5}, "[H D1 D2 D3 D4 D5 D6 D7 D8 F]"},
        {"only deleted lines after a full page", 10, {9, 10}, "[H D1 D2 D3 D4 D5 D6 D7 D8][S F]"},
        {"every line deleted", 2, {1, 2}, "[H F]"},
    };
    // One form serves every case; each case prints a new order onto a new job.
    writeForm(kPagesForm);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        orderWithLines(c.lines, c.deleted);
        RecordingJob job(PageGeometry::a5Landscape(100));
        EXPECT_EQ(print(job), DocketResult::Printed);
        EXPECT_EQ(pages(job), c.pages);
    }
}

TEST_F(DocketTest, OrderLinesMoveDownByTheirPlaceAndTheTextsOfIPlaces) {
    // At 100 dots per inch the line feed is 20 dots; D and I rows are 100.
    struct Case {
        const char* what;
        std::vector<std::string> iLines;
        std::vector<int> rows;  // of every text, in order
        const char* pages;
    };
    const Case cases[] = {
        {"an I line of blanks takes no place", {say('I', "SAYR1", 100, 50, "\"   \"")}, {100, 120, 140}, nullptr},
        {"two I texts under line 1 take two places",
         {say('I', "SAYR1", 100, 50, "IIF(NI = 1, \"first\", \"\")"),
          say('I', "SAYR1", 100, 50, "IIF(NI = 1, \"second\", \" \")")},
         {100, 120, 140, 160, 180},
         nullptr},
        {"I places fill the page: the lines that follow go on", {say('I', "SAYR1", 100, 50, "\"i\"")},
         {}, "[D1 i D2 i D3 i D4 i][D5 i D6 i D7 i]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> form = {say('D', "SAYR1", 100, 10, "\"D\" + LTRIM(STR(NI))")};
        form.insert(form.end(), c.iLines.begin(), c.iLines.end());
        writeForm(form);
        // Seven lines are needed to run past one page; three are enough for the row checks.
        orderWithLines(c.pages ? 7 : 3);
        RecordingJob job(PageGeometry::a5Landscape(100));
        ASSERT_EQ(print(job), DocketResult::Printed);
        if (c.pages) {
            EXPECT_EQ(pages(job), c.pages);
            continue;
        }
        std::vector<int> rows;
        for (const PrintCall& t : texts(job)) rows.push_back(t.row);
        EXPECT_EQ(rows, c.rows);
    }
}

// The test expects SAY and FONT number 1 to draw with CFONT[4], CWIDTH[4] and CHEIGHT[4], and
// FONT2 with the entries at 5. The height " 50" reads as 50.
TEST_F(DocketTest, CommandsPlaceTextsWithTheirFontAndDraw) {
    settings().CFONT[4] = "EucrosiaUPC";
    settings().CWIDTH[4] = "8";
    settings().CHEIGHT[4] = "30";
    settings().CFONT[5] = "AngsanaUPC";
    settings().CWIDTH[5] = "16";
    settings().CHEIGHT[5] = " 50";
    settings().CPEN2 = "3";
    // The form mixes upper and lower case in the sections and commands, has trailing blanks after
    // an expression, and includes a SAYR4 and an unknown SAYX1, which are expected to draw
    // nothing. The D line comes last in the form but is drawn before the foot.
    writeForm({
        say('H', "SAYR1", 150, 250, "\"r\"   "),
        say('H', "sayl1", 150, 250, "\"l\""),
        say('H', "SAYC1", 150, 250, "\"c\""),
        say('h', "FONT2", 150, 250, "\"f\""),
        say('H', "SAYR4", 150, 250, "\"never\""),
        say('H', "SAYX1", 150, 250, "\"never\""),
        draw('H', "LINE2", 10, 20, 10, 700),
        draw('H', "IMAGE", 0, 0, 80, 150, ".\\library\\logo.bmp"),
        draw('F', "WMFIM", 0, 0, 0, 0, "form.wmf"),
        "F RAWIM escape.prn",
        draw('D', "LINE1", 120, 10, 120, 700),
    });
    orderWithLines(2);
    // At 300 dots per inch a hundredth of an inch is 3 dots: row 150 and column 250 become 450 and
    // 750, and the image's height 80 and width 150 become 240 and 450.
    RecordingJob job(PageGeometry::a5Landscape(300));
    ASSERT_EQ(print(job), DocketResult::Printed);
    const std::vector<std::string> expected = {
        "begin\t  ส่วนการพิมพ์เอกสาร\tTICKET\tN\t300\t300\t2331\t1599",
        "page",
        "text\t450\t750\tbegins\tEucrosiaUPC\t8\t30\tr",
        "text\t450\t750\tends\tEucrosiaUPC\t8\t30\tl",
        "text\t450\t750\tcentred\tEucrosiaUPC\t8\t30\tc",
        "text\t450\t750\tbegins\tAngsanaUPC\t16\t50\tf",
        "line\t30\t60\t30\t2100\t3",
        "image\t0\t0\t450\t240\t.\\library\\logo.bmp",
        // A line of an order line moves down with it, both ends (60 dots a place).
        "line\t360\t30\t360\t2100\t1",
        "line\t420\t30\t420\t2100\t1",
        "metafile\tform.wmf",
        "raw\tescape.prn",
        "endpage",
        "end",
    };
    EXPECT_EQ(job.lines(), expected);
}

TEST_F(DocketTest, SumsOutsideOneToFortyAreToldOncePerLineAndAddNothing) {
    // SUM00 and SUM41 are outside 1-40, so each one gives a message for every order line: 2 × 3
    // lines = 6 messages.
    writeForm({
        say('D', "SUM00", 0, 0, "1"),
        say('D', "SUM41", 0, 0, "1"),
        say('D', "SUM01", 0, 0, "DETAIL->QTY"),
        say('D', "SUM40", 0, 0, "2"),
        say('F', "SAYR1", 0, 0, "STR(PSUM[1], 6) + STR(PSUM[40], 3) + STR(PSUM[2], 2)"),
    });
    // The quantities are 100, 200 and 300, so PSUM[1] = 600. PSUM[40] is 2 × 3 = 6, and PSUM[2]
    // stays 0. STR with widths 6, 3 and 2 gives "   600", "  6" and " 0".
    orderWithLines(3);
    RecordingJob job(PageGeometry::a5Landscape(100));
    ASSERT_EQ(print(job), DocketResult::Printed);
    EXPECT_EQ(messages("ค่าตัวแปรต้องอยู่ระหว่าง SUM01 - SUM40"), 6);
    for (const auto& c : m_operator.calls)
        if (c.kind == "message") {
            EXPECT_EQ(c.title, T("  ส่วนการพิมพ์เอกสาร"));
        }
    ASSERT_EQ(texts(job).size(), 1u);
    EXPECT_EQ(texts(job)[0].text, "   600  6 0");
}

TEST_F(DocketTest, LinesPerPageAndLineFeedFromDtmaxInTheHeadOnly) {
    struct Case {
        int dpi;
        char section;
        int row, column;
        const char* values;  // CLINEMAX and CLINEFEED as the foot prints them
    };
    // DTMAX counts only in H; there the row gives the lines per page and the column the feed in
    // hundredths. CLINEFEED prints in dots: 25 at 300 dots per inch is 75, and 20 at 96 is 19.2,
    // shown as 19.
    const Case cases[] = {
        {96, 'H', 10, 20, "9 19"},   // 10 at 96 dots per inch reads back as 9
        {100, 'H', 5, 30, "5 30"},
        {300, 'H', 12, 25, "12 75"},
        {96, 'D', 10, 20, "8 19"},   // ignored in D: 8 lines and 0.2 inch
        {300, 'F', 3, 10, "8 60"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dpi) + " " + c.section);
        writeForm({draw(c.section, "DTMAX", c.row, c.column, 0, 0),
                   say('F', "SAYR1", 0, 0, "LTRIM(STR(CLINEMAX)) + \" \" + LTRIM(STR(CLINEFEED))")});
        orderWithLines(1);
        RecordingJob job(PageGeometry::a5Landscape(c.dpi));
        ASSERT_EQ(print(job), DocketResult::Printed);
        ASSERT_EQ(texts(job).size(), 1u);
        EXPECT_EQ(texts(job)[0].text, c.values);
    }
}

TEST_F(DocketTest, DtmaxOfFewerLinesBreaksPagesSoonerAndZeroStillEnds) {
    struct Case {
        int row;
        const char* pages;
    };
    // The DTMAX line is added after the foot line of kPagesForm, and it still takes effect because
    // it is in H.
    const Case cases[] = {
        {3, "[H D1 D2 D3][S D4 D5 F]"},
        {0, "[H D1][S D2][S D3][S D4][S D5 F]"},  // no line at all would never end: one a page
    };
    for (const Case& c : cases) {
        std::vector<std::string> form = kPagesForm;
        form.push_back(draw('H', "DTMAX", c.row, 20, 0, 0));
        writeForm(form);
        orderWithLines(5);
        RecordingJob job(PageGeometry::a5Landscape(100));
        ASSERT_EQ(print(job), DocketResult::Printed);
        EXPECT_EQ(pages(job), c.pages);
    }
}

TEST_F(DocketTest, CounterRisesToNinetyNineAndStays) {
    struct Case {
        double before, after;
    };
    // 0 rises to 1 and 98 to 99; at 99 the counter stays, though the print still ends Printed.
    const Case cases[] = {{0, 1}, {98, 99}, {99, 99}};
    writeForm(kPagesForm);
    for (const Case& c : cases) {
        orderWithLines(1);
        setPrintCounter(c.before);
        RecordingJob job;
        ASSERT_EQ(print(job), DocketResult::Printed);
        EXPECT_EQ(printCounter(), c.after);
        // PROPRN leaves WDATA current after every print.
        EXPECT_EQ(workAreas().aliasOf(workAreas().selected()), "WDATA");
    }
}

TEST_F(DocketTest, PreviewWhenThePreviewSettingBeginsWithY) {
    struct Case {
        const char* setting;
        bool preview;
    };
    // Only a first character of Y or y asks for the preview: "Yes" does, while "" and " Y" do not.
    const Case cases[] = {{"Y", true}, {"y", true}, {"Yes", true}, {"N", false}, {"", false}, {" Y", false}};
    writeForm(kPagesForm);
    orderWithLines(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("CPREVIEW \"") + c.setting + "\"");
        settings().CPREVIEW = c.setting;
        RecordingJob job;
        ASSERT_EQ(print(job), DocketResult::Printed);
        ASSERT_FALSE(job.calls().empty());
        // The first recorded call is the start, which holds the preview flag and the printer name.
        EXPECT_EQ(job.calls()[0].preview, c.preview);
        EXPECT_EQ(job.calls()[0].file, "TICKET");
        // The job's preview folder is CDRV4 without its last separator.
        EXPECT_EQ(job.previewFolder() + "/", settings().CDRV4);
    }
}

TEST_F(DocketTest, RefusalsPrintNothingAndLeaveTheCounter) {
    writeForm(kPagesForm);
    orderWithLines(1);
    {
        SCOPED_TRACE("the order is marked deleted");
        ASSERT_TRUE(markOrder(true));
        RecordingJob job;
        EXPECT_EQ(print(job), DocketResult::OrderDeleted);
        EXPECT_EQ(messages("  ข้อมูลถูกสั่งลบ"), 1);
        EXPECT_TRUE(job.calls().empty());
        ASSERT_TRUE(markOrder(false));
    }
    {
        SCOPED_TRACE("the form is missing");
        // A missing form stops the print before the job is started, so nothing is recorded.
        std::remove(findFile(settings().CDRV1 + "Ticket.txt").c_str());
        RecordingJob job;
        EXPECT_EQ(print(job), DocketResult::NoForm);
        EXPECT_EQ(messages("ไม่พบฟอร์ม " + cp874ToUtf8(settings().CDRV1) + "Ticket.txt"), 1);
        EXPECT_TRUE(job.calls().empty());
        writeForm(kPagesForm);
    }
    {
        SCOPED_TRACE("the form work table is held by another print of the same user");
        RecordingJob first;
        ASSERT_EQ(print(first), DocketResult::Printed);  // leaves P_ADMIN in the work folder
        // While `held` stays open, the next print cannot get P_ADMIN for itself and must refuse.
        auto held = xbase::Table::open(settings().CDRV4 + "P_ADMIN", {true, false});
        ASSERT_TRUE(held);
        RecordingJob job;
        EXPECT_EQ(print(job), DocketResult::WorkTableBusy);
        EXPECT_EQ(messages("  แฟ้มการพิมพ์ไม่พร้อม"), 1);
        EXPECT_TRUE(job.calls().empty());
        EXPECT_EQ(workAreas().aliasOf(workAreas().selected()), "WDATA");
    }
    // Of all the prints in this test, only `first` raised the counter.
    EXPECT_EQ(printCounter(), 1);
}

TEST_F(DocketTest, FormWorkTableHoldsTheFormAndThreeTonesSound) {
    writeForm(kPagesForm);
    orderWithLines(1);
    RecordingJob job;
    ASSERT_EQ(print(job), DocketResult::Printed);
    auto table = xbase::Table::open(settings().CDRV4 + "P_ADMIN");
    ASSERT_TRUE(table);
    // The work table holds one record for each form line, in form order.
    EXPECT_EQ(table->recordCount(), kPagesForm.size());
    table->goTo(3);
    // Record 3 is the D line, padded with blanks to 200 characters in CODE.
    EXPECT_EQ(table->value("CODE").text(), kPagesForm[2] + std::string(200 - kPagesForm[2].size(), ' '));
    std::vector<std::string> beeps;
    for (const auto& c : m_operator.calls)
        if (c.kind == "beep") beeps.push_back(c.text);
    EXPECT_EQ(beeps.size(), 3u);
}

TEST_F(DocketTest, ValuesOfTheWrongKindAreRunTimeErrors) {
    // A number given to SAYR1 and a text given to SUM01 each raise one argument error. The print
    // goes on past both, so only "ok" prints.
    writeForm({say('H', "SAYR1", 0, 0, "12"), say('H', "SUM01", 0, 0, "\"x\""), say('H', "SAYR1", 0, 0, "\"ok\"")});
    orderWithLines(1);
    const size_t before = m_handler.errors.size();
    RecordingJob job;
    ASSERT_EQ(print(job), DocketResult::Printed);
    ASSERT_EQ(m_handler.errors.size(), before + 2);
    EXPECT_EQ(m_handler.errors[before].genCode, gen::kArgument);
    EXPECT_EQ(m_handler.errors[before].operation, "SAYR1");
    EXPECT_EQ(m_handler.errors[before + 1].operation, "SUM01");
    ASSERT_EQ(texts(job).size(), 1u);
    EXPECT_EQ(texts(job)[0].text, "ok");
}

TEST(FormLine, FieldsByPosition) {
    struct Case {
        std::string line;
        FormLine expected;
    };
    // Positions count, not fields. In the first case, position 33 falls on the last letter of
    // WDATA->NUMBER, so the picture file is "R". In the DTMAX case the column reads 0 because
    // positions 15-19 hold only the "0" of "20". Short lines leave the missing fields empty, and
    // the play file falls back to the trimmed text from position 9.
    const Case cases[] = {
        {"h sayr1   250   100 WDATA->NUMBER   ", {'H', "SAYR1", 250, 100, 0, 0, "WDATA->NUMBER", "R", "R"}},
        {"D LINE2 00120 00010 00120 00700", {'D', "LINE2", 120, 10, 120, 700, "00120 00700", "", "00120 00010 00120 00700"}},
        {"H IMAGE 0     0     80    150   .\\library\\logo.bmp ",
         {'H', "IMAGE", 0, 0, 80, 150, "80    150   .\\library\\logo.bmp", ".\\library\\logo.bmp",
          ".\\library\\logo.bmp"}},
        {"F WMFIM form.wmf", {'F', "WMFIM", 0, 0, 0, 0, "", "", "form.wmf"}},
        {"S DTMAX 10 x 20", {'S', "DTMAX", 10, 0, 0, 0, "", "", "10 x 20"}},
        {"", {' ', "", 0, 0, 0, 0, "", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const FormLine f = parseFormLine(c.line);
        EXPECT_EQ(f.section, c.expected.section);
        EXPECT_EQ(f.command, c.expected.command);
        EXPECT_EQ(f.row, c.expected.row);
        EXPECT_EQ(f.column, c.expected.column);
        EXPECT_EQ(f.row2, c.expected.row2);
        EXPECT_EQ(f.column2, c.expected.column2);
        EXPECT_EQ(f.expression, c.expected.expression);
        EXPECT_EQ(f.pictureFile, c.expected.pictureFile);
        EXPECT_EQ(f.playFile, c.expected.playFile);
    }
}

}  // namespace
}  // namespace mp

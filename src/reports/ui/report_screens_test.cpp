/*
 * Drives REPORT end to end on a test site with a code-range report COD02 over three raw materials,
 * answering each modal window through a ModalScript. SetUp installs a job factory that records
 * every print call in RecordingJob objects the fixture keeps, while REPORT receives and deletes
 * only a Forward wrapper. printed joins the text calls of the newest job, so each test checks what
 * reached the page, or that no job was ever made.
 */
#include "reports/ui/report_screens.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include "data/test_site.h"
#include "platform/qtkit/testing.h"
#include "platform/runtime/cp874.h"
#include "platform/runtime/files.h"
#include "reports/recording_job.h"
#include "reports/report.h"

namespace mp {
namespace {

// Where the pictures of the screens go when MIXPLANT_SCREENS names a folder.
void grab(QWidget* w, const char* name) {
    if (const char* dir = std::getenv("MIXPLANT_SCREENS")) w->grab().save(QString(dir) + "/" + name);
}

class ReportScreensTest : public testing::SiteTest {
protected:
    void SetUp() override {
        testing::testApp();
        SiteTest::SetUp();
        settings().CUSER = "ADMIN";
        for (int n : {2, 5}) ASSERT_TRUE(openTable(*codeTable(n)));
        for (const char* c : {"CEMENT", "SAND", "WATER"})
            ASSERT_TRUE(appendRecord("RAWMAT", {{"CODE", c}, {"NAME", c}}));
        ASSERT_TRUE(appendRecord("REPLIST", {{"CODE", "COD02"}, {"NAME", T("รายการวัตถุดิบ")}}));
        ASSERT_TRUE(appendRecord("REPLIST", {{"CODE", "DET01"}, {"NAME", T("รายงานการผลิต")}}));
        // Closing after the appends lets REPORT start as the program does, with nothing open.
        workAreas().closeAll();
        // Writes a report definition into the table folder. FORMS 1 asks for range dialog 1, the
        // "02" in COD02 picks table 2 for its code entries, and the detail line prints each
        // record's trimmed CODE.
        ASSERT_TRUE(writeFile(settings().CDRV1 + "COD02.txt",
                              "I,FILES RAWMAT\r\nI,FORMS 1\r\nI,INDEX CODE\r\nI,GROUP \"\"\r\nI,BLOCK \"\"\r\n"
                              "D LF SAYR1 00000 TRIM(DETAIL->CODE)\r\n"));
        // Every job made is kept in m_jobs so its calls survive after REPORT deletes the Forward;
        // m_job points at the newest one.
        setReportJobFactory([this](QWidget*) {
            auto job = std::make_unique<RecordingJob>(PageGeometry::a4Portrait(100));
            m_job = job.get();
            m_jobs.push_back(std::move(job));
            return std::unique_ptr<PrintJob>(new Forward(*m_job));
        });
    }
    void TearDown() override {
        // Resetting the factory gives later tests the default job and leaves no factory holding
        // this fixture's pointer.
        setReportJobFactory({});
        SiteTest::TearDown();
    }
    std::string printed() const {
        std::string s;
        // "no job" means the factory never ran, that is, start was never pressed.
        if (!m_job) return "no job";
        for (const PrintCall& c : m_job->calls())
            if (c.kind == PrintCall::Kind::Text) s += (s.empty() ? "" : " ") + cp874ToUtf8(c.text);
        return s;
    }
    // Hands every call to the recording the test keeps.
    struct Forward : PrintJob {
        explicit Forward(RecordingJob& j) : to(j) {}
        RecordingJob& to;
        bool start(const std::string& d, const std::string& p, bool v) override { return to.start(d, p, v); }
        std::string failure() const override { return to.failure(); }
        void setPreviewFolder(const std::string& f) override { to.setPreviewFolder(f); }
        int dpiVertical() const override { return to.dpiVertical(); }
        int dpiHorizontal() const override { return to.dpiHorizontal(); }
        bool landscape() const override { return to.landscape(); }
        int pageWidth() const override { return to.pageWidth(); }
        int pageHeight() const override { return to.pageHeight(); }
        void setLandscape(bool l) override { to.setLandscape(l); }
        void beginPage() override { to.beginPage(); }
        void endPage() override { to.endPage(); }
        void text(int r, int c, const std::string& t, const PrintFont& f, TextAlign a) override { to.text(r, c, t, f, a); }
        void line(int r1, int c1, int r2, int c2, int p) override { to.line(r1, c1, r2, c2, p); }
        void image(int r, int c, int w, int h, const std::string& f) override { to.image(r, c, w, h, f); }
        void metafile(const std::string& f) override { to.metafile(f); }
        void raw(const std::string& f) override { to.raw(f); }
        bool end() override { return to.end(); }
    };
    RecordingJob* m_job = nullptr;
    std::vector<std::unique_ptr<RecordingJob>> m_jobs;
};

TEST_F(ReportScreensTest, ChosenByEnterAndStartedByEnter) {
    testing::ModalScript script;
    script
        .then([](QWidget* w) {
            grab(w, "report-select.png");
            testing::typeKeys("\n");  // the first report of the list
        })
        .then([](QWidget* w) {
            grab(w, "report-ranges.png");
            testing::typeKeys("\n\n");  // the codes as offered; Enter in the last entry starts
        });
    REPORT(nullptr, QApplication::font());
    // Both windows appeared and used up their script steps.
    EXPECT_EQ(script.pending(), 0);
    // All three raw materials print, so the code range offered covers every record.
    EXPECT_EQ(printed(), "CEMENT SAND WATER");
    // REPORT closed every work area on its way out.
    EXPECT_FALSE(workAreas().table("REPLIST"));
}

TEST_F(ReportScreensTest, EscapeChoosesNothing) {
    struct Case {
        const char* what;
        std::vector<const char*> answers;  // keys, one entry per window
    };
    const Case cases[] = {{"the list closed", {"\x1b"}}, {"the ranges cancelled", {"\n", "\x1b"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Reset for each case, so a job from an earlier case cannot be read as this one's.
        m_job = nullptr;
        testing::ModalScript script;
        // One typed answer per modal window: Escape closes the list, or Enter picks the report and
        // Escape then cancels the ranges.
        for (const char* keys : c.answers) script.type(keys);
        REPORT(nullptr, QApplication::font());
        EXPECT_EQ(script.pending(), 0);
        // No job means REPCREA never ran, because only the start button makes a job.
        EXPECT_EQ(printed(), "no job");
    }
}

}  // namespace
}  // namespace mp

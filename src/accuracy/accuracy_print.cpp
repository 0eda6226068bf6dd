/*
 * Prints the accuracy report through a PrintJob: a line with the print date and the default
 * tolerances, a table per material, a table per formula slot, and an optional chart image. Pages
 * hands out vertical positions and starts a new page, with the report title and page number,
 * whenever the next block would pass the page height. tableRow places each cell at its column's
 * share of the page width. Any group with a weighing outside tolerance is marked " *".
 */
#include "accuracy/accuracy_print.h"

#include <cstdio>

#include "settings/settings.h"
#include "platform/runtime/cp874.h"
#include "platform/runtime/dayclock.h"

namespace mp::accuracy {
namespace {

// One column of a printed table: its heading, where its texts end (or
// begin) as a share of the page width, and how a row fills it.
struct Column {
    const char* heading;
    // A fraction of the page width: the right edge of an Ends column, or the left edge of a Begins
    // column.
    double at;
    TextAlign align;
};

// Both tables use these columns; headings() replaces only the first heading.
const Column kMaterialColumns[] = {
    {"วัตถุดิบ", 0.0, TextAlign::Begins},      {"ค่าผิด%", 0.20, TextAlign::Ends},
    {"จำนวนครั้ง", 0.30, TextAlign::Ends},     {"เป้าหมาย กก.", 0.44, TextAlign::Ends},
    {"ชั่งได้ กก.", 0.58, TextAlign::Ends},    {"เฉลี่ย กก.", 0.67, TextAlign::Ends},
    {"เฉลี่ย %", 0.75, TextAlign::Ends},       {"SD กก.", 0.83, TextAlign::Ends},
    {"สูงสุด กก.", 0.92, TextAlign::Ends},     {"ผ่าน %", 1.0, TextAlign::Ends},
};

std::string num(double v, int decimals) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

// Lays out pages: a running row, a new page (with its heading) when the
// next line does not fit.
class Pages {
public:
    Pages(PrintJob& job, const std::string& heading) : m_job(job), m_heading(heading) {
        const int dpi = job.dpiVertical();
        // The face of the report data font, at sizes of its own: 9 and 14 points.
        m_text = {settings().CFONT[1], 0, -(dpi * 9 / 72)};
        m_title = {settings().CFONT[1], 0, -(dpi * 14 / 72)};
        m_line = dpi * 14 / 72;
        m_width = job.pageWidth();
    }
    int width() const { return m_width; }
    int lineHeight() const { return m_line; }
    const PrintFont& font() const { return m_text; }
    PrintJob& job() { return m_job; }
    // The row where `height` more device units begin, on a new page if need be.
    int take(int height) {
        if (!m_open || m_row + height > m_job.pageHeight()) newPage();
        const int r = m_row;
        m_row += height;
        return r;
    }
    void finish() {
        if (m_open) m_job.endPage();
    }

private:
    void newPage() {
        if (m_open) m_job.endPage();
        m_job.beginPage();
        m_open = true;
        ++m_page;
        m_job.text(0, 0, m_heading, m_title, TextAlign::Begins);
        m_job.text(0, m_width, T("หน้า ") + std::to_string(m_page), m_text, TextAlign::Ends);
        // Rows begin two lines down, below the title and page number.
        m_row = m_line * 2;
    }
    PrintJob& m_job;
    std::string m_heading;
    PrintFont m_text, m_title;
    int m_line = 0, m_width = 0, m_row = 0, m_page = 0;
    bool m_open = false;
};

void tableRow(Pages& p, const std::vector<std::string>& cells, bool rule) {
    const int row = p.take(p.lineHeight());
    for (size_t i = 0; i < cells.size() && i < std::size(kMaterialColumns); ++i) {
        const Column& c = kMaterialColumns[i];
        p.job().text(row, static_cast<int>(c.at * p.width()), cells[i], p.font(), c.align);
    }
    // The rule is drawn 2 device units above the bottom of the row.
    if (rule) p.job().line(row + p.lineHeight() - 2, 0, row + p.lineHeight() - 2, p.width(), 1);
}

std::vector<std::string> headings(const char* first) {
    std::vector<std::string> h;
    for (const Column& c : kMaterialColumns) h.push_back(T(c.heading));
    h[0] = T(first);
    return h;
}

// The cells follow the column order. The tolerance per cent is the one for the material, not a
// figure from the weighings.
std::vector<std::string> cells(const std::string& name, double percent, const Figures& f) {
    return {name + (outOfTolerance(f) ? " *" : ""), num(percent, 1), std::to_string(f.weighings),
            num(f.targetKg, 2), num(f.actualKg, 2), num(f.meanErrorKg, 2), num(f.meanErrorPercent, 2),
            num(f.sdKg, 2), num(f.maxErrorKg, 2), num(f.withinPercent, 1)};
}

}  // namespace

// The slack keeps a share computed as 99.999… from being marked. An empty group is never marked.
bool outOfTolerance(const Figures& f) { return f.weighings > 0 && f.withinPercent < 100.0 - 1e-9; }

bool printAccuracy(PrintJob& job, const Result& result, const Tolerances& tolerances, const PrintRequest& request) {
    Pages p(job, T("รายงานความแม่นยำการชั่ง  ") + request.period);
    char tol[160];
    std::snprintf(tol, sizeof tol, "%g %% / %g kg", tolerances.defaultPercent, tolerances.minKg);
    p.job().text(p.take(p.lineHeight()), 0,
                 T("พิมพ์วันที่ ") + dayClock().today().toText() + T("   ค่าผิดที่ยอมรับ ") + tol +
                     T("   (* มีการชั่งนอกค่าผิดที่ยอมรับ)"),
                 p.font(), TextAlign::Begins);
    p.take(p.lineHeight() / 2);
    tableRow(p, headings("วัตถุดิบ"), true);
    for (const Figures& f : result.byMaterial) tableRow(p, cells(f.material, tolerances.percentFor(f.material), f), false);
    p.take(p.lineHeight());
    tableRow(p, headings("สูตร/ช่อง"), true);
    for (const Figures& f : result.bySlot)
        tableRow(p, cells(f.formula + "/" + std::to_string(f.slot) + " " + f.material, tolerances.percentFor(f.material), f),
                 false);
    if (!request.chartFile.empty()) {
        // Without an aspect, the chart is 9 / 16 of the page width high: a width of 4800 gives
        // 2700.
        const int height = static_cast<int>(p.width() * (request.chartAspect > 0 ? request.chartAspect : 9.0 / 16.0));
        p.take(p.lineHeight());
        p.job().text(p.take(p.lineHeight()), 0, request.chartTitle, p.font(), TextAlign::Begins);
        p.job().image(p.take(height), 0, p.width(), height, request.chartFile);
    }
    p.finish();
    // finish closes the last page before the job ends, and the result of end() is returned.
    return job.end();
}

}  // namespace mp::accuracy

#include "reports/recording_job.h"

#include <cmath>
#include <fstream>
#include <utility>

#include "platform/runtime/cp874.h"

namespace mp {

namespace {

constexpr double kMarginInches = 0.25;

int dots(double inches, int dpi) { return static_cast<int>(std::floor(inches * dpi + 1e-9)); }

std::string joined(const std::vector<std::string>& fields) {
    std::string s;
    for (size_t i = 0; i < fields.size(); ++i) s += (i ? "\t" : "") + fields[i];
    return s;
}

std::string num(int n) { return std::to_string(n); }

}  // namespace

PageGeometry PageGeometry::a5Landscape(int dpi) {
    return {dpi, dpi, 8.27 - 2 * kMarginInches, 5.83 - 2 * kMarginInches, true};
}

PageGeometry PageGeometry::a4Portrait(int dpi) {
    return {dpi, dpi, 8.27 - 2 * kMarginInches, 11.69 - 2 * kMarginInches, false};
}

RecordingJob::RecordingJob(PageGeometry page) : m_page(page) {}

int RecordingJob::pageWidth() const { return dots(m_page.widthInches, m_page.dpiHorizontal); }
int RecordingJob::pageHeight() const { return dots(m_page.heightInches, m_page.dpiVertical); }

void RecordingJob::setLandscape(bool landscape) {
    if (m_page.landscape == landscape) return;
    std::swap(m_page.widthInches, m_page.heightInches);
    m_page.landscape = landscape;
}

bool RecordingJob::start(const std::string& documentName, const std::string& printerName, bool preview) {
    if (m_started) return false;
    m_started = true;
    PrintCall c;
    c.kind = PrintCall::Kind::Begin;
    c.text = documentName;
    c.file = printerName;
    c.preview = preview;
    m_calls.push_back(c);
    return true;
}

void RecordingJob::add(PrintCall call) {
    if (m_started && m_inPage) m_calls.push_back(std::move(call));
}

void RecordingJob::beginPage() {
    if (!m_started) return;
    if (m_inPage) endPage();
    m_inPage = true;
    add({PrintCall::Kind::Page});
}

void RecordingJob::endPage() {
    if (!m_inPage) return;
    add({PrintCall::Kind::EndPage});
    m_inPage = false;
}

void RecordingJob::text(int row, int column, const std::string& text, const PrintFont& font, TextAlign align) {
    PrintCall c;
    c.kind = PrintCall::Kind::Text;
    c.row = row;
    c.column = column;
    c.text = text;
    c.font = font;
    c.align = align;
    add(std::move(c));
}

void RecordingJob::line(int row1, int column1, int row2, int column2, int penWidth) {
    PrintCall c;
    c.kind = PrintCall::Kind::Line;
    c.row = row1;
    c.column = column1;
    c.row2 = row2;
    c.column2 = column2;
    c.pen = penWidth;
    add(std::move(c));
}

void RecordingJob::image(int row, int column, int width, int height, const std::string& file) {
    PrintCall c;
    c.kind = PrintCall::Kind::Image;
    c.row = row;
    c.column = column;
    c.width = width;
    c.height = height;
    c.file = file;
    add(std::move(c));
}

void RecordingJob::metafile(const std::string& file) {
    PrintCall c;
    c.kind = PrintCall::Kind::Metafile;
    c.file = file;
    add(std::move(c));
}

void RecordingJob::raw(const std::string& file) {
    PrintCall c;
    c.kind = PrintCall::Kind::Raw;
    c.file = file;
    add(std::move(c));
}

bool RecordingJob::end() {
    if (!m_started) return false;
    endPage();
    m_calls.push_back({PrintCall::Kind::End});
    m_started = false;
    return true;
}

std::string recordingLine(const PrintCall& c) {
    using K = PrintCall::Kind;
    switch (c.kind) {
        case K::Begin:
            return joined({"begin", cp874ToUtf8(c.text), cp874ToUtf8(c.file), c.preview ? "Y" : "N"});
        case K::Page: return "page";
        case K::Text:
            return joined({"text", num(c.row), num(c.column), alignWord(c.align), cp874ToUtf8(c.font.face),
                           num(c.font.width), num(c.font.height), cp874ToUtf8(c.text)});
        case K::Line: return joined({"line", num(c.row), num(c.column), num(c.row2), num(c.column2), num(c.pen)});
        case K::Image:
            return joined({"image", num(c.row), num(c.column), num(c.width), num(c.height), cp874ToUtf8(c.file)});
        case K::Metafile: return joined({"metafile", cp874ToUtf8(c.file)});
        case K::Raw: return joined({"raw", cp874ToUtf8(c.file)});
        case K::EndPage: return "endpage";
        case K::End: return "end";
    }
    return {};
}

std::vector<std::string> RecordingJob::lines() const {
    std::vector<std::string> out;
    for (const PrintCall& c : m_calls) {
        std::string l = recordingLine(c);
        if (c.kind == PrintCall::Kind::Begin)
            l += "\t" + num(dpiVertical()) + "\t" + num(dpiHorizontal()) + "\t" + num(pageWidth()) + "\t" +
                 num(pageHeight());
        out.push_back(std::move(l));
    }
    return out;
}

bool RecordingJob::write(const std::string& path) const {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f) return false;
    for (const std::string& l : lines()) f << l << '\n';
    f.flush();
    return static_cast<bool>(f);
}

}  // namespace mp

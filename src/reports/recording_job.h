#pragma once

// The recording print job: keeps every call of a job in order and writes it
// as text, one call per line, fields separated by one tab, positions and
// sizes as whole device units, texts in UTF-8, a text's font as the form
// asked for it:
//
//   begin <document> <printer> <Y|N preview> <dpi vertical> <dpi horizontal> <page width> <page height>
//   page
//   text <row> <column> <begins|ends|centred> <font face> <font width> <font height> <text>
//   line <row 1> <column 1> <row 2> <column 2> <pen width>
//   image <row> <column> <width> <height> <file>
//   metafile <file>
//   raw <file>
//   endpage
//   end
//
// The drawing jobs of the Qt layer keep their calls the same way and play
// them onto the printer, the preview or a PDF when the job ends, so what a
// test reads from a recording is exactly what reaches the paper.

#include <string>
#include <vector>

#include "reports/print_job.h"

namespace mp {

struct PrintCall {
    enum class Kind { Begin, Page, Text, Line, Image, Metafile, Raw, EndPage, End };
    Kind kind = Kind::Page;
    int row = 0, column = 0;
    int row2 = 0, column2 = 0;  // line: the second point
    int width = 0, height = 0;  // image: the rectangle
    int pen = 0;                // line
    TextAlign align = TextAlign::Begins;
    PrintFont font;
    std::string text;  // text: code page 874; begin: the document name
    std::string file;  // image, metafile, raw; begin: the printer name
    bool preview = false;
};

// The page a job lays out on: resolution and paper, in inches.
struct PageGeometry {
    int dpiVertical = 300;
    int dpiHorizontal = 300;
    double widthInches = 8.27;   // of the printable area
    double heightInches = 11.69;
    bool landscape = false;
    // A5 across (a docket): 8.27 by 5.83 inches less a margin of 0.25 inch.
    static PageGeometry a5Landscape(int dpi);
    // A4 upright less a margin of 0.25 inch.
    static PageGeometry a4Portrait(int dpi);
};

class RecordingJob : public PrintJob {
public:
    explicit RecordingJob(PageGeometry page = PageGeometry::a5Landscape(300));

    bool start(const std::string& documentName, const std::string& printerName, bool preview) override;
    std::string failure() const override { return {}; }
    void setPreviewFolder(const std::string& folder) override { m_previewFolder = folder; }
    int dpiVertical() const override { return m_page.dpiVertical; }
    int dpiHorizontal() const override { return m_page.dpiHorizontal; }
    bool landscape() const override { return m_page.landscape; }
    int pageWidth() const override;
    int pageHeight() const override;
    void setLandscape(bool landscape) override;
    void beginPage() override;
    void endPage() override;
    void text(int row, int column, const std::string& text, const PrintFont& font, TextAlign align) override;
    void line(int row1, int column1, int row2, int column2, int penWidth) override;
    void image(int row, int column, int width, int height, const std::string& file) override;
    void metafile(const std::string& file) override;
    void raw(const std::string& file) override;
    bool end() override;

    const std::vector<PrintCall>& calls() const { return m_calls; }
    const std::string& previewFolder() const { return m_previewFolder; }
    // The calls as the lines of the recording (UTF-8, no line ends).
    std::vector<std::string> lines() const;
    // Writes the lines, each ended by a line feed. False when the file
    // cannot be written.
    bool write(const std::string& path) const;

    const PageGeometry& page() const { return m_page; }

protected:
    void setPage(const PageGeometry& page) { m_page = page; }
    bool inPage() const { return m_inPage; }

private:
    void add(PrintCall call);

    PageGeometry m_page;
    std::vector<PrintCall> m_calls;
    std::string m_previewFolder;
    bool m_started = false;
    bool m_inPage = false;
};

// One call as its recording line.
std::string recordingLine(const PrintCall& call);

}  // namespace mp

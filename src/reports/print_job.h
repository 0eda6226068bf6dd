#pragma once

// The print job: what the docket and the reports draw on. A job is started
// with a document name, the name of the printer it asks for and whether the
// pages go to the preview first; it then tells its resolution and its page,
// and takes pages of texts, lines, pictures, metafiles and raw files at
// device positions (dots of the printer, rows from the top and columns from
// the left of the printable area). Texts are code page 874.
//
// Implementations:
//   RecordingJob (reports/recording_job.h): keeps every call and writes it as
//     one line of text; for tests and for checking forms without paper.
//   QtPrintJob (reports/qtprint): real printers by name, the preview, PDF.
//   PdfPrintJob (reports/qtprint): a PDF file without any printer, for
//     mixplant-cli.
//
// Calling order: start, then the orientation and any of the page settings, then beginPage and
// endPage around each page's drawing, then end. Drawing outside a page, and
// anything after a failed start, is ignored.

#include <optional>
#include <string>
#include <vector>

namespace mp {

// Where a text stands against its column.
enum class TextAlign {
    Begins,   // the text begins at the column and runs to the right
    Ends,     // the text ends at the column and runs to the left
    Centred,  // the text is centred on the column
};
// "begins", "ends", "centred": the recording's words.
const char* alignWord(TextAlign align);

// A font as the form asks for it: the settings' face name (code page 874),
// and width and height in device units as the settings hold them (a negative
// height asks for that character height, a positive one for that cell height;
// width 0 keeps the face's proportions). Mapping to an installed face is the
// drawing implementation's business.
struct PrintFont {
    std::string face;
    int width = 0;
    int height = 0;
    bool operator==(const PrintFont& o) const {
        return face == o.face && width == o.width && height == o.height;
    }
};

// The column a text of `textWidth` device units begins at, for a text placed
// at `column` with `align`: a text that would begin left of 0 begins at 0.
int textLeft(int column, int textWidth, TextAlign align);

class PrintJob {
public:
    virtual ~PrintJob() = default;

    // Starts the job. False when it cannot print (no printer found and none
    // chosen, a file that cannot be written): `failure()` says why, and the
    // job takes nothing more.
    virtual bool start(const std::string& documentName, const std::string& printerName, bool preview) = 0;
    virtual std::string failure() const = 0;
    // The folder where a preview may keep its pages.
    virtual void setPreviewFolder(const std::string& folder) = 0;

    // Resolution (dots per inch) and page (printable area, device units).
    virtual int dpiVertical() const = 0;
    virtual int dpiHorizontal() const = 0;
    virtual bool landscape() const = 0;
    virtual int pageWidth() const = 0;
    virtual int pageHeight() const = 0;
    // Upright or across, before the page size is read: the page's width and
    // height change places when the orientation changes.
    virtual void setLandscape(bool landscape) = 0;

    virtual void beginPage() = 0;
    virtual void endPage() = 0;
    virtual void text(int row, int column, const std::string& text, const PrintFont& font, TextAlign align) = 0;
    virtual void line(int row1, int column1, int row2, int column2, int penWidth) = 0;
    // A bitmap file stretched into the rectangle; a missing or unreadable
    // file prints nothing.
    virtual void image(int row, int column, int width, int height, const std::string& file) = 0;
    // A metafile played over the whole page.
    virtual void metafile(const std::string& file) = 0;
    // A file sent to the printer unchanged.
    virtual void raw(const std::string& file) = 0;
    // Ends the job: with preview the preview opens now, otherwise the pages
    // go to the printer. False when the pages could not be delivered.
    virtual bool end() = 0;
};

// Which installed printer a job that asks for `wanted` goes to: the one of
// that name without regard to case, else the first whose name contains it
// (without regard to case); none when neither exists. `installed` in the
// order the printing system lists them.
std::optional<size_t> findPrinter(const std::vector<std::string>& installed, const std::string& wanted);

}  // namespace mp

#pragma once

// The print jobs that put ink on paper, through Qt Print Support (CUPS on
// Linux): a named printer, Qt's print preview, or a PDF file. Each keeps the
// calls of its job as the recording does (so `lines()` gives the same
// recording) and plays them onto the device when the job ends: the preview
// can then redraw its pages as often as it needs to.
//
// Fonts: the settings' Windows face names map to Thai faces made for print
// (Norasi for the serif faces, else Kinnari; never Tlwg Mono), and Qt shapes
// the Thai text (marks above and below their consonant).

#include <QPrinter>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "reports/recording_job.h"

class QPagedPaintDevice;
class QWidget;

namespace mp {

// Plays recorded calls onto a paged device: one device page per page of the
// job. Pictures and metafiles that cannot be read print nothing. Returns
// false when the painter could not be started on the device.
bool playCalls(const std::vector<PrintCall>& calls, QPagedPaintDevice& device);

// A job on a printer of the printing system.
class QtPrintJob : public RecordingJob {
public:
    struct Options {
        // The installed printers' names, in the system's order.
        std::function<QStringList()> installed;
        // Shown when no printer has the name asked for (after a beep): lets
        // the user choose one. Empty: no dialog, the job fails to start.
        std::function<bool(QPrinter&)> choose;
        // Shows the preview; it calls `paint` for the printer whenever it
        // needs the pages. Empty: Qt's print preview dialog.
        std::function<void(QPrinter&, const std::function<void(QPrinter*)>& paint)> preview;
        // Looked for instead of the name the job asks for (mixplant-cli --printer).
        std::string printerOverride;
    };
    // Qt's printer list, its printer selection dialog and its preview dialog
    // over `parent`.
    static Options standardOptions(QWidget* parent);

    explicit QtPrintJob(Options options);
    ~QtPrintJob() override;

    bool start(const std::string& documentName, const std::string& printerName, bool preview) override;
    std::string failure() const override { return m_failure; }
    void setLandscape(bool landscape) override;
    bool end() override;

    // The printer the job went to ("" before start).
    std::string printerName() const;

private:
    bool sendRawFiles();

    Options m_options;
    std::unique_ptr<QPrinter> m_printer;
    bool m_preview = false;
    std::string m_failure;
};

// A job that writes a PDF file, without any printer: the page of
// `geometry` (paper of its printable area plus a margin of 0.25 inch on
// every side) at its resolution.
class PdfPrintJob : public RecordingJob {
public:
    PdfPrintJob(std::string path, PageGeometry geometry);
    std::string failure() const override { return m_failure; }
    bool end() override;

private:
    std::string m_path;
    PageGeometry m_geometry;
    std::string m_failure;
};

}  // namespace mp

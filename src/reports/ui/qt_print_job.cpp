/*
 * Records a job's print calls through RecordingJob and plays them onto a Qt paged device when the
 * job ends, so a preview can repaint as often as it asks. QtPrintJob picks an installed printer by
 * the name rules, else beeps and offers the chooser. It then takes its page geometry from that
 * printer before recording starts. At end it either hands the preview a paint callback or plays
 * the pages and then queues raw files through lp. PdfPrintJob plays the same calls into a
 * QPdfWriter laid out from its page geometry.
 */
#include "reports/ui/qt_print_job.h"

#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QImageReader>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinterInfo>
#include <QProcess>
#include <cmath>
#include <map>
#include <tuple>
#include <utility>

#include "platform/qtkit/fonts.h"
#include "platform/qtkit/text.h"
#include "platform/runtime/files.h"
#include "platform/runtime/operator.h"

namespace mp {

namespace {

// layoutOf both enlarges the paper by this on every side and sets it as the margin, so the
// printable area keeps the geometry's size.
constexpr double kMarginInches = 0.25;
constexpr int kNoPrinterBeepHz = 800;
constexpr int kNoPrinterBeepMs = 200;

// A file named in a form (".\library\logo.bmp") as this computer finds it.
QString formFile(const std::string& name) { return qs(findFile(name)); }

// The fonts of one playing, made once each: a report of thousands of pages
// asks for the same three again and again.
using FontCache = std::map<std::tuple<std::string, int, int>, std::pair<QFont, QFontMetricsF>>;

// Fonts are made against the device, so their sizes follow its resolution. Each face, width and
// height combination is built once per playing. The row is the text's top, so the baseline is
// drawn one ascent below it.
void drawText(QPainter& p, QPagedPaintDevice& device, const PrintCall& c, FontCache& fonts) {
    const auto key = std::make_tuple(c.font.face, c.font.width, c.font.height);
    auto it = fonts.find(key);
    if (it == fonts.end()) {
        QFont made(makeFont(c.font.face, c.font.width, c.font.height, FontUse::Print), &device);
        it = fonts.emplace(key, std::make_pair(made, QFontMetricsF(made, &device))).first;
    }
    const QFont& font = it->second.first;
    const QFontMetricsF& m = it->second.second;
    const QString text = qs(c.text);
    // The measured advance lets textLeft turn the column and the alignment into a left edge.
    const int left = textLeft(c.column, static_cast<int>(std::lround(m.horizontalAdvance(text))), c.align);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QPointF(left, c.row + m.ascent()), text);
}

void drawLine(QPainter& p, const PrintCall& c) {
    // Pen width is at least one device pixel; a flat cap keeps the line from extending past its
    // two end points.
    p.setPen(QPen(Qt::black, std::max(1, c.pen), Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPoint(c.column, c.row), QPoint(c.column2, c.row2));
}

// A missing or unreadable picture leaves its place blank and does not fail the playing.
void drawPicture(QPainter& p, const QRect& where, const std::string& file) {
    QImageReader reader(formFile(file));
    QImage picture = reader.read();
    if (!picture.isNull()) p.drawImage(where, picture);
}

// Example: 8 x 5.5 inches landscape becomes paper 8.5 x 6, given upright as 6 x 8.5 and then
// turned by the orientation. FuzzyMatch lets Qt snap to a nearby standard size.
QPageLayout layoutOf(const PageGeometry& g) {
    const double w = g.widthInches + 2 * kMarginInches, h = g.heightInches + 2 * kMarginInches;
    const QSizeF upright(std::min(w, h), std::max(w, h));
    QPageSize size(upright, QPageSize::Inch, QString(), QPageSize::FuzzyMatch);
    return QPageLayout(size, g.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(kMarginInches, kMarginInches, kMarginInches, kMarginInches), QPageLayout::Inch);
}

// The page a printer offers: its resolution and its printable area.
PageGeometry geometryOf(QPrinter& printer) {
    const int dpi = printer.resolution();
    const QRectF area = printer.pageLayout().paintRectPixels(dpi);
    PageGeometry g;
    g.dpiVertical = g.dpiHorizontal = dpi;
    // Example: a printable area 4800 pixels wide at 600 dpi gives (4800 + 0.5) / 600 = 8.0008
    // inches.
    g.widthInches = (area.width() + 0.5) / dpi;
    g.heightInches = (area.height() + 0.5) / dpi;
    g.landscape = printer.pageLayout().orientation() == QPageLayout::Landscape;
    return g;
}

}  // namespace

// The painter begins only at the first Page call, and every later Page starts a new device page.
// Calls before the first Page are skipped. With no Page at all nothing is drawn and the result is
// true.
bool playCalls(const std::vector<PrintCall>& calls, QPagedPaintDevice& device) {
    QPainter p;
    bool pages = false;
    FontCache fonts;
    for (const PrintCall& c : calls) {
        using K = PrintCall::Kind;
        if (c.kind == K::Page) {
            if (!pages && !p.begin(&device)) return false;
            if (pages) device.newPage();
            pages = true;
            // Hints are set again after each begin or new page.
            p.setRenderHint(QPainter::Antialiasing);
            p.setRenderHint(QPainter::TextAntialiasing);
        }
        if (!pages) continue;
        if (c.kind == K::Text) drawText(p, device, c, fonts);
        if (c.kind == K::Line) drawLine(p, c);
        if (c.kind == K::Image) drawPicture(p, QRect(c.column, c.row, c.width, c.height), c.file);
        // A metafile is stretched over the whole page viewport.
        if (c.kind == K::Metafile) drawPicture(p, p.viewport(), c.file);
    }
    return !pages || p.end();
}

// ---- QtPrintJob ------------------------------------------------------------------

QtPrintJob::Options QtPrintJob::standardOptions(QWidget* parent) {
    Options o;
    o.installed = [] { return QPrinterInfo::availablePrinterNames(); };
    // The dialog runs modally on the job's own printer, so the user's choice, including a file
    // output, stays in it.
    o.choose = [parent](QPrinter& printer) {
        QPrintDialog dialog(&printer, parent);
        return dialog.exec() == QDialog::Accepted;
    };
    o.preview = [parent](QPrinter& printer, const std::function<void(QPrinter*)>& paint) {
        QPrintPreviewDialog dialog(&printer, parent);
        // The dialog calls paint each time it needs pages, and the recording is played again every
        // time.
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, paint);
        dialog.exec();
    };
    return o;
}

QtPrintJob::QtPrintJob(Options options) : m_options(std::move(options)) {}
QtPrintJob::~QtPrintJob() = default;

std::string QtPrintJob::printerName() const { return m_printer ? cp(m_printer->printerName()) : std::string(); }

bool QtPrintJob::start(const std::string& documentName, const std::string& printerName, bool preview) {
    // A non-empty override replaces the name the job asks for; findPrinter then matches it against
    // the installed names.
    const std::string wanted = m_options.printerOverride.empty() ? printerName : m_options.printerOverride;
    std::vector<std::string> names;
    if (m_options.installed)
        for (const QString& n : m_options.installed()) names.push_back(cp(n));
    // A fresh printer is made on every start.
    m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    m_printer->setDocName(qs(documentName));
    if (auto chosen = findPrinter(names, wanted)) {
        m_printer->setPrinterName(qs(names[*chosen]));
    } else {
        operatorUi().beep(kNoPrinterBeepHz, kNoPrinterBeepMs);
        // Without a chooser, or when it is cancelled, the printer is dropped: printerName()
        // returns "" and end() fails.
        if (!m_options.choose || !m_options.choose(*m_printer)) {
            m_failure = "no printer named " + wanted + " is installed";
            m_printer.reset();
            return false;
        }
    }
    // This runs after the chooser too, so a chosen printer must also be usable.
    if (!m_printer->isValid()) {
        m_failure = "the printer " + cp(m_printer->printerName()) + " cannot be used";
        m_printer.reset();
        return false;
    }
    m_preview = preview;
    // The recording gets the printer's geometry before its own start, so recorded calls use that
    // resolution and area.
    setPage(geometryOf(*m_printer));
    return RecordingJob::start(documentName, printerName, preview);
}

void QtPrintJob::setLandscape(bool landscape) {
    // Before start there is no printer, and only the recording keeps the orientation.
    if (!m_printer) {
        RecordingJob::setLandscape(landscape);
        return;
    }
    m_printer->setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    setPage(geometryOf(*m_printer));
}

bool QtPrintJob::end() {
    if (!m_printer || !RecordingJob::end()) return false;
    // The preview path sends no raw files and returns true whatever the dialog does.
    if (m_preview && m_options.preview) {
        m_options.preview(*m_printer, [this](QPrinter* p) { playCalls(calls(), *p); });
        return true;
    }
    bool ok = playCalls(calls(), *m_printer);
    if (!ok) m_failure = "the printer " + printerName() + " did not take the pages";
    // The pages play before the raw files, and the job fails if either step fails.
    return sendRawFiles() && ok;
}

// Raw files go to the printer's queue as they are (CUPS's lp, raw), after
// the pages.
bool QtPrintJob::sendRawFiles() {
    bool ok = true;
    for (const PrintCall& c : calls()) {
        if (c.kind != PrintCall::Kind::Raw) continue;
        const QString file = formFile(c.file);
        // Raw files are skipped quietly when missing or when the printer writes to a file.
        if (!QFileInfo::exists(file) || m_printer->outputFormat() != QPrinter::NativeFormat) continue;
        // lp runs silently (-s) to the printer's queue (-d), with the file passed through
        // unchanged (-o raw).
        const int status = QProcess::execute("lp", {"-s", "-d", m_printer->printerName(), "-o", "raw", file});
        if (status != 0) {
            m_failure = "the raw file " + c.file + " did not reach the printer";
            ok = false;
        }
    }
    return ok;
}

// ---- PdfPrintJob -----------------------------------------------------------------

PdfPrintJob::PdfPrintJob(std::string path, PageGeometry geometry)
    : RecordingJob(geometry), m_path(std::move(path)), m_geometry(geometry) {}

bool PdfPrintJob::end() {
    if (!RecordingJob::end()) return false;
    QPdfWriter writer(QString::fromStdString(m_path));
    // The orientation the job was given after it was made counts.
    writer.setResolution(page().dpiVertical);
    writer.setPageLayout(layoutOf(page()));
    writer.setCreator("mixplant");
    for (const PrintCall& c : calls())
        if (c.kind == PrintCall::Kind::Begin) writer.setTitle(qs(c.text).trimmed());
    // Fails when the painter cannot begin on the writer, for example when the file's folder does
    // not exist.
    if (!playCalls(calls(), writer)) {
        m_failure = "cannot write " + m_path;
        return false;
    }
    return true;
}

}  // namespace mp

// The Qt print jobs on a demo-like order: the PDF written without a printer,
// the preview dialog with the docket's pages, the name rules on the
// installed printers, and the docket landing on the CUPS queue "TICKET"
// where the test set-up has made one.

// The production fixture comes before Qt, whose "slots" keyword would
// rename the slots of an order line.
#include "batching/production_fixture.h"
#include "reports/ui/qt_print_job.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>

#include <map>

#include "platform/qtkit/testing.h"
#include "platform/runtime/cp874.h"
#include "platform/runtime/files.h"
#include "reports/docket.h"
#include "reports/ui/docket_print.h"

namespace mp {
namespace {

// Thai texts with marks above and below, a line and every alignment.
const char* const kForm =
    "H SAYC3   020   380 \"ใบส่งสินค้า\"\r\n"
    "H SAYR2   060   010 \"ลูกค้า \" + WDATA->COMPANY\r\n"
    "H LINE2   090   000   090   770\r\n"
    "S SAYR2   020   010 \"หน้า \" + LTRIM(STR(NPAGE))\r\n"
    "D SAYR2   100   010 FORMULA->NAME\r\n"
    "D SAYL2   100   500 STR(DETAIL->QTY, 8, 1)\r\n"
    "F SAYR2   300   010 \"ผู้รับสินค้า ______________ ผู้ส่ง ____________\"\r\n";

// The pages of a complete PDF file (-1 for none or one still being written):
// its page objects, "/Type /Page" or "/Type/Page".
int pdfPages(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray bytes = f.readAll();
    if (!bytes.startsWith("%PDF") || !bytes.trimmed().endsWith("%%EOF")) return -1;
    int pages = 0;
    for (qsizetype at = bytes.indexOf("/Type"); at >= 0; at = bytes.indexOf("/Type", at + 1)) {
        qsizetype p = at + 5;
        while (p < bytes.size() && (bytes[p] == ' ' || bytes[p] == '\n' || bytes[p] == '\r')) ++p;
        pages += bytes.mid(p, 5) == "/Page" && bytes.mid(p, 6) != "/Pages";
    }
    return pages;
}

class QtPrintJobTest : public testing::ProductionTest {
protected:
    void SetUp() override {
        testing::testApp();
        ProductionTest::SetUp();
        ASSERT_TRUE(writeFile(settings().CDRV1 + "Ticket.txt", kForm));
        addFormula("C240", 1200, 500);
        addOrder();
    }
    void addLines(int count) {
        for (int n = 1; n <= count; ++n) addLine("C240", 1000 * n);
        workAreas().select("WDATA");
    }
    QString path(const char* name) const { return QString::fromStdString(m_dir.path(name)); }
};

TEST_F(QtPrintJobTest, PdfWithoutAPrinterHasTheDocketsPagesAndItsRecording) {
    struct Case {
        int lines;
        int pages;
    };
    const Case cases[] = {{0, 1}, {8, 1}, {9, 2}, {17, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lines) + " lines");
        addOrder();
        addLines(c.lines);
        const QString pdf = path(("docket" + std::to_string(c.lines) + ".pdf").c_str());
        PdfPrintJob job(pdf.toStdString(), PageGeometry::a5Landscape(300));
        ASSERT_EQ(PROPRN(job), DocketResult::Printed);
        EXPECT_EQ(pdfPages(pdf), c.pages);
        int recorded = 0;
        for (const std::string& l : job.lines()) recorded += l == "page";
        EXPECT_EQ(recorded, c.pages);
    }
    PdfPrintJob nowhere(m_dir.path("no/such/folder/docket.pdf"), PageGeometry::a5Landscape(300));
    EXPECT_EQ(PROPRN(nowhere), DocketResult::NotStarted);
    EXPECT_NE(nowhere.failure(), "");
}

// The words of page 1 of a PDF with their left and right edges in points,
// as poppler's pdftotext measures them; empty when pdftotext is missing.
std::map<std::string, std::pair<double, double>> wordEdges(const QString& pdf, const QString& html) {
    std::map<std::string, std::pair<double, double>> words;
    if (QProcess::execute("pdftotext", {"-bbox", "-f", "1", "-l", "1", pdf, html}) != 0) return words;
    QFile f(html);
    if (!f.open(QIODevice::ReadOnly)) return words;
    static const QRegularExpression word(R"re(<word xMin="([0-9.]+)" yMin="[0-9.]+" xMax="([0-9.]+)"[^>]*>([^<]*)</word>)re");
    for (auto m = word.globalMatch(QString::fromUtf8(f.readAll())); m.hasNext();) {
        const auto w = m.next();
        words[w.captured(3).toStdString()] = {w.captured(1).toDouble(), w.captured(2).toDouble()};
    }
    return words;
}

TEST_F(QtPrintJobTest, TextsStandOnThePageAsTheirAlignmentSays) {
    ASSERT_TRUE(writeFile(settings().CDRV1 + "Ticket.txt",
                          "H SAYR2   100   100 \"BEGINS\"\r\n"
                          "H SAYL2   150   500 \"ENDS\"\r\n"
                          "H SAYC2   200   300 \"CENTRED\"\r\n"
                          "H SAYL2   250   010 \"CLAMPED\"\r\n"));
    const QString pdf = path("aligned.pdf");
    PdfPrintJob job(pdf.toStdString(), PageGeometry::a5Landscape(300));
    ASSERT_EQ(PROPRN(job), DocketResult::Printed);
    const auto words = wordEdges(pdf, path("aligned.html"));
    if (words.empty()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    // Points from the paper's edge: 72 to the inch, the printable area 0.25 inch in.
    auto at = [](double hundredths) { return (0.25 + hundredths / 100) * 72; };
    struct Case {
        const char* word;
        double expected, tolerance;
        bool right;  // the right edge, else the left (or the middle for centred)
    };
    const Case cases[] = {
        {"BEGINS", at(100), 1.0, false},
        {"ENDS", at(500), 1.0, true},
        {"CENTRED", at(300), 1.0, false},
        {"CLAMPED", at(0), 1.0, false},  // would begin left of the edge: begins at it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        ASSERT_EQ(words.count(c.word), 1u);
        const auto [left, right] = words.at(c.word);
        const double measured = std::string(c.word) == "CENTRED" ? (left + right) / 2 : c.right ? right : left;
        EXPECT_NEAR(measured, c.expected, c.tolerance);
    }
}

TEST_F(QtPrintJobTest, PreviewOpensWithTheDocketsPagesWhenThePreviewSettingIsY) {
    settings().CPREVIEW = "Y";
    addLines(9);
    QtPrintJob::Options o = QtPrintJob::standardOptions(nullptr);
    o.installed = [] { return QStringList{"Office", "REPORT"}; };  // no TICKET among them
    bool chosen = false;
    o.choose = [&](QPrinter& printer) {  // the user picks a PDF printer in the dialog
        chosen = true;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path("chosen.pdf"));
        return true;
    };
    int pagesShown = -1;
    testing::whenModal([&](QWidget* w) {
        auto* dialog = qobject_cast<QPrintPreviewDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        auto* preview = dialog->findChild<QPrintPreviewWidget*>();
        ASSERT_NE(preview, nullptr);
        pagesShown = preview->pageCount();
        dialog->reject();
    });
    QtPrintJob job(o);
    ASSERT_EQ(PROPRN(job), DocketResult::Printed);
    EXPECT_TRUE(chosen);
    EXPECT_EQ(pagesShown, 2);
    EXPECT_EQ(job.calls().at(0).preview, true);
    int beeps = 0;
    for (const auto& c : m_operator.calls) beeps += c.kind == "beep";
    EXPECT_EQ(beeps, 4);  // the three tones, then the printer that is not there
}

TEST_F(QtPrintJobTest, NoPrinterAndNoDialogRefusesAndLeavesTheCounter) {
    settings().CPREVIEW = "N";
    addLines(1);
    QtPrintJob::Options o;
    o.installed = [] { return QStringList{"Office"}; };
    QtPrintJob job(o);
    EXPECT_EQ(PROPRN(job), DocketResult::NotStarted);
    EXPECT_EQ(job.failure(), "no printer named TICKET is installed");
    workAreas().select("WDATA");
    EXPECT_EQ(currentTable()->value("PRINT").number(), 0);
}

// PDFs the CUPS-PDF queues have written since `since`.
QStringList cupsPdfsSince(const QDateTime& since) {
    QStringList found;
    for (const QString& folder : {QString("/var/spool/cups-pdf"), QDir::homePath() + "/PDF"}) {
        QDirIterator it(folder, {"*.pdf"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = it.next();
            if (QFileInfo(f).lastModified() >= since) found << f;
        }
    }
    return found;
}

TEST_F(QtPrintJobTest, DocketLandsOnTheCupsQueueTicket) {
    const QStringList installed = QPrinterInfo::availablePrinterNames();
    if (!installed.contains("TICKET", Qt::CaseInsensitive))
        GTEST_SKIP() << "no CUPS queue TICKET on this computer: ./test makes one when it runs as root "
                        "(scripts/start-cups)";
    settings().CPREVIEW = "N";
    addLines(3);
    const QDateTime since = QDateTime::currentDateTime().addSecs(-1);
    QtPrintJob job(QtPrintJob::standardOptions(nullptr));
    ASSERT_EQ(PROPRN(job), DocketResult::Printed) << job.failure();
    EXPECT_EQ(QString::fromStdString(job.printerName()).toUpper(), "TICKET");
    QElapsedTimer waited;
    waited.start();
    QStringList pdfs;
    // The queue writes its PDF a moment after the job is handed over.
    auto written = [&] {
        pdfs = cupsPdfsSince(since);
        return !pdfs.isEmpty() && pdfPages(pdfs.first()) >= 0;
    };
    while (!written() && waited.elapsed() < 60000) QThread::msleep(200);
    ASSERT_FALSE(pdfs.isEmpty()) << "the queue TICKET wrote no PDF";
    EXPECT_EQ(pdfPages(pdfs.first()), 1);
    workAreas().select("WDATA");
    EXPECT_EQ(currentTable()->value("PRINT").number(), 1);
}

TEST_F(QtPrintJobTest, TheScreensEntryRefusesAnUnknownOrderAndKeepsTheOneShown) {
    addLines(1);
    const std::string shown = currentOrderKey();
    EXPECT_EQ(printOrderDocket(nullptr, std::string(24, 'Z')), DocketResult::NoOrder);
    workAreas().select("WDATA");
    EXPECT_EQ(currentOrderKey(), shown);
    EXPECT_TRUE(m_operator.calls.empty());
}

}  // namespace
}  // namespace mp

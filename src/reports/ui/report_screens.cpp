/*
 * Runs the reports area: REPORT closes every work area, opens the report list, lets SelectDialog
 * put REPLIST on a chosen report, loads it, and asks openRanges which range dialog the form needs.
 * RangeDialog edits the ReportRun's ranges, copies them back on start and hands the run and a
 * print job to REPCREA, while the run's showProgress callback drives the dialog's meter. The job
 * comes from the process-wide factory set by setReportJobFactory, or is a QtPrintJob when none is
 * set. Every work area is closed again when REPORT ends, whichever step stopped it.
 */
#include "reports/ui/report_screens.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>

#include "app/ui/main_window.h"
#include "data/catalogue.h"
#include "data/table_access.h"
#include "masterdata/ui/code_picker_dialog.h"
#include "platform/qtkit/browse.h"
#include "platform/qtkit/dialog.h"
#include "platform/qtkit/edit_picture.h"
#include "platform/runtime/colour.h"
#include "platform/runtime/cp874.h"
#include "reports/report_data.h"
#include "reports/ui/qt_print_job.h"

namespace mp {

namespace {

// One factory for the whole process. It stays empty until setReportJobFactory fills it, and start
// reads an empty factory as "use the standard QtPrintJob".
ReportJobFactory& jobFactory() {
    static ReportJobFactory f;
    return f;
}

// Each cell reads the field from REPLIST's current record as it is drawn, so the model must put
// the table on a row first. A closed REPLIST gives an empty Value.
BrowseColumn listColumn(const char* title, const char* field, int width) {
    return {T(title),
            [field] {
                xbase::Table* t = workAreas().table("REPLIST");
                return t ? Value(t->value(field).text()) : Value();
            },
            width};
}

class SelectDialog : public KitDialog {
public:
    SelectDialog(QWidget* parent, const QFont& font)
        : KitDialog(parent, T("  กรุณาเลือกรายงานที่ต้องการ"), 960, 635, font), m_model(workAreas(), "REPLIST") {
        setObjectName(QStringLiteral("reportSelect"));
        m_model.addColumn(listColumn("    รหัสรายงาน", "CODE", 170));
        m_model.addColumn(listColumn("          ชื่อรายงาน", "NAME", 308));
        m_model.setOrder(1);
        // Records marked deleted in REPLIST show red text and all others black; the selected row
        // has a green background.
        m_model.setRowColours([] {
            RowColours c;
            xbase::Table* t = workAreas().table("REPLIST");
            const bool marked = t && t->deleted();
            c.text = c.highlightedText = marked ? rgb(255, 0, 0) : rgb(0, 0, 0);
            c.background = rgb(255, 255, 255);
            c.highlightedBackground = rgb(0, 255, 0);
            return c;
        });
        m_list = new TableBrowse(&m_model, this);
        m_list->setObjectName(QStringLiteral("list"));
        m_list->setGeometry(5 * kUnit, 5 * kUnit, 470 * kUnit, 280 * kUnit);
        m_list->setStyleSheet(QStringLiteral("QHeaderView::section { background-color: rgb(0,0,255); color: white; }"));
        m_list->setDoubleClick([this] { choose(); });
        // The filter lets Enter on the list choose a report instead of reaching the list itself.
        m_list->installEventFilter(this);
        addButton(button(290, 210, 50, 20, T("&ตกลง"), [this] { choose(); }).named("ok"));
        m_list->refresh();
        m_list->setFocus();
    }

protected:
    // Return or Enter on the list chooses and is swallowed; every other event goes to KitDialog
    // unchanged.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == m_list && e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                choose();
                return true;
            }
        }
        return KitDialog::eventFilter(o, e);
    }

private:
    void choose() {
        // Puts REPLIST on the current row. When that fails the dialog stays open, so an accepted
        // dialog always has REPLIST on a real record.
        if (!m_model.positionAt(m_list->currentIndex().row())) return;
        accept();
    }

    TableBrowseModel m_model;
    TableBrowse* m_list = nullptr;
};

// The table a code range of dialog 1 picks from: characters 4-5 of the
// report code as a number (1 companies ... 6 units); 0 when they are none.
int codeTableOf(const std::string& code) {
    if (code.size() < 5) return 0;
    // n is worked out before the digit test but is only returned after it. For "COD02" it is
    // 0*10+2 = 2, while "COD07", "CODX2" and a three-character code all give 0.
    const int n = (code[3] - '0') * 10 + (code[4] - '0');
    return code[3] >= '0' && code[3] <= '9' && code[4] >= '0' && code[4] <= '9' && n >= 1 && n <= 6 ? n : 0;
}

class RangeDialog : public KitDialog {
public:
    // Dialog 1 is 200 high with the meter at row 40 and buttons at 70. Dialog 2, with its extra
    // formula row, is 320 high with 100 and 130. Any other number gets 280, 80 and 110.
    RangeDialog(QWidget* parent, const QFont& font, ReportRun& run, int dialog)
        : KitDialog(parent, T("  ส่วนการจัดทำรายงาน"), 640, dialog == 1 ? 200 : dialog == 2 ? 320 : 280, font),
          m_run(run), m_dialog(dialog), m_font(font) {
        setObjectName(QStringLiteral("reportRanges"));
        const int meterRow = dialog == 1 ? 40 : dialog == 2 ? 100 : 80;
        const int buttonRow = dialog == 1 ? 70 : dialog == 2 ? 130 : 110;
        if (dialog == 1) {
            // The picker table comes from the report code, so a report whose characters 4-5 are
            // not 01 to 06 gets plain entries with no picker.
            codeRow(10, "รหัส", "codeFrom", "codeTo", run.CCODBEG, run.CCODEND, codeTableOf(run.CREPCODE), "@!");
        } else {
            addLabel(label(10, 10, T("วันที่")));
            addEntry(mp::entry(10, 85, 110, 18, run.CDAYBEG.toText(), "99/99/9999").named("dayFrom"));
            addEntry(mp::entry(10, 200, 110, 18, run.CDAYEND.toText(), "99/99/9999").named("dayTo"));
            // Order numbers get no picker (table 0); customers pick from table 1 and formulas from
            // table 3.
            codeRow(30, "เลขที่", "numFrom", "numTo", run.CCODBEG, run.CCODEND, 0, "");
            codeRow(50, "ลูกค้า", "comFrom", "comTo", run.CCOMBEG, run.CCOMEND, 1, "@!");
            if (dialog == 2) codeRow(70, "สูตรผสม", "forFrom", "forTo", run.CFORBEG, run.CFOREND, 3, "@!");
        }
        m_meter = new QProgressBar(this);
        m_meter->setObjectName(QStringLiteral("meter"));
        m_meter->setRange(0, 100);
        m_meter->setValue(0);
        m_meter->setGeometry(10 * kUnit, meterRow * kUnit, 300 * kUnit, 18 * kUnit);
        addButton(pictureButton(buttonRow, 60, 40, 18, "repprint.bmp", T("กำหนดค่าเครื่องพิมพ์"), [this] { setUpPrinter(); })
                      .named("printer"));
        addButton(pictureButton(buttonRow, 140, 40, 18, "repstart.bmp", T("เริ่มจัดทำรายงาน"), [this] { start(); })
                      .named("start")
                      .asDefault());
        addButton(pictureButton(buttonRow, 220, 40, 18, "repesc.bmp", T("ยกเลิกคำสั่ง"), [this] { reject(); })
                      .named("cancel")
                      .asCancel());
        // The run reports progress as a percentage, which is truncated to int for the 0-100 meter.
        m_run.showProgress = [this](double p) { m_meter->setValue(static_cast<int>(p)); };
    }
    // Clears the callback so a run that outlives the dialog never calls into a destroyed meter.
    ~RangeDialog() override { m_run.showProgress = {}; }

private:
    void codeRow(int row, const char* caption, const char* from, const char* to, const std::string& a,
                 const std::string& b, int table, const char* picture) {
        addLabel(label(row, 10, T(caption)));
        // Builds the from and to entries at columns 85 and 200, each starting from the run's
        // current value.
        for (auto [id, value, col] : {std::tuple{from, a, 85}, std::tuple{to, b, 200}}) {
            ControlSpec control = mp::entry(row, col, 110, 18, value, picture).named(id);
            if (table) {
                const std::string name = id;
                // The entry id is copied into a std::string so the validator keeps it. The
                // validator runs POPCODE over that entry with the row's table as picker.
                control.validatedBy([this, table, name] {
                    return POPCODE(this, m_font, table, entry(name), "");
                });
            }
            addEntry(control);
        }
    }

    void setUpPrinter() {
        QPrintDialog dialog(&m_printer, this);
        dialog.exec();
    }

    void start() {
        // Entry texts go into the run before REPCREA reads it. Dialog 1 changes only the code
        // range and leaves dates, customers and formulas as loaded.
        if (m_dialog == 1) {
            m_run.CCODBEG = value("codeFrom");
            m_run.CCODEND = value("codeTo");
        } else {
            m_run.CDAYBEG = Date::parse(value("dayFrom"));
            m_run.CDAYEND = Date::parse(value("dayTo"));
            m_run.CCODBEG = value("numFrom");
            m_run.CCODEND = value("numTo");
            m_run.CCOMBEG = value("comFrom");
            m_run.CCOMEND = value("comTo");
            // Only dialog 2 has formula entries, so for dialog 3 the formula range stays as
            // openRanges left it.
            if (m_dialog == 2) {
                m_run.CFORBEG = value("forFrom");
                m_run.CFOREND = value("forTo");
            }
        }
        std::unique_ptr<PrintJob> job;
        // A factory that has been set wins, and the tests install a recording one. Otherwise the
        // job is a QtPrintJob with standard options and this dialog as parent.
        if (jobFactory()) job = jobFactory()(this);
        else job = std::make_unique<QtPrintJob>(QtPrintJob::standardOptions(this));
        REPCREA(*job, m_run);
        // The dialog closes after REPCREA returns, and the job is destroyed as start returns.
        accept();
    }

    ReportRun& m_run;
    int m_dialog;
    QFont m_font;
    QProgressBar* m_meter = nullptr;
    QPrinter m_printer;
};

}  // namespace

void setReportJobFactory(ReportJobFactory factory) { jobFactory() = std::move(factory); }

// True only when choose accepted, that is, when REPLIST stands on the chosen record.
bool REPSELECT(QWidget* parent, const QFont& font) {
    SelectDialog dialog(parent, font);
    return dialog.exec() == QDialog::Accepted;
}

void runRangeDialog(QWidget* parent, const QFont& font, ReportRun& run, int dialog) {
    RangeDialog d(parent, font, run, dialog);
    d.exec();
}

void REPORT(QWidget* parent, const QFont& font) {
    // Each call starts a fresh ReportRun, so ranges from an earlier report never carry over.
    ReportRun run;
    workAreas().closeAll();
    // Each step runs only if the one before succeeded, and loadReport must end Ready for the
    // ranges to be opened.
    if (openReportList() && REPSELECT(parent, font) && loadReport(run) == ReportStep::Ready) {
        int dialog = 0;
        // openRanges also sets dialog to the form's range dialog number, which chooses the layout
        // above.
        if (openRanges(run, dialog) == ReportStep::Ready) runRangeDialog(parent, font, run, dialog);
    }
    // Runs on every path, including a closed list or a cancelled range dialog.
    workAreas().closeAll();
}

void registerReportScreens(MainWindow& window) {
    MainWindow* w = &window;
    // Captures the window by pointer, so the window must outlive its function table; REPORT uses
    // it as parent and takes its font.
    window.setFunction(Fn::Reports, [w] { REPORT(w, w->font()); });
}

}  // namespace mp

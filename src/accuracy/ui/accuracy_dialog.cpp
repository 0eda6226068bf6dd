/*
 * Shows weighing accuracy for a date range and an optional formula: the constructor builds the
 * controls and calls refresh, which collects the weighings, summarises them per material and per
 * slot against the tolerances read once from the settings' VARFILE, and fills the table. Selecting
 * a table row fires currentCellChanged, which calls chartFor to replace the chart and the
 * compensation label and to set m_material. print reuses m_result and m_material, grabbing the
 * chart widget as a PNG picture for the report. runAccuracyDialog runs the dialog modally and
 * closes every work area once it returns.
 */
#include "accuracy/ui/accuracy_dialog.h"

#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QScatterSeries>
#include <QTableWidget>
#include <QValueAxis>

#include <cmath>

#include "accuracy/accuracy.h"
#include "accuracy/accuracy_print.h"
#include "app/ui/main_window.h"
#include "batching/orders.h"
#include "batching/production_records.h"
#include "data/catalogue.h"
#include "data/table_access.h"
#include "platform/runtime/text.h"
#include "platform/qtkit/colour.h"
#include "platform/qtkit/dialog.h"
#include "platform/qtkit/text.h"
#include "platform/qtkit/widgets.h"
#include "platform/runtime/cp874.h"
#include "platform/runtime/dayclock.h"
#include "platform/runtime/files.h"
#include "platform/runtime/operator.h"
#include "reports/ui/headless_print.h"
#include "reports/ui/qt_print_job.h"
#include "settings/settings.h"

namespace mp {
namespace {

// Every geometry below is given in dialog units multiplied by this.
constexpr int kUnit = KitDialog::kUnit;
const char* kTitle = "  ส่วนความแม่นยำการชั่ง";

// Eleven columns whose order must match the cells built in fillTable: column 0 is the code, 3 the
// count and 10 the within percent.
const char* kHeadings[] = {"วัตถุดิบ", "ชื่อ", "ค่าผิด%", "จำนวนครั้ง", "เป้าหมาย กก.", "ชั่งได้ กก.",
                           "เฉลี่ย กก.", "เฉลี่ย %", "SD กก.", "สูงสุด กก.", "ผ่าน %"};

// Fixed-point text with a set number of decimals, e.g. num(4, 2) gives "4.00".
QString num(double v, int decimals) { return QString::number(v, 'f', decimals); }

std::string materialName(const std::string& code) {
    xbase::Table* rawmat = production::table("RAWMAT");
    // The code is padded to 10 characters to match the RAWMAT key. The result is empty when the
    // table is missing, the code is empty, or the seek fails or lands at the end.
    if (!rawmat || code.empty() || !rawmat->seek(fixedWidth(code, 10)) || rawmat->eof()) return "";
    return production::trimmedText(rawmat, "NAME");
}

// "FORMULA/slot = ADJUST kg" for every formula slot that weighs `material`.
std::string compensationText(const accuracy::Result& r, const std::string& material) {
    xbase::Table* formula = production::table("FORMULA");
    std::string out;
    for (const accuracy::Figures& f : r.bySlot) {
        // Skips slots of other materials and formulas that cannot be found; the adjust value is
        // read from the formula record the seek landed on.
        if (f.material != material || !formula || !formula->seek(fixedWidth(f.formula, 10)) || formula->eof())
            continue;
        // snprintf cuts off text longer than the 96-byte buffer rather than writing past it.
        char buf[96];
        std::snprintf(buf, sizeof buf, "%s/%d = %.2f kg   ", f.formula.c_str(), f.slot,
                      production::number(formula, production::slotField("ADJUST", f.slot)));
        out += buf;
    }
    // The prefix is added only when at least one slot matched, so a material with no slots, or no
    // material at all, gives an empty label.
    return out.empty() ? out : T("ปรับปรุง (ADJUST): ") + out;
}

// Combines the record's date with its HH:mm:ss time text to place the weighing on the chart's time
// axis.
QDateTime whenOf(const accuracy::Weighing& w) {
    const QDate d(w.date.year(), w.date.month(), w.date.day());
    return QDateTime(d, QTime::fromString(QString::fromLatin1(w.time.c_str()), "HH:mm:ss"));
}

class AccuracyDialog : public KitDialog {
public:
    AccuracyDialog(QWidget* parent, const QFont& font) : KitDialog(parent, T(kTitle), 1000, 720, font) {
        m_tolerances = accuracy::readTolerances(settings().VARFILE);
        const std::string today = dayClock().today().toText();
        // The first day of the current month: on the 14th, addDays(1 - 14) goes back 13 days to
        // the 1st.
        const std::string monthStart = dayClock().today().addDays(1 - dayClock().today().day()).toText();
        addControls({label(6, 5, T("เ&ริ่มต้น"), 35, 16), mp::entry(5, 40, 60, 16, monthStart, "99/99/9999").named("from"),
                     label(6, 110, T("&จนถึง"), 30, 16), mp::entry(5, 140, 60, 16, today, "99/99/9999").named("to"),
                     label(6, 210, T("&สูตร"), 25, 16), mp::entry(5, 235, 60, 16, std::string(10, ' '), "@!").named("formula"),
                     button(4, 305, 45, 18, T("แ&สดง"), [this] { refresh(); }).named("show").asDefault(),
                     button(4, 355, 45, 18, T("&พิมพ์"), [this] { print(false); }).named("print"),
                     button(4, 405, 45, 18, "&PDF", [this] { print(true); }).named("pdf"),
                     button(4, 455, 40, 18, T("ปิ&ด"), [this] { reject(); }).named("close").asCancel()});
        m_table = new QTableWidget(this);
        m_table->setObjectName(QStringLiteral("table"));
        m_table->setGeometry(5 * kUnit, 28 * kUnit, 490 * kUnit, 120 * kUnit);
        m_table->setColumnCount(static_cast<int>(std::size(kHeadings)));
        QStringList heads;
        for (const char* h : kHeadings) heads << QString::fromUtf8(h);
        m_table->setHorizontalHeaderLabels(heads);
        m_table->verticalHeader()->hide();
        m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_table->setSelectionMode(QAbstractItemView::SingleSelection);
        m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // Only the new row is taken from the signal, so choosing any cell of a row charts that
        // row's material.
        connect(m_table, &QTableWidget::currentCellChanged, this, [this](int row) { chartFor(row); });
        m_chart = new QChartView(this);
        m_chart->setObjectName(QStringLiteral("chart"));
        m_chart->setRenderHint(QPainter::Antialiasing);
        m_chart->setGeometry(5 * kUnit, 152 * kUnit, 490 * kUnit, 190 * kUnit);
        m_adjust = new QLabel(this);
        m_adjust->setObjectName(QStringLiteral("adjust"));
        m_adjust->setGeometry(5 * kUnit, 344 * kUnit, 490 * kUnit, 12 * kUnit);
        entry("from")->setFocus();
        // Called last because fillTable and chartFor use the table, chart view and label created
        // above.
        refresh();
    }

    void refresh() {
        accuracy::Query q;
        q.from = Date::parse(value("from"));
        q.to = Date::parse(value("to"));
        q.formula = trim(value("formula"));
        m_weighings.clear();
        // On a failed open or collect the alert is shown, but the table is still rebuilt from
        // whatever m_weighings holds.
        if (!openProductionTables() || accuracy::collect(q, m_weighings) != accuracy::Outcome::Done) {
            operatorUi().alert(T("อ่านข้อมูลการชั่งไม่ได้ ให้บำรุงรักษาแฟ้มข้อมูลก่อน"), T(kTitle));
        }
        // The period text as typed, printed as the report heading.
        m_period = value("from") + " - " + value("to");
        m_result = accuracy::summarise(m_weighings, m_tolerances);
        fillTable();
    }

private:
    void fillTable() {
        m_table->setRowCount(static_cast<int>(m_result.byMaterial.size()));
        int row = 0;
        for (const accuracy::Figures& f : m_result.byMaterial) {
            // The tolerance column shows the material's own percent, or the default one.
            const QStringList cells = {qs(f.material), qs(materialName(f.material)),
                                       num(m_tolerances.percentFor(f.material), 1), QString::number(f.weighings),
                                       num(f.targetKg, 2), num(f.actualKg, 2), num(f.meanErrorKg, 2),
                                       num(f.meanErrorPercent, 2), num(f.sdKg, 2), num(f.maxErrorKg, 2),
                                       num(f.withinPercent, 1)};
            for (int c = 0; c < cells.size(); ++c) {
                auto* item = new QTableWidgetItem(cells[c]);
                // The code and name columns are left-aligned and the figures right-aligned.
                item->setTextAlignment(c < 2 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
                // Every cell of a row with an out-of-tolerance weighing is shown in red.
                if (accuracy::outOfTolerance(f)) item->setForeground(toQColor(rgb(255, 0, 0)));
                m_table->setItem(row, c, item);
            }
            ++row;
        }
        m_table->resizeColumnsToContents();
        // Selecting the first row relies on the currentCellChanged connection to draw its chart.
        // An empty table clears the chart and label directly.
        if (row > 0) m_table->setCurrentCell(0, 0);
        else chartFor(-1);
    }

    // The chart of one material: its error per weighing, the band of its
    // tolerance around 0, and the compensation of the slots that weigh it.
    void chartFor(int row) {
        auto* chart = new QChart;
        chart->legend()->setAlignment(Qt::AlignBottom);
        // Cleared first so that an invalid row, such as the -1 passed for an empty table, leaves
        // no material for print or the compensation label.
        m_material.clear();
        if (row >= 0 && row < static_cast<int>(m_result.byMaterial.size())) {
            m_material = m_result.byMaterial[static_cast<size_t>(row)].material;
            chart->setTitle(qs(m_material + "  " + materialName(m_material)));
            auto* errors = new QLineSeries;
            errors->setName(QString::fromUtf8("ค่าผิด กก."));
            errors->setPointsVisible(true);
            auto* upper = new QLineSeries;
            auto* lower = new QLineSeries;
            upper->setName(QString::fromUtf8("ค่าผิดที่ยอมรับ"));
            // The lower edge has no name and its legend marker is hidden below, so the band
            // appears only once in the legend.
            lower->setName(QString());
            QPen band(toQColor(rgb(200, 0, 0)));
            band.setStyle(Qt::DashLine);
            upper->setPen(band);
            lower->setPen(band);
            // Starting at 0 keeps zero error inside the y range.
            double lowest = 0, highest = 0;
            QDateTime first, last;
            for (const accuracy::Weighing& w : m_result.weighings) {
                if (w.material != m_material) continue;
                const qreal x = static_cast<qreal>(whenOf(w).toMSecsSinceEpoch());
                // The allowance depends on the target, so the band can step from weighing to
                // weighing. CEMENT at 1 % of 100 kg allows 1 kg, above the 0.5 kg minimum, so a
                // weighing of 102 sits outside the band.
                const double allow = m_tolerances.allowanceKg(w.material, w.target);
                errors->append(x, w.error());
                upper->append(x, allow);
                lower->append(x, -allow);
                lowest = std::min({lowest, w.error(), -allow});
                highest = std::max({highest, w.error(), allow});
                if (!first.isValid()) first = whenOf(w);
                last = whenOf(w);
            }
            for (QLineSeries* s : {errors, upper, lower}) chart->addSeries(s);
            auto* x = new QDateTimeAxis;
            x->setFormat(QStringLiteral("dd/MM HH:mm"));
            // A single weighing, or a last time that is not after the first, widens the range to
            // one minute. With no weighings the axis keeps its own range.
            if (first.isValid()) x->setRange(first, last > first ? last : first.addSecs(60));
            auto* y = new QValueAxis;
            y->setTitleText(QString::fromUtf8("กก."));
            // A margin of 10 % of the span, but at least 0.5 kg. For errors from -0.2 to +2 with a
            // ±1 kg band, lowest is -1 and highest is 2, so the span is 3, 0.3 gives way to 0.5,
            // and the range is -1.5 to 2.5.
            const double margin = std::max(0.5, (highest - lowest) * 0.1);
            y->setRange(lowest - margin, highest + margin);
            chart->addAxis(x, Qt::AlignBottom);
            chart->addAxis(y, Qt::AlignLeft);
            for (QLineSeries* s : {errors, upper, lower}) {
                s->attachAxis(x);
                s->attachAxis(y);
            }
            chart->legend()->markers(lower).front()->setVisible(false);
        }
        QChart* old = m_chart->chart();
        m_chart->setChart(chart);
        // The old chart is deleted only after the view has switched to the new one.
        delete old;
        m_adjust->setText(qs(compensationText(m_result, m_material)));
    }

    // Prints the table and the chart of the material shown: through the
    // preview to a printer, or into a PDF file.
    void print(bool pdf) {
        // One picture file per trimmed user name, in the CDRV4 folder.
        const std::string chartFile = settings().CDRV4 + "A_" + trim(settings().CUSER) + ".png";
        const QString chartPath = qs(findFile(chartFile));
        const QPixmap picture = m_chart->grab();
        // Saved only when a material is charted; otherwise the request carries an empty file and
        // the report has no picture.
        if (!m_material.empty()) picture.save(chartPath, "PNG");
        const accuracy::PrintRequest request{m_period, m_material.empty() ? "" : cp(chartPath),
                                             m_material + "  " + materialName(m_material),
                                             static_cast<double>(picture.height()) / std::max(1, picture.width())};
        if (pdf) {
            const QString file = QFileDialog::getSaveFileName(this, QStringLiteral("PDF"), QString(), "PDF (*.pdf)");
            // Cancelling the file dialog returns without printing.
            if (file.isEmpty()) return;
            auto job = headlessPdfJob(cp(file), PageGeometry::a4Portrait(300));
            if (!job->start("Accuracy", "REPORT", false) ||
                !accuracy::printAccuracy(*job, m_result, m_tolerances, request))
                operatorUi().alert(job->failure(), T(kTitle));
            return;
        }
        QtPrintJob job(QtPrintJob::standardOptions(this));
        if (!job.start("Accuracy", "REPORT", true) ||
            !accuracy::printAccuracy(job, m_result, m_tolerances, request)) {
            // No alert is shown when the job failed with an empty failure text.
            if (!job.failure().empty()) operatorUi().alert(job.failure(), T(kTitle));
        }
    }

    // Read once when the dialog opens; refresh does not reread it.
    accuracy::Tolerances m_tolerances;
    std::vector<accuracy::Weighing> m_weighings;
    accuracy::Result m_result;
    // m_material is the code in the chart, empty when none; print uses it for the picture and its
    // title.
    std::string m_period, m_material;
    QTableWidget* m_table = nullptr;
    QChartView* m_chart = nullptr;
    QLabel* m_adjust = nullptr;
};

}  // namespace

void runAccuracyDialog(QWidget* parent, const QFont& font) {
    AccuracyDialog dlg(parent, font);
    dlg.exec();
    // Also closes the production tables that refresh opened.
    workAreas().closeAll();
}

void registerAccuracyScreen(MainWindow& window) {
    MainWindow* w = &window;
    // The window pointer is captured, so its font is read each time the function runs.
    window.setFunction(Fn::Accuracy, [w] { runAccuracyDialog(w, w->font()); });
}

}  // namespace mp

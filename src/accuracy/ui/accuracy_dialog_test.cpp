// The accuracy dialog on a scratch site with known weighings: the table per
// material with the out-of-tolerance row in red, the chart of the chosen
// material with its tolerance band, the compensation of its slot, and the
// report written as a PDF. The dialog is grabbed as a picture into the build
// folder.

#include <QChartView>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineSeries>
#include <QTableWidget>

#include "accuracy/ui/accuracy_dialog.h"
#include "app/ui/test_site_ui.h"
#include "app/users/users.h"
#include "platform/runtime/files.h"

namespace mp {
namespace {

using testing::u;
using testing::whenModal;

// CEMENT is allowed 1 % (1 kg on 100 kg), so the weighing of 102 fails and 2 of 3 pass, giving
// 66.7. SAND is allowed 2 % (8 kg on 400 kg), so all three pass.
class AccuracyScreen : public testing::UiSiteTest {
protected:
    void SetUp() override {
        UiSiteTest::SetUp();
        settings().VARFILE = m_dir.dir() + "/MAIN.INI";
        ASSERT_TRUE(writeFile(settings().VARFILE, "[Tolerance]\r\nDefault=2\r\nMinKg=0.5\r\nCEMENT=1\r\n"));
        ASSERT_TRUE(USERCHK("SUP", "123456"));
        add("RAWMAT", {{"CODE", Value("CEMENT")}, {"NAME", Value(T("ปูนซีเมนต์"))}});
        add("RAWMAT", {{"CODE", Value("SAND")}, {"NAME", Value(T("ทราย"))}});
        add("FORMULA", {{"CODE", Value("F1")}, {"NAME", Value("F1")}, {"AGG1", Value("CEMENT")}, {"AGG2", Value("SAND")},
                        {"ADJUST1", Value(-1.25)}});
        // A 24-character key used for both INDENT and INDENT2, so the DETAIL record and the three
        // batches share it.
        const std::string key = "20260310080000123       ";
        add("DETAIL", {{"INDENT", Value(key)}, {"INDENT2", Value(key)}, {"FORMULA", Value("F1")},
                       {"AGG1", Value("CEMENT")}, {"AGG2", Value("SAND")}});
        // CEMENT: 100 kg weighed 100.5, 102 (out of 1 %), 99.8; SAND: 400 kg within 2 %.
        const double cement[] = {100.5, 102, 99.8}, sand[] = {401, 398, 400.5};
        for (int i = 0; i < 3; ++i) {
            // Items 0001 to 0003, weighed on 10, 11 and 12 March.
            add("BATCHING", {{"INDENT", Value(key)}, {"INDENT2", Value(key)}, {"ITEM", Value("000" + std::to_string(i + 1))},
                             {"DATE", Value(Date::fromYmd(2026, 3, 10 + i))}, {"TIME", Value("09:00:00")},
                             {"STAT", Value("2")}, {"TARGET1", Value(100.0)}, {"ACTUAL1", Value(cement[i])},
                             {"TARGET2", Value(400.0)}, {"ACTUAL2", Value(sand[i])}});
        }
    }
    // Each table is opened just for one append and then closed, leaving the dialog to open its
    // own.
    void add(const char* alias, const FieldValues& values) {
        ASSERT_TRUE(openTable(*findTable(alias)));
        ASSERT_TRUE(appendRecord(alias, values));
        workAreas().close(alias);
    }
};

TEST_F(AccuracyScreen, TableChartCompensationAndPdf) {
    QStringList rows, red;
    int points = 0, series = 0;
    QString adjust, chartTitle;
    const std::string pdf = m_dir.dir() + "/accuracy.pdf";
    // Runs once the dialog is shown modally, and drives it with simulated keys and clicks.
    whenModal([&](QWidget* dlg) {
        auto* k = static_cast<KitDialog*>(dlg);
        // The whole of March.
        k->entry("from")->setFocus();
        k->entry("from")->setCursorPosition(0);
        // Typing from position 0 overwrites the month-start date already filled into the masked
        // entry.
        QTest::keyClicks(k->entry("from"), "01032026");
        k->entry("to")->setFocus();
        k->entry("to")->setCursorPosition(0);
        QTest::keyClicks(k->entry("to"), "31032026");
        QTest::mouseClick(k->control("show"), Qt::LeftButton);
        auto* table = dlg->findChild<QTableWidget*>("table");
        for (int r = 0; r < table->rowCount(); ++r) {
            // Collects the code, count and within-percent columns of each row.
            rows << table->item(r, 0)->text() + " " + table->item(r, 3)->text() + " " + table->item(r, 10)->text();
            if (table->item(r, 0)->foreground().color() == QColor(255, 0, 0)) red << table->item(r, 0)->text();
        }
        table->setCurrentCell(0, 0);  // CEMENT
        QChart* chart = dlg->findChild<QChartView*>("chart")->chart();
        series = chart->series().size();
        // The errors series was added first, and has one point per CEMENT weighing.
        points = static_cast<QLineSeries*>(chart->series().front())->count();
        chartTitle = chart->title();
        adjust = dlg->findChild<QLabel*>("adjust")->text();
        QDir().mkpath(MIXPLANT_BINARY_DIR "/screens");
        dlg->grab().save(MIXPLANT_BINARY_DIR "/screens/accuracy.png");
        // Set up before the click so that the file dialog the PDF button opens is answered with
        // the scratch path.
        whenModal([&](QWidget* files) {
            auto* fd = qobject_cast<QFileDialog*>(files);
            ASSERT_NE(fd, nullptr);
            fd->selectFile(QString::fromStdString(pdf));
            QMetaObject::invokeMethod(fd, "accept");
        });
        QTest::mouseClick(k->control("pdf"), Qt::LeftButton);
        // Escape closes the dialog, which lets runAccuracyDialog return.
        QTest::keyClick(dlg, Qt::Key_Escape);
    });
    runAccuracyDialog(nullptr, font);
    EXPECT_EQ(rows, QStringList({"CEMENT 3 66.7", "SAND 3 100.0"}));
    EXPECT_EQ(red, QStringList({"CEMENT"}));
    EXPECT_EQ(series, 3);  // errors, upper and lower edge of the band
    EXPECT_EQ(points, 3);
    EXPECT_TRUE(chartTitle.startsWith("CEMENT"));
    // The -1.25 comes from the ADJUST1 field of F1, whose slot 1 weighs CEMENT.
    EXPECT_TRUE(adjust.contains("F1/1 = -1.25 kg")) << adjust.toStdString();
    std::string bytes;
    ASSERT_TRUE(readFile(pdf, bytes));
    // A written PDF starts with the %PDF- header.
    EXPECT_EQ(bytes.substr(0, 5), "%PDF-");
    writeFile(MIXPLANT_BINARY_DIR "/screens/accuracy.pdf", bytes);
}

}  // namespace
}  // namespace mp

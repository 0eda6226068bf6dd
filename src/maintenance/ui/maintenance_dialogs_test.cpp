// The maintenance and settings dialogs driven as a supervisor drives them:
// entries typed and left with Tab, the buttons clicked, the close box; what
// reached the tables, the backup folder, MAIN.INI and the clock afterwards.
// Each dialog is also grabbed as a picture into the build folder.

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QTabWidget>
#include <QTimer>

#include <memory>

#include "app/ui/test_site_ui.h"
#include "maintenance/settings_dialogs.h"
#include "maintenance/ui/maintenance_dialogs.h"
#include "platform/runtime/files.h"
#include "platform/runtime/ini.h"
#include "platform/xbase/table.h"

namespace mp {
namespace {

using testing::typeInto;
using testing::u;
using testing::whenModal;

KitDialog* kit(QWidget* w) { return static_cast<KitDialog*>(w); }

// The picture of a dialog for the documentation, into the build folder.
void picture(QWidget* dlg, const char* name) {
    QDir().mkpath(MIXPLANT_BINARY_DIR "/screens");
    dlg->grab().save(QString(MIXPLANT_BINARY_DIR "/screens/") + name + ".png");
}

// Answers the next `count` message boxes with their first button, whatever
// else (please-wait boxes) stands between them; returns their texts.
std::shared_ptr<QStringList> answerMessages(int count) {
    auto seen = std::make_shared<QStringList>();
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, seen, count] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box && box->isVisible()) {
            *seen << box->text();
            box->buttons().front()->click();
        }
        if (seen->size() >= count) timer->deleteLater();
    });
    timer->start(20);
    return seen;
}

void typeAndTab(QWidget* dlg, const char* id, const char* text) {
    typeInto(dlg, id, text);
    QTest::keyClick(kit(dlg)->entry(id), Qt::Key_Tab);
}

// Makes the dialog the active window: focus moves, and entries are left, only there.
void activate(QWidget* dlg) {
    dlg->activateWindow();
    QTest::qWaitForWindowActive(dlg, 1000);
}

// Lets the events run until `w` is the focus of its window (true) or a
// second has passed.
bool focusComesTo(QWidget* w) {
    for (int i = 0; i < 100 && w->window()->focusWidget() != w; ++i) QTest::qWait(10);
    return w->window()->focusWidget() == w;
}

// Types into a named entry of the variables dialog and leaves it with Tab.
void typeField(QWidget* dlg, const char* name, const QString& text) {
    auto* e = dlg->findChild<PictureEdit*>(name);
    ASSERT_NE(e, nullptr) << name;
    e->setFocus(Qt::TabFocusReason);
    QTest::keyClick(e, Qt::Key_Home);
    QTest::keyClicks(e, text);
    for (int i = text.size(); i < 60; ++i) QTest::keyClick(e, Qt::Key_Space);
    QTest::keyClick(e, Qt::Key_Tab);
}

class MaintenanceScreens : public testing::UiSiteTest {
protected:
    void SetUp() override {
        UiSiteTest::SetUp();
        setPictureFolder(MIXPLANT_SOURCE_DIR "/site/library/");
        settings().VARFILE = m_dir.dir() + "/MAIN.INI";
        saveIni(settings(), settings().VARFILE);
    }
    // An order of 10 March 2026; `marked` marks it.
    void addOrder(const char* number, bool marked) {
        ASSERT_TRUE(openTable(*findTable("WDATA")));
        ASSERT_TRUE(appendRecord("WDATA", {{"NUMBER", Value(std::string(number))},
                                           {"DATE", Value(Date::fromYmd(2026, 3, 10))},
                                           {"TIME", Value("08:00:00")}}));
        if (marked) {
            xbase::Table* t = workAreas().table("WDATA");
            ASSERT_TRUE(t->lockRecord() && t->setDeleted(true) && t->commit());
            t->unlockAll();
        }
        workAreas().closeAll();
    }
    uint32_t orders() {
        auto t = xbase::Table::open(findFile(settings().CDRV2 + "WDATA.DBF"));
        return t ? t->recordCount() : 9999;
    }
};

TEST_F(MaintenanceScreens, ReindexWithTheBoxesTickedRemovesMarkedOrders) {
    addOrder("0000000001", false);
    addOrder("0000000002", true);
    QStringList seen;
    whenModal([&](QWidget* dlg) {
        seen << dlg->windowTitle() << dlg->findChild<QLabel*>()->text();
        for (int i = 1; i <= 7; ++i) seen << (dlg->findChild<QCheckBox*>(QString("box%1").arg(i))->isChecked() ? "x" : "-");
        picture(dlg, "reindex");
        QTest::mouseClick(kit(dlg)->control("save"), Qt::LeftButton);
    });
    runReindexDialog(nullptr, QFont());
    EXPECT_EQ(seen.mid(0, 1), QStringList{u("  การบำรุงรักษาแฟ้มข้อมูล")});
    EXPECT_EQ(seen.mid(2), QStringList({"x", "x", "x", "x", "x", "x", "x"}));
    EXPECT_EQ(orders(), 1u);
    // Cancelled: nothing happens.
    addOrder("0000000003", true);
    whenModal([&](QWidget* dlg) { QTest::keyClick(dlg, Qt::Key_Escape); });
    runReindexDialog(nullptr, QFont());
    EXPECT_EQ(orders(), 2u);
}

TEST_F(MaintenanceScreens, BackupNeedsANameWithoutAPoint) {
    addOrder("0000000001", false);
    bool stayed = false;
    whenModal([&](QWidget* dlg) {
        typeAndTab(dlg, "from", "01032026");
        typeAndTab(dlg, "to", "31032026");
        typeInto(dlg, "name", "A.B");
        QTest::keyClick(kit(dlg)->entry("name"), Qt::Key_Tab);
        stayed = focusComesTo(kit(dlg)->entry("name"));  // a point: the field cannot be left
        QTest::keyClick(kit(dlg)->entry("name"), Qt::Key_Home);
        QTest::keyClicks(kit(dlg)->entry("name"), "mar    ");
        picture(dlg, "backup-production");
        QTest::keyClick(kit(dlg)->entry("name"), Qt::Key_Return);  // Enter in the last entry: the start button
    });
    const auto written = answerMessages(2);  // lines and batches say they were written
    runBackupProductionDialog(nullptr, QFont());
    EXPECT_TRUE(stayed);
    ASSERT_EQ(written->size(), 2);
    EXPECT_TRUE(written->at(1).endsWith(u("MAR3.dbf เรียบร้อยแล้ว"))) << written->at(1).toStdString();
    for (const char* f : {"MAR1.dbf", "MAR2.dbf", "MAR3.dbf"}) EXPECT_TRUE(fileExists(settings().CDRV3 + f)) << f;
    auto t = xbase::Table::open(findFile(settings().CDRV3 + "MAR1.dbf"));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->recordCount(), 1u);
}

TEST_F(MaintenanceScreens, VariablesDialogPathsAndTheCloseBoxSaveLikeOk) {
    bool pathStayed = false;
    whenModal([&](QWidget* dlg) {
        activate(dlg);
        picture(dlg, "variables-main");
        typeField(dlg, "CDRV3", "C:\\COPIES");  // no backslash at the end
        pathStayed = focusComesTo(dlg->findChild<PictureEdit*>("CDRV3"));
        typeField(dlg, "CDRV3", "C:\\COPIES\\");
        auto* preview = dlg->findChild<QComboBox*>("CPREVIEW");
        ASSERT_NE(preview, nullptr);
        preview->setCurrentText("N");
        auto* number = dlg->findChild<PictureEdit*>("CSNO");
        number->setFocus(Qt::TabFocusReason);
        number->setCursorPosition(0);
        QTest::keyClicks(number, "0000004711");
        dlg->findChild<QTabWidget*>()->setCurrentIndex(1);
        picture(dlg, "variables-misc");
        dlg->close();  // the close box
    });
    runVariablesDialog(nullptr, QFont());
    EXPECT_TRUE(pathStayed);
    EXPECT_EQ(settings().CDRV3, "C:\\COPIES\\");
    EXPECT_EQ(settings().CPREVIEW, "N");
    const IniFile ini(settings().VARFILE);
    EXPECT_EQ(ini.get("Path", "BackUp", "?"), "C:\\COPIES\\");
    EXPECT_EQ(ini.get("Misc", "Preview", "?"), "N");
    EXPECT_EQ(CONSEC("R"), "0000004711");
}

class FakeClock : public maintenance::SystemClock {
public:
    bool setDate(int d, int m, int y) override {
        calls << QString("date %1/%2/%3").arg(d).arg(m).arg(y);
        return allowed;
    }
    bool setTime(int h, int m, int s) override {
        calls << QString("time %1:%2:%3").arg(h).arg(m).arg(s);
        return allowed;
    }
    bool allowed = true;
    QStringList calls;
};

TEST_F(MaintenanceScreens, DateAndTimeAreSetWhenTheirFieldsAreLeft) {
    FakeClock clock;
    bool refusedStays = false;
    whenModal([&](QWidget* dlg) {
        activate(dlg);
        picture(dlg, "date-time");
        typeAndTab(dlg, "date", "05042027");
        clock.allowed = false;
        typeAndTab(dlg, "time", "101500");
        refusedStays = focusComesTo(kit(dlg)->entry("time"));
        clock.allowed = true;  // the same time, now taken: the OK button answers the first click
        QTest::keyClick(kit(dlg)->entry("time"), Qt::Key_Tab);
        QTest::mouseClick(kit(dlg)->control("ok"), Qt::LeftButton);
    });
    runDateTimeDialog(nullptr, QFont(), clock);
    EXPECT_TRUE(refusedStays);
    EXPECT_EQ(clock.calls, QStringList({"date 5/4/2027", "time 10:15:0", "time 10:15:0"}));
}

}  // namespace
}  // namespace mp

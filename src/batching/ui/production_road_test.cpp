// The road of one production order through the real windows, as an
// operator goes it with keyboard and mouse: log in, press the production
// button of the main window, a new order with a company picked from a typed
// prefix, save; add a line whose formula and unit come from their pickers,
// type the amount, save and answer the plan question Yes; open the line and
// see its batches. The tables are read afterwards. The suite runs it in a
// real X server (Xvfb) where one is installed.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTableView>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QToolButton>

#include "app/ui/main_window.h"
#include "app/ui/shell_dialogs.h"
#include "app/ui/test_site_ui.h"
#include "app/users/site_init.h"
#include "app/users/users.h"
#include "batching/orders.h"
#include "batching/production_records.h"
#include "batching/ui/line_dialog.h"
#include "batching/ui/order_screen.h"
#include "platform/qtkit/browse.h"

namespace mp {
namespace {

using testing::u;

// The button of `window` whose tooltip is `tip` (UTF-8).
QAbstractButton* byTip(QWidget* window, const char* tip) {
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
        if (b->toolTip() == u(tip)) return b;
    return nullptr;
}

void clickOn(QWidget* w) {
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

// Clicks into an entry, types `keys` and leaves it with Tab; `picker` runs
// on the code picker that leaving may open.
void typeIn(QWidget* entry, const char* keys, std::function<void(QWidget*)> picker = {}) {
    QWidget* window = entry->window();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window, 2000) || QApplication::activeWindow() != window)
        QApplication::setActiveWindow(window);  // no window manager to hand the focus over
    clickOn(entry);
    QTRY_VERIFY_WITH_TIMEOUT(entry->hasFocus(), 2000);
    QTest::keyClick(entry, Qt::Key_Home);
    QTest::keyClicks(entry, QString::fromUtf8(keys));
    if (picker) testing::whenModal(picker);
    QTest::keyClick(entry, Qt::Key_Tab);
    QTRY_VERIFY_WITH_TIMEOUT(!entry->hasFocus(), 2000);  // left, and its check has run
}

// The picker opened on the first code that begins with the typed text: Enter takes it.
void takeWithEnter(QWidget* picker) {
    QTest::keyClick(picker->findChild<QTableView*>(), Qt::Key_Return);
}

class ProductionRoad : public testing::UiSiteTest {
protected:
    void SetUp() override {
        UiSiteTest::SetUp();
        settings().CUSER = "SUP";
        ASSERT_TRUE(fillDemoData());
        workAreas().closeAll();
    }
};

TEST_F(ProductionRoad, OneOrderThroughTheScreens) {
    testing::whenModal([](QWidget* login) {
        testing::typeInto(login, "code", "sup");
        testing::typeInto(login, "password", "123456");
        clickOn(testing::findButton(login, qs(T(shelltext::kOk))));
    });
    ASSERT_TRUE(runLogin(nullptr, font, {}));

    MainWindow window(font);
    window.setFunction(Fn::Production, [&] { runProductionScreen(&window, font, userLevel(Area::Production)); });
    window.resize(1280, 1000);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 5000));

    int batchRows = -1;
    QString planQuestion;
    testing::whenModal([&](QWidget* w) {
        auto* screen = qobject_cast<OrderScreen*>(w);
        ASSERT_NE(screen, nullptr);
        clickOn(byTip(screen, "บันทึกข้อมูลใหม่"));
        typeIn(screen->field(OrderField::Company), "si", takeWithEnter);
        EXPECT_EQ(screen->field(OrderField::Company)->text().trimmed(), "SIAMBUILD");
        EXPECT_FALSE(screen->companyNameLabel()->text().isEmpty());
        typeIn(screen->field(OrderField::Remark1), "slab");
        clickOn(byTip(screen, "เก็บข้อมูล"));
        EXPECT_EQ(screen->model().step(), 0);
        EXPECT_EQ(screen->positionLabel()->text(), "1 / 1");

        testing::whenModal([&](QWidget* l) {
            auto* line = qobject_cast<LineDialog*>(l);
            ASSERT_NE(line, nullptr);
            typeIn(line->field(LineField::Formula), "mor", takeWithEnter);
            EXPECT_EQ(line->field(LineField::Formula)->text().trimmed(), "MORTAR");
            typeIn(line->field(LineField::Qty), "1600");
            typeIn(line->field(LineField::Unit), "k", takeWithEnter);
            EXPECT_EQ(line->field(LineField::Unit)->text().trimmed(), "KG");
            EXPECT_EQ(line->field(LineField::Quantity)->text().trimmed(), "1600.0");
            testing::whenModal([&](QWidget* box) {
                planQuestion = box->windowTitle();
                auto* question = qobject_cast<QMessageBox*>(box);
                ASSERT_NE(question, nullptr);
                clickOn(question->button(QMessageBox::Yes));
            });
            clickOn(byTip(line, "บันทึกข้อมูลนี้"));
        });
        clickOn(screen->button(OrderButton::AddLine));
        EXPECT_EQ(screen->statusLabel()->text(), u("1 รายการ"));

        testing::whenModal([&](QWidget* l) {
            auto* line = qobject_cast<LineDialog*>(l);
            ASSERT_NE(line, nullptr);
            batchRows = line->batches()->model()->rowCount();
            EXPECT_FALSE(line->field(LineField::Formula)->isEnabled());
            QTest::keyClick(line, Qt::Key_Escape);
        });
        TableBrowse* lines = screen->lines();
        const QRect row = lines->visualRect(lines->model()->index(0, 0));
        QTest::mouseClick(lines->viewport(), Qt::LeftButton, {}, row.center());
        QTest::mouseDClick(lines->viewport(), Qt::LeftButton, {}, row.center());
        clickOn(byTip(screen, "ออกจากส่วนนี้"));
    });
    QAbstractButton* production = nullptr;
    for (QToolButton* b : window.findChildren<QToolButton*>())
        if (b->toolTip() == u("บันทึกการทำงาน")) production = b;
    clickOn(production);

    EXPECT_EQ(planQuestion, u("  ส่วนบันทึกคำสั่งผลิต"));
    EXPECT_EQ(batchRows, 4);  // 1600 kg on a capacity of 500
    EXPECT_EQ(workAreas().table("WDATA"), nullptr);  // the screen closed its tables

    ASSERT_TRUE(openProductionTables());
    xbase::Table* w = production::table("WDATA");
    ASSERT_EQ(w->recordCount(), 1u);
    w->goTop();
    EXPECT_EQ(production::trimmedText(w, "COMPANY"), "SIAMBUILD");
    EXPECT_EQ(production::trimmedText(w, "REMARK1"), "slab");
    EXPECT_EQ(production::trimmedText(w, "STAFF"), "SUP");
    const std::vector<uint32_t> lines = orderLines();
    ASSERT_EQ(lines.size(), 1u);
    xbase::Table* d = production::table("DETAIL");
    d->goTo(lines[0]);
    EXPECT_EQ(production::trimmedText(d, "FORMULA"), "MORTAR");
    EXPECT_EQ(production::trimmedText(d, "UNIT"), "KG");
    EXPECT_DOUBLE_EQ(production::number(d, "QUANTITY"), 1600);
    EXPECT_EQ(lineBatches(currentLineKey()).size(), 4u);
    window.hide();
}

}  // namespace
}  // namespace mp

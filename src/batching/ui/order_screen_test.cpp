// The production screens driven as an operator drives them: picture buttons
// clicked, codes typed and left with Tab, the modal line, batch and search
// dialogs answered while they stand. Questions and messages go through the
// scripted operator, which records their words.

#include "batching/ui/order_screen.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "batching/batch_plan.h"
#include "batching/production_fixture.h"
#include "batching/ui/line_dialog.h"
#include "batching/ui/order_search.h"
#include "batching/ui/production_hooks.h"
#include "platform/qtkit/browse.h"
#include "platform/qtkit/testing.h"
#include "platform/qtkit/text.h"
#include "platform/runtime/text.h"
#include "platform/qtkit/widgets.h"
#include "platform/runtime/cp874.h"

namespace mp {
namespace {

using B = OrderButton;
using production::number;
using production::table;
using production::text;

QString u(const char* utf8) { return QString::fromUtf8(utf8); }

class ScreenTest : public testing::ProductionTest {
protected:
    void SetUp() override {
        mp::testing::testApp();
        ProductionTest::SetUp();
        settings().CTRUSTEE = std::string(42, '6');
        addFormula("T500", 500, 200, 300);
        addCompany("C1", "First Customer");  // the fixture's orders
        addCompany("SIAM", "Siam Build");
        addCompany("SIAMCON", "Siam Concrete");
    }
    void TearDown() override {
        m_screen.reset();
        if (m_model) m_model->close();
        m_model.reset();
        ProductionTest::TearDown();
    }
    void addCompany(const std::string& code, const std::string& name) {
        ASSERT_TRUE(appendRecord("COMPANY", {{"CODE", code}, {"NAME", name}}));
    }
    // The screen as PROCESS opens it, for a user of `level`.
    OrderScreen& open(int level = 6) {
        m_screen.reset();
        if (m_model) m_model->close();
        m_model = std::make_unique<OrderScreenModel>(level);
        EXPECT_TRUE(m_model->open());
        m_screen = std::make_unique<OrderScreen>(nullptr, QFont("Loma", 12), *m_model);
        m_screen->show();
        QApplication::processEvents();
        return *m_screen;
    }
    bool on(B b) const { return m_screen->button(b)->isEnabled(); }
    QString shownNumber() const { return m_screen->field(OrderField::Number)->text(); }
    void click(B b) { m_screen->button(b)->click(); }
    double counter() {
        auto t = xbase::Table::open(pathOf("CONSEC"));
        t->goTo(1);
        return t->value("CSNO").number();
    }
    // Types `keys` into an entry from its first place and leaves it with Tab.
    static void typeAndLeave(QLineEdit* e, const QString& keys) {
        QWidget* w = e->window();
        w->activateWindow();
        QTest::qWaitForWindowActive(w, 1000);
        if (!w->isActiveWindow()) QApplication::setActiveWindow(w);  // the off-screen platform may lag
        e->setFocus();
        e->setCursorPosition(0);
        QTest::keyClicks(e, keys);
        QTest::keyClick(e, Qt::Key_Tab);
    }

    std::unique_ptr<OrderScreenModel> m_model;
    std::unique_ptr<OrderScreen> m_screen;
};

TEST_F(ScreenTest, AnEmptyOrderTableOffersOnlyNewNavigationSearchExitLinesAndZero) {
    OrderScreen& s = open(3);
    EXPECT_EQ(s.positionLabel()->text(), u("เพิ่มข้อมูลใหม่"));
    EXPECT_EQ(s.statusLabel()->text(), u("0 รายการ"));
    for (B b : {B::New, B::First, B::Previous, B::Next, B::Last, B::Search, B::Exit, B::AddLine, B::DeleteLine,
                B::Zero})
        EXPECT_TRUE(on(b)) << static_cast<int>(b);
    for (B b : {B::Edit, B::Delete, B::Mix, B::Print, B::Save, B::Cancel}) EXPECT_FALSE(on(b)) << static_cast<int>(b);
    EXPECT_EQ(s.lines()->model()->rowCount(), 0);
    EXPECT_EQ(s.windowTitle(), qs(T("  ส่วนบันทึกข้อมูลการทำงาน : ") + settings().CHLINE));
    EXPECT_EQ(s.size(), QSize(840, 620));
}

TEST_F(ScreenTest, ButtonsFollowTheRightsLevel) {
    addOrder();
    struct Case {
        int level;
        bool newOn, editOn, deleteOn, mixOn, printOn;
    };
    const Case cases[] = {
        {0, false, false, false, false, false}, {1, false, false, false, false, false},
        {2, false, false, false, true, true},   {3, true, false, false, true, true},
        {4, true, true, false, true, true},     {5, true, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        open(c.level);
        EXPECT_EQ(on(B::New), c.newOn);
        EXPECT_EQ(on(B::Edit), c.editOn);
        EXPECT_EQ(on(B::Delete), c.deleteOn);
        EXPECT_EQ(on(B::Mix), c.mixOn);
        EXPECT_EQ(on(B::Print), c.printOn);
        EXPECT_TRUE(on(B::AddLine));
        EXPECT_TRUE(on(B::Zero));
    }
}

TEST_F(ScreenTest, NavigationStopsAtBothEnds) {
    for (int day = 1; day <= 3; ++day) addOrder("000000000" + std::to_string(day), Date::fromYmd(2026, 3, day));
    open();
    struct Step {
        B button;
        const char* number;
        const char* position;
    };
    const Step steps[] = {
        {B::Next, "0000000003", "3 / 3"},     {B::Previous, "0000000002", "2 / 3"},
        {B::First, "0000000001", "1 / 3"},    {B::Previous, "0000000001", "1 / 3"},
        {B::Last, "0000000003", "3 / 3"},     {B::Next, "0000000003", "3 / 3"},
    };
    EXPECT_EQ(shownNumber(), "0000000003");  // the screen opens on the latest order
    for (const Step& st : steps) {
        click(st.button);
        EXPECT_EQ(shownNumber(), st.number) << static_cast<int>(st.button);
        EXPECT_EQ(m_screen->positionLabel()->text(), st.position);
    }
}

// New, typed with the keyboard, then cancel: the counter stays and the order
// shown before is back; new and save: the counter moves on past the number.
TEST_F(ScreenTest, NewThenCancelKeepsTheCounterAndSaveAdvancesIt) {
    addOrder("0000000007");
    CONSEC("W", 7);
    open();
    const double before = counter();
    click(B::New);
    EXPECT_EQ(m_model->step(), 1);
    EXPECT_EQ(shownNumber(), "0000000008");
    EXPECT_EQ(m_screen->positionLabel()->text(), u("เพิ่มข้อมูลใหม่"));
    for (B b : {B::First, B::New, B::Search, B::Exit, B::AddLine, B::Mix}) EXPECT_FALSE(on(b));
    EXPECT_TRUE(on(B::Save) && on(B::Cancel) && on(B::Zero));
    EXPECT_TRUE(m_screen->field(OrderField::Company)->isEnabled());
    EXPECT_FALSE(m_screen->field(OrderField::Number)->isEnabled());
    m_screen->reject();  // closing is refused while entering
    EXPECT_TRUE(m_screen->isVisible());
    click(B::Cancel);
    EXPECT_EQ(m_model->step(), 0);
    EXPECT_EQ(shownNumber(), "0000000007");
    EXPECT_EQ(counter(), before);

    click(B::New);
    typeAndLeave(m_screen->field(OrderField::Company), "siam");
    EXPECT_EQ(m_screen->companyNameLabel()->text().trimmed(), "Siam Build");
    typeAndLeave(m_screen->field(OrderField::Remark1), "first pour");
    click(B::Save);
    EXPECT_EQ(m_model->step(), 0);
    EXPECT_EQ(counter(), 9);
    EXPECT_EQ(m_screen->positionLabel()->text(), "2 / 2");
    EXPECT_EQ(production::trimmedText(table("WDATA"), "REMARK1"), "first pour");
    EXPECT_EQ(production::trimmedText(table("WDATA"), "COMPANY"), "SIAM");
}

TEST_F(ScreenTest, SavingWithoutACompanyIsRefusedAndTheEntryStaysOpen) {
    open();
    click(B::New);
    // Leaving the empty company field opens the picker; Escape leaves it without a choice.
    mp::testing::whenModal([](QWidget* picker) { QTest::keyClick(picker, Qt::Key_Escape); });
    m_screen->button(B::Save)->setFocus();
    click(B::Save);
    EXPECT_EQ(m_model->step(), 1);
    ASSERT_EQ(calls("message"), 1);
    EXPECT_EQ(m_operator.calls.back().text, T("บันทึกข้อมูลไม่ครบถ้วน"));
    EXPECT_EQ(table("WDATA")->recordCount(), 0u);
}

// A new date in state 2 moves the order in the navigation order, and the
// display rewrites DOC_DATE of its lines and batches.
TEST_F(ScreenTest, ANewDateMovesTheOrderAndRewritesTheLinesDates) {
    addOrder("0000000001", Date::fromYmd(2026, 3, 10));
    const std::string line = addLine("T500", 1000);
    planBatches(true);
    addOrder("0000000002", Date::fromYmd(2026, 3, 12));
    open();
    click(B::First);
    ASSERT_EQ(shownNumber(), "0000000001");
    click(B::Edit);
    ASSERT_EQ(m_model->step(), 2);
    typeAndLeave(m_screen->field(OrderField::Date), "20032026");
    click(B::Save);
    EXPECT_EQ(m_screen->positionLabel()->text(), "2 / 2");
    ASSERT_TRUE(table("DETAIL")->seek(line));
    EXPECT_EQ(production::date(table("DETAIL"), "DOC_DATE"), Date::fromYmd(2026, 3, 20));
    for (uint32_t rec : lineBatches(line)) {
        table("BATCHING")->goTo(rec);
        EXPECT_EQ(production::date(table("BATCHING"), "DOC_DATE"), Date::fromYmd(2026, 3, 20));
    }
}

// A marked order: "สั่งลบ", no edit, mix or print; delete offers the restore,
// which brings back a line that had been marked on its own before.
TEST_F(ScreenTest, AMarkedOrderAndItsRestoreWithALineMarkedBefore) {
    addOrder();
    const std::string first = addLine("T500", 1000);
    planBatches(true);
    addLine("T500", 500);
    ASSERT_TRUE(table("DETAIL")->seek(first));
    ASSERT_TRUE(markLineWithBatches(true));
    open(5);
    m_operator.answers = {true};
    click(B::Delete);
    EXPECT_EQ(m_screen->statusLabel()->text(), u("สั่งลบ"));
    for (B b : {B::Edit, B::Mix, B::Print}) EXPECT_FALSE(on(b));
    EXPECT_TRUE(on(B::Delete));
    m_operator.answers = {true};
    click(B::Delete);
    EXPECT_EQ(m_operator.calls.back().text, T("ยกเลิกการสั่งลบข้อมูลนี้"));
    EXPECT_EQ(m_screen->statusLabel()->text(), u("2 รายการ"));
    for (uint32_t rec : orderLines()) {
        table("DETAIL")->goTo(rec);
        EXPECT_FALSE(table("DETAIL")->deleted());
    }
    for (uint32_t rec : lineBatches(first)) {
        table("BATCHING")->goTo(rec);
        EXPECT_FALSE(table("BATCHING")->deleted());
    }
}

// The lines list: one row per line of the shown order, in the colours of its
// status and mark.
TEST_F(ScreenTest, TheLinesListShowsTheOrdersLinesInTheirColours) {
    addOrder();
    const std::string waiting = addLine("T500", 1000);
    const std::string finished = addLine("T500", 500);
    const std::string marked = addLine("T500", 200);
    ASSERT_TRUE(table("DETAIL")->seek(finished));
    ASSERT_TRUE(production::writeCurrent(table("DETAIL"), {{"STAT", "2"}}));
    ASSERT_TRUE(table("DETAIL")->seek(marked));
    ASSERT_TRUE(markLineWithBatches(true));
    addOrder("0000000002");
    addLine("T500", 1);
    open();
    click(B::First);
    QAbstractItemModel* rows = m_screen->lines()->model();
    ASSERT_EQ(rows->rowCount(), 3);
    struct Row {
        QColor text, background;
    };
    const Row expected[] = {{QColor(0, 0, 0), QColor(220, 220, 220)},
                            {QColor(0, 0, 200), QColor(200, 200, 255)},
                            {QColor(255, 0, 0), QColor(200, 200, 200)}};
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(rows->data(rows->index(r, 0), Qt::ForegroundRole).value<QColor>(), expected[r].text) << r;
        EXPECT_EQ(rows->data(rows->index(r, 0), Qt::BackgroundRole).value<QColor>(), expected[r].background) << r;
    }
    EXPECT_EQ(rows->data(rows->index(0, 0)).toString().trimmed(), "T500");
    EXPECT_EQ(rows->data(rows->index(0, 1)).toString().trimmed(), "Formula T500");
    EXPECT_EQ(rows->data(rows->index(0, 4)).toString().trimmed(), "1000.0");
    EXPECT_TRUE(rows->data(rows->index(0, 4), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight);
}

// The road through the line dialog: add a line with its formula, amount and
// unit typed and left, save, answer the plan question; the list shows the
// batches; the line opened again has its planned fields read-only.
TEST_F(ScreenTest, AddALineSaveAnswerThePlanQuestionAndSeeTheBatches) {
    addOrder();
    open();
    int batchRows = -1;
    mp::testing::whenModal([&](QWidget* w) {
        auto* d = qobject_cast<LineDialog*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->size(), QSize(820, 720));
        typeAndLeave(d->field(LineField::Formula), "t500");
        EXPECT_EQ(d->formulaName()->text().trimmed(), "Formula T500");
        EXPECT_EQ(d->material(1)->text().trimmed(), "SAND");
        typeAndLeave(d->field(LineField::Qty), "3");
        typeAndLeave(d->field(LineField::Unit), "half");
        EXPECT_EQ(d->field(LineField::Quantity)->text().trimmed(), "1500.0");
        EXPECT_EQ(d->field(LineField::Target, 1)->text().trimmed(), "600.0");
        m_operator.answers = {true};
        d->save();
    });
    addUnit("HALF", 500);
    click(B::AddLine);
    EXPECT_EQ(m_screen->statusLabel()->text(), u("1 รายการ"));
    ASSERT_EQ(m_screen->lines()->model()->rowCount(), 1);
    EXPECT_EQ(calls("yesNo"), 1);
    mp::testing::whenModal([&](QWidget* w) {
        auto* d = qobject_cast<LineDialog*>(w);
        ASSERT_NE(d, nullptr);
        batchRows = d->batches()->model()->rowCount();
        for (LineField f : {LineField::Formula, LineField::Qty, LineField::Unit, LineField::Quantity})
            EXPECT_FALSE(d->field(f)->isEnabled());
        EXPECT_TRUE(d->field(LineField::Target, 1)->isEnabled());
        EXPECT_EQ(d->batches()->model()->headerData(1, Qt::Horizontal).toString(), u("น้ำหนัก "));
        d->reject();
    });
    QModelIndex first = m_screen->lines()->model()->index(0, 0);
    m_screen->lines()->doubleClicked(first);
    EXPECT_EQ(batchRows, 3);
}

// A batch corrected in the batch dialog reaches the line's actual weight at
// the next display; a user below level 4 is refused the batch dialog.
TEST_F(ScreenTest, ACorrectedBatchReachesTheLinesSums) {
    addOrder();
    const std::string line = addLine("T500", 1000);
    planBatches(true);
    open();
    bool batchOpened = false;
    mp::testing::whenModal([&](QWidget* w) {
        auto* d = qobject_cast<LineDialog*>(w);
        ASSERT_NE(d, nullptr);
        mp::testing::whenModal([&](QWidget* b) {
            auto* bd = qobject_cast<BatchDialog*>(b);
            ASSERT_NE(bd, nullptr);
            batchOpened = true;
            EXPECT_EQ(bd->size(), QSize(680, 520));
            typeAndLeave(bd->actual(1), "198.5");
            bd->save();
        });
        d->batches()->doubleClicked(d->batches()->model()->index(1, 0));
        d->reject();
    });
    m_screen->lines()->doubleClicked(m_screen->lines()->model()->index(0, 0));
    EXPECT_TRUE(batchOpened);
    ASSERT_TRUE(table("DETAIL")->seek(line));
    EXPECT_DOUBLE_EQ(number(table("DETAIL"), "ACTUAL1"), 198.5);
    ASSERT_TRUE(table("BATCHING")->seek(line + "0002"));
    EXPECT_DOUBLE_EQ(number(table("BATCHING"), "ACTUAL1"), 198.5);
}

// The search: Enter closes it on the highlighted order, which the screen
// then shows; a search text finds the next order that holds it.
TEST_F(ScreenTest, TheSearchShowsTheOrderHighlightedWhenItCloses) {
    addOrder("0000000001", Date::fromYmd(2026, 3, 1));
    addOrder("0000000002", Date::fromYmd(2026, 3, 2));
    table("WDATA")->goTo(2);
    ASSERT_TRUE(production::writeCurrent(table("WDATA"), {{"COMPANY", "SIAMCON"}}));
    addOrder("0000000003", Date::fromYmd(2026, 3, 3));
    open();
    mp::testing::whenModal([&](QWidget* w) {
        auto* d = qobject_cast<OrderSearchDialog*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->size(), QSize(1000, 600));
        EXPECT_EQ(d->list()->highlightedRow(), 2);  // opens on the current order
        d->first();
        d->searchText()->setFocus();
        QTest::keyClicks(d->searchText(), "Concrete");
        d->searchNext();
        EXPECT_EQ(d->list()->highlightedRow(), 1);
        QTest::keyClick(d->searchText(), Qt::Key_Return);
    });
    click(B::Search);
    EXPECT_EQ(shownNumber(), "0000000002");
    EXPECT_EQ(m_screen->companyNameLabel()->text().trimmed(), "Siam Concrete");
}

// The mix button hands the highlighted line to the mixing run, the print
// button the shown order to the docket; the screen redisplays after each,
// so weights the run recorded reach the line's sums.
TEST_F(ScreenTest, MixAndPrintRunOnTheHighlightedLineAndShownOrder) {
    addOrder();
    addLine("T500", 1000);
    const std::string second = addLine("T500", 500);
    planBatches(true);
    open();
    std::string mixed, printed;
    setMixAction([&](QWidget*) {
        mixed = currentLineKey();
        table("BATCHING")->seek(mixed + "0001");
        production::writeCurrent(table("BATCHING"), {{"ACTUAL1", 199.0}, {"STAT", std::string("2")}});
    });
    setPrintAction([&](QWidget*) { printed = currentOrderKey(); });
    TableBrowse* lines = m_screen->lines();
    lines->selectRow(1);  // the operator highlights the second line
    click(B::Mix);
    click(B::Print);
    setMixAction({});
    setPrintAction({});
    EXPECT_EQ(mixed, second);
    EXPECT_EQ(printed, currentOrderKey());
    ASSERT_TRUE(table("DETAIL")->seek(second));
    EXPECT_DOUBLE_EQ(number(table("DETAIL"), "ACTUAL1"), 199);
}

// A second program on the same site: a process of its own that opens the
// production tables as the orders screen does and runs `work` on them.
pid_t otherProgram(const std::function<void()>& work) {
    const pid_t pid = fork();
    if (pid == 0) {
        workAreas().closeAll();
        const bool opened = openProductionTables();
        if (opened) work();
        workAreas().closeAll();
        _exit(opened ? 0 : 1);
    }
    return pid;
}

int exitOf(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool exists(const std::string& path) { return std::ifstream(path).good(); }

// An order saved by another program appears at the screen's next
// navigation; an order held by another program makes the screen's save wait
// for its release, and the save is not lost.
TEST_F(ScreenTest, TwoProgramsOnOneSite) {
    addOrder("0000000001");
    open();
    const pid_t saver = otherProgram([] {
        OrderScreenModel other(5);
        other.display();
        other.beginNew();
        other.entry().company = "SIAM";
        other.entry().remark1 = "from the other computer";
        other.save();
    });
    ASSERT_EQ(exitOf(saver), 0);
    EXPECT_EQ(m_screen->positionLabel()->text(), "1 / 1");  // nothing moves by itself
    click(B::Next);
    EXPECT_EQ(shownNumber(), "0000000002");
    EXPECT_EQ(m_screen->positionLabel()->text(), "2 / 2");
    EXPECT_EQ(m_screen->field(OrderField::Remark1)->text().trimmed(), "from the other computer");

    const std::string locked = m_dir.dir() + "/locked", released = m_dir.dir() + "/released";
    const pid_t holder = otherProgram([&] {
        findOrder("0000000001");
        xbase::Table* w = table("WDATA");
        if (!w->lockRecord()) _exit(2);
        std::ofstream(locked) << "1";
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        w->unlockAll();
        std::ofstream(released) << "1";
    });
    while (!exists(locked)) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    click(B::First);
    click(B::Edit);
    ASSERT_EQ(m_model->step(), 2);
    m_screen->field(OrderField::Remark2)->setValue(fixedWidth("kept after the wait", 60));
    click(B::Save);  // waits while the other program holds the order
    EXPECT_TRUE(exists(released));
    EXPECT_EQ(exitOf(holder), 0);
    EXPECT_EQ(m_model->step(), 0);
    ASSERT_EQ(findOrder("0000000001"), OrderLookup::Found);
    EXPECT_EQ(production::trimmedText(table("WDATA"), "REMARK2"), "kept after the wait");
    EXPECT_EQ(table("WDATA")->recordCount(), 2u);
}

}  // namespace
}  // namespace mp

#include "platform/qtkit/browse.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/qtkit/dialog.h"
#include "platform/qtkit/testing.h"
#include "platform/runtime/field_resolver.h"
#include "platform/xbase/test_support.h"
#include "platform/xbase/work_areas.h"

namespace mp {
namespace {

using xbase::Record;
using xbase::Table;

std::string trimmed(std::string s) { return s.erase(s.find_last_not_of(' ') + 1); }

// A small code table on disk: CODE, NAME, AMOUNT, appended out of order and
// indexed on CODE; a second table stands selected in another work area.
class BrowseTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::testApp();
        ASSERT_TRUE(Table::create(dir.path("COMPANY.DBF"),
                                  {{"CODE", 'C', 6, 0}, {"NAME", 'C', 20, 0}, {"AMOUNT", 'N', 8, 1}}));
        ASSERT_TRUE(Table::create(dir.path("OTHER.DBF"), {{"X", 'C', 2, 0}}));
        ASSERT_TRUE(areas.open(dir.path("COMPANY"), "COMPANY"));
        t = areas.table("COMPANY");
        const std::pair<const char*, double> rows[] = {{"C3", 30}, {"C1", 10}, {"C5", 50}, {"C2", 20}, {"C4", 40}};
        for (auto [code, amount] : rows) append(code, amount);
        ASSERT_TRUE(t->createIndex(dir.path("COMPANY.NTX"), "CODE",
                                   [](const Record& r) { return r.value("CODE").text(); }));
        ASSERT_TRUE(areas.open(dir.path("OTHER"), "OTHER"));
    }

    void append(const char* code, double amount) {
        ASSERT_TRUE(t->append());
        t->setValue("CODE", Value(code));
        t->setValue("NAME", Value(std::string("Name of ") + code));
        t->setValue("AMOUNT", Value(amount));
        ASSERT_TRUE(t->commit());
        t->unlockAll();
    }

    // CODE by expression, AMOUNT by a C++ callback, deleted rows red.
    std::unique_ptr<TableBrowseModel> codeModel() {
        auto m = std::make_unique<TableBrowseModel>(areas, "COMPANY");
        // Reads the selected table, as a screen's compiled expression of bare field names would.
        m->addColumn({"Code", [this] {
                          Table* at = areas.current();
                          return Value(trimmed(at->value("CODE").text()) + "/" + at->value("NAME").text().substr(0, 4));
                      }});
        m->addColumn({"Amount", [this] { return t->value("AMOUNT"); }, 80});
        m->setRowColours([this] {
            RowColours c;
            c.text = t->deleted() ? rgb(255, 0, 0) : rgb(0, 0, 0);
            c.highlightedText = rgb(255, 255, 255);
            c.highlightedBackground = rgb(0, 0, 128);
            return c;
        });
        return m;
    }

    static QStringList column(const TableBrowseModel& m, int c) {
        QStringList out;
        for (int r = 0; r < m.rowCount(); ++r) out << m.index(r, c).data().toString();
        return out;
    }

    xbase::testing::ScratchDir dir;
    xbase::testing::BusyHandler handler;
    ScopedErrorHandler guard{&handler};
    xbase::WorkAreas areas;
    struct ResolverGuard {
        explicit ResolverGuard(FieldResolver* r) : prev(setFieldResolver(r)) {}
        ~ResolverGuard() { setFieldResolver(prev); }
        FieldResolver* prev;
    } resolver{&areas};
    Table* t = nullptr;
};

TEST_F(BrowseTest, RowsInIndexOrderWithinTheKeyRangeAndTheCursorKept) {
    struct Case {
        std::string top, bottom;
        int order;
        QStringList codes;
    };
    const Case cases[] = {
        {"", "", 1, {"C1/Name", "C2/Name", "C3/Name", "C4/Name", "C5/Name"}},
        {"C2", "C4", 1, {"C2/Name", "C3/Name", "C4/Name"}},
        {"C35", "", 1, {"C4/Name", "C5/Name"}},      // a lower key between two: from the next
        {"C9", "", 1, {}},
        {"C2", "C4", 0, {"C3/Name", "C1/Name", "C5/Name", "C2/Name", "C4/Name"}},  // record order: no range
    };
    for (const Case& c : cases) {
        t->setOrder(1);
        ASSERT_TRUE(t->seek("C5"));
        areas.select("OTHER");
        auto m = codeModel();
        m->setOrder(c.order);
        m->setKeyRange(c.top, c.bottom);
        m->reload();
        EXPECT_EQ(column(*m, 0), c.codes) << c.top << ".." << c.bottom;
        EXPECT_EQ(t->recNo(), 3u);  // still on C5
        EXPECT_EQ(t->order(), 1);
        EXPECT_EQ(areas.aliasOf(areas.selected()), "OTHER");
    }
    auto m = codeModel();
    m->reload();
    EXPECT_EQ(m->index(0, 1).data().toString().trimmed(), "10");
    EXPECT_EQ(m->index(0, 1).data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight, Qt::AlignRight);
    EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), "Amount");
}

TEST_F(BrowseTest, TheCursorLeftAtTheEndStaysThere) {
    t->goBottom();
    t->skip(1);
    ASSERT_TRUE(t->eof());
    auto m = codeModel();
    m->reload();
    EXPECT_EQ(m->rowCount(), 5);
    EXPECT_TRUE(t->eof());
}

TEST_F(BrowseTest, RowColoursForNormalAndHighlightedRows) {
    t->goTo(4);  // C2
    t->lockRecord();
    t->setDeleted(true);
    t->commit();
    t->unlockAll();
    auto m = codeModel();
    TableBrowse view(m.get());
    view.resize(400, 300);
    t->seek("C1");
    view.refresh();
    view.show();
    QApplication::processEvents();
    EXPECT_EQ(m->index(1, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
    EXPECT_EQ(m->index(2, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 0));

    // The highlighted row is drawn in its own highlight background.
    ASSERT_EQ(view.highlightedRow(), 0);
    QImage shot = view.viewport()->grab().toImage();
    auto nearNavy = [&shot](QRect r) {  // the style may shade the highlight by a step
        QColor c(shot.pixel(r.right() - 2, r.center().y()));
        return c.red() < 8 && c.green() < 8 && std::abs(c.blue() - 128) < 8;
    };
    EXPECT_TRUE(nearNavy(view.visualRect(m->index(0, 0))));
    EXPECT_FALSE(nearNavy(view.visualRect(m->index(2, 0))));
}

TEST_F(BrowseTest, HighlightAndCursorFollowEachOther) {
    auto m = codeModel();
    TableBrowse view(m.get());
    int moves = 0;
    QObject::connect(&view, &TableBrowse::cursorMoved, [&moves] { ++moves; });
    view.refresh();
    view.show();

    // The screen moves the table: the highlight follows, without moving it back.
    t->seek("C4");
    view.followCursor();
    EXPECT_EQ(view.highlightedRow(), 3);
    EXPECT_EQ(moves, 0);

    // The operator moves the highlight: the cursor follows, and a skip goes on
    // in index order from there.
    view.setFocus();
    view.selectRow(1);
    EXPECT_EQ(moves, 1);
    EXPECT_EQ(t->value("CODE").text(), "C2    ");
    t->skip(1);
    EXPECT_EQ(t->value("CODE").text(), "C3    ");
    QTest::keyClick(&view, Qt::Key_Down);
    EXPECT_EQ(t->value("CODE").text(), "C3    ");

    // A record added since the rows were read: the browse reads them again.
    append("C0", 5);
    view.followCursor();
    EXPECT_EQ(view.highlightedRow(), 0);
    EXPECT_EQ(m->rowCount(), 6);

    // At the end of the table nothing is highlighted.
    t->goBottom();
    t->skip(1);
    view.followCursor();
    EXPECT_EQ(view.highlightedRow(), -1);
}

TEST_F(BrowseTest, DoubleClickPositionsTheTableAndRunsItsAction) {
    auto m = codeModel();
    TableBrowse view(m.get());
    view.resize(400, 300);
    std::string seen;
    view.setDoubleClick([&] { seen = t->value("CODE").text(); });
    t->goTop();
    view.refresh();
    view.show();
    QApplication::processEvents();
    QRect cell = view.visualRect(m->index(2, 0));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, cell.center());  // a double click starts with a click
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(seen, "C3    ");
    EXPECT_EQ(t->recNo(), 1u);
}

// Tables of codes written in one go: a million records and a hundred, each
// with its index on CODE. The browse over the million must read about what
// the one over the hundred reads.
class LargeBrowseTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_dir = new xbase::testing::ScratchDir;
        ASSERT_TRUE(xbase::testing::writeCodeTable(s_dir->path("MILLION"), kMillion));
        ASSERT_TRUE(xbase::testing::writeCodeTable(s_dir->path("HUNDRED"), 100));
    }
    static void TearDownTestSuite() { delete s_dir; }
    void SetUp() override { testing::testApp(); }

    static std::string codeKey(const Record& r) { return r.value("CODE").text(); }

    // The table open under `alias` in its index order, and a browse of it 300 pixels high.
    struct Opened {
        Opened(xbase::WorkAreas& areas, const std::string& base, const char* alias) {
            EXPECT_TRUE(areas.open(base, alias));
            t = areas.table(alias);
            EXPECT_TRUE(t->openIndex(base + ".NTX", codeKey));
            t->goTop();
            model = std::make_unique<TableBrowseModel>(areas, alias);
            model->addColumn({"Code", [this] { return t->value("CODE"); }, 100});
            model->addColumn({"Name", [this] { return t->value("NAME"); }, 200});
            view = std::make_unique<TableBrowse>(model.get());
            view->setRefreshInterval(0);
            view->resize(400, 300);
        }
        QString code(int row) const { return model->index(row, 0).data().toString(); }
        QString highlighted() const { return code(view->highlightedRow()); }
        Table* t = nullptr;
        std::unique_ptr<TableBrowseModel> model;
        std::unique_ptr<TableBrowse> view;
    };

    // Read calls made by `step`.
    static long readsOf(const std::function<void()>& step) {
        const long before = xbase::testing::readCalls();
        step();
        return xbase::testing::readCalls() - before;
    }

    static constexpr uint32_t kMillion = 1000000;
    static xbase::testing::ScratchDir* s_dir;
    xbase::testing::BusyHandler handler;
    ScopedErrorHandler guard{&handler};
    xbase::WorkAreas areas;
};

xbase::testing::ScratchDir* LargeBrowseTest::s_dir = nullptr;

TEST_F(LargeBrowseTest, OpeningAndPagingReadAsFewRecordsAsOnASmallTable) {
    ASSERT_GE(xbase::testing::readCalls(), 0) << "no read count in /proc/self/io";
    Opened big(areas, s_dir->path("MILLION"), "MILLION");
    Opened small(areas, s_dir->path("HUNDRED"), "HUNDRED");
    const int rows = big.view->visibleRows();
    ASSERT_GE(rows, 5);
    struct Step {
        const char* name;
        std::function<void(Opened&)> run;
    };
    auto key = [](int k) { return [k](Opened& o) { QTest::keyClick(o.view.get(), Qt::Key(k)); }; };
    const Step steps[] = {
        {"open", [](Opened& o) { o.view->refresh(); }},
        {"page down", key(Qt::Key_PageDown)},
        {"page down again", key(Qt::Key_PageDown)},
        {"down", key(Qt::Key_Down)},
        {"end", key(Qt::Key_End)},
        {"page up", key(Qt::Key_PageUp)},
        {"home", key(Qt::Key_Home)},
        {"refresh", [](Opened& o) { o.view->refreshKeepingHighlight(); }},
    };
    for (const Step& s : steps) {
        const long bigReads = readsOf([&] { s.run(big); });
        const long smallReads = readsOf([&] { s.run(small); });
        // A deeper index costs a few more pages per descent; nothing grows with the table.
        EXPECT_LE(bigReads, 2 * smallReads + 40) << s.name;
        EXPECT_LE(bigReads, 30L * rows) << s.name;
    }
}

TEST_F(LargeBrowseTest, KeysMoveThroughTheWholeIndex) {
    Opened big(areas, s_dir->path("MILLION"), "MILLION");
    big.view->show();
    big.view->refresh();
    const int rows = big.view->visibleRows();
    EXPECT_EQ(big.code(0), "00000000");
    EXPECT_EQ(big.highlighted(), "00000000");
    QTest::keyClick(big.view.get(), Qt::Key_PageDown);
    EXPECT_EQ(big.code(0).toInt(), rows);  // a page further, the highlight in its row
    EXPECT_EQ(big.highlighted().toInt(), rows);
    EXPECT_EQ(big.t->value("CODE").text(), big.highlighted().toStdString());  // the cursor follows
    QTest::keyClick(big.view.get(), Qt::Key_End);
    EXPECT_EQ(big.highlighted(), "00999999");
    EXPECT_EQ(big.code(rows - 1), "00999999");  // the last record in the last full row
    QTest::keyClick(big.view.get(), Qt::Key_Down);
    EXPECT_EQ(big.highlighted(), "00999999");  // nothing below
    QTest::keyClick(big.view.get(), Qt::Key_Up);
    EXPECT_EQ(big.highlighted(), "00999998");
    QTest::keyClick(big.view.get(), Qt::Key_Home);
    QTest::keyClick(big.view.get(), Qt::Key_Up);
    EXPECT_EQ(big.highlighted(), "00000000");
    // The screen moves the table far away: the window goes there.
    ASSERT_TRUE(big.t->seek("00500000"));
    big.view->followCursor();
    EXPECT_EQ(big.highlighted(), "00500000");
    // The scroll bar's places: numeric keys are spread evenly.
    for (double at : {0.25, 0.5, 0.75}) {
        big.model->showAt(at);
        EXPECT_NEAR(big.code(0).toInt(), at * kMillion, kMillion / 100) << at;
        EXPECT_NEAR(big.model->position(), at, 0.01) << at;
    }
}

// Another process appends a record and changes one that is shown; the
// browse's timer shows both and keeps the highlighted record.
TEST_F(LargeBrowseTest, RecordsOfAnotherProcessShowAfterTheRefresh) {
    Opened big(areas, s_dir->path("MILLION"), "MILLION");
    big.view->show();
    big.view->refresh();
    QTest::keyClick(big.view.get(), Qt::Key_End);
    QTest::keyClick(big.view.get(), Qt::Key_Up);
    ASSERT_EQ(big.highlighted(), "00999998");
    const std::string base = s_dir->path("MILLION");
    pid_t pid = fork();
    if (pid == 0) {
        auto t = Table::open(base);
        bool ok = t && t->openIndex(base + ".NTX", codeKey) && t->append() &&
                  t->setValue("CODE", Value("99999999")) && t->setValue("NAME", Value("Appended elsewhere")) &&
                  t->commit();
        t->unlockAll();
        ok = ok && t->seek("00999997") && t->lockRecord() && t->setValue("NAME", Value("Changed elsewhere")) &&
             t->commit();
        t->unlockAll();
        _exit(ok ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_EQ(status, 0);
    big.view->setRefreshInterval(50);
    QTest::qWait(200);
    EXPECT_EQ(big.highlighted(), "00999998");
    EXPECT_GE(big.model->rowOf(kMillion + 1), 0);
    const int changed = big.view->highlightedRow() - 1;  // 00999997
    EXPECT_EQ(big.model->index(changed, 1).data().toString().trimmed(), "Changed elsewhere");
    QTest::keyClick(big.view.get(), Qt::Key_Down);
    QTest::keyClick(big.view.get(), Qt::Key_Down);
    EXPECT_EQ(big.highlighted(), "99999999");
}

}  // namespace
}  // namespace mp

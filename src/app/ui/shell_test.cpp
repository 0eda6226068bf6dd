/*
 * Tests of the shell: the login dialog, the guards of every menu and button entry, the main
 * window's title, menu and message bar, the exit question and the layout at several screen sizes.
 * Each dialog is scripted with whenModal, registered before the call that opens it; a whenModal
 * nested inside a handler catches the box that handler's own click raises. Every test starts from
 * the UiSiteTest scratch site, whose users are SUP (123456, all rights '6') and OPR (111111, no
 * rights).
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolBar>
#include <QToolButton>
#include <set>

#include "app/startup.h"
#include "app/ui/main_window.h"
#include "app/ui/shell_dialogs.h"
#include "app/ui/test_site_ui.h"
#include "app/users/users.h"

namespace mp {
namespace {

using testing::answerBox;
using testing::typeInto;
using testing::u;

// Adds nothing to UiSiteTest; the fixture's font and users are used as they stand.
class Shell : public testing::UiSiteTest {};

// AUTHCHK's refusal, compared as the "title|text" string that answerBox returns.
const QString kRefusedTitle = u("  ส่วนการกำหนดอำนาจ");
const QString kRefused = u("คุณไม่มีอำนาจที่จะใช้คำสั่งนี้");

TEST_F(Shell, WrongPasswordKeepsTheLoginThenALowerCaseCodeLogsIn) {
    QString refusal;
    testing::whenModal([&](QWidget* login) {
        // Typed in lower case; the assertion further down expects the stored user code to be SUP.
        typeInto(login, "code", "sup");
        typeInto(login, "password", "999999");
        // Registered before the first OK below, so it catches the refusal that OK raises;
        // answerBox closes the box, and only then is the right password typed and confirmed.
        testing::whenModal([&](QWidget* box) {
            refusal = answerBox(box);
            // the dialog stands for another try
            typeInto(login, "password", "123456");
            testing::clickButton(login, qs(T(shelltext::kOk)));
        });
        testing::clickButton(login, qs(T(shelltext::kOk)));
    });
    EXPECT_TRUE(runLogin(nullptr, font, {}));
    EXPECT_TRUE(refusal.startsWith(qs(T(shelltext::kLoginRefusedTitle)) + "|"));
    EXPECT_TRUE(refusal.contains(qs(T(shelltext::kLoginRefused))));
    EXPECT_EQ(settings().CUSER, "SUP");
    // The fixture's rights string for SUP, 42 copies of '6', copied into the settings by the
    // login.
    EXPECT_EQ(settings().CTRUSTEE, std::string(42, '6'));
    EXPECT_EQ(workAreas().table("USERLIST"), nullptr);  // closed again
}

TEST_F(Shell, CancelledLoginLogsNobodyInAndClosesTheTables) {
    // The three ways of leaving the login without confirming it; each must give the same result.
    const std::function<void(QWidget*)> closers[] = {
        [](QWidget* w) { testing::clickButton(w, qs(T(shelltext::kCancel))); },
        [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); },
        [](QWidget* w) { w->close(); },  // the close box
    };
    for (const auto& close : closers) {
        // UNIT is opened on each round so the test can see that a refused login closes it.
        ASSERT_TRUE(openTable(*findTable("UNIT")));
        testing::whenModal([&](QWidget* login) {
            typeInto(login, "code", "sup");
            typeInto(login, "password", "123456");  // typed, never confirmed
            close(login);
        });
        // False even though the typed code and password are correct, because OK was never pressed.
        EXPECT_FALSE(runLogin(nullptr, font, {}));
        EXPECT_TRUE(settings().CUSER.empty());
        EXPECT_EQ(workAreas().table("UNIT"), nullptr);
    }
}

TEST_F(Shell, WithoutAUsersTableOpensMessageIsFollowedByTheRefusal) {
    workAreas().closeAll();
    // Deleting USERLIST's table file makes the login's attempt to open it fail; std::remove
    // returns 0 on success.
    ASSERT_EQ(std::remove((tableBase(*findTable("USERLIST")) + ".DBF").c_str()), 0);
    std::vector<QString> boxes;
    testing::whenModal([&](QWidget* login) {
        typeInto(login, "code", "sup");
        typeInto(login, "password", "123456");
        testing::whenModal([&](QWidget* box) {  // the table cannot be opened
            boxes.push_back(box->windowTitle());
            testing::whenModal([&](QWidget* box2) {  // then the refusal
                boxes.push_back(answerBox(box2));
                // Cancelling the login ends runLogin's exec() once both boxes have been answered.
                testing::clickButton(login, qs(T(shelltext::kCancel)));
            });
            // Answering the open-file box lets the refusal follow, which the handler registered
            // just above catches.
            testing::clickButton(box, QString::fromUtf8(kBoxOk));
        });
        testing::clickButton(login, qs(T(shelltext::kOk)));
    });
    EXPECT_FALSE(runLogin(nullptr, font, {}));
    ASSERT_EQ(boxes.size(), 2u);
    // The open-file box is recorded by its title only.
    EXPECT_EQ(boxes[0], u("ส่วนการเปิดแฟ้ม"));
    EXPECT_TRUE(boxes[1].contains(qs(T(shelltext::kLoginRefused))));
}

// A user with level 0 everywhere, logged in through USERCHK: the device test,
// calculator, text editor, printer set-up and exit run; every other entry of
// the menu and the bar shows AUTHCHK's refusal and runs nothing.
TEST_F(Shell, LevelZeroUserIsRefusedEverywhereButTheOpenEntries) {
    // OPR has no rights, so only the unguarded entries may run.
    ASSERT_TRUE(USERCHK("opr", "111111"));
    MainWindow window(font);
    std::vector<Fn> ran;
    // A recorder for every Fn from the first to Exit, which relies on Exit being the last
    // enumerator.
    for (int f = 0; f <= static_cast<int>(Fn::Exit); ++f)
        window.setFunction(static_cast<Fn>(f), [&ran, f] { ran.push_back(static_cast<Fn>(f)); });

    std::vector<const ShellEntry*> leaves;
    // Collects only the entries that run something: an entry with children is recursed into, a
    // separator is skipped.
    std::function<void(const std::vector<ShellEntry>&)> collect = [&](const std::vector<ShellEntry>& es) {
        for (const ShellEntry& e : es) {
            if (!e.children.empty()) collect(e.children);
            else if (std::string(e.caption) != "-") leaves.push_back(&e);
        }
    };
    collect(menuEntries());
    collect(buttonEntries());
    EXPECT_EQ(leaves.size(), 37u);  // 27 menu entries (the accuracy entry among them), 10 buttons

    const std::set<Fn> open = {Fn::DeviceTest, Fn::Calculator, Fn::TextEditor, Fn::Printer, Fn::Exit};
    for (const ShellEntry* e : leaves) {
        ran.clear();
        bool isOpen = open.count(e->fn) > 0;
        QString refusal;
        // A box handler is set only for guarded entries; an unguarded entry must run its function
        // without any box.
        if (!isOpen) testing::whenModal([&](QWidget* box) { refusal = answerBox(box); });
        window.activate(*e);
        if (isOpen) {
            // The entry's own function ran, exactly once.
            EXPECT_EQ(ran, std::vector<Fn>{e->fn}) << e->caption;
        } else {
            EXPECT_TRUE(ran.empty()) << e->caption;
            EXPECT_EQ(refusal, kRefusedTitle + "|" + kRefused) << e->caption;
        }
    }
}

// The levels the entries ask for: a user with level 1 everywhere opens the
// level-1 entries and is refused the level-3 ones (backup, purge, restore).
TEST_F(Shell, EntriesAskForTheirLevel) {
    // Fourteen '1's give level 1 in each area.
    addUser("LOW", "Low", "222222", std::string(14, '1'));
    ASSERT_TRUE(USERCHK("LOW", "222222"));
    MainWindow window(font);
    std::vector<Fn> ran;
    for (Fn f : {Fn::Production, Fn::BackupProduction, Fn::Purge})
        window.setFunction(f, [&ran, f] { ran.push_back(f); });
    // The first button is expected to run Production, which level 1 allows.
    window.activate(buttonEntries()[0]);
    // The fourth child of the fifth menu title; the assertion below makes sure it is the purge
    // entry.
    const ShellEntry& purge = menuEntries()[4].children[3];
    ASSERT_EQ(purge.fn, Fn::Purge);
    QString refusal;
    testing::whenModal([&](QWidget* box) { refusal = answerBox(box); });
    window.activate(purge);
    // Only Production ran: the purge was refused, and BackupProduction was registered but never
    // activated.
    EXPECT_EQ(ran, std::vector<Fn>{Fn::Production});
    EXPECT_TRUE(refusal.contains(kRefused));
}

// No function is registered, so activating an entry shows the short box instead.
TEST_F(Shell, FunctionNotYetThereSaysSoInAShortBox) {
    ASSERT_TRUE(USERCHK("SUP", "123456"));
    MainWindow window(font);
    QString title;
    testing::whenModal([&](QWidget* box) {
        title = box->windowTitle();
        testing::clickButton(box, QString::fromUtf8(kBoxOk));
    });
    window.activate(buttonEntries()[2]);  // reports
    EXPECT_EQ(title, u("  ส่วนจัดทำรายงานต่างๆ"));
}

// Default settings only: no user is logged in for these checks.
TEST_F(Shell, WindowShowsTitleMenuAndRestingMessage) {
    MainWindow window(font);
    EXPECT_EQ(window.windowTitle(), u("  โปรแกรมควบคุมการผสม สำหรับ บริษัท ทาริโน จำกัด"));
    QStringList captions;
    for (QAction* a : window.menuBar()->actions()) captions << a->text();
    EXPECT_EQ(captions.size(), 7);
    EXPECT_EQ(captions.front(), u("บันทึกการทำงาน"));
    EXPECT_EQ(captions.back(), u("ออกจากโปรแกรม"));
    EXPECT_TRUE(window.messageLabel()->text().startsWith(u("บริษัท ทาริโน จำกัด")));
    // The window colour comes from the settings' colours.
    EXPECT_EQ(window.palette().color(QPalette::Window), QColor(250, 250, 255));
}

// The pointer on a menu entry or a button shows its message text in the
// message bar; leaving it brings back the resting text.
TEST_F(Shell, HoverShowsEachEntrysMessageTextInTheMessageBar) {
    // Shown, so status-tip events reach the window.
    MainWindow window(font);
    window.show();
    QStringList expected, hovered;
    // The expected texts, in the same depth-first order that hover walks the actions below: menu
    // titles before their children, then the buttons.
    std::function<void(const std::vector<ShellEntry>&)> messages = [&](const std::vector<ShellEntry>& es) {
        for (const ShellEntry& e : es) {
            if (std::string(e.caption) == "-") continue;
            expected << u(e.message);
            messages(e.children);
        }
    };
    messages(menuEntries());
    messages(buttonEntries());
    std::function<void(const QList<QAction*>&)> hover = [&](const QList<QAction*>& actions) {
        for (QAction* a : actions) {
            if (a->isSeparator()) continue;
            // showStatusText sends a status-tip event, and the window is expected to show the
            // message in the status bar.
            a->showStatusText(&window);
            hovered << window.statusBar()->currentMessage();
            if (a->menu()) hover(a->menu()->actions());
        }
    };
    hover(window.menuBar()->actions());
    QToolBar* bar = window.findChild<QToolBar*>();
    ASSERT_NE(bar, nullptr);
    hover(bar->actions());
    EXPECT_EQ(hovered, expected);
    // An empty status tip stands for the pointer leaving: the bar is cleared and the message label
    // shows the resting text again.
    QStatusTipEvent leave{QString()};
    QApplication::sendEvent(&window, &leave);
    EXPECT_TRUE(window.statusBar()->currentMessage().isEmpty());
    EXPECT_EQ(window.messageLabel()->text(), window.restingMessage());
    EXPECT_TRUE(window.messageLabel()->isVisible());
}

// Cancel leaves the tables open and the settings and the user as they were;
// the exit button asks too, and OK closes the window and every table.
TEST_F(Shell, CancellingTheExitLeavesEverythingAsItWas) {
    ASSERT_TRUE(USERCHK("SUP", "123456"));
    ASSERT_TRUE(openTable(*findTable("UNIT")));
    ASSERT_TRUE(openTable(*findTable("COMPANY")));
    const int area = workAreas().selected();
    // A copy of the settings before the exit is cancelled, to compare against afterwards.
    Settings before = settings();
    MainWindow window(font);
    window.show();
    // Answers the FINISH question that close() raises with Cancel.
    testing::whenModal([](QWidget* w) { testing::clickButton(w, qs(T(shelltext::kCancel))); });
    // close() returns false because closeEvent refuses the close after Cancel.
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(settings().CUSER, before.CUSER);
    EXPECT_EQ(settings().CTRUSTEE, before.CTRUSTEE);
    EXPECT_EQ(settings().CHLINE, before.CHLINE);
    EXPECT_EQ(settings().CDRV1, before.CDRV1);
    EXPECT_NE(workAreas().table("UNIT"), nullptr);
    EXPECT_NE(workAreas().table("COMPANY"), nullptr);
    EXPECT_EQ(workAreas().selected(), area);
    EXPECT_EQ(window.messageLabel()->text(), window.restingMessage());

    QString question;
    testing::whenModal([&](QWidget* w) {
        question = testing::labelsOf(w);
        testing::clickButton(w, qs(T(shelltext::kOk)));
    });
    // The last button is the exit entry: it asks FINISH again, and this time OK closes the window
    // and every table.
    window.activate(buttonEntries().back());
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(question.contains(qs(T(shelltext::kFinishQuestion))));
    EXPECT_EQ(workAreas().table("UNIT"), nullptr);
    EXPECT_EQ(workAreas().table("COMPANY"), nullptr);
}

// Pointing at a menu title shows its message; leaving the bar, or closing
// the menu, brings back the resting text.
TEST_F(Shell, RestingTextComesBackAfterAMenuTitle) {
    MainWindow window(font);
    window.resize(1024, 768);
    window.show();
    // The fourth menu title, the one for the code tables.
    QAction* codes = window.menuBar()->actions().at(3);
    codes->showStatusText(window.menuBar());
    EXPECT_EQ(window.statusBar()->currentMessage(), u("ส่วนกำหนดรหัสข้อมูลต่างๆ"));
    QEvent leave(QEvent::Leave);
    // A Leave event on the menu bar must clear the title's message.
    QApplication::sendEvent(window.menuBar(), &leave);
    EXPECT_TRUE(window.statusBar()->currentMessage().isEmpty());
    codes->menu()->actions().front()->showStatusText(window.menuBar());
    // Invoked directly, as if the menu were closing, to check that hiding a submenu also clears
    // the message.
    QMetaObject::invokeMethod(codes->menu(), "aboutToHide");
    EXPECT_TRUE(window.statusBar()->currentMessage().isEmpty());
}

// At the sizes of the plant's screens the welcome display stands inside the
// space between the bars with its red credit line, every menu title is on the
// bar, and the resting text and a long company name are never cut at both ends.
TEST_F(Shell, WelcomeDisplayAndTextsFitAtEveryScreenSize) {
    // A company name far longer than the bar, so it must be elided.
    settings().CHLINE = T("บริษัท ผลิตคอนกรีตผสมเสร็จและวัสดุก่อสร้างครบวงจร ภาคตะวันออกเฉียงเหนือ จำกัด (มหาชน) สาขาที่ 2 ") +
                       T("โรงงานผสมคอนกรีตแห่งที่สามของบริษัทในเขตอุตสาหกรรมริมถนนมิตรภาพ");
    for (QSize size : {QSize(1024, 768), QSize(1280, 1024), QSize(1920, 1080)}) {
        MainWindow window(font);
        window.resize(size);
        window.show();
        // Gives the resize and layout events time to be handled before measuring.
        QTest::qWait(50);
        QWidget* space = window.centralWidget();
        const QRect room(QPoint(0, 0), space->size());
        for (QLabel* l : space->findChildren<QLabel*>()) {
            // Every label of the central widget must lie wholly inside it, and have some height.
            EXPECT_TRUE(room.contains(l->geometry())) << size.width() << " " << l->geometry().top();
            EXPECT_GT(l->height(), 0);
        }
        // The credit is taken as the last QLabel child and the company as the first, following the
        // order in which they were made.
        auto* credit = space->findChildren<QLabel*>().back();
        EXPECT_TRUE(credit->text().startsWith(u("พัฒนาโดย:"))) << size.width();
        EXPECT_EQ(window.messageLabel()->text(), window.restingMessage()) << size.width();
        EXPECT_LE(QFontMetrics(window.messageLabel()->font()).horizontalAdvance(window.restingMessage()),
                  window.messageLabel()->contentsRect().width()) << size.width();
        auto* company = space->findChildren<QLabel*>().front();
        EXPECT_TRUE(company->text().startsWith(u("บริษัท ผลิตคอนกรีต"))) << size.width();
        EXPECT_TRUE(company->text().endsWith(QChar(0x2026))) << size.width();  // cut at its end only
        EXPECT_LE(QFontMetrics(company->font()).horizontalAdvance(company->text()), company->contentsRect().width());
        // The menu bar shows an extension button when its titles do not fit; no button, or a
        // hidden one, means every title is on the bar.
        auto* overflow = window.menuBar()->findChild<QToolButton*>();
        EXPECT_TRUE(!overflow || !overflow->isVisible()) << size.width();
    }
}
}  // namespace
}  // namespace mp

/*
 * Builds the main window of the operator program: a menu bar and a button bar, both driven by
 * static ShellEntry tables, a status bar with a message, the lock keys, the date and a clock, and
 * a scaled welcome display. Every menu item and button goes through activate(), which checks the
 * entry's guard with AUTHCHK and then runs the function that setFunction registered for the
 * entry's Fn. Entries with no registered function get a not-ready message instead. The window
 * installs itself as an event filter on the whole application to track lock keys and restore the
 * resting message. Resizes refit the menu bar's font and, after the layout has run, re-place the
 * welcome display. Closing is allowed only once runFinish confirms it.
 */
#include "app/ui/main_window.h"

#include <QApplication>
#include <QFontMetrics>
#include <QCloseEvent>
#include <QDate>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QStatusBar>
#include <QTime>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "settings/settings.h"
#include "app/ui/shell_dialogs.h"
#include "app/ui/user_dialogs.h"
#include "app/users/users.h"
#include "platform/qtkit/colour.h"
#include "platform/qtkit/desktop.h"
#include "platform/qtkit/lock_keys.h"
#include "platform/qtkit/messages.h"
#include "platform/qtkit/text.h"
#include "platform/qtkit/widgets.h"
#include "platform/runtime/cp874.h"

namespace mp {

// Drawn onto the welcome picture by the after-paint hook set up in buildWelcome.
const char* const kUpdateStamp = "UPDATE:17/09/2016";

namespace {

// Used for every fixed caption: the text goes through T, then qs turns it into a QString.
QString q(const char* utf8) { return qs(T(utf8)); }

const char* const kTitle = "  โปรแกรมควบคุมการผสม สำหรับ ";
const char* const kResting = "บริษัท ทาริโน จำกัด  โทร. 0-2000-0000  แฟกซ์ 0-2000-0001";
const char* const kCredit = "พัฒนาโดย: ทีมงานโปรแกรมควบคุมการผสม";
// The company line starts 25 above the picture's top reference and the credit line ends 540 below
// it, a span of 565. These sizes are what placeWelcome scales down from.
constexpr double kWelcomeHeight = 570;  // name, picture and credit line with the margins of the layout
constexpr double kWelcomeWidth = 720;
const char* const kNotReady = "ส่วนนี้ยังไม่พร้อมใช้งานในโปรแกรมรุ่นนี้";

}  // namespace

// The menu tree: an entry with children becomes a submenu, a caption of "-" becomes a separator,
// and only leaf entries are connected to activate(). The Fn::Exit on submenu heads and separators
// is therefore never run. The vector is a function-local static because the connected lambdas hold
// references to its elements, which must live as long as the window.
const std::vector<ShellEntry>& menuEntries() {
    static const std::vector<ShellEntry> entries = {
        {"บันทึกการทำงาน", "ส่วนบันทึกข้อมูลและสั่งการทำงาน", nullptr, rights::kProductionScreen, Fn::Production, {}},
        {"ทดสอบ", "ส่วนทดสอบการควบคุม", nullptr, rights::kNone, Fn::DeviceTest, {}},
        {"รายงาน", "ส่วนการทำรายงานต่างๆ", nullptr, rights::kNone, Fn::Exit, {
            {"รายงาน", "ส่วนการทำรายงานต่างๆ", nullptr, rights::kReports, Fn::Reports, {}},
            {"-", "", nullptr, rights::kNone, Fn::Exit, {}},
            {"ความแม่นยำการชั่ง", "ส่วนความแม่นยำการชั่งวัตถุดิบ", nullptr, rights::kReports, Fn::Accuracy, {}},
        }},
        {"ตารางรหัส", "ส่วนกำหนดรหัสข้อมูลต่างๆ", nullptr, rights::kNone, Fn::Exit, {
            {"รหัสบริษัท", "ส่วนกำหนดตารางรหัสบริษัท", nullptr, rights::codeTable(1, rights::CodeAction::Open), Fn::CodeCompany, {}},
            {"-", "", nullptr, rights::kNone, Fn::Exit, {}},
            {"รหัสวัตถุดิบ", "ส่วนกำหนดตารางรหัสวัตถุดิบ", nullptr, rights::codeTable(2, rights::CodeAction::Open), Fn::CodeRawMaterial, {}},
            {"-", "", nullptr, rights::kNone, Fn::Exit, {}},
            {"รหัสสูตรการผสม", "ส่วนกำหนดตารางรหัสสูตรการผสม", nullptr, rights::codeTable(3, rights::CodeAction::Open), Fn::CodeFormula, {}},
            {"-", "", nullptr, rights::kNone, Fn::Exit, {}},
            {"รหัสหน่วยนับ", "ส่วนกำหนดตารางรหัสหน่วยนับ", nullptr, rights::codeTable(6, rights::CodeAction::Open), Fn::CodeUnit, {}},
            {"-", "", nullptr, rights::kNone, Fn::Exit, {}},
            {"รหัสผู้ใช้โปรแกรม", "ส่วนกำหนดตารางรหัสผู้ใช้โปรแกรม", nullptr, rights::codeTable(4, rights::CodeAction::Open), Fn::CodeUser, {}},
            {"-", "", nullptr, rights::kNone, Fn::Exit, {}},
            {"รหัสรายงาน", "ส่วนกำหนดตารางรหัสรายงาน", nullptr, rights::codeTable(5, rights::CodeAction::Open), Fn::CodeReport, {}},
        }},
        {"จัดการแฟ้มข้อมูล", "ส่วนจัดการระบบแฟ้มข้อมูล", nullptr, rights::kNone, Fn::Exit, {
            {"บำรุงรักษาแฟ้มข้อมูล", "ส่วนบำรุงรักษาแฟ้มข้อมูล", nullptr, rights::kReindex, Fn::Reindex, {}},
            {"-", "", nullptr, rights::kNone, Fn::Exit, {}},
            {"ทำสำเนาข้อมูล", "ส่วนการทำสำเนาแฟ้มข้อมูล", nullptr, rights::kNone, Fn::Exit, {
                {"ข้อมูลการทำงาน", "ทำสำเนาแฟ้มข้อมูลบันทึกการทำงาน", nullptr, rights::kBackup, Fn::BackupProduction, {}},
                {"-", "", nullptr, rights::kNone, Fn::Exit, {}},
                {"สำเนาข้อมูลตารางรหัส", "ส่วนการทำสำเนาแฟ้มข้อมูลตารางรหัสต่างๆ", nullptr, rights::kBackup, Fn::BackupCodes, {}},
            }},
            {"ลบข้อมูลการทำงาน", "ทำการลบข้อมูลบันทึกการทำงาน", nullptr, rights::kPurge, Fn::Purge, {}},
            {"อ่านข้อมูลกลับ", "ส่วนการอ่านข้อมูลการทำงานจากสำเนา", nullptr, rights::kNone, Fn::Exit, {
                {"อ่านข้อมูลการทำงาน", "ทำการอ่านข้อมูลบันทึกการทำงาน", nullptr, rights::kRestore, Fn::RestoreProduction, {}},
                {"-", "", nullptr, rights::kNone, Fn::Exit, {}},
                {"อ่านข้อมูลตารางรหัส", "ส่วนการอ่านแฟ้มข้อมูลตารางรหัสต่างๆ", nullptr, rights::kRestore, Fn::RestoreCodes, {}},
            }},
        }},
        {"กำหนดค่าระบบ", "ส่วนการกำหนดและตั้งค่าตัวแปรต่างๆ", nullptr, rights::kNone, Fn::Exit, {
            {"วันที่/เวลา", "ส่วนกำหนดค่าวันที่และเวลาของระบบ", nullptr, rights::kDateTime, Fn::DateTime, {}},
            {"-", "", nullptr, rights::kNone, Fn::Exit, {}},
            {"กำหนดค่าระบบ", "ส่วนกำหนดค่าตัวแปรของระบบ", nullptr, rights::kSettings, Fn::Settings, {}},
            {"-", "", nullptr, rights::kNone, Fn::Exit, {}},
            {"เครื่องพิมพ์", "ส่วนการตั้งค่าเครื่องพิมพ์", nullptr, rights::kNone, Fn::Printer, {}},
            {"-", "", nullptr, rights::kNone, Fn::Exit, {}},
            {"อักษรรายงาน 1", "ส่วนกำหนดรูปแบบอักษรข้อมูลรายงาน", nullptr, rights::kFonts, Fn::Font1, {}},
            {"อักษรรายงาน 2", "ส่วนกำหนดรูปแบบอักษรกลุ่มรายงาน", nullptr, rights::kFonts, Fn::Font2, {}},
            {"อักษรรายงาน 3", "ส่วนกำหนดรูปแบบอักษรหัวรายงาน", nullptr, rights::kFonts, Fn::Font3, {}},
            {"-", "", nullptr, rights::kNone, Fn::Exit, {}},
            {"อักษรเอกสาร 1", "ส่วนกำหนดรูปแบบอักษรเอกสาร #1", nullptr, rights::kFonts, Fn::Font4, {}},
            {"อักษรเอกสาร 2", "ส่วนกำหนดรูปแบบอักษรเอกสาร #2", nullptr, rights::kFonts, Fn::Font5, {}},
            {"อักษรเอกสาร 3", "ส่วนกำหนดรูปแบบอักษรเอกสาร #3", nullptr, rights::kFonts, Fn::Font6, {}},
            {"-", "", nullptr, rights::kNone, Fn::Exit, {}},
            {"NotePad", "ส่วนเรียกใช้ Text editor", nullptr, rights::kNone, Fn::TextEditor, {}},
        }},
        {"ออกจากโปรแกรม", "เสร็จการทำงานและออกจากโปรแกรม", nullptr, rights::kNone, Fn::Exit, {}},
    };
    return entries;
}

// For buttons the caption field holds the picture's file name, and the third field is the tooltip.
// The vector is static for the same reason as menuEntries: the lambdas capture its elements by
// reference.
const std::vector<ShellEntry>& buttonEntries() {
    static const std::vector<ShellEntry> entries = {
        {"Process.bmp", "ส่วนบันทึกข้อมูลการทำงาน", "บันทึกการทำงาน", rights::kProductionScreen, Fn::Production, {}},
        {"Control.bmp", "ส่วนทดสอบการควบคุม", "ทดสอบ", rights::kNone, Fn::DeviceTest, {}},
        {"Report.bmp", "ส่วนจัดทำรายงานต่างๆ", "รายงาน", rights::kReports, Fn::Reports, {}},
        {"index.bmp", "ส่วนซ่อมบำรุงรักษาแฟ้มข้อมูล", "บำรุงรักษา", rights::kReindex, Fn::Reindex, {}},
        {"clock.bmp", "ส่วนกำหนดวันที่และเวลาของระบบ", "ตั้งวันและเวลา", rights::kDateTime, Fn::DateTime, {}},
        {"varia.bmp", "ส่วนกำหนดค่าตัวแปรของระบบ", "ตั้งค่าตัวแปร", rights::kSettings, Fn::Settings, {}},
        {"Calc.bmp", "เรียกใช้เครื่องคิดเลข", "เครื่องคิดเลข", rights::kNone, Fn::Calculator, {}},
        {"printer.bmp", "กำหนดและตั้งค่าเครื่องพิมพ์", "ตั้งค่าเครื่องพิมพ์", rights::kNone, Fn::Printer, {}},
        {"note.bmp", "เรียกใช้ Text Editor", "Notepad", rights::kNone, Fn::TextEditor, {}},
        {"exit.bmp", "เสร็จการทำงานและออกจากโปรแกรม", "ออกจากโปรแกรม", rights::kNone, Fn::Exit, {}},
    };
    return entries;
}

// Default functions are set first, and main then adds or replaces entries through setFunction. The
// bars are built before the welcome display is placed. readLocks comes last, after the filter is
// installed, so the marks start from the keyboard's real state.
MainWindow::MainWindow(const QFont& font) : m_font(font) {
    setWindowTitle(q(kTitle) + qs(settings().CHLINE));
    setFont(font);
    QPalette pal = palette();
    // CCOLOR is a packed colour number held as a double, converted to a QColor through
    // Colour::fromValue.
    pal.setColor(QPalette::Window, toQColor(Colour::fromValue(static_cast<long>(settings().CCOLOR))));
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);
    // close() goes through closeEvent, so leaving from the menu or the button also asks for
    // confirmation.
    m_functions[Fn::Exit] = [this] { close(); };
    m_functions[Fn::Calculator] = [this] {
        if (!startProgram(findCalculator()))
            messageBox(this, MessageKind::Alert, T("ไม่พบโปรแกรมเครื่องคิดเลขในเครื่องนี้"), T("เรียกใช้เครื่องคิดเลข"));
    };
    m_functions[Fn::TextEditor] = [this] {
        if (!startProgram(findTextEditor()))
            messageBox(this, MessageKind::Alert, T("ไม่พบโปรแกรม Text Editor ในเครื่องนี้"), T("เรียกใช้ Text Editor"));
    };
    m_functions[Fn::Printer] = [this] {
        QPrinter printer;
        QPrintDialog dialog(&printer, this);
        dialog.exec();
    };
    buildMenu();
    buildButtonBar();
    buildMessageBar();
    buildWelcome();
    qApp->installEventFilter(this);
    readLocks();
}

// Replaces any function already set for fn, the constructor's defaults included.
void MainWindow::setFunction(Fn fn, std::function<void()> run) { m_functions[fn] = std::move(run); }

void MainWindow::activate(const ShellEntry& entry) {
    // When AUTHCHK refuses the entry's guard, nothing runs.
    if (!AUTHCHK(entry.guard)) return;
    run(entry.fn, entry.message);
}

void MainWindow::run(Fn fn, const char* message) {
    auto it = m_functions.find(fn);
    // An Fn that was never registered, or one registered with an empty std::function, falls
    // through to the not-ready box. That box is titled with the entry's message after two spaces.
    if (it != m_functions.end() && it->second) {
        it->second();
        return;
    }
    messageBox(this, MessageKind::Information, T(kNotReady), T("  ") + T(message));
}

QString MainWindow::restingMessage() const { return q(kResting); }

void MainWindow::buildMenu() {
    menuBar()->setFont(m_font);
    for (const ShellEntry& e : menuEntries()) {
        if (e.children.empty()) {
            // Only three top-level entries are leaves (production, test and exit): they become
            // actions directly on the bar.
            QAction* a = menuBar()->addAction(q(e.caption));
            a->setStatusTip(q(e.message));
            connect(a, &QAction::triggered, this, [this, &e] { activate(e); });
            continue;
        }
        QMenu* menu = menuBar()->addMenu(q(e.caption));
        menu->menuAction()->setStatusTip(q(e.message));
        addMenuEntries(menu, e.children);
    }
}

void MainWindow::addMenuEntries(QMenu* menu, const std::vector<ShellEntry>& entries) {
    menu->setFont(m_font);
    for (const ShellEntry& e : entries) {
        // The caption is a const char*, so it is compared as a std::string; comparing the pointers
        // would not find the separators.
        if (std::string(e.caption) == "-") {
            menu->addSeparator();
        } else if (!e.children.empty()) {
            QMenu* sub = menu->addMenu(q(e.caption));
            sub->menuAction()->setStatusTip(q(e.message));
            addMenuEntries(sub, e.children);
        } else {
            QAction* a = menu->addAction(q(e.caption));
            a->setStatusTip(q(e.message));
            connect(a, &QAction::triggered, this, [this, &e] { activate(e); });
        }
    }
    // Room for the longest caption: Thai marks make the menu's own measure fall short.
    int widest = 0;
    // Measured with the window's font, since the menu's own width falls short for Thai text.
    for (QAction* a : menu->actions()) widest = std::max(widest, QFontMetrics(m_font).horizontalAdvance(a->text()));
    // Leaves a margin of four times the font's pixel size beside the widest caption.
    menu->setMinimumWidth(widest + 4 * m_font.pixelSize());
    // A closed menu leaves the resting text, not its last entry's message.
    connect(menu, &QMenu::aboutToHide, this, [this] { statusBar()->clearMessage(); });
}

void MainWindow::buildButtonBar() {
    QToolBar* bar = addToolBar(QStringLiteral("buttons"));
    bar->setMovable(false);
    bar->setIconSize(QSize(48, 48));
    bar->setCursor(handCursor());
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (const ShellEntry& e : buttonEntries()) {
        // Puts a separator before every button but the first, so the ten buttons get nine
        // separators.
        if (bar->actions().size() > 0) bar->addSeparator();  // each button starts a group
        QAction* a = bar->addAction(QIcon(loadPicture(e.caption, QSize(48, 48))), q(e.tooltip));
        a->setToolTip(q(e.tooltip));
        a->setStatusTip(q(e.message));
        // The object name is the picture's file name.
        a->setObjectName(QString::fromLatin1(e.caption));
        connect(a, &QAction::triggered, this, [this, &e] { activate(e); });
        // With auto-raise off, the button's frame is drawn at all times, not only under the mouse.
        if (auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(a))) b->setAutoRaise(false);
    }
}

void MainWindow::buildMessageBar() {
    QStatusBar* bar = statusBar();
    bar->setFont(m_font);
    m_message = new QLabel(restingMessage(), bar);
    m_message->setAlignment(Qt::AlignCenter);
    // The message label takes stretch 1 and fills the bar; the three permanent panels stay at the
    // right.
    bar->addWidget(m_message, 1);
    m_locks = new QLabel(bar);
    m_date = new QLabel(bar);
    m_clock = new QLabel(bar);
    for (QLabel* l : {m_locks, m_date, m_clock}) {
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        bar->addPermanentWidget(l);
    }
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &MainWindow::tick);
    timer->start(1000);
    // An immediate tick fills the panels, so they are not blank for the timer's first second.
    tick();
}

void MainWindow::tick() {
    m_clock->setText(QTime::currentTime().toString(QStringLiteral("hh:mm:ss")));
    m_date->setText(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    QStringList keys;
    // Each off mark is as many spaces as its word (4, 3 and 4), so the panel keeps one width
    // whatever the keys' states.
    keys << (m_capsLock ? "CAPS" : "    ") << (m_numLock ? "NUM" : "   ") << (m_scrollLock ? "SCRL" : "    ");
    m_locks->setText(keys.join(' '));
}

// The lock keys as the keyboard's lights show them, read from the window
// system at start, whenever the window becomes active and after each lock
// key; where it cannot be asked, each press seen turns its mark on or off.
void MainWindow::readLocks() {
    // When the window system cannot be asked, the marks keep their current values, which
    // noteLockKey toggles.
    if (std::optional<LockKeys> locks = readLockKeys()) {
        m_capsLock = locks->capsLock;
        m_numLock = locks->numLock;
        m_scrollLock = locks->scrollLock;
    }
    tick();
}

void MainWindow::noteLockKey(int key) {
    switch (key) {
    // Each press first toggles the mark, which is all that happens where the state cannot be read.
    case Qt::Key_CapsLock: m_capsLock = !m_capsLock; break;
    case Qt::Key_NumLock: m_numLock = !m_numLock; break;
    case Qt::Key_ScrollLock: m_scrollLock = !m_scrollLock; break;
    default: return;
    }
    tick();
    // 100 ms later, the real state overwrites the toggled guess wherever it can be read.
    QTimer::singleShot(100, this, &MainWindow::readLocks);  // the lights change after the press
}

bool MainWindow::eventFilter(QObject* watched, QEvent* e) {
    switch (e->type()) {
    // Because the filter sits on qApp, key presses to any widget of the program reach here.
    case QEvent::KeyPress: noteLockKey(static_cast<QKeyEvent*>(e)->key()); break;
    case QEvent::WindowActivate:
        // WindowActivate reaches many objects through the application filter; only the main
        // window's own activation rereads the keys.
        if (watched == this) readLocks();
        break;
    case QEvent::Leave:  // off the menu titles: the resting text again
        if (watched == menuBar()) statusBar()->clearMessage();
        break;
    default: break;
    }
    // The base class decides, so this filter itself never consumes an event.
    return QMainWindow::eventFilter(watched, e);
}

void MainWindow::buildWelcome() {
    m_welcome = new QWidget(this);
    m_welcome->setAutoFillBackground(true);
    setCentralWidget(m_welcome);
    // The full text is kept apart because fitToWidth may cut the label's text, and fitTexts
    // restores it before each refit.
    m_companyText = qs(settings().CHLINE);
    m_company = new QLabel(m_companyText, m_welcome);
    m_company->setAlignment(Qt::AlignCenter);
    m_company->setStyleSheet(QStringLiteral("color: rgb(255,255,255); background: rgb(0,0,40);"));
    auto* picture = new PictureView("MAIN.BMP", QSize(720, 480), m_welcome);
    picture->setCursor(handCursor());
    picture->setAfterPaint([picture](QPainter& p) {  // SAYTEXT, in the plain small face of the system
        // Scaling lets the stamp use coordinates of the 720 by 480 picture whatever size the
        // picture is drawn at.
        p.scale(picture->width() / 720.0, picture->height() / 480.0);  // the picture may stand smaller
        QFont stamp(QStringLiteral("Loma"));
        stamp.setPixelSize(13);
        p.setFont(stamp);
        p.setPen(QColor(200, 200, 255));
        p.setBackgroundMode(Qt::TransparentMode);
        // Adding the ascent puts the top of the text at 160 instead of its baseline.
        p.drawText(500, 160 + p.fontMetrics().ascent(), QString::fromLatin1(kUpdateStamp));
    });
    m_picture = picture;
    m_credit = new QLabel(q(kCredit), m_welcome);
    m_credit->setAlignment(Qt::AlignCenter);
    m_credit->setStyleSheet(QStringLiteral("color: rgb(255,255,0); background: rgb(255,0,0);"));
    // Early in construction the central widget may have no size yet. placeWelcome then returns,
    // and the resize handling places the display later.
    placeWelcome();
}

// The welcome display in the space between the button bar and the message
// bar (V high, H wide), laid out as the plant's screens were: the company
// name above the picture, the credit line below it. When the space is
// smaller than that layout needs (570 by 720), the whole display is scaled
// down to fit, so nothing runs under the message bar or off the side.
void MainWindow::placeWelcome() {
    const QSize room = m_welcome->size();
    if (room.isEmpty()) return;
    // The scale is capped at 1, so the display never grows. For a 400 by 700 room: 400/570 ≈ 0.702
    // and 700/720 ≈ 0.972, so the scale is 0.702.
    const double scale = std::min({1.0, room.height() / kWelcomeHeight, room.width() / kWelcomeWidth});
    // V and H are the room in unscaled layout units: 400/0.702 gives 570. Positions are worked out
    // in these units, and place() multiplies them back by the scale.
    const int V = static_cast<int>(room.height() / scale);
    const int H = static_cast<int>(room.width() / scale);
    // A third of the spare height goes above the picture. With V = 570, top = (570 - 480)/3 = 30.
    const int top = (V - 480) / 3;
    auto place = [scale](QWidget* w, int left, int y, int width, int height) {
        w->setGeometry(static_cast<int>(left * scale), static_cast<int>(y * scale), static_cast<int>(width * scale),
                       static_cast<int>(height * scale));
    };
    place(m_company, (H - 720) / 2, top - 25, 720, 30);
    // The picture's drawing size is set apart from its geometry so that PictureView draws the
    // image scaled to match.
    static_cast<PictureView*>(m_picture)->setPictureSize(QSize(static_cast<int>(720 * scale), static_cast<int>(480 * scale)));
    place(m_picture, (H - 720) / 2, top + 17, 720, 480);
    place(m_credit, (H - 560) / 2, top + 510, 560, 30);
    // Fitting comes after the geometry because it depends on the labels' new widths.
    fitTexts();
}

// Texts wider than their places are drawn smaller, then cut at the end;
// never cut at both ends as a centred text would be.
void MainWindow::fitTexts() {
    // The full font and text are reset every time, so a text shrunk or cut for a small room grows
    // back when the room is larger again.
    m_company->setFont(m_font);
    m_company->setText(m_companyText);
    fitToWidth(m_company);
    m_credit->setFont(m_font);
    m_credit->setText(q(kCredit));
    fitToWidth(m_credit);
    // The resting text is shown whole: only its face is made smaller.
    if (m_message->width() > 0) m_message->setFont(fittingFont(m_font, restingMessage(), m_message->contentsRect().width()));
}

// All seven menu titles stay on the bar at 1024 pixels wide: the bar's face
// is made smaller (down to three quarters) before a title would go behind
// the overflow arrow.
void MainWindow::fitMenuBar() {
    QFont f = m_font;
    const bool pixels = f.pixelSize() > 0;
    const double full = pixels ? f.pixelSize() : f.pointSizeF();
    // Steps down by a twentieth of the full size and stops at the first size where the bar fits.
    // With 16 pixels the sizes tried are 16, 15.2 (set as 15), 14.4 (set as 14) and so on toward
    // 12. If none fits, the last size tried stays.
    for (double size = full; size >= full * 0.75; size -= full / 20) {
        if (pixels) f.setPixelSize(static_cast<int>(size));
        else f.setPointSizeF(size);
        menuBar()->setFont(f);
        if (menuBar()->sizeHint().width() <= width()) return;
    }
}

void MainWindow::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
    // The window's width is final here, so the menu bar can be fitted right away.
    fitMenuBar();
    // The space and the message bar have their new sizes once the layout has run.
    QTimer::singleShot(0, this, &MainWindow::placeWelcome);
}

void MainWindow::closeEvent(QCloseEvent* e) {
    // Only a confirmed runFinish lets the window close, which ends app.exec. A refusal ignores the
    // event, so the window and the event loop stay.
    if (runFinish(this, m_font)) {
        e->accept();
        return;
    }
    e->ignore();
}

}  // namespace mp

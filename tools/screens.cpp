// mixplant-screens: pictures of the operator program's screens for the
// documentation, taken off screen; with --whole-screen only the main window
// as it fills the screen (run under Xvfb at the size wanted). `mixplant-screens <folder>` writes
// login.png, main-window.png, main-menu.png, exit.png, error-dialog.png,
// password.png, rights.png, level-legend.png, device-test.png, the code
// picker in both modes (code-picker.png, code-picker-pick.png) and its
// editors (editor-company.png ... editor-unit.png), the production screens
// (orders.png, order-search.png, line.png, batch.png), the run display
// during a run on the simulator (run.png), and reads its
// pictures from ./library/ (run it in a site folder). The user dialogs are
// shown over a scratch site made in a temporary folder.

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QTimer>
#include <QElapsedTimer>
#include <QScreen>
#include <string>
#include <algorithm>
#include <cstdio>

#include "settings/settings.h"
#include "app/ui/main_window.h"
#include "app/ui/shell_dialogs.h"
#include "app/ui/user_dialogs.h"
#include "app/users/password_cipher.h"
#include "app/users/site_init.h"
#include "app/users/users.h"
#include "batching/batch_plan.h"
#include "batching/line_dialog_model.h"
#include "batching/orders.h"
#include "batching/production_records.h"
#include "batching/ui/line_dialog.h"
#include "batching/ui/order_screen.h"
#include "batching/ui/order_search.h"
#include "batching/ui/run_display.h"
#include "platform/runtime/dayclock.h"
#include "platform/runtime/operator.h"
#include "sim/plant_model.h"
#include "sim/simulated_port.h"
#include <QLabel>
#include <QPushButton>
#include "data/site_setup.h"
#include "platform/runtime/cp874.h"
#include "platform/runtime/text.h"
#include "data/table_access.h"
#include "devices/ui/device_test_dialog.h"
#include <QTemporaryDir>
#include "errors/ui/qt_error_dialog.h"
#include "masterdata/codes.h"
#include "masterdata/ui/code_editors.h"
#include "masterdata/ui/code_picker_dialog.h"
#include "platform/qtkit/fonts.h"
#include "platform/qtkit/text.h"
#include "platform/runtime/numtext.h"

namespace {

QString g_folder;
int g_failed = 0;

void save(const QPixmap& pm, const char* name) {
    if (!pm.save(g_folder + "/" + name)) {
        std::fprintf(stderr, "cannot write %s\n", name);
        ++g_failed;
    }
}

// Grabs the next modal window once it has been laid out, then closes it.
void grabNextModal(const char* name) {
    QTimer::singleShot(200, [name] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w) {
            std::fprintf(stderr, "no window for %s\n", name);
            ++g_failed;
            return;
        }
        save(w->grab(), name);
        if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
    });
}

void mainWindowPictures(const QFont& font) {
    mp::MainWindow window(font);
    window.resize(1280, 1000);
    window.show();
    QApplication::processEvents();
    save(window.grab(), "main-window.png");
    // With the code tables' menu open, drawn where it drops down.
    QAction* codes = window.menuBar()->actions().at(3);
    QMenu* menu = codes->menu();
    QPoint at = window.menuBar()->actionGeometry(codes).bottomLeft() + window.menuBar()->pos();
    menu->popup(window.mapToGlobal(at));
    QApplication::processEvents();
    QPixmap shot = window.grab();
    QPainter p(&shot);
    p.drawPixmap(at, menu->grab());
    p.end();
    menu->hide();
    save(shot, "main-menu.png");
    grabNextModal("exit.png");
    window.close();
}

void errorDialogPicture() {
    mp::ErrorDialogContent c;
    c.caption = mp::errorDialogCaption();
    c.descriptionLine = "   Error description: Error DBFNTX/1012  Corruption detected: WDATA.NTX";
    c.stackLines = {"   Called from: data/open.cpp => OPEN(88)", "   Called from: batching/ui/process.cpp => PROCESS(40)",
                    "   Called from: app/ui/main.cpp => MAIN(52)"};
    c.canRetry = c.canDefault = true;
    grabNextModal("error-dialog.png");
    mp::QtErrorDialog().show(c);
}

void codePictures(const QFont& font);

// The password, rights and legend dialogs, the code picker and its editors
// over a scratch site with two users; the supervisor is logged in.
bool userDialogPictures(const QFont& font) {
    QTemporaryDir dir;
    mp::Settings& s = mp::settings();
    const std::string root = dir.path().toStdString();
    s.CDRV1 = root + "/";
    s.CDRV2 = root + "/PROD/";
    s.CDRV3 = root + "/BACKUP/";
    s.CDRV4 = root + "/WORK/";
    std::string why;
    if (!mp::createSiteFolders(why) || !mp::createPermanentTables() || !mp::openTable(*mp::findTable("USERLIST"))) {
        std::fprintf(stderr, "no scratch site: %s\n", why.c_str());
        return false;
    }
    mp::appendRecord("USERLIST", {{"CODE", mp::Value("SUP")}, {"NAME", mp::Value(mp::T("หัวหน้าฝ่ายผลิต"))},
                                  {"PASS_W", mp::Value(mp::encipherPassword("123456"))},
                                  {"TRUSTEE", mp::Value(std::string(42, '6'))}});
    mp::appendRecord("USERLIST", {{"CODE", mp::Value("OPR1")}, {"NAME", mp::Value(mp::T("พนักงานควบคุมเครื่อง"))},
                                  {"PASS_W", mp::Value(mp::encipherPassword("      "))},
                                  {"TRUSTEE", mp::Value("31100000100011")}});
    mp::workAreas().closeAll();
    if (!mp::USERCHK("SUP", "123456") || !mp::openUsers() || !mp::findUser("OPR1")) return false;
    grabNextModal("password.png");
    mp::runPasswordDialog(nullptr, font);
    grabNextModal("rights.png");
    mp::runRightsDialog(nullptr, font);
    grabNextModal("level-legend.png");
    mp::runLevelLegend(nullptr, font);
    mp::workAreas().closeAll();
    codePictures(font);
    return true;
}

// A few codes with Thai names in each code table of the scratch site.
void addCodes() {
    struct Row {
        const char *alias, *code, *name;
    };
    const Row rows[] = {
        {"COMPANY", "SIAMBUILD", "บริษัท สยามก่อสร้าง จำกัด"}, {"COMPANY", "SIAMCON", "ห้างหุ้นส่วน สยามคอนกรีต"},
        {"COMPANY", "THAIHOME", "บริษัท ไทยโฮม จำกัด"},         {"RAWMAT", "CEMENT", "ปูนซีเมนต์ปอร์ตแลนด์"},
        {"RAWMAT", "SAND", "ทรายหยาบ"},                          {"RAWMAT", "STONE34", "หิน 3/4"},
        {"RAWMAT", "WATER", "น้ำ"},                              {"FORMULA", "C240", "คอนกรีต 240 กก./ตร.ซม."},
        {"UNIT", "KG", "กิโลกรัม"},                               {"UNIT", "M3", "ลูกบาศก์เมตร"},
        {"REPLIST", "CODCOMP", "รายชื่อบริษัทลูกค้า"},            {"REPLIST", "DETDAILY", "รายงานการผลิตประจำวัน"},
    };
    for (const Row& r : rows) {
        mp::openTable(*mp::findTable(r.alias));
        mp::appendRecord(r.alias, {{"CODE", mp::Value(std::string(r.code))}, {"NAME", mp::Value(mp::T(r.name))}});
    }
    const char* const slotValues[][2] = {{"CEMENT", "300"}, {"SAND", "800"}, {"STONE34", "1000"}, {"WATER", "180"}};
    mp::xbase::Table* f = mp::workAreas().table("FORMULA");
    if (!f) return;
    mp::workAreas().select("FORMULA");
    f->goTop();
    mp::REC_LOCK(0);
    f->setValue("CAPACITY", mp::Value(2000.0));
    for (int n = 0; n < 4; ++n) {
        f->setValue("AGG" + std::to_string(n + 1), mp::Value(std::string(slotValues[n][0])));
        f->setValue("QTY" + std::to_string(n + 1), mp::Value(std::stod(slotValues[n][1])));
    }
    f->commit();
    f->unlockAll();
    mp::xbase::Table* c = mp::workAreas().table("COMPANY");  // one marked company, shown in red
    mp::workAreas().select("COMPANY");
    c->goBottom();
    mp::REC_LOCK(0);
    c->setDeleted(true);
    c->commit();
    c->unlockAll();
    mp::workAreas().closeAll();
}

// The code picker in both modes and every record editor on a record.
void codePictures(const QFont& font) {
    addCodes();
    grabNextModal("code-picker.png");
    mp::manageCodes(nullptr, font, 1);
    grabNextModal("code-picker-pick.png");
    std::string typed = "S";
    mp::POPCODE(nullptr, font, 2, typed, "");
    mp::workAreas().closeAll();
    const std::pair<int, const char*> editors[] = {{1, "editor-company.png"}, {2, "editor-rawmat.png"},
                                                   {3, "editor-formula.png"}, {4, "editor-user.png"},
                                                   {5, "editor-report.png"},  {6, "editor-unit.png"}};
    for (const auto& [table, name] : editors) {
        mp::openCodeTable(table);
        mp::currentTable()->goTop();
        grabNextModal(name);
        mp::runCodeEditor(nullptr, font, table, false);
        mp::workAreas().closeAll();
    }
}

// A widget of its own, drawn once it has been laid out.
void grabWidget(QWidget& w, const char* name) {
    w.show();
    QApplication::processEvents();
    save(w.grab(), name);
    w.hide();
}

// An order of the demo site with a line waiting, one planned and partly
// weighed, one finished and one marked, so the lists show each row colour.
bool productionOrder() {
    mp::settings().CUSER = "ADMIN";
    mp::settings().CTRUSTEE = std::string(42, '6');
    if (!mp::fillDemoData() || !mp::openProductionTables()) return false;
    mp::OrderScreenModel model(6);
    model.display();
    model.beginNew();
    model.entry().company = "SIAMBUILD";
    model.entry().remark1 = mp::T("งานเทพื้นอาคาร B ชั้น 2");
    if (!model.save()) return false;
    struct Line {
        const char* formula;
        double kg;
        const char* stat;
        bool planned, marked;
    };
    for (const Line& l : {Line{"C240", 2400, "", true, false}, Line{"MORTAR", 1600, "2", true, false},
                          Line{"C180", 3600, "", false, false}, Line{"C320", 1000, "", true, true}}) {
        mp::LineDialogModel line(true);
        mp::production::table("FORMULA")->seek(mp::fixedWidth(l.formula, 10));
        line.entry().formula = l.formula;
        line.formulaLeft();
        line.entry().qty = l.kg;
        line.entry().unit = "KG";
        line.amountOrUnitLeft();
        if (!mp::FORSAVE(true, line.entry())) return false;
        if (l.planned) mp::planBatches(true);
        mp::xbase::Table* detail = mp::production::table("DETAIL");
        mp::xbase::Table* batching = mp::production::table("BATCHING");
        const std::string key = mp::production::text(detail, "INDENT") + mp::production::text(detail, "INDENT2");
        int done = 0;
        for (uint32_t rec : mp::lineBatches(key)) {
            batching->goTo(rec);
            if (*l.stat || done++ == 0)
                mp::production::writeCurrent(batching, {{"STAT", std::string("2")},
                                                        {"ACTUAL1", mp::production::number(batching, "TARGET1") + 0.4}});
        }
        detail->seek(key);
        if (*l.stat) mp::production::writeCurrent(detail, {{"STAT", std::string(l.stat)}});
        if (l.marked) mp::markLineWithBatches(true);
    }
    mp::moveOrder(3);
    return true;
}

// The run display while the order's first line is mixed on the simulator
// (in process, on a virtual clock): taken once a slot has weighed 150 kg and a batch has
// been dispatched, then "หยุด" is pressed.
void runPicture(const QFont& font) {
    mp::VirtualDayClock clock(8 * 3600, mp::Date::fromYmd(2026, 3, 14));
    mp::setDayClock(&clock);
    mp::sim::PlantConfig config;
    config.addresses = mp::settings().CMPORT;
    mp::sim::PlantModel plant(config);
    mp::ScopedSerialPortFactory ports(mp::sim::portFactory(plant, clock));
    // The demo order's planned C240 line, partly weighed.
    mp::xbase::Table* detail = mp::production::table("DETAIL");
    detail->goTop();
    while (!detail->eof() && mp::production::text(detail, "FORMULA").rfind("C240", 0) != 0) detail->skip(1);
    mp::workAreas().select("DETAIL");
    mp::ScriptedOperator said;  // what the run tells the operator, reported when no picture is taken
    mp::ScopedOperator sayingGuard(&said);
    bool taken = false;
    mp::setRunDialogWatcher([&taken](mp::RunDialog& d) {
        auto* poll = new QTimer(&d);
        QObject::connect(poll, &QTimer::timeout, &d, [&taken, &d, poll] {
            if (taken || d.exitAllowed()) return poll->stop();
            double heaviest = 0;
            for (int n = 1; n <= 8; ++n) heaviest = std::max(heaviest, d.weightLabel(n)->text().toDouble());
            if (heaviest < 150 || !d.informationLabel()->text().contains("Batch#")) return;
            save(d.grab(), "run.png");
            taken = true;
            d.stopButton()->click();
        });
        poll->start(1);
    });
    mp::runMixingDisplay(nullptr, font);
    mp::setRunDialogWatcher({});
    mp::setDayClock(nullptr);
    if (!taken) {
        std::fprintf(stderr, "run.png: the run display was not caught weighing\n");
        for (const auto& c : said.calls) std::fprintf(stderr, "  %s: %s\n", c.kind.c_str(), c.text.c_str());
        ++g_failed;
    }
}

// The orders screen, the search, the line dialog with its batches and the
// batch dialog over a scratch site with the demo data.
bool productionPictures(const QFont& font) {
    QTemporaryDir dir;
    mp::Settings& s = mp::settings();
    const std::string root = dir.path().toStdString();
    s.CDRV1 = root + "/";
    s.CDRV2 = root + "/PROD/";
    s.CDRV3 = root + "/BACKUP/";
    s.CDRV4 = root + "/WORK/";
    std::string why;
    if (!mp::createSiteFolders(why) || !mp::createPermanentTables() || !productionOrder()) {
        std::fprintf(stderr, "no production order: %s\n", why.c_str());
        return false;
    }
    mp::OrderScreenModel model(6);
    model.display();
    {
        mp::OrderScreen screen(nullptr, font, model);
        grabWidget(screen, "orders.png");
        mp::OrderSearchDialog search(nullptr, font);
        grabWidget(search, "order-search.png");
        mp::production::table("DETAIL")->seek(mp::currentOrderKey());
        mp::LineDialogModel line(false);
        mp::LineDialog lineDialog(nullptr, font, line);
        grabWidget(lineDialog, "line.png");
        mp::production::table("BATCHING")->seek(line.batchKey() + "0001");
        mp::BatchDialogModel batch(line);
        mp::BatchDialog batchDialog(nullptr, font, batch);
        grabWidget(batchDialog, "batch.png");
    }
    runPicture(font);
    model.close();
    return true;
}

}  // namespace

// The main window filling the screen it stands on, as the plant sees it
// maximised: `main-window-<width>x<height>.png`, taken from the screen itself
// (run it under Xvfb with the screen size wanted).
int wholeScreenPicture(const QFont& font) {
    mp::MainWindow window(font);
    QScreen* screen = QGuiApplication::primaryScreen();
    window.setGeometry(screen->availableGeometry());
    window.show();
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 1500) QApplication::processEvents();
    const QSize size = screen->geometry().size();
    const QString name = QStringLiteral("main-window-%1x%2.png").arg(size.width()).arg(size.height());
    save(screen->grabWindow(0), name.toLatin1().constData());
    return g_failed ? 1 : 0;
}

int main(int argc, char** argv) {
    const bool wholeScreen = argc == 3 && std::string(argv[2]) == "--whole-screen";
    if (argc != 2 && !wholeScreen) {
        std::fprintf(stderr, "usage: mixplant-screens <folder> [--whole-screen]\n");
        return 2;
    }
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");  // a 1280 by 1024 screen:
    // QT_QPA_PLATFORM=offscreen:configfile=screen.json with {"screens":[{"width":1280,"height":1024,...}]}
    QApplication app(argc, argv);
    g_folder = QString::fromLocal8Bit(argv[1]);
    mp::defaultSettings(mp::settings());
    const mp::Settings& s = mp::settings();
    QFont font = mp::makeFont(s.CFONT[0], mp::numberOf(s.CWIDTH[0]), mp::numberOf(s.CHEIGHT[0]), mp::FontUse::Screen);
    app.setFont(font);
    if (wholeScreen) return wholeScreenPicture(font);

    grabNextModal("login.png");
    mp::runLogin(nullptr, font, {});
    mainWindowPictures(font);
    errorDialogPicture();
    mp::installTableLayer();
    if (!userDialogPictures(font)) ++g_failed;
    grabNextModal("device-test.png");  // before the start button: the start texts
    mp::runDeviceTest(nullptr, font);
    if (!productionPictures(font)) ++g_failed;
    return g_failed ? 1 : 0;
}

/*
 * Builds the Qt dialogs for file maintenance and the settings, and binds them to the main window's
 * functions. Most dialogs are KitDialogs assembled from control specs and run modally. Their
 * entries' validators, and the buttons' actions, call into the maintenance core. The variables
 * dialog is built from two field tables that decide between a picture edit and a drop-down.
 * Whatever closed it, take() reads every field back through setVariable before saving. The date
 * and time fields set the clock when they are left, and the font entries convert between QFont and
 * FontChoice.
 */
#include "maintenance/ui/maintenance_dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDialog>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include <array>
#include <optional>

#include "app/ui/main_window.h"
#include "maintenance/file_maintenance.h"
#include "maintenance/settings_dialogs.h"
#include "platform/qtkit/dialog.h"
#include "platform/qtkit/edit_picture.h"
#include "platform/qtkit/text.h"
#include "platform/qtkit/widgets.h"
#include "platform/runtime/cp874.h"
#include "platform/runtime/dayclock.h"
#include "platform/runtime/numtext.h"
#include "platform/runtime/text.h"

namespace mp {
namespace {

constexpr int kUnit = KitDialog::kUnit;

// Row comes before column. For example, unitRect(20, 180, 80, 18) places the widget at x = 180 x
// kUnit and y = 20 x kUnit.
QRect unitRect(int row, int col, int width, int height) {
    return QRect(col * kUnit, row * kUnit, width * kUnit, height * kUnit);
}

ControlSpec caption(int row, int col, int width, const char* text) { return label(row, col, T(text), width, 18); }

// The entry opens with today's date; the picture admits digits only.
ControlSpec dateEntry(int row, int col, const std::string& id) {
    return entry(row, col, 70, 18, dayClock().today().toText(), "99/99/9999").named(id);
}

// asDefault lets Enter in an entry press this button.
ControlSpec saveButton(int row, int col, const char* tip, std::function<void()> action) {
    return pictureButton(row, col, 40, 18, "PopSave.bmp", T(tip), std::move(action)).named("save").asDefault();
}

ControlSpec cancelButton(int row, int col, const char* tip) {
    return pictureButton(row, col, 40, 18, "PopCan.bmp", T(tip)).named("cancel").asCancel();
}

// The backup name field: 7 characters, upper case, not empty and without a point.
ControlSpec nameEntry(int row, int col, KitDialog& dlg) {
    // The validator reads the field by name each time it runs, so the dialog must outlive the
    // control.
    KitDialog* d = &dlg;
    // Seven blanks to start; "@!" turns typed letters into upper case.
    return entry(row, col, 70, 18, std::string(7, ' '), "@!").named("name").validatedBy([d] {
        return maintenance::validBackupName(d->value("name"));
    });
}

// The accept button of a small dialog: the entries' checks once more, then close.
std::function<void()> acceptIfValid(KitDialog& dlg, std::vector<std::string> ids) {
    // Ids are captured by value. An id without an entry is skipped, and an empty list accepts at
    // once. The first failing entry takes the focus and the dialog stays open.
    KitDialog* d = &dlg;
    return [d, ids] {
        for (const std::string& id : ids) {
            if (d->entry(id) && !d->entry(id)->validate()) {
                d->entry(id)->setFocus(Qt::ActiveWindowFocusReason);
                return;
            }
        }
        d->accept();
    };
}

Date dateOf(const KitDialog& dlg, const std::string& id) { return Date::parse(dlg.value(id)); }


// ---- the variables dialog -------------------------------------------------

struct VariableField {
    // One row of a variables tab. The row is the vertical position in layout units, shared by the
    // label and the field.
    int row;
    const char* label;
    const char* name;   // the setting, as setVariable knows it
    int width;          // 0: a drop-down list
    const char* picture;
    std::vector<const char*> choices;
};

const std::vector<VariableField>& mainTab() {
    // Built once and returned by reference, so addField's references stay valid.
    static const std::vector<VariableField> f = {
        {60, "ตารางรหัส", "CDRV1", 160, "@!", {}},
        {80, "โปรแกรม", "CDRV2", 160, "@!", {}},
        {100, "สำเนา", "CDRV3", 160, "@!", {}},
        {120, "ทำงาน", "CDRV4", 160, "@!", {}},
    };
    return f;
}

const std::vector<VariableField>& miscTab() {
    // The pictures limit what can be typed. "9:9999,!,9,9" takes a scales setting such as
    // "1:9600,N,8,1".
    static const std::vector<VariableField> f = {
        {20, "เครื่องชั่ง", "CCPORT", 160, "9:9999,!,9,9", {}},
        {40, "I/O Port", "CMPORT", 160, "999999999", {}},
        {60, "บรรทัดต่อหน้า", "CPAGEL", 40, "999", {}},
        {80, "ระยะท้ายหน้า", "CPLENGHT", 40, "999", {}},
        {100, "ประเภทเครื่อง", "CMIXTYPE", 0, "", {"1", "2"}},
        {120, "Preview", "CPREVIEW", 0, "", {"Y", "N"}},
        {140, "ชดเชยอัตโนมัติ", "CAUTOC", 0, "", {"Y", "N"}},
        {160, "น้ำหนักเริ่มต้น", "CWLIMIT", 40, "999.99", {}},
        {180, "เวลานิ่ง", "CSTILLW", 40, "999", {}},
        {200, "เวลาเดินสายพาน", "CDISTIME", 40, "999", {}},
        {220, "เวลาหยุดโม่", "CBACKLOOP", 40, "999", {}},
    };
    return f;
}

// Text settings are returned as held, so paths keep their 60-character padding. Numbers are
// formatted through the field's picture, and an unknown name gives "". Drop-downs pass an empty
// picture, which is enough since all three are text settings.
std::string initialText(const maintenance::VariableValues& v, const std::string& name, const char* picture) {
    const std::pair<const char*, const std::string*> texts[] = {
        {"CDRV1", &v.CDRV1}, {"CDRV2", &v.CDRV2},       {"CDRV3", &v.CDRV3},       {"CDRV4", &v.CDRV4},
        {"CCPORT", &v.CCPORT}, {"CMPORT", &v.CMPORT},   {"CPAGEL", &v.CPAGEL},     {"CPLENGHT", &v.CPLENGHT},
        {"CMIXTYPE", &v.CMIXTYPE}, {"CPREVIEW", &v.CPREVIEW}, {"CAUTOC", &v.CAUTOC}};
    for (const auto& [n, t] : texts)
        if (name == n) return *t;
    const std::pair<const char*, double> numbers[] = {
        {"CWLIMIT", v.CWLIMIT}, {"CSTILLW", v.CSTILLW}, {"CDISTIME", v.CDISTIME}, {"CBACKLOOP", v.CBACKLOOP}};
    for (const auto& [n, value] : numbers)
        if (name == n) return EditPicture::formatNumber(value, picture);
    return "";
}

class VariablesDialog : public KitDialog {
public:
    // The dialog keeps a reference to v. The caller's values must outlive it, and take() writes
    // into them.
    VariablesDialog(QWidget* parent, const QFont& font, maintenance::VariableValues& v)
        : KitDialog(parent, T("  ส่วนการกำหนดค่าตัวแปรต่างๆ"), 900, 640, font), m_values(v) {
        m_tabs = new QTabWidget(this);
        m_tabs->setGeometry(unitRect(5, 5, 440, 280));
        QWidget* main = new QWidget(m_tabs);
        QWidget* misc = new QWidget(m_tabs);
        m_tabs->addTab(main, QStringLiteral("&Main"));
        m_tabs->addTab(misc, QStringLiteral("&Misc."));
        addLabelTo(main, 20, T("เลขลำดับ"));
        // The object name CSNO lets the running number be found by name.
        m_number = new PictureEdit(EditPicture::formatNumber(v.runningNumber, "9999999999"), "9999999999", main);
        m_number->setGeometry(unitRect(20, 180, 80, 18));
        m_number->setObjectName(QStringLiteral("CSNO"));
        for (const VariableField& f : mainTab()) addField(main, f);
        for (const VariableField& f : miscTab()) addField(misc, f);
        auto* ok = new QPushButton(qs(T("&ตกลง")), this);
        ok->setObjectName(QStringLiteral("ok"));
        ok->setGeometry(unitRect(292, 200, 50, 20));
        ok->setDefault(true);
        // OK only accepts. The path checks run as each field is left, not here.
        connect(ok, &QPushButton::clicked, this, [this] { accept(); });
        m_number->setFocus();
    }
    // Whatever closed the dialog, the edited values stand: read them all.
    void take() {
        // Called after exec, so the final texts are read.
        m_values.runningNumber = numberOf(m_number->value());
        std::string why;
        for (const auto& [name, edit] : m_entries) {
            // A field trimmed to nothing is skipped, so it does not overwrite the loaded value.
            // setVariable's refusals and their reasons are dropped without a message.
            const std::string text = trim(edit->value());
            if (!text.empty()) maintenance::setVariable(m_values, name, text, why);
        }
        // Every list is passed, whether or not its choice changed.
        for (const auto& [name, box] : m_lists) maintenance::setVariable(m_values, name, cp(box->currentText()), why);
    }

private:
    void addLabelTo(QWidget* page, int row, const std::string& text) {
        auto* l = new QLabel(qs(text), page);
        l->setGeometry(unitRect(row, 100, 80, 18));
        fitToWidth(l);
    }
    void addField(QWidget* page, const VariableField& f) {
        addLabelTo(page, f.row, T(f.label));
        const std::string name = f.name;
        // Width 0 makes a drop-down. setCurrentText on a non-editable combo selects the matching
        // choice. If there is none, the combo keeps its current item.
        if (f.width == 0) {
            auto* box = new QComboBox(page);
            for (const char* c : f.choices) box->addItem(QString::fromLatin1(c));
            box->setCurrentText(qs(initialText(m_values, name, "")));
            box->setGeometry(unitRect(f.row, 180, 80, 18));
            box->setObjectName(QString::fromLatin1(f.name));
            m_lists.push_back({name, box});
            return;
        }
        auto* edit = new PictureEdit(initialText(m_values, name, f.picture), f.picture, page);
        edit->setGeometry(unitRect(f.row, 180, f.width, 18));
        edit->setObjectName(QString::fromLatin1(f.name));
        // rfind(..., 0) == 0 is a prefix test, so only CDRV1..4 get the trailing-backslash check.
        if (name.rfind("CDRV", 0) == 0) edit->setValid([edit] { return maintenance::validPathField(edit->value()); });
        m_entries.push_back({name, edit});
    }
    maintenance::VariableValues& m_values;
    QTabWidget* m_tabs = nullptr;
    PictureEdit* m_number = nullptr;
    std::vector<std::pair<std::string, PictureEdit*>> m_entries;
    std::vector<std::pair<std::string, QComboBox*>> m_lists;
};

}  // namespace

// All seven boxes start ticked. The start button snapshots the ticks, runs FGINDEX2 inside the
// click and only then accepts. Cancel runs nothing.
void runReindexDialog(QWidget* parent, const QFont& font) {
    KitDialog dlg(parent, T("  การบำรุงรักษาแฟ้มข้อมูล"), 260, 400, font);
    std::array<QCheckBox*, 7> boxes{};
    for (int i = 0; i < 7; ++i) {
        boxes[i] = new QCheckBox(qs(maintenance::reindexBoxCaptions()[i]), &dlg);
        boxes[i]->setGeometry(unitRect(5 + 20 * i, 10, 120, 18));
        boxes[i]->setChecked(true);
        boxes[i]->setObjectName(QStringLiteral("box%1").arg(i + 1));
    }
    const ControlSpec status =
        label(150, 10, T("ส่วนบำรุงรักษาแฟ้ม"), 120, 18).named("status").coloured(rgb(255, 255, 255), rgb(0, 0, 255));
    KitDialog* d = &dlg;
    // The array of box pointers is copied into the lambda; the boxes themselves live as long as
    // dlg.
    dlg.addControls({status, saveButton(175, 20, "เริ่มการทำงาน", [d, boxes] {
                         std::array<bool, 7> ticked{};
                         for (int i = 0; i < 7; ++i) ticked[i] = boxes[i]->isChecked();
                         auto* shown = static_cast<QLabel*>(d->control("status"));
                         maintenance::FGINDEX2(ticked, [shown](const std::string& text) {
                             shown->setText(qs(text));
                             // repaint paints at once, so each progress text shows while FGINDEX2
                             // holds the event loop.
                             shown->repaint();
                         });
                         d->accept();
                     }),
                     cancelButton(175, 70, "ยกเลิกการทำงาน")});
    boxes[0]->setFocus();
    dlg.exec();
}

void runBackupProductionDialog(QWidget* parent, const QFont& font) {
    KitDialog dlg(parent, T("  ทำสำเนาข้อมูลการทำงาน"), 270, 200, font);
    dlg.addControls({caption(5, 10, 38, "เ&ริ่มต้น"), dateEntry(5, 50, "from"), caption(25, 10, 38, "&จนถึง"),
                     dateEntry(25, 50, "to"), caption(45, 10, 38, "&ชื่อแฟ้ม"), nameEntry(45, 50, dlg)});
    dlg.addControls({saveButton(70, 20, "เริ่มทำสำเนา", acceptIfValid(dlg, {"name"})), cancelButton(70, 80, "ยกเลิก")});
    dlg.entry("from")->setFocus();
    // Only an accepted dialog whose name still passes runs the backup. The dates are parsed from
    // whatever the entries hold.
    if (dlg.exec() != QDialog::Accepted || !maintenance::validBackupName(dlg.value("name"))) return;
    maintenance::backupProduction(dlg.value("name"), dateOf(dlg, "from"), dateOf(dlg, "to"));
}

void runPurgeDialog(QWidget* parent, const QFont& font) {
    // The confirmation comes first; a refusal opens no dialog.
    if (!maintenance::confirmPurge()) return;
    KitDialog dlg(parent, T("  ลบข้อมูลการทำงาน"), 270, 160, font);
    dlg.addControls({caption(5, 10, 38, "เ&ริ่มต้น"), dateEntry(5, 50, "from"), caption(25, 10, 38, "&จนถึง"),
                     dateEntry(25, 50, "to")});
    // With no ids the start button accepts without checks.
    dlg.addControls({saveButton(50, 20, "เริ่มทำการลบ", acceptIfValid(dlg, {})), cancelButton(50, 80, "ยกเลิก")});
    dlg.entry("from")->setFocus();
    if (dlg.exec() != QDialog::Accepted) return;
    maintenance::purgeProduction(dateOf(dlg, "from"), dateOf(dlg, "to"));
}

void runRestoreProductionDialog(QWidget* parent, const QFont& font) {
    KitDialog dlg(parent, T("  อ่านข้อมูลการทำงาน"), 270, 120, font);
    dlg.addControls({caption(5, 10, 38, "&ชื่อแฟ้ม"), nameEntry(5, 50, dlg)});
    dlg.addControls({saveButton(30, 20, "เริ่มอ่านข้อมูล", acceptIfValid(dlg, {"name"})), cancelButton(30, 80, "ยกเลิก")});
    dlg.entry("name")->setFocus();
    if (dlg.exec() != QDialog::Accepted) return;
    maintenance::restoreProduction(dlg.value("name"));
}

void runBackupCodes() { maintenance::backupCodes(); }
void runRestoreCodes() { maintenance::restoreCodes(); }

void runVariablesDialog(QWidget* parent, const QFont& font) {
    maintenance::VariableValues values;
    // A load failure, such as CONSEC being locked, shows no dialog.
    if (!maintenance::loadVariables(values)) return;
    VariablesDialog dlg(parent, font, values);
    dlg.exec();  // OK and the close box alike: the edits stand
    dlg.take();
    // The result is ignored. On a lock the edits stay in the settings for this run only.
    maintenance::saveVariables(values);
}

void runDateTimeDialog(QWidget* parent, const QFont& font, maintenance::SystemClock& clock) {
    KitDialog dlg(parent, T("  กำหนดวันที่และเวลา"), 300, 180, font);
    KitDialog* d = &dlg;
    maintenance::SystemClock* c = &clock;
    // The validators set the clock each time a field is left, and a refusal keeps the focus there.
    // c must outlive the dialog.
    const ControlSpec date = entry(10, 60, 70, 18, maintenance::dateFieldStart(), "99/99/9999").named("date").validatedBy(
        [d, c] { return maintenance::leaveDateField(d->value("date"), *c); });
    const ControlSpec time = entry(30, 60, 70, 18, maintenance::timeFieldStart(), "99:99:99").named("time").validatedBy(
        [d, c] { return maintenance::leaveTimeField(d->value("time"), *c); });
    dlg.addControls({caption(10, 20, 38, "&วันที่"), date, caption(30, 20, 38, "&เวลา"), time,
                     button(60, 60, 40, 20, T("&ตกลง"), [d] { d->accept(); }).named("ok").asDefault()});
    dlg.entry("date")->setFocus();
    dlg.exec();
}

void runFontDialog(QWidget* parent, int n) {
    const maintenance::FontChoice preset = maintenance::fontPreset(n);
    QFont start(qs(preset.face));
    // A height of 0 keeps the QFont default size. abs() is needed because stored heights are
    // negative.
    if (preset.height != 0) start.setPixelSize(std::abs(preset.height));
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, start, parent);
    std::optional<maintenance::FontChoice> choice;
    if (ok) {
        // The chosen font may carry a point size only, with pixelSize() not positive. It is
        // converted at 96 dpi: 12 pt gives 12 x 96 / 72 = 16. The width is kept from the preset
        // because the font dialog sets none.
        const int height = chosen.pixelSize() > 0 ? chosen.pixelSize() : static_cast<int>(chosen.pointSizeF() * 96 / 72);
        choice = maintenance::FontChoice{cp(chosen.family()), height, preset.width};
    }
    // Called when the dialog is cancelled too; applyFont then writes the keys unchanged.
    maintenance::applyFont(n, choice);
}

void registerMaintenanceScreens(MainWindow& window) {
    MainWindow* w = &window;
    const std::pair<Fn, std::function<void()>> entries[] = {
        {Fn::Reindex, [w] { runReindexDialog(w, w->font()); }},
        {Fn::BackupProduction, [w] { runBackupProductionDialog(w, w->font()); }},
        {Fn::BackupCodes, [] { runBackupCodes(); }},
        {Fn::Purge, [w] { runPurgeDialog(w, w->font()); }},
        {Fn::RestoreProduction, [w] { runRestoreProductionDialog(w, w->font()); }},
        {Fn::RestoreCodes, [] { runRestoreCodes(); }},
        {Fn::Settings, [w] { runVariablesDialog(w, w->font()); }},
        {Fn::DateTime,
         [w] {
             // Made on first use and kept for the process; later openings reuse the same clock.
             static std::unique_ptr<maintenance::SystemClock> clock = maintenance::hostClock();
             runDateTimeDialog(w, w->font(), *clock);
         }},
    };
    for (const auto& [fn, run] : entries) window.setFunction(fn, run);
    const Fn fonts[] = {Fn::Font1, Fn::Font2, Fn::Font3, Fn::Font4, Fn::Font5, Fn::Font6};
    // i is captured by value, so Font1..6 open fonts 1..6.
    for (int i = 0; i < 6; ++i) window.setFunction(fonts[i], [w, i] { runFontDialog(w, i + 1); });
}

}  // namespace mp

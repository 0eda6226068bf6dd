/*
 * Dialogs over the current USERLIST record: changing a password, setting the level of each area,
 * and the level legend. The password and rights dialogs do nothing when USERLIST is not open or is
 * past its last record. Each collects its values in KitDialog entries and, only when accepted,
 * hands them to changePassword() or setRights(). In the rights dialog, an entry left with no level
 * digit opens the legend over the dialog and keeps the focus there.
 */
#include "app/ui/user_dialogs.h"

#include <QLabel>
#include <QPushButton>

#include "app/startup.h"
#include "app/users/users.h"
#include "data/table_access.h"
#include "platform/qtkit/dialog.h"
#include "platform/qtkit/text.h"
#include "platform/qtkit/widgets.h"
#include "platform/runtime/cp874.h"
#include "platform/runtime/text.h"

namespace mp {
namespace usertext {
const char* const kSaveTip = "บันทึกข้อมูลนี้";
const char* const kCancelTip = "ยกเลิกการทำงาน";
}  // namespace usertext

using namespace usertext;

namespace {

// Six spaces wide (kPasswordWidth): the starting text of each hidden entry, and what isBlank
// treats as nothing typed.
const std::string kBlankPassword(kPasswordWidth, ' ');

// Null when USERLIST is not open.
xbase::Table* users() { return workAreas().table("USERLIST"); }

// "  CODE<sep>NAME" of the current user record.
std::string userTitle(const char* separator) {
    // Only the two leading spaces when USERLIST is not open.
    xbase::Table* t = users();
    if (!t) return "  ";
    return "  " + trimRight(t->value("CODE").text()) + separator + trimRight(t->value("NAME").text());
}

// The save and cancel picture buttons of the user dialogs; save is the
// default, pressed by Enter in the last entry.
std::vector<ControlSpec> saveAndCancel(int row, int saveCol, int cancelCol, std::function<void()> save) {
    // Save runs the caller's action; cancel has none, so it only closes the dialog without storing
    // anything.
    return {pictureButton(row, saveCol, 40, 18, "PopSave.bmp", T(kSaveTip), std::move(save)).asDefault().named("save"),
            pictureButton(row, cancelCol, 40, 18, "PopCan.bmp", T(kCancelTip)).asCancel().named("cancel")};
}

}  // namespace

void runPasswordDialog(QWidget* parent, const QFont& font) {
    // With no open table, or no current record, there is nothing to change.
    if (!users() || users()->eof()) return;
    KitDialog dlg(parent, userTitle(" - "), 400, 220, font);
    KitDialog* d = &dlg;
    const char* const ids[] = {"old", "new", "repeat"};
    const char* const captions[] = {"รหัสเ&ดิม", "รหัสใ&หม่", "&ทวนรหัสใหม่"};
    for (int i = 0; i < 3; ++i) {
        // Rows 10, 30 and 50 for the old, new and repeated password.
        int row = 10 + 20 * i;
        dlg.addControls({label(row, 20, T(captions[i]), 80, 18),
                         hiddenEntry(row, 100, 80, 18, kBlankPassword, "@!")
                             .named(ids[i])
                             .validatedBy([d, id = ids[i]] { return !isBlank(d->value(id)); })});
    }
    // Save: an entry never visited is still blank; the focus goes there instead.
    dlg.addControls(saveAndCancel(80, 40, 120, [d, ids] {
        // The validators run only when an entry is left, so an entry never visited is still blank
        // here; the first blank one takes the focus and the dialog stays open.
        for (const char* id : ids) {
            if (isBlank(d->value(id))) {
                d->entry(id)->setFocus();
                return;
            }
        }
        d->accept();
    }));
    dlg.entry("old")->setFocus();
    if (dlg.exec() != QDialog::Accepted) return;
    // Nothing here compares the three values; they are passed on as typed.
    changePassword(dlg.value("old"), dlg.value("new"), dlg.value("repeat"));
}

void runLevelLegend(QWidget* parent, const QFont& font) {
    KitDialog dlg(parent, levelLegendTitle(), 400, 370, font);
    KitDialog* d = &dlg;
    std::vector<std::string> texts = levelLegend();
    size_t longest = 0;
    // Lengths in bytes of the std::string texts.
    for (const std::string& t : texts) longest = std::max(longest, t.size());
    // One face for all seven rows, small enough for the longest text to fit
    // within the dialog.
    QLabel* widest = nullptr;
    std::vector<QLabel*> rows;
    for (size_t i = 0; i < texts.size(); ++i) {
        auto* row = static_cast<QLabel*>(
            dlg.addControl(label(5 + 20 * static_cast<int>(i), 20, texts[i], 175, 18)));
        // When several texts share the longest length, the last of them is used.
        if (texts[i].size() == longest) widest = row;
        rows.push_back(row);
        // Padding with spaces: for a longest text of 30 and a row of 22, 8 spaces are added.
        row->setText(row->text() + QString(static_cast<int>(longest - texts[i].size()), ' '));  // to a common length
    }
    // fitToWidth sets the widest row's font; the other rows copy it so all share one face.
    fitToWidth(widest);
    for (QLabel* row : rows) row->setFont(widest->font());
    dlg.addControl(button(150, 80, 40, 22, T("&ตกลง"), [d] { d->accept(); }).asDefault().named("ok"));
    dlg.exec();
}

void runRightsDialog(QWidget* parent, const QFont& font) {
    if (!users() || users()->eof()) return;
    std::string rights = currentUserRights();  // foreign characters already "0"
    KitDialog dlg(parent, userTitle(" : "), 680, 360, font);
    KitDialog* d = &dlg;
    for (Area a : allAreas()) {
        // Areas are numbered from 1: 1 to 7 go in the left column and the rest in the right; area
        // 9 gives (9-1)%7 = 1, so row 25 of the right column.
        const int area = areaPosition(a);
        bool left = area <= 7;
        int row = 5 + 20 * ((area - 1) % 7);
        std::string id = "r" + std::to_string(area);
        fitToWidth(dlg.addLabel(label(row, left ? 10 : 180, areaCaption(a), 130, 18)));
        // Each entry starts with this area's character of the rights string.
        dlg.addControl(entry(row, left ? 140 : 310, 12, 18, rights.substr(area - 1, 1), "9")
                           .named(id)
                           .validatedBy([d, id, &font] {
                               // When the entry holds no level digit, the legend is shown over
                               // this dialog and false keeps the focus in the entry.
                               if (isLevelDigit(d->value(id))) return true;
                               runLevelLegend(d, font);
                               return false;
                           }));
    }
    dlg.addControls(saveAndCancel(155, 110, 210, [d] { d->accept(); }));
    dlg.entry("r1")->setFocus();
    if (dlg.exec() != QDialog::Accepted) return;
    // The first character of each entry r1 to rN replaces position area-1 of the rights string.
    for (int area = 1; area <= kAreaCount; ++area) rights[area - 1] = dlg.value("r" + std::to_string(area))[0];
    setRights(rights);
}


}  // namespace mp

/*
 * Three modal screens of the shell, each built as a KitDialog from control specs and run with
 * exec(): the login, the exit question and the welcome-text viewer. The login and the exit both
 * end by closing every open table when they do not let the program carry on or go on past them: a
 * failed login, or a confirmed exit. The welcome text is read from the site folder and shown
 * read-only.
 */
#include "app/ui/shell_dialogs.h"

#include <QAbstractButton>
#include <algorithm>

#include "settings/settings.h"
#include "app/startup.h"
#include "app/users/users.h"
#include "platform/qtkit/dialog.h"
#include "platform/qtkit/messages.h"
#include "platform/qtkit/widgets.h"
#include "platform/runtime/cp874.h"
#include "platform/runtime/files.h"

namespace mp {
namespace shelltext {
const char* const kLoginTitle = "  ส่วนการระบุชื่อผู้ใช้โปรแกรม";
const char* const kLoginRefused = "ชื่อและรหัสผ่านไม่ถูกต้อง";
const char* const kLoginRefusedTitle = "ส่วนบันทึกรหัสผ่าน";
const char* const kFinishTitle = "  ออกจากโปรแกรม";
const char* const kFinishQuestion = "คุณต้องการออกจากโปรแกรม";
const char* const kOk = "&ตกลง";
const char* const kCancel = "&ยกเลิก";
}  // namespace shelltext

using namespace shelltext;

// The result comes from settings().CUSER after the dialog has closed, not from exec(): Cancel,
// Escape and the close box all leave CUSER empty and give false.
bool runLogin(QWidget* parent, const QFont& font, std::function<void()> welcome) {
    KitDialog dlg(parent, T(kLoginTitle), 490, 540, font);
    KitDialog* d = &dlg;
    // The OK button's action: on a refused code and password the dialog is not closed, so the
    // operator can retype and press OK again.
    auto tryLogin = [d] {
        if (USERCHK(d->value("code"), d->value("password"))) {
            d->accept();
            return;
        }
        // The alert is modal over the login; when USERLIST cannot be opened, the tests see an
        // open-file box come before this refusal.
        messageBox(d, MessageKind::Alert, T(kLoginRefused), T(kLoginRefusedTitle));
    };
    // Code, Tab (or Enter), password, Enter: the OK button is the default.
    dlg.addControls({
        picture(10, 10, 225, 175, "welcome.bmp", welcome),
        label(190, 50, T("ผู้ใช้โปรแกรม")),
        label(210, 50, T("รหัสผ่าน")),
        entry(190, 130, 60, 18, std::string(15, ' '), "@!").named("code"),
        hiddenEntry(210, 130, 60, 18, std::string(6, ' '), "@!").named("password"),
        button(235, 50, 50, 22, T(kOk), tryLogin).asDefault().named("ok"),
        button(235, 140, 50, 22, T(kCancel)).asCancel().named("cancel"),
    });
    dlg.entry("code")->setFocus();
    dlg.exec();
    // An empty CUSER means no one logged in; the tables are then closed so nothing opened before
    // the login, or by USERCHK, stays open.
    if (!settings().CUSER.empty()) return true;
    closeAllTables();
    return false;
}

// Returns true only on OK, and only then closes every table; Cancel, Escape or the close box
// return false and leave tables, selected area and settings untouched.
bool runFinish(QWidget* parent, const QFont& font) {
    KitDialog dlg(parent, T(kFinishTitle), 390, 410, font);
    KitDialog* d = &dlg;
    // The focus starts on OK: Enter confirms, Escape cancels.
    QAbstractButton* ok = nullptr;
    dlg.addControls({
        picture(10, 10, 175, 125, "goodbye.bmp"),
        centredText(145, 10, 180, 18, T(kFinishQuestion)),
    });
    // The OK button is kept so it can take the focus once both buttons exist.
    ok = dlg.addButton(button(170, 30, 50, 24, T(kOk), [d] { d->accept(); }).named("ok"));
    dlg.addButton(button(170, 110, 50, 24, T(kCancel)).asCancel().named("cancel"));
    ok->setFocus();
    if (dlg.exec() != QDialog::Accepted) return false;
    closeAllTables();
    return true;
}

// Returns false on both paths: when DocFile.TXT cannot be read, nothing is shown.
bool runWelcomeText(QWidget* parent, const QFont& font) {
    std::string text;
    if (!readFile(sitePath(settings().CDRV1, "DocFile.TXT"), text)) return false;
    // Shown as lines: the carriage returns and the end-of-file mark are the file's, not the text's.
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\x1a'; }), text.end());
    KitDialog dlg(parent, "  KAVRON", 600, 600, font);
    dlg.addControl(textBox(10, 10, 280, 240, text));
    fitCaption(dlg.addButton(button(260, 100, 80, 24, T("&กลับสู่โปรแกรม")).asCancel().named("back")));
    dlg.exec();
    return false;
}

}  // namespace mp

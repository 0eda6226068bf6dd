/*
 * Checks logins and rights and stores a user's password and rights in USERLIST. USERCHK opens,
 * seeks and closes USERLIST by itself and copies the code and rights into settings; userLevel,
 * userHolds and AUTHCHK then read only CTRUSTEE. changePassword, currentUserRights and setRights
 * act on whatever USERLIST record is current, so callers open and position it first with openUsers
 * and findUser.
 */
#include "app/users/users.h"

#include "settings/settings.h"
#include "app/users/password_cipher.h"
#include "data/catalogue.h"
#include "data/table_access.h"
#include "platform/runtime/cp874.h"
#include "platform/runtime/error.h"
#include "platform/runtime/operator.h"
#include "platform/runtime/text.h"

namespace mp {
namespace {

// A successful change beeps at a higher pitch than a refusal; every beep lasts kBeepMs.
constexpr int kChangedTone = 1000;
constexpr int kRefusedTone = 900;
constexpr int kBeepMs = 150;

const char* const kPasswordTitle = "  ส่วนการกำหนดรหัสผ่าน";

// An entry as the six-character masked field holds it: upper case, blank-filled.
std::string passwordEntry(const std::string& typed) {
    // E.g. "new1" becomes "NEW1" plus two blanks; a longer entry is cut to kPasswordWidth.
    std::string e = upper(typed);
    e.resize(kPasswordWidth, ' ');
    return e;
}

xbase::Table* userRecord() {
    xbase::Table* t = workAreas().table("USERLIST");
    // Null when USERLIST is not open or is positioned past its last record, as after a failed
    // seek, so callers take their no-record path.
    return t && !t->eof() ? t : nullptr;
}

// Writes `value` into `field` of the current user record under its lock.
bool storeField(xbase::Table& t, const char* field, const std::string& value) {
    workAreas().select("USERLIST");
    if (!REC_LOCK(0)) return false;
    // The commit runs only when the value was set, and unlockAll runs whatever the outcome.
    bool ok = t.setValue(field, Value(value)) && t.commit();
    unlockAll();
    return ok;
}

// Beeps, then shows the alert, then hands back the outcome so a caller can report and return in
// one statement.
PasswordChange told(PasswordChange outcome, int tone, const char* text) {
    operatorUi().beep(tone, kBeepMs);
    operatorUi().alert(T(text), T(kPasswordTitle));
    return outcome;
}

}  // namespace

bool isLevelDigit(std::string_view c) { return c.size() == 1 && c[0] >= '0' && c[0] <= '6'; }

// Cuts or blank-fills to kRightsWidth, then turns every blank and foreign character into "0"; e.g.
// "6x9-6 " gives "600060" followed by 36 zeros.
std::string editableRights(std::string_view stored) {
    std::string r(stored.substr(0, kRightsWidth));
    r.resize(kRightsWidth, ' ');
    for (char& c : r)
        if (c < '0' || c > '6') c = '0';
    return r;
}

std::string areaCaption(Area area) {
    static const char* const captions[kAreaCount] = {
        "บันทึกข้อมูลการทำงาน", "การทำรายงานต่างๆ",       "ตารางรหัสบริษัท",      "ตารางรหัสวัตถุดิบ",
        "ตารางรหัสสูตรผสม",     "ตารางรหัสผู้ใช้งาน",      "ตารางรหัสรายงาน",     "ตารางรหัสหน่วยนับ",
        "การบำรุงรักษาแฟ้มข้อมูล", "การทำสำเนาแฟ้มข้อมูล", "การสั่งลบข้อมูลการทำงาน", "การอ่านข้อมูลจากสำเนา",
        "ตั้งค่าวันที่และเวลา",    "กำหนดค่าตัวแปรของระบบ"};
    if (area == Area::None) return "";
    // The captions are in area order, so an area's 1-based position minus one picks its caption.
    return T(captions[areaPosition(area) - 1]);
}

std::vector<std::string> levelLegend() {
    static const char* const texts[] = {"0 = ไม่มีอำนาจ",
                                        "1 = ดู/ค้นหา",
                                        "2 = ดู/ค้นหา/พิมพ์",
                                        "3 = ดู/ค้นหา/พิมพ์/บันทึก",
                                        "4 = ดู/ค้นหา/พิมพ์/บันทึก/แก้ไข",
                                        "5 = ดู/ค้นหา/พิมพ์/บันทึก/แก้ไข/ลบ",
                                        "6 = อำนาจเต็มที่"};
    std::vector<std::string> out;
    for (const char* t : texts) out.push_back(T(t));
    return out;
}

std::string levelLegendTitle() { return T("  การกำหนดระดับอำนาจ"); }

bool TRUSCHK(std::string_view c) {
    if (isLevelDigit(c)) return true;
    std::string text;
    for (const std::string& line : levelLegend()) text += line + "\n";
    text.pop_back();
    operatorUi().message(text, levelLegendTitle());
    return false;
}

bool openUsers() { return openTable(*findTable("USERLIST")); }

bool findUser(const std::string& code) {
    xbase::Table* t = workAreas().table("USERLIST");
    if (!t) return false;
    workAreas().select("USERLIST");
    // The code takes part only as far as the index key reaches, so trailing
    // blanks (and anything beyond) do not matter; a shorter code is blank-
    // filled as the entry holds it, so "AD" never finds "ADMIN".
    std::string key = upper(code);
    key.resize(kUserCodeWidth, ' ');
    return t->seek(key);
}

bool USERCHK(const std::string& code, const std::string& password) {
    MP_CALL_LEVEL("USERCHK");
    if (!openUsers()) return false;
    bool match = false;
    // A password longer than the entry fails without a seek, e.g. "ADMIN12"; ciphers are compared,
    // so nothing is deciphered here.
    if (password.size() <= kPasswordWidth && findUser(code)) {
        xbase::Table* t = workAreas().table("USERLIST");
        // A user the supervisor has deleted stays in the table until the next
        // re-index, but may no longer log in.
        if (!t->deleted() && encipherPassword(passwordEntry(password)) == t->value("PASS_W").text()) {
            // CUSER gets the code without trailing blanks, the form setRights compares against;
            // CTRUSTEE takes the stored text unchanged.
            settings().CUSER = trimRight(t->value("CODE").text());
            settings().CTRUSTEE = t->value("TRUSTEE").text();
            match = true;
        }
    }
    // Closed on every path after a successful open, match or not.
    workAreas().close("USERLIST");
    return match;
}

int userLevel(Area area) { return levelIn(settings().CTRUSTEE, area); }

bool userHolds(Requirement need) { return meets(userLevel(need.area), need); }

bool AUTHCHK(Requirement need) {
    MP_CALL_LEVEL("AUTHCHK");
    if (meets(userLevel(need.area), need)) return true;
    operatorUi().alert(T("คุณไม่มีอำนาจที่จะใช้คำสั่งนี้"), T("  ส่วนการกำหนดอำนาจ"));
    return false;
}

PasswordChange changePassword(const std::string& oldEntry, const std::string& newEntry,
                              const std::string& repeatEntry) {
    const std::string oldPw = passwordEntry(oldEntry), newPw = passwordEntry(newEntry),
                      repeat = passwordEntry(repeatEntry);
    if (isBlank(oldPw) || isBlank(newPw) || isBlank(repeat)) return PasswordChange::BlankEntry;
    xbase::Table* t = userRecord();
    if (!t) return PasswordChange::NoRecord;
    // The repeat is checked before the old entry, so when both are wrong the mismatch is what is
    // reported.
    if (newPw != repeat)
        return told(PasswordChange::RepeatMismatch, kRefusedTone, "การทวนรหัสใหม่ไม่ถูกต้อง");
    std::string stored = t->value("PASS_W").text();
    stored.resize(kPasswordWidth, ' ');
    // Six stored blanks mean no password is set and any old entry passes; otherwise the deciphered
    // password must equal the upper-cased entry, so typed "new1" matches stored "NEW1".
    if (!isBlank(stored) && decipherPassword(stored) != oldPw)
        return told(PasswordChange::OldWrong, kRefusedTone, "ระบุรหัสเดิมไม่ถูกต้อง");
    // A failed lock or write is answered as NoRecord, without a beep or alert.
    if (!storeField(*t, "PASS_W", encipherPassword(newPw))) return PasswordChange::NoRecord;
    return told(PasswordChange::Changed, kChangedTone, "การเปลี่ยนรหัสใหม่เรียบร้อย");
}

std::string currentUserRights() {
    xbase::Table* t = userRecord();
    return editableRights(t ? t->value("TRUSTEE").text() : "");
}

bool setRights(const std::string& rights) {
    xbase::Table* t = userRecord();
    if (!t) return false;
    // E.g. stored "600060..." with rights "12" becomes "120060..."; characters of rights past the
    // 42nd are ignored, and positions rights does not reach keep their level.
    std::string joined = editableRights(t->value("TRUSTEE").text());
    for (size_t i = 0; i < rights.size() && i < joined.size(); ++i)
        joined[i] = isLevelDigit(rights.substr(i, 1)) ? rights[i] : '0';
    if (!storeField(*t, "TRUSTEE", joined)) return false;
    // Only the logged-in user's own change updates CTRUSTEE, so AUTHCHK applies it without a new
    // login.
    if (trimRight(t->value("CODE").text()) == settings().CUSER) settings().CTRUSTEE = joined;
    return true;
}

}  // namespace mp

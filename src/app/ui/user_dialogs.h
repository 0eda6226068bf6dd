#pragma once

#include <QFont>

class QWidget;

namespace mp {

// The dialogs of a user record: thin screens over the users layer. Both act
// on the current record of USERLIST, which must be open, selected and
// positioned on the user to change (the user editor of the code tables sees
// to it).

// PASSUSER: old password, new password and the new one again, each hidden
// and none left blank; the save button hands them to changePassword(), which
// says how it went. Cancel stores nothing.
void runPasswordDialog(QWidget* parent, const QFont& font);

// TRUSTEE: one level digit for each of the fourteen areas; leaving an entry
// that holds no level shows the legend and keeps the focus there. The save
// button stores the rights (the logged-in user's own apply at once).
void runRightsDialog(QWidget* parent, const QFont& font);

// The level legend of TRUSCHK, with its OK button.
void runLevelLegend(QWidget* parent, const QFont& font);

namespace usertext {
extern const char* const kSaveTip;      // "บันทึกข้อมูลนี้"
extern const char* const kCancelTip;    // "ยกเลิกการทำงาน"
}  // namespace usertext

}  // namespace mp

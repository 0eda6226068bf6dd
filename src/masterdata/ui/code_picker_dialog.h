#pragma once

// POPCODE: the code picker dialog, 600 by 600, over one of the six code
// tables (1 companies, 2 raw materials, 3 formulas, 4 users, 5 reports,
// 6 units). The logic is CodePicker's (masterdata/picker.h); this is its
// screen.
//
// How a screen uses it behind a code entry field (the order's company, a
// line's formula and unit, a formula's materials, report ranges): when the
// operator leaves the field,
//
//     bool taken = POPCODE(this, font, 1, companyEntry, "WDATA");
//
// A code that exists is taken without a dialog; otherwise the picker opens
// on the first code that begins with the text, and the operator chooses
// one (Enter or double click, or the choose button) or leaves (Escape). On
// return the field holds the code taken, or its text as typed; the code
// table stands on the record of that code, or past its end when there is
// none (read the name from it at once), and the caller's table
// `callerAlias` is selected again. A code table that cannot be opened gives
// false after OPEN's message, the caller's tables untouched. Pass
// `editingAllowed` false where the operator may only choose (the line
// dialog, the formula editor): add, edit and mark are then off.
//
// The main menu opens it in management mode with manageCodes().

#include <QFont>
#include <string>

class QWidget;

namespace mp {

class PictureEdit;

// Pick mode on a text: `value` is the field's text and receives the code.
bool POPCODE(QWidget* parent, const QFont& font, int table, std::string& value, const std::string& callerAlias,
             bool editingAllowed = true);
// Pick mode on an entry field: reads its text, writes the code back (blank-
// filled to the field's length) and redraws it.
bool POPCODE(QWidget* parent, const QFont& font, int table, PictureEdit* field, const std::string& callerAlias,
             bool editingAllowed = true);

// Management mode: the maintenance screen of one code table, with search,
// add, edit, mark and restore by the user's level of the table. Opens the
// table and closes all tables when it ends.
void manageCodes(QWidget* parent, const QFont& font, int table);

}  // namespace mp

#pragma once

// The code picker (POPCODE) without its dialog: one object per open picker,
// holding the picker's own state (its table, the code search text CGET1, the
// free search text CGET2 and the accepted flag), so pickers can nest: the
// formula editor, opened from the formula picker, opens material pickers of
// its own.
//
// Every action selects the picker's table first and leaves it selected, so
// an editor or a nested picker that selected another table in between does
// no harm. finish() selects the caller's table again.
//
// The order of a pick, as the dialog runs it:
//   CodePicker p(PickerMode::Pick, 1);
//   switch (p.start(value)) {
//       case PickerStart::Taken: ...value holds the stored code, no dialog...
//       case PickerStart::Failed: ...the table could not be opened...
//       case PickerStart::Dialog: ...filter(), then the operator's actions...
//   }
//   bool taken = p.finish(value, "WDATA");

#include <string>

#include "masterdata/codes.h"

namespace mp {

enum class PickerMode { Manage = 1, Pick = 2 };

enum class PickerStart {
    Taken,   // pick mode: the text was a stored code, taken without a dialog
    Dialog,  // the dialog opens
    Failed,  // the table could not be opened (OPEN has said why)
};

enum class SelectOutcome {
    Refused,   // a marked record: the message has been shown
    Edit,      // management mode: open the record editor on the record
    Accepted,  // pick mode: the record is taken, close the dialog
    Nothing,   // no record to take, or no right to edit it
};

constexpr int kSearchTextWidth = 20;  // CGET1, CGET2

class CodePicker {
public:
    // `table` 1..6; `editingAllowed` false turns Add, Edit and Delete off
    // whatever the rights (the line dialog and the formula editor).
    CodePicker(PickerMode mode, int table, bool editingAllowed = true);

    CodePicker(const CodePicker&) = delete;
    CodePicker& operator=(const CodePicker&) = delete;

    // Opens the table when it is not open (shared, from CDRV1) and selects it,
    // then looks for `value`: in pick mode the exact code (upper case, blanks
    // kept) is taken at once and `value` becomes the stored code. Otherwise
    // the code text becomes the trimmed, upper-cased value when some code
    // begins with it (the table on the first of them), else empty (the table
    // on its first record). A marked record typed exactly is not taken: its
    // message is shown and the dialog opens on it.
    PickerStart start(std::string& value);

    PickerMode mode() const { return m_mode; }
    int table() const { return m_table; }
    const std::string& alias() const { return m_alias; }
    std::string title() const;  // the table's picker title
    int level() const { return m_level; }
    bool accepted() const { return m_accepted; }

    // The two search texts, each 20 characters.
    const std::string& codeText() const { return m_codeText; }
    const std::string& freeText() const { return m_freeText; }
    void setCodeText(const std::string& text);
    void setFreeText(const std::string& text);

    // CFILTER: upper-cases the code text and places the table on the first
    // code that begins with it (an empty text: the first record). When none
    // does, the table goes back to where it stood, "ไม่พบรหัสที่ระบุ" is shown
    // and the answer is false.
    bool filter();
    // CSEARCH: with an empty free text nothing happens (false). Otherwise
    // steps to the next record whose code followed by its name holds the
    // text, never leaving the block of codes that begin with the code text;
    // none there: "ไม่พบข้อมูลที่ระบุ !", back where the search began, false.
    bool search();
    // CSELECT on the current record.
    SelectOutcome select();
    // CDELETE on the current record: the question, then the mark flipped.
    // A user record the logged-in user needs is refused (see CDELETE).
    bool markOrRestore();
    void first();
    void last();

    // Add, Edit and Delete: off when editing is not allowed, then by the
    // table's rights level (Add from 3, Edit from 4, Delete from 5).
    bool buttonEnabled(CodeButton b) const;
    // "Record = 1,234": the records of the table, marked ones included.
    std::string recordCountText() const;
    // Whether the table stands on a record (not past its end).
    bool onRecord() const;

    // After the dialog. Management mode: closes all tables, false. Pick mode:
    // accepted, `value` becomes the current record's code and the answer is
    // true; otherwise `value` stays and the table is placed on the record
    // whose code equals it, or past its end when there is none. The caller's
    // table `callerAlias` is selected again (when it is open).
    bool finish(std::string& value, const std::string& callerAlias);

private:
    xbase::Table* selectTable() const;
    bool seekExact(xbase::Table* t, const std::string& value) const;

    PickerMode m_mode;
    int m_table;
    bool m_editingAllowed;
    std::string m_alias;
    int m_level = 0;
    bool m_accepted = false;
    std::string m_codeText;
    std::string m_freeText;
};

// The two column headers of the picker's list of table 1..6 (code, name).
struct CodeListHeaders {
    std::string code, name;
};
CodeListHeaders codeListHeaders(int table);

// "Record = " and the count with thousands separators (mask
// "999,999,999,999", trimmed).
std::string recordCountText(unsigned long count);

}  // namespace mp

#pragma once

// The code tables without their dialogs: opening one, the rights of the
// picker's buttons, taking a typed code (the picker's exact match), the
// duplicate test CODCHK, the record editors' values, checks and save (the
// five small editors and the formula editor with its 62 values), and the
// picker's mark and restore.
//
// A marked code can neither be picked nor edited; marking tests nothing
// about where the code is used.

#include <cstdint>
#include <string>
#include <vector>

#include "data/table_access.h"
#include "platform/runtime/value.h"

namespace mp::xbase {
class Table;
}

namespace mp {

// OPEN of code table 1..6 from CDRV1, shared, key "code"; selected. False
// after OPEN's message.
bool openCodeTable(int table);

// The picker's buttons, by the rights level of its table as the rights table
// names them (rights::codeTable); none when editing is not allowed.
enum class CodeButton { Add, Edit, Delete };
bool codeButtonEnabled(CodeButton b, int level, bool editingAllowed = true);

enum class PickResult { Taken, Marked, NotFound };
// The picker's exact match of a typed code in open code table `table`: the
// code upper-cased and blank-filled to the field's width is sought. Taken:
// `code` becomes the stored code, the table stands on it. Marked: the
// record is marked deleted, "ข้อมูลถูกทำเครื่องหมายลบ !" is shown and nothing
// is taken. NotFound: the table stands past its end.
PickResult pickCode(int table, std::string& code);

// CODCHK on the current table: true when `newCode` equals `oldCode` or no
// record (marked ones included) has it; otherwise "รหัสนี้มีในตารางข้อมูลแล้ว !"
// (title "คำเตือน") and false. The table's position is kept.
bool CODCHK(const std::string& oldCode, const std::string& newCode);

// The fields of one formula slot, each followed by the slot's number (AGG1,
// QTY1, ... FEED8): the material, then its weighing values.
constexpr int kFormulaSlotFieldCount = 7;
extern const char* const kFormulaSlotFields[kFormulaSlotFieldCount];

// The fields a record editor edits, in dialog order: CODE and NAME, then
// ADDR1.. for companies, COST, REMARKS for raw materials, QTY for units, and
// for formulas CAPACITY, TIME, DISCHARGE, REMARKS and AGGn, QTYn, BIGn,
// FASTn, SLOWn, ADJUSTn, FEEDn of the eight slots (62 values).
std::vector<std::string> editedFields(int table);

// One record editor (CEDIT01..06) on open code table `table`, which is
// selected and, for a change, positioned on the record. The editor
// remembers the record it was opened on and writes that record, wherever
// the table stands when the operator saves (a material picker or a
// duplicate test may have moved it meanwhile).
class CodeEditor {
public:
    CodeEditor(int table, bool isNew);

    // Refused (false) for a change of a marked record or of no record:
    // "ไม่สามารถแก้ไขข้อมูลนี้ได้" is shown then.
    bool start();

    bool isNew() const { return m_new; }
    int table() const { return m_table; }
    // The record the editor was opened on (0: past the end of the table).
    uint32_t recNo() const { return m_recNo; }
    // Places the table on the record the editor was opened on and selects it
    // (before the password and rights dialogs of a user record); false past
    // the end of the table.
    bool standOnRecord();
    // Leaving without saving: the table goes back to the record it stood on
    // when the editor was opened.
    void cancel();
    // A field's value; unknown names give no value.
    Value get(const std::string& field) const;
    // Sets an edited field (texts cut to the field's width; CODE upper-cased).
    // False for a field this editor does not edit, a wrong kind or a number
    // too wide for the field.
    bool set(const std::string& field, const Value& v);

    // The checks on leaving the code and the name: the code must not be
    // empty and not be another record's (CODCHK against the code the record
    // had), the name must not be empty.
    bool codeAccepted() const;
    bool nameAccepted() const;

    // The save button: repeats both checks, then appends the new record with
    // exactly these fields or rewrites the record the editor was opened on
    // under its lock. False (nothing written) when a check fails. The table
    // stands on the saved record afterwards.
    bool save();
    // The same, but an existing record gets only the fields set() was given:
    // it is locked and read again first, so what others changed in its other
    // fields meanwhile stays (mixplant-cli code edit).
    bool saveGiven();

    // The formula editor's total of the eight amounts (FORMQTY).
    std::string formulaTotal() const;

private:
    xbase::Table* openTable() const;

    int m_table;
    bool m_new;
    uint32_t m_recNo = 0;
    std::string m_oldCode;
    std::vector<std::pair<std::string, Value>> m_values;
    std::vector<std::string> m_given;  // fields set() was given, in order
    bool write(bool onlyGiven);
};

// CDELETE: asks (title "กรุณายืนยันการทำงาน") and on Yes flips the mark of
// the current record of the selected code table under its lock. True when
// the mark changed.
//
// A marked user cannot log in, so two marks of a user record are refused
// before the question, with a message (title "  ส่วนตารางรหัส"): the
// logged-in user's own record, and the last unmarked user who holds level 6
// of the user codes. Either would leave nobody able to restore the users.
// Restoring is never refused.
bool CDELETE();
// CDELETE for a mark or a restore asked by name: refused, asking nothing,
// when the current record already stands so.
MarkOutcome markCodeAsAsked(bool mark);

// Why marking the current USERLIST record would lock everybody out of the
// user codes: the message text, or "" when it may be marked.
std::string userMarkRefusal();

// "รวม = " and the sum of a formula's eight amounts in the mask "9999.99",
// trimmed; asterisks in the digit places from 10000 ("****.**").
std::string formulaTotalText(double sum);

// BROWADJ: the number of records of the current table that stand before its
// current record in index order, at most `rows` - 1, so a list of `rows`
// visible rows shows a new record on the row equal to its place in code
// order, or on the last row. The table's position is kept.
int rowsAbove(int rows);

// Every record of open code table `table` in code order: (marked, code, name).
struct CodeRow {
    bool marked;
    std::string code, name;
};
std::vector<CodeRow> codeRows(int table);

}  // namespace mp

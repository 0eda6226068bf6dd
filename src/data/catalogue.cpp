/*
 * Builds the catalogue of permanent tables once, on the first call of permanentTables, from field
 * lists made by the C, N and D builders and slots. It answers lookups by alias and by code-table
 * number. Each table's folder is resolved through settings() each time a path is asked for. The
 * six code tables share one constructor, which puts them in the tables folder with key "code" and
 * an index named like the file. CONSEC has no key. WDATA, DETAIL and BATCHING use compound keys in
 * the production folder. The work-table definitions and status captions are small fixed values
 * here.
 */
#include "data/catalogue.h"

#include <cctype>

#include "settings/settings.h"
#include "platform/runtime/cp874.h"
#include "platform/runtime/text.h"

namespace mp {
namespace {

using xbase::FieldDef;
using xbase::FieldList;

// Widths the site decides (doc/tables.md gives the reasons).
constexpr int kNameWidth = 50;     // a line of Thai text with its marks
constexpr int kLineWidth = 60;     // address, delivery place, remark lines
constexpr int kCodeWidth = 10;

// Each builder yields name, type letter, width and decimals. A date is always 8 wide with no
// decimals.
FieldDef C(const char* name, int width) { return {name, 'C', width, 0}; }
FieldDef N(const char* name, int width, int decimals) { return {name, 'N', width, decimals}; }
FieldDef D(const char* name) { return {name, 'D', 8, 0}; }

// NAME1..NAME8 of one kind.
void slots(FieldList& f, const char* name, char type, int width, int decimals) {
    // Appends NAME1 to NAME8 (kSlots is 8), for example AGG1..AGG8, after the fields already in
    // the list.
    for (int n = 1; n <= kSlots; ++n) f.push_back({name + std::to_string(n), type, width, decimals});
}

FieldList companyFields() {
    return {C("CODE", kCodeWidth), C("NAME", kNameWidth),   C("ADDR1", kLineWidth),  C("ADDR2", kLineWidth),
            C("PLACE1", kLineWidth), C("PLACE2", kLineWidth), C("REMARKS", kLineWidth)};
}

FieldList rawmatFields() {
    return {C("CODE", kCodeWidth), C("NAME", kNameWidth), N("COST", 10, 2), C("REMARKS", kLineWidth)};
}

FieldList formulaFields() {
    FieldList f = {C("CODE", kCodeWidth), C("NAME", kNameWidth), N("CAPACITY", 9, 2),
                   N("TIME", 5, 0),       N("DISCHARGE", 5, 0),  C("REMARKS", kLineWidth)};
    slots(f, "AGG", 'C', kCodeWidth, 0);
    // Width 9 with 2 decimals holds six digits, the point and two decimals: "999999.99".
    slots(f, "QTY", 'N', 9, 2);      // "999999.99"
    slots(f, "BIG", 'N', 9, 2);
    slots(f, "FAST", 'N', 9, 2);
    slots(f, "SLOW", 'N', 9, 2);
    // One more character than QTY leaves room for a minus, as in "-999999.99".
    slots(f, "ADJUST", 'N', 10, 2);  // room for the sign of a negative correction
    // Width 5 with one decimal holds "999.9".
    slots(f, "FEED", 'N', 5, 1);     // "999.9"
    return f;
}

FieldList unitFields() { return {C("CODE", kCodeWidth), C("NAME", kNameWidth), N("QTY", 10, 2)}; }

FieldList userFields() {
    return {C("CODE", kUserCodeWidth), C("NAME", kNameWidth), C("PASS_W", kPasswordWidth),
            C("TRUSTEE", kRightsWidth)};
}

FieldList replistFields() { return {C("CODE", kCodeWidth), C("NAME", kLineWidth)}; }

FieldList consecFields() { return {N("CSNO", 12, 0)}; }

FieldList wdataFields() {
    // The key DTOS(DATE)+TIME+NUMBER orders orders by date, then time, then number.
    return {C("NUMBER", kNumberWidth), D("DATE"),          C("TIME", 8),
            C("COMPANY", kCodeWidth),  C("REMARK1", kLineWidth), C("REMARK2", kLineWidth),
            C("REMARK3", kLineWidth),  C("STAFF", kUserCodeWidth), C("INDENT", kIndentWidth),
            N("PRINT", 2, 0)};
}

FieldList detailFields() {
    FieldList f = {C("INDENT", kIndentWidth), C("INDENT2", kIndentWidth), D("DATE"),
                   C("TIME", 8),              C("STAFF", kUserCodeWidth),  D("DOC_DATE"),
                   C("FORMULA", kCodeWidth),  N("QTY", 10, 2),            C("UNIT", kCodeWidth),
                   N("QUANTITY", 10, 2)};
    // DETAIL gets its ten fixed fields, then eight each of AGG, TARGET, ACTUAL and COST, with STAT
    // last.
    slots(f, "AGG", 'C', kCodeWidth, 0);
    slots(f, "TARGET", 'N', 10, 2);
    slots(f, "ACTUAL", 'N', 10, 2);
    slots(f, "COST", 'N', 10, 2);
    f.push_back(C("STAT", 1));
    return f;
}

FieldList batchingFields() {
    FieldList f = {C("INDENT", kIndentWidth), C("INDENT2", kIndentWidth), C("ITEM", kItemWidth),
                   D("DOC_DATE"),             D("DATE"),                  C("TIME", 8),
                   C("STAFF", kUserCodeWidth), C("STAT", 1)};
    slots(f, "TARGET", 'N', 10, 2);
    slots(f, "ACTUAL", 'N', 10, 2);
    return f;
}

// Every code table gets the tables folder, key "code", an index named like its file, and its
// number 1..6. Its description passes through T like every caption here.
TableDef code(const char* alias, const char* file, int number, const char* description, FieldList fields) {
    return {alias, file, Folder::Tables, "code", file, T(description), number, std::move(fields)};
}

// The order matters: the header promises the code tables by number, then CONSEC, then the
// production tables. CONSEC and the production tables carry 0 as their code-table number.
std::vector<TableDef> buildCatalogue() {
    return {
        code("COMPANY", "COMPANY", 1, "ตารางรหัสบริษัท", companyFields()),
        code("RAWMAT", "RAWMAT", 2, "ตารางรหัสวัตถุดิบ", rawmatFields()),
        code("FORMULA", "FORMULA", 3, "ตารางรหัสสูตรผสม", formulaFields()),
        code("USERLIST", "Userlist", 4, "ตารางรหัสผู้ใช้โปรแกรม", userFields()),
        code("REPLIST", "Replist", 5, "ตารางรหัสรายงาน", replistFields()),
        code("UNIT", "UNIT", 6, "ตารางรหัสหน่วยนับ", unitFields()),
        {"CONSEC", "consec", Folder::Tables, "", "", T("ตารางเลขที่เอกสาร"), 0, consecFields()},
        {"WDATA", "WDATA", Folder::Production, "DTOS(DATE)+TIME+NUMBER", "WDATA", T("ข้อมูลใบสั่งผลิต"), 0,
         wdataFields()},
        {"DETAIL", "DETAIL", Folder::Production, "INDENT+INDENT2", "DETAIL", T("ข้อมูลรายการผลิต"), 0,
         detailFields()},
        {"BATCHING", "BATCHING", Folder::Production, "INDENT+INDENT2+ITEM", "BATCHING",
         T("ข้อมูลการชั่งผสม"), 0, batchingFields()},
    };
}

}  // namespace

const std::string& folderSetting(Folder folder) {
    const Settings& s = settings();
    switch (folder) {
        case Folder::Tables: return s.CDRV1;
        case Folder::Production: return s.CDRV2;
        case Folder::Backup: return s.CDRV3;
        case Folder::Work: break;
    }
    // Folder::Work, and any value outside the four cases, falls through to CDRV4.
    return s.CDRV4;
}

const char* folderSettingName(Folder folder) {
    // Indexed by the enum's value. This relies on Tables..Work being declared in the order
    // CDRV1..CDRV4.
    static const char* const names[] = {"CDRV1", "CDRV2", "CDRV3", "CDRV4"};
    return names[static_cast<int>(folder)];
}

const std::vector<TableDef>& permanentTables() {
    // A function-local static, built once, on first use, and kept for the program's life. Every
    // pointer handed out by findTable and codeTable points into it.
    static const std::vector<TableDef> tables = buildCatalogue();
    return tables;
}

const TableDef* findTable(std::string_view alias) {
    for (const TableDef& t : permanentTables())
        if (sameName(t.alias, alias)) return &t;
    return nullptr;
}

const TableDef* codeTable(int number) {
    for (const TableDef& t : permanentTables())
        if (t.codeTable != 0 && t.codeTable == number) return &t;
    return nullptr;
}

std::string codeTableTitle(int number) {
    static const char* const titles[] = {
        "  ส่วนจัดการตารางรหัสบริษัท",  "  ส่วนจัดการตารางรหัสวัตถุดิบ",      "  ส่วนจัดการตารางรหัสสูตรผสม",
        "  ส่วนจัดการตารางรหัสผู้ใช้โปรแกรม", "  ส่วนจัดการตารางรหัสรายงาน", "  ส่วนจัดการตารางรหัสหน่วยนับ"};
    // The title is taken at number minus one, so 3 gives the third title. The leading blanks are
    // kept, and the terminal operator removes them.
    if (number < 1 || number > 6) return "";
    return T(titles[number - 1]);
}

const std::vector<RelationDef>& screenRelations() {
    static const std::vector<RelationDef> relations = {
        {"DETAIL", "FORMULA", "FORMULA"}, {"DETAIL", "UNIT", "UNIT"}, {"WDATA", "COMPANY", "COMPANY"}};
    return relations;
}

// No separator is added, so the folder setting must end in one: ".\" and "WDATA" give ".\WDATA".
std::string tableBase(const TableDef& t) { return folderSetting(t.folder) + t.fileName; }

// Code tables get "CODE" whatever their opening key. The others keep theirs, so CONSEC stays
// empty.
std::string rebuildKeyExpression(const TableDef& t) { return t.codeTable ? "CODE" : t.keyExpression; }

std::string lineStatusText(std::string_view stat) {
    // Only exact "2" and "1" are matched. " ", "" or "21" all fall through to the waiting caption.
    if (stat == "2") return T("เสร็จเรียบร้อย");
    if (stat == "1") return T("ผสมบางส่วน");
    return T("รอการผสม");
}

const WorkTableDef& docketFormTable() {
    // Each work table holds its alias, the name it is opened as, and the prefix of its per-user
    // file.
    static const WorkTableDef t{"DOCPRN", "DocPrn", "P_"};
    return t;
}

const WorkTableDef& reportFormTable() {
    static const WorkTableDef t{"REPPRN", "RepPrn", "R_"};
    return t;
}

const WorkTableDef& reportDataTable() {
    static const WorkTableDef t{"DETAIL", "detail", "D_"};
    return t;
}

std::string workTableFile(const WorkTableDef& t, std::string_view user) {
    // The prefix "R_" and the user "ADMIN " give "R_ADMIN". The name has no folder and no
    // extension.
    return t.prefix + trim(user);
}

xbase::FieldList formTableFields() { return {C("CODE", kFormLineWidth)}; }

}  // namespace mp

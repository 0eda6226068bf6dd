/*
 * Reindexes, backs up, purges and restores the plant's production tables (wdata, detail, batching)
 * and its code tables, reporting each step to the operator and returning one outcome per table.
 * Each entry point first closes every work area, then opens the files it needs into the named
 * areas "Source", "Target" or "Purge" and closes them again before returning. Production backups
 * are named with the given name plus the step's position (1 to 3). The restore rebuilds that digit
 * from the RestoreKind value, so productionSteps' order ties backup, purge and restore together.
 * Code tables are copied as whole files.
 */
#include "maintenance/file_maintenance.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <unistd.h>

#include "settings/settings.h"
#include "data/catalogue.h"
#include "data/keys.h"
#include "data/table_access.h"
#include "platform/runtime/cp874.h"
#include "platform/runtime/error.h"
#include "platform/runtime/files.h"
#include "platform/runtime/operator.h"
#include "platform/xbase/maintenance.h"
#include "platform/runtime/text.h"

namespace mp::maintenance {
namespace {

// Seconds the exclusive and the backup opens keep retrying.
constexpr double kMaintenanceLimit = 5;
// The tone at the end of each re-indexed table: 800 Hz for one tick of 1/18.2 s.
constexpr int kToneHertz = 800;
constexpr int kToneMs = 55;

const std::string kReindexTitle = T("  ส่วนบำรุงรักษาแฟ้มข้อมูล");
const std::string kCopyTitle = T("  ส่วนการทำสำเนาข้อมูล");
const std::string kReadTitle = T("  ส่วนการอ่านข้อมูล");
const std::string kPurgeTitle = T("  ส่วนการลบข้อมูล");
const std::string kNotFound = T("ไม่พบแฟ้ม ");
const std::string kCannotOpen = T("ไม่สามารถเปิดแฟ้ม ");
const std::string kCannotOpenEnd = T(" ได้");

// `path` without its ".dbf" (any case), as NET_USE takes it.
std::string withoutExtension(const std::string& path) {
    // Requires more than four characters, so a bare ".dbf" is returned unchanged. "A.DBF" becomes
    // "A".
    if (path.size() > 4) {
        std::string tail = path.substr(path.size() - 4);
        for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (tail == ".dbf") return path.substr(0, path.size() - 4);
    }
    return path;
}

// The DOS code the error dialog expects for an operating-system error, where
// one exists (file not found, access denied); 0 otherwise (the text says it).
int dosCode(int error) {
    switch (error) {
        case ENOENT: return oscode::kFileNotFound;
        case EACCES:
        case EPERM: return oscode::kAccessDenied;
        default: return 0;
    }
}

void raiseCopyError(int genCode, int error, const std::string& path, const std::string& operation) {
    ErrorRecord e;
    e.genCode = genCode;
    e.osCode = dosCode(error);
    e.subsystem = "MAINT";
    // Read failures get sub-code 1 and write failures get 2, and the description adds the system's
    // text for the error number.
    e.subCode = genCode == gen::kRead ? 1 : 2;
    e.description = std::string(genCode == gen::kRead ? "cannot read" : "cannot write") + ": " + std::strerror(error);
    e.fileName = path;
    e.operation = operation;
    e.canDefault = true;
    raiseError(e);
}

// Copies the bytes of `source` to `target`: into a new file beside the
// target, synced, then renamed over it, so the old target stays whole until
// the new one is complete.
bool copyBytes(const std::string& source, const std::string& target) {
    // Reads the whole source into memory first.
    std::string bytes;
    const std::string from = findFile(source);
    if (!readFile(from, bytes)) {
        // If readFile fails without setting errno, the failure is reported as a missing file.
        raiseCopyError(gen::kRead, errno ? errno : ENOENT, from, "copy");
        return false;
    }
    const std::string to = findFile(target);
    const std::string fresh = to + ".new";
    std::FILE* f = std::fopen(fresh.c_str(), "wb");
    // Each stage runs only if the one before succeeded, and fsync puts the data on disk before the
    // rename can expose it.
    bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size() && std::fflush(f) == 0 &&
              ::fsync(fileno(f)) == 0;
    // errno is captured before fclose, which could overwrite it.
    const int error = errno;
    if (f && std::fclose(f) != 0) ok = false;
    // On any failure the partial ".new" file is removed and the old target stays as it was.
    if (ok && std::rename(fresh.c_str(), to.c_str()) == 0) return true;
    std::remove(fresh.c_str());
    raiseCopyError(gen::kWrite, error ? error : EIO, to, "copy");
    return false;
}

bool inRange(Date d, Date from, Date to) {
    // Both ends are inclusive, and an empty date never matches. With from 1 Jan and to 31 Jan, 31
    // Jan passes because to - d is 0.
    return !d.isEmpty() && d - from >= 0 && to - d >= 0;
}

// The date field that selects a record of a copy or purge of this kind.
const char* dateField(CopyKind kind) { return kind == CopyKind::Orders ? "DATE" : "DOC_DATE"; }

// Copies into the target only the live records whose date field lies in range. If the table has no
// such field, field is -1 and no record passes.
StepOutcome copyRecords(const std::string& source, const std::string& target, CopyKind kind, Date from, Date to) {
    const std::string& title = kind == CopyKind::Orders ? kCopyTitle : kReadTitle;
    if (!NET_USE(withoutExtension(source), false, kMaintenanceLimit, "Source")) {
        operatorUi().alert(kCannotOpen + source + kCannotOpenEnd, title);
        return StepOutcome::CannotOpen;
    }
    xbase::Table* t = workAreas().table("Source");
    const int field = t->fieldIndex(dateField(kind));
    const bool ok = xbase::copyTable(*t, findFile(target), [&](const xbase::Record& r) {
        return !r.deleted() && field >= 0 && inRange(r.value(field).date(), from, to);
    });
    // The Source area is closed before the result is checked, so it is released on failure too.
    workAreas().closeAll();
    if (!ok) return StepOutcome::Failed;
    // Only line and batch copies confirm completion; an orders copy finishes silently.
    if (kind == CopyKind::LinesOrBatches)
        operatorUi().message(T("ทำการเขียนแฟ้ม ") + target + T(" เรียบร้อยแล้ว"), kReadTitle);
    return StepOutcome::Done;
}

// The settings give the folders of the code tables, the production tables and the backups. The
// folder strings are joined directly to file names, so each must carry its own trailing separator.
std::string codeFolder() { return settings().CDRV1; }
std::string productionFolder() { return settings().CDRV2; }
std::string backupFolder() { return settings().CDRV3; }

// The backup and the restore each carry their own file name and waiting text for the same table.
struct CodeFile {
    const char* backupName;  // as the backup writes it
    const char* restoreName; // as the restore reads it back
    std::string backupText, restoreText;
};

const std::vector<CodeFile>& codeFiles() {
    static const std::vector<CodeFile> files = {
        {"COMPANY.dbf", "company.dbf", T("ตารางรหัสบริษัท"), T("ตารางรหัสบริษัท")},
        {"RAWMAT.dbf", "rawmat.dbf", T("ตารางรหัสวัสดุ"), T("ตารางรหัสวัตถุดิบ")},
        {"FORMULA.dbf", "formula.dbf", T("ตารางรหัสสูตรผสม"), T("ตารางรหัสสูตรผสม")},
        {"Userlist.dbf", "Userlist.dbf", T("ตารางรหัสผู้ใช้โปรแกรม"), T("ตารางรหัสผู้ใช้โปรแกรม")},
        {"replist.dbf", "replist.dbf", T("ตารางรหัสรายงาน"), T("ตารางรหัสรายงาน")},
        {"unit.dbf", "unit.dbf", T("ตารางรหัสหน่วยนับ"), T("ตารางรหัสหน่วยนับ")},
    };
    return files;
}

struct ProductionStep {
    const char* table;
    std::string text, backupTitle, purgeTitle, restoreTitle, purgeLabel;
};

// The order is significant: the first step is treated as orders and keyed on DATE, and a step's
// position 1 to 3 becomes its backup digit and its RestoreKind.
const std::vector<ProductionStep>& productionSteps() {
    static const std::vector<ProductionStep> steps = {
        {"wdata", T("ข้อมูลการทำงาน"), T("  ส่วนทำสำเนาข้อมูลการทำงาน"), T("  ส่วนลบข้อมูลการทำงาน"),
         T("  ส่วนอ่านข้อมูลการทำงาน"), T("ข้อมูลการทำงาน")},
        {"detail", T("รายการการสูตร"), T("  ส่วนทำสำเนารายการการทำงาน"), T("  ส่วนลบรายการการทำงาน"),
         T("  ส่วนอ่านรายการการทำงาน"), T("รายการทำงาน")},
        {"batching", T("รายการการผสม"), T("  ส่วนทำสำเนารายการการทำงาน"), T("  ส่วนลบรายการการทำงาน"),
         T("  ส่วนอ่านรายการการทำงาน"), T("รายการทำงาน")},
    };
    return steps;
}

// Runs `step` inside the please-wait box with `text`.
StepOutcome waiting(const std::string& text, const std::function<StepOutcome()>& step) {
    // Stays Failed if the wait box returns without running the step.
    StepOutcome outcome = StepOutcome::Failed;
    operatorUi().wait(text, [&] { outcome = step(); });
    return outcome;
}

// These keys are the same expressions reindexRows gives for WDATA, DETAIL and BATCHING. Batches
// leaves the switch and takes the last key.
const char* restoreKey(RestoreKind kind) {
    switch (kind) {
        case RestoreKind::Orders: return "DTOS(DATE)+TIME+NUMBER";
        case RestoreKind::Lines: return "INDENT+INDENT2";
        case RestoreKind::Batches: break;
    }
    return "INDENT+INDENT2+ITEM";
}

// "1.dbf", "2.DBF", "3.DBF": the backup file as the restore's messages name it.
std::string restoreSuffix(RestoreKind kind) {
    switch (kind) {
        case RestoreKind::Orders: return "1.dbf";
        case RestoreKind::Lines: return "2.DBF";
        case RestoreKind::Batches: break;
    }
    return "3.DBF";
}

// Appends the current Source record to Target, field by field by name.
bool appendFrom(xbase::Table& source, xbase::Table& target) {
    workAreas().select("Target");
    if (!ADD_REC(0)) return false;
    bool ok = true;
    for (size_t i = 0; i < target.fields().size() && ok; ++i) {
        const std::string& name = target.fields()[i].name;
        const int from = source.fieldIndex(name);
        if (from >= 0) ok = target.setValue(static_cast<int>(i), source.value(from));
    }
    ok = target.commit() && ok;
    target.unlockAll();
    return ok;
}

// Clears the deletion mark of the Target record the seek landed on, under a record lock.
bool undelete(xbase::Table& target) {
    workAreas().select("Target");
    if (!REC_LOCK(0)) return false;
    const bool ok = target.setDeleted(false) && target.commit();
    target.unlockAll();
    return ok;
}

// The fields of the backup that the live table lacks (an error: their values
// would be lost).
std::vector<std::string> missingFields(const xbase::Table& source, const xbase::Table& target) {
    // Restore refuses a backup whose fields are not all in the live table.
    std::vector<std::string> missing;
    for (const auto& f : source.fields())
        if (target.fieldIndex(f.name) < 0) missing.push_back(f.name);
    return missing;
}

}  // namespace

// box is the 1-based check box on the reindex screen, and all three production tables share box 1.
// production picks the folder, and the last value is the key the index is built on.
const std::vector<ReindexRow>& reindexRows() {
    static const std::vector<ReindexRow> rows = {
        {1, true, "WDATA", T("ข้อมูลการชั่ง"), "DTOS(DATE)+TIME+NUMBER"},
        {1, true, "DETAIL", T("รายการการชั่ง"), "INDENT+INDENT2"},
        {1, true, "BATCHING", T("รายการการผสม"), "INDENT+INDENT2+ITEM"},
        {2, false, "COMPANY", T("รหัสบริษัท"), "CODE"},
        {3, false, "RAWMAT", T("รหัสวัตถุดิบ"), "CODE"},
        {4, false, "FORMULA", T("รหัสสูตรผสม"), "CODE"},
        {5, false, "Userlist", T("รหัสผู้ใช้งาน"), "CODE"},
        {6, false, "REPLIST", T("รหัสรายงาน"), "CODE"},
        {7, false, "UNIT", T("รหัสหน่วยนับ"), "CODE"},
    };
    return rows;
}

// One caption per check box, in box order.
const std::array<std::string, 7>& reindexBoxCaptions() {
    static const std::array<std::string, 7> captions = {
        T("  ข้อมูลบันทึกการทำงาน"), T("  ตารางรหัสบริษัท"),   T("  ตารางรหัสวัตถุดิบ"), T("  ตารางรหัสสูตรผสม"),
        T("  ตารางรหัสผู้ใช้งาน"),    T("  ตารางรหัสรายงาน"), T("  ตารางรหัสหน่วยนับ"),
    };
    return captions;
}

// Closes every area even when the table is skipped. A selected table needs an exclusive open so it
// can be packed. The old index file is then deleted and rebuilt from the key, and the tone sounds
// for every selected table, including one that is missing or in use.
ReindexOutcome FINDEX(bool selected, const std::string& folder, const std::string& table, const std::string& indexFile,
                      const std::string& text, const std::string& key,
                      const std::function<void(const std::string&)>& status) {
    workAreas().closeAll();
    if (!selected) return ReindexOutcome::Skipped;
    if (status) status(text);
    ReindexOutcome outcome = ReindexOutcome::Done;
    const std::string base = folder + table;
    if (!fileExists(base + ".DBF")) {
        operatorUi().alert(T("ไม่พบแฟ้ม") + table, kReindexTitle);
        outcome = ReindexOutcome::Missing;
    } else if (!NET_USE(base, true, kMaintenanceLimit, table)) {
        operatorUi().alert(table + T("ถูกใช้งานอยู่"), kReindexTitle);
        outcome = ReindexOutcome::InUse;
    } else {
        xbase::Table* t = workAreas().table(table);
        const std::string indexPath = findFile(folder + indexFile + ".NTX");
        std::error_code ec;
        xbase::KeyFunction keyOf = keyFunction(key, table);
        if (!keyOf || !xbase::pack(*t)) outcome = ReindexOutcome::Failed;
        else {
            std::filesystem::remove(indexPath, ec);
            if (!t->createIndex(indexPath, key, keyOf)) outcome = ReindexOutcome::Failed;
        }
        workAreas().closeAll();
    }
    operatorUi().beep(kToneHertz, kToneMs);
    return outcome;
}

// Returns one outcome per reindexRows row (nine in all), Skipped included, and names each index
// file after its table.
std::vector<ReindexOutcome> FGINDEX2(const std::array<bool, 7>& ticked,
                                     const std::function<void(const std::string&)>& status) {
    std::vector<ReindexOutcome> outcomes;
    for (const ReindexRow& r : reindexRows()) {
        const std::string folder = r.production ? productionFolder() : codeFolder();
        outcomes.push_back(FINDEX(ticked[r.box - 1], folder, r.table, r.table, r.text, r.key, status));
    }
    return outcomes;
}

// The source must exist, and overwriting an existing target needs the operator's yes; a no gives
// Skipped. Bytes copies the whole file, and the other kinds copy only the dated records.
StepOutcome BACKLOOP(const std::string& source, const std::string& target, CopyKind kind, Date from, Date to) {
    workAreas().closeAll();
    if (!fileExists(source)) {
        operatorUi().alert(kNotFound + source, kCopyTitle);
        return StepOutcome::Missing;
    }
    if (fileExists(target) && !operatorUi().yesNo(T("เขียนทับแฟ้ม ") + target + " ?", kCopyTitle))
        return StepOutcome::Skipped;
    if (kind == CopyKind::Bytes) return copyBytes(source, target) ? StepOutcome::Done : StepOutcome::Failed;
    return copyRecords(source, target, kind, from, to);
}

// Rejects a point because a digit and ".dbf" are appended. "JAN" gives "JAN1.dbf" to "JAN3.dbf".
bool validBackupName(const std::string& name) {
    const std::string t = trim(name);
    return !t.empty() && t.find('.') == std::string::npos;
}

// With name " JAN ", the three backups are backupFolder()+"JAN1.dbf", "JAN2.dbf" and "JAN3.dbf".
// The first is filtered on DATE and the others on DOC_DATE.
std::vector<StepOutcome> backupProduction(const std::string& name, Date from, Date to) {
    workAreas().closeAll();
    const std::string n = trim(name);
    std::vector<StepOutcome> outcomes;
    int digit = 1;
    for (const ProductionStep& s : productionSteps()) {
        const std::string source = productionFolder() + s.table + ".dbf";
        const std::string target = backupFolder() + n + std::to_string(digit) + ".dbf";
        const CopyKind kind = digit == 1 ? CopyKind::Orders : CopyKind::LinesOrBatches;
        outcomes.push_back(waiting(s.text, [&] { return BACKLOOP(source, target, kind, from, to); }));
        ++digit;
    }
    return outcomes;
}

std::vector<StepOutcome> backupCodes() {
    workAreas().closeAll();
    std::vector<StepOutcome> outcomes;
    for (const CodeFile& f : codeFiles()) {
        const std::string source = codeFolder() + f.backupName, target = backupFolder() + f.backupName;
        outcomes.push_back(waiting(f.backupText, [&] { return BACKLOOP(source, target, CopyKind::Bytes); }));
    }
    return outcomes;
}

// Asks before each table. The table's index file is deleted before any record is marked, so the
// table is left without it until a reindex rebuilds it.
StepOutcome DELLOOP(const std::string& tablePath, CopyKind kind, Date from, Date to, const std::string& label) {
    if (!operatorUi().yesNo(T("ลบข้อมูล") + label, T("  คุณยืนยันการสั่งลบข้อมูล !"))) return StepOutcome::Skipped;
    workAreas().closeAll();
    if (!NET_USE(tablePath, true, kMaintenanceLimit, "Purge")) {
        operatorUi().alert(kCannotOpen + tablePath + kCannotOpenEnd, kPurgeTitle);
        return StepOutcome::CannotOpen;
    }
    xbase::Table* t = workAreas().table("Purge");
    std::error_code ec;
    std::filesystem::remove(findFile(tablePath + ".ntx"), ec);
    const int field = t->fieldIndex(dateField(kind));
    bool ok = field >= 0;
    // Stops at the first failed move or mark. Commit and pack run only if every mark succeeded,
    // and a table without the date field fails with nothing marked.
    for (uint32_t r = 1; ok && r <= t->recordCount(); ++r) {
        ok = t->goTo(r);
        if (ok && !t->deleted() && inRange(t->value(field).date(), from, to)) ok = t->setDeleted(true);
    }
    ok = ok && t->commit() && xbase::pack(*t);
    workAreas().closeAll();
    if (!ok) return StepOutcome::Failed;
    operatorUi().message(T("ทำการลบแฟ้ม ") + tablePath + T(" เรียบร้อยแล้ว"), kPurgeTitle);
    return StepOutcome::Done;
}

bool confirmPurge() {
    workAreas().closeAll();
    return operatorUi().yesNo(T("คุณต้องการลบข้อมูล !"), T("  ส่วนสั่งลบข้อมูล"));
}

// Paths are passed without an extension, and the first step purges on DATE while the others purge
// on DOC_DATE.
std::vector<StepOutcome> purgeProduction(Date from, Date to) {
    std::vector<StepOutcome> outcomes;
    int n = 0;
    for (const ProductionStep& s : productionSteps()) {
        const CopyKind kind = n++ == 0 ? CopyKind::Orders : CopyKind::LinesOrBatches;
        const std::string path = productionFolder() + s.table;
        outcomes.push_back(waiting(s.text, [&] { return DELLOOP(path, kind, from, to, s.purgeLabel); }));
    }
    return outcomes;
}

// Merges backup name+digit (for example "JAN2.dbf" for Lines) into the live table, with the live
// table opened on the kind's key so it can be sought. A live record found under the same key is
// left unchanged.
StepOutcome RESTLOOP(const std::string& table, const std::string& name, RestoreKind kind, long* added,
                     long* undeleted) {
    const std::string backup = backupFolder() + name + std::to_string(static_cast<int>(kind)) + ".dbf";
    if (!fileExists(backup) || !fileExists(productionFolder() + table + ".dbf")) {
        operatorUi().alert(kNotFound + name + restoreSuffix(kind), T("  ส่วนการอ่านแฟ้นสำเนาข้อมูล"));
        return StepOutcome::Missing;
    }
    workAreas().closeAll();
    const TableDef* def = findTable(table);
    const std::string key = restoreKey(kind);
    if (!OPEN(productionFolder(), table, key, false, def ? def->description : table, table, "Target"))
        return StepOutcome::CannotOpen;
    if (!NET_USE(withoutExtension(backup), false, kMaintenanceLimit, "Source")) {
        workAreas().closeAll();
        operatorUi().alert(kCannotOpen + name + restoreSuffix(kind) + kCannotOpenEnd, kReadTitle);
        return StepOutcome::CannotOpen;
    }
    xbase::Table* source = workAreas().table("Source");
    xbase::Table* target = workAreas().table("Target");
    const std::vector<std::string> missing = missingFields(*source, *target);
    xbase::KeyFunction keyOf = keyFunction(key, "Source");
    bool ok = keyOf != nullptr;
    if (ok && !missing.empty()) {
        ErrorRecord e;
        e.genCode = gen::kNoVariable;
        e.subsystem = "MAINT";
        e.subCode = 3;
        e.description = "the backup has fields the table lacks: " + missing.front();
        e.fileName = backup;
        e.operation = "restore";
        e.canDefault = true;
        raiseError(e);
        ok = false;
    }
    long nAdded = 0, nUndeleted = 0;
    for (uint32_t r = 1; ok && r <= source->recordCount(); ++r) {
        // Deleted backup records are skipped. A key the target lacks is appended, and a match that
        // is deleted is undeleted.
        if (!source->goTo(r)) ok = false;
        else if (source->deleted()) continue;
        else if (!target->seek(keyOf(source->record())) || target->eof()) ok = appendFrom(*source, *target) && ++nAdded;
        else if (target->deleted()) ok = undelete(*target) && ++nUndeleted;
    }
    workAreas().closeAll();
    // Counts are written even on failure, and either pointer may be null.
    if (added) *added = nAdded;
    if (undeleted) *undeleted = nUndeleted;
    if (!ok) return StepOutcome::Failed;
    // Only line and batch restores confirm completion.
    if (kind != RestoreKind::Orders)
        operatorUi().message(T("การอ่านรายการเสร็จเรียบร้อย"), T("  ส่วนการอ่านแฟ้มสำเนาข้อมูล"));
    return StepOutcome::Done;
}

std::vector<StepOutcome> restoreProduction(const std::string& name) {
    workAreas().closeAll();
    const std::string n = trim(name);
    std::vector<StepOutcome> outcomes;
    int digit = 1;
    for (const ProductionStep& s : productionSteps()) {
        // The cast gives kinds 1, 2 and 3 in step order, which RESTLOOP turns back into the backup
        // digit.
        const RestoreKind kind = static_cast<RestoreKind>(digit++);
        outcomes.push_back(waiting(s.text, [&] { return RESTLOOP(s.table, n, kind); }));
    }
    return outcomes;
}

// Copies each code table from the backups back over the live one, asking before overwriting.
std::vector<StepOutcome> restoreCodes() {
    workAreas().closeAll();
    std::vector<StepOutcome> outcomes;
    for (const CodeFile& f : codeFiles()) {
        const std::string source = backupFolder() + f.restoreName, target = codeFolder() + f.restoreName;
        outcomes.push_back(waiting(f.restoreText, [&] { return BACKLOOP(source, target, CopyKind::Bytes); }));
    }
    return outcomes;
}

}  // namespace mp::maintenance

#pragma once

// File maintenance: re-indexing (which also removes the records marked
// deleted), backups of the production data and of the code tables, the purge
// of old production data by date, and reading backups back. Every function
// closes all tables before it starts and leaves them closed. Messages and
// questions go to the operator interface, run-time errors to the handler.
//
// Production data: WDATA, DETAIL and BATCHING in CDRV2. Code tables: COMPANY,
// RAWMAT, FORMULA, USERLIST, REPLIST and UNIT in CDRV1. Backups go to CDRV3.

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/runtime/date.h"

namespace mp::maintenance {

// One row of the re-index list: the check box (1..7) that selects it, its
// folder, table file, the text shown while it is treated and its index key.
struct ReindexRow {
    int box;
    bool production;  // CDRV2, else CDRV1
    const char* table;
    std::string text;  // code page 874
    const char* key;
};
const std::vector<ReindexRow>& reindexRows();
// The captions of the seven check boxes (code page 874), box 1 first.
const std::array<std::string, 7>& reindexBoxCaptions();

enum class ReindexOutcome { Skipped, Done, InUse, Missing, Failed };

// FINDEX: one table. Not selected: nothing. Else shows `text` through
// `status`; a missing table is warned about, a table another computer holds
// is warned about as in use; otherwise the table is opened exclusively
// (5 seconds at most), its marked records removed and its index built anew
// on `key`. Each selected table ends with a tone.
ReindexOutcome FINDEX(bool selected, const std::string& folder, const std::string& table, const std::string& indexFile,
                      const std::string& text, const std::string& key,
                      const std::function<void(const std::string&)>& status = {});
// FGINDEX2: every row of the list whose box is ticked, in the list's order.
std::vector<ReindexOutcome> FGINDEX2(const std::array<bool, 7>& ticked,
                                     const std::function<void(const std::string&)>& status = {});

// The kinds of a copy step.
enum class CopyKind { Orders = 1, LinesOrBatches = 2, Bytes = 4 };
enum class StepOutcome { Done, Skipped, Missing, CannotOpen, Failed };

// BACKLOOP: copies `source` to `target` (full paths with ".dbf"). Orders and
// lines/batches keep the records of the date range (DATE, or DOC_DATE for
// lines and batches), both ends included, that are not marked deleted; the
// byte copy takes the whole file. An existing target is overwritten only on
// Yes. A target is written beside its final name first and takes its place
// only once complete, so a failed copy never leaves half a file.
StepOutcome BACKLOOP(const std::string& source, const std::string& target, CopyKind kind, Date from = {},
                     Date to = {});

// A backup name as the dialogs accept it: not empty, no point (blanks at
// both ends do not count). The name used is the trimmed text.
bool validBackupName(const std::string& name);

// FGBACKUP(1) once its dialog is accepted: the three production tables of
// the date range into CDRV3 + name + "1.dbf", "2.dbf", "3.dbf".
std::vector<StepOutcome> backupProduction(const std::string& name, Date from, Date to);
// FGBACKUP(2): byte copies of the six code tables into CDRV3.
std::vector<StepOutcome> backupCodes();

// DELLOOP: after its confirmation, removes the records of the date range
// (DATE for orders, DOC_DATE for lines and batches) and every record marked
// before, from `tablePath` (without extension), opened exclusively.
StepOutcome DELLOOP(const std::string& tablePath, CopyKind kind, Date from, Date to, const std::string& label);
// FGDELETE once its first question is answered Yes and its dialog accepted.
std::vector<StepOutcome> purgeProduction(Date from, Date to);
// The purge's first question ("do you want to delete data!").
bool confirmPurge();

// RESTLOOP: reads backup CDRV3 + name + digit back into the live table:
// missing keys are appended, marked ones undeleted, the rest left alone.
enum class RestoreKind { Orders = 1, Lines = 2, Batches = 3 };
StepOutcome RESTLOOP(const std::string& table, const std::string& name, RestoreKind kind, long* added = nullptr,
                     long* undeleted = nullptr);
// FGRESTORE(1) once its dialog is accepted.
std::vector<StepOutcome> restoreProduction(const std::string& name);
// FGRESTORE(2): byte copies of the six code tables from CDRV3 back to CDRV1,
// each after the overwrite question when the live file exists.
std::vector<StepOutcome> restoreCodes();

}  // namespace mp::maintenance
